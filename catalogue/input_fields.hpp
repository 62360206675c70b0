// The three input fields of a computation, in the order they are checked: pressure, temperature,
// salinity. Shared by the properties dialog and the command-line calculator.
#pragma once

#include "property_catalogue.hpp"
#include "seawater.hpp"
#include "windows1251.hpp"

#include <array>
#include <string_view>

namespace nerlo {

struct InputField {
    constexpr InputField(float lowerLimit, float upperLimit, TextInBothEncodings name,
                         float SeaState::*stored, bool PropertyInputs::*usedBy)
        : lower(lowerLimit), upper(upperLimit), label(name.windows1251), labelUtf8(name.utf8), value(stored),
          use(usedBy) {}

    float lower; // inclusive limits of the admitted values
    float upper;
    const char* label;          // Windows-1251, NUL-terminated; also the caption of the field's error box
    std::string_view labelUtf8; // the same text in UTF-8
    float SeaState::*value;     // the SeaState value the field's check stores
    bool PropertyInputs::*use;  // whether a property's routine takes this input

    // A property whose routine does not take this input goes on computing when the field's check fails
    // (the error box is shown all the same): the catalogue's inputs column decides both.
    constexpr bool failureTolerated(PropertyId property) const { return !(propertyInputs(property).*use); }
};

inline constexpr std::array<InputField, 3> inputFields = {{
    {0.0f, 11000.0f, inBothEncodings<"Давление">, &SeaState::P, &PropertyInputs::pressure},
    {-3.0f, 40.0f, inBothEncodings<"Температура">, &SeaState::T, &PropertyInputs::temperature},
    {0.0f, 42.0f, inBothEncodings<"Соленость">, &SeaState::S, &PropertyInputs::salinity},
}};

} // namespace nerlo
