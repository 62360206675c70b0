// readInput's shortcut for plain decimals gives what the dialog's reader gives, value and verdict, on
// the forms around its edges; fuzz_plain_number tries the rest.
#include "input_check.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace nerlo::cli {
namespace {

// Value and verdict are both compared because rounding can hide a difference: 11000.0000001,
// -3.0000001 and 42.000001 become the same floats as 11000, -3 and 42, so only the verdict can
// tell them from the round numbers.
TEST(InputCheck, ThePlainDecimalShortcutAgreesWithTheFieldReader) {
    // At the ends of float's range, 3.4028236e38 lies just beyond the largest finite float, 7e-46
    // just under half the smallest subnormal, so it rounds to zero, and 1e400 is too large even
    // for a double.
    const std::string_view texts[] = {"1000.0",
                                      "-1.5",
                                      "+35",
                                      "35.",
                                      ".5",
                                      "0012.50",
                                      " 42\t",
                                      "-0",
                                      "+0.0",
                                      "1e3",
                                      "1.5E-2",
                                      "2e+1",
                                      "1e0004",
                                      "1e00005",
                                      "1e400",
                                      "1e-50",
                                      "3.4028236e38",
                                      "12345678901234567890123456789",
                                      "11000",
                                      "11000.0000001",
                                      "-3",
                                      "-3.0000001",
                                      "42.000001",
                                      "1.17549435e-38",
                                      "7e-46",
                                      "1D3",
                                      "1q2",
                                      "1e",
                                      "e5",
                                      ".",
                                      "-",
                                      "+",
                                      "1.2.3",
                                      "1e5.",
                                      "--1",
                                      "1 2",
                                      "",
                                      "  ",
                                      "0x10",
                                      "inf",
                                      "nan",
                                      "1,5"};
    for (const std::string_view text : texts) {
        for (std::size_t field = 0; field < inputNames.size(); ++field) {
            SCOPED_TRACE(::testing::Message() << '"' << text << "\" as " << inputNames[field].name);
            // Both start from the same value, so a reader that leaves its output alone when it
            // refuses a text still compares equal to the other.
            float shortcut = 0.0f;
            float fieldReader = 0.0f;
            EXPECT_EQ(readInput(field, text, shortcut), readInputWithFieldReader(field, text, fieldReader));
            // The bits are compared because == takes -0 and 0 for equal and a NaN for unequal to
            // itself; "-0" must keep its sign in both readers.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(shortcut), std::bit_cast<std::uint32_t>(fieldReader));
        }
    }
}

// Random texts of the plain form and near it: signs, up to 25 digits either side of a point, exponents
// of up to 6 digits, now and then a stray character.
TEST(InputCheck, ThePlainDecimalShortcutAgreesWithTheFieldReaderOnGeneratedNumbers) {
    // The fixed seed repeats the same texts on each run of a build, so a failure can be
    // reproduced.
    std::mt19937 random(20261222);
    const auto pick = [&](std::string_view from) { return from[random() % from.size()]; };
    // The length runs from 0 to most inclusive, so either side of the point may be empty, as in
    // "5.", ".5" or a lone ".".
    const auto digits = [&](std::size_t most) {
        std::string text(random() % (most + 1), '0');
        for (char& c : text) {
            // Four of the 13 characters are zeros, which makes leading and trailing zeros
            // frequent.
            c = pick("0123456789000");
        }
        return text;
    };
    for (int n = 0; n < 100000; ++n) {
        std::string text;
        // A blank stands for no sign and is erased below, so about half the texts have none.
        text += pick("  +-");
        // One time in three the limit is 25 digits, more than a 64-bit integer holds.
        text += digits(random() % 3 == 0 ? 25 : 5);
        if (random() % 2 == 0) {
            text += '.';
            text += digits(random() % 3 == 0 ? 25 : 4);
        }
        if (random() % 2 == 0) {
            text += pick("eEdDq");
            text += pick("  +-");
            text += digits(6);
        }
        if (random() % 20 == 0) {
            // The + 1 lets the stray character land after the last one too.
            text.insert(random() % (text.size() + 1), 1, pick(".e+-, x"));
        }
        // Erasing comes after the insertion, so a stray blank vanishes as well; blanks inside or
        // around a number are tried by the fixed list above only.
        std::erase(text, ' ');
        for (std::size_t field = 0; field < inputNames.size(); ++field) {
            float shortcut = 0.0f;
            float fieldReader = 0.0f;
            // ASSERT ends the test at the first disagreement, and the text is streamed because no
            // trace names it here.
            ASSERT_EQ(readInput(field, text, shortcut), readInputWithFieldReader(field, text, fieldReader))
                << text;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(shortcut), std::bit_cast<std::uint32_t>(fieldReader))
                << text;
        }
    }
}

} // namespace
} // namespace nerlo::cli
