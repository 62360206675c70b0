#include "output_sink.hpp"

#include "platform_io.hpp"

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

void OutputSink::appendLines(std::string_view text) {
    if (used_ + text.size() < blockSize_) {
        append(text);
        return;
    }
    flush();
    write(text.data(), text.size());
}

bool OutputSink::flush() {
    write(buffer_.data(), used_);
    used_ = 0;
    return !failed();
}

void OutputSink::write(const char* text, std::size_t size) {
    std::size_t left = failed() ? 0 : size;
    while (left > 0) {
        const std::ptrdiff_t written = platform::writeSome(fd_, text, left);
        if (written < 0) {
            error_ = errno;
            break;
        }
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace nerlo::cli
