// Specific volume, its anomaly, the conventional specific volume and the shares of sea salt and pure
// water, as inline computations over the EOS-80 core (see volume_density.cpp). Internal.
#pragma once

#include "kernels/eos80_core.hpp"

namespace nerlo::kernel {

// Standard ocean (S = 35, T = 0 °C): specific volume at zero sea pressure and the coefficients of its
// secant bulk modulus K35(p) = 21582.27 + 3.35941 p + 5.032e-5 p^2 bar. Fixed values, not evaluations.
inline constexpr float standardOceanVolume = 0.000972662f;
inline constexpr float standardOceanModulus[] = {21582.27f, 3.35941f, 5.032e-5f};

inline constexpr float conventionalVolumeOffset = 0.0009f;
inline constexpr float conventionalVolumeScale = 1000000.0f;

inline constexpr float salinityPerMassFraction = 1000.0f;

inline double specificVolume(float S, float T, float P, float& zeroPressureVolume) {
    float rho0 = 0;
    float rho = 0;
    seaDensity(S, T, P, rho0, rho);
    zeroPressureVolume = static_cast<float>(1.0f / static_cast<double>(rho0));
    return 1.0f / static_cast<double>(rho);
}

inline double specificVolumeAnomaly(float v, float P) {
    if (P == 0.0f) {
        return v - static_cast<double>(standardOceanVolume);
    }
    const double p = detail::barsPerDecibar * static_cast<double>(P);
    const double standardModulus =
        (standardOceanModulus[2] * p + standardOceanModulus[1]) * p + standardOceanModulus[0];
    return v - (1.0f - p / standardModulus) * standardOceanVolume;
}

inline double conventionalSpecificVolume(float v) {
    return (v - static_cast<double>(conventionalVolumeOffset)) * conventionalVolumeScale;
}

// What the four shares have in common: v = 1/rho rounded, the mass fraction s = S/1000 rounded, and
// (d rho / dS) / rho^2.
struct ShareTerms {
    double v;
    double s;
    double q;
};

inline ShareTerms shareTerms(float S, float T, float P) {
    const Eos80State state = eos80State(S, T, P);
    const double rho = state.rho;
    return {rounded(1.0f / rho), rounded(S / static_cast<double>(salinityPerMassFraction)),
            densityDerivativeS(state, S, T, P) / (rho * rho)};
}

// The partial specific volumes v_salt = v + (1 - s) dv/ds and v_water = v - s dv/ds, dv/ds = -1000 q.
inline double saltVolume(const ShareTerms& x) {
    const double waterFraction = rounded(1.0f - x.s);
    return x.v - x.q * waterFraction * salinityPerMassFraction;
}

inline double seaSaltDensity(float S, float T, float P, float& partialDensity) {
    const ShareTerms x = shareTerms(S, T, P);
    const double density = saltVolume(x) / (x.v * x.v);
    partialDensity = static_cast<float>(density);
    return x.s * density;
}

inline double pureWaterDensity(float S, float T, float P, float& partialDensity) {
    const ShareTerms x = shareTerms(S, T, P);
    const double waterVolume = x.q * x.s * salinityPerMassFraction + x.v;
    const double density = waterVolume / (x.v * x.v);
    partialDensity = static_cast<float>(density);
    return (1.0f - x.s) * density;
}

inline double seaSaltSpecificVolume(float S, float T, float P, float& partialVolume) {
    const ShareTerms x = shareTerms(S, T, P);
    const double volume = saltVolume(x);
    partialVolume = static_cast<float>(volume);
    return x.s * volume;
}

inline double pureWaterSpecificVolume(float S, float T, float P, float& partialVolume) {
    const ShareTerms x = shareTerms(S, T, P);
    const double waterVolume = x.s * x.q * salinityPerMassFraction + x.v;
    partialVolume = static_cast<float>(waterVolume);
    return (1.0f - x.s) * waterVolume;
}

} // namespace nerlo::kernel
