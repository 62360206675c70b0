// Reading numbers from the input fields and checking them against the field's limits, with the error
// box a bad field shows.
#include "fake_window_system.hpp"
#include "field_validation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace nerlo {
namespace {

using testing::toWindows1251;

// What a variable holds before a read that leaves it alone.
constexpr float untouched = 7.25f;

struct ReadCase {
    std::string text; // UTF-8; converted to Windows-1251 before reading
    FieldRead outcome;
    float value = untouched; // what the variable holds afterwards
};

ReadCase reads(std::string text, float value) {
    return {std::move(text), FieldRead::ValueRead, value};
}
ReadCase noValue(std::string text) {
    return {std::move(text), FieldRead::NoValue};
}
ReadCase error(std::string text) {
    return {std::move(text), FieldRead::Error};
}

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class ReadFieldValueTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFieldValueTable, GivesTheOutcomeAndValue) {
    const ReadCase& c = GetParam();
    float value = untouched;
    EXPECT_EQ(readFieldValue(toWindows1251(c.text), value), c.outcome);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << "sign of " << value;
}

INSTANTIATE_TEST_SUITE_P(NothingToRead, ReadFieldValueTable,
                         ::testing::Values(error(""), error("   "), error("\t"), error("\n"),
                                           error(" \t\n ")));

INSTANTIATE_TEST_SUITE_P(PlainNumbers, ReadFieldValueTable,
                         ::testing::Values(reads("11000", 11000.0f), reads("0", 0.0f), reads("-0", -0.0f),
                                           reads("+0.0", 0.0f), reads("-3", -3.0f),
                                           reads("11000.01", 11000.01f), reads("-3.01", -3.01f),
                                           reads("42.01", 42.01f), reads(".5", 0.5f), reads("5.", 5.0f),
                                           reads("-.5", -0.5f), reads("+35", 35.0f), reads("35", 35.0f),
                                           reads("007", 7.0f), reads("   35", 35.0f),
                                           reads("\t\n 35", 35.0f)));

// The value ends at a blank, tab, comma, slash or ")"; what follows is not examined.
INSTANTIATE_TEST_SUITE_P(ValueEnds, ReadFieldValueTable,
                         ::testing::Values(reads("35,5", 35.0f), reads("35.5 abc", 35.5f),
                                           reads("35.5\t\"x", 35.5f), reads("35.5/7", 35.5f),
                                           reads("35.5)", 35.5f), reads("1e5 +3", 1.0e5f), error("35.5abc"),
                                           error("35\n"), error("35\r"), error("35;"), error("35(")));

INSTANTIATE_TEST_SUITE_P(
    Exponents, ReadFieldValueTable,
    ::testing::Values(reads("1.1e4", 11000.0f), reads("1.1E+4", 11000.0f), reads("1.1d4", 11000.0f),
                      reads("1.1Q4", 11000.0f), reads("1.1+4", 11000.0f), reads("1.1q+4", 11000.0f),
                      reads("110000D-1", 11000.0f), reads("1e", 1.0f), reads("1E", 1.0f), reads("2.5d", 2.5f),
                      reads("1.5-3", 1.5e-3f), reads("-1.5-3", -1.5e-3f), reads("2+4", 2.0e4f),
                      reads("1.5e-3", 1.5e-3f), reads("5.e1", 50.0f), reads(".5e1", 5.0f),
                      reads("1e000000000000000000000000002", 100.0f), reads("0e99999999999999999999", 0.0f),
                      reads("1e-99999999999999999999", 0.0f), error("1e99999999999999999999")));

// Rule breaks in a numeric token.
INSTANTIATE_TEST_SUITE_P(MalformedNumbers, ReadFieldValueTable,
                         ::testing::Values(error("1..2"), error("1.2.3"), error("+-1"), error("--1"),
                                           error("1e+-3"), error("+"), error("-"), error("."), error("1+"),
                                           error("1e+"), error("1e-"), error("e5"), error("+e5"),
                                           error("-.e5"), error("1ee5"), error("1e5e"), error("1e5d2"),
                                           error("1e5+3"), error("1-2-3"), error("1e5."), error("1e.5"),
                                           error("1x"), error("0x10"), error("1_000"), error("Infinity"),
                                           error("NaN"), error("'35'"), error("\"35\""), error("'"),
                                           error(")"), error("абв"), error("35б"), error("ё")));

