// Potential density at a reference pressure (sigma-theta at 0 dbar, sigma-2 at 2000, sigma-4 at 4000, less
// 1000). The formulas are in kernels/potential_density.hpp.
#include "kernels/potential_density.hpp"
#include "routine_support.hpp"
#include "seawater.hpp"

namespace nerlo {

double potentialDensity(float S, float T, float P, float Pref, std::int32_t& lapseRateMethod) {
    detail::normaliseMethod(lapseRateMethod, kernel::lapseRateMethodCount);
    detail::selectEquationOfState();
    return kernel::potentialDensity(S, T, P, Pref, lapseRateMethod);
}

} // namespace nerlo
