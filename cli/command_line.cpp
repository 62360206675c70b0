// nerlo-calc's command line: CLI11 reads it, with checks of its own where CLI11 would take an option for
// a value, list extra arguments backwards or talk in its own terms.
#include "command_line.hpp"

#include "ascii_text.hpp"
#include "exit_status.hpp"
#include "input_check.hpp"
#include "input_fields.hpp"
#include "message_text.hpp"
#include "method_choices.hpp"
#include "nerlo_version.h"
#include "parser_checks.hpp"
#include "platform_io.hpp"
#include "property_names.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <fmt/format.h>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <tuple>

namespace nerlo::cli {

namespace {

// CLI11 prints this as the opening of the program's help. The examples and exit statuses come
// separately, as the app's footer.
constexpr const char* description =
    R"(The physical properties of sea water (EOS-80, UNESCO 1983), exactly as the desktop calculator
computes them: one value, or one column per property for a whole CSV table.
)";

// The usage lines of each command, as --help shows them and the manual page's synopsis takes them.
constexpr const char* valueUsage = "nerlo-calc PROPERTY -p P -t T -s S [--raw] [method options]";
constexpr const char* listUsage = "nerlo-calc list";
constexpr const char* tableUsage = "nerlo-calc table [options] PROPERTY... [FILE|-]";
constexpr const char* svpUsage = "nerlo-calc svp --format FORMAT [--sound-speed METHOD] FILE [-o OUT]";

// This is a format template, not finished text: examplesText() fills {0} to {5} with the lower and
// upper limits of pressure, temperature and salinity, in that order. A literal brace added here
// would have to be doubled.
constexpr const char* examples = R"(
Examples:
  nerlo-calc sound-speed -p 1000 -t 10 -s 35          the dialog's result text: 1506.292
  nerlo-calc 10 -p 0 -t 25 -s 35 --raw                density by id, shortest exact decimal
  nerlo-calc sound-speed -p 1000 -t 10 -s 35 --sound-speed chen-millero
  nerlo-calc freezing-temperature -p 0 -s 35          no temperature needed
  nerlo-calc table density sound-speed profile.csv > profile-with-density.csv

Each input (-p, -t, -s, and each table cell) is one number and nothing else, blanks around it aside:
an optional sign, digits with an optional decimal point, and an optional exponent written with its
letter E, D or Q in either case (1.1e4, 1.1D4 and 1.1q+4 all mean 11000). Anything else is refused
with its reason: text after the number (35 psu, 35/2, "35,5"), not a number (fill, TBD, 3*35,
(35,1)), a range or a sign-only exponent (10-20, 1.1+4), an exponent letter without digits (35e), an
empty cell. (The desktop program's fields keep their free-format reading.) Limits: pressure {0} to
{1} dbar, temperature {2} to {3} degC, salinity {4} to {5}. An input the property does not use may be
left out; if given, it is ignored.

Exit status: 0 done; 1 a bad input value (for a table: bad rows, each reported, whose new cells are
left empty, and records over 64 MiB, which are left out); 2 bad usage (the command line, or a table
header that cannot be read or lacks the needed columns); 3 input or output error.
)";

// It goes to CLI11 as it stands, without fmt, so braces need no doubling and no limit is filled
// in. The defaults and limits it names are repeated in the option helps of readCommandLine(), so a
// changed default or range has to be changed in both places.
constexpr const char* tableFooter = R"(
Appends one column per PROPERTY, headed by its short name, to a CSV table read from FILE (or, with
"-" or no FILE, from the standard input) and writes it to the standard output row by row.

The header row names the input columns: P, T, S or pressure, temperature, salinity, in any order and
letter case (SP for salinity too), each may be followed by its unit in brackets or parentheses:
Pressure [dbar], T (degC). Only the columns the properties use are needed; all columns are passed
through unchanged.
Cells are separated by commas, or by --delimiter ';' or tab (which the new cells are then separated
by too; numbers are written with a point whatever the delimiter). Cells may be quoted (RFC 4180); LF and CRLF line ends are kept, a UTF-8 byte order mark too; a file
with CR line ends is refused (convert it first). A computed cell holds the shortest decimal that reads
back as the same single-precision value ("nan" where a routine has no value).
An input cell is one number and nothing else (see nerlo-calc --help). A bad cell is reported with its
line and column on stderr, its row's new cells are left empty and the run goes on; the exit status is
then 1. A record (a row with its quoted line ends) longer than 64 MiB is skipped to its end, reported
with its lines and left out of the output, and the run goes on (exit status 1); a header of more
than 1048576 cells is refused. A quote left open runs to the end of the input: in the header that is
refused (exit status 2), in a row it is reported with the lines it took.
A progress bar is shown on a terminal when FILE is a file. Ctrl-C (SIGINT) or SIGTERM stops the output
at the next line end it writes (the rows read ahead are dropped), with exit status 130 or 143.
Blocks of rows are computed by --jobs threads at once (one per processor the program may use, unless
told); the output, the messages and the exit status are the same for every number of jobs.

If the last argument names a property, the table is read from the standard input; to read a file
named like a property, write ./NAME.

A CTD cast. Besides the properties, these columns may be asked for: salinity, conductivity (in
--conductivity-unit if given), depth (m, from the pressure and the latitude), pressure,
potential-density (at --reference-pressure, default 0 dbar: sigma-theta + 1000), absorption (of sound,
dB/km, at --frequency KHZ, --ph (default 8), by --absorption, at the depth), and along the cast
n2 (the Brunt-Vaisala frequency squared between a row and the level above it in its cast, s^-2;
empty on a cast's first level), geopotential-anomaly (m2/s2, from the sea surface, or relative to
--reference-pressure) and mean-sound-speed (m/s, from the cast's first level down). A cast's rows
come in increasing pressure: a pressure that does not increase is reported and left out of its
cast's profile (its other cells are computed). The table is one cast, or with --cast COLUMN a new
cast starts wherever that column's value changes. A table may give, instead of S, a conductivity
column: C, cond or conductivity with its unit, C [mS/cm] or C [S/m] (or the unit of
--conductivity-unit); the salinity is then PSS-78's ("nan" outside 0 to 42 and -3 to 40 degC; below 2 Hill's extension) and is
written as a salinity column. Instead of P it may give a depth column (depth or z, m) with the
latitude: --latitude DEG, or a lat column. Temperatures are taken on the IPTS-68 scale of the
formulas unless --temperature-scale its90 says they are ITS-90, as CTD data are.
A FILE ending in .cnv is read as a Sea-Bird .cnv file: its columns are found by their codes, each
read in its unit and scale (pressure prDM, prdM, pr, ... in dbar, prdE, ... in psi; depth depSM in m,
depSF in feet; temperature t090C, tv290C, t4990C, t068C, ... in degC, t090F, ... in degF, ITS-90 or
IPTS-68 as the code says; conductivity c0S/m, c0mS/cm, c0uS/cm, cond0S/m, ...; salinity sal00),
the primary sensor's first, and the latitude by its "* NMEA Latitude", a typed-in "Latitude" or "Lat"
line (44 39.36 N, N44 41.056, 21;28;17.89 N or -12.5) or the "lat =" of a depth column's line; the
header may be UTF-8 or Windows-1252. The output is CSV (UTF-8) with the file's columns under their
codes (a code the file gives twice as code_2), then the new ones. Values equal to the file's bad_flag
are left empty and counted once per column; a scan whose flag column holds the bad flag (Sea-Bird's
Loop Edit) gets empty new cells and is left out of the profile. Fields of 11 characters that run
together are split at their width. In tables and .cnv files, pressures from 10 dbar above the sea
surface (deck and surface scans) are computed as given, with one notice.
A kind of message about the rows that comes again and again is written three times, then one line,
and N more like it (lines a to b), stands for the rest; --verbose writes every one.
From a raw cast to a profile, in this order: the file's flags and --loop-edit, the segment, the
bins, then the new columns. --loop-edit leaves out the scans whose descent rate (the least-squares
slope of the pressure over --rate-window seconds of scans, default 2) is below --min-velocity
(default 0.25 m/s), those whose pressure is not beyond every one before it in their segment (a
loop), those a flag column marks (not 0), and those before the descent and after the upcast.
--downcast keeps the scans from the start of the descent proper to the deepest one, --upcast those
from the deepest one up (written from the top down); the descent proper starts where the pressure
last leaves the band above --soak-depth dbar (default 0), or, after a soak deeper than that, at the
top of the rise back. --bin SIZE averages the good scans into bins centred at multiples of SIZE
dbar (m with --bin-by depth): each bin is the mean of every numeric column (an input's as the
float it is read as, another's with one decimal more than its scans) and a scans column, empty bins are left out, and the new columns are computed from the
bins' means (a bin's salinity, sigma-theta and N2 agree). descent-rate is that slope of the depth,
m/s, positive down. The scans' times are a time column's (timeS or time, seconds) or, in a .cnv
file, its "# interval = seconds:" line's. Each cast is processed whole.

Examples:
  nerlo-calc table density sound-speed profile.csv > profile-with-density.csv
  nerlo-calc table --sound-speed wilson sound-speed - < profile.csv
  nerlo-calc table salinity depth potential-density n2 sound-speed cast.cnv > cast.csv
      a Sea-Bird cast to CSV: S, depth, sigma-theta + 1000, N2 and the sound speed at each scan
  nerlo-calc table --cast station n2 geopotential-anomaly casts.csv
  nerlo-calc table --downcast --loop-edit --bin 1 salinity potential-density n2 sound-speed raw.cnv
      a raw cast to a 1 dbar downcast: S, sigma-theta + 1000, N2 and the sound speed of each bin
)";

