// The adiabatic temperature gradient (Bryden 1973, or the EOS-80 thermodynamic formula), potential
// temperature and the adiabatic compressibility, as inline computations (see adiabatic.cpp). Internal.
#pragma once

#include "kernels/eos80_core.hpp"
#include "kernels/heat_capacity.hpp"
#include "kernels/method_kernels.hpp"

#include <array>
#include <cstdint>

namespace nerlo::kernel {

// Bryden's gradient a(T) + b(T) dS + (c(T) + d(T) dS) P + e(T) P^2, dS = S - 35, P in decibars.
inline constexpr float brydenStandardSalinity = 35.0f;
inline constexpr float brydenA[] = {3.5803e-5f, 8.5258e-6f, -6.836e-8f, 6.6228e-10f};
inline constexpr float brydenB[] = {1.8932e-6f, -4.2393e-8f};
inline constexpr float brydenC[] = {1.8741e-8f, -6.7795e-10f, 8.733e-12f, -5.4481e-14f};
inline constexpr float brydenD[] = {-1.1351e-10f, 2.7759e-12f};
inline constexpr float brydenE[] = {-4.6206e-13f, 1.8676e-14f, -2.1687e-16f};

// Runge-Kutta-Gill weights: 1 - 1/sqrt(2), 2 - sqrt(2), 3/sqrt(2) - 2, 1 + 1/sqrt(2), 2 + sqrt(2),
// 2 + 3/sqrt(2).
inline constexpr float gillStep2 = 0.29289323f;
inline constexpr float gillCarry2 = 0.58578646f;
inline constexpr float gillCarry2Previous = 0.121320345f;
inline constexpr float gillStep3 = 1.7071068f;
inline constexpr float gillCarry3 = 3.4142137f;
inline constexpr float gillCarry3Previous = 4.1213202f;

NERLO_KERNEL_INLINE double brydenLapseRate(float S, float T, float P) {
    const double t = T;
    const double pressure = P;
    const double salinityExcess = rounded(S - static_cast<double>(brydenStandardSalinity));
    const double pressurePart =
        (horner(t, brydenE) * pressure + (horner(t, brydenD) * salinityExcess + horner(t, brydenC))) *
        pressure;
    return horner(t, brydenA) + horner(t, brydenB) * salinityExcess + pressurePart;
}

// Gamma = -(T + 273.15) (d rho / dT) 10^4 / (cp rho^2), given the EOS-80 pieces and d rho / dT at the
// state; 10^4 turns K/Pa into °C per decibar.
NERLO_KERNEL_INLINE double eos80LapseRate(const Eos80State& state, double densityT, float S, float T,
                                          float P) {
    const double absoluteTemperature = rounded(T + static_cast<double>(detail::celsiusToKelvin));
    const double numerator = rounded(densityT * absoluteTemperature * detail::pascalsPerDecibar);
    const double densitySquared = rounded(static_cast<double>(state.rho) * state.rho);
    return -numerator / (heatCapacityP(S, T, P) * densitySquared);
}

NERLO_KERNEL_INLINE double eos80LapseRate(float S, float T, float P) {
    const Eos80State state = eos80State(S, T, P);
    return eos80LapseRate(state, densityDerivativeT(state, S, T, P), S, T, P);
}

// The settings dialog's lapse-rate methods: 1 Bryden, 2 EOS-80.
inline constexpr std::array<double (*)(float, float, float), 2> lapseRateKernels = {brydenLapseRate,
                                                                                    eos80LapseRate};
inline constexpr std::int32_t lapseRateMethodCount = methodCount(lapseRateKernels);

// method: 1 Bryden, otherwise EOS-80.
inline double adiabaticLapseRate(float S, float T, float P, std::int32_t method) {
    return withMethodKernel<lapseRateKernels>(method,
                                              [&](auto kernel) { return decltype(kernel)::value(S, T, P); });
}

// One Runge-Kutta-Gill step over the whole interval from P to Pref, four evaluations of the gradient (a
// kernel of lapseRateKernels).
template <double (*gradient)(float, float, float)>
NERLO_KERNEL_INLINE double potentialTemperature(float S, float T, float P, float Pref) {
    const auto lapseRate = [&](double temperature, double pressure) NERLO_KERNEL_LAMBDA {
        return gradient(S, static_cast<float>(temperature), static_cast<float>(pressure));
    };
    const double interval = rounded(static_cast<double>(Pref) - P);
    const double q1 = rounded(interval * lapseRate(T, P));
    const double t1 = rounded(T + 0.5f * q1);
    const double halfInterval = rounded(0.5f * interval);
    const double p1 = rounded(P + halfInterval);
    const double x2 = interval * lapseRate(t1, p1);
    const double t2 = rounded(t1 + gillStep2 * (x2 - q1));
    const double q2 = rounded(gillCarry2 * x2 + gillCarry2Previous * q1);
    const double x3 = interval * lapseRate(t2, p1);
    const double t3 = rounded(t2 + gillStep3 * (x3 - q2));
    const double q3 = rounded(gillCarry3 * x3 - gillCarry3Previous * q2);
    const double p2 = rounded(p1 + halfInterval);
    const double x4 = interval * lapseRate(t3, p2);
    return t3 + (x4 - 2.0f * q3) / 6.0f;
}

// method: 1 Bryden, otherwise EOS-80.
inline double potentialTemperature(float S, float T, float P, float Pref, std::int32_t method) {
    return withMethodKernel<lapseRateKernels>(
        method, [&](auto kernel) { return potentialTemperature<decltype(kernel)::value>(S, T, P, Pref); });
}

// kappa_S = (d rho / dP) / rho + ((d rho / dT) / rho) Gamma, always with the EOS-80 gradient.
inline double adiabaticCompressibility(float S, float T, float P) {
    const Eos80State state = eos80State(S, T, P);
    const double rho = state.rho;
    const double densityP = rounded(densityDerivativeP(state, S, T, P));
    const double isothermalPart = rounded(densityP / rho);
    const double exactDensityT = densityDerivativeT(state, S, T, P);
    const double lapseRate = rounded(eos80LapseRate(state, exactDensityT, S, T, P));
    const double densityT = rounded(exactDensityT);
    return densityT / rho * lapseRate + isothermalPart;
}

} // namespace nerlo::kernel
