// The inputs of a cast and how the columns of a table or a .cnv file name them.
#pragma once

#include "cast_options.hpp"
#include "input_fields.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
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

// The column schema: the inputs' names, the units their columns may be in, and Sea-Bird's codes, each
// once. The plain table, the cast's table, the .cnv reader, read_cnv and the cast page all match their
// headers through it.

// A unit an input's column may be written in, and how a value in it gives the formula's unit: (value +
// offset) * factor, in double, rounded once to float.
struct UnitEntry {
    CastInput input;
    std::string_view name;    // as messages write it
    std::string_view cfUnits; // its CF (UDUNITS) spelling
    double factor = 1;
    double offset = 0; // degrees Fahrenheit
    std::optional<TemperatureScale> scale;
    std::optional<ConductivityUnit> conductivityUnit;
    std::array<std::string_view, 6> aliases{}; // other spellings, in any letter case
};

inline constexpr double psiInDecibars = 0.6894757;
inline constexpr double footInMetres = 0.3048;
// Sea-Bird's fresh-water depth: 1.019716 m per dbar.
inline constexpr double freshWaterMetresPerDecibar = 1.019716;

inline constexpr UnitEntry unitTable[] = {
    {CastInput::Pressure, "dbar", "dbar", 1, 0, {}, {}, {"db", "decibar", "decibars"}},
    {CastInput::Pressure, "psi", "psi", psiInDecibars, 0, {}, {}, {"lb/in^2"}},
    {CastInput::Pressure, "bar", "bar", 10, 0, {}, {}, {}},
    {CastInput::Pressure,
     "m of fresh water",
     "m",
     1 / freshWaterMetresPerDecibar,
     0,
     {},
     {},
     {"fresh water, m"}},
    {CastInput::Pressure,
     "ft of fresh water",
     "ft",
     footInMetres / freshWaterMetresPerDecibar,
     0,
     {},
     {},
     {"fresh water, ft"}},
    {CastInput::Temperature,
     "degC",
     "degree_Celsius",
     1,
     0,
     {},
     {},
     {"deg C", "\u00B0C", "C", "Celsius", "degree_Celsius", "degrees C"}},
    {CastInput::Temperature,
     "degF",
     "degree_Fahrenheit",
     5.0 / 9.0,
     -32,
     {},
     {},
     {"deg F", "\u00B0F", "F", "Fahrenheit", "degree_Fahrenheit"}},
    {CastInput::Temperature, "ITS-90", "degree_Celsius", 1, 0, TemperatureScale::Its90, {}, {"ITS90", "T90"}},
    {CastInput::Temperature,
     "degF (ITS-90)",
     "degree_Fahrenheit",
     5.0 / 9.0,
     -32,
     TemperatureScale::Its90,
     {},
     {"ITS-90, deg F"}},
    {CastInput::Temperature,
     "degF (IPTS-68)",
     "degree_Fahrenheit",
     5.0 / 9.0,
     -32,
     TemperatureScale::Ipts68,
     {},
     {"IPTS-68, deg F", "ITS-68, deg F"}},
    {CastInput::Temperature,
     "IPTS-68",
     "degree_Celsius",
     1,
     0,
     TemperatureScale::Ipts68,
     {},
     {"IPTS68", "ITS-68", "T68"}},
    {CastInput::Salinity, "PSU", "1", 1, 0, {}, {}, {"PSS-78", "PSS78", "1"}},
    {CastInput::Conductivity, "mS/cm", "mS cm-1", 1, 0, {}, ConductivityUnit::MilliSiemensPerCentimetre, {}},
    {CastInput::Conductivity, "S/m", "S m-1", 10, 0, {}, ConductivityUnit::SiemensPerMetre, {}},
    {CastInput::Conductivity,
     "uS/cm",
     "uS cm-1",
     1e-3,
     0,
     {},
     ConductivityUnit::MicroSiemensPerCentimetre,
     {"\u00B5S/cm", "\u03BCS/cm"}},
    {CastInput::Depth, "m", "m", 1, 0, {}, {}, {"metres", "meters", "salt water, m"}},
    {CastInput::Depth, "ft", "ft", footInMetres, 0, {}, {}, {"feet", "salt water, ft"}},
    {CastInput::Latitude,
     "degrees north",
     "degrees_north",
     1,
     0,
     {},
     {},
     {"deg", "degrees_north", "\u00B0", "\u00B0N", "degN"}},
};

