// libFuzzer target of nerlo-calc's command line: the input is split at NUL bytes into arguments, read as
// the program reads them, and what comes out must hold: a message shows every argument safely (as
// shownText leaves it: no control, invisible or broken character reaches the terminal), a request names
// real properties and methods and a thread count within its limits, and the same arguments are read the
// same way twice. Any breach aborts.
#include "command_line.hpp"
#include "message_text.hpp"
#include "method_choices.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

// Each line as shownText would show it, that is, left as it is.
void expectShownSafely(std::string_view message) {
    for (std::size_t start = 0; start <= message.size();) {
        const std::size_t end = std::min(message.find('\n', start), message.size());
        const std::string_view line = message.substr(start, end - start);
        if (nerlo::cli::shownText(line, line.size()) != line) {
            fail("a message shows input unescaped", message);
        }
        start = end + 1;
    }
}

// Each method is one of its choice's (numbered from 1), the default where none was given.
void expectMethodsKnown(const nerlo::MethodSettings& methods) {
    for (const nerlo::MethodChoice& choice : nerlo::methodChoices) {
        const std::int32_t method = methods.*choice.field;
        if (method < 1 || static_cast<std::size_t>(method) > choice.methods.size()) {
            fail("an unknown method", choice.name);
        }
    }
}

std::string describe(const nerlo::cli::CommandLine& read) {
    using namespace nerlo::cli;
    if (const auto* error = std::get_if<UsageError>(&read)) {
        return "error " + error->message;
    }
    if (const auto* text = std::get_if<TextRequest>(&read)) {
        return "text " + text->text;
    }
    if (const auto* table = std::get_if<TableRequest>(&read)) {
        std::string shown = "table " + table->inputPath + " " + std::to_string(table->jobs);
        for (const nerlo::PropertyId property : table->properties) {
            shown += " " + std::to_string(property);
        }
        shown += " columns " + std::to_string(table->cast.columns.size());
        return shown;
    }
    if (const auto* svp = std::get_if<SvpRequest>(&read)) {
        std::string shown = "svp " + svp->table.inputPath + " " +
                            std::string(svpFormatName(svp->format).name) + " " + svp->output.value_or("-");
        for (const float frequency : svp->frequencies) {
            shown += " " + std::to_string(frequency);
        }
        return shown;
    }
    if (const auto* value = std::get_if<ValueRequest>(&read)) {
        std::string shown = "value " + std::to_string(value->property) + (value->raw ? " raw" : "");
        for (const auto& input : value->inputs) {
            shown += input ? " [" + *input + "]" : " -";
        }
        return shown;
    }
    return "list";
}

void check(const std::vector<std::string>& arguments) {
    using namespace nerlo::cli;
    const CommandLine read = readCommandLine(arguments);
    if (const auto* error = std::get_if<UsageError>(&read)) {
        if (error->message.empty()) {
            fail("an empty message", "");
        }
        expectShownSafely(error->message);
    } else if (const auto* text = std::get_if<TextRequest>(&read)) {
        if (text->text.empty() || text->text.back() != '\n') {
            fail("a help or version text without its line end", text->text);
        }
    } else if (const auto* table = std::get_if<TableRequest>(&read)) {
        // At least one column: a property or a quantity of the cast (`table pressure x.csv` has no property).
        if (table->cast.columns.empty() || table->inputPath.empty() || table->jobs > 1024) {
            fail("a table request beyond its limits", describe(read));
        }
        for (const nerlo::PropertyId property : table->properties) {
            if (!nerlo::isPropertyId(property)) {
                fail("a table of an unknown property", describe(read));
            }
        }
        expectMethodsKnown(table->methods);
    } else if (const auto* svp = std::get_if<SvpRequest>(&read)) {
        if (svp->table.inputPath.empty()) {
            fail("a profile of no input", describe(read));
        }
        expectMethodsKnown(svp->table.methods);
    } else if (const auto* value = std::get_if<ValueRequest>(&read)) {
        if (!nerlo::isPropertyId(value->property)) {
            fail("a value of an unknown property", describe(read));
        }
        expectMethodsKnown(value->methods);
    }
    if (describe(readCommandLine(arguments)) != describe(read)) {
        fail("read differently the second time", describe(read));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t mostArguments = 64;
    std::vector<std::string> arguments{"nerlo-calc"};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= text.size() && arguments.size() <= mostArguments;) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        arguments.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (size == 0) {
        arguments.pop_back(); // no arguments at all
    }
    check(arguments);
    return 0;
}
