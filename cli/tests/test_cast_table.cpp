// Tables of a CTD cast: Sea-Bird .cnv files as they come, conductivity columns and their units, the
// temperature scales and potential density.
#include "calc_runner.hpp"
#include "cast.hpp"
#include "property_dispatch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <tuple>

namespace nerlo::testing {
namespace {

constexpr PropertyId density = 10;
// Has to stay above badCastCases, whose initialisers read it: within one source file, such objects
// are initialised in the order of their definitions.
const std::string cnvDirectory = NERLO_CNV_DIR;

// Rounds to float before the value goes into a formula. The tests compare printed digits exactly,
// so a double carried further could change the last one.
float ipts68(float T90) {
    return static_cast<float>(ipts68FromIts90(T90));
}

// The result is narrowed to float before it is printed, because shortestText gives the shortest
// digits of a float.
std::string potentialDensityText(float S, float T, float P, float Pref) {
    std::int32_t method = 2;
    return shortestText(static_cast<float>(potentialDensity(S, T, P, Pref, method)));
}

TEST(CalcCast, WritesACnvCastAsCsvUnderItsCodesWithItsBadFlagsEmpty) {
    const CalcRun run = runCalc({"table", "density", "potential-density", "salinity", "conductivity",
                                 cnvDirectory + "/its90_with_bad_flags.cnv"});
    // The column t090C holds ITS-90 temperatures, so the expected states convert them first; the
    // salinity and pressure go in as the file gives them.
    const SeaState first{.S = 34.5678f, .T = ipts68(12.3456f), .P = 1};
    const SeaState second{.S = 34.5681f, .T = ipts68(12.3401f), .P = 2};
    // The file's own cells are repeated as written ("3.801100"), while the new cells have the
    // shortest digits ("3.8011"). A bad flag empties only the new cells that need the value:
    // without the temperature, row 3 still has its salinity and conductivity, and without the
    // salinity, row 4 still has its conductivity.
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
    // Each column with bad flags is reported once with its count, and the rows concerned are
    // summed up at the end: one flag in column 2 and one in column 4, on different rows, make 2 of
    // 4.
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
    // Status 1 stands for a table that was written although some of its values were bad; the cases
    // in this file that are refused altogether give 2.
    EXPECT_EQ(run.exitStatus, 1);
}

TEST(CalcCast, TakesThePrimarySensorAndKeepsEveryLine) {
    // t168C (the second sensor) comes first; the line with a value too many is kept, its new cells empty;
    // the conductivity unit comes from the code, and is converted as asked.
    const CalcRun run = runCalc({"table", "--conductivity-unit", "S/m", "density", "conductivity",
                                 cnvDirectory + "/ipts68_two_sensors.cnv"});
    // The temperature is 15 from t068C, not 15.01 from t168C, and it is used unconverted because
    // the column is on IPTS-68 already.
    const SeaState first{.S = 35, .T = 15, .P = 5};
    const SeaState last{.S = 35, .T = 14.79f, .P = 15};
    // The conductivity is asked for in S/m and the column is in mS/cm, so 42.914 becomes 4.2914.
    // The expected value multiplies by 1.0 / 10 in double and then narrows, since a plain division
    // might round differently. The line with the extra 7 keeps its text and gets two empty cells,
    // and the empty line stays empty.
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
    // Only part of the messages is looked for, because the text starts with the directory of the
    // test files.
    EXPECT_NE(run.err.find("ipts68_two_sensors.cnv:10: the line has 6 values, the header names 5 columns"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.exitStatus, 1);
}

// One command that must fail or complain, with the message and the status expected from it.
struct BadCastCase {
    std::vector<std::string> arguments;
    // Goes to the standard input; it is empty where the arguments name a .cnv file instead.
    const char* input;
    const char* message; // the one message, after "nerlo-calc: "
    // 2 where the header or the options make the table impossible, 1 where a single row holds a
    // bad value.
    int exitStatus;
};

// The same fault can differ in its status by where it stands: a latitude of 95 in a row costs only
// that row's new cell (1), but in the header of a .cnv file or in --latitude it stops the whole
// run (2). Each case has to bring its expected message out first, as only the first line of the
// messages is compared.
const BadCastCase badCastCases[] = {
    {{"table", "density", cnvDirectory + "/no_pressure.cnv"},
     "",
     "no_pressure.cnv:4: the .cnv file has no pressure column (prDM, prdM, prSM, prM, pr, prDE, prdE, prSE, "
     "prE, depFM or depFF) nor a depth column (depSM, depS or depSF)\n",
     2},
    {{"table", "conductivity", "-"},
     "P,T,C\n10,12,38\n",
     "stdin:1: column 3 (C): the conductivity's unit is not given: head the column C [mS/cm] or C [S/m], or "
     "give "
     "--conductivity-unit mS/cm or S/m\n",
     2},
    {{"table", "conductivity", "-"},
     "P,T,C [mho]\n10,12,38\n",
     "stdin:1: column 3 (C [mho]): the unit in brackets is no conductivity unit: write [mS/cm], [S/m] or "
     "[uS/cm]\n",
     2},
    {{"table", "salinity", "-"},
     "P,T\n10,12\n",
     "stdin:1: no salinity column: the header must name one S or salinity column (or a conductivity column: "
     "C, "
     "cond or conductivity)\n",
     2},
    {{"table", "depth", "-"},
     "P\n10\n",
     "stdin:1: the depth needs the latitude: give --latitude DEG or a lat column\n",
     2},
    {{"table", "density", "-"},
     "z,T,S\n10,12,35\n",
     "stdin:1: no pressure column: the pressure from the depth needs the latitude: give --latitude DEG or a "
     "lat column\n",
     2},
    {{"table", "depth", "-"},
     "P,lat\n10,45\n20,95\n30,-45\n",
     "stdin:3: column 2 (lat): \"95\" is out of range -90 to 90\u00B0\n",
     1},
    {{"table", "depth", cnvDirectory + "/latitude_out_of_range.cnv"},
     "",
     "latitude_out_of_range.cnv:2: the latitude \"95 00.00 N\" is outside -90 to 90 degrees: give the cast's "
     "own "
     "with --latitude DEG\n",
     2},
    {{"table", "--latitude", "95", "depth", "-"},
     "P\n10\n",
     "--latitude: \"95\" is out of range -90 to 90\u00B0\n",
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
        // Takes the first message with its line end. If there is none, find gives npos, npos + 1
        // wraps to 0, and the empty string fails the check below.
        const std::string firstLine = run.err.substr(0, run.err.find('\n') + 1);
        // Only the end is compared, because the message begins with the program's name and, for
        // files, a path that depends on the build.
        EXPECT_TRUE(firstLine.ends_with(bad.message)) << run.err;
        // With status 1 every input line must still have its output line: the four lines of the
        // latitude case, header included, give four, although the row with 95 is bad.
        if (bad.exitStatus == 1) {
            EXPECT_EQ(std::ranges::count(run.out, '\n'),
                      std::ranges::count(std::string_view(bad.input), '\n'));
        }
    }
}

// The cast's columns need a header as the plain table does, and get the same hint where it names none;
// a .cnv file in binary is refused.
TEST(CalcCast, SaysWhyTheHeaderNamesNoColumnAndRefusesABinaryCnvFile) {
    // Here the columns include n2, which belongs to a cast's profile, so the hint is checked on
    // the cast's way of reading a header.
    const CalcRun semicolons =
        runCalc({"table", "--latitude", "30", "density", "n2", "-"}, "P;T;S\n0;10;35\n");
    EXPECT_EQ(semicolons.exitStatus, 2);
    EXPECT_TRUE(semicolons.err.ends_with(
        "nerlo-calc: stdin:1: the file seems to be separated by ';': use --delimiter ';'\n"))
        << semicolons.err;

    const std::string binary = ::testing::TempDir() + "/binary.cnv";
    {
        // The inner block closes the file, and so flushes it, before nerlo-calc reads it.
        std::ofstream file(binary, std::ios::binary);
        // The length 3 is given because the bytes hold a NUL, at which a string built from the
        // bare literal would end.
        file << "# name 0 = prDM: Pressure [db]\n# file_type = binary\n*END*\n"
             << std::string("\x01\x00\xFF", 3);
    }
    const CalcRun run = runCalc({"table", "density", binary});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(run.err.ends_with("binary.cnv:2: the .cnv file holds its scans in binary (# file_type = "
                                  "binary): convert it to an ASCII .cnv file first\n"))
        << run.err;
    // The refusal comes before any output, so not even a header line is written.
    EXPECT_EQ(run.out, "");
}

// Files that are no text .cnv files get the cause once (compressed, CR line ends), instead of messages
// about the columns they seem to lack; a line over the 64 MiB limit in the header, or as the first scan
// of a header without *END*, is reported by its number and left out as a scan line that long is.
TEST(CalcCast, NamesWhatKeepsACnvFileFromBeingRead) {
    const std::string columns =
        "# name 0 = prDM: Pressure [db]\n# name 1 = t090C: Temperature [ITS-90, deg C]\n"
        "# name 2 = sal00: Salinity [PSU]\n";
    // One byte over the limit: 64 << 20 is 67108864, and the string has 67108865 characters.
    const std::string overLimit((std::size_t{64} << 20) + 1, 'x');
    struct UnreadableCase {
        // A std::string with its length, since the compressed case holds NUL bytes.
        std::string content;
        std::string message; // how the messages start after the file's name ({0} where they name it again)
        int exitStatus;
        // Line ends in the standard output: none for a refused file, 2 for the header and the one
        // scan.
        std::size_t outputLines;
    };
    const UnreadableCase cases[] = {
        {std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10) + "\n\x01\x02",
         ":1: the file is compressed (gzip), not a text .cnv file: uncompress it first\n", 2, 0},
        {"* Sea-Bird SBE 9 Data File:\r# name 0 = prDM: Pressure [db]\r*END*\r   10.0   5.0  35.0\r",
         ":1: the file has CR line ends, which are not read as line ends: convert them to LF or CRLF first "
         "(for "
         "example with tr '\\r' '\\n')\n",
         2, 0},
        {columns + "# name 10000 = sal11: Salinity, 2 [PSU]\n*END*\n   10.0   5.0  35.0\n",
         ":4: a column line numbered 10000 is left out: a .cnv file has at most 10000 columns, numbered from "
         "0: "
         "\"name 10000 = sal11: Salinity, 2 [PSU]\"\n",
         0, 2},
        {"* Sea-Bird SBE 9 Data File:\n* " + overLimit + "\n" + columns + "*END*\n   10.0   5.0  35.0\n",
         ":2: a line longer than 64 MiB (lines 2 to 2) is left out of the output\n", 1, 2},
        {columns + overLimit + "\n   10.0   5.0  35.0\n",
         ":4: a line longer than 64 MiB (lines 4 to 4) is left out of the output\nnerlo-calc: {0}:5: the "
         "header "
         "has no *END* line: the data are taken to start on this line, the first that is not a header line\n",
         1, 2},
    };
    // One path serves all the cases: opening the stream for writing empties what the case before
    // left there.
    const std::string path = ::testing::TempDir() + "/unreadable.cnv";
    for (const UnreadableCase& test : cases) {
        SCOPED_TRACE(test.message);
        {
            std::ofstream file(path, std::ios::binary);
            file << test.content;
        }
        const CalcRun run = runCalc({"table", "density", path});
        EXPECT_EQ(run.exitStatus, test.exitStatus);
        // The format string is known only at run time, hence fmt::runtime. Each message goes
        // through it, so a literal brace in a message would have to be doubled. Only the start is
        // compared, which leaves room for further messages.
        EXPECT_TRUE(
            run.err.starts_with("nerlo-calc: " + path + fmt::format(fmt::runtime(test.message), path)))
            << run.err;
        EXPECT_EQ(static_cast<std::size_t>(std::ranges::count(run.out, '\n')), test.outputLines) << run.out;
    }
    // Removed at the end, since the last case leaves more than 64 MiB behind.
    std::remove(path.c_str());
}

// A cast column whose values come back (0, 1, 0, 1, each for 30000 rows, over several blocks): the rows
// that come back make a new cast (its profile begun anew), and that is said once, with the value and
// both lines, for any number of jobs.
TEST(CalcCast, SaysOnceThatACastStartsAgain) {
    std::string input = "station,P,T,S\n";
    for (int i = 0; i < 120000; ++i) {
        // The station is 0 for rows 0 to 29999, 1 for the next 30000, then 0 and 1 again. The
        // pressure grows by 0.1 in each row of a cast: i = 25 gives 10 + 2 and the digit 5, so
        // 12.5. No level is therefore left out for its pressure.
        input += fmt::format("{},{}.{},10,35\n", (i / 30000) % 2, 10 + i % 30000 / 10, i % 10);
    }
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const CalcRun run =
            runCalc({"table", "--jobs", jobs, "n2", "--cast", "station", "--latitude", "10", "-"}, input);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.err, "nerlo-calc: stdin:60002: column 1 (station): the cast \"0\" starts again on this "
                           "line, after other casts (it ended on line 30001): a cast is made of consecutive "
                           "rows, so these make a new cast, its profile begun anew\n");
        const std::vector<std::string> lines = splitLines(run.out);
        // The header and 120000 rows. ASSERT stops the test here if lines are missing, because the
        // checks below index far into the vector.
        ASSERT_EQ(lines.size(), 120001u);
        // Index 60001 is row i = 60000, as index 0 is the header. Its empty last cell shows that
        // the level before it, from the other cast, was not used.
        EXPECT_EQ(lines[60001], "0,10.0,10,35,"); // the first level of the new cast, no N2 from above
        EXPECT_NE(lines[60002], "0,10.1,10,35,");
    }
}

