// Depth from pressure against UNESCO 1983's check value and table (p. 28), pressure from depth as its
// inverse to a float ulp over the fields' pressures and all latitudes, and the latitude's range.
#include "seawater.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace nerlo {
namespace {

TEST(Depth, GivesUnesco1983sCheckValue) {
    EXPECT_NEAR(depthFromPressure(10000.0f, 30.0f), 9712.653, 0.0005);
    EXPECT_EQ(depthFromPressure(0.0f, 45.0f), 0.0);
    EXPECT_EQ(depthFromPressure(1000.0f, -30.0f), depthFromPressure(1000.0f, 30.0f));
}

constexpr float tableLatitudes[] = {0, 30, 45, 60, 90};

struct DepthRow {
    float P;
    double z[5]; // m, at the latitudes above; 0 where the scan cannot be read
};

constexpr DepthRow depthTable[] = {
    {500, {496.65, 496.00, 495.34, 494.69, 494.03}},
    {1000, {992.12, 990.81, 989.50, 988.19, 986.88}},
    {2000, {1979.55, 1976.94, 1974.33, 1971.72, 1969.11}},
    {3000, {2962.43, 2958.52, 2954.61, 2950.71, 2946.81}},
    {4000, {0, 3935.68, 3930.49, 3925.30, 3920.10}},
    {5000, {4915.04, 4908.56, 4902.08, 4895.60, 4889.13}},
    {6000, {5885.03, 5877.27, 5869.51, 5861.76, 5854.01}},
    {7000, {6850.95, 6841.92, 6832.89, 6823.86, 6814.84}},
    {8000, {7812.93, 7802.63, 7792.33, 7782.04, 7771.76}},
    {9000, {8771.07, 8759.51, 8747.95, 8736.40, 8724.85}},
    {10000, {9725.47, 9712.65, 9699.84, 9687.03, 9674.23}},
};

TEST(Depth, ReproducesUnesco1983sTable) {
    for (const DepthRow& row : depthTable) {
        for (std::size_t k = 0; k < std::size(tableLatitudes); ++k) {
            if (row.z[k] != 0) {
                EXPECT_NEAR(depthFromPressure(row.P, tableLatitudes[k]), row.z[k], 0.005 + 1e-6)
                    << row.P << " dbar at " << tableLatitudes[k];
            }
        }
    }
}

float ulpsApart(float a, float b) {
    return std::fabs(a - b) / (std::nextafter(std::fabs(b), INFINITY) - std::fabs(b));
}

// Every pressure step of 0.37 dbar over 0..11000 dbar, at latitudes from pole to pole: the depth of the
// pressure found from a depth is that depth within a float ulp, and the pressure of a depth is within
// one ulp of the pressure it came from.
TEST(PressureFromDepth, InvertsTheDepthToAFloatUlp) {
    float worstDepth = 0;
    float worstPressure = 0;
    for (const float latitude : {-90.0f, -47.5f, 0.0f, 12.25f, 30.0f, 66.6f, 90.0f}) {
        for (float P = 0.0f; P <= 11000.0f; P += 0.37f) {
            const float z = static_cast<float>(depthFromPressure(P, latitude));
            const float pressure = static_cast<float>(pressureFromDepth(z, latitude));
            const float depth = static_cast<float>(depthFromPressure(pressure, latitude));
            if (z != 0) {
                worstDepth = std::fmax(worstDepth, ulpsApart(depth, z));
                worstPressure = std::fmax(worstPressure, ulpsApart(pressure, P));
            } else {
                EXPECT_EQ(pressure, 0.0f);
            }
        }
    }
    EXPECT_LE(worstDepth, 1.0f);
    EXPECT_LE(worstPressure, 1.0f);
}

TEST(Depth, IsNotANumberBeyondThePoles) {
    for (const float latitude : {90.01f, -90.01f, NAN, INFINITY}) {
        EXPECT_TRUE(std::isnan(depthFromPressure(1000.0f, latitude))) << latitude;
        EXPECT_TRUE(std::isnan(pressureFromDepth(1000.0f, latitude))) << latitude;
    }
}

} // namespace
} // namespace nerlo
