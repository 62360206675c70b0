// Messages about rows held to a readable number: a kind of message (the same text but for its numbers)
// that comes again and again is written three times with its lines; the rest are held back until a
// message of another kind is written (or the run ends), and then one line "and N more like it (lines a
// to b)" stands for them, right after the last one written of its kind. A kind that comes back after
// another has been written shows its first message again (three times at most), so that its own line
// follows it. --verbose writes every one.
#pragma once

#include "output_sink.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nerlo::cli {

class MessageFlood {
public:
    // prefix: what each message of the input starts with, "nerlo-calc: NAME:", before its line number.
    MessageFlood(std::string prefix, bool verbose) : prefix_(std::move(prefix)), verbose_(verbose) {}

    // Whole message lines as they come, in order; what is to be written is appended to out.
    void pass(std::string_view lines, std::string& out);
    // The line standing for the messages held back last, if any (before other text is written).
    void finish(std::string& out);

    // The kind of a message: its text with every number in it (digits, a point, an exponent, a sign)
    // as '#'.
    static std::string kindOf(std::string_view message);

private:
    void passLine(std::string_view line, std::string& out);

    static constexpr std::uint64_t shownOfAKind = 3;
    std::string prefix_;
    bool verbose_;
    std::string partial_; // a line not yet ended
    struct Kind {
        std::uint64_t shown = 0;
        std::uint64_t shownAgain = 0; // after messages of other kinds
        std::uint64_t heldBack = 0, firstHeldBack = 0, lastHeldBack = 0;
        std::string firstLine; // held back: written as it is when no other follows it
    };
    std::unordered_map<std::string, Kind> kinds_;
    std::vector<std::string> heldBackKinds_; // in the order of their first message held back
    std::string lastWritten_;                // the kind of the last message written
};

// An errors sink that passes what is appended through a MessageFlood on its way to an OutputSink.
class FloodedErrors {
public:
    FloodedErrors(OutputSink& sink, MessageFlood& flood) : sink_(sink), flood_(flood) {}
    void append(std::string_view text) {
        scratch_.clear();
        flood_.pass(text, scratch_);
        sink_.append(scratch_);
    }
    void lineDone() { sink_.lineDone(); }

private:
    OutputSink& sink_;
    MessageFlood& flood_;
    std::string scratch_;
};

} // namespace nerlo::cli
