// What every routine of the library shares: the equation-of-state selection and the normalisation of
// method numbers (the only writes the library makes), rounding to single precision and polynomial
// evaluation. Internal to the library.
#pragma once

#include "seawater.hpp"

#include <cstddef>
#include <cstdint>

// The kernels of the gradient chain (the EOS-80 state and its T derivative, heat capacity, the lapse
// rates, potential temperature and density): always inlined, so that a loop over them has no call left
// in it and can be vectorised (inlining does not change an operation or its order). GCC's flatten alone
// leaves the gradient out of line where it comes in as a template argument. The polynomials of rho0
// and K below them are left to flatten: inlined early, they keep the lockstep iteration of the
// temperature of maximum density from being vectorised.
#define NERLO_KERNEL_INLINE [[gnu::always_inline]] inline
#define NERLO_KERNEL_LAMBDA __attribute__((always_inline))

namespace nerlo::detail {

// EOS-80 is the only equation of state: before each call into the EOS-80 core a property routine
// stores it into eosMethod if the field holds anything else.
inline void selectEquationOfState() {
    if (methodSettings.eosMethod != fallbackMethods.eosMethod) {
        methodSettings.eosMethod = fallbackMethods.eosMethod;
    }
}

// The method to use for a method number: itself within 1..methodCount, the fallback method otherwise.
constexpr std::int32_t effectiveMethod(std::int32_t method, std::int32_t methodCount) {
    return method <= 0 || method > methodCount ? fallbackMethod : method;
}

// The same, and the caller's variable (the settings field itself, when the dialog calls) corrected to
// the method used.
inline std::int32_t normaliseMethod(std::int32_t& method, std::int32_t methodCount) {
    if (effectiveMethod(method, methodCount) != method) {
        method = fallbackMethod;
    }
    return method;
}

// The value rounded to single precision. It is handed back as a double holding that float, so that the
// arithmetic it takes part in stays in double precision (float * float would be single precision).
constexpr double rounded(double value) {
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

} // namespace nerlo::detail
