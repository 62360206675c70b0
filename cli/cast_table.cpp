#include "cast_table.hpp"

#include "ascii_text.hpp"
#include "cast_columns.hpp"
#include "cnv_reader.hpp"
#include "csv_reader.hpp"
#include "exit_status.hpp"
#include "input_check.hpp"
#include "message_text.hpp"
#include "number_text.hpp"
#include "output_sink.hpp"
#include "platform_io.hpp"
#include "property_dispatch.hpp"
#include "property_names.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <fmt/format.h>
#include <map>
#include <memory>

namespace nerlo::cli {

namespace {

constexpr std::size_t noColumn = static_cast<std::size_t>(-1);

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

unsigned bit(CastInput input) {
    return 1u << index(input);
}

// A row's inputs, read or derived, in the units and the temperature scale of the library.
struct Level {
    std::array<float, castInputCount> value{};
    unsigned known = 0; // bits of CastInput
};

// One row of the input, from a CSV table or a .cnv file: what is written out of it, and its cells.
struct SourceRow {
    std::string_view text;    // passed through to the output (a .cnv line as CSV)
    std::string_view lineEnd; // the input's, or the header's for a last line without one
    std::uint64_t line = 0;
    std::size_t padding = 0; // commas that widen a short row to the header's
    bool blank = false;      // a blank line, kept as it was
    bool passOnly = false;   // a row left as it is (its problem reported): new cells empty
};

class CastRun {
public:
    CastRun(const TableRequest& request, TableStreams streams, bool cnv)
        : request_(request), options_(request.cast), inputName_(std::move(streams.inputName)), cnv_(cnv),
          out_(streams.output), errors_(streams.errors, std::size_t{64} << 10), input_(streams.input) {}

    int run();

private:
    bool readCsvHeader();
    bool readCnvHeader();
    bool resolveColumns(std::uint64_t headerLine);
    void writeHeader(const std::vector<std::string>& names, std::string_view lineEnd);
    bool nextRow(SourceRow& row);
    void computeRow(const SourceRow& row);
    void readLevel(const SourceRow& row, Level& level);
    float columnValue(const TableColumn& column, const Level& level) const;
    std::string_view cell(std::size_t column);
    void report(std::uint64_t line, std::string_view message);
    int finish(int status);

    const TableRequest& request_;
    const CastOptions& options_;
    std::string inputName_;
    bool cnv_;
    OutputSink out_;
    OutputSink errors_;
    int input_;

    std::unique_ptr<CsvReader> csv_;
    std::unique_ptr<LineReader> lines_;
    CsvRecord record_;
    CnvHeader cnvHeader_;
    std::vector<std::string_view> values_; // of a .cnv line
    std::string cnvLine_;                  // a .cnv line as CSV
    std::string scratch_;
    bool pendingFirstDataLine_ = false;

    std::vector<std::string> headerNames_; // as messages show them
    std::string defaultLineEnd_ = "\n";
    std::array<std::size_t, castInputCount> columnOf_;
    std::array<std::optional<ColumnMeaning>, castInputCount> meaningOf_;
    ConductivityUnit inputConductivityUnit_ = ConductivityUnit::MilliSiemensPerCentimetre;
    ConductivityUnit outputConductivityUnit_ = ConductivityUnit::MilliSiemensPerCentimetre;
    TemperatureScale temperatureScale_ = TemperatureScale::Ipts68;
    unsigned tableInputs_ = 0; // bits of the inputs the table has a column (or an option) for
    unsigned readInputs_ = 0;  // bits of the inputs to be read from each row
    std::vector<TableColumn> columns_;
    std::vector<unsigned> columnNeeds_; // per output column: bits of the inputs it needs

