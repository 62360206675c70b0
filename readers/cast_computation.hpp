// What the cast's table computes from each row, and from which columns: the inputs each column of the
// header gives (or an option), those derived from others (the salinity from the conductivity, the
// pressure from the depth), each row's inputs read and checked, its new cells, and the profile of a
// whole cast. The reading of the input and the writing of the output are the caller's.
#pragma once

#include "cast_columns.hpp"
#include "cast_options.hpp"
#include "cast_processing.hpp"
#include "cnv_reader.hpp"
#include "csv_dialect.hpp"
#include "csv_reader.hpp"
#include "property_catalogue.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nerlo::readers {

inline constexpr std::size_t noColumn = static_cast<std::size_t>(-1);

constexpr unsigned bit(CastInput input) {
    return 1u << index(input);
}

// Bits of what a row has, beyond one per input (read or derived): whether it is a level of its cast's
// profile (deeper than the level above it), and whether it has a level above it in its cast.
inline constexpr unsigned profileLevelBit = 1u << castInputCount;
inline constexpr unsigned levelAboveBit = 1u << (castInputCount + 1);
// And what the file's notices count: a pressure or depth above the sea surface, a salinity from the
// conductivity outside PSS-78's nominal range (2 to 42, -2 to 35 degC).
inline constexpr unsigned aboveSurfaceBit = 1u << (castInputCount + 2);
inline constexpr unsigned outsidePss78Bit = 1u << (castInputCount + 3);
// A scan Sea-Bird's Loop Edit marked bad (its flag column holds the bad flag): computed as nothing.
inline constexpr unsigned flaggedBit = 1u << (castInputCount + 4);

// How far above the sea surface tables and .cnv files may go: 10 dbar (and 10 m) of deck and surface
// scans, computed as given.
inline constexpr float aboveSurfaceLimit = 10;

// Where the messages about the input go, each with its line.
class Messages {
public:
    virtual void report(std::uint64_t line, std::string_view message) = 0;

protected:
    ~Messages() = default;
};

// A row's inputs, read or derived: the temperature on the formulas' scale (IPTS-68), the conductivity in
// its column's unit.
struct Level {
    std::array<float, castInputCount> value{};
    unsigned known = 0; // bits of CastInput, and the profile's bits

    float operator[](CastInput input) const { return value[index(input)]; }
};

// Rows of one cast (or of the part of one that a block holds), kept until the cast is known to be
// whole: its profile is computed over all its levels at once. Their texts are kept here, one after
// another, as the rows' own texts do not outlive their block.
struct CastGroup {
    // The line end a row is written with: its own, or the table's for a last row without one.
    enum class LineEnd : std::uint8_t { Table, Lf, CrLf };
    // Held for every row of a cast until it ends (80 bytes): what is needed of it, packed, with its text
    // and its messages' text in the group's strings.
    struct Row {
        std::size_t textBegin = 0;
        std::uint64_t line = 0;
        std::size_t messagesEnd = 0; // of its inputs' messages in messages, from the row before's end
        Level level;
        std::uint32_t textSize = 0; // a record is at most longestRecord bytes
        // A pressure that does not increase down the cast: 1 + the row of the level above it.
        std::uint32_t levelAbove = 0;
        LineEnd lineEnd = LineEnd::Table;
        bool blank = false;
        bool passOnly = false;
        bool leftOut = false; // a record too long: nothing of it is written
        // For a raw cast's processing: the scan's time (s), whether the file flags it, and whether the
        // processing leaves it out (of the segment, loop-edited, or averaged into a bin).
        double time = std::numeric_limits<double>::quiet_NaN();
        bool flagged = false;
        bool skipped = false;
    };
    std::string text;
    // A deque: a long cast grows by blocks, without the copies and the unused half of a doubling vector.
    std::deque<Row> rows;
    std::vector<float> results; // a value per output column per row
    std::string messages;
    std::string key; // of the cast
    bool keyed = false;

    void clear();
    void append(const CastGroup& other);
    std::size_t messagesBegin(std::size_t row) const { return row == 0 ? 0 : rows[row - 1].messagesEnd; }
};

