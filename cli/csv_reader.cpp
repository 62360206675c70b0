#include "csv_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace nerlo::cli {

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

CsvReader::CsvReader(int fd, std::size_t blockSize) : fd_(fd), blockSize_(blockSize) {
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
    for (;;) {
        if (position_ < filled_ && scan(record) == Scan::Complete) {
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
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', available));
    if (newline == nullptr && !endOfInput_) {
        return Scan::NeedMore;
    }
    std::size_t length = newline != nullptr ? static_cast<std::size_t>(newline - start) : available;
    // A line without quotes is a whole record, by far the most common case: split it without a state
    // machine. Otherwise the record may go on behind line ends inside quotes.
    if (std::memchr(start, '"', length) != nullptr) {
        return scanQuoted(record);
    }
    const std::size_t consumed = newline != nullptr ? length + 1 : length;
    const bool crlf = newline != nullptr && length > 0 && start[length - 1] == '\r';
    if (crlf) {
        --length;
    }
    record.text = std::string_view(start, length);
    record.lineEnd = newline == nullptr ? std::string_view{}
                     : crlf             ? std::string_view("\r\n")
                                        : std::string_view("\n");
    record.firstLine = line_;
    record.lastLine = line_;
    record.unclosedQuote = false;
    record.cells.clear();
    std::size_t cellBegin = 0;
    for (;;) {
        const auto* comma = static_cast<const char*>(std::memchr(start + cellBegin, ',', length - cellBegin));
        if (comma == nullptr) {
            break;
        }
        const auto cellEnd = static_cast<std::size_t>(comma - start);
        record.cells.push_back({cellBegin, cellEnd});
        cellBegin = cellEnd + 1;
    }
    record.cells.push_back({cellBegin, length});
    position_ += consumed;
    ++line_;
    return Scan::Complete;
}

CsvReader::Scan CsvReader::scanQuoted(CsvRecord& record) {
    const char* start = buffer_.data() + position_;
    const std::size_t available = filled_ - position_;
    record.cells.clear();
    std::size_t cellBegin = 0;
    std::uint64_t newlinesInQuotes = 0;
    bool inQuotes = false;
    std::size_t i = 0;
    for (; i < available; ++i) {
        const char c = start[i];
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < available && start[i + 1] == '"') {
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else if (c == '\n') {
                ++newlinesInQuotes;
            }
        } else if (c == '"' && i == cellBegin) {
            inQuotes = true;
        } else if (c == ',') {
            record.cells.push_back({cellBegin, i});
            cellBegin = i + 1;
        } else if (c == '\n') {
            break;
        }
    }
    const bool newline = i < available;
    if (!newline && !endOfInput_) {
        return Scan::NeedMore;
    }
    std::size_t length = i;
    const bool crlf = newline && length > cellBegin && start[length - 1] == '\r';
    if (crlf) {
        --length;
    }
    record.cells.push_back({cellBegin, length});
    record.text = std::string_view(start, length);
    record.lineEnd = !newline ? std::string_view{} : crlf ? std::string_view("\r\n") : std::string_view("\n");
    record.firstLine = line_;
    // A line end inside an open quote at the very end of the input starts no line of its own.
    record.lastLine = line_ + newlinesInQuotes - (record.text.ends_with('\n') ? 1 : 0);
    record.unclosedQuote = inQuotes;
    position_ += newline ? i + 1 : i;
    line_ += newlinesInQuotes + 1;
    return Scan::Complete;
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
        if (kept >= maxRecordSize) {
            tooLong_ = true;
            return false;
        }
        buffer_.resize(std::max(buffer_.size() * 2, filled_ + blockSize_));
    }
    if (beforeRead_) {
        beforeRead_();
    }
    for (;;) {
        const ssize_t count = ::read(fd_, buffer_.data() + filled_, blockSize_);
        if (count < 0 && errno == EINTR) {
            continue;
        }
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
}

} // namespace nerlo::cli
