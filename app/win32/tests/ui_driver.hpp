// Driving the real windows of the program as a user would, from a second thread.
//
// The windows belong to the thread that runs the modal dialogs (or the shell's message loop); the driver
// thread finds them, reads what they show and acts on them with the messages that mouse and keyboard
// would produce. Actions that open a modal window are posted, so the driver never waits inside it.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nerlo::win32::test {

using namespace std::chrono_literals;

// Runs gui on this thread (it opens windows and returns when they are closed) while script drives them
// from another thread. Whatever the script leaves open, after a failed check, is then cancelled, so gui
// always returns.
void runDriven(const std::function<void()>& gui, const std::function<void()>& script);

// Polls condition until it holds or the timeout passes; returns whether it held.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

// The visible top-level window of the process with this caption and window class ("#32770": dialogs
// and message boxes), once it has appeared; null after the timeout.
HWND waitForWindow(std::wstring_view caption, const wchar_t* windowClass = L"#32770",
                   DWORD processId = GetCurrentProcessId());
bool waitUntilClosed(HWND window);
// Returns when the window's thread next looks for messages, that is when it has finished handling the
// current one unless that opens a nested message loop.
void waitForIdle(HWND window);

// What the user sees.
std::wstring windowText(HWND window);
std::wstring itemText(HWND dialog, int controlId);
bool isItemEnabled(HWND dialog, int controlId);
std::vector<std::wstring> listBoxItems(HWND dialog, int controlId);
std::vector<std::wstring> comboBoxItems(HWND dialog, int controlId);
// The message of a message box (its text control, not the icon or the buttons).
std::wstring messageBoxText(HWND box);

// What the user does.
// Clicks a button and returns when the click has been handled: only for buttons that open no window.
void clickButton(HWND dialog, int controlId);
// Clicks a button without waiting: for buttons that open a modal window or close their dialog.
void clickButtonLater(HWND dialog, int controlId);
// Gives the field the focus, selects its text and types the new one over it.
void typeText(HWND dialog, int controlId, std::wstring_view text);
// Clicks the item with this text in a list box and waits until the list has taken the click; returns
// false if the list has no such item or did not select it.
bool clickListItem(HWND dialog, int controlId, std::wstring_view text);
// Chooses the item with this text in a combo box's list, as a choice from the dropped-down list does;
// returns false if the list has no such item.
bool chooseComboBoxItem(HWND dialog, int controlId, std::wstring_view text);
// Presses Escape in a dialog or message box.
void pressEscape(HWND window);

} // namespace nerlo::win32::test
