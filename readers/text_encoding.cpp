#include "text_encoding.hpp"

#include <array>
#include <cstdint>

namespace nerlo::readers {

namespace {

// The characters of the bytes 0x80 to 0x9F in Windows-1252 (0 where it has none); the bytes from 0xA0 on
// are ISO 8859-1's, the code points of the same number.
constexpr std::array<char32_t, 32> windows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void appendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

bool isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        // The sequence's length, its first byte's bits, and the least code point it may hold.
        const std::size_t length = (byte & 0xE0) == 0xC0   ? 2
                                   : (byte & 0xF0) == 0xE0 ? 3
                                   : (byte & 0xF8) == 0xF0 ? 4
                                                           : 0;
        if (length == 0) {
            return false;
        }
        char32_t c = byte & (0x7Fu >> length);
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            c = (c << 6) | (next & 0x3Fu);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return false; // overlong, beyond Unicode, or a surrogate
        }
        i += length;
    }
    return true;
}

std::string utf8FromWindows1252OrUtf8(std::string_view text) {
    if (isUtf8(text)) {
        return std::string(text);
    }
    std::string converted;
    converted.reserve(text.size() + text.size() / 2);
    for (const char byte : text) {
        const auto b = static_cast<std::uint8_t>(byte);
        if (b < 0x80) {
            converted += byte;
        } else if (b < 0xA0) {
            const char32_t c = windows1252High[b - 0x80];
            appendUtf8(converted, c != 0 ? c : char32_t{0xFFFD});
        } else {
            appendUtf8(converted, b);
        }
    }
    return converted;
}

} // namespace nerlo::readers
