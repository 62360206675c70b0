// Practical salinity (PSS-78, UNESCO 1983) from the conductivity ratio or the conductivity, and the
// conductivity ratio or conductivity of a salinity. The formulas are in kernels/conductivity.hpp.
#include "kernels/conductivity.hpp"
#include "seawater.hpp"

namespace nerlo {

double salinityFromRatio(float R, float T, float P) {
    return kernel::salinityFromRatio(R, T, P);
}

double conductivityRatio(float S, float T, float P) {
    return kernel::ratioFromSalinity(S, T, P);
}

double salinityFromConductivity(float C, float T, float P, double milliSiemensPerCentimetrePerUnit) {
    return kernel::salinityFromRatio(kernel::ratioFromConductivity(C, milliSiemensPerCentimetrePerUnit), T,
                                     P);
}

double conductivityFromSalinity(float S, float T, float P, double milliSiemensPerCentimetrePerUnit) {
    return kernel::conductivityFromRatio(kernel::ratioFromSalinity(S, T, P),
                                         milliSiemensPerCentimetrePerUnit);
}

bool withinPss78NominalRange(double S, float T) {
    return kernel::pss78NominalRange(S, T);
}

} // namespace nerlo
