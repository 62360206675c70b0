// numpy ufuncs over the library's float routines. A function of the package is a kernel that computes a
// run of contiguous float32 elements; the machinery around it makes it a ufunc with an inner loop for
// float32 and one for float64 operands (a float64 element is rounded to float32 in the loop, a block at
// a time, so no converted copy of an array is ever made), any strides, integer operands for the
// choices (methods, temperature scale), and a check for Ctrl-C between blocks.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <vector>

namespace nerlo::python {

// Elements a kernel is given at most at once: small enough for the first-level cache, large enough to
// make the calls cheap.
inline constexpr std::size_t ufuncBlockSize = 512;

// count elements: inputs[k][i] is float operand k of element i (contiguous, float32), options[j] choice
// operand j, the same for all count elements. Writes out[0..count). Runs without the interpreter lock.
using UfuncKernel = void (*)(const void* context, const float* const* inputs, const long* options,
                             std::size_t count, float* out);

struct UfuncDefinition {
    std::string name;                 // the ufunc's __name__, the package's function
    std::vector<std::string> inputs;  // the float operands, in order
    std::vector<std::string> options; // the integer operands that follow them, in order
    UfuncKernel kernel = nullptr;
    const void* context = nullptr; // handed to the kernel; must live as long as the module
    std::string doc;
};

// Most float operands and options a ufunc may have.
inline constexpr std::size_t maxUfuncInputs = 8;
inline constexpr std::size_t maxUfuncOptions = 4;

// Makes numpy's C API usable from this module; call once, first.
void importNumpy();

// A new ufunc of the definition: float32 result. Float operands take float32 or float64 (anything
// numpy casts safely to one of them), options take integers. The masked form (named NAME_masked) takes
// a boolean operand after the options, true where an element is masked: it is not computed, and NaN.
pybind11::object makeUfunc(const UfuncDefinition& definition, bool masked = false);

} // namespace nerlo::python
