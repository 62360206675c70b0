// nerlo.exe: the calculator of sea-water properties for Windows.
#include "shell.hpp"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return nerlo::win32::runShell(instance);
}