// An input's names in a table's header (besides the catalogue's letter and name) and its CF standard name.
struct InputNames {
    CastInput input;
    std::string_view standardName;
    std::array<std::string_view, 4> aliases{};
};

inline constexpr InputNames inputNamesTable[] = {
    {CastInput::Pressure, "sea_water_pressure", {"pres", "sea_water_pressure"}},
    {CastInput::Temperature, "sea_water_temperature", {"temp", "sea_water_temperature"}},
    {CastInput::Salinity,
     "sea_water_practical_salinity",
     {"SP", "sal", "psal", "sea_water_practical_salinity"}},
    {CastInput::Conductivity,
     "sea_water_electrical_conductivity",
     {"cond", "cndc", "sea_water_electrical_conductivity"}},
    {CastInput::Depth, "depth", {"depth"}},
    {CastInput::Latitude, "latitude", {"lat"}},
};

constexpr const InputNames& namesOf(CastInput input) {
    return inputNamesTable[index(input)];
}

// A Sea-Bird variable code of an input: its sensor (0 primary, 1 secondary), its rank among the codes of
// the same input and sensor (the lower taken first), and its unit (a name of unitTable).
struct CnvCode {
    std::string_view code;
    CastInput input;
    int sensor;
    int rank;
    std::string_view unit;
};

inline constexpr CnvCode cnvCodeTable[] = {
    // Pressure: Digiquartz, strain gauge, the SBE 19's and older codes; dbar and psi; then fresh-water depth.
    {"prDM", CastInput::Pressure, 0, 0, "dbar"},
    {"prdM", CastInput::Pressure, 0, 1, "dbar"},
    {"prSM", CastInput::Pressure, 0, 2, "dbar"},
    {"prM", CastInput::Pressure, 0, 3, "dbar"},
    {"pr", CastInput::Pressure, 0, 4, "dbar"},
    {"prDE", CastInput::Pressure, 0, 5, "psi"},
    {"prdE", CastInput::Pressure, 0, 6, "psi"},
    {"prSE", CastInput::Pressure, 0, 7, "psi"},
    {"prE", CastInput::Pressure, 0, 8, "psi"},
    {"depFM", CastInput::Pressure, 0, 9, "m of fresh water"},
    {"depFF", CastInput::Pressure, 0, 10, "ft of fresh water"},
    // Temperature: SBE 3 (primary, secondary), SBE 16plus, 19plus and 37, SBE 49; ITS-90 and IPTS-68,
    // degC and degF; the older codes without a unit.
    {"t090C", CastInput::Temperature, 0, 0, "ITS-90"},
    {"tv290C", CastInput::Temperature, 0, 1, "ITS-90"},
    {"t4990C", CastInput::Temperature, 0, 2, "ITS-90"},
    {"t090", CastInput::Temperature, 0, 3, "ITS-90"},
    {"t068C", CastInput::Temperature, 0, 4, "IPTS-68"},
    {"tv268C", CastInput::Temperature, 0, 5, "IPTS-68"},
    {"t4968C", CastInput::Temperature, 0, 6, "IPTS-68"},
    {"t068", CastInput::Temperature, 0, 7, "IPTS-68"},
    {"t090F", CastInput::Temperature, 0, 8, "degF (ITS-90)"},
    {"tv290F", CastInput::Temperature, 0, 9, "degF (ITS-90)"},
    {"t4990F", CastInput::Temperature, 0, 10, "degF (ITS-90)"},
    {"t068F", CastInput::Temperature, 0, 11, "degF (IPTS-68)"},
    {"tv268F", CastInput::Temperature, 0, 12, "degF (IPTS-68)"},
    {"t4968F", CastInput::Temperature, 0, 13, "degF (IPTS-68)"},
    {"t190C", CastInput::Temperature, 1, 0, "ITS-90"},
    {"t190", CastInput::Temperature, 1, 1, "ITS-90"},
    {"t168C", CastInput::Temperature, 1, 2, "IPTS-68"},
    {"t168", CastInput::Temperature, 1, 3, "IPTS-68"},
    {"t190F", CastInput::Temperature, 1, 4, "degF (ITS-90)"},
    {"t168F", CastInput::Temperature, 1, 5, "degF (IPTS-68)"},
    // Conductivity: SBE 4 (primary, secondary), SBE 16plus, 19plus, 37; S/m, mS/cm, uS/cm.
    {"c0S/m", CastInput::Conductivity, 0, 0, "S/m"},
    {"c0mS/cm", CastInput::Conductivity, 0, 1, "mS/cm"},
    {"c0uS/cm", CastInput::Conductivity, 0, 2, "uS/cm"},
    {"cond0S/m", CastInput::Conductivity, 0, 3, "S/m"},
    {"cond0mS/cm", CastInput::Conductivity, 0, 4, "mS/cm"},
    {"cond0uS/cm", CastInput::Conductivity, 0, 5, "uS/cm"},
    {"c1S/m", CastInput::Conductivity, 1, 0, "S/m"},
    {"c1mS/cm", CastInput::Conductivity, 1, 1, "mS/cm"},
    {"c1uS/cm", CastInput::Conductivity, 1, 2, "uS/cm"},
    {"cond1S/m", CastInput::Conductivity, 1, 3, "S/m"},
    {"cond1mS/cm", CastInput::Conductivity, 1, 4, "mS/cm"},
    {"cond1uS/cm", CastInput::Conductivity, 1, 5, "uS/cm"},
    // Salinity and salt-water depth.
    {"sal00", CastInput::Salinity, 0, 0, "PSU"},
    {"sal11", CastInput::Salinity, 1, 0, "PSU"},
    {"depSM", CastInput::Depth, 0, 0, "m"},
    {"depS", CastInput::Depth, 0, 1, "m"},
    {"depSF", CastInput::Depth, 0, 2, "ft"},
    {"latitude", CastInput::Latitude, 0, 0, "degrees north"},
    {"lat", CastInput::Latitude, 0, 1, "degrees north"},
};

