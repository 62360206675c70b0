// What nerlo-calc computes along a CTD cast besides the 26 properties, and the options that say how
// the cast's inputs are to be read.
#pragma once

#include "property_catalogue.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nerlo::cli {

// The columns a table may get besides the properties: inputs derived from others, and the quantities
// of a cast's profile.
enum class CastQuantity {
    Salinity,         // the salinity read
    Conductivity,     // the conductivity read, in the conductivity unit
    Pressure,         // the pressure read, dbar
    PotentialDensity, // at the reference pressure, kg m^-3
};

struct CastQuantityName {
    CastQuantity quantity;
    std::string_view name; // on the command line and as the column's header
    std::string_view description;
};

inline constexpr CastQuantityName castQuantityNames[] = {
    {CastQuantity::Salinity, "salinity", "the practical salinity read"},
    {CastQuantity::Conductivity, "conductivity", "the conductivity read, in the conductivity unit"},
    {CastQuantity::Pressure, "pressure", "the pressure read, dbar"},
    {CastQuantity::PotentialDensity, "potential-density",
     "potential density at the reference pressure, kg/m3"},
};

std::optional<CastQuantity> findCastQuantity(std::string_view name);
std::string_view castQuantityName(CastQuantity quantity);

// A column of a table's output: a property or a quantity of the cast.
using TableColumn = std::variant<PropertyId, CastQuantity>;

enum class TemperatureScale { Ipts68, Its90 };
enum class ConductivityUnit { MilliSiemensPerCentimetre, SiemensPerMetre, MicroSiemensPerCentimetre };

struct CastOptions {
    std::vector<TableColumn> columns; // every requested column, in the command line's order
    TemperatureScale temperatureScale = TemperatureScale::Ipts68;
    bool temperatureScaleGiven = false;
    std::optional<ConductivityUnit> conductivityUnit;
    std::optional<float> referencePressure; // dbar
};

} // namespace nerlo::cli