// One conductivity cell, how its unit is given, and the text expected in the new column.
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
        // The header and the cell come back as they were given; only the added column shows the
        // conversion.
        EXPECT_EQ(run.out, std::string(conductivity.header) + ",T,conductivity\n" + value + ",10," +
                               conductivity.written + "\n");
        EXPECT_EQ(run.exitStatus, 0) << run.err;
    }
}

TEST(CalcCast, ConvertsItsNinetyTemperaturesForEveryCommand) {
    const CalcRun value =
        runCalc({"density", "-p", "10", "-t", "12", "-s", "35", "--raw", "--temperature-scale", "its90"});
    EXPECT_EQ(value.out, shortestText(density, {.S = 35, .T = ipts68(12), .P = 10}) + "\n");
    // Guards the check above: if the conversion did not change the printed digits, an ignored
    // option would go unnoticed.
    EXPECT_NE(value.out, shortestText(density, {.S = 35, .T = 12, .P = 10}) + "\n");
    // The scale is written in capitals here and in small letters above; both have to be
    // understood.
    const CalcRun table =
        runCalc({"table", "--temperature-scale", "ITS90", "density", "-"}, "P,T,S\n10,12,35\n");
    EXPECT_EQ(table.out,
              "P,T,S,density\n10,12,35," + shortestText(density, {.S = 35, .T = ipts68(12), .P = 10}) + "\n");
    // Naming ipts68 gives the result for the temperature as it stands, without a conversion.
    const CalcRun named =
        runCalc({"table", "--temperature-scale", "ipts68", "density", "-"}, "P,T,S\n10,12,35\n");
    EXPECT_EQ(named.out,
              "P,T,S,density\n10,12,35," + shortestText(density, {.S = 35, .T = 12, .P = 10}) + "\n");
    const CalcRun wrong =
        runCalc({"density", "-p", "10", "-t", "12", "-s", "35", "--temperature-scale", "t48"});
    EXPECT_EQ(wrong.exitStatus, 2);
}

