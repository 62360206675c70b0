/*
 * Computes the output columns of a cast from the rows of a table or a .cnv file. One of the two
 * header matchers runs first and, through resolveColumns, settles which file columns are read, in
 * what units and limits, and what each output column needs; the methods for rows are const and
 * work on that. Each row becomes a Level whose known bits say which inputs it has, and a cell
 * counts only where they cover its column's needs. Results lie row by row, at row * width +
 * column. Where a cast is processed, processCast comes before computeProfile, which passes over
 * the rows it marked as skipped.
 */
#include "cast_computation.hpp"

#include "ascii_text.hpp"
#include "cast.hpp"
#include "input_check.hpp"
#include "message_text.hpp"
#include "number_text.hpp"
#include "property_dispatch.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace nerlo::readers {

namespace {

// "a, b or c".
template <typename Text>
std::string listText(const std::vector<Text>& items, std::string_view last = " or ") {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += i == 0 ? std::string_view() : i + 1 == items.size() ? last : std::string_view(", ");
        text += items[i];
    }
    return text;
}

// The schema's .cnv codes of an input, for messages: "sal00 or sal11".
std::string cnvCodesText(CastInput input) {
    std::vector<std::string_view> codes;
    for (const CnvCode& code : cnvCodeTable) {
        if (code.input == input) {
            codes.push_back(code.code);
        }
    }
    return listText(codes);
}

constexpr unsigned pressureTemperatureSalinity =
    bit(CastInput::Pressure) | bit(CastInput::Temperature) | bit(CastInput::Salinity);

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// What the salinity is found from where the table has no salinity column.
constexpr unsigned conductivitySalinitySources =
    bit(CastInput::Conductivity) | bit(CastInput::Temperature) | bit(CastInput::Pressure);

// The decimals of a number's text, and whether it has an exponent: a bin's mean of a column is written
// with one decimal more than its scans have, in their exponent form if they have one.
void widenForm(std::string_view text, int& decimals, std::uint8_t& exponent) {
    // For "1.250e-3" the mantissa is "1.250" with its point at 1, so the decimals are 5 - 1 - 1 =
    // 3 and the exponent is noted. Without an exponent, e is npos and substr takes the whole text.
    // The text must already be known to be a number, as the e of a word would count too.
    const std::size_t e = text.find_first_of("eE");
    exponent |= e != std::string_view::npos ? 1 : 0;
    const std::string_view mantissa = text.substr(0, e);
    const std::size_t point = mantissa.find('.');
    if (point != std::string_view::npos) {
        decimals = std::max(decimals, static_cast<int>(mantissa.size() - point - 1));
    }
}

// The levels' latitudes as the array routines take them: one, where every level has the same (a
// cast's own, or --latitude's), whose sine they then take once.
std::span<const float> latitudesOf(const std::vector<float>& latitude) {
    // Compares bits rather than values, so equal NaNs count as the same and 0 and -0 do not. The
    // span returned looks into the vector and holds only until that is changed.
    const auto same = [&](float x) {
        return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(latitude[0]);
    };
    if (!latitude.empty() && std::all_of(latitude.begin(), latitude.end(), same)) {
        return {latitude.data(), 1};
    }
    return latitude;
}

} // namespace

void CastGroup::clear() {
    text.clear();
    rows.clear();
    results.clear();
    messages.clear();
    key.clear();
    keyed = false;
}
void CastGroup::append(const CastGroup& other) {
    // A row's textBegin and messagesEnd are offsets into its own group, so they move by the sizes
    // this group had before the texts were joined: with 100 bytes here, a row at 20 goes to 120.
    // The row index in levelAbove is not moved, so groups are to be joined before computeProfile
    // sets it. Both groups must have the same columns, or the results would no longer line up with
    // the rows.
    const std::size_t textShift = text.size(), messageShift = messages.size();
    text += other.text;
    messages += other.messages;
    results.insert(results.end(), other.results.begin(), other.results.end());
    for (Row row : other.rows) {
        row.textBegin += textShift;
        row.messagesEnd += messageShift;
        rows.push_back(std::move(row));
    }
    // The first key stands: a group that has one keeps it, and one without takes the other's.
    if (!keyed && other.keyed) {
        key = other.key;
        keyed = true;
    }
}

CastComputation::CastComputation(const CastOptions& options, std::span<const PropertyId> properties,
                                 const MethodSettings& methods, bool cnv)
    : options_(options), properties_(properties), methods_(methods), cnv_(cnv) {
    columnOf_.fill(noColumn);
}

bool CastComputation::matchTableHeader(std::span<const std::string> names, std::uint64_t headerLine,
                                       Messages& messages) {
    for (const std::string& name : names) {
        // Every column gets an entry, whether it is an input or not: messages index the names by
        // column, and averageBins takes their number as the number of columns in a record.
        headerNames_.push_back(shownText(name, shownCellLength));
    }
    bool usable = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // There is no continue here, so the column that tells the casts apart may also be the
        // time, the flag or an input.
        if (options_.castColumn && castColumn_ == noColumn &&
            equalIgnoringAsciiCase(names[i], *options_.castColumn)) {
            castColumn_ = i;
        }
        noteScanColumn(names[i], i);
        const std::optional<ColumnMeaning> meaning = tableColumnMeaning(names[i]);
        if (!meaning) {
            continue;
        }
        const std::size_t input = index(meaning->input);
        // In a table two columns for one input are an error, as nothing ranks one above the other.
        // The loop goes on, so a third column is reported as well, again beside the first.
        if (columnOf_[input] != noColumn) {
            messages.report(headerLine, fmt::format("two {} columns: {} ({}) and {} ({})",
                                                    castInputEntry(input).name, columnOf_[input] + 1,
                                                    headerNames_[columnOf_[input]], i + 1, headerNames_[i]));
            usable = false;
            continue;
        }
        columnOf_[input] = i;
        meaningOf_[input] = meaning;
    }
    // After a duplicate resolveColumns is not run, which spares messages that would only follow
    // from it. Needs, limits and units are then unset, so no row may be read after false.
    return usable && resolveColumns(headerLine, messages);
}

