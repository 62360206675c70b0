/*
 * Turns the words of a table header or a .cnv variable code into a ColumnMeaning by walking the
 * constant tables of the header, where the first matching row wins. A table header is split into a
 * name and a bracketed unit, a .cnv code is looked up whole, and both take their conversion from a
 * row of unitTable through applyUnit. Nothing here keeps state, and the names and unit pointers
 * handed out refer to the constant tables, so they stay valid.
 */
#include "cast_columns.hpp"

#include "ascii_text.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace nerlo::readers {

namespace {

// The alias array has six slots and the unused ones are empty views. Without the empty test an
// empty name, as "T []" gives, would match the first row of its input that has a free slot.
bool namesUnit(const UnitEntry& unit, std::string_view name) {
    return equalIgnoringAsciiCase(name, unit.name) ||
           std::any_of(unit.aliases.begin(), unit.aliases.end(), [&](std::string_view alias) {
               return !alias.empty() && equalIgnoringAsciiCase(name, alias);
           });
}

// A header naming the input by the catalogue's letter or name, or one of the schema's aliases.
bool namesInput(std::string_view header, CastInput input) {
    // Both lookups index by the enumerator's value, so castInputIds and inputNamesTable must keep
    // the order of CastInput.
    const InputEntry& entry = castInputEntry(index(input));
    const auto& aliases = namesOf(input).aliases;
    return equalIgnoringAsciiCase(header, entry.letter) || equalIgnoringAsciiCase(header, entry.name) ||
           std::any_of(aliases.begin(), aliases.end(), [&](std::string_view alias) {
               return !alias.empty() && equalIgnoringAsciiCase(header, alias);
           });
}

// A conductivity's factor stays 1 here: the level keeps the column's own unit and the formulas are
// given its factor later, so setting 10 for S/m would convert twice. The scale is written only
// where the row has one, so in "ITS-90, deg C" the second part leaves ITS-90 standing.
void applyUnit(ColumnMeaning& meaning, const UnitEntry& unit) {
    meaning.factor = unit.conductivityUnit ? 1 : unit.factor;
    meaning.offset = unit.offset;
    meaning.unitName = unit.name;
    if (unit.scale) {
        meaning.scale = unit.scale;
    }
    if (unit.conductivityUnit) {
        meaning.unit = unit.conductivityUnit;
    }
}

// The unit text of a header, "ITS-90, deg C" or "degC": every comma-separated part a unit of the input
// (a scale and a unit together for a temperature). False if a part is none.
bool readUnitText(ColumnMeaning& meaning, std::string_view text) {
    // The whole text goes first because some aliases hold a comma themselves: "fresh water, m" is
    // one pressure unit, while its part "fresh water" alone is none and would fail below.
    if (const UnitEntry* unit = findUnit(meaning.input, text)) {
        applyUnit(meaning, *unit);
        return true;
    }
    bool any = false;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view part = trimBlanks(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const UnitEntry* unit = findUnit(meaning.input, part);
        if (unit == nullptr) {
            return false;
        }
        applyUnit(meaning, *unit);
        any = true;
    }
    return any;
}

} // namespace

static_assert(std::size(castQuantityNames) == static_cast<std::size_t>(CastQuantity::Absorption) + 1,
              "a name for every cast quantity, in their order");

std::optional<CastQuantity> findCastQuantity(std::string_view name) {
    for (const CastQuantityName& entry : castQuantityNames) {
        if (equalIgnoringAsciiCase(name, entry.name)) {
            return entry.quantity;
        }
    }
    return std::nullopt;
}

std::string_view castQuantityName(CastQuantity quantity) {
    return castQuantityNames[static_cast<std::size_t>(quantity)].name;
}

std::optional<ConductivityUnit> conductivityUnitNamed(std::string_view word) {
    if (const UnitEntry* unit = findUnit(CastInput::Conductivity, word)) {
        return unit->conductivityUnit;
    }
    return std::nullopt;
}

namespace {

// An empty optional never equals a unit, so the rows of the other inputs drop out without a look
// at their input.
const UnitEntry& conductivityEntry(ConductivityUnit unit) {
    for (const UnitEntry& entry : unitTable) {
        if (entry.conductivityUnit == unit) {
            return entry;
        }
    }
    return unitTable[0]; // every unit has its row
}

} // namespace

std::string_view conductivityUnitText(ConductivityUnit unit) {
    return conductivityEntry(unit).name;
}

// S/m gives 10, so 4.2 S/m is 42 mS/cm. The factor from one unit to another is the quotient of
// their two values.
double milliSiemensPerCentimetrePer(ConductivityUnit unit) {
    return conductivityEntry(unit).factor;
}

