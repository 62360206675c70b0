// The library against python-seawater, an independent double-precision implementation of the same
// UNESCO 1983 formulas: the largest difference in float ulps for each quantity, over a grid of states,
// depths and three casts. The reference values are in python_seawater_reference.inc, which
// python_seawater_reference.py computes (python-seawater's formulas stated again) and the test
// python_seawater_reference checks. Bryden's gradient and Chen and Millero's sound speed are
// python-seawater's; the bounds are the differences found, rounded up.
#include "cast.hpp"
#include "seawater.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <span>
#include <vector>

namespace nerlo {
namespace {

struct ReferenceState {
    float S, T, P, R;
    double ratio, salinity, sigma0, sigma4;
};

struct ReferenceDepth {
    float P, latitude, z;
    double depth, pressure;
};

struct ReferenceLevel {
    float S, T, P;
    double n2, midPressure, geopotentialAnomaly, relativeAnomaly, meanSoundSpeed;
};

struct ReferenceCast {
    float latitude;
    float referencePressure;
    std::vector<ReferenceLevel> levels;
};

#include "python_seawater_reference.inc"

const ReferenceState states[] = {NERLO_PYTHON_SEAWATER_STATES};
const ReferenceDepth depths[] = {NERLO_PYTHON_SEAWATER_DEPTHS};
const ReferenceCast casts[] = {
    {NERLO_PYTHON_SEAWATER_CAST_0}, {NERLO_PYTHON_SEAWATER_CAST_1}, {NERLO_PYTHON_SEAWATER_CAST_2}};

// |a - float(reference)| in units of the float spacing at the reference.
double ulps(float a, double reference) {
    const float nearest = static_cast<float>(reference);
    const float spacing = std::nextafter(std::fabs(nearest), INFINITY) - std::fabs(nearest);
    return std::fabs(static_cast<double>(a) - nearest) / spacing;
}

// The largest difference of one quantity, printed for the record and held to its bound.
class LargestDifference {
public:
    LargestDifference(const char* name, double bound) : name_(name), bound_(bound) {}
    LargestDifference(const LargestDifference&) = delete;
    LargestDifference& operator=(const LargestDifference&) = delete;
    ~LargestDifference() {
        std::printf("python-seawater %-26s largest difference %6.2f ulp\n", name_, largest_);
        EXPECT_LE(largest_, bound_) << name_;
    }
    void add(float value, double reference) {
        ASSERT_FALSE(std::isnan(value)) << name_ << " of " << reference;
        largest_ = std::fmax(largest_, ulps(value, reference));
    }

private:
    const char* name_;
    double bound_;
    double largest_ = 0;
};

constexpr MethodSettings pythonSeawaterMethods{1, 1, 3, 2}; // Bryden, Chen-Millero

TEST(PythonSeawater, AgreesOnPracticalSalinityAndPotentialDensity) {
    LargestDifference ratio("cndr", 2), salinity("salt", 2), sigma0("pden at 0 dbar", 2),
        sigma4("pden at 4000 dbar", 2);
    for (const ReferenceState& x : states) {
        SCOPED_TRACE(::testing::Message() << "S = " << x.S << ", T = " << x.T << ", P = " << x.P);
        ratio.add(static_cast<float>(conductivityRatio(x.S, x.T, x.P)), x.ratio);
        salinity.add(static_cast<float>(salinityFromRatio(x.R, x.T, x.P)), x.salinity);
        std::int32_t method = pythonSeawaterMethods.lapseRateMethod;
        sigma0.add(static_cast<float>(potentialDensity(x.S, x.T, x.P, 0.0f, method)), x.sigma0);
        sigma4.add(static_cast<float>(potentialDensity(x.S, x.T, x.P, 4000.0f, method)), x.sigma4);
    }
}

TEST(PythonSeawater, AgreesOnDepthAndItsInverse) {
    LargestDifference depth("dpth", 1), pressure("inverse of dpth", 1);
    for (const ReferenceDepth& x : depths) {
        SCOPED_TRACE(::testing::Message() << "P = " << x.P << ", latitude " << x.latitude);
        depth.add(static_cast<float>(depthFromPressure(x.P, x.latitude)), x.depth);
        pressure.add(static_cast<float>(pressureFromDepth(x.z, x.latitude)), x.pressure);
    }
}

TEST(PythonSeawater, AgreesAlongCasts) {
    // N^2 differences potential densities whose potential temperatures carry the single-precision stages
    // of the library's Runge-Kutta-Gill step (some 1e-6 °C): a few millionths of N^2 itself.
    LargestDifference n2("bfrq", 96), midPressure("bfrq mid pressure", 0), anomaly("gpan", 8),
        relative("gpan relative", 8), sound("mean svel", 2);
    for (const ReferenceCast& c : casts) {
        std::vector<float> S, T, P;
        for (const ReferenceLevel& level : c.levels) {
            S.push_back(level.S);
            T.push_back(level.T);
            P.push_back(level.P);
        }
        const arrays::Columns cast{S, T, P};
        const std::size_t n = S.size();
        const float latitude[] = {c.latitude};
        std::vector<float> pairs(n - 1), mids(n - 1), fromSurface(n), fromReference(n), speeds(n);
        cast::bruntVaisalaFrequencySquared(cast, latitude, pythonSeawaterMethods, pairs, mids);
        cast::geopotentialAnomaly(cast, std::nullopt, fromSurface);
        cast::geopotentialAnomaly(cast, c.referencePressure, fromReference);
        cast::meanSoundSpeed(cast, latitude, pythonSeawaterMethods, speeds);
        for (std::size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(::testing::Message() << "latitude " << c.latitude << ", P = " << P[i]);
            if (i + 1 < n) {
                n2.add(pairs[i], c.levels[i].n2);
                midPressure.add(mids[i], c.levels[i].midPressure);
            }
            if (c.levels[i].geopotentialAnomaly != 0) {
                anomaly.add(fromSurface[i], c.levels[i].geopotentialAnomaly);
            }
            relative.add(fromReference[i], c.levels[i].relativeAnomaly);
            sound.add(speeds[i], c.levels[i].meanSoundSpeed);
        }
    }
}

} // namespace
} // namespace nerlo
