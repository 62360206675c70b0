#include "csv_reader.hpp"

#include "byte_scan.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace nerlo::readers {

namespace {

// The last line end in [first, last), or nullptr.
const char* lastLineEnd(const char* first, const char* last) {
    while (last != first) {
        if (*--last == '\n') {
            return last;
        }
    }
    return nullptr;
}

} // namespace

// The line ends in [first, last), sixteen bytes at a time in the compiler's vectors (SSE2, NEON, or plain
// code where the target has neither): the reading thread counts every byte of a table, the output every
// byte it writes.
std::uint64_t countLineEnds(const char* first, const char* last) {
    using Bytes = signed char __attribute__((vector_size(16)));
    constexpr std::size_t maxRounds = 255; // before a lane's count, kept in a byte, would wrap
    std::uint64_t count = 0;
    while (last - first >= 16) {
        Bytes counts{}; // a lane's line ends, as an unsigned byte
        const std::size_t rounds = std::min(static_cast<std::size_t>(last - first) / 16, maxRounds);
        for (std::size_t round = 0; round < rounds; ++round, first += 16) {
            Bytes bytes;
            std::memcpy(&bytes, first, sizeof bytes);
            counts -= bytes == '\n'; // -1 in each lane that holds one
        }
        for (int lane = 0; lane < 16; ++lane) {
            count += static_cast<unsigned char>(counts[lane]);
        }
    }
    return count + static_cast<std::uint64_t>(std::count(first, last, '\n'));
}

std::uint64_t CsvRecord::lineOfCell(std::size_t i) const {
    const auto before = text.substr(0, cells[i].begin);
    return firstLine + static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
}

std::string_view cellContent(std::string_view rawCell, std::string& scratch, char quote) {
    if (rawCell.empty() || rawCell.front() != quote) {
        return rawCell;
    }
    // Lenient: text after the closing quote is kept as it stands.
    scratch.clear();
    bool quoted = false;
    for (std::size_t i = 0; i < rawCell.size(); ++i) {
        const char c = rawCell[i];
        if (c != quote) {
            scratch += c;
        } else if (quoted && i + 1 < rawCell.size() && rawCell[i + 1] == quote) {
            scratch += quote;
            ++i;
        } else {
            quoted = !quoted;
        }
    }
    return scratch;
}

// A cell's text within its record's.
struct CellText {
    const char* begin;
    const char* end;
    const char* recordBegin;
};

// Keeps the cell as the record's index-th, up to the limit: in place of an earlier record's cell where
// the vector holds one. Inlined by force: three calls a row, in the table's innermost loop.
[[gnu::always_inline]] inline void keepCell(std::vector<CsvCell>& cells, std::uint64_t index,
                                            std::size_t cellLimit, CellText text) {
    const CsvCell cell{static_cast<std::size_t>(text.begin - text.recordBegin),
                       static_cast<std::size_t>(text.end - text.recordBegin)};
    if (index < cells.size()) {
        cells[static_cast<std::size_t>(index)] = cell;
    } else if (index < cellLimit) {
        cells.push_back(cell);
    }
}

