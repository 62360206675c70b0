/*
 * Drives the method settings dialog through the fake window system and checks which method numbers
 * end up in MethodSettings and which texts the boxes show. A user script is queued for the dialog
 * template; opening the dialog initialises it, plays the script and returns once it has ended, so
 * the checks after it read the finished dialog's record. The fixture tests use the four real combo
 * boxes. The later tests put in a made-up table whose list order differs from its method order,
 * and open the settings from inside the properties dialog to see a choice reach a computed result.
 */
#include "settings_dialog.hpp"

#include "fake_window_system.hpp"
#include "properties_dialog.hpp"
#include "property_dispatch.hpp"
#include "result_format.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace nerlo {
namespace {

using ::testing::ElementsAre;
using testing::FakeDialog;
using testing::FakeUser;
using testing::FakeWindowSystem;
using testing::toUtf8;

// shownTexts reads the boxes in this order, so a list of expected texts has to follow it.
constexpr int comboBoxes[] = {IDC_EOS_METHOD, IDC_LAPSE_RATE_METHOD, IDC_SOUND_SPEED_METHOD,
                              IDC_MAX_DENSITY_METHOD};

// One dialog object and one MethodSettings serve every opening within a test, so a choice made in
// one opening is visible in the next.
class SettingsDialogTest : public ::testing::Test {
protected:
    // The script has to be queued before runModalDialog, which plays it before returning. The
    // returned dialog has therefore already ended; the reference stays valid because ws owns the
    // dialogs it has opened until it is destroyed itself.
    FakeDialog& open(testing::UserScript script) {
        ws.onNextOpening(NERLO_TEMPLATE_SETTINGS, std::move(script));
        ws.runModalDialog(NERLO_TEMPLATE_SETTINGS, ws.mainWindow(), settings);
        return ws.lastDialog(NERLO_TEMPLATE_SETTINGS);
    }

    std::vector<std::string> shownTexts(FakeDialog& dialog) {
        std::vector<std::string> texts;
        for (const int id : comboBoxes) {
            texts.push_back(dialog.textUtf8(id));
        }
        return texts;
    }

