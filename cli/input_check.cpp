/*
 * Turns the text of one input into a float or a named reason for refusing it, and that reason into
 * words. The checks in readInput run in a fixed order: emptiness, the form the field reader found,
 * where the number begins and ends, then the limits. The first that fails decides the answer, and
 * value is written only after the last has passed. describeProblem has to be given the same field
 * index and text, since it quotes the text and looks up the limits again.
 */
#include "input_check.hpp"

#include "field_reader.hpp"
#include "message_text.hpp"

#include <fmt/format.h>

namespace nerlo::cli {

namespace {

// With no default label, a compiler can warn when a form is added to FieldForm; until then such a
// form falls through to NotANumber.
InputProblem problemOfForm(FieldForm form) {
    switch (form) {
    case FieldForm::Number:
        return InputProblem::None;
    case FieldForm::SignOnlyExponent:
        return InputProblem::RangeOrSignOnlyExponent;
    case FieldForm::BareExponentLetter:
        return InputProblem::ExponentWithoutDigits;
    case FieldForm::None:
    case FieldForm::LogicalWord:
    case FieldForm::RepeatCount:
    case FieldForm::Pair:
        break;
    }
    return InputProblem::NotANumber;
}

} // namespace

InputProblem readInput(std::size_t field, std::string_view text, float& value) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return InputProblem::Empty;
    }
    // The dialog's reader, held to one plain number that fills the text, blanks around it aside: its
    // free-format forms are, in a data file, fill values, ranges and slips.
    const std::size_t first = text.find_first_not_of(" \t");
    // The blank check above guarantees a character to find, so neither search gives npos. Line
    // ends are not trimmed here, which is why extent.begin is tested below.
    const std::string_view number = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    float read = 0;
    FieldExtent extent;
    if (readFieldValue(number, read, extent) != FieldRead::ValueRead) {
        return InputProblem::NotANumber;
    }
    // The form is judged before the extent, so a refused form with text after it is reported by
    // its form.
    if (const InputProblem problem = problemOfForm(extent.form); problem != InputProblem::None) {
        return problem;
    }
    if (extent.begin != 0) {
        return InputProblem::NotANumber; // a line end before it, inside a quoted cell
    }
    if (extent.end != number.size()) {
        return InputProblem::TextAfterNumber;
    }
    const InputField& limits = inputFields[field];
    // Both limits are allowed values: with 0 to 11000, 11000 passes and 20000 does not.
    if (read < limits.lower || read > limits.upper) {
        return InputProblem::OutOfRange;
    }
    value = read;
    return InputProblem::None;
}

std::string describeProblem(InputProblem problem, std::size_t field, std::string_view text,
                            std::string_view whatIsEmpty) {
    // Looked up for whichever problem is given, so field must be a valid index even where no limit
    // is printed.
    const InputField& limits = inputFields[field];
    switch (problem) {
    case InputProblem::None:
        break;
    case InputProblem::Empty:
        return fmt::format("an empty {}", whatIsEmpty);
    case InputProblem::NotANumber:
        return quotedForMessage(text) + " is not a number";
    case InputProblem::TextAfterNumber:
        return quotedForMessage(text) + " has text after the number";
    case InputProblem::RangeOrSignOnlyExponent:
        return quotedForMessage(text) +
               " is a range or a sign-only exponent (an exponent needs its letter: 1e-3)";
    case InputProblem::ExponentWithoutDigits:
        return quotedForMessage(text) + " has an exponent letter without digits";
    case InputProblem::OutOfRange:
        return fmt::format("{} is out of range {} to {}{}", quotedForMessage(text), limits.lower,
                           limits.upper, inputNames[field].unit);
    }
    return {};
}

} // namespace nerlo::cli
