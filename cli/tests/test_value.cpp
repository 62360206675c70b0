// One value from the command line: every property against the library, the methods, the dialog's
// number syntax, and the failures a user can cause.
#include "calc_runner.hpp"
#include "nerlo_version.h"

#include <gtest/gtest.h>

#include <optional>

namespace nerlo::testing {
namespace {

// Runs nerlo-calc for one value at a time and checks its exit status, its output and its stderr.
// Good results are not written down as numbers: resultText and shortestText work them out in the
// test from a SeaState, which must hold the same inputs as the argument texts beside it. Tables of
// cases drive most of the tests: the properties go through a parameterized suite, while methods,
// number forms and failures are looped over inside one test each. Exit status 0 stands for a
// result, 1 for a bad input value, 2 for bad usage and 3 for output that could not be written.
struct PropertyCase {
    // Serves twice: it picks the property in resultText and shortestText, and as decimal text it
    // is the other way to name the property on the command line, so "10" must give what "density"
    // gives.
    PropertyId id;
    const char* name;
    // False leaves the option off the command line altogether, so the run also shows that the
    // property does not ask for that input: surface-tension is run with -t and -s, and
    // freezing-temperature with -p and -s.
    bool pressure, temperature; // every property takes the salinity
};

// The short names are the command line's own interface, so they are spelled out here.
constexpr PropertyCase propertyCases[] = {
    {0, "adiabatic-lapse-rate", true, true},
    {1, "adiabatic-compressibility", true, true},
    {2, "specific-volume-anomaly", true, true},
    {3, "isothermal-compressibility", true, true},
    {4, "thermohaline-derivative", true, true},
    {5, "bulk-modulus", true, true},
    {6, "dynamic-viscosity", true, true},
    {7, "osmotic-pressure", true, true},
    {8, "sea-salt-density", true, true},
    {9, "pure-water-density", true, true},
    {10, "density", true, true},
    {11, "surface-tension", false, true},
    {12, "potential-temperature", true, true},
    {13, "sound-speed", true, true},
    {14, "haline-contraction", true, true},
    {15, "freezing-temperature", true, false},
    {16, "max-density-temperature", true, false},
    {17, "thermal-expansion", true, true},
    {18, "heat-capacity-p", true, true},
    {19, "heat-capacity-v", true, true},
    {20, "specific-enthalpy", false, true},
    {21, "specific-entropy", false, true},
    {22, "sea-salt-specific-volume", true, true},
    {23, "pure-water-specific-volume", true, true},
    {24, "specific-volume", true, true},
    {25, "conventional-specific-volume", true, true},
};

// Distinct values, so that an input passed in the wrong place shows.
constexpr SeaState deepWater{.S = 34.7f, .T = 2.5f, .P = 3000.0f};

// Builds the options from the flags of the property and drops the text of an input it does not
// take, so callers can pass all three texts for any case. The texts are copied into strings, so
// the result does not depend on the pointers afterwards.
std::vector<std::string> inputArguments(const PropertyCase& property, const char* p, const char* t,
                                        const char* s) {
    std::vector<std::string> arguments;
    if (property.pressure) {
        arguments.insert(arguments.end(), {"-p", p});
    }
    if (property.temperature) {
        arguments.insert(arguments.end(), {"-t", t});
    }
    arguments.insert(arguments.end(), {"-s", s});
    return arguments;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PropertyCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const PropertyCase& property, std::ostream* out) {
    *out << property.name;
}

// Empty because the base class supplies GetParam. Each property becomes a test of its own, so one
// that fails is reported by itself and can be run alone with a filter.
class CalcEachProperty : public ::testing::TestWithParam<PropertyCase> {};

// Four runs for each property: by name and by id, each with the dialog's text and then with --raw.
TEST_P(CalcEachProperty, ShowsTheDialogsTextAndTheRawValueOfTheLibrary) {
    const PropertyCase& property = GetParam();
    // These texts must spell the fields of deepWater (P 3000, T 2.5, S 34.7). Changing one side
    // alone makes the expected values wrong for the properties that depend on that input.
    const auto inputs = inputArguments(property, "3000", "2.5", "34.7");
    for (const std::string& nameOrId : {std::string(property.name), std::to_string(property.id)}) {
        std::vector<std::string> arguments{nameOrId};
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        const CalcRun shown = runCalc(arguments);
        EXPECT_EQ(shown.exitStatus, 0) << shown.err;
        EXPECT_EQ(shown.out, resultText(property.id, deepWater) + "\n") << nameOrId;
        EXPECT_EQ(shown.err, "");

        // Added to the same argument list, so the two runs differ in this option alone and a
        // difference between their outputs comes from it.
        arguments.push_back("--raw");
        const CalcRun raw = runCalc(arguments);
        EXPECT_EQ(raw.exitStatus, 0) << raw.err;
        EXPECT_EQ(raw.out, shortestText(property.id, deepWater) + "\n") << nameOrId;
    }
}

// The id names the test because GoogleTest takes only letters, digits and underscores in a
// parameter's name, and the short names contain hyphens. Density runs as id10. Ids must stay
// unique in the table, since two tests with one name are refused.
INSTANTIATE_TEST_SUITE_P(Catalogue, CalcEachProperty, ::testing::ValuesIn(propertyCases),
                         [](const auto& instance) { return "id" + std::to_string(instance.param.id); });

// The unused input is bad in two ways: text that is no number at all for the pressure, and a
// number beyond the limit of 40 for the temperature. Either would be refused for density, so
// success here shows that an input is checked only when the property takes it.
TEST(CalcValue, InputsThePropertyDoesNotTakeAreIgnoredEvenWhenBad) {
    // One state serves both checks. Its P for the surface tension and its T for the freezing
    // temperature do not match what is passed, which is harmless as long as the library leaves
    // those fields out of the result.
    const SeaState state{.S = 35, .T = 10, .P = 0};
    const CalcRun tension = runCalc({"surface-tension", "-p", "not a pressure", "-t", "10", "-s", "35"});
    EXPECT_EQ(tension.exitStatus, 0) << tension.err;
    EXPECT_EQ(tension.out, resultText(11, state) + "\n");
    const CalcRun freezing = runCalc({"freezing-temperature", "-p", "0", "-t", "99", "-s", "35"});
    EXPECT_EQ(freezing.exitStatus, 0) << freezing.err;
    EXPECT_EQ(freezing.out, resultText(15, state) + "\n");
}

// Ties a word given on the command line to the setting that must reach the library. The property
// has to be one whose value depends on that setting, or the test could not tell whether the option
// was obeyed.
struct MethodCase {
    const char* property;
    PropertyId id;
    const char* option;
    // Written as a user may type it: rows such as "EOS80" and "Chen-Millero-Li" show that upper
    // and lower case are taken alike.
    const char* choice;
    // Names just the setting under test; the other fields keep their defaults, as they do in a run
    // with one method option.
    MethodSettings methods;
};

// Setting 2 is eos80, the default, for all three options. The potential-temperature row is there
// because that property depends on the lapse rate formula as well.
const MethodCase methodCases[] = {
    {"adiabatic-lapse-rate", 0, "--lapse-rate", "bryden", {.lapseRateMethod = 1}},
    {"adiabatic-lapse-rate", 0, "--lapse-rate", "EOS80", {.lapseRateMethod = 2}},
    {"potential-temperature", 12, "--lapse-rate", "bryden", {.lapseRateMethod = 1}},
    {"sound-speed", 13, "--sound-speed", "wilson", {.soundSpeedMethod = 1}},
    {"sound-speed", 13, "--sound-speed", "eos80", {.soundSpeedMethod = 2}},
    {"sound-speed", 13, "--sound-speed", "chen-millero", {.soundSpeedMethod = 3}},
    {"sound-speed", 13, "--sound-speed", "Chen-Millero-Li", {.soundSpeedMethod = 4}},
    {"max-density-temperature", 16, "--max-density", "caldwell", {.maxDensityMethod = 1}},
    {"max-density-temperature", 16, "--max-density", "eos80", {.maxDensityMethod = 2}},
};

// First checks the case itself against the library, then the program. For wilson the value must
// differ from the default's, so a run that dropped the option would fail; for eos80 the two must
// be equal.
TEST(CalcValue, MethodOptionsChooseTheLibrarysFormula) {
    for (const MethodCase& method : methodCases) {
        SCOPED_TRACE(std::string(method.property) + " " + method.option + " " + method.choice);
        // Compares the text, not the pointers, and does so exactly. A new row that spells the
        // default in another way, such as "Eos80", has to be added here or it would be expected to
        // differ from the default.
        const bool defaultMethod =
            std::string_view(method.choice) == "eos80" || std::string_view(method.choice) == "EOS80";
        // A case whose method gives the default's value would not show that the option arrives.
        EXPECT_EQ(shortestText(method.id, deepWater, method.methods) == shortestText(method.id, deepWater),
                  defaultMethod);
        // All three inputs are passed for each property, including the temperature that
        // max-density-temperature does not take, since inputs a property has no use for are
        // ignored.
        const CalcRun run =
            runCalc({method.property, "-p", "3000", "-t", "2.5", "-s", "34.7", method.option, method.choice});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, resultText(method.id, deepWater, method.methods) + "\n");
    }
}

// Three texts as typed and the state they must be read as. For example "1.1D4" and "1.1q+4" both
// mean 1.1 times ten to the fourth, so P is 11000.
struct SyntaxCase {
    const char* pressure;
    const char* temperature;
    const char* salinity;
    SeaState read;
};

// One plain number each: the dialog's number forms beyond that are refused (see the failures below).
const SyntaxCase syntaxCases[] = {
    {"1.1e4", "10", "35", {.S = 35, .T = 10, .P = 11000}},
    {"1.1D4", "+10", "35.", {.S = 35, .T = 10, .P = 11000}},
    {"1.1q+4", "1E1", "3.5d1", {.S = 35, .T = 10, .P = 11000}},
    {"11000", "-3", "42", {.S = 42, .T = -3, .P = 11000}},
    {"-0", "40", "0", {.S = 0, .T = 40, .P = 0}},
    {" 500 ", "\t7.5", "35\t", {.S = 35, .T = 7.5f, .P = 500}},
    {"500", ".5", "5.", {.S = 5, .T = 0.5f, .P = 500}},
};

// The parsed numbers are not visible from outside, so a misreading shows through the density,
// which takes all three inputs. The rows also sit on the limits (P 0 and 11000, T -3 and 40, S 0
// and 42) and so show that the limits themselves are accepted.
TEST(CalcValue, ReadsEachInputAsOnePlainNumber) {
    for (const SyntaxCase& input : syntaxCases) {
        SCOPED_TRACE(std::string(input.pressure) + " | " + input.temperature + " | " + input.salinity);
        const CalcRun run = runCalc(
            {"density", "-p", input.pressure, "-t", input.temperature, "-s", input.salinity, "--raw"});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, shortestText(10, input.read) + "\n");
    }
}

