/*
 * Checks the dispatch of catalogue properties against a second, hand-written table of library
 * calls. directCall finds a row of namedCalls through the catalogue's short name, and the scalar
 * tests compare computeProperty with that call bit for bit, over several states and over method
 * numbers inside and outside the valid range. The array test then takes computeProperty as its own
 * reference, so it means most when the scalar tests pass. The other tests cover the declared
 * inputs, the surface reference of potential temperature and ids outside the catalogue.
 */
#include "property_dispatch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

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

// One reference row. The call takes MethodSettings by reference, so a routine can write a
// corrected method number back into the object the test passed; rows whose routine has no method
// argument leave that parameter unnamed.
struct NamedCall {
    std::string_view shortName;
    DirectCall call;
};

// Each property as a direct library call, found by the name a caller knows it by (not by position,
// so that two rows swapped in the catalogue would show).
const NamedCall namedCalls[] = {
    {"adiabatic-lapse-rate",
     [](float S, float T, float P, MethodSettings& m) {
         return adiabaticLapseRate(S, T, P, m.lapseRateMethod);
     }},
    {"adiabatic-compressibility",
     [](float S, float T, float P, MethodSettings&) { return adiabaticCompressibility(S, T, P); }},
    {"specific-volume-anomaly",
     [](float S, float T, float P, MethodSettings&) {
         // Takes the second value that the routine hands back; this row uses only the returned
         // volume.
         float zeroPressureVolume;
         // The volume is rounded to float before the second step, as roundedSpecificVolume does on
         // the dispatch side. Carrying more precision into that step could change the last bits,
         // and the comparison is bitwise.
         const float v = static_cast<float>(specificVolume(S, T, P, zeroPressureVolume));
         return specificVolumeAnomaly(v, P);
     }},
    {"isothermal-compressibility",
     [](float S, float T, float P, MethodSettings&) { return isothermalCompressibility(S, T, P); }},
    {"thermohaline-derivative",
     [](float S, float T, float P, MethodSettings&) { return thermohalineDerivative(S, T, P); }},
    {"bulk-modulus", [](float S, float T, float P, MethodSettings&) { return bulkModulus(S, T, P); }},
    {"dynamic-viscosity",
     [](float S, float T, float P, MethodSettings&) { return dynamicViscosity(S, T, P); }},
    {"osmotic-pressure", [](float S, float T, float P, MethodSettings&) { return osmoticPressure(S, T, P); }},
    {"sea-salt-density",
     [](float S, float T, float P, MethodSettings&) {
         // An output argument the signature requires; only the returned density is compared.
         float partial;
         return seaSaltDensity(S, T, P, partial);
     }},
    {"pure-water-density",
     [](float S, float T, float P, MethodSettings&) {
         float partial;
         return pureWaterDensity(S, T, P, partial);
     }},
    {"density",
     [](float S, float T, float P, MethodSettings&) {
         float rho0;
         return density(S, T, P, rho0);
     }},
    {"surface-tension", [](float S, float T, float, MethodSettings&) { return surfaceTension(S, T); }},
    {"potential-temperature",
     [](float S, float T, float P, MethodSettings& m) {
         // The 0.0f is the reference pressure, equal to seaSurfacePressure in the dispatch. The
         // method is the lapse-rate one, so this row and adiabatic-lapse-rate depend on the same
         // settings field.
         return potentialTemperature(S, T, P, 0.0f, m.lapseRateMethod);
     }},
    {"sound-speed",
     [](float S, float T, float P, MethodSettings& m) { return soundSpeed(S, T, P, m.soundSpeedMethod); }},
    {"haline-contraction",
     [](float S, float T, float P, MethodSettings&) { return halineContraction(S, T, P); }},
    {"freezing-temperature",
     [](float S, float, float P, MethodSettings&) { return freezingTemperature(S, P); }},
    {"max-density-temperature",
     [](float S, float, float P, MethodSettings& m) {
         return maxDensityTemperature(S, P, m.maxDensityMethod);
     }},
    {"thermal-expansion",
     [](float S, float T, float P, MethodSettings&) { return thermalExpansion(S, T, P); }},
    {"heat-capacity-p", [](float S, float T, float P, MethodSettings&) { return heatCapacityP(S, T, P); }},
    {"heat-capacity-v", [](float S, float T, float P, MethodSettings&) { return heatCapacityV(S, T, P); }},
    {"specific-enthalpy", [](float S, float T, float, MethodSettings&) { return specificEnthalpy(S, T); }},
    {"specific-entropy", [](float S, float T, float, MethodSettings&) { return specificEntropy(S, T); }},
    {"sea-salt-specific-volume",
     [](float S, float T, float P, MethodSettings&) {
         float partial;
         return seaSaltSpecificVolume(S, T, P, partial);
     }},
    {"pure-water-specific-volume",
     [](float S, float T, float P, MethodSettings&) {
         float partial;
         return pureWaterSpecificVolume(S, T, P, partial);
     }},
    {"specific-volume",
     [](float S, float T, float P, MethodSettings&) {
         float zeroPressureVolume;
         return specificVolume(S, T, P, zeroPressureVolume);
     }},
    {"conventional-specific-volume",
     [](float S, float T, float P, MethodSettings&) {
         float zeroPressureVolume;
         // The same rounding between two steps as for the specific volume anomaly.
         const float v = static_cast<float>(specificVolume(S, T, P, zeroPressureVolume));
         return conventionalSpecificVolume(v);
     }},
};

