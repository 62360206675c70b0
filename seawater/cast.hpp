// The quantities along a CTD cast: the Brunt-Vaisala frequency squared between neighbouring levels, the
// geopotential anomaly from the sea surface or relative to a reference pressure, and the mean sound speed
// from the first level down.
//
// A cast is given as columns of its levels in increasing pressure (S on the practical scale, T in IPTS-68
// °C, P in decibars, each column of the same length). Every level's density, specific volume anomaly,
// depth and sound speed is kept in double precision (EOS-80 with no intermediate rounded) and only the
// results are rounded to single precision: a float density's spacing, 1.2e-4 kg m^-3, is as large as a
// weak abyssal step. Where a pressure does not exceed the one above it, the pair's N^2 is NaN and the
// integrals (geopotential anomaly, mean sound speed) are NaN from that level down; a NaN input does the
// same. latitude holds a value per level or one for the whole cast, in degrees (NaN beyond +-90).
//
// The method choice is the caller's own, as for the array routines: an unknown method is computed with
// the library's fallback, nothing is written back, and no global state is read or written.
#pragma once

#include "seawater.hpp"
#include "seawater_arrays.hpp"

#include <optional>
#include <span>

namespace nerlo::cast {

// N^2 = -g (rho_upper - rho_lower) / ((z_lower - z_upper) rho_mean), s^-2, between the levels upper and
// lower, both brought adiabatically (potentialTemperature with methods.lapseRateMethod) to their mean
// pressure, which midPressure receives (rounded), and their potential densities differenced there; g is
// the mean of the two levels' gravity (UNESCO 1983's surface gravity of the latitude, taken to each
// level's depth as python-seawater's bfrq does) and z the depth of each level.
double bruntVaisalaFrequencySquared(const SeaState& upper, float upperLatitude, const SeaState& lower,
                                    float lowerLatitude, const MethodSettings& methods, float& midPressure);

// The same between every pair of neighbouring levels: n2 and midPressure have one element fewer than
// the cast (none for a cast of one level).
void bruntVaisalaFrequencySquared(const arrays::Columns& cast, std::span<const float> latitude,
                                  const MethodSettings& methods, std::span<float> n2,
                                  std::span<float> midPressure);

// The geopotential anomaly at every level, m^2 s^-2 (J/kg): the specific volume anomaly
// delta = 1/rho(S, T, P) - 1/rho(35, 0, P) integrated over pressure from the sea surface by the
// trapezoidal rule, the first level's delta taken as constant above it (as python-seawater's gpan).
// With a reference pressure, the integral from it instead (delta linear in pressure between the levels
// that hold it; above the first level, constant): the dynamic height relative to that pressure, with the
// sign of the anomaly (GSW's geo_strf_dyn_height is its negative). NaN at every level when the
// reference pressure is negative or below the last level.
void geopotentialAnomaly(const arrays::Columns& cast, std::optional<float> referencePressure,
                         std::span<float> out);

// The mean sound speed from the first level to every level, m/s: the depth between them over the
// travel time, the trapezoidal rule over 1/c in depth (hydrographers' average sound velocity); at the
// first level, its own sound speed. Sound speed by methods.soundSpeedMethod; depth from the latitude.
void meanSoundSpeed(const arrays::Columns& cast, std::span<const float> latitude,
                    const MethodSettings& methods, std::span<float> out);

} // namespace nerlo::cast
