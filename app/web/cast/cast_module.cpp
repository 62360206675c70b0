// The cast page's way into nerlo-calc's table command, run in the page's worker. The worker puts the opened
// file and the table's output in the module's file system as devices of its own (read from and written to
// its memory, no copy kept there), names the columns and options as nerlo-calc's command line would, and
// reads back the table and the messages byte for byte as nerlo-calc writes them: the same code makes both.
#include "ascii_text.hpp"
#include "cast_columns.hpp"
#include "cast_options.hpp"
#include "commands.hpp"
#include "csv_dialect.hpp"
#include "input_fields.hpp"
#include "message_text.hpp"
#include "method_choices.hpp"
#include "property_catalogue.hpp"
#include "property_names.hpp"
#include "svp_writer.hpp"

#include <algorithm>
#include <emscripten/emscripten.h>
#include <fast_float/fast_float.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace {

using namespace nerlo;

cli::TableRequest request;
std::string catalogueText;

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped.
void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        } else {
            out += c;
        }
    }
    out += '"';
}

// A number option's value, read as nerlo-calc reads its table cells, within inclusive limits.
std::optional<float> numberIn(std::string_view text, float lower, float upper) {
    float value = 0;
    const auto [end, error] = fast_float::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !(value >= lower && value <= upper)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// The worker's progress bar: the input's bytes read and the rows written so far.
EM_JS(void, castProgress, (double bytesDone, double rows), {
    if (Module["onCastProgress"]) {
        Module["onCastProgress"](bytesDone, rows);
    }
});

extern "C" {

// What the page offers, as JSON: the properties {"name", "label", "unit", "englishName", "siUnit",
// "inputs"} in catalogue order, the method choices {"name", "words"}, the profile columns and the table
// options.
EMSCRIPTEN_KEEPALIVE const char* castCatalogue() {
    if (!catalogueText.empty()) {
        return catalogueText.c_str();
    }
    std::string& out = catalogueText;
    out = "{\"properties\":[";
    for (PropertyId id = 0; id < propertyCount; ++id) {
        const PropertyEntry& entry = propertyEntry(id);
        out += id == 0 ? "{\"name\":" : ",{\"name\":";
        appendJsonString(out, entry.shortName);
        out += ",\"label\":";
        appendJsonString(out, entry.name);
        out += ",\"unit\":";
        appendJsonString(out, entry.unit);
        out += ",\"englishName\":";
        appendJsonString(out, entry.englishName);
        out += ",\"siUnit\":";
        appendJsonString(out, entry.siUnit);
        out += fmt::format(",\"inputs\":\"{}{}{}\"}}", entry.inputs.pressure ? "P" : "",
                           entry.inputs.temperature ? "T" : "", entry.inputs.salinity ? "S" : "");
    }
    out += "],\"methods\":[";
    bool firstChoice = true;
    for (const MethodChoice& choice : methodChoices) {
        if (!choice.offered()) {
            continue;
        }
        out += firstChoice ? "{\"name\":" : ",{\"name\":";
        firstChoice = false;
        appendJsonString(out, choice.name);
        out += ",\"words\":[";
        for (std::size_t i = 0; i < choice.methods.size(); ++i) {
            out += i == 0 ? "" : ",";
            appendJsonString(out, choice.methods[i].word);
        }
        out += "]}";
    }
    // The cast's inputs as the catalogue names them, for the plots' axes and the table's header.
    out += "],\"inputs\":[";
    for (std::size_t input = 0; input < readers::castInputCount; ++input) {
        out += input == 0 ? "{\"name\":" : ",{\"name\":";
        appendJsonString(out, readers::castInputEntry(input).name);
        out += ",\"unit\":";
        appendJsonString(out, readers::castInputEntry(input).unit);
        out += '}';
    }
    out += "],\"columns\":[";
    bool firstColumn = true;
    for (const readers::CastQuantityName& quantity : readers::castQuantityNames) {
        out += firstColumn ? "{\"name\":" : ",{\"name\":";
        firstColumn = false;
        appendJsonString(out, quantity.name);
        out += ",\"label\":";
        appendJsonString(out, quantity.name);
        out += ",\"description\":";
        appendJsonString(out, quantity.description);
        out += ",\"englishName\":";
        appendJsonString(out, quantity.englishName);
        out += ",\"siUnit\":";
        appendJsonString(out, quantity.siUnit);
        out += '}';
    }
    // The sound-velocity profile formats of nerlo-calc svp, for the page's downloads.
    out += "],\"svpFormats\":[";
    for (const readers::SvpFormatName& entry : readers::svpFormatNames) {
        out += entry.format == readers::svpFormatNames[0].format ? "{\"name\":" : ",{\"name\":";
        appendJsonString(out, entry.name);
        out += ",\"extension\":";
        appendJsonString(out, entry.extension);
        out += ",\"description\":";
        appendJsonString(out, entry.description);
        out += '}';
    }
    // The table options besides the methods, as nerlo-calc names them: words to choose from, or a number.
    out += "],\"options\":["
           "{\"name\":\"temperature-scale\",\"label\":\"temperature scale\",\"words\":[\"ipts68\",\"its90\"],"
           "\"defaultText\":\"ipts68 (default)\"},"
           "{\"name\":\"conductivity-unit\",\"label\":\"conductivity unit\",\"words\":[\"mS/cm\",\"S/m\","
           "\"uS/cm\"],\"defaultText\":\"from the header\"},"
           "{\"name\":\"reference-pressure\",\"label\":\"reference pressure, dbar\"},"
           "{\"name\":\"latitude\",\"label\":\"latitude, \u00b0N\"},"
           "{\"name\":\"frequency\",\"label\":\"frequency of the absorption, kHz\"},"
           "{\"name\":\"ph\",\"label\":\"pH of the absorption\"},"
           "{\"name\":\"absorption\",\"label\":\"absorption formula\",\"words\":[\"fisher-simmons\","
           "\"ainslie-mccolm\"],\"defaultText\":\"francois-garrison (default)\"},"
           "{\"name\":\"cast\",\"label\":\"casts by column\"},"
           // A raw cast to a profile: flags are ticked (the value "1"), the bin size is a number.
           "{\"name\":\"downcast\",\"label\":\"downcast only\",\"flag\":true},"
           "{\"name\":\"loop-edit\",\"label\":\"loop edit\",\"flag\":true},"
           "{\"name\":\"bin\",\"label\":\"bin size, dbar\",\"role\":\"bin-size\"},"
           "{\"name\":\"delimiter\",\"label\":\"delimiter\",\"words\":[\";\",\"tab\"],\"defaultText\":\", "
           "(default)\"}"
           "]}";
    return out.c_str();
}

// Starts a new request: no columns, the default methods, one job (the page has no threads).
EMSCRIPTEN_KEEPALIVE void castReset() {
    request = {};
    request.jobs = 1;
}

// Adds a column by its nerlo-calc name, a property or a quantity of the cast; false for a name
// nerlo-calc does not know.
EMSCRIPTEN_KEEPALIVE int castAddColumn(const char* name) {
    if (const auto quantity = readers::findCastQuantity(name)) {
        request.cast.columns.emplace_back(*quantity);
        return 1;
    }
    const auto property = readers::findProperty(name);
    if (!property) {
        return 0;
    }
    request.cast.columns.emplace_back(*property);
    request.properties.push_back(*property);
    return 1;
}

// Sets an option by its nerlo-calc name (without the dashes) to a word; false for an unknown option or
// word.
EMSCRIPTEN_KEEPALIVE int castSetOption(const char* name, const char* value) {
    const std::string_view optionName = name;
    const std::string_view word = value;
    if (optionName == "temperature-scale") {
        const bool its90 = equalIgnoringAsciiCase(word, "its90");
        if (!its90 && !equalIgnoringAsciiCase(word, "ipts68")) {
            return 0;
        }
        request.cast.temperatureScale =
            its90 ? readers::TemperatureScale::Its90 : readers::TemperatureScale::Ipts68;
        request.cast.temperatureScaleGiven = its90;
        return 1;
    }
    if (optionName == "conductivity-unit") {
        request.cast.conductivityUnit = readers::conductivityUnitNamed(word);
        return request.cast.conductivityUnit.has_value();
    }
    if (optionName == "reference-pressure") {
        request.cast.referencePressure = numberIn(word, 0.0f, 11000.0f);
        return request.cast.referencePressure.has_value();
    }
    if (optionName == "latitude") {
        request.cast.latitude = numberIn(word, -90.0f, 90.0f);
        return request.cast.latitude.has_value();
    }
    if (optionName == "frequency") {
        request.cast.frequency =
            numberIn(word, inputEntry(input::frequency).lower, inputEntry(input::frequency).upper);
        return request.cast.frequency.has_value();
    }
    if (optionName == "ph") {
        const std::optional<float> pH =
            numberIn(word, inputEntry(input::pH).lower, inputEntry(input::pH).upper);
        request.cast.pH = pH.value_or(request.cast.pH);
        return pH.has_value();
    }
    if (optionName == "absorption") {
        for (std::size_t k = 0; k < std::size(readers::absorptionMethods); ++k) {
            if (readers::absorptionMethods[k].word == word) {
                request.cast.absorptionMethod = static_cast<std::int32_t>(k + 1);
                return 1;
            }
        }
        return 0;
    }
    if (optionName == "cast") {
        request.cast.castColumn = std::string(word);
        return !word.empty();
    }
    if (optionName == "downcast" || optionName == "loop-edit") {
        const bool on = word == "1";
        (optionName == "downcast" ? request.cast.processing.downcast : request.cast.processing.loopEdit) = on;
        return on || word == "0";
    }
    if (optionName == "bin") {
        const std::optional<float> size = numberIn(word, 0.0f, 11000.0f);
        if (size && *size > 0) {
            request.cast.processing.binSize = *size;
        }
        return size && *size > 0;
    }
    if (optionName == "delimiter") {
        const auto delimiter = readers::delimiterNamed(word);
        request.dialect.delimiter = delimiter.value_or(',');
        return delimiter.has_value();
    }
    for (const MethodChoice& choice : methodChoices) {
        if (!choice.offered() || choice.name != optionName) {
            continue;
        }
        for (std::size_t k = 0; k < choice.methods.size(); ++k) {
            if (choice.methods[k].word == word) {
                request.methods.*choice.field = static_cast<std::int32_t>(k + 1);
                return 1;
            }
        }
        return 0;
    }
    return 0;
}

// What a header cell of the table (or a .cnv's variable code) holds, as the table command reads it, as
// JSON: {"input": index in the catalogue's inputs, "sensor", "scale", "unit": the conductivity's} or null
// for none of the inputs.
EMSCRIPTEN_KEEPALIVE const char* castColumnMeaning(const char* header, int cnv) {
    static std::string text;
    const auto meaning = cnv != 0 ? readers::cnvColumnMeaning(header) : readers::tableColumnMeaning(header);
    if (!meaning) {
        return "null";
    }
    const char* scale = !meaning->scale                                       ? "null"
                        : *meaning->scale == readers::TemperatureScale::Its90 ? "\"ITS-90\""
                                                                              : "\"IPTS-68\"";
    text = fmt::format("{{\"input\":{},\"sensor\":{},\"scale\":{},\"unit\":", readers::index(meaning->input),
                       meaning->sensor, scale);
    if (meaning->unit) {
        appendJsonString(text, readers::conductivityUnitText(*meaning->unit));
    } else {
        text += "null";
    }
    text += '}';
    return text.c_str();
}

// Runs the table command on the file at inputPath (shownName in messages), writing the table to
// outputPath and the messages to errorsPath; returns nerlo-calc's exit status.
EMSCRIPTEN_KEEPALIVE int castRun(const char* inputPath, const char* shownName, const char* outputPath,
                                 const char* errorsPath) {
    const int input = open(inputPath, O_RDONLY);
    const int output = open(outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errors = open(errorsPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int status = 3;
    request.inputPath = inputPath; // its extension tells a .cnv file
    const bool absorptionWithoutFrequency =
        !request.cast.frequency &&
        std::find(request.cast.columns.begin(), request.cast.columns.end(),
                  readers::TableColumn{readers::CastQuantity::Absorption}) != request.cast.columns.end();
    if (absorptionWithoutFrequency && errors >= 0) {
        // As nerlo-calc refuses it on its command line.
        const std::string_view message = "nerlo-calc: the absorption column needs its frequency\n";
        status = write(errors, message.data(), message.size()) < 0 ? 3 : 2;
    } else if (input >= 0 && output >= 0 && errors >= 0) {
        cli::TableStreams streams{input, readers::shownText(shownName, readers::shownNameLength), output,
                                  errors};
        streams.onProgress = [](std::uint64_t bytesDone, std::uint64_t rows) {
            castProgress(static_cast<double>(bytesDone), static_cast<double>(rows));
        };
        status = cli::runTable(request, std::move(streams));
    }
    for (const int fd : {input, output, errors}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    return status;
}

// nerlo-calc svp on the file with the options set (castSetOption): its profile in a format into
// outputPath (and, for several casts, files beside it named as nerlo-calc names them), its messages into
// errorsPath; nerlo-calc's exit status.
EMSCRIPTEN_KEEPALIVE int castSvp(const char* inputPath, const char* format, const char* outputPath,
                                 const char* errorsPath) {
    const auto named = readers::svpFormatNamed(format);
    const int errors = open(errorsPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!named || errors < 0) {
        if (errors >= 0) {
            close(errors);
        }
        return 2;
    }
    cli::SvpRequest svp;
    svp.table = request;
    svp.table.inputPath = inputPath;
    svp.format = *named;
    if (request.cast.frequency) {
        svp.frequencies.push_back(*request.cast.frequency);
    }
    svp.pH = request.cast.pH;
    svp.output = outputPath;
    svp.errors = errors;
    const int status = cli::runSvp(std::move(svp));
    close(errors);
    return status;
}

} // extern "C"
