// The window-system seam over the page's DOM (window_system.js), for the dialog logic compiled to
// WebAssembly.
//
// Windows and controls are elements of the page, named by the small integer handles the page gives
// them. Texts cross to the page as UTF-8 and come back as UTF-16, converted from and to the logic's
// Windows-1251 here. The modal calls (a dialog box, a message box) suspend the WebAssembly stack
// (Asyncify) while the page waits for the user, so they return only once the user has finished, as on
// the desktop.
#pragma once

#include "dialog_templates.hpp"
#include "window_system.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace nerlo::web {

// The page's handle of a window (0 for none) and the seam's opaque Window.
int toHandle(Window window);
Window toWindow(int handle);

// Windows-1251 text for the page, and the page's UTF-16 text back.
std::string toPageText(const char* windows1251Text);

class WebWindowSystem final : public WindowSystem {
public:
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
    // The dialogs being run, innermost last, each with its end result once EndDialog has been called.
    struct RunningDialog {
        int handle;
        bool ended;
        std::intptr_t result;
    };
    std::vector<RunningDialog> running_;
};

// One event of a window, as the page queues it: a command (a menu item, a button, a control's
// notification).
struct PageEvent {
    DialogEvent::Kind kind;
    int commandId;
    int notificationCode;
};

// Waits until the page has an event for this window (a dialog, given its template, or the main window) and
// returns it.
PageEvent nextEvent(int window, const templates::DecodedDialog* dialog = nullptr);

} // namespace nerlo::web
