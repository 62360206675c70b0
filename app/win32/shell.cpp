/*
 * Runs the desktop main window: it registers the class, creates the window and status bar, and
 * pumps messages until the window is destroyed. The window procedure reaches the program's objects
 * through the shell pointer, which has to be set before the window is created. Menu commands go to
 * MainMenu, whose outcome decides whether the window closes, the message is finished or Windows
 * gets it.
 */
#include "shell.hpp"

#include "about_dialog.hpp"
#include "main_menu.hpp"
#include "properties_dialog.hpp"
#include "resource_ids.h"
#include "shell_texts.hpp"
#include "win32_window_system.hpp"

#include <commctrl.h>

namespace nerlo::win32 {

namespace {

// Everything the shell keeps for the life of the program; the dialogs' state survives their closing.
struct Shell {
    // Members are built in declaration order, not in the order written here. windowSystem must
    // stay declared before the dialogs that are given it, and menu after all three.
    explicit Shell(HINSTANCE module)
        : instance(module), windowSystem(module), properties(windowSystem), about(windowSystem),
          menu(windowSystem, properties, about) {}

    HINSTANCE instance;
    // Null outside the status bar's lifetime, which WM_SIZE checks before forwarding.
    HWND statusBar = nullptr;
    RECT clientRect{};
    Win32WindowSystem windowSystem;
    PropertiesDialog properties;
    AboutDialog about;
    MainMenu menu;
};

Shell* shell = nullptr;

void showInitialisationError() {
    MessageBoxW(nullptr, texts::initialisationErrorText, texts::initialisationErrorCaption, MB_OK);
}

LRESULT onCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    switch (shell->menu.runCommand(toWindow(window), LOWORD(wParam))) {
    case MainMenu::Outcome::CloseMainWindow:
        // The default handling of WM_CLOSE destroys the window, and WM_DESTROY then posts the quit
        // message that ends the loop.
        SendMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    case MainMenu::Outcome::Done:
        return 0;
    case MainMenu::Outcome::NoAction:
        break;
    }
    return DefWindowProcW(window, WM_COMMAND, wParam, lParam);
}

LRESULT CALLBACK mainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        // The status bar places itself along the bottom edge when it sees the parent's new size.
        if (shell->statusBar != nullptr) {
            SendMessageW(shell->statusBar, WM_SIZE, wParam, lParam);
        }
        GetClientRect(window, &shell->clientRect);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also validates the update region; without it Windows would keep sending
        // WM_PAINT.
        const HDC context = BeginPaint(window, &paint);
        GetClientRect(window, &shell->clientRect);
        DrawTextW(context, texts::mainWindowTitle, -1, &shell->clientRect,
                  DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_COMMAND:
        return onCommand(window, wParam, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int runShell(HINSTANCE instance) {
    // Built on the first call and kept, so a later call in the same process finds the dialogs'
    // state as it was left.
    static Shell state(instance);
    shell = &state;

    WNDCLASSW windowClass{};
    // Redraws the whole client area when its size changes, which keeps the title centred.
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"" NERLO_ICON_NAME);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = texts::windowClassName;
    if (RegisterClassW(&windowClass) == 0) {
        showInitialisationError();
        return 0;
    }

    const HMENU menu = LoadMenuW(instance, L"" NERLO_MENU_NAME);
    const HWND mainWindow =
        CreateWindowExW(0, texts::windowClassName, texts::mainWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, menu, instance, nullptr);
    if (mainWindow == nullptr) {
        showInitialisationError();
        UnregisterClassW(texts::windowClassName, instance);
        return 0;
    }

    InitCommonControls();
    state.statusBar = CreateStatusWindowW(WS_CHILD | WS_VISIBLE, texts::statusBarText, mainWindow, 0);

    // The show command given to the program is ignored: the window always opens in its normal state.
    ShowWindow(mainWindow, SW_SHOWNORMAL);
    UpdateWindow(mainWindow);

    MSG message;
    // GetMessageW returns 0 for WM_QUIT and −1 on an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    // The class goes with the window, so the shell can start again within one process (the tests do).
    state.statusBar = nullptr;
    UnregisterClassW(texts::windowClassName, instance);
    return 0;
}

} // namespace nerlo::win32
