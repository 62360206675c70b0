#include "ascii_text.hpp"
#include "commands.hpp"
#include "csv_reader.hpp"
#include "exit_status.hpp"
#include "input_check.hpp"
#include "message_text.hpp"
#include "number_text.hpp"
#include "output_sink.hpp"
#include "platform_io.hpp"
#include "progress_bar.hpp"
#include "property_dispatch.hpp"
#include "property_names.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fmt/format.h>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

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

// The input field (an index into inputFields) a header cell names, or noColumn.
std::size_t fieldNamedBy(std::string_view header) {
    for (std::size_t field = 0; field < inputNames.size(); ++field) {
        if (equalIgnoringAsciiCase(header, inputNames[field].letter) ||
            equalIgnoringAsciiCase(header, inputNames[field].name)) {
            return field;
        }
    }
    return noColumn;
}

unsigned inputMask(PropertyId property) {
    unsigned mask = 0;
    for (std::size_t field = 0; field < inputFields.size(); ++field) {
        if (propertyInputs(property).*inputFields[field].use) {
            mask |= 1u << field;
        }
    }
    return mask;
}

// The text a block of rows gives, built by a worker: the same calls as an OutputSink takes.
class BlockText {
public:
    char* reserve(std::size_t count) {
        const std::size_t used = text_.size();
        text_.resize(used + count);
        return text_.data() + used;
    }
    void commit(char* end) { text_.resize(static_cast<std::size_t>(end - text_.data())); }
    void append(std::string_view text) { text_.append(text); }
    void lineDone() {}
    std::string_view text() const { return text_; }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

struct RowCounts {
    std::uint64_t rows = 0;
    std::uint64_t badRows = 0;
    std::uint64_t leftOut = 0;
};

// A record as the reader found it (its cells not yet split), its text kept in its block's own storage
// right after the record before. Small, since the reading thread writes one for every row.
struct KeptRecord {
    std::uint64_t lastLine = 0; // the next record's first line is the one after it
    std::uint32_t textEnd = 0;  // a block's text stays far below 4 GiB: a block and one record at most
    std::uint8_t lineEnd = 0;   // an index into keptLineEnds
    bool tooLong = false;
    bool unclosedQuote = false;
};

constexpr std::array<std::string_view, 3> keptLineEnds{std::string_view{}, "\n", "\r\n"};

// Consecutive rows computed together by one worker, written out in input order. On cache lines of its
// own: a worker updates its block's output and counts row by row, and blocks side by side in memory
// would otherwise make the threads computing them (and the one filling the next) wait on each other.
struct alignas(64) RowBlock {
    std::string text;
    std::vector<KeptRecord> records;
    std::uint64_t firstLine = 0; // of the block's first row
    std::uint64_t nextLine = 0;  // the reader's next line after the block's last row
    BlockText out;
    BlockText errors;
    RowCounts counts;
    bool done = false;

    void keep(const CsvRecord& record) {
        if (records.empty()) {
            firstLine = record.firstLine;
        }
        text.append(record.text);
        KeptRecord kept;
        kept.lastLine = record.lastLine;
        kept.textEnd = static_cast<std::uint32_t>(text.size());
        kept.lineEnd = static_cast<std::uint8_t>(record.lineEnd.size()); // 0, 1 or 2
        kept.tooLong = record.tooLong;
        kept.unclosedQuote = record.unclosedQuote;
        records.push_back(kept);
    }

    // The kept record i as a CsvRecord whose text is the block's, its cells split (up to cellLimit).
    void restore(std::size_t i, CsvRecord& record, std::size_t cellLimit) const {
        const KeptRecord& kept = records[i];
        const std::size_t textBegin = i == 0 ? 0 : records[i - 1].textEnd;
        record.text = std::string_view(text).substr(textBegin, kept.textEnd - textBegin);
        record.lineEnd = keptLineEnds[kept.lineEnd];
        record.firstLine = i == 0 ? firstLine : records[i - 1].lastLine + 1;
        record.lastLine = kept.lastLine;
        record.tooLong = kept.tooLong;
        record.unclosedQuote = kept.unclosedQuote;
        if (kept.tooLong) {
            record.cells.clear();
            record.cellCount = 0;
        } else {
            splitCells(record, cellLimit);
        }
    }

