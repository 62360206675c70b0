#include "cast_table.hpp"

#include "ascii_text.hpp"
#include "cast.hpp"
#include "cast_columns.hpp"
#include "cast_processing.hpp"
#include "cnv_reader.hpp"
#include "csv_reader.hpp"
#include "exit_status.hpp"
#include "input_check.hpp"
#include "message_text.hpp"
#include "number_text.hpp"
#include "ordered_pipeline.hpp"
#include "output_sink.hpp"
#include "platform_io.hpp"
#include "property_dispatch.hpp"
#include "property_names.hpp"
#include "row_format.hpp"
#include "table_progress.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

namespace nerlo::cli {

namespace {

constexpr std::size_t noColumn = static_cast<std::size_t>(-1);

// Bits of what a row has, beyond one per input (read or derived): whether it is a level of its cast's
// profile (deeper than the level above it), and whether it has a level above it in its cast.
constexpr unsigned profileLevelBit = 1u << castInputCount;
constexpr unsigned levelAboveBit = 1u << (castInputCount + 1);

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The columns a raw cast's processing reads besides the inputs: the scans' times in seconds, and the
// file's flag (a scan is flagged where it is not 0).
void noteScanColumn(std::string_view name, std::size_t column, std::size_t& timeColumn,
                    std::size_t& flagColumn) {
    if (timeColumn == noColumn &&
        (equalIgnoringAsciiCase(name, "timeS") || equalIgnoringAsciiCase(name, "time"))) {
        timeColumn = column;
    }
    if (flagColumn == noColumn && equalIgnoringAsciiCase(name, "flag")) {
        flagColumn = column;
    }
}

// How a column's values are written, for its bins' means: with one decimal more than its scans have, in
// their exponent form if they have one.
struct NumberForm {
    int decimals = 0;
    bool exponent = false;

    void widen(std::string_view text) {
        const std::size_t e = text.find_first_of("eE");
        exponent |= e != std::string_view::npos;
        const std::string_view mantissa = text.substr(0, e);
        const std::size_t point = mantissa.find('.');
        if (point != std::string_view::npos) {
            decimals = std::max(decimals, static_cast<int>(mantissa.size() - point - 1));
        }
    }
    std::string text(double value) const {
        return exponent ? fmt::format("{:.{}e}", value, decimals + 1)
                        : fmt::format("{:.{}f}", value, decimals + 1);
    }
};

constexpr unsigned bit(CastInput input) {
    return 1u << index(input);
}

constexpr unsigned pressureTemperatureSalinity =
    bit(CastInput::Pressure) | bit(CastInput::Temperature) | bit(CastInput::Salinity);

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
    struct Row {
        std::size_t textBegin = 0, textSize = 0;
        std::string_view lineEnd;
        std::uint64_t line = 0;
        Level level;
        std::size_t messagesBegin = 0, messagesEnd = 0; // of its inputs, in messages
        std::string orderingMessage;                    // a pressure that does not increase
        bool blank = false;
        bool passOnly = false;
        bool leftOut = false; // a record too long: nothing of it is written
        // For the processing of a raw cast: the scan's time (s), whether the file flags it, and whether
        // the processing leaves it out (of the segment, loop-edited, or averaged into a bin).
        double time = std::numeric_limits<double>::quiet_NaN();
        bool flagged = false;
        bool skipped = false;
    };
    std::string text;
    std::vector<Row> rows;
    std::vector<float> results; // columns_.size() per row
    std::string messages;
    std::string key; // of the cast
    bool keyed = false;

    void clear() {
        text.clear();
        rows.clear();
        results.clear();
        messages.clear();
        key.clear();
        keyed = false;
    }
    void append(const CastGroup& other) {
        const std::size_t textShift = text.size(), messageShift = messages.size();
        text += other.text;
        messages += other.messages;
        results.insert(results.end(), other.results.begin(), other.results.end());
        for (Row row : other.rows) {
            row.textBegin += textShift;
            row.messagesBegin += messageShift;
            row.messagesEnd += messageShift;
            rows.push_back(std::move(row));
        }
        if (!keyed && other.keyed) {
            key = other.key;
            keyed = true;
        }
    }
};

// Consecutive rows of the input, computed together by one worker and written out in input order. With
// profile columns, the block's first cast and its last (which may go on in the blocks around it) are
// left to the writing of the blocks, in order; the casts between them are the worker's.
struct CastBlock {
    std::string text; // whole records (lines of a .cnv) with their line ends
    std::uint64_t firstLine = 0;
    std::optional<std::uint64_t> tooLongLine; // a record or line too long, after them
    std::uint64_t tooLongLastLine = 0;
    std::uint64_t inputEnd = 0; // the bytes of the input read up to the block's end
    BlockText out;
    BlockText errors;
    std::uint64_t rows = 0;
    std::uint64_t badRows = 0;
    std::vector<std::uint64_t> badFlags; // by column
    CastGroup first;                     // with profile columns
    CastGroup last;                      // after the first, when the cast changes in the block
    bool castChanges = false;

    void clear() {
        text.clear();
        tooLongLine.reset();
        out.clear();
        errors.clear();
        rows = badRows = 0;
        std::fill(badFlags.begin(), badFlags.end(), 0);
        first.clear();
        last.clear();
        castChanges = false;
    }
};

// What a computing thread keeps from one row to the next.
struct CastWork {
    CsvRecord record;
    std::string scratch;
    std::vector<std::string_view> values; // of a .cnv line
    std::string cnvLine;                  // a .cnv line as written
    std::vector<float> results;
    std::string key;
    CastGroup group; // a cast between the block's first and last
    // A cast's levels, and its profile.
    std::vector<float> S, T, P, latitude, n2, midPressure, geopotential, meanSoundSpeed;
    std::vector<std::size_t> levelRows;
    // A raw cast's processing: its scans' pressures, depths, times, rates and flags, its bins.
    std::vector<double> pressure, depth, time, rate, depthRate, means;
    std::vector<std::uint8_t> flagged, bad;
    readers::BinPlan plan;
    CastGroup binned;
    std::vector<std::string> binCells;
    std::vector<std::string_view> binValues;
    std::vector<double> coordinate, sums;
    std::vector<std::size_t> counts;
    std::vector<NumberForm> forms;
    std::string binText;
    CsvRecord binRecord;
};

// A row split: its text as written, and its cells.
struct SplitRow {
    std::string_view text;
    std::string_view lineEnd;
    std::uint64_t line = 0;
    bool blank = false;
    bool passOnly = false;
};

class CastRun {
public:
    CastRun(const TableRequest& request, TableStreams streams, const TableSizes& sizes, bool cnv)
        : request_(request), options_(request.cast), dialect_(request.dialect),
          inputName_(std::move(streams.inputName)), cnv_(cnv), out_(streams.output, sizes.writeBlock),
          errors_(streams.errors, std::min(sizes.writeBlock, std::size_t{64} << 10)),
          progress_(streams, out_, errors_), input_(streams.input), sizes_(sizes) {}
    // Of a table whose header has been read.
    CastRun(const TableRequest& request, TableStreams streams, const TableSizes& sizes, CsvReader& reader,
            const CsvRecord& header)
        : CastRun(request, std::move(streams), sizes, false) {
        csv_ = &reader;
        givenHeader_ = &header;
    }

