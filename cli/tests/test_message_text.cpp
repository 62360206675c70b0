// Input in messages: escaped and cut, whatever bytes it holds.
#include "calc_runner.hpp"
#include "message_text.hpp"

#include <gtest/gtest.h>

namespace nerlo::cli {
namespace {

using namespace readers;

struct ShownCase {
    std::string text;
    std::string shown;
};

TEST(MessageText, EscapesControlsInvisibleCharactersAndBytesThatAreNotUtf8) {
    const ShownCase cases[] = {
        {"35.5", "35.5"},
        {"\x1b]0;owned\x07", "\\x1B]0;owned\\x07"},   // a terminal's title set by escape codes
        {"a\tb\r\nc\x7f", "a\\x09b\\x0D\\x0Ac\\x7F"}, // C0 controls and DEL
        {"\xc2\x9b"
         "2J",
         "\\xC2\\x9B2J"},                                                 // the C1 control CSI
        {"\xd0\xa1\xd0\xbe\xe2\x82\xac", "\xd0\xa1\xd0\xbe\xe2\x82\xac"}, // Cyrillic, euro
        // What a terminal shows as a blank or as nothing: no-break space, byte order mark, zero-width
        // space, soft hyphen, narrow no-break space, line separator, ideographic space, a language tag;
        // kept: the blank, Cyrillic, a combining accent and a hyphen.
        {"\xc2\xa0"
         "10",
         "\\u{00A0}10"},
        {"\xef\xbb\xbf"
         "P",
         "\\u{FEFF}P"},
        {"1\xe2\x80\x8b"
         "0",
         "1\\u{200B}0"},
        {"\xc2\xad\xe2\x80\xaf\xe2\x80\xa8\xe3\x80\x80\xf3\xa0\x80\x81",
         "\\u{00AD}\\u{202F}\\u{2028}\\u{3000}\\u{E0001}"},
        {" \xd0\xa1\xcc\x81\xe2\x80\x90", " \xd0\xa1\xcc\x81\xe2\x80\x90"},
        {"\x80\xbf", "\\x80\\xBF"}, // lone continuation bytes
        {"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80",
         "\\xC0\\xAF\\xED\\xA0\\x80\\xF4\\x90\\x80\\x80"}, // overlong, surrogate, too high
        {"\xe2\x82", "\\xE2\\x82"},                        // cut off at the end
        {std::string("1000\0more", 9), "1000\\x00more"},
    };
    for (const ShownCase& test : cases) {
        EXPECT_EQ(shownText(test.text, 100), test.shown);
    }
}

TEST(MessageText, CutsLongTextBetweenCharacters) {
    EXPECT_EQ(quotedForMessage(std::string(50, 'x')), "\"" + std::string(shownCellLength, 'x') + "...\"");
    EXPECT_EQ(quotedForMessage(std::string(shownCellLength, 'x')),
              "\"" + std::string(shownCellLength, 'x') + "\"");
    // 39 bytes, then a two-byte character that ends beyond 40: kept whole.
    EXPECT_EQ(shownText(std::string(39, 'x') + "\xd0\xa1" + "y", 40), std::string(39, 'x') + "\xd0\xa1...");
    // Ten million continuation bytes: the first 40 shown, escaped.
    std::string shown;
    for (int i = 0; i < 40; ++i) {
        shown += "\\x80";
    }
    EXPECT_EQ(shownText(std::string(10'000'000, '\x80'), 40), shown + "...");
}

TEST(MessageText, EveryMessageShowsInputSafely) {
    using testing::runCalc;
    const std::string hostile = "\x1b[2J" + std::string(200, 'z');
    const auto property = runCalc({hostile, "-s", "35"});
    EXPECT_EQ(property.exitStatus, 2);
    EXPECT_EQ(property.err, "nerlo-calc: unknown property \"\\x1B[2J" + std::string(36, 'z') +
                                "...\": give an id 0 to " + std::to_string(propertyCount - 1) +
                                " or a name from 'nerlo-calc list'\n");
    const auto method = runCalc({"sound-speed", "-p", "0", "-t", "1", "-s", "2", "--sound-speed", "\x1b[2J"});
    EXPECT_EQ(method.exitStatus, 2);
    EXPECT_EQ(method.err.find('\x1b'), std::string::npos) << method.err;
    EXPECT_NE(method.err.find("\"\\x1B[2J\" is not a method"), std::string::npos) << method.err;
    const auto option = runCalc({"--" + hostile});
    EXPECT_EQ(option.exitStatus, 2);
    EXPECT_EQ(option.err.find('\x1b'), std::string::npos) << option.err;
    const auto file = runCalc({"table", "density", "/nonexistent/\x1b[2J.csv"});
    EXPECT_EQ(file.err, "nerlo-calc: cannot open /nonexistent/\\x1B[2J.csv: No such file or directory\n");

    // A cell of ten million continuation bytes, and one with escape codes.
    const auto table =
        runCalc({"table", "density"}, "P,T,S\n0,10," + std::string(10'000'000, '\x80') + "\n0,\x1b[2J,35\n");
    EXPECT_EQ(table.exitStatus, 1);
    EXPECT_EQ(table.err.find('\x1b'), std::string::npos);
    EXPECT_LT(table.err.size(), 600u) << table.err.substr(0, 600);
}

} // namespace
} // namespace nerlo::cli