    void clear() {
        text.clear();
        records.clear();
        out.clear();
        errors.clear();
        counts = {};
        done = false;
    }
};

// A block is handed to a worker once it holds TableSizes::jobRows rows or this many bytes.
constexpr std::size_t blockBytes = std::size_t{1} << 20;

// One pass over a table: the header, then row by row, each written out as soon as it is computed; with
// several jobs, blocks of rows are computed by as many threads and written out in input order.
class TableRun {
public:
    TableRun(const TableRequest& request, TableStreams streams, const TableSizes& sizes)
        : request_(request), inputName_(std::move(streams.inputName)),
          outputIsTerminal_(platform::isTerminal(streams.output)), out_(streams.output, sizes.writeBlock),
          errors_(streams.errors, std::min(sizes.writeBlock, std::size_t{64} << 10)),
          jobRows_(std::max(sizes.jobRows, std::size_t{1})), recordLimit_(sizes.recordLimit),
          cellLimit_(sizes.cellLimit),
          reader_(streams.input, sizes.readBlock, sizes.recordLimit, sizes.cellLimit) {
        if (streams.progressBar >= 0) {
            progress_.emplace(streams.progressBar, streams.inputSize);
        }
        for (const PropertyId property : request_.properties) {
            neededInputs_.push_back(inputMask(property));
            allNeeded_ |= neededInputs_.back();
        }
        reader_.setBeforeRead([this] { writeOut(); });
    }

    int run();

private:
    bool readHeader();
    template <typename Out, typename Errors>
    void processRow(const CsvRecord& row, Out& out, Errors& errors, RowCounts& counts,
                    std::string& scratch) const;
    template <typename Errors>
    void report(Errors& errors, std::uint64_t line, std::string_view message) const;
    void report(std::uint64_t line, std::string_view message) { report(errors_, line, message); }
    void readRows();
    void readRowsInParallel(unsigned jobs);
    void writeBlock(RowBlock& block);
    void writeOut();
    int finish(int status);

    TableRequest request_;
    std::string inputName_;
    std::optional<ProgressBar> progress_;
    bool outputIsTerminal_;
    OutputSink out_;
    OutputSink errors_;
    std::vector<unsigned> neededInputs_; // per requested property: a bit per input field
    unsigned allNeeded_ = 0;
    std::array<std::size_t, 3> columnOf_{noColumn, noColumn, noColumn};
    std::vector<std::string> headerNames_;
    std::string_view defaultLineEnd_ = "\n";
    std::string scratch_;
    RowCounts counts_;
    std::size_t jobRows_;
    std::uint64_t writtenUpToLine_ = 0; // with several jobs: the line after the last row written out

    // Blocks handed to the workers, oldest first, and those free for reuse (with several jobs).
    std::mutex mutex_;
    std::condition_variable blockDone_;
    std::condition_variable workWaiting_;
    std::deque<RowBlock*> inFlight_;
    std::deque<RowBlock*> toCompute_;
    bool stopping_ = false;
    std::atomic<bool> outputFailed_ = false; // what the workers see of out_.failed()
    std::vector<std::unique_ptr<RowBlock>> blocks_;
    std::vector<RowBlock*> freeBlocks_;
    void writeFinishedBlocks(bool wait);

