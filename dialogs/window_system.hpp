// The window-system operations the dialogs use, and the events they receive.
//
// The dialog logic talks to the window system only through this interface: the Win32 front end
// implements it with the Windows API, the Qt front end with Qt widgets, and the tests with a fake
// that records every call. Texts cross it as NUL-terminated Windows-1251 strings.
#pragma once

#include "field_reader.hpp"
#include "resource_ids.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace nerlo {

// Opaque handle of a window or control (an HWND on Windows, a widget in the Qt front end).
struct WindowObject;
using Window = WindowObject*;

// Buffer size of a control text read back: at most 124 characters and a NUL, as for the input fields.
inline constexpr std::size_t controlTextBufferSize = fieldTextBufferSize;

// Copies a control's text into a caller's buffer of size characters the way the Windows text functions
// do: at most size − 1 characters and a NUL. Returns the number of characters copied.
inline std::size_t copyControlText(std::string_view text, char* buffer, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

// Notification codes of the Windows controls, sent with the commands a user causes.
namespace notification {
inline constexpr int listBoxSelectionChange = 1;  // LBN_SELCHANGE
inline constexpr int buttonClicked = 0;           // BN_CLICKED
inline constexpr int listBoxDoubleClick = 2;      // LBN_DBLCLK
inline constexpr int editSetFocus = 0x100;        // EN_SETFOCUS
inline constexpr int editKillFocus = 0x200;       // EN_KILLFOCUS
inline constexpr int editChange = 0x300;          // EN_CHANGE
inline constexpr int comboBoxSelectionChange = 1; // CBN_SELCHANGE
inline constexpr int comboBoxSetFocus = 3;        // CBN_SETFOCUS
inline constexpr int comboBoxKillFocus = 4;       // CBN_KILLFOCUS
inline constexpr int comboBoxEditChange = 5;      // CBN_EDITCHANGE
inline constexpr int comboBoxDropDown = 7;        // CBN_DROPDOWN
inline constexpr int comboBoxCloseUp = 8;         // CBN_CLOSEUP
} // namespace notification

// Answer of a list- or combo-box query when nothing is selected (LB_ERR, CB_ERR).
inline constexpr int noSelection = -1;

// Flags of the input error box: a stop icon, system-modal (MB_ICONHAND | MB_SYSTEMMODAL).
inline constexpr unsigned errorBoxFlags = 0x1010;

// The icon a message box shows, from its flags (MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION,
// MB_ICONASTERISK).
enum class MessageBoxIcon { None, Stop, Question, Exclamation, Information };
inline MessageBoxIcon messageBoxIcon(unsigned flags) {
    switch (flags & 0xF0) {
    case 0x10:
        return MessageBoxIcon::Stop;
    case 0x20:
        return MessageBoxIcon::Question;
    case 0x30:
        return MessageBoxIcon::Exclamation;
    case 0x40:
        return MessageBoxIcon::Information;
    default:
        return MessageBoxIcon::None;
    }
}

// What a message box with only an OK button returns once dismissed (IDOK).
inline constexpr int messageBoxOk = IDC_OK;

// What runModalDialog returns for a dialog the window system ended itself (IDCANCEL), and where no
// dialog could be made (DialogBoxParam's failure).
inline constexpr std::intptr_t cancelledResult = 2;
inline constexpr std::intptr_t failedResult = -1;

struct DialogEvent {
    enum class Kind { Initialisation, Command, Other };
    Kind kind = Kind::Other;
    Window dialog = nullptr;  // the dialog window the event is for
    int commandId = 0;        // Command: the control or menu id
    int notificationCode = 0; // Command: the control's notification code
};

enum class EventReply { Handled, NotHandled };

// The dialog manager's default processing: a cancel command the handler has left ends the dialog with
// cancelledResult (unless it has ended already).
inline bool endsByDefault(const DialogEvent& event, EventReply reply) {
    return reply == EventReply::NotHandled && event.kind == DialogEvent::Kind::Command &&
           event.commandId == IDC_CANCEL;
}

// The logic of one modal dialog; the window system calls it for every event of the dialog.
class DialogHandler {
public:
    virtual EventReply handleEvent(const DialogEvent& event) = 0;

protected:
    ~DialogHandler() = default;
};

class WindowSystem {
public:
    // GetDlgItem: the control with this id in the dialog (null if there is none).
    virtual Window dialogItem(Window dialog, int controlId) = 0;
    // EnableWindow. A disabled control keeps its text.
    virtual void enableWindow(Window window, bool enable) = 0;
    // SetDlgItemTextA.
    virtual void setDialogItemText(Window dialog, int controlId, const char* text) = 0;
    // GetDlgItemTextA: copies at most size − 1 characters and a NUL; returns the number copied.
    virtual std::size_t dialogItemText(Window dialog, int controlId, char* buffer, std::size_t size) = 0;
    // WM_SETTEXT: a window's caption or a combo box's text field.
    virtual void setWindowText(Window window, const char* text) = 0;

    // LB_ADDSTRING, LB_GETCURSEL (noSelection if none), LB_GETTEXT (buffer of controlTextBufferSize).
    virtual void listBoxAddString(Window listBox, const char* text) = 0;
    virtual int listBoxCurrentSelection(Window listBox) = 0;
    virtual void listBoxText(Window listBox, int index, char* buffer, std::size_t size) = 0;

    // CB_ADDSTRING, CB_GETCURSEL (noSelection if none).
    virtual void comboBoxAddString(Window comboBox, const char* text) = 0;
    virtual int comboBoxCurrentSelection(Window comboBox) = 0;

    // DialogBoxParamA: runs the dialog of the named template modally and returns when it has ended.
    virtual std::intptr_t runModalDialog(const char* templateName, Window owner, DialogHandler& handler) = 0;
    // EndDialog.
    virtual void endDialog(Window dialog, std::intptr_t result) = 0;

    // GetFocus, MessageBoxA. The box returns only after the user has dismissed it.
    virtual Window focusWindow() = 0;
    virtual int messageBox(Window owner, const char* text, const char* caption, unsigned flags) = 0;

protected:
    ~WindowSystem() = default;
};

} // namespace nerlo
