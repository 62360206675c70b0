// The order of a sorted combo box's list (CBS_SORT) over the settings dialog's options: letters by the
// Russian alphabet in either case, Ё after Е, digits and other characters before letters; hyphens count
// only between texts that are otherwise equal. Every front end shows the dialog's options in this order.
#pragma once

#include "windows1251.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nerlo {

namespace detail {

// The rank of a character in the list's order; hyphens are skipped before this is asked.
constexpr std::uint32_t russianRank(char32_t c) {
    if (c >= U'а' && c <= U'я') {
        c -= U'а' - U'А';
    } else if (c == U'ё') {
        c = U'Ё';
    }
    // Cyrillic capitals in alphabetical order, with room for Ё after Е.
    if (c >= U'А' && c <= U'Я') {
        return 0x10000 + 2 * static_cast<std::uint32_t>(c - U'А');
    }
    if (c == U'Ё') {
        return 0x10000 + 2 * static_cast<std::uint32_t>(U'Е' - U'А') + 1;
    }
    return static_cast<std::uint32_t>(c);
}

// The next character that is not a hyphen, from pos on (0 at the end), and the count of letters before
// it passed on the way.
constexpr std::uint32_t nextRankedLetter(std::string_view text, std::size_t& pos) {
    while (pos < text.size()) {
        const char32_t c = nextUtf8CodePoint(text, pos);
        if (c != U'-') {
            return russianRank(c);
        }
    }
    return 0;
}

// The positions (in letters) of the hyphens of a text, compared in turn.
constexpr int compareHyphens(std::string_view a, std::string_view b) {
    std::size_t posA = 0, posB = 0, lettersA = 0, lettersB = 0;
    for (;;) {
        bool hyphenA = false, hyphenB = false;
        while (posA < a.size() && !hyphenA) {
            hyphenA = nextUtf8CodePoint(a, posA) == U'-';
            lettersA += hyphenA ? 0 : 1;
        }
        while (posB < b.size() && !hyphenB) {
            hyphenB = nextUtf8CodePoint(b, posB) == U'-';
            lettersB += hyphenB ? 0 : 1;
        }
        if (!hyphenA || !hyphenB) {
            return hyphenA == hyphenB ? 0 : hyphenA ? 1 : -1; // fewer hyphens first
        }
        if (lettersA != lettersB) {
            return lettersA < lettersB ? -1 : 1;
        }
    }
}

} // namespace detail

// Whether UTF-8 text a comes before b in the list.
constexpr bool russianListOrder(std::string_view a, std::string_view b) {
    std::size_t posA = 0, posB = 0;
    for (;;) {
        const std::uint32_t rankA = detail::nextRankedLetter(a, posA);
        const std::uint32_t rankB = detail::nextRankedLetter(b, posB);
        if (rankA != rankB) {
            return rankA < rankB; // a text sorts before the longer texts it begins
        }
        if (rankA == 0) {
            return detail::compareHyphens(a, b) < 0;
        }
    }
}

} // namespace nerlo
