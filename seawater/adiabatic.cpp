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

double adiabaticLapseRate(float S, float T, float P, std::int32_t& method) {
    if (normaliseMethod(method, lapseRateMethodCount) == kernel::brydenLapseRateMethod) {
        return kernel::brydenLapseRate(S, T, P);
    }
    selectEquationOfState();
    return kernel::eos80LapseRate(S, T, P);
}

double potentialTemperature(float S, float T, float P, float Pref, std::int32_t& method) {
    if (normaliseMethod(method, lapseRateMethodCount) != kernel::brydenLapseRateMethod) {
        selectEquationOfState();
    }
    return kernel::potentialTemperature(S, T, P, Pref, method);
}

double adiabaticCompressibility(float S, float T, float P) {
    selectEquationOfState();
    return kernel::adiabaticCompressibility(S, T, P);
}

} // namespace nerlo
