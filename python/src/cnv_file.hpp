// Sea-Bird .cnv files for nerlo.read_cnv: nerlo-calc's reader of the header, and the scans as numbers.
#pragma once

#include <pybind11/pybind11.h>

namespace nerlo::python {

void addCnvReader(pybind11::module_& module);

} // namespace nerlo::python
