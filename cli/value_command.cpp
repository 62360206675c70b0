/*
 * Answers a request for one property value on the command line. runValue first checks that every
 * input the property uses was given, then parses them into a SeaState, computes the value and
 * formats it as one line. writeOutput sends that line to standard output, and printError carries
 * each complaint to standard error. Nothing is computed until both checks have passed.
 */
#include "commands.hpp"
#include "exit_status.hpp"
#include "input_check.hpp"
#include "number_text.hpp"
#include "output_sink.hpp"
#include "platform_io.hpp"
#include "property_dispatch.hpp"
#include "property_names.hpp"
#include "result_format.hpp"
#include "windows1251.hpp"

#include <cstring>
#include <fmt/format.h>

namespace nerlo::cli {

void printError(std::string_view message) {
    // Nothing is left to tell if stderr fails too.
    OutputSink errors(platform::standardError, 0);
    errors.append(fmt::format("{}: {}\n", programName, message));
    errors.flush();
}

// Success is judged by the flush, so a failed write reaches the caller as exitInputOutput.
int writeOutput(std::string_view text) {
    OutputSink out(platform::standardOutput, 0);
    out.append(text);
    if (!out.flush()) {
        printError(fmt::format("cannot write the output: {}", std::strerror(out.error())));
        return exitInputOutput;
    }
    return exitSuccess;
}

int runValue(ValueRequest request) {
    const PropertyInputs uses = propertyInputs(request.property);
    bool missing = false;
    // The same index selects from inputFields, inputNames and request.inputs, so the three must
    // keep one order.
    for (std::size_t field = 0; field < inputFields.size(); ++field) {
        if (uses.*inputFields[field].use && !request.inputs[field]) {
            printError(fmt::format("{} needs the {}: give {} {}", shortName(request.property),
                                   inputNames[field].name, inputNames[field].option,
                                   inputNames[field].letter));
            // The loop goes on, so one run names every missing input.
            missing = true;
        }
    }
    if (missing) {
        return exitBadUsage;
    }

    // Inputs the property does not take are not read at all, as a table's extra columns are not.
    SeaState state;
    bool bad = false;
    for (std::size_t field = 0; field < inputFields.size(); ++field) {
        if (!(uses.*inputFields[field].use)) {
            continue;
        }
        // Dereferencing is sound here: the first loop has already returned if a used input was
        // absent.
        const std::string& text = *request.inputs[field];
        const InputProblem problem = readInput(field, text, state.*inputFields[field].value);
        if (problem != InputProblem::None) {
            printError(fmt::format("{}: {}", inputNames[field].name,
                                   describeProblem(problem, field, text, "value")));
            bad = true;
        }
    }
    if (bad) {
        return exitBadData;
    }
    // Converted only after reading, so readInput sees the temperature as typed.
    if (request.temperatureScale == TemperatureScale::Its90) {
        state.T = static_cast<float>(ipts68FromIts90(state.T)); // the formulas take IPTS-68
    }

    float value = computeProperty(request.property, state, request.methods);
    if (request.temperatureScale == TemperatureScale::Its90 && givesTemperature(request.property)) {
        value = static_cast<float>(its90FromIpts68(value)); // back on the scale T was given on
    }
    std::string line;
    if (request.raw) {
        char text[shortestTextMaxLength];
        line.assign(text, writeShortest(value, text));
    } else {
        // formatResult delivers Windows-1251, which the dialog shows directly; here it becomes
        // UTF-8.
        line = windows1251ToUtf8(formatResult(value));
    }
    line += '\n';
    return writeOutput(line);
}

} // namespace nerlo::cli
