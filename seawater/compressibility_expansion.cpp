// The partial derivatives of the EOS-80 density normalised into the usual coefficients of sea water:
// isothermal compressibility, haline contraction, thermal expansion and their thermohaline ratio.
// Each derivative is taken first, stored in single precision, then divided by the in-situ density.
// The formulas are in kernels/compressibility_expansion.hpp.

#include "kernels/compressibility_expansion.hpp"
#include "routine_support.hpp"
#include "seawater.hpp"

namespace nerlo {

using detail::selectEquationOfState;

double isothermalCompressibility(float S, float T, float P) {
    selectEquationOfState();
    return kernel::isothermalCompressibility(S, T, P);
}

double halineContraction(float S, float T, float P) {
    selectEquationOfState();
    return kernel::halineContraction(S, T, P);
}

double thermalExpansion(float S, float T, float P) {
    selectEquationOfState();
    return kernel::thermalExpansion(S, T, P);
}

double thermohalineDerivative(float S, float T, float P) {
    selectEquationOfState();
    return kernel::thermohalineDerivative(S, T, P);
}

} // namespace nerlo
