// Whole tables: header forms, passed-through cells, bad rows amid good ones, line ends, large inputs
// and the failures that stop a run.
#include "calc_runner.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>
#include <sys/statvfs.h>

namespace nerlo::testing {
namespace {

// Ids under which shortestText computes the expected texts. The command line takes a property by
// its word or by its id: "13" among the arguments further down must give the same column as
// "sound-speed".
constexpr PropertyId density = 10, soundSpeed = 13, surfaceTension = 11, freezingTemperature = 15;

// The appended cells of a row: the shortest texts of density and sound speed.
std::string densityAndSoundSpeed(const SeaState& state) {
    return "," + shortestText(density, state) + "," + shortestText(soundSpeed, state);
}

// A header spelling with one row to go under it. The row differs from case to case only in column
// order and extra cells, so the same two computed values are expected each time.
struct HeaderCase {
    const char* header;
    const char* row; // the row for the state below, in the header's column order
};

// 35.5 and 18.25 have exact binary values, so the number read from the text and the constant here
// are the same float and the output can be compared byte for byte.
constexpr SeaState surfaceWater{.S = 35.5f, .T = 18.25f, .P = 10};

// Between them the cases show that a name is matched without regard to letter case, quotes,
// surrounding blanks, a leading byte order mark or a unit in brackets, and that columns may stand
// in any order among others. Units given here are ones that leave the values as they are, since
// each case expects the result for surfaceWater.
const HeaderCase headerCases[] = {
    {"P,T,S", "10,18.25,35.5"},
    {"pressure,temperature,salinity", "10,18.25,35.5"},
    {"S,T,P", "35.5,18.25,10"},
    {"Salinity,TEMPERATURE,Pressure", "35.5,18.25,10"},
    {"station,t,depth,p,s,comment", "A7,18.25,9.9,10,35.5,calm"},
    {"\"P\", T ,\"salinity\"", "10,18.25,35.5"},
    {"\xEF\xBB\xBF\"P\",T,S", "10,18.25,35.5"}, // with the byte order mark of some spreadsheets
    {"\xEF\xBB\xBF\"id, no\",P,T,S", "\"7, b\",10,18.25,35.5"},
    {"P,T,S,density", "10,18.25,35.5,1.5"},           // a column named like a new one is only passed through
    {"Pressure [dbar],T (degC),SP", "10,18.25,35.5"}, // units after the names; SP, practical salinity
    {"p (decibar), temperature [IPTS-68], salinity (PSU)", "10,18.25,35.5"},
};

// Throughout these tests the exit status is 0 when the whole table was computed, 1 when some rows
// were bad but the rest was written, 2 when the header or an option is refused, and 3 when a file
// cannot be opened or the output cannot be written.
TEST(CalcTable, FindsItsInputColumnsByAnyHeaderForm) {
    for (const HeaderCase& header : headerCases) {
        SCOPED_TRACE(header.header);
        const std::string input = std::string(header.header) + "\n" + header.row + "\n";
        const CalcRun run = runCalc({"table", "density", "sound-speed"}, input);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        // The header comes back byte for byte, with its byte order mark, quotes and units, and
        // only then the new names. In the case with a density column of its own, the output
        // therefore has two columns of that name, and the old one keeps its 1.5.
        EXPECT_EQ(run.out, std::string(header.header) + ",density,sound-speed\n" + header.row +
                               densityAndSoundSpeed(surfaceWater) + "\n");
        EXPECT_EQ(run.err, "");
    }
}

// Which columns are required depends on the properties asked for, so each case carries its own
// list.
struct BadHeaderCase {
    std::vector<std::string> properties;
    const char* input;
    // A part of the expected message; an empty text means that the run must succeed.
    const char* message;
};

// A missing or doubled column is an error only if a chosen property reads it. "T,S,P,p" has two
// pressure columns and still runs for surface tension, while "P,T,S,pressure" stops density.
const BadHeaderCase badHeaderCases[] = {
    {{"density"}, "P,T\n1,2\n", "stdin:1: no salinity column: the header must name one S or salinity column"},
    {{"density"}, "depth,T,S\n1,2,3\n", "no pressure column"},
    {{"density"}, "P,T,S,pressure\n1,2,3,4\n", "stdin:1: two pressure columns: 1 (P) and 4 (pressure)"},
    {{"freezing-temperature"}, "P,S\n1,2\n", ""},    // needs no temperature: runs
    {{"surface-tension"}, "T,S,P,p\n1,2,3,4\n", ""}, // the pressure columns are not read
    {{"density"}, "", "stdin:1: the input is empty: a table starts with a header row"},
    // CR line ends: the whole file is one line, even if that line happens to name every column.
    {{"density"}, "P,T,S\r1,2,3\r", "stdin:1: the file has CR line ends, which are not read as line ends"},
    {{"density"}, "P,T,S,note\r1,2,3,a\r", "stdin:1: the file has CR line ends"},
    {{"density"}, "P,T,\"S\"\r1,2,3\r", "stdin:1: the file has CR line ends"},
    // The open quote would swallow every row into the header.
    {{"density"}, "P,T,S,\"note\n1,2,3\n4,5,6\n", "stdin:1: quoted cell not closed: lines 1 to 3"},
};

TEST(CalcTable, NeedsExactlyOneColumnForEachInputItsPropertiesTake) {
    for (const BadHeaderCase& header : badHeaderCases) {
        SCOPED_TRACE(header.input);
        std::vector<std::string> arguments{"table"};
        arguments.insert(arguments.end(), header.properties.begin(), header.properties.end());
        const CalcRun run = runCalc(arguments, header.input);
        if (*header.message == '\0') {
            EXPECT_EQ(run.exitStatus, 0) << run.err;
            // The cases that succeed have one data row each, so the output is the header and that
            // row.
            EXPECT_EQ(splitLines(run.out).size(), 2u);
        } else {
            EXPECT_EQ(run.exitStatus, 2);
            // The header is judged before anything is written, so a refused table leaves stdout
            // empty, without even a header line.
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find(header.message), std::string::npos) << run.err;
        }
    }
}

// The same table separated by semicolons or tabs gives the same values, its own delimiter between the
// new cells; a header in another dialect than the one asked for is named as such.
TEST(CalcTable, ReadsAndWritesTablesSeparatedBySemicolonsOrTabs) {
    // The first name holds a comma inside quotes and the second ends in a doubled quote. Both must
    // survive a change of delimiter, as must the CRLF line ends.
    const std::string table = "name,P,T,S\r\n\"a,b\",10,18.25,35.5\r\n\"c\"\"\",1000,2.5,34.7\r\n";
    const CalcRun comma = runCalc({"table", "density", "sound-speed"}, table);
    ASSERT_EQ(comma.exitStatus, 0) << comma.err;
    // The word is what the command line takes, the character is what stands in the file; they
    // differ for the tab.
    for (const auto& [word, delimiter] : {std::pair{";", ';'}, std::pair{"tab", '\t'}}) {
        SCOPED_TRACE(word);
        // The expected output is the comma run's with its delimiters exchanged, so the computed
        // values must agree to the last digit with those of the comma table.
        std::string input = table, expected = comma.out;
        // Commas only stand between cells here, but for the one quoted.
        for (std::string* text : {&input, &expected}) {
            // This also changes the comma inside the quoted name, giving "a;b" for the semicolon.
            // The next line finds that cell by its opening quote, steps past the quote and puts
            // the three characters back to a,b.
            std::ranges::replace(*text, ',', delimiter);
            text->replace(text->find("\"a") + 1, 3, "a,b");
        }
        for (const char* jobs : {"1", "3"}) {
            const CalcRun run =
                runCalc({"table", "--jobs", jobs, "--delimiter", word, "density", "sound-speed"}, input);
            EXPECT_EQ(run.exitStatus, 0) << run.err;
            EXPECT_EQ(run.out, expected);
        }
        // Read with the default comma, the header is a single cell that names no column. The run
        // must then stop and name the delimiter to use instead.
        const CalcRun asComma = runCalc({"table", "density"}, input);
        EXPECT_EQ(asComma.exitStatus, 2);
        // A tab appears in three forms: as the escape \x09 where the header is quoted, as the word
        // "tabs" in the explanation, and as the argument "tab" in the advice. The semicolon is
        // bare in the quoted header and in single quotes in the other two places.
        EXPECT_EQ(asComma.err,
                  fmt::format("nerlo-calc: stdin:1: no pressure, temperature or salinity column in "
                              "the header \"name{0}P{0}T{0}S\": the file seems to be separated by "
                              "{1}: use --delimiter {2}\n",
                              delimiter == '\t' ? "\\x09" : ";", delimiter == '\t' ? "tabs" : "';'",
                              delimiter == '\t' ? "tab" : "';'"));
    }
    // The opposite mistake: a comma table read with semicolons gets the same kind of advice.
    const CalcRun asSemicolon = runCalc({"table", "--delimiter", ";", "density"}, table);
    EXPECT_EQ(asSemicolon.exitStatus, 2);
    EXPECT_EQ(asSemicolon.err,
              "nerlo-calc: stdin:1: no pressure, temperature or salinity column in the header "
              "\"name,P,T,S\": the file seems to be separated by ',': use --delimiter ','\n");

    // A decimal comma stays a bad cell, said to be one.
    const CalcRun decimalComma = runCalc({"table", "--delimiter", ";", "density"}, "P;T;S\n0;10;35,5\n");
    // Status 1, not 2: the header was good, so this is a bad row and not a refused table.
    EXPECT_EQ(decimalComma.exitStatus, 1);
    EXPECT_EQ(decimalComma.out, "P;T;S;density\n0;10;35,5;\n");
    // Only the first line is compared, because the count of bad rows follows it.
    EXPECT_EQ(
        splitLines(decimalComma.err).front(),
        "nerlo-calc: stdin:2: column 3 (S): \"35,5\" has text after the number (a decimal comma, which is "
        "not read: numbers take a point whatever the delimiter)");

    const CalcRun unknown = runCalc({"table", "--delimiter", "|", "density"}, table);
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_NE(unknown.err.find("\"|\" is not a delimiter; choose ',', ';' or tab"), std::string::npos)
        << unknown.err;
}

// A header of another kind of file gets one message that shows what was read and the likely reason.
TEST(CalcTable, SaysWhatTheHeaderReadAndWhyWhenItNamesNoColumn) {
    // The length is passed because the text holds NUL bytes, at which a plain literal would end.
    // The header has 16 bytes: two of byte order mark and seven characters of two bytes each. Its
    // line ends at the byte \n, so the NUL after that byte belongs to the next line, and the last
    // header cell reads \x00S\x00\x0D\x00 in the message below.
    const std::string utf16 =
        std::string("\xFF\xFEP\0,\0T\0,\0S\0\r\0\n\0", 16) + std::string("1\0\r\0\n\0", 8);
    const struct {
        // A std::string, since two of the inputs hold NUL bytes that a const char* would cut
        // short.
        std::string input;
        const char* message;
    } cases[] = {
        {"# station 7\nP,T,S\n0,10,35\n",
         "no pressure, temperature or salinity column in the header \"# station 7\": a blank or comment line "
         "seems to come before the header, which must be the first line"},
        {"\nP,T,S\n0,10,35\n", "no pressure, temperature or salinity column in the header \"\": a blank or "
                               "comment line seems to come before the header, which must be the first line"},
        {"sep=;\nP;T;S\n0;10;35\n",
         "no pressure, temperature or salinity column in the header \"sep=;\": a "
         "\"sep=\" line, as spreadsheets write it, comes before the header: remove it "
         "and use --delimiter ';'"},
        {utf16,
         "no pressure, temperature or salinity column in the header \"\\xFF\\xFEP\\x00\", \"\\x00T\\x00\", "
         "\"\\x00S\\x00\\x0D\\x00\": the file seems to be UTF-16: convert it to UTF-8 first (for example "
         "with iconv -f UTF-16 -t UTF-8)"},
        {"Pressure [dbar],Temperatur (degC),SP\n0,10,35\n",
         "no temperature column: the header must name one T or temperature column; it reads \"Pressure "
         "[dbar]\", \"Temperatur (degC)\", \"SP\""},
        {"station,x1,x2,x3,x4,x5,x6\n",
         "no pressure, temperature or salinity column: the header must name one P "
         "or pressure, one T or temperature and one S or salinity column; it reads "
         "\"station\", \"x1\", \"x2\", \"x3\", \"x4\", \"x5\", ... (7 cells)"},
        {"P [kPa],T,S\n0,10,35\n",
         "column 1 (P [kPa]): pressure is read in dbar, psi, bar, m of fresh water or ft of "
         "fresh water, not in \"kPa\""},
        {std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03\n", 11), // a gzip file
         "no pressure, temperature or salinity column in the header "
         "\"\\x1F\\x8B\\x08\\x00\\x00\\x00\\x00\\x00\\x00"
         "\\x03\": the file seems to be binary, not text: a table is a CSV text file (or a Sea-Bird .cnv "
         "file in "
         "ASCII)"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.input);
        const CalcRun run = runCalc({"table", "density"}, test.input);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        // The whole of stderr is compared, so a header of the wrong kind must give exactly one
        // line, not one for each missing column.
        EXPECT_EQ(run.err, std::string("nerlo-calc: stdin:1: ") + test.message + "\n");
    }
}

// A bad row must not stop the run or shift later rows: it is written with its own cells unchanged
// and two empty new ones. All its bad cells are reported, not just the first.
TEST(CalcTable, BadRowsGetEmptyCellsAndTheRowsAfterThemAreStillComputed) {
    const std::string input = "id,P,T,S\n"
                              "a,0,10,35\n"
                              "b,20000,10,35\n" // line 3: pressure out of range
                              "c,100,10,35\n"
                              "d,100,warm,35\n" // line 5: temperature not a number
                              "e,100,10\n"      // line 6: a cell short, written as it is
                              "f,200,5,35\n"
                              "g,200,5, \n" // line 8: salinity blank
                              "h,x,-9,99\n" // line 9: three bad cells, each reported
                              "i,300,4,34\n";
    const CalcRun run = runCalc({"table", "density", "sound-speed"}, input);
    EXPECT_EQ(run.exitStatus, 1);
    // Rows b, d, e, g and h end in ",,", one comma for each property. Row e has only three cells
    // and is not filled up to the header's four, so its new cells do not line up with their
    // columns.
    const std::string expected = "id,P,T,S,density,sound-speed\n"
                                 "a,0,10,35" +
                                 densityAndSoundSpeed({.S = 35, .T = 10, .P = 0}) +
                                 "\n"
                                 "b,20000,10,35,,\n"
                                 "c,100,10,35" +
                                 densityAndSoundSpeed({.S = 35, .T = 10, .P = 100}) +
                                 "\n"
                                 "d,100,warm,35,,\n"
                                 "e,100,10,,\n"
                                 "f,200,5,35" +
                                 densityAndSoundSpeed({.S = 35, .T = 5, .P = 200}) +
                                 "\n"
                                 "g,200,5, ,,\n"
                                 "h,x,-9,99,,\n"
                                 "i,300,4,34" +
                                 densityAndSoundSpeed({.S = 34, .T = 4, .P = 300}) + "\n";
    EXPECT_EQ(run.out, expected);
    // Messages come in the order of the lines, and within a line in the order of the columns. Row
    // h gives three of them but counts once in the last line: b, d, e, g and h make 5 of 9.
    EXPECT_EQ(splitLines(run.err),
              (std::vector<std::string>{
                  "nerlo-calc: stdin:3: column 2 (P): \"20000\" is out of range 0 to 11000 dbar",
                  "nerlo-calc: stdin:5: column 3 (T): \"warm\" is not a number",
                  "nerlo-calc: stdin:6: the row has 3 cells, the header 4",
                  "nerlo-calc: stdin:8: column 4 (S): an empty cell",
                  "nerlo-calc: stdin:9: column 2 (P): \"x\" is not a number",
                  "nerlo-calc: stdin:9: column 3 (T): \"-9\" is out of range -3 to 40 \u00B0C",
                  "nerlo-calc: stdin:9: column 4 (S): \"99\" is out of range 0 to 42",
                  "nerlo-calc: stdin: rows with bad values: 5 of 9; their new cells are empty",
              }));
}

// The rows outside the published domain of the chosen sound-speed formula are counted once, after the
// table, whichever way the rows are computed; the values are written all the same, and the run succeeds.
TEST(CalcTable, SaysOnceHowManyRowsLieOutsideTheSoundSpeedFormulasDomain) {
    // The second and third rows lie outside the domain, one by salinity and one by temperature.
    // The last one lies just inside: 1000 kg/cm² is 980.665 bar, or 9806.65 dbar, a little more
    // than its 9806.
    const std::string input = "P,T,S\n"
                              "1000,10,35\n"
                              "0,0,20\n"     // fresher than Del Grosso's 30
                              "100,31,35\n"  // warmer than his 30 °C, within Chen and Millero's 40
                              "9806,0,30\n"; // his edge: 1000 kg/cm², 0 °C, S 30
    const std::string note = "nerlo-calc: stdin: rows outside the domain of sound speed by Del Grosso's NRL "
                             "II (Del Grosso 1974: T 0 to 30 \u00B0C, S 30 to 40, P 0 to 1000 kg/cm\u00B2): "
                             "2 of 4\n";
    // With several jobs the count has to be summed over all of them and still be printed once.
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const CalcRun delGrosso =
            runCalc({"table", "sound-speed", "--sound-speed", "del-grosso", "--jobs", jobs}, input);
        // Status 0, because a value outside the formula's domain is only remarked on. It is not a
        // bad row and its cell is not left empty.
        EXPECT_EQ(delGrosso.exitStatus, 0);
        EXPECT_EQ(delGrosso.err, note);
        // Neither the input nor the new header contains a point, so four points mean four computed
        // speeds, those of the two rows outside the domain included.
        EXPECT_EQ(std::count(delGrosso.out.begin(), delGrosso.out.end(), '.'), 4);
        const CalcRun chenMillero =
            runCalc({"table", "sound-speed", "--sound-speed", "chen-millero", "--jobs", jobs}, input);
        // The same rows stay within the limits of this formula, so the note depends on the formula
        // chosen and not on the input alone.
        EXPECT_EQ(chenMillero.err, "");
        // Density reads no formula of a choice: nothing to say.
        EXPECT_EQ(runCalc({"table", "density", "--sound-speed", "del-grosso", "--jobs", jobs}, input).err,
                  "");
    }
    // A cast's table, with depth and mean sound speed, says it as well.
    const CalcRun cast =
        runCalc({"table", "depth", "mean-sound-speed", "--sound-speed", "del-grosso", "--latitude", "45"},
                "P,T,S\n0,0,20\n100,31,35\n1000,10,35\n9806,0,30\n");
    EXPECT_EQ(cast.exitStatus, 0);
    // The cast holds the same four rows sorted by pressure, hence the same 2 of 4 and the same
    // text.
    EXPECT_EQ(cast.err, note);
}

