#include "method_choices.hpp"

#include "property_dispatch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nerlo {
namespace {

// The place of a text in a Russian sorted list, as the Windows combo box (CBS_SORT) orders it: letters
// by the Russian alphabet in either case, Ё after Е, digits before letters; hyphens count only between
// texts that are otherwise equal.
std::vector<std::uint32_t> russianSortKey(std::string_view utf8) {
    std::vector<std::uint32_t> letters;
    std::vector<std::uint32_t> hyphens;
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = detail::nextUtf8CodePoint(utf8, pos);
        if (c == U'-') {
            hyphens.push_back(static_cast<std::uint32_t>(letters.size()));
            continue;
        }
        if (c >= U'а' && c <= U'я') {
            c -= U'а' - U'А';
        } else if (c == U'ё') {
            c = U'Ё';
        }
        // Cyrillic capitals in alphabetical order, with room for Ё after Е.
        std::uint32_t rank = c;
        if (c >= U'А' && c <= U'Я') {
            rank = 0x10000 + 2 * (c - U'А');
        } else if (c == U'Ё') {
            rank = 0x10000 + 2 * (U'Е' - U'А') + 1;
        }
        letters.push_back(rank);
    }
    letters.push_back(0); // a text sorts before the longer texts it begins
    letters.insert(letters.end(), hyphens.begin(), hyphens.end());
    return letters;
}

// The settings dialog adds the options in table order and reads a list position as the method number
// minus one: that holds only while the table is in the combo box's own order.
TEST(MethodChoices, OptionsAreInTheComboBoxesSortedOrder) {
    EXPECT_LT(russianSortKey("Ель"), russianSortKey("Ёж"));
    EXPECT_LT(russianSortKey("Ёж"), russianSortKey("Жук"));
    EXPECT_LT(russianSortKey("УС-80"), russianSortKey("Чен"));
    EXPECT_LT(russianSortKey("Чен-Миллеро"), russianSortKey("Чен-Миллеро-Ли"));
    for (const MethodChoice& choice : methodChoices) {
        SCOPED_TRACE(choice.name);
        for (std::size_t k = 1; k < choice.methods.size(); ++k) {
            EXPECT_LT(russianSortKey(choice.methods[k - 1].option), russianSortKey(choice.methods[k].option))
                << choice.methods[k - 1].option << " / " << choice.methods[k].option;
        }
    }
}

// The words are lower case, distinct within their choice, and the default is one of them; every
// offered choice names the properties that read it.
TEST(MethodChoices, WordsAndDefaults) {
    std::set<std::string_view> names;
    for (const MethodChoice& choice : methodChoices) {
        SCOPED_TRACE(choice.name);
        EXPECT_TRUE(names.insert(choice.name).second);
        std::set<std::string_view> words;
        for (const Method& method : choice.methods) {
            EXPECT_TRUE(words.insert(method.word).second) << method.word;
            EXPECT_TRUE(std::none_of(method.word.begin(), method.word.end(),
                                     [](char c) { return c >= 'A' && c <= 'Z'; }));
            EXPECT_FALSE(method.option.empty());
            EXPECT_FALSE(method.englishName.empty());
            EXPECT_FALSE(method.reference.empty());
        }
        EXPECT_GE(choice.defaultMethod(), 1);
        EXPECT_LE(choice.defaultMethod(), static_cast<std::int32_t>(choice.methods.size()));
        EXPECT_EQ(choice.offered(), !choice.properties.empty());
        EXPECT_LT(choice.helpLineBreak, choice.methods.size());
    }
    EXPECT_FALSE(methodChoice("equation-of-state").offered());
}

// Each choice's rows are exactly the library's methods: a routine that reads the field keeps every
// number of the table and corrects the first one beyond it to the fallback method.
TEST(MethodChoices, RowsAreTheLibrarysMethods) {
    const SeaState state{35.0f, 10.0f, 1000.0f};
    for (const MethodChoice& choice : methodChoices) {
        for (const PropertyId property : choice.properties) {
            SCOPED_TRACE(::testing::Message() << choice.name << " " << propertyEntry(property).shortName);
            const auto count = static_cast<std::int32_t>(choice.methods.size());
            for (std::int32_t number = 1; number <= count + 1; ++number) {
                MethodSettings methods;
                methods.*choice.field = number;
                computeProperty(property, state, methods);
                EXPECT_EQ(methods.*choice.field, number <= count ? number : fallbackMethods.*choice.field);
            }
        }
    }
}

} // namespace
} // namespace nerlo
