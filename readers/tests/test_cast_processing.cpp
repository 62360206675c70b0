// From a raw cast to a profile: the segments, the soak, the descent rate, loop editing and bins, on a
// synthetic cast of known profile and on the casts that break simple rules.
#include "cast_processing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

namespace nerlo::readers {
namespace {

constexpr double scanRate = 24; // Hz

// A known profile: temperature and salinity of the pressure.
double profileT(double P) {
    return 2 + 12 * std::exp(-P / 300);
}
double profileS(double P) {
    return 34.5 + 0.5 * (1 - std::exp(-P / 100));
}

// The profile's mean over [from, to] in pressure (Simpson's rule).
double meanOver(const std::function<double(double)>& f, double from, double to) {
    constexpr int steps = 64;
    const double h = (to - from) / steps;
    double sum = f(from) + f(to);
    for (int k = 1; k < steps; ++k) {
        sum += f(from + k * h) * (k % 2 == 1 ? 4 : 2);
    }
    return sum * h / 3 / (to - from);
}

// A cast as an instrument records it at 24 Hz: 30 s on deck, down to a soak at 10 dbar for 60 s, back up
// to 1.5 dbar, the descent at 1 m/s to 200 dbar under a heave of +-0.5 m at 0.1 Hz, the upcast at the same
// speed to the surface, 20 s on deck; noise on the pressure, temperature and salinity.
struct SyntheticCast {
    std::vector<double> time, P, T, S;
    std::size_t descentStart = 0; // the scan at the top of the rise
    std::size_t bottom = 0;
    static constexpr double pressureNoise = 0.005, temperatureNoise = 0.002, salinityNoise = 0.001;

