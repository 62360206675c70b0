#include "ascii_text.hpp"
#include "cast_computation.hpp"
#include "cast_table.hpp"
#include "commands.hpp"
#include "csv_reader.hpp"
#include "exit_status.hpp"
#include "header_hints.hpp"
#include "input_check.hpp"
#include "message_flood.hpp"
#include "message_text.hpp"
#include "method_domain.hpp"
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
#include <cstring>
#include <fmt/format.h>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <vector>

namespace nerlo::cli {

namespace {

constexpr std::size_t noColumn = static_cast<std::size_t>(-1);

unsigned inputMask(PropertyId property) {
    unsigned mask = 0;
    for (std::size_t field = 0; field < inputFields.size(); ++field) {
        if (propertyInputs(property).*inputFields[field].use) {
            mask |= 1u << field;
        }
    }
    return mask;
}

struct RowCounts {
    std::uint64_t rows = 0;
    std::uint64_t badRows = 0;
    std::uint64_t leftOut = 0;
    std::uint64_t aboveSurface = 0; // rows with a pressure below 0 dbar
    DomainCounts outsideDomain{};   // by domain check
};

// The input field (an index into inputFields) that stores the SeaState value.
constexpr std::size_t fieldStoring(float SeaState::*value) {
    for (std::size_t field = 0; field < inputFields.size(); ++field) {
        if (inputFields[field].value == value) {
            return field;
        }
    }
    return noColumn;
}

constexpr std::size_t pressureField = fieldStoring(&SeaState::P);

// The input field (an index into inputFields) of a cast input, or noColumn for the cast's other inputs.
std::size_t fieldOf(CastInput input) {
    for (std::size_t field = 0; field < inputFields.size(); ++field) {
        if (inputFields[field].input == castInputIds[index(input)]) {
            return field;
        }
    }
    return noColumn;
}

// The unit in a header cell's brackets or parentheses: "kPa" of "P [kPa]".
std::string_view splitUnitText(std::string_view cell) {
    const auto open = cell.rfind(cell.back() == ']' ? '[' : '(');
    return trimBlanks(cell.substr(open + 1, cell.size() - open - 2));
}

// Rows split and read but not yet computed: their inputs side by side, so that the array routines
// compute each property for all of them at once, and what each row's line is made of.
struct RowBatch {
    static constexpr std::size_t capacity = 256;
    std::array<std::array<float, capacity>, 3> inputs{}; // by input field
    std::vector<std::array<float, capacity>> results;    // by requested property
    std::array<RowLine, capacity> rows;
    std::size_t size = 0;
    std::uint64_t firstLine = 0; // of the first row

    std::span<const float> column(float SeaState::*value) const {
        return std::span<const float>(inputs[fieldStoring(value)]).first(size);
    }
};

// What a thread computing rows keeps from one record to the next.
struct RowWork {
    CsvRecord record;
    std::string scratch;
    RowBatch batch;
};

// Consecutive whole records computed together by one thread, written out in input order.
struct RowBlock {
    std::string_view text; // whole records with their line ends: in the reader's buffer, or in own
    std::shared_ptr<const readers::ByteBuffer> buffer; // the reader's buffer, held until the block is written
    std::string own;                                   // short runs (a pipe's reads) copied together
    std::optional<RecordRun> tooLong;                  // a record too long, after them
    std::uint64_t firstLine = 0;
    std::uint64_t nextLine = 0; // the line after the block's last record, once computed
    BlockText out;
    BlockText errors;
    RowCounts counts;
    bool outOfMemory = false;   // computed only up to the row that found no memory
    std::uint64_t inputEnd = 0; // the input's offset after the block's records