bool CastComputation::matchCnvHeader(const CnvHeader& header, std::uint64_t headerLine, Messages& messages) {
    headerLatitude_ = header.latitude;
    headerLatitudeText_ = header.latitudeText;
    headerLatitudeLine_ = header.latitudeLine;
    scanInterval_ = header.scanInterval;
    // The line that readScanExtras counts the scans' times from, where the file gives an interval
    // and has no time column.
    firstDataLine_ = header.firstDataLine ? header.firstDataLineNumber : headerLine + 1;
    for (std::size_t i = 0; i < header.columns.size(); ++i) {
        const CnvColumn& column = header.columns[i];
        // The number in the message counts from 0, as the header's own name lines do; the other
        // messages count columns from 1.
        if (column.code.empty()) {
            messages.report(headerLine, fmt::format("the header names no column {} (# name {} = ...)", i, i));
            return false;
        }
        headerNames_.push_back(shownText(column.code, shownCellLength));
        if (options_.castColumn && castColumn_ == noColumn &&
            equalIgnoringAsciiCase(column.code, *options_.castColumn)) {
            castColumn_ = i;
        }
        noteScanColumn(column.fileCode, i);
        // The meaning comes from fileCode, which several columns may share, while messages and the
        // choice of the cast's column use code.
        const std::optional<ColumnMeaning> meaning = cnvColumnMeaning(column.fileCode);
        if (!meaning) {
            continue;
        }
        // The primary sensor's column, of its codes the first in the schema's order; of two alike, the first.
        const std::size_t input = index(meaning->input);
        // The sensor counts before the rank. With t190C (sensor 1, rank 0), t068C (0, 4) and t090C
        // (0, 0) in this order, the second replaces the first and the third the second. The
        // comparisons are strict, so an equal one that comes later changes nothing. The test for
        // noColumn must stand first, as meaningOf_ is empty until a column is chosen.
        if (columnOf_[input] == noColumn || meaning->sensor < meaningOf_[input]->sensor ||
            (meaning->sensor == meaningOf_[input]->sensor && meaning->rank < meaningOf_[input]->rank)) {
            columnOf_[input] = i;
            meaningOf_[input] = meaning;
        }
    }
    if (!resolveColumns(headerLine, messages)) {
        return false;
    }
    // A code the file gives more than once: which of its columns is the input, said once.
    for (std::size_t input = 0; input < castInputCount; ++input) {
        // This waits for resolveColumns because readInputs_ is only settled there: a doubled
        // column that nothing asked for needs no message. The message leaves the header usable.
        const std::size_t chosen = columnOf_[input];
        if (!(readInputs_ & (1u << input)) || chosen == noColumn) {
            continue;
        }
        std::vector<std::string> alike;
        for (std::size_t i = 0; i < header.columns.size(); ++i) {
            if (header.columns[i].fileCode == header.columns[chosen].fileCode) {
                alike.push_back(fmt::format("{} ({})", i + 1, headerNames_[i]));
            }
        }
        if (alike.size() > 1) {
            messages.report(
                headerLine,
                fmt::format("the .cnv file has {} {} columns, {}: the {} is column {}", alike.size(),
                            shownText(header.columns[chosen].fileCode, shownCellLength),
                            listText(alike, " and "), inputName(static_cast<CastInput>(input)), chosen + 1));
        }
    }
    return true;
}

