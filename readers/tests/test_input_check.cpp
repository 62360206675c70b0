// readInput's shortcuts for plain decimals give what the dialog's reader gives, value and verdict: on
// the forms around their edges, and on every short decimal of up to seven digits; fuzz_plain_number
// tries the rest.
#include "input_check.hpp"

#include <fast_float/fast_float.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace nerlo::readers {
namespace {

TEST(InputCheck, ThePlainDecimalShortcutAgreesWithTheFieldReader) {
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
            float shortcut = 0.0f;
            float fieldReader = 0.0f;
            EXPECT_EQ(readInput(field, text, shortcut), readInputWithFieldReader(field, text, fieldReader));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(shortcut), std::bit_cast<std::uint32_t>(fieldReader));
        }
    }
}

// Random texts of the plain form and near it: signs, up to 25 digits either side of a point, exponents
// of up to 6 digits, now and then a stray character.
TEST(InputCheck, ThePlainDecimalShortcutAgreesWithTheFieldReaderOnGeneratedNumbers) {
    std::mt19937 random(20261222);
    const auto pick = [&](std::string_view from) { return from[random() % from.size()]; };
    const auto digits = [&](std::size_t most) {
        std::string text(random() % (most + 1), '0');
        for (char& c : text) {
            c = pick("0123456789000");
        }
        return text;
    };
    for (int n = 0; n < 100000; ++n) {
        std::string text;
        text += pick("  +-");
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
            text.insert(random() % (text.size() + 1), 1, pick(".e+-, x"));
        }
        std::erase(text, ' ');
        for (std::size_t field = 0; field < inputNames.size(); ++field) {
            float shortcut = 0.0f;
            float fieldReader = 0.0f;
            ASSERT_EQ(readInput(field, text, shortcut), readInputWithFieldReader(field, text, fieldReader))
                << text;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(shortcut), std::bit_cast<std::uint32_t>(fieldReader))
                << text;
        }
    }
}

// Calls visit with every text of `length` digits, leading zeros included, in increasing order.
template <class Visit> void forEachDigitString(std::size_t length, const Visit& visit) {
    std::string digits(length, '0');
    for (;;) {
        visit(digits);
        std::size_t position = length;
        while (position != 0 && digits[position - 1] == '9') {
            digits[--position] = '0';
        }
        if (position == 0) {
            return;
        }
        ++digits[position - 1];
    }
}

// Calls visit with the digits as they are and with a point before, between and after them.
template <class Visit> void forEachPointPosition(std::string_view digits, const Visit& visit) {
    std::string text(digits);
    visit(text);
    text.insert(text.begin(), '.');
    for (std::size_t point = 0;; ++point) {
        visit(text);
        if (point == digits.size()) {
            return;
        }
        std::swap(text[point], text[point + 1]);
    }
}

