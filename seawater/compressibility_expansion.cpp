// The partial derivatives of the EOS-80 density normalised into the usual coefficients of sea water:
// isothermal compressibility, haline contraction, thermal expansion and their thermohaline ratio.
// Each derivative is taken first, stored in single precision, then divided by the in-situ density.

#include "method_selection.hpp"
#include "seawater.hpp"

namespace nerlo {

namespace {

using detail::inSituDensity;
using detail::rounded;
using detail::salinityDerivative;
using detail::selectEquationOfState;
using detail::temperatureDerivative;

} // namespace

double isothermalCompressibility(float S, float T, float P) {
    selectEquationOfState();
    const double densityP = rounded(densityDerivativeP(S, T, P));
    return densityP / inSituDensity(S, T, P);
}

double halineContraction(float S, float T, float P) {
    const double densityS = salinityDerivative(S, T, P);
    return densityS / inSituDensity(S, T, P);
}

double thermalExpansion(float S, float T, float P) {
    const double densityT = temperatureDerivative(S, T, P);
    return -(densityT / inSituDensity(S, T, P));
}

// The ratio of thermal expansion to haline contraction; the density cancels and is not evaluated.
double thermohalineDerivative(float S, float T, float P) {
    const double densityT = temperatureDerivative(S, T, P);
    const double densityS = salinityDerivative(S, T, P);
    return -(densityT / densityS);
}

} // namespace nerlo
