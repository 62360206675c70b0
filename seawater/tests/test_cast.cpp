// The quantities along a cast: N^2 of a whole cast is the pair routine's at every pair, bit for bit;
// what a pressure that does not increase, a reference pressure and a uniform water column give; the
// columns' lengths. The values themselves are compared with python-seawater in test_python_seawater.cpp.
#include "cast.hpp"
#include "seawater.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace nerlo {
namespace {

struct Cast {
    std::vector<float> S, T, P;
    arrays::Columns columns() const { return {S, T, P}; }
    std::size_t size() const { return S.size(); }
};

// A stratified cast of random steps over 0..11000 dbar.
Cast randomCast(std::mt19937& random, std::size_t levels) {
    std::uniform_real_distribution<float> step(0.5f, 2.0f * 11000.0f / static_cast<float>(levels));
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    Cast cast;
    float P = 0;
    for (std::size_t i = 0; i < levels && P <= 11000.0f; ++i) {
        cast.S.push_back(34.0f + P / 11000.0f + noise(random));
        cast.T.push_back(2.0f + 25.0f * std::exp(-P / 700.0f) + noise(random));
        cast.P.push_back(P);
        P += step(random);
    }
    return cast;
}

bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

TEST(CastN2, IsThePairRoutinesAtEveryPair) {
    std::mt19937 random(20261225);
    std::uniform_real_distribution<float> latitude(-90.0f, 90.0f);
    for (int k = 0; k < 40; ++k) {
        const Cast cast = randomCast(random, 2 + k * 7);
        std::vector<float> latitudes(cast.size());
        for (float& value : latitudes) {
            value = latitude(random);
        }
        const MethodSettings methods{1, 1 + k % 2, 2, 2};
        for (const bool perLevel : {false, true}) {
            const std::span<const float> lat =
                perLevel ? std::span<const float>(latitudes) : std::span<const float>(latitudes.data(), 1);
            std::vector<float> n2(cast.size() - 1), mid(cast.size() - 1);
            cast::bruntVaisalaFrequencySquared(cast.columns(), lat, methods, n2, mid);
            for (std::size_t i = 0; i + 1 < cast.size(); ++i) {
                float expectedMid = 0;
                const float expected = static_cast<float>(cast::bruntVaisalaFrequencySquared(
                    {cast.S[i], cast.T[i], cast.P[i]}, lat[perLevel ? i : 0],
                    {cast.S[i + 1], cast.T[i + 1], cast.P[i + 1]}, lat[perLevel ? i + 1 : 0], methods,
                    expectedMid));
                ASSERT_TRUE(sameBits(n2[i], expected)) << i;
                ASSERT_TRUE(sameBits(mid[i], expectedMid)) << i;
                EXPECT_FALSE(std::isnan(n2[i])) << cast.P[i];
            }
        }
    }
}

// Neighbouring levels anywhere in the box (S 0..42, T -3..40 °C, P 0..11000 dbar, its corners among them)
// and latitudes beyond +-90 too, in any order, so that pairs that do not go deeper come in as well.
TEST(CastN2, OverTheWholeBoxIsThePairRoutinesAtEveryPair) {
    std::mt19937 random(20261227);
    std::uniform_real_distribution<float> salinity(0.0f, 42.0f), temperature(-3.0f, 40.0f),
        pressure(0.0f, 11000.0f), latitude(-95.0f, 95.0f);
    Cast cast;
    std::vector<float> latitudes;
    for (const float s : {0.0f, 42.0f}) {
        for (const float t : {-3.0f, 40.0f}) {
            for (const float p : {0.0f, 11000.0f}) {
                cast.S.push_back(s);
                cast.T.push_back(t);
                cast.P.push_back(p);
                latitudes.push_back(p == 0.0f ? -90.0f : 90.0f);
            }
        }
    }
    for (int i = 0; i < 20000; ++i) {
        cast.S.push_back(salinity(random));
        cast.T.push_back(temperature(random));
        cast.P.push_back(i % 5 == 0 ? cast.P.back() + 1.0f : pressure(random));
        latitudes.push_back(latitude(random));
    }
    for (const std::int32_t lapseRateMethod : {1, 2, 9}) {
        const MethodSettings methods{1, lapseRateMethod, 2, 2};
        std::vector<float> n2(cast.size() - 1), mid(cast.size() - 1);
        cast::bruntVaisalaFrequencySquared(cast.columns(), latitudes, methods, n2, mid);
        int mismatches = 0;
        for (std::size_t i = 0; i + 1 < cast.size() && mismatches < 5; ++i) {
            float expectedMid = 0;
            const float expected = static_cast<float>(cast::bruntVaisalaFrequencySquared(
                {cast.S[i], cast.T[i], cast.P[i]}, latitudes[i],
                {cast.S[i + 1], cast.T[i + 1], cast.P[i + 1]}, latitudes[i + 1], methods, expectedMid));
            if (!sameBits(n2[i], expected) || !sameBits(mid[i], expectedMid)) {
                ++mismatches;
                ADD_FAILURE() << "pair " << i << " (method " << lapseRateMethod << "): " << std::hexfloat
                              << n2[i] << ", the pair routine " << expected;
            }
        }
    }
}

// Levels 0..4 at 0, 100, 100, 300, 400 dbar: the third does not go deeper.
TEST(Cast, WherePressureDoesNotIncreaseThePairAndTheIntegralsBelowAreNotANumber) {
    const Cast cast{{35, 35, 35, 35, 35}, {20, 15, 12, 10, 8}, {0, 100, 100, 300, 400}};
    const float latitude[] = {30};
    const MethodSettings methods;
    std::vector<float> n2(4), mid(4), anomaly(5), speed(5);
    cast::bruntVaisalaFrequencySquared(cast.columns(), latitude, methods, n2, mid);
    EXPECT_FALSE(std::isnan(n2[0]));
    EXPECT_TRUE(std::isnan(n2[1]));
    EXPECT_FALSE(std::isnan(n2[2]));
    EXPECT_EQ(mid[1], 100.0f);
    cast::geopotentialAnomaly(cast.columns(), std::nullopt, anomaly);
    cast::meanSoundSpeed(cast.columns(), latitude, methods, speed);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(std::isnan(anomaly[i]), i >= 2) << i;
        EXPECT_EQ(std::isnan(speed[i]), i >= 2) << i;
    }
}

