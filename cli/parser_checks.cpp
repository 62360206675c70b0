/*
 * Checks the raw command line against the options registered with CLI11, and adjusts its help and
 * error text. optionWithoutItsValue walks the arguments, asking optionTakingAValue which of them
 * take a value and isOptionLike whether that value is itself an option. argumentsNotExpected reads
 * what a parse left over, so it has to come after one. Both give nullopt when there is nothing to
 * report.
 */
#include "parser_checks.hpp"

#include "ascii_text.hpp"
#include "message_text.hpp"

#include <charconv>
#include <fmt/format.h>
#include <string_view>
#include <system_error>

namespace nerlo::cli {

using readers::quotedForMessage;
using readers::shownCellLength;
using readers::shownText;

namespace {

// A bare "--" counts too; "-" alone and longer single-dash texts such as "-tx" do not.
bool isOptionLike(std::string_view argument) {
    const auto isLetter = [](char c) { return asciiLowerCase(c) >= 'a' && asciiLowerCase(c) <= 'z'; };
    return argument.starts_with("--") ||
           (argument.size() == 2 && argument[0] == '-' && isLetter(argument[1]));
}

// The option of the app or of one of its commands named `name`, if it takes a value.
const CLI::Option* optionTakingAValue(const CLI::App& app, const std::string& name) {
    std::vector<const CLI::App*> commands{&app};
    // The empty filter gives every direct subcommand, not just those already parsed.
    for (const CLI::App* command : app.get_subcommands({})) {
        commands.push_back(command);
    }
    for (const CLI::App* command : commands) {
        for (const CLI::Option* option : command->get_options()) {
            // Flags expect no items at minimum and are skipped, or the argument after one would
            // pass for its value.
            if (option->nonpositional() && option->get_items_expected_min() > 0 && option->check_name(name)) {
                return option;
            }
        }
    }
    return nullptr;
}

} // namespace

HelpFormatter::HelpFormatter(std::map<std::string, std::string> usageLines)
    : usageLines_(std::move(usageLines)) {
    label("Positionals", "Arguments");
}

std::string HelpFormatter::make_usage(const CLI::App* app, std::string name) const {
    // Looked up by the app's own name, not by the name passed in.
    const auto lines = usageLines_.find(app->get_name());
    return lines == usageLines_.end() ? CLI::Formatter::make_usage(app, std::move(name))
                                      : "Usage: " + lines->second + "\n";
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
    return option->get_positional() ? std::string{} : CLI::Formatter::make_option_opts(option);
}

CLI::Validator wholeNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            unsigned number = 0;
            const char* const end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, number);
            // An overflow is let through for the later range check: from_chars still consumes all
            // the digits of 99999999999, while it stops at the a of "12a".
            if (text.empty() || stop != end ||
                (error != std::errc{} && error != std::errc::result_out_of_range)) {
                return fmt::format("{} is not a whole number", quotedForMessage(text));
            }
            return {};
        },
        "");
}

std::optional<std::string> optionWithoutItsValue(const CLI::App& app,
                                                 const std::vector<std::string>& arguments) {
    for (std::size_t at = 1; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument == "--") {
            break; // the rest are not options
        }
        std::string name = argument;
        std::optional<std::string> value;
        // Split at the first equals sign: "--out=a=b" gives "--out" and "a=b".
        if (const std::size_t equals = argument.find('=');
            argument.starts_with("--") && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const CLI::Option* option = optionTakingAValue(app, name);
        if (option == nullptr) {
            continue;
        }
        // Stepping past the value keeps it from being looked up as an option next. In `-p -t 5`
        // the value becomes "-t", refused below; after a final `-p` it stays unset.
        if (!value && at + 1 < arguments.size()) {
            value = arguments[++at];
        }
        const std::string shownName = shownText(name, shownCellLength);
        if (!value) {
            return fmt::format("{} needs its value {}", shownName, option->get_option_text());
        }
        if (isOptionLike(*value)) {
            return fmt::format("{} needs its value {}, not the option {}", shownName,
                               option->get_option_text(), quotedForMessage(*value));
        }
    }
    return std::nullopt;
}

std::optional<std::string> argumentsNotExpected(const CLI::App& app) {
    // With true, the subcommands' leftovers are included.
    const std::vector<std::string> extra = app.remaining(true);
    if (extra.empty()) {
        return std::nullopt;
    }
    std::string joined;
    for (const std::string& argument : extra) {
        joined += (joined.empty() ? "" : " ") + argument;
    }
    return fmt::format("The following argument{} not expected: {}", extra.size() > 1 ? "s were" : " was",
                       joined);
}

} // namespace nerlo::cli