// The examples with the limits of the inputs they name.
std::string examplesText() {
    // The limits come from the input table, the one that readInput()'s inputs and the -p, -t and
    // -s helps are described by, so the help text carries no limits of its own for these three
    // inputs.
    const auto limits = [](InputId id) { return std::pair{inputEntry(id).lower, inputEntry(id).upper}; };
    const auto [lowestPressure, highestPressure] = limits(input::pressure);
    const auto [lowestTemperature, highestTemperature] = limits(input::temperature);
    const auto [lowestSalinity, highestSalinity] = limits(input::salinity);
    // fmt::runtime puts off the check of the placeholders until the text is formatted. A wrong
    // index or a stray brace in the examples then shows as a thrown fmt::format_error when the
    // command line is read, not as a failed build.
    return fmt::format(fmt::runtime(examples), lowestPressure, highestPressure, lowestTemperature,
                       highestTemperature, lowestSalinity, highestSalinity);
}

// The help of a method option: the choice's title, then its words, with the default's.
// defaultWord: the default of a command whose own differs from the calculator's.
std::string methodOptionHelp(const MethodChoice& choice, std::string_view defaultWord = {}) {
    // The text grows in one pass: title, then for each method a separator, a blank or line break,
    // the word and its note in parentheses. Three methods a, b and c with the second as default
    // give "title a, b (default) or c".
    std::string help(choice.helpTitle);
    // A method's number is its place in the list counted from 1, which is why k + 1 is compared
    // with defaultMethod() below and why methodNames() stores k + 1. Reordering the list renumbers
    // the methods.
    for (std::size_t k = 0; k < choice.methods.size(); ++k) {
        const Method& method = choice.methods[k];
        if (k > 0) {
            // The separator belongs to the word before it and carries no trailing blank, because
            // the next step adds either a blank or a line break.
            help += k + 1 == choice.methods.size() ? " or" : ",";
        }
        // The break comes before the word at index helpLineBreak, after its separator. With three
        // words and a break at 2 the text is "a, b or", a new line, then "c".
        help += k == choice.helpLineBreak ? '\n' : ' ';
        help += method.word;
        std::string note(method.helpNote);
        if (defaultWord.empty() ? static_cast<std::int32_t>(k + 1) == choice.defaultMethod()
                                : method.word == defaultWord) {
            // The default's mark joins a note that the method may already have: an empty note
            // becomes "(default)", and a note x becomes "(x, default)".
            note += note.empty() ? "default" : ", default";
        }
        if (!note.empty()) {
            help += fmt::format(" ({})", note);
        }
    }
    return help;
}

