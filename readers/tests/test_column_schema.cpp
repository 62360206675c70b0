// The column schema: every Sea-Bird code and every header form an input is read under, with its unit.
#include "cast_columns.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace nerlo::readers {
namespace {

// Looks up Sea-Bird codes and table headers in the column schema and compares what they mean with
// rows written out by hand. The rows of cnvCases go through cnvColumnMeaning, those of tableCases
// through tableColumnMeaning, and expectMeaning checks both. Two more tests walk the schema's own
// tables for repeated codes and missing units, and check how written units are spelled for CF.
struct MeaningCase {
    const char* name;
    CastInput input;
    int sensor;
    double factor;
    // Added before the factor multiplies; only so do -32 and 5/9 turn 212 degF into (212 - 32) * 5
    // / 9 = 100 deg C.
    double offset;
    std::optional<TemperatureScale> scale;
    std::optional<ConductivityUnit> unit;
};

constexpr auto its90 = TemperatureScale::Its90;
constexpr auto ipts68 = TemperatureScale::Ipts68;
constexpr auto sPerM = ConductivityUnit::SiemensPerMetre;
constexpr auto mSPerCm = ConductivityUnit::MilliSiemensPerCentimetre;
constexpr auto uSPerCm = ConductivityUnit::MicroSiemensPerCentimetre;

// depFM and depFF are depths read as pressure: 10 m becomes 10 / 1.019716, about 9.807 dbar, while
// depS stays a depth. Conductivity keeps factor 1 in each of its units and names the unit instead.
const MeaningCase cnvCases[] = {
    {"prDM", CastInput::Pressure, 0, 1, 0, {}, {}},
    {"pr", CastInput::Pressure, 0, 1, 0, {}, {}},
    {"prdE", CastInput::Pressure, 0, 0.6894757, 0, {}, {}},
    {"depFM", CastInput::Pressure, 0, 1 / 1.019716, 0, {}, {}},
    {"depFF", CastInput::Pressure, 0, 0.3048 / 1.019716, 0, {}, {}},
    {"tv290C", CastInput::Temperature, 0, 1, 0, its90, {}},
    {"t090", CastInput::Temperature, 0, 1, 0, its90, {}},
    {"t068", CastInput::Temperature, 0, 1, 0, ipts68, {}},
    {"t168C", CastInput::Temperature, 1, 1, 0, ipts68, {}},
    {"t090F", CastInput::Temperature, 0, 5.0 / 9.0, -32, its90, {}},
    {"t168F", CastInput::Temperature, 1, 5.0 / 9.0, -32, ipts68, {}},
    {"cond0S/m", CastInput::Conductivity, 0, 1, 0, {}, sPerM},
    {"c1mS/cm", CastInput::Conductivity, 1, 1, 0, {}, mSPerCm},
    {"c0uS/cm", CastInput::Conductivity, 0, 1, 0, {}, uSPerCm},
    {"sal11", CastInput::Salinity, 1, 1, 0, {}, {}},
    {"depS", CastInput::Depth, 0, 1, 0, {}, {}},
    {"depSF", CastInput::Depth, 0, 0.3048, 0, {}, {}},
    {"latitude", CastInput::Latitude, 0, 1, 0, {}, {}},
};

// A temperature header has a scale only where its unit names one, so degF and a plain degree sign
// with C leave it empty.
const MeaningCase tableCases[] = {
    {"P", CastInput::Pressure, 0, 1, 0, {}, {}},
    {"pres [db]", CastInput::Pressure, 0, 1, 0, {}, {}},
    {"Pressure (psi)", CastInput::Pressure, 0, 0.6894757, 0, {}, {}},
    {"SP", CastInput::Salinity, 0, 1, 0, {}, {}},
    {"PSAL [PSU]", CastInput::Salinity, 0, 1, 0, {}, {}},
    {"T [ITS-90, deg C]", CastInput::Temperature, 0, 1, 0, its90, {}},
    {"temperature (degF)", CastInput::Temperature, 0, 5.0 / 9.0, -32, {}, {}},
    {"T [\u00B0C]", CastInput::Temperature, 0, 1, 0, {}, {}},
    {"cond[S/m]", CastInput::Conductivity, 0, 1, 0, {}, sPerM},
    {"C [\u00B5S/cm]", CastInput::Conductivity, 0, 1, 0, {}, uSPerCm},
    {"z [ft]", CastInput::Depth, 0, 0.3048, 0, {}, {}},
    {"lat", CastInput::Latitude, 0, 1, 0, {}, {}},
};

void expectMeaning(const MeaningCase& test, const std::optional<ColumnMeaning>& meaning) {
    SCOPED_TRACE(test.name);
    // A failed ASSERT returns from this function only, so the caller's loop goes on with the next
    // row.
    ASSERT_TRUE(meaning);
    EXPECT_EQ(meaning->input, test.input);
    EXPECT_EQ(meaning->sensor, test.sensor);
    EXPECT_DOUBLE_EQ(meaning->factor, test.factor);
    EXPECT_EQ(meaning->offset, test.offset);
    EXPECT_EQ(meaning->scale, test.scale);
    EXPECT_EQ(meaning->unit, test.unit);
    EXPECT_FALSE(meaning->unknownUnit);
}

TEST(ColumnSchema, ReadsEverySeaBirdCodeInItsUnit) {
    for (const MeaningCase& test : cnvCases) {
        expectMeaning(test, cnvColumnMeaning(test.name));
    }
    EXPECT_FALSE(cnvColumnMeaning("sigma-\u00E900"));
    EXPECT_FALSE(cnvColumnMeaning("PRDM")); // codes are case-sensitive: c0S/m is not C0s/M
}

TEST(ColumnSchema, ReadsTableHeadersByNameAliasAndUnit) {
    for (const MeaningCase& test : tableCases) {
        expectMeaning(test, tableColumnMeaning(test.name));
    }
    // A known name with a unit the schema lacks still has a meaning, marked unknownUnit; a name it
    // does not know, such as station below, has none.
    const std::optional<ColumnMeaning> kPa = tableColumnMeaning("P [kPa]");
    ASSERT_TRUE(kPa);
    EXPECT_TRUE(kPa->unknownUnit);
    EXPECT_FALSE(tableColumnMeaning("station"));
}

TEST(ColumnSchema, HoldsEachCodeOnceWithAUnitOfItsInput) {
    std::set<std::string_view> codes;
    for (const CnvCode& code : cnvCodeTable) {
        SCOPED_TRACE(code.code);
        // insert gives false in second for a code already seen.
        EXPECT_TRUE(codes.insert(code.code).second);
        const UnitEntry* unit = findUnit(code.input, code.unit);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->input, code.input);
    }
    for (const UnitEntry& unit : unitTable) {
        EXPECT_FALSE(unit.cfUnits.empty()) << unit.name;
    }
}

TEST(ColumnSchema, SpellsTheFilesUnitsAsCfDoes) {
    // Words before the comma are dropped, as in "salt water, m"; a text that is no known unit,
    // furlongs, comes back as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"db", "dbar"},
        {"psi", "psi"},
        {"ITS-90, deg C", "degree_Celsius"},
        {"PSU", "1"},
        {"S/m", "S m-1"},
        {"uS/cm", "uS cm-1"},
        {"salt water, m", "m"},
        {"Kg/m^3", "kg m-3"},
        {"sigma-theta, Kg/m^3", "kg m-3"},
        {"m/s", "m s-1"},
        {"seconds", "s"},
        {"umol/Kg", "umol kg-1"},
        {"deg", "degrees_north"},
        {"furlongs", "furlongs"},
    };
    for (const auto& [written, cf] : cases) {
        EXPECT_EQ(cfUnits(written), cf) << written;
    }
}

} // namespace
} // namespace nerlo::readers
