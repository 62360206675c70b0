/*
 * Puts one cast's scans through the readers' processing: each binding checks the shapes of its
 * NumPy arrays, views them as spans and returns newly made results, leaving its inputs unwritten.
 * The calls chain by their values: the four bounds from cast_segments and a rate, such as
 * rate_of_change gives, go into loop_edit_scans, whose flags can serve as the bad scans of
 * bin_means. The checks come before the interpreter lock is released, because the readers then
 * work on plain memory.
 */
#include "cast_processing_functions.hpp"

#include "cast_processing.hpp"
#include "seawater.hpp"

#include <pybind11/numpy.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace py = pybind11;

namespace nerlo::python {

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Flags = py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>;

// The span borrows the array's memory, so the array must outlive it. The Doubles type has already
// converted other dtypes and strided input to contiguous float64, which lets a pointer and a size
// describe it.
std::span<const double> spanOf(const Doubles& array) {
    if (array.ndim() != 1) {
        throw std::invalid_argument("a cast's scans are one-dimensional");
    }
    return {array.data(), static_cast<std::size_t>(array.size())};
}

std::span<const std::uint8_t> spanOf(const Flags& array, std::size_t size) {
    if (array.ndim() != 1 || static_cast<std::size_t>(array.size()) != size) {
        throw std::invalid_argument("one flag per scan");
    }
    return {array.data(), size};
}

// The elements are uninitialised, so the caller must write every one.
Doubles newDoubles(std::size_t size) {
    return Doubles(static_cast<py::ssize_t>(size));
}

// (downcast begin, end, upcast begin, end)
std::tuple<std::size_t, std::size_t, std::size_t, std::size_t>
castSegments(const Doubles& pressure, const Flags& flagged, double soakDepth) {
    const std::span<const double> P = spanOf(pressure);
    const std::span<const std::uint8_t> flags = spanOf(flagged, P.size());
    readers::CastSegments segments;
    {
        const py::gil_scoped_release released;
        segments = readers::findSegments(P, flags, soakDepth);
    }
    return {segments.downcast.begin, segments.downcast.end, segments.upcast.begin, segments.upcast.end};
}

Doubles rateOfChange(const Doubles& coordinate, const Doubles& time, double window) {
    const std::span<const double> z = spanOf(coordinate), t = spanOf(time);
    if (t.size() != z.size()) {
        throw std::invalid_argument("one time per scan");
    }
    Doubles rate = newDoubles(z.size());
    const std::span<double> out(rate.mutable_data(), z.size());
    // Declared after the array, so the lock is taken back before the local array is destroyed;
    // returning the array moves or elides it and touches no reference count.
    const py::gil_scoped_release released;
    readers::rateOfChange(z, t, window, out);
    return rate;
}

Flags loopEdit(const Doubles& pressure, const Doubles& rate,
               std::tuple<std::size_t, std::size_t, std::size_t, std::size_t> segments, double minVelocity,
               const Flags& flagged) {
    const std::span<const double> P = spanOf(pressure), r = spanOf(rate);
    const std::span<const std::uint8_t> flags = spanOf(flagged, P.size());
    const auto [downBegin, downEnd, upBegin, upEnd] = segments;
    // Bounds are half-open and may be empty. For 100 scans (0, 60, 60, 100) passes, while an
    // upcast end of 101 throws.
    if (r.size() != P.size() || downBegin > downEnd || upBegin > upEnd || downEnd > P.size() ||
        upEnd > P.size()) {
        throw std::invalid_argument("the segments and rates of another cast");
    }
    Flags bad(static_cast<py::ssize_t>(P.size()));
    const std::span<std::uint8_t> out(bad.mutable_data(), P.size());
    // The readers' loopEdit sees the earlier flags only through out, so they must be copied in
    // before the call.
    std::copy(flags.begin(), flags.end(), out.begin());
    const py::gil_scoped_release released;
    readers::loopEdit(P, r, {{downBegin, downEnd}, {upBegin, upEnd}}, minVelocity, out);
    return bad;
}

// The bins of the scans [begin, end): their indexes (the centre is index * size), counts, and the
// means of each column (rows of `columns`, one column per scan).
std::tuple<py::array_t<std::int64_t>, py::array_t<std::int64_t>, py::array_t<double>>
binMeans(const Doubles& coordinate, const Flags& bad, std::size_t begin, std::size_t end, double size,
         const Doubles& columns) {
    const std::span<const double> z = spanOf(coordinate);
    const std::span<const std::uint8_t> flags = spanOf(bad, z.size());
    // Written as a negation so that NaN is refused too; size <= 0 would let it through.
    if (!(size > 0)) {
        throw std::invalid_argument("the bin size must be above 0");
    }
    // ndim is tested before shape(1) is read. A single column still has to come as one row, of
    // shape (1, scans).
    if (begin > end || end > z.size() || columns.ndim() != 2 ||
        static_cast<std::size_t>(columns.shape(1)) != z.size()) {
        throw std::invalid_argument("the columns of another cast");
    }
    // One plan serves all columns, so every row of the means has the same bins.
    readers::BinPlan plan;
    {
        const py::gil_scoped_release released;
        readers::planBins(z, flags, {begin, end}, size, plan);
    }
    const auto bins = static_cast<py::ssize_t>(plan.bins.size());
    const auto width = static_cast<std::size_t>(columns.shape(0));
    py::array_t<std::int64_t> indexes(bins), counts(bins);
    py::array_t<double> means({static_cast<py::ssize_t>(width), bins});
    for (py::ssize_t b = 0; b < bins; ++b) {
        indexes.mutable_at(b) = plan.bins[static_cast<std::size_t>(b)].index;
        counts.mutable_at(b) = static_cast<std::int64_t>(plan.bins[static_cast<std::size_t>(b)].count);
    }
    const py::gil_scoped_release released;
    for (std::size_t c = 0; c < width; ++c) {
        // Both arrays are row-major. With 100 scans and 8 bins, column 2 is read from element 200
        // and its means are written from element 16.
        readers::binMeans(plan, {columns.data() + c * z.size(), z.size()},
                          {means.mutable_data() + c * plan.bins.size(), plan.bins.size()});
    }
    return {indexes, counts, means};
}

// Depths in double precision, as the processing bins them and rates them.
Doubles depths(const Doubles& pressure, double latitude) {
    const std::span<const double> P = spanOf(pressure);
    Doubles z = newDoubles(P.size());
    double* out = z.mutable_data();
    for (std::size_t i = 0; i < P.size(); ++i) {
        // Pressure is narrowed to float before the formula, so 4000.0001 is computed as 4000.
        out[i] = depthFromPressure(static_cast<float>(P[i]), static_cast<float>(latitude));
    }
    return z;
}

} // namespace

void addCastProcessing(py::module_& module) {
    module.def("cast_segments", &castSegments, py::arg("pressure"), py::arg("flagged"),
               py::arg("soak_depth"));
    module.def("rate_of_change", &rateOfChange, py::arg("coordinate"), py::arg("time"), py::arg("window"));
    // The segments argument takes the tuple of cast_segments unchanged; a negative bound already
    // fails in the conversion to size_t.
    module.def("loop_edit_scans", &loopEdit, py::arg("pressure"), py::arg("rate"), py::arg("segments"),
               py::arg("min_velocity"), py::arg("flagged"));
    module.def("bin_means", &binMeans, py::arg("coordinate"), py::arg("bad"), py::arg("begin"),
               py::arg("end"), py::arg("size"), py::arg("columns"));
    module.def("depths", &depths, py::arg("pressure"), py::arg("latitude"));
}

} // namespace nerlo::python