    void clear() {
        text = {};
        buffer.reset();
        own.clear();
        tooLong.reset();
        out.clear();
        errors.clear();
        counts = {};
        outOfMemory = false;
    }
};

// One pass over a table: the header, then its rows, written out as soon as they are computed. With one
// job, rows are computed straight from the reader's buffer; with several, blocks of them go through an
// ordered pipeline.
class TableRun {
public:
    TableRun(const TableRequest& request, TableStreams streams, const TableSizes& sizes)
        : request_(request), input_(streams.input), inputName_(std::move(streams.inputName)),
          out_(streams.output, sizes.writeBlock),
          errors_(streams.errors, std::min(sizes.writeBlock, std::size_t{64} << 10)),
          flood_(fmt::format("{}: {}:", programName, inputName_), request.verbose),
          floodedErrors_(errors_, flood_), progress_(streams, out_, errors_),
          formatter_(request.dialect, neededInputs(request.properties)),
          jobBytes_(std::max(sizes.jobBytes, std::size_t{1})), recordLimit_(sizes.recordLimit),
          cellLimit_(sizes.cellLimit), source_(streams.input),
          reader_(source_, sizes.readBlock, sizes.recordLimit, sizes.cellLimit, request.dialect) {
        for (const PropertyId property : request_.properties) {
            allNeeded_ |= inputMask(property);
        }
        domainChecks_ = domainChecks(request_.properties, request_.methods);
        reader_.setBeforeRead([this] { beforeRead(); });
        out_.stopAtStopSignals();
        castStreams_ = streams;
        castStreams_.inputName = inputName_;
        sizes_ = sizes;
    }

    int run();

private:
    using Pipeline = OrderedPipeline<RowBlock, RowWork>;

    static std::vector<unsigned> neededInputs(const std::vector<PropertyId>& properties) {
        std::vector<unsigned> masks;
        for (const PropertyId property : properties) {
            masks.push_back(inputMask(property));
        }
        return masks;
    }

    bool readHeader();
    bool checkHeaderColumns(const CsvRecord& header);
    template <typename Out, typename Errors>
    void processRecords(std::string_view text, std::uint64_t& line, Out& out, Errors& errors,
                        RowCounts& counts, RowWork& work) const;
    template <typename Errors>
    void addRow(const CsvRecord& row, Errors& errors, RowCounts& counts, RowWork& work) const;
    template <typename Out> void writeRows(Out& output, RowBatch& batch, RowCounts& counts) const;
    template <typename Errors>
    void leaveOut(const RecordRun& record, Errors& errors, RowCounts& counts) const;
    template <typename Errors>
    void report(Errors& errors, std::uint64_t line, std::string_view message) const;
    void report(std::uint64_t line, std::string_view message) { report(errors_, line, message); }
    void readRows();
    void readRowsInParallel(unsigned jobs);
    void computeBlock(RowBlock& block, RowWork& work) const;
    bool writeBlock(const RowBlock& block);
    void beforeRead();
    void submitFilling();
    void writeOut();
    int finish(int status);
    void endFlood() {
        std::string text;
        flood_.finish(text);
        errors_.append(text);
    }
    int readTable();
    int stopOutOfMemory();

    TableRequest request_;
    int input_;
    std::string inputName_;
    OutputSink out_;
    OutputSink errors_;
    MessageFlood flood_;
    FloodedErrors floodedErrors_; // the rows' messages on their way to errors_
    TableProgress progress_;
    RowFormatter formatter_;
    unsigned allNeeded_ = 0; // a bit per input field some requested property takes
    std::vector<DomainCheck> domainChecks_;
    std::array<std::size_t, 3> columnOf_{noColumn, noColumn, noColumn};
    std::vector<std::string> headerNames_;
    std::string_view defaultLineEnd_ = "\n";
    std::string scratch_;
    RowCounts counts_;
    std::unique_ptr<RowWork> work_ = std::make_unique<RowWork>(); // of the reading thread, with one job
    std::size_t jobBytes_;
    Pipeline* pipeline_ = nullptr; // with several jobs, while the rows are read
    RowBlock* filling_ = nullptr;  // the pipeline's block the rows read go into
    bool outOfMemory_ = false;
    bool headerWritten_ = false;
    std::uint64_t bytesDone_ = 0; // of the input, up to the end of the last row written (for the bar)
    // A header that lacks an input the cast's table derives (the pressure from a depth, the salinity
    // from a conductivity): the table goes on as a cast's, from the reader where it stands.
    std::optional<CsvRecord> castHeader_;
    TableStreams castStreams_{};
    TableSizes sizes_;

