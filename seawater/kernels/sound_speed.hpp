// Speed of sound in sea water by five published formulas, as inline computations (see
// sound_speed.cpp). Internal.
#pragma once

#include "kernels/adiabatic.hpp"
#include "kernels/eos80_core.hpp"
#include "kernels/method_kernels.hpp"

#include <array>
#include <cmath>
#include <cstdint>

namespace nerlo::kernel {

// Pressure in bars, rounded to single precision as the three polynomial methods use it.
inline double pressureInBars(float P) {
    return rounded(detail::barsPerDecibar * static_cast<double>(P));
}

inline double wilsonSoundSpeed(float S, float T, float P) {
    const double t = T;
    const double p = pressureInBars(P);
    const double dS = static_cast<double>(S) - 35.0f;

    const double vt = horner(t, {4.5721f, -0.044532f, -0.0002604f, 7.9851e-6f}) * t;
    const double vp = horner(p, {0.160272f, 1.0268e-5f, 3.5216e-9f, -3.3603e-12f}) * p;
    const double vs = rounded(dS * (1.39799f + 0.00169202f * dS));
    const double vstp = dS * ((7.7711e-7f * t - 0.011244f) * t + (7.7016e-5f - 1.2943e-7f * p) * p +
                              (1.579e-9f * t + 3.158e-8f) * p * t) +
                        (((4.5283e-8f * t + 7.4812e-6f) * t - 0.00018607f) * t +
                         ((1.8563e-9f * t - 2.5294e-7f) * t - 1.9646e-10f * p * t) * p) *
                            p;
    return vt + 1449.14f + vp + vs + vstp;
}

// c² is the reciprocal of the adiabatic pressure derivative of density; 10⁴ turns decibars into pascals.
// The gradient is always the EOS-80 one, whatever lapse-rate method the user chose.
// K, rho0 and rho are evaluated once for the three derivatives and the gradient.
inline double eos80SoundSpeed(float S, float T, float P) {
    const Eos80State state = eos80State(S, T, P);
    const double densityByPressure = rounded(densityDerivativeP(state, S, T, P));
    const double densityByTemperature = densityDerivativeT(state, S, T, P);
    const double lapseRate = rounded(eos80LapseRate(state, densityByTemperature, S, T, P));
    return std::sqrt(detail::pascalsPerDecibar / (densityByTemperature * lapseRate + densityByPressure));
}

inline double chenMilleroSoundSpeed(float S, float T, float P) {
    const double t = T;
    const double p = pressureInBars(P);

    const double c0 = horner(t, {1402.388f, 5.03711f, -0.0580852f, 0.0003342f, -1.478e-6f, 3.1464e-9f});
    const double c1 = horner(t, {0.153563f, 0.00068982f, -8.1788e-6f, 1.3621e-7f, -6.1185e-10f});
    const double c2 = horner(t, {3.126e-5f, -1.7107e-6f, 2.5974e-8f, -2.5335e-10f, 1.0405e-12f});
    const double c3 = horner(t, {-9.7729e-9f, 3.8504e-10f, -2.3643e-12f});
    const double a0 = horner(t, {1.389f, -0.01262f, 7.164e-5f, 2.006e-6f, -3.21e-8f});
    const double a1 = horner(t, {9.4742e-5f, -1.258e-5f, -6.4885e-8f, 1.0507e-8f, -2.0122e-10f});
    const double a2 = horner(t, {-3.9064e-7f, 9.1041e-9f, -1.6002e-10f, 7.988e-12f});
    const double a3 = horner(t, {1.1e-10f, 6.649e-12f, -3.389e-13f});
    const double b0 = horner(t, {-0.01922f, -4.42e-5f});
    const double b1 = horner(t, {7.3637e-5f, 1.7945e-7f});
    const double d0 = 0.001727f;
    const double d1 = -7.9836e-6f;

    const double c = ((c3 * p + c2) * p + c1) * p + c0;
    const double a = ((a3 * p + a2) * p + a1) * p + a0;
    const double b = b0 + b1 * p;
    const double d = d0 + d1 * p;
    const double s = S;
    return c + (a + b * std::sqrt(s) + d * s) * s;
}

// The Li correction for cold, deep water; it depends on T and p only and vanishes at the surface.
inline double chenMilleroLiCorrection(float T, float P) {
    const double t = T;
    const double p = pressureInBars(P);
    const double t2 = t * t;
    return ((0.0029f - 0.000219f * t + 1.4e-5f * t2) +
            ((-4.76e-6f + 3.47e-7f * t - 2.59e-8f * t2) + 2.68e-9f * p) * p) *
           p;
}

inline double chenMilleroLiSoundSpeed(float S, float T, float P) {
    return chenMilleroSoundSpeed(S, T, P) - chenMilleroLiCorrection(T, P);
}

// Del Grosso's NRL II equation (J. Acoust. Soc. Am. 56, 1084, 1974) with the paper's coefficients:
// IPTS-68 temperature and gauge pressure in kg/cm². Its S² coefficient is 1.28955756844e-4.
inline double delGrossoSoundSpeed(float S, float T, float P) {
    const double t = T;
    const double s = S;
    const double p = detail::kilogramsPerSquareCentimetrePerDecibar * static_cast<double>(P);

    const double ct = horner(t, {0.501109398873e1f, -0.550946843172e-1f, 0.221535969240e-3f}) * t;
    const double cs = horner(s, {0.132952290781e1f, 0.128955756844e-3f}) * s;
    const double cp = horner(p, {0.156059257041e0f, 0.244998688441e-4f, -0.883392332513e-8f}) * p;
    const double cstp = -0.127562783426e-1f * t * s + 0.635191613389e-2f * t * p +
                        0.265484716608e-7f * t * t * p * p - 0.159349479045e-5f * t * p * p +
                        0.522116437235e-9f * t * p * p * p - 0.438031096213e-6f * t * t * t * p -
                        0.161674495909e-8f * s * s * p * p + 0.968403156410e-4f * t * t * s +
                        0.485639620015e-5f * t * s * s * p - 0.340597039004e-3f * t * s * p;
    return 1402.392f + ct + cs + cp + cstp;
}

// Sound-speed methods: 1 Wilson, 2 EOS-80, 3 Chen-Millero, 4 Chen-Millero-Li (the settings dialog's
// four), 5 Del Grosso.
inline constexpr std::array<double (*)(float, float, float), 5> soundSpeedKernels = {
    wilsonSoundSpeed, eos80SoundSpeed, chenMilleroSoundSpeed, chenMilleroLiSoundSpeed, delGrossoSoundSpeed};
inline constexpr std::int32_t soundSpeedMethodCount = methodCount(soundSpeedKernels);

// method: 1 Wilson, 3 Chen-Millero, 4 Chen-Millero-Li, 5 Del Grosso, otherwise EOS-80.
inline double soundSpeed(float S, float T, float P, std::int32_t method) {
    return withMethodKernel<soundSpeedKernels>(method,
                                               [&](auto kernel) { return decltype(kernel)::value(S, T, P); });
}

} // namespace nerlo::kernel
