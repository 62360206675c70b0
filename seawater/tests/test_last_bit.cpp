// Every routine to the last bit at five states spread over the admitted range. The expected values are
// computed apart from the library by last_bit_reference.py, a separate double-precision evaluation of
// the same formulas with the same single-precision coefficients and roundings, which prints them and
// checks this file against them (the test last_bit_reference). The other tests compare within
// tolerances, so a lost or added rounding, a regrouped sum or a coefficient off by one unit in the last
// place passes them but shows here.
#include "seawater.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ios>
#include <iterator>
#include <limits>
#include <utility>

namespace nerlo {
namespace {

// S, T, P: the open ocean, warm deep water, cold water where the maximum-density iteration converges
// slowly, nearly fresh water, and the surface (P = 0 paths).
constexpr SeaState states[] = {
    {35, 10, 1000}, {40, 40, 10000}, {17.3f, -3, 7300}, {0.7f, 15.5f, 3000}, {42, 25, 0}};
// Sizes the expected array of each case. When a state is added, this count grows and a row left
// one value short still compiles: the language fills the gap with 0.0, and the test then fails for
// that state unless the result is zero.
constexpr std::size_t stateCount = std::size(states);

// Expected where the maximum-density iteration does not converge: the row maxDensityTemperature 2
// has it for the second state, at 10000 dbar.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Both densities come back from one call, and widening a float to double is exact, so comparing
// the doubles bit for bit is the same as comparing the floats.
std::pair<double, double> densityPair(const SeaState& x) {
    float rho0 = 0;
    float rho = 0;
    seaDensity(x.S, x.T, x.P, rho0, rho);
    return {rho0, rho};
}

// Fits the routines that return a double and write a second, float result through their last
// parameter. The table gives the two results a row each, and the companion loses nothing when it
// is widened to double for the pair.
std::pair<double, double> withCompanion(double (*routine)(float, float, float, float&), const SeaState& x) {
    float companion = 0;
    const double result = routine(x.S, x.T, x.P, companion);
    return {result, companion};
}

// The anomaly and the conventional volume take the specific volume as the dialog stores it.
float roundedVolume(const SeaState& x) {
    // The double result has more digits than a float holds: for the first state
    // 0x1.fc4fbe16119d1p-11 becomes 0x1.fc4fbep-11. The anomaly and the conventional volume both
    // start from the shorter value, so leaving the cast out would shift their rows.
    return static_cast<float>(withCompanion(specificVolume, x).first);
}

// Fits the routines whose last parameter is a method number taken by non-const reference, which a
// literal in the table could not bind to. method is this function's own copy, so the call has a
// variable to refer to and anything written back ends here.
double byMethod(double (*routine)(float, float, float, std::int32_t&), const SeaState& x,
                std::int32_t method) {
    return routine(x.S, x.T, x.P, method);
}

// Passes one argument more than byMethod can, the reference pressure. For the last state, at P =
// 0, a reference of 0 dbar moves the water nowhere, so both methods are expected to return the
// temperature unchanged: 0x1.9p+4 is 25.
double potentialTemperatureTo(float Pref, const SeaState& x, std::int32_t method) {
    return potentialTemperature(x.S, x.T, x.P, Pref, method);
}

// Leaves x.T out, since a temperature is the result here, so the second state's T of 40 plays no
// part in its NaN.
double maxDensityTemperatureBy(std::int32_t method, const SeaState& x) {
    return maxDensityTemperature(x.S, x.P, method);
}

// Stricter than == in one way and looser in another: +0 and -0 compare equal with == but differ in
// bits, so a lost sign shows, while two NaNs are unequal with == but are accepted here whatever
// their sign and payload. A NaN against a number is rejected by the bit comparison.
bool sameBits(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) ||
           std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// One row of the table: a routine, one of its two results or one of its methods, with the value
// due at each state.
struct LastBitCase {
    const char* routine;
    // A plain function pointer, so the lambdas in the table must not capture; a method number or
    // reference pressure is therefore written into the lambda body.
    double (*compute)(const SeaState&);
    // Ordered as states: expected[i] belongs to states[i], so reordering the states means
    // reordering each row.
    double expected[stateCount];
};

// Hexadecimal literals give each double exactly. The first rho0, 0x1.00bcf4p+10, is (1 + 0xbcf4 /
// 2^24) * 1024, about 1026.952 kg m^-3. The densities fit the 24 significant bits of a float
// because they are rounded to one, while entries with 13 digits after the point keep double
// precision, so adding or removing a cast in a routine changes its row. A number right after a
// routine's name is the method. Some entries rightly coincide at the last state: rho equals rho0
// at P = 0, and soundSpeed 3 and 4 agree there.
const LastBitCase cases[] = {
    {"seaDensity rho0",
     [](const SeaState& x) { return densityPair(x).first; },
     {0x1.00bcf4p+10, 0x1.fed6e2p+9, 0x1.fae04p+9, 0x1.f3c872p+9, 0x1.01293ep+10}},
    {"seaDensity rho",
     [](const SeaState& x) { return densityPair(x).second; },
     {0x1.01db8ep+10, 0x1.08f48p+10, 0x1.05e46p+10, 0x1.fa8c66p+9, 0x1.01293ep+10}},
    {"secantBulkModulus",
     [](const SeaState& x) { return secantBulkModulus(x.S, x.T, x.P); },
     {0x1.67e2df98d7cbcp+14, 0x1.b229eb401c02dp+14, 0x1.6157ecc22f747p+14, 0x1.5ef77909f2004p+14,
      0x1.77dd19f01a672p+14}},
    {"densityDerivativeT",
     [](const SeaState& x) { return densityDerivativeT(x.S, x.T, x.P); },
     {-0x1.858d64p-3, -0x1.c5c082p-2, -0x1.670a86p-3, -0x1.b3e7aep-3, -0x1.407f6p-2}},
    {"densityDerivativeS",
     [](const SeaState& x) { return densityDerivativeS(x.S, x.T, x.P); },
     {0x1.8c7d9p-1, 0x1.690448p-1, 0x1.81816ap-1, 0x1.8146e8p-1, 0x1.84983p-1}},
    {"densityDerivativeP",
     [](const SeaState& x) { return densityDerivativeP(x.S, x.T, x.P); },
     {0x1.226fb788673c1p-8, 0x1.c6c78ebd67452p-9, 0x1.17205faf595a6p-8, 0x1.1e6bb458f48c6p-8,
      0x1.183e3938da86ep-8}},
    {"bulkModulusDerivativeT",
     [](const SeaState& x) { return bulkModulusDerivativeT(x.S, x.T, x.P); },
     {0x1.744a559ab42cdp+6, 0x1.67faab02cc8aap+3, 0x1.2b90b1070091p+7, 0x1.584d6da36d855p+6,
      0x1.6428d984c9621p+5}},
    {"bulkModulusDerivativeS",
     [](const SeaState& x) { return bulkModulusDerivativeS(x.S, x.T, x.P); },
     {0x1.9dea5997d4d27p+5, 0x1.6c53456cc288dp+5, 0x1.d5e274efeb81ap+5, 0x1.8459d2ee753e6p+5,
      0x1.7872f163db30fp+5}},
    {"bulkModulusDerivativeP",
     [](const SeaState& x) { return bulkModulusDerivativeP(x.S, x.T, x.P); },
     {0x1.b02af2aac3f86p+1, 0x1.b5a6c7bd2354cp+1, 0x1.b52fd164db51bp+1, 0x1.a53829bebc6b4p+1,
      0x1.b77ed16c038d1p+1}},
    {"specificVolume",
     [](const SeaState& x) { return withCompanion(specificVolume, x).first; },
     {0x1.fc4fbe16119d1p-11, 0x1.eeb1f74ce7ce3p-11, 0x1.f47b1f0ee0b6bp-11, 0x1.02c14f8651622p-10,
      0x1.fdb03323fedaap-11}},
    {"specificVolume companion",
     [](const SeaState& x) { return withCompanion(specificVolume, x).second; },
     {0x1.fe872ep-11, 0x1.0094e6p-10, 0x1.029682p-10, 0x1.0642p-10, 0x1.fdb034p-11}},
    {"specificVolumeAnomaly",
     [](const SeaState& x) { return specificVolumeAnomaly(roundedVolume(x), x.P); },
     {0x1.5db8aa4eaa8p-20, 0x1.49461c07a7f4p-17, 0x1.7fd64fd7f774p-17, 0x1.ca6fecd55e6ap-16, -0x1.112p-21}},
    {"conventionalSpecificVolume",
     [](const SeaState& x) { return conventionalSpecificVolume(roundedVolume(x)); },
     {0x1.161be6834p+6, 0x1.5c731e89p+5, 0x1.b4bbc523p+5, 0x1.5c4a3b018p+6, 0x1.209cf6c8p+6}},
    {"seaSaltDensity",
     [](const SeaState& x) { return withCompanion(seaSaltDensity, x).first; },
     {0x1.3e3c50f4df3dp+3, 0x1.ea213fcdac045p+3, 0x1.54a25cdb908c8p+2, 0x1.765af3102c8ddp-3,
      0x1.9547b5b0fdc7fp+3}},
    {"seaSaltDensity companion",
     [](const SeaState& x) { return withCompanion(seaSaltDensity, x).second; },
     {0x1.1c2392p+8, 0x1.7ee9fap+8, 0x1.33a75ep+8, 0x1.052128p+8, 0x1.2d8c36p+8}},
    {"pureWaterDensity",
     [](const SeaState& x) { return withCompanion(pureWaterDensity, x).first; },
     {0x1.febe2ad87e3adp+9, 0x1.05203d231d9bfp+10, 0x1.048fbd25940a4p+10, 0x1.fa74ff6295fccp+9,
      0x1.fbfd5c4a3bd24p+9}},
    {"pureWaterDensity companion",
     [](const SeaState& x) { return withCompanion(pureWaterDensity, x).second; },
     {0x1.08a234p+10, 0x1.100196p+10, 0x1.092608p+10, 0x1.facfd2p+9, 0x1.09215cp+10}},
    {"seaSaltSpecificVolume",
     [](const SeaState& x) { return withCompanion(seaSaltSpecificVolume, x).first; },
     {0x1.39aabae6a0309p-17, 0x1.c98efa417cd0dp-17, 0x1.457ab8a49c0ecp-18, 0x1.7e74d7987724fp-23,
      0x1.91a0efa358c39p-17}},
    {"seaSaltSpecificVolume companion",
     [](const SeaState& x) { return withCompanion(seaSaltSpecificVolume, x).second; },
     {0x1.180f4cp-12, 0x1.6577b4p-12, 0x1.25f75ap-12, 0x1.0ac7cap-12, 0x1.2ad4b2p-12}},
    {"pureWaterSpecificVolume",
     [](const SeaState& x) { return withCompanion(pureWaterSpecificVolume, x).first; },
     {0x1.f769131a3d85ap-11, 0x1.e78bbc1be9e53p-11, 0x1.f1f02a8fe17e4p-11, 0x1.02b55c59417c9p-10,
      0x1.f769b04075e54p-11}},
    {"pureWaterSpecificVolume companion",
     [](const SeaState& x) { return withCompanion(pureWaterSpecificVolume, x).second; },
     {0x1.04d59ep-10, 0x1.fbdc3ap-11, 0x1.fab442p-11, 0x1.02e3cp-10, 0x1.06bdd8p-10}},
    {"isothermalCompressibility",
     [](const SeaState& x) { return isothermalCompressibility(x.S, x.T, x.P); },
     {0x1.205814a0de12cp-18, 0x1.b7689da82b864p-19, 0x1.10d8bcf5a2346p-18, 0x1.2180d39437fa2p-18,
      0x1.16fa4e0ad6868p-18}},
    {"thermohalineDerivative",
     [](const SeaState& x) { return thermohalineDerivative(x.S, x.T, x.P); },
     {0x1.f70a604e4fe57p-3, 0x1.41c265079f2dap-1, 0x1.dcda170b5c3fbp-3, 0x1.21a3e08d05f1cp-2,
      0x1.a647119150c67p-2}},
    {"halineContraction",
     [](const SeaState& x) { return halineContraction(x.S, x.T, x.P); },
     {0x1.89a255736779p-11, 0x1.5cd09dd2aed18p-11, 0x1.78d5157d80a71p-11, 0x1.856c63f3ef309p-11,
      0x1.82d706d8fa9cbp-11}},
    {"thermalExpansion",
     [](const SeaState& x) { return thermalExpansion(x.S, x.T, x.P); },
     {0x1.82bef5293096p-13, 0x1.b66a75a577b96p-12, 0x1.5ef69daac2fb6p-13, 0x1.b898a66f628a8p-13,
      0x1.3f0cecbc384d2p-12}},
    {"heatCapacityP",
     [](const SeaState& x) { return heatCapacityP(x.S, x.T, x.P); },
     {0x1.eefd1cee6d513p+11, 0x1.e12ffad424fe8p+11, 0x1.e4619d3a1b50fp+11, 0x1.ff7714d91e73p+11,
      0x1.ef7c47be34c03p+11}},
    {"heatCapacityV",
     [](const SeaState& x) { return heatCapacityV(x.S, x.T, x.P); },
     {0x1.ec45c91e7d44fp+11, 0x1.cd773941500c7p+11, 0x1.e22929074b77ap+11, 0x1.fbd23683687d5p+11,
      0x1.e76aab3706e4p+11}},
    {"adiabaticLapseRate 1",
     [](const SeaState& x) { return byMethod(adiabaticLapseRate, x, 1); },
     {0x1.0b1d937383151p-13, 0x1.5569eec336198p-12, 0x1.de9483f051e33p-14, 0x1.34b9b10cda434p-13,
      0x1.d26aa34688p-13}},
    {"adiabaticLapseRate 2",
     [](const SeaState& x) { return byMethod(adiabaticLapseRate, x, 2); },
     {0x1.0c1ccaf671071p-13, 0x1.5083637ea9df6p-12, 0x1.d3210f48d848ep-14, 0x1.32cccd914068ap-13,
      0x1.d297c04ab2621p-13}},
    {"potentialTemperature to 0 dbar, 1",
     [](const SeaState& x) { return potentialTemperatureTo(0, x, 1); },
     {0x1.3c22ed58fda6fp+3, 0x1.27203501cc5fp+5, -0x1.ab89153798512p+1, 0x1.e3b23debf0f4cp+3, 0x1.9p+4}},
    {"potentialTemperature to 0 dbar, 2",
     [](const SeaState& x) { return potentialTemperatureTo(0, x, 2); },
     {0x1.3c1f0b4141fdep+3, 0x1.275934f310d9ap+5, -0x1.a6b798ebbc265p+1, 0x1.e3d84f87369a6p+3, 0x1.9p+4}},
    {"potentialTemperature to 4000 dbar, 1",
     [](const SeaState& x) { return potentialTemperatureTo(4000, x, 1); },
     {0x1.4e04217cc257bp+3, 0x1.30bf3903ac3b7p+5, -0x1.a43d023569f56p+1, 0x1.f4e73cb9cedb7p+3,
      0x1.9f1fdc510c30ap+4}},
    {"potentialTemperature to 4000 dbar, 2",
     [](const SeaState& x) { return potentialTemperatureTo(4000, x, 2); },
     {0x1.4e1054e57ba57p+3, 0x1.30f0086e19b82p+5, -0x1.a2c55439e8424p+1, 0x1.f4e0db289dd07p+3,
      0x1.9f1c5e2b282adp+4}},
    {"adiabaticCompressibility",
     [](const SeaState& x) { return adiabaticCompressibility(x.S, x.T, x.P); },
     {0x1.1ec308994b633p-18, 0x1.a566380ed849ep-19, 0x1.0f98876553e0cp-18, 0x1.1f70cd0cdf658p-18,
      0x1.126f48b25019ep-18}},
    {"specificEnthalpy",
     [](const SeaState& x) { return specificEnthalpy(x.S, x.T); },
     {-0x1.7cc692329e842p+5, 0x1.155a6a7c1e3f5p+9, -0x1.adc2948ae8b12p+5, 0x1.8a28b42977a26p+1,
      0x1.12281cbed4611p+8}},
    {"specificEntropy",
     [](const SeaState& x) { return specificEntropy(x.S, x.T); },
     {0x1.21819f232536ep+4, 0x1.5dc8950af66b8p+4, 0x1.7ce123b52f80dp+3, 0x1.bf5e58b963e4fp-1,
      0x1.53e8954151362p+4}},
    {"soundSpeed 1",
     [](const SeaState& x) { return byMethod(soundSpeed, x, 1); },
     {0x1.788e9ad82dc58p+10, 0x1.b10dd6c59e84cp+10, 0x1.7f9b88ba697ccp+10, 0x1.7b33fd9cdce62p+10,
      0x1.81a428be188e2p+10}},
    {"soundSpeed 2",
     [](const SeaState& x) { return byMethod(soundSpeed, x, 2); },
     {0x1.7892b50aaf8cap+10, 0x1.b1649e3d5b39cp+10, 0x1.7ff3c6a46c1a1p+10, 0x1.7b842a075ad05p+10,
      0x1.81756a794d288p+10}},
    {"soundSpeed 3",
     [](const SeaState& x) { return byMethod(soundSpeed, x, 3); },
     {0x1.7895a34d785bfp+10, 0x1.b0ffb35d0974p+10, 0x1.80369ed5864bbp+10, 0x1.7b870fc1a08f3p+10,
      0x1.817d6351abdd6p+10}},
    {"soundSpeed 4",
     [](const SeaState& x) { return byMethod(soundSpeed, x, 4); },
     {0x1.788a721193f8dp+10, 0x1.b44619c4e6e0ap+10, 0x1.80159f8354ddbp+10, 0x1.7b6b9fe60b055p+10,
      0x1.817d6351abdd6p+10}},
    {"freezingTemperature",
     [](const SeaState& x) { return freezingTemperature(x.S, x.P); },
     {-0x1.5670402b9fd61p+1, -0x1.37bf01c13214p+3, -0x1.9bb74fcf95478p+2, -0x1.263074664f9ccp+1,
      -0x1.2a2ebb1637765p+1}},
    {"maxDensityTemperature 1",
     [](const SeaState& x) { return maxDensityTemperatureBy(1, x); },
     {-0x1.8b6abap+2, -0x1.2a0bbcp+5, -0x1.406fdep+4, -0x1.76e336p+1, -0x1.584ea4p+2}},
    {"maxDensityTemperature 2",
     [](const SeaState& x) { return maxDensityTemperatureBy(2, x); },
     {-0x1.83769ap+2, nan, -0x1.6a939p+4, -0x1.7388d8p+1, -0x1.5ee592p+2}},
    {"dynamicViscosity",
     [](const SeaState& x) { return dynamicViscosity(x.S, x.T, x.P); },
     {0x1.69c7483eee90bp-10, 0x1.7339ad734c83bp-11, 0x1.fcc1378be602ep-10, 0x1.2531f07ebdaa1p-10,
      0x1.fc1af8633c1c3p-11}},
    {"surfaceTension",
     [](const SeaState& x) { return surfaceTension(x.S, x.T); },
     {0x1.331373c836p-4, 0x1.208821116p-4, 0x1.39014990169cfp-4, 0x1.2ca8a9d178247p-4, 0x1.2a7e4a26e18p-4}},
    {"osmoticPressure",
     [](const SeaState& x) { return osmoticPressure(x.S, x.T, x.P); },
     {0x1.8afcca4584a9ep+4, 0x1.443670c5bab3cp+5, 0x1.18533cb2c19fap+4, 0x1.abcc07b12af8ap+1,
      0x1.e505f8956052ap+4}},
};

// The cases share one test body, so the equation-of-state setting left by one carries into the
// next: the density derivatives can store 1, while seaDensity leaves the setting as it found it.
// No case sets it first, so the expected values must not depend on the order of the rows.
class ResultsToTheLastBit : public test::MethodSettingsTest {};

TEST_F(ResultsToTheLastBit, AtFiveStatesAcrossTheRange) {
    for (const LastBitCase& c : cases) {
        for (std::size_t i = 0; i < stateCount; ++i) {
            // Kept in a variable so that the value tested and the value printed come from the same
            // call.
            const double computed = c.compute(states[i]);
            // EXPECT_EQ would fail the NaN entry and pass a wrong sign of zero, so sameBits
            // decides. Being an EXPECT, a mismatch does not stop the loops, and one run lists the
            // states at which a routine differs; a difference at the last state alone, for
            // example, points to a P = 0 path. std::hexfloat stays in force for the expected value
            // printed after it, whereas the default six digits would often show two different
            // values alike.
            EXPECT_TRUE(sameBits(computed, c.expected[i]))
                << c.routine << " at " << test::describe(states[i]) << ": " << std::hexfloat << computed
                << ", expected " << c.expected[i];
        }
    }
}

} // namespace
} // namespace nerlo