    // The reader's limits, as the workers read them for every row; the reader itself changes with every
    // record found, so it comes last, on cache lines of its own: sharing one with what the workers read
    // would have them wait for the reading thread on every row.
    const std::size_t recordLimit_;
    const std::size_t cellLimit_;
    platform::DescriptorSource source_;
    alignas(64) CsvReader reader_;
};

template <typename Errors>
void TableRun::report(Errors& errors, std::uint64_t line, std::string_view message) const {
    errors.append(fmt::format("{}: {}:{}: {}\n", programName, inputName_, line, message));
    errors.lineDone();
}

void TableRun::submitFilling() {
    if (filling_ != nullptr) {
        if (!filling_->buffer) {
            filling_->text = filling_->own;
        }
        filling_->inputEnd = reader_.bytesConsumed();
        pipeline_->submit(*filling_);
        filling_ = nullptr;
    }
}

// Before each read that may wait for input: what has been computed is written out. Where the read would
// wait for more than a moment (a live feed: an instrument, tail -f), the rows read so far are computed
// and written first, so that each row comes out soon after it came in; a pipe that is only a moment
// behind (cat file |) is waited for, so that the threads stay busy.
void TableRun::beforeRead() {
    if (pipeline_ != nullptr) {
        if (platform::inputReady(input_, liveFeedWaitMilliseconds)) {
            pipeline_->writeDone(false);
        } else {
            submitFilling();
            pipeline_->drain();
        }
    }
    writeOut();
}

void TableRun::writeOut() {
    progress_.writeOut(bytesDone_, counts_.rows);
}

// "64 MiB", or a number of bytes for a limit that is no whole number of MiB.
std::string sizeText(std::size_t bytes) {
    constexpr std::size_t mebibyte = std::size_t{1} << 20;
    return bytes % mebibyte == 0 ? fmt::format("{} MiB", bytes / mebibyte) : fmt::format("{} bytes", bytes);
}

std::string unclosedQuoteMessage(const CsvRecord& record) {
    return fmt::format("quoted cell not closed: lines {} to {}, to the end of the input, are inside it",
                       record.firstLine, record.lastLine);
}

// How often each byte occurs in a record's text outside quotes (which a CRLF's CR is not part of).
std::array<std::size_t, 256> countOutsideQuotes(std::string_view text, const CsvDialect& dialect) {
    std::array<std::size_t, 256> counts{};
    bool inQuotes = false, cellStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            if (c == dialect.quote && i + 1 < text.size() && text[i + 1] == dialect.quote) {
                ++i;
            } else if (c == dialect.quote) {
                inQuotes = false;
            }
            continue;
        }
        ++counts[static_cast<unsigned char>(c)];
        inQuotes = c == dialect.quote && cellStart;
        cellStart = c == dialect.delimiter;
    }
    return counts;
}

// The delimiter of another dialect that a header of one cell holds most often outside quotes, if any.
std::optional<char> otherDelimiterIn(const CsvRecord& header, const CsvDialect& dialect) {
    if (header.cellCount != 1) {
        return std::nullopt;
    }
    const auto counts = countOutsideQuotes(header.text, dialect);
    std::optional<char> likeliest;
    std::size_t most = 0;
    for (const DelimiterWord& other : delimiterWords) {
        const std::size_t count = counts[static_cast<unsigned char>(other.delimiter)];
        if (other.delimiter != dialect.delimiter && count > most) {
            likeliest = other.delimiter;
            most = count;
        }
    }
    return likeliest;
}

bool TableRun::readHeader() {
    CsvRecord header;
    if (!reader_.next(header, CsvReader::OverLimit::StopAtTheLimit)) {
        return false;
    }
    if (header.tooLong) {
        report(header.firstLine,
               fmt::format("the header row is longer than {}", sizeText(reader_.recordLimit())));
        return false;
    }
    if (header.cellCount > header.cells.size()) {
        report(header.firstLine, fmt::format("the header has {} cells, more than the {} a table may have",
                                             header.cellCount, reader_.cellLimit()));
        return false;
    }
    if (header.unclosedQuote) {
        // Every row would be taken for part of the header.
        report(header.firstLine, unclosedQuoteMessage(header));
        return false;
    }
    // A CR outside quotes: with CR line ends, the whole file is one line, taken for the header. (The CR
    // of a UTF-16 file's CRLF is followed by a NUL: such a header is named as UTF-16 if it names no
    // column.)
    const bool bareCarriageReturn = countOutsideQuotes(header.text, request_.dialect)['\r'] > 0;
    const auto refuseCarriageReturns = [&] {
        report(header.firstLine,
               "the file has CR line ends, which are not read as line ends: convert them to "
               "LF or CRLF first (for example with tr '\\r' '\\n')");
        return false;
    };
    if (bareCarriageReturn && header.text.find('\0') == std::string_view::npos) {
        return refuseCarriageReturns();
    }
    if (!checkHeaderColumns(header)) {
        return false;
    }
    if (bareCarriageReturn) {
        return refuseCarriageReturns();
    }
    if (!header.lineEnd.empty()) {
        defaultLineEnd_ = header.lineEnd;
    }
    if (reader_.byteOrderMark()) { // as some spreadsheets write it: kept for them
        out_.append("\xEF\xBB\xBF");
    }
    std::vector<std::string_view> names;
    for (const PropertyId property : request_.properties) {
        names.push_back(shortName(property));
    }
    out_.markLine(header.firstLine);
    out_.append(formatter_.header(header.text, names, defaultLineEnd_));
    headerWritten_ = true;
    return true;
}

