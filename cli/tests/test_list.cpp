// The property list: every catalogue entry with its short name, its Russian texts in UTF-8 and its inputs.
#include "calc_runner.hpp"

#include "windows1251.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace nerlo::testing {
namespace {

// Cuts a catalogue text at its first NUL before converting it to UTF-8. Without a NUL, find gives
// npos and substr takes the whole array.
std::string visible(const auto& element) {
    const std::string_view text(element.data(), element.size());
    return windows1251ToUtf8(text.substr(0, text.find('\0')));
}

TEST(CalcList, ShowsEachPropertyWithItsCatalogueTexts) {
    const CalcRun run = runCalc({"list"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const auto lines = splitLines(run.out);
    // One heading and one line for each property, so property id stands at lines[1 + id]. The test
    // stops here on another count, since the indexes below rely on it.
    ASSERT_EQ(lines.size(), 1u + propertyCount);
    EXPECT_TRUE(lines[0].starts_with("ID  NAME")) << lines[0];
    const std::string shortNames[] = {"adiabatic-lapse-rate ", "density ",
                                      "surface-tension ",      "sound-speed ",
                                      "freezing-temperature ", "conventional-specific-volume "};
    // Paired with shortNames by position. The blank that ends each name there makes sure the name
    // in the line ends too.
    const PropertyId shortNameIds[] = {0, 10, 11, 13, 15, 25};
    for (std::size_t i = 0; i < std::size(shortNames); ++i) {
        EXPECT_NE(lines[1 + shortNameIds[i]].find(shortNames[i]), std::string::npos)
            << lines[1 + shortNameIds[i]];
    }
    for (PropertyId id = 0; id < propertyCount; ++id) {
        const std::string& line = lines[1 + id];
        SCOPED_TRACE(line);
        // Ids are set to the right in two columns, as in " 9  " and "10  ".
        EXPECT_TRUE(line.starts_with((id < 10 ? " " : "") + std::to_string(id) + "  "));
        EXPECT_NE(line.find(visible(propertyNames[id])), std::string::npos);
        EXPECT_NE(line.find(visible(propertyUnits[id])), std::string::npos);
        const PropertyInputs uses = propertyInputs(id);
        // S is expected for every property, P and T only where it uses them, in this order.
        const std::string inputs =
            std::string(uses.pressure ? "P " : "") + (uses.temperature ? "T " : "") + "S";
        EXPECT_TRUE(line.ends_with("  " + inputs));
    }
    // The Cyrillic Es and the Latin C after the degree sign stay as the catalogue has them.
    EXPECT_NE(lines[1 + 0].find("\u00B0C/\u0434\u0446\u0431"), std::string::npos);
    EXPECT_NE(lines[1 + 12].find("\u00B0\u0421"), std::string::npos);
}

// The same list with the catalogue's English column in place of the Russian texts.
TEST(CalcList, InEnglishShowsTheEnglishNamesAndUnits) {
    const CalcRun run = runCalc({"list", "--english"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const auto lines = splitLines(run.out);
    ASSERT_EQ(lines.size(), 1u + propertyCount);
    EXPECT_TRUE(lines[0].starts_with("ID  NAME")) << lines[0];
    EXPECT_NE(lines[0].find("  DESCRIPTION  "), std::string::npos) << lines[0];
    for (PropertyId id = 0; id < propertyCount; ++id) {
        const std::string& line = lines[1 + id];
        SCOPED_TRACE(line);
        EXPECT_TRUE(line.starts_with((id < 10 ? " " : "") + std::to_string(id) + "  " +
                                     std::string(propertyEntry(id).shortName) + " "));
        // Two blanks on both sides mean that the name fills its column and is not just part of a
        // longer text.
        EXPECT_NE(line.find("  " + std::string(propertyEntry(id).englishName) + "  "), std::string::npos);
        EXPECT_NE(line.find("  " + std::string(propertyEntry(id).siUnit) + " "), std::string::npos);
        // Any Cyrillic letter or degree sign left over has UTF-8 bytes outside this range and
        // fails the check.
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= ' ' && c <= '~'; }));
    }
    // The loop takes its expected texts from the catalogue itself and would follow a wrong entry.
    // These two are written out and so hold entry 13 to fixed words.
    EXPECT_NE(lines[1 + 13].find("speed of sound in sea water"), std::string::npos);
    EXPECT_NE(lines[1 + 13].find("m s-1"), std::string::npos);
}

} // namespace
} // namespace nerlo::testing
