// The array routines: each loops over the same inline kernels as the scalar routine of its property, so
// that every element goes through the same operations in the same order. The loops are compiled three
// times on x86-64 (the SSE2 baseline, AVX2 and AVX-512F, picked when the program is loaded); GCC
// vectorises those whose kernels are branch-free once the P = 0 shortcuts become selects. IEEE addition,
// multiplication, division, square root and the conversions between float and double are exactly
// rounded in vector and scalar form alike; no fused multiply-add is ever formed (-ffp-contract=off, and
// neither AVX2 nor AVX-512F brings FMA with it).

#include "seawater_arrays.hpp"

#include "array_loop.hpp"

#include "kernels/adiabatic.hpp"
#include "kernels/compressibility_expansion.hpp"
#include "kernels/conductivity.hpp"
#include "kernels/depth.hpp"
#include "kernels/enthalpy_entropy.hpp"
#include "kernels/eos80_core.hpp"
#include "kernels/freezing_max_density.hpp"
#include "kernels/heat_capacity.hpp"
#include "kernels/potential_density.hpp"
#include "kernels/sound_speed.hpp"
#include "kernels/temperature_scale.hpp"
#include "kernels/viscosity_tension_osmotic.hpp"
#include "kernels/volume_density.hpp"
#include "routine_support.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>

