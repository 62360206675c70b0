// Sound absorption in sea water, dB/km: Francois and Garrison (1982), Fisher and Simmons (1977), Ainslie
// and McColm (1998). The formulas are in kernels/absorption.hpp.
#include "kernels/absorption.hpp"
#include "seawater.hpp"

namespace nerlo {

double soundAbsorption(float S, float T, float P, float latitude, float frequency, float pH,
                       std::int32_t method) {
    return kernel::soundAbsorption(S, T, P, latitude, frequency, pH, method);
}

} // namespace nerlo
