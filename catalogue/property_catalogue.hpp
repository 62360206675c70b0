// The catalogue of the sea-water properties, expanded from the one table in properties.def: names,
// units and definitions as the dialogs show them (Windows-1251) and as UTF-8, nerlo-calc's short
// names, the English names and units, and the inputs each property's routine takes. The routines
// themselves are in property_dispatch.hpp.
//
// Each dialog text is a fixed-width Windows-1251 element: the text, one NUL, then blanks to the width.
// The dialogs hand an element to the window system as a NUL-terminated string. A property without a
// unit or definition holds a single blank, so its help field looks empty.
#pragma once

#include "windows1251.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace nerlo {

// Position of a property in the catalogue and in the properties dialog's list.
using PropertyId = std::int32_t;

namespace detail {
enum class PropertyPosition : PropertyId {
#define NERLO_PROPERTY(id, shortName, englishName, siUnit, name, unit, definition, inputs, routine) id,
#include "properties.def"
    propertyPositionCount
};
} // namespace detail

inline constexpr PropertyId propertyCount =
    static_cast<PropertyId>(detail::PropertyPosition::propertyPositionCount);

// The PropertyId of each property by name, for the code that refers to one: property::soundSpeed.
namespace property {
#define NERLO_PROPERTY(id, shortName, englishName, siUnit, name, unit, definition, inputs, routine)          \
    inline constexpr PropertyId id = static_cast<PropertyId>(detail::PropertyPosition::id);
#include "properties.def"
} // namespace property

constexpr bool isPropertyId(PropertyId id) {
    return id >= 0 && id < propertyCount;
}

// The SeaState values a property's routine takes; the properties dialog enables exactly these fields.
struct PropertyInputs {
    bool pressure;
    bool temperature;
    bool salinity;
};

inline constexpr PropertyInputs inputsPTS{true, true, true};
inline constexpr PropertyInputs inputsPS{true, false, true};
inline constexpr PropertyInputs inputsTS{false, true, true};

// One property as every front end sees it; the texts are UTF-8, a single blank where there is none.
struct PropertyEntry {
    std::string_view shortName; // nerlo-calc's kebab-case English name
    std::string_view name;      // as the properties dialog lists it
    std::string_view unit;
    std::string_view definition;
    PropertyInputs inputs;
    std::string_view englishName; // what the property is, one line of ASCII
    std::string_view siUnit;      // ASCII, as UDUNITS writes it ("1" for none)
};

inline constexpr std::array<PropertyEntry, propertyCount> propertyTable = {{
#define NERLO_PROPERTY(id, shortName, englishName, siUnit, name, unit, definition, inputs, routine)          \
    {shortName, name, unit, definition, inputs, englishName, siUnit},
#include "properties.def"
}};

// The English texts are printable ASCII, for every terminal, file and page.
static_assert([] {
    for (const PropertyEntry& entry : propertyTable) {
        for (const std::string_view text : {entry.englishName, entry.siUnit}) {
            for (const char c : text) {
                if (c < ' ' || c > '~') {
                    return false;
                }
            }
            if (text.empty()) {
                return false;
            }
        }
    }
    return true;
}());

// The entry of a property; id must satisfy isPropertyId.
constexpr const PropertyEntry& propertyEntry(PropertyId id) {
    return propertyTable[static_cast<std::size_t>(id)];
}

// Whether the property is a temperature (potential, freezing, maximum density): a caller whose
// temperatures are on ITS-90 gets it back on ITS-90. id must satisfy isPropertyId.
constexpr bool givesTemperature(PropertyId id) {
    return propertyEntry(id).siUnit == "degC";
}

// The inputs of a catalogue entry; id must satisfy isPropertyId.
constexpr PropertyInputs propertyInputs(PropertyId id) {
    return propertyEntry(id).inputs;
}

inline constexpr std::size_t propertyNameWidth = 25;
inline constexpr std::size_t propertyUnitWidth = 25;
inline constexpr std::size_t propertyDefinitionWidth = 255;

using PropertyName = std::array<char, propertyNameWidth>;
using PropertyUnit = std::array<char, propertyUnitWidth>;
using PropertyDefinition = std::array<char, propertyDefinitionWidth>;

// The dialogs' texts, converted at compile time; a text too long for its element does not build.
inline constexpr std::array<PropertyName, propertyCount> propertyNames = {
#define NERLO_PROPERTY(id, shortName, englishName, siUnit, name, unit, definition, inputs, routine)          \
    fixedWidthText<propertyNameWidth>(name),
#include "properties.def"
};

inline constexpr std::array<PropertyUnit, propertyCount> propertyUnits = {
#define NERLO_PROPERTY(id, shortName, englishName, siUnit, name, unit, definition, inputs, routine)          \
    fixedWidthText<propertyUnitWidth>(unit),
#include "properties.def"
};

inline constexpr std::array<PropertyDefinition, propertyCount> propertyDefinitions = {
#define NERLO_PROPERTY(id, shortName, englishName, siUnit, name, unit, definition, inputs, routine)          \
    fixedWidthText<propertyDefinitionWidth>(definition),
#include "properties.def"
};

} // namespace nerlo
