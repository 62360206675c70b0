#include "property_dispatch.hpp"

#include <limits>

namespace nerlo {

namespace {

// The specific volume as the two-step properties use it: stored in single precision first.
float roundedSpecificVolume(const SeaState& state, float& companion) {
    return static_cast<float>(specificVolume(state.S, state.T, state.P, companion));
}

double routineResult(PropertyId property, const SeaState& state, MethodSettings& methods) {
    const float S = state.S;
    const float T = state.T;
    const float P = state.P;
    // Receives the second value of the routines that give one; never read.
    float companion = 0.0f;
    switch (property) {
    case 0:
        return adiabaticLapseRate(S, T, P, methods.lapseRateMethod);
    case 1:
        return adiabaticCompressibility(S, T, P);
    case 2:
        return specificVolumeAnomaly(roundedSpecificVolume(state, companion), P);
    case 3:
        return isothermalCompressibility(S, T, P);
    case 4:
        return thermohalineDerivative(S, T, P);
    case 5:
        return bulkModulus(S, T, P);
    case 6:
        return dynamicViscosity(S, T, P);
    case 7:
        return osmoticPressure(S, T, P);
    case 8:
        return seaSaltDensity(S, T, P, companion);
    case 9:
        return pureWaterDensity(S, T, P, companion);
    case 10:
        return density(S, T, P, companion);
    case 11:
        return surfaceTension(S, T);
    case 12: {
        const float surfacePressure = 0.0f; // potential temperature referred to the sea surface
        return potentialTemperature(S, T, P, surfacePressure, methods.lapseRateMethod);
    }
    case 13:
        return soundSpeed(S, T, P, methods.soundSpeedMethod);
    case 14:
        return halineContraction(S, T, P);
    case 15:
        return freezingTemperature(S, P);
    case 16:
        return maxDensityTemperature(S, P, methods.maxDensityMethod);
    case 17:
        return thermalExpansion(S, T, P);
    case 18:
        return heatCapacityP(S, T, P);
    case 19:
        return heatCapacityV(S, T, P);
    case 20:
        return specificEnthalpy(S, T);
    case 21:
        return specificEntropy(S, T);
    case 22:
        return seaSaltSpecificVolume(S, T, P, companion);
    case 23:
        return pureWaterSpecificVolume(S, T, P, companion);
    case 24:
        return specificVolume(S, T, P, companion);
    case 25:
        return conventionalSpecificVolume(roundedSpecificVolume(state, companion));
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

} // namespace

float computeProperty(PropertyId property, const SeaState& state, MethodSettings& methods) {
    return static_cast<float>(routineResult(property, state, methods));
}

} // namespace nerlo
