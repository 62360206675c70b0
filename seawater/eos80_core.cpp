// The EOS-80 equation of state of sea water (UNESCO 1981; coefficients of UNESCO Technical Papers in
// Marine Science 44, 1983): density at zero sea pressure, the secant bulk modulus, the in-situ density
// and the analytic partial derivatives of all three. The formulas are in kernels/eos80_core.hpp.

#include "kernels/eos80_core.hpp"
#include "routine_support.hpp"
#include "seawater.hpp"

namespace nerlo {

MethodSettings methodSettings;

namespace {

// The density derivatives select the equation of state before the density at zero pressure that they
// take at P != 0; the core routines below them select nothing.
kernel::Eos80State selectedState(float S, float T, float P) {
    detail::selectEquationOfState();
    return kernel::eos80State(S, T, P);
}

} // namespace

void seaDensity(float S, float T, float P, float& rho0, float& rho) {
    kernel::seaDensity(S, T, P, rho0, rho);
}

double secantBulkModulus(float S, float T, float P) {
    return kernel::secantBulkModulus(S, T, P);
}

double bulkModulusDerivativeT(float S, float T, float P) {
    return kernel::bulkModulusDerivativeT(S, T, P);
}

double bulkModulusDerivativeS(float S, float T, float P) {
    return kernel::bulkModulusDerivativeS(S, T, P);
}

double bulkModulusDerivativeP(float S, float T, float P) {
    return kernel::bulkModulusDerivativeP(S, T, P);
}

double densityDerivativeT(float S, float T, float P) {
    if (P == 0.0f) {
        return kernel::zeroPressureDensityDerivativeT(S, T);
    }
    return kernel::densityDerivativeT(selectedState(S, T, P), S, T, P);
}

double densityDerivativeS(float S, float T, float P) {
    if (P == 0.0f) {
        return kernel::zeroPressureDensityDerivativeS(S, T);
    }
    return kernel::densityDerivativeS(selectedState(S, T, P), S, T, P);
}

double densityDerivativeP(float S, float T, float P) {
    return kernel::densityDerivativeP(selectedState(S, T, P), S, T, P);
}

double density(float S, float T, float P, float& rho0) {
    detail::selectEquationOfState();
    float rho = 0;
    kernel::seaDensity(S, T, P, rho0, rho);
    return rho;
}

double bulkModulus(float S, float T, float P) {
    detail::selectEquationOfState();
    return kernel::secantBulkModulus(S, T, P);
}

} // namespace nerlo