std::string svpFormatHelp() {
    // Each format gets a line of its own, and the line break is put before the entry, so the text
    // ends without one.
    std::string help = "The file's format:";
    for (const SvpFormatName& entry : svpFormatNames) {
        help += fmt::format("\n{} ({})", entry.name, entry.description);
    }
    return help;
}

CLI::Validator svpFormatCheck() {
    // CLI11 takes an empty returned string as acceptance and any other as the error message. The
    // text is left as typed, so readCommandLine() looks the format up a second time once the line
    // is parsed.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (svpFormatNamed(text)) {
                return {};
            }
            std::string names;
            for (const SvpFormatName& entry : svpFormatNames) {
                // The word "or" is tied to the Csv entry and not to the last position, so the list
                // reads properly as long as Csv stands last in svpFormatNames.
                names += names.empty() ? "" : entry.format == SvpFormat::Csv ? " or " : ", ";
                names += entry.name;
            }
            return fmt::format("{} is not a profile format; choose {}", quotedForMessage(text), names);
        },
        "");
}

// Like the table's footer it is passed on unformatted. The default formula it names is set in
// readCommandLine(), in the request and again in the option's help, so the three have to change
// together.
constexpr const char* svpFooter = R"(
Writes the sound-velocity profile of a cast in a format an echosounder's acquisition program reads: by
default the cast's downcast, loop-edited and averaged into 1 dbar bins (as table --downcast --loop-edit
--bin 1 gives it; --as-is takes a CSV table's rows as they are), with its depths from the latitude and
the sound speed of --sound-speed (default chen-millero, UNESCO's standard). The depths are strictly
increasing (a level not below the one before it is left out) and a profile of more than 1000 levels
is thinned to 1000, keeping its first and last level and its shape. The time and position come from a
.cnv file's NMEA header lines. A CARIS file holds a Section per cast, appended to a file that exists;
with --cast or several --frequency values of an abs file, -o OUT names the files OUT_castN and
OUT_FkHz.
)";

// The words are turned into the method number before the option's value is stored.
CLI::Validator methodNames(std::span<const Method> methods) {
    // The lambda keeps the span, not the methods behind it, and CLI11 calls it during the parse.
    // The list passed in must therefore outlive the app.
    return CLI::Validator(
        [methods](std::string& text) -> std::string {
            // The list of words is gathered while searching, so it is complete only when no word
            // matched, which is the one case that uses it.
            std::string names;
            for (std::size_t k = 0; k < methods.size(); ++k) {
                if (equalIgnoringAsciiCase(text, methods[k].word)) {
                    // The text itself is rewritten for CLI11 to convert to the option's integer:
                    // the third word is stored as "3". This needs transform(), since a validator
                    // added with check() works on a copy and its change would be lost. A bare
                    // number is refused unless it is one of the words.
                    text = std::to_string(k + 1);
                    return {};
                }
                names += names.empty() ? "" : ", ";
                names += methods[k].word;
            }
            return fmt::format("{} is not a method; choose one of {}", quotedForMessage(text), names);
        },
        "METHOD");
}

// The formulas of the settings dialog, for one run.
void addMethodOptions(CLI::App& app, MethodSettings& methods) {
    // Each offered choice becomes an option bound through its pointer to member, so a new entry in
    // methodChoices gets its option here without further code. A choice not offered gets none, and
    // its setting keeps the value it had.
    for (const MethodChoice& choice : methodChoices) {
        if (choice.offered()) {
            app.add_option(fmt::format("--{}", choice.name), methods.*choice.field, methodOptionHelp(choice))
                ->transform(methodNames(choice.methods))
                ->option_text("METHOD");
        }
    }
}

std::string unknownProperty(const std::string& text) {
    // Ids start at 0, so the highest one is the count less one.
    return fmt::format("unknown property {}: give an id 0 to {} or a name from 'nerlo-calc list'",
                       quotedForMessage(text), propertyCount - 1);
}

// It starts with its own line break, so it is appended directly to a message that does not end in
// one.
constexpr const char* usageHint = "\nRun 'nerlo-calc --help' for the usage.";

// This must ask the same two lookups as the loop of readTableArguments(): an argument refused here
// is taken for a file, one accepted here has to resolve to a column there.
bool namesAColumn(const std::string& text) {
    return findProperty(text) || findCastQuantity(text);
}

// A table's arguments: its columns (properties and cast quantities), then at most one input. A second
// argument that reads as a file (no column's name, with a point, a slash or a backslash, or "-") means
// two tables were named.
std::optional<UsageError> readTableArguments(std::vector<std::string> arguments, TableRequest& request) {
    // The arguments are a copy of the caller's, so the input can be taken off the end. On an error
    // the request may be partly filled; readCommandLine() then returns the error and drops the
    // request.
    const auto looksLikeFile = [](const std::string& argument) {
        return !namesAColumn(argument) &&
               (argument == "-" || argument.find_first_of("./\\") != std::string::npos);
    };
    // The last argument is the input unless it names a column.
    if (arguments.size() > 1 && !namesAColumn(arguments.back())) {
        // A lone argument never gets here, even if it names no column: "table x.csv" falls through
        // to the loop and is refused as an unknown property. When the last argument is a column,
        // the path keeps the request's default.
        request.inputPath = arguments.back();
        arguments.pop_back();
        if (request.inputPath.empty()) {
            // An unset shell variable ("$file"): no file has that name.
            return UsageError{
                "the FILE argument is empty: give the table's file, or - for the standard input"};
        }
        // For "density a.csv b.csv" the last one is already taken as the input, and a.csv, which
        // has a point and names no column, is found here. A misspelt "densty" has no point or
        // slash, so it passes on to the loop and is reported as an unknown property.
        if (const auto other = std::ranges::find_if(arguments, looksLikeFile); other != arguments.end()) {
            return UsageError{fmt::format("one table at a time is read: give one FILE after the properties, "
                                          "not both {} and {}",
                                          quotedForMessage(*other), quotedForMessage(request.inputPath))};
        }
    }
    for (const std::string& text : arguments) {
        TableColumn column;
        // The cast quantities are asked first, so a word known to both lookups would give the cast
        // quantity.
        if (const auto quantity = findCastQuantity(text)) {
            column = *quantity;
        } else if (const auto property = findProperty(text)) {
            column = *property;
            // A property goes into two lists: this one holds the properties alone, while
            // cast.columns below holds properties and cast quantities together in the order they
            // were asked for. A repeated name is added again, as nothing here looks for
            // duplicates.
            request.properties.push_back(*property);
        } else {
            return UsageError{unknownProperty(text)};
        }
        request.cast.columns.push_back(column);
    }
    return std::nullopt;
}

