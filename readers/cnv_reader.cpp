/*
 * Cuts a byte stream into lines, gathers the header lines into a CnvHeader and splits the data
 * lines into values. LineReader::next gives views into its own buffer, and refill moves that
 * buffer, so whatever must outlast a line is copied into strings. The caller passes lines in file
 * order to addCnvHeaderLine until it returns false. Columns and latitudes are collected on the
 * way, and finishHeader settles what needs the whole header: double names and the latitude to fall
 * back on. A line that cannot be used adds a notice and reading goes on, while a file that is no
 * text .cnv file sets `unreadable` and stops it.
 */
#include "cnv_reader.hpp"

#include "ascii_text.hpp"
#include "message_text.hpp"
#include "text_encoding.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fast_float/fast_float.h>
#include <fmt/format.h>

namespace nerlo::readers {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr stops at the end of the text, so a text shorter than the prefix compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// "key = value" or "key: value": the key and the value, both trimmed; no key without a separator.
bool splitKeyValue(std::string_view text, std::string_view& key, std::string_view& value) {
    // The first separator of either kind splits the text, so later ones stay in the value:
    // "interval = seconds: 0.04" gives "interval" and "seconds: 0.04".
    const auto separator = text.find_first_of("=:");
    if (separator == std::string_view::npos) {
        // The outputs are left as they were, so a caller that reads them after a failure must have
        // started with empty ones.
        return false;
    }
    key = trimBlanks(text.substr(0, separator));
    value = trimBlanks(text.substr(separator + 1));
    return true;
}

// "# name 3 = t090C: Temperature [ITS-90, deg C]"
void addColumn(std::string_view text, std::uint64_t line, CnvHeader& header) {
    std::string_view key, value;
    constexpr std::string_view name = "name";
    if (splitKeyValue(text, key, value) && key.size() >= name.size()) {
        // "name 3" leaves "3", which must then be a number to its last character: "3a" and an
        // empty key are both turned away below.
        key = trimBlanks(key.substr(name.size()));
    } else {
        key = {}; // no "=": no number either
    }
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    // The number sets the size of the column vector further down, so this bound keeps one odd line
    // from asking for a huge allocation. 9999 is the last number taken.
    constexpr std::size_t mostColumns = 10000;
    if (error != std::errc() || end != key.data() + key.size()) {
        header.notices.push_back(
            {line, fmt::format("a column line without its number is left out: {}", quotedForMessage(text))});
        return;
    }
    if (number >= mostColumns) {
        header.notices.push_back(
            {line, fmt::format("a column line numbered {} is left out: a .cnv file has at "
                               "most {} columns, numbered from 0: {}",
                               number, mostColumns, quotedForMessage(text))});
        return;
    }
    // The code ends at the first ':' after its first character (codes such as c0S/m hold none).
    const auto colon = value.find(':');
    CnvColumn column;
    // Without a colon the position is npos, and substr then takes the whole value as the code.
    column.code = std::string(trimBlanks(value.substr(0, colon)));
    if (colon != std::string_view::npos) {
        column.description = std::string(trimBlanks(value.substr(colon + 1)));
        // Searching from the end takes the last pair of brackets and allows text after them:
        // "Depth [salt water, m], lat = 48.38" gives the unit "salt water, m".
        const auto open = column.description.rfind('[');
        const auto close = column.description.rfind(']');
        if (open != std::string::npos && close != std::string::npos && close > open) {
            column.unit = std::string(
                trimBlanks(std::string_view(column.description).substr(open + 1, close - open - 1)));
        }
    }
    if (column.code.empty()) {
        header.notices.push_back(
            {line, fmt::format("a column line without its name is left out: {}", quotedForMessage(text))});
        return;
    }
    // The file's own name is kept apart because finishHeader may change `code`, and it counts
    // repeats by this one.
    column.fileCode = column.code;
    // "Depth [salt water, m], lat = 48.38": the latitude the depth was found with.
    if (const auto lat = column.description.rfind("lat =");
        lat != std::string::npos && !header.depthLatitude) {
        const std::string_view latitude = trimBlanks(std::string_view(column.description).substr(lat + 5));
        // When this gives no latitude the optional stays empty, so a later column line can still
        // supply one.
        header.depthLatitude = readLatitude(latitude);
        header.depthLatitudeText = std::string(latitude);
        header.depthLatitudeLine = line;
    }
    if (header.columns.size() <= number) {
        // Columns may come in any order. Numbers skipped so far become entries with an empty code,
        // which is how the check below and finishHeader tell a free place from a named one.
        header.columns.resize(number + 1);
    }
    if (!header.columns[number].code.empty()) {
        header.notices.push_back({line, fmt::format("column {} is named twice: {} and {}; the first is kept",
                                                    number, quotedForMessage(header.columns[number].code),
                                                    quotedForMessage(column.code))});
        return;
    }
    header.columns[number] = std::move(column);
}

void takeLatitude(std::string_view value, std::uint64_t line, CnvHeader& header) {
    if (header.latitude) {
        return; // the NMEA line, which comes first, or the first typed in
    }
    // Text and line are stored before parsing, so they describe the latest attempt even when it
    // fails. A failed attempt leaves `latitude` empty, and the next latitude line is tried.
    header.latitudeText = std::string(value);
    header.latitudeLine = line;
    header.latitude = readLatitude(value);
    if (!header.latitude) {
        // These two flags choose the wording of the notice; readLatitude has already refused the
        // value.
        const bool signed_ = value.find_first_of("+-") != std::string_view::npos;
        const bool hemisphere = value.find_first_of("NnSs") != std::string_view::npos;
        header.notices.push_back(
            {line, signed_ && hemisphere
                       ? fmt::format("the latitude {} has both a sign and a hemisphere, which disagree or "
                                     "say it twice: it is not used",
                                     quotedForMessage(value))
                       : fmt::format("the latitude {} is not a latitude (such as 44 39.36 N, N44 41.056, "
                                     "21;28;17.89 N or -12.5) and is not used",
                                     quotedForMessage(value))});
    }
}

// What the header gives once it is whole: a name of its own for every column, and the depth line's
// latitude where the header has none.
void finishHeader(CnvHeader& header) {
    // Runs where the header ends, at *END* or at the first data line, because both steps need
    // every column and latitude line to have been read. An unreadable file returns without it.
    for (std::size_t i = 0; i < header.columns.size(); ++i) {
        CnvColumn& column = header.columns[i];
        if (column.code.empty()) {
            continue;
        }
        // Counts this column and the earlier ones of the same file name, so the first keeps its
        // name. Three columns sal00 become sal00, sal00_2 and sal00_3.
        std::size_t copies = 1;
        for (std::size_t k = 0; k < i; ++k) {
            copies += header.columns[k].fileCode == column.fileCode ? 1 : 0;
        }
        if (copies > 1) {
            std::string code;
            do { // a name no other column has already
                // The search covers later columns too. If the file itself names a column sal00_2,
                // the second sal00 becomes sal00_3, and a third finds that taken and becomes
                // sal00_4.
                code = fmt::format("{}_{}", column.fileCode, copies++);
            } while (std::any_of(header.columns.begin(), header.columns.end(),
                                 [&](const CnvColumn& other) { return other.code == code; }));
            column.code = code;
        }
    }
    if (!header.latitude && header.depthLatitude) {
        header.latitude = header.depthLatitude;
        header.latitudeText = header.depthLatitudeText;
        header.latitudeLine = header.depthLatitudeLine;
    }
}

} // namespace

