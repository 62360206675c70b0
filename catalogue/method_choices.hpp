// The formulas the settings dialog chooses among, one table for every front end: the settings dialog's
// Russian options (and which methods the dialog offers), the words of nerlo-calc's method options and of
// the Python package's keywords, their English names and references, each formula's published domain,
// and nerlo-calc's help. A method's number is its position in its choice (method k is methods[k - 1]);
// the library's kernel tables hold the formulas in the same order. The dialog lists its methods in the
// combo boxes' sorted order (russian_order.hpp), whatever their numbers.
#pragma once

#include "property_catalogue.hpp"
#include "seawater.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace nerlo {

// The inputs a formula was fitted over, in the library's units (IPTS-68 °C, decibars), and as its paper
// states them. A method without one (text "") is not checked.
struct MethodDomain {
    float temperatureMin, temperatureMax;
    float salinityMin, salinityMax;
    float pressureMin, pressureMax;
    std::string_view text; // "T 0 to 30 °C, S 30 to 40, P 0 to 1000 kg/cm²"

    constexpr bool known() const { return !text.empty(); }
    constexpr bool holds(float S, float T, float P) const {
        return !known() || (T >= temperatureMin && T <= temperatureMax && S >= salinityMin &&
                            S <= salinityMax && P >= pressureMin && P <= pressureMax);
    }
};

// Whether the settings dialog lists a method: its four choices of sound speed keep the numbers and the
// places that stored settings rely on; a method added later may stay out of it.
enum class InDialog : bool { No, Yes };

struct Method {
    std::string_view word;        // nerlo-calc's and the Python package's word, lower case (read in any case)
    std::string_view option;      // the settings dialog's option, UTF-8 (at most 24 characters)
    std::string_view englishName; // as the Python docstrings name it
    std::string_view reference;   // where the formula is published
    std::string_view helpNote;    // in brackets after the word in nerlo-calc's help ("" for none)
    InDialog inDialog = InDialog::Yes;
    MethodDomain domain{};
};

// 1 kgf/cm² = 9.80665 dbar: the pressures of Wilson's and Del Grosso's domains.
inline constexpr float decibarsPerKilogramPerSquareCentimetre = 9.80665f;

struct MethodChoice {
    std::string_view name; // kebab-case: the option --lapse-rate, the keyword lapse_rate
    std::int32_t MethodSettings::*field;
    std::span<const Method> methods;        // in method order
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
inline constexpr std::array<Method, 5> soundSpeedMethods = {{
    {"wilson",
     "Вильсон",
     "Wilson",
     "Wilson 1960",
     "",
     InDialog::Yes,
     {-4.0f, 30.0f, 0.0f, 37.0f, 0.0f, 999.0f * decibarsPerKilogramPerSquareCentimetre,
      "T -4 to 30 °C, S 0 to 37, P 1 to 1000 kg/cm² absolute"}},
    {"eos80",
     "УС-80",
     "EOS-80",
     "UNESCO 1983",
     "",
     InDialog::Yes,
     {-2.0f, 40.0f, 0.0f, 42.0f, 0.0f, 10000.0f, "T -2 to 40 °C, S 0 to 42, P 0 to 10000 dbar"}},
    {"chen-millero",
     "Чен-Миллеро",
     "Chen and Millero",
     "Chen and Millero 1977",
     "",
     InDialog::Yes,
     {0.0f, 40.0f, 0.0f, 40.0f, 0.0f, 10000.0f, "T 0 to 40 °C, S 0 to 40, P 0 to 1000 bar"}},
    {"chen-millero-li",
     "Чен-Миллеро-Ли",
     "Chen, Millero and Li",
     "Millero and Li 1994",
     "",
     InDialog::Yes,
     {0.0f, 40.0f, 0.0f, 40.0f, 0.0f, 10000.0f, "T 0 to 40 °C, S 0 to 40, P 0 to 1000 bar"}},
    {"del-grosso",
     "Дель Гроссо",
     "Del Grosso's NRL II",
     "Del Grosso 1974",
     "NRL II",
     InDialog::No,
     {0.0f, 30.0f, 30.0f, 40.0f, 0.0f, 1000.0f * decibarsPerKilogramPerSquareCentimetre,
      "T 0 to 30 °C, S 30 to 40, P 0 to 1000 kg/cm²"}},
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