    int run();

private:
    bool readCsvHeader();
    bool readCnvHeader();
    bool resolveColumns(std::uint64_t headerLine);
    void writeHeader(std::string_view text);
    void readBlocks();
    void computeBlock(CastBlock& block, CastWork& work) const;
    bool writeBlock(CastBlock& block);
    template <typename Errors>
    SplitRow splitRow(std::string_view& text, std::uint64_t& line, CastBlock& block, CastWork& work,
                      Errors& errors) const;
    std::string_view cell(std::size_t column, CastWork& work) const;
    template <typename Errors>
    void readLevel(const SplitRow& row, Level& level, CastWork& work, Errors& errors) const;
    void computeColumns(const Level& level, std::vector<float>& results) const;
    void computeGroupColumns(CastGroup& group, std::size_t first, CastWork& work) const;
    template <typename Out>
    void writeRow(Out& out, std::string_view text, std::string_view lineEnd, bool blank, const Level& level,
                  const std::vector<float>& results) const;
    bool rowIsBad(const Level& level) const;
    void addToGroup(CastGroup& group, const SplitRow& row, const Level& level, std::string_view messages,
                    const std::vector<float>& results, bool keyed, std::string_view key) const;
    void processGroup(CastGroup& group, CastWork& work) const;
    void averageBins(CastGroup& group, CastWork& work, readers::ScanRange range) const;
    void readScanExtras(CastGroup::Row& row, CastWork& work) const;
    template <typename Out, typename Errors>
    void finishGroup(CastGroup& group, CastWork& work, Out& out, Errors& errors, std::uint64_t& rows,
                     std::uint64_t& badRows) const;
    template <typename Errors>
    void report(Errors& errors, std::uint64_t line, std::string_view message) const;
    void report(std::uint64_t line, std::string_view message) { report(errors_, line, message); }
    int finish(int status);

    const TableRequest& request_;
    const CastOptions& options_;
    CsvDialect dialect_;
    std::string inputName_;
    bool cnv_;
    OutputSink out_;
    OutputSink errors_;
    TableProgress progress_;
    int input_;
    TableSizes sizes_;

    std::unique_ptr<CsvReader> ownReader_;
    CsvReader* csv_ = nullptr;
    const CsvRecord* givenHeader_ = nullptr;
    std::unique_ptr<LineReader> lines_;
    CnvHeader cnvHeader_;

    std::vector<std::string> headerNames_; // as messages show them
    std::string defaultLineEnd_ = "\n";
    std::array<std::size_t, castInputCount> columnOf_{};
    std::array<std::optional<ColumnMeaning>, castInputCount> meaningOf_;
    std::size_t castColumn_ = noColumn;
    ConductivityUnit inputConductivityUnit_ = ConductivityUnit::MilliSiemensPerCentimetre;
    ConductivityUnit outputConductivityUnit_ = ConductivityUnit::MilliSiemensPerCentimetre;
    TemperatureScale temperatureScale_ = TemperatureScale::Ipts68;
    std::optional<float> latitude_; // of every row, from the option or the .cnv header
    unsigned tableInputs_ = 0;      // bits of the inputs the table has a column for
    unsigned readInputs_ = 0;       // bits of the inputs read from each row
    std::vector<TableColumn> columns_;
    std::vector<unsigned> columnNeeds_; // per output column: the bits it needs
    std::unique_ptr<RowFormatter> formatter_;
    bool profile_ = false;      // a profile column asked for
    unsigned profileNeeds_ = 0; // of a level of the profile
    std::size_t n2Column_ = noColumn, geopotentialColumn_ = noColumn, meanSoundSpeedColumn_ = noColumn;
    // A raw cast's processing, and what it reads besides the inputs.
    const CastProcessing& processing_ = options_.processing;
    bool grouped_ = false; // rows kept by cast: for the profile, the processing or the descent rate
    std::size_t descentRateColumn_ = noColumn;
    std::size_t timeColumn_ = noColumn, flagColumn_ = noColumn;
    std::optional<double> scanInterval_;
    std::uint64_t firstDataLine_ = 1;

    // The output stage's own: the cast the rows written last belong to, and its profile.
    CastGroup openCast_; // the rows of the cast that may go on in the next block
    std::unique_ptr<CastWork> ownWork_ = std::make_unique<CastWork>();
    std::uint64_t rows_ = 0;
    std::uint64_t badRows_ = 0;
    std::vector<std::uint64_t> badFlags_;
    std::uint64_t bytesDone_ = 0;    // of the input, up to the end of the last block written (for the bar)
    std::uint64_t lastLineRead_ = 0; // of a .cnv file
};

template <typename Errors>
void CastRun::report(Errors& errors, std::uint64_t line, std::string_view message) const {
    errors.append(fmt::format("{}: {}:{}: {}\n", programName, inputName_, line, message));
    errors.lineDone();
}

bool CastRun::readCsvHeader() {
    CsvRecord header;
    if (givenHeader_ != nullptr) {
        header = *givenHeader_;
    } else {
        ownReader_ = std::make_unique<CsvReader>(input_, sizes_.readBlock, sizes_.recordLimit,
                                                 sizes_.cellLimit, dialect_);
        csv_ = ownReader_.get();
        if (!csv_->next(header)) {
            return false;
        }
    }
    if (header.tooLong || header.unclosedQuote || header.cellCount > header.cells.size()) {
        report(header.firstLine, "the header row cannot be read: see nerlo-calc table --help for its form");
        return false;
    }
    std::string scratch;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < header.cells.size(); ++i) {
        names.emplace_back(trimBlanks(cellContent(header.rawCell(i), scratch, dialect_.quote)));
        headerNames_.push_back(shownText(names.back(), shownCellLength));
    }
    if (!header.lineEnd.empty()) {
        defaultLineEnd_ = std::string(header.lineEnd);
    }
    columnOf_.fill(noColumn);
    bool usable = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (options_.castColumn && castColumn_ == noColumn &&
            equalIgnoringAsciiCase(names[i], *options_.castColumn)) {
            castColumn_ = i;
        }
        noteScanColumn(names[i], i, timeColumn_, flagColumn_);
        const std::optional<ColumnMeaning> meaning = tableColumnMeaning(names[i]);
        if (!meaning) {
            continue;
        }
        const std::size_t input = index(meaning->input);
        if (columnOf_[input] != noColumn) {
            report(header.firstLine,
                   fmt::format("two {} columns: {} ({}) and {} ({})", castInputEntry(input).name,
                               columnOf_[input] + 1, headerNames_[columnOf_[input]], i + 1, headerNames_[i]));
            usable = false;
            continue;
        }
        columnOf_[input] = i;
        meaningOf_[input] = meaning;
    }
    if (!usable || !resolveColumns(header.firstLine)) {
        return false;
    }
    if (csv_->byteOrderMark()) {
        out_.append("\xEF\xBB\xBF");
    }
    writeHeader(header.text);
    return true;
}

