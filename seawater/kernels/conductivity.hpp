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

// Where PSS-78 holds (its nominal range): 2 <= S <= 42, -2 <= T <= 35 °C (IPTS-68).
inline constexpr float pss78MinSalinity = 2.0f;
inline constexpr float pss78MaxSalinity = 42.0f;
inline constexpr float pss78MinTemperature = -2.0f;
inline constexpr float pss78MaxTemperature = 35.0f;

// Where it is computed: rivers, estuaries and tanks below S 2 by the extension of Hill, Dauphinee and
// Woods (1986), and the calculator's temperatures beyond the scale's, where UNESCO 1983's own check value
// (40 °C) and tables lie.
inline constexpr float pss78ComputedMinSalinity = 0.0f;
inline constexpr float pss78ComputedMinTemperature = -3.0f;
inline constexpr float pss78ComputedMaxTemperature = 40.0f;

// C(35, 15, 0), mS/cm.
inline constexpr float standardSeawaterConductivity = 42.914f;

// The inverse's Newton iteration on Rt^(1/2): UNESCO 1983 stops at 1e-4 in S after at most 10 steps;
// here the same steps run until S agrees to 1e-10, so that the ratio is exact to double precision.
inline constexpr int pss78MaxSteps = 10;
inline constexpr double pss78Tolerance = 1e-10;

inline bool pss78NominalRange(double s, double t) {
    return s >= pss78MinSalinity && s <= pss78MaxSalinity && t >= pss78MinTemperature &&
           t <= pss78MaxTemperature;
}

inline bool pss78ComputedTemperature(double t) {
    return t >= pss78ComputedMinTemperature && t <= pss78ComputedMaxTemperature;
}

inline bool pss78ComputedSalinity(double s) {
    return s >= pss78ComputedMinSalinity && s <= pss78MaxSalinity;
}

// S(Rt^(1/2), T - 15) and its derivative in Rt^(1/2).
inline double pss78SalinityOf(double x, double dt) {
    return horner(x, pss78A) + dt / (1.0f + pss78K * dt) * horner(x, pss78B);
}

inline double pss78SalinityDerivative(double x, double dt) {
    return horner(x, pss78AX) + dt / (1.0f + pss78K * dt) * horner(x, pss78BX);
}

// Hill, Dauphinee and Woods (1986): below S 2, S = k (S78 - a0 / (1 + 1.5 X + X^2) - b0 f / (1 + Y^(1/2) +
// Y + Y^(3/2))) with X = 400 Rt, Y = 100 Rt and f = dT / (1 + k dT); the factor k(T) makes it meet PSS-78
// at S 2, as TEOS-10's SP_from_C does. Both terms vanish with S78's own constant terms at Rt = 0, so that
// S = 0 there.
inline constexpr float hillSalinity = 2.0f;
inline constexpr float hillX = 400.0f;
inline constexpr float hillXLinear = 1.5f;
inline constexpr float hillRootY = 10.0f;

// S78 - S_Hill / k at Rt^(1/2) = x, and its derivative in x.
inline double hillCorrection(double x, double dt) {
    const double f = dt / (1.0f + pss78K * dt);
    const double bigX = hillX * x * x;
    const double y = hillRootY * x;
    return pss78A[0] / (1.0 + bigX * (hillXLinear + bigX)) +
           pss78B[0] * f / (1.0 + y * (1.0 + y * (1.0 + y)));
}

inline double hillCorrectionDerivative(double x, double dt) {
    const double f = dt / (1.0f + pss78K * dt);
    const double bigX = hillX * x * x;
    const double y = hillRootY * x;
    const double first = 1.0 + bigX * (hillXLinear + bigX);
    const double second = 1.0 + y * (1.0 + y * (1.0 + y));
    return -(pss78A[0] * (hillXLinear + 2.0 * bigX) * 2.0 * hillX * x / (first * first) +
             pss78B[0] * f * hillRootY * (1.0 + y * (2.0 + 3.0 * y)) / (second * second));
}

