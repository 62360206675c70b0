#include "progress_bar.hpp"

#include "platform_io.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace nerlo::cli {

ProgressBar::ProgressBar(int fd, std::uint64_t totalBytes, bool escapes)
    : fd_(fd), totalBytes_(std::max<std::uint64_t>(totalBytes, 1)), escapes_(escapes) {}

// The bar for a terminal `columns` wide, short of its last column (where a character written would
// leave some terminals waiting to wrap): "[####....]  42%  123456 rows" with up to 40 cells, without
// the cells where they would be fewer than 10, nothing where not even the count fits.
std::string ProgressBar::text(double fraction, std::uint64_t rowsDone, std::size_t columns) {
    const std::string counts = fmt::format("{:3d}%  {} rows", static_cast<int>(fraction * 100), rowsDone);
    const std::size_t room = columns > 0 ? columns - 1 : 0;
    constexpr std::size_t mostCells = 40, fewestCells = 10;
    const std::size_t frame = counts.size() + 3; // the brackets and a blank
    if (room >= frame + fewestCells) {
        const std::size_t cells = std::min(mostCells, room - frame);
        const auto filled = static_cast<std::size_t>(fraction * static_cast<double>(cells));
        return fmt::format("[{}{}] {}", std::string(filled, '#'), std::string(cells - filled, '.'), counts);
    }
    return counts.size() <= room ? counts : std::string();
}

void ProgressBar::update(std::uint64_t bytesDone, std::uint64_t rowsDone, bool force) {
    const auto now = std::chrono::steady_clock::now();
    if (!force && shownLength_ > 0 && now - lastDrawn_ < std::chrono::milliseconds(100)) {
        return;
    }
    lastDrawn_ = now;
    const double fraction = std::min(1.0, static_cast<double>(bytesDone) / static_cast<double>(totalBytes_));
    // The width is asked for at each drawing: the window may have been resized.
    const std::string bar = text(fraction, rowsDone, platform::terminalColumns(fd_));
    if (bar.empty() && shownLength_ == 0) {
        return;
    }
    // Redrawn in place: from the start of the line, then erased to its end (or blanks over what is left
    // of a longer bar, where the terminal takes no escapes).
    write(escapes_
              ? "\r" + bar + "\x1b[K"
              : "\r" + bar + std::string(shownLength_ > bar.size() ? shownLength_ - bar.size() : 0, ' '));
    shownLength_ = std::max(bar.size(), escapes_ ? 0 : shownLength_);
}

void ProgressBar::clear() {
    if (shownLength_ > 0) {
        // Blanks over the bar between two carriage returns where the terminal takes no escapes (built
        // in place: GCC 12 warns falsely of an overlap in "\r" + std::string(...)).
        std::string blank(shownLength_ + 2, ' ');
        blank.front() = '\r';
        blank.back() = '\r';
        write(escapes_ ? std::string("\r\x1b[K") : blank);
        shownLength_ = 0;
    }
}

void ProgressBar::write(const std::string& text) const {
    // A progress bar that cannot be drawn is not worth failing the run for.
    [[maybe_unused]] const auto ignored = platform::writeSome(fd_, text.data(), text.size());
}

} // namespace nerlo::cli
