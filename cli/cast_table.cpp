#include "cast_table.hpp"

#include "ascii_text.hpp"
#include "cast_computation.hpp"
#include "cnv_reader.hpp"
#include "csv_reader.hpp"
#include "exit_status.hpp"
#include "header_hints.hpp"
#include "message_flood.hpp"
#include "message_text.hpp"
#include "method_domain.hpp"
#include "ordered_pipeline.hpp"
#include "output_sink.hpp"
#include "platform_io.hpp"
#include "property_names.hpp"
#include "row_format.hpp"
#include "table_progress.hpp"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nerlo::cli {

namespace {

// The rows counted, for the messages at the end.
struct RowTally {
    std::uint64_t rows = 0;
    std::uint64_t badRows = 0;
    std::uint64_t aboveSurface = 0;
    std::uint64_t outsidePss78 = 0;
    std::uint64_t flagged = 0;
    DomainCounts outsideDomain{}; // by domain check

    void count(const Level& level, bool bad) {
        ++rows;
        badRows += bad ? 1 : 0;
        aboveSurface += (level.known & aboveSurfaceBit) != 0 ? 1 : 0;
        outsidePss78 += (level.known & outsidePss78Bit) != 0 ? 1 : 0;
    }
    RowTally& operator+=(const RowTally& other) {
        rows += other.rows;
        badRows += other.badRows;
        aboveSurface += other.aboveSurface;
        outsidePss78 += other.outsidePss78;
        flagged += other.flagged;
        for (std::size_t k = 0; k < outsideDomain.size(); ++k) {
            outsideDomain[k] += other.outsideDomain[k];
        }
        return *this;
    }
};

// Consecutive rows of the input, computed together by one worker and written out in input order. With
// profile columns, the block's first cast and its last (which may go on in the blocks around it) are
// left to the writing of the blocks, in order; the casts between them are the worker's.
struct CastBlock {
    std::string text; // whole records (lines of a .cnv) with their line ends
    std::uint64_t firstLine = 0;
    std::optional<std::uint64_t> tooLongLine; // a record or line too long, after them
    std::uint64_t tooLongLastLine = 0;
    std::uint64_t inputEnd = 0; // the bytes of the input read up to the block's end
    BlockText out;
    BlockText errors;
    RowTally tally;
    std::vector<std::uint64_t> badFlags; // by column
    CastGroup first;                     // with profile columns
    CastGroup last;                      // after the first, when the cast changes in the block
    bool castChanges = false;
    // With profile columns: where each cast column's value first stands in the block (the first may go
    // on from the blocks before), in order.
    std::vector<std::pair<std::string, std::uint64_t>> castStarts;

    void clear() {
        text.clear();
        tooLongLine.reset();
        out.clear();
        errors.clear();
        tally = {};
        std::fill(badFlags.begin(), badFlags.end(), 0);
        first.clear();
        last.clear();
        castChanges = false;
        castStarts.clear();
    }
};

// What a computing thread keeps from one row to the next.
struct CastWork {
    CsvRecord record;
    std::string scratch;
    std::vector<std::string_view> values; // of a .cnv line
    std::string cnvLine;                  // a .cnv line as written
    std::vector<float> results;
    std::string key;
    CastGroup group; // a cast between the block's first and last
    CastArrays arrays;
};

// Messages as nerlo-calc writes them, "nerlo-calc: <input>:<line>: <message>", into an output sink or a
// block's text.
template <typename Errors> class MessagesTo final : public Messages {
public:
    MessagesTo(Errors& errors, std::string_view inputName) : errors_(errors), inputName_(inputName) {}
    void report(std::uint64_t line, std::string_view message) override {
        errors_.append(fmt::format("{}: {}:{}: {}\n", programName, inputName_, line, message));
        errors_.lineDone();
    }

private:
    Errors& errors_;
    std::string_view inputName_;
};

// A row split: its text as written, and its cells.
struct SplitRow {
    std::string_view text;
    std::string_view lineEnd;
    std::uint64_t line = 0;
    bool blank = false;
    bool passOnly = false;
};

class CastRun {
public:
    CastRun(const TableRequest& request, TableStreams streams, const TableSizes& sizes, bool cnv)
        : request_(request), dialect_(request.dialect), inputName_(std::move(streams.inputName)), cnv_(cnv),
          out_(streams.output, sizes.writeBlock),
          errors_(streams.errors, std::min(sizes.writeBlock, std::size_t{64} << 10)),
          progress_(streams, out_, errors_), input_(streams.input), source_(streams.input), sizes_(sizes),
          computation_(request.cast, request.properties, request.methods, cnv),
          flood_(fmt::format("{}: {}:", programName, inputName_), request.verbose),
          floodedErrors_(errors_, flood_) {
        out_.stopAtStopSignals();
    }
    // Of a table whose header has been read.
    CastRun(const TableRequest& request, TableStreams streams, const TableSizes& sizes, CsvReader& reader,
            const CsvRecord& header)
        : CastRun(request, std::move(streams), sizes, false) {
        csv_ = &reader;
        givenHeader_ = &header;
    }

