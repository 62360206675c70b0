/*
 * Makes arbitrary bytes fit to print in a message: well-formed UTF-8 is copied, while control
 * characters and malformed bytes become \xNN escapes. shownText walks the text one character at a
 * time, with utf8Length deciding how many bytes belong together.
 */
#include "message_text.hpp"

#include <fmt/format.h>

namespace nerlo::cli {

namespace {

// The length of the well-formed UTF-8 character at text[at] (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // Only the second byte has a range that depends on the lead: E0 and F0 raise its lower end
    // against overlong forms, ED lowers its upper end against surrogates, F4 against values above
    // U+10FFFF.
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
    // The length is tested before byte(1) is read, so a character cut off at the end of the text
    // gives 0 without reading past it.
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
        // maxLength counts bytes of the source and is tested between characters, so a character
        // that straddles it is shown whole, and escapes can make the result longer.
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
            // A malformed byte is escaped alone and decoding resumes at the next one: E2 41 gives
            // "\xE2A". A C1 control has both its bytes escaped.
            length = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < length; ++i) {
                shown += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[at + i]));
            }
        } else {
            shown.append(text.substr(at, length));
        }
        at += length;
    }
    return shown;
}

std::string quotedForMessage(std::string_view text) {
    return '"' + shownText(text, shownCellLength) + '"';
}

} // namespace nerlo::cli
