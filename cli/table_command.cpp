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
#include <cstring>
#include <fmt/format.h>
#include <optional>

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

// One pass over a table: the header, then row by row, each written out as soon as it is computed.
class TableRun {
public:
    TableRun(const TableRequest& request, TableStreams streams, const TableSizes& sizes)
        : request_(request), inputName_(std::move(streams.inputName)),
          reader_(streams.input, sizes.readBlock, sizes.recordLimit, sizes.cellLimit),
          outputIsTerminal_(platform::isTerminal(streams.output)), out_(streams.output, sizes.writeBlock),
          errors_(streams.errors, std::min(sizes.writeBlock, std::size_t{64} << 10)) {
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
    void processRow(const CsvRecord& row);
    void report(std::uint64_t line, std::string_view message);
    void writeOut();
    int finish(int status);

    TableRequest request_;
    std::string inputName_;
    CsvReader reader_;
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
    std::uint64_t rows_ = 0;
    std::uint64_t badRows_ = 0;
    std::uint64_t leftOut_ = 0;
};

void TableRun::report(std::uint64_t line, std::string_view message) {
    errors_.append(fmt::format("{}: {}:{}: {}\n", programName, inputName_, line, message));
    errors_.lineDone();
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
        progress_->update(reader_.bytesConsumed(), rows_, barInTheWay);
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

void TableRun::processRow(const CsvRecord& row) {
    const std::string_view lineEnd = row.lineEnd.empty() ? defaultLineEnd_ : row.lineEnd;
    if (row.cellCount == 1 && row.text.empty()) {
        // A blank line is no row; it is kept where it was.
        out_.append(lineEnd);
        out_.lineDone();
        return;
    }
    ++rows_;
    if (row.tooLong) {
        // It was never held in memory: nothing of it can be written.
        ++leftOut_;
        report(row.firstLine,
               fmt::format("a record longer than {} (lines {} to {}) is left out of the output{}",
                           sizeText(reader_.recordLimit()), row.firstLine, row.lastLine,
                           row.unclosedQuote
                               ? ": a quoted cell in it is not closed before the end of the input"
                               : ""));
        return;
    }
    const std::size_t headerCells = headerNames_.size();
    SeaState state;
    unsigned goodInputs = 0;
    if (row.unclosedQuote) {
        report(row.firstLine, unclosedQuoteMessage(row));
    } else if (row.cellCount != headerCells) {
        report(row.firstLine, fmt::format("the row has {} cells, the header {}", row.cellCount, headerCells));
    } else {
        for (std::size_t field = 0; field < inputFields.size(); ++field) {
            const std::size_t column = columnOf_[field];
            if (column == noColumn) {
                continue;
            }
            const std::string_view text = cellContent(row.rawCell(column), scratch_);
            const InputProblem problem = readInput(field, text, state.*inputFields[field].value);
            if (problem == InputProblem::None) {
                goodInputs |= 1u << field;
            } else {
                report(row.lineOfCell(column),
                       fmt::format("column {} ({}): {}", column + 1, headerNames_[column],
                                   describeProblem(problem, field, text, "cell")));
            }
        }
    }
    if (goodInputs != allNeeded_) {
        ++badRows_;
    }

    // A short row is padded to the header's width, so that the new cells stand in their columns.
    const std::size_t padding =
        row.cellCount < headerCells ? static_cast<std::size_t>(headerCells - row.cellCount) : 0;
    char* out = out_.reserve(row.text.size() + padding +
                             request_.properties.size() * (1 + shortestTextMaxLength) + lineEnd.size());
    out = std::copy(row.text.begin(), row.text.end(), out);
    out = std::fill_n(out, padding, ',');
    for (std::size_t i = 0; i < request_.properties.size(); ++i) {
        *out++ = ',';
        if ((goodInputs & neededInputs_[i]) == neededInputs_[i]) {
            out = writeShortest(computeProperty(request_.properties[i], state, request_.methods), out);
        }
    }
    out = std::copy(lineEnd.begin(), lineEnd.end(), out);
    out_.commit(out);
    out_.lineDone();
}

int TableRun::finish(int status) {
    out_.flush();
    if (progress_) {
        progress_->clear();
    }
    if (out_.failed()) {
        report(reader_.nextLine(),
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
    CsvRecord row;
    while (!out_.failed() && reader_.next(row)) {
        processRow(row);
    }
    if (out_.failed()) {
        return finish(exitInputOutput);
    }
    if (reader_.error() != 0) {
        report(reader_.nextLine(),
               fmt::format("stopped: cannot read on: {}", std::strerror(reader_.error())));
        return finish(exitInputOutput);
    }
    if (badRows_ > 0) {
        errors_.append(fmt::format("{}: {}: rows with bad values: {} of {}; their new cells are empty\n",
                                   programName, inputName_, badRows_, rows_));
    }
    if (leftOut_ > 0) {
        errors_.append(fmt::format("{}: {}: records longer than {} left out of the output: {} of {}\n",
                                   programName, inputName_, sizeText(reader_.recordLimit()), leftOut_,
                                   rows_));
    }
    if (badRows_ > 0 || leftOut_ > 0) {
        return finish(exitBadData);
    }
    return finish(exitSuccess);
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
