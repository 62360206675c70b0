/*
 * Runs test scripts against live windows: `runDriven` keeps the GUI on the calling thread and runs
 * the script on a second one, where the other functions are meant to be called. A script typically
 * gets a dialog from `waitForWindow`, reads or operates its controls by id, and waits with polling
 * built on `waitUntil`. Sent messages return once the window's thread has handled them, while
 * posted ones return at once. The two threads share only the `guiEnded` flag, which ends the
 * clean-up loop that follows the script.
 */
#include "ui_driver.hpp"

#include <atomic>
#include <thread>

namespace nerlo::win32::test {

namespace {

// The buffer holds 31 characters and the NUL, so a longer class name comes back cut. If the call
// fails, the result is empty.
std::wstring className(HWND window) {
    wchar_t name[32]{};
    GetClassNameW(window, name, 32);
    return name;
}

// Cancels an enabled top-level window: the innermost modal window of its thread.
BOOL CALLBACK cancelWindow(HWND window, LPARAM) {
    // The owner of a modal window is disabled while that window is open, so it is passed over
    // until the inner one has closed.
    if (IsWindowVisible(window) && IsWindowEnabled(window)) {
        if (className(window) == L"#32770") {
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        } else {
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
    }
    return TRUE;
}

// Stores the text of the message box's message control, the static that is neither empty nor an icon.
BOOL CALLBACK findMessageText(HWND child, LPARAM message) {
    // The style's type bits are masked out first, because other style bits may be set beside them.
    const bool isIcon = (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
    if (_wcsicmp(className(child).c_str(), L"Static") == 0 && !isIcon && GetWindowTextLengthW(child) > 0) {
        *reinterpret_cast<std::wstring*>(message) = windowText(child);
        return FALSE;
    }
    return TRUE;
}

// Shared by `waitForWindow` and its callback through the LPARAM. The views do not own their text,
// so it must outlive the search.
struct WindowSearch {
    std::wstring_view caption, windowClass;
    DWORD processId;
    HWND found = nullptr;
};

BOOL CALLBACK findWindow(HWND window, LPARAM searchAddress) {
    auto& search = *reinterpret_cast<WindowSearch*>(searchAddress);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // The caption is compared last, so it is read only from visible windows of the right process
    // and class.
    if (owner == search.processId && IsWindowVisible(window) && className(window) == search.windowClass &&
        windowText(window) == search.caption) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

int findString(HWND control, UINT findMessage, std::wstring_view text) {
    // The message needs a NUL-terminated string, which a view does not guarantee.
    const std::wstring item(text);
    // Starting at -1 searches the whole list from its first item. No match gives -1, which callers
    // test as a negative index.
    return static_cast<int>(
        SendMessageW(control, findMessage, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item.c_str())));
}

// List boxes and combo boxes answer the same three questions under different message numbers, so
// the caller passes those in. A count of -1, the error value, skips the loop and gives an empty
// vector.
std::vector<std::wstring> items(HWND control, UINT countMessage, UINT lengthMessage, UINT textMessage) {
    std::vector<std::wstring> result;
    const auto count = static_cast<int>(SendMessageW(control, countMessage, 0, 0));
    for (int i = 0; i < count; ++i) {
        // One extra place takes the NUL: for "abc" the buffer has 4 characters and is then cut to
        // the 3 copied.
        std::wstring text(static_cast<std::size_t>(SendMessageW(control, lengthMessage, i, 0)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(
            SendMessageW(control, textMessage, i, reinterpret_cast<LPARAM>(text.data()))));
        result.push_back(std::move(text));
    }
    return result;
}

} // namespace

void runDriven(const std::function<void()>& gui, const std::function<void()>& script) {
    const DWORD guiThread = GetCurrentThreadId();
    std::atomic<bool> guiEnded{false};
    std::thread driver([&] {
        script();
        // One pass is not enough with nested dialogs: closing the inner one enables its owner,
        // which a later pass then cancels.
        while (!guiEnded) {
            EnumThreadWindows(guiThread, cancelWindow, 0);
            std::this_thread::sleep_for(50ms);
        }
    });
    gui();
    // Must come before the join, since the driver leaves its loop only on this flag.
    guiEnded = true;
    driver.join();
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so it is evaluated at least once even with a
    // zero timeout.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

HWND waitForWindow(std::wstring_view caption, const wchar_t* windowClass, DWORD processId) {
    WindowSearch search{caption, windowClass, processId};
    waitUntil([&] {
        EnumWindows(findWindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    });
    return search.found;
}

bool waitUntilClosed(HWND window) {
    return waitUntil([&] { return !IsWindow(window); });
}

void waitForIdle(HWND window) {
    SendMessageW(window, WM_NULL, 0, 0);
}

std::wstring windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    // The count actually copied sets the final length, as the length asked for beforehand may be
    // larger than the text.
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring itemText(HWND dialog, int controlId) {
    return windowText(GetDlgItem(dialog, controlId));
}

bool isItemEnabled(HWND dialog, int controlId) {
    return IsWindowEnabled(GetDlgItem(dialog, controlId));
}

std::vector<std::wstring> listBoxItems(HWND dialog, int controlId) {
    return items(GetDlgItem(dialog, controlId), LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

std::vector<std::wstring> comboBoxItems(HWND dialog, int controlId) {
    return items(GetDlgItem(dialog, controlId), CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

std::wstring messageBoxText(HWND box) {
    std::wstring message;
    EnumChildWindows(box, findMessageText, reinterpret_cast<LPARAM>(&message));
    return message;
}

void clickButton(HWND dialog, int controlId) {
    SendMessageW(GetDlgItem(dialog, controlId), BM_CLICK, 0, 0);
}

void clickButtonLater(HWND dialog, int controlId) {
    PostMessageW(GetDlgItem(dialog, controlId), BM_CLICK, 0, 0);
}

void typeText(HWND dialog, int controlId, std::wstring_view text) {
    const HWND field = GetDlgItem(dialog, controlId);
    // Asks the dialog to move the focus itself, as SetFocus does not work on a window of another
    // thread's message queue. TRUE says that wParam is a control's handle.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
    // The range 0 to -1 selects everything, so the first character replaces the old text. With an
    // empty `text` no character follows and the old text stays.
    SendMessageW(field, EM_SETSEL, 0, -1);
    for (const wchar_t character : text) {
        SendMessageW(field, WM_CHAR, character, 1);
    }
}

bool clickListItem(HWND dialog, int controlId, std::wstring_view text) {
    const HWND list = GetDlgItem(dialog, controlId);
    const int index = findString(list, LB_FINDSTRINGEXACT, text);
    if (index < 0) {
        return false;
    }
    RECT item{};
    RECT visible{};
    GetClientRect(list, &visible);
    SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    if (item.top < visible.top || item.bottom > visible.bottom) { // scrolled out of sight: scroll it in
        SendMessageW(list, LB_SETTOPINDEX, index, 0);
        // Scrolling has moved the item, so its rectangle is read again before the click point is
        // taken from it.
        SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    }
    // The middle of the item in client coordinates: left 0, right 160, top 32, bottom 48 give (80,
    // 40).
    const LPARAM point = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(list, WM_LBUTTONUP, 0, point);
    // The list box holds the mouse capture from the button press until it has handled the release.
    const DWORD listThread = GetWindowThreadProcessId(list, nullptr);
    return waitUntil([&] {
        GUITHREADINFO info{};
        // GetGUIThreadInfo fails unless the structure's size is filled in.
        info.cbSize = sizeof(info);
        return SendMessageW(list, LB_GETCURSEL, 0, 0) == index && GetGUIThreadInfo(listThread, &info) &&
               info.hwndCapture == nullptr;
    });
}

bool chooseComboBoxItem(HWND dialog, int controlId, std::wstring_view text) {
    const HWND comboBox = GetDlgItem(dialog, controlId);
    const int index = findString(comboBox, CB_FINDSTRINGEXACT, text);
    if (index < 0) {
        return false;
    }
    SendMessageW(comboBox, CB_SETCURSEL, index, 0);
    // CB_SETCURSEL does not notify the parent, so the dialog would miss the choice without this
    // message. The control id goes in the low word and the notification code in the high word.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(controlId, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(comboBox));
    return true;
}

void pressEscape(HWND window) {
    // Posted so that it passes through the message loop, where the dialog manager turns Escape
    // into a cancel command; a sent message would bypass that.
    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1);
    // Besides the repeat count of 1, a key release sets bit 30 (the key was down) and bit 31 (it
    // is going up), giving 0xC0000001.
    PostMessageW(window, WM_KEYUP, VK_ESCAPE, 1 | (1u << 30) | (1u << 31));
}

} // namespace nerlo::win32::test
