// The window-system seam over the Windows API.
//
// The dialog logic speaks Windows-1251; this class converts every text to UTF-16 and calls the wide
// functions, so Cyrillic shows correctly whatever the ANSI code page of the machine is. Texts read back
// are converted to Windows-1251 again, at most 124 characters and a NUL, as the ANSI functions give them.
#pragma once

#include "window_system.hpp"

#include <windows.h>

#include <string>
#include <string_view>

namespace nerlo::win32 {

inline HWND toHandle(Window window) {
    return reinterpret_cast<HWND>(window);
}
inline Window toWindow(HWND handle) {
    return reinterpret_cast<Window>(handle);
}

// A NUL-terminated Windows-1251 text as UTF-16.
std::wstring wideText(const char* windows1251Text);
// UTF-16 as Windows-1251; a character the code page lacks becomes '?'.
std::string windows1251Text(std::wstring_view text);

class Win32WindowSystem final : public WindowSystem {
public:
    // instance: the module whose resources hold the dialog templates.
    explicit Win32WindowSystem(HINSTANCE instance) : instance_(instance) {}

    Window dialogItem(Window dialog, int controlId) override;
    void enableWindow(Window window, bool enable) override;
    void setDialogItemText(Window dialog, int controlId, const char* text) override;
    std::size_t dialogItemText(Window dialog, int controlId, char* buffer, std::size_t size) override;
    void setWindowText(Window window, const char* text) override;

    void listBoxAddString(Window listBox, const char* text) override;
    int listBoxCurrentSelection(Window listBox) override;
    void listBoxText(Window listBox, int index, char* buffer, std::size_t size) override;

    void comboBoxAddString(Window comboBox, const char* text) override;
    int comboBoxCurrentSelection(Window comboBox) override;

    std::intptr_t runModalDialog(const char* templateName, Window owner, DialogHandler& handler) override;
    void endDialog(Window dialog, std::intptr_t result) override;

    Window focusWindow() override;
    int messageBox(Window owner, const char* text, const char* caption, unsigned flags) override;

private:
    HINSTANCE instance_;
};

} // namespace nerlo::win32