bool CastRun::readCnvHeader() {
    lines_ = std::make_unique<LineReader>(input_, sizes_.readBlock, sizes_.recordLimit);
    TextLine line;
    std::uint64_t lastHeaderLine = 1;
    bool ended = false;
    while (lines_->next(line)) {
        lastHeaderLine = line.number;
        lastLineRead_ = line.number;
        if (!line.lineEnd.empty()) {
            defaultLineEnd_ = std::string(line.lineEnd);
        }
        if (!addCnvHeaderLine(line, cnvHeader_)) {
            ended = true;
            break;
        }
    }
    if (lines_->error() != 0) {
        return false;
    }
    for (const CnvNotice& notice : cnvHeader_.notices) {
        report(notice.line, notice.message);
    }
    if (!ended && cnvHeader_.columns.empty()) {
        report(lastHeaderLine, "the .cnv file ends before its header does (at *END*): no data");
        return false;
    }
    columnOf_.fill(noColumn);
    std::string header;
    for (std::size_t i = 0; i < cnvHeader_.columns.size(); ++i) {
        const CnvColumn& column = cnvHeader_.columns[i];
        if (column.code.empty()) {
            report(lastHeaderLine, fmt::format("the header names no column {} (# name {} = ...)", i, i));
            return false;
        }
        if (i > 0) {
            header += dialect_.delimiter;
        }
        header += column.code;
        headerNames_.push_back(shownText(column.code, shownCellLength));
        if (options_.castColumn && castColumn_ == noColumn &&
            equalIgnoringAsciiCase(column.code, *options_.castColumn)) {
            castColumn_ = i;
        }
        noteScanColumn(column.code, i, timeColumn_, flagColumn_);
        const std::optional<ColumnMeaning> meaning = cnvColumnMeaning(column.code);
        if (!meaning) {
            continue;
        }
        // The primary sensor's column; of two alike, the first.
        const std::size_t input = index(meaning->input);
        if (columnOf_[input] == noColumn || meaning->sensor < meaningOf_[input]->sensor) {
            columnOf_[input] = i;
            meaningOf_[input] = meaning;
        }
    }
    scanInterval_ = cnvHeader_.scanInterval;
    firstDataLine_ = cnvHeader_.firstDataLine ? cnvHeader_.firstDataLineNumber : lastHeaderLine + 1;
    if (!resolveColumns(lastHeaderLine)) {
        return false;
    }
    writeHeader(header);
    return true;
}

void CastRun::writeHeader(std::string_view text) {
    std::string binnedText;
    if (processing_.binSize) { // a bin's count of scans after the file's columns
        binnedText = fmt::format("{}{}scans", text, dialect_.delimiter);
        text = binnedText;
    }
    std::vector<std::string_view> names;
    for (const TableColumn& column : columns_) {
        const auto* property = std::get_if<PropertyId>(&column);
        names.push_back(property != nullptr ? shortName(*property)
                                            : castQuantityName(std::get<CastQuantity>(column)));
    }
    out_.append(formatter_->header(text, names, defaultLineEnd_));
}

