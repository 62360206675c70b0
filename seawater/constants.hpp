// The library's named constants and the coefficient arrays of EOS-80 (UNESCO 1981; the tables of
// UNESCO Technical Papers in Marine Science 44, 1983), each written once. Internal to the library.
//
// Every constant is the float nearest its published decimal. Polynomial coefficients are in ascending
// powers of T; the coefficients of derivative polynomials are the floats of the exact products (power
// times coefficient).
#pragma once

namespace nerlo::detail {

// Decibars to bars (p = 0.1 P); bars to decibars where a formula divides by 10 instead.
inline constexpr float barsPerDecibar = 0.1f;
inline constexpr float decibarsPerBar = 10.0f;
// Decibars to kilograms-force per square centimetre (1 kgf/cm² = 98066.5 Pa), as Del Grosso's pressure.
inline constexpr float kilogramsPerSquareCentimetrePerDecibar = 0.1019716f;
// Thermodynamic combinations of the per-decibar density derivatives with SI quantities.
inline constexpr float pascalsPerDecibar = 10000.0f;
// Absolute temperature T + 273.15.
inline constexpr float celsiusToKelvin = 273.15f;

// One-atmosphere density rho0(S, T) = 1000 + w(T) + b(T) S + c(T) S^1.5 + d S^2.
// w is the pure-water density less 1000, its constant term held as -0.157406.
inline constexpr float pureWaterExcess[] = {-0.157406f,   6.793952e-2f,  -9.095290e-3f,
                                            1.001685e-4f, -1.120083e-6f, 6.536332e-9f};
inline constexpr float salinityTerm[] = {8.24493e-1f, -4.0899e-3f, 7.6438e-5f, -8.2467e-7f, 5.3875e-9f};
inline constexpr float salinity15Term[] = {-5.72466e-3f, 1.0227e-4f, -1.6546e-6f};
inline constexpr float salinity2Term = 4.8314e-4f;

// Their derivatives: w'(T), b'(T), c'(T); and 1.5 c(T), 2 d for the derivative in S.
inline constexpr float pureWaterExcessT[] = {6.793952e-2f, -1.819058e-2f, 3.005055e-4f, -4.480332e-6f,
                                             3.268166e-8f};
inline constexpr float salinityTermT[] = {-4.0899e-3f, 1.52876e-4f, -2.47401e-6f, 2.155e-8f};
inline constexpr float salinity15TermT[] = {1.0227e-4f, -3.3092e-6f};
inline constexpr float salinity15TermS[] = {-8.58699e-3f, 1.53405e-4f, -2.4819e-6f};
inline constexpr float salinity2TermS = 9.6628e-4f;

// Secant bulk modulus K = K0 + A p + B p^2 with K0 = Kw + f S + g S^1.5, A = Aw + i S + j S^1.5,
// B = Bw + m S; p in bars.
inline constexpr float pureWaterModulus[] = {19652.21f, 148.4206f, -2.327105f, 1.360477e-2f, -5.155288e-5f};
inline constexpr float modulusSalinity[] = {54.6746f, -0.603459f, 1.09987e-2f, -6.1670e-5f};
inline constexpr float modulusSalinity15[] = {7.944e-2f, 1.6483e-2f, -5.3009e-4f};
inline constexpr float pureWaterA[] = {3.239908f, 1.43713e-3f, 1.16092e-4f, -5.77905e-7f};
inline constexpr float salinityA[] = {2.2838e-3f, -1.0981e-5f, -1.6078e-6f};
inline constexpr float salinity15A = 1.91075e-4f;
inline constexpr float pureWaterB[] = {8.50935e-5f, -6.12293e-6f, 5.2787e-8f};
inline constexpr float salinityB[] = {-9.9348e-7f, 2.0816e-8f, 9.1697e-10f};

// Derivatives in T. The T^3 coefficient of Kw' is the EOS-80 tables' -0.0002062115, not 4 * -5.155288e-5.
inline constexpr float pureWaterModulusT[] = {148.4206f, -4.65421f, 4.081431e-2f, -2.062115e-4f};
inline constexpr float modulusSalinityT[] = {-0.603459f, 2.19974e-2f, -1.8501e-4f};
inline constexpr float modulusSalinity15T[] = {1.6483e-2f, -1.06018e-3f};
inline constexpr float pureWaterAT[] = {1.43713e-3f, 2.32184e-4f, -1.733715e-6f};
inline constexpr float salinityAT[] = {-1.0981e-5f, -3.2156e-6f};
inline constexpr float pureWaterBT[] = {-6.12293e-6f, 1.05574e-7f};
inline constexpr float salinityBT[] = {2.0816e-8f, 1.83394e-9f};

// Derivatives in S of the S^1.5 terms: 1.5 g(T) and 1.5 j.
inline constexpr float modulusSalinity15S[] = {0.11916f, 2.47245e-2f, -7.95135e-4f};
inline constexpr float salinity15AS = 2.866125e-4f;

} // namespace nerlo::detail
