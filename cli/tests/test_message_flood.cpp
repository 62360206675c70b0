// Floods of messages held to a readable number, each summary line after the messages of its kind.
#include "message_flood.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nerlo::cli {
namespace {

std::string lineOf(int number, const std::string& text) {
    return fmt::format("nerlo-calc: f:{}: {}\n", number, text);
}

// Runs the lines through a fresh flood, so no counts carry over between calls, and returns all
// that it wrote.
std::string passed(const std::vector<std::string>& lines, bool verbose = false) {
    MessageFlood flood("nerlo-calc: f:", verbose);
    std::string out;
    for (const std::string& line : lines) {
        flood.pass(line, out);
    }
    flood.finish(out);
    return out;
}

TEST(MessageFlood, WritesAKindThreeTimesThenOneLineForTheRestOfItsRun) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 6; ++i) {
        // The pressures run from 9.5 down to 4.5: the texts differ, yet they are one kind because
        // only the number changes.
        lines.push_back(lineOf(i, fmt::format("the pressure {}.5 dbar does not increase", 10 - i)));
    }
    lines.push_back(lineOf(7, "column 2 (T): \"x\" is not a number"));
    lines.push_back(lineOf(8, "the pressure 1.5 dbar does not increase"));
    lines.push_back(lineOf(9, "the pressure 0.5 dbar does not increase"));
    lines.push_back(lineOf(10, "the pressure 0.25 dbar does not increase"));
    EXPECT_EQ(passed(lines), lines[0] + lines[1] + lines[2] +
                                 "nerlo-calc: f: and 3 more like it (lines 4 to 6)\n" + lines[6] + lines[7] +
                                 "nerlo-calc: f: and 2 more like it (lines 9 to 10)\n");
    std::string all;
    for (const std::string& line : lines) {
        all += line;
    }
    EXPECT_EQ(passed(lines, true), all);
}

TEST(MessageFlood, WritesASingleMessageHeldBackAsItIsAndPassesOtherText) {
    // The fourth message is the only one held, so it is written itself in place of a summary. The
    // last line has no line number after the prefix; it passes through, after the held message.
    const std::vector<std::string> lines = {lineOf(1, "a 1"), lineOf(2, "a 2"), lineOf(3, "a 3"),
                                            lineOf(4, "a 4"),
                                            "nerlo-calc: f: rows with bad values: 4 of 4\n"};
    EXPECT_EQ(passed(lines), lines[0] + lines[1] + lines[2] + lines[3] + lines[4]);
    // Lines may come in pieces.
    MessageFlood flood("nerlo-calc: f:", false);
    std::string out;
    // This piece has no line end yet; the message is complete only with the next call and must
    // then come out once and whole.
    flood.pass("nerlo-calc: f:1", out);
    flood.pass(": a 1\n", out);
    EXPECT_EQ(out, lineOf(1, "a 1"));
}

TEST(MessageFlood, TellsKindsApartByTheirTextButForTheirNumbers) {
    // A number's sign, decimals and exponent go into one #, and digits within a word count too, so
    // t090C becomes t#C.
    EXPECT_EQ(MessageFlood::kindOf("column 15 (prDM): \"-0.695\" is out of range -10 to 11000 dbar"),
              "column # (prDM): \"#\" is out of range # to # dbar");
    EXPECT_EQ(MessageFlood::kindOf("the line has 29 values, 1.5e-3 t090C"), "the line has # values, # t#C");
}

} // namespace
} // namespace nerlo::cli
