// Potential density: the in-situ density of the water brought adiabatically to a reference pressure, as
// inline computations (see potential_density.cpp). Internal.
#pragma once

#include "kernels/adiabatic.hpp"
#include "kernels/eos80_core.hpp"

#include <cstdint>

namespace nerlo::kernel {

// The potential temperature referred to Pref with the gradient (a kernel of lapseRateKernels), rounded,
// then the EOS-80 density at (S, theta, Pref).
template <double (*gradient)(float, float, float)>
NERLO_KERNEL_INLINE double potentialDensity(float S, float T, float P, float Pref) {
    const float theta = static_cast<float>(potentialTemperature<gradient>(S, T, P, Pref));
    return inSituDensity(S, theta, Pref);
}

// lapseRateMethod: 1 Bryden, otherwise EOS-80.
inline double potentialDensity(float S, float T, float P, float Pref, std::int32_t lapseRateMethod) {
    return withMethodKernel<lapseRateKernels>(lapseRateMethod, [&](auto kernel) {
        return potentialDensity<decltype(kernel)::value>(S, T, P, Pref);
    });
}

} // namespace nerlo::kernel