// Runs once, after the header's columns are matched. The order matters: the latitude is settled
// before the needs, the needs before the checks, and the checks before readInputs_ is cut down to
// the columns that exist.
bool CastComputation::resolveColumns(std::uint64_t headerLine, Messages& messages) {
    for (std::size_t input = 0; input < castInputCount; ++input) {
        if (columnOf_[input] != noColumn) {
            tableInputs_ |= 1u << input;
        }
    }
    const auto has = [&](CastInput input) { return (tableInputs_ & bit(input)) != 0; };
    // The command line's latitude over the file's; a lat column where neither is given.
    std::optional<double> headerLatitude = headerLatitude_;
    // Taking the lat column out of tableInputs_ means its cells are never read, so a bad one
    // cannot spoil a row. Dropping the header's latitude keeps one that is out of range from being
    // reported when it is not used.
    if (options_.latitude) {
        latitude_ = options_.latitude;
        tableInputs_ &= ~bit(CastInput::Latitude);
        columnOf_[index(CastInput::Latitude)] = noColumn;
        headerLatitude.reset();
    } else if (headerLatitude && !has(CastInput::Latitude) && std::abs(*headerLatitude) <= 90) {
        latitude_ = static_cast<float>(*headerLatitude);
    }
    const bool latitudeKnown = latitude_ || has(CastInput::Latitude);

    // A derived input needs what it comes from: the pressure from the depth and the latitude, the salinity
    // from the conductivity, the temperature and the pressure.
    const bool pressureFromDepth = !has(CastInput::Pressure) && has(CastInput::Depth);
    const bool salinityFromConductivity = !has(CastInput::Salinity) && has(CastInput::Conductivity);
    const unsigned pressureSources =
        pressureFromDepth ? bit(CastInput::Depth) | bit(CastInput::Latitude) : bit(CastInput::Pressure);
    // The sources nest: a table with C, T and z that is asked for the salinity reads the
    // conductivity and the temperature and, for the pressure, the depth and the latitude.
    const unsigned salinitySources =
        salinityFromConductivity
            ? bit(CastInput::Conductivity) | bit(CastInput::Temperature) | pressureSources
            : bit(CastInput::Salinity);
    // Turns what a column needs into what must be read from the file. The profile bits fall away
    // here, as they stand for no input.
    const auto sources = [&](unsigned needs) {
        unsigned read =
            needs & (bit(CastInput::Temperature) | bit(CastInput::Latitude) | bit(CastInput::Conductivity));
        if (needs & bit(CastInput::Pressure)) {
            read |= pressureSources;
        }
        if (needs & bit(CastInput::Salinity)) {
            read |= salinitySources;
        }
        return read;
    };

    columns_ = options_.columns;
    if (columns_.empty()) { // a caller that names the properties alone
        columns_.assign(properties_.begin(), properties_.end());
    }
    bool salinityUsed = false;
    // Fills columnNeeds_ in step with columns_: the known bits a level must have for the cell of
    // that column to count. readInputs_ gathers the sources of them all.
    for (const TableColumn& column : columns_) {
        unsigned needs = 0;
        if (const auto* property = std::get_if<PropertyId>(&column)) {
            const PropertyInputs uses = propertyInputs(*property);
            needs = (uses.pressure ? bit(CastInput::Pressure) : 0u) |
                    (uses.temperature ? bit(CastInput::Temperature) : 0u) |
                    (uses.salinity ? bit(CastInput::Salinity) : 0u);
        } else {
            switch (std::get<CastQuantity>(column)) {
            case CastQuantity::Salinity:
                needs = bit(CastInput::Salinity);
                break;
            case CastQuantity::Conductivity:
                // A conductivity column is written as it is, in the unit asked for; without one
                // the conductivity is computed back from the salinity, the temperature and the
                // pressure.
                needs =
                    has(CastInput::Conductivity) ? bit(CastInput::Conductivity) : pressureTemperatureSalinity;
                break;
            case CastQuantity::Pressure:
                needs = bit(CastInput::Pressure);
                break;
            case CastQuantity::Depth:
                needs = bit(CastInput::Pressure) | bit(CastInput::Latitude);
                break;
            case CastQuantity::PotentialDensity:
                needs = pressureTemperatureSalinity;
                break;
            case CastQuantity::N2:
                // profileLevelBit and levelAboveBit are set by computeProfile alone, so these
                // cells stay empty until the cast has been seen whole. N2 lies between two levels,
                // so the cast's first level has none.
                needs =
                    pressureTemperatureSalinity | bit(CastInput::Latitude) | profileLevelBit | levelAboveBit;
                break;
            case CastQuantity::GeopotentialAnomaly:
                needs = pressureTemperatureSalinity | profileLevelBit;
                break;
            case CastQuantity::MeanSoundSpeed:
                needs = pressureTemperatureSalinity | bit(CastInput::Latitude) | profileLevelBit;
                break;
            case CastQuantity::Absorption:
                needs = pressureTemperatureSalinity | bit(CastInput::Latitude);
                break;
            case CastQuantity::DescentRate:
                needs = bit(CastInput::Pressure) | bit(CastInput::Latitude);
                break;
            }
        }
        salinityUsed |= (needs & bit(CastInput::Salinity)) != 0;
        columnNeeds_.push_back(needs);
        readInputs_ |= sources(needs);
    }
    // A salinity found from the conductivity is written too, first.
    if (salinityFromConductivity && salinityUsed &&
        std::find(columns_.begin(), columns_.end(), TableColumn{CastQuantity::Salinity}) == columns_.end()) {
        // Goes into both vectors at the same place to keep them in step, and before the loop below
        // notes column positions, which would otherwise be off by one. A density asked of a table
        // with C, T and P thus gives two columns, the salinity and the density.
        columns_.insert(columns_.begin(), TableColumn{CastQuantity::Salinity});
        columnNeeds_.insert(columnNeeds_.begin(), bit(CastInput::Salinity));
    }
    // The segments and bins need the pressure, the bins by depth the latitude too.
    const CastProcessing& processing = options_.processing;
    if (processing.any()) {
        // Needed even if no output column uses the pressure, since processCast finds the segments
        // and places the bins by it.
        readInputs_ |= sources(bit(CastInput::Pressure) |
                               (processing.binSize && processing.binByDepth ? bit(CastInput::Latitude) : 0u));
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const auto* quantity = std::get_if<CastQuantity>(&columns_[i]);
        if (quantity == nullptr) {
            continue;
        }
        if (*quantity == CastQuantity::DescentRate) {
            descentRateColumn_ = i;
        }
        std::size_t* column = *quantity == CastQuantity::N2                    ? &n2Column_
                              : *quantity == CastQuantity::GeopotentialAnomaly ? &geopotentialColumn_
                              : *quantity == CastQuantity::MeanSoundSpeed      ? &meanSoundSpeedColumn_
                                                                               : nullptr;
        // One set of levels serves all the profile columns, so profileNeeds_ is the union of their
        // inputs: with N2 beside the geopotential anomaly, a row without a latitude is a level for
        // neither. The bits computeProfile sets itself are taken out, or no row would ever
        // qualify.
        if (column != nullptr) {
            *column = i;
            profile_ = true;
            profileNeeds_ |= columnNeeds_[i] & ~(profileLevelBit | levelAboveBit);
        }
    }

    bool usable = true;
    // Notes the failure and goes on, so that one run tells everything the header lacks.
    const auto fail = [&](std::uint64_t line, std::string message) {
        messages.report(line, message);
        usable = false;
    };
    const auto reads = [&](CastInput input) { return (readInputs_ & bit(input)) != 0; };
    // With a depth column the sources ask for the depth in place of the pressure, so this holds
    // only where the file has neither. The salinity and the conductivity work alike further down.
    if (reads(CastInput::Pressure) && !has(CastInput::Pressure)) {
        fail(headerLine,
             cnv_ ? fmt::format("the .cnv file has no pressure column ({}) nor a depth column ({})",
                                cnvCodesText(CastInput::Pressure), cnvCodesText(CastInput::Depth))
                  : "no pressure column: the header must name one P or pressure column (or a depth "
                    "or z column, with the latitude)");
    }
    if (reads(CastInput::Temperature) && !has(CastInput::Temperature)) {
        fail(headerLine, cnv_ ? fmt::format("the .cnv file has no temperature column ({})",
                                            cnvCodesText(CastInput::Temperature))
                              : "no temperature column: the header must name one T or temperature column");
    }
    if (reads(CastInput::Salinity) && !has(CastInput::Salinity)) {
        fail(headerLine,
             cnv_ ? fmt::format("the .cnv file has no salinity column ({}) nor a conductivity column ({})",
                                cnvCodesText(CastInput::Salinity), cnvCodesText(CastInput::Conductivity))
                  : "no salinity column: the header must name one S or salinity column (or a "
                    "conductivity column: C, cond or conductivity)");
    }
    if (reads(CastInput::Conductivity) && !has(CastInput::Conductivity)) {
        fail(headerLine, "no conductivity column: the header must name one C, cond or conductivity column");
    }
    if (reads(CastInput::Latitude) && !latitudeKnown) {
        // A header latitude is left here only when it was out of range, since one within range has
        // become latitude_; it is reported at the line it stands on.
        if (headerLatitude) {
            fail(headerLatitudeLine_,
                 fmt::format(
                     "the latitude {} is outside -90 to 90 degrees: give the cast's own with --latitude DEG",
                     quotedForMessage(headerLatitudeText_)));
        } else {
            fail(headerLine, fmt::format("{} needs the latitude: give --latitude DEG{}",
                                         pressureFromDepth && reads(CastInput::Depth)
                                             ? "no pressure column: the pressure from the depth"
                                             : "the depth",
                                         cnv_ ? "" : " or a lat column"));
        }
    }
    for (std::size_t input = 0; input < castInputCount; ++input) {
        const std::size_t column = columnOf_[input];
        // Only the inputs that are read are checked: an unknown unit on a column nobody needs does
        // no harm. The test for noColumn guards the look into meaningOf_.
        if (!(readInputs_ & (1u << input)) || column == noColumn || !meaningOf_[input]->unknownUnit) {
            continue;
        }
        std::vector<std::string> names;
        for (const UnitEntry& unit : unitTable) {
            if (index(unit.input) == input) {
                names.push_back(fmt::format("[{}]", unit.name));
            }
        }
        const std::string units = listText(names);
        fail(headerLine,
             fmt::format("column {} ({}): the unit in brackets is no {} unit: write {}", column + 1,
                         headerNames_[column], inputName(static_cast<CastInput>(input)), units));
    }
    if (reads(CastInput::Conductivity) && has(CastInput::Conductivity)) {
        const ColumnMeaning& meaning = *meaningOf_[index(CastInput::Conductivity)];
        const std::size_t column = columnOf_[index(CastInput::Conductivity)];
        // The unit in the header goes before the option, and no default stands in for a missing
        // one, as S/m and mS/cm differ tenfold.
        if (meaning.unknownUnit) {
            // said above
        } else if (meaning.unit) {
            inputConductivityUnit_ = *meaning.unit;
        } else if (options_.conductivityUnit) {
            inputConductivityUnit_ = *options_.conductivityUnit;
        } else {
            fail(headerLine,
                 fmt::format(
                     "column {} ({}): the conductivity's unit is not given: head the column {} [mS/cm] "
                     "or {} [S/m], or give --conductivity-unit mS/cm or S/m",
                     column + 1, headerNames_[column], headerNames_[column], headerNames_[column]));
        }
    }
    // The option thus has two uses: it is the unit of a column that names none, and the unit
    // written in either case. A column headed [S/m] with mS/cm as the option is read in S/m and
    // written in mS/cm.
    outputConductivityUnit_ = options_.conductivityUnit.value_or(inputConductivityUnit_);
    conductivityFactor_ = milliSiemensPerCentimetrePer(inputConductivityUnit_);
    // When set, readLevel leaves the salinity to computeGroupSalinities, which finds it for many
    // rows at once. Not for casts that are processed: processCast goes straight to
    // computeRowsColumns, which takes each level's salinity as it finds it.
    salinityByGroup_ = salinityFromConductivity && grouped() && !processes();
    if ((processing.loopEdit || descentRateColumn_ != noColumn) && timeColumn_ == noColumn &&
        !scanInterval_) {
        fail(headerLine, fmt::format("{} needs the scans' times: a time column (timeS or time, in seconds){}",
                                     processing.loopEdit ? "the loop edit" : "the descent rate",
                                     cnv_ ? " or the file's # interval = seconds: line" : ""));
    }
    if (options_.castColumn && castColumn_ == noColumn) {
        fail(headerLine, fmt::format("no column {} to tell the casts apart (--cast)",
                                     quotedForMessage(*options_.castColumn)));
    }
    // The scale of the temperatures read, and of those computed (a freezing temperature too, which
    // reads none): the column's own, else the option's.
    const auto& temperatureMeaning = meaningOf_[index(CastInput::Temperature)];
    temperatureScale_ = temperatureMeaning && temperatureMeaning->scale ? *temperatureMeaning->scale
                                                                        : options_.temperatureScale;
    // Must follow the checks above, which look for inputs that are read but missing. From here on
    // each bit left has a column, so readLevel can use columnOf_ without a test.
    readInputs_ &= tableInputs_;
    // Each input's limits in its column's unit: tables and .cnv files hold scans from 10 dbar above the
    // sea surface (deck and surface scans), which the dialog's limits do not.
    for (std::size_t input = 0; input < castInputCount; ++input) {
        const InputEntry& info = castInputEntry(input);
        ColumnLimits& limits = limits_[input];
        const bool conductivity = input == index(CastInput::Conductivity);
        if (meaningOf_[input] && !conductivity) {
            limits.factor = meaningOf_[input]->factor;
            limits.offset = meaningOf_[input]->offset;
            if (limits.factor != 1 || limits.offset != 0) { // else the formula's unit (ITS-90 is degC)
                limits.unit = meaningOf_[input]->unitName;
            }
        }
        // The level keeps a conductivity in the column's unit, so its factor stays 1 and
        // conductivityFactor_ is used for the limits alone: a limit of 80 mS/cm becomes 80 / 10 =
        // 8 for a column in S/m.
        if (conductivity) {
            limits.unit = conductivityUnitText(inputConductivityUnit_);
            limits.factor = 1;
        } else if (limits.unit.empty()) {
            limits.unit = info.unit;
        }
        const bool belowSurfaceOnly = input == index(CastInput::Pressure) || input == index(CastInput::Depth);
        const double lower = belowSurfaceOnly ? -aboveSurfaceLimit : info.lower;
        const double scale = conductivity ? conductivityFactor_ : limits.factor;
        // The inverse of (value + offset) * factor, so that cells are checked and messages written
        // in the unit the user sees. For degF, a limit of 40 degC becomes 40 / (5/9) + 32 = 104.
        limits.lower = static_cast<float>(lower / scale - limits.offset);
        limits.upper = static_cast<float>(info.upper / scale - limits.offset);
    }
    return usable;
}

