// Specific enthalpy and entropy relative to pure water at the same temperature, as inline
// computations (see enthalpy_entropy.cpp). Internal.
#pragma once

#include "routine_support.hpp"

#include <cmath>

namespace nerlo::kernel {

using detail::horner;
using detail::rounded;

// B(T) is rounded to single precision before it meets √S; everything else stays in double.
inline double saltContribution(double a, double b, double c, float S) {
    const double s = S;
    return ((c * s) + (a + rounded(b) * std::sqrt(s))) * s * 1000.0f;
}

inline double specificEnthalpy(float S, float T) {
    const double t = T;
    return saltContribution(horner(t, {3.4086e-3f, -6.3798e-5f, 1.3877e-6f}),
                            horner(t, {7.935e-4f, 1.076e-4f, -6.3923e-7f}),
                            horner(t, {-4.7989e-4f, 6.3787e-6f, -1.1647e-7f, 5.717e-10f}), S);
}

inline double specificEntropy(float S, float T) {
    const double t = T;
    return saltContribution(horner(t, {1.4218e-3f, -3.1137e-7f, 4.2446e-9f}),
                            horner(t, {-2.1762e-4f, 4.1426e-7f, -1.6285e-9f}),
                            horner(t, {1.0201e-5f, 1.5903e-8f, -2.3525e-10f}), S);
}

} // namespace nerlo::kernel
