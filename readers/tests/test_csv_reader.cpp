// The CSV reader on its own, with read blocks down to a single byte, so that a block ends at every
// position of every record: inside quotes, between doubled quotes, between CR and LF.
#include "csv_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace nerlo::readers {
namespace {

// A record as one comparable text: line, the raw cells between brackets, the line end, an open quote
// and the line it reaches.
std::string describe(const CsvRecord& record) {
    std::string text = std::to_string(record.firstLine) + ":";
    if (record.tooLong) {
        // Its line end is of no use: nothing of it is written.
        return text + " too long, to line " + std::to_string(record.lastLine) +
               (record.unclosedQuote ? " open" : "");
    }
    for (std::size_t i = 0; i < record.cells.size(); ++i) {
        text += '[';
        text += record.rawCell(i);
        text += ']';
    }
    text += record.lineEnd == "\r\n" ? " CRLF" : record.lineEnd == "\n" ? " LF" : " none";
    // cellCount goes on counting past the cell limit while cells stops there, so the two differ
    // only when cells were left out.
    if (record.cellCount != record.cells.size()) {
        text += " of " + std::to_string(record.cellCount) + " cells";
    }
    return text + (record.unclosedQuote ? " open, to line " + std::to_string(record.lastLine) : "");
}

// How records are found: one by one, their cells split by the reader; or in runs of whole records that
// takeRecord splits (as the table command does), of any length or of a few bytes each.
enum class Split { WhileReading, InRuns, InShortRuns };
constexpr Split splitModes[] = {Split::WhileReading, Split::InRuns, Split::InShortRuns};

const char* splitName(Split split) {
    return split == Split::WhileReading ? "one by one" : split == Split::InRuns ? "in runs" : "in short runs";
}

// Whichever way the records are found, the result is one text for each, so the same expectation
// serves all three. Each call also checks that the reader ends without an error and has consumed
// every byte.
std::vector<std::string> readAll(const std::string& input, std::size_t blockSize,
                                 std::size_t recordLimit = CsvReader::maxRecordSize,
                                 std::size_t cellLimit = CsvReader::maxCells,
                                 Split split = Split::WhileReading, CsvDialect dialect = {}) {
    TextSource source(input, blockSize);
    CsvReader reader(source, blockSize, recordLimit, cellLimit, dialect);
    std::vector<std::string> records;
    CsvRecord record;
    if (split == Split::WhileReading) {
        while (reader.next(record)) {
            records.push_back(describe(record));
        }
    } else {
        // One byte more than the input leaves a run's length free; 3 is less than many of the
        // records, which must still come whole.
        const std::size_t maxBytes = split == Split::InRuns ? input.size() + 1 : 3;
        RecordRun run;
        std::uint64_t nextLine = 1; // of the record after those seen so far
        while (reader.nextRecords(run, maxBytes)) {
            // A record over the limit comes as a run of its own with nothing to split, so its
            // fields are copied into record for describe.
            if (run.tooLong) {
                EXPECT_EQ(run.firstLine, nextLine);
                nextLine = run.lastLine + 1;
                // record is shared with the branch below, so takeRecord has to clear this flag, or
                // the next record would be described as too long.
                record.tooLong = true;
                record.firstLine = run.firstLine;
                record.lastLine = run.lastLine;
                record.unclosedQuote = run.unclosedQuote;
                records.push_back(describe(record));
                continue;
            }
            EXPECT_FALSE(run.text.empty());
            EXPECT_EQ(run.firstLine, nextLine);
            // Equal already if the check above held; if not, this keeps one wrong run from failing
            // all that follow.
            nextLine = run.firstLine;
            // takeRecord cuts the record it fills from the front of rest and moves nextLine past
            // it; the loop ends only because of that.
            for (std::string_view rest = run.text; !rest.empty();) {
                takeRecord(rest, nextLine, record, cellLimit, dialect);
                records.push_back(describe(record));
            }
        }
        if (!record.unclosedQuote) { // which leaves no next line to speak of
            EXPECT_EQ(nextLine, reader.nextLine());
        }
    }
    EXPECT_EQ(reader.error(), 0);
    // Skipped records and a byte order mark count as consumed too.
    EXPECT_EQ(reader.bytesConsumed(), input.size());
    return records;
}

struct ReaderCase {
    const char* name;
    std::string input;
    std::vector<std::string> records;
};

const ReaderCase readerCases[] = {
    {"plain LF and CRLF", "P,T,S\n1,2,3\r\n,,\n", {"1:[P][T][S] LF", "2:[1][2][3] CRLF", "3:[][][] LF"}},
    {"quoted cells",
     "a,\"b \"\"c\"\"\",d\r\n\"\",\"x,y\",\"\"\"\"\n",
     {"1:[a][\"b \"\"c\"\"\"][d] CRLF", "2:[\"\"][\"x,y\"][\"\"\"\"] LF"}},
    {"line ends inside quotes",
     "\"two\nlines\",1\r\n\"cr\r\nlf\",2\n3,4\n",
     {"1:[\"two\nlines\"][1] CRLF", "3:[\"cr\r\nlf\"][2] LF", "5:[3][4] LF"}},
    {"quotes inside an unquoted cell are text", "5'10\",ab\"c\n", {"1:[5'10\"][ab\"c] LF"}},
    {"blank lines", "a\n\n\r\nb\n", {"1:[a] LF", "2:[] LF", "3:[] CRLF", "4:[b] LF"}},
    {"a last record without a line end", "a,b\nc,\"d\"", {"1:[a][b] LF", "2:[c][\"d\"] none"}},
    {"a quote left open", "a\n\"open,\nrest", {"1:[a] LF", "2:[\"open,\nrest] none open, to line 3"}},
    {"an open quote that ends in a doubled quote",
     "a\n\"b\n\"\"",
     {"1:[a] LF", "2:[\"b\n\"\"] none open, to line 3"}},
    {"a quote left open after a closed cell with a line end",
     "\"x\n\",\"",
     {"1:[\"x\n\"][\"] none open, to line 2"}},
    {"plain rows around quoted ones",
     "1,2\n\"3\n\",4\n5,6\r\n7,\"8\"\n9,0",
     {"1:[1][2] LF", "2:[\"3\n\"][4] LF", "4:[5][6] CRLF", "5:[7][\"8\"] LF", "6:[9][0] none"}},
    {"a lone CR is text", "a\rb,c\n", {"1:[a\rb][c] LF"}},
    {"a byte order mark before a quote", "\xEF\xBB\xBF\"a,b\",c\n", {"1:[\"a,b\"][c] LF"}},
    {"a byte order mark alone", "\xEF\xBB\xBF", {}},
    {"the mark's bytes later are text", "a\n\xEF\xBB\xBF\"b,c\n", {"1:[a] LF", "2:[\xEF\xBB\xBF\"b][c] LF"}},
};

TEST(CsvReader, SplitsRecordsAndCellsWhereverTheReadBlocksEnd) {
    for (const ReaderCase& test : readerCases) {
        SCOPED_TRACE(test.name);
        for (const Split split : splitModes) {
            // 2^20 bytes hold each input whole; sizes 1 and 2 cut even the three bytes of the byte
            // order mark.
            for (const std::size_t blockSize :
                 {std::size_t{1} << 20, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}}) {
                EXPECT_EQ(
                    readAll(test.input, blockSize, CsvReader::maxRecordSize, CsvReader::maxCells, split),
                    test.records)
                    << "block size " << blockSize << ", " << splitName(split);
            }
        }
    }
}

