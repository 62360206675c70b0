#include "progress_bar.hpp"

#include "platform_io.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace nerlo::cli {

ProgressBar::ProgressBar(int fd, std::uint64_t totalBytes, bool escapes)
    : fd_(fd), totalBytes_(std::max<std::uint64_t>(totalBytes, 1)), escapes_(escapes) {}

void ProgressBar::update(std::uint64_t bytesDone, std::uint64_t rowsDone, bool force) {
    const auto now = std::chrono::steady_clock::now();
    if (!force && shownLength_ > 0 && now - lastDrawn_ < std::chrono::milliseconds(100)) {
        return;
    }
    lastDrawn_ = now;
    constexpr int width = 40;
    const double fraction = std::min(1.0, static_cast<double>(bytesDone) / static_cast<double>(totalBytes_));
    const int filled = static_cast<int>(fraction * width);
    const std::string bar = fmt::format("[{:#<{}}{:.<{}}] {:3d}%  {} rows", "", filled, "", width - filled,
                                        static_cast<int>(fraction * 100), rowsDone);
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
