// The check of an input field with the error box a bad field shows.
#include "fake_window_system.hpp"
#include "validate_field.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace nerlo {
namespace {

using testing::toWindows1251;

// A field of the properties dialog: its label and limits.
struct Field {
    const char* label; // UTF-8
    float lower;
    float upper;
};

// Both limits belong to the range: 0 and 11000 pass, 11000.01 fails.
const Field pressure{"Давление", 0.0f, 11000.0f};
const Field temperature{"Температура", -3.0f, 40.0f};
const Field salinity{"Соленость", 0.0f, 42.0f};

struct CheckCase {
    std::string text; // UTF-8
    Field field;
    bool passes;
    // Checked on failure too, since a readable number outside the limits is still stored: 11000.01
    // fails for the pressure but ends up in the variable.
    float valueAfter;
    // Matters for rows whose text supplies no value, such as a lone comma, and for rows that must
    // visibly replace an earlier value. It comes last so that the other rows can leave it out.
    float valueBefore = 0.0f;
};

// GoogleTest finds this by argument-dependent lookup and names a failing row by its text and label
// instead of dumping its bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << '"' << c.text << "\" in " << c.field.label;
}

class ValidateFieldTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ValidateFieldTable, PassesOrShowsTheErrorBox) {
    const CheckCase& c = GetParam();
    testing::FakeWindowSystem ws;
    // Kept in a named string so that the pointer from c_str() stays valid through the call.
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
    // An assertion rather than an expectation, because front() on an empty vector is undefined.
    ASSERT_EQ(ws.messageBoxes().size(), 1u);
    const testing::MessageBoxRecord& box = ws.messageBoxes().front();
    EXPECT_EQ(box.text, "Ошибка ввода или превышение пределов");
    EXPECT_EQ(box.caption, c.field.label);
    // Written as a number so that a changed errorBoxFlags is noticed.
    EXPECT_EQ(box.flags, 0x1010u);
    EXPECT_EQ(box.owner, ws.mainWindow()) << "owned by the window with the focus";
    // The exact log also fixes the order, with the focus asked for before the box opens, and rules
    // out further logged calls.
    EXPECT_EQ(ws.log(),
              (std::vector<std::string>{"focusWindow", "messageBox \"" + std::string(c.field.label) +
                                                           "\" \"Ошибка ввода или превышение пределов\""}));
}

// A comma ends the value, so "35,5" gives 35, and a lone comma keeps the old value, which is still
// checked: 12.5 passes as a temperature, 20000 fails as a pressure. An exponent may be written
// with e, E, d, Q or just a sign. "2*10" gives 10, while "3*" keeps the old value. "T" reads as
// -1, within the temperature limits but below the pressure's, and "false" as 0. "1e39" is too
// large for a float and fails; "1e-50" becomes 0 and replaces the 20.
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
    // The comma supplies no number, so the limits are applied to the 20000 left by the first call.
    EXPECT_FALSE(validateField(ws, ",", pressure.lower, pressure.upper, value, label.c_str()));
    EXPECT_EQ(value, 20000.0f);
    EXPECT_EQ(ws.messageBoxCaptions(), (std::vector<std::string>{"Давление", "Давление"}));
}

TEST(ValidateField, TheErrorBoxBelongsToTheWindowWithTheFocusAtThatMoment) {
    testing::FakeWindowSystem ws;
    const std::string label = toWindows1251(salinity.label);
    float value = 0.0f;
    // With no focused window the box is still shown, only without an owner. The second call
    // follows a focus change and must pick up the new window, so the owner cannot be remembered
    // between calls.
    ws.setFocus(nullptr);
    // "x" cannot be read as a number, so the check fails whatever the limits are.
    EXPECT_FALSE(validateField(ws, "x", salinity.lower, salinity.upper, value, label.c_str()));
    ws.setFocus(ws.mainWindow());
    EXPECT_FALSE(validateField(ws, "x", salinity.lower, salinity.upper, value, label.c_str()));
    ASSERT_EQ(ws.messageBoxes().size(), 2u);
    EXPECT_EQ(ws.messageBoxes()[0].owner, nullptr);
    EXPECT_EQ(ws.messageBoxes()[1].owner, ws.mainWindow());
}

} // namespace
} // namespace nerlo