    // Bad-flag values by column (of a .cnv), counted and reported at the end.
    std::map<std::size_t, std::uint64_t> badFlags_;
    std::uint64_t rows_ = 0;
    std::uint64_t badRows_ = 0;
};

void CastRun::report(std::uint64_t line, std::string_view message) {
    errors_.append(fmt::format("{}: {}:{}: {}\n", programName, inputName_, line, message));
    errors_.lineDone();
}

std::string_view CastRun::cell(std::size_t column) {
    if (cnv_) {
        return values_[column];
    }
    return cellContent(record_.rawCell(column), scratch_);
}

bool CastRun::readCsvHeader() {
    csv_ = std::make_unique<CsvReader>(input_);
    if (!csv_->next(record_)) {
        return false;
    }
    if (record_.tooLong || record_.unclosedQuote || record_.cellCount > record_.cells.size()) {
        report(record_.firstLine, "the header row cannot be read: see nerlo-calc table --help for its form");
        return false;
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < record_.cells.size(); ++i) {
        names.emplace_back(trimBlanks(cell(i)));
    }
    for (const std::string& name : names) {
        headerNames_.push_back(shownText(name, shownCellLength));
    }
    if (!record_.lineEnd.empty()) {
        defaultLineEnd_ = std::string(record_.lineEnd);
    }
    columnOf_.fill(noColumn);
    bool usable = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::optional<ColumnMeaning> meaning = tableColumnMeaning(names[i]);
        if (!meaning) {
            continue;
        }
        const std::size_t input = index(meaning->input);
        if (columnOf_[input] != noColumn) {
            report(record_.firstLine,
                   fmt::format("two {} columns: {} ({}) and {} ({})", castInputs[input].name,
                               columnOf_[input] + 1, headerNames_[columnOf_[input]], i + 1, headerNames_[i]));
            usable = false;
            continue;
        }
        columnOf_[input] = i;
        meaningOf_[input] = meaning;
    }
    if (!usable || !resolveColumns(record_.firstLine)) {
        return false;
    }
    if (csv_->byteOrderMark()) {
        out_.append("\xEF\xBB\xBF");
    }
    out_.append(record_.text);
    writeHeader({}, defaultLineEnd_);
    return true;
}

bool CastRun::readCnvHeader() {
    lines_ = std::make_unique<LineReader>(input_);
    TextLine line;
    std::uint64_t lastHeaderLine = 1;
    bool ended = false;
    while (lines_->next(line)) {
        lastHeaderLine = line.number;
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
    pendingFirstDataLine_ = cnvHeader_.firstDataLine.has_value();
    columnOf_.fill(noColumn);
    std::vector<std::string> codes;
    for (std::size_t i = 0; i < cnvHeader_.columns.size(); ++i) {
        const CnvColumn& column = cnvHeader_.columns[i];
        if (column.code.empty()) {
            report(lastHeaderLine, fmt::format("the header names no column {} (# name {} = ...)", i, i));
            return false;
        }
        codes.push_back(column.code);
        headerNames_.push_back(shownText(column.code, shownCellLength));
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
    if (!resolveColumns(lastHeaderLine)) {
        return false;
    }
    std::string header;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        header += i == 0 ? "" : ",";
        header += codes[i];
    }
    out_.append(header);
    writeHeader(codes, defaultLineEnd_);
    return true;
}

void CastRun::writeHeader(const std::vector<std::string>&, std::string_view lineEnd) {
    for (const TableColumn& column : columns_) {
        out_.append(",");
        if (const auto* property = std::get_if<PropertyId>(&column)) {
            out_.append(shortName(*property));
        } else {
            out_.append(castQuantityName(std::get<CastQuantity>(column)));
        }
    }
    out_.append(lineEnd);
}

// Works out which inputs come from which columns and what each output column needs; false, with the
// reasons reported, when the table cannot give the columns asked for.
bool CastRun::resolveColumns(std::uint64_t headerLine) {
    for (std::size_t input = 0; input < castInputCount; ++input) {
        if (columnOf_[input] != noColumn) {
            tableInputs_ |= 1u << input;
        }
    }
    const bool hasConductivity = (tableInputs_ & bit(CastInput::Conductivity)) != 0;
    const unsigned pressureTemperatureSalinity =
        bit(CastInput::Pressure) | bit(CastInput::Temperature) | bit(CastInput::Salinity);
    columns_ = options_.columns;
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
                needs = bit(CastInput::Conductivity);
                break;
            case CastQuantity::Pressure:
                needs = bit(CastInput::Pressure);
                break;
            case CastQuantity::PotentialDensity:
                needs = pressureTemperatureSalinity;
                break;
            }
        }
        columnNeeds_.push_back(needs);
        readInputs_ |= needs;
    }

    bool usable = true;
    const auto missing = [&](CastInput input, std::string_view codes) {
        const CastInputInfo& info = castInputs[index(input)];
        report(headerLine, cnv_ ? fmt::format("the .cnv file has no {} column ({})", info.name, codes)
                                : fmt::format("no {} column: the header must name one {} column", info.name,
                                              info.headers));
        usable = false;
    };
    if ((readInputs_ & bit(CastInput::Pressure)) && !(tableInputs_ & bit(CastInput::Pressure))) {
        missing(CastInput::Pressure, "prDM, prdM or prSM");
    }
    if ((readInputs_ & bit(CastInput::Temperature)) && !(tableInputs_ & bit(CastInput::Temperature))) {
        missing(CastInput::Temperature, "t090C, t190C or t068C");
    }
    if ((readInputs_ & bit(CastInput::Salinity)) && !(tableInputs_ & bit(CastInput::Salinity))) {
        missing(CastInput::Salinity, "sal00");
    }
    if ((readInputs_ & bit(CastInput::Conductivity)) && !hasConductivity) {
        missing(CastInput::Conductivity, "c0S/m, c0mS/cm, c1S/m or c1mS/cm");
    }
    if (hasConductivity && (readInputs_ & bit(CastInput::Conductivity))) {
        const ColumnMeaning& meaning = *meaningOf_[index(CastInput::Conductivity)];
        const std::size_t column = columnOf_[index(CastInput::Conductivity)];
        if (meaning.unknownUnit) {
            report(headerLine, fmt::format("column {} ({}): the unit in brackets is no conductivity unit: "
                                           "write [mS/cm] or [S/m]",
                                           column + 1, headerNames_[column]));
            usable = false;
        } else if (meaning.unit) {
            inputConductivityUnit_ = *meaning.unit;
        } else if (options_.conductivityUnit) {
            inputConductivityUnit_ = *options_.conductivityUnit;
        } else {
            report(headerLine,
                   fmt::format("column {} ({}): the conductivity's unit is not given: head the column "
                               "{} [mS/cm] or {} [S/m], or give --conductivity-unit mS/cm or S/m",
                               column + 1, headerNames_[column], headerNames_[column], headerNames_[column]));
            usable = false;
        }
    }
    outputConductivityUnit_ = options_.conductivityUnit.value_or(inputConductivityUnit_);
    if (readInputs_ & bit(CastInput::Temperature)) {
        const auto& meaning = meaningOf_[index(CastInput::Temperature)];
        temperatureScale_ = meaning && meaning->scale ? *meaning->scale : options_.temperatureScale;
    }
    readInputs_ &= tableInputs_;
    return usable;
}
bool CastRun::nextRow(SourceRow& row) {
    row = {};
    if (!cnv_) {
        if (!csv_->next(record_)) {
            return false;
        }
        row.line = record_.firstLine;
        row.text = record_.text;
        row.lineEnd = record_.lineEnd.empty() ? std::string_view(defaultLineEnd_) : record_.lineEnd;
        row.blank = record_.cellCount == 1 && record_.text.empty();
        if (row.blank) {
            return true;
        }
        if (record_.tooLong) {
            report(record_.firstLine,
                   fmt::format("a record longer than 64 MiB (lines {} to {}) is left out of "
                               "the output",
                               record_.firstLine, record_.lastLine));
            row.passOnly = true;
            row.blank = true;
            row.lineEnd = {};
            return true;
        }
        if (record_.unclosedQuote) {
            report(record_.firstLine, fmt::format("quoted cell not closed: lines {} to {}, to the end of the "
                                                  "input, are inside it",
                                                  record_.firstLine, record_.lastLine));
            row.passOnly = true;
        } else if (record_.cellCount != headerNames_.size()) {
            report(record_.firstLine, fmt::format("the row has {} cells, the header {}", record_.cellCount,
                                                  headerNames_.size()));
            row.passOnly = true;
        }
        row.padding = record_.cellCount < headerNames_.size()
                          ? headerNames_.size() - static_cast<std::size_t>(record_.cellCount)
                          : 0;
        return true;
    }
    TextLine line;
    if (pendingFirstDataLine_) {
        pendingFirstDataLine_ = false;
        line.text = *cnvHeader_.firstDataLine;
        line.lineEnd = cnvHeader_.firstDataLineEnd;
        line.number = cnvHeader_.firstDataLineNumber;
        splitBlankSeparated(line.text, values_);
    } else {
        if (!lines_->next(line)) {
            return false;
        }
        if (line.tooLong) {
            report(line.number, "a line longer than 1 MiB is left out of the output");
            row.blank = true;
            row.passOnly = true;
            return true;
        }
        splitBlankSeparated(line.text, values_);
    }
    row.line = line.number;
    row.lineEnd = line.lineEnd.empty() ? std::string_view(defaultLineEnd_) : line.lineEnd;
    if (values_.empty()) {
        row.blank = true;
        return true;
    }
    // The line as CSV: bad-flag values left empty.
    cnvLine_.clear();
    for (std::size_t i = 0; i < values_.size(); ++i) {
        cnvLine_ += i == 0 ? "" : ",";
        if (cnvHeader_.badFlag && plainNumber(values_[i]) == cnvHeader_.badFlag) {
            ++badFlags_[i];
            values_[i] = {};
            continue;
        }
        if (values_[i].find_first_of(",\"") != std::string_view::npos) {
            cnvLine_ += '"';
            for (const char c : values_[i]) {
                cnvLine_ += c;
                if (c == '"') {
                    cnvLine_ += '"';
                }
            }
            cnvLine_ += '"';
        } else {
            cnvLine_ += values_[i];
        }
    }
    if (values_.size() != headerNames_.size()) {
        report(line.number, fmt::format("the line has {} values, the header names {} columns", values_.size(),
                                        headerNames_.size()));
        row.passOnly = true;
        for (std::size_t i = values_.size(); i < headerNames_.size(); ++i) {
            cnvLine_ += ',';
        }
    }
    row.text = cnvLine_;
    return true;
}

