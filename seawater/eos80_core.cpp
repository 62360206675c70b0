// The EOS-80 equation of state of sea water (UNESCO 1981; coefficients of UNESCO Technical Papers in
// Marine Science 44, 1983): density at zero sea pressure, the secant bulk modulus, the in-situ density
// and the analytic partial derivatives of all three.
//
// Coefficients are the floats nearest the published decimals, ascending powers of T. The coefficients
// of derivative polynomials are the floats of the exact products (power times coefficient).

#include "method_selection.hpp"
#include "seawater.hpp"

#include <cmath>

namespace nerlo {

MethodSettings methodSettings;

namespace {

using detail::barsPerDecibar;
using detail::horner;
using detail::rounded;

// One-atmosphere density rho0(S, T) = 1000 + w(T) + b(T) S + c(T) S^1.5 + d S^2.
// w is the pure-water density less 1000, its constant term held as -0.157406.
constexpr float pureWaterExcess[] = {-0.157406f,   6.793952e-2f,  -9.095290e-3f,
                                     1.001685e-4f, -1.120083e-6f, 6.536332e-9f};
constexpr float salinityTerm[] = {8.24493e-1f, -4.0899e-3f, 7.6438e-5f, -8.2467e-7f, 5.3875e-9f};
constexpr float salinity15Term[] = {-5.72466e-3f, 1.0227e-4f, -1.6546e-6f};
constexpr float salinity2Term = 4.8314e-4f;

// Their derivatives: w'(T), b'(T), c'(T); and 1.5 c(T), 2 d for the derivative in S.
constexpr float pureWaterExcessT[] = {6.793952e-2f, -1.819058e-2f, 3.005055e-4f, -4.480332e-6f, 3.268166e-8f};
constexpr float salinityTermT[] = {-4.0899e-3f, 1.52876e-4f, -2.47401e-6f, 2.155e-8f};
constexpr float salinity15TermT[] = {1.0227e-4f, -3.3092e-6f};
constexpr float salinity15TermS[] = {-8.58699e-3f, 1.53405e-4f, -2.4819e-6f};
constexpr float salinity2TermS = 9.6628e-4f;

// Secant bulk modulus K = K0 + A p + B p^2 with K0 = Kw + f S + g S^1.5, A = Aw + i S + j S^1.5,
// B = Bw + m S; p in bars.
constexpr float pureWaterModulus[] = {19652.21f, 148.4206f, -2.327105f, 1.360477e-2f, -5.155288e-5f};
constexpr float modulusSalinity[] = {54.6746f, -0.603459f, 1.09987e-2f, -6.1670e-5f};
constexpr float modulusSalinity15[] = {7.944e-2f, 1.6483e-2f, -5.3009e-4f};
constexpr float pureWaterA[] = {3.239908f, 1.43713e-3f, 1.16092e-4f, -5.77905e-7f};
constexpr float salinityA[] = {2.2838e-3f, -1.0981e-5f, -1.6078e-6f};
constexpr float salinity15A = 1.91075e-4f;
constexpr float pureWaterB[] = {8.50935e-5f, -6.12293e-6f, 5.2787e-8f};
constexpr float salinityB[] = {-9.9348e-7f, 2.0816e-8f, 9.1697e-10f};

// Derivatives in T. The T^3 coefficient of Kw' is the EOS-80 tables' -0.0002062115, not 4 * -5.155288e-5.
constexpr float pureWaterModulusT[] = {148.4206f, -4.65421f, 4.081431e-2f, -2.062115e-4f};
constexpr float modulusSalinityT[] = {-0.603459f, 2.19974e-2f, -1.8501e-4f};
constexpr float modulusSalinity15T[] = {1.6483e-2f, -1.06018e-3f};
constexpr float pureWaterAT[] = {1.43713e-3f, 2.32184e-4f, -1.733715e-6f};
constexpr float salinityAT[] = {-1.0981e-5f, -3.2156e-6f};
constexpr float pureWaterBT[] = {-6.12293e-6f, 1.05574e-7f};
constexpr float salinityBT[] = {2.0816e-8f, 1.83394e-9f};

// Derivatives in S of the S^1.5 terms: 1.5 g(T) and 1.5 j.
constexpr float modulusSalinity15S[] = {0.11916f, 2.47245e-2f, -7.95135e-4f};
constexpr float salinity15AS = 2.866125e-4f;

// rho0(S, T), rounded. S^1.5 is S * sqrt(|S|); c(T) is rounded before it meets the square root; the
// 1000 is added last.
double zeroPressureDensity(double s, double t) {
    const double root = std::sqrt(std::fabs(s));
    const double c = rounded(horner(t, salinity15Term));
    const double excess =
        horner(t, pureWaterExcess) + s * (horner(t, salinityTerm) + c * root + salinity2Term * s);
    return rounded(1000.0f + excess);
}

// d rho0 / dT and d rho0 / dS, rounded, with the square root of |S| rounded first.
double zeroPressureDensityDerivativeT(double s, double t) {
    const double root = rounded(std::sqrt(std::fabs(s)));
    return rounded(horner(t, pureWaterExcessT) +
                   s * (horner(t, salinityTermT) + horner(t, salinity15TermT) * root));
}

double zeroPressureDensityDerivativeS(double s, double t) {
    const double root = rounded(std::sqrt(std::fabs(s)));
    return rounded(horner(t, salinityTerm) + root * (horner(t, salinity15TermS) + salinity2TermS * root));
}

double pressureCoefficientA(double s, double t, double root) {
    return horner(t, pureWaterA) + s * (horner(t, salinityA) + salinity15A * root);
}

double pressureCoefficientB(double s, double t) {
    return horner(t, pureWaterB) + s * horner(t, salinityB);
}

// Density at zero sea pressure as seaDensity gives it (the P = 0 branch: K is not evaluated).
double zeroPressureDensityOf(float S, float T) {
    float rho0 = 0;
    float rho = 0;
    seaDensity(S, T, 0.0f, rho0, rho);
    return rho;
}

// d rho / dX for X = T or S by the quotient rule on rho = rho0 K / (K - p), given d rho0 / dX and the
// routine of dK / dX.
template <double (*bulkModulusDerivative)(float, float, float)>
double densityDerivativeAtPressure(float S, float T, float P, double zeroPressureDerivative) {
    const double p = rounded(barsPerDecibar * static_cast<double>(P));
    const double k = secantBulkModulus(S, T, P);
    const double denominator = rounded(k - p);
    const double numerator = rounded(zeroPressureDerivative * k * denominator);
    detail::selectEquationOfState();
    const double pressureTerm = rounded(zeroPressureDensityOf(S, T) * p);
    return rounded((numerator - pressureTerm * bulkModulusDerivative(S, T, P)) / (denominator * denominator));
}

} // namespace

void seaDensity(float S, float T, float P, float& rho0, float& rho) {
    const float zeroPressure = static_cast<float>(zeroPressureDensity(S, T));
    rho0 = zeroPressure;
    if (P == 0.0f) {
        rho = zeroPressure;
        return;
    }
    const double p = rounded(barsPerDecibar * static_cast<double>(P));
    const double k = secantBulkModulus(S, T, P);
    rho = static_cast<float>(zeroPressure / (1.0f - p / k));
}

double secantBulkModulus(float S, float T, float P) {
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

double bulkModulusDerivativeT(float S, float T, float P) {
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

double bulkModulusDerivativeS(float S, float T, float P) {
    const double t = T;
    const double root = std::sqrt(std::fabs(static_cast<double>(S)));
    const double atZeroPressure = horner(t, modulusSalinity) + horner(t, modulusSalinity15S) * root;
    if (P == 0.0f) {
        return atZeroPressure;
    }
    const double p = barsPerDecibar * static_cast<double>(P);
    return atZeroPressure + (horner(t, salinityA) + salinity15AS * root + horner(t, salinityB) * p) * p;
}

double bulkModulusDerivativeP(float S, float T, float P) {
    const double s = S;
    const double t = T;
    const double a = pressureCoefficientA(s, t, std::sqrt(s));
    if (P == 0.0f) {
        return a;
    }
    const double p = barsPerDecibar * static_cast<double>(P);
    return a + 2.0f * pressureCoefficientB(s, t) * p;
}

double densityDerivativeT(float S, float T, float P) {
    const double atZeroPressure = zeroPressureDensityDerivativeT(S, T);
    if (P == 0.0f) {
        return atZeroPressure;
    }
    return densityDerivativeAtPressure<bulkModulusDerivativeT>(S, T, P, atZeroPressure);
}

double densityDerivativeS(float S, float T, float P) {
    const double atZeroPressure = zeroPressureDensityDerivativeS(S, T);
    if (P == 0.0f) {
        return atZeroPressure;
    }
    return densityDerivativeAtPressure<bulkModulusDerivativeS>(S, T, P, atZeroPressure);
}

// d rho / dP = 0.1 rho0 (K - p dK/dp) / (K - p)^2 per decibar, at every pressure including 0.
double densityDerivativeP(float S, float T, float P) {
    const double p = rounded(barsPerDecibar * static_cast<double>(P));
    const double k = rounded(secantBulkModulus(S, T, P));
    detail::selectEquationOfState();
    const double scaledDensity = rounded(barsPerDecibar * zeroPressureDensityOf(S, T));
    return scaledDensity * (k - p * bulkModulusDerivativeP(S, T, P)) / ((k - p) * (k - p));
}

double density(float S, float T, float P, float& rho0) {
    detail::selectEquationOfState();
    float rho = 0;
    seaDensity(S, T, P, rho0, rho);
    return rho;
}

double bulkModulus(float S, float T, float P) {
    detail::selectEquationOfState();
    return secantBulkModulus(S, T, P);
}

} // namespace nerlo