// Finds the reference call of a property by its short name. The name must be in namedCalls, which
// EveryPropertyHasOneDirectCall checks; the returned reference points into that static table and
// so outlives the call.
const DirectCall& directCall(PropertyId property) {
    const std::string_view name = propertyEntry(property).shortName;
    const auto found = std::find_if(std::begin(namedCalls), std::end(namedCalls),
                                    [name](const NamedCall& named) { return named.shortName == name; });
    EXPECT_NE(found, std::end(namedCalls)) << name;
    return found->call;
}

TEST(PropertyDispatch, EveryPropertyHasOneDirectCall) {
    // With equal sizes and one match for each name, the table has no room for a stray or doubled
    // row, as long as the catalogue's names differ: such a row would leave some property with a
    // count of 0 or 2.
    ASSERT_EQ(std::size(namedCalls), static_cast<std::size_t>(propertyCount));
    for (PropertyId property = 0; property < propertyCount; ++property) {
        const std::string_view name = propertyEntry(property).shortName;
        EXPECT_EQ(std::count_if(std::begin(namedCalls), std::end(namedCalls),
                                [name](const NamedCall& named) { return named.shortName == name; }),
                  1)
            << property;
    }
}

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
            // Two separate settings objects, so that a method number corrected through one call
            // cannot influence the other.
            MethodSettings dispatched;
            MethodSettings direct;
            // The direct call yields a double; this cast is the one computeProperty applies, which
            // is why equality to the last bit can be demanded.
            const float expected =
                static_cast<float>(directCall(property)(state.S, state.T, state.P, direct));
            EXPECT_TRUE(sameFloat(computeProperty(property, state, dispatched), expected));
        }
    }
}

// The dispatch passes the MethodSettings fields themselves: each valid method is used as chosen, and
// an unknown one is corrected to 2 in the caller's field.
TEST(PropertyDispatch, MethodArgumentsAreTheSettingsFields) {
    // The member pointer lets one loop body set and read whichever field the property uses. Valid
    // numbers run from 1 to methodCount.
    struct Case {
        PropertyId property;
        std::int32_t MethodSettings::*method;
        std::int32_t methodCount;
    };
    const Case cases[] = {
        {property::adiabaticLapseRate, &MethodSettings::lapseRateMethod, 2},
        {property::potentialTemperature, &MethodSettings::lapseRateMethod, 2},
        {property::soundSpeed, &MethodSettings::soundSpeedMethod, 5},
        {property::maxDensityTemperature, &MethodSettings::maxDensityMethod, 2},
    };
    const SeaState state{35.0f, 10.0f, 4000.0f};
    for (const Case& c : cases) {
        // The list passes both ends of each range. With two methods, 1 and 2 are kept and -1, 0
        // and 3 to 6 are corrected; for sound speed 1 to 5 are kept and only -1, 0 and 6 are
        // corrected.
        for (const std::int32_t method : {-1, 0, 1, 2, 3, 4, 5, 6}) {
            SCOPED_TRACE(::testing::Message() << "property " << c.property << " method " << method);
            const bool known = method >= 1 && method <= c.methodCount;
            MethodSettings dispatched;
            dispatched.*c.method = method;
            MethodSettings direct;
            // The direct call is given the fallback number outright, so the expected value does
            // not rest on the routine's own correction. Sound speed with method 6 must therefore
            // equal sound speed with method 2.
            direct.*c.method = known ? method : 2;
            const float expected =
                static_cast<float>(directCall(c.property)(state.S, state.T, state.P, direct));
            EXPECT_TRUE(sameFloat(computeProperty(c.property, state, dispatched), expected));
            // The value alone would not show whether the routine worked on a copy of the field;
            // this looks for the correction in the caller's object.
            EXPECT_EQ(dispatched.*c.method, known ? method : 2);
        }
    }
}

TEST(PropertyDispatch, PotentialTemperatureIsReferredToTheSurface) {
    MethodSettings methods;
    // At P = 0 the water is already at the reference pressure, so its temperature has to come back
    // exactly, not just closely.
    EXPECT_EQ(computeProperty(property::potentialTemperature, {35.0f, 10.0f, 0.0f}, methods), 10.0f);
    // Water raised adiabatically from 5000 to the surface expands and cools, so the result lies
    // below the 10 degrees it started with.
    EXPECT_LT(computeProperty(property::potentialTemperature, {35.0f, 10.0f, 5000.0f}, methods), 10.0f);
}

