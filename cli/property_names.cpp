/*
 * Turns a command-line argument into a property id: text that is wholly an integer counts as an id
 * alone, and other text is compared, ignoring ASCII case, with the short names in id order.
 */
#include "property_names.hpp"

#include <algorithm>
#include <charconv>

namespace nerlo::cli {

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::optional<PropertyId> findProperty(std::string_view idOrName) {
    PropertyId number = -1;
    const auto [end, error] = std::from_chars(idOrName.data(), idOrName.data() + idOrName.size(), number);
    if (error == std::errc{} && end == idOrName.data() + idOrName.size()) {
        if (isPropertyId(number)) {
            return number;
        }
        // A number outside the catalogue stops here, since no short name is a number.
        return std::nullopt;
    }
    for (PropertyId id = 0; id < propertyCount; ++id) {
        if (equalIgnoringCase(idOrName, shortName(id))) {
            return id;
        }
    }
    return std::nullopt;
}

} // namespace nerlo::cli
