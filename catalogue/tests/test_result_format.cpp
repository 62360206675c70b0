// The result text: the shapes of the fixed and exponent forms, their boundaries, rounding of the exact
// binary value, and the texts of zero and the non-finite values.
#include "result_format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace nerlo {
namespace {

struct FormatCase {
    float value;
    const char* text;
};

float floatFromBits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

class FormatResultTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatResultTable, GivesTheText) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(formatResult(c.value), c.text) << "value " << c.value;
}

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float quietNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(ZeroAndNonFinite, FormatResultTable,
                         ::testing::Values(FormatCase{0.0f, "0.0000000E+00"},
                                           FormatCase{-0.0f, "0.0000000E+00"}, FormatCase{quietNaN, "NaN"},
                                           FormatCase{-quietNaN, "NaN"},
                                           FormatCase{std::numeric_limits<float>::signaling_NaN(), "NaN"},
                                           FormatCase{infinity, "Infinity"},
                                           FormatCase{-infinity, "-Infinity"}));

// One value of each shape, positive and negative, with the trailing zeros written out.
INSTANTIATE_TEST_SUITE_P(
    FixedShapes, FormatResultTable,
    ::testing::Values(FormatCase{0.5f, "0.5000000"}, FormatCase{-0.5f, "-0.5000000"},
                      FormatCase{1.0f, "1.000000"}, FormatCase{-1.5f, "-1.500000"},
                      FormatCase{25.0f, "25.00000"}, FormatCase{-99.75f, "-99.75000"},
                      FormatCase{123.25f, "123.2500"}, FormatCase{1449.138f, "1449.138"},
                      FormatCase{-1027.5f, "-1027.500"}, FormatCase{12345.5f, "12345.50"},
                      FormatCase{123456.5f, "123456.5"}, FormatCase{1234567.0f, "1234567."},
                      FormatCase{-1234567.0f, "-1234567."}, FormatCase{3.14159265f, "3.141593"},
                      FormatCase{0.123456789f, "0.1234568"}));

INSTANTIATE_TEST_SUITE_P(
    ExponentShapes, FormatResultTable,
    ::testing::Values(FormatCase{9.7264356e-4f, "9.7264355E-04"}, FormatCase{-4.4e-6f, "-4.3999999E-06"},
                      FormatCase{0.0625f, "6.2500000E-02"}, FormatCase{1.0e10f, "1.0000000E+10"},
                      FormatCase{-123456789.0f, "-1.2345679E+08"}, FormatCase{2.5e-20f, "2.4999999E-20"}));

// The form changes at 0.1 and at 10^7, judged on the exact float.
INSTANTIATE_TEST_SUITE_P(FormBoundaries, FormatResultTable,
                         ::testing::Values(FormatCase{0.1f, "0.1000000"}, FormatCase{-0.1f, "-0.1000000"},
                                           FormatCase{std::nextafter(0.1f, 0.0f), "9.9999994E-02"},
                                           FormatCase{std::nextafter(1.0f, 0.0f), "0.9999999"},
                                           FormatCase{std::nextafter(10.0f, 0.0f), "9.999999"},
                                           FormatCase{std::nextafter(1.0e7f, 0.0f), "9999999."},
                                           FormatCase{-std::nextafter(1.0e7f, 0.0f), "-9999999."},
                                           FormatCase{1.0e7f, "1.0000000E+07"},
                                           FormatCase{-1.0e7f, "-1.0000000E+07"}));

// Rounding works on the exact binary value: the float nearest 0.05 lies above it, the float nearest
// 0.0025 below it; where the rounded digits carry, the exponent grows.
INSTANTIATE_TEST_SUITE_P(
    ExactValueRounding, FormatResultTable,
    ::testing::Values(FormatCase{0.05f, "5.0000001E-02"}, FormatCase{-0.0025f, "-2.4999999E-03"},
                      FormatCase{0.3f, "0.3000000"}, FormatCase{1.0e-23f, "1.0000000E-23"},
                      FormatCase{999999995904.0f, "1.0000000E+12"}, FormatCase{1.0e-12f, "1.0000000E-12"},
                      FormatCase{1.0e-6f, "1.0000000E-06"}));

// Exact halfway cases go away from zero: 29/256 = 0.11328125 and 1234566.5.
INSTANTIATE_TEST_SUITE_P(HalfwayCases, FormatResultTable,
                         ::testing::Values(FormatCase{0.11328125f, "0.1132813"},
                                           FormatCase{-0.11328125f, "-0.1132813"},
                                           FormatCase{1234566.5f, "1234567."},
                                           FormatCase{0.10546875f, "0.1054688"}));

