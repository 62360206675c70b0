// The command line's names of the catalogue's properties.
#pragma once

#include "property_catalogue.hpp"

#include <optional>
#include <string_view>

namespace nerlo::readers {

// The stable kebab-case English name of a property: the name the command line accepts and the header
// of the column a table gets; id must satisfy isPropertyId.
inline std::string_view shortName(PropertyId id) {
    return propertyEntry(id).shortName;
}

// The property named by its id (0 to 25) or its short name, in any letter case.
std::optional<PropertyId> findProperty(std::string_view idOrName);

} // namespace nerlo::readers
