// The letter-case comparison of names a user types.
#include "ascii_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace nerlo {
namespace {

TEST(EqualIgnoringAsciiCase, FoldsOnlyAsciiLetters) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"sound-speed", "SOUND-Speed", true},
        {"P", "p", true},
        {"density", "densit", false},
        {"", "", true},
        {"[", "{", false}, // 'Z' + 1 and 'z' + 1 are no letters
        {"@", "`", false},
        // UTF-8 and Windows-1251 Cyrillic: every byte is 0x80 or above, compared as it is
        {"Плотность", "Плотность", true},
        {"Плотность", "плотность", false},
        {"\xCF\xEB\xEE\xF2\xED\xEE\xF1\xF2\xFC", "\xCF\xEB\xEE\xF2\xED\xEE\xF1\xF2\xFC", true},
        {"\xC0", "\xE0", false},
        {"\xFF", "\xDF", false},
        {"densit\xD0\xB9", "DENSIT\xD0\xB9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        EXPECT_EQ(equalIgnoringAsciiCase(c.a, c.b), c.equal);
        EXPECT_EQ(equalIgnoringAsciiCase(c.b, c.a), c.equal);
    }
}

TEST(EqualIgnoringAsciiCase, EveryByteOutsideTheLettersStaysItself) {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const bool upper = byte >= 'A' && byte <= 'Z';
        EXPECT_EQ(asciiLowerCase(c), upper ? static_cast<char>(byte + 32) : c) << byte;
    }
}

} // namespace
} // namespace nerlo
