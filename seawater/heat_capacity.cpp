// Specific heat capacity of sea water at constant pressure (the UNESCO 1983 formula: a polynomial at
// atmospheric pressure plus pressure terms) and at constant volume from it by the thermodynamic relation
// cv = cp - Ta alpha^2 / (rho kappa), with the EOS-80 thermal expansion and isothermal compressibility;
// the factor 10^4 (pascals per decibar) makes the correction J/(kg °C) like cp.

#include "method_selection.hpp"
#include "seawater.hpp"

#include <cmath>

namespace nerlo {

namespace {

using detail::barsPerDecibar;
using detail::horner;
using detail::inSituDensity;
using detail::rounded;
using detail::selectEquationOfState;

// cp0 = (A0 + B0 sqrt(S)) S + C0 at atmospheric pressure.
constexpr float surfaceSalinity[] = {-7.643575f, 0.1072763f, -1.38385e-3f};
constexpr float surfaceSalinity15[] = {0.1770383f, -4.07718e-3f, 5.148e-5f};
constexpr float surfacePureWater[] = {4217.4f, -3.720283f, 0.1412855f, -2.654387e-3f, 2.093236e-5f};

// cp1 = ((C1 p + B1) p + A1) p, the pressure terms of pure water.
constexpr float pureWaterP1[] = {-0.49592f, 1.45747e-2f, -3.13885e-4f, 2.0357e-6f, 1.7168e-8f};
constexpr float pureWaterP2[] = {2.4931e-4f, -1.08645e-5f, 2.87533e-7f, -4.0027e-9f, 2.2956e-11f};
constexpr float pureWaterP3[] = {-5.422e-8f, 2.638e-9f, -6.5637e-11f, 6.136e-13f};

// cp2 = ((C2 p + B2) p + A2) p, the pressure terms that vanish at S = 0.
constexpr float salinityP1[] = {4.9247e-3f, -1.28315e-4f, 9.802e-7f, 2.5941e-8f, -2.9179e-10f};
constexpr float salinity15P1[] = {-1.2331e-4f, -1.517e-6f, 3.122e-8f};
constexpr float salinityP2[] = {-2.9558e-6f, 1.17054e-7f, -2.3905e-9f, 1.8448e-11f};
constexpr float salinity15P2 = 9.971e-8f;
constexpr float salinityP3[] = {5.54e-10f, -1.7682e-11f, 3.513e-13f};
constexpr float salinity15P3T = 1.43e-12f;

constexpr float celsiusToKelvin = 273.15f;
constexpr float pascalsPerDecibar = 10000.0f;

} // namespace

double heatCapacityP(float S, float T, float P) {
    const double s = S;
    const double t = T;
    const double root = std::sqrt(s);
    const double atSurface =
        (horner(t, surfaceSalinity) + horner(t, surfaceSalinity15) * root) * s + horner(t, surfacePureWater);
    if (P == 0.0f) {
        return atSurface;
    }
    const double p = barsPerDecibar * static_cast<double>(P);
    const double pureWater =
        ((horner(t, pureWaterP3) * p + horner(t, pureWaterP2)) * p + horner(t, pureWaterP1)) * p;
    const double a2 = (horner(t, salinityP1) + horner(t, salinity15P1) * root) * s;
    const double b2 = (horner(t, salinityP2) + salinity15P2 * root) * s;
    const double c2 = (horner(t, salinityP3) - salinity15P3T * t * root) * s;
    const double salinity = ((c2 * p + b2) * p + a2) * p;
    return (pureWater + atSurface) + salinity;
}

double heatCapacityV(float S, float T, float P) {
    const double cp = rounded(heatCapacityP(S, T, P));
    const double absoluteTemperature = rounded(T + static_cast<double>(celsiusToKelvin));
    const double u = rounded((1.0f / inSituDensity(S, T, P)) * absoluteTemperature);
    selectEquationOfState();
    const double densityT = rounded(densityDerivativeT(S, T, P));
    const double expansion = -densityT / inSituDensity(S, T, P);
    const double w = rounded(expansion * expansion * u);
    selectEquationOfState();
    const double densityP = rounded(densityDerivativeP(S, T, P));
    const double compressibility = densityP / inSituDensity(S, T, P);
    return cp - pascalsPerDecibar * w / compressibility;
}

} // namespace nerlo
