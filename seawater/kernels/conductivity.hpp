// Practical salinity from the conductivity ratio and back (PSS-78 in the form of UNESCO 1983), as inline
// computations (see conductivity.cpp). Internal.
#pragma once

#include "routine_support.hpp"

#include <cmath>
#include <limits>

namespace nerlo::kernel {

using detail::horner;

// S = sum a_i Rt^(i/2) + (T - 15) / (1 + k (T - 15)) sum b_i Rt^(i/2).
inline constexpr float pss78A[] = {0.0080f, -0.1692f, 25.3851f, 14.0941f, -7.0261f, 2.7081f};
inline constexpr float pss78B[] = {0.0005f, -0.0056f, -0.0066f, -0.0375f, 0.0636f, -0.0144f};
inline constexpr float pss78K = 0.0162f;
inline constexpr float pss78ReferenceTemperature = 15.0f;
inline constexpr float pss78ReferenceSalinity = 35.0f;
// Their derivatives in Rt^(1/2): i a_i, i b_i.
inline constexpr float pss78AX[] = {-0.1692f, 50.7702f, 42.2823f, -28.1044f, 13.5405f};
inline constexpr float pss78BX[] = {-0.0056f, -0.0132f, -0.1125f, 0.2544f, -0.072f};
// rt(T) = C(35, T, 0) / C(35, 15, 0).
inline constexpr float pss78C[] = {0.6766097f, 2.00564e-2f, 1.104259e-4f, -6.9698e-7f, 1.0031e-9f};
// Rp = 1 + P (e1 + e2 P + e3 P^2) / (1 + d1 T + d2 T^2 + (d3 + d4 T) R).
inline constexpr float pss78D[] = {1.0f, 3.426e-2f, 4.464e-4f};
inline constexpr float pss78DR[] = {4.215e-1f, -3.107e-3f};
inline constexpr float pss78E[] = {2.070e-5f, -6.370e-10f, 3.989e-15f};

// Where PSS-78 holds: 2 <= S <= 42, -2 <= T <= 35 °C (IPTS-68).
inline constexpr float pss78MinSalinity = 2.0f;
inline constexpr float pss78MaxSalinity = 42.0f;
inline constexpr float pss78MinTemperature = -2.0f;
inline constexpr float pss78MaxTemperature = 35.0f;

// C(35, 15, 0), mS/cm.
inline constexpr float standardSeawaterConductivity = 42.914f;

// The inverse's Newton iteration on Rt^(1/2): UNESCO 1983 stops at 1e-4 in S after at most 10 steps;
// here the same steps run until S agrees to 1e-10, so that the ratio is exact to double precision.
inline constexpr int pss78MaxSteps = 10;
inline constexpr double pss78Tolerance = 1e-10;

inline bool pss78Temperature(double t) {
    return t >= pss78MinTemperature && t <= pss78MaxTemperature;
}

inline bool pss78Salinity(double s) {
    return s >= pss78MinSalinity && s <= pss78MaxSalinity;
}

// S(Rt^(1/2), T - 15) and its derivative in Rt^(1/2).
inline double pss78SalinityOf(double x, double dt) {
    return horner(x, pss78A) + dt / (1.0f + pss78K * dt) * horner(x, pss78B);
}

inline double pss78SalinityDerivative(double x, double dt) {
    return horner(x, pss78AX) + dt / (1.0f + pss78K * dt) * horner(x, pss78BX);
}

// The salinity of the conductivity ratio R = C(S, T, P) / C(35, 15, 0), wherever the formulas go (UNESCO
// 1983's tables and check value reach 40 °C, beyond the scale's range).
inline double uncheckedSalinityFromRatio(double R, float T, float P) {
    const double t = T;
    const double p = P;
    // Rt = R / (Rp rt) = n / d with Rp = (q + p e(P)) / q, q = 1 + d1 T + d2 T^2 + (d3 + d4 T) R. A CTD
    // column is bound by the divider, so both quotients, Rt^(1/2) = (n d)^(1/2) / d and
    // dT / (1 + k dT), come from the one reciprocal 1 / (d (1 + k dT)).
    const double rt = horner(t, pss78C);
    const double q = horner(t, pss78D) + horner(t, pss78DR) * R;
    const double n = R * q;
    const double d = rt * (q + p * horner(p, pss78E));
    const double dt = t - pss78ReferenceTemperature;
    const double temperatureTerm = 1.0f + pss78K * dt;
    const double reciprocal = 1.0 / (d * temperatureTerm);
    const double x = std::sqrt(n * d) * temperatureTerm * reciprocal;
    // The two quintics in Rt^(1/2) by Estrin's scheme (pairs of terms, then powers x^2 and x^4): three
    // dependent steps each instead of Horner's five, which the loop's latency is bound by.
    const double x2 = x * x;
    const double x4 = x2 * x2;
    const auto quintic = [&](const float(&c)[6]) {
        return (c[0] + c[1] * x + (c[2] + c[3] * x) * x2) + (c[4] + c[5] * x) * x4;
    };
    return quintic(pss78A) + dt * d * reciprocal * quintic(pss78B);
}

// The conductivity ratio of (S, T, P): Rt by Newton's method from Rt^(1/2) = (S/35)^(1/2), then R from
// the quadratic that Rp makes of R = Rp rt Rt.
inline double uncheckedRatioFromSalinity(float S, float T, float P) {
    const double s = S;
    const double t = T;
    const double p = P;
    const double dt = t - pss78ReferenceTemperature;
    double x = std::sqrt(s / pss78ReferenceSalinity);
    double estimate = pss78SalinityOf(x, dt);
    for (int step = 0; step < pss78MaxSteps && std::fabs(estimate - s) >= pss78Tolerance; ++step) {
        x += (s - estimate) / pss78SalinityDerivative(x, dt);
        estimate = pss78SalinityOf(x, dt);
    }
    // (d3 + d4 T) R^2 + (1 + d1 T + d2 T^2 - rt Rt (d3 + d4 T)) R - rt Rt (1 + d1 T + d2 T^2 + e(P)) = 0.
    const double ratioAtSurface = horner(t, pss78C) * x * x;
    const double a = horner(t, pss78DR);
    const double b = horner(t, pss78D);
    const double c = ratioAtSurface * (p * horner(p, pss78E) + b);
    const double linear = b - ratioAtSurface * a;
    return (std::sqrt(std::fabs(linear * linear + 4.0f * a * c)) - linear) / (2.0f * a);
}

// The same within the scale's range, NaN outside it (and for a ratio that is not positive).
inline double salinityFromRatio(double R, float T, float P) {
    if (!pss78Temperature(T) || !(R > 0.0)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double s = uncheckedSalinityFromRatio(R, T, P);
    return pss78Salinity(s) ? s : std::numeric_limits<double>::quiet_NaN();
}

inline double ratioFromSalinity(float S, float T, float P) {
    if (!pss78Temperature(T) || !pss78Salinity(S)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return uncheckedRatioFromSalinity(S, T, P);
}

// The ratio per unit of conductivity is one number for a whole column: a multiplication per element.
inline double ratioFromConductivity(float C, double milliSiemensPerCentimetrePerUnit) {
    return C * (milliSiemensPerCentimetrePerUnit / standardSeawaterConductivity);
}

inline double conductivityFromRatio(double R, double milliSiemensPerCentimetrePerUnit) {
    return R * standardSeawaterConductivity / milliSiemensPerCentimetrePerUnit;
}

} // namespace nerlo::kernel
