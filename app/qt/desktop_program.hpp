// The objects of the running program, created once at start: the window system, the dialogs' logic and
// the main window.
#pragma once

#include "about_dialog.hpp"
#include "main_window.hpp"
#include "properties_dialog.hpp"
#include "qt_window_system.hpp"
#include "seawater.hpp"

namespace nerlo::qt {

struct DesktopProgram {
    explicit DesktopProgram(MethodSettings& methods = methodSettings) : properties(windowSystem, methods) {}

    QtWindowSystem windowSystem;
    PropertiesDialog properties;
    AboutDialog about{windowSystem};
    MainWindow mainWindow{windowSystem, properties, about};
};

} // namespace nerlo::qt
