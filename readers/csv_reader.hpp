// Streaming reader of CSV records (RFC 4180) in a dialect: cells separated by its delimiter, records ended
// by LF or CRLF, cells in its quotes may hold delimiters, line ends and doubled quotes.
#pragma once

#include "byte_buffer.hpp"
#include "byte_source.hpp"
#include "csv_dialect.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nerlo::readers {

struct CsvCell {
    std::size_t begin, end; // the cell's raw text (quotes included) within the record's text
};

// One record split into its cells.
struct CsvRecord {
    std::string_view text;       // the record without its line end; valid until the next read
    std::string_view lineEnd;    // "\n", "\r\n", or empty for a last record without one
    std::vector<CsvCell> cells;  // the first cellCount ones, at most the reader's cell limit
    std::uint64_t cellCount = 0; // at least one, unless the record is too long
    std::uint64_t firstLine = 0; // 1-based line numbers of the record's first and last lines
    std::uint64_t lastLine = 0;
    bool unclosedQuote = false; // a quoted cell ran to the end of the input
    // Longer than the reader's record limit: skipped over without being kept, so text and cells are empty.
    bool tooLong = false;

    std::string_view rawCell(std::size_t i) const {
        return text.substr(cells[i].begin, cells[i].end - cells[i].begin);
    }
    // The line on which cell i starts (records may span lines inside quoted cells).
    std::uint64_t lineOfCell(std::size_t i) const;
};

// The number of line ends (LF) in [first, last).
std::uint64_t countLineEnds(const char* first, const char* last);

// The content of a raw cell: outer quotes removed and doubled quotes undone. Uses scratch only when
// the cell is quoted.
std::string_view cellContent(std::string_view rawCell, std::string& scratch, char quote = '"');

// Whole records one after another, as CsvReader::nextRecords finds them, not yet split.
struct RecordRun {
    // The records with their line ends (at the end of the input, the last may have none); valid until the
    // next read. Empty for a record too long.
    std::string_view text;
    std::uint64_t firstLine = 0;
    // A record longer than the reader's limit, skipped over (its text not kept), which comes alone.
    bool tooLong = false;
    std::uint64_t lastLine = 0; // of a record too long
    bool unclosedQuote = false; // of a record too long
};

// The record splitter: takes the first record off text, which holds whole records (as nextRecords hands
// them out), and splits it into cells, keeping at most cellLimit of them. line is the record's first
// line on entry and the next record's on return.
void takeRecord(std::string_view& text, std::uint64_t& line, CsvRecord& record, std::size_t cellLimit,
                const CsvDialect& dialect = {});

// Reads records from a byte source block by block, holding at most two blocks or one block and the
// longest record admitted; a longer record is skipped over (to its end, quotes and all) and handed
// out as too long. Records are only found here, by one quote-aware scan for their ends; takeRecord
// splits them.
class CsvReader {
public:
    static constexpr std::size_t maxRecordSize = std::size_t{64} << 20; // without the line end
    // Cells beyond it are counted, not kept: memory stays bounded however many delimiters a record holds.
    static constexpr std::size_t maxCells = std::size_t{1} << 20;

    explicit CsvReader(ByteSource& source, std::size_t blockSize = std::size_t{1} << 20,
                       std::size_t recordLimit = maxRecordSize, std::size_t cellLimit = maxCells,
                       CsvDialect dialect = {});

    std::size_t recordLimit() const { return recordLimit_; }
    std::size_t cellLimit() const { return cellLimit_; }
    const CsvDialect& dialect() const { return dialect_; }

    // Called before each read that may wait for input (to write out what has been computed so far).
    void setBeforeRead(std::function<void()> hook) { beforeRead_ = std::move(hook); }

    // What next() does with a record over the limit: skip it to its end, or give it up at the limit
    // (a header, which cannot be used then: /dev/zero would be read for ever).
    enum class OverLimit { SkipToItsEnd, StopAtTheLimit };

    // Reads the next record and splits it; false at the end of the input or on failure (see error()).
    bool next(CsvRecord& record, OverLimit overLimit = OverLimit::SkipToItsEnd);

    // Reads on by whole records, as many as the input read so far holds, up to the first record end at
    // or after maxBytes (at least one record), leaving their cells to takeRecord. Waits for more input
    // only when no whole record is there. False at the end of the input or on failure.
    bool nextRecords(RecordRun& run, std::size_t maxBytes);

    // The buffer the runs handed out so far lie in, kept alive for as long as the caller holds it: the
    // reader reads on into another buffer (recycled once every holder has let go of it) instead of moving
    // the unread rest to the front of this one. So a run's text can go to another thread without a copy.
    std::shared_ptr<const ByteBuffer> shareBuffer();

    // An errno value of a failed read, or 0.
    int error() const { return error_; }
    std::uint64_t bytesConsumed() const { return consumedBefore_ + position_; }
    std::uint64_t nextLine() const { return line_; }
    // True if the input starts with the UTF-8 byte order mark (which is not part of the first record).
    bool byteOrderMark() const { return byteOrderMark_; }

private:
    enum class Scan { Complete, NeedMore };
    Scan scan();
    std::size_t plainRecordsLength(std::size_t maxBytes) const;
    void completeRecord(std::size_t length, bool lineEnd);
    void dropExamined();
    bool refill();
    std::shared_ptr<ByteBuffer> freeBuffer();
    void skipByteOrderMark();

    // Where the scan of the current record stands, kept across reads so that no byte is examined
    // twice however many blocks the record spans.
    struct ScanState {
        std::size_t examined = 0;  // bytes of the record (from position_) looked at so far
        std::size_t cellBegin = 0; // where a quote would open a cell without a delimiter before it
        std::uint64_t newlinesInQuotes = 0;
        bool inQuotes = false;
        bool quotedTextEndsWithNewline = false; // of the quoted text scanned last
        bool skipping = false;                  // too long: bytes examined are dropped
    };
    ScanState scan_;

    // The record the scan found last, apart from its text.
    struct FoundRecord {
        std::uint64_t firstLine = 0, lastLine = 0;
        bool unclosedQuote = false, tooLong = false;
    };
    FoundRecord found_;

    ByteSource& source_;
    std::size_t blockSize_;
    std::size_t recordLimit_;
    std::size_t cellLimit_;
    CsvDialect dialect_;
    // Buffers that were shared, back from their last holder (another thread), for the reader to reuse.
    struct BufferPool {
        std::mutex mutex;
        std::vector<std::unique_ptr<ByteBuffer>> free;
    };
    std::shared_ptr<BufferPool> pool_ = std::make_shared<BufferPool>();
    std::shared_ptr<ByteBuffer> buffer_ = std::make_shared<ByteBuffer>();
    bool bufferShared_ = false; // since the last refill
    std::size_t position_ = 0;  // start of the unread part
    std::size_t filled_ = 0;    // end of the data read
    std::uint64_t consumedBefore_ = 0;
    std::uint64_t line_ = 1;
    bool atStart_ = true;
    bool stopAtTheLimit_ = false; // while next() reads a record it would give up at the limit
    bool byteOrderMark_ = false;
    bool endOfInput_ = false;
    int error_ = 0;
    std::function<void()> beforeRead_;
    std::optional<RecordRun> skippedAfter_; // a record too long, found after records still to hand out
};

} // namespace nerlo::readers