INSTANTIATE_TEST_SUITE_P(
    ExtremeFloats, FormatResultTable,
    ::testing::Values(FormatCase{std::numeric_limits<float>::max(), "3.4028235E+38"},
                      FormatCase{-std::numeric_limits<float>::max(), "-3.4028235E+38"},
                      FormatCase{std::numeric_limits<float>::min(), "1.1754944E-38"},
                      FormatCase{floatFromBits(0x007FFFFF), "1.1754942E-38"}, // largest subnormal
                      FormatCase{std::numeric_limits<float>::denorm_min(), "1.4012985E-45"},
                      FormatCase{-std::numeric_limits<float>::denorm_min(), "-1.4012985E-45"},
                      FormatCase{floatFromBits(3), "4.2038954E-45"}));

// The text of an independent exact formatter, the C library's printf with a precision (exact in glibc,
// MinGW's and Emscripten's musl alike, where Emscripten's libc++ has no floating-point to_chars), or an
// empty text for an exact halfway case, where printf picks the even neighbour (those are in the table
// above).
std::string printed(const char* format, int precision, float value) {
    char text[160];
    const int length = std::snprintf(text, sizeof text, format, precision, static_cast<double>(value));
    return {text, static_cast<std::size_t>(length)};
}

std::string referenceText(float value) {
    const std::string expansion = printed("%.*e", 120, value); // d.ddd…e±xx, exact for every float
    const std::size_t exponentMark = expansion.find('e');
    const int exponent = std::stoi(expansion.substr(exponentMark + 1));
    const bool fixed = exponent >= -1 && exponent <= 6;
    const std::size_t significant = fixed ? 7 : 8;
    const std::size_t firstDigit = value < 0 ? 1 : 0;
    const std::string digits =
        expansion.substr(firstDigit, 1) + expansion.substr(firstDigit + 2, exponentMark - firstDigit - 2);
    if (digits[significant] == '5' && digits.find_first_not_of('0', significant + 1) == std::string::npos) {
        return {};
    }
    std::string result = fixed ? printed("%.*f", 6 - exponent, value) : printed("%.*e", 7, value);
    if (fixed && result.find('.') == std::string::npos) {
        result += '.';
    }
    if (!fixed) {
        result[result.find('e')] = 'E';
    }
    return result;
}

// A sweep over the float range against the reference: every shape, exponent and sign.
TEST(FormatResult, AgreesWithAnExactReferenceAcrossTheFloatRange) {
    int compared = 0;
    for (std::uint64_t bits = 1; bits < 0x7F800000; bits += 9973) {
        for (const float value : {floatFromBits(static_cast<std::uint32_t>(bits)),
                                  -floatFromBits(static_cast<std::uint32_t>(bits))}) {
            const std::string reference = referenceText(value);
            if (reference.empty()) {
                continue;
            }
            const std::string text = formatResult(value);
            ASSERT_EQ(text, reference) << "bits " << std::hex << bits;
            ASSERT_LE(text.size(), 14u);
            ++compared;
        }
    }
    EXPECT_GT(compared, 400000);
}

// The hard cases of decimal conversion: every power of ten in the float range and the floats beside it,
// and the floats next to the halfway points between two texts of seven (fixed form) and eight
// (exponent form) digits at every decimal exponent.
TEST(FormatResult, AgreesWithAnExactReferenceOnTheHardCases) {
    std::vector<float> values = {std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(), floatFromBits(0x007FFFFF)};
    const auto addWithNeighbours = [&values](float value) {
        for (const float neighbour : {std::nextafter(value, 0.0f), value, std::nextafter(value, infinity)}) {
            if (neighbour != 0 && !std::isinf(neighbour)) { // zero and infinity have texts of their own
                values.push_back(neighbour);
            }
        }
    };
    std::mt19937 random(2026);
    for (int exponent = -45; exponent <= 38; ++exponent) {
        const auto power = static_cast<float>(std::pow(10.0, exponent));
        addWithNeighbours(power);
        for (const int digits : {7, 8}) {
            for (int sample = 0; sample < 20; ++sample) {
                // d.dd…d5 × 10^exponent: halfway between two texts of `digits` digits
                std::string halfway = std::to_string(1 + random() % 9) + ".";
                for (int i = 1; i < digits; ++i) {
                    halfway += static_cast<char>('0' + random() % 10);
                }
                halfway += "5e" + std::to_string(exponent);
                // Through double: near enough, as the neighbours are taken too.
                const auto nearest = static_cast<float>(std::strtod(halfway.c_str(), nullptr));
                addWithNeighbours(nearest);
            }
        }
    }
    int compared = 0;
    for (const float magnitude : values) {
        for (const float value : {magnitude, -magnitude}) {
            const std::string reference = referenceText(value);
            if (!reference.empty()) {
                EXPECT_EQ(formatResult(value), reference)
                    << "bits " << std::hex << std::bit_cast<std::uint32_t>(value);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 10000);
}

} // namespace
} // namespace nerlo
