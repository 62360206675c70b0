// The CSV reader's byte scans against a byte-by-byte search, on random texts of every length and start:
// for each dialect, the vector scan (with the block it keeps from one call to the next, as a record's
// cells are found) and the word scan must stop at the same byte; the search for a quote where memchr
// would.
#include "byte_scan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

namespace nerlo::readers {
namespace {

TEST(ByteScan, FindsTheFirstSyntaxByteAsAByteSearchDoes) {
    // Bytes of numbers, the three dialects' delimiters, quotes, line ends, blanks and bytes above 0x7F
    // (which must not pass for any of them), the syntax bytes often enough to fall in every lane.
    constexpr std::string_view alphabet = "0123456789.-+eE,,;;\t\t\n\n\"\"\r x\x80\xAC\xFF'";
    const CsvDialect dialects[] = {{',', '"'}, {';', '"'}, {'\t', '"'}, {',', '\''}};
    std::mt19937 random(20270103);
    for (const CsvDialect& dialect : dialects) {
        const auto holds = [&](char c) { return c == '\n' || c == dialect.delimiter || c == dialect.quote; };
        for (int round = 0; round < 4000; ++round) {
            // Sparse texts too (long runs without a syntax byte), as the digits of a long cell.
            const bool sparse = round % 3 == 0;
            std::string text(random() % 100, '0');
            for (char& c : text) {
                c = sparse && random() % 8 != 0 ? static_cast<char>('0' + random() % 10)
                                                : alphabet[random() % alphabet.size()];
            }
            const char* const begin = text.data();
            const char* const end = begin + text.size();
            const std::size_t start = text.empty() ? 0 : random() % text.size();
            RecordSyntax syntax(dialect);
            // Forward from the start, as takeRecord goes: past each byte found, or on past a few more.
            for (const char* p = begin + start; p <= end;) {
                const char* const expected = std::find_if(p, end, holds);
                ASSERT_EQ(syntax.next(p, end) - begin, expected - begin)
                    << "delimiter " << int{dialect.delimiter} << " at " << (p - begin) << " of "
                    << text.size();
                ASSERT_EQ(syntax.nextInWords(p, end) - begin, expected - begin);
                if (expected == end) {
                    break;
                }
                const std::size_t step = 1 + random() % 3 * (random() % 8);
                p = begin + std::min(static_cast<std::size_t>(expected - begin) + step, text.size());
            }
        }
    }
}

TEST(ByteScan, FindsAByteAsMemchrDoes) {
    std::mt19937 random(20270104);
    for (int round = 0; round < 4000; ++round) {
        std::string text(random() % 100, '0');
        for (char& c : text) {
            c = random() % 16 == 0 ? '"' : static_cast<char>('0' + random() % 10);
        }
        const std::size_t start = text.empty() ? 0 : random() % text.size();
        const std::size_t size = text.size() - start;
        const char* const found = findByte(text.data() + start, size, '"');
        const auto at = text.find('"', start);
        ASSERT_EQ(found == nullptr ? std::string::npos : static_cast<std::size_t>(found - text.data()), at)
            << "from " << start << " of " << text.size();
    }
}

} // namespace
} // namespace nerlo::readers
