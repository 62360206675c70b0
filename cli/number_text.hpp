// The shortest decimal text that reads back as the same float: the form of --raw and of table cells.
//
// The text is std::to_chars(float)'s, character for character: the shortest digits (the nearest to the
// value among them), in fixed form unless the scientific form is shorter ("1e-04", "1.2e+07"). The
// digits come from fmt's Dragonbox, faster than libstdc++'s to_chars (Ryu); fmt has no public
// call that gives them, so this uses fmt::detail, from the one fmt (Debian's libfmt-dev, header-only)
// that every build of the program compiles with. cli/tests/test_number_text.cpp compares the two.
#pragma once

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace nerlo::cli {

// Room for the longest text, "-1.17549435e-38".
inline constexpr int shortestTextMaxLength = 16;

namespace number_text_detail {

// The number of decimal digits of a float's shortest significand (below 10^9).
inline int digitCount(std::uint32_t significand) {
    int count = 1;
    for (std::uint32_t bound = 10; count < 9 && significand >= bound; bound *= 10) {
        ++count;
    }
    return count;
}

// Writes the count decimal digits of value ending at end, two at a time.
inline void writeDigits(char* end, std::uint32_t value) {
    while (value >= 100) {
        end -= 2;
        std::memcpy(end, fmt::detail::digits2(value % 100), 2);
        value /= 100;
    }
    if (value >= 10) {
        std::memcpy(end - 2, fmt::detail::digits2(value), 2);
    } else {
        end[-1] = static_cast<char>('0' + value);
    }
}

} // namespace number_text_detail

// Writes the text at out (which has room for shortestTextMaxLength characters) and returns its end.
// Non-finite values are written "nan", "inf" and "-inf"; a NaN's sign and payload are not kept.
inline char* writeShortest(float value, char* out) {
    using namespace number_text_detail;
    if (!std::isfinite(value) || value == 0.0f) {
        if (std::isnan(value)) {
            std::memcpy(out, "nan", 3);
            return out + 3;
        }
        return std::to_chars(out, out + shortestTextMaxLength, value).ptr;
    }
    char* const text = out;
    if (std::signbit(value)) {
        *out++ = '-';
    }
    const auto decimal = fmt::detail::dragonbox::to_decimal(std::fabs(value));
    const int digits = digitCount(decimal.significand);
    const int scientificExponent = decimal.exponent + digits - 1;
    const int scientificLength = digits + (digits > 1 ? 1 : 0) + 4; // "d.ddde+XX"; floats need two digits
    if (decimal.exponent >= 0) {
        // Digits and trailing zeros, as long as that is no longer than the scientific form.
        if (digits + decimal.exponent <= scientificLength) {
            if (std::fabs(value) >= 0x1p24f) {
                // The zeros stand for digits of an integer too large for a float's 24 bits, and to_chars
                // writes that integer exactly (123456790528, not 123456790000): leave it to to_chars.
                return std::to_chars(text, text + shortestTextMaxLength, value).ptr;
            }
            writeDigits(out + digits, decimal.significand);
            std::memset(out + digits, '0', static_cast<std::size_t>(decimal.exponent));
            return out + digits + decimal.exponent;
        }
    } else if (scientificExponent >= 0) {
        // The point among the digits: written after them, the integral digits then moved left over it.
        const int integralDigits = scientificExponent + 1;
        writeDigits(out + 1 + digits, decimal.significand);
        std::memmove(out, out + 1, static_cast<std::size_t>(integralDigits));
        out[integralDigits] = '.';
        return out + 1 + digits;
    } else if (1 - scientificExponent + digits <= scientificLength) {
        // "0.", the zeros before the first digit, the digits.
        const int leadingZeros = -scientificExponent - 1;
        std::memcpy(out, "0.000", 5); // at most three zeros reach this form
        writeDigits(out + 2 + leadingZeros + digits, decimal.significand);
        return out + 2 + leadingZeros + digits;
    }
    // Scientific: the first digit, the point and the others, then the exponent's sign and two digits.
    writeDigits(out + 1 + digits, decimal.significand);
    out[0] = out[1];
    char* end = out + 1;
    if (digits > 1) {
        out[1] = '.';
        end = out + 1 + digits;
    }
    end[0] = 'e';
    end[1] = scientificExponent < 0 ? '-' : '+';
    std::memcpy(end + 2, fmt::detail::digits2(static_cast<std::size_t>(std::abs(scientificExponent))), 2);
    return end + 4;
}

} // namespace nerlo::cli