// Each cell of a record costs memory: a table is held to about a million of them.
TEST(CalcTable, RefusesAHeaderOfTooManyCellsAndReportsSuchARow) {
    // 2^20 = 1048576 commas after "P,T,S" add as many empty cells to the three named ones, which
    // makes the 1048579 of the message.
    std::string commas(std::size_t{1} << 20, ',');
    const CalcRun wide = runCalc({"table", "density"}, "P,T,S" + commas + "\n0,10,35\n");
    EXPECT_EQ(wide.exitStatus, 2);
    EXPECT_EQ(wide.err,
              "nerlo-calc: stdin:1: the header has 1048579 cells, more than the 1048576 a table may have\n");

    // 3 * 2^20 = 3145728 commas after a row of three cells give 3145731. The row is far wider than
    // a header may be, yet it only counts as a bad row, so the run goes on and ends with status 1.
    commas.resize(std::size_t{3} << 20, ',');
    const CalcRun row = runCalc({"table", "density"}, "P,T,S\n0,10,35\n0,10,35" + commas + "\n");
    EXPECT_EQ(row.exitStatus, 1);
    // The long row is still written in full, all its commas included, with one empty cell for
    // density.
    EXPECT_EQ(row.out, "P,T,S,density\n0,10,35," + shortestText(density, {.S = 35, .T = 10, .P = 0}) +
                           "\n0,10,35" + commas + ",\n");
    EXPECT_EQ(splitLines(row.err).front(), "nerlo-calc: stdin:3: the row has 3145731 cells, the header 3");
}

