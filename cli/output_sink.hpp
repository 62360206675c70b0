// Buffered output to a file descriptor that only ever writes whole lines.
#pragma once

#include "byte_buffer.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace nerlo::cli {

// Where the output of an input line starts in a text: at `offset`, the output of line `line`. From one
// mark to the next, every line end of the output is one of the input (a row's text keeps the line ends
// of its quoted cells, and each row ends in one).
struct LineMark {
    std::size_t offset;
    std::uint64_t line;
};

// Text is appended line by line and written in large blocks; a block always ends at the end of a line.
// A write that fails part way leaves no part of a line behind where the output is a plain file (it is
// cut back to its last line end); elsewhere the sink says so (lastLineCut). After a write error, or a
// stop signal where it stops at them, the sink drops everything.
class OutputSink {
public:
    explicit OutputSink(int fd, std::size_t blockSize = std::size_t{1} << 20);
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    // Called before each write (to take a progress bar off the terminal the text goes to).
    void setBeforeWrite(std::function<void()> hook) { beforeWrite_ = std::move(hook); }
    // From the call on, a stop signal (platform::catchStopSignals) ends the output at the next line end
    // written, however much is buffered or handed over: on a slow terminal or pipe, a stop takes
    // effect within a line, not after every row read has been drained. Writes to anything but a plain
    // file go out in pieces small enough to see the signal between them.
    void stopAtStopSignals();
    // True once a stop signal has ended the output; firstLineNotWritten() then says where.
    bool stoppedBySignal() const { return stoppedBySignal_; }

    // Room for at least `count` more characters at the returned position; commit the part used.
    char* reserve(std::size_t count);
    void commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
    void append(std::string_view text);
    // The text appended next starts the output of input line `line` (see LineMark).
    void markLine(std::uint64_t line) { marks_.push_back({used_, line}); }
    // Appends text that ends at the end of a line, with its marks: a quarter of a block or more of it
    // (a computed block of rows) is written straight from where it is, after what is buffered, instead
    // of being copied.
    void appendLines(std::string_view text, std::span<const LineMark> marks = {});

    // Call after each complete line: writes the buffer out once it holds a block.
    void lineDone() {
        if (used_ >= blockSize_) {
            flush();
        }
    }
    bool hasPending() const { return used_ > 0; }
    // Writes everything buffered; false (and the errno value kept) on failure.
    bool flush();
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }
    // After a failure: the first input line whose output is not written whole (as marked), and whether
    // part of its output stays written because the output cannot be cut back.
    std::uint64_t firstLineNotWritten() const { return nextLine_; }
    bool lastLineCut() const { return lastLineCut_; }

private:
    void write(const char* text, std::size_t size, std::span<const LineMark> marks);
    std::uint64_t lineAt(const char* text, std::size_t offset, std::span<const LineMark> marks) const;

    int fd_;
    std::size_t blockSize_;
    readers::ByteBuffer buffer_;
    std::size_t used_ = 0;
    std::vector<LineMark> marks_; // of the buffer
    std::uint64_t nextLine_ = 1;  // the input line whose output comes next
    int error_ = 0;
    bool lastLineCut_ = false;
    bool stopsAtSignals_ = false;
    bool stoppedBySignal_ = false;
    std::size_t writePiece_ = static_cast<std::size_t>(-1); // the most one write call is given
    std::function<void()> beforeWrite_;
};

// The text a block of rows gives, built by a worker before it goes to the
// OutputSink: the same calls as an OutputSink takes, and the lines its text starts.
class BlockText {
public:
    char* reserve(std::size_t count) {
        if (text_.size() - used_ < count) {
            text_.resize(std::max(2 * text_.size(), used_ + count));
        }
        return text_.data() + used_;
    }
    void commit(char* end) { used_ = static_cast<std::size_t>(end - text_.data()); }
    void append(std::string_view text) { commit(std::copy(text.begin(), text.end(), reserve(text.size()))); }
    void markLine(std::uint64_t line) { marks_.push_back({used_, line}); }
    void lineDone() {}
    std::string_view text() const { return {text_.data(), used_}; }
    std::span<const LineMark> marks() const { return marks_; }
    void clear() {
        used_ = 0;
        marks_.clear();
    }

private:
    readers::ByteBuffer text_; // grown once, reused for block after block
    std::size_t used_ = 0;
    std::vector<LineMark> marks_;
};

} // namespace nerlo::cli
