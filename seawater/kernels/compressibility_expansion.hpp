// The usual coefficients of sea water from the partial derivatives of the EOS-80 density, as inline
// computations (see compressibility_expansion.cpp). Internal.
#pragma once

#include "kernels/eos80_core.hpp"

namespace nerlo::kernel {

inline double isothermalCompressibility(float S, float T, float P) {
    const Eos80State state = eos80State(S, T, P);
    const double densityP = rounded(densityDerivativeP(state, S, T, P));
    return densityP / static_cast<double>(state.rho);
}

inline double halineContraction(float S, float T, float P) {
    const Eos80State state = eos80State(S, T, P);
    return densityDerivativeS(state, S, T, P) / static_cast<double>(state.rho);
}

inline double thermalExpansion(float S, float T, float P) {
    const Eos80State state = eos80State(S, T, P);
    return -(densityDerivativeT(state, S, T, P) / static_cast<double>(state.rho));
}

// The ratio of thermal expansion to haline contraction; the density cancels and is not evaluated.
inline double thermohalineDerivative(float S, float T, float P) {
    const Eos80State state = eos80State(S, T, P);
    return -(densityDerivativeT(state, S, T, P) / densityDerivativeS(state, S, T, P));
}

} // namespace nerlo::kernel
