// The three things nerlo-calc does: one value, the list of properties, and a whole table.
#pragma once

#include "property_catalogue.hpp"
#include "seawater.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nerlo::cli {

inline constexpr std::string_view programName = "nerlo-calc";

// Writes "nerlo-calc: <message>" and a line end to stderr in one piece.
void printError(std::string_view message);

// Writes the text to stdout; on failure says so on stderr. Returns the exit status: success, or the
// input and output error.
int writeOutput(std::string_view text);

struct ValueRequest {
    PropertyId property = 0;
    std::array<std::optional<std::string>, 3> inputs; // texts of pressure, temperature, salinity
    MethodSettings methods;
    bool raw = false; // the shortest round-trip decimal instead of the dialog's result text
};
int runValue(ValueRequest request);

int runList();

struct TableRequest {
    std::vector<PropertyId> properties;
    MethodSettings methods;
    std::string inputPath = "-"; // "-" for the standard input
};
int runTable(TableRequest request);

} // namespace nerlo::cli
