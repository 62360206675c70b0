#include "input_check.hpp"

#include "message_text.hpp"

#include "field_reader.hpp"

#include <fmt/format.h>

namespace nerlo::cli {

InputProblem readInput(std::size_t field, std::string_view text, float& value) {
    // The dialog fails a field that is empty or blank before reading it; tabs and line ends count as
    // blank here too (they fail in the reader anyway, but "empty" is the clearer message).
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return InputProblem::Empty;
    }
    float read = 0;
    switch (readFieldValue(text, read)) {
    case FieldRead::Error:
        return InputProblem::NotANumber;
    case FieldRead::NoValue:
        // The dialog would keep the field's previous value; a command line or a row has none.
        return InputProblem::NoValue;
    case FieldRead::ValueRead:
        break;
    }
    const InputField& limits = inputFields[field];
    if (read < limits.lower || read > limits.upper) {
        return InputProblem::OutOfRange;
    }
    value = read;
    return InputProblem::None;
}

std::string describeProblem(InputProblem problem, std::size_t field, std::string_view text) {
    const InputField& limits = inputFields[field];
    switch (problem) {
    case InputProblem::None:
        break;
    case InputProblem::Empty:
        return "no value (empty)";
    case InputProblem::NotANumber:
        return quotedForMessage(text) + " is not a number";
    case InputProblem::NoValue:
        return quotedForMessage(text) + " gives no value";
    case InputProblem::OutOfRange:
        return fmt::format("{} is out of range {} to {}{}", quotedForMessage(text), limits.lower,
                           limits.upper, inputNames[field].unit);
    }
    return {};
}

} // namespace nerlo::cli
