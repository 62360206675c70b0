// Specific volume, its anomaly against the standard ocean, the conventional specific volume, and the
// split of density and specific volume into the shares of sea salt and pure water.
//
// The split uses the partial specific volumes of salt and water in sea water, with the salt mass
// fraction s = S / 1000 and dv/ds = -1000 (d rho / dS) / rho^2:
//   v_salt = v + (1 - s) dv/ds,   v_water = v - s dv/ds,   s v_salt + (1 - s) v_water = v.
// The formulas are in kernels/volume_density.hpp.

#include "kernels/volume_density.hpp"
#include "routine_support.hpp"
#include "seawater.hpp"

namespace nerlo {

using detail::selectEquationOfState;

double specificVolume(float S, float T, float P, float& zeroPressureVolume) {
    selectEquationOfState();
    return kernel::specificVolume(S, T, P, zeroPressureVolume);
}

double specificVolumeAnomaly(float v, float P) {
    return kernel::specificVolumeAnomaly(v, P);
}

double conventionalSpecificVolume(float v) {
    return kernel::conventionalSpecificVolume(v);
}

double seaSaltDensity(float S, float T, float P, float& partialDensity) {
    selectEquationOfState();
    return kernel::seaSaltDensity(S, T, P, partialDensity);
}

double pureWaterDensity(float S, float T, float P, float& partialDensity) {
    selectEquationOfState();
    return kernel::pureWaterDensity(S, T, P, partialDensity);
}

double seaSaltSpecificVolume(float S, float T, float P, float& partialVolume) {
    selectEquationOfState();
    return kernel::seaSaltSpecificVolume(S, T, P, partialVolume);
}

double pureWaterSpecificVolume(float S, float T, float P, float& partialVolume) {
    selectEquationOfState();
    return kernel::pureWaterSpecificVolume(S, T, P, partialVolume);
}

} // namespace nerlo