struct CellCase {
    // A std::string because one case holds a NUL byte inside the cell.
    std::string cell; // the salinity cell, as written in the file
    // The start of the message after the column's name; more words may follow it, such as the hint
    // about a decimal comma.
    const char* reason;
};

// What the dialog's field would read silently, a table cell does not: each is almost surely a fill value,
// a range or a slip.
const CellCase strictCellCases[] = {
    {"fill", "\"fill\" is not a number"}, // as 0, a logical word
    {"F", "\"F\" is not a number"},
    {"TBD", "\"TBD\" is not a number"}, // as -1
    {".true.", "\".true.\" is not a number"},
    {"10-20", "\"10-20\" is a range or a sign-only exponent"}, // as 1e-19
    {"1.5+1", "\"1.5+1\" is a range or a sign-only exponent"},
    {"\"35,5\"", "\"35,5\" has text after the number"}, // as 35: the comma ends the value
    {"35/2", "\"35/2\" has text after the number"},
    {"35 psu", "\"35 psu\" has text after the number"},
    {"35psu", "\"35psu\" has text after the number"},
    {"35\xe2\x80\x8b", "\"35\\u{200B}\" has text after the number"}, // a zero-width space
    {"1e39", "\"1e39\" is out of the single-precision range (and so out of range 0 to 42)"},
    {std::string("1000\0more", 9), "\"1000\\x00more\" has text after the number"},
    {"3*35", "\"3*35\" is not a number"},         // a repeat count
    {"\"(35,1)\"", "\"(35,1)\" is not a number"}, // parentheses
    {"35e", "\"35e\" has an exponent letter without digits"},
    {"\"\n35\"", "\"\\x0A35\" is not a number"},
    {"\"/\"", "\"/\" is not a number"},
    {"\" \"", "an empty cell"},
    {"", "an empty cell"},
};

