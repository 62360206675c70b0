// Where CLI11 alone would read nerlo-calc's command line wrongly or answer in its own terms: an option
// that takes the next option as its value, extra arguments listed backwards, type names and "REQUIRED"
// in the help.
#pragma once

#include <CLI/CLI.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nerlo::cli {

// The help with the usage lines of each command as written (by command name; the main command's under
// the program's name), arguments by their names alone, and "Arguments" for CLI11's "Positionals".
class HelpFormatter : public CLI::Formatter {
public:
    explicit HelpFormatter(std::map<std::string, std::string> usageLines);

    std::string make_usage(const CLI::App* app, std::string name) const override;
    std::string make_option_opts(const CLI::Option* option) const override;

private:
    std::map<std::string, std::string> usageLines_;
};

// Text of decimal digits only: a count such as --jobs, checked for its range afterwards.
CLI::Validator wholeNumber();

// CLI11 takes whatever follows an option as its value, another option too: `-p -t 5` would set the
// pressure to "-t". Says what is wrong when an option of the app or of its commands is followed by no
// value, or by an option ("--raw", or "-" and one letter: -2 stays a value), naming it as it was typed.
std::optional<std::string> optionWithoutItsValue(const CLI::App& app,
                                                 const std::vector<std::string>& arguments);

// CLI11's message for the arguments left over (with allow_extras), in the order given.
std::optional<std::string> argumentsNotExpected(const CLI::App& app);

} // namespace nerlo::cli