// The header's cells as a message shows them: quoted, escaped and cut, the first few of them.
std::string headerCellsText(const CsvRecord& header, char quote) {
    constexpr std::size_t shownCells = 6;
    std::string text, scratch;
    for (std::size_t i = 0; i < header.cells.size() && i < shownCells; ++i) {
        text += (i == 0 ? "" : ", ") + quotedForMessage(cellContent(header.rawCell(i), scratch, quote));
    }
    if (header.cellCount > shownCells) {
        text += fmt::format(", ... ({} cells)", header.cellCount);
    }
    return text;
}

// Finds the column of each input the properties take; false, with the reasons reported, if one is
// missing, named twice or in a unit it is not read in.
bool TableRun::checkHeaderColumns(const CsvRecord& header) {
    bool usable = true;
    bool derivesInputs = false;
    bool converts = false; // an input in another unit or on ITS-90
    for (std::size_t i = 0; i < header.cells.size(); ++i) {
        const std::string_view cell =
            trimBlanks(cellContent(header.rawCell(i), scratch_, request_.dialect.quote));
        headerNames_.push_back(shownText(cell, shownCellLength)); // only ever shown in messages
        const std::optional<ColumnMeaning> meaning = tableColumnMeaning(cell);
        if (!meaning) {
            continue;
        }
        // A column the plain table cannot read as it stands: an input it derives (a depth, a
        // conductivity), or one in another unit or on ITS-90. The cast's table reads it.
        derivesInputs |= meaning->input == CastInput::Depth || meaning->input == CastInput::Conductivity;
        converts |= !meaning->unknownUnit && (meaning->factor != 1 || meaning->offset != 0 ||
                                              meaning->scale == TemperatureScale::Its90);
        const std::size_t field = fieldOf(meaning->input);
        if (field == noColumn || !(allNeeded_ & (1u << field))) {
            continue;
        }
        if (meaning->unknownUnit) {
            report(header.firstLine,
                   fmt::format("column {} ({}): {} is read in {}, not in {}", i + 1, headerNames_[i],
                               inputNames[field].name, unitNamesText(meaning->input),
                               quotedForMessage(splitUnitText(cell))));
            usable = false;
            columnOf_[field] = i; // found, if of no use
        } else if (columnOf_[field] != noColumn) {
            report(header.firstLine,
                   fmt::format("two {} columns: {} ({}) and {} ({})", inputNames[field].name,
                               columnOf_[field] + 1, headerNames_[columnOf_[field]], i + 1, headerNames_[i]));
            usable = false;
        } else {
            columnOf_[field] = i;
        }
    }
    std::vector<std::string_view> missing;
    for (std::size_t field = 0; field < inputFields.size(); ++field) {
        if ((allNeeded_ & (1u << field)) && columnOf_[field] == noColumn) {
            missing.push_back(inputNames[field].name);
        }
    }
    if (missing.empty() && !(usable && converts)) {
        return usable;
    }
    if (usable && converts) {
        castHeader_ = header;
        return false;
    }
    if (usable && derivesInputs) {
        castHeader_ = header;
        return false;
    }
    // One message, with the header as read, and the likely reason where it looks like one of another
    // kind of file.
    const auto joined = [](const std::vector<std::string>& parts, std::string_view last) {
        std::string text = parts.front();
        for (std::size_t i = 1; i < parts.size(); ++i) {
            text += i + 1 == parts.size() ? last : ", ";
            text += parts[i];
        }
        return text;
    };
    std::vector<std::string> names, forms;
    for (const std::string_view name : missing) {
        names.emplace_back(name);
    }
    for (std::size_t field = 0; field < inputFields.size(); ++field) {
        if ((allNeeded_ & (1u << field)) && columnOf_[field] == noColumn) {
            forms.push_back(fmt::format("one {} or {}", inputNames[field].letter, inputNames[field].name));
        }
    }
    const std::string cells = headerCellsText(header, request_.dialect.quote);
    if (const std::optional<std::string> problem = likelyHeaderProblem(header, request_.dialect)) {
        report(header.firstLine,
               fmt::format("no {} column in the header {}: {}", joined(names, " or "), cells, *problem));
    } else {
        report(header.firstLine, fmt::format("no {} column: the header must name {} column; it reads {}",
                                             joined(names, " or "), joined(forms, " and "), cells));
    }
    return false;
}