// The arrays a computing thread keeps from one cast to the next: a cast's levels, and its profile.
struct CastArrays {
    std::vector<float> S, T, P, C, latitude, n2, midPressure, geopotential, meanSoundSpeed;
    std::vector<std::size_t> levelRows;
    std::vector<std::size_t> computedRows; // the rows whose columns are computed together
    std::vector<float> results;
    // A raw cast's processing: its scans' pressures, depths, times, rates and flags, its bins.
    std::vector<double> pressure, depth, time, rate, depthRate, coordinate, sums;
    std::vector<std::uint8_t> flagged, bad, exponents;
    std::vector<std::size_t> counts;
    std::vector<int> decimals;
    BinPlan plan;
    std::vector<std::string> binCells;
    std::vector<std::string_view> binValues;
    std::string binText, scratch;
    CsvRecord record;
};

// The cells of a row: a CSV record's, or the values of a .cnv line.
struct RowCells {
    const CsvRecord* record = nullptr;
    std::span<const std::string_view> values;
    std::uint64_t line = 0; // of a .cnv line
    char quote = '"';

    std::string_view cell(std::size_t column, std::string& scratch) const {
        return record != nullptr ? cellContent(record->rawCell(column), scratch, quote) : values[column];
    }
    std::uint64_t lineOf(std::size_t column) const {
        return record != nullptr ? record->lineOfCell(column) : line;
    }
};

class CastComputation {
public:
    // The columns asked for are the options' (or, where it names none, the properties).
    CastComputation(const CastOptions& options, std::span<const PropertyId> properties,
                    const MethodSettings& methods, bool cnv);

    // Finds the inputs' columns among a table's header names (trimmed) or a .cnv file's columns, then
    // works out what each output column needs; false, with the reasons reported, when the table cannot
    // give the columns asked for.
    bool matchTableHeader(std::span<const std::string> names, std::uint64_t headerLine, Messages& messages);
    bool matchCnvHeader(const CnvHeader& header, std::uint64_t headerLine, Messages& messages);

    // The header's names as messages show them.
    const std::vector<std::string>& headerNames() const { return headerNames_; }
    const std::vector<TableColumn>& columns() const { return columns_; }
    const std::vector<unsigned>& columnNeeds() const { return columnNeeds_; }
    std::size_t castColumn() const { return castColumn_; }
    // A .cnv file's flag column, or noColumn.
    std::size_t flagColumn() const { return flagColumn_; }
    bool profile() const { return profile_; }
    // Whether the rows are kept by cast until it is whole: for the profile, a raw cast's processing or
    // the descent rate; whether the cast is then processed, and averaged into bins.
    bool grouped() const { return profile_ || processes(); }
    bool processes() const { return options_.processing.any() || descentRateColumn_ != noColumn; }
    bool bins() const { return options_.processing.binSize.has_value(); }

    // The inputs the columns need, each reported where it cannot be read, and those derived from them.
    // A scan that goes into a bin (intoBin) gives only what places it: the bin's inputs are its means'.
    void readLevel(const RowCells& cells, Level& level, std::string& scratch, Messages& messages,
                   bool intoBin = false) const;
    // The columns of the row but those of the profile, whose inputs it has.
    bool givesTemperatureOnIts90(PropertyId property) const;
    void computeColumns(const Level& level, std::vector<float>& results) const;
    // The same for the group's rows from `first` on, each column for all of them at once (the salinity
    // from the conductivity first, which rows kept by cast are read without).
    void computeGroupColumns(CastGroup& group, std::size_t first, CastArrays& arrays) const;
    // The same for the rows of arrays.computedRows.
    void computeRowsColumns(CastGroup& group, CastArrays& arrays) const;
    // The group's profile, over the levels that go down the cast: a pressure that does not increase is
    // left out of it, marked with the level above it (Row::levelAbove) for orderingMessage.
    void computeProfile(CastGroup& group, CastArrays& arrays) const;
    // What is said of a row whose pressure does not increase.
    static std::string orderingMessage(const CastGroup& group, std::size_t row);
    // A scan's time and the file's flag, from its cells (or the scan interval).
    void readScanExtras(const RowCells& cells, CastGroup::Row& row, std::string& scratch) const;
    // A raw cast to a profile: the file's flags and the loop edit, the segment, then the bins (the rows
    // of the group then), and the descent rate; the rows left out are marked skipped. A bin's messages
    // are written into the group's text by `message`.
    using MessageWriter =
        std::function<void(std::string& text, std::uint64_t line, std::string_view message)>;
    void processCast(CastGroup& group, CastArrays& arrays, const CsvDialect& dialect, std::size_t cellLimit,
                     const MessageWriter& message) const;
    // A row lacks a value of its own when a column it needs an input for has none.
    bool rowIsBad(const Level& level) const;

private:
    bool resolveColumns(std::uint64_t headerLine, Messages& messages);
    void noteScanColumn(std::string_view name, std::size_t column);
    void averageBins(CastGroup& group, CastArrays& arrays, ScanRange range, const CsvDialect& dialect,
                     std::size_t cellLimit, const MessageWriter& message) const;
    void computeGroupSalinities(CastGroup& group, std::size_t first, CastArrays& arrays) const;