    int run();

private:
    bool readCsvHeader();
    bool readCnvHeader();
    void prepareOutput();
    void writeHeader(std::string_view text);
    void readBlocks();
    void computeBlock(CastBlock& block, CastWork& work) const;
    bool writeBlock(CastBlock& block);
    void noteCastStarts(const CastBlock& block);
    template <typename Errors>
    SplitRow splitRow(std::string_view& text, std::uint64_t& line, CastBlock& block, CastWork& work,
                      Errors& errors) const;
    std::string_view cell(std::size_t column, CastWork& work) const;
    RowCells cellsOf(const SplitRow& row, CastWork& work) const;
    template <typename Errors>
    void readLevel(const SplitRow& row, Level& level, CastWork& work, Errors& errors) const;
    template <typename Out>
    void writeRow(Out& out, std::string_view text, std::string_view lineEnd, bool blank, const Level& level,
                  const std::vector<float>& results) const;
    void addToGroup(CastGroup& group, const SplitRow& row, const Level& level, std::string_view messages,
                    const std::vector<float>& results, bool keyed, std::string_view key) const;
    template <typename Out, typename Errors>
    void finishGroup(CastGroup& group, CastWork& work, Out& out, Errors& errors, RowTally& tally) const;
    void countOutsideDomains(const Level& level, DomainCounts& outside) const;
    template <typename Errors>
    void report(Errors& errors, std::uint64_t line, std::string_view message) const;
    void report(std::uint64_t line, std::string_view message) { report(errors_, line, message); }
    std::string leftOutMessage(std::uint64_t firstLine, std::uint64_t lastLine) const;
    int finish(int status);
    void endFlood() {
        std::string text;
        flood_.finish(text);
        errors_.append(text);
    }

    const TableRequest& request_;
    CsvDialect dialect_;
    std::string inputName_;
    bool cnv_;
    OutputSink out_;
    OutputSink errors_;
    TableProgress progress_;
    int input_;
    platform::DescriptorSource source_;
    TableSizes sizes_;

    std::unique_ptr<CsvReader> ownReader_;
    // Points at ownReader_ or at the caller's reader, whichever supplied the header; it stays null
    // for a .cnv file.
    CsvReader* csv_ = nullptr;
    const CsvRecord* givenHeader_ = nullptr;
    std::unique_ptr<LineReader> lines_;
    CnvHeader cnvHeader_;

    CastComputation computation_;
    MessageFlood flood_;
    FloodedErrors floodedErrors_; // the rows' messages on their way to errors_
    std::string defaultLineEnd_ = "\n";
    std::unique_ptr<RowFormatter> formatter_;