// A temperature computed from ITS-90 temperatures is given back on ITS-90, as Python gives it: the value,
// a plain table and a cast table (whose columns go through the array routines) alike.
TEST(CalcCast, GivesTemperaturesBackOnItsNinety) {
    for (const PropertyId property :
         {property::potentialTemperature, property::freezingTemperature, property::maxDensityTemperature}) {
        // The short name serves both as the command's argument and as the heading of the new
        // column.
        const std::string name(propertyEntry(property).shortName);
        SCOPED_TRACE(name);
        MethodSettings methods;
        // The expected value takes the same way as the program: 12 degrees go to IPTS-68, the
        // property is computed there, and its result is converted back below.
        const float computed =
            computeProperty(property, SeaState{.S = 35, .T = ipts68(12), .P = 1000}, methods);
        // The line end is part of the expected text, so it fits the single value and the end of a
        // one-row table alike.
        const std::string its90 = shortestText(static_cast<float>(its90FromIpts68(computed))) + "\n";
        const CalcRun value =
            runCalc({name, "-p", "1000", "-t", "12", "-s", "35", "--raw", "--temperature-scale", "its90"});
        EXPECT_EQ(value.out, its90);
        const CalcRun table =
            runCalc({"table", "--temperature-scale", "its90", name, "-"}, "P,T,S\n1000,12,35\n");
        EXPECT_EQ(table.out, "P,T,S," + name + "\n1000,12,35," + its90);
        // The depth column is there to make this a cast table; its value is not checked in this
        // test.
        const CalcRun cast =
            runCalc({"table", "--temperature-scale", "its90", name, "depth", "--latitude", "30", "-"},
                    "P,T,S\n1000,12,35\n");
        // rfind finds the last comma of the output, the one before the depth value, and the cut
        // removes that value with its line end. The line end is then put back, and the one inside
        // its90 is dropped to match.
        EXPECT_EQ(cast.out.substr(0, cast.out.rfind(',')) + "\n",
                  "P,T,S," + name + ",depth\n1000,12,35," + its90.substr(0, its90.size() - 1) + "\n");
        const CalcRun ipts68Value = runCalc({name, "-p", "1000", "-t", "12", "-s", "35", "--raw"});
        // Without the option, 12 is taken as IPTS-68 and the result stays on that scale, so the
        // text must differ; otherwise the checks above would prove nothing.
        EXPECT_NE(ipts68Value.out, its90);
    }
}

