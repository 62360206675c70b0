#include "csv_reader.hpp"

#include "platform_io.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace nerlo::cli {

namespace {

// The bytes that end a cell or a record, or may open a quoted cell.
constexpr std::array<bool, 256> recordSyntax = [] {
    std::array<bool, 256> syntax{};
    for (const char c : {'\n', ',', '"'}) {
        syntax[static_cast<unsigned char>(c)] = true;
    }
    return syntax;
}();

bool isRecordSyntax(char c) {
    return recordSyntax[static_cast<unsigned char>(c)];
}

} // namespace

std::uint64_t CsvRecord::lineOfCell(std::size_t i) const {
    const auto before = text.substr(0, cells[i].begin);
    return firstLine + static_cast<std::uint64_t>(std::ranges::count(before, '\n'));
}

std::string_view cellContent(std::string_view rawCell, std::string& scratch) {
    if (rawCell.empty() || rawCell.front() != '"') {
        return rawCell;
    }
    // Lenient: text after the closing quote is kept as it stands.
    scratch.clear();
    bool quoted = false;
    for (std::size_t i = 0; i < rawCell.size(); ++i) {
        const char c = rawCell[i];
        if (c != '"') {
            scratch += c;
        } else if (quoted && i + 1 < rawCell.size() && rawCell[i + 1] == '"') {
            scratch += '"';
            ++i;
        } else {
            quoted = !quoted;
        }
    }
    return scratch;
}

void splitCells(CsvRecord& record, std::size_t cellLimit) {
    record.cells.clear();
    record.cellCount = 0;
    const std::string_view text = record.text;
    const auto addCell = [&](std::size_t begin, std::size_t end) {
        if (record.cells.size() < cellLimit) {
            record.cells.push_back({begin, end});
        }
        ++record.cellCount;
    };
    std::size_t cellBegin = 0;
    bool inQuotes = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (inQuotes) {
            const auto* quote = static_cast<const char*>(std::memchr(text.data() + i, '"', text.size() - i));
            if (quote == nullptr) {
                break;
            }
            i = static_cast<std::size_t>(quote - text.data());
            if (i + 1 < text.size() && text[i + 1] == '"') {
                i += 2;
            } else {
                inQuotes = false;
                ++i;
            }
            continue;
        }
        while (i < text.size() && !isRecordSyntax(text[i])) {
            ++i;
        }
        if (i == text.size()) {
            break;
        }
        if (text[i] == ',') {
            addCell(cellBegin, i);
            cellBegin = i + 1;
        } else if (text[i] == '"' && i == cellBegin) {
            inQuotes = true;
        }
        ++i;
    }
    addCell(cellBegin, text.size());
}

CsvReader::CsvReader(int fd, std::size_t blockSize, std::size_t recordLimit, std::size_t cellLimit)
    : fd_(fd), blockSize_(blockSize), recordLimit_(recordLimit), cellLimit_(cellLimit) {
    buffer_.resize(2 * blockSize);
}

void CsvReader::skipByteOrderMark() {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    while (filled_ - position_ < mark.size() && !endOfInput_ && refill()) {
    }
    atStart_ = false;
    if (std::string_view(buffer_.data() + position_, filled_ - position_).starts_with(mark)) {
        position_ += mark.size();
        byteOrderMark_ = true;
    }
}

bool CsvReader::next(CsvRecord& record) {
    if (atStart_) {
        // Before any splitting: the mark would keep a quote that opens the first cell from counting.
        skipByteOrderMark();
    }
    record.cells.clear();
    record.cellCount = 0;
    for (;;) {
        if ((position_ < filled_ || scan_.skipping) && scan(record) == Scan::Complete) {
            return true;
        }
        if (endOfInput_ || !refill()) {
            return false;
        }
    }
}

