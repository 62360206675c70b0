// nerlo-calc svp: a cast's profile (by default its 1 dbar loop-edited downcast) in each format, its header
// from a .cnv file's NMEA lines, CARIS Sections appended, one absorption file per frequency.
#include "calc_runner.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace nerlo::testing {
namespace {

// Down at 1 dbar/s with a loop at t = 3 s, the deepest scan at t = 6 s, then up.
constexpr std::string_view rawCast = "time,P,T,S\n"
                                     "0,1,10.0,35.00\n"
                                     "1,2,9.8,35.02\n"
                                     "2,3,9.6,35.04\n"
                                     "3,2.5,9.5,35.03\n"
                                     "4,4,9.2,35.06\n"
                                     "5,5,9.1,35.07\n"
                                     "6,6,9.0,35.08\n"
                                     "7,3,9.5,35.04\n"
                                     "8,1,9.9,35.00\n";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CalcSvp : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("nerlo-svp-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

// The profile is the table's 1 dbar loop-edited downcast, its depth and Chen and Millero's sound speed.
TEST_F(CalcSvp, TheProfileIsTheTablesBinnedDowncast) {
    const CalcRun table = runCalc({"table", "--downcast", "--loop-edit", "--bin", "1", "--latitude", "45",
                                   "--sound-speed", "chen-millero", "depth", "sound-speed", "-"},
                                  rawCast);
    ASSERT_EQ(table.exitStatus, 0) << table.err;
    std::string expected;
    std::size_t count = 0;
    for (const std::string& line : linesOf(table.out)) {
        if (line.rfind("time", 0) == 0) {
            continue;
        }
        double cells[7];
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf,%lf,%lf,%lf", &cells[0], &cells[1], &cells[2],
                              &cells[3], &cells[4], &cells[5], &cells[6]),
                  7)
            << line;
        char row[64];
        std::snprintf(row, sizeof row, "%.2f %.2f\n", cells[5], cells[6]);
        expected += row;
        ++count;
    }
    const CalcRun svp = runCalc({"svp", "--format", "asvp", "--latitude", "45", "-"}, rawCast);
    EXPECT_EQ(svp.exitStatus, 0);
    EXPECT_EQ(svp.err,
              "nerlo-calc: stdin: no time in the input: the profile's header says 1970-01-01 00:00:00\n"
              "nerlo-calc: stdin: no longitude in the input: the profile's header says 0\n");
    char header[128];
    std::snprintf(header, sizeof header,
                  "( SoundVelocity  1.0 0 197001010000 45.0000000 0.0000000 -1 0 0 NERLO P %04zu )\n", count);
    EXPECT_EQ(svp.out, header + expected);
    EXPECT_EQ(count, 5u); // bins 1 to 5 dbar; the loop and the upcast left out
    // --as-is: the rows as they are, but for the levels that do not go down.
    const CalcRun asIs = runCalc({"svp", "--format", "csv", "--as-is", "--latitude", "45", "-"}, rawCast);
    EXPECT_EQ(linesOf(asIs.out).size(), 1u + 6u);
}

// A .cnv file's NMEA lines give the time and the position.
TEST_F(CalcSvp, TheHeaderComesFromTheCnvFilesNmeaLines) {
    const std::filesystem::path cnv = folder / "cast.cnv";
    std::ofstream(cnv, std::ios::binary)
        << "* Sea-Bird SBE 9 Data File:\n"
           "* NMEA Latitude = 39 16.23 N\n"
           "* NMEA Longitude = 150 06.34 W\n"
           "* NMEA UTC (Time) = Jul 12 2013  12:59:28\n"
           "# nquan = 4\n"
           "# name 0 = timeS: Time, Elapsed [seconds]\n"
           "# name 1 = prDM: Pressure, Digiquartz [db]\n"
           "# name 2 = t090C: Temperature [ITS-90, deg C]\n"
           "# name 3 = sal00: Salinity, Practical [PSU]\n"
           "*END*\n"
           "0 1.0 10.0 35.0\n1 2.0 9.8 35.0\n2 3.0 9.6 35.0\n3 4.0 9.4 35.0\n";
    const CalcRun asvp = runCalc({"svp", "--format", "asvp", cnv.string()});
    EXPECT_EQ(asvp.exitStatus, 0) << asvp.err;
    EXPECT_EQ(linesOf(asvp.out).at(0),
              "( SoundVelocity  1.0 0 201307121259 39.2705000 -150.1056667 -1 0 0 NERLO P 0004 )");
    const CalcRun hypack = runCalc({"svp", "--format", "hypack", cnv.string()});
    EXPECT_EQ(hypack.out.substr(0, hypack.out.find('\n') + 1),
              "FTP NEW 3 39.270500000 -150.105666667 12:59 07/12/2013\r\n");
    const CalcRun elac = runCalc({"svp", "--format", "elac", cnv.string()});
    EXPECT_EQ(linesOf(elac.out).size(), 4u + 4u);
}

// A CARIS file gets a Section per cast, after those already in it; every line ends in CR LF.
TEST_F(CalcSvp, CarisSectionsAreAppended) {
    const std::filesystem::path out = folder / "survey.svp";
    for (int run = 0; run < 2; ++run) {
        const CalcRun caris =
            runCalc({"svp", "--format", "caris", "--latitude", "45", "-", "-o", out.string()}, rawCast);
        EXPECT_EQ(caris.exitStatus, 0) << caris.err;
        EXPECT_EQ(caris.out, "");
    }
    const std::string text = fileText(out);
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "[SVP_VERSION_2]\r");
    EXPECT_EQ(lines[1], "survey.svp\r");
    std::size_t sections = 0;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.back(), '\r') << line;
        sections += line.rfind("Section ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(sections, 2u);
    EXPECT_EQ(text.find("[SVP_VERSION_2]", 1), std::string::npos);
}

// One absorption file per frequency, named by it; the absorption needs one.
TEST_F(CalcSvp, OneAbsorptionFilePerFrequency) {
    const std::filesystem::path out = folder / "cast.abs";
    const CalcRun abs = runCalc({"svp", "--format", "abs", "--latitude", "45", "--frequency", "12",
                                 "--frequency", "200", "-", "-o", out.string()},
                                rawCast);
    EXPECT_EQ(abs.exitStatus, 0) << abs.err;
    const std::string low = fileText(folder / "cast_12kHz.abs");
    const std::string high = fileText(folder / "cast_200kHz.abs");
    EXPECT_EQ(low.rfind("( Absorption  1.0 0 ", 0), 0u);
    EXPECT_EQ(linesOf(low).size(), linesOf(high).size());
    EXPECT_NE(low, high);
    const CalcRun none = runCalc({"svp", "--format", "abs", "--latitude", "45", "-"}, rawCast);
    EXPECT_EQ(none.exitStatus, 2);
    EXPECT_EQ(runCalc({"svp", "--format", "ssp", "-"}, rawCast).exitStatus, 2);
    EXPECT_EQ(runCalc({"svp", "--format", "abs", "--frequency", "2000", "-"}, rawCast).exitStatus, 2);
}

} // namespace
} // namespace nerlo::testing
