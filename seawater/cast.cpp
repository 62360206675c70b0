// The quantities along a cast (see cast.hpp): every difference and sum from the levels' double-precision
// values, one rounding at the end.
#include "cast.hpp"

#include "array_loop.hpp"
#include "kernels/adiabatic.hpp"
#include "kernels/cast_profile.hpp"
#include "kernels/depth.hpp"
#include "kernels/sound_speed.hpp"
#include "routine_support.hpp"

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace nerlo::cast {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The message names the span and gives both lengths. The public column functions make these checks
// before their first write, so a mismatch throws with the outputs untouched.
void requireLength(std::size_t length, const char* name, std::size_t expected) {
    if (length != expected) {
        throw std::invalid_argument(std::string("nerlo::cast: ") + name + " has " + std::to_string(length) +
                                    " elements, the cast " + std::to_string(expected));
    }
}

// Column S sets the number of levels, and T and P have to match it. The loops index all three
// columns by that count without further checks.
std::size_t levelsOf(const arrays::Columns& cast) {
    requireLength(cast.T.size(), "column T", cast.S.size());
    requireLength(cast.P.size(), "column P", cast.S.size());
    return cast.S.size();
}

// Accepts one latitude for the whole cast or one per level. An empty span passes only for an empty
// cast, so wherever there is a level there is also a latitude[0].
void requireLatitudes(std::span<const float> latitude, std::size_t levels) {
    if (latitude.size() != 1) {
        requireLength(latitude.size(), "latitude", levels);
    }
}

float latitudeAt(std::span<const float> latitude, std::size_t level) {
    return latitude.size() == 1 ? latitude[0] : latitude[level];
}

std::int32_t lapseRateMethodOf(const MethodSettings& methods) {
    return detail::effectiveMethod(methods.lapseRateMethod, kernel::lapseRateMethodCount);
}

// The potential density at Pref in double: the library's potential temperature, unrounded, then EOS-80.
double potentialDensityAt(const SeaState& x, float Pref, std::int32_t lapseRateMethod) {
    const double theta = kernel::potentialTemperature(x.S, x.T, x.P, Pref, lapseRateMethod);
    return kernel::unroundedDensity(x.S, theta, Pref);
}

// Gravity is taken at the depth that belongs to P, with the same squared sine going into both
// formulas.
double gravityAt(float P, float latitude) {
    const double sineSquared = kernel::sineOfLatitudeSquared(latitude);
    return kernel::gravityAtDepth(sineSquared, kernel::depthFromPressureWithSine(P, sineSquared));
}

} // namespace

// N² from the densities both levels would have if moved adiabatically to their mid pressure, which
// keeps the effect of compression out of the difference. For example, densities 1026.0 above and
// 1026.1 below, gravity 9.8 and a depth step of 99 give 9.8 * 0.1 / (99 * 1026.05), about 9.65e-6.
// Denser water below gives a positive result, lighter water below a negative one.
double bruntVaisalaFrequencySquared(const SeaState& upper, float upperLatitude, const SeaState& lower,
                                    float lowerLatitude, const MethodSettings& methods, float& midPressure) {
    // The sum is formed in double and rounded once. The rounded value is both what the caller
    // receives and the reference pressure of the two densities.
    const float mid = static_cast<float>((static_cast<double>(upper.P) + lower.P) / 2.0f);
    midPressure = mid;
    // Written as a negated comparison so that a NaN pressure is turned away too. Equal pressures
    // would otherwise give a depth step of zero at equal latitudes. midPressure is already set by
    // then, so the caller gets it even when the result is NaN.
    if (!(lower.P > upper.P)) {
        return notANumber;
    }
    const std::int32_t method = lapseRateMethodOf(methods);
    const double upperDensity = potentialDensityAt(upper, mid, method);
    const double lowerDensity = potentialDensityAt(lower, mid, method);
    const double meanDensity = (upperDensity + lowerDensity) / 2.0f;
    const double meanGravity = (gravityAt(upper.P, upperLatitude) + gravityAt(lower.P, lowerLatitude)) / 2.0f;
    const double depthStep =
        kernel::depthFromPressure(lower.P, lowerLatitude) - kernel::depthFromPressure(upper.P, upperLatitude);
    return -meanGravity * (upperDensity - lowerDensity) / (depthStep * meanDensity);
}

