// Depth from pressure and latitude (Saunders and Fofonoff 1976, as in UNESCO 1983) and pressure from
// depth as its exact inverse. The formulas are in kernels/depth.hpp.
#include "kernels/depth.hpp"
#include "seawater.hpp"

namespace nerlo {

double depthFromPressure(float P, float latitude) {
    return kernel::depthFromPressure(P, latitude);
}

double pressureFromDepth(float z, float latitude) {
    return kernel::pressureFromDepth(z, latitude);
}

} // namespace nerlo
