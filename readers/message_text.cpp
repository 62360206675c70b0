#include "message_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace nerlo::readers {

namespace {

// The characters beyond ASCII that a terminal shows as nothing or as a blank (Unicode 15: the general
// categories Zs, Zl, Zp and Cf): a no-break space, a byte order mark or a zero-width space beside a
// number would look like a number alone.
struct CodePointRange {
    char32_t first, last;
};
constexpr std::array<CodePointRange, 24> invisibleCharacters = {{
    {0xA0, 0xA0},       {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},
    {0x70F, 0x70F},     {0x890, 0x891},     {0x8E2, 0x8E2},     {0x1680, 0x1680},   {0x180E, 0x180E},
    {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x2064},   {0x2066, 0x206F},   {0x3000, 0x3000},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
}};

bool isInvisible(char32_t character) {
    const auto range = std::lower_bound(
        invisibleCharacters.begin(), invisibleCharacters.end(), character,
        [](const CodePointRange& candidate, char32_t value) { return candidate.last < value; });
    return range != invisibleCharacters.end() && range->first <= character;
}

// The code point of a well-formed UTF-8 character of `length` bytes (2 to 4).
char32_t codePoint(std::string_view character) {
    constexpr std::array<unsigned char, 5> leadBits = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t point = static_cast<unsigned char>(character[0]) & leadBits[character.size()];
    for (const char byte : character.substr(1)) {
        point = (point << 6) | (static_cast<unsigned char>(byte) & 0x3F);
    }
    return point;
}

// The length of the well-formed UTF-8 character at text[at] (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    }
    if (length == 0 || at + length > text.size() || byte(1) < secondLow || byte(1) > secondHigh) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

} // namespace

std::string shownText(std::string_view text, std::size_t maxLength) {
    std::string shown;
    std::size_t at = 0;
    while (at < text.size()) {
        if (at >= maxLength) {
            shown += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        std::size_t length = byte < 0x80 ? 1 : utf8Length(text, at);
        // The C1 controls U+0080 to U+009F are C2 80 to C2 9F.
        const bool control = byte < 0x20 || byte == 0x7F ||
                             (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0);
        if (length == 0 || control) {
            length = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < length; ++i) {
                shown += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[at + i]));
            }
        } else if (const std::string_view character = text.substr(at, length);
                   length > 1 && isInvisible(codePoint(character))) {
            shown += fmt::format("\\u{{{:04X}}}", static_cast<std::uint32_t>(codePoint(character)));
        } else {
            shown.append(character);
        }
        at += length;
    }
    return shown;
}

std::string quotedForMessage(std::string_view text) {
    return '"' + shownText(text, shownCellLength) + '"';
}

} // namespace nerlo::readers
