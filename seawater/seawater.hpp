// The sea-water property library: the EOS-80 equation of state and the property routines built on it.
//
// Units: salinity S on the practical scale, temperature T in °C, pressure P in decibars (0 at the sea
// surface). Inputs are single precision; each routine returns its result as a double that the caller
// rounds to single precision (where a routine rounds its own result, the double holds that float).
// Companion outputs (float&) receive a second value; method arguments (std::int32_t&) are read and,
// when out of range, rewritten to 2. Every routine that calls into the EOS-80 core first stores 1 into
// methodSettings.eosMethod if it holds anything else.
#pragma once

#include <cstdint>

namespace nerlo {

// The formulas chosen in the settings dialog, as 1-based method numbers.
struct MethodSettings {
    std::int32_t eosMethod = 1;       // 1: EOS-80 (the only equation of state)
    std::int32_t lapseRateMethod = 2; // 1: Bryden 1973, 2: EOS-80 thermodynamic formula
    // 1: Wilson, 2: EOS-80, 3: Chen-Millero, 4: Chen-Millero-Li (the settings dialog's four), 5: Del Grosso
    std::int32_t soundSpeedMethod = 2;
    std::int32_t maxDensityMethod = 2; // 1: Caldwell, 2: EOS-80 fixed-point iteration
};

// A routine that receives a method number outside its range uses this method and writes it back.
inline constexpr std::int32_t fallbackMethod = 2;
// What the library makes of each field when it holds an unknown value: EOS-80 for the equation of state
// (the only one), the fallback method for the others.
inline constexpr MethodSettings fallbackMethods{1, fallbackMethod, fallbackMethod, fallbackMethod};

// The program's one set of method choices; the library reads it and writes it back.
extern MethodSettings methodSettings;

// The inputs of one computation, as the properties dialog holds them.
struct SeaState {
    float S = 0, T = 0, P = 0;
};

// EOS-80 core. The core routines do not select the equation of state themselves (except the density
// derivatives before their inner call of seaDensity); the property routines below do.

// rho0 := density at zero sea pressure, rho := in-situ density, kg m^-3.
void seaDensity(float S, float T, float P, float& rho0, float& rho);
// Secant bulk modulus K(S, T, p), bar.
double secantBulkModulus(float S, float T, float P);
// Partial derivatives of the in-situ density: per °C, per unit of salinity, per decibar.
double densityDerivativeT(float S, float T, float P);
double densityDerivativeS(float S, float T, float P);
double densityDerivativeP(float S, float T, float P);
// Partial derivatives of the secant bulk modulus: bar per °C, bar per unit of salinity, and
// dimensionless with respect to the pressure in bars.
double bulkModulusDerivativeT(float S, float T, float P);
double bulkModulusDerivativeS(float S, float T, float P);
double bulkModulusDerivativeP(float S, float T, float P);

// In-situ density, kg m^-3; rho0 := density at zero sea pressure.
double density(float S, float T, float P, float& rho0);
// Secant bulk modulus, bar.
double bulkModulus(float S, float T, float P);

// Volume and density family.

// Specific volume 1/rho, m^3 kg^-1; zeroPressureVolume := 1/rho(S, T, 0).
double specificVolume(float S, float T, float P, float& zeroPressureVolume);
// Specific volume anomaly against the standard ocean (S = 35, T = 0 °C) at pressure P, m^3 kg^-1.
double specificVolumeAnomaly(float v, float P);
// Conventional specific volume (v - 0.0009) * 10^6, dimensionless.
double conventionalSpecificVolume(float v);
// Shares of sea salt and of pure water in the density, kg m^-3; the companion receives the partial
// density v_partial / v^2 of the component.
double seaSaltDensity(float S, float T, float P, float& partialDensity);
double pureWaterDensity(float S, float T, float P, float& partialDensity);
// Shares of sea salt and of pure water in the specific volume, m^3 kg^-1; the companion receives the
// partial specific volume of the component.
double seaSaltSpecificVolume(float S, float T, float P, float& partialVolume);
double pureWaterSpecificVolume(float S, float T, float P, float& partialVolume);

// Compressibility and expansion coefficients.

double isothermalCompressibility(float S, float T, float P); // per decibar
double thermohalineDerivative(float S, float T, float P);    // unit of salinity per °C
double halineContraction(float S, float T, float P);         // per unit of salinity
double thermalExpansion(float S, float T, float P);          // per °C

// Heat capacities, J/(kg °C).

double heatCapacityP(float S, float T, float P);
double heatCapacityV(float S, float T, float P);

// Adiabatic gradient, potential temperature and adiabatic compressibility.

// Adiabatic temperature gradient, °C per decibar.
double adiabaticLapseRate(float S, float T, float P, std::int32_t& method);
// Temperature, °C, of a parcel at (S, T, P) brought adiabatically to the reference pressure Pref.
double potentialTemperature(float S, float T, float P, float Pref, std::int32_t& method);
// Adiabatic compressibility, per decibar (always with the EOS-80 gradient).
double adiabaticCompressibility(float S, float T, float P);

// Enthalpy and entropy, counted from pure water at the same temperature.

double specificEnthalpy(float S, float T);
double specificEntropy(float S, float T);

// Sound speed, m/s.

double soundSpeed(float S, float T, float P, std::int32_t& method);

// Freezing point and temperature of maximum density, °C.

double freezingTemperature(float S, float P);
// May be NaN where the EOS-80 iteration (method 2) does not converge.
double maxDensityTemperature(float S, float P, std::int32_t& method);

// Temperature scales. The formulas above take IPTS-68 temperatures, as UNESCO 1983 does; CTD data and the
// TEOS-10 libraries use ITS-90. T68 = 1.00024 T90, and back; each rounded to single precision.

double ipts68FromIts90(float T90);
double its90FromIpts68(float T68);

// Potential density at the reference pressure Pref, kg m^-3: the EOS-80 density at (S, theta, Pref) of the
// potential temperature theta referred to Pref (potentialTemperature with lapseRateMethod, rounded).
// Pref = 0 gives sigma-theta + 1000.
double potentialDensity(float S, float T, float P, float Pref, std::int32_t& lapseRateMethod);

// Practical salinity (PSS-78 in the form of UNESCO 1983) from the conductivity ratio
// R = C(S, T, P) / C(35, 15, 0) and back, T in IPTS-68 °C. The scale holds for 2 <= S <= 42 and
// -2 <= T <= 35 °C; it is computed for 0 <= S <= 42 and -3 <= T <= 40 °C: below S 2 by the extension of
// Hill, Dauphinee and Woods (1986), which meets it at S 2 as TEOS-10's SP_from_C does, and beyond 35 °C by
// its own formulas, as UNESCO 1983's check value at 40 °C is. A salinity outside 0..42 (given or found), a
// temperature outside -3..40 °C and a ratio that is not positive give NaN. The inverse is Newton's method
// in Rt^(1/2), as in UNESCO 1983, carried to 1e-10 in S.
double salinityFromRatio(float R, float T, float P);
double conductivityRatio(float S, float T, float P);

// Whether (S, T) lies in the scale's own range, for callers that say how many values lie beyond it.
bool withinPss78NominalRange(double S, float T);

// Conductivities go through C(35, 15, 0) = 42.914 mS/cm. C is in any unit of which one is
// milliSiemensPerCentimetrePerUnit mS/cm: 1 for mS/cm (the default), 10 for S/m, 0.001 for uS/cm.
inline constexpr double milliSiemensPerCentimetrePerSiemensPerMetre = 10.0;

double salinityFromConductivity(float C, float T, float P, double milliSiemensPerCentimetrePerUnit = 1.0);
double conductivityFromSalinity(float S, float T, float P, double milliSiemensPerCentimetrePerUnit = 1.0);

// Depth, m (positive down), from the pressure in decibars and the latitude in degrees (Saunders and
// Fofonoff 1976, as in UNESCO 1983), and the pressure at a depth as its inverse: the depth of the
// pressure found, rounded, is the depth given within a float ulp. NaN where |latitude| > 90.

double depthFromPressure(float P, float latitude);
double pressureFromDepth(float z, float latitude);

// Sound absorption, dB/km, at a frequency in kHz: method 1 Francois and Garrison 1982 (the default, for
// any other number), 2 Fisher and Simmons 1977 (S 35 and pH 8 whatever is given), 3 Ainslie and McColm
// 1998. The depth is the cast's (depthFromPressure); NaN where |latitude| > 90 (but for method 2).

double soundAbsorption(float S, float T, float P, float latitude, float frequency, float pH,
                       std::int32_t method);

// Viscosity, surface tension and osmotic pressure.

double dynamicViscosity(float S, float T, float P); // N s m^-2
double surfaceTension(float S, float T);            // N m^-1
double osmoticPressure(float S, float T, float P);  // bar

} // namespace nerlo
