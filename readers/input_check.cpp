#include "input_check.hpp"

#include "field_reader.hpp"
#include "message_text.hpp"

#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <system_error>

namespace nerlo::readers {

namespace {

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
    case FieldForm::NumberThenText:
    case FieldForm::BeyondFloatRange:
        break;
    }
    return InputProblem::NotANumber;
}

// The value of a text that is one plain decimal from end to end: an optional sign, digits with an
// optional point (at least one digit in all), an optional e or E with an optionally signed exponent,
// read straight from the text. fast_float reads exactly that form after a minus sign (a plus sign is
// ours to take), besides inf and nan, which like a value beyond the float range give no finite value.
// Nothing when the text is anything else or its value no finite float: those are the field reader's.
std::optional<float> plainDecimal(std::string_view text) {
    const char* first = text.data();
    const char* const last = first + text.size();
    if (first != last && *first == '+') {
        ++first;
        if (first == last || *first == '-') {
            return std::nullopt;
        }
    }
    float value = 0;
    const auto [end, error] = fast_float::from_chars(first, last, value);
    if (error != std::errc{} || end != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool isBlankOrLineEnd(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The text with the blanks around it dropped, or nothing when it holds nothing else.
std::optional<std::string_view> withoutBlanks(std::string_view text) {
    if (!text.empty() && !isBlankOrLineEnd(text.front()) && !isBlankOrLineEnd(text.back())) {
        return text; // as nearly every cell is
    }
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t first = text.find_first_not_of(" \t");
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

// A longer plain decimal, or one with an exponent, is read straight from the text; everything else goes
// through the dialog's reader. Both give the same value and the same verdict for every text
// (fuzz_plain_number checks it).
InputProblem readInputBeyondShortDecimals(std::size_t field, std::string_view text, float& value) {
    const std::optional<std::string_view> number = withoutBlanks(text);
    if (number) {
        if (const std::optional<float> plain = plainDecimal(*number)) {
            return withinLimits(field, *plain, value);
        }
    }
    return readInputWithFieldReader(field, text, value);
}

namespace {

// The dialog's reader, held to one plain number that fills the text, blanks around it aside: its
// free-format forms are, in a data file, fill values, ranges and slips. No limits checked.
InputProblem readAnyNumber(std::string_view text, float& read) {
    const std::optional<std::string_view> trimmed = withoutBlanks(text);
    if (!trimmed) {
        return InputProblem::Empty;
    }
    const std::string_view number = *trimmed;
    FieldExtent extent;
    const FieldRead outcome = readFieldValue(number, read, extent);
    if (extent.begin != 0) {
        return InputProblem::NotANumber; // a line end before it, inside a quoted cell
    }
    switch (outcome == FieldRead::ValueRead ? FieldForm::Number : extent.form) {
    case FieldForm::Number:
        break;
    case FieldForm::NumberThenText:
        return InputProblem::TextAfterNumber; // 35psu, as 35 psu
    case FieldForm::BeyondFloatRange:
        return extent.end != number.size() ? InputProblem::TextAfterNumber : InputProblem::BeyondFloatRange;
    default:
        return InputProblem::NotANumber;
    }
    if (const InputProblem problem = problemOfForm(extent.form); problem != InputProblem::None) {
        return problem;
    }
    if (extent.end != number.size()) {
        return InputProblem::TextAfterNumber;
    }
    return InputProblem::None;
}

} // namespace

InputProblem readInputWithFieldReader(std::size_t field, std::string_view text, float& value) {
    float read = 0;
    if (const InputProblem problem = readAnyNumber(text, read); problem != InputProblem::None) {
        return problem;
    }
    return withinLimits(field, read, value);
}

InputProblem readNumberWithin(float lower, float upper, std::string_view text, float& value) {
    float read = 0;
    InputProblem problem = InputProblem::None;
    if (readShortDecimal(text, read)) {
        // nearly every cell
    } else if (const std::optional<std::string_view> number = withoutBlanks(text)) {
        if (const std::optional<float> plain = plainDecimal(*number)) {
            read = *plain;
        } else {
            problem = readAnyNumber(text, read);
        }
    } else {
        problem = InputProblem::Empty;
    }
    if (problem != InputProblem::None) {
        return problem;
    }
    if (!(read >= lower && read <= upper)) {
        return InputProblem::OutOfRange;
    }
    value = read;
    return InputProblem::None;
}

std::string describeProblem(InputProblem problem, std::size_t field, std::string_view text,
                            std::string_view whatIsEmpty) {
    const InputEntry& limits = inputTable[field];
    // "0 to 11000 dbar", but "-90 to 90°": the degree sign alone stands against its number.
    const std::string_view unitSpace = limits.unit.empty() || limits.unit == "\u00B0" ? "" : " ";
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
    case InputProblem::BeyondFloatRange:
        return fmt::format("{} is out of the single-precision range (and so out of range {} to {}{}{})",
                           quotedForMessage(text), limits.lower, limits.upper, unitSpace, limits.unit);
    case InputProblem::OutOfRange:
        return fmt::format("{} is out of range {} to {}{}{}", quotedForMessage(text), limits.lower,
                           limits.upper, unitSpace, limits.unit);
    }
    return {};
}

} // namespace nerlo::readers