// Reads the row's inputs, computes its columns and writes it out.
void CastRun::computeRow(const SourceRow& row) {
    if (row.blank) {
        out_.append(row.lineEnd);
        out_.lineDone();
        return;
    }
    ++rows_;
    Level level;
    if (!row.passOnly) {
        readLevel(row, level);
    }
    bool allWritten = true;
    char* out = out_.reserve(row.text.size() + row.padding + columns_.size() * (1 + shortestTextMaxLength) +
                             row.lineEnd.size());
    out = std::copy(row.text.begin(), row.text.end(), out);
    out = std::fill_n(out, row.padding, ',');
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        *out++ = ',';
        if ((level.known & columnNeeds_[i]) != columnNeeds_[i]) {
            allWritten = false;
            continue;
        }
        out = writeShortest(columnValue(columns_[i], level), out);
    }
    out = std::copy(row.lineEnd.begin(), row.lineEnd.end(), out);
    out_.commit(out);
    out_.lineDone();
    if (!allWritten) {
        ++badRows_;
    }
}

// The inputs the columns need, each reported where it cannot be read; the temperature on the library's
// scale (IPTS-68), the conductivity in its column's unit.
void CastRun::readLevel(const SourceRow& row, Level& level) {
    for (std::size_t input = 0; input < castInputCount; ++input) {
        if (!(readInputs_ & (1u << input))) {
            continue;
        }
        const std::size_t column = columnOf_[input];
        const std::string_view text = cell(column);
        if (cnv_ && text.empty()) {
            continue; // a bad flag, counted for the column
        }
        const CastInputInfo& info = castInputs[input];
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
                               : fmt::format("{} is out of range {} to {}{}", quotedForMessage(text),
                                             info.lower, info.upper, info.unit);
        } else {
            why = describeProblem(problem, 0, text, "cell");
        }
        report(cnv_ ? row.line : record_.lineOfCell(column),
               fmt::format("column {} ({}): {}", column + 1, headerNames_[column], why));
    }
}