// Works out which inputs come from which columns (or options), which are derived from others, and what
// each output column needs; false, with the reasons reported, when the table cannot give the columns
// asked for.
bool CastRun::resolveColumns(std::uint64_t headerLine) {
    for (std::size_t input = 0; input < castInputCount; ++input) {
        if (columnOf_[input] != noColumn) {
            tableInputs_ |= 1u << input;
        }
    }
    const auto has = [&](CastInput input) { return (tableInputs_ & bit(input)) != 0; };
    // The command line's latitude over the file's; a lat column where neither is given.
    std::optional<double> headerLatitude = cnvHeader_.latitude;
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
    const unsigned salinitySources =
        salinityFromConductivity
            ? bit(CastInput::Conductivity) | bit(CastInput::Temperature) | pressureSources
            : bit(CastInput::Salinity);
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
        columns_.assign(request_.properties.begin(), request_.properties.end());
    }
    bool salinityUsed = false;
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
                needs =
                    pressureTemperatureSalinity | bit(CastInput::Latitude) | profileLevelBit | levelAboveBit;
                break;
            case CastQuantity::GeopotentialAnomaly:
                needs = pressureTemperatureSalinity | profileLevelBit;
                break;
            case CastQuantity::MeanSoundSpeed:
                needs = pressureTemperatureSalinity | bit(CastInput::Latitude) | profileLevelBit;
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
        columns_.insert(columns_.begin(), TableColumn{CastQuantity::Salinity});
        columnNeeds_.insert(columnNeeds_.begin(), bit(CastInput::Salinity));
    }
    // The segments and bins need the pressure, the bins by depth the latitude too.
    if (processing_.any()) {
        readInputs_ |=
            sources(bit(CastInput::Pressure) |
                    (processing_.binSize && processing_.binByDepth ? bit(CastInput::Latitude) : 0u));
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
        if (column != nullptr) {
            *column = i;
            profile_ = true;
            profileNeeds_ |= columnNeeds_[i] & ~(profileLevelBit | levelAboveBit);
        }
    }

    bool usable = true;
    const auto fail = [&](std::uint64_t line, std::string message) {
        report(line, message);
        usable = false;
    };
    const auto reads = [&](CastInput input) { return (readInputs_ & bit(input)) != 0; };
    if (reads(CastInput::Pressure) && !has(CastInput::Pressure)) {
        fail(headerLine,
             cnv_ ? "the .cnv file has no pressure column (prDM, prdM or prSM) nor a depth column (depSM)"
                  : "no pressure column: the header must name one P or pressure column (or a depth "
                    "or z column, with the latitude)");
    }
    if (reads(CastInput::Temperature) && !has(CastInput::Temperature)) {
        fail(headerLine, cnv_ ? "the .cnv file has no temperature column (t090C, t190C or t068C)"
                              : "no temperature column: the header must name one T or temperature column");
    }
    if (reads(CastInput::Salinity) && !has(CastInput::Salinity)) {
        fail(headerLine,
             cnv_ ? "the .cnv file has no salinity column (sal00) nor a conductivity column (c0S/m, "
                    "c0mS/cm, ...)"
                  : "no salinity column: the header must name one S or salinity column (or a "
                    "conductivity column: C, cond or conductivity)");
    }
    if (reads(CastInput::Conductivity) && !has(CastInput::Conductivity)) {
        fail(headerLine, "no conductivity column: the header must name one C, cond or conductivity column");
    }
    if (reads(CastInput::Latitude) && !latitudeKnown) {
        if (headerLatitude) {
            fail(cnvHeader_.latitudeLine,
                 fmt::format(
                     "the latitude {} is outside -90 to 90 degrees: give the cast's own with --latitude DEG",
                     quotedForMessage(cnvHeader_.latitudeText)));
        } else {
            fail(headerLine, fmt::format("{} needs the latitude: give --latitude DEG{}",
                                         pressureFromDepth && reads(CastInput::Depth)
                                             ? "no pressure column: the pressure from the depth"
                                             : "the depth",
                                         cnv_ ? "" : " or a lat column"));
        }
    }
    if (reads(CastInput::Conductivity) && has(CastInput::Conductivity)) {
        const ColumnMeaning& meaning = *meaningOf_[index(CastInput::Conductivity)];
        const std::size_t column = columnOf_[index(CastInput::Conductivity)];
        if (meaning.unknownUnit) {
            fail(headerLine, fmt::format("column {} ({}): the unit in brackets is no conductivity unit: "
                                         "write [mS/cm] or [S/m]",
                                         column + 1, headerNames_[column]));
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
    outputConductivityUnit_ = options_.conductivityUnit.value_or(inputConductivityUnit_);
    if ((processing_.loopEdit || descentRateColumn_ != noColumn) && timeColumn_ == noColumn &&
        !scanInterval_) {
        fail(headerLine, fmt::format("{} needs the scans' times: a time column (timeS or time, in seconds){}",
                                     processing_.loopEdit ? "the loop edit" : "the descent rate",
                                     cnv_ ? " or the file's # interval = seconds: line" : ""));
    }
    grouped_ = profile_ || processing_.any() || descentRateColumn_ != noColumn;
    if (options_.castColumn && castColumn_ == noColumn) {
        fail(headerLine, fmt::format("no column {} to tell the casts apart (--cast)",
                                     quotedForMessage(*options_.castColumn)));
    }
    if (reads(CastInput::Temperature)) {
        const auto& meaning = meaningOf_[index(CastInput::Temperature)];
        temperatureScale_ = meaning && meaning->scale ? *meaning->scale : options_.temperatureScale;
    }
    readInputs_ &= tableInputs_;
    formatter_ = std::make_unique<RowFormatter>(dialect_, columnNeeds_);
    badFlags_.assign(headerNames_.size(), 0);
    return usable;
}

std::string_view CastRun::cell(std::size_t column, CastWork& work) const {
    if (cnv_) {
        return work.values[column];
    }
    return cellContent(work.record.rawCell(column), work.scratch, dialect_.quote);
}

// Takes the next row off the block's text and splits it into its cells (a problem with the row as a
// whole reported); a .cnv line is rewritten as a CSV row, its bad-flag values left empty.
template <typename Errors>
SplitRow CastRun::splitRow(std::string_view& text, std::uint64_t& line, CastBlock& block, CastWork& work,
                           Errors& errors) const {
    SplitRow row;
    row.line = line;
    if (!cnv_) {
        takeRecord(text, line, work.record, sizes_.cellLimit, dialect_);
        const CsvRecord& record = work.record;
        row.text = record.text;
        row.lineEnd = record.lineEnd.empty() ? std::string_view(defaultLineEnd_) : record.lineEnd;
        row.blank = record.cellCount == 1 && record.text.empty();
        if (row.blank) {
            return row;
        }
        if (record.unclosedQuote) {
            report(
                block.errors, record.firstLine,
                fmt::format("quoted cell not closed: lines {} to {}, to the end of the input, are inside it",
                            record.firstLine, record.lastLine));
            row.passOnly = true;
        } else if (record.cellCount != headerNames_.size()) {
            report(errors, record.firstLine,
                   fmt::format("the row has {} cells, the header {}", record.cellCount, headerNames_.size()));
            row.passOnly = true;
        }
        return row;
    }
    const std::size_t newline = text.find('\n');
    std::string_view lineText = text.substr(0, newline);
    row.lineEnd = newline == std::string_view::npos ? std::string_view(defaultLineEnd_) : "\n";
    if (!lineText.empty() && lineText.back() == '\r' && newline != std::string_view::npos) {
        lineText.remove_suffix(1);
        row.lineEnd = "\r\n";
    }
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    ++line;
    splitBlankSeparated(lineText, work.values);
    if (work.values.empty()) {
        row.blank = true;
        return row;
    }
    std::string& written = work.cnvLine;
    written.clear();
    for (std::size_t i = 0; i < work.values.size(); ++i) {
        if (i > 0) {
            written += dialect_.delimiter;
        }
        const std::string_view value = work.values[i];
        if (cnvHeader_.badFlag && plainNumber(value) == cnvHeader_.badFlag) {
            if (i < block.badFlags.size()) {
                ++block.badFlags[i];
            }
            work.values[i] = {};
            continue;
        }
        if (value.find(dialect_.delimiter) != std::string_view::npos ||
            value.find(dialect_.quote) != std::string_view::npos) {
            written += dialect_.quote;
            for (const char c : value) {
                written += c;
                if (c == dialect_.quote) {
                    written += c;
                }
            }
            written += dialect_.quote;
        } else {
            written += value;
        }
    }
    if (work.values.size() != headerNames_.size()) {
        report(errors, row.line,
               fmt::format("the line has {} values, the header names {} columns", work.values.size(),
                           headerNames_.size()));
        row.passOnly = true;
    }
    row.text = written;
    return row;
}

// The inputs the columns need, each reported where it cannot be read, and those derived from them.
template <typename Errors>
void CastRun::readLevel(const SplitRow& row, Level& level, CastWork& work, Errors& errors) const {
    level = {};
    for (std::size_t input = 0; input < castInputCount; ++input) {
        if (!(readInputs_ & (1u << input))) {
            continue;
        }
        const std::size_t column = columnOf_[input];
        const std::string_view text = cell(column, work);
        if (cnv_ && text.empty()) {
            continue; // a bad flag, counted for its column
        }
        const InputEntry& info = castInputEntry(input);
        const bool conductivity = input == index(CastInput::Conductivity);
        const double toMilliSiemens = milliSiemensPerCentimetrePer(inputConductivityUnit_);
        const float lower = conductivity ? static_cast<float>(info.lower / toMilliSiemens) : info.lower;
        const float upper = conductivity ? static_cast<float>(info.upper / toMilliSiemens) : info.upper;
        float& value = level.value[input];
        const InputProblem problem = readNumberWithin(lower, upper, text, value);
        if (problem == InputProblem::None) {
            level.known |= 1u << input;
            if (input == index(CastInput::Temperature) && temperatureScale_ == TemperatureScale::Its90) {
                value = static_cast<float>(ipts68FromIts90(value));
            }
            continue;
        }
        std::string why;
        if (problem == InputProblem::OutOfRange) {
            why = conductivity ? fmt::format("{} is out of range {} to {} {}", quotedForMessage(text), lower,
                                             upper, conductivityUnitText(inputConductivityUnit_))
                               : fmt::format("{} is out of range {} to {}{}{}", quotedForMessage(text),
                                             info.lower, info.upper, unitSeparator(info.unit), info.unit);
        } else {
            why = describeProblem(problem, 0, text, "cell");
        }
        report(errors, cnv_ ? row.line : work.record.lineOfCell(column),
               fmt::format("column {} ({}): {}", column + 1, headerNames_[column], why));
    }
    const auto known = [&](unsigned bits) { return (level.known & bits) == bits; };
    if (latitude_) {
        level.value[index(CastInput::Latitude)] = *latitude_;
        level.known |= bit(CastInput::Latitude);
    }
    if (!(tableInputs_ & bit(CastInput::Pressure)) &&
        known(bit(CastInput::Depth) | bit(CastInput::Latitude))) {
        const float P =
            static_cast<float>(pressureFromDepth(level[CastInput::Depth], level[CastInput::Latitude]));
        const InputEntry& limits = castInputEntry(index(CastInput::Pressure));
        if (P >= limits.lower && P <= limits.upper) {
            level.value[index(CastInput::Pressure)] = P;
            level.known |= bit(CastInput::Pressure);
        } else {
            report(errors, row.line,
                   fmt::format("the pressure at the depth {} m is {} dbar, beyond 11000 dbar",
                               level[CastInput::Depth], P));
        }
    }
    if (!(tableInputs_ & bit(CastInput::Salinity)) &&
        known(bit(CastInput::Conductivity) | bit(CastInput::Temperature) | bit(CastInput::Pressure))) {
        // PSS-78 (Hill's extension below S 2): NaN outside 0 to 42 and -3 to 40 degC, written "nan" with what
        // is computed from it.
        level.value[index(CastInput::Salinity)] = static_cast<float>(salinityFromConductivity(
            level[CastInput::Conductivity], level[CastInput::Temperature], level[CastInput::Pressure],
            milliSiemensPerCentimetrePer(inputConductivityUnit_)));
        level.known |= bit(CastInput::Salinity);
    }
}

// The columns of the row but those of the profile, whose inputs it has.
void CastRun::computeColumns(const Level& level, std::vector<float>& results) const {
    results.resize(columns_.size());
    const float S = level[CastInput::Salinity], T = level[CastInput::Temperature],
                P = level[CastInput::Pressure];
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if ((level.known & columnNeeds_[i]) != columnNeeds_[i] || (columnNeeds_[i] & profileLevelBit)) {
            continue;
        }
        float& result = results[i];
        if (const auto* property = std::get_if<PropertyId>(&columns_[i])) {
            MethodSettings methods = request_.methods;
            result = computeProperty(*property, SeaState{S, T, P}, methods);
            continue;
        }
        switch (std::get<CastQuantity>(columns_[i])) {
        case CastQuantity::Salinity:
            result = S;
            break;
        case CastQuantity::Conductivity:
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
            std::int32_t lapseRateMethod = request_.methods.lapseRateMethod;
            result = static_cast<float>(
                potentialDensity(S, T, P, options_.referencePressure.value_or(0.0f), lapseRateMethod));
            break;
        }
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
bool CastRun::rowIsBad(const Level& level) const {
    return std::any_of(columnNeeds_.begin(), columnNeeds_.end(), [&](unsigned needs) {
        needs &= ~levelAboveBit;
        return (level.known & needs) != needs;
    });
}

// The columns but the profile's of the group's rows from `first` on, each for all of them at once by
// the array routines (a row's cell stays empty unless it has the inputs the column needs).
void CastRun::computeGroupColumns(CastGroup& group, std::size_t first, CastWork& work) const {
    const std::size_t count = group.rows.size() - first;
    if (count == 0) {
        return;
    }
    work.S.resize(count);
    work.T.resize(count);
    work.P.resize(count);
    work.latitude.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const Level& level = group.rows[first + k].level;
        work.S[k] = level[CastInput::Salinity];
        work.T[k] = level[CastInput::Temperature];
        work.P[k] = level[CastInput::Pressure];
        work.latitude[k] = level[CastInput::Latitude];
    }
    const arrays::Columns in{work.S, work.T, work.P};
    std::vector<float>& out = work.geopotential; // a column's values before they go to their rows
    out.resize(count);
    const std::size_t width = columns_.size();
    for (std::size_t i = 0; i < width; ++i) {
        bool computed = true;
        if (const auto* property = std::get_if<PropertyId>(&columns_[i])) {
            computePropertyArray(*property, request_.methods, in, out);
        } else {
            switch (std::get<CastQuantity>(columns_[i])) {
            case CastQuantity::Salinity:
                std::copy(work.S.begin(), work.S.end(), out.begin());
                break;
            case CastQuantity::Pressure:
                std::copy(work.P.begin(), work.P.end(), out.begin());
                break;
            case CastQuantity::Depth:
                arrays::depthFromPressure(work.P, work.latitude, out);
                break;
            case CastQuantity::PotentialDensity: {
                const float reference = options_.referencePressure.value_or(0.0f);
                arrays::potentialDensity(in, std::span<const float>(&reference, 1), request_.methods, out);
                break;
            }
            case CastQuantity::Conductivity:
                for (std::size_t k = 0; k < count; ++k) {
                    work.results.assign(width, 0.0f);
                    computeColumns(group.rows[first + k].level, work.results);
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
        if (computed) {
            for (std::size_t k = 0; k < count; ++k) {
                group.results[(first + k) * width + i] = out[k];
            }
        }
    }
}

// Keeps the row in the group: its text, its inputs' messages and its columns but the profile's.
void CastRun::addToGroup(CastGroup& group, const SplitRow& row, const Level& level, std::string_view messages,
                         const std::vector<float>& results, bool keyed, std::string_view key) const {
    CastGroup::Row& kept = group.rows.emplace_back();
    kept.textBegin = group.text.size();
    kept.textSize = row.text.size();
    group.text += row.text;
    kept.lineEnd = row.lineEnd == "\r\n" ? std::string_view("\r\n")
                   : row.lineEnd == "\n" ? std::string_view("\n")
                                         : std::string_view(defaultLineEnd_);
    kept.line = row.line;
    kept.level = level;
    kept.blank = row.blank;
    kept.passOnly = row.passOnly;
    kept.messagesBegin = group.messages.size();
    group.messages += messages;
    kept.messagesEnd = group.messages.size();
    group.results.insert(group.results.end(), results.begin(), results.end());
    group.results.resize(group.rows.size() * columns_.size());
    if (keyed && !group.keyed) {
        group.key.assign(key);
        group.keyed = true;
    }
}

// The group's profile, over the levels that go down the cast (a pressure that does not increase is
// reported and left out of it), then its rows written out in order with their messages.
template <typename Out, typename Errors>
void CastRun::finishGroup(CastGroup& group, CastWork& work, Out& out, Errors& errors, std::uint64_t& rows,
                          std::uint64_t& badRows) const {
    if (processing_.any() || descentRateColumn_ != noColumn) {
        processGroup(group, work);
    }
    work.S.clear();
    work.T.clear();
    work.P.clear();
    work.latitude.clear();
    work.levelRows.clear();
    std::optional<std::size_t> above;
    for (std::size_t i = 0; i < group.rows.size(); ++i) {
        CastGroup::Row& row = group.rows[i];
        if (!profile_ || row.blank || row.passOnly || row.skipped ||
            (row.level.known & profileNeeds_) != profileNeeds_) {
            continue;
        }
        const float P = row.level[CastInput::Pressure];
        if (above && !(P > group.rows[*above].level[CastInput::Pressure])) {
            row.orderingMessage = fmt::format(
                "{}: {}:{}: the pressure {} dbar does not increase down the cast (the level above it: "
                "{} dbar, line {}): its profile cells are left empty\n",
                programName, inputName_, row.line, P, group.rows[*above].level[CastInput::Pressure],
                group.rows[*above].line);
            continue;
        }
        above = i;
        work.levelRows.push_back(i);
        work.S.push_back(row.level[CastInput::Salinity]);
        work.T.push_back(row.level[CastInput::Temperature]);
        work.P.push_back(P);
        work.latitude.push_back(row.level[CastInput::Latitude]);
    }
    const std::size_t levels = work.levelRows.size();
    if (levels > 0) {
        const arrays::Columns cast{work.S, work.T, work.P};
        work.n2.resize(levels - 1);
        work.midPressure.resize(levels - 1);
        work.geopotential.resize(levels);
        work.meanSoundSpeed.resize(levels);
        if (n2Column_ != noColumn) {
            cast::bruntVaisalaFrequencySquared(cast, work.latitude, request_.methods, work.n2,
                                               work.midPressure);
        }
        if (geopotentialColumn_ != noColumn) {
            cast::geopotentialAnomaly(cast, options_.referencePressure, work.geopotential);
        }
        if (meanSoundSpeedColumn_ != noColumn) {
            cast::meanSoundSpeed(cast, work.latitude, request_.methods, work.meanSoundSpeed);
        }
        const std::size_t width = columns_.size();
        for (std::size_t k = 0; k < levels; ++k) {
            CastGroup::Row& row = group.rows[work.levelRows[k]];
            float* results = group.results.data() + work.levelRows[k] * width;
            row.level.known |= profileLevelBit | (k > 0 ? levelAboveBit : 0u);
            if (n2Column_ != noColumn && k > 0) {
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
    for (std::size_t i = 0; i < group.rows.size(); ++i) {
        const CastGroup::Row& row = group.rows[i];
        if (row.skipped && !row.passOnly && !row.leftOut) {
            continue; // left out by the processing, with its messages
        }
        if (row.messagesEnd > row.messagesBegin) {
            errors.append(std::string_view(group.messages)
                              .substr(row.messagesBegin, row.messagesEnd - row.messagesBegin));
        }
        if (!row.orderingMessage.empty()) {
            errors.append(row.orderingMessage);
        }
        errors.lineDone();
        if (!row.blank) {
            ++rows;
            badRows += row.passOnly || rowIsBad(row.level) ? 1 : 0;
        }
        if (row.leftOut || row.skipped) {
            continue;
        }
        const RowLine line{std::string_view(group.text).substr(row.textBegin, row.textSize), row.lineEnd,
                           row.level.known, row.blank};
        out.commit(formatter_->formatRow(out.reserve(formatter_->maxLength(line)), line,
                                         group.results.data() + i * columns_.size(), 1));
        out.lineDone();
    }
    group.clear();
}

// A scan's time and flag, while its cells are at hand.
void CastRun::readScanExtras(CastGroup::Row& row, CastWork& work) const {
    if (row.blank || row.passOnly) {
        return;
    }
    if (timeColumn_ != noColumn) {
        row.time = plainNumber(cell(timeColumn_, work)).value_or(std::numeric_limits<double>::quiet_NaN());
    } else if (scanInterval_) {
        row.time = static_cast<double>(row.line - firstDataLine_) * *scanInterval_;
    }
    if (flagColumn_ != noColumn) {
        const std::optional<double> flag = plainNumber(cell(flagColumn_, work)); // empty: the bad flag
        row.flagged = !flag || *flag != 0;
    }
}

// A raw cast to a profile: the file's flags and the loop edit, the segment, then the bins; the descent
// rate at every scan.
void CastRun::processGroup(CastGroup& group, CastWork& work) const {
    const std::size_t n = group.rows.size(), width = columns_.size();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    work.pressure.assign(n, nan);
    work.depth.assign(n, nan);
    work.time.assign(n, nan);
    work.flagged.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const CastGroup::Row& row = group.rows[i];
        work.time[i] = row.time;
        work.flagged[i] = row.flagged ? 1 : 0;
        if (row.blank || row.passOnly || row.leftOut || !(row.level.known & bit(CastInput::Pressure))) {
            continue;
        }
        const float P = row.level[CastInput::Pressure];
        work.pressure[i] = P;
        if (row.level.known & bit(CastInput::Latitude)) {
            work.depth[i] = depthFromPressure(P, row.level[CastInput::Latitude]);
        }
    }
    // The rates leave the flagged scans out.
    const auto rateOf = [&](const std::vector<double>& coordinate, std::vector<double>& rate) {
        work.coordinate = coordinate;
        for (std::size_t i = 0; i < n; ++i) {
            if (work.flagged[i] != 0) {
                work.coordinate[i] = nan;
            }
        }
        rate.resize(n);
        readers::rateOfChange(work.coordinate, work.time, processing_.rateWindow, rate);
    };
    work.bad = work.flagged;
    const readers::CastSegments segments =
        readers::findSegments(work.pressure, work.flagged, processing_.soakDepth);
    if (processing_.loopEdit) {
        rateOf(work.pressure, work.rate);
        readers::loopEdit(work.pressure, work.rate, segments, processing_.minVelocity, work.bad);
    }
    if (descentRateColumn_ != noColumn) {
        rateOf(work.depth, work.depthRate);
        for (std::size_t i = 0; i < n; ++i) {
            group.results[i * width + descentRateColumn_] = static_cast<float>(work.depthRate[i]);
        }
    }
    const readers::ScanRange range = processing_.downcast ? segments.downcast
                                     : processing_.upcast ? segments.upcast
                                                          : readers::ScanRange{0, n};
    if (processing_.binSize) {
        averageBins(group, work, range);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        CastGroup::Row& row = group.rows[i];
        if (i < range.begin || i >= range.end || (processing_.loopEdit && work.bad[i] != 0)) {
            row.skipped = true;
        }
    }
    if (processing_.upcast) { // from its top down, as a profile
        std::reverse(group.rows.begin(), group.rows.end());
        for (std::size_t i = 0; i < n / 2; ++i) {
            std::swap_ranges(group.results.begin() + static_cast<std::ptrdiff_t>(i * width),
                             group.results.begin() + static_cast<std::ptrdiff_t>((i + 1) * width),
                             group.results.begin() + static_cast<std::ptrdiff_t>((n - 1 - i) * width));
        }
    }
}

// The bins of the range's good scans: each the mean of every numeric column of its scans, then its count
// of scans; its inputs read from those means and its columns computed from them.
void CastRun::averageBins(CastGroup& group, CastWork& work, readers::ScanRange range) const {
    readers::planBins(processing_.binByDepth ? work.depth : work.pressure, work.bad, range,
                      *processing_.binSize, work.plan);
    const std::size_t width = columns_.size(), columns = headerNames_.size();
    CastGroup& binned = work.binned;
    binned.clear();
    BlockText messages;
    Level level;
    for (const readers::BinPlan::Bin& bin : work.plan.bins) {
        work.sums.assign(columns, 0);
        work.counts.assign(columns, 0);
        work.forms.assign(columns, NumberForm{});
        double rateSum = 0;
        std::size_t rates = 0;
        for (std::size_t k = bin.first; k < bin.first + bin.count; ++k) {
            const std::size_t scan = work.plan.scans[k];
            const CastGroup::Row& row = group.rows[scan];
            std::string_view text = std::string_view(group.text).substr(row.textBegin, row.textSize);
            std::uint64_t line = row.line;
            takeRecord(text, line, work.binRecord, sizes_.cellLimit, dialect_);
            for (std::size_t c = 0; c < columns && c < work.binRecord.cells.size(); ++c) {
                const std::string_view value =
                    trimBlanks(cellContent(work.binRecord.rawCell(c), work.scratch, dialect_.quote));
                const std::optional<double> number = plainNumber(value);
                if (number && std::isfinite(*number)) {
                    work.sums[c] += *number;
                    ++work.counts[c];
                    work.forms[c].widen(value);
                }
            }
            if (descentRateColumn_ != noColumn && std::isfinite(work.depthRate[scan])) {
                rateSum += work.depthRate[scan];
                ++rates;
            }
        }
        work.binCells.resize(columns);
        work.binText.clear();
        for (std::size_t c = 0; c < columns; ++c) {
            work.binCells[c] = work.counts[c] > 0
                                   ? work.forms[c].text(work.sums[c] / static_cast<double>(work.counts[c]))
                                   : std::string();
            work.binText += work.binCells[c];
            work.binText += dialect_.delimiter;
        }
        work.binText += fmt::format("{}", bin.count);
        // The bin's inputs, read from its means as a scan's are.
        const CastGroup::Row& first = group.rows[work.plan.scans[bin.first]];
        SplitRow row;
        row.text = work.binText;
        row.lineEnd = first.lineEnd;
        row.line = first.line;
        if (cnv_) {
            work.values.assign(work.binCells.begin(), work.binCells.end());
        } else {
            std::string_view text = work.binText;
            std::uint64_t line = first.line;
            takeRecord(text, line, work.record, sizes_.cellLimit, dialect_);
        }
        messages.clear();
        readLevel(row, level, work, messages);
        work.results.assign(width, 0.0f);
        if (descentRateColumn_ != noColumn) {
            work.results[descentRateColumn_] =
                static_cast<float>(rates > 0 ? rateSum / static_cast<double>(rates) : std::nan(""));
        }
        addToGroup(binned, row, level, messages.text(), work.results, group.keyed, group.key);
    }
    computeGroupColumns(binned, 0, work);
    binned.key = group.key;
    binned.keyed = group.keyed;
    std::swap(group, binned);
}

template <typename Out>
void CastRun::writeRow(Out& out, std::string_view text, std::string_view lineEnd, bool blank,
                       const Level& level, const std::vector<float>& results) const {
    const RowLine row{text, lineEnd, level.known, blank};
    char* end = formatter_->formatRow(out.reserve(formatter_->maxLength(row)), row, results.data(), 1);
    out.commit(end);
    out.lineDone();
}

void CastRun::computeBlock(CastBlock& block, CastWork& work) const {
    block.badFlags.resize(headerNames_.size());
    std::string_view text = block.text;
    std::uint64_t line = block.firstLine;
    // With profile columns, rows are kept by cast: the block's first, those between, its last.
    CastGroup* group = &block.first;
    BlockText messages;
    Level level;
    while (!text.empty()) {
        // With profile columns, a row's messages go with it, to be written when its cast is.
        messages.clear();
        const SplitRow row = grouped_ ? splitRow(text, line, block, work, messages)
                                      : splitRow(text, line, block, work, block.errors);
        const bool keyed = !row.blank && !row.passOnly && castColumn_ != noColumn;
        if (keyed) {
            work.key.assign(cell(castColumn_, work));
        }
        level = {};
        work.results.assign(columns_.size(), 0.0f);
        if (!grouped_) {
            if (row.blank) {
                block.out.append(row.lineEnd);
                continue;
            }
            ++block.rows;
            if (!row.passOnly) {
                readLevel(row, level, work, block.errors);
                computeColumns(level, work.results);
            }
            writeRow(block.out, row.text, row.lineEnd, false, level, work.results);
            block.badRows += row.passOnly || rowIsBad(level) ? 1 : 0;
            continue;
        }
        if (keyed && group->keyed && work.key != group->key) {
            // A new cast: the one before it is whole, unless it is the block's first.
            if (!processing_.binSize) {
                computeGroupColumns(*group, 0, work);
            }
            if (group == &work.group) {
                finishGroup(work.group, work, block.out, block.errors, block.rows, block.badRows);
            }
            block.castChanges = true;
            group = &work.group;
        }
        if (!row.blank && !row.passOnly) {
            readLevel(row, level, work, messages);
        }
        addToGroup(*group, row, level, messages.text(), work.results, keyed, work.key);
        readScanExtras(group->rows.back(), work);
    }
    if (grouped_ && !processing_.binSize) { // bins are computed from their means
        computeGroupColumns(*group, 0, work);
    }
    if (block.tooLongLine) {
        messages.clear();
        report(grouped_ ? messages : block.errors, *block.tooLongLine,
               fmt::format("a {} longer than {} (lines {} to {}) is left out of the output",
                           cnv_ ? "line" : "record",
                           sizes_.recordLimit % (std::size_t{1} << 20) == 0
                               ? fmt::format("{} MiB", sizes_.recordLimit >> 20)
                               : fmt::format("{} bytes", sizes_.recordLimit),
                           *block.tooLongLine, block.tooLongLastLine));
        if (grouped_) { // a row of its cast that writes nothing
            SplitRow leftOut;
            leftOut.line = *block.tooLongLine;
            leftOut.passOnly = true;
            addToGroup(*group, leftOut, Level{}, messages.text(), work.results, false, {});
            group->rows.back().leftOut = true;
        } else {
            ++block.rows;
            ++block.badRows;
        }
    }
    if (block.castChanges) {
        std::swap(block.last, work.group);
    }
}

bool CastRun::writeBlock(CastBlock& block) {
    if (grouped_) {
        // The block's first rows go on the cast open since the blocks before, or start one.
        if (openCast_.keyed && block.first.keyed && block.first.key != openCast_.key) {
            finishGroup(openCast_, *ownWork_, out_, errors_, rows_, badRows_);
        }
        openCast_.append(block.first);
        if (block.castChanges) {
            finishGroup(openCast_, *ownWork_, out_, errors_, rows_, badRows_);
            std::swap(openCast_, block.last);
        }
    }
    out_.appendLines(block.out.text());
    errors_.appendLines(block.errors.text());
    rows_ += block.rows;
    badRows_ += block.badRows;
    for (std::size_t i = 0; i < block.badFlags.size() && i < badFlags_.size(); ++i) {
        badFlags_[i] += block.badFlags[i];
    }
    bytesDone_ = block.inputEnd;
    progress_.writeOut(bytesDone_, rows_);
    return !out_.failed();
}

void CastRun::readBlocks() {
    const unsigned jobs =
        request_.jobs != 0 ? request_.jobs : std::max(1u, std::thread::hardware_concurrency());
    const auto pipeline = [&] {
        const platform::StopSignalsHeldBack heldBack; // by the threads started here
        return std::make_unique<OrderedPipeline<CastBlock, CastWork>>(
            jobs > 1 ? jobs : 0, [this](CastBlock& block, CastWork& work) { computeBlock(block, work); },
            [this](CastBlock& block) { return writeBlock(block); });
    }();
    // Four times the plain table's: the casts a block shares with its neighbours, finished in order, are
    // then a small share of it.
    const std::size_t blockBytes = std::max<std::size_t>(4 * sizes_.jobBytes, 1);
    CastBlock* current = nullptr;
    const auto handOver = [&] {
        current->inputEnd = cnv_ ? lines_->bytesConsumed() : csv_->bytesConsumed();
        pipeline->submit(*current);
        current = nullptr;
    };
    if (!cnv_) {
        // Before a read that would wait (a live feed), the rows read so far are computed and written: the
        // casts that have ended come out then.
        csv_->setBeforeRead([&] {
            if (platform::inputReady(input_, liveFeedWaitMilliseconds)) {
                pipeline->writeDone(false);
            } else {
                if (current != nullptr) {
                    handOver();
                }
                pipeline->drain();
            }
            progress_.writeOut(bytesDone_, rows_);
        });
        RecordRun run;
        while (!pipeline->stopped() && platform::stopSignal() == 0 &&
               csv_->nextRecords(run, current != nullptr
                                          ? blockBytes - std::min(blockBytes, current->text.size())
                                          : blockBytes)) {
            if (current == nullptr) {
                current = &pipeline->freeBlock();
                current->firstLine = run.firstLine;
            }
            if (run.tooLong) {
                current->tooLongLine = run.firstLine;
                current->tooLongLastLine = run.lastLine;
                handOver();
                continue;
            }
            current->text.append(run.text);
            if (current->text.size() >= blockBytes) {
                handOver();
            }
        }
    } else {
        TextLine line;
        const auto append = [&](std::string_view text, std::string_view lineEnd, std::uint64_t number) {
            if (current == nullptr) {
                current = &pipeline->freeBlock();
                current->firstLine = number;
            }
            current->text.append(text);
            current->text.append(lineEnd.empty() ? std::string_view("\n") : lineEnd);
            if (current->text.size() >= blockBytes) {
                handOver();
            }
        };
        if (cnvHeader_.firstDataLine) {
            append(*cnvHeader_.firstDataLine, cnvHeader_.firstDataLineEnd, cnvHeader_.firstDataLineNumber);
        }
        while (!pipeline->stopped() && platform::stopSignal() == 0 && lines_->next(line)) {
            lastLineRead_ = line.number;
            if (line.tooLong) {
                if (current == nullptr) {
                    current = &pipeline->freeBlock();
                    current->firstLine = line.number;
                }
                current->tooLongLine = line.number;
                current->tooLongLastLine = line.number;
                handOver();
                continue;
            }
            append(line.text, line.lineEnd, line.number);
        }
    }
    if (current != nullptr) {
        handOver();
    }
    pipeline->drain();
    if (grouped_ && !out_.failed()) {
        finishGroup(openCast_, *ownWork_, out_, errors_, rows_, badRows_);
    }
}

int CastRun::finish(int status) {
    progress_.clear();
    out_.flush();
    if (out_.failed()) {
        errors_.append(fmt::format("{}: {}: stopped: cannot write the output: {}\n", programName, inputName_,
                                   std::strerror(out_.error())));
        status = exitInputOutput;
    }
    errors_.flush();
    return status;
}

int CastRun::run() {
    const bool headerRead = cnv_ ? readCnvHeader() : readCsvHeader();
    if (!headerRead) {
        const int readError = cnv_ ? lines_->error() : csv_->error();
        if (readError != 0) {
            errors_.append(
                fmt::format("{}: cannot read {}: {}\n", programName, inputName_, std::strerror(readError)));
            return finish(exitInputOutput);
        }
        if (!errors_.hasPending()) {
            report(1, "the input is empty: a table starts with a header row naming its columns");
        }
        return finish(exitBadUsage);
    }
    readBlocks();
    if (out_.failed()) {
        return finish(exitInputOutput);
    }
    if (const int signal = platform::stopSignal(); signal != 0) {
        return finish(stopBySignal(errors_, inputName_, cnv_ ? lastLineRead_ : csv_->nextLine() - 1, signal));
    }
    const int error = cnv_ ? lines_->error() : csv_->error();
    if (error != 0) {
        errors_.append(fmt::format("{}: {}: stopped: cannot read on: {}\n", programName, inputName_,
                                   std::strerror(error)));
        return finish(exitInputOutput);
    }
    for (std::size_t column = 0; column < badFlags_.size(); ++column) {
        const std::uint64_t count = badFlags_[column];
        if (count == 0) {
            continue;
        }
        errors_.append(fmt::format("{}: {}: column {} ({}): {} {} the bad flag {}, left empty (the new cells "
                                   "that need {} too)\n",
                                   programName, inputName_, column + 1, headerNames_[column], count,
                                   count == 1 ? "value is" : "values are", cnvHeader_.badFlagText,
                                   count == 1 ? "it" : "them"));
    }
    if (badRows_ > 0) {
        errors_.append(fmt::format("{}: {}: rows with bad values: {} of {}; their new cells are empty\n",
                                   programName, inputName_, badRows_, rows_));
        return finish(exitBadData);
    }
    return finish(exitSuccess);
}

} // namespace

bool isCnvPath(std::string_view path) {
    return path.size() > 4 && equalIgnoringAsciiCase(path.substr(path.size() - 4), ".cnv");
}

bool needsCastTable(const TableRequest& request) {
    const CastOptions& cast = request.cast;
    return std::any_of(
               cast.columns.begin(), cast.columns.end(),
               [](const TableColumn& column) { return std::holds_alternative<CastQuantity>(column); }) ||
           cast.temperatureScaleGiven || cast.conductivityUnit || cast.latitude || cast.referencePressure ||
           cast.castColumn || cast.processing.any() || isCnvPath(request.inputPath);
}

int runCastTable(const TableRequest& request, TableStreams streams, const TableSizes& sizes) {
    return CastRun(request, std::move(streams), sizes, isCnvPath(request.inputPath)).run();
}

bool namesDerivingColumn(std::string_view header) {
    const std::optional<ColumnMeaning> meaning = tableColumnMeaning(header);
    return meaning && (meaning->input == CastInput::Depth || meaning->input == CastInput::Conductivity);
}

int runCastTable(const TableRequest& request, TableStreams streams, const TableSizes& sizes,
                 CsvReader& reader, const CsvRecord& header) {
    return CastRun(request, std::move(streams), sizes, reader, header).run();
}

} // namespace nerlo::cli
