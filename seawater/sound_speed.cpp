// Speed of sound in sea water, m/s, by five published formulas: Wilson's polynomial, the EOS-80
// thermodynamic speed, Chen and Millero (UNESCO 1983), Chen–Millero less the Li pressure correction, and
// Del Grosso's NRL II (1974).
// The formulas are in kernels/sound_speed.hpp.
#include "kernels/sound_speed.hpp"
#include "routine_support.hpp"
#include "seawater.hpp"

namespace nerlo {

double soundSpeed(float S, float T, float P, std::int32_t& method) {
    const std::int32_t used = detail::normaliseMethod(method, kernel::soundSpeedMethodCount);
    if (used == fallbackMethod) {
        detail::selectEquationOfState(); // the EOS-80 speed
    }
    return kernel::soundSpeed(S, T, P, used);
}

} // namespace nerlo
