#include "property_dispatch.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace nerlo {
namespace {

// Bitwise equality, so that NaN results compare and -0 differs from +0.
::testing::AssertionResult sameFloat(float actual, float expected) {
    if (std::bit_cast<std::uint32_t>(actual) == std::bit_cast<std::uint32_t>(expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " instead of " << expected;
}

using DirectCall = std::function<double(float S, float T, float P, MethodSettings& m)>;

// Each catalogue property as a direct library call, in catalogue order.
const DirectCall directCalls[propertyCount] = {
    [](float S, float T, float P, MethodSettings& m) {
        return adiabaticLapseRate(S, T, P, m.lapseRateMethod);
    },
    [](float S, float T, float P, MethodSettings&) { return adiabaticCompressibility(S, T, P); },
    [](float S, float T, float P, MethodSettings&) {
        float zeroPressureVolume;
        const float v = static_cast<float>(specificVolume(S, T, P, zeroPressureVolume));
        return specificVolumeAnomaly(v, P);
    },
    [](float S, float T, float P, MethodSettings&) { return isothermalCompressibility(S, T, P); },
    [](float S, float T, float P, MethodSettings&) { return thermohalineDerivative(S, T, P); },
    [](float S, float T, float P, MethodSettings&) { return bulkModulus(S, T, P); },
    [](float S, float T, float P, MethodSettings&) { return dynamicViscosity(S, T, P); },
    [](float S, float T, float P, MethodSettings&) { return osmoticPressure(S, T, P); },
    [](float S, float T, float P, MethodSettings&) {
        float partial;
        return seaSaltDensity(S, T, P, partial);
    },
    [](float S, float T, float P, MethodSettings&) {
        float partial;
        return pureWaterDensity(S, T, P, partial);
    },
    [](float S, float T, float P, MethodSettings&) {
        float rho0;
        return density(S, T, P, rho0);
    },
    [](float S, float T, float, MethodSettings&) { return surfaceTension(S, T); },
    [](float S, float T, float P, MethodSettings& m) {
        return potentialTemperature(S, T, P, 0.0f, m.lapseRateMethod);
    },
    [](float S, float T, float P, MethodSettings& m) { return soundSpeed(S, T, P, m.soundSpeedMethod); },
    [](float S, float T, float P, MethodSettings&) { return halineContraction(S, T, P); },
    [](float S, float, float P, MethodSettings&) { return freezingTemperature(S, P); },
    [](float S, float, float P, MethodSettings& m) {
        return maxDensityTemperature(S, P, m.maxDensityMethod);
    },
    [](float S, float T, float P, MethodSettings&) { return thermalExpansion(S, T, P); },
    [](float S, float T, float P, MethodSettings&) { return heatCapacityP(S, T, P); },
    [](float S, float T, float P, MethodSettings&) { return heatCapacityV(S, T, P); },
    [](float S, float T, float, MethodSettings&) { return specificEnthalpy(S, T); },
    [](float S, float T, float, MethodSettings&) { return specificEntropy(S, T); },
    [](float S, float T, float P, MethodSettings&) {
        float partial;
        return seaSaltSpecificVolume(S, T, P, partial);
    },
    [](float S, float T, float P, MethodSettings&) {
        float partial;
        return pureWaterSpecificVolume(S, T, P, partial);
    },
    [](float S, float T, float P, MethodSettings&) {
        float zeroPressureVolume;
        return specificVolume(S, T, P, zeroPressureVolume);
    },
    [](float S, float T, float P, MethodSettings&) {
        float zeroPressureVolume;
        const float v = static_cast<float>(specificVolume(S, T, P, zeroPressureVolume));
        return conventionalSpecificVolume(v);
    },
};

// The corners of the admitted inputs, the surface (the routines' P = 0 paths) and typical ocean water.
const SeaState states[] = {
    {35.0f, 10.0f, 1000.0f}, {0.0f, 0.0f, 0.0f},     {42.0f, 40.0f, 11000.0f},
    {0.0f, -3.0f, 11000.0f}, {34.7f, 2.5f, 4000.0f}, {35.0f, 25.0f, 0.0f},
};

TEST(PropertyDispatch, EveryPropertyIsItsRoutineRoundedToSinglePrecision) {
    for (PropertyId property = 0; property < propertyCount; ++property) {
        for (const SeaState& state : states) {
            SCOPED_TRACE(::testing::Message() << "property " << property << " at S=" << state.S
                                              << " T=" << state.T << " P=" << state.P);
            MethodSettings dispatched;
            MethodSettings direct;
            const float expected =
                static_cast<float>(directCalls[property](state.S, state.T, state.P, direct));
            EXPECT_TRUE(sameFloat(computeProperty(property, state, dispatched), expected));
        }
    }
}

// The dispatch passes the MethodSettings fields themselves: each valid method is used as chosen, and
// an unknown one is corrected to 2 in the caller's field.
TEST(PropertyDispatch, MethodArgumentsAreTheSettingsFields) {
    struct Case {
        PropertyId property;
        std::int32_t MethodSettings::*method;
        std::int32_t methodCount;
    };
    const Case cases[] = {
        {0, &MethodSettings::lapseRateMethod, 2},
        {12, &MethodSettings::lapseRateMethod, 2},
        {13, &MethodSettings::soundSpeedMethod, 4},
        {16, &MethodSettings::maxDensityMethod, 2},
    };
    const SeaState state{35.0f, 10.0f, 4000.0f};
    for (const Case& c : cases) {
        for (const std::int32_t method : {-1, 0, 1, 2, 3, 4, 5}) {
            SCOPED_TRACE(::testing::Message() << "property " << c.property << " method " << method);
            const bool known = method >= 1 && method <= c.methodCount;
            MethodSettings dispatched;
            dispatched.*c.method = method;
            MethodSettings direct;
            direct.*c.method = known ? method : 2;
            const float expected =
                static_cast<float>(directCalls[c.property](state.S, state.T, state.P, direct));
            EXPECT_TRUE(sameFloat(computeProperty(c.property, state, dispatched), expected));
            EXPECT_EQ(dispatched.*c.method, known ? method : 2);
        }
    }
}

TEST(PropertyDispatch, PotentialTemperatureIsReferredToTheSurface) {
    MethodSettings methods;
    EXPECT_EQ(computeProperty(12, {35.0f, 10.0f, 0.0f}, methods), 10.0f);
    EXPECT_LT(computeProperty(12, {35.0f, 10.0f, 5000.0f}, methods), 10.0f);
}

TEST(PropertyDispatch, AnIdOutsideTheCatalogueGivesNaN) {
    MethodSettings methods;
    for (const PropertyId property : {-1, propertyCount, 1000}) {
        EXPECT_TRUE(std::isnan(computeProperty(property, {35.0f, 10.0f, 1000.0f}, methods)));
    }
}

} // namespace
} // namespace nerlo
