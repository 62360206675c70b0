// The command line of nerlo-calc read into what it asks for, without doing it: main runs the result,
// the tests and the fuzzer look at it.
#pragma once

#include "commands.hpp"

#include <string>
#include <variant>
#include <vector>

namespace nerlo::cli {

struct ListRequest {
    bool inEnglish = false; // the English names and units for the Russian ones
};
// The help or the version: a text for the standard output.
struct TextRequest {
    std::string text;
};
// Bad usage: the message for stderr, without the program's name (exit status 2).
struct UsageError {
    std::string message;
};

using CommandLine =
    std::variant<ValueRequest, ListRequest, TableRequest, SvpRequest, TextRequest, UsageError>;

// Reads the arguments, the program's name first, as the system gives them.
CommandLine readCommandLine(const std::vector<std::string>& arguments);

// Does what the command line asks; returns the exit status.
int runCommandLine(CommandLine commandLine);

} // namespace nerlo::cli
