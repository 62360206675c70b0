// The shortest decimal text that reads back as the same float: the form of --raw and of table cells.
//
// The text is std::to_chars(float)'s, character for character: the shortest digits (the nearest to the
// value among them), in fixed form unless the scientific form is shorter ("1e-04", "1.2e+07"). The
// digits come from fmt's Dragonbox, faster than libstdc++'s to_chars (Ryu). fmt has no public call
// that gives them: "{}" writes the same digits in another layout (10000000 where to_chars writes 1e+07)
// and takes longer than this whole function before any relayout, "{:e}" rounds to six digits. So this
// uses fmt::detail, from the one fmt (Debian's libfmt-dev, header-only) that every build of the program
// compiles with. readers/tests/test_number_text.cpp compares the two.
#pragma once

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace nerlo::readers {

// Room for the longest text, "-1.17549435e-38".
inline constexpr int shortestTextMaxLength = 16;

// Writes the text at out (which has room for shortestTextMaxLength characters) and returns its end.
// Non-finite values are written "nan", "inf" and "-inf"; a NaN's sign and payload are not kept.
inline char* writeShortest(float value, char* out) {
    namespace fmt_detail = fmt::detail;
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
    const auto decimal = fmt_detail::dragonbox::to_decimal(std::fabs(value));
    const int digits = fmt_detail::count_digits(decimal.significand);
    const int scientificExponent = decimal.exponent + digits - 1;
    const int scientificLength = digits + (digits > 1 ? 1 : 0) + 4; // "d.ddde+XX"; floats need two digits
    if (decimal.exponent >= 0) {
        // Digits and trailing zeros, as long as that is no longer than the scientific form.
        if (digits + decimal.exponent <= scientificLength) {
            if (std::fabs(value) >= 0x1p24f) {
                // The zeros stand for digits of an integer too large for a float's 24 bits, and to_chars
                // writes that integer exactly (123456790528, not 123456790000). This form is at most 14
                // characters long, so the integer fits 64 bits exactly.
                const auto exactInteger = static_cast<std::uint64_t>(std::fabs(value));
                return fmt_detail::format_decimal(out, exactInteger, fmt_detail::count_digits(exactInteger))
                    .end;
            }
            out = fmt_detail::format_decimal(out, decimal.significand, digits).end;
            std::memset(out, '0', static_cast<std::size_t>(decimal.exponent));
            return out + decimal.exponent;
        }
    } else if (scientificExponent >= 0) {
        // The point among the digits.
        return fmt_detail::write_significand(out, decimal.significand, digits, scientificExponent + 1, '.');
    } else if (1 - scientificExponent + digits <= scientificLength) {
        // "0.", the zeros before the first digit (three at most in this form), the digits.
        const int leadingZeros = -scientificExponent - 1;
        std::memcpy(out, "0.000", 5);
        return fmt_detail::format_decimal(out + 2 + leadingZeros, decimal.significand, digits).end;
    }
    // Scientific: the first digit, the point and the others (no point after a lone digit), the exponent.
    out = fmt_detail::write_significand(out, decimal.significand, digits, 1, digits > 1 ? '.' : '\0');
    *out++ = 'e';
    return fmt_detail::write_exponent<char>(scientificExponent, out);
}

} // namespace nerlo::readers