namespace {

// The pairs' loops, the gradient chosen outside them: each level's depth and gravity come in computed
// once (the scalar routine takes them twice, once for each pair the level is in, with the same
// operations). The upper levels' potential densities are found in one loop and the lower levels' in a
// second, which then gives N²: each loop has one potential temperature's code in it, not two, and so
// half as much code to go through each time round (it did not fit the processor's instruction cache).
template <double (*gradient)(float, float, float)>
[[gnu::always_inline]] inline void fillPairs(const arrays::Columns& cast, const double* depth,
                                             const double* gravity, double* upperDensity, std::span<float> n2,
                                             std::span<float> midPressure) {
    // P has one element more than n2, which keeps the i + 1 reads below inside the columns.
    const float* S = cast.S.data();
    const float* T = cast.T.data();
    const float* P = cast.P.data();
    float* mid = midPressure.data();
    const std::size_t pairs = n2.size();
    for (std::size_t i = 0; i < pairs; ++i) {
        mid[i] = static_cast<float>((static_cast<double>(P[i]) + P[i + 1]) / 2.0f);
        upperDensity[i] = kernel::unroundedDensity(
            S[i], kernel::potentialTemperature<gradient>(S[i], T[i], P[i], mid[i]), mid[i]);
    }
    // Needs the first loop to have finished, since it reads back both mid[i] and upperDensity[i].
    for (std::size_t i = 0; i < pairs; ++i) {
        const double lowerDensity = kernel::unroundedDensity(
            S[i + 1], kernel::potentialTemperature<gradient>(S[i + 1], T[i + 1], P[i + 1], mid[i]), mid[i]);
        const double meanDensity = (upperDensity[i] + lowerDensity) / 2.0f;
        const double meanGravity = (gravity[i] + gravity[i + 1]) / 2.0f;
        const double depthStep = depth[i + 1] - depth[i];
        const double value = -meanGravity * (upperDensity[i] - lowerDensity) / (depthStep * meanDensity);
        // The value is computed for every pair and then selected, so a zero depth step does no
        // harm: its quotient is discarded. Only the pair concerned becomes NaN, and its neighbours
        // keep their results.
        n2[i] = static_cast<float>(P[i + 1] > P[i] ? value : notANumber);
    }
}

NERLO_ARRAY_LOOP void fillLevels(const arrays::Columns& cast, std::span<const float> latitude, double* depth,
                                 double* gravity) {
    const float* P = cast.P.data();
    const std::size_t levels = cast.P.size();
    // Reads latitude[0] unconditionally, so the span must not be empty. The caller ensures this by
    // returning early for casts without a pair.
    const double castSineSquared = kernel::sineOfLatitudeSquared(latitude[0]); // of one latitude for all
    for (std::size_t i = 0; i < levels; ++i) {
        const double sineSquared =
            latitude.size() == 1 ? castSineSquared : kernel::sineOfLatitudeSquared(latitude[i]);
        depth[i] = kernel::depthFromPressureWithSine(P[i], sineSquared);
        gravity[i] = kernel::gravityAtDepth(sineSquared, depth[i]);
    }
}

NERLO_ARRAY_LOOP void fillBruntVaisala(const arrays::Columns& cast, const double* depth,
                                       const double* gravity, double* upperDensity,
                                       const MethodSettings& methods, std::span<float> n2,
                                       std::span<float> midPressure) {
    // The type of chosen carries the gradient function as a compile-time constant, which is what
    // lets it serve as a template argument of fillPairs.
    kernel::withMethodKernel<kernel::lapseRateKernels>(methods.lapseRateMethod, [&](auto chosen) {
        fillPairs<decltype(chosen)::value>(cast, depth, gravity, upperDensity, n2, midPressure);
    });
}

} // namespace

void bruntVaisalaFrequencySquared(const arrays::Columns& cast, std::span<const float> latitude,
                                  const MethodSettings& methods, std::span<float> n2,
                                  std::span<float> midPressure) {
    const std::size_t levels = levelsOf(cast);
    requireLatitudes(latitude, levels);
    // The test for zero keeps the unsigned subtraction from wrapping round on an empty cast.
    const std::size_t pairs = levels == 0 ? 0 : levels - 1;
    requireLength(n2.size(), "n2", pairs);
    requireLength(midPressure.size(), "midPressure", pairs);
    if (pairs == 0) {
        return;
    }
    // One allocation holds three arrays in a row. For 5 levels, depth takes elements 0 to 4,
    // gravity 5 to 9 and the four pairs' upper densities 10 to 13.
    std::vector<double> work(3 * levels); // each level's depth and gravity, each pair's upper density
    double* depth = work.data();
    double* gravity = depth + levels;
    fillLevels(cast, latitude, depth, gravity);
    fillBruntVaisala(cast, depth, gravity, gravity + levels, methods, n2, midPressure);
}

