// The temperature scales: T68 = 1.00024 T90 with the float nearest 1.00024, each way rounded once, and
// within half an ulp of the decimal factor that python-seawater's T68conv and T90conv use.
#include "seawater.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace nerlo {
namespace {

TEST(TemperatureScale, IsTheOneFactorEachWayRoundedOnce) {
    EXPECT_EQ(ipts68FromIts90(0.0f), 0.0);
    EXPECT_EQ(its90FromIpts68(-0.0f), -0.0);
    EXPECT_TRUE(std::signbit(its90FromIpts68(-0.0f)));
    // 1.00024f is 3.2e-8 below 1.00024: 20 °C goes to the float below 20.0048f.
    EXPECT_EQ(ipts68FromIts90(20.0f), 0x1.4013a8p+4);
    EXPECT_EQ(ipts68FromIts90(35.0f), static_cast<double>(35.0084f));
    EXPECT_EQ(ipts68FromIts90(-2.0f), static_cast<double>(-2.00048f));
    EXPECT_EQ(its90FromIpts68(35.0084f), 35.0);
    EXPECT_EQ(its90FromIpts68(20.0048f), 0x1.400002p+4);
    EXPECT_TRUE(std::isnan(ipts68FromIts90(NAN)));
}

// Over the fields' temperatures (every 613th float of -3..40 °C by bit pattern, so that each binade is
// sampled): the result is the float nearest the double-precision product with the decimal 1.00024 or its
// neighbour, and the round trip returns the temperature or a neighbouring float.
TEST(TemperatureScale, AgreesWithTheDecimalFactorAndRoundTrips) {
    int roundTripsOff = 0;
    int total = 0;
    for (std::uint32_t bits = 0; bits <= std::bit_cast<std::uint32_t>(40.0f); bits += 613) {
        for (const float t : {std::bit_cast<float>(bits), -std::bit_cast<float>(bits)}) {
            if (t < -3.0f) {
                continue;
            }
            const float t68 = static_cast<float>(ipts68FromIts90(t));
            const float decimal68 = static_cast<float>(t * 1.00024);
            ASSERT_LE(std::fabs(t68 - decimal68), std::fabs(std::nextafter(decimal68, INFINITY) - decimal68))
                << t;
            const float t90 = static_cast<float>(its90FromIpts68(t));
            const float decimal90 = static_cast<float>(t / 1.00024);
            ASSERT_LE(std::fabs(t90 - decimal90), std::fabs(std::nextafter(decimal90, INFINITY) - decimal90))
                << t;
            const float back = static_cast<float>(its90FromIpts68(t68));
            if (back != t) {
                ++roundTripsOff;
                ASSERT_TRUE(back == std::nextafter(t, INFINITY) || back == std::nextafter(t, -INFINITY)) << t;
            }
            ++total;
        }
    }
    // A float has fewer bits than the factor needs, so a few round trips land a float away.
    EXPECT_LT(roundTripsOff, total / 4);
}

} // namespace
} // namespace nerlo
