// The shell: the main window with its menu and status bar, its commands, and the real nerlo.exe.
#include "nerlo_version.h"
#include "resource_ids.h"
#include "shell.hpp"
#include "ui_driver.hpp"
#include "win32_window_system.hpp"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nerlo::win32::test {
namespace {

// The menu as the user reads it: one line per item, submenus indented, each command with its number.
void describeMenu(HMENU menu, const std::wstring& indent, std::vector<std::wstring>& lines) {
    // Walks depth first, so a submenu's items follow its own line: "Вода", then "  Физика", then "
    // Свойства = 412". A null menu has a count of -1 and adds no lines.
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        // Room for 63 characters and the terminator; a longer item text would be cut.
        wchar_t text[64]{};
        GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
        // For an item with a submenu the high byte holds the submenu's item count; the flags
        // tested below lie in the low byte, so the count cannot disturb them.
        const UINT state = GetMenuState(menu, position, MF_BYPOSITION);
        const HMENU submenu = GetSubMenu(menu, position);
        std::wstring line = indent + text;
        // An item that opens a submenu has no command number: GetMenuItemID would give -1 for it.
        if (submenu == nullptr) {
            line += L" = " + std::to_wstring(GetMenuItemID(menu, position));
        }
        if ((state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) != 0) {
            // The expected menu has no such mark, so one greyed or checked item makes the
            // comparison fail.
            line += L" (greyed, disabled or checked)";
        }
        lines.push_back(line);
        if (submenu != nullptr) {
            describeMenu(submenu, indent + L"  ", lines);
        }
    }
}

std::wstring statusBarText(HWND mainWindow) {
    // The status bar is found by its class among the direct children of the main window, so no
    // control id is needed.
    const HWND statusBar = FindWindowExW(mainWindow, nullptr, STATUSCLASSNAMEW, nullptr);
    return statusBar == nullptr ? L"(no status bar)" : windowText(statusBar);
}

TEST(ShellTest, MainWindowMenuAndCommands) {
    // Starts at a value other than the expected 0, so the last check proves that runShell returned
    // and set it.
    int exitCode = -1;
    runDriven([&] { exitCode = runShell(GetModuleHandleW(nullptr)); },
              [&] {
                  const HWND mainWindow = waitForWindow(L"Nerlo", L"Nerlo");
                  ASSERT_NE(mainWindow, nullptr) << "no main window of class Nerlo captioned Nerlo";
                  // The style is a mask of several bits; comparing with the whole mask demands all
                  // of them, where a test for non-zero would accept one.
                  EXPECT_EQ(GetWindowLongW(mainWindow, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
                  EXPECT_EQ(GetClassLongW(mainWindow, GCL_STYLE),
                            static_cast<DWORD>(CS_HREDRAW | CS_VREDRAW));
                  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(GetClassLongPtrW(mainWindow, GCLP_HBRBACKGROUND)),
                            GetStockObject(WHITE_BRUSH));
                  EXPECT_NE(GetClassLongPtrW(mainWindow, GCLP_HICON), 0) << "no class icon NerloIcon";
                  EXPECT_EQ(statusBarText(mainWindow), L"Калькулятор. Версия " NERLO_VERSION);

                  std::vector<std::wstring> menu;
                  describeMenu(GetMenu(mainWindow), L"", menu);
                  const std::vector<std::wstring> expectedMenu = {L"Файл",
                                                                  L"  Выход = 401",
                                                                  L"Геофизика = 414",
                                                                  L"Вода",
                                                                  L"  Динамика",
                                                                  L"    Волны = 409",
                                                                  L"    Приливы = 411",
                                                                  L"    Течения = 410",
                                                                  L"  Станция = 416",
                                                                  L"  Физика",
                                                                  L"    Переводы = 413",
                                                                  L"    Свойства = 412",
                                                                  L"    Уплотнение = 415",
                                                                  L"Статистика",
                                                                  L"  Кластерный анализ = 420",
                                                                  L"  Линейная регрессия = 418",
                                                                  L"  Общая статистика = 421",
                                                                  L"  Спектральный анализ = 419",
                                                                  L"Справка",
                                                                  L"  О программе... = 403"};
                  EXPECT_EQ(menu, expectedMenu);

                  // The sections without an action change nothing: no window opens, the main window stays.
                  for (const int command : {409, 410, 411, 413, 414, 415, 416, 418, 419, 420, 421}) {
                      // SendMessageW returns after the command is handled, so the state can be
                      // checked at once.
                      SendMessageW(mainWindow, WM_COMMAND, command, 0);
                      EXPECT_TRUE(IsWindowVisible(mainWindow) && IsWindowEnabled(mainWindow))
                          << "command " << command;
                  }

                  // Posted, not sent: the dialog is modal, and a sent command would hold the
                  // driver here until someone closed it.
                  PostMessageW(mainWindow, WM_COMMAND, IDM_ABOUT, 0);
                  const HWND about = waitForWindow(L"О программе...");
                  ASSERT_NE(about, nullptr) << "О программе... did not open the About box";
                  EXPECT_EQ(GetWindow(about, GW_OWNER), mainWindow);
                  pressEscape(about);
                  EXPECT_TRUE(waitUntilClosed(about)) << "Escape did not close the About box";

                  PostMessageW(mainWindow, WM_COMMAND, IDM_PROPERTIES, 0);
                  const HWND properties = waitForWindow(L"Физические свойства морской воды");
                  ASSERT_NE(properties, nullptr) << "Свойства did not open the properties dialog";
                  EXPECT_FALSE(IsWindowEnabled(mainWindow)) << "the main window takes input under the dialog";
                  clickButtonLater(properties, IDC_PROPERTIES_EXIT);
                  ASSERT_TRUE(waitUntilClosed(properties));
                  // Polled, because the driver does not run in step with the shell's thread.
                  EXPECT_TRUE(waitUntil([&] { return IsWindowEnabled(mainWindow) != FALSE; }));

                  PostMessageW(mainWindow, WM_COMMAND, IDM_EXIT, 0);
                  EXPECT_TRUE(waitUntilClosed(mainWindow)) << "Выход did not close the main window";
              });
    EXPECT_EQ(exitCode, 0);
}

TEST(ShellTest, FailedRegistrationShowsTheInitialisationErrorBox) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // A class name can be registered once per module, so this bare class makes the shell's own
    // registration of "Nerlo" fail. The name must still be free at this point, or the assertion
    // below stops the test.
    WNDCLASSW taken{};
    taken.lpfnWndProc = DefWindowProcW;
    taken.hInstance = instance;
    taken.lpszClassName = L"Nerlo";
    ASSERT_NE(RegisterClassW(&taken), 0) << "the class name is to be taken before the shell starts";

    int exitCode = -1;
    runDriven([&] { exitCode = runShell(instance); },
              [&] {
                  const HWND box = waitForWindow(L"Ошибка");
                  ASSERT_NE(box, nullptr) << "no initialisation error box";
                  EXPECT_EQ(messageBoxText(box), L"Ошибка инициализации Nerlo");
                  // The error box has no owner, as registration failed before a main window could
                  // exist.
                  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
                  clickButtonLater(box, IDOK);
                  EXPECT_TRUE(waitUntilClosed(box));
              });
    // The failed start also ends with 0; the error box is what tells it apart from a normal run.
    EXPECT_EQ(exitCode, 0);
    // Frees the name for a later test that runs the shell in this process.
    UnregisterClassW(L"Nerlo", instance);
}

