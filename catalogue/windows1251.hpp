// Windows-1251, the code page of every text the dialogs show.
//
// Texts are written as UTF-8 in the source and converted at compile time, so the source stays readable
// and the program carries the exact Windows-1251 bytes. The front ends convert at the window-system seam
// with the same table, in both directions.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace nerlo {

// Unicode code points of the bytes 0x80 to 0xFF. 0x98 has no character in Windows-1251; it maps to the
// C1 control U+0098, as the Windows conversion functions do, so that every byte round-trips.
inline constexpr std::array<char16_t, 128> windows1251HighHalf = {
    u'\u0402', u'\u0403', u'\u201A', u'\u0453', u'\u201E', u'\u2026', u'\u2020', u'\u2021', // 80
    u'\u20AC', u'\u2030', u'\u0409', u'\u2039', u'\u040A', u'\u040C', u'\u040B', u'\u040F', // 88
    u'\u0452', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014', // 90
    u'\u0098', u'\u2122', u'\u0459', u'\u203A', u'\u045A', u'\u045C', u'\u045B', u'\u045F', // 98
    u'\u00A0', u'\u040E', u'\u045E', u'\u0408', u'\u00A4', u'\u0490', u'\u00A6', u'\u00A7', // A0
    u'\u0401', u'\u00A9', u'\u0404', u'\u00AB', u'\u00AC', u'\u00AD', u'\u00AE', u'\u0407', // A8
    u'\u00B0', u'\u00B1', u'\u0406', u'\u0456', u'\u0491', u'\u00B5', u'\u00B6', u'\u00B7', // B0
    u'\u0451', u'\u2116', u'\u0454', u'\u00BB', u'\u0458', u'\u0405', u'\u0455', u'\u0457', // B8
    u'\u0410', u'\u0411', u'\u0412', u'\u0413', u'\u0414', u'\u0415', u'\u0416', u'\u0417', // C0
    u'\u0418', u'\u0419', u'\u041A', u'\u041B', u'\u041C', u'\u041D', u'\u041E', u'\u041F', // C8
    u'\u0420', u'\u0421', u'\u0422', u'\u0423', u'\u0424', u'\u0425', u'\u0426', u'\u0427', // D0
    u'\u0428', u'\u0429', u'\u042A', u'\u042B', u'\u042C', u'\u042D', u'\u042E', u'\u042F', // D8
    u'\u0430', u'\u0431', u'\u0432', u'\u0433', u'\u0434', u'\u0435', u'\u0436', u'\u0437', // E0
    u'\u0438', u'\u0439', u'\u043A', u'\u043B', u'\u043C', u'\u043D', u'\u043E', u'\u043F', // E8
    u'\u0440', u'\u0441', u'\u0442', u'\u0443', u'\u0444', u'\u0445', u'\u0446', u'\u0447', // F0
    u'\u0448', u'\u0449', u'\u044A', u'\u044B', u'\u044C', u'\u044D', u'\u044E', u'\u044F', // F8
};

constexpr char16_t windows1251ToUnicode(unsigned char byte) {
    return byte < 0x80 ? char16_t{byte} : windows1251HighHalf[byte - 0x80];
}

// The Windows-1251 byte of a code point, or -1 where the code page has none.
constexpr int unicodeToWindows1251(char32_t codePoint) {
    if (codePoint < 0x80) {
        return static_cast<int>(codePoint);
    }
    for (std::size_t i = 0; i < windows1251HighHalf.size(); ++i) {
        if (windows1251HighHalf[i] == codePoint) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

namespace detail {

// Decodes one UTF-8 sequence at text[pos], advancing pos; returns U+FFFD for a malformed sequence.
constexpr char32_t nextUtf8CodePoint(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    int continuation = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (continuation < 0) {
        return U'\uFFFD';
    }
    char32_t codePoint = continuation == 0 ? lead : lead & (0x3F >> continuation);
    for (; continuation > 0; --continuation) {
        if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
            return U'\uFFFD';
        }
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    return codePoint;
}

// Converts UTF-8 to Windows-1251 into out (at least utf8.size() bytes); returns the length.
// A character the code page lacks stops compile-time evaluation, so a mistyped text cannot build.
constexpr std::size_t encodeWindows1251(std::string_view utf8, char* out) {
    std::size_t length = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const int byte = unicodeToWindows1251(nextUtf8CodePoint(utf8, pos));
        if (byte < 0) {
            throw "text has a character that Windows-1251 lacks";
        }
        out[length++] = static_cast<char>(byte);
    }
    return length;
}

template <std::size_t N> struct Utf8Literal {
    char text[N];
    consteval Utf8Literal(const char (&literal)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            text[i] = literal[i];
        }
    }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

template <std::size_t N> consteval std::array<char, N> encodeLiteral(Utf8Literal<N> literal) {
    std::array<char, N> bytes{}; // NUL-filled behind the text
    encodeWindows1251(literal.view(), bytes.data());
    return bytes;
}

} // namespace detail

// A NUL-terminated Windows-1251 text from a UTF-8 literal, converted at compile time:
// windows1251<"Давление">.data().
template <detail::Utf8Literal text> inline constexpr auto windows1251 = detail::encodeLiteral(text);

// A text written once, for the front ends that show Windows-1251 and those that show UTF-8:
// inBothEncodings<"Давление">.windows1251 is NUL-terminated.
struct TextInBothEncodings {
    std::string_view utf8;
    const char* windows1251;
};
template <detail::Utf8Literal text>
inline constexpr TextInBothEncodings inBothEncodings{text.view(), windows1251<text>.data()};

// A fixed-width element of the catalogue and option tables: the text, one NUL, then blanks to the width.
template <std::size_t Width> consteval std::array<char, Width> fixedWidthText(std::string_view utf8) {
    std::array<char, Width> element{};
    char encoded[Width * 4]{};
    const std::size_t length = detail::encodeWindows1251(utf8, encoded);
    if (length + 1 > Width) {
        throw "text does not fit its fixed-width element";
    }
    for (std::size_t i = 0; i < Width; ++i) {
        element[i] = i < length ? encoded[i] : i == length ? '\0' : ' ';
    }
    return element;
}

inline std::u16string windows1251ToUtf16(std::string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (const char byte : text) {
        result.push_back(windows1251ToUnicode(static_cast<unsigned char>(byte)));
    }
    return result;
}

inline std::string windows1251ToUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size() * 2);
    for (const char byte : text) {
        const char16_t unit = windows1251ToUnicode(static_cast<unsigned char>(byte));
        if (unit < 0x80) {
            result.push_back(static_cast<char>(unit));
        } else if (unit < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (unit >> 6)));
            result.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xE0 | (unit >> 12)));
            result.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    }
    return result;
}

// Text typed by the user, back to Windows-1251. A character the code page lacks becomes '?', as the
// Windows ANSI functions give it.
inline std::string utf16ToWindows1251(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i];
        // A surrogate pair is one character; a lone surrogate becomes '?' and the unit after it stays.
        if (codePoint >= 0xD800 && codePoint < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        const int byte = unicodeToWindows1251(codePoint);
        result.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return result;
}

} // namespace nerlo
