// The formulas the settings dialog chooses among, under the words of nerlo-calc's method options and
// the Python package's method keywords: one table for both.
#pragma once

#include "property_catalogue.hpp"
#include "seawater.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace nerlo {

struct MethodWord {
    std::string_view word; // lower case; read in any letter case
    std::int32_t method;   // the MethodSettings number it stands for
};

struct MethodChoice {
    std::string_view name; // kebab-case: the option --lapse-rate, the keyword lapse_rate
    std::int32_t MethodSettings::*field;
    std::span<const MethodWord> words;
    std::span<const PropertyId> properties; // the properties whose routines read the field
};

namespace detail {
inline constexpr std::array<MethodWord, 2> lapseRateWords = {{{"bryden", 1}, {"eos80", 2}}};
inline constexpr std::array<MethodWord, 4> soundSpeedWords = {
    {{"wilson", 1}, {"eos80", 2}, {"chen-millero", 3}, {"chen-millero-li", 4}}};
inline constexpr std::array<MethodWord, 2> maxDensityWords = {{{"caldwell", 1}, {"eos80", 2}}};
inline constexpr std::array<PropertyId, 2> lapseRateProperties = {property::adiabaticLapseRate,
                                                                  property::potentialTemperature};
inline constexpr std::array<PropertyId, 1> soundSpeedProperties = {property::soundSpeed};
inline constexpr std::array<PropertyId, 1> maxDensityProperties = {property::maxDensityTemperature};
} // namespace detail

// The equation of state has no entry: EOS-80 is its only method.
inline constexpr std::array<MethodChoice, 3> methodChoices = {{
    {"lapse-rate", &MethodSettings::lapseRateMethod, detail::lapseRateWords, detail::lapseRateProperties},
    {"sound-speed", &MethodSettings::soundSpeedMethod, detail::soundSpeedWords, detail::soundSpeedProperties},
    {"max-density", &MethodSettings::maxDensityMethod, detail::maxDensityWords, detail::maxDensityProperties},
}};

// The entry of a name of methodChoices; a name not in the table does not build.
consteval const MethodChoice& methodChoice(std::string_view name) {
    for (const MethodChoice& choice : methodChoices) {
        if (choice.name == name) {
            return choice;
        }
    }
    throw "no such method choice";
}

} // namespace nerlo
