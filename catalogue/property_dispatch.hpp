// The computation of a catalogue property: the library routine that properties.def names for it, with
// the state's values and the MethodSettings fields it takes.
#pragma once

#include "property_catalogue.hpp"
#include "seawater.hpp"
#include "seawater_arrays.hpp"

#include <span>

namespace nerlo {

// The property's value at the state, rounded to single precision. The method arguments are the fields
// of methods themselves, which the routines correct when they hold an unknown method. An id outside
// the catalogue gives NaN.
float computeProperty(PropertyId property, const SeaState& state, MethodSettings& methods);

// The property at every element of the columns, through the library's array routines (vectorised where
// the formulas allow): element i is what computeProperty gives at (S[i], T[i], P[i]). The methods are
// the caller's own and are not written (an unknown method is computed as the library's fallback), and
// nothing global is written, so that threads may compute blocks at once. Each column the property takes
// must have out.size() elements (std::invalid_argument otherwise). An id outside the catalogue gives NaN
// everywhere.
void computePropertyArray(PropertyId property, const MethodSettings& methods, const arrays::Columns& in,
                          std::span<float> out);

} // namespace nerlo