void takeRecord(std::string_view& text, std::uint64_t& line, CsvRecord& record, std::size_t cellLimit,
                const CsvDialect& dialect) {
    RecordSyntax syntax(dialect);
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    std::vector<CsvCell>& cells = record.cells;
    std::uint64_t cellCount = 0;
    const char* p = begin;
    const char* cellBegin = begin;
    std::uint64_t newlinesInQuotes = 0;
    bool unclosedQuote = false;
    while (p != end) {
        p = syntax.next(p, end);
        if (p == end || *p == '\n') {
            break;
        }
        if (*p == dialect.delimiter) {
            keepCell(cells, cellCount++, cellLimit, {cellBegin, p, begin});
            cellBegin = ++p;
            continue;
        }
        if (p++ != cellBegin) {
            continue; // a quote inside an unquoted cell is text
        }
        // A quoted cell: on to its closing quote, past doubled ones.
        for (;;) {
            const auto* quote =
                static_cast<const char*>(std::memchr(p, dialect.quote, static_cast<std::size_t>(end - p)));
            const char* const stop = quote != nullptr ? quote : end;
            newlinesInQuotes += static_cast<std::uint64_t>(std::count(p, stop, '\n'));
            if (quote == nullptr) {
                unclosedQuote = true;
                p = end;
                break;
            }
            p = quote + 1;
            if (p == end || *p != dialect.quote) {
                break;
            }
            ++p;
        }
        if (unclosedQuote) {
            break;
        }
    }
    const bool lineEnd = p != end;
    const bool crlf = lineEnd && p != begin && p[-1] == '\r';
    const char* const textEnd = crlf ? p - 1 : p;
    keepCell(cells, cellCount++, cellLimit, {cellBegin, textEnd, begin});
    cells.resize(static_cast<std::size_t>(std::min<std::uint64_t>(cellCount, cells.size())));
    record.cellCount = cellCount;
    record.text = std::string_view(begin, static_cast<std::size_t>(textEnd - begin));
    record.lineEnd = !lineEnd ? std::string_view{} : crlf ? std::string_view("\r\n") : std::string_view("\n");
    record.firstLine = line;
    // A line end inside an open quote at the very end of the input starts no line of its own.
    record.lastLine = line + newlinesInQuotes - (unclosedQuote && end != begin && end[-1] == '\n' ? 1 : 0);
    record.unclosedQuote = unclosedQuote;
    record.tooLong = false;
    line += newlinesInQuotes + 1;
    text.remove_prefix(lineEnd ? static_cast<std::size_t>(p + 1 - begin) : text.size());
}

CsvReader::CsvReader(ByteSource& source, std::size_t blockSize, std::size_t recordLimit,
                     std::size_t cellLimit, CsvDialect dialect)
    : source_(source), blockSize_(blockSize), recordLimit_(recordLimit), cellLimit_(cellLimit),
      dialect_(dialect) {
    buffer_->resize(2 * blockSize);
}

std::shared_ptr<const ByteBuffer> CsvReader::shareBuffer() {
    bufferShared_ = true;
    return buffer_;
}

// A buffer from the pool, or a new one, that goes back to the pool when its last holder lets go of it.
std::shared_ptr<ByteBuffer> CsvReader::freeBuffer() {
    std::unique_ptr<ByteBuffer> buffer;
    {
        const std::lock_guard lock(pool_->mutex);
        if (!pool_->free.empty()) {
            buffer = std::move(pool_->free.back());
            pool_->free.pop_back();
        }
    }
    if (!buffer) {
        buffer = std::make_unique<ByteBuffer>();
    }
    return {buffer.release(), [pool = pool_](ByteBuffer* back) {
                std::unique_ptr<ByteBuffer> owned(back);
                const std::lock_guard lock(pool->mutex);
                try {
                    pool->free.push_back(std::move(owned));
                } catch (const std::bad_alloc&) {
                    // Not kept for reuse: freed here.
                }
            }};
}

void CsvReader::skipByteOrderMark() {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    while (filled_ - position_ < mark.size() && !endOfInput_ && refill()) {
    }
    atStart_ = false;
    if (std::string_view(buffer_->data() + position_, filled_ - position_).starts_with(mark)) {
        position_ += mark.size();
        byteOrderMark_ = true;
    }
}

bool CsvReader::next(CsvRecord& record, OverLimit overLimit) {
    RecordRun run;
    stopAtTheLimit_ = overLimit == OverLimit::StopAtTheLimit;
    const bool found = nextRecords(run, 1);
    stopAtTheLimit_ = false;
    if (!found) {
        record.cells.clear();
        record.cellCount = 0;
        return false;
    }
    if (run.tooLong) {
        record.text = {};
        record.lineEnd = {};
        record.cells.clear();
        record.cellCount = 0;
        record.firstLine = run.firstLine;
        record.lastLine = run.lastLine;
        record.unclosedQuote = run.unclosedQuote;
        record.tooLong = true;
        return true;
    }
    std::uint64_t line = run.firstLine;
    takeRecord(run.text, line, record, cellLimit_, dialect_);
    return true;
}

