// Runs the shell and opens each of its windows in turn for a screenshot: the main window, the About box,
// the properties dialog with a result, the input error box, the settings dialog and the help dialog.
//
// For each picture it prints "SHOT name left top right bottom" (the window's screen rectangle) and waits
// for a line on its input, so that the caller can take the screenshot (scripts/screenshots-windows.sh).
#include "resource_ids.h"
#include "shell.hpp"
#include "ui_driver.hpp"

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

using namespace nerlo::win32;
using namespace nerlo::win32::test;

namespace {

// Widens the frame to the open menus (window class "#32768") of the process.
BOOL CALLBACK addOpenMenu(HWND window, LPARAM frameAddress) {
    wchar_t windowClass[16]{};
    GetClassNameW(window, windowClass, 16);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        std::wstring_view(windowClass) == L"#32768") {
        RECT menu{};
        GetWindowRect(window, &menu);
        auto& frame = *reinterpret_cast<RECT*>(frameAddress);
        UnionRect(&frame, &frame, &menu);
    }
    return TRUE;
}

bool screenshot(const char* name, HWND window) {
    if (window == nullptr) {
        std::fprintf(stderr, "the window for %s did not appear\n", name);
        return false;
    }
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    waitForIdle(window);
    Sleep(500); // the display shows what was painted
    RECT frame{};
    GetWindowRect(window, &frame);
    EnumWindows(addOpenMenu, reinterpret_cast<LPARAM>(&frame));
    std::printf("SHOT %s %ld %ld %ld %ld\n", name, frame.left, frame.top, frame.right, frame.bottom);
    std::fflush(stdout);
    std::string taken;
    return static_cast<bool>(std::getline(std::cin, taken));
}

bool tour() {
    const HWND mainWindow = waitForWindow(L"Nerlo", L"Nerlo");
    if (mainWindow == nullptr) {
        return screenshot("main", nullptr);
    }
    SetWindowPos(mainWindow, nullptr, 40, 40, 560, 360, SWP_NOZORDER);
    if (!screenshot("main", mainWindow)) {
        return false;
    }

    // The menu Вода, Физика, Свойства, opened from the keyboard: F10, two to the right, down to Физика.
    PostMessageW(mainWindow, WM_SYSCOMMAND, SC_KEYMENU, 0);
    for (const WPARAM key : {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN}) {
        Sleep(100);
        PostMessageW(mainWindow, WM_KEYDOWN, key, 1);
    }
    Sleep(300);
    if (!screenshot("menu", mainWindow)) {
        return false;
    }
    for (int level = 0; level < 3; ++level) {
        PostMessageW(mainWindow, WM_KEYDOWN, VK_ESCAPE, 1);
        Sleep(100);
    }

    PostMessageW(mainWindow, WM_COMMAND, IDM_ABOUT, 0);
    const HWND about = waitForWindow(L"О программе...");
    if (!screenshot("about", about)) {
        return false;
    }
    pressEscape(about);
    waitUntilClosed(about);

    PostMessageW(mainWindow, WM_COMMAND, IDM_PROPERTIES, 0);
    const HWND properties = waitForWindow(L"Физические свойства морской воды");
    if (properties == nullptr) {
        return screenshot("properties", nullptr);
    }
    clickListItem(properties, IDC_PROPERTY_LIST, L"Скорость звука");
    typeText(properties, IDC_PRESSURE, L"1000");
    typeText(properties, IDC_TEMPERATURE, L"10");
    typeText(properties, IDC_SALINITY, L"35");
    clickButton(properties, IDC_EXECUTE);
    if (!screenshot("properties", properties)) {
        return false;
    }

    typeText(properties, IDC_PRESSURE, L"12000");
    clickButtonLater(properties, IDC_EXECUTE);
    const HWND error = waitForWindow(L"Давление");
    if (!screenshot("input-error", error)) {
        return false;
    }
    clickButtonLater(error, IDOK);
    waitUntilClosed(error);
    typeText(properties, IDC_PRESSURE, L"1000");

    clickButtonLater(properties, IDC_SETTINGS);
    const HWND settings = waitForWindow(L"Настройка");
    if (!screenshot("settings", settings)) {
        return false;
    }
    pressEscape(settings);
    waitUntilClosed(settings);

    clickButtonLater(properties, IDC_HELP_BUTTON);
    const HWND help = waitForWindow(L"Скорость звука");
    if (!screenshot("help", help)) {
        return false;
    }
    clickButtonLater(help, IDC_OK);
    waitUntilClosed(help);

    clickButtonLater(properties, IDC_PROPERTIES_EXIT);
    waitUntilClosed(properties);
    PostMessageW(mainWindow, WM_COMMAND, IDM_EXIT, 0);
    return waitUntilClosed(mainWindow);
}

} // namespace

int main() {
    bool complete = false;
    runDriven([] { runShell(GetModuleHandleW(nullptr)); }, [&] { complete = tour(); });
    return complete ? 0 : 1;
}
