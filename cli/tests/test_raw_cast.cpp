// From a raw cast to a profile in nerlo-calc table: the segments, the loop edit, the bins and the descent
// rate, on small casts whose every step can be followed by hand.
#include "calc_runner.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace nerlo::testing {
namespace {

const std::string cnvDirectory = NERLO_CNV_DIR;

// Down at 1 dbar/s with a loop at t = 3 s, the deepest scan at t = 5 s, then up.
constexpr std::string_view rawCast = "time,P,T,S\n"
                                     "0,1,10.0,35.00\n"
                                     "1,2,9.8,35.02\n"
                                     "2,3,9.6,35.04\n"
                                     "3,2.5,9.5,35.03\n"
                                     "4,4,9.2,35.06\n"
                                     "5,5,9.0,35.08\n"
                                     "6,3,9.5,35.04\n"
                                     "7,1,9.9,35.00\n";

struct RawCastCase {
    std::vector<std::string> options;
    std::string out;
};

TEST(CalcRawCast, SegmentsLoopEditAndBins) {
    const RawCastCase cases[] = {
        {{"--downcast"},
         "time,P,T,S,salinity\n0,1,10.0,35.00,35\n1,2,9.8,35.02,35.02\n2,3,9.6,35.04,35.04\n"
         "3,2.5,9.5,35.03,35.03\n4,4,9.2,35.06,35.06\n5,5,9.0,35.08,35.08\n"},
        // The loop (2.5 after 3) and the deepest scan, where the descent stops, are left out.
        {{"--downcast", "--loop-edit"},
         "time,P,T,S,salinity\n0,1,10.0,35.00,35\n1,2,9.8,35.02,35.02\n2,3,9.6,35.04,35.04\n"
         "4,4,9.2,35.06,35.06\n"},
        // From its top down, as a profile.
        {{"--upcast"}, "time,P,T,S,salinity\n7,1,9.9,35.00,35\n6,3,9.5,35.04,35.04\n5,5,9.0,35.08,35.08\n"},
        // Bins of 2 dbar centred at 2 and 4: the inputs' means as the floats they are read as, the other
        // columns' with one decimal more than the scans.
        {{"--downcast", "--loop-edit", "--bin", "2"},
         "time,P,T,S,scans,salinity\n0.5,1.5,9.9,35.01,2,35.01\n3.0,3.5,9.4,35.05,2,35.05\n"},
        {{"--bin", "2"},
         "time,P,T,S,scans,salinity\n2.8,1.625,9.8,35.0125,4,35.0125\n4.0,3.3333333,9.433333,35.046665,3,"
         "35.046665\n5.0,5,9,35.08,1,35.08\n"},
        {{"--upcast", "--soak-depth", "2", "--bin", "2"},
         "time,P,T,S,scans,salinity\n6.0,3,9.5,35.04,1,35.04\n5.0,5,9,35.08,1,35.08\n"},
    };
    for (const RawCastCase& rawCase : cases) {
        std::vector<std::string> arguments{"table", "salinity"};
        arguments.insert(arguments.end(), rawCase.options.begin(), rawCase.options.end());
        arguments.push_back("-");
        SCOPED_TRACE(arguments[2]);
        const CalcRun run = runCalc(arguments, rawCast);
        EXPECT_EQ(run.out, rawCase.out);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exitStatus, 0);
    }
}

TEST(CalcRawCast, TheUpcastsRowsKeepTheirMessages) {
    // A row of too few cells is no scan: reported where it is, and left out of the segment.
    const CalcRun run = runCalc({"table", "--upcast", "salinity", "-"},
                                "time,P,T,S\n0,1,10,35\n1,5,9,35\n2,4,9,x\n2.5,9\n3,3,9,35.1\n4,2,9,bad\n");
    EXPECT_EQ(run.out, "time,P,T,S,salinity\n4,2,9,bad,\n3,3,9,35.1,35.1\n2,4,9,x,\n1,5,9,35,35\n");
    EXPECT_EQ(run.err, "nerlo-calc: stdin:7: column 4 (S): \"bad\" is not a number\n"
                       "nerlo-calc: stdin:5: the row has 2 cells, the header 4\n"
                       "nerlo-calc: stdin:4: column 4 (S): \"x\" is not a number\n"
                       "nerlo-calc: stdin: rows with bad values: 3 of 5; their new cells are empty\n");
    EXPECT_EQ(run.exitStatus, 1);
}

