// The package's functions of a CTD cast: PSS-78 both ways, depth and pressure as ufuncs, and the
// quantities along a cast (N², geopotential anomaly, mean sound speed) over the profiles of 2-D arrays.
#pragma once

#include "property_ufuncs.hpp"

#include <pybind11/pybind11.h>

#include <vector>

namespace nerlo::python {

// Made once, when the module is imported: (name, float operands, integer operands, ufunc) each.
std::vector<FunctionUfunc> castUfuncs();

// cast_n2, cast_geopotential_anomaly and cast_mean_sound_speed of the module.
void defineCastFunctions(pybind11::module_& module);

} // namespace nerlo::python
