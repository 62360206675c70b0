// Input shown in a message: whatever a file or an argument holds, it reaches the terminal as plain
// text of bounded length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nerlo::readers {

// How much of an input a message shows: a cell or an argument, a file or column name.
inline constexpr std::size_t shownCellLength = 40;
inline constexpr std::size_t shownNameLength = 100;

// The text as it may be shown: control characters (C0, DEL and C1) and bytes that are not UTF-8 are
// written \xNN, the characters a terminal shows as nothing or a blank (no-break and other spaces but the
// plain one, line and paragraph separators, format characters such as the byte order mark) \u{XXXX},
// and text beyond maxLength bytes (cut between characters) is replaced by "...".
std::string shownText(std::string_view text, std::size_t maxLength);

// shownText of a cell or an argument, in double quotes.
std::string quotedForMessage(std::string_view text);

} // namespace nerlo::readers