TEST(CalcRawCast, TheFilesFlagCountsInTheLoopEdit) {
    const CalcRun run = runCalc({"table", "--loop-edit", "pressure", "-"},
                                "time,P,T,S,flag\n0,1,10,35,0\n1,2,10,35,1\n2,3,10,35,0\n3,4,10,35,0\n");
    EXPECT_EQ(run.out, "time,P,T,S,flag,pressure\n0,1,10,35,0,1\n2,3,10,35,0,3\n3,4,10,35,0,4\n");
    EXPECT_EQ(run.exitStatus, 0);
}

// A .cnv file's flag flags a scan where it holds the bad flag, as Sea-Bird's Loop Edit marks it; its other
// values are the file's own codes, the loop edit's as much as the table's.
TEST(CalcRawCast, ACnvFilesOwnFlagCodesAreNoBadFlag) {
    const CalcRun run = runCalc({"table", "--loop-edit", "--min-velocity", "0", "pressure",
                                 cnvDirectory + "/raw_cast_flag_codes.cnv"});
    EXPECT_EQ(
        run.out,
        "prdM,flag,pressure\n1.000,2.000e+00,1\n1.500,2.000e+00,1.5\n2.000,6.000e+00,2\n3.000,2.000e+00,3\n");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
}

TEST(CalcRawCast, DescentRateIsOfTheDepthPositiveDown) {
    const CalcRun run = runCalc({"table", "--latitude", "45", "descent-rate", "-"},
                                "time,P\n0,0\n1,10\n2,20\n3,30\n4,20\n5,10\n");
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "time,P,descent-rate");
    std::vector<double> rates;
    while (std::getline(lines, line)) {
        rates.push_back(std::strtod(line.substr(line.rfind(',') + 1).c_str(), nullptr));
    }
    ASSERT_EQ(rates.size(), 6u);
    EXPECT_NEAR(rates[0], 9.92, 0.005); // 10 dbar a second is 9.92 m near the surface
    EXPECT_NEAR(rates[3], 0, 1e-9);
    EXPECT_NEAR(rates[5], -9.92, 0.005);
    EXPECT_EQ(run.exitStatus, 0);
}

TEST(CalcRawCast, ACnvFilesIntervalTimesItsScans) {
    // Two scans at the surface, a loop (1.1 after 1.3), a flagged scan (2.4), the bottom, the upcast.
    const CalcRun run = runCalc({"table", "--downcast", "--loop-edit", "--bin", "1", "salinity", "n2",
                                 cnvDirectory + "/raw_cast_interval.cnv"});
    EXPECT_EQ(run.out, "prDM,t090C,c0S/m,flag,scans,salinity,n2\n"
                       "0.3,12,3.8,0.0000e+00,1,33.055233,\n"
                       "1.05,11.85,3.7985,0.0000e+00,2,33.173775,0.0015438624\n"
                       "1.9,11.7,3.797,0.0000e+00,1,33.293015,0.0013666088\n"
                       "3.15,11.45,3.7945,0.0000e+00,2,33.493484,0.001556487\n");
    EXPECT_EQ(run.err,
              "nerlo-calc: " + cnvDirectory +
                  "/raw_cast_interval.cnv: 1 scan is flagged bad (the bad flag in the flag column): its new "
                  "cells are empty and it is left out of the profile\n");
    EXPECT_EQ(run.exitStatus, 0);
}

TEST(CalcRawCast, RefusesWhatItCannotDo) {
    const struct {
        std::vector<std::string> arguments;
        std::string_view input;
        std::string err;
        int exitStatus;
    } refusals[] = {
        {{"table", "--loop-edit", "salinity", "-"},
         "P,T,S\n1,10,35\n",
         "nerlo-calc: stdin:1: the loop edit needs the scans' times: a time column (timeS or time, in "
         "seconds)\n",
         2},
        {{"table", "--bin", "0", "salinity", "-"},
         "P,T,S\n1,10,35\n",
         "nerlo-calc: --bin: \"0\" is out of range above 0 to 11000 dbar\nRun 'nerlo-calc --help' for the "
         "usage.\n",
         2},
    };
    for (const auto& refusal : refusals) {
        const CalcRun run = runCalc(refusal.arguments, refusal.input);
        EXPECT_EQ(run.err, refusal.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.exitStatus, refusal.exitStatus);
    }
    EXPECT_EQ(runCalc({"table", "--downcast", "--upcast", "salinity", "-"}, "P,T,S\n1,10,35\n").exitStatus,
              2);
}

} // namespace
} // namespace nerlo::testing
