// A one-line progress bar on a terminal, redrawn in place.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace nerlo::cli {

class ProgressBar {
public:
    // Draws to the terminal at fd for an input of totalBytes.
    ProgressBar(int fd, std::uint64_t totalBytes);

    // Redraws at most ten times a second unless forced.
    void update(std::uint64_t bytesDone, std::uint64_t rowsDone, bool force = false);
    // Removes the bar, so that messages can be written on a clean line.
    void clear();

private:
    void write(const std::string& text) const;

    int fd_;
    std::uint64_t totalBytes_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point lastDrawn_{};
};

} // namespace nerlo::cli
