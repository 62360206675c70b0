// Specific heat capacities at constant pressure (UNESCO 1983) and at constant volume, as inline
// computations (see heat_capacity.cpp). Internal.
#pragma once

#include "kernels/eos80_core.hpp"

#include <cmath>

namespace nerlo::kernel {

// cp0 = (A0 + B0 sqrt(S)) S + C0 at atmospheric pressure.
inline constexpr float surfaceSalinity[] = {-7.643575f, 0.1072763f, -1.38385e-3f};
inline constexpr float surfaceSalinity15[] = {0.1770383f, -4.07718e-3f, 5.148e-5f};
inline constexpr float surfacePureWater[] = {4217.4f, -3.720283f, 0.1412855f, -2.654387e-3f, 2.093236e-5f};

// cp1 = ((C1 p + B1) p + A1) p, the pressure terms of pure water.
inline constexpr float pureWaterP1[] = {-0.49592f, 1.45747e-2f, -3.13885e-4f, 2.0357e-6f, 1.7168e-8f};
inline constexpr float pureWaterP2[] = {2.4931e-4f, -1.08645e-5f, 2.87533e-7f, -4.0027e-9f, 2.2956e-11f};
inline constexpr float pureWaterP3[] = {-5.422e-8f, 2.638e-9f, -6.5637e-11f, 6.136e-13f};

// cp2 = ((C2 p + B2) p + A2) p, the pressure terms that vanish at S = 0.
inline constexpr float salinityP1[] = {4.9247e-3f, -1.28315e-4f, 9.802e-7f, 2.5941e-8f, -2.9179e-10f};
inline constexpr float salinity15P1[] = {-1.2331e-4f, -1.517e-6f, 3.122e-8f};
inline constexpr float salinityP2[] = {-2.9558e-6f, 1.17054e-7f, -2.3905e-9f, 1.8448e-11f};
inline constexpr float salinity15P2 = 9.971e-8f;
inline constexpr float salinityP3[] = {5.54e-10f, -1.7682e-11f, 3.513e-13f};
inline constexpr float salinity15P3T = 1.43e-12f;

NERLO_KERNEL_INLINE double heatCapacityP(float S, float T, float P) {
    const double s = S;
    const double t = T;
    const double root = std::sqrt(s);
    const double atSurface =
        (horner(t, surfaceSalinity) + horner(t, surfaceSalinity15) * root) * s + horner(t, surfacePureWater);
    if (P == 0.0f) {
        return atSurface;
    }
    const double p = detail::barsPerDecibar * static_cast<double>(P);
    const double pureWater =
        ((horner(t, pureWaterP3) * p + horner(t, pureWaterP2)) * p + horner(t, pureWaterP1)) * p;
    const double a2 = (horner(t, salinityP1) + horner(t, salinity15P1) * root) * s;
    const double b2 = (horner(t, salinityP2) + salinity15P2 * root) * s;
    const double c2 = (horner(t, salinityP3) - salinity15P3T * t * root) * s;
    const double salinity = ((c2 * p + b2) * p + a2) * p;
    return (pureWater + atSurface) + salinity;
}

// cv = cp - 10^4 Ta alpha^2 / (rho kappa), with rho, K and rho0 evaluated once.
inline double heatCapacityV(float S, float T, float P) {
    const double cp = rounded(heatCapacityP(S, T, P));
    const double absoluteTemperature = rounded(T + static_cast<double>(detail::celsiusToKelvin));
    const Eos80State state = eos80State(S, T, P);
    const double rho = state.rho;
    const double u = rounded((1.0f / rho) * absoluteTemperature);
    const double densityT = rounded(densityDerivativeT(state, S, T, P));
    const double expansion = -densityT / rho;
    const double w = rounded(expansion * expansion * u);
    const double densityP = rounded(densityDerivativeP(state, S, T, P));
    const double compressibility = densityP / rho;
    return cp - detail::pascalsPerDecibar * w / compressibility;
}

} // namespace nerlo::kernel
