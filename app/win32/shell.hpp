// The application shell: the main window "Nerlo" with its menu and status bar, and the message loop.
#pragma once

#include <windows.h>

namespace nerlo::win32 {

// Registers the window class, creates the main window, runs the message loop until the window is
// destroyed and returns the exit code, always 0. instance holds the resources (menu, icon, templates).
int runShell(HINSTANCE instance);

} // namespace nerlo::win32
