// Array versions of the property routines, one per property of the catalogue and named after it: the
// property at every element of columns of S, T and P, for the Python package, nerlo-calc table and any
// caller with many states.
//
// Element i of out is the property at (S[i], T[i], P[i]) rounded to single precision, bit for bit what
// the scalar routine of seawater.hpp gives there (as the properties dialog computes it). The closed-form
// families run vectorised where the processor allows it (SSE2 or AVX2, chosen when the program starts);
// the same operations in the same order give the same bits as the scalar routine on every machine.
//
// The method choice is the caller's own: a field holding an unknown method is computed with the
// library's fallback (fallbackMethods) and nothing is written back, and no global state is read or
// written, so that several threads may call these at once. Each column that the property takes must
// have out.size() elements (std::invalid_argument otherwise); a column it does not take (T of the
// freezing point and the maximum-density temperature, P of surface tension, enthalpy and entropy) is not
// read and may be empty. The routines check no limits: states outside the fields' limits give whatever
// the formulas give there.
#pragma once

#include "seawater.hpp"

#include <span>

namespace nerlo::arrays {

// Columns of salinity, temperature (°C) and pressure (decibars).
struct Columns {
    std::span<const float> S;
    std::span<const float> T;
    std::span<const float> P;
};

using Routine = void (*)(const Columns& in, const MethodSettings& methods, std::span<float> out);

#define NERLO_ARRAY_ROUTINE(name)                                                                            \
    void name(const Columns& in, const MethodSettings& methods, std::span<float> out)

NERLO_ARRAY_ROUTINE(adiabaticLapseRate);       // methods.lapseRateMethod
NERLO_ARRAY_ROUTINE(adiabaticCompressibility); // with the EOS-80 gradient
NERLO_ARRAY_ROUTINE(specificVolumeAnomaly);    // of the specific volume stored in single precision
NERLO_ARRAY_ROUTINE(isothermalCompressibility);
NERLO_ARRAY_ROUTINE(thermohalineDerivative);
NERLO_ARRAY_ROUTINE(bulkModulus);
NERLO_ARRAY_ROUTINE(dynamicViscosity);
NERLO_ARRAY_ROUTINE(osmoticPressure);
NERLO_ARRAY_ROUTINE(seaSaltDensity);
NERLO_ARRAY_ROUTINE(pureWaterDensity);
NERLO_ARRAY_ROUTINE(density);
NERLO_ARRAY_ROUTINE(surfaceTension);       // S and T
NERLO_ARRAY_ROUTINE(potentialTemperature); // referred to the sea surface; methods.lapseRateMethod
NERLO_ARRAY_ROUTINE(soundSpeed);           // methods.soundSpeedMethod
NERLO_ARRAY_ROUTINE(halineContraction);
NERLO_ARRAY_ROUTINE(freezingTemperature);   // S and P
NERLO_ARRAY_ROUTINE(maxDensityTemperature); // S and P; methods.maxDensityMethod
NERLO_ARRAY_ROUTINE(thermalExpansion);
NERLO_ARRAY_ROUTINE(heatCapacityP);
NERLO_ARRAY_ROUTINE(heatCapacityV);
NERLO_ARRAY_ROUTINE(specificEnthalpy); // S and T
NERLO_ARRAY_ROUTINE(specificEntropy);  // S and T
NERLO_ARRAY_ROUTINE(seaSaltSpecificVolume);
NERLO_ARRAY_ROUTINE(pureWaterSpecificVolume);
NERLO_ARRAY_ROUTINE(specificVolume);
NERLO_ARRAY_ROUTINE(conventionalSpecificVolume); // of the specific volume stored in single precision

#undef NERLO_ARRAY_ROUTINE

// The temperature scales element by element (see seawater.hpp); the output may be the input itself.
void ipts68FromIts90(std::span<const float> T90, std::span<float> T68);
void its90FromIpts68(std::span<const float> T68, std::span<float> T90);

// The properties at a reference pressure: referencePressure holds out.size() elements, or one that holds
// for every element. The potential temperature referred to it and the potential density there, as
// potentialTemperature(S, T, P, Pref, methods.lapseRateMethod) and potentialDensity of seawater.hpp give.
void potentialTemperatureAt(const Columns& in, std::span<const float> referencePressure,
                            const MethodSettings& methods, std::span<float> out);
void potentialDensity(const Columns& in, std::span<const float> referencePressure,
                      const MethodSettings& methods, std::span<float> out);

// PSS-78 element by element, as seawater.hpp's routines give it: the first column is the conductivity
// ratio, the conductivity (in the unit of which one is milliSiemensPerCentimetrePerUnit mS/cm) or the
// salinity; then temperature (°C) and pressure (decibars). Each column has out.size() elements.
void salinityFromRatio(std::span<const float> R, std::span<const float> T, std::span<const float> P,
                       std::span<float> out);
void conductivityRatio(std::span<const float> S, std::span<const float> T, std::span<const float> P,
                       std::span<float> out);
void salinityFromConductivity(std::span<const float> C, std::span<const float> T, std::span<const float> P,
                              double milliSiemensPerCentimetrePerUnit, std::span<float> out);
void conductivityFromSalinity(std::span<const float> S, std::span<const float> T, std::span<const float> P,
                              double milliSiemensPerCentimetrePerUnit, std::span<float> out);

// Depth from pressure and pressure from depth; latitude holds out.size() elements or one for all.
void depthFromPressure(std::span<const float> P, std::span<const float> latitude, std::span<float> out);
void pressureFromDepth(std::span<const float> z, std::span<const float> latitude, std::span<float> out);

// The instruction set the vectorised routines run with on this machine: "avx512f", "avx2", "sse2" or
// "baseline" (not x86-64, or built without runtime dispatch).
const char* vectorInstructionSet();

} // namespace nerlo::arrays