    // The output stage's own: the cast the rows written last belong to, and its profile.
    CastGroup openCast_; // the rows of the cast that may go on in the next block
    std::unique_ptr<CastWork> ownWork_ = std::make_unique<CastWork>();
    RowTally tally_;
    std::vector<DomainCheck> domainChecks_; // of the formulas the columns use
    std::vector<std::uint64_t> badFlags_;
    std::uint64_t bytesDone_ = 0;    // of the input, up to the end of the last block written (for the bar)
    std::uint64_t lastLineRead_ = 0; // of a .cnv file
    std::uint64_t leftOutLines_ = 0; // of a .cnv file's header, too long to be read
    // The casts seen (their cast column's value, and the line each ended on) until one comes back.
    struct CastRecurrence {
        std::string key;
        std::uint64_t line = 0;       // where it starts again
        std::uint64_t earlierEnd = 0; // where it ended before
    };
    std::unordered_map<std::string, std::uint64_t> castEnds_;
    std::string currentCast_;
    bool inCast_ = false;
    std::optional<CastRecurrence> recurrence_;
};

std::string CastRun::leftOutMessage(std::uint64_t firstLine, std::uint64_t lastLine) const {
    const std::size_t limit = sizes_.recordLimit;
    return fmt::format("a {} longer than {} (lines {} to {}) is left out of the output",
                       cnv_ ? "line" : "record",
                       limit % (std::size_t{1} << 20) == 0 ? fmt::format("{} MiB", limit >> 20)
                                                           : fmt::format("{} bytes", limit),
                       firstLine, lastLine);
}

template <typename Errors>
void CastRun::report(Errors& errors, std::uint64_t line, std::string_view message) const {
    errors.append(fmt::format("{}: {}:{}: {}\n", programName, inputName_, line, message));
    errors.lineDone();
}

bool CastRun::readCsvHeader() {
    CsvRecord header;
    if (givenHeader_ != nullptr) {
        header = *givenHeader_;
    } else {
        ownReader_ = std::make_unique<CsvReader>(source_, sizes_.readBlock, sizes_.recordLimit,
                                                 sizes_.cellLimit, dialect_);
        csv_ = ownReader_.get();
        if (!csv_->next(header)) {
            return false;
        }
    }
    if (header.tooLong || header.unclosedQuote || header.cellCount > header.cells.size()) {
        report(header.firstLine, "the header row cannot be read: see nerlo-calc table --help for its form");
        return false;
    }
    std::string scratch;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < header.cells.size(); ++i) {
        names.emplace_back(trimBlanks(cellContent(header.rawCell(i), scratch, dialect_.quote)));
    }
    if (!header.lineEnd.empty()) {
        defaultLineEnd_ = std::string(header.lineEnd);
    }
    MessagesTo messages(errors_, inputName_);
    if (!computation_.matchTableHeader(names, header.firstLine, messages)) {
        // As the plain table says it: the file may be UTF-16, or separated by another delimiter.
        if (const std::optional<std::string> problem = likelyHeaderProblem(header, dialect_)) {
            report(header.firstLine, *problem);
        }
        return false;
    }
    prepareOutput();
    if (csv_->byteOrderMark()) {
        out_.append("\xEF\xBB\xBF");
    }
    writeHeader(header.text);
    return true;
}

bool CastRun::readCnvHeader() {
    lines_ = std::make_unique<LineReader>(source_, sizes_.readBlock, sizes_.recordLimit);
    TextLine line;
    std::uint64_t lastHeaderLine = 1;
    bool ended = false;
    while (lines_->next(line)) {
        lastHeaderLine = line.number;
        lastLineRead_ = line.number;
        if (!line.lineEnd.empty()) {
            defaultLineEnd_ = std::string(line.lineEnd);
        }
        if (line.tooLong) {
            // A header line or the first scan (with no *END* before it): its text was not kept, so the
            // header goes on; it is left out as a scan line that long is.
            cnvHeader_.notices.push_back({line.number, leftOutMessage(line.number, line.number)});
            ++leftOutLines_;
            continue;
        }
        if (!addCnvHeaderLine(line, cnvHeader_)) {
            ended = true;
            break;
        }
    }
    if (lines_->error() != 0) {
        return false;
    }
    if (cnvHeader_.unreadable) {
        report(cnvHeader_.unreadable->line, cnvHeader_.unreadable->message);
        return false;
    }
    if (cnvHeader_.binary) {
        report(cnvHeader_.fileTypeLine, "the .cnv file holds its scans in binary (# file_type = binary): "
                                        "convert it to an ASCII .cnv file first");
        return false;
    }
    for (const CnvNotice& notice : cnvHeader_.notices) {
        report(notice.line, notice.message);
    }
    if (!ended && cnvHeader_.columns.empty()) {
        report(lastHeaderLine, "the .cnv file ends before its header does (at *END*): no data");
        return false;
    }
    MessagesTo messages(errors_, inputName_);
    if (!computation_.matchCnvHeader(cnvHeader_, lastHeaderLine, messages)) {
        return false;
    }
    prepareOutput();
    std::string header;
    for (std::size_t i = 0; i < cnvHeader_.columns.size(); ++i) {
        if (i > 0) {
            header += dialect_.delimiter;
        }
        header += cnvHeader_.columns[i].code;
    }
    writeHeader(header);
    return true;
}

void CastRun::prepareOutput() {
    formatter_ = std::make_unique<RowFormatter>(dialect_, computation_.columnNeeds());
    badFlags_.assign(computation_.headerNames().size(), 0);
    std::vector<PropertyId> properties;
    bool meanSoundSpeed = false;
    for (const TableColumn& column : computation_.columns()) {
        if (const auto* property = std::get_if<PropertyId>(&column)) {
            properties.push_back(*property);
        } else {
            meanSoundSpeed |= std::get<CastQuantity>(column) == CastQuantity::MeanSoundSpeed;
        }
    }
    const std::size_t soundSpeedChoice[] = {methodChoiceIndex("sound-speed")};
    domainChecks_ = domainChecks(properties, request_.methods,
                                 meanSoundSpeed ? std::span<const std::size_t>(soundSpeedChoice)
                                                : std::span<const std::size_t>());
}

