// The .cnv reader on its own: header lines, latitudes in their written forms, blank-separated values,
// and lines split across read blocks.
#include "cnv_reader.hpp"

#include <gtest/gtest.h>

namespace nerlo::readers {
namespace {

// Gives the .cnv reader short headers, latitude texts and data lines and compares the columns,
// notices, numbers and line ends that come back. Header tests go through headerOf, which numbers
// the lines from 1, gives each an LF and gathers everything in one CnvHeader. The value tests call
// the splitting functions directly, and the line test runs LineReader over a text in memory with a
// block size and line limit of its choosing.
CnvHeader headerOf(const std::vector<std::string>& lines, bool* endedAtLast = nullptr) {
    CnvHeader header;
    std::uint64_t number = 1;
    bool going = true;
    for (const std::string& text : lines) {
        // There is no break: each line is passed on even after a false return, and going ends as
        // the answer for the last line. A test that asks for endedAtLast puts the ending line
        // last.
        going = addCnvHeaderLine(TextLine{text, "\n", number++, false}, header);
    }
    if (endedAtLast != nullptr) {
        *endedAtLast = !going;
    }
    return header;
}

TEST(CnvHeader, NamesItsColumnsByTheirCodesAndUnits) {
    bool ended = false;
    // Columns 1, 0 and 2 come in that order and must land at the index their line gives, not in
    // order of appearance.
    const CnvHeader header = headerOf(
        {"* Sea-Bird SBE 9 Data File:", "# nquan = 3", "# name 1 = t090C: Temperature [ITS-90, deg C]",
         "# name 0 = prDM: Pressure, Digiquartz [db]", "# name 2 = c0mS/cm: Conductivity",
         "# bad_flag = -9.990e-29", "*END*"},
        &ended);
    EXPECT_TRUE(ended);
    ASSERT_EQ(header.columns.size(), 3u);
    EXPECT_EQ(header.columns[0].code, "prDM");
    EXPECT_EQ(header.columns[0].unit, "db");
    EXPECT_EQ(header.columns[1].code, "t090C");
    EXPECT_EQ(header.columns[1].unit, "ITS-90, deg C");
    EXPECT_EQ(header.columns[2].code, "c0mS/cm");
    EXPECT_EQ(header.columns[2].unit, "");
    EXPECT_EQ(header.badFlag, -9.99e-29);
    EXPECT_EQ(header.badFlagText, "-9.990e-29");
    EXPECT_TRUE(header.notices.empty());
}

TEST(CnvHeader, EndsAtTheFirstDataLineWithoutEnd) {
    bool ended = false;
    // The empty second line does not end the header; the third does, and is kept whole with its
    // leading blanks so that its values are not lost.
    const CnvHeader header = headerOf({"# name 0 = prDM: Pressure [db]", "", "   1.000"}, &ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(header.firstDataLine, "   1.000");
    EXPECT_EQ(header.firstDataLineNumber, 3u);
    // Said once, on that line: a file cut short or edited by hand may have lost more than its *END*.
    ASSERT_EQ(header.notices.size(), 1u);
    EXPECT_EQ(header.notices[0].line, 3u);
    EXPECT_NE(header.notices[0].message.find("no *END* line"), std::string::npos);
}

TEST(CnvHeader, KnowsABinaryFileByItsFileType) {
    for (const auto& [line, binary] :
         {std::pair{"# file_type = binary", true}, {"# file_type = ascii", false}}) {
        const CnvHeader header = headerOf({"# name 0 = prDM: Pressure [db]", line, "*END*"});
        EXPECT_EQ(header.binary, binary) << line;
        EXPECT_EQ(header.fileTypeLine, 2u);
    }
}

TEST(CnvHeader, ReportsWhatItCannotTake) {
    // Five lines give a notice, in the order of the lines: 1, 3, 4, 5 and 9.
    const CnvHeader header = headerOf({"# name x = prDM: Pressure [db]", "# name 0 = prDM: Pressure [db]",
                                       "# name 0 = t090C: Temperature", "# bad_flag = none",
                                       "* NMEA Latitude = north", "**", "*", "# name", "# name 5"});
    ASSERT_EQ(header.notices.size(), 5u); // "**", "*" and "# name" are no column lines
    EXPECT_EQ(header.notices[0].line, 1u);
    EXPECT_NE(header.notices[0].message.find("without its number"), std::string::npos);
    EXPECT_NE(header.notices[1].message.find("column 0 is named twice"), std::string::npos);
    EXPECT_NE(header.notices[2].message.find("bad flag \"none\" is not a number"), std::string::npos);
    EXPECT_NE(header.notices[3].message.find("\"north\" is not a latitude"), std::string::npos);
    EXPECT_NE(header.notices[4].message.find("without its number"), std::string::npos); // no "="
    // The first naming of column 0 stays; the second, t090C, only gives a notice.
    EXPECT_EQ(header.columns.at(0).code, "prDM");
    EXPECT_FALSE(header.badFlag);
}

TEST(CnvHeader, TakesTheLatitudeOfTheFirstLatitudeLine) {
    // 44 39.36 N is 44 + 39.36 / 60 = 44.656 degrees. The later 12.5 must not replace it.
    const CnvHeader header = headerOf({"* NMEA Latitude = 44 39.36 N", "** Latitude: 12.5"});
    ASSERT_TRUE(header.latitude);
    EXPECT_DOUBLE_EQ(*header.latitude, 44 + 39.36 / 60);
    EXPECT_EQ(header.latitudeLine, 1u);
    const CnvHeader typedIn = headerOf({"** lat = -12.5"});
    EXPECT_EQ(typedIn.latitude, -12.5);
}

struct LatitudeCase {
    const char* text;
    std::optional<double> degrees;
};

// The parts are added up before the hemisphere's sign is applied: 44 39.36 S is -(44 + 0.656) =
// -44.656, not -44 + 0.656. Only the last part may have a fraction, minutes stay below 60, and a
// sign next to a hemisphere letter is refused even where the two agree.
const LatitudeCase latitudeCases[] = {
    {"44 39.36 N", 44 + 39.36 / 60},
    {"44 39.36 S", -(44 + 39.36 / 60)},
    {"12.5", 12.5},
    {"-12.5", -12.5},
    {"12.5S", -12.5},
    {"12.5 n", 12.5},
    {"95", 95.0}, // out of range, refused by the caller
    {"44 60.0 N", std::nullopt},
    {"44.5 10 N", std::nullopt},
    {"44 39.36 N W", std::nullopt},
    {"", std::nullopt},
    {"N", std::nullopt},
    {"north", std::nullopt},
    {"N44 41.056", 44 + 41.056 / 60},                       // the hemisphere first
    {"S 12 30", -12.5},                                     //
    {"21;28;17.89274 N", 21 + 28.0 / 60 + 17.89274 / 3600}, // degrees, minutes and seconds
    {"21 28 17.9", 21 + 28.0 / 60 + 17.9 / 3600},
    {"21;28.5;17 N", std::nullopt}, // a fraction of a minute before the seconds
    {"-12.5 S", std::nullopt},      // a sign and a hemisphere
    {"-12.5 N", std::nullopt},
    {"+12.5 N", std::nullopt},
};

TEST(CnvHeader, ReadsLatitudesInDegreesOrDegreesAndMinutes) {
    for (const LatitudeCase& latitude : latitudeCases) {
        SCOPED_TRACE(latitude.text);
        const std::optional<double> read = readLatitude(latitude.text);
        ASSERT_EQ(read.has_value(), latitude.degrees.has_value());
        if (read) {
            EXPECT_DOUBLE_EQ(*read, *latitude.degrees);
        }
    }
}

TEST(CnvHeader, ReadsItsTextAsUtf8OrWindows1252) {
    const CnvHeader header =
        headerOf({"# name 0 = sigma-\xE9" "00: Density [sigma-theta, Kg/m^3]",         // Windows-1252
                  "# name 1 = sigma-\xC3\xA9" "11: Density, 2 [sigma-theta, Kg/m^3]",  // UTF-8
                  "# name 2 = sigma-\xEF\xBF\xBD" "00: Density [sigma-theta, Kg/m^3]", // U+FFFD kept
                  "# name 3 = x\x80\x81: euro and a byte the code page lacks", "*END*"});
    ASSERT_EQ(header.columns.size(), 4u);
    EXPECT_EQ(header.columns[0].code, "sigma-\u00E900");
    EXPECT_EQ(header.columns[1].code, "sigma-\u00E911");
    EXPECT_EQ(header.columns[2].code, "sigma-\uFFFD00");
    // 0x80 is the euro sign in Windows-1252; 0x81 stands for nothing there and becomes U+FFFD.
    EXPECT_EQ(header.columns[3].code, "x\u20AC\uFFFD");
}

TEST(CnvHeader, NamesACodeGivenAgainApart) {
    const CnvHeader header =
        headerOf({"# name 0 = depSM: Depth [salt water, m]", "# name 1 = sal00: Salinity",
                  "# name 2 = depSM: Depth [salt water, m]", "# name 3 = depSM_2: made up",
                  "# name 4 = depSM: Depth [salt water, m]", "*END*"});
    std::vector<std::string> codes, fileCodes;
    for (const CnvColumn& column : header.columns) {
        codes.push_back(column.code);
        fileCodes.push_back(column.fileCode);
    }
    // Column 2 cannot become depSM_2, since the file gives that code to column 3, so it takes
    // depSM_3; column 4 then gets the next free one, depSM_4. A code therefore cannot be settled
    // from the columns before it alone.
    EXPECT_EQ(codes, (std::vector<std::string>{"depSM", "sal00", "depSM_3", "depSM_2", "depSM_4"}));
    EXPECT_EQ(fileCodes, (std::vector<std::string>{"depSM", "sal00", "depSM", "depSM_2", "depSM"}));
}

TEST(CnvHeader, TakesADepthLinesLatitudeWhereTheHeaderHasNone) {
    const std::vector<std::string> depthLine = {"# name 0 = depSM: Depth [salt water, m], lat = 48.38",
                                                "*END*"};
    const CnvHeader only = headerOf(depthLine);
    EXPECT_EQ(only.latitude, 48.38);
    EXPECT_EQ(only.latitudeLine, 1u);
    EXPECT_EQ(only.columns[0].unit, "salt water, m");
    std::vector<std::string> withNmea = depthLine;
    // With an NMEA line in front, 51 + 34.21 / 60, about 51.57, wins over the depth line's 48.38.
    withNmea.insert(withNmea.begin(), "* NMEA Latitude = 51 34.21 N");
    EXPECT_DOUBLE_EQ(*headerOf(withNmea).latitude, 51 + 34.21 / 60);
}

TEST(CnvData, SplitsFieldsThatRunTogetherAtTheirWidth) {
    std::vector<std::string_view> values;
    // Three fields of 11 characters, the last two run together.
    splitCnvValues("      0.083    13.5181-218.764914", 3, values);
    // Blanks alone would give two values. The text has 33 characters, three fields of 11, and the
    // cut at 22 parts 13.5181 from -218.764914.
    EXPECT_EQ(values, (std::vector<std::string_view>{"0.083", "13.5181", "-218.764914"}));
    // Not that many characters: left as the blanks split it, for the caller to report.
    splitCnvValues("      0.083    13.5181-218.76491", 3, values);
    // 32 characters do not make three fields of 11. Two values, not five, also shows that the call
    // replaces what the vector held.
    EXPECT_EQ(values.size(), 2u);
    splitCnvValues("    1.0    2.0    3.0", 3, values);
    EXPECT_EQ(values, (std::vector<std::string_view>{"1.0", "2.0", "3.0"}));
}

TEST(CnvData, SplitsValuesAtBlanks) {
    std::vector<std::string_view> values;
    splitBlankSeparated("   1.000\t12.3 -9.990e-29  ", values);
    EXPECT_EQ(values, (std::vector<std::string_view>{"1.000", "12.3", "-9.990e-29"}));
    // A line of blanks gives no value, not an empty one, and the three values of the call before
    // must be gone.
    splitBlankSeparated(" \t ", values);
    EXPECT_TRUE(values.empty());
}

std::vector<std::string> readLines(const std::string& input, std::size_t blockSize, std::size_t lineLimit) {
    TextSource source(input, blockSize);
    LineReader reader(source, blockSize, lineLimit);
    std::vector<std::string> lines;
    TextLine line;
    while (reader.next(line)) {
        lines.push_back(std::to_string(line.number) + ":" +
                        (line.tooLong ? "too long" : std::string(line.text)) +
                        (line.lineEnd == "\r\n" ? " CRLF"
                         : line.lineEnd == "\n" ? " LF"
                                                : " none"));
    }
    return lines;
}

TEST(CnvData, ReadsLinesAcrossReadBlocksAndSkipsThoseTooLong) {
    const std::string input = "* a\r\n# b\n\n" + std::string(40, 'x') + "\n1 2\r\nlast";
    const std::vector<std::string> expected{"1:* a CRLF",    "2:# b LF",   "3: LF",
                                            "4:too long LF", "5:1 2 CRLF", "6:last none"};
    // The input has 60 bytes. Block sizes from 1 to 61 end a block at every position, between CR
    // and LF too, and the last size takes the input whole.
    for (std::size_t block = 1; block <= input.size() + 1; ++block) {
        SCOPED_TRACE(block);
        EXPECT_EQ(readLines(input, block, 10), expected);
    }
    // An empty input has no lines, not one empty line.
    EXPECT_EQ(readLines("", 4, 10), std::vector<std::string>{});
    EXPECT_EQ(readLines(std::string(25, 'y'), 4, 10), std::vector<std::string>{"1:too long none"});
}

} // namespace
} // namespace nerlo::readers
