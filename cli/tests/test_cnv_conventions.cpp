// Sea-Bird .cnv files as instruments write them: each convention in a small file of its own, read by
// nerlo-calc.
#include "calc_runner.hpp"
#include "cast.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace nerlo::testing {
namespace {

// A .cnv file of the header lines and the scans, in a file of its own for the run.
class CnvFile {
public:
    // The process id in the path keeps concurrent runs of the tests apart; within one process the
    // name must be unique among the files alive at the same time.
    CnvFile(const std::string& name, const std::vector<std::string>& header,
            const std::vector<std::string>& scans)
        : path_(::testing::TempDir() + "nerlo-calc-" + std::to_string(::getpid()) + "-" + name + ".cnv") {
        std::ofstream file(path_, std::ios::binary);
        for (const std::string& line : header) {
            file << line << "\n";
        }
        // Callers leave the end marker out of the header they pass. It takes a line of its own, so
        // with n header lines the first scan is line n + 2; the line numbers expected in messages
        // count on this.
        file << "*END*\n";
        for (const std::string& line : scans) {
            file << line << "\n";
        }
    }
    // The file lasts as long as the object, so the object has to stay in scope until the last
    // runCalc that reads its path.
    ~CnvFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A final newline adds no empty line and empty text gives no lines, so the size of the result is
// the number of lines printed.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The cells of a CSV line.
std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream stream(line);
    for (std::string cell; std::getline(stream, cell, ',');) {
        cells.push_back(cell);
    }
    // getline yields nothing after a final comma, so the empty last cell is added by hand.
    // "2.000,11.9,34.1,,," gives five cells from the loop and the sixth here; without it, back()
    // would return the wrong column. Quoted cells are not handled.
    if (!line.empty() && line.back() == ',') {
        cells.emplace_back();
    }
    return cells;
}

// The same scans under another instrument's codes and units give the same salinity and density as
// the SBE 9's t090C, c0S/m and prDM.
struct CodesCase {
    const char* name;
    // The scan's values follow the order of these name lines, which differs between cases: sbe37
    // has the pressure last.
    std::vector<std::string> header;
    std::string scan; // of 1000 dbar, 10 degC ITS-90, 4.2 S/m
};

const CodesCase codesCases[] = {
    {"sbe9",
     {"# name 0 = prDM: Pressure [db]", "# name 1 = t090C: Temperature", "# name 2 = c0S/m: C"},
     "1000.000 10.0000 4.200000"},
    {"sbe37",
     {"# name 0 = tv290C: Temperature", "# name 1 = cond0S/m: C", "# name 2 = prdM: Pressure"},
     "10.0000 4.200000 1000.000"},
    {"mScm",
     {"# name 0 = pr: Pressure", "# name 1 = t090: Temperature", "# name 2 = c0mS/cm: C"},
     "1000.000 10.0000 42.00000"},
    {"uScm",
     {"# name 0 = prDM: P", "# name 1 = t4990C: T", "# name 2 = c0uS/cm: C"},
     "1000.000 10.0000 42000.00"},
    {"fahrenheit",
     {"# name 0 = prDM: P", "# name 1 = t090F: T", "# name 2 = c0S/m: C"},
     "1000.000 50.0000 4.2"},
};

TEST(CalcCnvConventions, ReadsEveryInstrumentsCodesInTheirUnits) {
    // Filled by the first case, sbe9, which makes it the reference for the others; the order of
    // codesCases matters here.
    std::optional<std::string> expected;
    for (const CodesCase& test : codesCases) {
        SCOPED_TRACE(test.name);
        const CnvFile file(test.name, test.header, {test.scan});
        const CalcRun run = runCalc({"table", "salinity", "density", file.path()});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::vector<std::string> lines = linesOf(run.out);
        // One header line and one scan. The assertion stops the test before lines[1] is read out
        // of bounds.
        ASSERT_EQ(lines.size(), 2u);
        const std::vector<std::string> cells = cellsOf(lines[1]);
        // The computed columns come after the file's own, so salinity and density are the last two
        // cells. They are compared as text, so even a difference in the last printed digit fails.
        const std::string computed = cells[cells.size() - 2] + "," + cells.back();
        if (!expected) {
            expected = computed;
        }
        EXPECT_EQ(computed, *expected);
    }
    // Pressure in psi: 1450.377 psi is 1000.000 dbar.
    const CnvFile psi("psi",
                      {"# name 0 = prdE: Pressure [psi]", "# name 1 = t090C: T", "# name 2 = c0S/m: C"},
                      {"1450.377 10.0000 4.200000"});
    // Asking for the pressure itself shows the converted value: cell 3 is the first one after the
    // file's three columns. With 0.6894757 dbar to the psi, 1450.377 psi gives 999.9997 dbar,
    // hence the tolerance.
    const CalcRun run = runCalc({"table", "pressure", "depth", "--latitude", "45", psi.path()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> cells = cellsOf(linesOf(run.out).at(1));
    EXPECT_NEAR(std::stod(cells.at(3)), 1000.0, 0.001);
}

TEST(CalcCnvConventions, WritesAWindows1252HeaderAsUtf8AndNamesRepeatedCodesApart) {
    // The literal is split after \xE9 because a hex escape takes in every hex digit that follows,
    // and the "00" of the name would become part of it.
    const CnvFile file("encoding",
                       {"# name 0 = prDM: Pressure [db]", "# name 1 = t090C: T", "# name 2 = sal00: S",
                        "# name 3 = sigma-\xE9"
                        "00: Density [sigma-theta, Kg/m^3]",
                        "# name 4 = sal00: S"},
                       {"10.0 10.0 35.0 26.9 35.0"});
    const CalcRun run = runCalc({"table", "density", file.path()});
    // The single byte E9 comes out as the UTF-8 form of the same letter. The first sal00 keeps its
    // name and only the repeated one gets a suffix, so the header has no two equal names.
    EXPECT_EQ(linesOf(run.out).at(0), "prDM,t090C,sal00,sigma-\u00E900,sal00_2,density");
    EXPECT_EQ(run.err,
              "nerlo-calc: " + file.path() +
                  ":6: the .cnv file has 2 sal00 columns, 3 (sal00) and 5 (sal00_2): the salinity is "
                  "column 3\n");
    EXPECT_EQ(run.exitStatus, 0);
}

TEST(CalcCnvConventions, LeavesFlaggedScansOutAndComputesScansAboveTheSurface) {
    // The latitude line in the header is what lets depth and n2 run without --latitude.
    const CnvFile file("flags",
                       {"* NMEA Latitude = 44 39.36 N", "# name 0 = prDM: P", "# name 1 = t090C: T",
                        "# name 2 = sal00: S", "# name 3 = flag: flag", "# bad_flag = -9.990e-29"},
                       {"-0.500 12.0 34.0 0.000e+00", "1.000 12.0 34.0 0.000e+00",
                        "2.000 11.9 34.1 -9.990e-29", "3.000 11.8 34.2 0.000e+00"});
    const CalcRun run = runCalc({"table", "depth", "n2", file.path()});
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 5u);
    // Cells 0 to 3 are the file's columns, the flag included, so depth is cell 4 and n2 cell 5.
    EXPECT_LT(std::stod(cellsOf(lines[1]).at(4)), 0); // above the surface: a negative depth
    // The flagged scan keeps its row, so output rows still match the scans one to one. Three cells
    // are empty: the bad flag value itself, depth and n2.
    EXPECT_EQ(lines[3], "2.000,11.9,34.1,,,");        // flagged: no depth, no n2
    // The n2 of 3 dbar is from the level at 1 dbar, the flagged one left out.
    const CnvFile unflagged(
        "unflagged",
        {"* NMEA Latitude = 44 39.36 N", "# name 0 = prDM: P", "# name 1 = t090C: T", "# name 2 = sal00: S"},
        {"1.000 12.0 34.0", "3.000 11.8 34.2"});
    const CalcRun without = runCalc({"table", "depth", "n2", unflagged.path()});
    // Row 4 here and row 2 of the shorter file are both the scan at 3 dbar. Equal text shows that
    // the flagged scan at 2 dbar had no part in the result.
    EXPECT_EQ(cellsOf(lines[4]).back(), cellsOf(linesOf(without.out).at(2)).back());
    EXPECT_EQ(run.err,
              "nerlo-calc: " + file.path() +
                  ": 1 scan is flagged bad (the bad flag in the flag column): its new cells are empty "
                  "and it is left out of the profile\n"
                  "nerlo-calc: " +
                  file.path() +
                  ": 1 row has a pressure above the sea surface (below 0 dbar, down to -10 dbar), "
                  "computed as given\n");
    EXPECT_EQ(run.exitStatus, 0);
}

TEST(CalcCnvConventions, FindsTheLatitudeWhereFilesWriteIt) {
    struct Case {
        const char* name;
        std::string line;
        std::optional<double> latitude; // none: refused
    };
    // The expected values are worked out in decimal degrees: N44 41.056 is 44 + 41.056 / 60, about
    // 44.6843, and 21;28;17.89274 is about 21.4716.
    const Case cases[] = {
        {"hemisphere_first", "** Latitude:  N44 41.056", 44 + 41.056 / 60},
        {"seconds", "** Lat:  21;28;17.89274 N", 21 + 28.0 / 60 + 17.89274 / 3600},
        {"depth_line", "# name 2 = depSM: Depth [salt water, m], lat = 51.5702", 51.5702},
        {"sign_and_hemisphere", "** Latitude: -12.5 S", std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> header = {"# name 0 = prDM: P", "# name 1 = t090C: T"};
        // A "#" line here declares column 2, so it goes after columns 0 and 1 and the scan below
        // gets a third value for it. The "**" lines go first and add no column.
        header.insert(test.line.starts_with("#") ? header.end() : header.begin(), test.line);
        const CnvFile file(test.name, header,
                           {test.line.starts_with("#") ? "1000.0 10.0 990.0" : "1000.0 10.0"});
        const CalcRun run = runCalc({"table", "depth", file.path()});
        if (!test.latitude) {
            EXPECT_EQ(run.exitStatus, 2);
            EXPECT_NE(run.err.find("has both a sign and a hemisphere"), std::string::npos) << run.err;
            // A refused latitude leaves no depth to compare.
            continue;
        }
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        const std::vector<std::string> cells = cellsOf(linesOf(run.out).at(1));
        // The expected depth goes through the same float conversions and formatting as the
        // program's result, so the texts can be compared exactly. It is the last cell even where
        // the file has a depth column of its own.
        EXPECT_EQ(cells.back(), shortestText(static_cast<float>(
                                    depthFromPressure(1000.0f, static_cast<float>(*test.latitude)))));
    }
}

TEST(CalcCnvConventions, SplitsFieldsThatRunTogether) {
    // Each field is 11 characters wide. "-1.00000000" fills its width, leaving no space after
    // 1000.000, so splitting on blanks alone would find two fields in the second scan instead of
    // three.
    const CnvFile file("widths", {"# name 0 = prDM: P", "# name 1 = t090C: T", "# name 2 = sal00: S"},
                       {"   1000.000    10.0000    35.0000", "   1000.000-1.00000000    35.0000"});
    const CalcRun run = runCalc({"table", "density", file.path()});
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 3u);
    // Cutting at the last comma drops the computed density and leaves the input cells, which keep
    // the digits written in the file.
    EXPECT_EQ(lines[2].substr(0, lines[2].rfind(',')), "1000.000,-1.00000000,35.0000");
    // t090C is on ITS-90 while SeaState takes IPTS-68, so the expected value needs the conversion
    // first.
    EXPECT_EQ(
        cellsOf(lines[2]).back(),
        shortestText(10, SeaState{.S = 35, .T = static_cast<float>(ipts68FromIts90(-1.0f)), .P = 1000}));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
}

TEST(CalcCnvConventions, SaysAFloodOfMessagesThreeTimesThenCountsIt) {
    std::vector<std::string> scans;
    for (int i = 0; i < 10; ++i) {
        scans.push_back(std::to_string(10 - i) + ".0 10.0 35.0"); // the pressure never increases
    }
    const CnvFile file(
        "flood",
        {"* NMEA Latitude = 45 N", "# name 0 = prDM: P", "# name 1 = t090C: T", "# name 2 = sal00: S"},
        scans);
    const CalcRun run = runCalc({"table", "n2", file.path()});
    const std::vector<std::string> messages = linesOf(run.err);
    ASSERT_GE(messages.size(), 4u);
    EXPECT_NE(messages[0].find(":7: the pressure 9 dbar does not increase"), std::string::npos) << run.err;
    EXPECT_NE(messages[2].find(":9: the pressure 7 dbar"), std::string::npos);
    EXPECT_EQ(messages[3], "nerlo-calc: " + file.path() + ": and 6 more like it (lines 10 to 15)");
    const CalcRun verbose = runCalc({"table", "--verbose", "n2", file.path()});
    // Verbose prints all nine messages where the short form has three and a count, so 9 - 4 = 5
    // more lines. Comparing sizes leaves room for other messages common to both runs.
    EXPECT_EQ(linesOf(verbose.err).size(), messages.size() + 5);
    EXPECT_EQ(verbose.exitStatus, run.exitStatus);
}

TEST(CalcCnvConventions, SaysOnceHowManySalinitiesLieOutsidePss78sNominalRange) {
    // 150 uS/cm is nearly fresh water and falls below S 2, while 30000 uS/cm lies within the
    // range, so two of the three rows are counted.
    const CnvFile file("fresh", {"# name 0 = prDM: P", "# name 1 = t090C: T", "# name 2 = c0uS/cm: C"},
                       {"1.0 10.0 150.0", "2.0 10.0 150.0", "3.0 10.0 30000.0"});
    const CalcRun run = runCalc({"table", "salinity", file.path()});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_LT(std::stod(cellsOf(linesOf(run.out).at(1)).back()), 2);
    // Comparing the whole error text also proves that the two rows share one message.
    EXPECT_EQ(run.err,
              "nerlo-calc: " + file.path() +
                  ": 2 rows have a salinity from the conductivity outside PSS-78's nominal range (S 2 to "
                  "42, -2 to 35 degC): below S 2 it is Hill, Dauphinee and Woods's extension\n");
}

// A table's header is read by the same rules whichever columns are asked for.
TEST(CalcCnvConventions, ReadsATablesHeaderTheSameForThePlainAndTheCastTable) {
    // Row 2 of the output is the second data row, 35,9,10. Adding n2 is what turns the request
    // into a cast, and n2 needs a latitude.
    const std::string table = "SP,T,P\n35,10,0\n35,9,10\n";
    const CalcRun plain = runCalc({"table", "density", "-"}, table);
    const CalcRun cast = runCalc({"table", "density", "n2", "--latitude", "45", "-"}, table);
    EXPECT_EQ(plain.exitStatus, 0) << plain.err;
    EXPECT_EQ(cast.exitStatus, 0) << cast.err;
    // Density is the last cell of the plain table but cell 3 of the cast table, where n2 follows
    // it.
    EXPECT_EQ(cellsOf(linesOf(plain.out).at(2)).back(), cellsOf(linesOf(cast.out).at(2)).at(3));
    // A pressure in psi and a temperature on ITS-90 are converted for the plain table's properties too.
    const CalcRun psi = runCalc({"table", "density", "-"}, "P [psi],T [ITS-90],S\n145.0377,10,35\n");
    EXPECT_EQ(psi.exitStatus, 0) << psi.err;
    EXPECT_EQ(cellsOf(linesOf(psi.out).at(1)).back(),
              shortestText(10, SeaState{.S = 35,
                                        .T = static_cast<float>(ipts68FromIts90(10.0f)),
                                        .P = static_cast<float>(145.0377f * 0.6894757)}));
}

} // namespace
} // namespace nerlo::testing