TEST(CalcCast, GivesPotentialDensityAtTheReferencePressure) {
    for (const float reference : {0.0f, 1000.0f, 4000.0f}) {
        SCOPED_TRACE(reference);
        std::vector<std::string> arguments{"table", "potential-density", "pressure", "-"};
        // For 0 the option is left out, which checks that the surface is the default reference.
        if (reference != 0) {
            // Inserted right behind "table", ahead of the column names. The float 1000 is
            // formatted as "1000".
            arguments.insert(arguments.begin() + 1,
                             {std::string("--reference-pressure"), fmt::format("{}", reference)});
        }
        const CalcRun run = runCalc(arguments, "S,T,P\n34.9,2.5,3000\n");
        EXPECT_EQ(run.out, "S,T,P,potential-density,pressure\n34.9,2.5,3000," +
                               potentialDensityText(34.9f, 2.5f, 3000, reference) + ",3000\n");
        EXPECT_EQ(run.exitStatus, 0) << run.err;
    }
    // A reference of 12000 dbar is refused with status 2 even for a table that has no rows.
    EXPECT_EQ(
        runCalc({"table", "--reference-pressure", "12000", "potential-density", "-"}, "S,T,P\n").exitStatus,
        2);
}

// The absorption column: the library's value at the depth of the row's pressure and latitude, with the
// frequency, pH and formula of the options; without --frequency the table is refused before it is read.
TEST(CalcCast, GivesTheSoundAbsorptionAtTheFrequencyGiven) {
    // The options of one run with the pH and the formula number that the library must be given to
    // match them.
    struct Case {
        std::vector<std::string> options;
        float pH;
        std::int32_t method;
    };
    // The first case gives the frequency alone and so fixes the defaults, pH 8 and formula 1. The
    // formula names are written once with capitals and once without.
    const Case cases[] = {
        {{"--frequency", "100"}, 8.0f, 1},
        {{"--frequency", "12", "--ph", "7.8", "--absorption", "Ainslie-McColm"}, 7.8f, 3},
        {{"--frequency", "100", "--absorption", "fisher-simmons"}, 8.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.back());
        std::vector<std::string> arguments{"table", "absorption", "-"};
        arguments.insert(arguments.begin() + 1, c.options.begin(), c.options.end());
        const CalcRun run = runCalc(arguments, "S,T,P,lat\n35,10,0,45\n34.7,2,4000,60\n");
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        // Reads the value behind the first option, so "--frequency" has to stay first in each
        // case.
        const float frequency = std::stof(c.options[1]);
        // The latitude goes in because the absorption is wanted at the row's depth, which depends
        // on pressure and latitude.
        const auto text = [&](float S, float T, float P, float latitude) {
            return shortestText(
                static_cast<float>(soundAbsorption(S, T, P, latitude, frequency, c.pH, c.method)));
        };
        EXPECT_EQ(run.out, "S,T,P,lat,absorption\n35,10,0,45," + text(35, 10, 0, 45) + "\n34.7,2,4000,60," +
                               text(34.7f, 2, 4000, 60) + "\n");
    }
    // The frequency has no default, unlike the pH and the formula.
    const CalcRun noFrequency = runCalc({"table", "absorption", "-"}, "S,T,P,lat\n35,10,0,45\n");
    EXPECT_EQ(noFrequency.exitStatus, 2);
    EXPECT_EQ(noFrequency.err, "nerlo-calc: the absorption column needs its frequency: give --frequency KHZ\n"
                               "Run 'nerlo-calc --help' for the usage.\n");
    // A frequency out of range, a pH out of range and an unknown formula name: each has to end
    // with status 2, although the table itself is in order.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--frequency", "2000"},
                                                {"--frequency", "100", "--ph", "10"},
                                                {"--frequency", "100", "--absorption", "thorp"}}) {
        std::vector<std::string> arguments{"table", "absorption", "-"};
        arguments.insert(arguments.begin() + 1, bad.begin(), bad.end());
        EXPECT_EQ(runCalc(arguments, "S,T,P,lat\n35,10,0,45\n").exitStatus, 2) << bad.back();
    }
}

} // namespace
} // namespace nerlo::testing