TEST(CastGeopotentialAnomaly, CountsFromTheSurfaceOrTheReferencePressure) {
    const Cast cast{{34.5f, 34.7f, 34.9f, 34.95f}, {15, 10, 5, 2}, {10, 200, 1000, 2000}};
    std::vector<float> fromSurface(4), relative(4);
    cast::geopotentialAnomaly(cast.columns(), std::nullopt, fromSurface);
    // The first level's anomaly, 2.39e-6 m^3/kg, holds above it: 10 dbar = 1e5 Pa of it.
    EXPECT_NEAR(fromSurface[0], 0.239, 0.001);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_GT(fromSurface[i], fromSurface[i - 1]); // lighter than the standard ocean throughout
    }
    // Relative to a level's own pressure: zero there, the difference of the surface integrals elsewhere.
    cast::geopotentialAnomaly(cast.columns(), 1000.0f, relative);
    EXPECT_EQ(relative[2], 0.0f);
    EXPECT_NEAR(relative[0], fromSurface[0] - fromSurface[2], 1e-4);
    EXPECT_NEAR(relative[3], fromSurface[3] - fromSurface[2], 1e-4);
    // At the surface the reference gives the surface integral's own values.
    cast::geopotentialAnomaly(cast.columns(), 0.0f, relative);
    EXPECT_EQ(relative, fromSurface);
    for (const float beyond : {2000.5f, -1.0f, NAN}) {
        cast::geopotentialAnomaly(cast.columns(), beyond, relative);
        for (const float value : relative) {
            EXPECT_TRUE(std::isnan(value)) << beyond;
        }
    }
}

// In water of one state the harmonic mean of one speed is that speed.
TEST(CastMeanSoundSpeed, OfAUniformColumnIsItsSoundSpeed) {
    const Cast cast{{35, 35, 35}, {10, 10, 10}, {0, 0, 0}};
    std::vector<float> speed(3);
    const float latitude[] = {45};
    MethodSettings methods;
    methods.soundSpeedMethod = 3;
    Cast deep = cast;
    deep.P = {100, 200, 400};
    cast::meanSoundSpeed(deep.columns(), latitude, methods, speed);
    std::int32_t method = 3;
    EXPECT_EQ(speed[0], static_cast<float>(soundSpeed(35, 10, 100, method)));
    EXPECT_GT(speed[2], speed[1]); // faster with pressure
    EXPECT_GT(speed[1], speed[0]);
    EXPECT_LT(speed[2], static_cast<float>(soundSpeed(35, 10, 400, method)));
}

TEST(CastColumns, OfTheWrongLengthAreRefusedAndMethodsAreNotWritten) {
    const Cast cast{{35, 35, 35}, {10, 9, 8}, {0, 10, 20}};
    const float latitudes[] = {10, 20};
    const float latitude[] = {10};
    MethodSettings methods{9, 9, 9, 9};
    std::vector<float> two(2), three(3), one(1);
    EXPECT_THROW(cast::bruntVaisalaFrequencySquared(cast.columns(), latitudes, methods, two, two),
                 std::invalid_argument);
    EXPECT_THROW(cast::bruntVaisalaFrequencySquared(cast.columns(), latitude, methods, three, two),
                 std::invalid_argument);
    EXPECT_THROW(cast::geopotentialAnomaly(cast.columns(), std::nullopt, two), std::invalid_argument);
    EXPECT_THROW(cast::meanSoundSpeed({cast.S, cast.T, {cast.P.data(), 2}}, latitude, methods, three),
                 std::invalid_argument);
    EXPECT_NO_THROW(cast::bruntVaisalaFrequencySquared(cast.columns(), latitude, methods, two, two));
    EXPECT_NO_THROW(cast::meanSoundSpeed(cast.columns(), latitude, methods, three));
    EXPECT_NO_THROW(cast::bruntVaisalaFrequencySquared({{}, {}, {}}, latitude, methods, {}, {}));
    EXPECT_NO_THROW(cast::geopotentialAnomaly({{}, {}, {}}, 100.0f, {}));
    EXPECT_EQ(methods.lapseRateMethod, 9);
    EXPECT_EQ(methods.soundSpeedMethod, 9);
}

} // namespace
} // namespace nerlo
