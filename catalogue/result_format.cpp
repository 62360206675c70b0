#include "result_format.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace nerlo {
namespace {

// The exact decimal expansion of a finite, non-zero float: value = 0.digits × 10^pointPosition, the
// first digit non-zero. Every float is an integer times a power of two, so the expansion is finite
// (at most 112 significant digits, for the smallest subnormal numbers).
struct DecimalExpansion {
    std::string digits;
    int pointPosition = 0;
};

// A non-negative integer in base 10^9, least significant limb first.
class BigDecimalInteger {
public:
    explicit BigDecimalInteger(std::uint32_t value) {
        do {
            limbs_.push_back(value % limbBase);
            value /= limbBase;
        } while (value != 0);
    }

    void multiplyBy(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs_) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product % limbBase);
            carry = product / limbBase;
        }
        while (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry % limbBase));
            carry /= limbBase;
        }
    }

    // Multiplies by base^exponent in steps whose factor keeps every product within 64 bits.
    void multiplyByPower(std::uint32_t base, std::uint32_t largestStep, int stepExponent, int exponent) {
        for (; exponent >= stepExponent; exponent -= stepExponent) {
            multiplyBy(largestStep);
        }
        for (; exponent > 0; --exponent) {
            multiplyBy(base);
        }
    }

    std::string toDecimal() const {
        std::string text = std::to_string(limbs_.back());
        for (auto limb = limbs_.rbegin() + 1; limb != limbs_.rend(); ++limb) {
            const std::string group = std::to_string(*limb);
            text.append(limbDigits - group.size(), '0');
            text += group;
        }
        return text;
    }

private:
    static constexpr std::uint32_t limbBase = 1'000'000'000;
    static constexpr std::size_t limbDigits = 9;
    std::vector<std::uint32_t> limbs_;
};

DecimalExpansion exactExpansion(float magnitude) {
    const auto bits = std::bit_cast<std::uint32_t>(magnitude);
    const int biasedExponent = static_cast<int>(bits >> 23);
    const std::uint32_t fraction = bits & 0x7FFFFF;
    // magnitude = significand × 2^binaryExponent
    const std::uint32_t significand = biasedExponent == 0 ? fraction : fraction | 0x800000;
    const int binaryExponent = (biasedExponent == 0 ? 1 : biasedExponent) - 150;

    BigDecimalInteger scaled(significand);
    int decimalShift = 0;
    if (binaryExponent >= 0) {
        scaled.multiplyByPower(2, 1u << 29, 29, binaryExponent);
    } else {
        // significand / 2^k = significand × 5^k / 10^k
        scaled.multiplyByPower(5, 244'140'625, 12, -binaryExponent); // 5^12
        decimalShift = binaryExponent;
    }
    DecimalExpansion expansion{scaled.toDecimal(), 0};
    expansion.pointPosition = static_cast<int>(expansion.digits.size()) + decimalShift;
    return expansion;
}

// Rounds to the given number of significant digits, to the nearest and halfway cases away from zero,
// padding with zeros where the expansion is shorter.
DecimalExpansion roundToSignificant(const DecimalExpansion& exact, std::size_t significantDigits) {
    DecimalExpansion rounded = exact;
    if (rounded.digits.size() <= significantDigits) {
        rounded.digits.append(significantDigits - rounded.digits.size(), '0');
        return rounded;
    }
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
    const DecimalExpansion exact = exactExpansion(magnitude);
    // The form follows the magnitude rounded to the seven digits of the fixed form.
    const DecimalExpansion fixedDigits = roundToSignificant(exact, fixedSignificantDigits);
    if (fixedDigits.pointPosition >= 0 && fixedDigits.pointPosition <= largestFixedIntegerDigits) {
        return sign + fixedForm(fixedDigits);
    }
    return sign + exponentForm(roundToSignificant(exact, exponentSignificantDigits));
}

} // namespace nerlo
