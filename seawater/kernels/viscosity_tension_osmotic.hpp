// Dynamic viscosity, surface tension and osmotic pressure, as inline computations (see
// viscosity_tension_osmotic.cpp). Internal.
#pragma once

#include "kernels/eos80_core.hpp"

#include <cmath>

namespace nerlo::kernel {

// Pure-water viscosity by a power law in T, a salinity factor in the volume chlorinity, and an additive
// term in the pressure counted from vacuum.
inline double dynamicViscosity(float S, float T, float P) {
    const double t = T;
    const double exponent = (22.6872f - (1.0978f + 0.001827f * t) * t) / (t + 89.93f);
    const double pureWaterViscosity = rounded(0.001002f * std::pow(10.0, exponent));

    // Grams of chlorine per litre.
    const double volumeChlorinity = static_cast<double>(inSituDensity(S, T, P)) * S / 1806.55f;
    const double a = rounded(0.00010675f + 5.185e-5f * t);
    const double b = rounded((0.002591f + 3.3e-5f * t) * volumeChlorinity);
    const double salineViscosity = (std::sqrt(volumeChlorinity) * a + 1.0f + b) * pureWaterViscosity;

    // 10.13 dbar is one standard atmosphere.
    const double absolutePressure = static_cast<double>(P) + 10.13f;
    return (((1.3817e-9f - 2.6362e-11f * t) * t - 1.8266e-8f) +
            ((1.2115e-15f * t - 6.325e-14f) * t + 9.8965e-13f) * absolutePressure) *
               absolutePressure +
           salineViscosity;
}

inline double surfaceTension(float S, float T) {
    const double t = T;
    return 0.07562f - (0.00013928f + 3.063e-7f * t) * t + 2.209e-5f * static_cast<double>(S);
}

inline double osmoticPressure(float S, float T, float P) {
    using detail::celsiusToKelvin;
    using detail::decibarsPerBar;
    const double s = S;
    const double r = rounded(9.4058e-6f * s);
    return (static_cast<double>(T) + celsiusToKelvin) * ((0.0025096f - 7.4659e-5f * std::sqrt(s) + r) * s +
                                                         3.287e-5f * static_cast<double>(P) / decibarsPerBar);
}

} // namespace nerlo::kernel
