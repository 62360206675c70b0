/*
 * Compares the EOS-80 density, secant bulk modulus and their derivatives with published numbers, a
 * double-precision reference, central differences and one another. Most tests walk a shared grid
 * of salinity, temperature and pressure and hold results to bounds near the float spacing, or to
 * exact equality where two routes must agree. The last tests look at a side effect instead:
 * methodSettings.eosMethod is shared state that some routines set to 1, so a known value is stored
 * there before the calls being checked.
 */
#include "seawater.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace nerlo {
namespace {

using test::Eos80Reference;

float inSituDensity(const SeaState& state) {
    float rho0 = 0;
    float rho = 0;
    seaDensity(state.S, state.T, state.P, rho0, rho);
    return rho;
}

struct CheckValue {
    std::string name;
    double computed;
    double published;
    double tolerance; // half a unit of the last published digit, or the float resolution where coarser
};

TEST(Eos80CheckValues, MatchUnesco1983AtThePublishedDigits) {
    // The two density tolerances are half a float step: floats are 2^-13 = 1.220703125e-4 apart
    // from 1024 to 2048, where 1062.53817 lies, and 2^-14 apart from 512 to 1024. The moduli come
    // back as double and are published to 0.01, hence 0.005.
    const CheckValue checks[] = {
        {"rho(35, 25, 10000 dbar)", inSituDensity({35, 25, 10000}), 1062.53817, 0.5 * 1.220703125e-4},
        {"rho(0, 0, 0)", inSituDensity({0, 0, 0}), 999.842594, 0.5 * 6.103515625e-5},
        {"K(35, 0, 0)", secantBulkModulus(35, 0, 0), 21582.27, 0.005},
        {"K(0, 0, 0)", secantBulkModulus(0, 0, 0), 19652.21, 0.005},
        {"K(35, 25, 10000 dbar)", secantBulkModulus(35, 25, 10000), 27108.95, 0.005},
    };
    for (const CheckValue& check : checks) {
        EXPECT_NEAR(check.computed, check.published, check.tolerance) << check.name;
    }
    // Where single precision cannot hold the published digits, the result is the float nearest them.
    EXPECT_EQ(inSituDensity({35, 25, 10000}), 1062.53817f);
    EXPECT_EQ(inSituDensity({0, 0, 0}), 999.842594f);
}

TEST(Eos80Core, AgreesWithTheDoublePrecisionEquationOfState) {
    test::forEachGridPoint([](const SeaState& x) {
        float rho0 = 0;
        float rho = 0;
        seaDensity(x.S, x.T, x.P, rho0, rho);
        // Floats between 1024 and 2048 are 1.22e-4 apart, so 1.5e-4 allows little more than one
        // step of error.
        EXPECT_NEAR(rho0, Eos80Reference::zeroPressureDensity(x.S, x.T), 1.5e-4);
        EXPECT_NEAR(rho, Eos80Reference::density(x.S, x.T, x.P), 1.5e-4);
        const double k = Eos80Reference::secantBulkModulus(x.S, x.T, x.P);
        EXPECT_NEAR(secantBulkModulus(x.S, x.T, x.P), k, 2e-7 * k);
    });
}

// The shortcuts at P = 0 (IEEE comparison: -0 included) give exactly what the general formulas give
// as the pressure goes to zero.
TEST(Eos80Core, ZeroPressureShortcutsMatchTheGeneralFormulas) {
    // Not equal to zero, so a shortcut on P == 0 does not apply, yet far too small to change a sum
    // with terms the size of K or the density.
    const float tinyPressure = 1e-30f;
    for (const float zero : {0.0f, -0.0f}) {
        test::forEachGridPoint([&](const SeaState& x) {
            // Pressure is replaced by zero below, so one grid pressure is enough to visit each
            // pair of S and T.
            if (x.P != 0.0f) {
                return;
            }
            SCOPED_TRACE(std::signbit(zero) ? "P = -0" : "P = +0");
            float rho0 = 0;
            // Starts different from rho0, so the equality below cannot hold merely because neither
            // was written.
            float rho = -1;
            seaDensity(x.S, x.T, zero, rho0, rho);
            EXPECT_EQ(rho, rho0);
            EXPECT_EQ(rho, inSituDensity({x.S, x.T, tinyPressure}));
            EXPECT_EQ(secantBulkModulus(x.S, x.T, zero), secantBulkModulus(x.S, x.T, tinyPressure));
            EXPECT_EQ(bulkModulusDerivativeT(x.S, x.T, zero), bulkModulusDerivativeT(x.S, x.T, tinyPressure));
            EXPECT_EQ(bulkModulusDerivativeS(x.S, x.T, zero), bulkModulusDerivativeS(x.S, x.T, tinyPressure));
            EXPECT_EQ(bulkModulusDerivativeP(x.S, x.T, zero), bulkModulusDerivativeP(x.S, x.T, tinyPressure));
            // The density derivatives are compared with their own +0 result, so the pass with -0
            // is the one that carries information.
            EXPECT_EQ(densityDerivativeT(x.S, x.T, zero), densityDerivativeT(x.S, x.T, 0.0f));
            EXPECT_EQ(densityDerivativeS(x.S, x.T, zero), densityDerivativeS(x.S, x.T, 0.0f));
            EXPECT_EQ(densityDerivativeP(x.S, x.T, zero), densityDerivativeP(x.S, x.T, 0.0f));
            const double k0 = secantBulkModulus(x.S, x.T, zero);
            // From rho = rho0 / (1 - p/K) with p in bars, the slope at p = 0 is rho0 / K, and 0.1
            // turns it into a slope per dbar: 0.1 * 1028.106 / 21582.27 = 0.004764 at S = 35, T =
            // 0.
            const double expectedDensityP = 0.1 * rho0 / k0; // up to the roundings of 0.1 rho0 and K
            EXPECT_NEAR(densityDerivativeP(x.S, x.T, zero), expectedDensityP, 2e-7 * expectedDensityP);
        });
    }
}

TEST(Eos80Core, FreshWaterIsThePureWaterPolynomials) {
    for (const float T : test::gridTemperatures) {
        SCOPED_TRACE(T);
        const double pureWater = test::polynomial(
            T, {999.842594, 6.793952e-2, -9.095290e-3, 1.001685e-4, -1.120083e-6, 6.536332e-9});
        // Pure water stays below 1024 kg m^-3 here, where floats lie 6.1e-5 apart, so the bound is
        // about one step.
        EXPECT_NEAR(inSituDensity({0, T, 0}), pureWater, 6.2e-5);
        const double pureWaterModulus =
            test::polynomial(T, {19652.21, 148.4206, -2.327105, 1.360477e-2, -5.155288e-5});
        EXPECT_NEAR(secantBulkModulus(0, T, 0), pureWaterModulus, 2e-7 * pureWaterModulus);
    }
}

// Each analytic derivative against a central difference of the double-precision equation of state, to
// six significant digits of the derivative's largest size over the admitted range.
TEST(Eos80Derivatives, AgreeWithCentralFiniteDifferences) {
    constexpr double sixDigits = 1e-6;
    // The salinity difference evaluates at S - 1e-3, and the S^(3/2) terms have no real value
    // below zero, so S = 0 is left to the fresh-water test that follows.
    test::forEachSaltyGridPoint([](const SeaState& x) {
        const double S = x.S;
        const double T = x.T;
        const double P = x.P;
        const auto densityOfT = [&](double t) { return Eos80Reference::density(S, t, P); };
        const auto densityOfS = [&](double s) { return Eos80Reference::density(s, T, P); };
        const auto densityOfP = [&](double p) { return Eos80Reference::density(S, T, p); };
        const auto modulusOfT = [&](double t) { return Eos80Reference::secantBulkModulus(S, t, P); };
        const auto modulusOfS = [&](double s) { return Eos80Reference::secantBulkModulus(s, T, P); };
        // bulkModulusDerivativeP takes P in dbar but gives a slope per bar, so this difference
        // runs over bars: 10000 dbar is 1000 bars, and the step of 0.05 bar equals the 0.5 dbar
        // used for the density.
        const auto modulusOfBars = [&](double bars) {
            return Eos80Reference::secantBulkModulus(S, T, 10.0 * bars);
        };

        EXPECT_NEAR(densityDerivativeT(x.S, x.T, x.P), test::centralDifference(densityOfT, T, 1e-3),
                    sixDigits * 0.45);
        EXPECT_NEAR(densityDerivativeS(x.S, x.T, x.P), test::centralDifference(densityOfS, S, 1e-3),
                    sixDigits * 0.83);
        EXPECT_NEAR(densityDerivativeP(x.S, x.T, x.P), test::centralDifference(densityOfP, P, 0.5),
                    sixDigits * 0.0052);
        EXPECT_NEAR(bulkModulusDerivativeT(x.S, x.T, x.P), test::centralDifference(modulusOfT, T, 1e-3),
                    sixDigits * 160.0);
        EXPECT_NEAR(bulkModulusDerivativeS(x.S, x.T, x.P), test::centralDifference(modulusOfS, S, 1e-3),
                    sixDigits * 61.0);
        EXPECT_NEAR(bulkModulusDerivativeP(x.S, x.T, x.P),
                    test::centralDifference(modulusOfBars, P / 10.0, 0.05), sixDigits * 3.6);
    });
}

// At S = 0 the derivatives of the S^(3/2) and S^2 terms vanish, which leaves the coefficient of S
// alone. This covers the end of the range that a central difference cannot reach.
TEST(Eos80Derivatives, FreshWaterSalinityDerivativesAreTheLinearCoefficients) {
    for (const float T : test::gridTemperatures) {
        SCOPED_TRACE(T);
        const double b = test::polynomial(T, {8.24493e-1, -4.0899e-3, 7.6438e-5, -8.2467e-7, 5.3875e-9});
        EXPECT_NEAR(densityDerivativeS(0, T, 0), b, 6e-8);
        EXPECT_NEAR(bulkModulusDerivativeS(0, T, 0),
                    test::polynomial(T, {54.6746, -0.603459, 1.09987e-2, -6.1670e-5}), 1e-5);
    }
}

TEST(Eos80Density, CompanionIsTheZeroPressureDensity) {
    test::forEachGridPoint([](const SeaState& x) {
        float companion = -1;
        const double rho = density(x.S, x.T, x.P, companion);
        float rho0 = 0;
        float rhoAtZero = 0;
        seaDensity(x.S, x.T, 0.0f, rho0, rhoAtZero);
        EXPECT_EQ(companion, rhoAtZero);
        EXPECT_EQ(rho, inSituDensity(x));
        if (x.P == 0.0f) {
            EXPECT_EQ(rho, companion);
        }
    });
}

TEST(Eos80Density, BulkModulusIsTheSecantModulus) {
    test::forEachGridPoint(
        [](const SeaState& x) { EXPECT_EQ(bulkModulus(x.S, x.T, x.P), secantBulkModulus(x.S, x.T, x.P)); });
}

class EquationOfStateSelection : public test::MethodSettingsTest {};

TEST_F(EquationOfStateSelection, PropertyRoutinesStoreEos80AndGiveItsValue) {
    const SeaState x{35, 10, 3000};
    float companion = 0;
    const double expectedDensity = density(x.S, x.T, x.P, companion);
    const double expectedModulus = bulkModulus(x.S, x.T, x.P);
    // None of these is 1, so a routine that left the setting alone would fail the check after it.
    for (const std::int32_t stored : {0, 2, -1, 7}) {
        SCOPED_TRACE(stored);
        methodSettings.eosMethod = stored;
        EXPECT_EQ(density(x.S, x.T, x.P, companion), expectedDensity);
        EXPECT_EQ(methodSettings.eosMethod, 1);
        // density has just stored 1, so the setting is changed back first; otherwise the check
        // after bulkModulus would pass without any store.
        methodSettings.eosMethod = stored;
        EXPECT_EQ(bulkModulus(x.S, x.T, x.P), expectedModulus);
        EXPECT_EQ(methodSettings.eosMethod, 1);
    }
}

// The density derivatives select the equation of state before their inner call of seaDensity (made
// only at P != 0); the other core routines never touch the setting.
TEST_F(EquationOfStateSelection, CoreRoutinesSelectOnlyBeforeTheirInnerDensityCall) {
    using Derivative = double (*)(float, float, float);
    for (const Derivative derivative : {Derivative{densityDerivativeT}, Derivative{densityDerivativeS}}) {
        methodSettings.eosMethod = 0;
        derivative(35, 10, 0);
        EXPECT_EQ(methodSettings.eosMethod, 0);
        derivative(35, 10, 1000);
        EXPECT_EQ(methodSettings.eosMethod, 1);
    }
    methodSettings.eosMethod = 0;
    // Unlike the other two, the pressure derivative is expected to store 1 even at zero pressure,
    // so it stays out of the loop.
    densityDerivativeP(35, 10, 0);
    EXPECT_EQ(methodSettings.eosMethod, 1);

    // 3 differs from the 1 that a selection stores, so one check after all five calls is enough to
    // show that none of them selected.
    methodSettings.eosMethod = 3;
    float rho0 = 0;
    float rho = 0;
    seaDensity(35, 10, 1000, rho0, rho);
    secantBulkModulus(35, 10, 1000);
    bulkModulusDerivativeT(35, 10, 1000);
    bulkModulusDerivativeS(35, 10, 1000);
    bulkModulusDerivativeP(35, 10, 1000);
    EXPECT_EQ(methodSettings.eosMethod, 3);
}

} // namespace
} // namespace nerlo
