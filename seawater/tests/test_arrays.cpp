// The array routines against the scalar routines, element by element and bit for bit, over the whole
// admitted box (P 0..11000 dbar, T -3..40 °C, S 0..42): its corners, edges and the values next to them,
// P = 0 and -0 (the shortcuts that the vector loops turn into selects), and random states, in arrays of
// many lengths and offsets so that every vector width and every remainder loop is taken.
#include "seawater.hpp"
#include "seawater_arrays.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace nerlo {
namespace {

using arrays::Columns;

// A scalar routine as the properties dialog calls it, with methods passed by reference.
using ScalarRoutine = double (*)(float S, float T, float P, MethodSettings& methods);

// The two table entries that start from a specific volume pass this one on. The volume is narrowed
// to float before it goes in, so a bit-for-bit match requires the array routine to carry the same
// rounding in its intermediate value.
float roundedSpecificVolume(float S, float T, float P) {
    float companion = 0;
    return static_cast<float>(specificVolume(S, T, P, companion));
}

// Fits a routine with a fourth, reference parameter to the three arguments of the table. The
// reference needs a variable to bind to, so a local one is passed and its value dropped. Taking
// the routine as a template argument keeps the lambdas below free of captures.
template <double (*routine)(float, float, float, float&)> double withoutCompanion(float S, float T, float P) {
    float companion = 0;
    return routine(S, T, P, companion);
}

// One row of the comparison: the array routine and the scalar routine it must reproduce. The name
// goes into the failure messages.
struct ArrayCase {
    const char* name;
    arrays::Routine array;
    ScalarRoutine scalar;
};

// The lambda captures nothing, which is what lets it convert to the plain function pointer
// ScalarRoutine. T, P and methods may go unused in an expression, S may not without a warning.
// Commas in the expression must stand inside parentheses, or the preprocessor splits it into
// several arguments.
#define NERLO_SCALAR(expression)                                                                             \
    [](float S, [[maybe_unused]] float T, [[maybe_unused]] float P,                                          \
       [[maybe_unused]] MethodSettings& methods) -> double { return expression; }

// Inside NERLO_SCALAR the unqualified names are the scalar routines of nerlo; the array ones need
// arrays::. A routine added here is compared over the box and also checked for writes to the
// global settings. The potentialTemperature row fixes the scalar's reference pressure at 0, since
// the array form in this table takes none.
const ArrayCase arrayCases[] = {
    {"adiabaticLapseRate", arrays::adiabaticLapseRate,
     NERLO_SCALAR(adiabaticLapseRate(S, T, P, methods.lapseRateMethod))},
    {"adiabaticCompressibility", arrays::adiabaticCompressibility,
     NERLO_SCALAR(adiabaticCompressibility(S, T, P))},
    {"specificVolumeAnomaly", arrays::specificVolumeAnomaly,
     NERLO_SCALAR(specificVolumeAnomaly(roundedSpecificVolume(S, T, P), P))},
    {"isothermalCompressibility", arrays::isothermalCompressibility,
     NERLO_SCALAR(isothermalCompressibility(S, T, P))},
    {"thermohalineDerivative", arrays::thermohalineDerivative, NERLO_SCALAR(thermohalineDerivative(S, T, P))},
    {"bulkModulus", arrays::bulkModulus, NERLO_SCALAR(bulkModulus(S, T, P))},
    {"dynamicViscosity", arrays::dynamicViscosity, NERLO_SCALAR(dynamicViscosity(S, T, P))},
    {"osmoticPressure", arrays::osmoticPressure, NERLO_SCALAR(osmoticPressure(S, T, P))},
    {"seaSaltDensity", arrays::seaSaltDensity, NERLO_SCALAR(withoutCompanion<seaSaltDensity>(S, T, P))},
    {"pureWaterDensity", arrays::pureWaterDensity, NERLO_SCALAR(withoutCompanion<pureWaterDensity>(S, T, P))},
    {"density", arrays::density, NERLO_SCALAR(withoutCompanion<density>(S, T, P))},
    {"surfaceTension", arrays::surfaceTension, NERLO_SCALAR(surfaceTension(S, T))},
    {"potentialTemperature", arrays::potentialTemperature,
     NERLO_SCALAR(potentialTemperature(S, T, P, 0.0f, methods.lapseRateMethod))},
    {"soundSpeed", arrays::soundSpeed, NERLO_SCALAR(soundSpeed(S, T, P, methods.soundSpeedMethod))},
    {"halineContraction", arrays::halineContraction, NERLO_SCALAR(halineContraction(S, T, P))},
    {"freezingTemperature", arrays::freezingTemperature, NERLO_SCALAR(freezingTemperature(S, P))},
    {"maxDensityTemperature", arrays::maxDensityTemperature,
     NERLO_SCALAR(maxDensityTemperature(S, P, methods.maxDensityMethod))},
    {"thermalExpansion", arrays::thermalExpansion, NERLO_SCALAR(thermalExpansion(S, T, P))},
    {"heatCapacityP", arrays::heatCapacityP, NERLO_SCALAR(heatCapacityP(S, T, P))},
    {"heatCapacityV", arrays::heatCapacityV, NERLO_SCALAR(heatCapacityV(S, T, P))},
    {"specificEnthalpy", arrays::specificEnthalpy, NERLO_SCALAR(specificEnthalpy(S, T))},
    {"specificEntropy", arrays::specificEntropy, NERLO_SCALAR(specificEntropy(S, T))},
    {"seaSaltSpecificVolume", arrays::seaSaltSpecificVolume,
     NERLO_SCALAR(withoutCompanion<seaSaltSpecificVolume>(S, T, P))},
    {"pureWaterSpecificVolume", arrays::pureWaterSpecificVolume,
     NERLO_SCALAR(withoutCompanion<pureWaterSpecificVolume>(S, T, P))},
    {"specificVolume", arrays::specificVolume, NERLO_SCALAR(withoutCompanion<specificVolume>(S, T, P))},
    {"conventionalSpecificVolume", arrays::conventionalSpecificVolume,
     NERLO_SCALAR(conventionalSpecificVolume(roundedSpecificVolume(S, T, P)))},
};

#undef NERLO_SCALAR

// Every method of every choice and some unknown ones, which the array routines compute with the
// fallback method.
std::vector<MethodSettings> methodChoices() {
    std::vector<MethodSettings> choices;
    // The same number goes into all four fields, so there are eight settings and not every
    // combination of methods. It also means that one field is enough to identify the setting in a
    // trace.
    for (const std::int32_t method : {1, 2, 3, 4, 5, 0, -7, 6}) {
        choices.push_back(MethodSettings{method, method, method, method});
    }
    return choices;
}

// The states as three parallel columns, from which slices can be handed to the array routines
// without copying. Adding through add keeps the columns equally long, and size() relies on that by
// asking S alone.
struct StateColumns {
    std::vector<float> S, T, P;
    std::size_t size() const { return S.size(); }
    void add(float s, float t, float p) {
        S.push_back(s);
        T.push_back(t);
        P.push_back(p);
    }
};

// The corners and edges of the box and the floats next to them inside it, P = ±0 and states just off
// the surface, then uniform random states (every seventh at P = 0).
StateColumns boxStates(std::size_t randomCount) {
    // The float next to 0 is the smallest subnormal, so a vector path that flushed subnormals to
    // zero where the scalar one did not could show up here. With 7 salinities, 7 temperatures and
    // 9 pressures the grid gives 441 states ahead of the random ones.
    const float salinities[] = {0.0f,  std::nextafter(0.0f, 1.0f),  1e-6f, 0.5f,
                                35.0f, std::nextafter(42.0f, 0.0f), 42.0f};
    const float temperatures[] = {-3.0f, std::nextafter(-3.0f, 0.0f), -0.0f, 0.0f,
                                  3.98f, std::nextafter(40.0f, 0.0f), 40.0f};
    const float pressures[] = {0.0f,    -0.0f,   std::nextafter(0.0f, 1.0f),     1e-3f,   10.0f,
                               7300.0f, 9000.0f, std::nextafter(11000.0f, 0.0f), 11000.0f};
    StateColumns states;
    for (const float s : salinities) {
        for (const float t : temperatures) {
            for (const float p : pressures) {
                states.add(s, t, p);
            }
        }
    }
    // A fixed seed repeats the same states on each run with the same standard library, so a
    // reported failure can be reproduced.
    std::mt19937 random(20261222);
    std::uniform_real_distribution<float> salinity(0.0f, 42.0f);
    std::uniform_real_distribution<float> temperature(-3.0f, 40.0f);
    std::uniform_real_distribution<float> pressure(0.0f, 11000.0f);
    for (std::size_t i = 0; i < randomCount; ++i) {
        // Separate statements fix the order of the draws; as arguments of one call they could be
        // evaluated in any order. Where the pressure is set to 0 none is drawn, so changing the 7
        // shifts the random states that follow.
        const float s = salinity(random);
        const float t = temperature(random);
        const float p = i % 7 == 0 ? 0.0f : pressure(random);
        states.add(s, t, p);
    }
    return states;
}

// Stricter than ==, which takes 0 and -0 as equal; here they differ. Two NaNs count as the same
// whatever their sign and payload, since those bits may depend on the instructions used.
bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

class ArrayRoutines : public test::MethodSettingsTest {};

// For each routine and setting the whole of out is first filled slice by slice, then checked
// against the scalar routine state by state. The states come to 441 + 20000 = 20441.
TEST_F(ArrayRoutines, GiveTheScalarRoutinesBitsOverTheWholeBox) {
    const StateColumns states = boxStates(20000);
    // Slices of many lengths from many offsets: every vector width, every remainder.
    const std::size_t lengths[] = {1, 2, 3, 5, 8, 13, 31, 64, 250, 1021};
    std::vector<float> out(states.size());
    for (const ArrayCase& c : arrayCases) {
        for (const MethodSettings& methods : methodChoices()) {
            SCOPED_TRACE(::testing::Message() << c.name << " with method " << methods.soundSpeedMethod);
            std::size_t begin = 0;
            // The lengths are taken in turn and add up to 1398, so slices begin at 0, 1, 3, 6, 11,
            // 19 and so on. After 14 full rounds (19572 states) and nine more slices, 492 states
            // are left, and std::min cuts the last 1021 to that.
            for (std::size_t k = 0; begin < states.size(); ++k) {
                const std::size_t count = std::min(lengths[k % std::size(lengths)], states.size() - begin);
                // The columns go in the order S, T, P and are views into states, all starting at
                // the same element, so that out[i] belongs to state i.
                const Columns in{{states.S.data() + begin, count},
                                 {states.T.data() + begin, count},
                                 {states.P.data() + begin, count}};
                c.array(in, methods, {out.data() + begin, count});
                begin += count;
            }
            int mismatches = 0;
            // Stops after five mismatches for a routine and setting, so that one broken formula
            // does not bury the other failures.
            for (std::size_t i = 0; i < states.size() && mismatches < 5; ++i) {
                // The scalar routines take methods by non-const reference. A fresh copy for each
                // state keeps anything written to it from reaching the next state or the settings
                // of the array call.
                MethodSettings scalarMethods = methods;
                // The scalar result is a double, the array's a float; narrowing it first makes the
                // comparison one of the rounded values.
                const float expected =
                    static_cast<float>(c.scalar(states.S[i], states.T[i], states.P[i], scalarMethods));
                if (!sameBits(out[i], expected)) {
                    ++mismatches;
                    // The state is printed in decimal, and std::hexfloat then switches the two
                    // results to hexadecimal, where a difference in the last bit is visible.
                    ADD_FAILURE() << "at S = " << states.S[i] << ", T = " << states.T[i]
                                  << ", P = " << states.P[i] << ": " << std::hexfloat << out[i]
                                  << ", the scalar routine " << expected;
                }
            }
        }
    }
}

// The routines that take a reference pressure: a column of them (random over the box) and each single
// value that holds for a whole slice.
TEST_F(ArrayRoutines, AtAReferencePressureGiveTheScalarRoutinesBits) {
    const StateColumns states = boxStates(6000);
    std::mt19937 random(20261225);
    std::uniform_real_distribution<float> pressure(0.0f, 11000.0f);
    // One reference pressure for each state, drawn independently of the state's own pressure, so
    // the reference may lie above or below it.
    std::vector<float> referenceColumn(states.size());
    for (float& p : referenceColumn) {
        p = pressure(random);
    }
    using AtReference =
        void (*)(const Columns&, std::span<const float>, const MethodSettings&, std::span<float>);
    using ScalarAtReference = double (*)(float, float, float, float, std::int32_t&);
    const struct {
        const char* name;
        AtReference array;
        ScalarAtReference scalar;
    } cases[] = {{"potentialTemperatureAt", arrays::potentialTemperatureAt, potentialTemperature},
                 {"potentialDensity", arrays::potentialDensity, potentialDensity}};
    const float singles[] = {0.0f, -0.0f, 2000.0f, 4000.0f, 11000.0f};
    std::vector<float> out(states.size());
    for (const auto& c : cases) {
        for (const std::int32_t method : {1, 2, 0, 7}) {
            // The fields are eosMethod, lapseRateMethod, soundSpeedMethod and maxDensityMethod, in
            // that order. The lapse rate varies here because it is the method that the scalar
            // routines take.
            const MethodSettings methods{1, method, 2, 2};
            // The value -1 stands for the column of references, 0 and up for an index into
            // singles. The size is cast to int because in a comparison with an unsigned size -1
            // would become a huge number and the loop would never start.
            for (int single = -1; single < static_cast<int>(std::size(singles)); ++single) {
                SCOPED_TRACE(::testing::Message()
                             << c.name << " with method " << method << ", reference "
                             << (single < 0 ? "column" : std::to_string(singles[single])));
                const std::size_t lengths[] = {1, 3, 8, 31, 250, 1021};
                std::size_t begin = 0;
                for (std::size_t k = 0; begin < states.size(); ++k) {
                    const std::size_t count =
                        std::min(lengths[k % std::size(lengths)], states.size() - begin);
                    const Columns in{{states.S.data() + begin, count},
                                     {states.T.data() + begin, count},
                                     {states.P.data() + begin, count}};
                    // The column is sliced from the same begin as the states, so each state keeps
                    // its own reference. A single value is passed as a span of length one over the
                    // element of singles.
                    const std::span<const float> reference =
                        single < 0 ? std::span<const float>(referenceColumn.data() + begin, count)
                                   : std::span<const float>(&singles[single], 1);
                    c.array(in, reference, methods, {out.data() + begin, count});
                    begin += count;
                }
                int mismatches = 0;
                for (std::size_t i = 0; i < states.size() && mismatches < 5; ++i) {
                    std::int32_t scalarMethod = method;
                    // Must choose the reference as the array call above did: element i of the
                    // whole column, or the one value for all states.
                    const float pref = single < 0 ? referenceColumn[i] : singles[single];
                    const float expected = static_cast<float>(
                        c.scalar(states.S[i], states.T[i], states.P[i], pref, scalarMethod));
                    if (!sameBits(out[i], expected)) {
                        ++mismatches;
                        ADD_FAILURE() << "at S = " << states.S[i] << ", T = " << states.T[i]
                                      << ", P = " << states.P[i] << ", Pref = " << pref << ": "
                                      << std::hexfloat << out[i] << ", the scalar routine " << expected;
                    }
                }
            }
        }
    }
    float one[1];
    const float two[] = {0.0f, 0.0f};
    const float three[] = {35.0f, 10.0f, 1000.0f};
    // Two references for three states are neither a full column nor a single value, so the call
    // must throw. The same three numbers serve as S, T and P, as just the lengths matter here.
    EXPECT_THROW(arrays::potentialDensity({three, three, three}, two, MethodSettings{},
                                          std::span<float>(out.data(), 3)),
                 std::invalid_argument);
    EXPECT_NO_THROW(
        arrays::potentialDensity({{three, 1}, {three, 1}, {three, 1}}, {two, 1}, MethodSettings{}, one));
}

// Every 9973rd float of the fields' temperatures (by bit pattern, so that each binade is sampled), both
// ways, and in place.
TEST(ArrayTemperatureScales, GiveTheScalarConversionsBits) {
    std::vector<float> temperatures;
    // The bit patterns of non-negative floats sort like their values, so this walks up from 0 to
    // 40. A binade has 2^23 = 8388608 patterns, which gives about 841 samples in each, however
    // small its numbers are.
    for (std::uint32_t bits = 0; bits <= std::bit_cast<std::uint32_t>(40.0f); bits += 9973) {
        const float t = std::bit_cast<float>(bits);
        temperatures.push_back(t);
        // The negative side stops at -3, the lower end of the admitted temperatures.
        if (t <= 3.0f) {
            temperatures.push_back(-t);
        }
    }
    temperatures.push_back(std::numeric_limits<float>::quiet_NaN());
    temperatures.push_back(-0.0f);
    std::vector<float> out(temperatures.size());
    arrays::ipts68FromIts90(temperatures, out);
    for (std::size_t i = 0; i < temperatures.size(); ++i) {
        ASSERT_TRUE(sameBits(out[i], static_cast<float>(ipts68FromIts90(temperatures[i]))))
            << temperatures[i];
    }
    arrays::its90FromIpts68(temperatures, out);
    for (std::size_t i = 0; i < temperatures.size(); ++i) {
        ASSERT_TRUE(sameBits(out[i], static_cast<float>(its90FromIpts68(temperatures[i]))))
            << temperatures[i];
    }
    // The same vector is input and output. A loop that read an element again after storing its
    // result, or let a remainder step overlap converted elements, would differ from the separate
    // run.
    std::vector<float> inPlace = temperatures;
    arrays::ipts68FromIts90(inPlace, inPlace);
    // By now out holds the opposite conversion, so this one has to be run again before the
    // comparison.
    arrays::ipts68FromIts90(temperatures, out);
    for (std::size_t i = 0; i < temperatures.size(); ++i) {
        ASSERT_TRUE(sameBits(inPlace[i], out[i])) << temperatures[i];
    }
    EXPECT_THROW(arrays::its90FromIpts68(temperatures, std::span<float>(out.data(), 3)),
                 std::invalid_argument);
}

// PSS-78 over ratios, conductivities and salinities inside and outside where it is computed (so that the
// range's selects are taken both ways, and the extension below S 2 and its edge are reached) and depth over latitudes inside and beyond the poles, a column of
// latitudes and each single one.
TEST(ArrayPracticalSalinityAndDepth, GiveTheScalarRoutinesBits) {
    std::mt19937 random(20261226);
    std::uniform_real_distribution<float> ratio(-0.1f, 2.2f), salinity(-0.5f, 45.0f),
        temperature(-3.5f, 40.5f), pressure(0.0f, 11000.0f), latitude(-95.0f, 95.0f);
    // The arrays go through whole here, not in slices. The count is no multiple of a vector width:
    // it leaves 3 elements over at 4 or 8 floats and 11 at 16, so the remainder is computed too.
    const std::size_t count = 20011;
    std::vector<float> R(count), S(count), T(count), P(count), lat(count), out(count);
    for (std::size_t i = 0; i < count; ++i) {
        R[i] = ratio(random);
        // Every eleventh salinity is an exact edge: 2 at i = 0 and 22, 40 at i = 11 and 33. Random
        // draws would hardly hit these values.
        S[i] = i % 11 == 0 ? 2.0f * static_cast<float>(i % 22 == 0) + 40.0f * static_cast<float>(i % 22 != 0)
                           : salinity(random);
        // Every thirteenth temperature is an end of the range: -3 for even i, 40 for odd.
        // Salinity's edges follow the same parity, so where both meet, S 40 comes with T 40 (i =
        // 143) and S 2 with T -3 (i = 286).
        T[i] = i % 13 == 0 ? (i % 26 == 0 ? -3.0f : 40.0f) : temperature(random);
        P[i] = i % 7 == 0 ? 0.0f : pressure(random);
        lat[i] = latitude(random);
    }
    // Compares whatever out holds at the moment with scalar(i), the scalar result for element i.
    // It must therefore be called straight after the array call it checks, before the next one
    // overwrites out.
    const auto expectScalarBits = [&](const char* name, auto scalar) {
        int mismatches = 0;
        for (std::size_t i = 0; i < count && mismatches < 5; ++i) {
            const float expected = static_cast<float>(scalar(i));
            if (!sameBits(out[i], expected)) {
                ++mismatches;
                ADD_FAILURE() << name << " at element " << i << ": " << std::hexfloat << out[i]
                              << ", the scalar routine " << expected;
            }
        }
    };
    arrays::salinityFromRatio(R, T, P, out);
    expectScalarBits("salinityFromRatio", [&](std::size_t i) { return salinityFromRatio(R[i], T[i], P[i]); });
    arrays::conductivityRatio(S, T, P, out);
    expectScalarBits("conductivityRatio", [&](std::size_t i) { return conductivityRatio(S[i], T[i], P[i]); });
    for (const double unit : {1.0, milliSiemensPerCentimetrePerSiemensPerMetre, 1e-3}) {
        std::vector<float> C(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Scales the ratios so that C times unit is the same in each round apart from
            // rounding: a ratio of 1 becomes 42.914 with unit 1.0 and 42914 with 1e-3.
            C[i] = static_cast<float>(R[i] * 42.914 / unit);
        }
        arrays::salinityFromConductivity(C, T, P, unit, out);
        expectScalarBits("salinityFromConductivity",
                         [&](std::size_t i) { return salinityFromConductivity(C[i], T[i], P[i], unit); });
        arrays::conductivityFromSalinity(S, T, P, unit, out);
        expectScalarBits("conductivityFromSalinity",
                         [&](std::size_t i) { return conductivityFromSalinity(S[i], T[i], P[i], unit); });
    }
    for (const float single : {-1.0f, 0.0f, 30.0f, -90.0f, 91.0f}) {
        // Of the listed values -1 is a marker for the column of latitudes. The other negative one,
        // -90, is a real latitude, the pole, and has to be excluded by name.
        const bool column = single < 0 && single != -90.0f;
        // The single latitude is a view of the loop variable, valid for this iteration, which is
        // as long as it is used.
        const std::span<const float> latitudes =
            column ? std::span<const float>(lat) : std::span<const float>(&single, 1);
        const auto latitudeOf = [&](std::size_t i) { return column ? lat[i] : single; };
        arrays::depthFromPressure(P, latitudes, out);
        expectScalarBits("depthFromPressure",
                         [&](std::size_t i) { return depthFromPressure(P[i], latitudeOf(i)); });
        // The numbers in P serve as depths here, so the inverse is tested over 0 to 11000 as well.
        arrays::pressureFromDepth(P, latitudes, out);
        expectScalarBits("pressureFromDepth",
                         [&](std::size_t i) { return pressureFromDepth(P[i], latitudeOf(i)); });
    }
    EXPECT_THROW(arrays::depthFromPressure(P, std::span<const float>(lat.data(), 2), out),
                 std::invalid_argument);
    EXPECT_THROW(arrays::salinityFromRatio(R, std::span<const float>(T.data(), 2), P, out),
                 std::invalid_argument);
}

// The global settings and the ones passed in hold the same out-of-range numbers. A routine that
// wrote the method it fell back on into the global would change one of the four; numbers needing
// no fallback would not reveal that.
TEST_F(ArrayRoutines, WriteNoGlobalAndNotTheirMethods) {
    methodSettings = MethodSettings{7, 0, 9, -1};
    const MethodSettings unknown{7, 0, 9, -1};
    const float S[] = {35.0f}, T[] = {10.0f}, P[] = {1000.0f};
    float out[1];
    for (const ArrayCase& c : arrayCases) {
        c.array({S, T, P}, unknown, std::span<float>(out));
        EXPECT_EQ(methodSettings.eosMethod, 7) << c.name;
        EXPECT_EQ(methodSettings.lapseRateMethod, 0) << c.name;
        EXPECT_EQ(methodSettings.soundSpeedMethod, 9) << c.name;
        EXPECT_EQ(methodSettings.maxDensityMethod, -1) << c.name;
    }
}

// The instruction set that the runs above used; a run meant for one path says which it expects.
TEST_F(ArrayRoutines, RunWithTheInstructionSetTheProcessorHas) {
    // Held as a std::string so that the comparisons below are of text and not of pointers.
    const std::string used = arrays::vectorInstructionSet();
    EXPECT_TRUE(used == "avx512f" || used == "avx2" || used == "sse2" || used == "baseline") << used;
    // Without the environment variable any of the four names passes. With it the name must match
    // exactly, so a run set up for one path fails if another was taken.
    if (const char* expected = std::getenv("NERLO_EXPECTED_VECTOR_SET")) {
        EXPECT_EQ(used, expected);
    }
}

TEST(ArrayColumns, OfTheWrongLengthAreRefusedAndUnusedOnesMayBeEmpty) {
    const float three[] = {35.0f, 35.0f, 35.0f};
    const float two[] = {10.0f, 10.0f};
    float out[3];
    const MethodSettings methods;
    EXPECT_THROW(arrays::density({three, two, three}, methods, out), std::invalid_argument);
    EXPECT_THROW(arrays::density({three, three, three}, methods, std::span<float>(out, 2)),
                 std::invalid_argument);
    // The empty T is allowed, as the freezing point depends on S and P alone; it is the P of two
    // elements against three that must be refused.
    EXPECT_THROW(arrays::freezingTemperature({three, {}, two}, methods, out), std::invalid_argument);
    EXPECT_NO_THROW(arrays::freezingTemperature({three, {}, three}, methods, out));
    // The array three served as both S and P, so the last element is the freezing point at
    // salinity 35 and 35 dbar.
    EXPECT_FLOAT_EQ(out[2], static_cast<float>(freezingTemperature(35.0f, 35.0f)));
    EXPECT_NO_THROW(arrays::specificEnthalpy({three, three, {}}, methods, out));
    // Zero states are a valid input: the empty columns agree with the empty output, and nothing is
    // thrown.
    EXPECT_NO_THROW(arrays::soundSpeed({{}, {}, {}}, methods, {}));
}

} // namespace
} // namespace nerlo