template <typename Out, typename Errors>
void TableRun::processRecords(std::string_view text, std::uint64_t& line, Out& output, Errors& errors,
                              RowCounts& counts, RowWork& work) const {
    while (!text.empty()) {
        takeRecord(text, line, work.record, cellLimit_, request_.dialect);
        addRow(work.record, errors, counts, work);
        if (work.batch.size == RowBatch::capacity) {
            writeRows(output, work.batch, counts);
        }
    }
    writeRows(output, work.batch, counts); // before the text the rows point into goes
}

// Reads the row's cells into the batch; its problems are reported at once, in line order.
template <typename Errors>
void TableRun::addRow(const CsvRecord& row, Errors& errors, RowCounts& counts, RowWork& work) const {
    RowBatch& batch = work.batch;
    const std::size_t slot = batch.size++;
    if (slot == 0) {
        batch.firstLine = row.firstLine;
    }
    RowLine& entry = batch.rows[slot];
    entry.text = row.text;
    entry.lineEnd = row.lineEnd.empty() ? defaultLineEnd_ : row.lineEnd;
    entry.blank = row.cellCount == 1 && row.text.empty(); // no row: kept where it was
    if (entry.blank) {
        return;
    }
    ++counts.rows;
    const std::size_t headerCells = headerNames_.size();
    unsigned goodInputs = 0;
    for (std::size_t field = 0; field < inputFields.size(); ++field) {
        batch.inputs[field][slot] = 0; // computed from, never written out, when it is not read
    }
    if (row.unclosedQuote) {
        report(errors, row.firstLine, unclosedQuoteMessage(row));
    } else if (row.cellCount != headerCells) {
        report(errors, row.firstLine,
               fmt::format("the row has {} {}, the header {}", row.cellCount,
                           row.cellCount == 1 ? "cell" : "cells", headerCells));
    } else {
        for (std::size_t field = 0; field < inputFields.size(); ++field) {
            const std::size_t column = columnOf_[field];
            if (column == noColumn) {
                continue;
            }
            const std::string_view text =
                cellContent(row.rawCell(column), work.scratch, request_.dialect.quote);
            InputProblem problem = readInput(field, text, batch.inputs[field][slot]);
            if (problem == InputProblem::OutOfRange && field == pressureField &&
                readNumberWithin(-aboveSurfaceLimit, inputFields[field].upper, text,
                                 batch.inputs[field][slot]) == InputProblem::None) {
                problem = InputProblem::None; // a deck or surface scan, computed as given
                ++counts.aboveSurface;
            }
            if (problem == InputProblem::None) {
                goodInputs |= 1u << field;
            } else {
                // A decimal comma, as a file separated by ';' may have: a bad cell, said so.
                const bool decimalComma = request_.dialect.delimiter == ';' &&
                                          text.find(',') != std::string_view::npos &&
                                          problem != InputProblem::OutOfRange;
                report(errors, row.lineOfCell(column),
                       fmt::format("column {} ({}): {}{}", column + 1, headerNames_[column],
                                   describeProblem(problem, field, text, "cell"),
                                   decimalComma
                                       ? " (a decimal comma, which is not read: numbers take a point "
                                         "whatever the delimiter)"
                                       : ""));
            }
        }
    }
    if (goodInputs != allNeeded_) {
        ++counts.badRows;
    }
    entry.goodInputs = goodInputs;
}

