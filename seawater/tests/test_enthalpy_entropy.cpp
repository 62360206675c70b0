/*
 * Compares specific enthalpy and entropy with rounded reference values at a few salinities and
 * temperatures, then requires both to be exactly zero at zero salinity.
 */
#include "seawater.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// The tolerance is half a unit of the last digit given in expected: 0.5 for 262, 0.05 for 65.1.
struct SaltCase {
    float S, T;
    double expected, tolerance;
};

TEST(SpecificEnthalpy, ReferenceValues) {
    const SaltCase cases[] = {
        {35, 0, -304, 0.5}, // the sign changes between 0 and 15 °C
        {35, 15, 65.1, 0.05},
        {35, 25, 262, 0.5},
        {40, 40, 555, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "S=" << c.S << " T=" << c.T);
        EXPECT_NEAR(static_cast<float>(nerlo::specificEnthalpy(c.S, c.T)), c.expected, c.tolerance);
    }
}

TEST(SpecificEntropy, ReferenceValues) {
    const SaltCase cases[] = {
        {35, 0, 17.2, 0.05},
        {35, 15, 18.5, 0.05},
        {35, 25, 19.3, 0.05},
        {40, 40, 21.9, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "S=" << c.S << " T=" << c.T);
        EXPECT_NEAR(static_cast<float>(nerlo::specificEntropy(c.S, c.T)), c.expected, c.tolerance);
    }
}

// Both are counted from pure water at the same temperature.
TEST(EnthalpyAndEntropy, VanishExactlyInPureWater) {
    // The exact comparison leaves no room for a remainder that depends on temperature alone, at
    // either end of the range or between; a negative zero would still pass.
    for (const float T : {-3.0f, 0.0f, 4.0f, 20.0f, 40.0f}) {
        SCOPED_TRACE(testing::Message() << "T=" << T);
        EXPECT_EQ(nerlo::specificEnthalpy(0, T), 0.0);
        EXPECT_EQ(nerlo::specificEntropy(0, T), 0.0);
    }
}

} // namespace