bool CsvReader::nextRecords(RecordRun& run, std::size_t maxBytes) {
    if (skippedAfter_) {
        run = *skippedAfter_;
        skippedAfter_.reset();
        return true;
    }
    if (atStart_) {
        // Before any record: the mark would keep a quote that opens the first cell from counting.
        skipByteOrderMark();
    }
    maxBytes = std::max<std::size_t>(maxBytes, 1);
    for (;;) {
        // Lines that hold no quote are found in bulk; a record that does, or that a read cut off, is
        // found by the scan. Either way the records lie one after another in the buffer until it is
        // refilled, which only happens when none has been found.
        const std::size_t runStart = position_;
        const std::uint64_t firstLine = line_;
        std::size_t runEnd = runStart;
        while (runEnd - runStart < maxBytes) {
            if (scan_.examined == 0 && !scan_.skipping) {
                if (const std::size_t plain = plainRecordsLength(maxBytes - (runEnd - runStart)); plain > 0) {
                    const char* start = buffer_->data() + position_;
                    line_ += countLineEnds(start, start + plain);
                    position_ += plain;
                    runEnd = position_;
                    continue;
                }
            }
            // (A record too long is dropped as it is scanned, so position_ may move on without it.)
            if ((position_ == filled_ && !scan_.skipping) || scan() == Scan::NeedMore) {
                break;
            }
            if (found_.tooLong) {
                const RecordRun skipped{{}, found_.firstLine, true, found_.lastLine, found_.unclosedQuote};
                if (runEnd == runStart) {
                    run = skipped;
                    return true;
                }
                skippedAfter_ = skipped;
                break;
            }
            runEnd = position_;
        }
        if (runEnd > runStart) {
            run = {std::string_view(buffer_->data() + runStart, runEnd - runStart), firstLine};
            return true;
        }
        if (endOfInput_ || !refill()) {
            return false;
        }
    }
}

// The length of the records at the start of the unread input that need no scan: whole lines without a
// quote, none longer than the limit, up to the first line end at or after maxBytes.
std::size_t CsvReader::plainRecordsLength(std::size_t maxBytes) const {
    const char* const start = buffer_->data() + position_;
    const std::size_t available = filled_ - position_;
    const char* cut = nullptr;
    if (available >= maxBytes) {
        cut = static_cast<const char*>(std::memchr(start + maxBytes - 1, '\n', available - (maxBytes - 1)));
    }
    if (cut == nullptr) {
        cut = lastLineEnd(start, start + std::min(available, maxBytes));
        if (cut == nullptr) {
            return 0;
        }
    }
    const char* end = cut + 1;
    if (const char* const quote = findByte(start, static_cast<std::size_t>(end - start), dialect_.quote)) {
        const char* const before = lastLineEnd(start, quote);
        end = before != nullptr ? before + 1 : start;
    }
    if (static_cast<std::size_t>(end - start) > recordLimit_) {
        // Only then may a line be over the limit: the run stops before the first that is.
        for (const char* line = start; line != end;) {
            const auto* lineEnd =
                static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
            std::size_t length = static_cast<std::size_t>(lineEnd - line);
            if (length > 0 && lineEnd[-1] == '\r') {
                --length;
            }
            if (length > recordLimit_) {
                return static_cast<std::size_t>(line - start);
            }
            line = lineEnd + 1;
        }
    }
    return static_cast<std::size_t>(end - start);
}