    // The reader's limits, as the workers read them for every row; the reader itself changes with every
    // record found, so it comes last, on cache lines of its own: sharing one with what the workers read
    // would have them wait for the reading thread on every row.
    const std::size_t recordLimit_;
    const std::size_t cellLimit_;
    alignas(64) CsvReader reader_;
};

template <typename Errors>
void TableRun::report(Errors& errors, std::uint64_t line, std::string_view message) const {
    errors.append(fmt::format("{}: {}:{}: {}\n", programName, inputName_, line, message));
    errors.lineDone();
}

void TableRun::writeOut() {
    // The bar shares the terminal with messages (and with the rows if they go there): take it off
    // while they are written.
    const bool barInTheWay = progress_ && (errors_.hasPending() || (outputIsTerminal_ && out_.hasPending()));
    if (barInTheWay) {
        progress_->clear();
    }
    out_.flush();
    errors_.flush();
    if (progress_) {
        progress_->update(reader_.bytesConsumed(), counts_.rows, barInTheWay);
    }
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

// A CR outside quotes in a record's text (which a CRLF's CR is not part of): with CR line ends, the whole
// file is one line, taken for the header.
bool holdsBareCarriageReturn(std::string_view text) {
    bool inQuotes = false, cellStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            }
            continue;
        }
        if (c == '\r') {
            return true;
        }
        inQuotes = c == '"' && cellStart;
        cellStart = c == ',';
    }
    return false;
}