    // ws and methods come before settings because settings is constructed with references to both.
    FakeWindowSystem ws;
    MethodSettings methods;
    SettingsDialog settings{ws, methods};
};

TEST_F(SettingsDialogTest, AtProgramStartEveryBoxShowsEos80AndListsItsOptionsWithoutSelection) {
    FakeDialog& shown = open([](FakeUser& user) {
        EXPECT_EQ(user.dialog().initialisationReply, EventReply::Handled);
        user.press(IDC_OK);
    });
    EXPECT_EQ(shown.result, 1);
    EXPECT_EQ(shownTexts(shown), (std::vector<std::string>(4, "УС-80")));
    auto items = [&](int id) {
        std::vector<std::string> texts;
        for (const std::string& item : shown.control(id).items) {
            texts.push_back(toUtf8(item));
        }
        return texts;
    };
    // ElementsAre checks the order as well as the content: the dialog gets only a list position
    // from the box, so a different order would make it store a different method.
    EXPECT_THAT(items(IDC_EOS_METHOD), ElementsAre("УС-80"));
    EXPECT_THAT(items(IDC_LAPSE_RATE_METHOD), ElementsAre("Брайден", "УС-80"));
    EXPECT_THAT(items(IDC_SOUND_SPEED_METHOD),
                ElementsAre("Вильсон", "УС-80", "Чен-Миллеро", "Чен-Миллеро-Ли"));
    EXPECT_THAT(items(IDC_MAX_DENSITY_METHOD), ElementsAre("Колдуэл", "УС-80"));
    // The current method appears only in the text field. With no list item selected, a command
    // that is not a choice finds nothing to store.
    for (const int id : comboBoxes) {
        EXPECT_EQ(shown.control(id).selection, noSelection);
    }
}

// Every option of every box is stored as its method number the moment it is chosen (the option at
// list position p is method p + 1 in every box the dialog has); no other field changes, and closing by
// OK or Escape undoes nothing.
TEST_F(SettingsDialogTest, AChoiceIsStoredAtOnceAndKeptWhateverCloses) {
    for (const MethodComboBox& choice : methodComboBoxes) {
        for (std::size_t position = 0; position < choice.listed.size(); ++position) {
            for (const int closeWith : {IDC_OK, IDC_CANCEL}) {
                SCOPED_TRACE(::testing::Message() << choice.comboBoxId << " option " << position);
                // Assigned in place, since the dialog keeps a reference to this very object.
                methods = MethodSettings{};
                MethodSettings expected;
                // Computed from the position and not read from choice.listed, so a listing out of
                // method order fails here. Position 2 of the sound-speed box, for example, expects
                // method 3.
                expected.*choice.method = static_cast<std::int32_t>(position + 1);
                open([&](FakeUser& user) {
                    EXPECT_EQ(user.chooseComboItem(choice.comboBoxId, static_cast<int>(position)),
                              EventReply::Handled);
                    // Checked while the dialog is still open, which shows that the selection
                    // stores the number and not the closing command.
                    EXPECT_EQ(methods.*choice.method, expected.*choice.method);
                    if (closeWith == IDC_OK) {
                        user.press(IDC_OK);
                    } else {
                        user.escape();
                    }
                });
                EXPECT_EQ(methods.eosMethod, expected.eosMethod);
                EXPECT_EQ(methods.lapseRateMethod, expected.lapseRateMethod);
                EXPECT_EQ(methods.soundSpeedMethod, expected.soundSpeedMethod);
                EXPECT_EQ(methods.maxDensityMethod, expected.maxDensityMethod);
            }
        }
    }
}

TEST_F(SettingsDialogTest, EscapeKeepsTheChoiceAndTheNextOpeningShowsIt) {
    open([](FakeUser& user) {
        user.chooseComboItem(IDC_SOUND_SPEED_METHOD, 2);
        user.escape();
    });
    // List position 2 is method 3, whose option text is the one the reopened dialog has to show.
    EXPECT_EQ(methods.soundSpeedMethod, 3);
    FakeDialog& reopened = open([](FakeUser& user) { user.escape(); });
    EXPECT_EQ(reopened.textUtf8(IDC_SOUND_SPEED_METHOD), "Чен-Миллеро");
    EXPECT_EQ(reopened.control(IDC_SOUND_SPEED_METHOD).selection, noSelection);
}

// Focus changes and typing send commands from the boxes; without a list selection nothing is stored.
TEST_F(SettingsDialogTest, CommandsWithoutSelectionAndTypedTextChangeNothing) {
    // Method 1 differs from the default 2, so if the text typed below were matched against the
    // options, the field would change to 2 and the test would notice. The sound-speed box is
    // tested the other way round: default 2, with the text of method 1 typed.
    methods.lapseRateMethod = 1;
    open([](FakeUser& user) {
        for (const int id : comboBoxes) {
            user.tabThrough(id);
        }
        EXPECT_EQ(user.type(IDC_LAPSE_RATE_METHOD, "УС-80"), EventReply::Handled);
        EXPECT_EQ(user.type(IDC_SOUND_SPEED_METHOD, "Вильсон"), EventReply::Handled);
        user.press(IDC_OK);
    });
    EXPECT_EQ(methods.eosMethod, 1);
    EXPECT_EQ(methods.lapseRateMethod, 1);
    EXPECT_EQ(methods.soundSpeedMethod, 2);
    EXPECT_EQ(methods.maxDensityMethod, 2);
}

// A field the library has not yet corrected shows the method the library will use for it, and stays
// as it is until the user chooses.
TEST_F(SettingsDialogTest, AnUnknownMethodShowsTheMethodTheLibraryUses) {
    // Method numbers start at 1, and a number minus one is its index into the option texts. 0 and
    // -1 fall below that range, and 3 is just past the two max-density options.
    methods = {7, 0, -1, 3};
    FakeDialog& shown = open([](FakeUser& user) { user.escape(); });
    EXPECT_EQ(shownTexts(shown), (std::vector<std::string>(4, "УС-80")));
    EXPECT_EQ(methods.eosMethod, 7);
    EXPECT_EQ(methods.maxDensityMethod, 3);
}

TEST_F(SettingsDialogTest, RepliesToEventsItDoesNotHandle) {
    open([](FakeUser& user) {
        EXPECT_EQ(user.otherMessage(), EventReply::NotHandled);
        // command sends the id straight to the handler without looking up a control, so ids that
        // are not the dialog's own can be tried too.
        EXPECT_EQ(user.command(IDC_EOS_GROUP, 0), EventReply::NotHandled);
        EXPECT_EQ(user.command(IDC_EXECUTE, 0), EventReply::NotHandled);
        EXPECT_FALSE(user.dialog().ended);
        // A script that leaves its dialog open counts as a failure, so the dialog is closed here.
        user.escape();
    });
}

// A sound-speed choice whose fifth method sorts first and whose sixth stays out of the dialog: the
// list shows the options sorted, and each position stores its own method's number.
constexpr std::array<Method, 6> methodsSortingFirst = {{
    {"wilson", "Вильсон", "Wilson", "Wilson 1960", ""},
    {"eos80", "УС-80", "EOS-80", "UNESCO 1983", ""},
    {"chen-millero", "Чен-Миллеро", "Chen and Millero", "Chen and Millero 1977", ""},
    {"chen-millero-li", "Чен-Миллеро-Ли", "Chen, Millero and Li", "Millero and Li 1994", ""},
    {"first", "Аааа", "A method sorting first", "-", ""},
    {"hidden", "Ббб", "A method the dialog does not offer", "-", "", InDialog::No},
}};
// Holds the texts of all six methods, including the hidden one. These arrays are at namespace
// scope because the combo box entry below only keeps spans of them.
constexpr auto sortingFirstTexts = encodeMethodOptions<methodsSortingFirst.size()>(methodsSortingFirst);
// The first four methods are already in order and are appended as 1, 2, 3, 4. Method 5 then moves
// past all of them to the front, and method 6 is skipped, which leaves 5, 1, 2, 3, 4.
constexpr auto sortingFirstListed = listMethods<dialogMethodCount(methodsSortingFirst)>(methodsSortingFirst);
constexpr std::array<MethodComboBox, 1> comboBoxSortingFirst = {
    {{IDC_SOUND_SPEED_METHOD, &MethodSettings::soundSpeedMethod, sortingFirstTexts, sortingFirstListed}}};

// Position 0 has to store 5 and position 1 has to store 1, so a dialog that stored position + 1
// would fail here although it passes with the real tables.
TEST(SettingsDialogWithAMethodSortingFirst, EachListPositionStoresItsOwnMethod) {
    EXPECT_THAT(sortingFirstListed, ElementsAre(5, 1, 2, 3, 4));
    const std::pair<int, std::string> choices[] = {
        {0, "Аааа"}, {1, "Вильсон"}, {2, "УС-80"}, {3, "Чен-Миллеро"}, {4, "Чен-Миллеро-Ли"}};
    for (const auto& choice : choices) {
        const int position = choice.first;
        const std::string& option = choice.second;
        SCOPED_TRACE(option);
        // Fresh objects for each choice, so a number stored in an earlier round cannot satisfy the
        // check.
        FakeWindowSystem ws;
        MethodSettings methods;
        SettingsDialog settings{ws, methods, comboBoxSortingFirst};
        ws.onNextOpening(NERLO_TEMPLATE_SETTINGS, [&](FakeUser& user) {
            user.chooseComboItem(IDC_SOUND_SPEED_METHOD, position);
            user.press(IDC_OK);
        });
        ws.runModalDialog(NERLO_TEMPLATE_SETTINGS, ws.mainWindow(), settings);
        FakeDialog& shown = ws.lastDialog(NERLO_TEMPLATE_SETTINGS);
        std::vector<std::string> items;
        for (const std::string& item : shown.control(IDC_SOUND_SPEED_METHOD).items) {
            items.push_back(toUtf8(item));
        }
        EXPECT_THAT(items, ElementsAre("Аааа", "Вильсон", "УС-80", "Чен-Миллеро", "Чен-Миллеро-Ли"));
        EXPECT_EQ(toUtf8(shown.control(IDC_SOUND_SPEED_METHOD).text), option);
        // Goes back from the stored number to the option: position 0 stores 5, and index 4 of the
        // table is the text that was picked.
        EXPECT_EQ(methodsSortingFirst[static_cast<std::size_t>(methods.soundSpeedMethod - 1)].option, option);
    }
    // A method outside the list is still named in the text field when the field holds it.
    FakeWindowSystem ws;
    MethodSettings methods;
    // Method 6 has no list position, but its text is at index 5 of the option texts, which are in
    // method order and not in list order.
    methods.soundSpeedMethod = 6;
    SettingsDialog settings{ws, methods, comboBoxSortingFirst};
    ws.onNextOpening(NERLO_TEMPLATE_SETTINGS, [](FakeUser& user) { user.escape(); });
    ws.runModalDialog(NERLO_TEMPLATE_SETTINGS, ws.mainWindow(), settings);
    EXPECT_EQ(ws.lastDialog(NERLO_TEMPLATE_SETTINGS).textUtf8(IDC_SOUND_SPEED_METHOD), "Ббб");
    EXPECT_EQ(methods.soundSpeedMethod, 6);
}

// Bryden's gradient, chosen in the settings, is what the next Execute of properties 0 and 12 uses.
TEST(SettingsDialogInPropertiesDialog, ChosenLapseRateMethodIsUsedByTheNextExecute) {
    for (const PropertyId property : {0, 12}) {
        SCOPED_TRACE(property);
        FakeWindowSystem ws;
        MethodSettings methods;
        PropertiesDialog dialog(ws, methods);
        // Queued before the properties dialog opens, because pressing its settings button runs
        // this script in a nested modal call. That call returns only after the settings dialog has
        // ended, so the Execute that follows already sees the new method.
        ws.onNextOpening(NERLO_TEMPLATE_SETTINGS, [](FakeUser& user) {
            user.chooseComboItem(IDC_LAPSE_RATE_METHOD, 0);
            user.press(IDC_OK);
        });
        ws.onNextOpening(NERLO_TEMPLATE_PROPERTIES, [&](FakeUser& user) {
            // The property number serves as the list index.
            user.selectListItem(IDC_PROPERTY_LIST, property);
            user.type(IDC_PRESSURE, "5000");
            user.type(IDC_TEMPERATURE, "20");
            user.type(IDC_SALINITY, "35");
            user.press(IDC_SETTINGS);
            user.press(IDC_EXECUTE);
            user.escape();
        });
        ws.runModalDialog(NERLO_TEMPLATE_PROPERTIES, ws.mainWindow(), dialog);

        EXPECT_EQ(methods.lapseRateMethod, 1);
        // Differs from the defaults only in the lapse-rate field, 1 instead of 2.
        MethodSettings bryden{1, 1, 2, 2};
        MethodSettings eos80;
        // The order is salinity, temperature, pressure, the reverse of the typing order above.
        const SeaState state{35.0f, 20.0f, 5000.0f};
        const std::string shown = ws.lastDialog(NERLO_TEMPLATE_PROPERTIES).textUtf8(IDC_RESULT);
        EXPECT_EQ(shown, formatResult(computeProperty(property, state, bryden)));
        // Without this check the test would also pass if both methods gave the same formatted text
        // and the choice had no effect.
        EXPECT_NE(shown, formatResult(computeProperty(property, state, eos80)));
    }
}

} // namespace
} // namespace nerlo