// The refused cells come first and the accepted ones after them in one table, so that a refused
// cell is also shown not to spoil the reading of later rows.
TEST(CalcTable, ReadsACellOnlyAsOnePlainNumber) {
    std::string input = "P,T,S\n";
    std::string expected = "P,T,S,density\n";
    std::vector<std::string> messages;
    // The file line on which the latest row ends; 1 is the header.
    std::uint64_t line = 1;
    for (const CellCase& test : strictCellCases) {
        const std::string row = "0,10," + test.cell;
        input += row + "\n";
        expected += row + ",\n";
        const auto newlines =
            static_cast<std::uint64_t>(std::count(test.cell.begin(), test.cell.end(), '\n'));
        line += 1 + newlines;
        messages.push_back(
            fmt::format("nerlo-calc: stdin:{}: column 3 (S): {}", line - newlines, test.reason));
    }
    // Blanks around a number are allowed, and every form of one.
    for (const char* cell :
         {" 35 ", "\t35", "\" 35\t\"", "+35", "35.", "3.5E1", "3.5d+1", "0.35q2", "350e-1"}) {
        input += std::string("0,10,") + cell + "\n";
        // All nine spellings mean 35 and must give the same density: e, d and q are all taken as
        // exponent letters, so 0.35q2 is 0.35 * 100. The cell itself is written back as it was
        // spelled.
        expected +=
            std::string("0,10,") + cell + "," + shortestText(density, {.S = 35, .T = 10, .P = 0}) + "\n";
    }
    const CalcRun run = runCalc({"table", "density"}, input);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, expected);
    std::vector<std::string> errors = splitLines(run.err);
    // pop_back on an empty vector is undefined, so a run without any message must end the test
    // here.
    ASSERT_FALSE(errors.empty());
    errors.pop_back(); // the count of bad rows
    // Bounded by both lists, so a missing or extra message is not read past the end. The
    // comparison of the sizes comes afterwards, when the pairs that differ have already been
    // shown.
    for (std::size_t i = 0; i < messages.size() && i < errors.size(); ++i) {
        EXPECT_TRUE(errors[i].starts_with(messages[i])) << errors[i] << "\nexpected: " << messages[i];
    }
    EXPECT_EQ(errors.size(), messages.size());
}

