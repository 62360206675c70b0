// Potential density at a reference pressure: the potential temperature referred to Pref, then the
// density there; against python-seawater's pden (Bryden's gradient, double precision) as published in
// its documentation for UNESCO 1983's density check states, and its relations to the density.
#include "seawater.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace nerlo {
namespace {

constexpr std::int32_t bryden = 1;

float potentialDensityOf(const SeaState& x, float Pref, std::int32_t method) {
    return static_cast<float>(potentialDensity(x.S, x.T, x.P, Pref, method));
}

float densityOf(float S, float T, float P) {
    float rho0 = 0;
    return static_cast<float>(density(S, T, P, rho0));
}

// python-seawater 3.3's pden(s, T90conv(t), p, pr) for IPTS-68 temperatures t, kg m^-3.
struct PublishedCase {
    SeaState state;
    double sigmaTheta; // pr = 0, less nothing
    double sigma4;     // pr = 4000, less 1000
};

constexpr PublishedCase publishedCases[] = {
    {{0, 0, 0}, 999.842594, 19.2895493},       {{0, 0, 10000}, 999.79523994, 19.33422519},
    {{0, 30, 0}, 995.65113374, 12.43271053},   {{0, 30, 10000}, 996.36115932, 13.27563816},
    {{35, 0, 0}, 1028.10633141, 46.30976432},  {{35, 0, 10000}, 1028.15738545, 46.48818851},
    {{35, 30, 0}, 1021.72863949, 37.76150878}, {{35, 30, 10000}, 1022.59634627, 38.74500757},
};

float ulpsApart(float a, double reference) {
    const float nearest = static_cast<float>(reference);
    return std::fabs(a - nearest) / (std::nextafter(nearest, INFINITY) - nearest);
}

TEST(PotentialDensity, MatchesPythonSeawaterPden) {
    for (const PublishedCase& c : publishedCases) {
        SCOPED_TRACE(test::describe(c.state));
        EXPECT_LE(ulpsApart(potentialDensityOf(c.state, 0.0f, bryden), c.sigmaTheta), 2.0f);
        EXPECT_LE(ulpsApart(potentialDensityOf(c.state, 4000.0f, bryden), c.sigma4 + 1000.0), 2.0f);
    }
}

// At its own pressure the water is not moved: the in-situ density, bit for bit; at 0 dbar, the density
// at the surface of the potential temperature; the EOS-80 gradient within 0.02 kg m^-3 of Bryden's (1.4 %
// apart in warm water at 11000 dbar).
TEST(PotentialDensity, IsTheDensityOfThePotentialTemperatureAtThePressure) {
    test::forEachGridPoint([](const SeaState& x) {
        for (const std::int32_t method : {1, 2}) {
            EXPECT_EQ(potentialDensityOf(x, x.P, method), densityOf(x.S, x.T, x.P));
            std::int32_t lapseRateMethod = method;
            const float theta =
                static_cast<float>(potentialTemperature(x.S, x.T, x.P, 0.0f, lapseRateMethod));
            EXPECT_EQ(potentialDensityOf(x, 0.0f, method), densityOf(x.S, theta, 0.0f));
        }
        EXPECT_NEAR(potentialDensityOf(x, 2000.0f, 2), potentialDensityOf(x, 2000.0f, bryden), 0.02);
    });
}

class PotentialDensityMethod : public test::MethodSettingsTest {};

TEST_F(PotentialDensityMethod, OutOfRangeBecomesEos80AndIsWrittenBack) {
    const SeaState x{35, 10, 3000};
    const float expected = potentialDensityOf(x, 0.0f, 2);
    for (const std::int32_t invalid : test::outOfRangeMethods) {
        std::int32_t method = invalid;
        EXPECT_EQ(static_cast<float>(potentialDensity(x.S, x.T, x.P, 0.0f, method)), expected);
        EXPECT_EQ(method, 2);
    }
    methodSettings.eosMethod = 5;
    std::int32_t method = 1;
    potentialDensity(x.S, x.T, x.P, 0.0f, method);
    EXPECT_EQ(methodSettings.eosMethod, 1);
    EXPECT_EQ(method, 1);
}

} // namespace
} // namespace nerlo