namespace nerlo::arrays {

namespace {

// The columns a property takes.
enum class Takes { STP, SP, ST };

void requireLength(std::span<const float> column, const char* name, std::size_t length) {
    if (column.size() != length) {
        throw std::invalid_argument(std::string("nerlo::arrays: column ") + name + " has " +
                                    std::to_string(column.size()) + " elements, the output " +
                                    std::to_string(length));
    }
}

template <Takes takes> void requireColumns(const Columns& in, std::span<float> out) {
    requireLength(in.S, "S", out.size());
    if (takes != Takes::SP) {
        requireLength(in.T, "T", out.size());
    }
    if (takes != Takes::ST) {
        requireLength(in.P, "P", out.size());
    }
}

// out[i] = kernel(S[i], T[i], P[i]) rounded to single precision; a column not taken reads as 0.
template <Takes takes, typename Kernel>
[[gnu::always_inline]] inline void fill(const Columns& in, std::span<float> out, Kernel kernel) {
    const float* S = in.S.data();
    const float* T = in.T.data();
    const float* P = in.P.data();
    float* result = out.data();
    const std::size_t count = out.size();
    for (std::size_t i = 0; i < count; ++i) {
        const float t = takes == Takes::SP ? 0.0f : T[i];
        const float p = takes == Takes::ST ? 0.0f : P[i];
        result[i] = static_cast<float>(kernel(S[i], t, p));
    }
}

// The specific volume as the two-step properties take it: stored in single precision first.
inline float roundedSpecificVolume(float S, float T, float P) {
    float zeroPressureVolume = 0;
    return static_cast<float>(kernel::specificVolume(S, T, P, zeroPressureVolume));
}

// Companion outputs of the kernels that give one; never read.
template <double (*routine)(float, float, float, float&)> double withoutCompanion(float S, float T, float P) {
    float companion = 0;
    return routine(S, T, P, companion);
}

} // namespace

// The kernel as a function of (S, T, P) for fill.
#define NERLO_KERNEL(expression)                                                                             \
    [](float S, [[maybe_unused]] float T, [[maybe_unused]] float P)                                          \
        NERLO_KERNEL_LAMBDA -> double { return expression; }

// A property with one formula.
#define NERLO_ARRAY(name, takes, expression)                                                                 \
    NERLO_ARRAY_LOOP void name(const Columns& in, const MethodSettings&, std::span<float> out) {             \
        requireColumns<takes>(in, out);                                                                      \
        fill<takes>(in, out, NERLO_KERNEL(expression));                                                      \
    }

NERLO_ARRAY(adiabaticCompressibility, Takes::STP, kernel::adiabaticCompressibility(S, T, P))
NERLO_ARRAY(specificVolumeAnomaly, Takes::STP,
            kernel::specificVolumeAnomaly(roundedSpecificVolume(S, T, P), P))
NERLO_ARRAY(isothermalCompressibility, Takes::STP, kernel::isothermalCompressibility(S, T, P))
NERLO_ARRAY(thermohalineDerivative, Takes::STP, kernel::thermohalineDerivative(S, T, P))
NERLO_ARRAY(bulkModulus, Takes::STP, kernel::secantBulkModulus(S, T, P))
NERLO_ARRAY(dynamicViscosity, Takes::STP, kernel::dynamicViscosity(S, T, P))
NERLO_ARRAY(osmoticPressure, Takes::STP, kernel::osmoticPressure(S, T, P))
NERLO_ARRAY(seaSaltDensity, Takes::STP, withoutCompanion<kernel::seaSaltDensity>(S, T, P))
NERLO_ARRAY(pureWaterDensity, Takes::STP, withoutCompanion<kernel::pureWaterDensity>(S, T, P))
NERLO_ARRAY(density, Takes::STP, kernel::inSituDensity(S, T, P))
NERLO_ARRAY(surfaceTension, Takes::ST, kernel::surfaceTension(S, T))
NERLO_ARRAY(halineContraction, Takes::STP, kernel::halineContraction(S, T, P))
NERLO_ARRAY(freezingTemperature, Takes::SP, kernel::freezingTemperature(S, P))
NERLO_ARRAY(thermalExpansion, Takes::STP, kernel::thermalExpansion(S, T, P))
NERLO_ARRAY(heatCapacityP, Takes::STP, kernel::heatCapacityP(S, T, P))
NERLO_ARRAY(heatCapacityV, Takes::STP, kernel::heatCapacityV(S, T, P))
NERLO_ARRAY(specificEnthalpy, Takes::ST, kernel::specificEnthalpy(S, T))
NERLO_ARRAY(specificEntropy, Takes::ST, kernel::specificEntropy(S, T))
NERLO_ARRAY(seaSaltSpecificVolume, Takes::STP, withoutCompanion<kernel::seaSaltSpecificVolume>(S, T, P))
NERLO_ARRAY(pureWaterSpecificVolume, Takes::STP, withoutCompanion<kernel::pureWaterSpecificVolume>(S, T, P))
NERLO_ARRAY(specificVolume, Takes::STP, withoutCompanion<kernel::specificVolume>(S, T, P))
NERLO_ARRAY(conventionalSpecificVolume, Takes::STP,
            kernel::conventionalSpecificVolume(roundedSpecificVolume(S, T, P)))

// The properties with a choice of method: the choice is made once, outside the loop, from the kernel table
// the scalar routine uses too.

NERLO_ARRAY_LOOP void adiabaticLapseRate(const Columns& in, const MethodSettings& methods,
                                         std::span<float> out) {
    requireColumns<Takes::STP>(in, out);
    kernel::withMethodKernel<kernel::lapseRateKernels>(methods.lapseRateMethod, [&](auto chosen) {
        fill<Takes::STP>(in, out, NERLO_KERNEL(decltype(chosen)::value(S, T, P)));
    });
}

NERLO_ARRAY_LOOP void potentialTemperature(const Columns& in, const MethodSettings& methods,
                                           std::span<float> out) {
    requireColumns<Takes::STP>(in, out);
    kernel::withMethodKernel<kernel::lapseRateKernels>(methods.lapseRateMethod, [&](auto chosen) {
        constexpr float seaSurface = 0.0f;
        fill<Takes::STP>(
            in, out,
            NERLO_KERNEL(kernel::potentialTemperature<decltype(chosen)::value>(S, T, P, seaSurface)));
    });
}

NERLO_ARRAY_LOOP void soundSpeed(const Columns& in, const MethodSettings& methods, std::span<float> out) {
    requireColumns<Takes::STP>(in, out);
    kernel::withMethodKernel<kernel::soundSpeedKernels>(methods.soundSpeedMethod, [&](auto chosen) {
        fill<Takes::STP>(in, out, NERLO_KERNEL(decltype(chosen)::value(S, T, P)));
    });
}

namespace {

// The EOS-80 iteration of kernel::eos80MaxDensityTemperature over a block of states in lockstep, so that
// the update vectorises: every lane makes the same updates as the scalar loop, in the same order, and
// keeps its value from the test that ends its own loop; the updates made for lanes that have finished
// are discarded. The block runs until all of its lanes have finished.
constexpr std::size_t maxDensityBlock = 16;

// A short block is padded with copies of its first state, whose results are not kept.
[[gnu::always_inline]] inline void eos80MaxDensityBlock(const float* S, const float* P, float* out,
                                                        std::size_t count) {
    const float linearTermCoefficient = -detail::pureWaterExcessT[1];
    float salinity[maxDensityBlock];
    float pressure[maxDensityBlock];
    float current[maxDensityBlock];
    float previous[maxDensityBlock];
    float result[maxDensityBlock];
    int running[maxDensityBlock];
    for (std::size_t i = 0; i < maxDensityBlock; ++i) {
        salinity[i] = S[i < count ? i : 0];
        pressure[i] = P[i < count ? i : 0];
    }
    for (std::size_t i = 0; i < maxDensityBlock; ++i) {
        current[i] = static_cast<float>(kernel::surfaceMaxDensityTemperature(salinity[i]));
        previous[i] = 10.0f;
        result[i] = std::numeric_limits<float>::quiet_NaN(); // kept where 30 updates do not settle
        running[i] = 1;
    }
    for (int updates = 0; updates <= kernel::maxDensityMaxUpdates; ++updates) {
        int anyRunning = 0;
        const bool lastTest = updates == kernel::maxDensityMaxUpdates;
        for (std::size_t i = 0; i < maxDensityBlock; ++i) {
            const float t = current[i];
            // Bitwise rather than short-circuit logic, so that the loop has no branch.
            const bool notANumber = std::isnan(t);
            const bool previousNotANumber = std::isnan(previous[i]);
            const bool close = std::fabs(static_cast<double>(previous[i]) - t) <= kernel::maxDensityTolerance;
            const bool settled = notANumber | previousNotANumber | close;
            const bool wasRunning = running[i] != 0;
            result[i] = (wasRunning & settled) ? t : result[i];
            running[i] = wasRunning & !settled & !lastTest;
            const double slope = kernel::oneAtmosphereSlopeWithoutLinearTerm(salinity[i], t);
            const double compressed = kernel::withCompressionTerms(slope, salinity[i], t, pressure[i]);
            const float next =
                static_cast<float>((pressure[i] != 0.0f ? compressed : slope) / linearTermCoefficient);
            previous[i] = running[i] != 0 ? t : previous[i];
            current[i] = running[i] != 0 ? next : current[i];
            anyRunning |= running[i];
        }
        if (!anyRunning) {
            break;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = result[i];
    }
}

} // namespace

// The EOS-80 iteration runs on blocks of states in lockstep (above), every other kernel element by element.
NERLO_ARRAY_LOOP void maxDensityTemperature(const Columns& in, const MethodSettings& methods,
                                            std::span<float> out) {
    requireColumns<Takes::SP>(in, out);
    kernel::withMethodKernel<kernel::maxDensityKernels>(methods.maxDensityMethod, [&](auto chosen) {
        if constexpr (decltype(chosen)::value == &kernel::eos80MaxDensityTemperature) {
            for (std::size_t begin = 0; begin < out.size(); begin += maxDensityBlock) {
                const std::size_t count = std::min(maxDensityBlock, out.size() - begin);
                eos80MaxDensityBlock(in.S.data() + begin, in.P.data() + begin, out.data() + begin, count);
            }
        } else {
            fill<Takes::SP>(in, out, NERLO_KERNEL(decltype(chosen)::value(S, P)));
        }
    });
}

namespace {

// One column in, one column out.
template <typename Kernel>
[[gnu::always_inline]] inline void fillOne(std::span<const float> in, std::span<float> out, Kernel kernel) {
    requireLength(in, "T", out.size());
    const float* x = in.data();
    float* result = out.data();
    const std::size_t count = out.size();
    for (std::size_t i = 0; i < count; ++i) {
        result[i] = static_cast<float>(kernel(x[i]));
    }
}

// out[i] = kernel(S[i], T[i], P[i], Pref[i]), or with the one Pref of a single-element column.
template <typename Kernel>
[[gnu::always_inline]] inline void fillAtReference(const Columns& in,
                                                   std::span<const float> referencePressure,
                                                   std::span<float> out, Kernel kernel) {
    requireColumns<Takes::STP>(in, out);
    if (referencePressure.size() != 1) {
        requireLength(referencePressure, "Pref", out.size());
    }
    const float* S = in.S.data();
    const float* T = in.T.data();
    const float* P = in.P.data();
    const float* Pref = referencePressure.data();
    float* result = out.data();
    const std::size_t count = out.size();
    if (referencePressure.size() == 1 && count != 1) {
        const float pref = Pref[0];
        for (std::size_t i = 0; i < count; ++i) {
            result[i] = static_cast<float>(kernel(S[i], T[i], P[i], pref));
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        result[i] = static_cast<float>(kernel(S[i], T[i], P[i], Pref[i]));
    }
}

} // namespace

NERLO_ARRAY_LOOP void ipts68FromIts90(std::span<const float> T90, std::span<float> T68) {
    fillOne(T90, T68, [](float t) { return kernel::ipts68FromIts90(t); });
}

NERLO_ARRAY_LOOP void its90FromIpts68(std::span<const float> T68, std::span<float> T90) {
    fillOne(T68, T90, [](float t) { return kernel::its90FromIpts68(t); });
}

// The kernel as a function of (S, T, P, Pref) with the gradient chosen outside the loop.
#define NERLO_AT_REFERENCE(routine, gradient)                                                                \
    [](float S, float T, float P, float Pref)                                                                \
        NERLO_KERNEL_LAMBDA -> double { return routine<gradient>(S, T, P, Pref); }

NERLO_ARRAY_LOOP void potentialTemperatureAt(const Columns& in, std::span<const float> referencePressure,
                                             const MethodSettings& methods, std::span<float> out) {
    kernel::withMethodKernel<kernel::lapseRateKernels>(methods.lapseRateMethod, [&](auto chosen) {
        fillAtReference(in, referencePressure, out,
                        NERLO_AT_REFERENCE(kernel::potentialTemperature, decltype(chosen)::value));
    });
}

NERLO_ARRAY_LOOP void potentialDensity(const Columns& in, std::span<const float> referencePressure,
                                       const MethodSettings& methods, std::span<float> out) {
    kernel::withMethodKernel<kernel::lapseRateKernels>(methods.lapseRateMethod, [&](auto chosen) {
        fillAtReference(in, referencePressure, out,
                        NERLO_AT_REFERENCE(kernel::potentialDensity, decltype(chosen)::value));
    });
}

#undef NERLO_AT_REFERENCE

namespace {

// The PSS-78 loops: the formulas at every element and the scale's range applied as a select, so that the
// loop has no branch; the scalar routine returns NaN at the same elements.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

template <typename Kernel>
[[gnu::always_inline]] inline void fillPss78(std::span<const float> first, std::span<const float> T,
                                             std::span<const float> P, std::span<float> out, Kernel kernel) {
    requireLength(first, "S", out.size());
    requireLength(T, "T", out.size());
    requireLength(P, "P", out.size());
    const float* x = first.data();
    const float* t = T.data();
    const float* p = P.data();
    float* result = out.data();
    const std::size_t count = out.size();
    for (std::size_t i = 0; i < count; ++i) {
        result[i] = static_cast<float>(kernel(x[i], t[i], p[i]));
    }
}

// The salinity loops: PSS-78 and its computed range as a select at every element, so that the loop has
// no branch; then the few elements below S 2 once more through the scalar routine's kernel, for Hill's
// extension (the select keeps their unextended salinity, which is below 2 too).
[[gnu::always_inline]] inline double salinityOfRatioInRange(double R, float T, float P) {
    const double s = kernel::uncheckedSalinityFromRatio(R, T, P);
    // All three tests without branches (clang takes & between bools for a slip of &&).
    const bool valid = (static_cast<int>(kernel::pss78ComputedTemperature(T)) & static_cast<int>(R > 0.0) &
                        static_cast<int>(s <= kernel::pss78MaxSalinity)) != 0;
    return valid ? s : notANumber;
}

template <typename RatioOf>
[[gnu::always_inline]] inline void fillSalinity(std::span<const float> first, std::span<const float> T,
                                                std::span<const float> P, std::span<float> out,
                                                RatioOf ratioOf) {
    fillPss78(first, T, P, out,
              [ratioOf](float x, float t, float p) { return salinityOfRatioInRange(ratioOf(x), t, p); });
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] <= kernel::hillSalinity) {
            out[i] = static_cast<float>(kernel::salinityFromRatio(ratioOf(first[i]), T[i], P[i]));
        }
    }
}

// out[i] = kernel(x[i], latitude), with the sine of one latitude taken once.
template <typename Kernel>
[[gnu::always_inline]] inline void fillWithLatitude(std::span<const float> in,
                                                    std::span<const float> latitude, std::span<float> out,
                                                    Kernel kernel) {
    requireLength(in, "P", out.size());
    if (latitude.size() != 1) {
        requireLength(latitude, "latitude", out.size());
    }
    const float* x = in.data();
    float* result = out.data();
    const std::size_t count = out.size();
    if (latitude.size() == 1) {
        const double sineSquared = kernel::sineOfLatitudeSquared(latitude[0]);
        for (std::size_t i = 0; i < count; ++i) {
            result[i] = static_cast<float>(kernel(x[i], sineSquared));
        }
        return;
    }
    const float* lat = latitude.data();
    for (std::size_t i = 0; i < count; ++i) {
        result[i] = static_cast<float>(kernel(x[i], kernel::sineOfLatitudeSquared(lat[i])));
    }
}

} // namespace

