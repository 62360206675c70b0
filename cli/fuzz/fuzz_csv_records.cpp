// Fuzzes the two ways the CSV reader hands out records: one by one with their cells split as they are
// scanned, and in runs of whole records that takeRecord splits (as nerlo-calc table reads its rows). For
// arbitrary bytes, read blocks of 1 to 64 bytes, record limits of 4 to 259 bytes, cell limits of 1 to 8,
// runs of at most 1 to 64 bytes and each delimiter, both must give the same records: cells, line ends, lines,
// quotes left open, records too long.
#include "csv_reader.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void expect(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct Found {
    std::vector<std::string> cells;
    std::uint64_t cellCount, firstLine, lastLine;
    std::string lineEnd;
    bool tooLong, unclosedQuote;

    bool operator==(const Found&) const = default;
};

Found found(const nerlo::readers::CsvRecord& record) {
    Found result{{},
                 record.cellCount,
                 record.firstLine,
                 record.lastLine,
                 std::string(record.lineEnd),
                 record.tooLong,
                 record.unclosedQuote};
    for (std::size_t i = 0; i < record.cells.size(); ++i) {
        result.cells.emplace_back(record.rawCell(i));
    }
    if (record.tooLong) {
        result.lineEnd.clear(); // of no use: nothing of the record is kept
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const std::size_t readBlock = 1 + data[0] % 64, recordLimit = 4 + data[1], cellLimit = 1 + data[2] % 8,
                      delimiterChoice = data[2] / 8 % nerlo::readers::delimiterWords.size(),
                      runBytes = 1 + data[3] % 64;
    const std::string_view input(reinterpret_cast<const char*>(data) + 4, size - 4);
    const nerlo::readers::CsvDialect dialect{nerlo::readers::delimiterWords[delimiterChoice].delimiter};

    std::vector<Found> oneByOne;
    {
        nerlo::readers::TextSource source(input);
        nerlo::readers::CsvReader reader(source, readBlock, recordLimit, cellLimit, dialect);
        nerlo::readers::CsvRecord record;
        while (reader.next(record)) {
            oneByOne.push_back(found(record));
        }
        expect(reader.error() == 0 && reader.bytesConsumed() == input.size());
    }

    std::vector<Found> inRuns;
    {
        nerlo::readers::TextSource source(input);
        nerlo::readers::CsvReader reader(source, readBlock, recordLimit, cellLimit, dialect);
        nerlo::readers::RecordRun run;
        nerlo::readers::CsvRecord record;
        while (reader.nextRecords(run, runBytes)) {
            if (run.tooLong) {
                record.cells.clear();
                record.cellCount = 0;
                record.firstLine = run.firstLine;
                record.lastLine = run.lastLine;
                record.tooLong = true;
                record.unclosedQuote = run.unclosedQuote;
                inRuns.push_back(found(record));
                continue;
            }
            expect(!run.text.empty());
            std::uint64_t line = run.firstLine;
            for (std::string_view rest = run.text; !rest.empty();) {
                nerlo::readers::takeRecord(rest, line, record, cellLimit, dialect);
                inRuns.push_back(found(record));
            }
        }
        expect(reader.error() == 0 && reader.bytesConsumed() == input.size());
    }
    expect(inRuns == oneByOne);
    return 0;
}