// A row whose S, T and P are known, outside the domain of a formula some column uses.
void CastRun::countOutsideDomains(const Level& level, DomainCounts& outside) const {
    constexpr unsigned known =
        bit(CastInput::Pressure) | bit(CastInput::Temperature) | bit(CastInput::Salinity);
    if ((level.known & known) != known) {
        return;
    }
    for (std::size_t k = 0; k < domainChecks_.size(); ++k) {
        const float S = level[CastInput::Salinity], T = level[CastInput::Temperature],
                    P = level[CastInput::Pressure];
        outside[k] += domainChecks_[k].method->domain.holds(S, T, P) ? 0 : 1;
    }
}

void CastRun::writeHeader(std::string_view text) {
    std::string binnedText;
    if (computation_.bins()) { // a bin's count of scans after the file's columns
        binnedText = fmt::format("{}{}scans", text, dialect_.delimiter);
        text = binnedText;
    }
    std::vector<std::string_view> names;
    for (const TableColumn& column : computation_.columns()) {
        const auto* property = std::get_if<PropertyId>(&column);
        names.push_back(property != nullptr ? shortName(*property)
                                            : castQuantityName(std::get<CastQuantity>(column)));
    }
    out_.append(formatter_->header(text, names, defaultLineEnd_));
}

std::string_view CastRun::cell(std::size_t column, CastWork& work) const {
    if (cnv_) {
        return work.values[column];
    }
    // The content may lie in work.scratch, so the view should be used or copied before the next
    // call with the same work.
    return cellContent(work.record.rawCell(column), work.scratch, dialect_.quote);
}

// Takes the next row off the block's text and splits it into its cells (a problem with the row as a
// whole reported); a .cnv line is rewritten as a CSV row, its bad-flag values left empty.
template <typename Errors>
SplitRow CastRun::splitRow(std::string_view& text, std::uint64_t& line, CastBlock& block, CastWork& work,
                           Errors& errors) const {
    SplitRow row;
    row.line = line;
    if (!cnv_) {
        takeRecord(text, line, work.record, sizes_.cellLimit, dialect_);
        const CsvRecord& record = work.record;
        row.text = record.text;
        row.lineEnd = record.lineEnd.empty() ? std::string_view(defaultLineEnd_) : record.lineEnd;
        row.blank = record.cellCount == 1 && record.text.empty();
        if (row.blank) {
            return row;
        }
        if (record.unclosedQuote) {
            report(
                block.errors, record.firstLine,
                fmt::format("quoted cell not closed: lines {} to {}, to the end of the input, are inside it",
                            record.firstLine, record.lastLine));
            row.passOnly = true;
        } else if (record.cellCount != computation_.headerNames().size()) {
            report(errors, record.firstLine,
                   fmt::format("the row has {} cells, the header {}", record.cellCount,
                               computation_.headerNames().size()));
            row.passOnly = true;
        }
        return row;
    }
    const std::size_t newline = text.find('\n');
    std::string_view lineText = text.substr(0, newline);
    row.lineEnd = newline == std::string_view::npos ? std::string_view(defaultLineEnd_) : "\n";
    if (!lineText.empty() && lineText.back() == '\r' && newline != std::string_view::npos) {
        lineText.remove_suffix(1);
        row.lineEnd = "\r\n";
    }
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    ++line;
    splitCnvValues(lineText, cnvHeader_.columns.size(), work.values);
    if (work.values.empty()) {
        row.blank = true;
        return row;
    }
    writeCnvValues(work.values, cnvHeader_.badFlag, dialect_, work.cnvLine, block.badFlags);
    if (work.values.size() != computation_.headerNames().size()) {
        report(errors, row.line,
               fmt::format("the line has {} values, the header names {} columns", work.values.size(),
                           computation_.headerNames().size()));
        row.passOnly = true;
    }
    row.text = work.cnvLine;
    return row;
}

RowCells CastRun::cellsOf(const SplitRow& row, CastWork& work) const {
    RowCells cells;
    if (cnv_) {
        cells.values = work.values;
        cells.line = row.line;
    } else {
        cells.record = &work.record;
        cells.quote = dialect_.quote;
    }
    return cells;
}

// The row's inputs, with their messages.
template <typename Errors>
void CastRun::readLevel(const SplitRow& row, Level& level, CastWork& work, Errors& errors) const {
    MessagesTo messages(errors, inputName_);
    computation_.readLevel(cellsOf(row, work), level, work.scratch, messages, computation_.bins());
}