// A short row (a comment line, a row cut off) is reported and passed through as it was, then only the
// empty new cells.
TEST(CalcTable, PassesAShortRowThroughAsItWas) {
    const CalcRun run = runCalc({"table", "density", "sound-speed"}, "P,T,S,note\n# comment\n0,10\r\n");
    EXPECT_EQ(run.exitStatus, 1);
    // The new cells go before the row's own line end: the second row keeps its CRLF although the
    // header ends in LF.
    EXPECT_EQ(run.out, "P,T,S,note,density,sound-speed\n# comment,,\n0,10,,\r\n");
    EXPECT_EQ(splitLines(run.err),
              (std::vector<std::string>{
                  "nerlo-calc: stdin:2: the row has 1 cell, the header 4",
                  "nerlo-calc: stdin:3: the row has 2 cells, the header 4",
                  "nerlo-calc: stdin: rows with bad values: 2 of 2; their new cells are empty",
              }));
}

// A bad cell empties only the results that depend on it. 20000 dbar is beyond the limit of 11000
// but does not matter to surface tension, and "hot" does not matter to the freezing point.
TEST(CalcTable, APropertyIsComputedWhenTheInputsItTakesAreGood) {
    // Surface tension takes no pressure and the freezing point no temperature.
    const CalcRun run =
        runCalc({"table", "surface-tension", "freezing-temperature"}, "P,T,S\n20000,10,35\n100,hot,35\n");
    // Each row still has one bad cell that some chosen property reads, so the status is 1 even
    // though each row also has a good result.
    EXPECT_EQ(run.exitStatus, 1);
    // The empty cell is the second new one in the first row and the first new one in the second
    // row, which shows that the results keep their columns.
    EXPECT_EQ(run.out, "P,T,S,surface-tension,freezing-temperature\n"
                       "20000,10,35," +
                           shortestText(surfaceTension, {.S = 35, .T = 10}) +
                           ",\n"
                           "100,hot,35,," +
                           shortestText(freezingTemperature, {.S = 35, .P = 100}) + "\n");
}

