// Conversions for texts the tests build in tables (UTF-8 in the source, Windows-1251 in the program).
#pragma once

#include "windows1251.hpp"

#include <string>
#include <string_view>

namespace nerlo::testing {

// Runtime UTF-8 to Windows-1251.
inline std::string toWindows1251(std::string_view utf8) {
    std::string bytes(utf8.size(), '\0');
    bytes.resize(detail::encodeWindows1251(utf8, bytes.data()));
    return bytes;
}

inline std::string toUtf8(std::string_view windows1251Text) {
    return windows1251ToUtf8(windows1251Text);
}

} // namespace nerlo::testing
