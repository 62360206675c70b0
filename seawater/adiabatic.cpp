// Adiabatic temperature gradient (Bryden 1973 in the form of UNESCO 1983, or the thermodynamic formula
// with EOS-80 and the UNESCO 1983 heat capacity), potential temperature by one Runge-Kutta-Gill step
// as in UNESCO 1983, and the adiabatic compressibility. The formulas are in kernels/adiabatic.hpp.

#include "kernels/adiabatic.hpp"
#include "routine_support.hpp"
#include "seawater.hpp"

namespace nerlo {

using detail::normaliseMethod;
using detail::selectEquationOfState;
using kernel::lapseRateMethodCount;

// The fallback method is the EOS-80 one, the only one that calls into the EOS-80 core.
double adiabaticLapseRate(float S, float T, float P, std::int32_t& method) {
    if (normaliseMethod(method, lapseRateMethodCount) == fallbackMethod) {
        selectEquationOfState();
    }
    return kernel::adiabaticLapseRate(S, T, P, method);
}

double potentialTemperature(float S, float T, float P, float Pref, std::int32_t& method) {
    if (normaliseMethod(method, lapseRateMethodCount) == fallbackMethod) {
        selectEquationOfState();
    }
    return kernel::potentialTemperature(S, T, P, Pref, method);
}

double adiabaticCompressibility(float S, float T, float P) {
    selectEquationOfState();
    return kernel::adiabaticCompressibility(S, T, P);
}

} // namespace nerlo