TEST(CalcTable, PassesQuotedCellsAndLineEndsThroughUnchanged) {
    const SeaState state{.S = 35, .T = 10, .P = 100};
    const std::string cells = densityAndSoundSpeed(state);
    // Every row stands for the same state, so one pair of expected cells serves them all. Quotes
    // around a number do not keep it from being read: "100" and " 10" in the third row count as
    // 100 and 10. Line ends inside quotes, LF or CRLF, do not end a row.
    const std::string rows[] = {
        "\"a, b\",100,10,35,\"say \"\"hi\"\"\"",
        "\"two\nlines\",100,10,35,\"crlf\r\ninside\"",
        "plain,\"100\",\" 10\",\"35\",",
        "\"\",100,10,35,\"\"",
    };
    std::string input = "name,P,T,S,note\r\n";
    std::string expected = "name,P,T,S,note,density,sound-speed\r\n";
    for (const std::string& row : rows) {
        input += row + "\r\n";
        expected += row + cells + "\r\n";
    }
    // A last row without a line end gets the table's line end.
    input += "last,100,10,35,x";
    // The input stops after x, but the output ends in CRLF like the rows before it.
    expected += "last,100,10,35,x" + cells + "\r\n";
    const CalcRun run = runCalc({"table", "density", "sound-speed"}, input);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, expected);
}

TEST(CalcTable, ReportsTheLineOfACellBehindQuotedLineEnds) {
    const CalcRun run =
        runCalc({"table", "density"}, "note,P,T,S\n\"one\ntwo\nthree\",0,10,35\n\"x\ny\",0,10,-1\n");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("stdin:6: column 4 (S): \"-1\" is out of range"), std::string::npos) << run.err;
}

TEST(CalcTable, KeepsBlankLinesAndReportsAQuoteLeftOpen) {
    const CalcRun run = runCalc({"table", "density"}, "P,T,S\n0,10,35\n\n0,10,35,\"open\n0,10,35\n");
    EXPECT_EQ(run.exitStatus, 1);
    const std::string computed = shortestText(density, {.S = 35, .T = 10, .P = 0});
    // The blank line stays blank, without a comma for the new column. The open quote takes in all
    // that follows, the last line end too, so the empty density cell lands after that line end, on
    // a line of its own, followed by a line end for the row.
    EXPECT_EQ(run.out, "P,T,S,density\n0,10,35," + computed + "\n\n0,10,35,\"open\n0,10,35\n,\n");
    EXPECT_NE(run.err.find("stdin:4: quoted cell not closed: lines 4 to 5, to the end of the input, are"),
              std::string::npos)
        << run.err;
}

TEST(CalcTable, ReadsAFileOrTheStandardInputAndAppliesMethodOptions) {
    const std::string table = "P,T,S\n3000,2.5,34.7\n";
    const SeaState state{.S = 34.7f, .T = 2.5f, .P = 3000};
    const std::string path = ::testing::TempDir() + "nerlo-calc-table-input.csv";
    std::FILE* file = std::fopen(path.c_str(), "w");
    std::fputs(table.c_str(), file);
    std::fclose(file);
    // The word wilson on the command line and the number 1 in the method options must select the
    // same formula.
    const std::string wilson =
        "P,T,S,sound-speed\n3000,2.5,34.7," + shortestText(soundSpeed, state, {.soundSpeedMethod = 1}) + "\n";
    // Three equivalent ways to ask: a path with the option last, "-" for stdin with the option
    // before the command, and no file name at all, with the property given by its id.
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"table", "sound-speed", path, "--sound-speed", "wilson"},
                                               {"--sound-speed", "wilson", "table", "sound-speed", "-"},
                                               {"table", "--sound-speed", "wilson", "13"}}) {
        const CalcRun run = runCalc(arguments, table);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, wilson);
    }
    std::remove(path.c_str());

    const CalcRun missing = runCalc({"table", "density", "/nonexistent/profile.csv"});
    // Status 3 sets a file that cannot be opened apart from the 2 of a table that was read but
    // refused.
    EXPECT_EQ(missing.exitStatus, 3);
    EXPECT_NE(missing.err.find("cannot open /nonexistent/profile.csv: No such file or directory"),
              std::string::npos)
        << missing.err;
}

