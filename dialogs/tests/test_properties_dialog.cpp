/*
 * Drives the properties dialog through scripted user actions on a fake window system, from the
 * choice of a property over its inputs to the result, the settings and the help. The dialog object
 * outlives its openings and keeps the selection, the sea state and the result, while the texts and
 * enabled states belong to one opening and start afresh. Expected results mostly come from the
 * same calculation and formatting functions, so these tests check what the dialog passes on and
 * shows rather than the formulas. The log of window calls serves where the order or the absence of
 * a call matters.
 */
#include "properties_dialog.hpp"

#include "fake_window_system.hpp"
#include "property_dispatch.hpp"
#include "result_format.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace nerlo {
namespace {

using ::testing::ElementsAre;
using testing::FakeDialog;
using testing::FakeUser;
using testing::FakeWindowSystem;
using ::testing::IsEmpty;
using testing::toUtf8;

constexpr const char* errorText = "Ошибка ввода или превышение пределов";

class PropertiesDialogTest : public ::testing::Test {
protected:
    // Opens the dialog from the main window, as menu command 412 does, and lets the user follow script.
    FakeDialog& open(testing::UserScript script) {
        ws.onNextOpening(NERLO_TEMPLATE_PROPERTIES, std::move(script));
        ws.runModalDialog(NERLO_TEMPLATE_PROPERTIES, ws.mainWindow(), dialog);
        // Looked up by template name, so this is the properties dialog even when the script has
        // opened settings or help on top of it.
        return ws.lastDialog(NERLO_TEMPLATE_PROPERTIES);
    }

    // The result text the dialog must show for a property at a state, with the methods as they are now.
    std::string expectedResult(PropertyId property, SeaState state) {
        // The calculation gets a copy, so working out an expectation cannot alter the settings
        // that the dialog under test shares.
        MethodSettings copy = methods;
        return formatResult(computeProperty(property, state, copy));
    }

    // Callers select a property first, because the fields are disabled when the dialog opens. The
    // arguments follow the order in which the fields are checked, not the order of the values in
    // SeaState.
    static void typeInputs(FakeUser& user, const char* pressure, const char* temperature,
                           const char* salinity) {
        user.type(IDC_PRESSURE, pressure);
        user.type(IDC_TEMPERATURE, temperature);
        user.type(IDC_SALINITY, salinity);
    }

    // Matches a complete entry, with the call, the template name and the control number, so a
    // longer entry that merely contains the text does not count.
    bool logHas(const std::string& entry) const {
        return std::find(ws.log().begin(), ws.log().end(), entry) != ws.log().end();
    }