// An option that takes one of a few words, in any letter case: the word is turned into its value's
// number before the option's value is stored; any other word is refused with the list of the words.
template <typename Value>
CLI::Validator wordsOf(std::span<const std::pair<std::string_view, Value>> words, std::string_view what) {
    // The span and the view are captured, not what they point to, so the words and the description
    // must live as long as the app. The callers pass constexpr arrays at namespace scope and
    // string literals.
    return CLI::Validator(
        [words, what](std::string& text) -> std::string {
            std::string names;
            for (std::size_t k = 0; k < words.size(); ++k) {
                if (equalIgnoringAsciiCase(text, words[k].first)) {
                    // CLI11 reads an enumeration from its underlying number, so the word is
                    // replaced by that number in decimal. As in methodNames(), this works only
                    // through transform().
                    text = std::to_string(static_cast<int>(words[k].second));
                    return {};
                }
                // The separator depends on the position: nothing before the first word, "or"
                // before the last, a comma between. The three conductivity units give "mS/cm, S/m
                // or uS/cm".
                names += k == 0 ? "" : k + 1 == words.size() ? " or " : ", ";
                names += words[k].first;
            }
            return fmt::format("{} is not {}; choose {}", quotedForMessage(text), what, names);
        },
        "");
}

// The words are matched without regard to letter case, so no two in a list may differ by case
// alone. Their order here is the order in which a refusal lists them.
constexpr std::pair<std::string_view, TemperatureScale> temperatureScaleWords[] = {
    {"ipts68", TemperatureScale::Ipts68}, {"its90", TemperatureScale::Its90}};
constexpr std::pair<std::string_view, ConductivityUnit> conductivityUnitWords[] = {
    {"mS/cm", ConductivityUnit::MilliSiemensPerCentimetre},
    {"S/m", ConductivityUnit::SiemensPerMetre},
    {"uS/cm", ConductivityUnit::MicroSiemensPerCentimetre}};

// The pairs that wordsOf() needs are built at compile time from the table of absorption methods,
// each numbered by its place from 1. Holding them in a constant at namespace scope also keeps them
// alive for the validator's span.
constexpr auto absorptionMethodWords = [] {
    std::array<std::pair<std::string_view, std::int32_t>, std::size(absorptionMethods)> words{};
    for (std::size_t k = 0; k < words.size(); ++k) {
        words[k] = {absorptionMethods[k].word, static_cast<std::int32_t>(k + 1)};
    }
    return words;
}();

// The scale of the temperatures given: the formulas take IPTS-68, CTD data comes in ITS-90.
void addTemperatureScaleOption(CLI::App& app, TemperatureScale& scale) {
    // This is called for the program itself and for table with the same variable, so the scale may
    // be given before or after that command. svp has no such option and takes what was given
    // before it.
    app.add_option("--temperature-scale", scale,
                   "Scale of the temperatures given: ipts68 (default,\nthe calculator's) or its90")
        ->transform(wordsOf<TemperatureScale>(temperatureScaleWords, "a temperature scale"))
        ->option_text("SCALE");
}

// A number option of the table read as -p, -t and -s are (the program's own reader, its limits and its
// reasons), into value; the message of a bad one.
std::optional<UsageError> readNumberOption(std::string_view option, InputId input,
                                           const std::optional<std::string>& text,
                                           std::optional<float>& value) {
    // An option not given leaves the value empty, which keeps "not given" apart from a given 0; a
    // latitude of 0, for one, is a real latitude.
    if (!text) {
        return std::nullopt;
    }
    float read = 0;
    // The input's id serves as the index under which the reader finds the limits and the message
    // text finds the wording, so the wrong id here would check against another input's range.
    const auto field = static_cast<std::size_t>(input);
    if (const InputProblem problem = readInput(field, *text, read); problem != InputProblem::None) {
        return UsageError{
            fmt::format("{}: {}{}", option, describeProblem(problem, field, *text, "value"), usageHint)};
    }
    // The value is set only after the text has been accepted, so a caller that got no error for a
    // given text may dereference it.
    value = read;
    return std::nullopt;
}

// A setting of the cast's processing, within its limits.
// A strict lower limit is not a value of its own.
std::optional<UsageError> readSettingOption(std::string_view option, float lower, bool strict, float upper,
                                            std::string_view unit, const std::optional<std::string>& text,
                                            double& value) {
    // Without the option the setting is left untouched and so keeps the default it was constructed
    // with.
    if (!text) {
        return std::nullopt;
    }
    float read = 0;
    const InputProblem problem = readNumberWithin(lower, upper, *text, read);
    // A number on the lower limit lies within the range the reader checks, so a strict limit needs
    // the second test: "--bin 0" is read without a problem and refused here, with its range worded
    // as "above". Writing it as !(read > lower) would refuse a NaN too.
    if (problem == InputProblem::OutOfRange || (problem == InputProblem::None && strict && !(read > lower))) {
        return UsageError{fmt::format("{}: {} is out of range {}{} to {} {}{}", option,
                                      quotedForMessage(*text), strict ? "above " : "", lower, upper, unit,
                                      usageHint)};
    }
    if (problem != InputProblem::None) {
        // A number out of range has been answered above with the setting's own limits, so only
        // texts that are not a proper number remain. A setting has no InputId, and 0 is passed in
        // its place.
        return UsageError{
            fmt::format("{}: {}{}", option, describeProblem(problem, 0, *text, "value"), usageHint)};
    }
    // The number is read in single precision and then widened, so 0.1 is stored as about
    // 0.1000000015.
    value = read;
    return std::nullopt;
}

