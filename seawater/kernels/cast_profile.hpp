// What the quantities along a cast take at each level: the EOS-80 density and specific volume anomaly in
// double precision throughout (no intermediate rounded to single precision), since a cast's differences
// between neighbouring levels are of the order of a float density's spacing. Internal.
#pragma once

#include "constants.hpp"
#include "routine_support.hpp"

#include <cmath>

namespace nerlo::kernel {

// rho(S, T, P) = rho0 / (1 - p / K) with every term of kernels/eos80_core.hpp in double precision.
NERLO_KERNEL_INLINE double unroundedDensity(double s, double t, double P) {
    using namespace detail;
    const double root = std::sqrt(std::fabs(s));
    const double rho0 =
        1000.0f + (horner(t, pureWaterExcess) +
                   s * (horner(t, salinityTerm) + horner(t, salinity15Term) * root + salinity2Term * s));
    const double p = barsPerDecibar * P;
    const double k0 =
        s * (horner(t, modulusSalinity) + root * horner(t, modulusSalinity15)) + horner(t, pureWaterModulus);
    const double a = horner(t, pureWaterA) + s * (horner(t, salinityA) + salinity15A * root);
    const double b = horner(t, pureWaterB) + s * horner(t, salinityB);
    const double k = k0 + (a + b * p) * p;
    return rho0 / (1.0f - p / k);
}

// The standard ocean of the specific volume anomaly: S = 35, T = 0 °C.
inline constexpr float anomalyStandardSalinity = 35.0f;

// delta(S, T, P) = 1 / rho(S, T, P) - 1 / rho(35, 0, P), m^3 kg^-1.
inline double unroundedSpecificVolumeAnomaly(float S, float T, float P) {
    return 1.0f / unroundedDensity(S, T, P) - 1.0f / unroundedDensity(anomalyStandardSalinity, 0.0, P);
}

} // namespace nerlo::kernel