// Keeps the row in the group: its text, its inputs' messages and its columns but the profile's.
void CastRun::addToGroup(CastGroup& group, const SplitRow& row, const Level& level, std::string_view messages,
                         const std::vector<float>& results, bool keyed, std::string_view key) const {
    CastGroup::Row& kept = group.rows.emplace_back();
    kept.textBegin = group.text.size();
    kept.textSize = static_cast<std::uint32_t>(row.text.size());
    group.text += row.text;
    kept.lineEnd = row.lineEnd == "\r\n" ? CastGroup::LineEnd::CrLf
                   : row.lineEnd == "\n" ? CastGroup::LineEnd::Lf
                                         : CastGroup::LineEnd::Table;
    kept.line = row.line;
    kept.level = level;
    kept.blank = row.blank;
    kept.passOnly = row.passOnly;
    group.messages += messages;
    kept.messagesEnd = group.messages.size();
    group.results.insert(group.results.end(), results.begin(), results.end());
    group.results.resize(group.rows.size() * computation_.columns().size());
    if (keyed && !group.keyed) {
        group.key.assign(key);
        group.keyed = true;
    }
}

// The group's profile, over the levels that go down the cast (a pressure that does not increase is
// reported and left out of it), then its rows written out in order with their messages.
template <typename Out, typename Errors>
void CastRun::finishGroup(CastGroup& group, CastWork& work, Out& out, Errors& errors, RowTally& tally) const {
    for (const CastGroup::Row& row : group.rows) { // before the processing puts its bins in their place
        tally.flagged += (row.level.known & flaggedBit) != 0 ? 1 : 0;
    }
    if (computation_.processes()) {
        computation_.processCast(group, work.arrays, dialect_, sizes_.cellLimit,
                                 [&](std::string& text, std::uint64_t line, std::string_view message) {
                                     text += fmt::format("{}: {}:{}: {}\n", programName, inputName_, line,
                                                         message);
                                 });
    }
    computation_.computeProfile(group, work.arrays);
    for (std::size_t i = 0; i < group.rows.size(); ++i) {
        const CastGroup::Row& row = group.rows[i];
        if (row.skipped && !row.passOnly && !row.leftOut) {
            continue; // left out by the processing, with its messages
        }
        if (const std::size_t begin = group.messagesBegin(i); row.messagesEnd > begin) {
            errors.append(std::string_view(group.messages).substr(begin, row.messagesEnd - begin));
        }
        if (row.levelAbove != 0) {
            errors.append(fmt::format("{}: {}:{}: {}\n", programName, inputName_, row.line,
                                      CastComputation::orderingMessage(group, i)));
        }
        errors.lineDone();
        if (!row.blank) {
            tally.count(row.level, row.passOnly || computation_.rowIsBad(row.level));
            countOutsideDomains(row.level, tally.outsideDomain);
        }
        if (row.leftOut || row.skipped) {
            continue;
        }
        const std::string_view lineEnd = row.lineEnd == CastGroup::LineEnd::CrLf ? std::string_view("\r\n")
                                         : row.lineEnd == CastGroup::LineEnd::Lf
                                             ? std::string_view("\n")
                                             : std::string_view(defaultLineEnd_);
        const RowLine line{std::string_view(group.text).substr(row.textBegin, row.textSize), lineEnd,
                           row.level.known, row.blank};
        out.markLine(row.line);
        out.commit(formatter_->formatRow(out.reserve(formatter_->maxLength(line)), line,
                                         group.results.data() + i * computation_.columns().size(), 1));
        out.lineDone();
    }
    group.clear();
}

template <typename Out>
void CastRun::writeRow(Out& out, std::string_view text, std::string_view lineEnd, bool blank,
                       const Level& level, const std::vector<float>& results) const {
    const RowLine row{text, lineEnd, level.known, blank};
    char* end = formatter_->formatRow(out.reserve(formatter_->maxLength(row)), row, results.data(), 1);
    out.commit(end);
    out.lineDone();
}

