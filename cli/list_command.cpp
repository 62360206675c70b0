/*
 * Builds the table of properties as one string and hands it to writeOutput, whose result becomes
 * the command's own. The ids are walked twice: once to measure the columns, once to write the
 * rows. Both walks take names and units through the same two lambdas, so the widths fit the
 * language that is printed.
 */
#include "commands.hpp"
#include "exit_status.hpp"
#include "input_check.hpp"
#include "property_names.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace nerlo::cli {

namespace {

// A catalogue text as the list shows it: an entry without one (a single blank) shows nothing.
std::string_view shownText(std::string_view utf8) {
    return utf8 == " " ? std::string_view{} : utf8;
}

// The width of a UTF-8 text in characters: every byte but the continuation bytes starts one.
std::size_t characterCount(std::string_view utf8) {
    // Continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 for them. "°C"
    // is three bytes (C2 B0 43) and counts as 2.
    return static_cast<std::size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Pads to a width in characters.
std::string padded(std::string_view utf8, std::size_t width) {
    // The min keeps the unsigned subtraction from wrapping: a text wider than the column gets no
    // padding instead of an enormous one.
    return std::string(utf8) + std::string(width - std::min(width, characterCount(utf8)), ' ');
}

} // namespace

int runList(bool inEnglish) {
    const auto nameOf = [&](PropertyId id) {
        return inEnglish ? propertyEntry(id).englishName : shownText(propertyEntry(id).name);
    };
    const auto unitOf = [&](PropertyId id) {
        return inEnglish ? propertyEntry(id).siUnit : shownText(propertyEntry(id).unit);
    };
    const std::string_view nameHeading = inEnglish ? "DESCRIPTION" : "RUSSIAN NAME";
    // The widths start at those of the headings, 4 being the length of both "NAME" and "UNIT", so
    // a column is never narrower than its heading.
    std::size_t nameWidth = 4, describedWidth = nameHeading.size(), unitWidth = 4;
    for (PropertyId id = 0; id < propertyCount; ++id) {
        nameWidth = std::max(nameWidth, shortName(id).size());
        describedWidth = std::max(describedWidth, characterCount(nameOf(id)));
        unitWidth = std::max(unitWidth, characterCount(unitOf(id)));
    }
    std::string text = fmt::format("{:>2}  {:<{}}  {:<{}}  {:<{}}  {}\n", "ID", "NAME", nameWidth,
                                   nameHeading, describedWidth, "UNIT", unitWidth, "INPUTS");
    for (PropertyId id = 0; id < propertyCount; ++id) {
        const PropertyInputs uses = propertyInputs(id);
        std::string inputs;
        for (std::size_t field = 0; field < inputFields.size(); ++field) {
            // The field's use is a pointer to a member of PropertyInputs, so one loop tests the
            // flag belonging to each input.
            if (uses.*inputFields[field].use) {
                inputs += inputs.empty() ? "" : " ";
                inputs += inputNames[field].letter;
            }
        }
        text += fmt::format("{:>2}  {:<{}}  {}  {}  {}\n", id, shortName(id), nameWidth,
                            padded(nameOf(id), describedWidth), padded(unitOf(id), unitWidth), inputs);
    }
    return writeOutput(text);
}

} // namespace nerlo::cli