const UnitEntry* findUnit(CastInput input, std::string_view name) {
    for (const UnitEntry& unit : unitTable) {
        if (unit.input == input && namesUnit(unit, name)) {
            return &unit;
        }
    }
    return nullptr;
}

std::string unitNamesText(CastInput input) {
    std::vector<std::string_view> names;
    for (const UnitEntry& unit : unitTable) {
        if (unit.input == input) {
            names.push_back(unit.name);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += i == 0 ? "" : i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

std::string_view inputName(CastInput input) {
    return castInputEntry(index(input)).name;
}

std::optional<ColumnMeaning> tableColumnMeaning(std::string_view header) {
    header = trimBlanks(header);
    // The unit in brackets or parentheses: "C [mS/cm]", "cond[S/m]", "T (degC)".
    std::string_view name = header;
    std::optional<std::string_view> unitText;
    // "cond[S/m]" has 9 characters and its bracket at 4: the name is the first 4, the unit the 9 -
    // 4 - 2 = 3 after the bracket. A header that is all bracket, "[dbar]", stays whole and names
    // no input.
    if (header.size() > 2 && (header.back() == ']' || header.back() == ')')) {
        const auto open = header.rfind(header.back() == ']' ? '[' : '(');
        if (open != std::string_view::npos && open > 0) {
            name = trimBlanks(header.substr(0, open));
            unitText = trimBlanks(header.substr(open + 1, header.size() - open - 2));
        }
    }
    for (const InputNames& names : inputNamesTable) {
        if (!namesInput(name, names.input)) {
            continue;
        }
        ColumnMeaning meaning;
        meaning.input = names.input;
        if (unitText && !readUnitText(meaning, *unitText)) {
            // Starts afresh because a failed text may have been applied in part: "T [ITS-90, x]"
            // has set the scale before "x" is refused. The column still counts as the input, so
            // that the caller can report its unit.
            meaning = ColumnMeaning{};
            meaning.input = names.input;
            meaning.unknownUnit = true;
        }
        return meaning;
    }
    return std::nullopt;
}

// Compared with letter case, unlike table headers: prDM and prdM are separate codes with ranks 0
// and 1.
std::optional<ColumnMeaning> cnvColumnMeaning(std::string_view code) {
    for (const CnvCode& entry : cnvCodeTable) {
        if (entry.code != code) {
            continue;
        }
        ColumnMeaning meaning;
        meaning.input = entry.input;
        meaning.sensor = entry.sensor;
        meaning.rank = entry.rank;
        if (const UnitEntry* unit = findUnit(entry.input, entry.unit)) {
            applyUnit(meaning, *unit);
        }
        return meaning;
    }
    return std::nullopt;
}

std::string cfUnits(std::string_view unit) {
    // Sea-Bird's descriptions put a kind before the unit: "salt water, m", "ITS-90, deg C".
    const auto comma = unit.rfind(',');
    const std::string_view last = trimBlanks(comma == std::string_view::npos ? unit : unit.substr(comma + 1));
    for (const UnitEntry& entry : unitTable) {
        // No input is known here, so the rows of every input are tried, with the whole text as
        // well as its last part.
        if (namesUnit(entry, unit) || namesUnit(entry, last)) {
            return std::string(entry.cfUnits);
        }
    }
    // Units of the other columns .cnv files carry.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> others = {{
        {"kg/m^3", "kg m-3"},
        {"sigma-theta, kg/m^3", "kg m-3"},
        {"density, kg/m^3", "kg m-3"},
        {"m/s", "m s-1"},
        {"umol/kg", "umol kg-1"},
        {"umol/l", "umol l-1"},
        {"ml/l", "ml l-1"},
        {"mg/l", "mg l-1"},
        {"mg/m^3", "mg m-3"},
        {"1/m", "m-1"},
        {"%", "percent"},
        {"% saturation", "percent"},
        {"v", "V"},
        {"seconds", "s"},
        {"s", "s"},
        {"minutes", "min"},
        {"hours", "h"},
        {"julian days", "day"},
        {"ntu", "1"},
        {"10^-8 * m^3/kg", "1e-8 m3 kg-1"},
        {"j/kg", "J kg-1"},
        {"m^2/s^2", "m2 s-2"},
    }};
    for (const auto& [written, cf] : others) {
        if (equalIgnoringAsciiCase(unit, written) || equalIgnoringAsciiCase(last, written)) {
            return std::string(cf);
        }
    }
    return std::string(trimBlanks(unit));
}

} // namespace nerlo::readers