bool TableRun::readHeader() {
    CsvRecord header;
    if (!reader_.next(header)) {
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
    if (holdsBareCarriageReturn(header.text)) {
        report(header.firstLine,
               "the file has CR line ends, which are not read as line ends: convert them to "
               "LF or CRLF first (for example with tr '\\r' '\\n')");
        return false;
    }
    bool usable = true;
    for (std::size_t i = 0; i < header.cells.size(); ++i) {
        const std::string_view name = trimBlanks(cellContent(header.rawCell(i), scratch_));
        headerNames_.push_back(shownText(name, shownCellLength)); // only ever shown in messages
        const std::size_t field = fieldNamedBy(name);
        if (field == noColumn || !(allNeeded_ & (1u << field))) {
            continue;
        }
        if (columnOf_[field] != noColumn) {
            report(header.firstLine,
                   fmt::format("two {} columns: {} ({}) and {} ({})", inputNames[field].name,
                               columnOf_[field] + 1, headerNames_[columnOf_[field]], i + 1, headerNames_[i]));
            usable = false;
        } else {
            columnOf_[field] = i;
        }
    }
    for (std::size_t field = 0; field < inputFields.size(); ++field) {
        if ((allNeeded_ & (1u << field)) && columnOf_[field] == noColumn) {
            report(header.firstLine,
                   fmt::format("no {} column: the header must name one {} or {} column",
                               inputNames[field].name, inputNames[field].letter, inputNames[field].name));
            usable = false;
        }
    }
    if (!usable) {
        return false;
    }
    if (!header.lineEnd.empty()) {
        defaultLineEnd_ = header.lineEnd;
    }
    if (reader_.byteOrderMark()) { // as some spreadsheets write it: kept for them
        out_.append("\xEF\xBB\xBF");
    }
    out_.append(header.text);
    for (const PropertyId property : request_.properties) {
        out_.append(",");
        out_.append(shortName(property));
    }
    out_.append(defaultLineEnd_);
    return true;
}

template <typename Out, typename Errors>
void TableRun::processRow(const CsvRecord& row, Out& output, Errors& errors, RowCounts& counts,
                          std::string& scratch) const {
    const std::string_view lineEnd = row.lineEnd.empty() ? defaultLineEnd_ : row.lineEnd;
    if (row.cellCount == 1 && row.text.empty()) {
        // A blank line is no row; it is kept where it was.
        output.append(lineEnd);
        output.lineDone();
        return;
    }
    ++counts.rows;
    if (row.tooLong) {
        // It was never held in memory: nothing of it can be written.
        ++counts.leftOut;
        report(errors, row.firstLine,
               fmt::format("a record longer than {} (lines {} to {}) is left out of the output{}",
                           sizeText(recordLimit_), row.firstLine, row.lastLine,
                           row.unclosedQuote
                               ? ": a quoted cell in it is not closed before the end of the input"
                               : ""));
        return;
    }
    const std::size_t headerCells = headerNames_.size();
    SeaState state;
    unsigned goodInputs = 0;
    if (row.unclosedQuote) {
        report(errors, row.firstLine, unclosedQuoteMessage(row));
    } else if (row.cellCount != headerCells) {
        report(errors, row.firstLine,
               fmt::format("the row has {} cells, the header {}", row.cellCount, headerCells));
    } else {
        for (std::size_t field = 0; field < inputFields.size(); ++field) {
            const std::size_t column = columnOf_[field];
            if (column == noColumn) {
                continue;
            }
            const std::string_view text = cellContent(row.rawCell(column), scratch);
            const InputProblem problem = readInput(field, text, state.*inputFields[field].value);
            if (problem == InputProblem::None) {
                goodInputs |= 1u << field;
            } else {
                report(errors, row.lineOfCell(column),
                       fmt::format("column {} ({}): {}", column + 1, headerNames_[column],
                                   describeProblem(problem, field, text, "cell")));
            }
        }
    }
    if (goodInputs != allNeeded_) {
        ++counts.badRows;
    }

    // A short row is padded to the header's width, so that the new cells stand in their columns.
    const std::size_t padding =
        row.cellCount < headerCells ? static_cast<std::size_t>(headerCells - row.cellCount) : 0;
    char* out = output.reserve(row.text.size() + padding +
                               request_.properties.size() * (1 + shortestTextMaxLength) + lineEnd.size());
    out = std::copy(row.text.begin(), row.text.end(), out);
    out = std::fill_n(out, padding, ',');
    for (std::size_t i = 0; i < request_.properties.size(); ++i) {
        *out++ = ',';
        if ((goodInputs & neededInputs_[i]) == neededInputs_[i]) {
            MethodSettings methods = request_.methods; // the routines may correct what they are given
            out = writeShortest(computeProperty(request_.properties[i], state, methods), out);
        }
    }
    out = std::copy(lineEnd.begin(), lineEnd.end(), out);
    output.commit(out);
    output.lineDone();
}

int TableRun::finish(int status) {
    out_.flush();
    if (progress_) {
        progress_->clear();
    }
    if (out_.failed()) {
        report(writtenUpToLine_ != 0 ? writtenUpToLine_ : reader_.nextLine(),
               fmt::format("stopped: cannot write the output: {}", std::strerror(out_.error())));
        status = exitInputOutput;
    }
    errors_.flush();
    return status;
}

int TableRun::run() {
    if (!readHeader()) {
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
    const unsigned jobs =
        request_.jobs != 0 ? request_.jobs : std::max(1u, std::thread::hardware_concurrency());
    if (jobs == 1) {
        readRows();
    } else {
        readRowsInParallel(jobs);
    }
    if (out_.failed()) {
        return finish(exitInputOutput);
    }
    if (reader_.error() != 0) {
        report(reader_.nextLine(),
               fmt::format("stopped: cannot read on: {}", std::strerror(reader_.error())));
        return finish(exitInputOutput);
    }
    if (counts_.badRows > 0) {
        errors_.append(fmt::format("{}: {}: rows with bad values: {} of {}; their new cells are empty\n",
                                   programName, inputName_, counts_.badRows, counts_.rows));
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
    CsvRecord row;
    while (!out_.failed() && reader_.next(row)) {
        processRow(row, out_, errors_, counts_, scratch_);
    }
}

void TableRun::writeBlock(RowBlock& block) {
    out_.append(block.out.text());
    out_.lineDone();
    errors_.append(block.errors.text());
    errors_.lineDone();
    counts_.rows += block.counts.rows;
    counts_.badRows += block.counts.badRows;
    counts_.leftOut += block.counts.leftOut;
    writtenUpToLine_ = block.nextLine;
}

// Writes out the blocks at the head of the queue that are done, in order; with wait, at least the first.
void TableRun::writeFinishedBlocks(bool wait) {
    for (;;) {
        RowBlock* block = nullptr;
        {
            std::unique_lock lock(mutex_);
            if (inFlight_.empty()) {
                return;
            }
            if (wait) {
                blockDone_.wait(lock, [&] { return inFlight_.front()->done; });
            } else if (!inFlight_.front()->done) {
                return;
            }
            block = inFlight_.front();
            inFlight_.pop_front();
        }
        wait = false;
        if (!out_.failed()) {
            writeBlock(*block);
            outputFailed_.store(out_.failed(), std::memory_order_relaxed);
        }
        block->clear();
        freeBlocks_.push_back(block);
    }
}

void TableRun::readRowsInParallel(unsigned jobs) {
    // Two blocks per worker in flight: one computed, one waiting; memory is bounded by them.
    const std::size_t blockCount = 2 * std::size_t{jobs};
    for (std::size_t i = 0; i < blockCount; ++i) {
        blocks_.push_back(std::make_unique<RowBlock>());
        freeBlocks_.push_back(blocks_.back().get());
    }
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < jobs; ++i) {
        workers.emplace_back([this] {
            CsvRecord row;
            std::string scratch;
            for (;;) {
                RowBlock* block = nullptr;
                {
                    std::unique_lock lock(mutex_);
                    workWaiting_.wait(lock, [&] { return stopping_ || !toCompute_.empty(); });
                    if (toCompute_.empty()) {
                        return;
                    }
                    block = toCompute_.front();
                    toCompute_.pop_front();
                }
                if (!outputFailed_.load(std::memory_order_relaxed)) {
                    for (std::size_t k = 0; k < block->records.size(); ++k) {
                        block->restore(k, row, cellLimit_);
                        processRow(row, block->out, block->errors, block->counts, scratch);
                    }
                }
                {
                    const std::lock_guard lock(mutex_);
                    block->done = true;
                }
                blockDone_.notify_all();
            }
        });
    }
    // Before each read, what is done is written out (the reader calls writeOut, which flushes).
    reader_.setBeforeRead([this] {
        writeFinishedBlocks(false);
        writeOut();
    });
    const auto handOver = [&](RowBlock* block) {
        {
            const std::lock_guard lock(mutex_);
            inFlight_.push_back(block);
            toCompute_.push_back(block);
        }
        workWaiting_.notify_one();
    };
    // The workers split the cells: here, records are only found and kept.
    reader_.setSplitCells(false);
    RowBlock* current = nullptr;
    CsvRecord row;
    while (!out_.failed() && reader_.next(row)) {
        if (current == nullptr) {
            if (freeBlocks_.empty()) {
                writeFinishedBlocks(true);
            }
            current = freeBlocks_.back();
            freeBlocks_.pop_back();
        }
        current->keep(row);
        if (current->records.size() >= jobRows_ || current->text.size() >= blockBytes) {
            current->nextLine = reader_.nextLine();
            handOver(current);
            current = nullptr;
        }
    }
    if (current != nullptr) {
        current->nextLine = reader_.nextLine();
        handOver(current);
    }
    while (!out_.failed()) {
        {
            const std::lock_guard lock(mutex_);
            if (inFlight_.empty()) {
                break;
            }
        }
        writeFinishedBlocks(true);
    }
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        toCompute_.clear(); // after a write error: blocks not yet begun are dropped
    }
    workWaiting_.notify_all();
    for (std::thread& worker : workers) {
        worker.join();
    }
    reader_.setBeforeRead([this] { writeOut(); });
}

} // namespace

int runTable(const TableRequest& request, TableStreams streams, TableSizes sizes) {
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
    const int result = runTable(request, std::move(streams));
    if (!fromStandardInput) {
        platform::closeDescriptor(fd);
    }
    return result;
}

} // namespace nerlo::cli