// Far more than one read block, with records that straddle the block ends in every way.
TEST(CalcTable, StreamsALargeTableWithoutLosingOrBreakingARow) {
    constexpr int rowCount = 120000;
    std::string input = "n,P,T,S,note\n";
    std::string expected = "n,P,T,S,note,density\n";
    for (int i = 0; i < rowCount; ++i) {
        // Salinity runs from 30 to 39.6, temperature from -1 to 39 and pressure from 0 to 11000,
        // all within the limits, so no row is bad. The periods 97, 41 and 1101 have no common
        // factor and their product exceeds the number of rows, so no state occurs twice and a
        // result put on the wrong row would show.
        const SeaState state{.S = 30.0f + static_cast<float>(i % 97) * 0.1f,
                             .T = static_cast<float>(i % 41) - 1,
                             .P = static_cast<float>(i % 1101) * 10};
        // Every seventh note holds a comma, doubled quotes and a line end inside its quotes, so a
        // block may also end in the middle of such a cell.
        const std::string note = i % 7 == 0 ? "\"a, \"\"quoted\"\"\nnote\"" : "plain";
        // fmt writes a float as the shortest text that reads back as the same float, so the
        // program starts from the very state used for the expected density.
        const std::string row = fmt::format("{},{},{},{},{}", i, state.P, state.T, state.S, note);
        input += row + "\n";
        expected += row + "," + shortestText(density, state) + "\n";
    }
    const CalcRun run = runCalc({"table", "density"}, input);
    EXPECT_EQ(run.exitStatus, 0) << run.err.substr(0, 1000);
    EXPECT_EQ(run.out.size(), expected.size());
    // Compared as a plain condition so that a failure does not print megabytes of text; the sizes
    // above give a first hint of what went wrong.
    EXPECT_TRUE(run.out == expected);
}

// Blocks of rows computed by several threads: the same bytes on stdout and stderr and the same exit
// status as one job, with bad rows, blank lines, quoted line ends and CRLF spread over many blocks.
TEST(CalcTable, GivesTheSameOutputMessagesAndStatusWithAnyNumberOfJobs) {
    std::string input = "n,P,T,S,note\n";
    for (int i = 0; i < 30000; ++i) {
        // The periods of the bad cells, quoted line ends and CRLF rows differ, so they meet in
        // many combinations. Row 0 has them all: a bad pressure, a bad salinity, a note of two
        // lines and a CRLF.
        const std::string pressure = i % 997 == 0 ? "fill" : std::to_string(i % 1101 * 10);
        const std::string salinity = i % 1231 == 0 ? "99" : std::to_string(30 + i % 11);
        const std::string note = i % 13 == 0 ? "\"two\nlines\"" : "x";
        input += std::to_string(i) + "," + pressure + "," + std::to_string(i % 41 - 1) + "," + salinity +
                 "," + note;
        // The first condition wins: a multiple of both 17 and 1009, such as 17153, gets a CRLF and
        // no blank line after it.
        input += i % 17 == 0 ? "\r\n" : i % 1009 == 0 ? "\n\n" : "\n";
    }
    input += "1,2,3"; // short, and without a line end
    // The run with one job is the reference; the test asks for equal results, not for particular
    // values.
    const CalcRun one = runCalc({"table", "--jobs", "1", "density", "sound-speed"}, input);
    EXPECT_EQ(one.exitStatus, 1);
    EXPECT_NE(one.err.find("stdin:"), std::string::npos);
    // The second list has no --jobs, so the default number of jobs is held to the same output.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"table", "--jobs", "4", "density", "sound-speed"},
          std::vector<std::string>{"table", "density", "sound-speed"}}) {
        const CalcRun several = runCalc(arguments, input);
        EXPECT_EQ(several.exitStatus, one.exitStatus);
        EXPECT_TRUE(several.out == one.out);
        EXPECT_EQ(several.err, one.err);
    }
    // At least one job is needed; 0 is refused like any other bad option.
    EXPECT_EQ(runCalc({"table", "--jobs", "0", "density"}, input).exitStatus, 2);
}

// Answers no when the file system cannot be queried, so the test that asks is then skipped rather
// than run on an unknown disk.
bool diskHasRoom(std::uint64_t bytes) {
    struct statvfs disk {};
    // f_bavail counts blocks of f_frsize bytes. It is widened to 64 bits before the product, which
    // could otherwise overflow where the field is narrower.
    return ::statvfs(::testing::TempDir().c_str(), &disk) == 0 &&
           static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize >= bytes;
}

