/*
 * Resolves a property given as text, first as a whole decimal number, then by its short name.
 */
#include "property_names.hpp"

#include "ascii_text.hpp"

#include <charconv>

namespace nerlo::readers {

std::optional<PropertyId> findProperty(std::string_view idOrName) {
    PropertyId number = -1;
    // Without the check on end below, "3x" would be taken as 3.
    const auto [end, error] = std::from_chars(idOrName.data(), idOrName.data() + idOrName.size(), number);
    if (error == std::errc{} && end == idOrName.data() + idOrName.size()) {
        if (isPropertyId(number)) {
            return number;
        }
        // A number that is no id is not tried as a name.
        return std::nullopt;
    }
    for (PropertyId id = 0; id < propertyCount; ++id) {
        if (equalIgnoringAsciiCase(idOrName, shortName(id))) {
            return id;
        }
    }
    return std::nullopt;
}

} // namespace nerlo::readers
