// Runs the built nerlo-calc as a user's shell would, with a given standard input.
#pragma once

#include "property_catalogue.hpp"
#include "seawater.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace nerlo::testing {

struct CalcRun {
    int exitStatus = -1; // the exit code, or 128 + the signal that ended the program
    std::string out;
    std::string err;
};

// Where the standard output goes: a file read back afterwards, a pipe no one reads, a full disk, or the
// file that holds the input, appended to (>>) or emptied first (>).
enum class Output { Captured, ClosedPipe, FullDisk, AppendedToInput, OverwritingInput };

// Runs it with the input as its standard input, from a file; an argument "@input" names that file.
// With the output onto the input, CalcRun::out is that file afterwards.
CalcRun runCalc(const std::vector<std::string>& arguments, std::string_view input = {},
                Output output = Output::Captured);

// Runs it with its standard input and output non-blocking pipes (as a program may leave them) that are
// slow to fill and to drain, so that reads and writes keep meeting "try again".
CalcRun runCalcThroughSlowPipes(const std::vector<std::string>& arguments, std::string_view input);

// The library's value as a single value shows it, and as --raw and table cells show it.
std::string resultText(PropertyId property, const SeaState& state, MethodSettings methods = {});
std::string shortestText(float value);
std::string shortestText(PropertyId property, const SeaState& state, MethodSettings methods = {});

std::vector<std::string> splitLines(const std::string& text);

} // namespace nerlo::testing
