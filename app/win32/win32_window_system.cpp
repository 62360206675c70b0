#include "win32_window_system.hpp"

#include "resource_ids.h"
#include "windows1251.hpp"

#include <cstring>
#include <iterator>
#include <vector>

namespace nerlo::win32 {

// The dialog logic is built without <windows.h> and uses the seam's own copies of its constants: they
// must be the values this seam passes to and receives from the Windows API.
static_assert(notification::buttonClicked == BN_CLICKED);
static_assert(notification::listBoxSelectionChange == LBN_SELCHANGE);
static_assert(notification::listBoxDoubleClick == LBN_DBLCLK);
static_assert(notification::editSetFocus == EN_SETFOCUS);
static_assert(notification::editKillFocus == EN_KILLFOCUS);
static_assert(notification::editChange == EN_CHANGE);
static_assert(notification::comboBoxSelectionChange == CBN_SELCHANGE);
static_assert(notification::comboBoxSetFocus == CBN_SETFOCUS);
static_assert(notification::comboBoxKillFocus == CBN_KILLFOCUS);
static_assert(notification::comboBoxEditChange == CBN_EDITCHANGE);
static_assert(notification::comboBoxDropDown == CBN_DROPDOWN);
static_assert(notification::comboBoxCloseUp == CBN_CLOSEUP);
static_assert(noSelection == LB_ERR && noSelection == CB_ERR);
static_assert(errorBoxFlags == static_cast<UINT>(MB_ICONHAND | MB_SYSTEMMODAL));
// The dialog manager sends IDOK for Enter and IDCANCEL for Escape and the close box.
static_assert(IDC_OK == IDOK && IDC_CANCEL == IDCANCEL);

std::wstring wideText(const char* windows1251Text) {
    const std::u16string utf16 = windows1251ToUtf16(windows1251Text);
    return {utf16.begin(), utf16.end()};
}

std::string windows1251Text(std::wstring_view text) {
    return utf16ToWindows1251(std::u16string(text.begin(), text.end()));
}

namespace {

// The template font of the given dialog in the Cyrillic character set. The templates ask for it, but
// Wine's dialog manager creates the font in the default character set, which follows the ANSI code page:
// on a Western system "MS Sans Serif" is then the raster font without Cyrillic letters, and the Russian
// texts show as blocks. One font per face and size, kept for the life of the program.
HFONT cyrillicTemplateFont(HWND dialog) {
    struct CreatedFont {
        LOGFONTW description;
        HFONT font;
    };
    static std::vector<CreatedFont> created;

    LOGFONTW description{};
    const auto templateFont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    if (templateFont == nullptr || GetObjectW(templateFont, sizeof description, &description) == 0) {
        return nullptr;
    }
    description.lfCharSet = RUSSIAN_CHARSET;
    for (const CreatedFont& known : created) {
        if (std::memcmp(&known.description, &description, sizeof description) == 0) {
            return known.font;
        }
    }
    const HFONT font = CreateFontIndirectW(&description);
    if (font != nullptr) {
        created.push_back({description, font});
    }
    return font;
}

BOOL CALLBACK setControlFont(HWND control, LPARAM font) {
    SendMessageW(control, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    return TRUE;
}

// Gives every control of the dialog its template font in the Cyrillic character set. The dialog keeps
// its own font (it deletes that one when it closes), and its layout stays that of the template font.
void useCyrillicFont(HWND dialog) {
    if (const HFONT font = cyrillicTemplateFont(dialog)) {
        EnumChildWindows(dialog, setControlFont, reinterpret_cast<LPARAM>(font));
    }
}

// Forwards the events of a modal dialog to its handler, which arrives with WM_INITDIALOG and is kept in
// the dialog's user data. Messages before WM_INITDIALOG (WM_SETFONT) get the default processing.
INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        useCyrillicFont(dialog);
    }
    auto* handler = reinterpret_cast<DialogHandler*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (handler == nullptr) {
        return FALSE;
    }
    DialogEvent event{.dialog = toWindow(dialog)};
    if (message == WM_INITDIALOG) {
        event.kind = DialogEvent::Kind::Initialisation;
    } else if (message == WM_COMMAND) {
        event.kind = DialogEvent::Kind::Command;
        event.commandId = LOWORD(wParam);
        event.notificationCode = HIWORD(wParam);
    }
    return handler->handleEvent(event) == EventReply::Handled ? TRUE : FALSE;
}

// A group box draws its new text over the old one without erasing it, so a shorter caption leaves the
// end of the longer one on the frame. Its rectangle in the parent is erased and drawn again.
void repaintIfGroupBox(HWND window) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, static_cast<int>(std::size(className)));
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const HWND parent = GetParent(window);
    if (parent == nullptr || lstrcmpiW(className, L"Button") != 0 || (style & BS_TYPEMASK) != BS_GROUPBOX) {
        return;
    }
    RECT area{};
    GetWindowRect(window, &area);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
    RedrawWindow(parent, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT sendText(Window window, UINT message, const char* text) {
    const std::wstring wide = wideText(text);
    return SendMessageW(toHandle(window), message, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

} // namespace

Window Win32WindowSystem::dialogItem(Window dialog, int controlId) {
    return toWindow(GetDlgItem(toHandle(dialog), controlId));
}

void Win32WindowSystem::enableWindow(Window window, bool enable) {
    EnableWindow(toHandle(window), enable);
}

void Win32WindowSystem::setDialogItemText(Window dialog, int controlId, const char* text) {
    SetDlgItemTextW(toHandle(dialog), controlId, wideText(text).c_str());
    repaintIfGroupBox(GetDlgItem(toHandle(dialog), controlId));
}

std::size_t Win32WindowSystem::dialogItemText(Window dialog, int controlId, char* buffer, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Each UTF-16 unit becomes at most one Windows-1251 character, so size - 1 units always suffice.
    std::wstring wide(size, L'\0');
    const UINT length = GetDlgItemTextW(toHandle(dialog), controlId, wide.data(), static_cast<int>(size));
    wide.resize(length);
    return copyControlText(windows1251Text(wide), buffer, size);
}

void Win32WindowSystem::setWindowText(Window window, const char* text) {
    sendText(window, WM_SETTEXT, text);
    repaintIfGroupBox(toHandle(window));
}

void Win32WindowSystem::listBoxAddString(Window listBox, const char* text) {
    sendText(listBox, LB_ADDSTRING, text);
}

int Win32WindowSystem::listBoxCurrentSelection(Window listBox) {
    return static_cast<int>(SendMessageW(toHandle(listBox), LB_GETCURSEL, 0, 0));
}

void Win32WindowSystem::listBoxText(Window listBox, int index, char* buffer, std::size_t size) {
    const HWND handle = toHandle(listBox);
    const LRESULT length = SendMessageW(handle, LB_GETTEXTLEN, index, 0);
    std::wstring wide;
    if (length != LB_ERR) {
        wide.resize(static_cast<std::size_t>(length) + 1);
        const LRESULT copied = SendMessageW(handle, LB_GETTEXT, index, reinterpret_cast<LPARAM>(wide.data()));
        wide.resize(copied == LB_ERR ? 0 : static_cast<std::size_t>(copied));
    }
    copyControlText(windows1251Text(wide), buffer, size);
}

void Win32WindowSystem::comboBoxAddString(Window comboBox, const char* text) {
    sendText(comboBox, CB_ADDSTRING, text);
}

int Win32WindowSystem::comboBoxCurrentSelection(Window comboBox) {
    return static_cast<int>(SendMessageW(toHandle(comboBox), CB_GETCURSEL, 0, 0));
}

std::intptr_t Win32WindowSystem::runModalDialog(const char* templateName, Window owner,
                                                DialogHandler& handler) {
    return DialogBoxParamW(instance_, wideText(templateName).c_str(), toHandle(owner), dialogProcedure,
                           reinterpret_cast<LPARAM>(&handler));
}

void Win32WindowSystem::endDialog(Window dialog, std::intptr_t result) {
    EndDialog(toHandle(dialog), result);
}

Window Win32WindowSystem::focusWindow() {
    return toWindow(GetFocus());
}

int Win32WindowSystem::messageBox(Window owner, const char* text, const char* caption, unsigned flags) {
    return MessageBoxW(toHandle(owner), wideText(text).c_str(), wideText(caption).c_str(), flags);
}

} // namespace nerlo::win32
