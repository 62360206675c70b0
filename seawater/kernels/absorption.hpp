// Sound absorption in sea water, dB/km, by three published formulas, as inline computations (see
// absorption.cpp). Each is the sum of the relaxations of boric acid and magnesium sulphate and the
// viscous absorption of pure water, at a frequency f in kHz. Internal.
#pragma once

#include "kernels/depth.hpp"

#include <array>
#include <cmath>
#include <cstdint>

namespace nerlo::kernel {

// A relaxation of frequency fr (kHz): its share of f² at frequency f.
inline double relaxation(double fr, double f2) {
    return fr * f2 / (fr * fr + f2);
}

// Francois and Garrison, J. Acoust. Soc. Am. 72, 896 and 1879 (1982): D the depth in metres. The
// boric-acid coefficient is 8.86 (a widely copied transcription prints 8.68).
inline double francoisGarrisonAbsorption(float S, float T, double D, float frequency, float pH) {
    const double t = T, s = S, f2 = static_cast<double>(frequency) * frequency;
    const double kelvin = t + 273.0f;
    const double c = 1412.0f + 3.21f * t + 1.19f * s + 0.0167f * D;
    const double boricA = 8.86f / c * std::pow(10.0, 0.78f * static_cast<double>(pH) - 5.0f);
    const double boricF = 2.8f * std::sqrt(s / 35.0f) * std::pow(10.0, 4.0f - 1245.0f / kelvin);
    const double sulphateA = 21.44f * s / c * (1.0f + 0.025f * t);
    const double sulphateP = 1.0f + (-1.37e-4f + 6.2e-9f * D) * D;
    const double sulphateF = 8.17f * std::pow(10.0, 8.0f - 1990.0f / kelvin) / (1.0f + 0.0018f * (s - 35.0f));
    const double waterA = t <= 20.0f ? horner(t, {4.937e-4f, -2.59e-5f, 9.11e-7f, -1.50e-8f})
                                     : horner(t, {3.964e-4f, -1.146e-5f, 1.45e-7f, -6.5e-10f});
    const double waterP = 1.0f + (-3.83e-5f + 4.9e-10f * D) * D;
    return boricA * relaxation(boricF, f2) + sulphateA * sulphateP * relaxation(sulphateF, f2) +
           waterA * waterP * f2;
}

// Fisher and Simmons, J. Acoust. Soc. Am. 62, 558 (1977), for S 35 and pH 8: its coefficients give
// nepers per metre at a frequency in hertz, and its pressure is in atmospheres counted from vacuum,
// taken as 1 + P/10 with P in dbar (as the paper's table gives the pressure at a depth).
inline double fisherSimmonsAbsorption(float T, float P, float frequency) {
    const double t = T, hertz = 1000.0f * static_cast<double>(frequency), f2 = hertz * hertz;
    const double kelvin = t + 273.1f;
    const double atmospheres = 1.0f + 0.1f * static_cast<double>(P);
    const double boricA = horner(t, {1.03e-8f, 2.36e-10f, -5.22e-12f});
    const double boricF = 1.32e3f * kelvin * std::exp(-1700.0f / kelvin);
    const double sulphateA = 5.62e-8f + 7.52e-10f * t;
    const double sulphateP = 1.0f + (-10.3e-4f + 3.7e-7f * atmospheres) * atmospheres;
    const double sulphateF = 1.55e7f * kelvin * std::exp(-3052.0f / kelvin);
    const double waterA = horner(t, {55.9f, -2.37f, 4.77e-2f, -3.48e-4f}) * 1e-15f;
    const double waterP = 1.0f + (-3.84e-4f + 7.57e-8f * atmospheres) * atmospheres;
    const double nepersPerMetre = boricA * relaxation(boricF, f2) +
                                  sulphateA * sulphateP * relaxation(sulphateF, f2) + waterA * waterP * f2;
    return nepersPerMetre * 8685.889638f; // 20 / ln 10 dB per neper, 1000 m per km
}

// Ainslie and McColm, J. Acoust. Soc. Am. 103, 1671 (1998): D the depth in metres (the formula's z in
// km).
inline double ainslieMcColmAbsorption(float S, float T, double D, float frequency, float pH) {
    const double t = T, s = S, f2 = static_cast<double>(frequency) * frequency, z = D / 1000.0f;
    const double boricF = 0.78f * std::sqrt(s / 35.0f) * std::exp(t / 26.0f);
    const double sulphateF = 42.0f * std::exp(t / 17.0f);
    return 0.106f * relaxation(boricF, f2) * std::exp((static_cast<double>(pH) - 8.0f) / 0.56f) +
           0.52f * (1.0f + t / 43.0f) * (s / 35.0f) * relaxation(sulphateF, f2) * std::exp(-z / 6.0f) +
           0.00049f * f2 * std::exp(-(t / 27.0f + z / 17.0f));
}

// Methods: 1 Francois-Garrison, 2 Fisher-Simmons, 3 Ainslie-McColm; the depth from the pressure and
// the latitude as the cast's depth (UNESCO 1983).
inline double soundAbsorption(float S, float T, float P, float latitude, float frequency, float pH,
                              std::int32_t method) {
    switch (method) {
    case 2:
        return fisherSimmonsAbsorption(T, P, frequency);
    case 3:
        return ainslieMcColmAbsorption(S, T, depthFromPressure(P, latitude), frequency, pH);
    default:
        return francoisGarrisonAbsorption(S, T, depthFromPressure(P, latitude), frequency, pH);
    }
}

} // namespace nerlo::kernel
