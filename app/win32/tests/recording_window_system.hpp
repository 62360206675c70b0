// The Win32 window system with a record of what the dialog logic asked it: which fields it read and
// which message boxes it showed. Everything else passes straight through to the real windows.
#pragma once

#include "win32_window_system.hpp"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace nerlo::win32::test {

// Puts a real Win32WindowSystem behind the WindowSystem interface, noting field reads and message
// boxes before handing each call on. The dialog logic adds entries on the thread that runs the
// dialog while a test takes them from the driver thread, so both lists share one mutex. A test
// empties a list by taking it, works the dialog, then takes it again to get just what that action
// caused.
struct ShownMessageBox {
    std::wstring text;
    std::wstring caption;
    unsigned flags;
};

class RecordingWindowSystem final : public WindowSystem {
public:
    explicit RecordingWindowSystem(HINSTANCE instance) : windows_(instance) {}

    // The ids of the controls whose text was read, in order; the record starts afresh.
    std::vector<int> takeFieldsRead() {
        const std::lock_guard lock(mutex_);
        // The exchange under the lock hands out the list and leaves an empty one, so an entry
        // added at the same moment lands in this list or the next, never in neither.
        return std::exchange(fieldsRead_, {});
    }
    std::vector<ShownMessageBox> takeMessageBoxes() {
        const std::lock_guard lock(mutex_);
        return std::exchange(messageBoxes_, {});
    }

    std::size_t dialogItemText(Window dialog, int controlId, char* buffer, std::size_t size) override {
        {
            const std::lock_guard lock(mutex_);
            fieldsRead_.push_back(controlId);
        }
        return windows_.dialogItemText(dialog, controlId, buffer, size);
    }
    int messageBox(Window owner, const char* text, const char* caption, unsigned flags) override {
        {
            // The lock covers the push alone: the real call below returns only when the box is
            // closed, and until then the driver must still be able to take the records.
            const std::lock_guard lock(mutex_);
            messageBoxes_.push_back({wideText(text), wideText(caption), flags});
        }
        return windows_.messageBox(owner, text, caption, flags);
    }

    Window dialogItem(Window dialog, int controlId) override {
        return windows_.dialogItem(dialog, controlId);
    }
    void enableWindow(Window window, bool enable) override { windows_.enableWindow(window, enable); }
    void setDialogItemText(Window dialog, int controlId, const char* text) override {
        windows_.setDialogItemText(dialog, controlId, text);
    }
    void setWindowText(Window window, const char* text) override { windows_.setWindowText(window, text); }
    void listBoxAddString(Window listBox, const char* text) override {
        windows_.listBoxAddString(listBox, text);
    }
    int listBoxCurrentSelection(Window listBox) override { return windows_.listBoxCurrentSelection(listBox); }
    void listBoxText(Window listBox, int index, char* buffer, std::size_t size) override {
        windows_.listBoxText(listBox, index, buffer, size);
    }
    void comboBoxAddString(Window comboBox, const char* text) override {
        windows_.comboBoxAddString(comboBox, text);
    }
    int comboBoxCurrentSelection(Window comboBox) override {
        return windows_.comboBoxCurrentSelection(comboBox);
    }
    // The events go straight to the handler, so its calls are recorded only if it was itself built
    // with this object as its window system.
    std::intptr_t runModalDialog(const char* templateName, Window owner, DialogHandler& handler) override {
        return windows_.runModalDialog(templateName, owner, handler);
    }
    void endDialog(Window dialog, std::intptr_t result) override { windows_.endDialog(dialog, result); }
    Window focusWindow() override { return windows_.focusWindow(); }

private:
    Win32WindowSystem windows_;
    std::mutex mutex_;
    std::vector<int> fieldsRead_;
    std::vector<ShownMessageBox> messageBoxes_;
};

} // namespace nerlo::win32::test