// One command line that must fail. The arguments leave out the program's name, so an empty list
// means nerlo-calc run with nothing after it.
struct FailureCase {
    std::vector<std::string> arguments;
    // In this table 1 means that a value for -p, -t or -s was refused, and 2 that the command line
    // itself was wrong. A bad number given to an option of the table command counts as 2.
    int exitStatus;
    std::string message; // a part of stderr
};

// A message that ends in a line end also pins where the text stops, so nothing may follow on that
// line. The row with both "x" and "y" looks for the temperature's message, so a bad pressure must
// not keep the later input from being reported. The byte order mark and "35" are separate literals
// because a hex escape would otherwise take in the digits after it.
const FailureCase failureCases[] = {
    // Bad values: the computation is not run.
    {{"density", "-p", "20000", "-t", "10", "-s", "35"},
     1,
     "pressure: \"20000\" is out of range 0 to 11000 dbar"},
    {{"density", "-p", "11000.01", "-t", "10", "-s", "35"}, 1, "out of range 0 to 11000 dbar"},
    {{"density", "-p", "0", "-t", "-3.01", "-s", "35"},
     1,
     "temperature: \"-3.01\" is out of range -3 to 40 \u00B0C"},
    {{"density", "-p", "0", "-t", "10", "-s", "42.01"}, 1, "salinity: \"42.01\" is out of range 0 to 42"},
    {{"density", "-p", "0", "-t", "10", "-s", "35.5abc"},
     1,
     "salinity: \"35.5abc\" has text after the number"},
    {{"density", "-p", "0", "-t", "10", "-s", "35psu"}, 1, "salinity: \"35psu\" has text after the number"},
    {{"density", "-p", "0", "-t", "10", "-s", "35\xc2\xa0"},
     1,
     "salinity: \"35\\u{00A0}\" has text after the number"},
    {{"density", "-p", "0", "-t", "10", "-s",
      "\xef\xbb\xbf"
      "35"},
     1,
     "salinity: \"\\u{FEFF}35\" is not a number"},
    // Beyond the largest float (3.4028235e38): no value at all, so beyond the limits too.
    {{"density", "-p", "1e39", "-t", "10", "-s", "35"},
     1,
     "pressure: \"1e39\" is out of the single-precision range (and so out of range 0 to 11000 dbar)"},
    {{"density", "-p", "3.5e38", "-t", "10", "-s", "35"},
     1,
     "\"3.5e38\" is out of the single-precision range"},
    {{"density", "-p", "0", "-t", "-1D400", "-s", "35"},
     1,
     "temperature: \"-1D400\" is out of the single-precision range (and so out of range -3 to 40 \u00B0C)"},
    {{"density", "-p", "3.4028235e38", "-t", "10", "-s", "35"},
     1,
     "pressure: \"3.4028235e38\" is out of range 0 to 11000 dbar"},
    {{"density", "-p", "", "-t", "10", "-s", "35"}, 1, "pressure: an empty value"},
    {{"density", "-p", "   ", "-t", "10", "-s", "35"}, 1, "pressure: an empty value"},
    {{"density", "-p", ",", "-t", "10", "-s", "35"}, 1, "pressure: \",\" is not a number"},
    // The dialog's other forms: one number and nothing else.
    {{"density", "-p", "1.1+4", "-t", "10", "-s", "35"},
     1,
     "pressure: \"1.1+4\" is a range or a sign-only exponent"},
    {{"density", "-p", "0", "-t", "10", "-s", "35,5"}, 1, "salinity: \"35,5\" has text after the number"},
    {{"density", "-p", "0", "-t", "7.5 kelvin?", "-s", "35"},
     1,
     "temperature: \"7.5 kelvin?\" has text after"},
    {{"density", "-p", "0", "-t", "T", "-s", "35"}, 1, "temperature: \"T\" is not a number"},
    {{"density", "-p", "0", "-t", "10", "-s", "2*30"}, 1, "salinity: \"2*30\" is not a number"},
    {{"density", "-p", "1e", "-t", "10", "-s", "35"},
     1,
     "pressure: \"1e\" has an exponent letter without digits"},
    {{"density", "-p", "0", "-t", "\u0434\u0435\u0441\u044f\u0442\u044c", "-s", "35"}, 1, "is not a number"},
    {{"density", "-p", "x", "-t", "y", "-s", "35"}, 1, "temperature: \"y\" is not a number"},
    // Bad usage.
    {{}, 2, "name a PROPERTY, or a command: list, table"},
    {{"densty", "-p", "0", "-t", "10", "-s", "35"}, 2, "unknown property \"densty\""},
    {{std::to_string(propertyCount), "-p", "0", "-t", "10", "-s", "35"},
     2,
     "unknown property \"" + std::to_string(propertyCount) + "\""},
    // Names typed in Cyrillic (UTF-8): bytes above 0x7F are compared as they are, never case-folded.
    {{"Плотность", "-p", "0", "-t", "10", "-s", "35"}, 2, "unknown property \"Плотность\""},
    {{"sound-speed", "-p", "0", "-t", "10", "-s", "35", "--sound-speed", "Вильсон"},
     2,
     "--sound-speed: \"Вильсон\" is not a method"},
    {{"density", "-t", "10", "-s", "35"}, 2, "density needs the pressure: give -p P"},
    {{"max-density-temperature", "-t", "10"}, 2, "max-density-temperature needs the salinity: give -s S"},
    {{"density", "-p", "0", "-t", "10", "-s", "35", "--sound-speed", "fast"},
     2,
     "--sound-speed: \"fast\" is not a method; choose one of wilson, eos80, chen-millero, "
     "chen-millero-li"},
    {{"density", "-p", "0", "-t", "10", "-s", "35", "--lapse-rate", "1"}, 2, "\"1\" is not a method"},
    {{"density", "-p", "0", "-t", "10", "-s", "35", "--fast"}, 2, "--fast"},
    // An option without its value, or followed by another option instead: CLI11 would take that as the value.
    {{"density", "-p"}, 2, "-p needs its value P"},
    {{"density", "-p", "-t", "5", "-s", "35"}, 2, "-p needs its value P, not the option \"-t\""},
    {{"density", "-t", "5", "-s", "35", "-p", "--raw"}, 2, "-p needs its value P, not the option \"--raw\""},
    {{"density", "--pressure=--raw", "-t", "5", "-s", "35"},
     2,
     "--pressure needs its value P, not the option \"--raw\""},
    {{"density", "-p", "0", "-t", "5", "-s", "35", "--sound-speed", "--raw"},
     2,
     "--sound-speed needs its value METHOD, not the option \"--raw\""},
    {{"table", "--jobs", "-j", "density"}, 2, "--jobs needs its value N, not the option \"-j\""},
    {{"table", "--jobs"}, 2, "--jobs needs its value N"},
    {{"table", "--jobs", "2x", "density"}, 2, "--jobs: \"2x\" is not a whole number"},
    {{"table", "--jobs", "0", "density"}, 2, "--jobs: Value 0 not in range 1 to 1024"},
    // Arguments left over, in the order given.
    {{"list", "-p", "10"}, 2, "The following arguments were not expected: -p 10\n"},
    {{"density", "x", "y", "-p", "0", "-t", "10", "-s", "35"},
     2,
     "The following arguments were not expected: x y\n"},
    {{"--version", "extra"}, 2, "--version takes no other arguments: extra"},
    {{"density", "--version"}, 2, "--version takes no other arguments: density"},
    {{"density", "sound-speed", "-p", "0", "-t", "10", "-s", "35"}, 2, "sound-speed"},
    {{"-p", "5", "list"}, 2, "are for a single value"},
    {{"density", "table", "density"}, 2, "are for a single value"},
    {{"table"}, 2, "required"},
    {{"table", "density", "a.csv", "b.csv"},
     2,
     "one table at a time is read: give one FILE after the properties, not both \"a.csv\" and \"b.csv\""},
    {{"table", "density", "-", "b.csv"}, 2, "one table at a time is read"},
    {{"table", "densty", "a.csv"}, 2, "unknown property \"densty\""},
    {{"table", "density", "a.csv", "sound-speed"}, 2, "unknown property \"a.csv\""},
    {{"table", "density", ""},
     2,
     "the FILE argument is empty: give the table's file, or - for the standard input"},
    {{"table", " 00", ""}, 2, "the FILE argument is empty"}, // found by fuzz_command_line
    // The cast's number options are read as -p, -t and -s are, with their reasons; the word options
    // list their words.
    {{"table", "--latitude", "nan", "depth"}, 2, "--latitude: \"nan\" is not a number"},
    {{"table", "--latitude", "0x10", "depth"}, 2, "--latitude: \"0x10\" has text after the number"},
    {{"table", "--latitude", "0x1p4", "depth"}, 2, "--latitude: \"0x1p4\" has text after the number"},
    {{"table", "--latitude", "30N", "depth"}, 2, "--latitude: \"30N\" has text after the number"},
    {{"table", "--latitude", "-91", "depth"}, 2, "--latitude: \"-91\" is out of range -90 to 90\u00B0"},
    {{"table", "--reference-pressure", "nan", "potential-density"},
     2,
     "--reference-pressure: \"nan\" is not a number"},
    {{"table", "--reference-pressure", "10dbar", "potential-density"},
     2,
     "--reference-pressure: \"10dbar\" has text after the number"},
    {{"table", "--conductivity-unit", "mS/m", "conductivity"},
     2,
     "--conductivity-unit: \"mS/m\" is not a conductivity unit; choose mS/cm, S/m or uS/cm\n"},
    {{"table", "--temperature-scale", "t48", "density"},
     2,
     "--temperature-scale: \"t48\" is not a temperature scale; choose ipts68 or its90\n"},
};

