// Helpers shared by the property routines: the equation-of-state selection, the normalisation of
// method numbers, the in-situ density as the families use it, rounding to single precision and polynomial
// evaluation. Internal to the library.
#pragma once

#include "seawater.hpp"

#include <cstddef>
#include <cstdint>

namespace nerlo::detail {

// EOS-80 is the only equation of state: before each call into the EOS-80 core a property routine
// stores 1 into eosMethod if it holds anything else.
inline void selectEquationOfState() {
    if (methodSettings.eosMethod != 1) {
        methodSettings.eosMethod = 1;
    }
}

// A method number outside 1..methodCount falls back to method 2, and the caller's variable (the
// settings field itself, when the dialog calls) is corrected to 2. Returns the method to use.
inline std::int32_t normaliseMethod(std::int32_t& method, std::int32_t methodCount) {
    if (method <= 0 || method > methodCount) {
        method = 2;
    }
    return method;
}

// The value rounded to single precision. It is handed back as a double holding that float, so that the
// arithmetic it takes part in stays in double precision (float * float would be single precision).
inline double rounded(double value) {
    return static_cast<float>(value);
}

// The polynomial with the given coefficients (ascending powers of x) in Horner form, in double
// precision: ((c[n] x + c[n-1]) x + ...) x + c[0].
template <std::size_t N> constexpr double horner(double x, const float (&coefficients)[N]) {
    static_assert(N > 0);
    double value = coefficients[N - 1];
    for (std::size_t k = N - 1; k-- > 0;) {
        value = value * x + coefficients[k];
    }
    return value;
}

// The in-situ density and its T and S derivatives, each after the equation-of-state selection: the
// forms in which the property families call the EOS-80 core.
inline double inSituDensity(float S, float T, float P) {
    selectEquationOfState();
    float zeroPressure = 0;
    float rho = 0;
    seaDensity(S, T, P, zeroPressure, rho);
    return rho;
}

inline double temperatureDerivative(float S, float T, float P) {
    selectEquationOfState();
    return densityDerivativeT(S, T, P);
}

inline double salinityDerivative(float S, float T, float P) {
    selectEquationOfState();
    return densityDerivativeS(S, T, P);
}

// Decibars to bars, the single-precision constant 0.1.
inline constexpr float barsPerDecibar = 0.1f;

} // namespace nerlo::detail