// Computes each requested property for the whole batch and writes its rows out.
template <typename Out> void TableRun::writeRows(Out& output, RowBatch& batch, RowCounts& counts) const {
    if (batch.size == 0) {
        return;
    }
    const arrays::Columns columns{batch.column(&SeaState::S), batch.column(&SeaState::T),
                                  batch.column(&SeaState::P)};
    for (std::size_t k = 0; k < domainChecks_.size(); ++k) {
        const MethodDomain& domain = domainChecks_[k].method->domain;
        for (std::size_t slot = 0; slot < batch.size; ++slot) {
            const RowLine& row = batch.rows[slot];
            if (!row.blank && row.goodInputs == allNeeded_ &&
                !domain.holds(columns.S[slot], columns.T[slot], columns.P[slot])) {
                ++counts.outsideDomain[k];
            }
        }
    }
    batch.results.resize(request_.properties.size());
    for (std::size_t i = 0; i < request_.properties.size(); ++i) {
        computePropertyArray(request_.properties[i], request_.methods, columns,
                             std::span<float>(batch.results[i]).first(batch.size));
    }
    const float* const results = batch.results.empty() ? nullptr : batch.results.front().data();
    output.markLine(batch.firstLine);
    for (std::size_t slot = 0; slot < batch.size; ++slot) {
        const RowLine& row = batch.rows[slot];
        output.commit(formatter_.formatRow(output.reserve(formatter_.maxLength(row)), row,
                                           results == nullptr ? nullptr : results + slot,
                                           RowBatch::capacity));
        output.lineDone();
    }
    batch.size = 0;
}

// A record too long was never held in memory: nothing of it can be written.
template <typename Errors>
void TableRun::leaveOut(const RecordRun& record, Errors& errors, RowCounts& counts) const {
    ++counts.rows;
    ++counts.leftOut;
    report(errors, record.firstLine,
           fmt::format("a record longer than {} (lines {} to {}) is left out of the output{}",
                       sizeText(recordLimit_), record.firstLine, record.lastLine,
                       record.unclosedQuote
                           ? ": a quoted cell in it is not closed before the end of the input"
                           : ""));
}

int TableRun::finish(int status) {
    endFlood();
    progress_.clear();
    out_.flush();
    if (out_.failed()) {
        report(out_.firstLineNotWritten(),
               fmt::format("stopped: cannot write the output: {}{}", std::strerror(out_.error()),
                           out_.lastLineCut() ? " (the last line written is cut short)" : ""));
        status = exitInputOutput;
    }
    errors_.flush();
    return status;
}

int TableRun::run() {
    try {
        return readTable();
    } catch (const std::bad_alloc&) {
        return stopOutOfMemory();
    }
}

// Every whole row before the one that found no memory has been computed: they are written, then the
// message names the first line that is not.
int TableRun::stopOutOfMemory() {
    out_.flush();
    report(headerWritten_ ? out_.firstLineNotWritten() : 1, "stopped: out of memory");
    return finish(exitInputOutput);
}

int TableRun::readTable() {
    if (!readHeader()) {
        if (castHeader_) {
            progress_.clear();
            return runCastTable(request_, castStreams_, sizes_, reader_, *castHeader_);
        }
        if (reader_.error() != 0) {
            errors_.append(fmt::format("{}: cannot read {}: {}\n", programName, inputName_,
                                       std::strerror(reader_.error())));
            return finish(exitInputOutput);
        }
        if (!errors_.hasPending()) {
            report(1, "the input is empty: a table starts with a header row naming its P, T and S columns");
        }
        return finish(exitBadUsage);
    }
    const unsigned jobs = request_.jobs != 0 ? request_.jobs : platform::usableProcessors();
    if (jobs == 1) {
        readRows();
    } else {
        readRowsInParallel(jobs);
    }
    endFlood();
    if (outOfMemory_ && !out_.failed()) {
        return stopOutOfMemory();
    }
    if (out_.failed()) {
        return finish(exitInputOutput);
    }
    if (const int signal = platform::stopSignal(); signal != 0) {
        // What is buffered is dropped: where the output stopped short of the rows read, the last line
        // it holds.
        out_.flush();
        const std::uint64_t lastLine =
            out_.stoppedBySignal() ? out_.firstLineNotWritten() - 1 : reader_.nextLine() - 1;
        return finish(stopBySignal(errors_, inputName_, lastLine, signal));
    }
    if (reader_.error() != 0) {
        report(reader_.nextLine(),
               fmt::format("stopped: cannot read on: {}", std::strerror(reader_.error())));
        return finish(exitInputOutput);
    }
    for (std::size_t k = 0; k < domainChecks_.size(); ++k) {
        if (counts_.outsideDomain[k] > 0) {
            DomainCheck check = domainChecks_[k];
            check.outside = counts_.outsideDomain[k];
            errors_.append(
                fmt::format("{}: {}: {}\n", programName, inputName_, domainNote(check, counts_.rows)));
        }
    }
    if (counts_.badRows > 0) {
        errors_.append(fmt::format("{}: {}: rows with bad values: {} of {}; their new cells are empty\n",
                                   programName, inputName_, counts_.badRows, counts_.rows));
    }
    if (counts_.aboveSurface > 0) {
        errors_.append(
            fmt::format("{}: {}: {}\n", programName, inputName_, aboveSurfaceNotice(counts_.aboveSurface)));
    }
    if (counts_.leftOut > 0) {
        errors_.append(fmt::format("{}: {}: records longer than {} left out of the output: {} of {}\n",
                                   programName, inputName_, sizeText(reader_.recordLimit()), counts_.leftOut,
                                   counts_.rows));
    }
    if (counts_.badRows > 0 || counts_.leftOut > 0) {
        return finish(exitBadData);
    }
    return finish(exitSuccess);
}