// Every resource is stored in the Russian language.
TEST(ResourcesTest, AreRussian) {
    // The sublanguage sits above the low ten bits: 1 << 10 plus 0x19 gives 0x0419.
    const WORD russian = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT);
    const struct {
        // The RT_ types are numbers carried in a pointer, not strings to read, so the failure
        // message prints the name alone.
        const wchar_t* type;
        const wchar_t* name;
    } resources[] = {{RT_MENU, L"NerloMenu"},  {RT_DIALOG, L"AboutNerlo"}, {RT_DIALOG, L"PhWater"},
                     {RT_DIALOG, L"PhConfig"}, {RT_DIALOG, L"PhHelp"},     {RT_GROUP_ICON, L"NerloIcon"}};
    for (const auto& resource : resources) {
        EXPECT_NE(FindResourceExW(GetModuleHandleW(nullptr), resource.type, resource.name, russian), nullptr)
            << "resource " << windows1251Text(resource.name);
    }
}

// The real program, started as a user starts it, ends with code 0 through the menu command Exit.
TEST(ProgramTest, StartsWithItsMainWindowAndExitsWithCodeZero) {
    std::wstring path(MAX_PATH, L'\0');
    // Cuts the padding: the call returns the path's length without the terminator.
    path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    // Keeps the folder with its last separator, so nerlo.exe must lie beside the test program.
    // Without a separator, npos + 1 wraps to 0 and the bare file name remains.
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"nerlo.exe";

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets a buffer of its own; the quotes
    // keep a path with spaces together as one argument.
    std::wstring commandLine = L"\"" + path + L"\"";
    ASSERT_TRUE(CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << "cannot start nerlo.exe, error " << GetLastError();

    // The process id ties the search to the program just started, not to another window of the
    // same class and caption.
    const HWND mainWindow = waitForWindow(L"Nerlo", L"Nerlo", process.dwProcessId);
    // Only an expectation, so that the test goes on to end the process and close its handles even
    // without a window.
    EXPECT_NE(mainWindow, nullptr) << "the main window did not appear";
    if (mainWindow != nullptr) {
        EXPECT_EQ(statusBarText(mainWindow), L"Калькулятор. Версия " NERLO_VERSION);
        PostMessageW(mainWindow, WM_COMMAND, IDM_EXIT, 0);
    }
    // Waits up to ten seconds; a timeout or a failed wait both count as not ended.
    const bool ended = WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended) << "nerlo.exe did not end after Exit";
    if (!ended) {
        // Leaves no program running after a failed test. The code 1 also keeps the exit code check
        // from passing.
        TerminateProcess(process.hProcess, 1);
    }
    // Starts at 1 so that a failed query is not taken for a clean exit.
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    // CreateProcessW hands over both a thread and a process handle; closing them does not end the
    // program.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

} // namespace
} // namespace nerlo::win32::test