// Integrates the specific volume anomaly over pressure by the trapezoidal rule, then subtracts the
// integral at the reference pressure, or nothing if none is given. Leaving out the pascal factor,
// anomalies 4 and 2 at pressures 10 and 30 give integrals 40 and 40 + 3 * 20 = 100. A reference of
// 20 has the interpolated anomaly 3 and the origin 40 + 3.5 * 10 = 75, so the results are -35 and
// 25.
void geopotentialAnomaly(const arrays::Columns& cast, std::optional<float> referencePressure,
                         std::span<float> out) {
    const std::size_t levels = levelsOf(cast);
    requireLength(out.size(), "out", levels);
    if (levels == 0) {
        return;
    }
    const double pascalsPerDecibar = detail::pascalsPerDecibar;
    std::vector<double> anomaly(levels);
    std::vector<double> integral(levels);
    double sum = 0;
    for (std::size_t i = 0; i < levels; ++i) {
        anomaly[i] = kernel::unroundedSpecificVolumeAnomaly(cast.S[i], cast.T[i], cast.P[i]);
        // Above the first level the anomaly is taken as constant up to zero pressure.
        if (i == 0) {
            sum = anomaly[0] * cast.P[0] * pascalsPerDecibar;
        } else {
            // A pressure that does not increase makes sum NaN, and since each later sum builds on
            // it, all deeper levels are NaN as well.
            const double step = static_cast<double>(cast.P[i]) - cast.P[i - 1];
            sum =
                step > 0 ? sum + (anomaly[i - 1] + anomaly[i]) / 2.0f * step * pascalsPerDecibar : notANumber;
        }
        integral[i] = sum;
    }
    double origin = 0;
    if (referencePressure) {
        const double pref = *referencePressure;
        // Stays NaN if the reference is negative, NaN or deeper than the cast reaches, which makes
        // every output NaN.
        origin = notANumber;
        if (pref >= 0 && pref <= cast.P[0]) {
            origin = anomaly[0] * pref * pascalsPerDecibar;
        }
        // Finds the first interval whose lower end reaches pref. The condition on cast.P[0] skips
        // the search when the branch above has already dealt with the reference.
        for (std::size_t i = 1; i < levels && pref > cast.P[0]; ++i) {
            const double upper = cast.P[i - 1];
            const double lower = cast.P[i];
            if (pref <= lower) {
                const double fraction = (pref - upper) / (lower - upper);
                const double anomalyThere = anomaly[i - 1] + (anomaly[i] - anomaly[i - 1]) * fraction;
                // If the pressures fail to increase somewhere above this interval, integral[i - 1]
                // is NaN and so is the whole result.
                origin = integral[i - 1] +
                         (anomaly[i - 1] + anomalyThere) / 2.0f * (pref - upper) * pascalsPerDecibar;
                break;
            }
        }
    }
    for (std::size_t i = 0; i < levels; ++i) {
        out[i] = static_cast<float>(integral[i] - origin);
    }
}

// Depth travelled from the first level divided by the travel time, which is the trapezoidal
// integral of slowness over depth. Speeds of 1500 and 1480 at levels 100 apart give a time of
// about 0.067117 and a mean of about 1489.93, slightly below the arithmetic mean of 1490.
void meanSoundSpeed(const arrays::Columns& cast, std::span<const float> latitude,
                    const MethodSettings& methods, std::span<float> out) {
    const std::size_t levels = levelsOf(cast);
    requireLatitudes(latitude, levels);
    requireLength(out.size(), "out", levels);
    const std::int32_t method =
        detail::effectiveMethod(methods.soundSpeedMethod, kernel::soundSpeedMethodCount);
    double firstDepth = 0;
    double previousDepth = 0;
    double previousSlowness = 0;
    double travelTime = 0;
    for (std::size_t i = 0; i < levels; ++i) {
        const double depth = kernel::depthFromPressure(cast.P[i], latitudeAt(latitude, i));
        const double speed = kernel::soundSpeed(cast.S[i], cast.T[i], cast.P[i], method);
        const double slowness = 1.0f / speed;
        // No distance has been covered at the first level, so the quotient would be 0 / 0. The
        // level's own sound speed stands there instead.
        if (i == 0) {
            firstDepth = depth;
            out[0] = static_cast<float>(speed);
        } else {
            // Once a pressure fails to increase, travelTime is NaN and remains so for every deeper
            // level, unlike N², where only the one pair is lost.
            const bool deeper = cast.P[i] > cast.P[i - 1];
            travelTime = deeper ? travelTime + (previousSlowness + slowness) / 2.0f * (depth - previousDepth)
                                : notANumber;
            out[i] = static_cast<float>((depth - firstDepth) / travelTime);
        }
        previousDepth = depth;
        previousSlowness = slowness;
    }
}

} // namespace nerlo::cast