void CastRun::computeBlock(CastBlock& block, CastWork& work) const {
    block.badFlags.resize(computation_.headerNames().size());
    std::string_view text = block.text;
    std::uint64_t line = block.firstLine;
    // With profile columns, rows are kept by cast: the block's first, those between, its last.
    CastGroup* group = &block.first;
    BlockText messages;
    Level level;
    while (!text.empty()) {
        // With profile columns, a row's messages go with it, to be written when its cast is.
        messages.clear();
        const SplitRow row = computation_.grouped() ? splitRow(text, line, block, work, messages)
                                                    : splitRow(text, line, block, work, block.errors);
        const bool keyed = !row.blank && !row.passOnly && computation_.castColumn() != noColumn;
        if (keyed) {
            work.key.assign(cell(computation_.castColumn(), work));
        }
        level = {};
        work.results.assign(computation_.columns().size(), 0.0f);
        if (!computation_.grouped()) {
            block.out.markLine(row.line);
            if (row.blank) {
                block.out.append(row.lineEnd);
                continue;
            }
            if (!row.passOnly) {
                readLevel(row, level, work, block.errors);
                computation_.computeColumns(level, work.results);
            }
            writeRow(block.out, row.text, row.lineEnd, false, level, work.results);
            block.tally.count(level, row.passOnly || computation_.rowIsBad(level));
            block.tally.flagged += (level.known & flaggedBit) != 0 ? 1 : 0;
            countOutsideDomains(level, block.tally.outsideDomain);
            continue;
        }
        if (keyed && (!group->keyed || work.key != group->key)) {
            block.castStarts.emplace_back(work.key, row.line);
        }
        if (keyed && group->keyed && work.key != group->key) {
            // A new cast: the one before it is whole, unless it is the block's first (a processed cast's
            // columns are computed once its rows are chosen, bins' from their means).
            if (!computation_.processes()) {
                computation_.computeGroupColumns(*group, 0, work.arrays);
            }
            if (group == &work.group) {
                finishGroup(work.group, work, block.out, block.errors, block.tally);
            }
            block.castChanges = true;
            group = &work.group;
        }
        if (!row.blank && !row.passOnly) {
            readLevel(row, level, work, messages);
        }
        addToGroup(*group, row, level, messages.text(), work.results, keyed, work.key);
        if (computation_.processes()) {
            computation_.readScanExtras(cellsOf(row, work), group->rows.back(), work.scratch);
        }
    }
    if (computation_.grouped() && !computation_.processes()) {
        computation_.computeGroupColumns(*group, 0, work.arrays);
    }
    if (block.tooLongLine) {
        messages.clear();
        report(computation_.grouped() ? messages : block.errors, *block.tooLongLine,
               leftOutMessage(*block.tooLongLine, block.tooLongLastLine));
        if (computation_.grouped()) { // a row of its cast that writes nothing
            SplitRow leftOut;
            leftOut.line = *block.tooLongLine;
            leftOut.passOnly = true;
            addToGroup(*group, leftOut, Level{}, messages.text(), work.results, false, {});
            group->rows.back().leftOut = true;
        } else {
            block.tally.count(Level{}, true);
        }
    }
    if (block.castChanges) {
        std::swap(block.last, work.group);
    }
}

// A cast column's value that comes back after others (1, 2, 1, 2): the rows of a cast are consecutive, so
// those that come back make a new cast, with its profile started anew. The first such return is kept
// to be said once, at the end.
void CastRun::noteCastStarts(const CastBlock& block) {
    for (const auto& [key, line] : block.castStarts) {
        if (recurrence_ || (inCast_ && key == currentCast_)) {
            continue;
        }
        if (inCast_) {
            castEnds_[currentCast_] = line - 1;
        }
        if (const auto earlier = castEnds_.find(key); earlier != castEnds_.end()) {
            recurrence_ = CastRecurrence{key, line, earlier->second};
            castEnds_.clear(); // nothing more to tell
            return;
        }
        currentCast_ = key;
        inCast_ = true;
    }
}

bool CastRun::writeBlock(CastBlock& block) {
    if (computation_.grouped()) {
        noteCastStarts(block);
        // The block's first rows go on the cast open since the blocks before, or start one.
        if (openCast_.keyed && block.first.keyed && block.first.key != openCast_.key) {
            finishGroup(openCast_, *ownWork_, out_, floodedErrors_, tally_);
        }
        openCast_.append(block.first);
        if (block.castChanges) {
            finishGroup(openCast_, *ownWork_, out_, floodedErrors_, tally_);
            std::swap(openCast_, block.last);
        }
    }
    out_.appendLines(block.out.text(), block.out.marks());
    floodedErrors_.append(block.errors.text());
    tally_ += block.tally;
    for (std::size_t i = 0; i < block.badFlags.size() && i < badFlags_.size(); ++i) {
        badFlags_[i] += block.badFlags[i];
    }
    bytesDone_ = block.inputEnd;
    progress_.writeOut(bytesDone_, tally_.rows);
    return !out_.failed();
}

