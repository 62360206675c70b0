// Evaluating a catalogue property over float32 inputs within the limits of the calculator's fields, a
// block at a time (the ufuncs' kernels), and the limits themselves over numpy's float32 arrays of any
// shape and strides (0 along a broadcast axis, negative for a reversed view), without touching Python,
// so that the caller can let other threads run meanwhile.
#pragma once

#include "property_catalogue.hpp"
#include "seawater.hpp"
#include "seawater_arrays.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace nerlo::python {

// One float32 input of the broadcast shape: its first element and its strides in bytes. The data is
// aligned for float.
struct StridedOperand {
    const std::byte* data = nullptr;
    std::vector<std::ptrdiff_t> strides;
};

// S, T and P (the library's order), all of one shape.
struct BroadcastInputs {
    std::vector<std::ptrdiff_t> shape;
    std::array<StridedOperand, 3> operands;
};

// The field limits of one property's inputs, in the library's order S, T, P; an input the property does
// not take admits everything, NaN included.
struct PropertyLimits {
    std::array<bool, 3> used{};
    std::array<float, 3> lower{}, upper{};
    float referenceLower = 0.0f, referenceUpper = 0.0f; // of a reference pressure, where one is taken

    explicit PropertyLimits(PropertyId property);

    // Written without short circuits, so that a block's checks run without branches.
    bool admits(std::size_t k, float value) const {
        return (!used[k]) | ((value >= lower[k]) & (value <= upper[k]));
    }
    bool admits(float S, float T, float P) const { return admits(0, S) & admits(1, T) & admits(2, P); }
};

// Most elements evaluateBlock takes at once.
inline constexpr std::size_t evaluationBlockSize = 512;

// How many of the values lie within [lower, upper] (NaN does not): a count, which the compiler
// vectorises.
inline std::uint32_t countWithin(const float* values, std::size_t count, float lower, float upper) {
    std::uint32_t within = 0;
    for (std::size_t i = 0; i < count; ++i) {
        within += static_cast<std::uint32_t>((values[i] >= lower) & (values[i] <= upper));
    }
    return within;
}

// The values of one block of count <= evaluationBlockSize elements: compute(columns, out) computes the
// states of columns into out (a span of count), and is never given a state outside the limits (a state
// inside them stands in); the elements outside them, or with a reference pressure (if extraPressure is
// not null) outside its limits, are NaN.
template <typename Compute>
void evaluateBlock(const PropertyLimits& limits, const float* S, const float* T, const float* P,
                   const float* extraPressure, std::size_t count, float* out, Compute&& compute) {
    const std::array<const float*, 3> columns{S, T, P};
    bool allAdmitted = extraPressure == nullptr || countWithin(extraPressure, count, limits.referenceLower,
                                                               limits.referenceUpper) == count;
    for (std::size_t k = 0; k < 3 && allAdmitted; ++k) {
        allAdmitted =
            !limits.used[k] || countWithin(columns[k], count, limits.lower[k], limits.upper[k]) == count;
    }
    const std::span<float> results(out, count);
    if (allAdmitted) {
        compute(arrays::Columns{{S, count}, {T, count}, {P, count}}, results);
        return;
    }
    std::array<bool, evaluationBlockSize> admitted;
    for (std::size_t i = 0; i < count; ++i) {
        admitted[i] = limits.admits(S[i], T[i], P[i]) &
                      (extraPressure == nullptr || ((extraPressure[i] >= limits.referenceLower) &
                                                    (extraPressure[i] <= limits.referenceUpper)));
    }
    std::array<std::array<float, evaluationBlockSize>, 3> admittedStates;
    for (std::size_t i = 0; i < count; ++i) {
        admittedStates[0][i] = admitted[i] ? S[i] : 0.0f;
        admittedStates[1][i] = admitted[i] ? T[i] : 0.0f;
        admittedStates[2][i] = admitted[i] ? P[i] : 0.0f;
    }
    compute(arrays::Columns{{admittedStates[0].data(), count},
                            {admittedStates[1].data(), count},
                            {admittedStates[2].data(), count}},
            results);
    for (std::size_t i = 0; i < count; ++i) {
        if (!admitted[i]) {
            results[i] = std::numeric_limits<float>::quiet_NaN();
        }
    }
}

// Whether the inputs of each element lie within those limits, written to out in C order of the shape.
void evaluateFieldLimits(PropertyId property, const BroadcastInputs& inputs, bool* out);

} // namespace nerlo::python