// The source is held by reference and must outlive the reader. A block size of 0 is raised to 1,
// since a read of no bytes would be taken for the end of the input.
LineReader::LineReader(ByteSource& source, std::size_t blockSize, std::size_t lineLimit)
    : source_(source), blockSize_(std::max<std::size_t>(blockSize, 1)), lineLimit_(lineLimit) {}

bool LineReader::refill() {
    // Both the end and an error are final: once either is seen, the source is not read again.
    if (endOfInput_ || error_ != 0) {
        return false;
    }
    if (position_ > 0) {
        // Drops the lines already handed out and moves the unfinished one to the front. This and
        // the resize make earlier TextLine texts invalid, even before the hook runs, so the hook
        // cannot use them.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(position_));
        filled_ -= position_;
        consumedBefore_ += position_;
        position_ = 0;
    }
    // The vector may be larger than what it holds after a short read; `filled_` marks the end of
    // the real bytes.
    buffer_.resize(filled_ + blockSize_);
    if (beforeRead_) {
        beforeRead_();
    }
    const std::ptrdiff_t count = source_.readSome(buffer_.data() + filled_, blockSize_);
    if (count < 0) {
        error_ = errno;
        return false;
    }
    if (count == 0) {
        endOfInput_ = true;
        return false;
    }
    filled_ += static_cast<std::size_t>(count);
    return true;
}