// Reads one row's inputs, then finds what the table lacks: the latitude, from it the pressure,
// from that the salinity. A cell that cannot be read gets a message and leaves its known bit
// clear, and the reading goes on, so it costs only the columns that need it.
void CastComputation::readLevel(const RowCells& cells, Level& level, std::string& scratch, Messages& messages,
                                bool intoBin) const {
    // A scan that goes into a bin gives what places it (its pressure, or its depth and latitude): the
    // rest of the bin's inputs are its means'.
    const unsigned reads =
        intoBin ? readInputs_ & (bit(CastInput::Pressure) | bit(CastInput::Depth) | bit(CastInput::Latitude))
                : readInputs_;
    level = {};
    // With flaggedBit as the only bit set, no column's needs are met, and returning here keeps the
    // other cells of the scan from raising messages.
    if (cnv_ && flagColumn_ != noColumn && cells.cell(flagColumn_, scratch).empty()) {
        level.known = flaggedBit; // the bad flag in the flag column, as Sea-Bird's Loop Edit marks a scan
        return;
    }
    for (std::size_t input = 0; input < castInputCount; ++input) {
        if (!(reads & (1u << input))) {
            continue;
        }
        const std::size_t column = columnOf_[input];
        const std::string_view text = cells.cell(column, scratch);
        if (cnv_ && text.empty()) {
            continue; // a bad flag, counted for its column
        }
        const ColumnLimits& limits = limits_[input];
        float& value = level.value[input];
        // The value is checked as written, before any conversion, because the limits are in the
        // column's unit.
        const InputProblem problem = readNumberWithin(limits.lower, limits.upper, text, value);
        if (problem == InputProblem::None) {
            level.known |= 1u << input;
            if (limits.factor != 1 || limits.offset != 0) { // one rounding, to the formula's unit
                // For degF, 50 gives (50 - 32) * 5/9 = 10 degC. This must come before the change
                // of scale below, which works on degrees Celsius.
                value = static_cast<float>((static_cast<double>(value) + limits.offset) * limits.factor);
            }
            if (input == index(CastInput::Temperature) && temperatureScale_ == TemperatureScale::Its90) {
                value = static_cast<float>(ipts68FromIts90(value));
            }
            if ((input == index(CastInput::Pressure) || input == index(CastInput::Depth)) && value < 0) {
                level.known |= aboveSurfaceBit;
            }
            continue;
        }
        std::string why;
        if (problem == InputProblem::OutOfRange) {
            why = fmt::format("{} is out of range {} to {}{}{}", quotedForMessage(text), limits.lower,
                              limits.upper, unitSeparator(limits.unit), limits.unit);
        } else {
            why = describeProblem(problem, 0, text, "cell");
        }
        // Asks for the cell's own line, as a record with quoted line ends can run over several.
        messages.report(cells.lineOf(column),
                        fmt::format("column {} ({}): {}", column + 1, headerNames_[column], why));
    }
    const auto known = [&](unsigned bits) { return (level.known & bits) == bits; };
    // Set before the pressure is looked for, since finding it from a depth needs the latitude. It
    // takes the place of a column, so every level gets the same one.
    if (latitude_) {
        level.value[index(CastInput::Latitude)] = *latitude_;
        level.known |= bit(CastInput::Latitude);
    }
    if (!(tableInputs_ & bit(CastInput::Pressure)) &&
        known(bit(CastInput::Depth) | bit(CastInput::Latitude))) {
        const float P =
            static_cast<float>(pressureFromDepth(level[CastInput::Depth], level[CastInput::Latitude]));
        const InputEntry& limits = castInputEntry(index(CastInput::Pressure));
        // A pressure found from a depth is held to the limits of one that is read. The test is
        // written so that a NaN fails it too, and the level is then left without a pressure.
        if (P >= -aboveSurfaceLimit && P <= limits.upper) {
            level.value[index(CastInput::Pressure)] = P;
            level.known |= bit(CastInput::Pressure) | (P < 0 ? aboveSurfaceBit : 0u);
        } else {
            messages.report(cells.line,
                            fmt::format("the pressure at the depth {} m is {} dbar, beyond 11000 dbar",
                                        level[CastInput::Depth], P));
        }
    }
    // Comes last because the pressure may only just have been found from the depth. A scan bound
    // for a bin needs no salinity of its own, as the bin's is found from its means.
    if (!intoBin && !salinityByGroup_ && !(tableInputs_ & bit(CastInput::Salinity)) &&
        known(conductivitySalinitySources)) {
        // PSS-78 (Hill's extension below S 2): NaN outside 0 to 42 and -3 to 40 degC, written "nan" with what
        // is computed from it.
        const double S =
            salinityFromConductivity(level[CastInput::Conductivity], level[CastInput::Temperature],
                                     level[CastInput::Pressure], conductivityFactor_);
        level.value[index(CastInput::Salinity)] = static_cast<float>(S);
        level.known |= bit(CastInput::Salinity) |
                       (withinPss78NominalRange(S, level[CastInput::Temperature]) ? 0u : outsidePss78Bit);
    }
}

// The formulas give IPTS-68; temperatures that came on ITS-90 go back on ITS-90.
bool CastComputation::givesTemperatureOnIts90(PropertyId property) const {
    return temperatureScale_ == TemperatureScale::Its90 && givesTemperature(property);
}