// Finds the end of the record at position_, resuming where the last call stopped: the next line end,
// unless a quote that opens a cell comes first. Such a quote starts the record or follows a delimiter
// outside quotes (right after a closing quote, a second quote would have been a doubled one).
CsvReader::Scan CsvReader::scan() {
    const char* start = buffer_->data() + position_;
    const std::size_t available = filled_ - position_;
    const char quoteChar = dialect_.quote;
    ScanState& state = scan_;
    std::size_t i = state.examined;
    std::size_t newlineAt = 0; // the first line end at or after i, once looked for
    bool newlineKnown = false;
    while (i < available) {
        if (state.inQuotes) {
            // Straight to the next quote, counting the line ends passed on the way.
            const auto* quote = static_cast<const char*>(std::memchr(start + i, quoteChar, available - i));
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
            if (i + 1 < available && start[i + 1] == quoteChar) {
                i += 2;
                state.quotedTextEndsWithNewline = false;
            } else {
                state.inQuotes = false;
                ++i;
            }
            continue;
        }
        if (!newlineKnown || newlineAt < i) {
            newlineKnown = true;
            const auto* newline = static_cast<const char*>(std::memchr(start + i, '\n', available - i));
            newlineAt = newline != nullptr ? static_cast<std::size_t>(newline - start) : available;
        }
        while (const auto* quote =
                   static_cast<const char*>(std::memchr(start + i, quoteChar, newlineAt - i))) {
            const auto at = static_cast<std::size_t>(quote - start);
            i = at + 1;
            if (at == state.cellBegin || (at > 0 && start[at - 1] == dialect_.delimiter)) {
                state.inQuotes = true;
                state.quotedTextEndsWithNewline = false;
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
        completeRecord(i, true);
        return Scan::Complete;
    }
    if (!endOfInput_) {
        state.examined = i;
        // One byte more than the limit may be the CR of a CRLF.
        if (state.skipping || i > recordLimit_ + 1) {
            if (stopAtTheLimit_) {
                // Given up here: the reader goes no further.
                found_ = {line_, line_ + state.newlinesInQuotes, state.inQuotes, true};
                return Scan::Complete;
            }
            dropExamined();
        }
        return Scan::NeedMore;
    }
    completeRecord(available, false);
    return Scan::Complete;
}

void CsvReader::dropExamined() {
    // A CR last is kept: with an LF after it, it is part of the line end.
    const bool crLast = scan_.examined > 0 && (*buffer_)[position_ + scan_.examined - 1] == '\r';
    const std::size_t dropped = scan_.examined - (crLast ? 1 : 0);
    // The bytes kept start a cell if a delimiter outside quotes was dropped last.
    if (dropped > 0) {
        const bool delimiterLast =
            !scan_.inQuotes && (*buffer_)[position_ + dropped - 1] == dialect_.delimiter;
        scan_.cellBegin = delimiterLast ? 0 : static_cast<std::size_t>(-1);
    }
    position_ += dropped;
    scan_.examined -= dropped;
    scan_.skipping = true;
}

void CsvReader::completeRecord(std::size_t length, bool lineEnd) {
    const char* start = buffer_->data() + position_;
    const std::size_t consumed = lineEnd ? length + 1 : length;
    if (lineEnd && length > 0 && start[length - 1] == '\r') {
        --length;
    }
    found_.tooLong = scan_.skipping || length > recordLimit_;
    found_.firstLine = line_;
    // A line end inside an open quote at the very end of the input starts no line of its own.
    found_.lastLine =
        line_ + scan_.newlinesInQuotes - (scan_.inQuotes && scan_.quotedTextEndsWithNewline ? 1 : 0);
    found_.unclosedQuote = scan_.inQuotes;
    position_ += consumed;
    line_ += scan_.newlinesInQuotes + 1;
    scan_ = {};
}

bool CsvReader::refill() {
    // Keep the incomplete record at the front, with room for a block behind it that starts on a cache
    // line: the kernel copies into an aligned destination much faster.
    constexpr std::size_t readAlignment = 64;
    const std::size_t kept = filled_ - position_;
    const std::size_t needed = kept + readAlignment + blockSize_;
    // A record kept is at most two bytes over the limit (a CR, a quote that the next byte decides).
    const std::size_t largest = recordLimit_ + 2 + readAlignment + blockSize_;
    std::shared_ptr<ByteBuffer> previous; // shared: the rest is copied out of it
    if (bufferShared_) {
        previous = std::move(buffer_);
        buffer_ = freeBuffer();
        bufferShared_ = false;
    }
    if (buffer_->size() < needed) {
        buffer_->resize(std::max(std::min(buffer_->size() * 2, largest), needed));
    }
    const char* const rest = (previous ? *previous : *buffer_).data() + position_;
    const auto readAt = reinterpret_cast<std::uintptr_t>(buffer_->data() + kept);
    const std::size_t front = (readAlignment - readAt % readAlignment) % readAlignment;
    if (previous || position_ != front) {
        std::memmove(buffer_->data() + front, rest, kept);
        consumedBefore_ += position_;
        consumedBefore_ -= front;
        position_ = front;
        filled_ = front + kept;
    }
    if (beforeRead_) {
        beforeRead_();
    }
    const std::ptrdiff_t count = source_.readSome(buffer_->data() + filled_, blockSize_);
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

} // namespace nerlo::readers
