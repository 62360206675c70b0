// The freezing point and the temperature of maximum density (Caldwell, or the EOS-80 fixed-point
// iteration), as inline computations (see freezing_max_density.cpp). Internal.
#pragma once

#include "kernels/eos80_core.hpp"
#include "kernels/method_kernels.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace nerlo::kernel {

inline constexpr int maxDensityMaxUpdates = 30;
inline constexpr float maxDensityTolerance = 0.0005f;

inline double freezingTemperature(float S, float P) {
    const double s = S;
    const double quadraticTerm = rounded(0.000215499f * s);
    return ((0.001710523f * std::sqrt(s) - 0.0575f) - quadraticTerm) * s - 0.000753f * static_cast<double>(P);
}

// Caldwell's value at the surface, also the starting point of the EOS-80 iteration.
inline double surfaceMaxDensityTemperature(float S) {
    return rounded(3.982f - 0.2229f * static_cast<double>(S));
}

inline double caldwellMaxDensityTemperature(float S, float P) {
    const double atSurface = surfaceMaxDensityTemperature(S);
    if (P == 0.0f) {
        return atSurface;
    }
    const double p = detail::barsPerDecibar * static_cast<double>(P);
    return rounded(atSurface -
                   (1.0f + 0.000402f * p) * (1.0f + 0.00376f * static_cast<double>(S)) * 0.02004f * p);
}

// d rho0 / dT of EOS-80 without its linear pure-water term -0.01819058 T, rounded, in the order that
// puts the T^2 terms of pure water together.
inline double oneAtmosphereSlopeWithoutLinearTerm(float S, float T) {
    using detail::pureWaterExcessT;
    using detail::salinity15TermT;
    using detail::salinityTermT;
    const double t = T;
    const double s = S;
    const double a = rounded(salinity15TermT[0] + salinity15TermT[1] * t);
    const double pureWater =
        t * t * ((pureWaterExcessT[4] * t + pureWaterExcessT[3]) * t + pureWaterExcessT[2]) +
        pureWaterExcessT[0];
    const double salt =
        ((((salinityTermT[3] * t + salinityTermT[2]) * t + salinityTermT[1]) * t + salinityTermT[0]) +
         std::sqrt(s) * a) *
        s;
    return rounded(pureWater + salt);
}

// Subtracts the compression terms (p/K)·(∂ρ0/∂T + ρ0·(∂K/∂T)/K) of the condition ∂ρ/∂T = 0.
inline double withCompressionTerms(double slope, float S, float T, float P) {
    const double K = rounded(secantBulkModulus(S, T, P));
    const double p = rounded(detail::barsPerDecibar * static_cast<double>(P));
    const double surfaceDensity = zeroPressureDensity(S, T);
    const double bulkModulusByTemperature = rounded(bulkModulusDerivativeT(S, T, P));
    const double q = rounded(bulkModulusByTemperature * surfaceDensity / K);
    const double surfaceDensityByTemperature = zeroPressureDensityDerivativeT(S, T);
    return rounded(slope - (surfaceDensityByTemperature + q) * p / K);
}

// Fixed-point iteration T <- [∂ρ0/∂T + 0.01819058·T - compression terms] / 0.01819058 from Caldwell's
// surface value. Where 30 updates do not bring two successive iterates within the tolerance, the last
// iterate means nothing (it may lie anywhere up to about 1e10 °C), so NaN is returned, as where the
// iterates overflow.
inline double eos80MaxDensityTemperature(float S, float P) {
    // The linear pure-water term of ∂ρ0/∂T is 0.01819058·T; the iteration solves for it.
    const float linearTermCoefficient = -detail::pureWaterExcessT[1];
    float current = static_cast<float>(surfaceMaxDensityTemperature(S));
    float previous = 10.0f;
    for (int updates = 0;; ++updates) {
        if (std::isnan(current) || std::isnan(previous) ||
            std::fabs(static_cast<double>(previous) - current) <= maxDensityTolerance) {
            return current;
        }
        if (updates == maxDensityMaxUpdates) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        previous = current;
        double slope = oneAtmosphereSlopeWithoutLinearTerm(S, previous);
        if (P != 0.0f) {
            slope = withCompressionTerms(slope, S, previous, P);
        }
        current = static_cast<float>(slope / linearTermCoefficient);
    }
}

// The settings dialog's methods of the temperature of maximum density: 1 Caldwell, 2 EOS-80.
inline constexpr std::array<double (*)(float, float), 2> maxDensityKernels = {caldwellMaxDensityTemperature,
                                                                              eos80MaxDensityTemperature};
inline constexpr std::int32_t maxDensityMethodCount = methodCount(maxDensityKernels);

// method: 1 Caldwell, otherwise EOS-80.
inline double maxDensityTemperature(float S, float P, std::int32_t method) {
    return withMethodKernel<maxDensityKernels>(method,
                                               [&](auto kernel) { return decltype(kernel)::value(S, P); });
}

} // namespace nerlo::kernel
