// The inputs of a computation, expanded from the one table in inputs.def, and the properties dialog's
// fields among them: pressure, temperature and salinity, the SeaState values, in the order they are
// checked. Shared by the dialogs, the command-line calculator and the Python package.
#pragma once

#include "property_catalogue.hpp"
#include "seawater.hpp"
#include "windows1251.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nerlo {

// Position of an input in inputs.def.
using InputId = std::int32_t;

namespace detail {
enum class InputPosition : InputId {
#define NERLO_INPUT(id, letter, name, option, unit, description, lower, upper, label) id,
#include "inputs.def"
    inputPositionCount
};
} // namespace detail

inline constexpr InputId inputCount = static_cast<InputId>(detail::InputPosition::inputPositionCount);

// The InputId of each input by name: input::salinity.
namespace input {
#define NERLO_INPUT(id, letter, name, option, unit, description, lower, upper, label)                        \
    inline constexpr InputId id = static_cast<InputId>(detail::InputPosition::id);
#include "inputs.def"
} // namespace input

struct InputEntry {
    std::string_view letter;      // a table header, the Python argument
    std::string_view name;        // messages, a table header, the long option --name
    std::string_view option;      // nerlo-calc's short option ("" for none)
    std::string_view unit;        // after the limits in messages, UTF-8 ("" for none)
    std::string_view description; // nerlo-calc's help of the option, ASCII
    float lower;                  // inclusive limits of the admitted values
    float upper;
    TextInBothEncodings label; // the properties dialog's label, "" where it has no field
};

inline constexpr std::array<InputEntry, inputCount> inputTable = {{
#define NERLO_INPUT(id, letter, name, option, unit, description, lower, upper, label)                        \
    {letter, name, option, unit, description, lower, upper, inBothEncodings<label>},
#include "inputs.def"
}};

// The entry of an input; id must be below inputCount.
constexpr const InputEntry& inputEntry(InputId id) {
    return inputTable[static_cast<std::size_t>(id)];
}

// One field of the properties dialog: an input the library takes in SeaState.
struct InputField {
    constexpr InputField(InputId inputId, float SeaState::*stored, bool PropertyInputs::*usedBy)
        : input(inputId), lower(inputEntry(inputId).lower), upper(inputEntry(inputId).upper),
          label(inputEntry(inputId).label.windows1251), labelUtf8(inputEntry(inputId).label.utf8),
          value(stored), use(usedBy) {}

    InputId input;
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

// The dialog's fields are the first inputs, so a field's position is its InputId.
inline constexpr std::array<InputField, 3> inputFields = {{
    {input::pressure, &SeaState::P, &PropertyInputs::pressure},
    {input::temperature, &SeaState::T, &PropertyInputs::temperature},
    {input::salinity, &SeaState::S, &PropertyInputs::salinity},
}};
static_assert([] {
    for (std::size_t k = 0; k < inputFields.size(); ++k) {
        if (inputFields[k].input != static_cast<InputId>(k) || inputFields[k].labelUtf8.empty()) {
            return false;
        }
    }
    return true;
}());

} // namespace nerlo
