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
    int id = -1;
    const auto [end, error] = std::from_chars(idOrName.data(), idOrName.data() + idOrName.size(), id);
    if (error == std::errc{} && end == idOrName.data() + idOrName.size()) {
        if (id >= 0 && id < static_cast<int>(propertyShortNames.size())) {
            return static_cast<PropertyId>(id);
        }
        return std::nullopt;
    }
    for (std::size_t i = 0; i < propertyShortNames.size(); ++i) {
        if (equalIgnoringCase(idOrName, propertyShortNames[i])) {
            return static_cast<PropertyId>(i);
        }
    }
    return std::nullopt;
}

} // namespace nerlo::cli
