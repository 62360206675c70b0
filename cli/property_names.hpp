// The command line's names of the 26 catalogue properties.
#pragma once

#include "property_catalogue.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace nerlo::cli {

// One stable kebab-case English name per property, in PropertyId order: the names the command line
// accepts and the headers of the columns a table gets. Scripts depend on them; never rename one.
inline constexpr std::array<std::string_view, 26> propertyShortNames = {
    "adiabatic-lapse-rate",         // 0
    "adiabatic-compressibility",    // 1
    "specific-volume-anomaly",      // 2
    "isothermal-compressibility",   // 3
    "thermohaline-derivative",      // 4
    "bulk-modulus",                 // 5
    "dynamic-viscosity",            // 6
    "osmotic-pressure",             // 7
    "sea-salt-density",             // 8
    "pure-water-density",           // 9
    "density",                      // 10
    "surface-tension",              // 11
    "potential-temperature",        // 12
    "sound-speed",                  // 13
    "haline-contraction",           // 14
    "freezing-temperature",         // 15
    "max-density-temperature",      // 16
    "thermal-expansion",            // 17
    "heat-capacity-p",              // 18
    "heat-capacity-v",              // 19
    "specific-enthalpy",            // 20
    "specific-entropy",             // 21
    "sea-salt-specific-volume",     // 22
    "pure-water-specific-volume",   // 23
    "specific-volume",              // 24
    "conventional-specific-volume", // 25
};
static_assert(propertyShortNames.size() == static_cast<std::size_t>(propertyCount));

inline std::string_view shortName(PropertyId id) {
    return propertyShortNames[static_cast<std::size_t>(id)];
}

// The property named by its id (0 to 25) or its short name, in any letter case.
std::optional<PropertyId> findProperty(std::string_view idOrName);

} // namespace nerlo::cli
