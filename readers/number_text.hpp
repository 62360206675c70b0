// The shortest decimal text that reads back as the same float: the form of --raw and of table cells.
//
// The text is std::to_chars(float)'s, character for character: the shortest digits (the nearest to the
// value among them), in fixed form unless the scientific form is shorter ("1e-04", "1.2e+07"). The
// digits come from fmt's Dragonbox, faster than libstdc++'s to_chars (Ryu). fmt has no public call
// that gives them: "{}" writes the same digits in another layout (10000000 where to_chars writes 1e+07)
// and takes longer than this whole function before any relayout, "{:e}" rounds to six digits. So this
// uses fmt::detail, from the one fmt (Debian's libfmt-dev, header-only) that every build of the program
// compiles with. The digits are turned into characters eight at a time in a 64-bit word, and the text
// is laid out in two such words, written whole: no loop or branch per digit, no byte stored to be read
// back (a table cell's text was a third of the cast table's time). readers/tests/test_number_text.cpp
// compares the text with to_chars' (and, by hand, for every float).
#pragma once

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace nerlo::readers {

// Room for the longest text, "-1.17549435e-38".
inline constexpr int shortestTextMaxLength = 16;

namespace number_text_detail {

static_assert(std::endian::native == std::endian::little, "a word's first byte in memory is its lowest");

// The eight decimal digits of value (below 10^8) as characters, the first in the word's lowest byte:
// four digits in each 32-bit half, two in each 16-bit quarter, one in each byte, each step a
// multiplication by a reciprocal (exact in these ranges) instead of a division.
inline std::uint64_t eightDigits(std::uint32_t value) {
    const std::uint64_t fours = value / 10000 | static_cast<std::uint64_t>(value % 10000) << 32;
    const std::uint64_t hundreds = (fours * 10486 >> 20) & 0x0000007F0000007FULL; // / 100, below 10^4
    const std::uint64_t twos = hundreds | (fours - hundreds * 100) << 16;
    const std::uint64_t tens = (twos * 103 >> 10) & 0x000F000F000F000FULL; // / 10, below 100
    const std::uint64_t ones = tens | (twos - tens * 10) << 8;
    return ones + 0x3030303030303030ULL;
}

// The text of the digits of a significand of nine digits, or of an integer of 2^24 or more: fmt's
// digit writers, one or two digits at a time.
inline char* writeLongText(float value, std::uint32_t significand, int digits, int exponent, char* out) {
    namespace fmt_detail = fmt::detail;
    const int scientificExponent = exponent + digits - 1;
    const int scientificLength = digits + (digits > 1 ? 1 : 0) + 4;
    if (exponent >= 0) {
        // Digits and trailing zeros, as long as that is no longer than the scientific form.
        if (digits + exponent <= scientificLength) {
            if (std::fabs(value) >= 0x1p24f) {
                // The zeros stand for digits of an integer too large for a float's 24 bits, and to_chars
                // writes that integer exactly (123456790528, not 123456790000). This form is at most 14
                // characters long, so the integer fits 64 bits exactly.
                const auto exactInteger = static_cast<std::uint64_t>(std::fabs(value));
                return fmt_detail::format_decimal(out, exactInteger, fmt_detail::count_digits(exactInteger))
                    .end;
            }
            out = fmt_detail::format_decimal(out, significand, digits).end;
            std::memset(out, '0', static_cast<std::size_t>(exponent));
            return out + exponent;
        }
    } else if (scientificExponent >= 0) {
        // The point among the digits.
        return fmt_detail::write_significand(out, significand, digits, scientificExponent + 1, '.');
    } else if (1 - scientificExponent + digits <= scientificLength) {
        // "0.", the zeros before the first digit (three at most in this form), the digits.
        const int leadingZeros = -scientificExponent - 1;
        std::memcpy(out, "0.000", 5);
        return fmt_detail::format_decimal(out + 2 + leadingZeros, significand, digits).end;
    }
    // Scientific: the first digit, the point and the others (no point after a lone digit), the exponent.
    out = fmt_detail::write_significand(out, significand, digits, 1, digits > 1 ? '.' : '\0');
    *out++ = 'e';
    return fmt_detail::write_exponent<char>(scientificExponent, out);
}

} // namespace number_text_detail

// Writes the text at out (which has room for shortestTextMaxLength characters, all of which it may
// write over) and returns its end. Non-finite values are written "nan", "inf" and "-inf"; a NaN's sign
// and payload are not kept.
inline char* writeShortest(float value, char* out) {
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    if (std::signbit(value)) {
        *out++ = '-';
    }
    if (std::isinf(value)) {
        std::memcpy(out, "inf", 3);
        return out + 3;
    }
    if (value == 0.0f) {
        *out = '0';
        return out + 1;
    }
    const auto decimal = fmt::detail::dragonbox::to_decimal(std::fabs(value));
    const std::uint32_t significand = decimal.significand; // at most nine digits
    const int digits = fmt::detail::count_digits(significand);
    const int exponent = decimal.exponent;
    const int scientificExponent = exponent + digits - 1;
    const int scientificLength = digits + (digits > 1 ? 1 : 0) + 4; // "d.ddde+XX"; floats need two digits
    const bool integer = exponent >= 0 && digits + exponent <= scientificLength;
    if (digits > 8 || (integer && std::fabs(value) >= 0x1p24f)) {
        return number_text_detail::writeLongText(std::fabs(value), significand, digits, exponent, out);
    }
    // The text's first eight characters and the next seven, put together in two words and written whole:
    // the digits (digits bytes from the first), then what the form adds.
    const std::uint64_t text = number_text_detail::eightDigits(significand) >> (8 * (8 - digits));
    std::uint64_t first = 0, second = 0;
    int length = 0;
    const auto withPointAfter = [&](int integerDigits) { // 1 to 7
        const std::uint64_t kept = (std::uint64_t{1} << 8 * integerDigits) - 1;
        first = (text & kept) | std::uint64_t{'.'} << 8 * integerDigits | (text & ~kept) << 8;
        second = text >> 56;
    };
    if (integer) {
        // Digits and trailing zeros (five at most), as long as that is no longer than the scientific form.
        constexpr std::uint64_t zeros = 0x3030303030303030ULL;
        first = digits == 8 ? text : text | zeros << 8 * digits;
        second = zeros;
        length = digits + exponent;
    } else if (exponent < 0 && scientificExponent >= 0) {
        // The point among the digits.
        withPointAfter(scientificExponent + 1);
        length = digits + 1;
    } else if (scientificExponent < 0 && 1 - scientificExponent + digits <= scientificLength) {
        // "0.", the zeros before the first digit (three at most in this form), the digits.
        const int prefix = 8 * (1 - scientificExponent);
        first = text << prefix | (0x3030302E30ULL & ((std::uint64_t{1} << prefix) - 1)); // "0.000"
        second = text >> (64 - prefix);
        length = 1 - scientificExponent + digits;
    } else {
        // Scientific: the first digit, the point and the others (no point after a lone digit), then at
        // `at` the exponent, "e-" or "e+" and two digits (a float's has at most two).
        if (digits > 1) {
            withPointAfter(1);
        } else {
            first = text;
        }
        const int at = digits > 1 ? digits + 1 : 1;
        const unsigned magnitude =
            static_cast<unsigned>(scientificExponent < 0 ? -scientificExponent : scientificExponent);
        const std::uint64_t exponentText =
            std::uint64_t{'e'} | std::uint64_t{scientificExponent < 0 ? 0x2Du : 0x2Bu} << 8 |
            std::uint64_t{'0' + magnitude / 10} << 16 | std::uint64_t{'0' + magnitude % 10} << 24;
        if (at < 8) {
            first = (first & ((std::uint64_t{1} << 8 * at) - 1)) | exponentText << 8 * at;
            second = exponentText >> (64 - 8 * at);
        } else {
            second = (second & ((std::uint64_t{1} << 8 * (at - 8)) - 1)) | exponentText << 8 * (at - 8);
        }
        length = at + 4;
    }
    std::memcpy(out, &first, 8);
    std::memcpy(out + 8, &second, 7);
    return out + length;
}

} // namespace nerlo::readers
