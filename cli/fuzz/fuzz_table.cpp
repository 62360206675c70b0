// Fuzzes the whole table command in process: a CSV of arbitrary bytes in any of the delimiters, read in
// blocks of 1 to 64 bytes with small limits (records of 256 bytes, 16 header cells), so that every path of
// the reader is near. Beyond crashes and sanitizer findings, the oracle: every row of the input is either
// computed or reported. The rows are found by a plain splitter of the whole input, written apart from the
// reader.
#include "commands.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

void expect(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct Row {
    std::string_view text;    // without the line end
    std::string_view lineEnd; // "\n", "\r\n" or none
    std::uint64_t firstLine, lastLine;
    bool unclosedQuote;      // it runs to the end of the input: the lines in it are no rows of their own
    bool bareCarriageReturn; // outside quotes: as a line end, it would end a row
};

// RFC 4180 as nerlo-calc reads it: a quote opens a quoted cell only at the start of a cell.
std::vector<Row> splitRows(std::string_view input, char delimiter) {
    std::vector<Row> rows;
    std::uint64_t line = 1;
    std::size_t start = 0;
    while (start < input.size()) {
        Row row{};
        row.firstLine = row.lastLine = line;
        bool cellStart = true;
        std::size_t i = start;
        for (; i < input.size(); ++i) {
            const char c = input[i];
            if (row.unclosedQuote) {
                if (c == '"' && i + 1 < input.size() && input[i + 1] == '"') {
                    ++i;
                } else if (c == '"') {
                    row.unclosedQuote = false;
                } else if (c == '\n' && i + 1 < input.size()) {
                    ++row.lastLine;
                }
                continue;
            }
            if (c == '\n') {
                break;
            }
            if (c == '\r' && i + 1 < input.size() && input[i + 1] != '\n') {
                row.bareCarriageReturn = true;
            }
            row.unclosedQuote = c == '"' && cellStart;
            cellStart = c == delimiter;
        }
        const bool lineEnd = i < input.size();
        const bool crlf = lineEnd && i > start && input[i - 1] == '\r';
        row.text = input.substr(start, i - start - (crlf ? 1 : 0));
        row.lineEnd = !lineEnd ? "" : crlf ? "\r\n" : "\n";
        rows.push_back(row);
        line = row.lastLine + 1;
        start = i + 1;
    }
    return rows;
}

int fileWith(std::string_view text) {
    const int fd = ::memfd_create("fuzz_table", 0);
    expect(fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()));
    expect(::lseek(fd, 0, SEEK_SET) == 0);
    return fd;
}

std::string contentOf(int fd) {
    std::string text(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
    expect(::pread(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()));
    return text;
}

// Whether a message names one of the lines first to last.
bool reported(std::string_view errors, std::uint64_t first, std::uint64_t last) {
    for (std::uint64_t line = first; line <= last; ++line) {
        if (errors.find("stdin:" + std::to_string(line) + ":") != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t readBlock = 1 + data[0] % 64;
    const char delimiter =
        nerlo::cli::delimiterWords[data[0] / 64 % nerlo::cli::delimiterWords.size()].delimiter;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int inputFd = fileWith(input), outputFd = fileWith({}), errorsFd = fileWith({});
    nerlo::cli::TableRequest request;
    request.properties = {nerlo::PropertyId{10}}; // density: all three inputs
    request.dialect.delimiter = delimiter;
    request.verbose = true; // every row's message, for the oracles below
    const nerlo::cli::TableSizes sizes{
        .readBlock = readBlock, .recordLimit = 256, .cellLimit = 16, .writeBlock = 64};
    const int status = nerlo::cli::runTable(request, {inputFd, "stdin", outputFd, errorsFd}, sizes);
    const std::string output = contentOf(outputFd), errors = contentOf(errorsFd);
    ::close(inputFd);
    ::close(outputFd);
    ::close(errorsFd);

    // Several jobs give the same output, messages and exit status as one.
    {
        const int parallelInput = fileWith(input), parallelOutput = fileWith({}),
                  parallelErrors = fileWith({});
        nerlo::cli::TableRequest parallel = request;
        parallel.jobs = 3;
        nerlo::cli::TableSizes parallelSizes = sizes;
        parallelSizes.jobBytes = 1 + readBlock % 40; // many blocks, so that their order shows
        const int parallelStatus = nerlo::cli::runTable(
            parallel, {parallelInput, "stdin", parallelOutput, parallelErrors}, parallelSizes);
        expect(parallelStatus == status);
        expect(contentOf(parallelOutput) == output);
        expect(contentOf(parallelErrors) == errors);
        ::close(parallelInput);
        ::close(parallelOutput);
        ::close(parallelErrors);
    }

    // Without --verbose: the same table and exit status, no more messages.
    {
        const int quietInput = fileWith(input), quietOutput = fileWith({}), quietErrors = fileWith({});
        nerlo::cli::TableRequest quiet = request;
        quiet.verbose = false;
        const int quietStatus =
            nerlo::cli::runTable(quiet, {quietInput, "stdin", quietOutput, quietErrors}, sizes);
        expect(quietStatus == status);
        expect(contentOf(quietOutput) == output);
        expect(contentOf(quietErrors).size() <= errors.size() + 4096);
        ::close(quietInput);
        ::close(quietOutput);
        ::close(quietErrors);
    }

    // No failure of its own input or output here: 0 all computed, 1 some rows reported, 2 a bad header.
    expect(status == 0 || status == 1 || status == 2);
    expect((status == 0) == errors.empty());
    std::string_view text = input;
    const bool byteOrderMark = text.starts_with("\xEF\xBB\xBF");
    if (byteOrderMark) {
        text.remove_prefix(3);
    }
    const std::vector<Row> rows = splitRows(text, delimiter);
    // A header that would swallow the rows after it is refused.
    expect(rows.empty() || !(rows.front().unclosedQuote || rows.front().bareCarriageReturn) || status == 2);
    if (status == 2) {
        expect(output.empty() && errors.find("stdin:1:") != std::string::npos);
        return 0;
    }
    std::string_view rest = output;
    expect(!rows.empty());
    const std::string_view defaultLineEnd = rows.front().lineEnd.empty() ? "\n" : rows.front().lineEnd;
    const std::string header = (byteOrderMark ? "\xEF\xBB\xBF" : "") + std::string(rows.front().text) +
                               delimiter + "density" + std::string(defaultLineEnd);
    expect(rest.starts_with(header));
    rest.remove_prefix(header.size());
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const std::string_view lineEnd = row.lineEnd.empty() ? defaultLineEnd : row.lineEnd;
        const bool isReported = reported(errors, row.firstLine, row.lastLine);
        expect(isReported || !row.unclosedQuote);
        if (row.text.empty()) { // a blank line, kept
            expect(rest.starts_with(lineEnd));
            rest.remove_prefix(lineEnd.size());
            continue;
        }
        if (!rest.starts_with(row.text)) {
            expect(isReported); // left out: too long
            continue;
        }
        rest.remove_prefix(row.text.size());
        // The delimiter of the new cell, the value, the line end.
        const std::size_t end = rest.find(lineEnd);
        expect(end != std::string_view::npos);
        const std::string_view added = rest.substr(0, end);
        const std::size_t comma = added.rfind(delimiter);
        expect(comma == 0);
        const bool computed = comma + 1 < added.size();
        expect(computed || isReported);
        rest.remove_prefix(end + lineEnd.size());
    }
    expect(rest.empty());
    return 0;
}
