// Evaluating a catalogue property over numpy's float32 arrays: any shape, any strides (0 along a
// broadcast axis, negative for a reversed view), without touching Python, so that the caller can let
// other threads run meanwhile.
#pragma once

#include "property_catalogue.hpp"
#include "seawater.hpp"

#include <array>
#include <cstddef>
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

// The property at every element, written to out in C order of the shape; NaN where an input the
// property takes lies outside the limits of its field in the properties dialog (both ends admitted, NaN
// outside; the inputs it does not take are not looked at). The method choice is the caller's own:
// nothing global is read or written for it.
void evaluateProperty(PropertyId property, const MethodSettings& methods, const BroadcastInputs& inputs,
                      float* out);

// Whether the inputs of each element lie within those limits, written to out in C order of the shape.
void evaluateFieldLimits(PropertyId property, const BroadcastInputs& inputs, bool* out);

} // namespace nerlo::python
