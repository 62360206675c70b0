/*
 * Turns a menu command into a modal dialog run or an Outcome, leaving any closing to the shell.
 */
#include "main_menu.hpp"

#include "resource_ids.h"

namespace nerlo {

MainMenu::Outcome MainMenu::runCommand(Window mainWindow, int command) {
    switch (command) {
    case IDM_EXIT:
        return Outcome::CloseMainWindow;
    case IDM_ABOUT:
        // Modal, so Done is returned only once the dialog has ended; its result is dropped.
        ws_.runModalDialog(NERLO_TEMPLATE_ABOUT, mainWindow, aboutBox_);
        return Outcome::Done;
    case IDM_PROPERTIES:
        ws_.runModalDialog(NERLO_TEMPLATE_PROPERTIES, mainWindow, propertiesDialog_);
        return Outcome::Done;
    default:
        return Outcome::NoAction;
    }
}

} // namespace nerlo
