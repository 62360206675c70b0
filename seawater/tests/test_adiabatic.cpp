/*
 * Checks the adiabatic lapse rate, the potential temperature and the adiabatic compressibility
 * against check values and against identities that tie them to other properties. Two small
 * wrappers take the method number by value, so a number that a routine writes back stays in the
 * wrapper's copy; the tests of the write-back call the routines directly with a variable of their
 * own. The last two tests work on the global methodSettings, into which the scalar EOS-80 calls
 * store a value.
 */
#include "seawater.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace nerlo {
namespace {

constexpr std::int32_t bryden = 1;
constexpr std::int32_t eos80 = 2;

double lapseRate(const SeaState& x, std::int32_t method) {
    return adiabaticLapseRate(x.S, x.T, x.P, method);
}

float theta(const SeaState& x, float Pref, std::int32_t method) {
    return static_cast<float>(potentialTemperature(x.S, x.T, x.P, Pref, method));
}

TEST(AdiabaticLapseRate, MatchesTheUnesco1983CheckValues) {
    EXPECT_NEAR(lapseRate({40, 40, 10000}, bryden), 3.255976e-4, 0.5e-10);
    // Bryden's polynomial is written in S - 35, T and P, so here only its constant term is left.
    // Exact equality with the widened float fails if that coefficient has any other value, such as
    // 3.5803e-5 held in double precision.
    EXPECT_EQ(lapseRate({35, 0, 0}, bryden), static_cast<double>(3.5803e-5f));
}

TEST(AdiabaticLapseRate, MethodsAgreeAsPublished) {
    const double brydenSurface = lapseRate({35, 15, 0}, bryden);
    const double eos80Surface = lapseRate({35, 15, 0}, eos80);
    EXPECT_NEAR(brydenSurface, 1.51e-4, 0.01e-4);
    EXPECT_NEAR(eos80Surface, brydenSurface, 0.002 * brydenSurface);

    const double brydenDeep = lapseRate({40, 40, 10000}, bryden);
    const double eos80Deep = lapseRate({40, 40, 10000}, eos80);
    EXPECT_NEAR(eos80Deep, 3.21e-4, 0.01e-4);
    EXPECT_NEAR((brydenDeep - eos80Deep) / brydenDeep, 0.014, 0.001);

    // Cold fresh water contracts when warmed, so it cools under adiabatic compression.
    EXPECT_NEAR(lapseRate({0, 0, 0}, bryden), -3.05e-5, 0.01e-5);
    EXPECT_NEAR(lapseRate({0, 0, 0}, eos80), -4.40e-5, 0.01e-5);
}

TEST(AdiabaticLapseRate, OutOfRangeMethodBecomesEos80AndIsWrittenBack) {
    const SeaState x{35, 10, 3000};
    const double expected = lapseRate(x, eos80);
    std::int32_t eos80Method = eos80;
    const double expectedTheta = potentialTemperature(x.S, x.T, x.P, 0, eos80Method);
    // 0 and 3 lie just outside the valid 1 and 2; the extreme integers would expose arithmetic on
    // the number that overflows before the range check.
    for (const std::int32_t invalid : {0, -1, 3, 5, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(invalid);
        std::int32_t method = invalid;
        EXPECT_EQ(adiabaticLapseRate(x.S, x.T, x.P, method), expected);
        EXPECT_EQ(method, 2);
        // The call above left 2 in the variable, so the invalid number has to be put back;
        // otherwise this call would start from a valid method.
        method = invalid;
        EXPECT_EQ(potentialTemperature(x.S, x.T, x.P, 0, method), expectedTheta);
        EXPECT_EQ(method, 2);
    }
    for (const std::int32_t valid : {bryden, eos80}) {
        std::int32_t method = valid;
        adiabaticLapseRate(x.S, x.T, x.P, method);
        potentialTemperature(x.S, x.T, x.P, 0, method);
        EXPECT_EQ(method, valid);
    }
}

TEST(PotentialTemperature, MatchesTheUnesco1983CheckValue) {
    // Floats near 37 are 2^-18, about 3.8e-6, apart, so the rounding in theta takes up to 1.9e-6
    // of the 0.5e-5 allowed.
    EXPECT_NEAR(theta({40, 40, 10000}, 0, bryden), 36.89073, 0.5e-5);
    EXPECT_NEAR(theta({40, 40, 10000}, 0, eos80), 36.9, 0.05);
}

TEST(PotentialTemperature, NoPressureChangeKeepsTheTemperatureExactly) {
    for (const std::int32_t method : {bryden, eos80}) {
        for (const float T : test::gridTemperatures) {
            for (const float S : test::gridSalinities) {
                SCOPED_TRACE(test::describe({S, T, 0}));
                EXPECT_EQ(theta({S, T, 0}, 0, method), T);
                EXPECT_EQ(theta({S, T, -0.0f}, 0, method), T);
                EXPECT_EQ(theta({S, T, 4000}, 4000, method), T);
            }
        }
    }
}

// Compression warms ordinary sea water; bringing the parcel back recovers the start temperature to
// within the error of one Runge-Kutta-Gill step over the whole interval.
TEST(PotentialTemperature, IsReversibleAndWarmsOnCompression) {
    EXPECT_NEAR(theta({35, 10, 0}, 4000, bryden), 10.6, 0.05);
    EXPECT_GT(theta({35, 10, 0}, 4000, eos80), 10.0f);
    for (const std::int32_t method : {bryden, eos80}) {
        test::forEachGridPoint([&](const SeaState& x) {
            const float atSurface = theta(x, 0, method);
            EXPECT_NEAR(theta({x.S, atSurface, 0}, x.P, method), x.T, 1e-3);
        });
    }
}

// kappa_T - kappa_S = Ta alpha^2 / (rho cp) and cp - cv = Ta alpha^2 / (rho kappa_T) together give
// kappa_T / kappa_S = cp / cv: the adiabatic compressibility, the EOS-80 gradient and cv are consistent.
TEST(AdiabaticCompressibility, RatioToIsothermalIsTheHeatCapacityRatio) {
    test::forEachGridPoint([](const SeaState& x) {
        const double adiabatic = adiabaticCompressibility(x.S, x.T, x.P);
        const double isothermal = isothermalCompressibility(x.S, x.T, x.P);
        // The difference Ta alpha^2 / (rho cp) vanishes where alpha is zero, so the two may tie
        // there; rounding to single precision keeps errors in the last double digits from
        // reversing the order.
        EXPECT_LE(static_cast<float>(adiabatic), static_cast<float>(isothermal));
        const double capacityRatio = heatCapacityP(x.S, x.T, x.P) / heatCapacityV(x.S, x.T, x.P);
        EXPECT_NEAR(isothermal / adiabatic, capacityRatio, 1e-6);
    });
}

class AdiabaticSettings : public test::MethodSettingsTest {};

TEST_F(AdiabaticSettings, CompressibilityAlwaysUsesTheEos80Gradient) {
    EXPECT_NEAR(adiabaticCompressibility(35, 15, 0), 4.29e-6, 0.005e-6);
    const double withDefault = adiabaticCompressibility(35, 15, 2000);
    methodSettings.lapseRateMethod = bryden;
    EXPECT_EQ(adiabaticCompressibility(35, 15, 2000), withDefault);
    EXPECT_EQ(methodSettings.lapseRateMethod, bryden);
}

TEST_F(AdiabaticSettings, OnlyTheEos80PathsStoreEos80) {
    std::int32_t method = bryden;
    // The EOS-80 path stores 1, so 0 serves as a marker: it survives the Bryden calls and turns
    // into 1 after an EOS-80 call. It is set again before the next routine, so that each shows its
    // own write.
    methodSettings.eosMethod = 0;
    adiabaticLapseRate(35, 10, 2000, method);
    potentialTemperature(35, 10, 2000, 0, method);
    EXPECT_EQ(methodSettings.eosMethod, 0);
    method = eos80;
    adiabaticLapseRate(35, 10, 2000, method);
    EXPECT_EQ(methodSettings.eosMethod, 1);
    methodSettings.eosMethod = 0;
    potentialTemperature(35, 10, 2000, 0, method);
    EXPECT_EQ(methodSettings.eosMethod, 1);
    methodSettings.eosMethod = 0;
    adiabaticCompressibility(35, 10, 2000);
    EXPECT_EQ(methodSettings.eosMethod, 1);
}

} // namespace
} // namespace nerlo
