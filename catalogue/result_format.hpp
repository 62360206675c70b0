// The text of a computed property value, as the properties dialog shows it in its result field.
#pragma once

#include <string>

namespace nerlo {

// Seven significant digits in fixed-point form for magnitudes from 0.1 up to ten million
// ("1449.138", "0.1000000", "9999999."), otherwise eight in exponent form ("9.7264356E-04"), with
// "0.0000000E+00" for either zero and "NaN", "Infinity", "-Infinity" for the non-finite values.
// The digits are those of the exact binary value of the float, rounded to the nearest; a value exactly
// halfway between two texts is rounded away from zero. The text is ASCII (and so Windows-1251), at most
// 14 characters, without a NUL.
std::string formatResult(float value);

} // namespace nerlo
