// From a raw cast to a profile for nerlo.downcast, upcast, loop_edit, descent_rate and bin_average: the
// readers' cast processing over numpy arrays of one cast.
#pragma once

#include <pybind11/pybind11.h>

namespace nerlo::python {

void addCastProcessing(pybind11::module_& module);

} // namespace nerlo::python
