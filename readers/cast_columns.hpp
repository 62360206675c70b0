// The inputs of a cast and how the columns of a table or a .cnv file name them.
#pragma once

#include "cast_options.hpp"
#include "input_fields.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace nerlo::readers {

enum class CastInput { Pressure, Temperature, Salinity, Conductivity, Depth, Latitude };
inline constexpr std::size_t castInputCount = 6;

// The catalogue's row of each (inputs.def): its name in messages and headers, its limits (the
// conductivity's in mS/cm) and its unit.
inline constexpr std::array<InputId, castInputCount> castInputIds = {
    input::pressure, input::temperature, input::salinity, input::conductivity, input::depth, input::latitude};

constexpr const InputEntry& castInputEntry(std::size_t input) {
    return inputEntry(castInputIds[input]);
}

// What stands between a limit and its unit in messages: a space, but none before the degree of an angle.
constexpr std::string_view unitSeparator(std::string_view unit) {
    return unit.empty() || unit == "\u00B0" ? "" : " ";
}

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

} // namespace nerlo::readers
