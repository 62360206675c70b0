// The EOS-80 core as inline computations: density at zero sea pressure, the secant bulk modulus, the
// in-situ density and the analytic partial derivatives. No state is read or written here: the public
// routines add the equation-of-state selection, and the array routines loop over these. Internal.
//
// Where a property needs K, rho0 or rho several times, it evaluates them once (Eos80State) and hands
// them to the derivatives, which then do the same operations in the same order as when they evaluate
// the pieces themselves.
#pragma once

#include "constants.hpp"
#include "routine_support.hpp"

#include <cmath>

namespace nerlo::kernel {

using detail::horner;
using detail::rounded;

// rho0(S, T), rounded. S^1.5 is S * sqrt(|S|); c(T) is rounded before it meets the square root; the
// 1000 is added last.
inline double zeroPressureDensity(double s, double t) {
    using namespace detail;
    const double root = std::sqrt(std::fabs(s));
    const double c = rounded(horner(t, salinity15Term));
    const double excess =
        horner(t, pureWaterExcess) + s * (horner(t, salinityTerm) + c * root + salinity2Term * s);
    return rounded(1000.0f + excess);
}

// d rho0 / dT and d rho0 / dS, rounded, with the square root of |S| rounded first.
inline double zeroPressureDensityDerivativeT(double s, double t) {
    using namespace detail;
    const double root = rounded(std::sqrt(std::fabs(s)));
    return rounded(horner(t, pureWaterExcessT) +
                   s * (horner(t, salinityTermT) + horner(t, salinity15TermT) * root));
}

inline double zeroPressureDensityDerivativeS(double s, double t) {
    using namespace detail;
    const double root = rounded(std::sqrt(std::fabs(s)));
    return rounded(horner(t, salinityTerm) + root * (horner(t, salinity15TermS) + salinity2TermS * root));
}

NERLO_KERNEL_INLINE double pressureCoefficientA(double s, double t, double root) {
    using namespace detail;
    return horner(t, pureWaterA) + s * (horner(t, salinityA) + salinity15A * root);
}

NERLO_KERNEL_INLINE double pressureCoefficientB(double s, double t) {
    using namespace detail;
    return horner(t, pureWaterB) + s * horner(t, salinityB);
}

inline double secantBulkModulus(float S, float T, float P) {
    using namespace detail;
    const double s = S;
    const double t = T;
    const double root = std::sqrt(std::fabs(s));
    const double k0 =
        s * (horner(t, modulusSalinity) + root * horner(t, modulusSalinity15)) + horner(t, pureWaterModulus);
    if (P == 0.0f) {
        return k0;
    }
    const double p = barsPerDecibar * static_cast<double>(P);
    const double a = pressureCoefficientA(s, t, root);
    const double b = pressureCoefficientB(s, t);
    return k0 + (a + b * p) * p;
}

inline double bulkModulusDerivativeT(float S, float T, float P) {
    using namespace detail;
    const double s = S;
    const double t = T;
    const double root = std::sqrt(std::fabs(s));
    const double atZeroPressure = horner(t, pureWaterModulusT) +
                                  s * (horner(t, modulusSalinityT) + root * horner(t, modulusSalinity15T));
    if (P == 0.0f) {
        return atZeroPressure;
    }
    const double p = barsPerDecibar * static_cast<double>(P);
    return atZeroPressure + (horner(t, pureWaterAT) + s * horner(t, salinityAT) +
                             (horner(t, pureWaterBT) + s * horner(t, salinityBT)) * p) *
                                p;
}

inline double bulkModulusDerivativeS(float S, float T, float P) {
    using namespace detail;
    const double t = T;
    const double root = std::sqrt(std::fabs(static_cast<double>(S)));
    const double atZeroPressure = horner(t, modulusSalinity) + horner(t, modulusSalinity15S) * root;
    if (P == 0.0f) {
        return atZeroPressure;
    }
    const double p = barsPerDecibar * static_cast<double>(P);
    return atZeroPressure + (horner(t, salinityA) + salinity15AS * root + horner(t, salinityB) * p) * p;
}

inline double bulkModulusDerivativeP(float S, float T, float P) {
    using namespace detail;
    const double s = S;
    const double t = T;
    const double a = pressureCoefficientA(s, t, std::sqrt(s));
    if (P == 0.0f) {
        return a;
    }
    const double p = barsPerDecibar * static_cast<double>(P);
    return a + 2.0f * pressureCoefficientB(s, t) * p;
}

// rho = rho0 / (1 - p / K) from rho0 and K, as a float; rho0 itself at P = 0.
NERLO_KERNEL_INLINE float inSituDensityFrom(float zeroPressure, double k, float P) {
    if (P == 0.0f) {
        return zeroPressure;
    }
    const double p = rounded(detail::barsPerDecibar * static_cast<double>(P));
    return static_cast<float>(zeroPressure / (1.0f - p / k));
}

NERLO_KERNEL_INLINE void seaDensity(float S, float T, float P, float& rho0, float& rho) {
    rho0 = static_cast<float>(zeroPressureDensity(S, T));
    rho = P == 0.0f ? rho0 : inSituDensityFrom(rho0, secantBulkModulus(S, T, P), P);
}

NERLO_KERNEL_INLINE float inSituDensity(float S, float T, float P) {
    float rho0 = 0;
    float rho = 0;
    seaDensity(S, T, P, rho0, rho);
    return rho;
}

// d rho / dX for X = T or S by the quotient rule on rho = rho0 K / (K - p), given d rho0 / dX, K, rho0
// and dK / dX.
NERLO_KERNEL_INLINE double densityDerivativeAtPressure(float P, double zeroPressureDerivative, double k,
                                                       double rho0, double bulkModulusDerivative) {
    const double p = rounded(detail::barsPerDecibar * static_cast<double>(P));
    const double denominator = rounded(k - p);
    const double numerator = rounded(zeroPressureDerivative * k * denominator);
    const double pressureTerm = rounded(rho0 * p);
    return rounded((numerator - pressureTerm * bulkModulusDerivative) / (denominator * denominator));
}

// d rho / dP = 0.1 rho0 (K - p dK/dp) / (K - p)^2 per decibar, at every pressure including 0.
inline double densityDerivativePFrom(float P, double k, double rho0, double bulkModulusDerivative) {
    const double p = rounded(detail::barsPerDecibar * static_cast<double>(P));
    const double roundedModulus = rounded(k);
    const double scaledDensity = rounded(detail::barsPerDecibar * rho0);
    return scaledDensity * (roundedModulus - p * bulkModulusDerivative) /
           ((roundedModulus - p) * (roundedModulus - p));
}

// rho0, K and rho at one state, each evaluated once for the properties that need them several times.
struct Eos80State {
    float rho0;
    double k;
    float rho;
};

NERLO_KERNEL_INLINE Eos80State eos80State(float S, float T, float P) {
    const float rho0 = static_cast<float>(zeroPressureDensity(S, T));
    const double k = secantBulkModulus(S, T, P);
    return {rho0, k, inSituDensityFrom(rho0, k, P)};
}

// d rho / dX for X = T or S from the pieces: d rho0 / dX alone at P = 0, the quotient rule otherwise.
template <double (*zeroPressureDerivative)(double, double),
          double (*bulkModulusDerivative)(float, float, float)>
NERLO_KERNEL_INLINE double densityDerivative(const Eos80State& state, float S, float T, float P) {
    const double atZeroPressure = zeroPressureDerivative(S, T);
    if (P == 0.0f) {
        return atZeroPressure;
    }
    return densityDerivativeAtPressure(P, atZeroPressure, state.k, state.rho0,
                                       bulkModulusDerivative(S, T, P));
}

NERLO_KERNEL_INLINE double densityDerivativeT(const Eos80State& state, float S, float T, float P) {
    return densityDerivative<zeroPressureDensityDerivativeT, bulkModulusDerivativeT>(state, S, T, P);
}

inline double densityDerivativeS(const Eos80State& state, float S, float T, float P) {
    return densityDerivative<zeroPressureDensityDerivativeS, bulkModulusDerivativeS>(state, S, T, P);
}

inline double densityDerivativeP(const Eos80State& state, float S, float T, float P) {
    return densityDerivativePFrom(P, state.k, state.rho0, bulkModulusDerivativeP(S, T, P));
}

} // namespace nerlo::kernel