bool LineReader::next(TextLine& line) {
    line = {};
    line.number = line_;
    // Counted from position_, so it stays right when refill moves the bytes. Without it a long
    // line would be searched from its start again after each block.
    std::size_t searched = 0; // bytes after position_ known to hold no LF
    bool skipping = false;
    for (;;) {
        const std::size_t unsearched = filled_ - position_ - searched;
        const char* newline = unsearched == 0 ? nullptr // no memchr over an empty buffer's null data
                                              : static_cast<const char*>(std::memchr(
                                                    buffer_.data() + position_ + searched, '\n', unsearched));
        if (newline != nullptr) {
            std::size_t length = static_cast<std::size_t>(newline - (buffer_.data() + position_));
            // Looking back from the LF finds the CR even when the two came in different blocks,
            // because the unfinished line is still in the buffer.
            const bool crlf = length > 0 && buffer_[position_ + length - 1] == '\r';
            if (crlf) {
                --length;
            }
            line.lineEnd = crlf ? "\r\n" : "\n";
            if (skipping || length > lineLimit_) {
                line.tooLong = true;
            } else {
                line.text = std::string_view(buffer_.data() + position_, length);
            }
            // `length` no longer counts the CR, and lineEnd.size() adds it back, so the position
            // lands just after the LF.
            position_ += length + line.lineEnd.size();
            ++line_;
            return true;
        }
        searched = filled_ - position_;
        // The extra byte leaves room for a CR whose LF has not been read yet. With a limit of 10,
        // ten characters and a CR make 11 bytes and are kept; 12 bytes are too long whatever
        // follows.
        if (searched > lineLimit_ + 1) { // the line is too long: drop what was read of it
            skipping = true;
            // `filled_` includes the bytes before position_, which were not yet added to the
            // total, so bytesConsumed stays exact across the drop.
            consumedBefore_ += filled_;
            position_ = filled_ = searched = 0;
        }
        if (!refill()) {
            // A failure gives no partial line. At the end of the input, leftover bytes or a
            // skipped line still count as a last line; otherwise there is nothing more to return.
            if (error_ != 0 || (filled_ == position_ && !skipping)) {
                return false;
            }
            const std::size_t length = filled_ - position_;
            if (skipping || length > lineLimit_) {
                line.tooLong = true;
            } else {
                line.text = std::string_view(buffer_.data() + position_, length);
            }
            position_ = filled_;
            ++line_;
            return true;
        }
    }
}

// The compression a file's first bytes show, if any.
std::optional<std::string_view> compressionOf(std::string_view start) {
    struct Magic {
        std::string_view bytes;
        std::string_view name;
    };
    // The xz mark is written as two literals because a hex escape takes every hex digit after it,
    // and the 7 would become part of \xFD.
    static constexpr Magic magics[] = {{"\x1F\x8B", "gzip"},
                                       {"BZh", "bzip2"},
                                       {"\xFD"
                                        "7zXZ",
                                        "xz"},
                                       {"\x28\xB5\x2F\xFD", "zstd"},
                                       {"PK\x03\x04", "zip"}};
    for (const Magic& magic : magics) {
        if (startsWith(start, magic.bytes)) {
            return magic.name;
        }
    }
    return std::nullopt;
}