void TableRun::readRows() {
    RecordRun run;
    while (!out_.failed() && platform::stopSignal() == 0 &&
           reader_.nextRecords(run, std::numeric_limits<std::size_t>::max())) {
        if (run.tooLong) {
            leaveOut(run, floodedErrors_, counts_);
            out_.markLine(run.lastLine + 1);
        } else {
            std::uint64_t line = run.firstLine;
            processRecords(run.text, line, out_, floodedErrors_, counts_, *work_);
        }
        bytesDone_ = reader_.bytesConsumed();
    }
}

void TableRun::computeBlock(RowBlock& block, RowWork& work) const {
    try {
        block.nextLine = block.firstLine;
        processRecords(block.text, block.nextLine, block.out, block.errors, block.counts, work);
        if (block.tooLong) {
            leaveOut(*block.tooLong, block.errors, block.counts);
            block.nextLine = block.tooLong->lastLine + 1;
            block.out.markLine(block.nextLine);
        }
    } catch (const std::bad_alloc&) {
        // The rows finished so far are whole: they are written, then the run stops.
        work.batch.size = 0;
        block.outOfMemory = true;
    }
}

bool TableRun::writeBlock(const RowBlock& block) {
    out_.appendLines(block.out.text(), block.out.marks());
    floodedErrors_.append(block.errors.text());
    counts_.rows += block.counts.rows;
    counts_.badRows += block.counts.badRows;
    counts_.leftOut += block.counts.leftOut;
    counts_.aboveSurface += block.counts.aboveSurface;
    for (std::size_t k = 0; k < counts_.outsideDomain.size(); ++k) {
        counts_.outsideDomain[k] += block.counts.outsideDomain[k];
    }
    bytesDone_ = block.inputEnd;
    if (block.outOfMemory) {
        outOfMemory_ = true;
        return false;
    }
    return !out_.failed();
}

void TableRun::readRowsInParallel(unsigned jobs) {
    const auto pipeline = [&] {
        const platform::StopSignalsHeldBack heldBack; // by the threads started here
        return std::make_unique<Pipeline>(
            jobs, [this](RowBlock& block, RowWork& work) { computeBlock(block, work); },
            [this](RowBlock& block) { return writeBlock(block); });
    }();
    pipeline_ = pipeline.get();
    if (pipeline->threads() < jobs) {
        const std::string reason = pipeline->startError().message();
        errors_.append(
            pipeline->threads() > 0
                ? fmt::format("{}: only {} of {} threads could be started ({}): going on with {}\n",
                              programName, pipeline->threads(), jobs, reason, pipeline->threads())
                : fmt::format("{}: no thread could be started for --jobs {} ({}): going on with one\n",
                              programName, jobs, reason));
    }
    // The reading thread only finds whole records and hands them to blocks: a run of half a block or
    // more where the read put it (the block holds the reader's buffer: no copy), shorter ones (a pipe
    // gives a read as little as it holds) copied together, so that a buffer is not held for a few rows.
    // The threads split them.
    RecordRun run;
    try {
        while (!pipeline->stopped() && platform::stopSignal() == 0 &&
               reader_.nextRecords(run, filling_ != nullptr ? jobBytes_ - filling_->own.size() : jobBytes_)) {
            if (filling_ == nullptr) {
                filling_ = &pipeline->freeBlock();
                filling_->firstLine = run.firstLine;
            }
            if (run.tooLong) {
                filling_->tooLong = run;
            } else if (filling_->own.empty() && run.text.size() >= jobBytes_ / 2) {
                filling_->text = run.text;
                filling_->buffer = reader_.shareBuffer();
            } else {
                filling_->own.append(run.text);
            }
            if (filling_->tooLong || filling_->buffer || filling_->own.size() >= jobBytes_) {
                submitFilling();
            }
        }
    } catch (const std::bad_alloc&) {
        // No memory for the record being read: the whole records before it are still written.
        outOfMemory_ = true;
    }
    submitFilling();
    pipeline->drain();
    pipeline_ = nullptr;
}

} // namespace

