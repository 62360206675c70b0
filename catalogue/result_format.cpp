#include "result_format.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <string>
#include <string_view>

namespace nerlo {
namespace {

// A finite, non-zero float written with a number of significant digits: 0.digits × 10^pointPosition,
// the first digit non-zero.
struct DecimalExpansion {
    std::string digits;
    int pointPosition = 0;
};

// fmt writes the digits rounded to the nearest, halfway cases to the even neighbour, from the exact
// binary value. Every float is an integer times a power of two, so its decimal expansion is finite:
// at most 112 significant digits (the largest subnormal numbers have the most), and written with that
// many digits it is exact.
constexpr std::size_t exactSignificantDigits = 112;

DecimalExpansion scientificDigits(float magnitude, std::size_t significantDigits) {
    std::array<char, exactSignificantDigits + 8> text; // d.ddd…e±xx
    const char* const begin = text.data();
    const char* const end = fmt::format_to(text.data(), "{:.{}e}", magnitude, significantDigits - 1);
    const char* const exponentMark = std::find(begin, end, 'e');
    DecimalExpansion expansion;
    expansion.digits.reserve(significantDigits);
    expansion.digits += text[0];
    expansion.digits.append(begin + 2, exponentMark);
    int exponent = 0;
    for (const char* digit = exponentMark + 2; digit != end; ++digit) {
        exponent = exponent * 10 + (*digit - '0');
    }
    expansion.pointPosition = (exponentMark[1] == '-' ? -exponent : exponent) + 1;
    return expansion;
}

// Rounds to fewer significant digits on the first digit dropped: for the exact expansion that is to the
// nearest, halfway cases away from zero.
DecimalExpansion roundToSignificant(const DecimalExpansion& exact, std::size_t significantDigits) {
    DecimalExpansion rounded = exact;
    const bool roundUp = rounded.digits[significantDigits] >= '5';
    rounded.digits.resize(significantDigits);
    if (roundUp) {
        std::size_t position = significantDigits;
        while (position > 0 && rounded.digits[position - 1] == '9') {
            rounded.digits[--position] = '0';
        }
        if (position == 0) { // 99…9 became 100…0: one more integer digit
            rounded.digits.insert(rounded.digits.begin(), '1');
            rounded.digits.pop_back();
            ++rounded.pointPosition;
        } else {
            ++rounded.digits[position - 1];
        }
    }
    return rounded;
}

// The digits fmt gives first, enough for both forms and a few more: the digits dropped in rounding them
// to seven or eight tell on which side of the halfway point the exact value lies, unless they are a 5
// and zeros.
constexpr std::size_t firstSignificantDigits = 12;

// The value rounded to the nearest text of that many digits, an exact halfway case away from zero,
// from the first digits (themselves rounded to the nearest by fmt) where they decide, else from the
// exact ones.
DecimalExpansion roundedExpansion(float magnitude, const DecimalExpansion& first,
                                  std::size_t significantDigits) {
    const std::string_view dropped = std::string_view(first.digits).substr(significantDigits);
    if (dropped.front() != '5' || dropped.find_first_not_of('0', 1) != std::string_view::npos) {
        return roundToSignificant(first, significantDigits);
    }
    return roundToSignificant(scientificDigits(magnitude, exactSignificantDigits), significantDigits);
}

constexpr std::size_t fixedSignificantDigits = 7;
constexpr std::size_t exponentSignificantDigits = 8;
constexpr int largestFixedIntegerDigits = 7; // below 10^7

std::string fixedForm(const DecimalExpansion& rounded) {
    const auto integerDigits = static_cast<std::size_t>(rounded.pointPosition);
    std::string text = integerDigits == 0 ? "0" : rounded.digits.substr(0, integerDigits);
    text += '.';
    text += rounded.digits.substr(integerDigits);
    return text;
}

std::string exponentForm(const DecimalExpansion& rounded) {
    const int exponent = rounded.pointPosition - 1;
    const int exponentMagnitude = exponent < 0 ? -exponent : exponent;
    std::string text;
    text += rounded.digits[0];
    text += '.';
    text += rounded.digits.substr(1);
    text += 'E';
    text += exponent < 0 ? '-' : '+';
    text += static_cast<char>('0' + exponentMagnitude / 10);
    text += static_cast<char>('0' + exponentMagnitude % 10);
    return text;
}

} // namespace

std::string formatResult(float value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    const bool negative = std::signbit(value);
    if (std::isinf(value)) {
        return negative ? "-Infinity" : "Infinity";
    }
    const float magnitude = std::fabs(value);
    if (magnitude == 0) {
        return "0.0000000E+00";
    }
    const std::string sign = negative ? "-" : "";
    const DecimalExpansion first = scientificDigits(magnitude, firstSignificantDigits);
    // The form follows the magnitude rounded to the seven digits of the fixed form.
    const DecimalExpansion fixedDigits = roundedExpansion(magnitude, first, fixedSignificantDigits);
    if (fixedDigits.pointPosition >= 0 && fixedDigits.pointPosition <= largestFixedIntegerDigits) {
        return sign + fixedForm(fixedDigits);
    }
    return sign + exponentForm(roundedExpansion(magnitude, first, exponentSignificantDigits));
}

} // namespace nerlo
