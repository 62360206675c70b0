// A one-line progress bar on a terminal, redrawn in place.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace nerlo::cli {

class ProgressBar {
public:
    // Draws to the terminal at fd for an input of totalBytes, within the terminal's width: with the
    // escape that erases the rest of a line where the terminal takes it, else with carriage returns and
    // blanks alone.
    ProgressBar(int fd, std::uint64_t totalBytes, bool escapes = true);

    // Redraws at most ten times a second unless forced: the share of the input done and its rows.
    void update(std::uint64_t bytesDone, std::uint64_t rowsDone, bool force = false);
    // Removes the bar, so that messages and rows can be written on a clean line.
    void clear();

private:
    static std::string text(double fraction, std::uint64_t rowsDone, std::size_t columns);
    void write(const std::string& text) const;

    int fd_;
    std::uint64_t totalBytes_;
    bool escapes_;
    std::size_t shownLength_ = 0; // of the bar on the terminal, 0 when none is
    std::chrono::steady_clock::time_point lastDrawn_{};
};

} // namespace nerlo::cli
