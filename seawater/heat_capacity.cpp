// Specific heat capacity of sea water at constant pressure (the UNESCO 1983 formula: a polynomial at
// atmospheric pressure plus pressure terms) and at constant volume from it by the thermodynamic relation
// cv = cp - Ta alpha^2 / (rho kappa), with the EOS-80 thermal expansion and isothermal compressibility;
// the factor 10^4 (pascals per decibar) makes the correction J/(kg °C) like cp. The formulas are in
// kernels/heat_capacity.hpp.

#include "kernels/heat_capacity.hpp"
#include "routine_support.hpp"
#include "seawater.hpp"

namespace nerlo {

double heatCapacityP(float S, float T, float P) {
    return kernel::heatCapacityP(S, T, P);
}

double heatCapacityV(float S, float T, float P) {
    detail::selectEquationOfState();
    return kernel::heatCapacityV(S, T, P);
}

} // namespace nerlo
