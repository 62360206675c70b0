#include "commands.hpp"
#include "exit_status.hpp"
#include "input_check.hpp"
#include "property_names.hpp"
#include "windows1251.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace nerlo::cli {

namespace {

// The visible part of a catalogue element: up to its NUL, without the single blank of an empty entry.
template <std::size_t Width> std::string_view visibleText(const std::array<char, Width>& element) {
    std::string_view text(element.data(), Width);
    text = text.substr(0, text.find('\0'));
    return text == " " ? std::string_view{} : text;
}

// Pads to a width in characters; Windows-1251 has one byte per character, UTF-8 does not.
std::string padded(std::string_view windows1251Text, std::size_t width) {
    return windows1251ToUtf8(windows1251Text) +
           std::string(width - std::min(width, windows1251Text.size()), ' ');
}

} // namespace

int runList() {
    std::size_t nameWidth = 4, russianWidth = 12, unitWidth = 4;
    for (PropertyId id = 0; id < propertyCount; ++id) {
        nameWidth = std::max(nameWidth, shortName(id).size());
        russianWidth = std::max(russianWidth, visibleText(propertyNames[id]).size());
        unitWidth = std::max(unitWidth, visibleText(propertyUnits[id]).size());
    }
    std::string text = fmt::format("{:>2}  {:<{}}  {:<{}}  {:<{}}  {}\n", "ID", "NAME", nameWidth,
                                   "RUSSIAN NAME", russianWidth, "UNIT", unitWidth, "INPUTS");
    for (PropertyId id = 0; id < propertyCount; ++id) {
        const PropertyInputs uses = propertyInputs(id);
        std::string inputs;
        for (std::size_t field = 0; field < inputFields.size(); ++field) {
            if (uses.*inputFields[field].use) {
                inputs += inputs.empty() ? "" : " ";
                inputs += inputNames[field].letter;
            }
        }
        text += fmt::format("{:>2}  {:<{}}  {}  {}  {}\n", id, shortName(id), nameWidth,
                            padded(visibleText(propertyNames[id]), russianWidth),
                            padded(visibleText(propertyUnits[id]), unitWidth), inputs);
    }
    return writeOutput(text);
}

} // namespace nerlo::cli
