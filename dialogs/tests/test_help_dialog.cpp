/*
 * Runs the help and about dialogs on a fake window system and checks their texts, replies and
 * results. A test first hands over a script of user actions for the next opening of a template,
 * then runs the dialog modally. The script plays while the dialog is open and has to close it;
 * what was shown can still be read afterwards from the fake's record.
 */
#include "help_dialog.hpp"

#include "about_dialog.hpp"
#include "fake_window_system.hpp"
#include "nerlo_version.h"

#include <gtest/gtest.h>

#include <string>

namespace nerlo {
namespace {

using testing::FakeDialog;
using testing::FakeUser;
using testing::FakeWindowSystem;

// Returns once the script has closed the dialog. The record belongs to ws, so callers read it
// while ws is alive.
FakeDialog& openHelp(FakeWindowSystem& ws, HelpDialog& help, testing::UserScript script) {
    ws.onNextOpening(NERLO_TEMPLATE_HELP, std::move(script));
    ws.runModalDialog(NERLO_TEMPLATE_HELP, ws.mainWindow(), help);
    return ws.lastDialog(NERLO_TEMPLATE_HELP);
}

TEST(HelpDialog, ShowsTheCatalogueTextsOfTheProperty) {
    struct Case {
        PropertyId property;
        std::string caption, unit, definition;
    };
    // Unit and definition are blank independently of each other: property 12 has a unit but no
    // definition. A text that is lacking shows as one blank, whereas the literature field stays
    // entirely empty.
    const Case cases[] = {
        {10, "Плотность", "кг/м^3",
         "Плотностью морской воды называется отношение массы воды к ее объему при условии ее однородности по "
         "объему"},
        {13, "Скорость звука", "м/с",
         "Скорость звука - эта скорость распространения звуковых продольных упругих колебаний в морской "
         "воде"},
        {20, "Удельная энтальпия", " ", " "},
        {11, "Поверхностое натяжение", " ", " "},
        {12, "Потенциальная тем-ра", "°С", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        // A new window system for each property keeps the records of one case out of the next.
        FakeWindowSystem ws;
        HelpDialog help(ws, c.property);
        for (int opening = 0; opening < 2; ++opening) { // the same texts each time
            FakeDialog& shown = openHelp(ws, help, [](FakeUser& user) {
                EXPECT_EQ(user.dialog().initialisationReply, EventReply::Handled);
                user.press(IDC_OK);
            });
            EXPECT_EQ(testing::toUtf8(shown.window.text), c.caption);
            EXPECT_EQ(shown.textUtf8(IDC_HELP_UNIT), c.unit);
            EXPECT_EQ(shown.textUtf8(IDC_HELP_DEFINITION), c.definition);
            EXPECT_EQ(shown.textUtf8(IDC_HELP_LITERATURE), "");
            EXPECT_EQ(shown.result, 1);
        }
    }
}

TEST(HelpDialog, ClosesByOkOrEscapeAndLeavesOtherEventsToTheWindowSystem) {
    FakeWindowSystem ws;
    HelpDialog help(ws, 0);
    for (const int closeWith : {IDC_OK, IDC_CANCEL}) {
        FakeDialog& shown = openHelp(ws, help, [&](FakeUser& user) {
            // The reply is what tells the window system to go on with an event itself, so an event
            // the dialog ignores must not come back as Handled.
            EXPECT_EQ(user.otherMessage(), EventReply::NotHandled);
            EXPECT_EQ(user.command(IDC_HELP_DEFINITION, 0), EventReply::NotHandled);
            EXPECT_FALSE(user.dialog().ended);
            EXPECT_EQ(user.command(closeWith, 0), EventReply::Handled);
        });
        EXPECT_EQ(shown.result, 1);
    }
}

TEST(AboutDialog, ClosesByItsButtonOrEscapeAndHandlesNothingElse) {
    FakeWindowSystem ws;
    AboutDialog about(ws);
    for (const int closeWith : {IDC_OK, IDC_CANCEL}) {
        // Capturing closeWith by reference works because the script has run before runModalDialog
        // returns, within the same turn of the loop. The script is handed over again for the
        // second opening.
        ws.onNextOpening(NERLO_TEMPLATE_ABOUT, [&](FakeUser& user) {
            FakeDialog& d = user.dialog();
            EXPECT_EQ(d.initialisationReply, EventReply::Handled);
            EXPECT_EQ(d.textUtf8(IDC_ABOUT_VERSION), "Версия " NERLO_VERSION); // texts come from the template
            EXPECT_EQ(user.otherMessage(), EventReply::NotHandled);
            EXPECT_EQ(user.command(IDM_PROPERTIES, 0), EventReply::NotHandled);
            EXPECT_FALSE(d.ended);
            EXPECT_EQ(user.command(closeWith, 0), EventReply::Handled);
        });
        EXPECT_EQ(ws.runModalDialog(NERLO_TEMPLATE_ABOUT, ws.mainWindow(), about), 1);
    }
}

} // namespace
} // namespace nerlo
