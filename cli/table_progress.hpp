// What a table's run (the plain one and the cast's) shows while it reads: the progress bar on a
// terminal, and the line that says where a stop signal ended it.
#pragma once

#include "commands.hpp"
#include "output_sink.hpp"
#include "platform_io.hpp"
#include "progress_bar.hpp"

#include <cstdint>
#include <fmt/format.h>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace nerlo::cli {

// How long a read may wait before the rows read so far are written (a live feed: an instrument, tail
// -f); a pipe that is only this much behind (cat file |) is waited for, so that the threads stay busy.
inline constexpr int liveFeedWaitMilliseconds = 20;

class TableProgress {
public:
    // The bar, where the streams give a terminal for it, shares it with the messages, and with the rows
    // if they go there: it is taken off before either is written, and drawn again by writeOut.
    TableProgress(const TableStreams& streams, OutputSink& out, OutputSink& errors)
        : out_(out), errors_(errors), outputIsTerminal_(platform::isTerminal(streams.output)),
          onProgress_(streams.onProgress) {
        if (streams.progressBar >= 0) {
            bar_.emplace(streams.progressBar, streams.inputSize,
                         platform::terminalTakesEscapes(streams.progressBar));
            errors_.setBeforeWrite([this] { bar_->clear(); });
            if (outputIsTerminal_) {
                out_.setBeforeWrite([this] { bar_->clear(); });
            }
        }
    }
    TableProgress(const TableProgress&) = delete;
    TableProgress& operator=(const TableProgress&) = delete;

    // Writes out what is pending, then draws the bar (at once where the text written took it off).
    void writeOut(std::uint64_t bytesDone, std::uint64_t rows) {
        const bool barTakenOff = bar_ && (errors_.hasPending() || (outputIsTerminal_ && out_.hasPending()));
        out_.flush();
        errors_.flush();
        if (bar_) {
            bar_->update(bytesDone, rows, barTakenOff);
        }
        if (onProgress_) {
            onProgress_(bytesDone, rows);
        }
    }
    // Off the terminal before the last rows and messages go there.
    void clear() {
        if (bar_) {
            bar_->clear();
        }
    }

private:
    OutputSink& out_;
    OutputSink& errors_;
    bool outputIsTerminal_;
    std::function<void(std::uint64_t, std::uint64_t)> onProgress_;
    std::optional<ProgressBar> bar_;
};

// The output ends at a line end, after the output of input line lastLine; the status is 128 + the
// signal, as shells say.
inline int stopBySignal(OutputSink& errors, std::string_view inputName, std::uint64_t lastLine, int signal) {
    errors.append(
        fmt::format("{}: {}: stopped by a signal after line {}\n", programName, inputName, lastLine));
    return 128 + signal;
}

} // namespace nerlo::cli