void CastRun::readBlocks() {
    const unsigned jobs = request_.jobs != 0 ? request_.jobs : platform::usableProcessors();
    const auto pipeline = [&] {
        const platform::StopSignalsHeldBack heldBack; // by the threads started here
        return std::make_unique<OrderedPipeline<CastBlock, CastWork>>(
            jobs > 1 ? jobs : 0, [this](CastBlock& block, CastWork& work) { computeBlock(block, work); },
            [this](CastBlock& block) { return writeBlock(block); });
    }();
    // Four times the plain table's: the casts a block shares with its neighbours, finished in order, are
    // then a small share of it.
    const std::size_t blockBytes = std::max<std::size_t>(4 * sizes_.jobBytes, 1);
    CastBlock* current = nullptr;
    const auto handOver = [&] {
        current->inputEnd = cnv_ ? lines_->bytesConsumed() : csv_->bytesConsumed();
        pipeline->submit(*current);
        current = nullptr;
    };
    // Before a read that would wait (a live feed), the rows read so far are computed and written, as the
    // plain table's are: the casts that have ended come out then, and the header before the first row.
    const auto beforeRead = [&] {
        if (platform::inputReady(input_, liveFeedWaitMilliseconds)) {
            pipeline->writeDone(false);
        } else {
            if (current != nullptr) {
                handOver();
            }
            pipeline->drain();
        }
        progress_.writeOut(bytesDone_, tally_.rows);
    };
    if (!cnv_) {
        csv_->setBeforeRead(beforeRead);
        RecordRun run;
        while (!pipeline->stopped() && platform::stopSignal() == 0 &&
               csv_->nextRecords(run, current != nullptr
                                          ? blockBytes - std::min(blockBytes, current->text.size())
                                          : blockBytes)) {
            if (current == nullptr) {
                current = &pipeline->freeBlock();
                current->firstLine = run.firstLine;
            }
            if (run.tooLong) {
                current->tooLongLine = run.firstLine;
                current->tooLongLastLine = run.lastLine;
                handOver();
                continue;
            }
            current->text.append(run.text);
            if (current->text.size() >= blockBytes) {
                handOver();
            }
        }
    } else {
        lines_->setBeforeRead(beforeRead);
        TextLine line;
        const auto append = [&](std::string_view text, std::string_view lineEnd, std::uint64_t number) {
            if (current == nullptr) {
                current = &pipeline->freeBlock();
                current->firstLine = number;
            }
            current->text.append(text);
            current->text.append(lineEnd.empty() ? std::string_view("\n") : lineEnd);
            if (current->text.size() >= blockBytes) {
                handOver();
            }
        };
        if (cnvHeader_.firstDataLine) {
            append(*cnvHeader_.firstDataLine, cnvHeader_.firstDataLineEnd, cnvHeader_.firstDataLineNumber);
        }
        while (!pipeline->stopped() && platform::stopSignal() == 0 && lines_->next(line)) {
            lastLineRead_ = line.number;
            if (line.tooLong) {
                if (current == nullptr) {
                    current = &pipeline->freeBlock();
                    current->firstLine = line.number;
                }
                current->tooLongLine = line.number;
                current->tooLongLastLine = line.number;
                handOver();
                continue;
            }
            append(line.text, line.lineEnd, line.number);
        }
    }
    if (current != nullptr) {
        handOver();
    }
    pipeline->drain();
    // The hook's pipeline goes with this scope.
    if (cnv_) {
        lines_->setBeforeRead({});
    } else {
        csv_->setBeforeRead({});
    }
    if (computation_.grouped() && !out_.failed()) {
        finishGroup(openCast_, *ownWork_, out_, floodedErrors_, tally_);
    }
}

int CastRun::finish(int status) {
    endFlood();
    progress_.clear();
    out_.flush();
    if (out_.failed()) {
        report(out_.firstLineNotWritten(),
               fmt::format("stopped: cannot write the output: {}{}", std::strerror(out_.error()),
                           out_.lastLineCut() ? " (the last line written is cut short)" : ""));
        status = exitInputOutput;
    }
    errors_.flush();
    return status;
}

