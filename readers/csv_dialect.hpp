// How a table's cells are separated and quoted: chosen once (--delimiter) and handed to everything that
// reads or writes the table's text, so that no part of it assumes a comma.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace nerlo::readers {

struct CsvDialect {
    char delimiter = ',';
    char quote = '"';

    bool operator==(const CsvDialect&) const = default;
};

// The delimiters --delimiter offers, by the word that names each on the command line.
struct DelimiterWord {
    std::string_view word;
    char delimiter;
};
inline constexpr std::array<DelimiterWord, 3> delimiterWords = {{{",", ','}, {";", ';'}, {"tab", '\t'}}};

inline std::optional<char> delimiterNamed(std::string_view word) {
    for (const DelimiterWord& entry : delimiterWords) {
        if (word == entry.word) {
            return entry.delimiter;
        }
    }
    return std::nullopt;
}

// The delimiter as a message names it, and as --delimiter takes it: "';'", "tabs".
inline std::string delimiterForMessage(char delimiter) {
    return delimiter == '\t' ? "tabs" : std::string{'\'', delimiter, '\''};
}
inline std::string delimiterOption(char delimiter) {
    return delimiter == '\t' ? "tab" : std::string{'\'', delimiter, '\''};
}

} // namespace nerlo::readers
