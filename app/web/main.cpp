// Nerlo in a web page: the main window with its menu until the user chooses Exit. The dialogs are the
// same logic as on the desktop, run over the page's DOM.
#include "about_dialog.hpp"
#include "main_menu.hpp"
#include "page_templates.hpp"
#include "properties_dialog.hpp"
#include "seawater.hpp"
#include "web_window_system.hpp"

#include <emscripten.h>

// clang-format off
EM_JS(void, pageCloseMainWindow, (int window), { NerloWindowSystem.closeMainWindow(window); });
// clang-format on

namespace {

// The objects of the running program, created once at start, as on the desktop.
nerlo::web::WebWindowSystem windowSystem;
nerlo::PropertiesDialog propertiesDialog{windowSystem, nerlo::methodSettings};
nerlo::AboutDialog aboutBox{windowSystem};
nerlo::MainMenu mainMenu{windowSystem, propertiesDialog, aboutBox};

} // namespace

int main() {
    using namespace nerlo;
    const int mainWindow = web::createMainWindow();
    for (;;) {
        const web::PageEvent event = web::nextEvent(mainWindow);
        if (event.kind == DialogEvent::Kind::Command &&
            mainMenu.runCommand(web::toWindow(mainWindow), event.commandId) ==
                MainMenu::Outcome::CloseMainWindow) {
            pageCloseMainWindow(mainWindow);
            return 0;
        }
    }
}
