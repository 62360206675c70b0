#include "field_reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fast_float/fast_float.h>
#include <string>
#include <system_error>

namespace nerlo {
namespace {

bool isSkippedBeforeValue(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

bool endsNumericToken(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '/' || c == ')' || c == '*';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSign(char c) {
    return c == '+' || c == '-';
}

bool isExponentLetter(char c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q';
}

bool isLogicalLetter(char c) {
    return c == 'T' || c == 't' || c == 'F' || c == 'f';
}

std::size_t skipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isSkippedBeforeValue(text[pos])) {
        ++pos;
    }
    return pos;
}

std::size_t numericTokenEnd(std::string_view text, std::size_t pos) {
    while (pos < text.size() && !endsNumericToken(text[pos])) {
        ++pos;
    }
    return pos;
}

// Exponents beyond this bound decide the result on their own (0 or out of range), whatever the
// mantissa's length; saturating there keeps the arithmetic within 64 bits.
constexpr std::int64_t exponentSaturation = 1'000'000'000;

// Reads the digits of an exponent (at least one); returns false if there are none.
bool readExponentDigits(std::string_view token, std::size_t& pos, bool negative, std::int64_t& exponent) {
    const std::size_t start = pos;
    std::int64_t magnitude = 0;
    for (; pos < token.size() && isDigit(token[pos]); ++pos) {
        magnitude = std::min(magnitude * 10 + (token[pos] - '0'), exponentSaturation);
    }
    exponent = negative ? -magnitude : magnitude;
    return pos > start;
}

// The float nearest to 0.digits × 10^decimalExponent for a digit string without leading zeros, where
// decimalExponent has been checked to lie within a few hundred of the float range; false on overflow.
bool nearestFloat(const std::string& significantDigits, std::int64_t decimalExponent, float& result) {
    // fast_float rounds correctly (to the nearest, halfway cases to even), however many digits it gets;
    // a value beyond the float range comes back infinite, one below half the smallest subnormal number 0.
    const std::string normalised =
        significantDigits + 'e' +
        std::to_string(decimalExponent - static_cast<std::int64_t>(significantDigits.size()));
    const char* const last = normalised.data() + normalised.size();
    float converted = 0;
    const auto [end, error] = fast_float::from_chars(normalised.data(), last, converted);
    if (error != std::errc{} || end != last || std::isinf(converted)) {
        return false;
    }
    result = converted;
    return true;
}

// A value of at least 10^39 exceeds the largest float; one below 10^-46 is less than half the smallest
// subnormal float (7.0e-46) and becomes 0.
constexpr std::int64_t overflowDecimalPower = 39;
constexpr std::int64_t underflowDecimalPower = -46;

// A numeric token: [sign] digits with at most one point [exponent], the exponent being an exponent
// letter, alone or followed by an optionally signed integer, or a sign directly followed by digits.
// An Error tells its form where the token starts with a plain number (NumberThenText, BeyondFloatRange;
// None otherwise), and numberEnd where that number ends.
FieldRead convertNumber(std::string_view token, float& value, FieldForm& form, std::size_t& numberEnd) {
    form = FieldForm::None;
    std::size_t pos = 0;
    const bool negative = pos < token.size() && token[pos] == '-';
    if (pos < token.size() && isSign(token[pos])) {
        ++pos;
    }

    std::string mantissaDigits;
    std::int64_t fractionDigits = 0;
    bool pointSeen = false;
    for (; pos < token.size(); ++pos) {
        const char c = token[pos];
        if (isDigit(c)) {
            mantissaDigits += c;
            fractionDigits += pointSeen ? 1 : 0;
        } else if (c == '.' && !pointSeen) {
            pointSeen = true;
        } else {
            break;
        }
    }
    if (mantissaDigits.empty()) {
        return FieldRead::Error;
    }
    numberEnd = pos;
    // What follows the plain number is not part of it: 35psu, 35ex, 1e5+3, 1.1+4x.
    const auto textAfterNumber = [&] {
        form = FieldForm::NumberThenText;
        return FieldRead::Error;
    };

    std::int64_t exponent = 0;
    FieldForm numberForm = FieldForm::Number;
    if (pos < token.size() && isExponentLetter(token[pos])) {
        ++pos;
        if (pos == token.size()) {
            numberForm = FieldForm::BareExponentLetter;
        } else {
            const bool negativeExponent = token[pos] == '-';
            if (isSign(token[pos])) {
                ++pos;
            }
            if (!readExponentDigits(token, pos, negativeExponent, exponent)) {
                return textAfterNumber();
            }
            numberEnd = pos;
        }
    } else if (pos < token.size() && isSign(token[pos])) {
        numberForm = FieldForm::SignOnlyExponent;
        const bool negativeExponent = token[pos++] == '-';
        if (!readExponentDigits(token, pos, negativeExponent, exponent)) {
            return textAfterNumber();
        }
    }
    if (pos != token.size()) {
        return textAfterNumber();
    }
    numberEnd = pos;

    const std::size_t firstSignificant = mantissaDigits.find_first_not_of('0');
    float magnitude = 0;
    if (firstSignificant != std::string::npos) {
        mantissaDigits.erase(0, firstSignificant);
        // value = 0.mantissaDigits × 10^decimalExponent, so 10^(decimalExponent−1) <= value <
        // 10^decimalExponent
        const std::int64_t decimalExponent =
            static_cast<std::int64_t>(mantissaDigits.size()) + exponent - fractionDigits;
        if (decimalExponent - 1 >= overflowDecimalPower ||
            (decimalExponent > underflowDecimalPower &&
             !nearestFloat(mantissaDigits, decimalExponent, magnitude))) {
            form = FieldForm::BeyondFloatRange;
            return FieldRead::Error;
        }
    }
    form = numberForm;
    value = negative ? -magnitude : magnitude;
    return FieldRead::ValueRead;
}

// A repeat count: unsigned decimal digits, not all zero.
bool isRepeatCount(std::string_view count) {
    if (count.empty()) {
        return false;
    }
    bool nonZero = false;
    for (const char c : count) {
        if (!isDigit(c)) {
            return false;
        }
        nonZero = nonZero || c != '0';
    }
    return nonZero;
}

// "(first, second)": both must be numbers, blanks around them are allowed; the first is the value.
FieldRead readPair(std::string_view text, std::size_t pos, float& value, std::size_t& end) {
    float first = 0;
    float second = 0;
    FieldForm form{};
    std::size_t numberEnd = 0;
    pos = skipBlanks(text, pos);
    end = numericTokenEnd(text, pos);
    if (convertNumber(text.substr(pos, end - pos), first, form, numberEnd) != FieldRead::ValueRead) {
        return FieldRead::Error;
    }
    pos = skipBlanks(text, end);
    if (pos == text.size() || text[pos] != ',') {
        return FieldRead::Error;
    }
    pos = skipBlanks(text, pos + 1);
    end = numericTokenEnd(text, pos);
    if (convertNumber(text.substr(pos, end - pos), second, form, numberEnd) != FieldRead::ValueRead) {
        return FieldRead::Error;
    }
    pos = skipBlanks(text, end);
    if (pos == text.size() || text[pos] != ')') {
        return FieldRead::Error;
    }
    end = pos + 1;
    value = first;
    return FieldRead::ValueRead;
}

// The end of a logical word: the next blank, tab, line feed, comma, slash or ")".
std::size_t logicalWordEnd(std::string_view text, std::size_t pos) {
    while (pos < text.size() && !isSkippedBeforeValue(text[pos]) && text[pos] != ',' && text[pos] != '/' &&
           text[pos] != ')') {
        ++pos;
    }
    return pos;
}

// Reads the value that starts at text[pos] (pos < text.size()).
FieldRead readValueAt(std::string_view text, std::size_t pos, float& value, FieldExtent& extent) {
    extent = {FieldForm::None, pos, pos};
    for (;;) {
        const char c = text[pos];
        switch (c) {
        case ',':
        case '/':
            return FieldRead::NoValue;
        case '"':
        case '\'':
        case ')':
            return FieldRead::Error;
        case '(': {
            std::size_t end = pos;
            const FieldRead read = readPair(text, pos + 1, value, end);
            if (read == FieldRead::ValueRead) {
                extent.form = FieldForm::Pair;
                extent.end = end;
            }
            return read;
        }
        default:
            break;
        }
        const bool pointedLogical = c == '.' && pos + 1 < text.size() && isLogicalLetter(text[pos + 1]);
        if (isLogicalLetter(c) || pointedLogical) {
            // Only the first letter of a logical word counts: T, .TRUE., true are all true.
            const char letter = pointedLogical ? text[pos + 1] : c;
            value = letter == 'T' || letter == 't' ? -1.0f : 0.0f;
            extent.form = FieldForm::LogicalWord;
            extent.end = logicalWordEnd(text, pos);
            return FieldRead::ValueRead;
        }

        const std::size_t end = numericTokenEnd(text, pos);
        const std::string_view token = text.substr(pos, end - pos);
        if (end == text.size() || text[end] != '*') {
            const bool repeated = extent.begin != pos;
            FieldForm form{};
            std::size_t numberEnd = 0;
            const FieldRead read = convertNumber(token, value, form, numberEnd);
            if (read == FieldRead::ValueRead) {
                extent.form = repeated ? FieldForm::RepeatCount : form;
                extent.end = end;
            } else if (!repeated) {
                extent.form = form;
                extent.end = pos + (form == FieldForm::None ? 0 : numberEnd);
            }
            return read;
        }
        // Repeat form "count*value": the count is checked and ignored.
        if (!isRepeatCount(token)) {
            return FieldRead::Error;
        }
        pos = end + 1;
        if (pos == text.size() || text[pos] == ' ' || text[pos] == '\t') {
            return FieldRead::NoValue;
        }
    }
}

std::string_view beforeNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

} // namespace

FieldRead readFieldValue(std::string_view text, float& value) {
    FieldExtent unused;
    return readFieldValue(text, value, unused);
}

FieldRead readFieldValue(std::string_view text, float& value, FieldExtent& extent) {
    text = beforeNul(text);
    const std::size_t start = skipBlanks(text, 0);
    if (start == text.size()) {
        extent = {FieldForm::None, start, start};
        return FieldRead::Error;
    }
    return readValueAt(text, start, value, extent);
}

bool checkFieldValue(std::string_view text, float lower, float upper, float& value) {
    text = beforeNul(text);
    if (text.find_first_not_of(' ') == std::string_view::npos) {
        return false;
    }
    if (readFieldValue(text, value) == FieldRead::Error) {
        return false;
    }
    // Written so that a NaN, which no field text can give, would fail too.
    return value >= lower && value <= upper;
}

} // namespace nerlo
