/*
 * Sorts message lines into kinds and decides for each line whether it is written, written again or
 * held back. pass cuts the incoming text into whole lines and passLine judges each one, using the
 * counters kept per kind in kinds_. finish turns what is held back into closing lines; it runs
 * before a line is written, and the caller has to run it once more at the end or the last
 * held-back messages are lost.
 */
#include "message_flood.hpp"

#include <fmt/format.h>

namespace nerlo::cli {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isNumberCharacter(char c) {
    return isDigit(c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

} // namespace

std::string MessageFlood::kindOf(std::string_view message) {
    std::string kind;
    std::size_t i = 0;
    while (i < message.size()) {
        std::size_t end = i;
        bool digits = false;
        // A run of number characters that holds a digit, starting at a digit, a point or a sign.
        if (isDigit(message[i]) || message[i] == '.' || message[i] == '-' || message[i] == '+') {
            // An exponent letter continues a run but cannot start one: "1e-3" becomes "#", while
            // "e5" becomes "e#". A run without a digit, such as "--", is copied as it stands.
            while (end < message.size() && isNumberCharacter(message[end])) {
                digits |= isDigit(message[end]);
                ++end;
            }
        }
        if (digits) {
            kind += '#';
            i = end;
        } else {
            kind += message[i++];
        }
    }
    return kind;
}

void MessageFlood::pass(std::string_view lines, std::string& out) {
    while (!lines.empty()) {
        const auto newline = lines.find('\n');
        if (newline == std::string_view::npos) {
            partial_ += lines;
            return;
        }
        if (partial_.empty()) {
            passLine(lines.substr(0, newline + 1), out);
        } else {
            partial_ += lines.substr(0, newline + 1);
            const std::string line = std::move(partial_);
            // A moved-from string has an unspecified value, so it is cleared before the next
            // partial line is added to it.
            partial_.clear();
            passLine(line, out);
        }
        lines.remove_prefix(newline + 1);
    }
}

void MessageFlood::passLine(std::string_view line, std::string& out) {
    if (verbose_) {
        out += line;
        return;
    }
    // "PREFIX LINE: message\n": a message about a line of the input; anything else passes.
    std::uint64_t number = 0;
    std::size_t position = prefix_.size();
    const bool prefixed = line.substr(0, prefix_.size()) == prefix_;
    while (prefixed && position < line.size() && isDigit(line[position])) {
        number = number * 10 + static_cast<std::uint64_t>(line[position++] - '0');
    }
    // Text of another form ends the current run. With lastWritten_ empty, the next message of a
    // kind already shown three times counts as coming back.
    if (!prefixed || position == prefix_.size() || line.substr(position, 2) != ": ") {
        finish(out);
        lastWritten_.clear();
        out += line;
        return;
    }
    std::string name = kindOf(line.substr(position + 2));
    // The reference outlasts the calls to finish below, as an unordered_map keeps its elements in
    // place; the key is a copy, so name may be moved from.
    Kind& kind = kinds_[name];
    // For kinds A A A A A B A, three A are written and two held back; B brings out "and 2 more",
    // and the last A is written again with shownAgain at 1.
    if (kind.shown >= shownOfAKind && name != lastWritten_ && kind.shownAgain < shownOfAKind) {
        finish(out); // its run comes back after others: one of it again, for its own "and N more"
        ++kind.shownAgain;
        lastWritten_ = std::move(name);
        out += line;
        return;
    }
    if (kind.shown >= shownOfAKind) {
        if (kind.heldBack++ == 0) {
            kind.firstHeldBack = number;
            kind.firstLine.assign(line);
            heldBackKinds_.push_back(std::move(name));
        }
        kind.lastHeldBack = number;
        return;
    }
    finish(out);
    ++kind.shown;
    lastWritten_ = std::move(name);
    out += line;
}

void MessageFlood::finish(std::string& out) {
    for (const std::string& name : heldBackKinds_) {
        Kind& kind = kinds_[name];
        if (kind.heldBack == 1) {
            out += kind.firstLine; // one more says as much as a line about it
        } else {
            out += fmt::format("{} and {} more like it (lines {} to {})\n", prefix_, kind.heldBack,
                               kind.firstHeldBack, kind.lastHeldBack);
        }
        // Only the held-back count starts anew; shown and shownAgain stay, so a kind does not earn
        // another three lines.
        kind.heldBack = 0;
    }
    heldBackKinds_.clear();
}

} // namespace nerlo::cli