std::uint32_t bitsOf(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// fast_float's value of a decimal without a sign (the correctly rounded float).
float fastFloatValue(std::string_view text) {
    float value = 0.0f;
    const auto [end, error] = fast_float::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(error, std::errc{}) << text;
    EXPECT_EQ(end, text.data() + text.size()) << text;
    return value;
}

// Every decimal of up to seven digits (so every mantissa below 10^7, with its leading zeros), the point
// anywhere or nowhere: the short path takes each and gives fast_float's value. About 90 million texts.
TEST(InputCheck, TheShortDecimalPathReadsEveryDecimalOfUpToSevenDigitsAsFastFloatDoes) {
    std::size_t failures = 0;
    for (std::size_t length = 1; length <= 7; ++length) {
        forEachDigitString(length, [&](std::string_view digits) {
            forEachPointPosition(digits, [&](std::string_view text) {
                float value = 0.0f;
                if (!readShortDecimal(text, value) || bitsOf(value) != bitsOf(fastFloatValue(text))) {
                    ADD_FAILURE() << '"' << text << "\" read as " << value;
                    ASSERT_LT(++failures, 10u);
                }
            });
        });
    }
}

// The same texts of up to five digits with each sign, through readInput and the dialog's reader alone,
// value and verdict (the limits included) for each field.
TEST(InputCheck, ReadInputAgreesWithTheFieldReaderOnEverySignedDecimalOfUpToFiveDigits) {
    std::size_t failures = 0;
    std::string text;
    for (std::size_t length = 1; length <= 5; ++length) {
        forEachDigitString(length, [&](std::string_view digits) {
            forEachPointPosition(digits, [&](std::string_view unsigned_) {
                for (const std::string_view sign : {"", "-", "+"}) {
                    text.assign(sign).append(unsigned_);
                    for (std::size_t field = 0; field < inputNames.size(); ++field) {
                        float shortcut = 0.0f;
                        float fieldReader = 0.0f;
                        const InputProblem verdict = readInput(field, text, shortcut);
                        if (verdict != readInputWithFieldReader(field, text, fieldReader) ||
                            bitsOf(shortcut) != bitsOf(fieldReader)) {
                            ADD_FAILURE() << '"' << text << "\" as " << inputNames[field].name;
                            ASSERT_LT(++failures, 10u);
                        }
                    }
                }
            });
        });
    }
}

// Small mantissas and those around the largest exact one, 2^24, with leading zeros, the point anywhere
// and trailing zeros after it (which the short path drops), up to 26 digits: whatever the short path
// takes has fast_float's value, and it takes every text of at most nine digits whose mantissa without
// trailing zeros is at most 2^24.
TEST(InputCheck, TheShortDecimalPathAtTheLimitsOfItsMantissa) {
    const std::uint32_t largestExactMantissa = 1u << 24;
    std::vector<std::uint32_t> mantissas;
    for (std::uint32_t mantissa = 1; mantissa <= 300; ++mantissa) {
        mantissas.push_back(mantissa);
    }
    for (std::uint32_t mantissa = largestExactMantissa - 120; mantissa <= largestExactMantissa + 120;
         ++mantissa) {
        mantissas.push_back(mantissa);
    }
    for (const std::uint32_t mantissa : mantissas) {
        for (const std::string_view leadingZeros : {"", "0", "000", "000000000"}) {
            const std::string digits = std::string(leadingZeros) + std::to_string(mantissa);
            for (std::size_t integerDigits = 0; integerDigits <= digits.size(); ++integerDigits) {
                for (std::size_t trailingZeros = 0; trailingZeros <= 9; ++trailingZeros) {
                    const std::string text = digits.substr(0, integerDigits) + '.' +
                                             digits.substr(integerDigits) + std::string(trailingZeros, '0');
                    const bool short_ =
                        mantissa <= largestExactMantissa && digits.size() + trailingZeros <= 9;
                    float value = 0.0f;
                    const bool taken = readShortDecimal(text, value);
                    EXPECT_TRUE(taken || !short_) << text;
                    if (taken) {
                        EXPECT_EQ(bitsOf(value), bitsOf(fastFloatValue(text))) << text;
                    }
                }
            }
        }
    }
}

// What the short path leaves to the other readers, untouched.
TEST(InputCheck, TheShortDecimalPathLeavesEveryOtherFormAlone) {
    using namespace std::string_view_literals;
    const std::string_view texts[] = {"",
                                      "+",
                                      "-",
                                      ".",
                                      "+.",
                                      "-.",
                                      "..5",
                                      "1.2.3",
                                      "--1",
                                      "+-1",
                                      "-+1",
                                      "1-",
                                      " 1",
                                      "1 ",
                                      "1\t",
                                      "1e5",
                                      "1E5",
                                      "1d5",
                                      "5.e1",
                                      "1,5",
                                      "0x10",
                                      "inf",
                                      "nan",
                                      "16777217",
                                      "0.00000000001",
                                      "12345678901234567890",
                                      "1234567890",
                                      "0.000000001",
                                      "1.5\0"sv};
    for (const std::string_view text : texts) {
        float value = 1.25f;
        EXPECT_FALSE(readShortDecimal(text, value)) << '"' << text << '"';
        EXPECT_EQ(value, 1.25f);
    }
}

} // namespace
} // namespace nerlo::readers
