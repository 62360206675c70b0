// The commands of the main window's menu NerloMenu, carried out the same way by both shells.
#pragma once

#include "window_system.hpp"

namespace nerlo {

class MainMenu {
public:
    // What the shell does after a command: nothing more, close its main window (which ends the
    // program), or treat the command as one the menu does not act on.
    enum class Outcome { Done, CloseMainWindow, NoAction };

    // The dialogs live as long as the shell, so that their state survives closing them.
    MainMenu(WindowSystem& ws, DialogHandler& propertiesDialog, DialogHandler& aboutBox)
        : ws_(ws), propertiesDialog_(propertiesDialog), aboutBox_(aboutBox) {}

    // 412 "Свойства" runs the properties dialog and 403 the About box, modally over the main window;
    // 401 "Выход" closes the main window; the commands of the further sections do nothing.
    Outcome runCommand(Window mainWindow, int command);

private:
    WindowSystem& ws_;
    DialogHandler& propertiesDialog_;
    DialogHandler& aboutBox_;
};

} // namespace nerlo
