// Letter case and blanks of ASCII text, for the names and words a user types (property names, table
// headers, method words). Bytes outside ASCII, the parts of a UTF-8 or Windows-1251 letter among them,
// are compared as they are.
#pragma once

#include <algorithm>
#include <string_view>

namespace nerlo {

constexpr char asciiLowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLowerCase(x) == asciiLowerCase(y);
           });
}

// The text without the spaces and tabs around it.
constexpr std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace nerlo
