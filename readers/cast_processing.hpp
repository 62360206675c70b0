// From a raw cast to a profile: the downcast and the upcast, the soak, loop editing and bin averages,
// over one cast's scans at a time (its pressure, its times and the scans the file has flagged). The order
// the table runs them in: the file's flags and the loop edit, the segment, the bins, then the derived
// quantities from the bins' means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nerlo::readers {

// Scans [begin, end) of a cast.
struct ScanRange {
    std::size_t begin = 0, end = 0;

    std::size_t size() const { return end - begin; }
    bool empty() const { return end == begin; }
    bool operator==(const ScanRange&) const = default;
};

// The downcast runs from the start of the descent proper to the deepest scan, the upcast from the deepest
// scan to the end of the cast (the first scan back at the surface, when it comes back). Both hold the
// deepest scan; both are empty when no scan has a pressure.
struct CastSegments {
    ScanRange downcast;
    ScanRange upcast;
};

// A scan's pressure counts where it is a number and the scan is not flagged (`flagged` may be empty).
//
// The deepest scan is the first of the greatest pressure. Before it, the instrument was last shallower
// than `soakDepth` (dbar) in a run of scans that follows the soak (the last scans deeper than the soak
// depth before that run) or, when it was never deeper, starts the cast: the descent proper starts at that
// run's last scan of least pressure, so that the deck, the soak and the rise back to the surface are left
// before it. A cast never shallower than the soak depth starts at its first scan. After the deepest scan
// the upcast ends, in the same way, at the first scan of least pressure of its first run shallower than
// the soak depth.
CastSegments findSegments(std::span<const double> pressure, std::span<const std::uint8_t> flagged,
                          double soakDepth);

// The rate of change of `coordinate` (per second) at each scan: the slope of the least-squares line
// through the scans whose times lie within half `window` seconds of its own (the window cut short at
// the cast's ends). Scans whose coordinate or time is not a number take no part; the rate is NaN where
// fewer than two distinct times remain. `time` in seconds, increasing.
void rateOfChange(std::span<const double> coordinate, std::span<const double> time, double window,
                  std::span<double> rate);

// Loop editing: `bad` (one per scan, holding the file's flags) gets the scans that are not part of either
// segment (the deck and the soak before the descent, those after the upcast), those of the downcast whose
// descent rate is below `minVelocity` or whose pressure is not above every pressure before it in the
// downcast (a loop, the ship's heave), and the same of the upcast going up. A NaN rate fails no test;
// a scan without a pressure is bad. `descentRate` is the rate of change of the pressure, dbar/s.
void loopEdit(std::span<const double> pressure, std::span<const double> descentRate,
              const CastSegments& segments, double minVelocity, std::span<std::uint8_t> bad);

// Bins centred at multiples of `size` of the coordinate (a pressure or a depth): a bin holds
// [(k - 1/2) size, (k + 1/2) size). Only the good scans of `range` (a coordinate that is a number, not
// bad) count; bins without one are left out, the others are in increasing order of the coordinate.
struct BinPlan {
    struct Bin {
        std::int64_t index = 0; // the centre is index * size
        std::size_t first = 0;  // of its scans in `scans`
        std::size_t count = 0;
    };
    double size = 1;
    std::vector<Bin> bins;
    std::vector<std::size_t> scans; // the scans of each bin in turn, in cast order within a bin

    void clear() {
        bins.clear();
        scans.clear();
    }
};

void planBins(std::span<const double> coordinate, std::span<const std::uint8_t> bad, ScanRange range,
              double size, BinPlan& plan);

// The mean over each bin's scans of a column, those whose value is a number (NaN where none is), summed
// in double in cast order.
void binMeans(const BinPlan& plan, std::span<const double> column, std::span<double> means);

} // namespace nerlo::readers