    // Declared before the dialog because its constructor takes both. Changes the settings dialog
    // makes to methods are visible to the tests here.
    FakeWindowSystem ws;
    MethodSettings methods;
    PropertiesDialog dialog{ws, methods};
};

TEST_F(PropertiesDialogTest, OpeningListsTheCatalogueWithExecuteAndHelpDisabled) {
    FakeDialog& shown = open([](FakeUser& user) {
        FakeDialog& d = user.dialog();
        EXPECT_EQ(d.initialisationReply, EventReply::Handled);
        const auto& items = d.control(IDC_PROPERTY_LIST).items;
        // ASSERT leaves the script when the count is wrong, since the loop indexes the items up to
        // propertyCount.
        ASSERT_EQ(items.size(), static_cast<std::size_t>(propertyCount));
        for (PropertyId id = 0; id < propertyCount; ++id) {
            // An item's position is its property id. The list must stay in catalogue order,
            // because the selected index is used directly as the property.
            EXPECT_EQ(items[static_cast<std::size_t>(id)],
                      propertyNames[static_cast<std::size_t>(id)].data());
        }
        EXPECT_EQ(toUtf8(items[11]), "Поверхностое натяжение");
        EXPECT_EQ(d.control(IDC_PROPERTY_LIST).selection, noSelection);
        EXPECT_FALSE(d.enabled(IDC_EXECUTE));
        EXPECT_FALSE(d.enabled(IDC_HELP_BUTTON));
        EXPECT_TRUE(d.enabled(IDC_SETTINGS));
        for (const int field : {IDC_PRESSURE, IDC_TEMPERATURE, IDC_SALINITY}) {
            EXPECT_FALSE(d.enabled(field));
            EXPECT_EQ(d.textUtf8(field), "");
        }
        EXPECT_EQ(d.textUtf8(IDC_RESULT_GROUP), "");
        EXPECT_EQ(d.textUtf8(IDC_RESULT), "");
        user.press(IDC_PROPERTIES_EXIT);
    });
    EXPECT_EQ(shown.result, 1);
    EXPECT_EQ(shown.owner, ws.mainWindow());
}

TEST_F(PropertiesDialogTest, SelectionShowsTheNameClearsTheResultAndEnablesTheInputsTheRoutineTakes) {
    open([](FakeUser& user) {
        FakeDialog& d = user.dialog();
        // Going through the ids in turn also checks that a field comes back: property 11 disables
        // the pressure, and 12 must enable it again.
        for (PropertyId id = 0; id < propertyCount; ++id) {
            SCOPED_TRACE(id);
            // A leftover result is planted so that the blank expected below can come only from the
            // selection.
            d.control(IDC_RESULT).text = "1.000000";
            EXPECT_EQ(user.selectListItem(IDC_PROPERTY_LIST, id), EventReply::Handled);
            EXPECT_EQ(d.control(IDC_RESULT_GROUP).text, propertyNames[static_cast<std::size_t>(id)].data());
            // One blank, not the empty text of a fresh opening; later tests use the difference to
            // see that nothing has been written since the selection.
            EXPECT_EQ(d.textUtf8(IDC_RESULT), " ");
            EXPECT_TRUE(d.enabled(IDC_EXECUTE));
            EXPECT_TRUE(d.enabled(IDC_HELP_BUTTON));
            const bool withoutPressure = id == 11 || id == 20 || id == 21;
            const bool withoutTemperature = id == 15 || id == 16;
            EXPECT_EQ(d.enabled(IDC_PRESSURE), !withoutPressure);
            EXPECT_EQ(d.enabled(IDC_TEMPERATURE), !withoutTemperature);
            EXPECT_TRUE(d.enabled(IDC_SALINITY));
        }
        user.escape();
    });
    // The selection is still known after the dialog has been left by Escape.
    EXPECT_EQ(dialog.selectedProperty(), propertyCount - 1);
}

TEST_F(PropertiesDialogTest, SoundSpeedFromEndToEnd) {
    FakeDialog& shown = open([](FakeUser& user) {
        user.selectListItem(IDC_PROPERTY_LIST, 13);
        typeInputs(user, "1000", "10", "35");
        EXPECT_EQ(user.press(IDC_EXECUTE), EventReply::Handled);
        user.press(IDC_PROPERTIES_EXIT);
    });
    EXPECT_THAT(ws.messageBoxes(), IsEmpty());
    EXPECT_EQ(dialog.seaState().P, 1000.0f);
    EXPECT_EQ(dialog.seaState().T, 10.0f);
    EXPECT_EQ(dialog.seaState().S, 35.0f);
    const std::string text = shown.textUtf8(IDC_RESULT);
    // SeaState takes salinity, temperature and pressure in that order, the reverse of typeInputs.
    EXPECT_EQ(text, expectedResult(13, {35.0f, 10.0f, 1000.0f}));
    EXPECT_EQ(text, formatResult(dialog.resultValue()));
    // About 1506 m/s at 1000 dbar, 10 °C, salinity 35: four integer digits and three decimals.
    EXPECT_GT(dialog.resultValue(), 1505.0f);
    EXPECT_LT(dialog.resultValue(), 1507.0f);
    EXPECT_EQ(text.size(), 8u);
    EXPECT_EQ(text[4], '.');
}

// Fields are typed while a property that takes all three is selected; then the property under test is
// selected and executed. The boxes appear in check order; a failure the property does not tolerate
// leaves the blank of the selection in the result field.
TEST_F(PropertiesDialogTest, FailedChecksShowTheirBoxesAndStopUnlessTheInputIsUnused) {
    struct Case {
        PropertyId property;
        const char *pressure, *temperature, *salinity;
        std::vector<std::string> captions;
        bool resultShown;
    };
    // Two boxes appear when the first failure is tolerated: for property 11, "x" as pressure is
    // reported but not needed, then 41 exceeds the temperature limit of 40 and stops the
    // calculation. The last two rows sit exactly on the limits, 0 and 11000, -3 and 40, 0 and 42,
    // and must pass.
    const Case cases[] = {
        {10, "1000", "10", "35", {}, true},
        {10, "abc", "10", "35", {"Давление"}, false},
        {10, "11000.01", "10", "35", {"Давление"}, false},
        {10, "1000", "-3.01", "35", {"Температура"}, false},
        {10, "1000", "10", "42.01", {"Соленость"}, false},
        {11, "", "10", "35", {"Давление"}, true},
        {11, "x", "41", "35", {"Давление", "Температура"}, false},
        {20, "x", "10", "x", {"Давление", "Соленость"}, false},
        {21, "-1", "10", "35", {"Давление"}, true},
        {15, "1000", "", "35", {"Температура"}, true},
        {16, "x", "10", "35", {"Давление"}, false},
        {16, "1000", "x", "43", {"Температура", "Соленость"}, false},
        {0, "0", "-3", "0", {}, true},
        {0, "11000", "40", "42", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.property << " P=" << c.pressure << " T=" << c.temperature << " S=" << c.salinity);
        // The window system and the dialog are new for each case, so neither boxes nor a sea state
        // carry over.
        FakeWindowSystem system;
        PropertiesDialog properties(system, methods);
        system.onNextOpening(NERLO_TEMPLATE_PROPERTIES, [&](FakeUser& user) {
            user.selectListItem(IDC_PROPERTY_LIST, 10);
            typeInputs(user, c.pressure, c.temperature, c.salinity);
            user.selectListItem(IDC_PROPERTY_LIST, c.property);
            user.press(IDC_EXECUTE);
            user.escape();
        });
        system.runModalDialog(NERLO_TEMPLATE_PROPERTIES, system.mainWindow(), properties);
        FakeDialog& shown = system.lastDialog(NERLO_TEMPLATE_PROPERTIES);

        EXPECT_EQ(system.messageBoxCaptions(), c.captions);
        for (const auto& box : system.messageBoxes()) {
            EXPECT_EQ(box.text, errorText);
            EXPECT_EQ(box.flags, errorBoxFlags);
            // Owned by the window with the focus: the Execute button the user has just pressed.
            EXPECT_EQ(box.owner, system.handleOf(shown.control(IDC_EXECUTE)));
        }
        if (c.resultShown) {
            // The number is not known beforehand, so the text is compared with the stored result
            // and must differ from the blank that the selection left.
            EXPECT_EQ(shown.textUtf8(IDC_RESULT), formatResult(properties.resultValue()));
            EXPECT_NE(shown.textUtf8(IDC_RESULT), " ");
        } else {
            EXPECT_EQ(shown.textUtf8(IDC_RESULT), " ");
        }
    }
}

TEST_F(PropertiesDialogTest, StoppedExecuteReadsNoLaterFieldAndKeepsThePreviousResult) {
    std::string firstResult;
    FakeDialog& shown = open([&](FakeUser& user) {
        user.selectListItem(IDC_PROPERTY_LIST, 10);
        typeInputs(user, "1000", "10", "35");
        user.press(IDC_EXECUTE);
        firstResult = user.dialog().textUtf8(IDC_RESULT);
        user.type(IDC_PRESSURE, "-5");
        // Drops the field reads of the first Execute, so that the log checks below see the second
        // one alone.
        user.system().clearLog();
        user.press(IDC_EXECUTE);
        user.escape();
    });
    EXPECT_EQ(firstResult, expectedResult(10, {35.0f, 10.0f, 1000.0f}));
    // The result field is written after the checks have passed, so a stopped Execute leaves the
    // earlier text standing.
    EXPECT_EQ(shown.textUtf8(IDC_RESULT), firstResult);
    EXPECT_EQ(ws.messageBoxCaptions(), std::vector<std::string>{"Давление"});
    // The numbers are control ids: 108 is the pressure field, which is read, and the other two
    // belong to the fields behind it, which must not be read once it has failed.
    EXPECT_TRUE(logHas("dialogItemText PhWater 108"));
    EXPECT_FALSE(logHas("dialogItemText PhWater 109"));
    EXPECT_FALSE(logHas("dialogItemText PhWater 110"));
    // The number read is stored even though it is out of range.
    EXPECT_EQ(dialog.seaState().P, -5.0f);
}

// The tolerated box comes first; the result appears once the user has dismissed it.
TEST_F(PropertiesDialogTest, SurfaceTensionOnAFreshOpeningShowsThePressureBoxThenTheResult) {
    FakeDialog& shown = open([](FakeUser& user) {
        user.selectListItem(IDC_PROPERTY_LIST, 11);
        // The pressure is left empty on purpose. It fails its check, but property 11 does not use
        // it, so the calculation goes on.
        user.type(IDC_TEMPERATURE, "20");
        user.type(IDC_SALINITY, "35");
        user.system().clearLog();
        user.press(IDC_EXECUTE);
        user.escape();
    });
    EXPECT_EQ(ws.messageBoxCaptions(), std::vector<std::string>{"Давление"});
    // The 0 for the pressure is just a filler, as this property takes none.
    const std::string result = expectedResult(11, {35.0f, 20.0f, 0.0f});
    const auto& log = ws.log();
    // Found by its beginning, because the box's details do not matter here; the result entry is
    // matched in full.
    const auto box = std::find_if(log.begin(), log.end(),
                                  [](const std::string& e) { return e.starts_with("messageBox"); });
    const auto shownResult = std::find(
        log.begin(), log.end(), std::string("setDialogItemText PhWater 119 \"").append(result).append("\""));
    // Both must be found before they are compared: a missing result would leave shownResult at the
    // end, and any box would then count as earlier.
    ASSERT_NE(box, log.end());
    ASSERT_NE(shownResult, log.end());
    EXPECT_LT(box, shownResult);
    EXPECT_EQ(shown.textUtf8(IDC_RESULT), result);
}

TEST_F(PropertiesDialogTest, DisabledPressureKeepsItsTextAndIsUsedAgainLater) {
    FakeDialog& shown = open([](FakeUser& user) {
        FakeDialog& d = user.dialog();
        user.selectListItem(IDC_PROPERTY_LIST, 10);
        typeInputs(user, "1000", "10", "35");
        // Property 20 takes no pressure, so this disables the field without emptying it.
        user.selectListItem(IDC_PROPERTY_LIST, 20);
        EXPECT_FALSE(d.enabled(IDC_PRESSURE));
        // The first element is written as a std::pair so that the type of the list can be deduced;
        // the others convert to it.
        for (const auto& [field, text] :
             {std::pair{IDC_PRESSURE, "1000"}, {IDC_TEMPERATURE, "10"}, {IDC_SALINITY, "35"}}) {
            EXPECT_EQ(d.textUtf8(field), text);
        }
        user.press(IDC_EXECUTE); // the disabled pressure field is read and passes
        user.selectListItem(IDC_PROPERTY_LIST, 10);
        EXPECT_TRUE(d.enabled(IDC_PRESSURE));
        user.press(IDC_EXECUTE);
        user.escape();
    });
    EXPECT_THAT(ws.messageBoxes(), IsEmpty());
    // Equal to a calculation at 1000, so the pressure typed before the detour has been used again.
    EXPECT_EQ(shown.textUtf8(IDC_RESULT), expectedResult(10, {35.0f, 10.0f, 1000.0f}));
}

// Characters behind the first 124 are not delivered: a field of 124 blanks and a digit reads as blank.
TEST_F(PropertiesDialogTest, FieldsAreReadThroughThe125CharacterBuffer) {
    // The digit is character 125. A buffer of 125 has room for 124 characters and the terminating
    // zero, so just the blanks arrive.
    const std::string blanksThenDigit = std::string(124, ' ') + "5";
    // 120 blanks and the four characters of 35.5 make 124, the longest text that still arrives
    // whole.
    const std::string digitsWithin = std::string(120, ' ') + "35.5";
    open([&](FakeUser& user) {
        user.selectListItem(IDC_PROPERTY_LIST, 10);
        typeInputs(user, "0", "10", digitsWithin.c_str());
        user.press(IDC_EXECUTE);
        user.type(IDC_SALINITY, blanksThenDigit);
        user.press(IDC_EXECUTE);
        user.escape();
    });
    EXPECT_EQ(ws.messageBoxCaptions(), std::vector<std::string>{"Соленость"});
    // The second Execute found no number and left the stored salinity alone. A number that is out
    // of range is stored, as the test with -5 shows.
    EXPECT_EQ(dialog.seaState().S, 35.5f);
}

TEST_F(PropertiesDialogTest, ReopeningKeepsTheStateButStartsWithoutSelection) {
    open([](FakeUser& user) {
        user.selectListItem(IDC_PROPERTY_LIST, 13);
        typeInputs(user, "1000", "10", "35");
        user.press(IDC_EXECUTE);
        user.press(IDC_PROPERTIES_EXIT);
    });
    const float result = dialog.resultValue();
    // The same dialog object is opened again, but the fake starts a new record with empty
    // controls.
    FakeDialog& reopened = open([](FakeUser& user) {
        FakeDialog& d = user.dialog();
        EXPECT_FALSE(d.enabled(IDC_EXECUTE));
        EXPECT_FALSE(d.enabled(IDC_HELP_BUTTON));
        EXPECT_EQ(d.control(IDC_PROPERTY_LIST).selection, noSelection);
        // The list is filled anew at each opening and must not hold the catalogue twice.
        EXPECT_EQ(d.control(IDC_PROPERTY_LIST).items.size(), static_cast<std::size_t>(propertyCount));
        EXPECT_EQ(d.textUtf8(IDC_RESULT_GROUP), "");
        EXPECT_EQ(d.textUtf8(IDC_RESULT), "");
        // The field is empty although the sea state still holds 1000: stored values are not
        // written back into the fields.
        EXPECT_EQ(d.textUtf8(IDC_PRESSURE), "");
        // Commands of the disabled buttons, should any arrive, do nothing before a selection.
        EXPECT_EQ(user.command(IDC_EXECUTE, notification::buttonClicked), EventReply::Handled);
        EXPECT_EQ(user.command(IDC_HELP_BUTTON, notification::buttonClicked), EventReply::Handled);
        // Property 13 is still remembered from the first opening, yet Execute must not calculate
        // with it until the user selects again.
        EXPECT_EQ(d.textUtf8(IDC_RESULT), "");
        user.escape();
    });
    EXPECT_EQ(reopened.result, 1);
    EXPECT_THAT(ws.messageBoxes(), IsEmpty());
    // Just the two openings of this dialog, so the help command opened nothing either.
    EXPECT_EQ(ws.openedTemplates(), (std::vector<std::string>{"PhWater", "PhWater"}));
    EXPECT_EQ(dialog.selectedProperty(), 13);
    EXPECT_EQ(dialog.seaState().P, 1000.0f);
    EXPECT_EQ(dialog.resultValue(), result);
}

// A changed method leaves the result on display; the next Execute uses it.
TEST_F(PropertiesDialogTest, SettingsOpenOwnedByTheDialogAndTakeEffectAtTheNextExecute) {
    std::string beforeSettings, afterSettings;
    // Handed over before the properties dialog opens, because it plays inside that dialog's script
    // while the settings button is being pressed.
    ws.onNextOpening(NERLO_TEMPLATE_SETTINGS, [](FakeUser& user) {
        user.chooseComboItem(IDC_SOUND_SPEED_METHOD, 0); // "Вильсон"
        // Leaving by Escape does not undo the choice; the new method is in force as soon as it has
        // been chosen.
        user.escape();
    });
    FakeDialog& shown = open([&](FakeUser& user) {
        user.selectListItem(IDC_PROPERTY_LIST, 13);
        typeInputs(user, "1000", "10", "35");
        user.press(IDC_EXECUTE);
        beforeSettings = user.dialog().textUtf8(IDC_RESULT);
        // The press returns after the settings dialog has closed, so the text read next is what
        // the user sees on coming back.
        EXPECT_EQ(user.press(IDC_SETTINGS), EventReply::Handled);
        afterSettings = user.dialog().textUtf8(IDC_RESULT);
        user.press(IDC_EXECUTE);
        user.escape();
    });
    EXPECT_EQ(ws.lastDialog(NERLO_TEMPLATE_SETTINGS).owner, ws.handleOf(shown.window));
    // The first entry of the combo box, index 0, is stored as method 1.
    EXPECT_EQ(methods.soundSpeedMethod, 1);
    EXPECT_EQ(afterSettings, beforeSettings);
    EXPECT_EQ(shown.textUtf8(IDC_RESULT), expectedResult(13, {35.0f, 10.0f, 1000.0f}));
    // Without this, a method that made no difference to the result would pass the check above.
    EXPECT_NE(shown.textUtf8(IDC_RESULT), beforeSettings);
}

TEST_F(PropertiesDialogTest, HelpShowsTheSelectedPropertyAndChangesNothing) {
    ws.onNextOpening(NERLO_TEMPLATE_HELP, [](FakeUser& user) { user.press(IDC_OK); });
    std::vector<std::string> textsBefore, textsAfter;
    FakeDialog& shown = open([&](FakeUser& user) {
        FakeDialog& d = user.dialog();
        user.selectListItem(IDC_PROPERTY_LIST, 24);
        // These are the texts that a selection or an Execute could have changed.
        const int controls[] = {IDC_RESULT_GROUP, IDC_RESULT, IDC_PRESSURE, IDC_TEMPERATURE, IDC_SALINITY};
        for (const int id : controls) {
            textsBefore.push_back(d.textUtf8(id));
        }
        EXPECT_EQ(user.press(IDC_HELP_BUTTON), EventReply::Handled);
        for (const int id : controls) {
            textsAfter.push_back(d.textUtf8(id));
        }
        user.escape();
    });
    FakeDialog& help = ws.lastDialog(NERLO_TEMPLATE_HELP);
    // Owned by the properties dialog, not by the main window.
    EXPECT_EQ(help.owner, ws.handleOf(shown.window));
    EXPECT_EQ(help.window.text, propertyNames[24].data());
    EXPECT_EQ(textsAfter, textsBefore);
}

TEST_F(PropertiesDialogTest, RepliesToEventsItDoesNotHandle) {
    open([](FakeUser& user) {
        EXPECT_EQ(user.otherMessage(), EventReply::NotHandled);
        EXPECT_EQ(user.command(IDC_PRESSURE_LABEL, 0), EventReply::NotHandled);
        EXPECT_EQ(user.command(IDC_OK, 0), EventReply::NotHandled);
        user.selectListItem(IDC_PROPERTY_LIST, 10);
        // Typing sends a notification that the dialog leaves alone; fields are read when Execute
        // is pressed.
        EXPECT_EQ(user.type(IDC_PRESSURE, "1"), EventReply::NotHandled);
        // Other list notifications (here a double click) are answered but change nothing.
        user.dialog().control(IDC_PROPERTY_LIST).selection = 3;
        EXPECT_EQ(user.command(IDC_PROPERTY_LIST, 2), EventReply::Handled);
        // The selection was set directly, without a notification, so the name still belongs to
        // property 10 although the list now stands at 3.
        EXPECT_EQ(toUtf8(user.dialog().control(IDC_RESULT_GROUP).text), "Плотность");
        // A selection-change notification while nothing is selected leaves everything as it was.
        user.dialog().control(IDC_PROPERTY_LIST).selection = noSelection;
        EXPECT_EQ(user.command(IDC_PROPERTY_LIST, notification::listBoxSelectionChange), EventReply::Handled);
        EXPECT_EQ(toUtf8(user.dialog().control(IDC_RESULT_GROUP).text), "Плотность");
        EXPECT_FALSE(user.dialog().ended);
        user.escape();
    });
    // Neither the double click on entry 3 nor the notification without a selection has replaced
    // the property.
    EXPECT_EQ(dialog.selectedProperty(), 10);
}

} // namespace
} // namespace nerlo