// Fills the cells of one level. The entries of columns it cannot compute are left as they were,
// and resize sets only new ones to 0, so a caller that reuses the vector has to clear it first.
void CastComputation::computeColumns(const Level& level, std::vector<float>& results) const {
    results.resize(columns_.size());
    const float S = level[CastInput::Salinity], T = level[CastInput::Temperature],
                P = level[CastInput::Pressure];
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // The second test keeps the profile columns out even when the level already carries
        // profileLevelBit, since their values come from computeProfile.
        if ((level.known & columnNeeds_[i]) != columnNeeds_[i] || (columnNeeds_[i] & profileLevelBit)) {
            continue;
        }
        float& result = results[i];
        if (const auto* property = std::get_if<PropertyId>(&columns_[i])) {
            // A fresh copy for each property, so that nothing a call may leave in it reaches the
            // next column or methods_.
            MethodSettings methods = methods_;
            result = computeProperty(*property, SeaState{S, T, P}, methods);
            if (givesTemperatureOnIts90(*property)) {
                result = static_cast<float>(its90FromIpts68(result));
            }
            continue;
        }
        switch (std::get<CastQuantity>(columns_[i])) {
        case CastQuantity::Salinity:
            result = S;
            break;
        case CastQuantity::Conductivity:
            // A column in S/m written in mS/cm is multiplied by 10 / 1, so 4.2 becomes 42; with
            // equal units the quotient is exactly 1.
            if (tableInputs_ & bit(CastInput::Conductivity)) {
                // One rounding from the column's unit to the one written (none when they are the same).
                result = static_cast<float>(level[CastInput::Conductivity] *
                                            (milliSiemensPerCentimetrePer(inputConductivityUnit_) /
                                             milliSiemensPerCentimetrePer(outputConductivityUnit_)));
            } else {
                result = static_cast<float>(
                    conductivityFromSalinity(S, T, P, milliSiemensPerCentimetrePer(outputConductivityUnit_)));
            }
            break;
        case CastQuantity::Pressure:
            result = P;
            break;
        case CastQuantity::Depth:
            result = static_cast<float>(depthFromPressure(P, level[CastInput::Latitude]));
            break;
        case CastQuantity::PotentialDensity: {
            std::int32_t lapseRateMethod = methods_.lapseRateMethod;
            // Without a reference pressure given, the density is that at 0 dbar, the sea surface.
            result = static_cast<float>(
                potentialDensity(S, T, P, options_.referencePressure.value_or(0.0f), lapseRateMethod));
            break;
        }
        case CastQuantity::Absorption:
            result = static_cast<float>(soundAbsorption(S, T, P, level[CastInput::Latitude],
                                                        options_.frequency.value_or(0.0f), options_.pH,
                                                        options_.absorptionMethod));
            break;
        case CastQuantity::N2:
        case CastQuantity::GeopotentialAnomaly:
        case CastQuantity::MeanSoundSpeed:
        case CastQuantity::DescentRate:
            break; // the cast's, once it is whole
        }
    }
}

// A row lacks a value of its own when a column it needs an input for has none; a cast's first level
// has no level above it, which is no fault of the row.
bool CastComputation::rowIsBad(const Level& level) const {
    if (level.known & flaggedBit) {
        return false; // left out on purpose, and said once
    }
    return std::any_of(columnNeeds_.begin(), columnNeeds_.end(), [&](unsigned needs) {
        needs &= ~levelAboveBit;
        return (level.known & needs) != needs;
    });
}

// The salinity of the group's rows from `first` on that have a conductivity, a temperature and a
// pressure, by the array routine: the scalar one's bits, as readLevel finds it for a row alone.
void CastComputation::computeGroupSalinities(CastGroup& group, std::size_t first, CastArrays& work) const {
    const auto begin = group.rows.begin() + static_cast<std::ptrdiff_t>(first);
    const auto hasSources = [](const Level& level) {
        return (level.known & conductivitySalinitySources) == conductivitySalinitySources;
    };
    work.C.clear();
    work.T.clear();
    work.P.clear();
    // Gathers the sources of the rows that have all three, without gaps, so work.C[j] belongs to
    // the j-th such row and not to row j.
    for (auto row = begin; row != group.rows.end(); ++row) {
        if (hasSources(row->level)) {
            work.C.push_back(row->level[CastInput::Conductivity]);
            work.T.push_back(row->level[CastInput::Temperature]);
            work.P.push_back(row->level[CastInput::Pressure]);
        }
    }
    work.S.resize(work.C.size());
    arrays::salinityFromConductivity(work.C, work.T, work.P, conductivityFactor_, work.S);
    std::size_t j = 0;
    // Goes through the rows with the same test and in the same order as the gathering loop, which
    // is what ties work.S[j] to its row. The bits set here are none of those the test looks at, so
    // they cannot put the two loops out of step.
    for (auto row = begin; row != group.rows.end(); ++row) {
        if (!hasSources(row->level)) {
            continue;
        }
        const float S = work.S[j], T = work.T[j];
        // The nominal range is that of the unrounded salinity, which may lie below S 2 where the rounded
        // one is 2: the scalar routine's then.
        const bool nominal =
            S == 2.0f ? withinPss78NominalRange(
                            salinityFromConductivity(work.C[j], T, work.P[j], conductivityFactor_), T)
                      : withinPss78NominalRange(S, T);
        row->level.value[index(CastInput::Salinity)] = S;
        row->level.known |= bit(CastInput::Salinity) | (nominal ? 0u : outsidePss78Bit);
        ++j;
    }
}

// The columns but the profile's of the group's rows from `first` on, each for all of them at once by
// the array routines (a row's cell stays empty unless it has the inputs the column needs).
void CastComputation::computeGroupColumns(CastGroup& group, std::size_t first, CastArrays& work) const {
    // Must come first, because computeRowsColumns copies the levels' salinities before it computes
    // anything.
    if (salinityByGroup_) {
        computeGroupSalinities(group, first, work);
    }
    work.computedRows.clear();
    for (std::size_t k = first; k < group.rows.size(); ++k) {
        work.computedRows.push_back(k);
    }
    computeRowsColumns(group, work);
}

// Computes the rows listed in work.computedRows, one column at a time. group.results must already
// have room for all the group's rows.
void CastComputation::computeRowsColumns(CastGroup& group, CastArrays& work) const {
    const std::vector<std::size_t>& rows = work.computedRows;
    const std::size_t count = rows.size();
    if (count == 0) {
        return;
    }
    work.S.resize(count);
    work.T.resize(count);
    work.P.resize(count);
    work.latitude.resize(count);
    // Rows that lack an input are gathered and computed with the others, which keeps entry k tied
    // to rows[k]. What comes out for them does not count, as their known bits do not cover the
    // column's needs.
    for (std::size_t k = 0; k < count; ++k) {
        const Level& level = group.rows[rows[k]].level;
        work.S[k] = level[CastInput::Salinity];
        work.T[k] = level[CastInput::Temperature];
        work.P[k] = level[CastInput::Pressure];
        work.latitude[k] = level[CastInput::Latitude];
    }
    const arrays::Columns in{work.S, work.T, work.P};
    // Borrowed as scratch space: computeProfile later sizes the same vector anew and fills it with
    // the anomaly, so nothing may be kept in it between the two.
    std::vector<float>& out = work.geopotential; // a column's values before they go to their rows
    out.resize(count);
    const std::size_t width = columns_.size();
    for (std::size_t i = 0; i < width; ++i) {
        bool computed = true;
        if (const auto* property = std::get_if<PropertyId>(&columns_[i])) {
            computePropertyArray(*property, methods_, in, out);
            if (givesTemperatureOnIts90(*property)) {
                arrays::its90FromIpts68(out, out);
            }
        } else {
            switch (std::get<CastQuantity>(columns_[i])) {
            case CastQuantity::Salinity:
                std::copy(work.S.begin(), work.S.end(), out.begin());
                break;
            case CastQuantity::Pressure:
                std::copy(work.P.begin(), work.P.end(), out.begin());
                break;
            case CastQuantity::Depth:
                arrays::depthFromPressure(work.P, latitudesOf(work.latitude), out);
                break;
            case CastQuantity::PotentialDensity: {
                const float reference = options_.referencePressure.value_or(0.0f);
                arrays::potentialDensity(in, std::span<const float>(&reference, 1), methods_, out);
                break;
            }
            case CastQuantity::Absorption:
                for (std::size_t k = 0; k < count; ++k) {
                    out[k] = static_cast<float>(soundAbsorption(
                        work.S[k], work.T[k], work.P[k], work.latitude[k], options_.frequency.value_or(0.0f),
                        options_.pH, options_.absorptionMethod));
                }
                break;
            case CastQuantity::Conductivity:
                for (std::size_t k = 0; k < count; ++k) {
                    // computeColumns fills a whole row, of which only cell i is taken. The row is
                    // set to 0 each time because a level without the inputs leaves its cell alone,
                    // and the value of the row before would be taken for it.
                    work.results.assign(width, 0.0f);
                    computeColumns(group.rows[rows[k]].level, work.results);
                    out[k] = work.results[i];
                }
                break;
            case CastQuantity::N2:
            case CastQuantity::GeopotentialAnomaly:
            case CastQuantity::MeanSoundSpeed:
            case CastQuantity::DescentRate:
                computed = false; // the cast's, once it is whole
                break;
            }
        }
        // Without this test the values of the column before, still in out, would go into the cells
        // of a profile column, or over the descent rates that processCast and averageBins have
        // already put in their place.
        if (computed) {
            for (std::size_t k = 0; k < count; ++k) {
                group.results[rows[k] * width + i] = out[k];
            }
        }
    }
}