// What a column holds: an input, in a unit (the formula's where its name says none).
struct ColumnMeaning {
    CastInput input = CastInput::Pressure;
    std::optional<ConductivityUnit> unit;  // a conductivity's, where the name says it
    std::optional<TemperatureScale> scale; // a temperature's, where the name says it
    double factor = 1;                     // to the formula's unit, (value + offset) * factor
    double offset = 0;
    std::string_view unitName; // the unit as messages write it, where the name says one
    int sensor = 0;            // of a .cnv code: 0 for the primary sensor, 1 for the secondary
    int rank = 0;              // of a .cnv code among those of its input and sensor
    bool unknownUnit = false;  // a unit in brackets that is none of the input's
};

// The unit entry of a name (the table's name or an alias, any letter case) for the input.
const UnitEntry* findUnit(CastInput input, std::string_view name);
// The units an input's column may be in, for messages: "dbar, psi, bar, ...".
std::string unitNamesText(CastInput input);

// The meaning of a table's header cell (trimmed), such as "P", "temperature", "SP", "C [mS/cm]",
// "cond[S/m]", "T (degC)", "Pressure [psi]", "z" or "lat", in any letter case.
std::optional<ColumnMeaning> tableColumnMeaning(std::string_view header);

// The meaning of a .cnv variable code, such as prDM, tv290C, c1mS/cm, cond0S/m, sal00 or depSM.
std::optional<ColumnMeaning> cnvColumnMeaning(std::string_view code);

// The input a name or code of any of these forms names, as messages and Python name it.
std::string_view inputName(CastInput input);

// The CF spelling of a unit as .cnv descriptions and table headers write it ("db", "Kg/m^3", "deg C",
// "PSU", "ITS-90, deg C", "uS/cm", "m/s", ...); the text itself where none is known.
std::string cfUnits(std::string_view unit);

// The conductivity unit a word names ("mS/cm", "S/m", "uS/cm" or "\u00B5S/cm"), in any letter case.
std::optional<ConductivityUnit> conductivityUnitNamed(std::string_view word);
std::string_view conductivityUnitText(ConductivityUnit unit);
// Multiplies a conductivity in the unit to give mS/cm.
double milliSiemensPerCentimetrePer(ConductivityUnit unit);

} // namespace nerlo::readers
