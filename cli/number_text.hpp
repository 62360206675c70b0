// The shortest decimal text that reads back as the same float: the form of --raw and of table cells.
#pragma once

#include <charconv>
#include <cmath>
#include <cstring>

namespace nerlo::cli {

// Room for the longest text, "-1.17549435e-38".
inline constexpr int shortestTextMaxLength = 16;

// Writes the text at out (which has room for shortestTextMaxLength characters) and returns its end.
// Non-finite values are written "nan", "inf" and "-inf"; a NaN's sign and payload are not kept.
inline char* writeShortest(float value, char* out) {
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    return std::to_chars(out, out + shortestTextMaxLength, value).ptr;
}

} // namespace nerlo::cli
