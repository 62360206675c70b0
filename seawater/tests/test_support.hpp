// Shared by the library's tests: the input grid over the dialog's admitted range, an independent
// double-precision EOS-80 written straight from the UNESCO 1983 coefficient tables (plain sums of
// powers, decimal coefficients), central finite differences, and a guard that restores the method
// settings after each test.
#pragma once

#include "seawater.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>

namespace nerlo::test {

// The admitted range: P 0..11000 dbar, T -3..40 °C, S 0..42.
inline constexpr float gridPressures[] = {0.0f, 500.0f, 1000.0f, 2500.0f, 5000.0f, 8000.0f, 11000.0f};
inline constexpr float gridTemperatures[] = {-3.0f, 0.0f, 2.0f, 4.0f, 10.0f, 20.0f, 30.0f, 40.0f};
inline constexpr float gridSalinities[] = {0.0f, 5.0f, 20.0f, 35.0f, 42.0f};

inline std::string describe(const SeaState& state) {
    std::ostringstream text;
    text << "S = " << state.S << ", T = " << state.T << ", P = " << state.P;
    return text.str();
}

// Calls check(state) for every point of the grid, naming the point in failure messages.
template <typename Check> void forEachGridPoint(Check check) {
    for (const float P : gridPressures) {
        for (const float T : gridTemperatures) {
            for (const float S : gridSalinities) {
                const SeaState state{S, T, P};
                SCOPED_TRACE(describe(state));
                check(state);
            }
        }
    }
}

// The same grid without S = 0, where S^1.5 has no second derivative and a central difference in S
// would reach negative salinity.
template <typename Check> void forEachSaltyGridPoint(Check check) {
    forEachGridPoint([&](const SeaState& state) {
        if (state.S > 0.0f) {
            check(state);
        }
    });
}

inline double polynomial(double x, std::initializer_list<double> ascendingCoefficients) {
    double sum = 0.0;
    double power = 1.0;
    for (const double coefficient : ascendingCoefficients) {
        sum += coefficient * power;
        power *= x;
    }
    return sum;
}

// EOS-80 in double precision with the decimal coefficients; S on the practical scale, T in °C,
// P in decibars.
struct Eos80Reference {
    static double zeroPressureDensity(double S, double T) {
        const double pureWater =
            polynomial(T, {999.842594, 6.793952e-2, -9.095290e-3, 1.001685e-4, -1.120083e-6, 6.536332e-9});
        return pureWater + polynomial(T, {8.24493e-1, -4.0899e-3, 7.6438e-5, -8.2467e-7, 5.3875e-9}) * S +
               polynomial(T, {-5.72466e-3, 1.0227e-4, -1.6546e-6}) * std::pow(S, 1.5) + 4.8314e-4 * S * S;
    }

    static double secantBulkModulus(double S, double T, double P) {
        const double p = P / 10.0;
        const double k0 = polynomial(T, {19652.21, 148.4206, -2.327105, 1.360477e-2, -5.155288e-5}) +
                          polynomial(T, {54.6746, -0.603459, 1.09987e-2, -6.1670e-5}) * S +
                          polynomial(T, {7.944e-2, 1.6483e-2, -5.3009e-4}) * std::pow(S, 1.5);
        const double a = polynomial(T, {3.239908, 1.43713e-3, 1.16092e-4, -5.77905e-7}) +
                         polynomial(T, {2.2838e-3, -1.0981e-5, -1.6078e-6}) * S +
                         1.91075e-4 * std::pow(S, 1.5);
        const double b = polynomial(T, {8.50935e-5, -6.12293e-6, 5.2787e-8}) +
                         polynomial(T, {-9.9348e-7, 2.0816e-8, 9.1697e-10}) * S;
        return k0 + a * p + b * p * p;
    }

    static double density(double S, double T, double P) {
        return zeroPressureDensity(S, T) / (1.0 - (P / 10.0) / secantBulkModulus(S, T, P));
    }
};

// Central difference (f(x + h) - f(x - h)) / 2h.
template <typename Function> double centralDifference(Function f, double x, double step) {
    return (f(x + step) - f(x - step)) / (2.0 * step);
}

// Restores the default method settings around each test, so that tests that write them stay apart.
class MethodSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { methodSettings = MethodSettings{}; }
    void TearDown() override { methodSettings = MethodSettings{}; }
};

// Method numbers that are out of range for every method-taking routine.
inline constexpr std::int32_t outOfRangeMethods[] = {0, -1, 5, INT32_MIN, INT32_MAX};

} // namespace nerlo::test
