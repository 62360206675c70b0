#include "cast_processing.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace nerlo::readers {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

struct Scans {
    std::span<const double> pressure;
    std::span<const std::uint8_t> flagged;

    bool good(std::size_t i) const {
        return std::isfinite(pressure[i]) && (flagged.empty() || flagged[i] == 0);
    }
};

} // namespace

CastSegments findSegments(std::span<const double> pressure, std::span<const std::uint8_t> flagged,
                          double soakDepth) {
    const Scans scans{pressure, flagged};
    const std::size_t n = pressure.size();
    std::optional<std::size_t> deepest;
    for (std::size_t i = 0; i < n; ++i) {
        if (scans.good(i) && (!deepest || pressure[i] > pressure[*deepest])) {
            deepest = i;
        }
    }
    if (!deepest) {
        return {};
    }
    const std::size_t bottom = *deepest;
    const auto shallow = [&](std::size_t i) { return scans.good(i) && pressure[i] < soakDepth; };
    const auto deep = [&](std::size_t i) { return scans.good(i) && pressure[i] >= soakDepth; };

    // The downcast: back from the deepest scan to the last one shallower than the soak depth.
    std::size_t start = 0;
    std::optional<std::size_t> lastShallow;
    for (std::size_t i = bottom; i-- > 0;) {
        if (shallow(i)) {
            lastShallow = i;
            break;
        }
    }
    if (!lastShallow) {
        while (!scans.good(start)) {
            ++start;
        }
    } else {
        std::optional<std::size_t> soak;
        for (std::size_t i = *lastShallow; i-- > 0;) {
            if (deep(i)) {
                soak = i;
                break;
            }
        }
        if (soak) {
            // After the soak: from the top of the rise back to the surface.
            start = *lastShallow;
            for (std::size_t i = *soak + 1; i <= *lastShallow; ++i) {
                if (scans.good(i) && pressure[i] <= pressure[start]) {
                    start = i;
                }
            }
        } else {
            // On deck and at the surface: the descent starts where the pressure last leaves the band.
            start = *lastShallow + 1;
            while (!scans.good(start)) {
                ++start;
            }
        }
    }

    // The upcast, in the same way forward from the deepest scan.
    std::size_t end = n;
    std::optional<std::size_t> firstShallow;
    for (std::size_t i = bottom + 1; i < n; ++i) {
        if (shallow(i)) {
            firstShallow = i;
            break;
        }
    }
    if (firstShallow) {
        std::optional<std::size_t> again;
        for (std::size_t i = *firstShallow + 1; i < n; ++i) {
            if (deep(i)) {
                again = i;
                break;
            }
        }
        if (again) {
            std::size_t top = *firstShallow;
            for (std::size_t i = top; i < *again; ++i) {
                if (scans.good(i) && pressure[i] < pressure[top]) {
                    top = i;
                }
            }
            end = top + 1;
        } else {
            end = *firstShallow;
        }
    }
    return {ScanRange{start, bottom + 1}, ScanRange{bottom, end}};
}

void rateOfChange(std::span<const double> coordinate, std::span<const double> time, double window,
                  std::span<double> rate) {
    std::fill(rate.begin(), rate.end(), notANumber);
    // The scans that take part, their times and values side by side.
    std::vector<std::size_t> usable;
    std::vector<double> t, z;
    usable.reserve(coordinate.size());
    t.reserve(coordinate.size());
    z.reserve(coordinate.size());
    for (std::size_t i = 0; i < coordinate.size(); ++i) {
        if (std::isfinite(coordinate[i]) && std::isfinite(time[i])) {
            usable.push_back(i);
            t.push_back(time[i]);
            z.push_back(coordinate[i]);
        }
    }
    const double half = window / 2;
    // The window [low, high) of usable scans slides along the cast, its sums about an anchor (a scan's
    // time and value) kept as it goes and taken afresh, about the scan at hand, every anchorSpan scans:
    // the anchor stays near the window, so the sums keep their digits.
    constexpr std::size_t anchorSpan = 256;
    std::size_t low = 0, high = 0;
    double anchorTime = 0, anchorValue = 0;
    double sumTime = 0, sumValue = 0, sumSquares = 0, sumProducts = 0;
    const auto add = [&](std::size_t j, double sign) {
        const double dt = t[j] - anchorTime, dz = z[j] - anchorValue;
        sumTime += sign * dt;
        sumValue += sign * dz;
        sumSquares += sign * (dt * dt);
        sumProducts += sign * (dt * dz);
    };
    for (std::size_t k = 0; k < usable.size(); ++k) {
        std::size_t newLow = low, newHigh = std::max(high, k + 1);
        while (t[newLow] < t[k] - half) {
            ++newLow;
        }
        while (newHigh < usable.size() && t[newHigh] <= t[k] + half) {
            ++newHigh;
        }
        if (k % anchorSpan == 0) {
            anchorTime = t[k];
            anchorValue = z[k];
            sumTime = sumValue = sumSquares = sumProducts = 0;
            for (std::size_t j = newLow; j < newHigh; ++j) {
                add(j, 1);
            }
        } else {
            for (std::size_t j = low; j < newLow; ++j) {
                add(j, -1);
            }
            for (std::size_t j = high; j < newHigh; ++j) {
                add(j, 1);
            }
        }
        low = newLow;
        high = newHigh;
        // The slope of the window's least-squares line; none where its times are all one (to the sums'
        // digits).
        const double count = static_cast<double>(high - low);
        const double squares = sumSquares - sumTime * sumTime / count;
        if (squares > 1e-12 * sumSquares) {
            rate[usable[k]] = (sumProducts - sumTime * sumValue / count) / squares;
        }
    }
}

