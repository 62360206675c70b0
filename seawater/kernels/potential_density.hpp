// Potential density: the in-situ density of the water brought adiabatically to a reference pressure, as
// inline computations (see potential_density.cpp). Internal.
#pragma once

#include "kernels/adiabatic.hpp"
#include "kernels/eos80_core.hpp"

#include <cstdint>

namespace nerlo::kernel {

// The potential temperature referred to Pref, rounded, then the EOS-80 density at (S, theta, Pref).
inline double potentialDensity(float S, float T, float P, float Pref, std::int32_t lapseRateMethod) {
    const float theta = static_cast<float>(potentialTemperature(S, T, P, Pref, lapseRateMethod));
    return inSituDensity(S, theta, Pref);
}

} // namespace nerlo::kernel
