// Specific volume, its anomaly against the standard ocean, the conventional specific volume, and the
// split of density and specific volume into the shares of sea salt and pure water.
//
// The split uses the partial specific volumes of salt and water in sea water, with the salt mass
// fraction s = S / 1000 and dv/ds = -1000 (d rho / dS) / rho^2:
//   v_salt = v + (1 - s) dv/ds,   v_water = v - s dv/ds,   s v_salt + (1 - s) v_water = v.

#include "method_selection.hpp"
#include "seawater.hpp"

namespace nerlo {

namespace {

using detail::barsPerDecibar;
using detail::inSituDensity;
using detail::rounded;
using detail::salinityDerivative;
using detail::selectEquationOfState;

// Standard ocean (S = 35, T = 0 °C): specific volume at zero sea pressure and the coefficients of its
// secant bulk modulus K35(p) = 21582.27 + 3.35941 p + 5.032e-5 p^2 bar. Fixed values, not evaluations.
constexpr float standardOceanVolume = 0.000972662f;
constexpr float standardOceanModulus[] = {21582.27f, 3.35941f, 5.032e-5f};

constexpr float conventionalVolumeOffset = 0.0009f;
constexpr float conventionalVolumeScale = 1000000.0f;

constexpr float salinityPerMassFraction = 1000.0f;

// (d rho / dS) / rho^2 with the density evaluated once more after the derivative.
double salinityDerivativeOverDensitySquared(float S, float T, float P) {
    const double densityS = salinityDerivative(S, T, P);
    const double rho = inSituDensity(S, T, P);
    return densityS / (rho * rho);
}

} // namespace

double specificVolume(float S, float T, float P, float& zeroPressureVolume) {
    selectEquationOfState();
    float rho0 = 0;
    float rho = 0;
    seaDensity(S, T, P, rho0, rho);
    zeroPressureVolume = static_cast<float>(1.0f / static_cast<double>(rho0));
    return 1.0f / static_cast<double>(rho);
}

double specificVolumeAnomaly(float v, float P) {
    if (P == 0.0f) {
        return v - static_cast<double>(standardOceanVolume);
    }
    const double p = barsPerDecibar * static_cast<double>(P);
    const double standardModulus =
        (standardOceanModulus[2] * p + standardOceanModulus[1]) * p + standardOceanModulus[0];
    return v - (1.0f - p / standardModulus) * standardOceanVolume;
}

double conventionalSpecificVolume(float v) {
    return (v - static_cast<double>(conventionalVolumeOffset)) * conventionalVolumeScale;
}

double seaSaltDensity(float S, float T, float P, float& partialDensity) {
    const double v = rounded(1.0f / inSituDensity(S, T, P));
    const double s = rounded(S / static_cast<double>(salinityPerMassFraction));
    const double waterFraction = rounded(1.0f - s);
    const double q = salinityDerivativeOverDensitySquared(S, T, P);
    const double saltVolume = v - q * waterFraction * salinityPerMassFraction;
    const double x = saltVolume / (v * v);
    partialDensity = static_cast<float>(x);
    return s * x;
}

double pureWaterDensity(float S, float T, float P, float& partialDensity) {
    const double v = rounded(1.0f / inSituDensity(S, T, P));
    const double s = rounded(S / static_cast<double>(salinityPerMassFraction));
    const double q = salinityDerivativeOverDensitySquared(S, T, P);
    const double waterVolume = q * s * salinityPerMassFraction + v;
    const double x = waterVolume / (v * v);
    partialDensity = static_cast<float>(x);
    return (1.0f - s) * x;
}

double seaSaltSpecificVolume(float S, float T, float P, float& partialVolume) {
    const double s = rounded(S / static_cast<double>(salinityPerMassFraction));
    const double v = rounded(1.0f / inSituDensity(S, T, P));
    const double waterFraction = rounded(1.0f - s);
    const double q = salinityDerivativeOverDensitySquared(S, T, P);
    const double saltVolume = v - q * waterFraction * salinityPerMassFraction;
    partialVolume = static_cast<float>(saltVolume);
    return s * saltVolume;
}

double pureWaterSpecificVolume(float S, float T, float P, float& partialVolume) {
    const double s = rounded(S / static_cast<double>(salinityPerMassFraction));
    const double v = rounded(1.0f / inSituDensity(S, T, P));
    const double q = salinityDerivativeOverDensitySquared(S, T, P);
    const double waterVolume = s * q * salinityPerMassFraction + v;
    partialVolume = static_cast<float>(waterVolume);
    return (1.0f - s) * waterVolume;
}

} // namespace nerlo