// The help text as CLI11 writes it.
TextRequest helpText(const CLI::App& app, const CLI::Error& request) {
    // Despite its name, exit() does not end the program: it writes to the streams it is given and
    // returns a status. Both streams are the same here, so the text is caught whichever one CLI11
    // picks, and the status is dropped because runCommandLine() gives its own.
    std::ostringstream text;
    app.exit(request, text, text);
    return {text.str()};
}

// `table density x.csv >> x.csv` would read its own rows back, and `> x.csv` a file the shell has just
// emptied.
bool outputIsTheInput(const std::string& inputPath) {
    // The comparison is between open descriptors because the standard output has no path to
    // compare with. With "-" both descriptors are open already, so nothing is opened or closed.
    if (inputPath == "-") {
        return platform::samePlainFile(platform::standardInput, platform::standardOutput);
    }
    // The file is opened for this comparison alone and closed again before returning; the table
    // command opens its input for itself.
    const int input = platform::openForReading(inputPath);
    if (input < 0) {
        return false; // the table command says why
    }
    const bool same = platform::samePlainFile(input, platform::standardOutput);
    platform::closeDescriptor(input);
    return same;
}

} // namespace

// All options are declared first, bound to local variables that must stay alive until the parse is
// over. After the parse come the checks on the whole line, then one branch per command that turns
// the variables into its request. Nothing is run here: every outcome, help and errors included, is
// returned as a CommandLine for runCommandLine(). The arguments are expected to start with the
// program's name.
CommandLine readCommandLine(const std::vector<std::string>& arguments) {
    CLI::App app{description, std::string(programName)};
    // The keys are the names given to the app above and to add_subcommand() below, so renaming a
    // command means renaming its key. The formatter is set before the subcommands are added
    // because each copies its parent's settings when it is created.
    app.formatter(std::make_shared<HelpFormatter>(std::map<std::string, std::string>{
        {std::string(programName),
         fmt::format("{}\n       {}\n       {}\n       {}", valueUsage, listUsage, tableUsage, svpUsage)},
        {"list", listUsage},
        {"table", tableUsage},
        {"svp", svpUsage}}));
    // The same command line on every system: CLI11 would take /x for an option on Windows, and a path
    // such as /data/profile.csv with it. The subcommands inherit this.
    app.allow_windows_style_options(false);
    // Left-over arguments are reported below, in their order; the subcommands inherit this too.
    app.allow_extras();
    // The flag is bound to no variable. Its count is looked at after the parse, where the whole
    // line can be examined for other arguments.
    CLI::Option* versionFlag =
        app.add_flag("--version")->description("Display program version information and exit");
    // No command at all has to be allowed, since a single value is asked for without one.
    app.require_subcommand(0, 1);

    // Besides the single value's own inputs, this request holds the method settings and the
    // temperature scale for the table command, whose options write into the same fields and whose
    // branch copies them from here.
    ValueRequest value;
    std::string propertyText;
    app.add_option("PROPERTY", propertyText,
                   fmt::format("Property id (0 to {}) or name, see 'nerlo-calc list'", propertyCount - 1));
    // The pointers are kept to find out after the parse whether an input was given. The app owns
    // the options, so they stay valid as long as it does.
    std::vector<CLI::Option*> inputOptions;
    for (InputId id = 0; id < inputCount; ++id) {
        const InputEntry& entry = inputEntry(id);
        // An input with no option letter in the input table is not one of the single value's and
        // gets no option here.
        if (!entry.option.empty()) {
            // The name passed has the form "-p,--pressure", which declares both spellings at once.
            // The text lands in the slot of its id, unread, so the reading and its reasons are
            // left to the program's own reader.
            inputOptions.push_back(
                app.add_option(fmt::format("{},--{}", entry.option, entry.name),
                               value.inputs[static_cast<std::size_t>(id)],
                               fmt::format("{} ({} to {})", entry.description, entry.lower, entry.upper))
                    ->option_text(std::string(entry.letter)));
        }
    }
    CLI::Option* rawFlag =
        app.add_flag("--raw", value.raw,
                     "Print the shortest decimal that reads back as the\nsame float, not the dialog's text");
    addMethodOptions(app, value.methods);
    addTemperatureScaleOption(app, value.temperatureScale);

    CLI::App* list = app.add_subcommand(
        "list", fmt::format("The {} properties: id, name, Russian name, unit, inputs", propertyCount));
    list->group("Commands");
    bool listInEnglish = false;
    list->add_flag("--english", listInEnglish, "English names and units (ASCII) for the Russian ones");

    CLI::App* table = app.add_subcommand("table", "Append property columns to a CSV table; see table --help");
    table->group("Commands");
    table->footer(tableFooter);
    std::vector<std::string> tableArguments;
    // A single vector collects properties and file alike, because CLI11 cannot tell them apart;
    // readTableArguments() separates them after the parse. Being required, it holds at least one
    // argument when the parse succeeds.
    table
        ->add_option("PROPERTY... [FILE|-]", tableArguments,
                     "Property ids or names, then the table's file\n(none or -: the standard input)")
        ->required()
        ->type_name("");
    // The method options may stand before or after "table"; both fill the same settings.
    addMethodOptions(*table, value.methods);
    unsigned tableJobs = 0; // one per available core
    std::string tableDelimiter = ",";
    // The check only accepts or refuses. The text is turned into the character after the parse,
    // where the result is dereferenced without a test because this check has already passed it.
    table
        ->add_option("--delimiter", tableDelimiter,
                     "Cell delimiter of the table read and written:\n',' (default), ';' or tab")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                return delimiterNamed(text)
                           ? std::string()
                           : quotedForMessage(text) + " is not a delimiter; choose ',', ';' or tab";
            },
            "DELIMITER"))
        ->option_text("DELIMITER");
    // The range starts at 1, so a typed 0 is refused and the 0 in tableJobs can only mean that the
    // option was not given.
    table
        ->add_option("--jobs", tableJobs,
                     "Threads computing blocks of rows (default: one per processor the program may use)")
        ->check(wholeNumber())
        ->check(CLI::Range(1u, 1024u).description(""))
        ->option_text("N");
    // Many of the table's options write straight into this request, while the numbers kept as
    // text, the methods, the scale, the jobs and the delimiter are copied in after the parse.
    TableRequest request;
    addTemperatureScaleOption(*table, value.temperatureScale);
    table
        ->add_option("--conductivity-unit", request.cast.conductivityUnit,
                     "Unit of a conductivity column without one in its\nheader, and of the conductivity "
                     "column written:\nmS/cm, S/m or uS/cm")
        ->transform(wordsOf<ConductivityUnit>(conductivityUnitWords, "a conductivity unit"))
        ->option_text("UNIT");
    std::optional<std::string> latitudeText, referencePressureText; // read once the line is parsed
    table
        ->add_option("--latitude", latitudeText,
                     "Latitude of the cast, degrees north (-90 to 90),\nfor "
                     "the depth; over a lat column or a .cnv\nfile's own")
        ->option_text("DEG");
    table
        ->add_option(
            "--cast", request.cast.castColumn,
            "Column whose changes start a new cast (for n2,\ngeopotential-anomaly, mean-sound-speed)")
        ->option_text("COLUMN");
    table->add_flag("--verbose", request.verbose,
                    "Every message about the rows (else a kind of message\nis written three times, "
                    "then counted)");
    table
        ->add_option("--reference-pressure", referencePressureText,
                     "Reference pressure of potential-density, dbar\n(default 0: sigma-theta + 1000)")
        ->option_text("P");
    // Whether the frequency is required depends on the columns asked for, which are known only
    // once the arguments have been sorted, so the option cannot be marked required here.
    std::optional<std::string> frequencyText, pHText;
    table
        ->add_option("--frequency", frequencyText,
                     "Frequency of the absorption column, kHz (0.1 to\n1000); the column needs it")
        ->option_text("KHZ");
    table->add_option("--ph", pHText, "pH of the sea water for the absorption (7 to 9,\ndefault 8)")
        ->option_text("PH");
    table
        ->add_option(
            "--absorption", request.cast.absorptionMethod,
            "Formula of the absorption: francois-garrison\n(default), fisher-simmons or ainslie-mccolm")
        ->transform(wordsOf<std::int32_t>(absorptionMethodWords, "an absorption formula"))
        ->option_text("METHOD");

    // This is a reference into the request, so settings made through it are part of what is
    // returned. The request must stay in place until the last of them is written.
    CastProcessing& processing = request.cast.processing;
    std::optional<std::string> soakDepthText, minVelocityText, rateWindowText, binText;
    std::string binBy = "pressure";
    table->add_flag("--downcast", processing.downcast,
                    "Only the downcast: from the start of the descent\nproper to the deepest scan");
    // excludes() looks the other option up at once and throws if it does not exist, so --downcast
    // has to be declared before this.
    table->add_flag("--upcast", processing.upcast, "Only the upcast: from the deepest scan up")
        ->excludes("--downcast");
    table
        ->add_option("--soak-depth", soakDepthText,
                     "The descent proper starts where the pressure last\nleaves the surface band above "
                     "P dbar (after a\nsoak deeper than it: at the top of the rise);\ndefault 0")
        ->option_text("P");
    table->add_flag("--loop-edit", processing.loopEdit,
                    "Leave out the slow scans, the loops (a pressure\nnot beyond every one before it) and "
                    "the scans\nthe file flags");
    table->add_option("--min-velocity", minVelocityText, "The loop edit's least speed, m/s (default 0.25)")
        ->option_text("V");
    table
        ->add_option("--rate-window", rateWindowText,
                     "Seconds of scans each descent rate is fitted over\n(default 2)")
        ->option_text("S");
    // The size stays text until after the parse, so that a missing --bin leaves binSize unset and
    // no averaging is asked for.
    table
        ->add_option("--bin", binText,
                     "Average the good scans into bins of SIZE dbar (or m)\ncentred on its multiples, with "
                     "a scans column")
        ->option_text("SIZE");
    // IsMember compares letter case too, so "Depth" is refused here, and the later comparison with
    // "depth" can be exact.
    table->add_option("--bin-by", binBy, "What the bins divide: pressure (dbar) or depth (m)")
        ->check(CLI::IsMember({"pressure", "depth"}))
        ->option_text("pressure|depth");

    // A cast's sound-velocity profile: the table's reading of the cast, then a profile writer.
    CLI::App* svp =
        app.add_subcommand("svp", "A cast's sound-velocity profile for an echosounder; see svp --help");
    svp->group("Commands");
    svp->footer(svpFooter);
    // svp fills a table request of its own inside this one. The options it shares with table by
    // name are declared again below and bound to separate variables, so the two commands do not
    // write into each other's settings.
    SvpRequest svpRequest;
    std::string svpInput;
    svp->add_option("FILE", svpInput, "The cast: a .cnv file or a CSV table (- for the\nstandard input)")
        ->required()
        ->type_name("");
    std::string svpFormat;
    svp->add_option("--format", svpFormat, svpFormatHelp())
        ->required()
        ->check(svpFormatCheck())
        ->option_text("FORMAT");
    std::string svpOutput;
    svp->add_option("-o,--output", svpOutput, "The file to write (default: the standard output)")
        ->option_text("OUT");
    // It is set before the parse, so it stands when the option is not given. The help below marks
    // its default by the word and not by this number, so the two must go on naming the same
    // method.
    svpRequest.table.methods.soundSpeedMethod = 3; // Chen and Millero, UNESCO's standard and Sea-Bird's svCM
    svp->add_option("--sound-speed", svpRequest.table.methods.soundSpeedMethod,
                    methodOptionHelp(methodChoice("sound-speed"), "chen-millero"))
        ->transform(methodNames(methodChoice("sound-speed").methods))
        ->option_text("METHOD");
    std::optional<std::string> svpLatitudeText;
    svp->add_option(
           "--latitude", svpLatitudeText,
           "Latitude of the cast, degrees north, for the depth\n(over a lat column or a .cnv file's own)")
        ->option_text("DEG");
    svp->add_option("--conductivity-unit", svpRequest.table.cast.conductivityUnit,
                    "Unit of a conductivity column without one in its\nheader: mS/cm, S/m or uS/cm")
        ->transform(wordsOf<ConductivityUnit>(conductivityUnitWords, "a conductivity unit"))
        ->option_text("UNIT");
    svp->add_option("--cast", svpRequest.table.cast.castColumn,
                    "Column whose changes start a new cast (one\nprofile each)")
        ->option_text("COLUMN");
    std::vector<std::string> svpFrequencyTexts;
    // An option bound to a vector would otherwise go on taking values: in "--frequency 38
    // cast.cnv" the file would be read as a second frequency. With one value each, several
    // frequencies are given by repeating the option.
    svp->add_option("--frequency", svpFrequencyTexts,
                    "Frequency of an abs file, kHz (0.1 to 1000); one\nfile per --frequency")
        ->option_text("KHZ")
        ->allow_extra_args(false);
    std::optional<std::string> svpPHText;
    svp->add_option("--ph", svpPHText, "pH of the sea water for an abs file (default 8)")->option_text("PH");
    svp->add_flag("--as-is", svpRequest.asIs,
                  "The rows are a profile already: no downcast, loop\nedit or 1 dbar bins");
    // No validator is attached, unlike table's --delimiter; the text is tested in svp's branch
    // after the parse.
    std::string svpDelimiter = ",";
    svp->add_option("--delimiter", svpDelimiter, "Cell delimiter of a CSV table: ',' (default), ';'\nor tab")
        ->option_text("DELIMITER");

    app.footer(examplesText());
    // This runs on the arguments as given and needs the app with all its options declared, so it
    // stands after the last add_option() and before the parse.
    if (const std::optional<std::string> problem = optionWithoutItsValue(app, arguments)) {
        return UsageError{*problem + usageHint};
    }
    try {
        // CLI11 takes the arguments last first, without the program's name.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        // The program's name, first in the arguments, is last once reversed: "nerlo-calc list
        // --english" leaves "--english", "list". The test keeps pop_back() from being called on an
        // empty vector.
        if (!reversed.empty()) {
            reversed.pop_back();
        }
        app.parse(reversed);
    } catch (const CLI::CallForHelp& help) {
        // The two help requests are themselves kinds of ParseError, so they have to be caught
        // before it; otherwise a request for help would end as a usage error.
        return helpText(app, help);
    } catch (const CLI::CallForAllHelp& help) {
        return helpText(app, help);
    } catch (const CLI::ParseError& error) {
        // The parser's message quotes arguments as they were given.
        constexpr std::size_t longestParseMessage = 300;
        return UsageError{fmt::format("{}{}", shownText(error.what(), longestParseMessage), usageHint)};
    }
    // The flag is looked at before left-over arguments and the commands, so it settles the outcome
    // of any line that parses.
    if (versionFlag->count() > 0) {
        // The program's name and --version make two arguments, so a third means that something
        // else was given along with it.
        if (arguments.size() > 2) {
            std::string others;
            for (std::size_t at = 1; at < arguments.size(); ++at) {
                if (arguments[at] != "--version") {
                    others += (others.empty() ? "" : " ") + arguments[at];
                }
            }
            return UsageError{"--version takes no other arguments: " + shownText(others, shownNameLength)};
        }
        return TextRequest{std::string(programName) + " " NERLO_VERSION "\n"};
    }
    // allow_extras() lets the parse succeed with arguments left over, so without this test they
    // would be silently ignored.
    if (const std::optional<std::string> extra = argumentsNotExpected(app)) {
        constexpr std::size_t longestParseMessage = 300;
        return UsageError{shownText(*extra, longestParseMessage) + usageHint};
    }

    const bool valueOptionGiven =
        std::ranges::any_of(inputOptions, [](auto* option) { return option->count() > 0; }) ||
        rawFlag->count() > 0;
    // For example, "-p 0 table density x.csv" is refused, since a table takes its inputs from its
    // columns. The method options and the temperature scale are not counted: they may stand before
    // the table command.
    if ((*list || *table) && (valueOptionGiven || !propertyText.empty())) {
        return UsageError{
            "-p, -t, -s, --raw and a PROPERTY before the command are for a single value; see --help"};
    }
    if (*list) {
        return ListRequest{listInEnglish};
    }
    if (*svp) {
        TableRequest& svpTable = svpRequest.table;
        svpTable.inputPath = svpInput;
        svpTable.jobs = 1;
        svpTable.cast.temperatureScale = value.temperatureScale;
        svpTable.cast.temperatureScaleGiven = value.temperatureScale != TemperatureScale::Ipts68;
        const auto delimiter = delimiterNamed(svpDelimiter);
        if (!delimiter) {
            return UsageError{quotedForMessage(svpDelimiter) + " is not a delimiter; choose ',', ';' or tab" +
                              std::string(usageHint)};
        }
        svpTable.dialect.delimiter = *delimiter;
        // The option is required and its check has accepted the name by the same lookup, so the
        // result is known to hold a format.
        svpRequest.format = *svpFormatNamed(svpFormat);
        // Both "-" and an empty name leave the output unset, which stands for the standard output.
        if (!svpOutput.empty() && svpOutput != "-") {
            svpRequest.output = svpOutput;
        }
        if (std::optional<UsageError> problem =
                readNumberOption("--latitude", input::latitude, svpLatitudeText, svpTable.cast.latitude)) {
            return *std::move(problem);
        }
        std::optional<float> pH;
        if (std::optional<UsageError> problem = readNumberOption("--ph", input::pH, svpPHText, pH)) {
            return *std::move(problem);
        }
        // The pH is read into an optional first, so a missing option leaves the default that the
        // request was constructed with.
        svpRequest.pH = pH.value_or(svpRequest.pH);
        // Every frequency passes the same limits as table's. The first bad one ends the reading
        // with its message, and the good ones keep the order given. Dereferencing is sound because
        // a given text without a problem has set the value.
        for (const std::string& text : svpFrequencyTexts) {
            std::optional<float> frequency;
            if (std::optional<UsageError> problem =
                    readNumberOption("--frequency", input::frequency, text, frequency)) {
                return *std::move(problem);
            }
            svpRequest.frequencies.push_back(*frequency);
        }
        return svpRequest;
    }
    if (*table) {
        // By now these hold the method options from before and after the word "table", as both
        // sets wrote into the same settings.
        request.methods = value.methods;
        request.cast.temperatureScale = value.temperatureScale;
        request.cast.temperatureScaleGiven = value.temperatureScale != TemperatureScale::Ipts68;
        request.jobs = tableJobs;
        request.dialect.delimiter = *delimiterNamed(tableDelimiter);
        if (std::optional<UsageError> problem =
                readNumberOption("--latitude", input::latitude, latitudeText, request.cast.latitude)) {
            return *std::move(problem);
        }
        if (std::optional<UsageError> problem =
                readNumberOption("--reference-pressure", input::referencePressure, referencePressureText,
                                 request.cast.referencePressure)) {
            return *std::move(problem);
        }
        std::optional<float> pH;
        if (std::optional<UsageError> problem =
                readNumberOption("--frequency", input::frequency, frequencyText, request.cast.frequency)) {
            return *std::move(problem);
        }
        if (std::optional<UsageError> problem = readNumberOption("--ph", input::pH, pHText, pH)) {
            return *std::move(problem);
        }
        request.cast.pH = pH.value_or(request.cast.pH);
        // This has to come before the list of settings below, which takes the unit of --bin's
        // message from it.
        processing.binByDepth = binBy == "depth";
        // The size is read into a local, because the loop needs a plain double to write to while
        // binSize is to be set only when the option was given.
        double binSize = 0;
        // Each row is an option, its lower limit and whether that is strict, its upper limit, its
        // unit, the text given and the setting to fill. The rows must agree in type to form one
        // list, hence the f on every limit. A zero is allowed for the soak depth and the velocity
        // but not for the window or the bin size.
        for (const auto& [option, lower, strict, upper, unit, text, setting] :
             {std::tuple{"--soak-depth", 0.0f, false, 11000.0f, "dbar", &soakDepthText,
                         &processing.soakDepth},
              std::tuple{"--min-velocity", 0.0f, false, 10.0f, "m/s", &minVelocityText,
                         &processing.minVelocity},
              std::tuple{"--rate-window", 0.0f, true, 3600.0f, "s", &rateWindowText, &processing.rateWindow},
              std::tuple{"--bin", 0.0f, true, 11000.0f, processing.binByDepth ? "m" : "dbar", &binText,
                         &binSize}}) {
            if (std::optional<UsageError> problem =
                    readSettingOption(option, lower, strict, upper, unit, *text, *setting)) {
                return *std::move(problem);
            }
        }
        if (binText) {
            processing.binSize = binSize;
        }
        // The arguments are moved from here and not used again. This must come before the
        // frequency test, which looks through the columns that it fills in.
        if (std::optional<UsageError> problem = readTableArguments(std::move(tableArguments), request)) {
            return *std::move(problem);
        }
        // Only the combination is refused: a frequency given without the absorption column passes.
        if (!request.cast.frequency &&
            std::ranges::find(request.cast.columns, TableColumn{CastQuantity::Absorption}) !=
                request.cast.columns.end()) {
            return UsageError{"the absorption column needs its frequency: give --frequency KHZ" +
                              std::string(usageHint)};
        }
        return request;
    }
    if (propertyText.empty()) {
        return UsageError{
            "name a PROPERTY, or a command: list, table\nRun 'nerlo-calc --help' for the usage."};
    }
    // Only properties are looked up here. A word known solely as a cast quantity is reported as an
    // unknown property, since such a quantity is a column of a table.
    const auto property = findProperty(propertyText);
    if (!property) {
        return UsageError{unknownProperty(propertyText)};
    }
    value.property = *property;
    return value;
}