float CastRun::columnValue(const TableColumn& column, const Level& level) const {
    const float S = level.value[index(CastInput::Salinity)];
    const float T = level.value[index(CastInput::Temperature)];
    const float P = level.value[index(CastInput::Pressure)];
    if (const auto* property = std::get_if<PropertyId>(&column)) {
        MethodSettings methods = request_.methods;
        return computeProperty(*property, SeaState{S, T, P}, methods);
    }
    switch (std::get<CastQuantity>(column)) {
    case CastQuantity::Salinity:
        return S;
    case CastQuantity::Conductivity:
        // One rounding from the column's unit to the one written (none when they are the same).
        return static_cast<float>(level.value[index(CastInput::Conductivity)] *
                                  (milliSiemensPerCentimetrePer(inputConductivityUnit_) /
                                   milliSiemensPerCentimetrePer(outputConductivityUnit_)));
    case CastQuantity::Pressure:
        return P;
    case CastQuantity::PotentialDensity: {
        std::int32_t lapseRateMethod = request_.methods.lapseRateMethod;
        return static_cast<float>(
            potentialDensity(S, T, P, options_.referencePressure.value_or(0.0f), lapseRateMethod));
    }
    }
    return 0;
}
int CastRun::finish(int status) {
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
    const int readError = cnv_ ? (lines_ ? lines_->error() : 0) : (csv_ ? csv_->error() : 0);
    if (!headerRead) {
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
    SourceRow row;
    while (!out_.failed() && nextRow(row)) {
        computeRow(row);
    }
    if (out_.failed()) {
        return finish(exitInputOutput);
    }
    const int error = cnv_ ? lines_->error() : csv_->error();
    if (error != 0) {
        errors_.append(fmt::format("{}: {}: stopped: cannot read on: {}\n", programName, inputName_,
                                   std::strerror(error)));
        return finish(exitInputOutput);
    }
    for (const auto& [column, count] : badFlags_) {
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
           cast.temperatureScaleGiven || cast.conductivityUnit || cast.referencePressure ||
           isCnvPath(request.inputPath);
}

int runCastTable(const TableRequest& request, TableStreams streams) {
    const bool cnv = isCnvPath(request.inputPath);
    return CastRun(request, std::move(streams), cnv).run();
}

} // namespace nerlo::cli