// Correct rounding to the nearest float, halfway cases to the even one, also where rounding through
// double would go wrong (1 + 2^-24 + 10^-29 becomes 1 + 2^-24 in double, then 1 by ties-to-even).
INSTANTIATE_TEST_SUITE_P(Rounding, ReadFieldValueTable,
                         ::testing::Values(reads("0.1", 0.1f),
                                           reads("1.00000005960464477539062500001",
                                                 1.00000011920928955078125f),
                                           reads("1.000000059604644775390625", 1.0f),
                                           reads("1.000000178813934326171875", 1.0000002384185791015625f),
                                           reads("1.00000005960464477539062499999", 1.0f),
                                           reads("0." + std::string(100, '0') + "1e100", 0.1f),
                                           reads(std::string(110, '1') + "e-109", 1.1111111640930176f)));

// The float range: overflow is an error, underflow gives a subnormal number or zero.
INSTANTIATE_TEST_SUITE_P(
    FloatRange, ReadFieldValueTable,
    ::testing::Values(error("1e39"), error("-1e39"), reads("1e38", 1.0e38f),
                      reads("3.4028235e38", std::numeric_limits<float>::max()),
                      reads("340282356779733661637539395458142568447", std::numeric_limits<float>::max()),
                      error("340282356779733661637539395458142568448"), // halfway to 2^128
                      error("3.4028236e38"), reads("1e-50", 0.0f), reads("-1e-50", -0.0f),
                      reads("1e-45", std::numeric_limits<float>::denorm_min()),
                      reads("7.1e-46", std::numeric_limits<float>::denorm_min()), reads("7e-46", 0.0f),
                      reads("1e-40", 1.0e-40f), reads("1.17549435e-38", std::numeric_limits<float>::min())));

// Logical words: only the first letter (after an optional point) counts.
INSTANTIATE_TEST_SUITE_P(LogicalWords, ReadFieldValueTable,
                         ::testing::Values(reads("T", -1.0f), reads("t", -1.0f), reads("TRUE", -1.0f),
                                           reads(".TRUE.", -1.0f), reads(".t", -1.0f), reads("Tx9#", -1.0f),
                                           reads("F", 0.0f), reads("false", 0.0f), reads(".F.", 0.0f),
                                           reads("f)", 0.0f), reads("tабв", -1.0f), error(".x")));

INSTANTIATE_TEST_SUITE_P(NullValues, ReadFieldValueTable,
                         ::testing::Values(noValue(","), noValue("/"), noValue("  ,5"), noValue("/35")));

// count*value: the count is an unsigned, non-zero integer and is ignored.
INSTANTIATE_TEST_SUITE_P(RepeatCounts, ReadFieldValueTable,
                         ::testing::Values(reads("2*10", 10.0f), reads("2*-1.5-3", -1.5e-3f),
                                           reads("3*T", -1.0f), reads("2*3*4", 4.0f), reads("2*(1,2)", 1.0f),
                                           reads("02*5", 5.0f), noValue("3*"), noValue("3* 5"),
                                           noValue("3*\t5"), noValue("3*,"), noValue("3*/"), error("*3"),
                                           error("*"), error("3**"), error("0*5"), error("+2*5"),
                                           error("1.5*3"), error("1e2*3"), error("2*'x'"), error("2*x"),
                                           error("2*\n5"), error("2*)")));

