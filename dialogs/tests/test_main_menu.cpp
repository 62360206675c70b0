// The main menu's commands, as both shells carry them out.
#include "main_menu.hpp"

#include "about_dialog.hpp"
#include "fake_window_system.hpp"
#include "properties_dialog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nerlo {
namespace {

using testing::FakeUser;
using testing::FakeWindowSystem;

// Members are initialised in the order of their declaration, so the window system and the settings
// must stand before the dialogs that are built on them, and the menu last.
struct MenuFixture {
    FakeWindowSystem ws;
    MethodSettings methods;
    PropertiesDialog properties{ws, methods};
    AboutDialog about{ws};
    MainMenu menu{ws, properties, about};
};

TEST(MainMenu, PropertiesAndAboutRunModallyOverTheMainWindow) {
    struct Case {
        int command;
        const char* templateName;
        int closeButton;
    };
    const Case cases[] = {{IDM_PROPERTIES, NERLO_TEMPLATE_PROPERTIES, IDC_PROPERTIES_EXIT},
                          {IDM_ABOUT, NERLO_TEMPLATE_ABOUT, IDC_OK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateName);
        // A new fixture for each command, so the list of opened templates starts empty.
        MenuFixture program;
        // The second opening shows that the menu can run the same dialog object again.
        for (int opening = 0; opening < 2; ++opening) {
            program.ws.onNextOpening(c.templateName, [&c](FakeUser& user) { user.press(c.closeButton); });
            EXPECT_EQ(program.menu.runCommand(program.ws.mainWindow(), c.command), MainMenu::Outcome::Done);
        }
        EXPECT_EQ(program.ws.openedTemplates(), (std::vector<std::string>{c.templateName, c.templateName}));
        EXPECT_EQ(program.ws.lastDialog(c.templateName).owner, program.ws.mainWindow());
    }
}

TEST(MainMenu, ExitClosesTheMainWindowAndTheOtherCommandsDoNothing) {
    MenuFixture program;
    // Exit is merely reported: the caller of runCommand has to close the window, and the empty log
    // at the end covers this command too.
    EXPECT_EQ(program.menu.runCommand(program.ws.mainWindow(), IDM_EXIT), MainMenu::Outcome::CloseMainWindow);
    // The bare numbers get the same answer as the menu's own idle commands, so an unexpected id
    // does no harm.
    for (const int command : {IDM_WAVES, IDM_CURRENTS, IDM_TIDES, IDM_CONVERSIONS, IDM_GEOPHYSICS,
                              IDM_COMPACTION, IDM_STATION, IDM_LINEAR_REGRESSION, IDM_SPECTRAL_ANALYSIS,
                              IDM_CLUSTER_ANALYSIS, IDM_GENERAL_STATISTICS, 0, 402, 9999}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(program.menu.runCommand(program.ws.mainWindow(), command), MainMenu::Outcome::NoAction);
    }
    EXPECT_TRUE(program.ws.log().empty()) << "no window is touched";
}

} // namespace
} // namespace nerlo
