// Reading an input (pressure, temperature, salinity, ...) from text with the dialog's number reader, held to
// one plain number, and the limits of its fields; saying in words what is wrong with a bad one.
#pragma once

#include "input_fields.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nerlo::readers {

// The inputs as nerlo-calc indexes them: a field is an InputId.
inline constexpr const auto& inputNames = inputTable;

enum class InputProblem {
    None,
    Empty,
    NotANumber,
    TextAfterNumber,
    RangeOrSignOnlyExponent,
    ExponentWithoutDigits,
    BeyondFloatRange, // 3.5e38, 1e400: no float holds it
    OutOfRange,
};

// The value of a text that is nothing but a short plain decimal: an optional sign, digits with an optional
// point (one to nine digits), whose digits without the point and its trailing zeros make an integer m of
// at most 2^24, with k digits after the point. m and 10^k are then both exact floats, so one IEEE
// division gives the correctly rounded value m / 10^k (Clinger's fast path, in single precision; the
// 32-bit Windows build divides with SSE2 too), the one the dialog's reader gives. False for any other
// text, value untouched: blanks, an exponent, longer numbers and everything else are for the other
// readers.
inline bool readShortDecimal(std::string_view text, float& value) {
    static constexpr std::array<float, 10> powersOfTen = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f,
                                                          1e5f, 1e6f, 1e7f, 1e8f, 1e9f};
    constexpr std::size_t mostDigits = powersOfTen.size() - 1; // below 2^32: one register on 32-bit Windows
    constexpr std::uint32_t largestExactMantissa = std::uint32_t{1} << 24;
    const char* next = text.data();
    const char* const last = next + text.size();
    const bool negative = next != last && *next == '-';
    if (next != last && (*next == '-' || *next == '+')) {
        ++next;
    }
    std::uint32_t mantissa = 0;
    const char* const number = next;
    const char* point = nullptr;
    for (; next != last; ++next) {
        const auto digit = static_cast<unsigned char>(*next - '0');
        if (digit < 10) {
            mantissa = mantissa * 10 + digit;
        } else if (*next == '.' && point == nullptr) {
            point = next;
        } else {
            return false;
        }
    }
    const std::size_t digits = static_cast<std::size_t>(last - number) - (point == nullptr ? 0 : 1);
    if (digits == 0 || digits > mostDigits) {
        return false;
    }
    std::size_t fractionDigits = point == nullptr ? 0 : static_cast<std::size_t>(last - point - 1);
    while (mantissa > largestExactMantissa && fractionDigits != 0 && mantissa % 10 == 0) { // 35.1230000
        mantissa /= 10;
        --fractionDigits;
    }
    if (mantissa > largestExactMantissa) {
        return false;
    }
    const float magnitude = static_cast<float>(mantissa) / powersOfTen[fractionDigits];
    value = negative ? -magnitude : magnitude; // -0 stays -0
    return true;
}

// The number read for the field, stored into value when it is within the field's limits.
inline InputProblem withinLimits(std::size_t field, float read, float& value) {
    const InputEntry& limits = inputTable[field];
    if (read < limits.lower || read > limits.upper) {
        return InputProblem::OutOfRange;
    }
    value = read;
    return InputProblem::None;
}

// readInput for every text that is not a short plain decimal.
InputProblem readInputBeyondShortDecimals(std::size_t field, std::string_view text, float& value);

// Reads the text of input `field` (an InputId) as one number: an optional sign,
// digits with an optional decimal point, an optional exponent with its letter (E, D or Q, either case),
// blanks around it aside; within the field's limits. On None the value is stored into value.
// Nearly every cell of a data file is a short plain decimal, read here without a call.
inline InputProblem readInput(std::size_t field, std::string_view text, float& value) {
    float read = 0;
    if (!readShortDecimal(text, read)) {
        return readInputBeyondShortDecimals(field, text, value);
    }
    return withinLimits(field, read, value);
}

// readInput's reading within other limits than the three fields': for the inputs of a cast
// (conductivity, depth, latitude), whose out-of-range problems the caller describes.
InputProblem readNumberWithin(float lower, float upper, std::string_view text, float& value);

// The same through the dialog's reader alone, without readInput's shortcuts for plain decimals: what the
// shortcuts are checked against.
InputProblem readInputWithFieldReader(std::size_t field, std::string_view text, float& value);

// What is wrong with the text, for example `"20000" is out of range 0 to 11000 dbar`; an empty one is
// "an empty " + whatIsEmpty.
std::string describeProblem(InputProblem problem, std::size_t field, std::string_view text,
                            std::string_view whatIsEmpty);

} // namespace nerlo::readers