// A record that spans thousands of read blocks is scanned once, not again after every read (which took
// seconds here, and minutes for the largest records).
TEST(CsvReader, ScansARecordOverManyBlocksOnlyOnce) {
    const std::string longText(std::size_t{4} << 20, 'x');
    // The quote never closes, so the record is over 8 MiB, some 8192 blocks of 1024 bytes.
    // Scanning it again from its start after each block would go over about 34 billion bytes
    // instead of 8 million.
    const std::string unclosedQuote = "a,\"" + longText + "\n" + longText + "\nb\n";
    for (const Split split : splitModes) {
        const auto quoted =
            readAll(unclosedQuote, 1024, CsvReader::maxRecordSize, CsvReader::maxCells, split);
        ASSERT_EQ(quoted.size(), 1u);
        EXPECT_EQ(quoted.front(), "1:[a][" + unclosedQuote.substr(2) + "] none open, to line 3");
        const auto plain =
            readAll("a," + longText + "\nb\n", 1024, CsvReader::maxRecordSize, CsvReader::maxCells, split);
        ASSERT_EQ(plain.size(), 2u);
        EXPECT_EQ(plain.front(), "1:[a][" + longText + "] LF");
    }
}

// With a limit of 8 bytes: longer records are skipped to their true end, quotes and all.
TEST(CsvReader, SkipsRecordsOverTheLimitWhereverTheReadBlocksEnd) {
    const ReaderCase cases[] = {
        {"at and over the limit",
         "12345678\n123456789\r\n1234567\r\nabcdefghijk,l\nend\n",
         {"1:[12345678] LF", "2: too long, to line 2", "3:[1234567] CRLF", "4: too long, to line 4",
          "5:[end] LF"}},
        {"quoted line ends and commas in a skipped record",
         "a,\"b,\n\"\"c\n\",defghij\nx,\"y\"\n",
         {"1: too long, to line 3", "4:[x][\"y\"] LF"}},
        {"a quote that opens only after the limit",
         "abcdefghij,\"k\nl\"\nm\n",
         {"1: too long, to line 2", "3:[m] LF"}},
        {"a quote left open", "a,\"bcdefghijk\nl\nm\n", {"1: too long, to line 3 open"}},
        {"the last record without a line end", "a\nbcdefghijk", {"1:[a] LF", "2: too long, to line 2"}},
    };
    for (const ReaderCase& test : cases) {
        SCOPED_TRACE(test.name);
        for (const Split split : splitModes) {
            // 64 bytes hold each input whole, so the limit has to go by the record's length and
            // not by how many blocks it took.
            for (const std::size_t blockSize : {1, 2, 3, 5, 64}) {
                EXPECT_EQ(readAll(test.input, blockSize, 8, CsvReader::maxCells, split), test.records)
                    << "block size " << blockSize << ", " << splitName(split);
            }
        }
    }
}