std::string CastComputation::orderingMessage(const CastGroup& group, std::size_t row) {
    // levelAbove is the row's index plus 1, with 0 for none, so this may be called only for a row
    // where computeProfile has set it; a 0 would wrap to an index far past the rows.
    const CastGroup::Row& above = group.rows[group.rows[row].levelAbove - 1];
    return fmt::format(
        "the pressure {} dbar does not increase down the cast (the level above it: {} dbar, line "
        "{}): its profile cells are left empty",
        group.rows[row].level[CastInput::Pressure], above.level[CastInput::Pressure], above.line);
}

// First picks the rows that make a profile, with strictly increasing pressures, then hands them to
// the array routines as one cast, and last carries the values back to their rows by
// work.levelRows. The rows passed over keep their known bits as they were, so their profile cells
// do not count.
void CastComputation::computeProfile(CastGroup& group, CastArrays& work) const {
    work.S.clear();
    work.T.clear();
    work.P.clear();
    work.latitude.clear();
    work.levelRows.clear();
    // At most a level a row: room for them at once, not by doubling.
    for (std::vector<float>* column : {&work.S, &work.T, &work.P, &work.latitude}) {
        column->reserve(group.rows.size());
    }
    work.levelRows.reserve(group.rows.size());
    std::optional<std::size_t> above;
    float abovePressure = 0;
    std::size_t next = 0;
    for (CastGroup::Row& row : group.rows) {
        const std::size_t rowIndex = next++;
        if (!profile_ || row.blank || row.passOnly || row.skipped ||
            (row.level.known & profileNeeds_) != profileNeeds_) {
            continue;
        }
        const float P = row.level[CastInput::Pressure];
        // Compared with the last row accepted, not the row before. For the pressures 10, 20, 15,
        // 18 and 21 the levels are 10, 20 and 21, and both 15 and 18 point to the row of 20. The
        // pointer is what orderingMessage reads.
        if (above && !(P > abovePressure)) {
            row.levelAbove = static_cast<std::uint32_t>(*above + 1);
            continue;
        }
        above = rowIndex;
        abovePressure = P;
        work.levelRows.push_back(rowIndex);
        work.S.push_back(row.level[CastInput::Salinity]);
        work.T.push_back(row.level[CastInput::Temperature]);
        work.P.push_back(P);
        work.latitude.push_back(row.level[CastInput::Latitude]);
    }
    const std::size_t levels = work.levelRows.size();
    // Keeps levels - 1 below from wrapping around when no row qualifies. With one level the N2
    // arrays are empty and only the other two columns get a value.
    if (levels > 0) {
        const arrays::Columns cast{work.S, work.T, work.P};
        // Room only for the profile columns asked for.
        if (n2Column_ != noColumn) {
            work.n2.resize(levels - 1);
            work.midPressure.resize(levels - 1);
            cast::bruntVaisalaFrequencySquared(cast, latitudesOf(work.latitude), methods_, work.n2,
                                               work.midPressure);
        }
        if (geopotentialColumn_ != noColumn) {
            work.geopotential.resize(levels);
            cast::geopotentialAnomaly(cast, options_.referencePressure, work.geopotential);
        }
        if (meanSoundSpeedColumn_ != noColumn) {
            work.meanSoundSpeed.resize(levels);
            cast::meanSoundSpeed(cast, latitudesOf(work.latitude), methods_, work.meanSoundSpeed);
        }
        const std::size_t width = columns_.size();
        for (std::size_t k = 0; k < levels; ++k) {
            CastGroup::Row& row = group.rows[work.levelRows[k]];
            float* results = group.results.data() + work.levelRows[k] * width;
            // Only now does the row meet the needs of its profile columns. The first level goes
            // without levelAboveBit, so its N2 cell stays empty.
            row.level.known |= profileLevelBit | (k > 0 ? levelAboveBit : 0u);
            if (n2Column_ != noColumn && k > 0) {
                // n2[k - 1] belongs to the interval between levels k - 1 and k and is written on
                // the lower of the two, so three levels give two values, on the second and the
                // third.
                results[n2Column_] = work.n2[k - 1];
            }
            if (geopotentialColumn_ != noColumn) {
                results[geopotentialColumn_] = work.geopotential[k];
            }
            if (meanSoundSpeedColumn_ != noColumn) {
                results[meanSoundSpeedColumn_] = work.meanSoundSpeed[k];
            }
        }
    }
}

std::string aboveSurfaceNotice(std::uint64_t rows) {
    return fmt::format("{} {} a pressure above the sea surface (below 0 dbar, down to -{} dbar), computed as "
                       "given",
                       rows, rows == 1 ? "row has" : "rows have", aboveSurfaceLimit);
}

std::string flaggedNotice(std::uint64_t scans) {
    return fmt::format("{} {} flagged bad (the bad flag in the flag column): {} new cells are empty and {} "
                       "left out of the profile",
                       scans, scans == 1 ? "scan is" : "scans are", scans == 1 ? "its" : "their",
                       scans == 1 ? "it is" : "they are");
}

std::string outsidePss78Notice(std::uint64_t rows) {
    return fmt::format("{} {} a salinity from the conductivity outside PSS-78's nominal range (S 2 to 42, "
                       "-2 to 35 degC): below S 2 it is Hill, Dauphinee and Woods's extension",
                       rows, rows == 1 ? "row has" : "rows have");
}