// Records at and over the 64 MiB limit, generated here (about 200 MiB on disk and in memory).
TEST(CalcTable, LeavesOutARecordOverTheLimitAndGoesOnWithTheRest) {
    if (!diskHasRoom(std::uint64_t{1} << 30)) {
        GTEST_SKIP() << "needs 1 GiB of free disk in " << ::testing::TempDir();
    }
    // 64 * 2^20 = 67108864 bytes. The records below are measured against it to the byte, so a
    // change of the limit in the program has to be followed here and in the messages.
    constexpr std::size_t limit = std::size_t{64} << 20;
    const std::string good = "0,10,35,x", cells = "," + shortestText(density, {.S = 35, .T = 10, .P = 0});
    // The text before the filler has 8 bytes, so the record is exactly as long as the limit and
    // must still be computed.
    const std::string atLimit = "0,10,35," + std::string(limit - 8, 'a');                     // its CR aside
    // Here 13 bytes stand around the filler, five of them the quoted cell with its line end: 13 +
    // limit - 12 is one byte too many.
    const std::string overLimit = "0,10,35,\"a\nb\"" + std::string(limit - 12, 'b');          // lines 4 and 5
    // The quote is never closed, so the good row after it is part of the same record and is lost
    // with it.
    const std::string unclosed = "0,10,35,\"" + std::string(limit, 'c') + "\n" + good + "\n"; // 8 and 9
    const std::string input = "P,T,S,note\n" + good + "\n" + atLimit + "\r\n" + overLimit + "\n" +
                              "0,10,99,x\n" + good + "\n" + unclosed;
    const CalcRun run = runCalc({"table", "density"}, input);
    EXPECT_EQ(run.exitStatus, 1);
    // The two long records vanish completely, with no empty line in their place, while the rows
    // between them are written as usual.
    EXPECT_TRUE(run.out == "P,T,S,note,density\n" + good + cells + "\n" + atLimit + cells + "\r\n" +
                               "0,10,99,x,\n" + good + cells + "\n")
        << run.out.size();
    // A record left out is not also a bad row: of the six records one is bad, the salinity of 99,
    // and two are too long. Both totals count against all six.
    EXPECT_EQ(
        splitLines(run.err),
        (std::vector<std::string>{
            "nerlo-calc: stdin:4: a record longer than 64 MiB (lines 4 to 5) is left out of the output",
            "nerlo-calc: stdin:6: column 3 (S): \"99\" is out of range 0 to 42",
            "nerlo-calc: stdin:8: a record longer than 64 MiB (lines 8 to 9) is left out of the output: a "
            "quoted cell in it is not closed before the end of the input",
            "nerlo-calc: stdin: rows with bad values: 1 of 6; their new cells are empty",
            "nerlo-calc: stdin: records longer than 64 MiB left out of the output: 2 of 6",
        }));

    const CalcRun header =
        runCalc({"table", "density"}, "P,T,S," + std::string(limit - 5, 'h') + "\n" + good);
    // "P,T,S," has 6 bytes, so this header is one byte over the limit. A row can be left out, but
    // without a header no column is known, so the run stops with 2.
    EXPECT_EQ(header.exitStatus, 2);
    EXPECT_EQ(header.err, "nerlo-calc: stdin:1: the header row is longer than 64 MiB\n");
}

TEST(CalcTable, WaitsOutNonBlockingInputAndOutputWithoutLosingALine) {
    std::string input = "P,T,S\n", expected = "P,T,S,density\n";
    const std::string cells = "," + shortestText(density, {.S = 35, .T = 10, .P = 100});
    // 50000 rows of 10 bytes make 500 kB, several times what a Linux pipe holds by default, so
    // neither the input nor the output fits into its pipe at once.
    for (int i = 0; i < 50000; ++i) {
        input += "100,10,35\n";
        expected += "100,10,35" + cells + "\n";
    }
    const CalcRun run = runCalcThroughSlowPipes({"table", "density"}, input);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out.size(), expected.size());
    EXPECT_TRUE(run.out == expected);
}

// A reader that goes away, as head does after its first lines, must end the run with a message and
// a status. The 200000 rows make far more output than could wait unwritten in a pipe.
TEST(CalcTable, StopsWithAnErrorWhenTheOutputIsClosed) {
    std::string input = "P,T,S\n";
    for (int i = 0; i < 200000; ++i) {
        input += "100,10,35\n";
    }
    // With several jobs the failed write must also end the threads that still compute, or the run
    // would not return.
    for (const char* jobs : {"1", "4"}) {
        const CalcRun run = runCalc({"table", "--jobs", jobs, "density"}, input, Output::ClosedPipe);
        // Status 3 and the message both require that the program outlives the failed write: a
        // process killed by SIGPIPE could give neither. "Broken pipe" is the system's text for
        // EPIPE.
        EXPECT_EQ(run.exitStatus, 3) << jobs;
        EXPECT_NE(run.err.find("cannot write the output: Broken pipe"), std::string::npos) << run.err;
    }
}

} // namespace
} // namespace nerlo::testing
