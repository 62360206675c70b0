// The inputs of a cast and how the columns of a table or a .cnv file name them.
#pragma once

#include "cast_options.hpp"
#include "input_fields.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace nerlo::cli {

enum class CastInput { Pressure, Temperature, Salinity, Conductivity, Depth, Latitude };
inline constexpr std::size_t castInputCount = 6;

struct CastInputInfo {
    std::string_view name;    // in messages
    std::string_view headers; // the header names a table may use, as the messages list them
    float lower, upper;       // inclusive limits of the admitted values (conductivity: in mS/cm)
    std::string_view unit;    // in messages about the limits
};
inline constexpr std::array<CastInputInfo, castInputCount> castInputs = {{
    {"pressure", "P or pressure", inputEntry(input::pressure).lower, inputEntry(input::pressure).upper,
     " dbar"},
    {"temperature", "T or temperature", inputEntry(input::temperature).lower,
     inputEntry(input::temperature).upper, " \u00B0C"},
    {"salinity", "S or salinity", inputEntry(input::salinity).lower, inputEntry(input::salinity).upper, ""},
    {"conductivity", "C, cond or conductivity", inputEntry(input::conductivity).lower,
     inputEntry(input::conductivity).upper, " mS/cm"},
    {"depth", "depth or z", inputEntry(input::depth).lower, inputEntry(input::depth).upper, " m"},
    {"latitude", "lat or latitude", inputEntry(input::latitude).lower, inputEntry(input::latitude).upper,
     "\u00B0"},
}};

constexpr std::size_t index(CastInput input) {
    return static_cast<std::size_t>(input);
}

// What a column holds: an input, with the conductivity's unit or the temperature's scale when the
// column's name says it.
struct ColumnMeaning {
    CastInput input;
    std::optional<ConductivityUnit> unit;
    std::optional<TemperatureScale> scale;
    int sensor = 0;           // of a .cnv code: 0 for the primary sensor, 1 for the secondary
    bool unknownUnit = false; // a conductivity header with a unit in brackets that is none of ours
};

// The meaning of a table's header cell (trimmed), such as "P", "temperature", "C [mS/cm]", "cond[S/m]",
// "z" or "lat", in any letter case.
std::optional<ColumnMeaning> tableColumnMeaning(std::string_view header);

// The meaning of a .cnv variable code, such as prDM, t090C, c1mS/cm, sal00 or depSM.
std::optional<ColumnMeaning> cnvColumnMeaning(std::string_view code);

// The conductivity unit a word names ("mS/cm", "S/m", "uS/cm" or "\u00B5S/cm"), in any letter case.
std::optional<ConductivityUnit> conductivityUnitNamed(std::string_view word);
std::string_view conductivityUnitText(ConductivityUnit unit);
// Multiplies a conductivity in the unit to give mS/cm.
double milliSiemensPerCentimetrePer(ConductivityUnit unit);

} // namespace nerlo::cli