// Writes a scan's values as one delimited record, which averageBins can later take apart like a
// table's. A value that is the bad flag is emptied in the record and in values alike, and
// readLevel knows it by that empty text.
void writeCnvValues(std::span<std::string_view> values, std::optional<double> badFlag,
                    const CsvDialect& dialect, std::string& written, std::span<std::uint64_t> badFlags) {
    written.clear();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            written += dialect.delimiter;
        }
        const std::string_view value = values[i];
        // Compares numbers, so "-9.990e-29" matches a flag of -9.99e-29. Without the test for a
        // flag, a text that is no number would equal the missing flag, both being empty optionals,
        // and would be wiped.
        if (badFlag && plainNumber(value) == badFlag) {
            // The counts may cover fewer columns than the scan has; values beyond them are emptied
            // without being counted.
            if (i < badFlags.size()) {
                ++badFlags[i];
            }
            values[i] = {};
            continue;
        }
        // A value with a delimiter or a quote in it is quoted and its quotes doubled, so that it
        // reads back as one cell: with the quote ", the value a"b is written "a""b".
        if (value.find(dialect.delimiter) != std::string_view::npos ||
            value.find(dialect.quote) != std::string_view::npos) {
            written += dialect.quote;
            for (const char c : value) {
                written += c;
                if (c == dialect.quote) {
                    written += c;
                }
            }
            written += dialect.quote;
        } else {
            written += value;
        }
    }
}

} // namespace nerlo::readers

namespace nerlo::readers {

// The columns a raw cast's processing reads besides the inputs: the scans' times in seconds, and the
// file's flag. A .cnv scan is flagged where its flag holds the file's bad flag, as Sea-Bird's Loop Edit
// marks it (other values are a file's own codes: "2 is good, 6 is interpolated"); a table's where its
// flag is not 0.
void CastComputation::noteScanColumn(std::string_view name, std::size_t column) {
    // The first column of either name is kept, and later ones are ignored.
    if (timeColumn_ == noColumn &&
        (equalIgnoringAsciiCase(name, "timeS") || equalIgnoringAsciiCase(name, "time"))) {
        timeColumn_ = column;
    }
    if (flagColumn_ == noColumn && equalIgnoringAsciiCase(name, "flag")) {
        flagColumn_ = column;
    }
}

void CastComputation::readScanExtras(const RowCells& cells, CastGroup::Row& row, std::string& scratch) const {
    if (row.blank || row.passOnly) {
        return;
    }
    // A time column goes before the interval. A time that cannot be read becomes NaN rather than
    // 0, which would pass for a real time.
    if (timeColumn_ != noColumn) {
        row.time = plainNumber(cells.cell(timeColumn_, scratch)).value_or(notANumber);
    } else if (scanInterval_) {
        row.time = static_cast<double>(row.line - firstDataLine_) * *scanInterval_;
    }
    if (flagColumn_ != noColumn) {
        const std::string_view cell = cells.cell(flagColumn_, scratch); // empty: the bad flag
        if (cnv_) {
            row.flagged = cell.empty();
        } else {
            const std::optional<double> flag = plainNumber(cell);
            // A cell that is no number flags the row as well.
            row.flagged = !flag || *flag != 0;
        }
    }
}

// Runs on a whole cast whose rows have been read. It lays out the scans' pressures, depths, times
// and flags, finds the downcast and the upcast, marks loops, and then either replaces the rows
// with bins or marks the rows left out and computes the rest.
void CastComputation::processCast(CastGroup& group, CastArrays& work, const CsvDialect& dialect,
                                  std::size_t cellLimit, const MessageWriter& message) const {
    const CastProcessing& processing = options_.processing;
    const std::size_t n = group.rows.size(), width = columns_.size();
    // The arrays have an entry for every row, scan or not, so that their indexes are those of
    // group.rows. NaN stands for a row that is no scan or has no pressure, or no depth.
    work.pressure.assign(n, notANumber);
    work.depth.assign(n, notANumber);
    work.time.assign(n, notANumber);
    work.flagged.assign(n, 0);
    const bool needsDepth = descentRateColumn_ != noColumn || (processing.binSize && processing.binByDepth);
    for (std::size_t i = 0; i < n; ++i) {
        const CastGroup::Row& row = group.rows[i];
        work.time[i] = row.time;
        work.flagged[i] = row.flagged ? 1 : 0;
        if (row.blank || row.passOnly || row.leftOut || !(row.level.known & bit(CastInput::Pressure))) {
            continue;
        }
        const float P = row.level[CastInput::Pressure];
        work.pressure[i] = P;
        if (needsDepth && (row.level.known & bit(CastInput::Latitude))) {
            work.depth[i] = depthFromPressure(P, row.level[CastInput::Latitude]);
        }
    }
    // The rates leave the flagged scans out.
    const auto rateOf = [&](const std::vector<double>& coordinate, std::vector<double>& rate) {
        // Works on a copy, as findSegments, loopEdit and planBins still need the coordinate with
        // its flagged scans in place.
        work.coordinate = coordinate;
        for (std::size_t i = 0; i < n; ++i) {
            if (work.flagged[i] != 0) {
                work.coordinate[i] = notANumber;
            }
        }
        rate.resize(n);
        rateOfChange(work.coordinate, work.time, processing.rateWindow, rate);
    };
    // Starts from the flags, and loopEdit is given the same array for its own marks. The flags
    // themselves stay apart in work.flagged, which the rates leave out.
    work.bad = work.flagged;
    const CastSegments segments = findSegments(work.pressure, work.flagged, processing.soakDepth);
    if (processing.loopEdit) {
        rateOf(work.pressure, work.rate);
        loopEdit(work.pressure, work.rate, segments, processing.minVelocity, work.bad);
    }
    // averageBins takes its means from work.depthRate, so the rates must be found before the bins.
    // The cells written here count for the rows that are kept one by one.
    if (descentRateColumn_ != noColumn) {
        rateOf(work.depth, work.depthRate);
        for (std::size_t i = 0; i < n; ++i) {
            group.results[i * width + descentRateColumn_] = static_cast<float>(work.depthRate[i]);
        }
    }
    // A half-open range of row indexes; without a segment asked for it is the whole cast. The
    // downcast is tested first and so wins if both are set.
    const ScanRange range = processing.downcast ? segments.downcast
                            : processing.upcast ? segments.upcast
                                                : ScanRange{0, n};
    if (processing.binSize) {
        averageBins(group, work, range, dialect, cellLimit, message);
        return;
    }
    // The columns of the rows kept, computed now that they are known. A segment is of scans: the rows
    // that are no scan (blank, of too many or too few cells) are left out of it wherever they fall, as
    // they belong to either cast around them.
    const bool segment = processing.downcast || processing.upcast;
    work.computedRows.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const CastGroup::Row& row = group.rows[i];
        // Flagged scans are left out here only together with the loop edit, as work.bad is looked
        // at only then. The rows marked are also passed over by computeProfile.
        if ((segment && (i < range.begin || i >= range.end || row.blank || row.passOnly)) ||
            (processing.loopEdit && work.bad[i] != 0)) {
            group.rows[i].skipped = true;
        } else {
            work.computedRows.push_back(i);
        }
    }
    computeRowsColumns(group, work);
    if (processing.upcast) {
        // From its top down, as a profile: its scans in reverse order, each with its messages and cells;
        // the rows that are no scan stay in their places (their messages with them).
        std::vector<std::size_t> slots;
        for (std::size_t i = range.begin; i < range.end; ++i) {
            const CastGroup::Row& row = group.rows[i];
            if (!row.blank && !row.passOnly && !row.leftOut) {
                slots.push_back(i);
            }
        }
        // A row holds only the end of its messages, with the pieces lying in the order of the
        // rows, so they must be cut out before any row moves. The views look into group.messages,
        // which is therefore replaced only once the new text is complete.
        std::vector<std::string_view> messages(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t begin = group.messagesBegin(i);
            messages[i] = std::string_view(group.messages).substr(begin, group.rows[i].messagesEnd - begin);
        }
        // Swaps from both ends towards the middle. With the slots 3, 4 and 6, rows 3 and 6 change
        // places and row 4 stays; with one slot or none nothing moves. Results and messages must
        // move with their row, as both are found by its index.
        for (std::size_t a = 0, b = slots.size(); a + 1 < b; ++a, --b) {
            const std::size_t i = slots[a], j = slots[b - 1];
            std::swap(group.rows[i], group.rows[j]);
            std::swap(messages[i], messages[j]);
            std::swap_ranges(group.results.begin() + static_cast<std::ptrdiff_t>(i * width),
                             group.results.begin() + static_cast<std::ptrdiff_t>((i + 1) * width),
                             group.results.begin() + static_cast<std::ptrdiff_t>(j * width));
        }
        std::string reordered;
        for (std::size_t i = 0; i < n; ++i) {
            reordered += messages[i];
            // The old ends belong to the old order, so each row gets a new one, also those that
            // did not move.
            group.rows[i].messagesEnd = reordered.size();
        }
        group.messages = std::move(reordered);
    }
}

