#include "seawater.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr std::int32_t francoisGarrison = 1, fisherSimmons = 2, ainslieMcColm = 3;

float absorption(std::int32_t method, float S, float T, float P, float frequency, float pH = 8.0f) {
    return static_cast<float>(nerlo::soundAbsorption(S, T, P, 45.0f, frequency, pH, method));
}

// Half a unit of the last printed digit: the value as the table prints it.
double printedHalfUnit(double printed, int digits) {
    return 0.5 * std::pow(10.0, std::floor(std::log10(printed)) - (digits - 1));
}

// Francois and Garrison 1982, Part II, Table IV: at the surface, pH 8, each to its printed digits.
TEST(SoundAbsorption, FrancoisGarrisonTable) {
    struct Case {
        float frequency, T, S;
        double printed;
        int digits;
    };
    const Case cases[] = {
        {0.4f, 10, 30, 0.015, 2}, {2, 10, 35, 0.123, 3},    {10, 30, 35, 0.606, 3}, {10, -1.8f, 35, 1.36, 3},
        {20, 10, 35, 3.35, 3},    {40, 4, 35, 11.5, 3},     {100, 10, 35, 33.6, 3}, {200, 30, 30, 79.3, 3},
        {500, 10, 35, 125.0, 3},  {1000, 30, 35, 344.0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " kHz, T " << c.T << ", S " << c.S);
        EXPECT_NEAR(absorption(francoisGarrison, c.S, c.T, 0, c.frequency), c.printed,
                    printedHalfUnit(c.printed, c.digits));
    }
    // The widely copied 8.68 for 8.86 would take 2 % off the boric-acid term that dominates at 400 Hz.
    EXPECT_GT(absorption(francoisGarrison, 30, 10, 0, 0.4f, 8.0f), 0.0150);
}

// Fisher and Simmons 1977, Table IV, in dB/m.
TEST(SoundAbsorption, FisherSimmonsTable) {
    EXPECT_NEAR(absorption(fisherSimmons, 35, 4, 4990, 100) / 1000, 0.0175, 0.00005);
    EXPECT_NEAR(absorption(fisherSimmons, 35, 4, 0, 10) / 1000, 0.000829, 0.0000005);
}

// Ainslie and McColm's simplification stays within 10 % of Francois and Garrison from 100 Hz to 1 MHz
// in the paper's four oceans (T, S, pH at the surface and at 1 km).
TEST(SoundAbsorption, AinslieMcColmFollowsFrancoisGarrison) {
    struct Ocean {
        const char* name;
        float T, S, pH;
    };
    const Ocean oceans[] = {{"Pacific", 4, 34, 7.7f},
                            {"Red Sea", 22, 40, 8.2f},
                            {"Arctic", -1.5f, 30, 8.2f},
                            {"Baltic", 4, 8, 7.9f}};
    for (const Ocean& ocean : oceans) {
        for (const float P : {0.0f, 1000.0f}) {
            for (float frequency = 0.1f; frequency <= 1000.0f; frequency *= 1.25f) {
                SCOPED_TRACE(testing::Message() << ocean.name << " " << P << " dbar " << frequency << " kHz");
                const float fg = absorption(francoisGarrison, ocean.S, ocean.T, P, frequency, ocean.pH);
                const float am = absorption(ainslieMcColm, ocean.S, ocean.T, P, frequency, ocean.pH);
                EXPECT_NEAR(am / fg, 1.0, 0.10);
            }
        }
    }
}

// The depth is the cast's, from the pressure and the latitude; an unknown method is Francois-Garrison.
TEST(SoundAbsorption, DepthFromThePressureAndTheLatitude) {
    const float equator = static_cast<float>(nerlo::soundAbsorption(35, 4, 4000, 0, 50, 8, francoisGarrison));
    const float pole = static_cast<float>(nerlo::soundAbsorption(35, 4, 4000, 90, 50, 8, francoisGarrison));
    EXPECT_NE(equator, pole);
    EXPECT_EQ(static_cast<float>(nerlo::soundAbsorption(35, 4, 4000, 0, 50, 8, 9)), equator);
    EXPECT_TRUE(std::isnan(nerlo::soundAbsorption(35, 4, 4000, 91, 50, 8, francoisGarrison)));
    EXPECT_LT(absorption(francoisGarrison, 35, 4, 4000, 50), absorption(francoisGarrison, 35, 4, 0, 50));
}

} // namespace
