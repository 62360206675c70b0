// The three input fields of a computation, in the order they are checked: pressure, temperature,
// salinity. Shared by the properties dialog and the command-line calculator.
#pragma once

#include "property_catalogue.hpp"
#include "seawater.hpp"
#include "windows1251.hpp"

#include <array>

namespace nerlo {

struct InputField {
    float lower; // inclusive limits of the admitted values
    float upper;
    const char* label;         // Windows-1251, NUL-terminated; also the caption of the field's error box
    float SeaState::*value;    // the SeaState value the field's check stores
    bool PropertyInputs::*use; // whether a property's routine takes this input

    // A property whose routine does not take this input goes on computing when the field's check fails
    // (the error box is shown all the same): the catalogue's inputs column decides both.
    constexpr bool failureTolerated(PropertyId property) const { return !(propertyInputs(property).*use); }
};

inline constexpr std::array<InputField, 3> inputFields = {{
    {0.0f, 11000.0f, windows1251<"Давление">.data(), &SeaState::P, &PropertyInputs::pressure},
    {-3.0f, 40.0f, windows1251<"Температура">.data(), &SeaState::T, &PropertyInputs::temperature},
    {0.0f, 42.0f, windows1251<"Соленость">.data(), &SeaState::S, &PropertyInputs::salinity},
}};

} // namespace nerlo
