// Reading the pressure, temperature and salinity from text with the dialog's number reader, held to one
// plain number, and the limits of its fields; saying in words what is wrong with a bad one.
#pragma once

#include "input_fields.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace nerlo::cli {

// The English names of the dialog's three fields, in check order (pressure, temperature, salinity).
struct InputNames {
    std::string_view name;   // in messages and as a table header
    std::string_view letter; // the other table header
    std::string_view option; // the option of a single value
    std::string_view unit;   // in messages about the limits
};
inline constexpr std::array<InputNames, 3> inputNames = {{
    {"pressure", "P", "-p", " dbar"},
    {"temperature", "T", "-t", " \u00B0C"},
    {"salinity", "S", "-s", ""},
}};
static_assert(inputNames.size() == inputFields.size());

enum class InputProblem {
    None,
    Empty,
    NotANumber,
    TextAfterNumber,
    RangeOrSignOnlyExponent,
    ExponentWithoutDigits,
    OutOfRange,
};

// Reads the text of input field `field` (an index into inputFields) as one number: an optional sign,
// digits with an optional decimal point, an optional exponent with its letter (E, D or Q, either case),
// blanks around it aside; within the field's limits. On None the value is stored into value.
InputProblem readInput(std::size_t field, std::string_view text, float& value);

// The same through the dialog's reader alone, without readInput's shortcut for plain decimals: what the
// shortcut is checked against.
InputProblem readInputWithFieldReader(std::size_t field, std::string_view text, float& value);

// What is wrong with the text, for example `"20000" is out of range 0 to 11000 dbar`; an empty one is
// "an empty " + whatIsEmpty.
std::string describeProblem(InputProblem problem, std::size_t field, std::string_view text,
                            std::string_view whatIsEmpty);

} // namespace nerlo::cli