// The bins of the range's good scans: each the mean of every numeric column of its scans, then its count
// of scans; its inputs read from those means as a scan's are, and its columns computed from them.
void CastComputation::averageBins(CastGroup& group, CastArrays& work, ScanRange range,
                                  const CsvDialect& dialect, std::size_t cellLimit,
                                  const MessageWriter& message) const {
    // The plan holds indexes into group.rows: a bin is the run of bin.count entries of plan.scans
    // from bin.first on. work.bad keeps the flagged scans and the loops out.
    planBins(options_.processing.binByDepth ? work.depth : work.pressure, work.bad, range,
             *options_.processing.binSize, work.plan);
    const std::size_t width = columns_.size(), columns = headerNames_.size();
    CastGroup binned;
    // Collects what readLevel says about the means into the text of the bins, so that each bin's
    // row can note where its messages end. It refers to binned.messages, so the swap at the end
    // must come after its last use.
    struct ToText final : Messages {
        const MessageWriter& write;
        std::string& text;
        ToText(const MessageWriter& writer, std::string& into) : write(writer), text(into) {}
        void report(std::uint64_t line, std::string_view what) override { write(text, line, what); }
    } messages(message, binned.messages);
    for (const BinPlan::Bin& bin : work.plan.bins) {
        // Kept for each column of the file, not of the output, and set back for each bin.
        work.sums.assign(columns, 0);
        work.counts.assign(columns, 0);
        work.decimals.assign(columns, 0);
        work.exponents.assign(columns, 0);
        double rateSum = 0;
        std::size_t rates = 0;
        for (std::size_t k = bin.first; k < bin.first + bin.count; ++k) {
            const std::size_t scan = work.plan.scans[k];
            const CastGroup::Row& row = group.rows[scan];
            // The scan is taken from its stored text again, since its level holds only the inputs
            // and the means cover all the columns. takeRecord moves text and line on, so it is
            // given copies.
            std::string_view text = std::string_view(group.text).substr(row.textBegin, row.textSize);
            std::uint64_t line = row.line;
            takeRecord(text, line, work.record, cellLimit, dialect);
            // Bounded by both sizes, as a record may have fewer cells than the header has names.
            for (std::size_t c = 0; c < columns && c < work.record.cells.size(); ++c) {
                const std::string_view value =
                    trimBlanks(cellContent(work.record.rawCell(c), work.scratch, dialect.quote));
                const std::optional<double> number = plainNumber(value);
                // A cell that is empty, a word or not finite is left out of its own column's mean
                // only, so the columns of one bin may rest on different counts.
                if (number && std::isfinite(*number)) {
                    work.sums[c] += *number;
                    ++work.counts[c];
                    widenForm(value, work.decimals[c], work.exponents[c]);
                }
            }
            // Averaged apart from the rest because the rate is computed and stands in no column of
            // the file. Scans without a rate do not count.
            if (descentRateColumn_ != noColumn && std::isfinite(work.depthRate[scan])) {
                rateSum += work.depthRate[scan];
                ++rates;
            }
        }
        work.binCells.resize(columns);
        work.binText.clear();
        for (std::size_t c = 0; c < columns; ++c) {
            std::string& cell = work.binCells[c];
            cell.clear();
            // A column without any number in the bin gets an empty cell. The means are taken in
            // the file's own units; readLevel converts them afterwards.
            if (work.counts[c] > 0) {
                const double mean = work.sums[c] / static_cast<double>(work.counts[c]);
                if (std::find(columnOf_.begin(), columnOf_.end(), c) != columnOf_.end()) {
                    // An input's mean as the float it is read as: the shortest text that reads back as it.
                    char text[shortestTextMaxLength];
                    cell.assign(text, writeShortest(static_cast<float>(mean), text));
                } else {
                    // For 12.25 and 12.50 the most decimals are 2, so their mean is written with
                    // 3, as 12.375.
                    cell = work.exponents[c] != 0 ? fmt::format("{:.{}e}", mean, work.decimals[c] + 1)
                                                  : fmt::format("{:.{}f}", mean, work.decimals[c] + 1);
                }
            }
            work.binText += cell;
            // Every cell is followed by a delimiter, the last one too, as the count of scans comes
            // after it: means of 10 and 15.2 over 3 scans give "10,15.2,3" with a comma as the
            // delimiter.
            work.binText += dialect.delimiter;
        }
        work.binText += fmt::format("{}", bin.count);
        // The bin's inputs, read from its means as a scan's are.
        const CastGroup::Row& first = group.rows[work.plan.scans[bin.first]];
        RowCells cells;
        // The .cnv way hands the cells over directly, so an empty mean is passed over like a bad
        // flag, without a message. binValues looks into binCells, which must not change until
        // readLevel is done. A table's record is taken apart again, as its scans' records are.
        if (cnv_) {
            work.binValues.assign(work.binCells.begin(), work.binCells.end());
            cells.values = work.binValues;
            cells.line = first.line;
        } else {
            std::string_view text = work.binText;
            std::uint64_t line = first.line;
            takeRecord(text, line, work.record, cellLimit, dialect);
            cells.record = &work.record;
            cells.quote = dialect.quote;
        }
        CastGroup::Row& row = binned.rows.emplace_back();
        row.textBegin = binned.text.size();
        row.textSize = static_cast<std::uint32_t>(work.binText.size());
        binned.text += work.binText;
        row.lineEnd = first.lineEnd;
        row.line = first.line;
        // Reads all the inputs, not only those that place a scan. The salinity of a bin is thus
        // that of its mean conductivity, temperature and pressure, not the mean of the scans'
        // salinities.
        readLevel(cells, row.level, work.scratch, messages);
        row.messagesEnd = binned.messages.size();
        binned.results.resize(binned.rows.size() * width, 0.0f);
        // Set before the columns are computed, which leave this one alone. A bin without a single
        // rate gets NaN, and the division by 0 is avoided.
        if (descentRateColumn_ != noColumn) {
            binned.results[(binned.rows.size() - 1) * width + descentRateColumn_] =
                static_cast<float>(rates > 0 ? rateSum / static_cast<double>(rates) : notANumber);
        }
    }
    // Waits until every bin has its row and its results, since the array routines then take them
    // all at once.
    computeGroupColumns(binned, 0, work);
    // The key goes over because binned started without one, and the bins still belong to the same
    // cast.
    binned.key = group.key;
    binned.keyed = group.keyed;
    std::swap(group, binned);
}

} // namespace nerlo::readers
