// What nerlo-calc does: one value, the list of properties, a whole table, and a cast's sound-velocity
// profile.
#pragma once

#include "byte_source.hpp"
#include "cast_options.hpp"
#include "csv_dialect.hpp"
#include "input_fields.hpp"
#include "property_catalogue.hpp"
#include "seawater.hpp"
#include "svp_writer.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nerlo::cli {

// The readers' names (the CSV and .cnv readers, the column schema, the row format), as the commands use them.
using namespace readers;

inline constexpr std::string_view programName = "nerlo-calc";

// Writes "nerlo-calc: <message>" and a line end to stderr in one piece.
void printError(std::string_view message);

// Writes the text to stdout; on failure says so on stderr. Returns the exit status: success, or the
// input and output error.
int writeOutput(std::string_view text);

struct ValueRequest {
    PropertyId property = 0;
    std::array<std::optional<std::string>, inputCount> inputs; // texts of the inputs by InputId
    MethodSettings methods;
    bool raw = false; // the shortest round-trip decimal instead of the dialog's result text
    TemperatureScale temperatureScale = TemperatureScale::Ipts68; // of the -t value
};
int runValue(ValueRequest request);

// The catalogue as a table: the Russian names and units, or the English ones.
int runList(bool inEnglish);

struct TableRequest {
    std::vector<PropertyId> properties;
    MethodSettings methods;
    std::string inputPath = "-"; // "-" for the standard input
    unsigned jobs = 1;           // threads computing blocks of rows; 0: one per available core
    CsvDialect dialect;          // of the input and the output
    CastOptions cast;            // the cast's columns (all requested ones, in order) and inputs
    bool verbose = false;        // every message about the rows, however many of a kind
};
int runTable(TableRequest request);

// A cast's sound-velocity profile in a format echosounders read: by default its 1 dbar loop-edited
// downcast (the table's processing), with Chen and Millero's sound speed; depths from the latitude, the
// time and position from a .cnv file's header.
struct SvpRequest {
    TableRequest table; // the input, its options and the processing; runSvp sets the columns
    readers::SvpFormat format = readers::SvpFormat::Asvp;
    std::vector<float> frequencies;    // kHz, of the absorption files (one file each)
    float pH = 8.0f;                   // of the absorption files
    std::optional<std::string> output; // the file written; none: the standard output
    bool asIs = false;                 // the rows are a profile already: no segment, loop edit or bins
    int errors = -1;                   // where the messages go (-1: the standard error)
};
int runSvp(SvpRequest request);

// Where a table comes from and goes to, and the sizes its reading works with (smaller ones in tests).
struct TableStreams {
    int input;
    std::string inputName; // as messages show it
    int output;
    int errors;
    int progressBar = -1; // a terminal to draw the bar on, or -1
    std::uint64_t inputSize = 0;
    // Told the input's bytes read and the rows written each time the bar would be (the cast page's bar).
    std::function<void(std::uint64_t bytesDone, std::uint64_t rows)> onProgress = {};
};
struct TableSizes {
    std::size_t readBlock = std::size_t{1} << 20;
    std::size_t recordLimit = readers::longestRecord; // bytes without the line end
    std::size_t cellLimit = std::size_t{1} << 20;     // of a header
    std::size_t writeBlock = std::size_t{1} << 20;
    std::size_t jobBytes = std::size_t{256}
                           << 10; // of whole rows handed to a thread at once, with several jobs
};
int runTable(const TableRequest& request, TableStreams streams, TableSizes sizes = {});

} // namespace nerlo::cli