namespace nerlo::testing {
namespace {

// The last argument turns the column's unit into mS/cm: 1 for mS/cm itself and 10 for S/m.
std::string salinityText(float C, float T, float P, double milliSiemensPerUnit) {
    return shortestText(static_cast<float>(salinityFromConductivity(C, T, P, milliSiemensPerUnit)));
}

std::string depthText(float P, float latitude) {
    return shortestText(static_cast<float>(depthFromPressure(P, latitude)));
}

TEST(CalcCast, FindsTheSalinityFromTheConductivityAndWritesIt) {
    // The table has no salinity: PSS-78 gives it, and its column comes first.
    const CalcRun run = runCalc({"table", "density", "-"}, "P,T,C [S/m]\n0,15,4.2914\n1000,10,3.9\n");
    std::string expected = "P,T,C [S/m],salinity,density\n";
    // The tuples are in the order C, T, P of the library call, whereas the table's columns are P,
    // T, C.
    for (const auto& [C, T, P] : {std::tuple{4.2914f, 15.0f, 0.0f}, std::tuple{3.9f, 10.0f, 1000.0f}}) {
        // The salinity is rounded to float before the density is computed from it, so the density
        // has to agree with the salinity cell beside it.
        const float S = static_cast<float>(salinityFromConductivity(C, T, P, 10));
        // The input cells are rebuilt from the floats; this works because their shortest digits
        // are the very text of the input, such as 4.2914.
        expected += fmt::format("{},{},{},", P, T, C) + shortestText(S) + "," +
                    shortestText(density, {.S = S, .T = T, .P = P}) + "\n";
    }
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // ITS-90 temperatures go to IPTS-68 before PSS-78 takes them; and back to a conductivity.
    const CalcRun its90 = runCalc({"table", "--temperature-scale", "its90", "salinity", "conductivity", "-"},
                                  "P,T,cond [mS/cm]\n500,12.5,40.1\n");
    EXPECT_EQ(its90.out, "P,T,cond [mS/cm],salinity,conductivity\n500,12.5,40.1," +
                             salinityText(40.1f, ipts68(12.5f), 500, 1) + ",40.1\n");
    const CalcRun fromSalinity =
        runCalc({"table", "--conductivity-unit", "S/m", "conductivity", "-"}, "P,T,S\n0,15,35\n");
    EXPECT_EQ(fromSalinity.out,
              "P,T,S,conductivity\n0,15,35," +
                  shortestText(static_cast<float>(conductivityFromSalinity(35, 15, 0, 10))) + "\n");
}

TEST(CalcCast, FindsThePressureFromTheDepthAndTheDepthFromThePressure) {
    // UNESCO 1983's check value: 9712.653 m at 10000 dbar and 30 degrees.
    EXPECT_EQ(runCalc({"table", "--latitude", "30", "depth", "-"}, "P\n10000\n").out,
              "P,depth\n10000,9712.653\n");
    // A southern latitude is negative. The table has only a depth z, so this pressure appears in
    // its own column and also goes into the density.
    const float P = static_cast<float>(pressureFromDepth(2500, -12.5f));
    EXPECT_EQ(runCalc({"table", "pressure", "density", "-"}, "z,T,S,lat\n2500,2,34.7,-12.5\n").out,
              "z,T,S,lat,pressure,density\n2500,2,34.7,-12.5," + shortestText(P) + "," +
                  shortestText(density, {.S = 34.7f, .T = 2, .P = P}) + "\n");
    // The .cnv's latitude ("** Latitude: 12 30.00 S") and its CRLF line ends.
    const CalcRun cnv = runCalc({"table", "depth", "pressure", cnvDirectory + "/depth_latitude_crlf.cnv"});
    // 12 degrees 30 minutes south is -(12 + 30 / 60) = -12.5.
    const std::string P10 = shortestText(static_cast<float>(pressureFromDepth(10, -12.5f)));
    const std::string P20 = shortestText(static_cast<float>(pressureFromDepth(20, -12.5f)));
    // The depth cell is computed from the pressure rather than copied from depSM, so the expected
    // value goes from depth to pressure and back. stof returns exactly the float that the shortest
    // text stands for. The output keeps the CRLF line ends of the file.
    EXPECT_EQ(cnv.out, "depSM,t068C,sal00,depth,pressure\r\n10.000,20.0000,35.0000," +
                           depthText(std::stof(P10), -12.5f) + "," + P10 + "\r\n20.000,19.5000,35.0100," +
                           depthText(std::stof(P20), -12.5f) + "," + P20 + "\r\n");
    // The command line's latitude over the file's.
    const CalcRun given =
        runCalc({"table", "--latitude", "60", "pressure", cnvDirectory + "/depth_latitude_crlf.cnv"});
    // The first depth of the file, 10 m, converted at 60 degrees instead of the file's -12.5.
    EXPECT_NE(given.out.find("," + shortestText(static_cast<float>(pressureFromDepth(10, 60))) + "\r\n"),
              std::string::npos);
}

TEST(CalcCast, ComputesTheSameWithAnyNumberOfJobs) {
    std::string table = "station,P,T,C [mS/cm],lat\n";
    for (int row = 0; row < 40000; ++row) {
        const int station = row / 700;
        // Each station has 700 rows, so 40000 rows give stations 0 to 57, the last one shorter.
        // Where row % 97 is 5 the pressure drops by 3: row 5 has 10 - 3 = 7, after 8 in row 4.
        table += fmt::format("st{},{},{},{},{}\n", station, (row % 700) * 2 + (row % 97 == 5 ? -3 : 0),
                             20 - (row % 700) * 0.02, 45 - (row % 700) * 0.01, 40 + station * 0.1);
        // Forty times, a line whose pressure is no number and then an empty line, so that messages
        // and kept lines have to come out in order as well.
        if (row % 1000 == 3) {
            table += "st,x,1,2,3\n\n";
        }
    }
    const CalcRun one =
        runCalc({"table", "--jobs", "1", "salinity", "depth", "potential-density", "-"}, table);
    // Shows that the bad lines were met; the comparisons below then cover the messages too, not
    // just the values.
    EXPECT_EQ(one.exitStatus, 1);
    for (const char* jobs : {"2", "5"}) {
        const CalcRun several =
            runCalc({"table", "--jobs", jobs, "salinity", "depth", "potential-density", "-"}, table);
        EXPECT_EQ(several.out, one.out);
        EXPECT_EQ(several.err, one.err);
        EXPECT_EQ(several.exitStatus, one.exitStatus);
    }
}

} // namespace
} // namespace nerlo::testing

