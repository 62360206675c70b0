// The computation of a catalogue property: which library routine runs, with which arguments.
#pragma once

#include "property_catalogue.hpp"
#include "seawater.hpp"

namespace nerlo {

// The property's value at the state, rounded to single precision. The method arguments are the fields
// of methods themselves, which the routines correct when they hold an unknown method. An id outside
// the catalogue gives NaN.
float computeProperty(PropertyId property, const SeaState& state, MethodSettings& methods);

} // namespace nerlo
