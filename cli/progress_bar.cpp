#include "progress_bar.hpp"

#include "platform_io.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace nerlo::cli {

ProgressBar::ProgressBar(int fd, std::uint64_t totalBytes)
    : fd_(fd), totalBytes_(std::max<std::uint64_t>(totalBytes, 1)) {}

void ProgressBar::update(std::uint64_t bytesDone, std::uint64_t rowsDone, bool force) {
    const auto now = std::chrono::steady_clock::now();
    if (!force && shown_ && now - lastDrawn_ < std::chrono::milliseconds(100)) {
        return;
    }
    lastDrawn_ = now;
    constexpr int width = 40;
    const double fraction = std::min(1.0, static_cast<double>(bytesDone) / static_cast<double>(totalBytes_));
    const int filled = static_cast<int>(fraction * width);
    // Carriage return and erase to the end of the line: the bar is redrawn in place.
    write(fmt::format("\r[{:#<{}}{:.<{}}] {:3d}%  {} rows\x1b[K", "", filled, "", width - filled,
                      static_cast<int>(fraction * 100), rowsDone));
    shown_ = true;
}

void ProgressBar::clear() {
    if (shown_) {
        write("\r\x1b[K");
        shown_ = false;
    }
}

void ProgressBar::write(const std::string& text) const {
    // A progress bar that cannot be drawn is not worth failing the run for.
    [[maybe_unused]] const auto ignored = platform::writeSome(fd_, text.data(), text.size());
}

} // namespace nerlo::cli
