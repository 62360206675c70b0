/*
 * Checks three closed formulas against tabulated values, rounding each double result to single
 * precision before comparing. Further tests pin down side effects on the global method settings:
 * viscosity overwrites the equation-of-state choice, surface tension must not. Tests that write
 * those settings put the defaults back themselves, since no fixture does it.
 */
#include "seawater.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace {

// Surface tension takes no pressure, so its rows carry P = 0 as filler and its trace omits it.
struct Case {
    float S, T, P;
    double expected, tolerance;
};

TEST(DynamicViscosity, ReferenceValues) {
    const Case cases[] = {
        // Pure water at 20 °C: the surface value 0.001002 less the pressure term at one atmosphere.
        {0, 20, 0, 0.00100199645, 1e-11},
        {0, 0, 0, 0.00179, 5e-6},
        {35, 20, 0, 0.00107, 5e-6},
        {35, 0, 0, 0.00188, 5e-6},
        // Pressure lowers the viscosity of cold water.
        {35, 0, 10000, 0.00180, 5e-6},
        {0, 40, 0, 0.000653, 5e-7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "S=" << c.S << " T=" << c.T << " P=" << c.P);
        // Floats near 0.001 lie about 1.2e-10 apart, so the 1e-11 tolerance of the first row
        // admits a single float.
        EXPECT_NEAR(static_cast<float>(nerlo::dynamicViscosity(c.S, c.T, c.P)), c.expected, c.tolerance);
    }
}

TEST(DynamicViscosity, SelectsTheEquationOfState) {
    // Both values differ from the expected 1, so a call that left the setting untouched would
    // fail.
    for (const std::int32_t stray : {0, 2}) {
        nerlo::methodSettings.eosMethod = stray;
        const float viscosity = static_cast<float>(nerlo::dynamicViscosity(35, 10, 1000));
        EXPECT_EQ(nerlo::methodSettings.eosMethod, 1);
        EXPECT_EQ(viscosity, static_cast<float>(nerlo::dynamicViscosity(35, 10, 1000)));
    }
    // EXPECT failures do not end the test, so this reset still runs after one.
    nerlo::methodSettings = {};
}

TEST(SurfaceTension, ReferenceValues) {
    const Case cases[] = {
        {0, 0, 0, 0.07562, 0.0},
        {35, 20, 0, 0.0735, 5e-5},
        {42, -3, 0, 0.0770, 5e-5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "S=" << c.S << " T=" << c.T);
        // Zero tolerance means bit-level agreement; 0.07562 must be rounded to float too, or the
        // comparison would fail.
        if (c.tolerance == 0.0) {
            EXPECT_EQ(static_cast<float>(nerlo::surfaceTension(c.S, c.T)), static_cast<float>(c.expected));
        } else {
            EXPECT_NEAR(static_cast<float>(nerlo::surfaceTension(c.S, c.T)), c.expected, c.tolerance);
        }
    }
}

// A plain polynomial: it never calls into the equation of state, so it leaves the setting as it is.
TEST(SurfaceTension, LeavesTheEquationOfStateSettingAlone) {
    nerlo::methodSettings.eosMethod = 0;
    nerlo::surfaceTension(35, 20);
    EXPECT_EQ(nerlo::methodSettings.eosMethod, 0);
    nerlo::methodSettings = {};
}

TEST(OsmoticPressure, ReferenceValues) {
    const Case cases[] = {
        {0, 0, 1000, 0.898, 5e-4}, // the pressure term alone
        {35, 0, 0, 22.9, 0.05},
        {35, 20, 0, 24.6, 0.05},
        {35, 0, 10000, 31.9, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "S=" << c.S << " T=" << c.T << " P=" << c.P);
        EXPECT_NEAR(static_cast<float>(nerlo::osmoticPressure(c.S, c.T, c.P)), c.expected, c.tolerance);
    }
}

TEST(OsmoticPressure, VanishesForPureWaterAtTheSurface) {
    for (const float T : {-3.0f, 0.0f, 20.0f, 40.0f}) {
        SCOPED_TRACE(testing::Message() << "T=" << T);
        // Compared as an unrounded double, so even a tiny residue at some temperature fails.
        EXPECT_EQ(nerlo::osmoticPressure(0, T, 0), 0.0);
    }
}

} // namespace
