/*
 * Pins the catalogue's texts, byte layout, input flags and input fields to values written out by
 * hand. expectedCatalogue, indexed by property id, is the common reference: one test converts it
 * to Windows-1251 and checks the fixed-width arrays through expectElement, another compares it
 * directly with the UTF-8 rows. The other tests compare lengths, single bytes and flags with
 * literals. A change to a displayed text therefore has to be made in the catalogue and here
 * together. The tests share constant data only, so they can run in any order.
 */
#include "property_catalogue.hpp"

#include "input_fields.hpp"
#include "text_conversion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

namespace nerlo {
namespace {

using testing::toWindows1251;

// The position of a row is its property id, so rows must not be reordered for readability. A row
// left out at the end would hold empty views, which differ from the single blank of an entry
// without text and so would fail the comparison.
struct CatalogueEntry {
    std::string_view name, unit, definition; // UTF-8; a single blank where the entry has none
};

// The catalogue as the dialogs show it, in list order.
constexpr CatalogueEntry expectedCatalogue[propertyCount] = {
    {"Адиабат. градиент тем-ры", "°C/дцб",
     "Изменение температуры воды при адиабатическом изменении давления на единицу"},
    {"Коэфф. адиаб. сжимаем.", "1/дцб",
     "Величина характеризующая относительное изменение объема  морской воды при адиабатическом изменении ее "
     "давления на единицу"},
    {"Аном. удельного объема", "м^3/кг",
     "Разность между реальной величиной удельного объема и удельным объемом стандартного океана"},
    {"Коэфф. барической сжим.", "1/дцб",
     "Величина характеризующая относительное изменение объема морской воды при изотермоизохалинном изменении "
     "ее давления на единицу"},
    {"Термохалин. производная", "епс/°C",
     "Величина характеризующая отношение термического расширения к соленостному сжатию. Она равна котангенсу "
     "угла наклона изопикны (изостеры) в точке с координатами S,T к оси абцисс на S,T - диаграмме"},
    {"Объем. модуль упругости", "дцб",
     "Величина обратная коэффициенту барической сжимаемости. Она характеризует давление (напряжение), "
     "которое возникает при относительном изменении объема (деформации) морской воды на единицу"},
    {"Коэфф. молекул. вязкости", "н*с/м^-2",
     "Коэффициент динамической вязкости численно равен напряжению трения при градиенте скорости, равном "
     "единице"},
    {"Осмотическое давление", "бар",
     "Осмотическое давление - это разность давлений, при котором наступает равновесие химических потенциалов "
     "чистой воды по обе стороны полупроницаемой мембраны"},
    {"Плотность морской соли", "кг/м^3", " "},
    {"Плотность чистой воды", "кг/м^3", " "},
    {"Плотность", "кг/м^3",
     "Плотностью морской воды называется отношение массы воды к ее объему при условии ее однородности по "
     "объему"},
    {"Поверхностое натяжение", " ", " "},
    {"Потенциальная тем-ра", "°С", " "},
    {"Скорость звука", "м/с",
     "Скорость звука - эта скорость распространения звуковых продольных упругих колебаний в морской воде"},
    {"Коэфф. соленост. сжатия", "1/епс",
     "Коэффициентом соленостного сжатия называется величина, характеризующая относительное изменение объема "
     "морской воды при изобаро-изотермическом увеличении ее солености на единицу"},
    {"Температура замерзания", "°С", " "},
    {"Тем-ра наиб. плотности", "°С", " "},
    {"Коэфф. термич. расшир.", "1/°С",
     "Коэффициентом термического расширения называется величина, характеризующая относительное изменение "
     "объема морской воды при изобаро-изохалинном увеличении ее температуры на градус"},
    {"Теплоемкость, p=const", "Дж/(кг*°С)",
     "Удельная теплоемкость при постоянном давлении - это количество теплоты, необходимое для нагревания "
     "единицы массы морской воды на один градус при постоянном давлении"},
    {"Теплоемкость, v=const", "Дж/(кг*°С)",
     "Удельная теплоемкость при постоянном объеме - это количество теплоты, необходимое для нагревания "
     "единицы массы морской воды на один градус при постоянном объеме"},
    {"Удельная энтальпия", " ", " "},
    {"Удельная энтропия", " ", " "},
    {"Уд. объем морской соли", "м^3/кг", " "},
    {"Уд. объем чистой воды", "м^3/кг", " "},
    {"Удельный объем", "м^3/кг", "Удельный объем - эта величина обратная плотности"},
    {"Условный уд. объем", "безразм.", " "},
};

// Checks one fixed-width element: the Windows-1251 text, one NUL, then blanks to the end.
template <std::size_t Width>
void expectElement(const std::array<char, Width>& element, std::string_view expectedUtf8, const char* what,
                   PropertyId id) {
    // The helper runs three times for each property, so a failure inside it needs the kind of text
    // and the id to be traceable.
    SCOPED_TRACE(::testing::Message() << what << " of property " << id);
    // Converting first makes size() a count of single-byte characters, which is what the element
    // width counts. "Плотность" is 18 bytes in UTF-8 but 9 here, so in a 25-byte element the NUL
    // sits at index 9 and blanks fill 10 to 24.
    const std::string expected = toWindows1251(expectedUtf8);
    // Strictly less, because the NUL needs a place too. It has to be fatal: the lines below index
    // element[expected.size()] and step one past it. A fatal failure leaves only this helper, and
    // the calling test goes on with the next text.
    ASSERT_LT(expected.size(), Width);
    // Built from an explicit length, so a NUL too early in the element shows as a difference
    // instead of cutting the comparison short.
    EXPECT_EQ(std::string(element.data(), expected.size()), expected);
    EXPECT_EQ(element[expected.size()], '\0');
    // With a 24-character name in 25 bytes the start is already the end, and the empty range
    // passes.
    EXPECT_TRUE(std::all_of(element.begin() + static_cast<std::ptrdiff_t>(expected.size()) + 1, element.end(),
                            [](char c) { return c == ' '; }));
    // Read back through the decode table, the visible text is the UTF-8 text itself.
    EXPECT_EQ(windows1251ToUtf8(element.data()), expectedUtf8);
}

TEST(PropertyCatalogue, ElementsHoldTheTextOneNulAndBlankFill) {
    for (PropertyId id = 0; id < propertyCount; ++id) {
        // The same id indexes the expected row and the three arrays, so a text stored under the
        // wrong id fails even if it is spelled correctly.
        const CatalogueEntry& entry = expectedCatalogue[id];
        expectElement(propertyNames[id], entry.name, "name", id);
        expectElement(propertyUnits[id], entry.unit, "unit", id);
        expectElement(propertyDefinitions[id], entry.definition, "definition", id);
    }
}

// The UTF-8 view that nerlo-calc, the Python package and the web page show is the dialogs' text.
TEST(PropertyCatalogue, TheUtf8ViewHoldsTheSameTexts) {
    for (PropertyId id = 0; id < propertyCount; ++id) {
        // Names the property in a failure, since the three comparisons below are the same for each
        // id.
        SCOPED_TRACE(id);
        const CatalogueEntry& entry = expectedCatalogue[id];
        // These are string views, compared by content and length, so a trailing blank or a NUL
        // counted into the view would be a mismatch.
        EXPECT_EQ(propertyEntry(id).name, entry.name);
        EXPECT_EQ(propertyEntry(id).unit, entry.unit);
        EXPECT_EQ(propertyEntry(id).definition, entry.definition);
    }
}

TEST(PropertyCatalogue, ShortNamesAreDistinctLowerCaseWords) {
    // Holds views, not copies, which is enough because the names in propertyTable outlive the
    // test.
    std::set<std::string_view> seen;
    for (const PropertyEntry& entry : propertyTable) {
        SCOPED_TRACE(entry.shortName);
        // insert reports false when an equal name is already present, so the failure is raised at
        // the second of two duplicates.
        EXPECT_TRUE(seen.insert(entry.shortName).second);
        // Needed beside the character check, because all_of is true for an empty name.
        EXPECT_FALSE(entry.shortName.empty());
        // Explicit ranges keep the check independent of the locale; digits, underscores and
        // capitals are rejected.
        EXPECT_TRUE(std::all_of(entry.shortName.begin(), entry.shortName.end(),
                                [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; }));
    }
    // The loop would still pass if names were swapped between rows. These two lines tie named id
    // constants to their exact short names.
    EXPECT_EQ(propertyEntry(property::soundSpeed).shortName, "sound-speed");
    EXPECT_EQ(propertyEntry(property::conventionalSpecificVolume).shortName, "conventional-specific-volume");
}

TEST(PropertyCatalogue, WidthsAndLongestTexts) {
    // Checked at compile time. 25 bytes leave 24 characters and the NUL for a name or unit, 255
    // leave 254 for a definition.
    static_assert(sizeof(propertyNames[0]) == 25 && sizeof(propertyUnits[0]) == 25);
    static_assert(sizeof(propertyDefinitions[0]) == 255);
    std::size_t longestName = 0, longestUnit = 0, longestDefinition = 0;
    for (PropertyId id = 0; id < propertyCount; ++id) {
        // A view built from the bare pointer ends at the first NUL, so this measures the text
        // without the blank fill. It relies on each element containing a NUL.
        longestName = std::max(longestName, std::string_view(propertyNames[id].data()).size());
        longestUnit = std::max(longestUnit, std::string_view(propertyUnits[id].data()).size());
        longestDefinition =
            std::max(longestDefinition, std::string_view(propertyDefinitions[id].data()).size());
    }
    // The longest name fills its element exactly: 24 characters and the NUL make 25 bytes, so no
    // name can grow without widening the array.
    EXPECT_EQ(longestName, 24u);
    EXPECT_EQ(longestDefinition, 194u);
    // For units only the bound is checked, not the exact length; the strict comparison keeps room
    // for the NUL.
    EXPECT_LT(longestUnit, 25u);
}

// The letter after the degree sign: Latin C in units 0 and 4, Cyrillic Es elsewhere.
TEST(PropertyCatalogue, DegreeUnitsKeepTheirLatinAndCyrillicLetters) {
    struct Case {
        PropertyId id;
        // A byte index into the Windows-1251 unit, equal to the character index as each character
        // is one byte.
        std::size_t degreeAt;
        unsigned char letter;
    };
    // The two letters look the same on screen, so only their codes can tell them apart. For id 17
    // the unit is "1/°С": bytes 0 and 1 are "1/", the degree sign is at 2 and the letter at 3.
    const Case cases[] = {{0, 0, 0x43},  {4, 4, 0x43},  {12, 0, 0xD1}, {15, 0, 0xD1},
                          {16, 0, 0xD1}, {17, 2, 0xD1}, {18, 7, 0xD1}, {19, 7, 0xD1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Without the cast a signed char holding 0xB0 would be negative and never equal 0xB0.
        EXPECT_EQ(static_cast<unsigned char>(propertyUnits[c.id][c.degreeAt]), 0xB0);
        EXPECT_EQ(static_cast<unsigned char>(propertyUnits[c.id][c.degreeAt + 1]), c.letter);
    }
}

TEST(PropertyCatalogue, SpecialSpellingsAreKept) {
    // Matched letter for letter up to the NUL, so an edit to this name must also be made here and
    // in expectedCatalogue.
    EXPECT_STREQ(propertyNames[11].data(), windows1251<"Поверхностое натяжение">.data());
    // An ASCII literal can be searched for directly, as ASCII characters have the same bytes in
    // Windows-1251.
    EXPECT_NE(std::string_view(propertyNames[18].data()).find("p=const"), std::string_view::npos);
    EXPECT_NE(std::string_view(propertyNames[19].data()).find("v=const"), std::string_view::npos);
    // The two blanks between the words are part of the text. The Cyrillic needle has to be
    // converted first, since its UTF-8 bytes would not be found.
    EXPECT_NE(std::string_view(propertyDefinitions[1].data()).find(windows1251<"объема  морской">.data()),
              std::string_view::npos);
    EXPECT_NE(std::string_view(propertyDefinitions[4].data()).find("S,T - "), std::string_view::npos);
}

TEST(PropertyCatalogue, InputsOfEachProperty) {
    for (PropertyId id = 0; id < propertyCount; ++id) {
        SCOPED_TRACE(id);
        const PropertyInputs inputs = propertyInputs(id);
        // Surface tension, specific enthalpy and specific entropy are the ids without pressure. No
        // id is in both exception lists, so each property takes salinity and at least one other
        // input.
        const bool withoutPressure = id == 11 || id == 20 || id == 21;
        // The freezing temperature and the temperature of maximum density are themselves
        // temperatures, found from salinity and pressure.
        const bool withoutTemperature = id == 15 || id == 16;
        EXPECT_EQ(inputs.pressure, !withoutPressure);
        EXPECT_EQ(inputs.temperature, !withoutTemperature);
        EXPECT_TRUE(inputs.salinity);
    }
}

// The three input fields in check order, their limits and their labels in both encodings.
TEST(PropertyCatalogue, InputFieldsInCheckOrder) {
    struct Expected {
        std::string_view label;
        float lower, upper;
        // A pointer to member, which states where the field's number is stored as well as how it
        // is labelled.
        float SeaState::*value;
    };
    const Expected expected[] = {{"Давление", 0.0f, 11000.0f, &SeaState::P},
                                 {"Температура", -3.0f, 40.0f, &SeaState::T},
                                 {"Соленость", 0.0f, 42.0f, &SeaState::S}};
    // Fatal, because the loop runs to inputFields.size() and indexes expected with the same i.
    ASSERT_EQ(inputFields.size(), std::size(expected));
    for (std::size_t i = 0; i < inputFields.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(inputFields[i].labelUtf8, expected[i].label);
        // Wrapping the label in a string compares characters and not addresses.
        EXPECT_EQ(std::string(inputFields[i].label), toWindows1251(expected[i].label));
        // Exact comparison is fine here, as the limits are small whole numbers that float
        // represents exactly.
        EXPECT_EQ(inputFields[i].lower, expected[i].lower);
        EXPECT_EQ(inputFields[i].upper, expected[i].upper);
        // Catches a field with the right label and limits that would store its number in another
        // member of SeaState.
        EXPECT_EQ(inputFields[i].value, expected[i].value);
    }
}

} // namespace
} // namespace nerlo