bool addCnvHeaderLine(const TextLine& line, CnvHeader& header) {
    // Such marks stand at the very start of a file, so later lines are not tested. The raw bytes
    // are compared, before any conversion of the text.
    if (line.number == 1) {
        if (const std::optional<std::string_view> compression = compressionOf(line.text)) {
            header.unreadable = CnvNotice{
                1, fmt::format("the file is compressed ({}), not a text .cnv file: uncompress it first",
                               *compression)};
            return false;
        }
    }
    // The reader takes a CR before an LF with it: one left in a line is a line end of its own.
    if (line.text.find('\r') != std::string_view::npos) {
        header.unreadable =
            CnvNotice{line.number, "the file has CR line ends, which are not read as line ends: "
                                   "convert them to LF or CRLF first (for example with tr '\\r' "
                                   "'\\n')"};
        return false;
    }
    // Must come before the general test for '*', which this line would also pass. firstDataLine
    // stays empty here, which tells the caller that the data start on the next line.
    if (startsWith(line.text, "*END*")) {
        finishHeader(header);
        return false;
    }
    if (!startsWith(line.text, "*") && !startsWith(line.text, "#")) {
        // A line over the limit comes with an empty text and would pass for a blank one; tooLong
        // makes it end the header instead.
        if (line.tooLong || !trimBlanks(line.text).empty()) {
            header.notices.push_back({line.number,
                                      "the header has no *END* line: the data are taken to start on this "
                                      "line, the first that is not a header line"});
            // Copied, since the view ends with the next read and the caller needs this line again
            // as data.
            header.firstDataLine = std::string(line.text);
            header.firstDataLineEnd = std::string(line.lineEnd);
            header.firstDataLineNumber = line.number;
            finishHeader(header);
            return false;
        }
        return true; // a blank line
    }
    // `text`, `key` and `value` below are views into this string, so what is kept from them is
    // copied into the header.
    const std::string utf8 = utf8FromWindows1252OrUtf8(line.text);
    const std::string_view text = utf8;
    if (startsWith(text, "#")) {
        const std::string_view body = trimBlanks(text.substr(1));
        std::string_view key, value;
        if (startsWith(body, "name ") || startsWith(body, "name\t")) {
            addColumn(body, line.number, header);
        } else if (splitKeyValue(body, key, value) && key == "file_type") {
            header.binary = equalIgnoringAsciiCase(trimBlanks(value), "binary");
            header.fileTypeLine = line.number;
        } else if (splitKeyValue(body, key, value) && key == "bad_flag") {
            // A later bad_flag line replaces an earlier one, even when its value is not a number
            // and leaves the flag empty.
            header.badFlag = plainNumber(value);
            header.badFlagText = std::string(value);
            if (!header.badFlag) {
                header.notices.push_back(
                    {line.number, fmt::format("the bad flag {} is not a number and is not used",
                                              quotedForMessage(value))});
            }
        } else if (key == "interval" && startsWith(value, "seconds:")) {
            // The key and value come from the splitKeyValue calls in the conditions above; without
            // a separator both are still empty. The 8 is the length of "seconds:". A zero,
            // negative or unreadable interval is passed over without a notice.
            const std::optional<double> seconds = plainNumber(trimBlanks(value.substr(8)));
            if (seconds && *seconds > 0) {
                header.scanInterval = seconds;
            }
        }
        return true;
    }
    if (startsWith(text, "*")) {
        // Takes off one star or several. For a line of stars alone the search gives npos, which
        // min turns into the text's size, as substr would throw beyond it.
        const std::string_view body =
            trimBlanks(text.substr(std::min(text.find_first_not_of('*'), text.size())));
        std::string_view key, value;
        // The whole key must match apart from case, so a key that merely contains "latitude" is
        // not taken.
        if (splitKeyValue(body, key, value) &&
            (equalIgnoringAsciiCase(key, "NMEA Latitude") || equalIgnoringAsciiCase(key, "lat") ||
             equalIgnoringAsciiCase(key, "latitude"))) {
            takeLatitude(value, line.number, header);
        }
    }
    return true;
}

