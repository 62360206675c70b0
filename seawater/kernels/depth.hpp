// Depth from pressure and latitude (Saunders and Fofonoff 1976, as in UNESCO 1983), pressure from depth
// as its inverse, and gravity, as inline computations (see depth.cpp). Internal.
#pragma once

#include "routine_support.hpp"

#include <cmath>
#include <limits>

namespace nerlo::kernel {

using detail::horner;

inline constexpr float radiansPerDegree = 0.017453292f;
inline constexpr float maxLatitude = 90.0f;

// sin x for 0 <= x <= pi/2 by its Taylor series to x^21 (truncation below 2e-18), in plain double
// arithmetic rather than the C library's, whose last bits differ between systems.
inline double sine(double x) {
    constexpr double coefficients[] = {1.0,
                                       -1.0 / 6,
                                       1.0 / 120,
                                       -1.0 / 5040,
                                       1.0 / 362880,
                                       -1.0 / 39916800,
                                       1.0 / 6227020800,
                                       -1.0 / 1307674368000,
                                       1.0 / 355687428096000,
                                       -1.0 / 121645100408832000,
                                       1.0 / 51090942171709440000.0};
    const double squared = x * x;
    double sum = coefficients[10];
    for (int k = 9; k >= 0; --k) {
        sum = sum * squared + coefficients[k];
    }
    return sum * x;
}

// sin^2 of the latitude in degrees; NaN outside -90..90.
inline double sineOfLatitudeSquared(float latitude) {
    const double magnitude = std::fabs(static_cast<double>(latitude));
    if (!(magnitude <= maxLatitude)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double s = sine(magnitude * radiansPerDegree);
    return s * s;
}

// UNESCO 1983's gravity at the sea surface, m s^-2: 9.780318 (1 + 5.2788e-3 sin^2 + 2.36e-5 sin^4).
inline constexpr float equatorGravity = 9.780318f;
inline constexpr float gravityLatitudeTerms[] = {1.0f, 5.2788e-3f, 2.36e-5f};

inline double surfaceGravity(double sineSquared) {
    return equatorGravity * horner(sineSquared, gravityLatitudeTerms);
}

// z = (9.72659 P - 2.2512e-5 P^2 + 2.279e-10 P^3 - 1.82e-15 P^4) / (g(latitude) + 1.092e-6 P), the mean
// gravity of the column above taken with the pressure gradient 2.184e-6 m s^-2 per decibar halved.
inline constexpr float depthPolynomial[] = {9.72659f, -2.2512e-5f, 2.279e-10f, -1.82e-15f};
inline constexpr float depthPolynomialDerivative[] = {9.72659f, -4.5024e-5f, 6.837e-10f, -7.28e-15f};
inline constexpr float meanGravityGradient = 1.092e-6f;

inline double depthFromPressureWithSine(float P, double sineSquared) {
    const double p = P;
    const double column = surfaceGravity(sineSquared) + meanGravityGradient * p;
    return horner(p, depthPolynomial) * p / column;
}

inline double depthFromPressure(float P, float latitude) {
    return depthFromPressureWithSine(P, sineOfLatitudeSquared(latitude));
}

// The pressure whose depth is z: Newton's method on z (g + 1.092e-6 P) - P poly(P) = 0 from P = z,
// a fixed number of steps (the first leaves a relative error near 1e-4, each squares it).
inline constexpr int pressureFromDepthSteps = 5;

inline double pressureFromDepthWithSine(float z, double sineSquared) {
    const double depth = z;
    const double gravity = surfaceGravity(sineSquared);
    double P = depth;
    for (int step = 0; step < pressureFromDepthSteps; ++step) {
        const double residual = horner(P, depthPolynomial) * P - depth * (gravity + meanGravityGradient * P);
        const double slope = horner(P, depthPolynomialDerivative) - depth * meanGravityGradient;
        P -= residual / slope;
    }
    return P;
}

inline double pressureFromDepth(float z, float latitude) {
    return pressureFromDepthWithSine(z, sineOfLatitudeSquared(latitude));
}

// Gravity at depth z below the sea surface as python-seawater's bfrq takes it: UNESCO 1983's surface
// gravity divided by (1 - z / a)^2, a = 6371 km the Earth's mean radius (Gill 1982).
inline constexpr float earthRadius = 6371000.0f;

inline double gravityAtDepth(double sineSquared, double z) {
    const double fromCentre = 1.0f - z / earthRadius;
    return surfaceGravity(sineSquared) / (fromCentre * fromCentre);
}

} // namespace nerlo::kernel
