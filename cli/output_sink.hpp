// Buffered output to a file descriptor that only ever writes whole lines.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace nerlo::cli {

// Text is appended line by line and written in large blocks; a block always ends at the end of a line,
// so a failed run never leaves half a line behind. After a write error the sink drops everything.
class OutputSink {
public:
    explicit OutputSink(int fd, std::size_t blockSize = std::size_t{1} << 20);
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    // Room for at least `count` more characters at the returned position; commit the part used.
    char* reserve(std::size_t count);
    void commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
    void append(std::string_view text);
    // Appends text that ends at the end of a line: a block or more of it is written straight from where
    // it is, after what is buffered, instead of being copied.
    void appendLines(std::string_view text);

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

private:
    void write(const char* text, std::size_t size);

    int fd_;
    std::size_t blockSize_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

} // namespace nerlo::cli