std::optional<double> plainNumber(std::string_view text) {
    text = trimBlanks(text);
    if (!text.empty() && text.front() == '+') {
        // from_chars accepts no leading plus sign, so it is removed first.
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = fast_float::from_chars(text.data(), text.data() + text.size(), value);
    // The number must reach the end of the text: "12.5m" is refused, not read as 12.5.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> readLatitude(std::string_view text) {
    // A copy, because the hemisphere is cut out and ';' replaced in place. The fields below are
    // views into it, so it must not change after the split.
    std::string parts = std::string(trimBlanks(text));
    // The hemisphere, first or last; degrees, minutes and seconds apart by blanks or ';'.
    double sign = 1;
    bool hemisphere = false;
    const auto isHemisphere = [](char c) { return c == 'N' || c == 'n' || c == 'S' || c == 's'; };
    if (!parts.empty() && isHemisphere(parts.back())) {
        sign = parts.back() == 'S' || parts.back() == 's' ? -1 : 1;
        parts.pop_back();
        hemisphere = true;
    } else if (!parts.empty() && isHemisphere(parts.front())) {
        sign = parts.front() == 'S' || parts.front() == 's' ? -1 : 1;
        parts.erase(0, 1);
        hemisphere = true;
    }
    std::replace(parts.begin(), parts.end(), ';', ' ');
    std::vector<std::string_view> fields;
    splitBlankSeparated(parts, fields);
    if (fields.empty() || fields.size() > 3) {
        return std::nullopt;
    }
    // front() is valid because the split gives no empty fields.
    if (hemisphere && (fields[0].front() == '-' || fields[0].front() == '+')) {
        return std::nullopt; // "-12.5 S": south twice, or north and south
    }
    const std::optional<double> degrees = plainNumber(fields[0]);
    if (!degrees) {
        return std::nullopt;
    }
    if (fields.size() == 1) {
        // A single field may have a sign and a fraction: "12.5 S" gives -12.5.
        return sign * *degrees;
    }
    double value = *degrees;
    if (*degrees < 0 || std::trunc(*degrees) != *degrees) {
        return std::nullopt; // minutes after a fraction or a sign
    }
    double unit = 1;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::optional<double> part = plainNumber(fields[i]);
        const bool last = i + 1 == fields.size();
        // Minutes weigh 1/60 and seconds 1/3600: "44 39.36 N" is 44 + 39.36/60 = 44.656.
        unit /= 60;
        // Just the last part may have a fraction, so "44 39.36 10" is refused, and so is a part of
        // 60 or more.
        if (!part || *part < 0 || *part >= 60 || (!last && std::trunc(*part) != *part)) {
            return std::nullopt;
        }
        value += *part * unit;
    }
    return sign * value;
}

void splitBlankSeparated(std::string_view line, std::vector<std::string_view>& values) {
    values.clear();
    std::size_t position = 0;
    for (;;) {
        const auto begin = line.find_first_not_of(" \t", position);
        if (begin == std::string_view::npos) {
            return;
        }
        // The last value has no blank after it; min turns npos into the line's end. The values are
        // views into `line` and last no longer than it does.
        const auto end = std::min(line.find_first_of(" \t", begin), line.size());
        values.push_back(line.substr(begin, end - begin));
        position = end;
    }
}

void splitCnvValues(std::string_view line, std::size_t columns, std::vector<std::string_view>& values) {
    splitBlankSeparated(line, values);
    // On this return the values split at blanks stand, even when their count is wrong, so the
    // caller must still compare it with `columns`.
    if (values.empty() || values.size() == columns || line.size() != columns * cnvFieldWidth) {
        return;
    }
    std::vector<std::string_view> fields;
    for (std::size_t i = 0; i < columns; ++i) {
        // With two columns, "    213.881-5507.15344" is one value at blanks but 22 characters
        // long, so it is cut after the 11th into 213.881 and -5507.15344.
        const std::string_view field = trimBlanks(line.substr(i * cnvFieldWidth, cnvFieldWidth));
        // An empty field or a blank inside one shows that the cuts miss the real field ends. The
        // fields are gathered apart so that `values` is still the split at blanks here.
        if (field.empty() || field.find_first_of(" \t") != std::string_view::npos) {
            return; // not fields of that width
        }
        fields.push_back(field);
    }
    values = std::move(fields);
}

} // namespace nerlo::readers
