// Reading Sea-Bird .cnv files (the converted, ASCII form of a CTD cast) as they come: the header of
// "* " lines (the instrument's and the NMEA ones, "** " lines typed in by the operator) and "# " lines
// (the processing software's: the columns, "# name N = code: description [unit]", and the bad flag),
// ended by "*END*", then one line of blank-separated values per scan.
#pragma once

#include "byte_source.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nerlo::readers {

// One line of the input, without its line end.
struct TextLine {
    std::string_view text;    // valid until the next read
    std::string_view lineEnd; // "\n", "\r\n", or empty for a last line without one
    std::uint64_t number = 0; // 1-based
    bool tooLong = false;     // longer than the reader's limit: skipped to its end, text empty
};

// Reads lines from a byte source block by block; a line longer than the limit is skipped over.
class LineReader {
public:
    explicit LineReader(ByteSource& source, std::size_t blockSize = std::size_t{1} << 20,
                        std::size_t lineLimit = std::size_t{1} << 20);
    // False at the end of the input or on failure (see error()).
    bool next(TextLine& line);
    // Called before each read of the source (which may wait for input: a live feed), so that what has
    // been read so far can be written out first.
    void setBeforeRead(std::function<void()> hook) { beforeRead_ = std::move(hook); }
    int error() const { return error_; }
    std::uint64_t bytesConsumed() const { return consumedBefore_ + position_; }

private:
    bool refill();

    ByteSource& source_;
    std::size_t blockSize_;
    std::size_t lineLimit_;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    std::uint64_t consumedBefore_ = 0;
    std::uint64_t line_ = 1;
    bool endOfInput_ = false;
    int error_ = 0;
    std::function<void()> beforeRead_;
};

// A column of the data, from its "# name N = code: description [unit]" line.
struct CnvColumn {
    // The variable's short name, such as prDM or c0S/m: the column's CSV header. Unique: a code the
    // file gives again is kept as code_2, code_3, ... (Sea-Bird writes some twice, sal00 or depSM).
    std::string code;
    std::string fileCode; // as the file names it
    std::string description;
    std::string unit; // between the last brackets of the description, or empty
};

// Something in the header that could not be taken as it stands, with its line.
struct CnvNotice {
    std::uint64_t line = 0;
    std::string message;
};

struct CnvHeader {
    std::vector<CnvColumn> columns; // by their number N
    std::optional<double> badFlag;  // the value that marks a scan's missing values
    std::string badFlagText;
    // From a "* NMEA Latitude = 44 39.36 N" line or a "lat" / "latitude" line ("** Latitude: -12.5"):
    // degrees north, unchecked (a value outside +-90 is for the caller to refuse).
    std::optional<double> latitude;
    std::string latitudeText;
    std::uint64_t latitudeLine = 0;
    // The latitude a depth column's line says its depth was found with ("..., lat = 48.38"), taken where
    // the header gives none of its own.
    std::optional<double> depthLatitude;
    std::string depthLatitudeText;
    std::uint64_t depthLatitudeLine = 0;
    // Seconds from one scan to the next, from "# interval = seconds: 0.0416667".
    std::optional<double> scanInterval;
    std::vector<CnvNotice> notices;
    // "# file_type = binary": the scans that follow are binary records, not lines of text.
    bool binary = false;
    std::uint64_t fileTypeLine = 0;
    // Why the file cannot be read as a text .cnv file at all (compressed, CR line ends), at its line:
    // the header ends there, and this is the one thing to say.
    std::optional<CnvNotice> unreadable;
    // The first data line, when the header ended without "*END*" at a line that is not a header line.
    std::optional<std::string> firstDataLine;
    std::string firstDataLineEnd;
    std::uint64_t firstDataLineNumber = 0;
};

// Folds header lines into a CnvHeader, one at a time; false once the header is over (at "*END*", at
// the first line that starts with neither '*' nor '#', which is then the first data line, or where the
// file shows that it is no text .cnv file: CnvHeader::unreadable). The header's text is read as UTF-8
// or Windows-1252 (the codes and descriptions kept in UTF-8).
bool addCnvHeaderLine(const TextLine& line, CnvHeader& header);

// The latitude of a header value, in degrees north: decimal degrees ("-12.5", "12.5 S"), degrees and
// decimal minutes ("44 39.36 N", the NMEA form; "N44 41.056", the hemisphere first), or degrees, minutes
// and seconds ("21;28;17.89274 N"). A sign and a hemisphere together are no latitude.
std::optional<double> readLatitude(std::string_view text);

// The width of a field in the data lines Sea-Bird writes: a wide value may run into the one before it
// ("213.881-5507.15344").
inline constexpr std::size_t cnvFieldWidth = 11;

// The values of a data line, split at blanks (spaces and tabs).
void splitBlankSeparated(std::string_view line, std::vector<std::string_view>& values);

// The values of a data line of `columns` values: split at blanks, or where that gives another count and
// the line is `columns` fields of cnvFieldWidth characters, at the fields' ends.
void splitCnvValues(std::string_view line, std::size_t columns, std::vector<std::string_view>& values);

// The value a cell of text holds as a plain number, when it is one (for the bad flag's comparison).
std::optional<double> plainNumber(std::string_view text);

} // namespace nerlo::readers
