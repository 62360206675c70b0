// Specific enthalpy and entropy of sea water relative to pure water at the same temperature:
// closed polynomials in S and T with a square-root term, X = 1000·S·(A(T) + B(T)·√S + C(T)·S).
// The formulas are in kernels/enthalpy_entropy.hpp.
#include "kernels/enthalpy_entropy.hpp"
#include "seawater.hpp"

namespace nerlo {

double specificEnthalpy(float S, float T) {
    return kernel::specificEnthalpy(S, T);
}

double specificEntropy(float S, float T) {
    return kernel::specificEntropy(S, T);
}

} // namespace nerlo