    SyntheticCast() {
        std::mt19937 random(28);
        std::normal_distribution<double> noise(0, 1);
        double t = 0;
        const auto scan = [&](double pressure, bool inWater) {
            time.push_back(t);
            P.push_back(pressure + pressureNoise * noise(random));
            T.push_back((inWater ? profileT(std::max(pressure, 0.0)) : 25) +
                        temperatureNoise * noise(random));
            S.push_back((inWater ? profileS(std::max(pressure, 0.0)) : 0) + salinityNoise * noise(random));
            t += 1 / scanRate;
        };
        const auto hold = [&](double pressure, double seconds, bool inWater) {
            for (int k = 0; k < seconds * scanRate; ++k) {
                scan(pressure, inWater);
            }
        };
        const auto move = [&](double from, double to, double speed) {
            const int count = static_cast<int>(std::abs(to - from) / speed * scanRate);
            for (int k = 0; k < count; ++k) {
                scan(from + (to - from) * k / count, true);
            }
        };
        hold(-0.9, 30, false);
        move(0, 10, 0.5);
        hold(10, 60, true);
        move(10, 1.5, 0.5);
        descentStart = P.size();
        const double t0 = t;
        while (true) {
            const double s = t - t0;
            const double pressure = 1.5 + s + 0.5 * std::sin(2 * std::numbers::pi * 0.1 * s);
            if (pressure >= 200) {
                break;
            }
            scan(pressure, true);
        }
        bottom = P.size();
        move(200, 0, 1);
        hold(-0.9, 20, false);
        // The top of the rise and the bottom as the noise left them.
        const auto least = std::min_element(P.begin() + static_cast<long>(descentStart) - 12,
                                            P.begin() + static_cast<long>(descentStart) + 12);
        descentStart = static_cast<std::size_t>(least - P.begin());
        bottom = static_cast<std::size_t>(std::max_element(P.begin(), P.end()) - P.begin());
    }
};

std::vector<double> rates(const std::vector<double>& P, const std::vector<double>& time, double window = 2) {
    std::vector<double> rate(P.size());
    rateOfChange(P, time, window, rate);
    return rate;
}

TEST(CastProcessing, OneDbarDowncastBinsOfASyntheticCastAreTheProfilesBinMeans) {
    const SyntheticCast cast;
    std::vector<std::uint8_t> bad(cast.P.size(), 0);
    const CastSegments segments = findSegments(cast.P, bad, 5);
    // The soak's rise (to about 1.5 dbar) is the start; the scans before it are the deck and the soak.
    EXPECT_NEAR(static_cast<double>(segments.downcast.begin), static_cast<double>(cast.descentStart), 12);
    EXPECT_EQ(segments.downcast.end, cast.bottom + 1);
    EXPECT_EQ(segments.upcast.begin, cast.bottom);
    // The upcast ends where it comes back into the surface band: the deck after it is not part.
    EXPECT_GE(cast.P[segments.upcast.end - 1], 5);
    EXPECT_LT(cast.P[segments.upcast.end], 5);

    loopEdit(cast.P, rates(cast.P, cast.time), segments, 0.25, bad);
    for (const auto& [range, direction] : {std::pair{segments.downcast, 1.0}, {segments.upcast, -1.0}}) {
        BinPlan plan;
        planBins(cast.P, bad, range, 1.0, plan);
        std::vector<double> meanP(plan.bins.size()), meanT(plan.bins.size()), meanS(plan.bins.size());
        binMeans(plan, cast.P, meanP);
        binMeans(plan, cast.T, meanT);
        binMeans(plan, cast.S, meanS);
        // The downcast from the top of the soak's rise, the upcast to the soak depth.
        const std::int64_t firstWhole = direction > 0 ? 3 : 6;
        ASSERT_GE(plan.bins.size(), 192u);
        double lastP = -1;
        for (std::size_t b = 0; b < plan.bins.size(); ++b) {
            const auto index = plan.bins[b].index;
            EXPECT_GT(meanP[b], lastP);
            lastP = meanP[b];
            if (index < firstWhole || index > 198) {
                continue; // the bins the cast fills only in part
            }
            SCOPED_TRACE(::testing::Message() << "bin " << index << " direction " << direction);
            const double from = static_cast<double>(index) - 0.5, to = static_cast<double>(index) + 0.5;
            // About 24 scans a bin at 1 m/s (the heave spreads them between 18 and 35): the noise of a
            // bin's mean, and the heave's uneven spread of them across the bin's gradient.
            EXPECT_GE(plan.bins[b].count, 14u);
            EXPECT_NEAR(meanP[b], static_cast<double>(index), 0.05);
            EXPECT_NEAR(meanT[b], meanOver(profileT, from, to), 0.0025);
            EXPECT_NEAR(meanS[b], meanOver(profileS, from, to), 0.0008);
        }
    }
}

TEST(CastProcessing, LoopEditDropsTheHeavesLoopsAndTheSlowScansOnly) {
    // A descent at 0.5 m/s whose heave of +-1 m at 0.125 Hz turns it back upwards each period.
    std::vector<double> time, P;
    for (int k = 0; k < 60 * 24; ++k) {
        const double t = k / scanRate;
        time.push_back(t);
        P.push_back(0.5 * t + std::sin(2 * std::numbers::pi * 0.125 * t));
    }
    const std::vector<double> rate = rates(P, time, 0.5);
    std::vector<std::uint8_t> bad(P.size(), 0);
    const CastSegments segments = findSegments(P, bad, 0);
    EXPECT_EQ(segments.downcast.begin, 0u);
    EXPECT_GT(segments.downcast.end, P.size() - 3 * 24); // to the last crest of the heave
    loopEdit(P, rate, segments, 0.25, bad);
    double deepest = -1;
    std::size_t good = 0;
    for (std::size_t i = 0; i < segments.downcast.end; ++i) {
        const bool loop = !(P[i] > deepest) || rate[i] < 0.25;
        EXPECT_EQ(bad[i] != 0, loop) << "scan " << i;
        deepest = std::max(deepest, P[i]);
        good += bad[i] == 0 ? 1 : 0;
    }
    EXPECT_GT(good, P.size() / 5);
    EXPECT_LT(good, P.size() * 3 / 5);
}

// A cast of pressures at 1 scan a second, with the scans its file flags.
struct EdgeCase {
    const char* name;
    std::vector<double> P;
    std::vector<std::uint8_t> flagged;
    ScanRange downcast, upcast;
    std::vector<std::int64_t> downcastBins; // 1 dbar, loop-edited at 0.25 m/s
};

const double nan = std::nan("");

class CastProcessingEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(CastProcessingEdges, SegmentsAndBins) {
    const EdgeCase& edge = GetParam();
    std::vector<double> time(edge.P.size());
    for (std::size_t i = 0; i < time.size(); ++i) {
        time[i] = static_cast<double>(i);
    }
    std::vector<std::uint8_t> bad =
        edge.flagged.empty() ? std::vector<std::uint8_t>(edge.P.size(), 0) : edge.flagged;
    const CastSegments segments = findSegments(edge.P, bad, 0);
    EXPECT_EQ(segments.downcast, edge.downcast);
    EXPECT_EQ(segments.upcast, edge.upcast);
    // The descent rate leaves the flagged scans out.
    std::vector<double> unflagged = edge.P;
    for (std::size_t i = 0; i < bad.size(); ++i) {
        unflagged[i] = bad[i] != 0 ? nan : unflagged[i];
    }
    loopEdit(edge.P, rates(unflagged, time, 2), segments, 0.25, bad);
    BinPlan plan;
    planBins(edge.P, bad, segments.downcast, 1.0, plan);
    std::vector<std::int64_t> bins;
    for (const BinPlan::Bin& bin : plan.bins) {
        bins.push_back(bin.index);
    }
    EXPECT_EQ(bins, edge.downcastBins);
}

INSTANTIATE_TEST_SUITE_P(
    Casts, CastProcessingEdges,
    ::testing::Values(
        // Only rises: its downcast is its first scan, too slow to keep.
        EdgeCase{"NeverDescends", {5, 4, 3, 2, 1}, {}, {0, 1}, {0, 5}, {}},
        EdgeCase{"StaysAtOneDepth", {3, 3, 3, 3}, {}, {0, 1}, {0, 4}, {}},
        // Already at 50 dbar at its first scan.
        EdgeCase{"StartsAtDepth", {50, 51, 52, 53, 52, 51}, {}, {0, 4}, {3, 6}, {50, 51, 52}},
        // On deck (negative pressures), then in the water.
        EdgeCase{"FromTheDeck", {-0.8, -0.9, -0.8, 0.4, 1, 2, 3, 2, -0.9}, {}, {3, 7}, {6, 8}, {0, 1, 2}},
        EdgeCase{"OneBin", {9.6, 9.9, 10.2, 10.45, 10.1}, {}, {0, 4}, {3, 5}, {10}},
        // A heave: 3.5 comes after 4.
        EdgeCase{"ALoop", {1, 2, 3, 4, 3.5, 4.5, 5.5}, {}, {0, 7}, {6, 7}, {1, 2, 3, 4, 5, 6}},
        EdgeCase{"AllFlagged", {1, 2, 3}, {1, 1, 1}, {0, 0}, {0, 0}, {}},
        EdgeCase{"NoPressure", {nan, nan}, {}, {0, 0}, {0, 0}, {}},
        // The file's flag and a missing pressure leave those scans out, the deepest one too.
        EdgeCase{"FlaggedScans", {1, nan, 3, 9, 4, 5}, {0, 0, 0, 1, 0, 0}, {0, 6}, {5, 6}, {1, 3, 4, 5}}),
    [](const ::testing::TestParamInfo<EdgeCase>& param) { return param.param.name; });

TEST(CastProcessing, DescentRateIsTheWindowsLeastSquaresSlope) {
    const std::vector<double> time{0, 1, 2, 3, 5, 6};
    const std::vector<double> P{10, 12, 14, 16, 20, 22};
    // Exactly the slope, the window cut short at the ends and over the gap in time.
    std::vector<double> rate(P.size());
    rateOfChange(P, time, 2, rate);
    for (const double r : rate) {
        EXPECT_DOUBLE_EQ(r, 2);
    }
    // A scan alone in its window has no rate; a NaN takes no part.
    const std::vector<double> sparse{0, 10, 20}, values{1, nan, 3};
    std::vector<double> sparseRate(3);
    rateOfChange(values, sparse, 2, sparseRate);
    EXPECT_TRUE(std::isnan(sparseRate[0]));
    EXPECT_TRUE(std::isnan(sparseRate[1]));
    // Noise about a line: the slope of the least-squares line, not of the end points.
    const std::vector<double> t3{0, 1, 2}, z3{0, 3, 2};
    std::vector<double> r3(3);
    rateOfChange(z3, t3, 2, r3);
    EXPECT_DOUBLE_EQ(r3[1], 1);
    EXPECT_DOUBLE_EQ(r3[0], 3);
}

TEST(CastProcessing, BinsAreCentredOnMultiplesOfTheSizeAndMeanTheirGoodScans) {
    // Out of order (an upcast's, a loop's), on the edges of bins, with a bad scan and a NaN value.
    const std::vector<double> P{2.6, 0.49, 0.5, 1.4999, 7.4, 2.4, -0.5, 2.5};
    const std::vector<double> T{1, 2, 3, 4, 5, 6, 7, nan};
    const std::vector<std::uint8_t> bad{0, 0, 0, 0, 1, 0, 0, 0};
    BinPlan plan;
    planBins(P, bad, {0, P.size()}, 1.0, plan);
    ASSERT_EQ(plan.bins.size(), 4u);
    std::vector<std::int64_t> indexes;
    std::vector<std::size_t> counts;
    for (const auto& bin : plan.bins) {
        indexes.push_back(bin.index);
        counts.push_back(bin.count);
    }
    EXPECT_EQ(indexes, (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(counts, (std::vector<std::size_t>{2, 2, 1, 2}));
    EXPECT_EQ(plan.scans, (std::vector<std::size_t>{1, 6, 2, 3, 5, 0, 7}));
    std::vector<double> means(4);
    binMeans(plan, T, means);
    EXPECT_EQ(means, (std::vector<double>{4.5, 3.5, 6, 1}));

    // Another size, and a range of the cast.
    planBins(P, bad, {0, 4}, 2.5, plan);
    ASSERT_EQ(plan.bins.size(), 2u);
    EXPECT_EQ(plan.bins[0].index, 0);
    EXPECT_EQ(plan.bins[1].index, 1);
    EXPECT_EQ(plan.bins[0].count, 2u);
    planBins(P, std::vector<std::uint8_t>(P.size(), 1), {0, P.size()}, 1.0, plan);
    EXPECT_TRUE(plan.bins.empty());
}

} // namespace
} // namespace nerlo::readers