CsvReader::Scan CsvReader::scan(CsvRecord& record) {
    const char* start = buffer_.data() + position_;
    const std::size_t available = filled_ - position_;
    ScanState& state = scan_;
    std::size_t i = state.examined;
    std::size_t newlineAt = 0; // without splitting: the first line end at or after i, once looked for
    bool newlineKnown = false;
    while (i < available) {
        if (state.inQuotes) {
            // Straight to the next quote, counting the line ends passed on the way.
            const auto* quote = static_cast<const char*>(std::memchr(start + i, '"', available - i));
            const std::size_t stop = quote != nullptr ? static_cast<std::size_t>(quote - start) : available;
            state.newlinesInQuotes += static_cast<std::uint64_t>(std::count(start + i, start + stop, '\n'));
            if (stop > i) {
                state.quotedTextEndsWithNewline = start[stop - 1] == '\n';
            }
            i = stop;
            if (quote == nullptr) {
                break;
            }
            if (i + 1 == available && !endOfInput_) {
                break; // a doubled quote or the closing one: the next byte decides
            }
            if (i + 1 < available && start[i + 1] == '"') {
                i += 2;
            } else {
                state.inQuotes = false;
                ++i;
            }
            continue;
        }
        if (!splitCells_) {
            // Only the record's end is looked for: the next line end, unless a quote that opens a cell
            // comes first. Such a quote starts the record or follows a comma outside quotes (right after
            // a closing quote, a second quote would have been a doubled one).
            if (!newlineKnown || newlineAt < i) {
                newlineKnown = true;
                const auto* newline = static_cast<const char*>(std::memchr(start + i, '\n', available - i));
                newlineAt = newline != nullptr ? static_cast<std::size_t>(newline - start) : available;
            }
            while (const auto* quote = static_cast<const char*>(std::memchr(start + i, '"', newlineAt - i))) {
                const auto at = static_cast<std::size_t>(quote - start);
                i = at + 1;
                if (at == state.cellBegin || (at > 0 && start[at - 1] == ',')) {
                    state.inQuotes = true;
                    break;
                }
            }
            if (state.inQuotes) {
                continue;
            }
            i = newlineAt;
            if (i == available) {
                break;
            }
            completeRecord(record, i, true);
            return Scan::Complete;
        }
        // Outside quotes, up to the next line end, a comma or a quote that opens a cell: the bytes
        // between them at once.
        while (i < available && !isRecordSyntax(start[i])) {
            ++i;
        }
        if (i == available) {
            break;
        }
        const char c = start[i];
        if (c == '\n') {
            completeRecord(record, i, true);
            return Scan::Complete;
        }
        if (c == ',') {
            addCell(record, i);
            state.cellBegin = i + 1;
        } else if (c == '"' && i == state.cellBegin) {
            state.inQuotes = true;
        }
        ++i;
    }
    if (!endOfInput_) {
        state.examined = i;
        // One byte more than the limit may be the CR of a CRLF.
        if (state.skipping || i > recordLimit_ + 1) {
            dropExamined(record);
        }
        return Scan::NeedMore;
    }
    completeRecord(record, available, false);
    return Scan::Complete;
}

void CsvReader::addCell(CsvRecord& record, std::size_t end) {
    if (!scan_.skipping && record.cells.size() < cellLimit_) {
        record.cells.push_back({scan_.cellBegin, end});
    }
    ++record.cellCount;
}

void CsvReader::dropExamined(CsvRecord& record) {
    // A CR last is kept: with an LF after it, it is part of the line end.
    const bool crLast = scan_.examined > 0 && buffer_[position_ + scan_.examined - 1] == '\r';
    const std::size_t dropped = scan_.examined - (crLast ? 1 : 0);
    if (!splitCells_) {
        // The scan keeps no cell starts: the bytes kept start a cell if a comma outside quotes was
        // dropped last.
        if (dropped > 0) {
            const bool commaLast = !scan_.inQuotes && buffer_[position_ + dropped - 1] == ',';
            scan_.cellBegin = commaLast ? 0 : static_cast<std::size_t>(-1);
        }
    } else {
        // A quote only opens a cell at its start; a start already dropped is never reached again.
        scan_.cellBegin =
            scan_.cellBegin >= dropped ? scan_.cellBegin - dropped : static_cast<std::size_t>(-1);
    }
    position_ += dropped;
    scan_.examined -= dropped;
    scan_.skipping = true;
    record.cells.clear();
}

void CsvReader::completeRecord(CsvRecord& record, std::size_t length, bool lineEnd) {
    const char* start = buffer_.data() + position_;
    const std::size_t consumed = lineEnd ? length + 1 : length;
    const bool crlf = lineEnd && length > 0 && start[length - 1] == '\r';
    if (crlf) {
        --length;
    }
    record.tooLong = scan_.skipping || length > recordLimit_;
    if (record.tooLong) {
        record.cells.clear();
        record.cellCount = 0;
        length = 0;
    } else if (splitCells_) {
        addCell(record, length);
    }
    record.text = std::string_view(start, length);
    record.lineEnd = !lineEnd ? std::string_view{} : crlf ? std::string_view("\r\n") : std::string_view("\n");
    record.firstLine = line_;
    // A line end inside an open quote at the very end of the input starts no line of its own.
    record.lastLine =
        line_ + scan_.newlinesInQuotes - (scan_.inQuotes && scan_.quotedTextEndsWithNewline ? 1 : 0);
    record.unclosedQuote = scan_.inQuotes;
    position_ += consumed;
    line_ += scan_.newlinesInQuotes + 1;
    scan_ = {};
}

bool CsvReader::refill() {
    // Keep the incomplete record at the front, make room for a block behind it.
    const std::size_t kept = filled_ - position_;
    if (position_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + position_, kept);
        consumedBefore_ += position_;
        position_ = 0;
        filled_ = kept;
    }
    if (buffer_.size() - filled_ < blockSize_) {
        // A record kept is at most two bytes over the limit (a CR, a quote that the next byte decides).
        const std::size_t largest = recordLimit_ + 2 + blockSize_;
        buffer_.resize(std::max(std::min(buffer_.size() * 2, largest), filled_ + blockSize_));
    }
    if (beforeRead_) {
        beforeRead_();
    }
    const std::ptrdiff_t count = platform::readSome(fd_, buffer_.data() + filled_, blockSize_);
    if (count < 0) {
        error_ = errno;
        return false;
    }
    if (count == 0) {
        endOfInput_ = true;
    }
    filled_ += static_cast<std::size_t>(count);
    return true;
}

} // namespace nerlo::cli
