// Where the readers' bytes come from: nerlo-calc's files and pipes, the Python package's file descriptors,
// a text in memory. The readers ask for nothing else of the system.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace nerlo::readers {

// The longest record a reader takes (a CSV row with its quoted line ends, a .cnv scan line), without its
// line end: a longer one is skipped to its end and reported. nerlo-calc's and the Python package's.
inline constexpr std::size_t longestRecord = std::size_t{64} << 20;

class ByteSource {
public:
    // At most `size` bytes read into buffer: their count, 0 at the end of the input, or -1 with errno set.
    virtual std::ptrdiff_t readSome(char* buffer, std::size_t size) = 0;

protected:
    ~ByteSource() = default;
};

// A text in memory, handed out in pieces of at most `pieceSize` bytes (small ones in tests: a record split
// across reads).
class TextSource final : public ByteSource {
public:
    explicit TextSource(std::string_view text, std::size_t pieceSize = std::size_t{1} << 20)
        : rest_(text), pieceSize_(std::max<std::size_t>(pieceSize, 1)) {}
    std::ptrdiff_t readSome(char* buffer, std::size_t size) override {
        const std::size_t count = std::min({size, pieceSize_, rest_.size()});
        std::copy_n(rest_.data(), count, buffer);
        rest_.remove_prefix(count);
        return static_cast<std::ptrdiff_t>(count);
    }

private:
    std::string_view rest_;
    std::size_t pieceSize_;
};

} // namespace nerlo::readers