std::optional<std::string> likelyHeaderProblem(const CsvRecord& header, const CsvDialect& dialect) {
    const std::string_view text = header.text;
    // UTF-16 text has a byte-order mark, or (as ASCII) a NUL in every other byte; other NULs and control
    // bytes are those of a binary file.
    std::size_t evenNuls = 0, oddNuls = 0, controls = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        (i % 2 == 0 ? evenNuls : oddNuls) += byte == 0 ? 1 : 0;
        controls += byte != 0 && byte < 0x20 && byte != '\t' && byte != '\r' ? 1 : 0;
    }
    const bool utf16Nuls = (evenNuls == 0) != (oddNuls == 0) && 3 * (evenNuls + oddNuls) >= text.size();
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") || (utf16Nuls && controls == 0)) {
        return std::string("the file seems to be UTF-16: convert it to UTF-8 first (for example with "
                           "iconv -f UTF-16 -t UTF-8)");
    }
    if (evenNuls + oddNuls + controls > 0) {
        return std::string("the file seems to be binary, not text: a table is a CSV text file (or a Sea-Bird "
                           ".cnv file in ASCII)");
    }
    if (text.size() > 4 && equalIgnoringAsciiCase(text.substr(0, 4), "sep=")) {
        const std::optional<char> named = delimiterNamed(text.substr(4, 1) == "\t" ? "tab" : text.substr(4));
        return fmt::format("a \"sep=\" line, as spreadsheets write it, comes before the header: remove it{}",
                           named && *named != dialect.delimiter
                               ? fmt::format(" and use --delimiter {}", delimiterOption(*named))
                               : "");
    }
    if (text.empty() || text.starts_with('#')) {
        return std::string("a blank or comment line seems to come before the header, which must be the first "
                           "line");
    }
    if (const std::optional<char> other = otherDelimiterIn(header, dialect)) {
        return fmt::format("the file seems to be separated by {}: use --delimiter {}",
                           delimiterForMessage(*other), delimiterOption(*other));
    }
    return std::nullopt;
}

int runTable(const TableRequest& request, TableStreams streams, TableSizes sizes) {
    if (needsCastTable(request)) {
        return runCastTable(request, std::move(streams), sizes);
    }
    return TableRun(request, std::move(streams), sizes).run();
}

int runTable(TableRequest request) {
    const bool fromStandardInput = request.inputPath == "-";
    int fd = platform::standardInput;
    if (!fromStandardInput) {
        fd = platform::openForReading(request.inputPath);
        if (fd < 0) {
            printError(fmt::format("cannot open {}: {}", shownText(request.inputPath, shownNameLength),
                                   std::strerror(errno)));
            return exitInputOutput;
        }
    }
    TableStreams streams{fd, fromStandardInput ? "stdin" : shownText(request.inputPath, shownNameLength),
                         platform::standardOutput, platform::standardError};
    if (const std::optional<std::uint64_t> size = platform::plainFileSize(fd)) {
        platform::adviseSequentialReading(fd);
        if (platform::isTerminal(platform::standardError)) {
            streams.progressBar = platform::standardError;
            streams.inputSize = *size;
        }
    }
    platform::catchStopSignals(); // the table stops at a line end
    const int result = runTable(request, std::move(streams));
    if (!fromStandardInput) {
        platform::closeDescriptor(fd);
    }
    return result;
}

} // namespace nerlo::cli