int runCommandLine(CommandLine commandLine) {
    // One overload stands for each kind of outcome, and std::visit does not compile if a kind has
    // none, so a new request type needs its operator here. Each returns the program's exit status.
    struct Run {
        int operator()(ValueRequest& request) const { return runValue(std::move(request)); }
        int operator()(ListRequest& request) const { return runList(request.inEnglish); }
        int operator()(SvpRequest& request) const { return runSvp(std::move(request)); }
        int operator()(TableRequest& request) const {
            // This has to come before runTable(), as once rows are written to the file being read,
            // the input is already changed.
            if (outputIsTheInput(request.inputPath)) {
                printError(fmt::format(
                    "the output is the input ({}): write the table to another file",
                    request.inputPath == "-" ? "stdin" : shownText(request.inputPath, shownNameLength)));
                return exitBadUsage;
            }
            return runTable(std::move(request));
        }
        // The help or version text is written (and checked) like any other output.
        int operator()(TextRequest& text) const { return writeOutput(text.text); }
        // A usage error was built as a complete message, with its hint where it has one, so it is
        // only printed here, and the exit status is the one for bad usage.
        int operator()(UsageError& error) const {
            printError(error.message);
            return exitBadUsage;
        }
    };
    // The variant is visited as an lvalue, so the overloads receive references they can move from.
    // That is sound because commandLine is this function's own copy and is not used afterwards.
    return std::visit(Run{}, commandLine);
}

} // namespace nerlo::cli
