// `nerlo-calc svp`: a cast's sound-velocity profile in a file an echosounder's acquisition program reads.
// The table command computes the profile (its processing, the depth, the salinity, the sound speed) into
// a temporary file; its rows are split into casts and each written by the profile writers
// (readers/svp_writer).
#include "cast_columns.hpp"
#include "cast_table.hpp"
#include "cnv_reader.hpp"
#include "commands.hpp"
#include "exit_status.hpp"
#include "message_text.hpp"
#include "platform_io.hpp"
#include "svp_writer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nerlo::cli {

namespace {

// Reads from the descriptor's current position until a read gives nothing more, which is why
// runSvp rewinds the temporary file before it calls this.
std::string readAll(int fd) {
    std::string text;
    char buffer[1 << 16];
    for (std::ptrdiff_t got = 0; (got = platform::readSome(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// One write may take only part of the text, so the loop drops what was taken and offers the rest.
// Empty text succeeds without a write; a write that takes nothing or fails ends it with false.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const std::ptrdiff_t written = platform::writeSome(fd, text.data(), text.size());
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Each delimiter closes a cell, so "a,,b" gives "a", "" and "b", and an empty line gives one empty
// cell rather than none. The cells are views into the line and must not outlive its text.
std::vector<std::string_view> splitAt(std::string_view line, char delimiter) {
    std::vector<std::string_view> cells;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(delimiter, start);
        cells.push_back(
            line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return cells;
        }
        start = end + 1;
    }
}

// NaN stands in for a cell without a number, so that a level keeps its place in each of the
// profile's vectors instead of shifting those after it.
double numberIn(std::string_view cell) {
    const std::optional<double> value = plainNumber(cell);
    return value ? *value : std::nan("");
}

// Kept in calendar order, because readHeaderTime takes the month's number from the position: "Jul"
// at index 6 becomes 7. The comparison is exact, letter case included.
constexpr std::string_view monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "Jul 12 2013 12:59:28" (Sea-Bird's header time), with any blanks between the fields.
std::optional<SvpTime> readHeaderTime(std::string_view text) {
    // Month, day, year and clock time are fields 0 to 3; fields after those are ignored, and fewer
    // than four make no time.
    std::vector<std::string_view> fields;
    splitBlankSeparated(text, fields);
    if (fields.size() < 4) {
        return std::nullopt;
    }
    SvpTime time;
    const auto month = std::find(std::begin(monthNames), std::end(monthNames), fields[0]);
    if (month == std::end(monthNames)) {
        return std::nullopt;
    }
    time.month = static_cast<int>(month - std::begin(monthNames)) + 1;
    const std::optional<double> day = plainNumber(fields[1]), year = plainNumber(fields[2]);
    int hour = 0, minute = 0, second = 0;
    // sscanf needs a terminated string, which a view does not promise, hence the copy. All three
    // numbers must be read: "12:59" yields two and is refused.
    if (!day || !year ||
        std::sscanf(std::string(fields[3]).c_str(), "%d:%d:%d", &hour, &minute, &second) != 3) {
        return std::nullopt;
    }
    time.day = static_cast<int>(*day);
    time.year = static_cast<int>(*year);
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    return time;
}

// The cast's time and position from a .cnv header: its NMEA lines, else its start time.
struct HeaderFacts {
    // Empty where the header gives none, which runSvp tells the user about for the formats whose
    // header holds a time.
    std::optional<SvpTime> time;
    std::optional<double> latitude, longitude;
};

// Opens the file by its path a second time, because runTable has already read through the
// descriptor runSvp gave it. Facts that are not found stay empty, and so do all of them when the
// file cannot be opened: the caller reports what is lacking.
HeaderFacts readCnvFacts(const std::string& path) {
    HeaderFacts facts;
    const int fd = platform::openForReading(path);
    if (fd < 0) {
        return facts;
    }
    // The whole text is searched again after each read, so a mark split between two reads is still
    // found. The size is tested before a read, which bounds a file without the mark to 4 MiB plus
    // less than one 64 KiB buffer.
    std::string text;
    char buffer[1 << 16];
    // The header is at the file's start: enough of it to find *END*.
    for (std::ptrdiff_t got = 0; text.find("*END*") == std::string::npos &&
                                 text.size() < (std::size_t{1} << 22) &&
                                 (got = platform::readSome(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    platform::closeDescriptor(fd);
    std::optional<SvpTime> startTime;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        // A last line without a line feed runs to the end of the text; start then lies past the
        // end and the loop stops.
        end = end == std::string::npos ? text.size() : end;
        std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.rfind("*END*", 0) == 0) {
            break;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        // The key still has its leading marks and blanks, as in "* NMEA Latitude = 43 32.10 N", so
        // the tests below look for the name inside it instead of comparing the whole.
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key.find("NMEA Latitude") != std::string_view::npos) {
            facts.latitude = readLatitude(value);
        } else if (key.find("NMEA Longitude") != std::string_view::npos) {
            // East and west as north and south, for the same reader of degrees and minutes.
            std::string asLatitude(value);
            std::replace(asLatitude.begin(), asLatitude.end(), 'E', 'N');
            std::replace(asLatitude.begin(), asLatitude.end(), 'W', 'S');
            facts.longitude = readLatitude(asLatitude);
        } else if (key.find("NMEA UTC (Time)") != std::string_view::npos) {
            facts.time = readHeaderTime(value);
        } else if (key.find("start_time") != std::string_view::npos) {
            // The remark in brackets that may follow the time is cut off; without a bracket, find
            // gives npos and substr keeps the whole value. The result is held apart so that an
            // NMEA time wins whichever line comes first.
            startTime = readHeaderTime(value.substr(0, value.find('[')));
        }
    }
    if (!facts.time) {
        facts.time = startTime;
    }
    return facts;
}

// The casts of the table's output: its rows split where the cast column changes.
struct ProfileColumns {
    // Indices into a row's cells, valid only for rows with as many cells as the header, which
    // profilesOf checks before using them.
    std::size_t pressure, depth, salinity, speed;
    // Without a cast index the key is not compared, and all rows fall into a single profile.
    std::optional<std::size_t> temperature, latitude, cast;
};

// Finds the columns from the header line, then appends each row to the last profile, opening a new
// one when the cast cell differs from the row before. Only neighbouring rows are grouped: cast
// cells 1, 1, 2, 1 make three profiles. A table without a line feed has no rows and gives none.
std::vector<SoundVelocityProfile> profilesOf(std::string_view table, char delimiter, bool cnv,
                                             const std::optional<std::string>& castColumn) {
    std::vector<SoundVelocityProfile> profiles;
    const std::size_t headerEnd = table.find('\n');
    if (headerEnd == std::string_view::npos) {
        return profiles;
    }
    std::string_view headerLine = table.substr(0, headerEnd);
    if (!headerLine.empty() && headerLine.back() == '\r') {
        headerLine.remove_suffix(1);
    }
    const std::vector<std::string_view> header = splitAt(headerLine, delimiter);
    // The columns runSvp asked for are the last four, in its order.
    const std::size_t n = header.size();
    // The subtraction is unsigned and needs at least four header cells, which the four columns
    // runSvp requests provide. With seven cells, pressure is at index 3 and the speed at index 6.
    ProfileColumns columns{n - 4, n - 3, n - 2, n - 1, std::nullopt, std::nullopt, std::nullopt};
    // Looks only at the columns before the four requested ones. The test adds to i rather than
    // subtracting from n, so it cannot wrap around.
    for (std::size_t i = 0; i + 4 < n; ++i) {
        const auto meaning = cnv ? cnvColumnMeaning(header[i]) : tableColumnMeaning(header[i]);
        if (!columns.temperature && meaning && meaning->input == CastInput::Temperature &&
            meaning->sensor == 0) {
            columns.temperature = i;
        }
        if (!columns.latitude && meaning && meaning->input == CastInput::Latitude) {
            columns.latitude = i;
        }
        if (castColumn && header[i] == *castColumn) {
            columns.cast = i;
        }
    }
    std::string key;
    // The key alone cannot tell the first row: it starts empty, so an empty cast cell would equal
    // it, and without a cast column it is not looked at. profiles.back() below would then have no
    // profile to return.
    bool first = true;
    for (std::size_t start = headerEnd + 1; start < table.size();) {
        std::size_t end = table.find('\n', start);
        end = end == std::string_view::npos ? table.size() : end;
        std::string_view line = table.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::vector<std::string_view> cells = splitAt(line, delimiter);
        if (cells.size() != n) {
            continue; // a row the table reported
        }
        if (first || (columns.cast && cells[*columns.cast] != key)) {
            profiles.emplace_back();
            key = columns.cast ? std::string(cells[*columns.cast]) : std::string();
            first = false;
        }
        // The five vectors grow together, one entry a row, so that one index means the same level
        // in all of them; without a temperature column, NaN fills its place.
        SoundVelocityProfile& profile = profiles.back();
        profile.pressure.push_back(numberIn(cells[columns.pressure]));
        profile.depth.push_back(numberIn(cells[columns.depth]));
        profile.salinity.push_back(numberIn(cells[columns.salinity]));
        profile.speed.push_back(numberIn(cells[columns.speed]));
        profile.temperature.push_back(columns.temperature ? numberIn(cells[*columns.temperature])
                                                          : std::nan(""));
        if (columns.latitude && !profile.latitude) {
            // A table's lat column: its cast's first latitude.
            if (const double latitude = numberIn(cells[*columns.latitude]); std::isfinite(latitude)) {
                profile.latitude = latitude;
            }
        }
    }
    return profiles;
}

// OUT with "_SUFFIX" before its extension.
std::string withSuffix(const std::string& path, const std::string& suffix) {
    // A dot before the last slash belongs to a folder: "out.abs" with "cast2" becomes
    // "out_cast2.abs", but "run.1/out" becomes "run.1/out_cast2".
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + "_" + suffix;
    }
    return path.substr(0, dot) + "_" + suffix + path.substr(dot);
}

// fmt writes the shortest text that reads back as the same float, so 37.5 gives "37.5kHz" and
// different frequencies get different file names.
std::string frequencyText(float frequency) {
    return fmt::format("{}kHz", frequency);
}

} // namespace

// Runs the table command into a temporary file, splits its rows into casts, completes them from
// the .cnv header, builds the bytes of every output and only then writes them. The request is
// taken by value because its table part is rewritten here.
int runSvp(SvpRequest request) {
    const int errors = request.errors >= 0 ? request.errors : platform::standardError;
    const auto say = [errors](std::string_view message) {
        writeAll(errors, fmt::format("{}: {}\n", programName, message));
    };
    TableRequest& table = request.table;
    table.properties = {property::soundSpeed};
    // profilesOf finds these by position, as the last four cells of a row, so a change of their
    // number or order must be made there too.
    table.cast.columns = {CastQuantity::Pressure, CastQuantity::Depth, CastQuantity::Salinity,
                          TableColumn{property::soundSpeed}};
    // Unless the cast is to be taken as it is, the downcast and loop-edit steps are switched on
    // whatever the request says, while a bin size already given is kept and only a lacking one
    // becomes 1.
    if (!request.asIs) {
        table.cast.processing.downcast = true;
        table.cast.processing.loopEdit = true;
        if (!table.cast.processing.binSize) {
            table.cast.processing.binSize = 1.0;
        }
    }
    // Checked before the input is opened, so that the mistake is reported without computing the
    // table first.
    if (request.format == SvpFormat::Abs && request.frequencies.empty()) {
        say("an absorption profile needs its frequency: give --frequency KHZ (one file for each)");
        return exitBadUsage;
    }
    const bool cnv = isCnvPath(table.inputPath);
    const std::string inputName =
        table.inputPath == "-" ? "stdin" : shownText(table.inputPath, shownNameLength);
    const bool fromStandardInput = table.inputPath == "-";
    const int input = fromStandardInput ? platform::standardInput : platform::openForReading(table.inputPath);
    if (input < 0) {
        say(fmt::format("cannot open {}: {}", inputName, std::strerror(errno)));
        return exitInputOutput;
    }
    // runTable writes to a descriptor, so a temporary file lets the finished table be read back
    // here, however long it is.
    const int computed = platform::openTemporaryFile();
    if (computed < 0) {
        say(fmt::format("cannot make a temporary file: {}", std::strerror(errno)));
        if (!fromStandardInput) {
            platform::closeDescriptor(input);
        }
        return exitInputOutput;
    }
    const int status = runTable(table, TableStreams{input, inputName, computed, errors});
    platform::closeDescriptor(input);
    std::string text;
    if (status != exitBadUsage && status != exitInputOutput && platform::rewind(computed)) {
        text = readAll(computed);
    }
    platform::closeDescriptor(computed);
    // These two statuses mean there is no table to use. Others go on, exitBadData included: a
    // table with some bad rows can still hold good levels.
    if (status == exitBadUsage || status == exitInputOutput) {
        return status;
    }

    std::vector<SoundVelocityProfile> profiles =
        profilesOf(text, table.dialect.delimiter, cnv, table.cast.castColumn);
    // Casts without a usable level go before the files are counted and named, so "cast2" is the
    // second cast kept, not necessarily the second in the input.
    profiles.erase(std::remove_if(profiles.begin(), profiles.end(),
                                  [](const SoundVelocityProfile& p) { return svpLevels(p).empty(); }),
                   profiles.end());
    if (profiles.empty()) {
        say(fmt::format("{}: no level of the profile has a depth and a sound speed", inputName));
        return exitBadData;
    }
    // Standard input cannot be opened again by a path, so its header facts stay empty.
    const HeaderFacts facts = cnv && !fromStandardInput ? readCnvFacts(table.inputPath) : HeaderFacts{};
    for (SoundVelocityProfile& profile : profiles) {
        // A file has one header, so all its casts get the same time and longitude.
        profile.time = facts.time;
        // As the depths take it: --latitude over the file's own, over a lat column's.
        if (table.cast.latitude) {
            profile.latitude = *table.cast.latitude;
        } else if (facts.latitude) {
            profile.latitude = facts.latitude;
        }
        profile.longitude = facts.longitude;
        // The file's own name, without its folders.
        profile.source =
            fromStandardInput
                ? std::string("stdin")
                : shownText(table.inputPath.substr(table.inputPath.find_last_of("/\\") + 1), shownNameLength);
    }
    if (request.format != SvpFormat::Csv) {
        if (!facts.time) {
            say(fmt::format("{}: no time in the input: the profile's header says 1970-01-01 00:00:00",
                            inputName));
        }
        // The latitude may come from the option, the header or a column, so the profile is asked
        // for it; the longitude comes from the header alone. With a latitude but no longitude, the
        // message names just the longitude.
        if (!profiles.front().latitude || !facts.longitude) {
            say(fmt::format("{}: no {} in the input: the profile's header says 0", inputName,
                            profiles.front().latitude ? "longitude" : "position"));
        }
    }

    // The files: one per cast, and for the absorption one per frequency too; a CARIS file holds every
    // cast, a Section each, after those already in it.
    struct Piece {
        std::string path; // "" for the standard output
        std::string bytes;
        bool append = false;
    };
    std::vector<Piece> pieces;
    // Formats other than the absorption one get a single 0 in place of a frequency, so that the
    // loop below runs once for each cast and no frequency enters the file names.
    const std::vector<float> frequencies =
        request.format == SvpFormat::Abs ? request.frequencies : std::vector<float>{0.0f};
    const std::string out = request.output.value_or("");
    // Three casts at two frequencies make six files, which standard output could not keep apart. A
    // CARIS output is one piece however many casts there are.
    const bool several =
        (request.format != SvpFormat::Caris && profiles.size() > 1) || frequencies.size() > 1;
    if (several && out.empty()) {
        say(fmt::format("{} casts and {} frequencies make several files: give -o OUT to name them",
                        profiles.size(), frequencies.size()));
        return exitBadUsage;
    }
    // All pieces are built before a file is opened for writing, so a profile that writeSvp refuses
    // leaves existing files untouched.
    try {
        if (request.format == SvpFormat::Caris) {
            // No size means standard output, a file that cannot be opened for reading, or one that
            // plainFileSize gives no size for; in those cases the piece does not append.
            const std::optional<std::uint64_t> size = [&]() -> std::optional<std::uint64_t> {
                const int existing = out.empty() ? -1 : platform::openForReading(out);
                if (existing < 0) {
                    return std::nullopt;
                }
                const auto fileSize = platform::plainFileSize(existing);
                platform::closeDescriptor(existing);
                return fileSize;
            }();
            Piece piece{out, {}, size && *size > 0};
            SvpOptions options;
            // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name
            // is kept.
            options.fileName = out.empty() ? std::string("-") : out.substr(out.find_last_of("/\\") + 1);
            for (std::size_t k = 0; k < profiles.size(); ++k) {
                // The file header goes before the first cast only, and not at all when the casts
                // follow those of a file that already has content.
                options.carisFileHeader = k == 0 && !piece.append;
                piece.bytes += writeSvp(profiles[k], request.format, options);
            }
            pieces.push_back(std::move(piece));
        } else {
            for (std::size_t k = 0; k < profiles.size(); ++k) {
                for (const float frequency : frequencies) {
                    SvpOptions options;
                    options.frequency = frequency;
                    options.pH = request.pH;
                    std::string path = out;
                    // The cast goes into the name before the frequency, each only where there is
                    // more than one: "out.abs" becomes "out_cast2.abs", then
                    // "out_cast2_37.5kHz.abs".
                    if (profiles.size() > 1) {
                        path = withSuffix(path, fmt::format("cast{}", k + 1));
                    }
                    if (frequencies.size() > 1) {
                        path = withSuffix(path, frequencyText(frequency));
                    }
                    pieces.push_back({path, writeSvp(profiles[k], request.format, options)});
                }
            }
        }
    } catch (const std::invalid_argument& problem) {
        say(fmt::format("{}: {}", inputName, problem.what()));
        return exitBadData;
    }
    for (const Piece& piece : pieces) {
        const int fd = piece.path.empty() ? platform::standardOutput
                                          : platform::openForWriting(piece.path, piece.append);
        const bool written = fd >= 0 && writeAll(fd, piece.bytes);
        // Saved before the descriptor is closed, since closing may change errno and the message
        // below would then give the wrong reason.
        const int error = errno;
        // Only a descriptor opened in this loop is closed; standard output stays open.
        if (fd >= 0 && !piece.path.empty()) {
            platform::closeDescriptor(fd);
        }
        // The first failure ends the run; pieces written before it remain.
        if (!written) {
            say(fmt::format("cannot write {}: {}",
                            piece.path.empty() ? "the output" : shownText(piece.path, shownNameLength),
                            std::strerror(error)));
            return exitInputOutput;
        }
    }
    // The table's own status is passed on, so a run whose table had bad rows still says so after
    // its profiles have been written.
    return status;
}

} // namespace nerlo::cli