// Rt^(1/2) where PSS-78 gives S, by Newton's method from (S/35)^(1/2).
inline double pss78RootRatioOf(double s, double dt) {
    double x = std::sqrt(s / pss78ReferenceSalinity);
    double estimate = pss78SalinityOf(x, dt);
    for (int step = 0; step < pss78MaxSteps && std::fabs(estimate - s) >= pss78Tolerance; ++step) {
        x += (s - estimate) / pss78SalinityDerivative(x, dt);
        estimate = pss78SalinityOf(x, dt);
    }
    return x;
}

// k(T) = 2 / (2 - correction at the Rt where PSS-78 gives 2).
inline double hillFactor(double dt) {
    return hillSalinity / (hillSalinity - hillCorrection(pss78RootRatioOf(hillSalinity, dt), dt));
}

inline double hillSalinityOf(double x, double dt, double factor) {
    return factor * (pss78SalinityOf(x, dt) - hillCorrection(x, dt));
}

// PSS-78's salinity of the conductivity ratio R = C(S, T, P) / C(35, 15, 0), with the Rt^(1/2) and T - 15
// it was found from, wherever the formulas go (UNESCO 1983's tables and check value reach 40 °C, beyond
// the scale's range).
struct Pss78Terms {
    double rootRatio;
    double temperatureOffset;
    double salinity;
};

inline Pss78Terms pss78Terms(double R, float T, float P) {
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
    return {x, dt, quintic(pss78A) + dt * d * reciprocal * quintic(pss78B)};
}

inline double uncheckedSalinityFromRatio(double R, float T, float P) {
    return pss78Terms(R, T, P).salinity;
}

// The same with Hill, Dauphinee and Woods below S 2.
inline double extendedSalinityFromRatio(double R, float T, float P) {
    const Pss78Terms terms = pss78Terms(R, T, P);
    if (!(terms.salinity < hillSalinity)) {
        return terms.salinity;
    }
    return hillFactor(terms.temperatureOffset) *
           (terms.salinity - hillCorrection(terms.rootRatio, terms.temperatureOffset));
}

// Rt^(1/2) where the extension gives S < 2, by Newton's method from (S/35)^(1/2).
inline double hillRootRatioOf(double s, double dt) {
    const double factor = hillFactor(dt);
    double x = std::sqrt(s / pss78ReferenceSalinity);
    double estimate = hillSalinityOf(x, dt, factor);
    for (int step = 0; step < pss78MaxSteps && std::fabs(estimate - s) >= pss78Tolerance; ++step) {
        x += (s - estimate) / (factor * (pss78SalinityDerivative(x, dt) - hillCorrectionDerivative(x, dt)));
        estimate = hillSalinityOf(x, dt, factor);
    }
    return x;
}

// The conductivity ratio of (S, T, P): Rt by Newton's method from Rt^(1/2) = (S/35)^(1/2) (on the
// extension below S 2), then R from the quadratic that Rp makes of R = Rp rt Rt.
inline double uncheckedRatioFromSalinity(float S, float T, float P) {
    const double s = S;
    const double t = T;
    const double p = P;
    const double dt = t - pss78ReferenceTemperature;
    const double x = s < hillSalinity ? hillRootRatioOf(s, dt) : pss78RootRatioOf(s, dt);
    // (d3 + d4 T) R^2 + (1 + d1 T + d2 T^2 - rt Rt (d3 + d4 T)) R - rt Rt (1 + d1 T + d2 T^2 + e(P)) = 0.
    const double ratioAtSurface = horner(t, pss78C) * x * x;
    const double a = horner(t, pss78DR);
    const double b = horner(t, pss78D);
    const double c = ratioAtSurface * (p * horner(p, pss78E) + b);
    const double linear = b - ratioAtSurface * a;
    return (std::sqrt(std::fabs(linear * linear + 4.0f * a * c)) - linear) / (2.0f * a);
}

// The same where they are computed, NaN elsewhere (and for a ratio that is not positive).
inline double salinityFromRatio(double R, float T, float P) {
    if (!pss78ComputedTemperature(T) || !(R > 0.0)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double s = extendedSalinityFromRatio(R, T, P);
    return pss78ComputedSalinity(s) ? s : std::numeric_limits<double>::quiet_NaN();
}

inline double ratioFromSalinity(float S, float T, float P) {
    if (!pss78ComputedTemperature(T) || !pss78ComputedSalinity(S)) {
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
