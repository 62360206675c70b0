#include "output_sink.hpp"

#include "csv_reader.hpp"
#include "platform_io.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace nerlo::cli {

OutputSink::OutputSink(int fd, std::size_t blockSize) : fd_(fd), blockSize_(blockSize) {
    // Room for a block plus the line that fills it.
    buffer_.resize(blockSize + (blockSize >> 2));
}

char* OutputSink::reserve(std::size_t count) {
    if (buffer_.size() - used_ < count) {
        buffer_.resize(used_ + count + (blockSize_ >> 2));
    }
    return buffer_.data() + used_;
}

void OutputSink::append(std::string_view text) {
    if (text.empty()) {
        return; // its data may be null, which memcpy must not be given
    }
    char* out = reserve(text.size());
    std::memcpy(out, text.data(), text.size());
    used_ += text.size();
}

void OutputSink::appendLines(std::string_view text, std::span<const LineMark> marks) {
    if (text.size() < blockSize_ / 4 && used_ + text.size() < blockSize_) {
        for (const LineMark& mark : marks) {
            marks_.push_back({used_ + mark.offset, mark.line});
        }
        append(text);
        return;
    }
    flush();
    write(text.data(), text.size(), marks);
}

bool OutputSink::flush() {
    write(buffer_.data(), used_, marks_);
    used_ = 0;
    marks_.clear();
    return !failed();
}

// The input line whose output starts at offset of text: the last mark at or before it, and the line
// ends from there on.
std::uint64_t OutputSink::lineAt(const char* text, std::size_t offset,
                                 std::span<const LineMark> marks) const {
    std::uint64_t line = nextLine_;
    std::size_t from = 0;
    for (const LineMark& mark : marks) {
        if (mark.offset > offset) {
            break;
        }
        line = mark.line;
        from = mark.offset;
    }
    return line + readers::countLineEnds(text + from, text + offset);
}

void OutputSink::stopAtStopSignals() {
    stopsAtSignals_ = true;
    // A piece that a terminal drained at 2 MB/s takes some 30 ms for; a file takes its writes whole.
    constexpr std::size_t piece = std::size_t{64} << 10;
    writePiece_ = platform::plainFileSize(fd_) ? static_cast<std::size_t>(-1) : piece;
}

void OutputSink::write(const char* text, std::size_t size, std::span<const LineMark> marks) {
    if (failed() || stoppedBySignal_ || size == 0) {
        return;
    }
    if (stopsAtSignals_ && platform::stopSignal() != 0) {
        stoppedBySignal_ = true; // the output written so far ends at a line end
        return;
    }
    if (beforeWrite_) {
        beforeWrite_();
    }
    std::size_t end = size; // what is to be written of the text
    std::size_t written = 0;
    while (written < end) {
        const std::ptrdiff_t count =
            platform::writeSome(fd_, text + written, std::min(end - written, writePiece_));
        if (count < 0) {
            error_ = errno;
            break;
        }
        written += static_cast<std::size_t>(count);
        if (stopsAtSignals_ && !stoppedBySignal_ && written < end && platform::stopSignal() != 0) {
            stoppedBySignal_ = true;
            end = written > 0 && text[written - 1] == '\n'
                      ? written
                      : std::min(
                            end,
                            static_cast<std::size_t>(std::find(text + written, text + end, '\n') - text) + 1);
        }
    }
    if (!failed()) {
        nextLine_ = lineAt(text, end, marks);
        return;
    }
    // Part of a line written: taken back where the output is a plain file.
    const auto lastLineEnd =
        std::find(std::make_reverse_iterator(text + written), std::make_reverse_iterator(text), '\n');
    const auto whole = static_cast<std::size_t>(lastLineEnd.base() - text);
    if (whole < written && !platform::takeBackWritten(fd_, written - whole)) {
        lastLineCut_ = true;
    }
    nextLine_ = lineAt(text, whole, marks);
}

} // namespace nerlo::cli