namespace nerlo::testing {
namespace {

// The profile of a cast's levels, as the library gives it.
struct Profile {
    // n2 belongs to the gaps between neighbouring levels and has one element fewer than there are
    // levels; the other two have one for each level.
    std::vector<float> n2, geopotential, meanSoundSpeed;
};

// Needs at least one level, since levels.size() - 1 would wrap around for an empty cast. Without a
// reference the library's own choice is used.
Profile profileOf(const std::vector<SeaState>& levels, float latitude, std::optional<float> reference = {}) {
    std::vector<float> S, T, P;
    for (const SeaState& level : levels) {
        S.push_back(level.S);
        T.push_back(level.T);
        P.push_back(level.P);
    }
    const arrays::Columns cast{S, T, P};
    const std::vector<float> latitudes(levels.size(), latitude);
    Profile profile;
    profile.n2.resize(levels.size() - 1);
    // Has to be handed over as a second result of the N2 routine, but the tests do not use it.
    std::vector<float> mid(levels.size() - 1);
    profile.geopotential.resize(levels.size());
    profile.meanSoundSpeed.resize(levels.size());
    // The local variable cast does not hide the namespace: before "::" the language looks only for
    // namespaces and types.
    cast::bruntVaisalaFrequencySquared(cast, latitudes, MethodSettings{}, profile.n2, mid);
    cast::geopotentialAnomaly(cast, reference, profile.geopotential);
    cast::meanSoundSpeed(cast, latitudes, MethodSettings{}, profile.meanSoundSpeed);
    return profile;
}

TEST(CalcCast, GivesEachCastsProfileLevelByLevel) {
    // Two casts; in the first, a level whose pressure does not increase is left out of its profile.
    const std::string input = "station,P,T,S\nA,0,20,35\nA,10,19,35.1\nA,10,18.5,35.1\nA,30,18,35.2\n"
                              "B,5,25,34\nB,50,20,35\n";
    for (const std::optional<float> reference : {std::optional<float>{}, std::optional<float>{10.0f}}) {
        std::vector<std::string> arguments{"table",
                                           "--latitude",
                                           "45",
                                           "--cast",
                                           "station",
                                           "n2",
                                           "geopotential-anomaly",
                                           "mean-sound-speed",
                                           "-"};
        if (reference) {
            arguments.insert(arguments.begin() + 1, {std::string("--reference-pressure"), "10"});
        }
        const CalcRun run = runCalc(arguments, input);
        // The states are written S, T, P, the reverse of the table's P, T, S. The second row at 10
        // dbar is missing from cast A on purpose, so its last N2 spans 10 to 30 dbar.
        const Profile a = profileOf({{35, 20, 0}, {35.1f, 19, 10}, {35.2f, 18, 30}}, 45, reference);
        const Profile b = profileOf({{34, 25, 5}, {35, 20, 50}}, 45, reference);
        // The first level has no level above it, so its N2 cell is empty; level k shows the value
        // of the gap above it, n2[k - 1].
        const auto cells = [](const Profile& profile, std::size_t k) {
            return (k == 0 ? std::string() : shortestText(profile.n2[k - 1])) + "," +
                   shortestText(profile.geopotential[k]) + "," + shortestText(profile.meanSoundSpeed[k]);
        };
        // The level that was left out keeps its line and its input cells, with three empty cells
        // for the three profile columns.
        EXPECT_EQ(run.out, "station,P,T,S,n2,geopotential-anomaly,mean-sound-speed\nA,0,20,35," +
                               cells(a, 0) + "\nA,10,19,35.1," + cells(a, 1) +
                               "\nA,10,18.5,35.1,,,\nA,30,18,35.2," + cells(a, 2) + "\nB,5,25,34," +
                               cells(b, 0) + "\nB,50,20,35," + cells(b, 1) + "\n");
        EXPECT_EQ(run.err,
                  "nerlo-calc: stdin:4: the pressure 10 dbar does not increase down the cast (the level "
                  "above it: 10 dbar, line 3): its profile cells are left empty\n"
                  "nerlo-calc: stdin: rows with bad values: 1 of 6; their new cells are empty\n");
        EXPECT_EQ(run.exitStatus, 1);
    }
    // Without --cast the table is one cast.
    const CalcRun one = runCalc({"table", "--latitude", "45", "n2", "-"}, "P,T,S\n0,20,35\n10,19,35.1\n");
    EXPECT_EQ(one.out, "P,T,S,n2\n0,20,35,\n10,19,35.1," +
                           shortestText(profileOf({{35, 20, 0}, {35.1f, 19, 10}}, 45).n2[0]) + "\n");
    EXPECT_EQ(one.exitStatus, 0) << one.err;
    // A --cast column that the header does not name ends the run with status 2 instead of treating
    // the table as one cast.
    const CalcRun noColumn =
        runCalc({"table", "--cast", "station", "--latitude", "45", "n2", "-"}, "P,T,S\n0,20,35\n");
    EXPECT_EQ(noColumn.err, "nerlo-calc: stdin:1: no column \"station\" to tell the casts apart (--cast)\n");
    EXPECT_EQ(noColumn.exitStatus, 2);
}

TEST(CalcCast, GivesTheSameProfilesWithAnyNumberOfJobs) {
    // Casts of every length, from one row to longer than a block, some with bad rows and levels out of order.
    std::string table = "station,P,T,C [mS/cm],lat\n";
    int station = 0, level = 0;
    for (int row = 0; row < 60000; ++row) {
        // The three conditions start casts at uneven distances, so that their borders fall at
        // changing places: row 0 starts the first, row 11 the second, after 11 rows, and row 999
        // the third.
        if (row % 7919 == 0 || row % 1237 == 11 || (row % 3 == 0 && row % 1000 == 999)) {
            ++station;
            level = 0;
        }
        // The values depend on level, which starts at 0 in each cast, so the pressure rises by 2 a
        // row from the surface. In row 5 it is 10 - 3 = 7, less than the 8 above it, which makes a
        // level out of order.
        table += fmt::format("st{},{},{},{},{}\n", station, level * 2 + (row % 97 == 5 ? -3 : 0),
                             20 - level * 0.002, 45 - level * 0.001, 40 + station * 0.1);
        ++level;
        if (row % 1000 == 3) {
            table += "st,x,1,2,3\n\n";
        }
    }
    // The table has no salinity column, so the profile columns depend on the salinity found from
    // the conductivity; the latitude comes from each row.
    const std::vector<std::string> columns{"salinity", "depth", "n2", "geopotential-anomaly",
                                           "mean-sound-speed"};
    // The runs differ in nothing but the number of jobs.
    const auto run = [&](const char* jobs) {
        std::vector<std::string> arguments{"table", "--jobs", jobs, "--cast", "station"};
        arguments.insert(arguments.end(), columns.begin(), columns.end());
        arguments.push_back("-");
        return runCalc(arguments, table);
    };
    const CalcRun one = run("1");
    EXPECT_EQ(one.exitStatus, 1);
    for (const char* jobs : {"2", "7"}) {
        // The run with one job is the reference: values, the order of the messages and the status
        // must not depend on how the rows are shared among the threads.
        const CalcRun several = run(jobs);
        EXPECT_EQ(several.out, one.out);
        EXPECT_EQ(several.err, one.err);
        EXPECT_EQ(several.exitStatus, one.exitStatus);
    }
}

} // namespace
} // namespace nerlo::testing