// Each case needs its status, its message and an empty standard output, so that a script reading
// the output cannot take part of a failed run for a value.
TEST(CalcValue, FailuresAreExplainedOnStderrWithTheirExitStatus) {
    for (const FailureCase& failure : failureCases) {
        std::string command;
        // For the failure trace alone; runCalc gets the list itself. The quotes make empty
        // arguments and blanks visible there.
        for (const std::string& argument : failure.arguments) {
            command += " '" + argument + "'";
        }
        SCOPED_TRACE("nerlo-calc" + command);
        const CalcRun run = runCalc(failure.arguments);
        EXPECT_EQ(run.exitStatus, failure.exitStatus);
        // A search rather than a comparison, since the rows give just the part of the message that
        // matters to them.
        EXPECT_NE(run.err.find(failure.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.err.starts_with("nerlo-calc: ")) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(CalcValue, HelpAndVersionSucceed) {
    const CalcRun help = runCalc({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("Examples:"), std::string::npos);
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
    // Holds the help to the rule that the number form tests check, so the text and the parser have
    // to be changed together.
    EXPECT_NE(help.out.find("is one number and nothing else"), std::string::npos);
    const CalcRun tableHelp = runCalc({"table", "--help"});
    EXPECT_EQ(tableHelp.exitStatus, 0);
    EXPECT_NE(tableHelp.out.find("pressure, temperature, salinity"), std::string::npos);
    const CalcRun version = runCalc({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    // NERLO_VERSION is a string literal joined to its neighbours when the test is compiled, so the
    // test and the program must be built from the same version header.
    EXPECT_EQ(version.out, "nerlo-calc " NERLO_VERSION "\n");
}

// Writing to a pipe without a reader raises SIGPIPE, which by default ends a process before it can
// say anything. Status 3 and the text for the error show that the program lives through the write
// and reports it.
TEST(CalcValue, AClosedOutputIsAnErrorNotACrash) {
    const CalcRun run = runCalc({"density", "-p", "0", "-t", "10", "-s", "35"}, {}, Output::ClosedPipe);
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_NE(run.err.find("cannot write the output: Broken pipe"), std::string::npos) << run.err;
}

// Output this short can sit in a stream's buffer until it is flushed, so a full disk may show only
// at the very end. Each command therefore has to settle its exit status after its output has
// really gone out, the help and version texts included.
TEST(CalcValue, EveryCommandFailsOnAFullDisk) {
    const std::vector<std::string> commands[] = {{"--help"},
                                                 {"--version"},
                                                 {"table", "--help"},
                                                 {"list"},
                                                 {"density", "-p", "0", "-t", "10", "-s", "35"}};
    for (const auto& arguments : commands) {
        SCOPED_TRACE(arguments.front());
        const CalcRun run = runCalc(arguments, {}, Output::FullDisk);
        EXPECT_EQ(run.exitStatus, 3);
        // The whole of stderr is compared, so the failure must be reported exactly once, and
        // without the input name and line that the table command puts in its own message.
        EXPECT_EQ(run.err, "nerlo-calc: cannot write the output: No space left on device\n");
    }
}

} // namespace
} // namespace nerlo::testing
