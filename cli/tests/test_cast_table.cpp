// Tables of a CTD cast: Sea-Bird .cnv files as they come, conductivity columns and their units, the
// temperature scales and potential density.
#include "calc_runner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fmt/format.h>

namespace nerlo::testing {
namespace {

constexpr PropertyId density = 10;
const std::string cnvDirectory = NERLO_CNV_DIR;

float ipts68(float T90) {
    return static_cast<float>(ipts68FromIts90(T90));
}

std::string potentialDensityText(float S, float T, float P, float Pref) {
    std::int32_t method = 2;
    return shortestText(static_cast<float>(potentialDensity(S, T, P, Pref, method)));
}

TEST(CalcCast, WritesACnvCastAsCsvUnderItsCodesWithItsBadFlagsEmpty) {
    const CalcRun run = runCalc({"table", "density", "potential-density", "salinity", "conductivity",
                                 cnvDirectory + "/its90_with_bad_flags.cnv"});
    const SeaState first{.S = 34.5678f, .T = ipts68(12.3456f), .P = 1};
    const SeaState second{.S = 34.5681f, .T = ipts68(12.3401f), .P = 2};
    EXPECT_EQ(run.out, "prDM,t090C,c0S/m,sal00,flag,density,potential-density,salinity,conductivity\n"
                       "1.000,12.3456,3.801234,34.5678,0.000e+00," +
                           shortestText(density, first) + "," +
                           potentialDensityText(first.S, first.T, first.P, 0) +
                           ",34.5678,3.801234\n"
                           "2.000,12.3401,3.801100,34.5681,0.000e+00," +
                           shortestText(density, second) + "," +
                           potentialDensityText(second.S, second.T, second.P, 0) +
                           ",34.5681,3.8011\n"
                           "3.000,,3.800900,34.5690,0.000e+00,,,34.569,3.8009\n"
                           "4.000,12.3300,3.800800,,0.000e+00,,,,3.8008\n");
    EXPECT_EQ(
        run.err,
        "nerlo-calc: " + cnvDirectory +
            "/its90_with_bad_flags.cnv: column 2 (t090C): 1 value is the bad flag -9.990e-29, left empty "
            "(the "
            "new cells that need it too)\n"
            "nerlo-calc: " +
            cnvDirectory +
            "/its90_with_bad_flags.cnv: column 4 (sal00): 1 value is the bad flag -9.990e-29, left empty "
            "(the new cells that need it too)\n"
            "nerlo-calc: " +
            cnvDirectory +
            "/its90_with_bad_flags.cnv: rows with bad values: 2 of 4; their new cells are empty\n");
    EXPECT_EQ(run.exitStatus, 1);
}

TEST(CalcCast, TakesThePrimarySensorAndKeepsEveryLine) {
    // t168C (the second sensor) comes first; the line with a value too many is kept, its new cells empty;
    // the conductivity unit comes from the code, and is converted as asked.
    const CalcRun run = runCalc({"table", "--conductivity-unit", "S/m", "density", "conductivity",
                                 cnvDirectory + "/ipts68_two_sensors.cnv"});
    const SeaState first{.S = 35, .T = 15, .P = 5};
    const SeaState last{.S = 35, .T = 14.79f, .P = 15};
    EXPECT_EQ(run.out, "prSM,t168C,t068C,c0mS/cm,sal00,density,conductivity\n"
                       "5.000,15.0100,15.0000,42.9140,35.0000," +
                           shortestText(density, first) + "," +
                           shortestText(static_cast<float>(42.914f * (1.0 / 10))) +
                           "\n"
                           "10.000,14.9000,14.8900,42.8000,35.0000,7,,\n"
                           "\n"
                           "15.000,14.8000,14.7900,42.7000,35.0000," +
                           shortestText(density, last) + "," +
                           shortestText(static_cast<float>(42.7f * (1.0 / 10))) + "\n");
    EXPECT_NE(run.err.find("ipts68_two_sensors.cnv:10: the line has 6 values, the header names 5 columns"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.exitStatus, 1);
}

struct BadCastCase {
    std::vector<std::string> arguments;
    const char* input;
    const char* message; // the one message, after "nerlo-calc: "
    int exitStatus;
};

const BadCastCase badCastCases[] = {
    {{"table", "density", cnvDirectory + "/no_pressure.cnv"},
     "",
     "no_pressure.cnv:9: the .cnv file has no pressure column (prDM, prdM or prSM)\n",
     2},
    {{"table", "conductivity", "-"},
     "P,T,C\n10,12,38\n",
     "stdin:1: column 3 (C): the conductivity's unit is not given: head the column C [mS/cm] or C [S/m], or "
     "give "
     "--conductivity-unit mS/cm or S/m\n",
     2},
    {{"table", "conductivity", "-"},
     "P,T,C [mho]\n10,12,38\n",
     "stdin:1: column 3 (C [mho]): the unit in brackets is no conductivity unit: write [mS/cm] or [S/m]\n",
     2},
    {{"table", "conductivity", "-"},
     "P,T,S\n10,12,35\n",
     "stdin:1: no conductivity column: the header must name one C, cond or conductivity column\n",
     2},
    {{"table", "conductivity", "-"},
     "cond [S/m]\n3.5\n12\n",
     "stdin:3: column 1 (cond [S/m]): \"12\" is out of range 0 to 10 S/m\n",
     1},
    {{"table", "--temperature-scale", "its90", "density", "-"},
     "P,T,S\n10,12,35\n10,x,35\n",
     "stdin:3: column 2 (T): \"x\" is not a number\n",
     1},
};

TEST(CalcCast, SaysWhatIsWrongOnceAndKeepsTheOtherRows) {
    for (const BadCastCase& bad : badCastCases) {
        SCOPED_TRACE(bad.input);
        const CalcRun run = runCalc(bad.arguments, bad.input);
        EXPECT_EQ(run.exitStatus, bad.exitStatus);
        const std::string firstLine = run.err.substr(0, run.err.find('\n') + 1);
        EXPECT_TRUE(firstLine.ends_with(bad.message)) << run.err;
        if (bad.exitStatus == 1) {
            EXPECT_EQ(std::ranges::count(run.out, '\n'),
                      std::ranges::count(std::string_view(bad.input), '\n'));
        }
    }
}

struct ConductivityCase {
    std::vector<std::string> options;
    const char* header;
    const char* cell;
    const char* written;
};

const ConductivityCase conductivityCases[] = {
    {{}, "C [mS/cm]", "38.5", "38.5"},
    {{}, "cond[S/m]", "3.85", "3.85"},
    {{}, "Conductivity [ms/cm]", "38.5", "38.5"},
    {{"--conductivity-unit", "mS/cm"}, "C", "38.5", "38.5"},
    {{"--conductivity-unit", "S/m"}, "C [mS/cm]", "38.5", "3.85"},
    {{"--conductivity-unit", "ms/CM"}, "C [S/m]", "3.85", "38.5"},
    {{"--conductivity-unit", "mS/cm"}, "conductivity [uS/cm]", "38500", "38.5"},
};

TEST(CalcCast, ReadsTheConductivityInTheUnitOfItsHeaderOrOption) {
    for (const ConductivityCase& conductivity : conductivityCases) {
        SCOPED_TRACE(conductivity.header);
        std::vector<std::string> arguments{"table"};
        arguments.insert(arguments.end(), conductivity.options.begin(), conductivity.options.end());
        arguments.push_back("conductivity");
        const std::string value = conductivity.cell;
        const CalcRun run = runCalc(arguments, std::string(conductivity.header) + ",T\n" + value + ",10\n");
        EXPECT_EQ(run.out, std::string(conductivity.header) + ",T,conductivity\n" + value + ",10," +
                               conductivity.written + "\n");
        EXPECT_EQ(run.exitStatus, 0) << run.err;
    }
}

TEST(CalcCast, ConvertsItsNinetyTemperaturesForEveryCommand) {
    const CalcRun value =
        runCalc({"density", "-p", "10", "-t", "12", "-s", "35", "--raw", "--temperature-scale", "its90"});
    EXPECT_EQ(value.out, shortestText(density, {.S = 35, .T = ipts68(12), .P = 10}) + "\n");
    EXPECT_NE(value.out, shortestText(density, {.S = 35, .T = 12, .P = 10}) + "\n");
    const CalcRun table =
        runCalc({"table", "--temperature-scale", "ITS90", "density", "-"}, "P,T,S\n10,12,35\n");
    EXPECT_EQ(table.out,
              "P,T,S,density\n10,12,35," + shortestText(density, {.S = 35, .T = ipts68(12), .P = 10}) + "\n");
    const CalcRun named =
        runCalc({"table", "--temperature-scale", "ipts68", "density", "-"}, "P,T,S\n10,12,35\n");
    EXPECT_EQ(named.out,
              "P,T,S,density\n10,12,35," + shortestText(density, {.S = 35, .T = 12, .P = 10}) + "\n");
    const CalcRun wrong =
        runCalc({"density", "-p", "10", "-t", "12", "-s", "35", "--temperature-scale", "t48"});
    EXPECT_EQ(wrong.exitStatus, 2);
}

TEST(CalcCast, GivesPotentialDensityAtTheReferencePressure) {
    for (const float reference : {0.0f, 1000.0f, 4000.0f}) {
        SCOPED_TRACE(reference);
        std::vector<std::string> arguments{"table", "potential-density", "pressure", "-"};
        if (reference != 0) {
            arguments.insert(arguments.begin() + 1,
                             {std::string("--reference-pressure"), fmt::format("{}", reference)});
        }
        const CalcRun run = runCalc(arguments, "S,T,P\n34.9,2.5,3000\n");
        EXPECT_EQ(run.out, "S,T,P,potential-density,pressure\n34.9,2.5,3000," +
                               potentialDensityText(34.9f, 2.5f, 3000, reference) + ",3000\n");
        EXPECT_EQ(run.exitStatus, 0) << run.err;
    }
    EXPECT_EQ(
        runCalc({"table", "--reference-pressure", "12000", "potential-density", "-"}, "S,T,P\n").exitStatus,
        2);
}

} // namespace
} // namespace nerlo::testing