void loopEdit(std::span<const double> pressure, std::span<const double> descentRate,
              const CastSegments& segments, double minVelocity, std::span<std::uint8_t> bad) {
    const std::size_t n = pressure.size();
    const std::size_t begin = segments.downcast.empty() ? n : segments.downcast.begin;
    const std::size_t end = segments.upcast.empty() ? n : segments.upcast.end;
    for (std::size_t i = 0; i < n; ++i) {
        if (i < begin || i >= end || !std::isfinite(pressure[i])) {
            bad[i] = 1;
        }
    }
    if (segments.downcast.empty()) {
        return;
    }
    // The greatest (least) pressure so far counts the slow scans, not those the file flags.
    double deepest = -std::numeric_limits<double>::infinity();
    for (std::size_t i = segments.downcast.begin; i < segments.downcast.end; ++i) {
        const bool flagged = bad[i] != 0;
        const double P = pressure[i];
        if (!(P > deepest) || descentRate[i] < minVelocity) {
            bad[i] = 1;
        }
        if (!flagged) {
            deepest = std::max(deepest, P);
        }
    }
    // The deepest scan keeps the downcast's verdict.
    double shallowest = pressure[segments.upcast.begin];
    for (std::size_t i = segments.upcast.begin + 1; i < segments.upcast.end; ++i) {
        const bool flagged = bad[i] != 0;
        const double P = pressure[i];
        if (!(P < shallowest) || -descentRate[i] < minVelocity) {
            bad[i] = 1;
        }
        if (!flagged) {
            shallowest = std::min(shallowest, P);
        }
    }
}

void planBins(std::span<const double> coordinate, std::span<const std::uint8_t> bad, ScanRange range,
              double size, BinPlan& plan) {
    plan.clear();
    plan.size = size;
    // Beyond 2^53 bins an index is no longer exact.
    constexpr double largestIndex = 9007199254740992.0;
    std::vector<std::pair<std::int64_t, std::size_t>> indexed;
    indexed.reserve(range.size());
    for (std::size_t i = range.begin; i < range.end; ++i) {
        const double at = std::floor(coordinate[i] / size + 0.5);
        if ((bad.empty() || bad[i] == 0) && std::isfinite(at) && std::abs(at) <= largestIndex) {
            indexed.emplace_back(static_cast<std::int64_t>(at), i);
        }
    }
    const auto byBin = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(indexed.begin(), indexed.end(), byBin)) {
        std::stable_sort(indexed.begin(), indexed.end(), byBin);
    }
    plan.scans.reserve(indexed.size());
    for (const auto& [index, scan] : indexed) {
        if (plan.bins.empty() || plan.bins.back().index != index) {
            plan.bins.push_back({index, plan.scans.size(), 0});
        }
        ++plan.bins.back().count;
        plan.scans.push_back(scan);
    }
}

void binMeans(const BinPlan& plan, std::span<const double> column, std::span<double> means) {
    for (std::size_t b = 0; b < plan.bins.size(); ++b) {
        const BinPlan::Bin& bin = plan.bins[b];
        double sum = 0;
        std::size_t count = 0;
        for (std::size_t k = bin.first; k < bin.first + bin.count; ++k) {
            const double value = column[plan.scans[k]];
            if (std::isfinite(value)) {
                sum += value;
                ++count;
            }
        }
        means[b] = count > 0 ? sum / static_cast<double>(count) : notANumber;
    }
}

} // namespace nerlo::readers
