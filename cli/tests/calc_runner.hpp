// Runs the built nerlo-calc as a user's shell would, with a given standard input.
#pragma once

#include "property_catalogue.hpp"
#include "seawater.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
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
// With the output onto the input, CalcRun::out is that file afterwards. With shellPrefix, the program
// is started through sh -c "PREFIX; exec nerlo-calc ..." (to set a ulimit, say).
CalcRun runCalc(const std::vector<std::string>& arguments, std::string_view input = {},
                Output output = Output::Captured, std::string_view shellPrefix = {});

// Runs it with its standard input and output non-blocking pipes (as a program may leave them) that are
// slow to fill and to drain, so that reads and writes keep meeting "try again".
CalcRun runCalcThroughSlowPipes(const std::vector<std::string>& arguments, std::string_view input);

// nerlo-calc running, driven step by step as a live feed, a slow reader or a Ctrl-C would: its standard
// input a pipe the test writes (or a file), its output a pipe the test reads. Every wait is bounded: a
// program that does not answer in time fails the test instead of hanging it.
class CalcProcess {
public:
    // shellPrefix as for runCalc.
    explicit CalcProcess(const std::vector<std::string>& arguments, std::string_view shellPrefix = {});
    CalcProcess(const CalcProcess&) = delete;
    CalcProcess& operator=(const CalcProcess&) = delete;
    ~CalcProcess(); // kills the program if it still runs

    bool write(std::string_view text);
    void closeInput();
    // Reads the output until it holds `count` line ends; false if they did not come within the time.
    bool awaitLines(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    const std::string& output() const { return out_; }
    void signal(int number);
    // Reads the rest of the output and waits for the program to end (killing it after the time).
    CalcRun finish(std::chrono::milliseconds timeout = std::chrono::seconds(60));

private:
    bool readSome(std::chrono::steady_clock::time_point deadline);

    pid_t child_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string errPath_;
    std::string out_;
};

// The terminal a run sees: its width, its TERM, and a COLUMNS variable if any (none by default,
// whatever the tests' own environment holds).
struct Terminal {
    unsigned short columns = 80;
    std::string term = "xterm";
    std::optional<std::string> columnsVariable;
};

// Runs it with its standard output and error on a pseudo-terminal, as at a user's terminal, and gives what
// the terminal received (its line ends as the terminal driver sends them, CRLF).
CalcRun runCalcOnATerminal(const std::vector<std::string>& arguments, const Terminal& terminal = {});

// The library's value as a single value shows it, and as --raw and table cells show it.
std::string resultText(PropertyId property, const SeaState& state, MethodSettings methods = {});
std::string shortestText(float value);
std::string shortestText(PropertyId property, const SeaState& state, MethodSettings methods = {});

std::vector<std::string> splitLines(const std::string& text);

} // namespace nerlo::testing