// What the properties dialog enables is what the routine reads: an input a property does not take
// never changes its value, and each one it takes does somewhere in the admitted box.
TEST(PropertyDispatch, TheRoutineReadsExactlyTheInputsTheCatalogueNames) {
    const SeaState base{35.0f, 10.0f, 1000.0f};
    // Ties a state value to the catalogue flag that declares it, with a second value to switch it
    // to.
    struct Input {
        float SeaState::*value;
        bool PropertyInputs::*use;
        float other;
    };
    const Input inputs[] = {{&SeaState::P, &PropertyInputs::pressure, 5000.0f},
                            {&SeaState::T, &PropertyInputs::temperature, 25.0f},
                            {&SeaState::S, &PropertyInputs::salinity, 20.0f}};
    for (PropertyId property = 0; property < propertyCount; ++property) {
        for (const Input& input : inputs) {
            SCOPED_TRACE(::testing::Message() << propertyEntry(property).shortName);
            // Only one value leaves the base state at a time, so a difference in the result can
            // come from that input alone.
            SeaState changed = base;
            changed.*input.value = input.other;
            MethodSettings methods;
            const bool differs = !sameFloat(computeProperty(property, base, methods),
                                            computeProperty(property, changed, methods));
            // Comparing the two booleans catches errors in both directions. The freezing
            // temperature is called with S and P only: moving T from 10 to 25 must keep its bits,
            // while moving P from 1000 to 5000 must change them.
            EXPECT_EQ(differs, propertyInputs(property).*input.use);
        }
    }
}

TEST(PropertyDispatch, AnIdOutsideTheCatalogueGivesNaN) {
    MethodSettings methods;
    // -1 and propertyCount are the nearest ids on either side of the valid range, 0 to
    // propertyCount - 1.
    for (const PropertyId property : {-1, propertyCount, 1000}) {
        EXPECT_TRUE(std::isnan(computeProperty(property, {35.0f, 10.0f, 1000.0f}, methods)));
    }
}

// The array form gives computeProperty's bits at every element, for every method and unknown ones
// (computed as the fallback), reading only the columns that the catalogue says the property takes (the
// others are passed empty), and leaves the methods as they were.
TEST(PropertyDispatch, TheArrayFormGivesComputePropertysBitsFromTheInputsItTakes) {
    // The states are turned into columns, so that element i of S, T and P together is states[i]
    // again when the results are compared.
    std::vector<float> S, T, P;
    for (const SeaState& state : states) {
        S.push_back(state.S);
        T.push_back(state.T);
        P.push_back(state.P);
    }
    // The length of out sets the number of elements, and each column a property takes must match
    // it.
    std::vector<float> out(S.size());
    for (PropertyId property = 0; property < propertyCount; ++property) {
        const PropertyInputs uses = propertyInputs(property);
        // An empty column cannot match the length of out, so a routine that needs an input the
        // catalogue does not declare is exposed here. S is passed throughout because each of the
        // inputs constants includes salinity.
        const arrays::Columns in{S, uses.temperature ? std::span<const float>(T) : std::span<const float>(),
                                 uses.pressure ? std::span<const float>(P) : std::span<const float>()};
        for (const std::int32_t method : {1, 2, 3, 4, 5, 0, 6}) {
            SCOPED_TRACE(::testing::Message() << propertyEntry(property).shortName << " method " << method);
            // The same number goes into all four fields, so the loop need not know which one a
            // property reads. For the lapse rate 3 is already unknown, for sound speed 0 and 6
            // are.
            const MethodSettings methods{method, method, method, method};
            computePropertyArray(property, methods, in, out);
            for (std::size_t i = 0; i < std::size(states); ++i) {
                // computeProperty may overwrite an unknown method with the fallback, so each
                // element starts from a fresh copy and the scalar side meets the same unknown
                // number every time.
                MethodSettings scalarMethods = methods;
                EXPECT_TRUE(sameFloat(out[i], computeProperty(property, states[i], scalarMethods))) << i;
            }
        }
    }
}

TEST(PropertyDispatch, TheArrayFormOfAnIdOutsideTheCatalogueIsNaN) {
    const float S[] = {35.0f, 0.0f};
    // Starting from zeros makes an element that was never written fail the NaN check.
    float out[2] = {0.0f, 0.0f};
    // One array can stand for all three columns because an invalid id is answered before the
    // columns are looked at: out is filled with NaN and the function returns.
    computePropertyArray(propertyCount, MethodSettings{}, {S, S, S}, out);
    EXPECT_TRUE(std::isnan(out[0]) && std::isnan(out[1]));
}

} // namespace
} // namespace nerlo
