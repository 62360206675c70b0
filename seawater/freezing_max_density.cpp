// Freezing point of sea water (UNESCO 1983 form) and the temperature of maximum density, by Caldwell's
// closed formula or by solving ∂ρ/∂T = 0 for the EOS-80 density with a fixed-point iteration. The
// formulas are in kernels/freezing_max_density.hpp.
#include "kernels/freezing_max_density.hpp"
#include "routine_support.hpp"
#include "seawater.hpp"

#include <cmath>

namespace nerlo {

double freezingTemperature(float S, float P) {
    return kernel::freezingTemperature(S, P);
}

double maxDensityTemperature(float S, float P, std::int32_t& method) {
    const std::int32_t used = detail::normaliseMethod(method, kernel::maxDensityMethodCount);
    // The iteration (the fallback method) calls into the EOS-80 core when it makes an update at P != 0, which
    // it does unless the start value (NaN only for a NaN salinity) ends it at once.
    if (used == fallbackMethod && P != 0.0f && !std::isnan(S)) {
        detail::selectEquationOfState();
    }
    return kernel::maxDensityTemperature(S, P, used);
}

} // namespace nerlo
