// The row formatter on its own: what a row's line is made of in each dialect, and the ordered pipeline
// that blocks of rows go through with several jobs.
#include "ordered_pipeline.hpp"
#include "row_format.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace nerlo::cli {
namespace {

using namespace readers;

// One bit per input, used both for the inputs a property needs and for those good in a row. A cell
// is filled when all its needed bits are set: a row with pressure | salinity (5) fills a property
// needing 5 but not one needing 7.
constexpr unsigned pressure = 1, temperature = 2, salinity = 4;

// formatRow gets a bare pointer and no size, so the buffer must first have maxLength(row)
// characters; the returned end then gives the true length to cut to.
std::string formatted(const RowFormatter& formatter, const RowLine& row, const std::vector<float>& results) {
    std::string line(formatter.maxLength(row), '\0');
    char* const end = formatter.formatRow(line.data(), row, results.data(), 1);
    line.resize(static_cast<std::size_t>(end - line.data()));
    return line;
}

// Each row is expected in both dialects, since only the separators before the new cells may
// differ: the row text "a,b" keeps its own comma in the tab line.
struct RowCase {
    const char* name;
    RowLine row;
    const char* comma;
    const char* tab;
};

// Density (all three inputs) and the freezing point (no temperature), with values 1025.5 and -1.875.
const RowCase rowCases[] = {
    {"every input good",
     {"r", "\n", pressure | temperature | salinity},
     "r,1025.5,-1.875\n",
     "r\t1025.5\t-1.875\n"},
    {"a bad temperature", {"r", "\r\n", pressure | salinity}, "r,,-1.875\r\n", "r\t\t-1.875\r\n"},
    {"no good input", {"a,b", "\n", 0}, "a,b,,\n", "a,b\t\t\n"},
    {"a blank line, kept", {"", "\r\n", 0, true}, "\r\n", "\r\n"},
    {"no line end given",
     {"q", "", pressure | temperature | salinity},
     "q,1025.5,-1.875",
     "q\t1025.5\t-1.875"},
};

TEST(RowFormatter, WritesTheRowThenACellPerPropertyWhoseInputsAreGood) {
    // The order matches the results passed below: density first, then the freezing point. With a
    // bad temperature the first cell stays empty though a result is supplied for it.
    const std::vector<unsigned> needed{pressure | temperature | salinity, pressure | salinity};
    const RowFormatter comma(CsvDialect{}, needed), tab(CsvDialect{'\t'}, needed);
    for (const RowCase& test : rowCases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(formatted(comma, test.row, {1025.5f, -1.875f}), test.comma);
        EXPECT_EQ(formatted(tab, test.row, {1025.5f, -1.875f}), test.tab);
    }
}

TEST(RowFormatter, FitsTheLongestNumbersInTheRoomItAsksFor) {
    // Properties that need no input are filled even though the row has no good ones.
    const RowFormatter formatter(CsvDialect{';'}, {0, 0});
    const RowLine row{"t;", "\r\n", 0};
    // The smallest normal float, negated, takes 14 characters: a sign, eight digits, a point and
    // e-38. A NaN result is written as nan, not as an empty cell.
    const std::string line = formatted(
        formatter, row, {-std::numeric_limits<float>::min(), std::numeric_limits<float>::quiet_NaN()});
    EXPECT_EQ(line, "t;;-1.1754944e-38;nan\r\n");
    EXPECT_LE(line.size(), formatter.maxLength(row));
}

TEST(RowFormatter, HeadsEachNewCellWithItsName) {
    const std::vector<std::string_view> names{"density", "sound-speed"};
    EXPECT_EQ(RowFormatter(CsvDialect{}, {0, 0}).header("P,T,S", names, "\n"), "P,T,S,density,sound-speed\n");
    EXPECT_EQ(RowFormatter(CsvDialect{';'}, {0, 0}).header("P;T;S", names, "\r\n"),
              "P;T;S;density;sound-speed\r\n");
}

// The -1 marks a cleared block; the tests number theirs from 0, so a block handed out again
// without clear() would show.
struct NumberBlock {
    int number = -1;
    int square = 0;
    void clear() { number = -1, square = 0; }
};
struct NoState {};

// Blocks computed out of order (later ones faster) are still written in the order they were handed over,
// with threads and without any.
TEST(OrderedPipeline, WritesBlocksInTheOrderTheyWereFilled) {
    for (const unsigned threads : {0u, 1u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        std::vector<int> written;
        {
            // The pipeline lives in an inner scope, so it is destroyed before written is checked
            // and before written itself goes.
            OrderedPipeline<NumberBlock, NoState> pipeline(
                threads,
                [](NumberBlock& block, NoState&) {
                    // Block 0 sleeps 1000 microseconds and block 19 only 50, so within each twenty
                    // the later blocks tend to finish first and would be written early if order
                    // were not kept.
                    std::this_thread::sleep_for(std::chrono::microseconds((20 - block.number % 20) * 50));
                    block.square = block.number * block.number;
                },
                [&](NumberBlock& block) {
                    // No lock guards written, so the pipeline must call this function for one
                    // block at a time.
                    written.push_back(block.square);
                    return true;
                });
            EXPECT_EQ(pipeline.threads(), threads);
            for (int i = 0; i < 200; ++i) {
                NumberBlock& block = pipeline.freeBlock();
                EXPECT_EQ(block.number, -1); // cleared for reuse
                block.number = i;
                // From here the block is the pipeline's to compute, write and clear; the loop does
                // not touch it again.
                pipeline.submit(block);
            }
            // Waits for the blocks still under way; without it the count of 200 could not be
            // relied on.
            pipeline.drain();
        }
        ASSERT_EQ(written.size(), 200u);
        for (int i = 0; i < 200; ++i) {
            EXPECT_EQ(written[static_cast<std::size_t>(i)], i * i);
        }
    }
}

TEST(OrderedPipeline, StopsWritingWhenAWriteFails) {
    std::vector<int> written;
    OrderedPipeline<NumberBlock, NoState> pipeline(
        4, [](NumberBlock& block, NoState&) { block.square = block.number; },
        [&](NumberBlock& block) {
            written.push_back(block.number);
            // Block 5 is recorded before its write reports failure, which is why the expected list
            // ends with 5 and not 4.
            return block.number < 5;
        });
    // When the stop is noticed depends on timing, so blocks after 5 may already have been
    // submitted; none of them may reach the writer.
    for (int i = 0; i < 100 && !pipeline.stopped(); ++i) {
        NumberBlock& block = pipeline.freeBlock();
        block.number = i;
        pipeline.submit(block);
    }
    pipeline.drain();
    EXPECT_TRUE(pipeline.stopped());
    EXPECT_EQ(written, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

} // namespace
} // namespace nerlo::cli
