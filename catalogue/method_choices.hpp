// The formulas the settings dialog chooses among, one table for every front end: the settings dialog's
// Russian options, the words of nerlo-calc's method options and of the Python package's keywords, their
// English names and references, and nerlo-calc's help. A method's number is its position in its choice
// (method k is methods[k - 1]); the library's kernel tables hold the formulas in the same order.
#pragma once

#include "property_catalogue.hpp"
#include "seawater.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace nerlo {

struct Method {
    std::string_view word;        // nerlo-calc's and the Python package's word, lower case (read in any case)
    std::string_view option;      // the settings dialog's option, UTF-8 (at most 24 characters)
    std::string_view englishName; // as the Python docstrings name it
    std::string_view reference;   // where the formula is published
    std::string_view helpNote;    // in brackets after the word in nerlo-calc's help ("" for none)
};

struct MethodChoice {
    std::string_view name; // kebab-case: the option --lapse-rate, the keyword lapse_rate
    std::int32_t MethodSettings::*field;
    std::span<const Method> methods;        // in method order, which is also the combo box's sorted order
    std::span<const PropertyId> properties; // the properties whose routines read the field
    std::string_view helpTitle;             // nerlo-calc's help: the title, then the words
    std::size_t helpLineBreak;              // the word before which the help starts a new line

    // A choice of one method (the equation of state) is shown by the dialog but offered nowhere else.
    constexpr bool offered() const { return methods.size() > 1; }
    constexpr const Method& method(std::int32_t number) const {
        return methods[static_cast<std::size_t>(number - 1)];
    }
    constexpr std::int32_t defaultMethod() const { return MethodSettings{}.*field; }
};

namespace detail {
inline constexpr std::array<Method, 1> eosMethods = {{
    {"eos80", "УС-80", "EOS-80", "UNESCO 1981", ""},
}};
inline constexpr std::array<Method, 2> lapseRateMethods = {{
    {"bryden", "Брайден", "Bryden 1973", "Bryden 1973", "Bryden 1973"},
    {"eos80", "УС-80", "the thermodynamic formula of EOS-80", "UNESCO 1983", ""},
}};
inline constexpr std::array<Method, 4> soundSpeedMethods = {{
    {"wilson", "Вильсон", "Wilson", "Wilson 1960", ""},
    {"eos80", "УС-80", "EOS-80", "UNESCO 1983", ""},
    {"chen-millero", "Чен-Миллеро", "Chen and Millero", "Chen and Millero 1977", ""},
    {"chen-millero-li", "Чен-Миллеро-Ли", "Chen, Millero and Li", "Millero and Li 1994", ""},
}};
inline constexpr std::array<Method, 2> maxDensityMethods = {{
    {"caldwell", "Колдуэл", "Caldwell's closed formula", "Caldwell 1978", "closed formula"},
    {"eos80", "УС-80", "the EOS-80 fixed-point iteration", "UNESCO 1983", ""},
}};
inline constexpr std::array<PropertyId, 2> lapseRateProperties = {property::adiabaticLapseRate,
                                                                  property::potentialTemperature};
inline constexpr std::array<PropertyId, 1> soundSpeedProperties = {property::soundSpeed};
inline constexpr std::array<PropertyId, 1> maxDensityProperties = {property::maxDensityTemperature};
} // namespace detail

// In the settings dialog's order.
inline constexpr std::array<MethodChoice, 4> methodChoices = {{
    {"equation-of-state", &MethodSettings::eosMethod, detail::eosMethods, {}, "Equation of state:", 0},
    {"lapse-rate", &MethodSettings::lapseRateMethod, detail::lapseRateMethods, detail::lapseRateProperties,
     "Adiabatic lapse rate, also of potential-temperature:", 0},
    {"sound-speed", &MethodSettings::soundSpeedMethod, detail::soundSpeedMethods,
     detail::soundSpeedProperties, "Sound speed:", 2},
    {"max-density", &MethodSettings::maxDensityMethod, detail::maxDensityMethods,
     detail::maxDensityProperties, "Temperature of maximum density:", 0},
}};

// The position of a name of methodChoices; a name not in the table does not build.
consteval std::size_t methodChoiceIndex(std::string_view name) {
    for (std::size_t index = 0; index < methodChoices.size(); ++index) {
        if (methodChoices[index].name == name) {
            return index;
        }
    }
    throw "no such method choice";
}

consteval const MethodChoice& methodChoice(std::string_view name) {
    return methodChoices[methodChoiceIndex(name)];
}

} // namespace nerlo