NERLO_ARRAY_LOOP void salinityFromRatio(std::span<const float> R, std::span<const float> T,
                                        std::span<const float> P, std::span<float> out) {
    fillSalinity(R, T, P, out, [](float r) -> double { return r; });
}

NERLO_ARRAY_LOOP void conductivityRatio(std::span<const float> S, std::span<const float> T,
                                        std::span<const float> P, std::span<float> out) {
    fillPss78(S, T, P, out, [](float s, float t, float p) { return kernel::ratioFromSalinity(s, t, p); });
}

NERLO_ARRAY_LOOP void salinityFromConductivity(std::span<const float> C, std::span<const float> T,
                                               std::span<const float> P,
                                               double milliSiemensPerCentimetrePerUnit,
                                               std::span<float> out) {
    fillSalinity(C, T, P, out, [milliSiemensPerCentimetrePerUnit](float c) {
        return kernel::ratioFromConductivity(c, milliSiemensPerCentimetrePerUnit);
    });
}

NERLO_ARRAY_LOOP void conductivityFromSalinity(std::span<const float> S, std::span<const float> T,
                                               std::span<const float> P,
                                               double milliSiemensPerCentimetrePerUnit,
                                               std::span<float> out) {
    fillPss78(S, T, P, out, [milliSiemensPerCentimetrePerUnit](float s, float t, float p) {
        return kernel::conductivityFromRatio(kernel::ratioFromSalinity(s, t, p),
                                             milliSiemensPerCentimetrePerUnit);
    });
}

NERLO_ARRAY_LOOP void depthFromPressure(std::span<const float> P, std::span<const float> latitude,
                                        std::span<float> out) {
    fillWithLatitude(P, latitude, out, [](float p, double sineSquared) {
        return kernel::depthFromPressureWithSine(p, sineSquared);
    });
}

NERLO_ARRAY_LOOP void pressureFromDepth(std::span<const float> z, std::span<const float> latitude,
                                        std::span<float> out) {
    fillWithLatitude(z, latitude, out, [](float depth, double sineSquared) {
        return kernel::pressureFromDepthWithSine(depth, sineSquared);
    });
}

const char* vectorInstructionSet() {
#ifdef NERLO_RUNTIME_DISPATCH
    // The order of the loops' target_clones: the loader picks the first the processor has.
    return __builtin_cpu_supports("avx512f") ? "avx512f" : __builtin_cpu_supports("avx2") ? "avx2" : "sse2";
#else
    return "baseline";
#endif
}

} // namespace nerlo::arrays
