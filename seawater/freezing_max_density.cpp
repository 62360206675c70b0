// Freezing point of sea water (UNESCO 1983 form) and the temperature of maximum density, by Caldwell's
// closed formula or by solving ∂ρ/∂T = 0 for the EOS-80 density with a fixed-point iteration.
#include "method_selection.hpp"
#include "seawater.hpp"

#include <cmath>
#include <limits>

namespace nerlo {
namespace {

using detail::barsPerDecibar;
using detail::rounded;
using detail::selectEquationOfState;

constexpr int maxUpdates = 30;
constexpr float convergenceTolerance = 0.0005f;
// The linear pure-water term of ∂ρ0/∂T is 0.01819058·T; the iteration solves for it.
constexpr float linearTermCoefficient = 0.01819058f;

// Caldwell's value at the surface, also the starting point of the EOS-80 iteration.
double surfaceMaxDensityTemperature(float S) {
    return rounded(3.982f - 0.2229f * static_cast<double>(S));
}

double caldwellMaxDensityTemperature(float S, float P) {
    const double atSurface = surfaceMaxDensityTemperature(S);
    if (P == 0.0f) {
        return atSurface;
    }
    const double p = barsPerDecibar * static_cast<double>(P);
    return rounded(atSurface -
                   (1.0f + 0.000402f * p) * (1.0f + 0.00376f * static_cast<double>(S)) * 0.02004f * p);
}

// ∂ρ0/∂T without its linear pure-water term, rounded.
double oneAtmosphereSlopeWithoutLinearTerm(float S, float T) {
    const double t = T;
    const double s = S;
    const double a = rounded(0.00010227f - 3.3092e-6f * t);
    const double pureWater = t * t * ((3.268166e-8f * t - 4.480332e-6f) * t + 0.0003005055f) + 0.06793952f;
    const double salt =
        ((((2.155e-8f * t - 2.47401e-6f) * t + 0.000152876f) * t - 0.0040899f) + std::sqrt(s) * a) * s;
    return rounded(pureWater + salt);
}

// Subtracts the compression terms (p/K)·(∂ρ0/∂T + ρ0·(∂K/∂T)/K) of the condition ∂ρ/∂T = 0.
double withCompressionTerms(double slope, float S, float T, float P) {
    selectEquationOfState();
    const double K = rounded(secantBulkModulus(S, T, P));
    const double p = rounded(barsPerDecibar * static_cast<double>(P));
    selectEquationOfState();
    float unusedSurfaceDensity = 0.0f;
    float surfaceDensity = 0.0f;
    seaDensity(S, T, 0.0f, unusedSurfaceDensity, surfaceDensity);
    selectEquationOfState();
    const double bulkModulusByTemperature = rounded(bulkModulusDerivativeT(S, T, P));
    const double q = rounded(bulkModulusByTemperature * surfaceDensity / K);
    selectEquationOfState();
    const double surfaceDensityByTemperature = rounded(densityDerivativeT(S, T, 0.0f));
    return rounded(slope - (surfaceDensityByTemperature + q) * p / K);
}

// Fixed-point iteration T <- [∂ρ0/∂T + 0.01819058·T - compression terms] / 0.01819058 from Caldwell's
// surface value. Where 30 updates do not bring two successive iterates within the tolerance, the last
// iterate means nothing (it may lie anywhere up to about 1e10 °C), so NaN is returned, as where the
// iterates overflow.
double eos80MaxDensityTemperature(float S, float P) {
    float current = static_cast<float>(surfaceMaxDensityTemperature(S));
    float previous = 10.0f;
    for (int updates = 0;; ++updates) {
        if (std::isnan(current) || std::isnan(previous) ||
            std::fabs(static_cast<double>(previous) - current) <= convergenceTolerance) {
            return current;
        }
        if (updates == maxUpdates) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        previous = current;
        double slope = oneAtmosphereSlopeWithoutLinearTerm(S, previous);
        if (P != 0.0f) {
            slope = withCompressionTerms(slope, S, previous, P);
        }
        current = static_cast<float>(slope / linearTermCoefficient);
    }
}

} // namespace

double freezingTemperature(float S, float P) {
    const double s = S;
    const double quadraticTerm = rounded(0.000215499f * s);
    return ((0.001710523f * std::sqrt(s) - 0.0575f) - quadraticTerm) * s - 0.000753f * static_cast<double>(P);
}

double maxDensityTemperature(float S, float P, std::int32_t& method) {
    if (detail::normaliseMethod(method, 2) == 1) {
        return caldwellMaxDensityTemperature(S, P);
    }
    return eos80MaxDensityTemperature(S, P);
}

} // namespace nerlo