    // An input's column: its limits in its own unit, and how a value gives the formula's unit.
    struct ColumnLimits {
        float lower = 0, upper = 0;
        double factor = 1, offset = 0;
        std::string_view unit;
    };

    const CastOptions& options_;
    std::span<const PropertyId> properties_;
    MethodSettings methods_;
    bool cnv_;
    std::optional<double> headerLatitude_; // of a .cnv header
    std::string headerLatitudeText_;
    std::uint64_t headerLatitudeLine_ = 0;

    std::vector<std::string> headerNames_;
    std::array<std::size_t, castInputCount> columnOf_{};
    std::array<std::optional<ColumnMeaning>, castInputCount> meaningOf_;
    std::array<ColumnLimits, castInputCount> limits_{};
    std::size_t castColumn_ = noColumn;
    ConductivityUnit inputConductivityUnit_ = ConductivityUnit::MilliSiemensPerCentimetre;
    ConductivityUnit outputConductivityUnit_ = ConductivityUnit::MilliSiemensPerCentimetre;
    double conductivityFactor_ = 1; // mS/cm per unit of the conductivity read
    // The salinity from the conductivity, computed for a group's rows at once (by the array routine)
    // rather than as each row is read: when the rows are kept by cast and not processed.
    bool salinityByGroup_ = false;
    TemperatureScale temperatureScale_ = TemperatureScale::Ipts68;
    std::optional<float> latitude_; // of every row, from the option or the .cnv header
    unsigned tableInputs_ = 0;      // bits of the inputs the table has a column for
    unsigned readInputs_ = 0;       // bits of the inputs read from each row
    std::vector<TableColumn> columns_;
    std::vector<unsigned> columnNeeds_; // per output column: the bits it needs
    bool profile_ = false;              // a profile column asked for
    unsigned profileNeeds_ = 0;         // of a level of the profile
    std::size_t n2Column_ = noColumn, geopotentialColumn_ = noColumn, meanSoundSpeedColumn_ = noColumn;
    std::size_t descentRateColumn_ = noColumn;
    std::size_t timeColumn_ = noColumn, flagColumn_ = noColumn; // of the scans' times and flags
    std::optional<double> scanInterval_;                        // s, of a .cnv header
    std::uint64_t firstDataLine_ = 1;
};

// The notices said once per file: how many rows hold a pressure (or depth) above the sea surface, and
// how many salinities from the conductivity lie outside PSS-78's nominal range.
std::string aboveSurfaceNotice(std::uint64_t rows);
std::string flaggedNotice(std::uint64_t scans);
std::string outsidePss78Notice(std::uint64_t rows);

// A .cnv line's values written as a CSV row in the dialect, its bad-flag values left empty (and counted
// by column in badFlags, as far as it reaches).
void writeCnvValues(std::span<std::string_view> values, std::optional<double> badFlag,
                    const CsvDialect& dialect, std::string& written, std::span<std::uint64_t> badFlags);

} // namespace nerlo::readers
