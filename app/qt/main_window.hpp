// The main window: the menu NerloMenu, the status bar, and the title painted in the middle.
#pragma once

#include "main_menu.hpp"
#include "window_system.hpp"

#include <QMainWindow>

namespace nerlo::qt {

class MainWindow : public QMainWindow {
public:
    // The properties dialog and the About box run modally over this window, on the window system given.
    MainWindow(WindowSystem& windowSystem, DialogHandler& propertiesDialog, DialogHandler& aboutBox);

    // A menu command: 401 closes the window, 403 runs the About box, 412 the properties dialog; the
    // other commands of the menu do nothing.
    void runCommand(int command);

private:
    void buildMenu();

    MainMenu menu_;
};

} // namespace nerlo::qt
