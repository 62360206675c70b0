// What the command line refuses before any table is read: an output that is the input file itself.
#include "calc_runner.hpp"

#include <gtest/gtest.h>

namespace nerlo::testing {
namespace {

struct OntoInputCase {
    std::vector<std::string> arguments; // "@input" names the input file
    Output output;
};

// `nerlo-calc table density x.csv >> x.csv` would read its own rows back, `> x.csv` a file the shell has
// just emptied ("the input is empty"); from the standard input the same. Refused, the file untouched.
TEST(CalcCommandLine, RefusesAnOutputThatIsTheInputFile) {
    const std::string table = "P,T,S\n0,10,35\n";
    const OntoInputCase cases[] = {
        {{"table", "density", "@input"}, Output::AppendedToInput},
        {{"table", "density", "-"}, Output::AppendedToInput},
        {{"table", "density"}, Output::AppendedToInput},
        {{"table", "density", "@input"}, Output::OverwritingInput},
        {{"table", "--jobs", "1", "density", "sound-speed"}, Output::OverwritingInput},
    };
    for (const OntoInputCase& test : cases) {
        SCOPED_TRACE(test.arguments.back() + (test.output == Output::AppendedToInput ? " >>" : " >"));
        const CalcRun run = runCalc(test.arguments, table, test.output);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, test.output == Output::AppendedToInput ? table : "");
        const std::string named = test.arguments.back() == "@input" ? "nerlo-calc-in-" : "(stdin)";
        EXPECT_TRUE(run.err.starts_with("nerlo-calc: the output is the input (")) << run.err;
        EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
        EXPECT_TRUE(run.err.ends_with("): write the table to another file\n")) << run.err;
    }
}

} // namespace
} // namespace nerlo::testing