// A parenthesised pair gives its first number; both must be numbers and the ")" must be there.
INSTANTIATE_TEST_SUITE_P(Pairs, ReadFieldValueTable,
                         ::testing::Values(reads("(1.5, 2)", 1.5f), reads("(1.5,2)", 1.5f),
                                           reads("( -3 , 4e1 )", -3.0f), reads("(1,2)xyz", 1.0f),
                                           error("(1)"), error("(1,"), error("(1,2"), error("(,2)"),
                                           error("(a,2)"), error("(1,b)"), error("()"), error("("),
                                           error("(T,1)"), error("(2*3,4)"), error("(1e39,1)"),
                                           error("(1 2)")));

TEST(ReadFieldValue, ReadsOnlyTheTextBeforeTheFirstNul) {
    float value = untouched;
    EXPECT_EQ(readFieldValue(std::string_view("35\0abc", 6), value), FieldRead::ValueRead);
    EXPECT_EQ(value, 35.0f);
    EXPECT_EQ(readFieldValue(std::string_view("\0 35", 4), value), FieldRead::Error);
    EXPECT_EQ(readFieldValue(std::string_view("4\0"
                                              "5",
                                              3),
                             value),
              FieldRead::ValueRead);
    EXPECT_EQ(value, 4.0f);
}

// A field of the properties dialog: its label and limits.
struct Field {
    const char* label; // UTF-8
    float lower;
    float upper;
};

const Field pressure{"Давление", 0.0f, 11000.0f};
const Field temperature{"Температура", -3.0f, 40.0f};
const Field salinity{"Соленость", 0.0f, 42.0f};

struct CheckCase {
    std::string text; // UTF-8
    Field field;
    bool passes;
    float valueAfter;
    float valueBefore = 0.0f;
};

void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << '"' << c.text << "\" in " << c.field.label;
}

class ValidateFieldTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ValidateFieldTable, PassesOrShowsTheErrorBox) {
    const CheckCase& c = GetParam();
    testing::FakeWindowSystem ws;
    const std::string label = toWindows1251(c.field.label);
    float value = c.valueBefore;

    EXPECT_EQ(validateField(ws, toWindows1251(c.text), c.field.lower, c.field.upper, value, label.c_str()),
              c.passes);
    EXPECT_EQ(value, c.valueAfter);

    if (c.passes) {
        EXPECT_TRUE(ws.messageBoxes().empty());
        EXPECT_TRUE(ws.log().empty()) << "a valid field touches no window";
        return;
    }
    ASSERT_EQ(ws.messageBoxes().size(), 1u);
    const testing::MessageBoxRecord& box = ws.messageBoxes().front();
    EXPECT_EQ(box.text, "Ошибка ввода или превышение пределов");
    EXPECT_EQ(box.caption, c.field.label);
    EXPECT_EQ(box.flags, 0x1010u);
    EXPECT_EQ(box.owner, ws.mainWindow()) << "owned by the window with the focus";
    EXPECT_EQ(ws.log(),
              (std::vector<std::string>{"focusWindow", "messageBox \"" + std::string(c.field.label) +
                                                           "\" \"Ошибка ввода или превышение пределов\""}));
}