int CastRun::run() {
    const bool headerRead = cnv_ ? readCnvHeader() : readCsvHeader();
    if (!headerRead) {
        const int readError = cnv_ ? lines_->error() : csv_->error();
        if (readError != 0) {
            errors_.append(
                fmt::format("{}: cannot read {}: {}\n", programName, inputName_, std::strerror(readError)));
            return finish(exitInputOutput);
        }
        if (!errors_.hasPending()) {
            report(1, "the input is empty: a table starts with a header row naming its columns");
        }
        return finish(exitBadUsage);
    }
    readBlocks();
    endFlood();
    if (out_.failed()) {
        return finish(exitInputOutput);
    }
    if (const int signal = platform::stopSignal(); signal != 0) {
        // What is buffered, the cast still open with it, is dropped: the output ends where it stopped.
        out_.flush();
        const std::uint64_t lastLine = out_.stoppedBySignal() ? out_.firstLineNotWritten() - 1
                                       : cnv_                 ? lastLineRead_
                                                              : csv_->nextLine() - 1;
        return finish(stopBySignal(errors_, inputName_, lastLine, signal));
    }
    const int error = cnv_ ? lines_->error() : csv_->error();
    if (error != 0) {
        errors_.append(fmt::format("{}: {}: stopped: cannot read on: {}\n", programName, inputName_,
                                   std::strerror(error)));
        return finish(exitInputOutput);
    }
    if (recurrence_) {
        const std::size_t column = computation_.castColumn();
        report(recurrence_->line,
               fmt::format(
                   "column {} ({}): the cast {} starts again on this line, after other casts (it ended on "
                   "line {}): a cast is made of consecutive rows, so these make a new cast, its "
                   "profile begun anew",
                   column + 1, computation_.headerNames()[column], quotedForMessage(recurrence_->key),
                   recurrence_->earlierEnd));
    }
    for (std::size_t column = 0; column < badFlags_.size(); ++column) {
        const std::uint64_t count = badFlags_[column];
        if (count == 0 || column == computation_.flagColumn()) {
            continue;
        }
        errors_.append(fmt::format("{}: {}: column {} ({}): {} {} the bad flag {}, left empty (the new cells "
                                   "that need {} too)\n",
                                   programName, inputName_, column + 1, computation_.headerNames()[column],
                                   count, count == 1 ? "value is" : "values are", cnvHeader_.badFlagText,
                                   count == 1 ? "it" : "them"));
    }
    for (std::size_t k = 0; k < domainChecks_.size(); ++k) {
        if (tally_.outsideDomain[k] > 0) {
            DomainCheck check = domainChecks_[k];
            check.outside = tally_.outsideDomain[k];
            errors_.append(
                fmt::format("{}: {}: {}\n", programName, inputName_, domainNote(check, tally_.rows)));
        }
    }
    const auto notice = [&](const std::string& text) {
        errors_.append(fmt::format("{}: {}: {}\n", programName, inputName_, text));
    };
    if (tally_.flagged > 0) {
        notice(flaggedNotice(tally_.flagged));
    }
    if (tally_.aboveSurface > 0) {
        notice(aboveSurfaceNotice(tally_.aboveSurface));
    }
    if (tally_.outsidePss78 > 0) {
        notice(outsidePss78Notice(tally_.outsidePss78));
    }
    if (tally_.badRows > 0) {
        errors_.append(fmt::format("{}: {}: rows with bad values: {} of {}; their new cells are empty\n",
                                   programName, inputName_, tally_.badRows, tally_.rows));
        return finish(exitBadData);
    }
    return finish(leftOutLines_ > 0 ? exitBadData : exitSuccess);
}

} // namespace

// The name must be longer than the ending: "a.CNV" is accepted, a bare ".cnv" is not. The same
// test keeps the subtraction from wrapping on short paths.
bool isCnvPath(std::string_view path) {
    return path.size() > 4 && equalIgnoringAsciiCase(path.substr(path.size() - 4), ".cnv");
}

bool needsCastTable(const TableRequest& request) {
    const CastOptions& cast = request.cast;
    return std::any_of(
               cast.columns.begin(), cast.columns.end(),
               [](const TableColumn& column) { return std::holds_alternative<CastQuantity>(column); }) ||
           cast.temperatureScaleGiven || cast.conductivityUnit || cast.latitude || cast.referencePressure ||
           cast.castColumn || cast.processing.any() || isCnvPath(request.inputPath);
}

// The path decides between .cnv and table; the contents are not examined.
int runCastTable(const TableRequest& request, TableStreams streams, const TableSizes& sizes) {
    return CastRun(request, std::move(streams), sizes, isCnvPath(request.inputPath)).run();
}

// Recognises a column from which a pressure or a salinity can be derived. The unit is not judged
// here: a conductivity header with an unknown unit also gives true, and resolveColumns reports it
// if the column is read.
bool namesDerivingColumn(std::string_view header) {
    const std::optional<ColumnMeaning> meaning = tableColumnMeaning(header);
    return meaning && (meaning->input == CastInput::Depth || meaning->input == CastInput::Conductivity);
}

// For a caller that has already read the header row of a table. The input is treated as a table
// whatever its path, and reader and header must stay alive until this returns.
int runCastTable(const TableRequest& request, TableStreams streams, const TableSizes& sizes,
                 CsvReader& reader, const CsvRecord& header) {
    return CastRun(request, std::move(streams), sizes, reader, header).run();
}

} // namespace nerlo::cli
