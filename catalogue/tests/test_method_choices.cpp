#include "method_choices.hpp"

#include "property_dispatch.hpp"
#include "russian_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nerlo {
namespace {

// The order the settings dialog lists its options in, as the Windows combo box (CBS_SORT) sorts them.
TEST(MethodChoices, RussianListOrder) {
    const char* const sorted[] = {
        "80", "Ель", "Ёж", "Жук", "УС-80", "Чен", "Чен-Миллеро", "Чен-Миллеро-Ли", "Чен-Миллеро-Лиз"};
    for (std::size_t i = 0; i < std::size(sorted); ++i) {
        for (std::size_t j = 0; j < std::size(sorted); ++j) {
            EXPECT_EQ(russianListOrder(sorted[i], sorted[j]), i < j) << sorted[i] << " / " << sorted[j];
        }
    }
    EXPECT_TRUE(russianListOrder("дель", "Чен")); // either case
    EXPECT_FALSE(russianListOrder("Вильсон", "вильсон"));
}

// The dialog's four sound-speed options keep the numbers and the places stored settings rely on; Del
// Grosso, method 5, stays out of the dialog.
TEST(MethodChoices, TheDialogsFourSoundSpeedOptions) {
    const MethodChoice& soundSpeed = methodChoice("sound-speed");
    const char* const options[] = {"Вильсон", "УС-80", "Чен-Миллеро", "Чен-Миллеро-Ли", "Дель Гроссо"};
    ASSERT_EQ(soundSpeed.methods.size(), std::size(options));
    for (std::size_t k = 0; k < std::size(options); ++k) {
        EXPECT_EQ(soundSpeed.methods[k].option, options[k]);
        EXPECT_EQ(soundSpeed.methods[k].inDialog == InDialog::Yes, k < 4) << options[k];
    }
    EXPECT_EQ(soundSpeed.method(5).word, "del-grosso");
}

// Every sound-speed formula states its domain; a state on its edge lies inside.
TEST(MethodChoices, Domains) {
    for (const Method& method : methodChoice("sound-speed").methods) {
        SCOPED_TRACE(method.word);
        const MethodDomain& d = method.domain;
        ASSERT_TRUE(d.known());
        EXPECT_TRUE(d.holds(d.salinityMax, d.temperatureMin, d.pressureMax));
        EXPECT_FALSE(d.holds(d.salinityMax + 0.01f, d.temperatureMin, 0.0f));
        EXPECT_FALSE(d.holds(d.salinityMin, d.temperatureMax + 0.01f, 0.0f));
        EXPECT_FALSE(d.holds(d.salinityMin, d.temperatureMin, d.pressureMax + 1.0f));
    }
    const MethodDomain& delGrosso = methodChoice("sound-speed").method(5).domain;
    EXPECT_FLOAT_EQ(delGrosso.pressureMax, 9806.65f);
    EXPECT_FALSE(delGrosso.holds(29.9f, 10.0f, 100.0f));
    EXPECT_FALSE(methodChoice("lapse-rate").method(1).domain.known());
    EXPECT_TRUE(methodChoice("lapse-rate").method(1).domain.holds(99.0f, 99.0f, -1.0f));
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
