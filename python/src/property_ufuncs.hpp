// The package's functions of the sea state as ufuncs: one per property of the catalogue (potential
// temperature with a reference pressure), and the potential density. Each takes the inputs its routine
// takes, in the order S, T, P (then the reference pressure), and then as integer operands the method
// choice it reads and, where it takes a temperature, its scale (0 IPTS-68, 1 ITS-90).
#pragma once

#include "array_evaluation.hpp"
#include "ufunc_machinery.hpp"

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace nerlo::python {

struct FunctionUfunc {
    int property; // the catalogue's PropertyId, -1 for a function that is not a property of it
    std::string name;
    std::vector<std::string> inputs;
    std::vector<std::string> options;
    pybind11::object ufunc;
    pybind11::object maskedUfunc; // with a mask operand after the options (masked arrays)
};

// Made once, when the module is imported.
std::vector<FunctionUfunc> propertyUfuncs();

} // namespace nerlo::python