TEST(CsvReader, KeepsCellsUpToTheLimitAndCountsTheRest) {
    for (const Split split : splitModes) {
        // With room for 2 cells, the second line keeps 1 and "2,3" and counts 4; the comma inside
        // the quotes separates nothing. Five commas alone make 6 cells.
        EXPECT_EQ(readAll("a,b\n1,\"2,3\",4,5\n,,,,,\n", 3, CsvReader::maxRecordSize, 2, split),
                  (std::vector<std::string>{"1:[a][b] LF", "2:[1][\"2,3\"] LF of 4 cells",
                                            "3:[][] LF of 6 cells"}));
    }
}

// Another delimiter takes the comma's place everywhere, and a comma is then text like any other.
TEST(CsvReader, SplitsTheSameRecordsWithAnyDelimiter) {
    // Commas inside quotes are replaced too, so a quoted cell holds the delimiter as text in each
    // dialect.
    const auto withDelimiter = [](std::string text, char delimiter) {
        std::ranges::replace(text, ',', delimiter);
        return text;
    };
    for (const char delimiter : {';', '\t'}) {
        for (const ReaderCase& test : readerCases) {
            SCOPED_TRACE(test.name);
            std::vector<std::string> expected;
            for (const std::string& record : test.records) {
                std::string cells = withDelimiter(record, delimiter);
                // describe puts a comma after open, which withDelimiter has replaced along with
                // the rest. rfind finds the last such place, after the cells, and 5 is the length
                // of " open".
                if (const auto open = cells.rfind(std::string(" open") + delimiter);
                    open != std::string::npos) {
                    cells[open + 5] = ','; // describe's own comma
                }
                expected.push_back(cells);
            }
            for (const Split split : splitModes) {
                for (const std::size_t blockSize : {std::size_t{1} << 20, std::size_t{1}, std::size_t{3}}) {
                    EXPECT_EQ(readAll(withDelimiter(test.input, delimiter), blockSize,
                                      CsvReader::maxRecordSize, CsvReader::maxCells, split,
                                      CsvDialect{delimiter}),
                              expected)
                        << "block size " << blockSize << ", " << splitName(split);
                }
            }
        }
    }
    EXPECT_EQ(readAll("\"b;c\";d,e\n", 2, CsvReader::maxRecordSize, CsvReader::maxCells, Split::InRuns,
                      CsvDialect{';'}),
              (std::vector<std::string>{"1:[\"b;c\"][d,e] LF"}));
}

TEST(CsvReader, UnquotesCellContent) {
    std::string scratch;
    // All four calls share scratch, so each result is compared before the next call can change it.
    EXPECT_EQ(cellContent("plain", scratch), "plain");
    EXPECT_EQ(cellContent("\"a, \"\"b\"\"\"", scratch), "a, \"b\"");
    EXPECT_EQ(cellContent("\"\"", scratch), "");
    // Text after the closing quote is kept, here the blank.
    EXPECT_EQ(cellContent("\"35\" ", scratch), "35 ");
}

} // namespace
} // namespace nerlo::readers
