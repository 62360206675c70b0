// The window-system seam over Qt 6 Widgets: dialogs from the ui.def templates, their controls, message
// boxes and the focus, with texts converted between Windows-1251 and Unicode at the seam.
#pragma once

#include "window_system.hpp"

namespace nerlo::qt {

class QtWindowSystem final : public WindowSystem {
public:
    Window dialogItem(Window dialog, int controlId) override;
    void enableWindow(Window window, bool enable) override;
    void setDialogItemText(Window dialog, int controlId, const char* text) override;
    std::size_t dialogItemText(Window dialog, int controlId, char* buffer, std::size_t size) override;
    void setWindowText(Window window, const char* text) override;

    void listBoxAddString(Window listBox, const char* text) override;
    int listBoxCurrentSelection(Window listBox) override;
    void listBoxText(Window listBox, int index, char* buffer, std::size_t size) override;

    // The options arrive in their sorted order, so appending keeps a sorted combo box sorted.
    void comboBoxAddString(Window comboBox, const char* text) override;
    int comboBoxCurrentSelection(Window comboBox) override;

    // Returns -1 when there is no template of that name.
    std::intptr_t runModalDialog(const char* templateName, Window owner, DialogHandler& handler) override;
    void endDialog(Window dialog, std::intptr_t result) override;

    Window focusWindow() override;
    // An application-modal box owned by the owner's top-level window, with the icon the flags name
    // (MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONASTERISK) and an OK button, the only
    // button set the program uses. Returns IDOK.
    int messageBox(Window owner, const char* text, const char* caption, unsigned flags) override;
};

} // namespace nerlo::qt