INSTANTIATE_TEST_SUITE_P(
    FieldChecks, ValidateFieldTable,
    ::testing::Values(
        CheckCase{"", pressure, false, 0.0f}, CheckCase{"   ", temperature, false, 0.0f},
        CheckCase{"\t", salinity, false, 0.0f}, CheckCase{"11000", pressure, true, 11000.0f},
        CheckCase{"0", pressure, true, 0.0f}, CheckCase{"11000.01", pressure, false, 11000.01f},
        CheckCase{"-3", temperature, true, -3.0f}, CheckCase{"40", temperature, true, 40.0f},
        CheckCase{"-3.01", temperature, false, -3.01f}, CheckCase{"42", salinity, true, 42.0f},
        CheckCase{"42.01", salinity, false, 42.01f}, CheckCase{"-0", pressure, true, -0.0f},
        CheckCase{"-0", salinity, true, -0.0f}, CheckCase{"35,5", salinity, true, 35.0f},
        CheckCase{"35.5 abc", salinity, true, 35.5f}, CheckCase{"35.5abc", salinity, false, 0.0f},
        CheckCase{"1.1e4", pressure, true, 11000.0f}, CheckCase{"1.1E+4", pressure, true, 11000.0f},
        CheckCase{"1.1d4", pressure, true, 11000.0f}, CheckCase{"1.1Q4", pressure, true, 11000.0f},
        CheckCase{"1.1+4", pressure, true, 11000.0f}, CheckCase{"1e", temperature, true, 1.0f},
        CheckCase{".5", salinity, true, 0.5f}, CheckCase{"5.", salinity, true, 5.0f},
        CheckCase{"1e39", pressure, false, 0.0f}, CheckCase{"1e-50", salinity, true, 0.0f, 20.0f},
        CheckCase{",", temperature, true, 0.0f}, CheckCase{"/", temperature, true, 0.0f},
        CheckCase{",", temperature, true, 12.5f, 12.5f}, CheckCase{",", pressure, false, 20000.0f, 20000.0f},
        CheckCase{"T", temperature, true, -1.0f}, CheckCase{"T", pressure, false, -1.0f},
        CheckCase{"false", pressure, true, 0.0f, 5.0f}, CheckCase{"2*10", salinity, true, 10.0f},
        CheckCase{"3*", salinity, true, 30.0f, 30.0f}, CheckCase{"3*", salinity, false, 50.0f, 50.0f},
        CheckCase{"*3", salinity, false, 0.0f}, CheckCase{"'35'", salinity, false, 0.0f},
        CheckCase{"\"35\"", salinity, false, 0.0f}, CheckCase{"тридцать", salinity, false, 0.0f},
        CheckCase{"1..2", salinity, false, 0.0f}, CheckCase{"+-1", temperature, false, 0.0f}));

// Pressure 20000 fails and stays in the variable; "," on the next Execute keeps it, and fails again.
TEST(ValidateField, AnOutOfRangeValueKeptByANullValueFailsAgain) {
    testing::FakeWindowSystem ws;
    const std::string label = toWindows1251(pressure.label);
    float value = 0.0f;
    EXPECT_FALSE(validateField(ws, "20000", pressure.lower, pressure.upper, value, label.c_str()));
    EXPECT_EQ(value, 20000.0f);
    EXPECT_FALSE(validateField(ws, ",", pressure.lower, pressure.upper, value, label.c_str()));
    EXPECT_EQ(value, 20000.0f);
    EXPECT_EQ(ws.messageBoxCaptions(), (std::vector<std::string>{"Давление", "Давление"}));
}

TEST(ValidateField, TheErrorBoxBelongsToTheWindowWithTheFocusAtThatMoment) {
    testing::FakeWindowSystem ws;
    const std::string label = toWindows1251(salinity.label);
    float value = 0.0f;
    ws.setFocus(nullptr);
    EXPECT_FALSE(validateField(ws, "x", salinity.lower, salinity.upper, value, label.c_str()));
    ws.setFocus(ws.mainWindow());
    EXPECT_FALSE(validateField(ws, "x", salinity.lower, salinity.upper, value, label.c_str()));
    ASSERT_EQ(ws.messageBoxes().size(), 2u);
    EXPECT_EQ(ws.messageBoxes()[0].owner, nullptr);
    EXPECT_EQ(ws.messageBoxes()[1].owner, ws.mainWindow());
}

TEST(CheckFieldValue, ChecksWithoutAWindowSystem) {
    float value = 0.0f;
    EXPECT_TRUE(checkFieldValue("35", salinity.lower, salinity.upper, value));
    EXPECT_EQ(value, 35.0f);
    EXPECT_FALSE(checkFieldValue("43", salinity.lower, salinity.upper, value));
    EXPECT_EQ(value, 43.0f);
    EXPECT_FALSE(checkFieldValue(std::string_view("\0"
                                                  "35",
                                                  3),
                                 salinity.lower, salinity.upper, value));
    EXPECT_EQ(value, 43.0f);
}

} // namespace
} // namespace nerlo
