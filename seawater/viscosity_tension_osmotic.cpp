// Dynamic viscosity, surface tension and osmotic pressure of sea water: closed empirical formulas.
// The formulas are in kernels/viscosity_tension_osmotic.hpp.
#include "kernels/viscosity_tension_osmotic.hpp"
#include "routine_support.hpp"
#include "seawater.hpp"

namespace nerlo {

double dynamicViscosity(float S, float T, float P) {
    detail::selectEquationOfState();
    return kernel::dynamicViscosity(S, T, P);
}

double surfaceTension(float S, float T) {
    return kernel::surfaceTension(S, T);
}

double osmoticPressure(float S, float T, float P) {
    return kernel::osmoticPressure(S, T, P);
}

} // namespace nerlo
