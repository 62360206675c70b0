// A window system that records what the dialogs do, for driving them the way a user would.
//
// Modal dialogs are built from the real templates of resources/ui.def (control ids, kinds, texts, the
// disabled style). runModalDialog sends the initialisation event to the handler, then plays the user
// script registered for that template: selecting list items, typing, choosing combo options, pressing
// buttons. Every seam call is logged in order, with texts in UTF-8 so that failures read plainly.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX // window_styles.h brings in <windows.h> on Windows; keep std::min usable
#endif

#include "resource_ids.h"
#include "russian_order.hpp"
#include "text_conversion.hpp"
#include "window_styles.h"
#include "window_system.hpp"
#include "windows1251.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nerlo::testing {

struct TemplateControl {
    const char* text; // UTF-8
    int id;
    const char* windowClass;
    unsigned long style;
};

struct DialogTemplate {
    const char* name;
    const char* caption; // UTF-8
    std::vector<TemplateControl> controls;
};

// The dialog templates of resources/ui.def.
inline const std::vector<DialogTemplate>& dialogTemplates() {
#define NERLO_DIALOG_BEGIN(name, x, y, cx, cy, style, caption) {#name, caption, {
#define NERLO_CONTROL(text, id, windowClass, style, x, y, cx, cy, exStyle) {text, id, windowClass, style},
#define NERLO_DIALOG_END                                                                                     \
    }                                                                                                        \
    }                                                                                                        \
    ,
    static const std::vector<DialogTemplate> templates = {
#include "ui.def"
    };
    return templates;
}

struct FakeDialog;

// A window of the fake: a dialog or one of its controls. Texts are Windows-1251.
struct FakeWindow {
    FakeDialog* dialog = nullptr; // the dialog this window is or belongs to
    int controlId = 0;            // 0 for the dialog window itself
    std::string windowClass;      // "Button", "Edit", "ListBox", "ComboBox", "Static"; "Dialog"
    std::string text;             // caption, control text, or a combo box's text field
    bool enabled = true;
    std::vector<std::string> items; // list-box or combo-box list
    bool sorted = false;            // a list that places each added item by its text (CBS_SORT)
    int selection = noSelection;
};

struct FakeDialog {
    std::string templateName;
    Window owner = nullptr;
    FakeWindow window;
    std::map<int, std::unique_ptr<FakeWindow>> controls;
    std::vector<int> tabStops; // in template order
    DialogHandler* handler = nullptr;
    bool ended = false;
    std::intptr_t result = 0;
    EventReply initialisationReply = EventReply::NotHandled;

    FakeWindow& control(int id) {
        const auto found = controls.find(id);
        if (found == controls.end()) {
            ADD_FAILURE() << templateName << " has no control " << id;
            static FakeWindow missing;
            return missing;
        }
        return *found->second;
    }
    std::string textUtf8(int id) { return toUtf8(control(id).text); }
    bool enabled(int id) { return control(id).enabled; }
};

struct MessageBoxRecord {
    Window owner;
    std::string text;    // UTF-8
    std::string caption; // UTF-8
    unsigned flags;
};

class FakeWindowSystem;

// What a user does inside one modal dialog; every action goes through the dialog's handler.
class FakeUser {
public:
    FakeUser(FakeWindowSystem& system, FakeDialog& dialog) : system_(system), dialog_(dialog) {}

    FakeDialog& dialog() { return dialog_; }
    FakeWindowSystem& system() { return system_; }

    // Clicks a list item: the list box selects it and notifies a selection change.
    EventReply selectListItem(int listId, int index);
    // Replaces the text of an edit (or a combo box's text field) as typing does, with its notification.
    EventReply type(int controlId, std::string_view utf8Text);
    // Picks an item from a combo box's list: the selection and the text field change, then it notifies.
    EventReply chooseComboItem(int comboId, int index);
    // Moves the focus into a control and out again, as tabbing through it does.
    void tabThrough(int controlId);
    // Clicks a push button (it must be enabled) and sends its command.
    EventReply press(int buttonId);
    // The close box or Escape: command 2.
    EventReply escape() { return command(IDC_CANCEL, 0); }
    // A raw command or another message, for the replies to events a dialog does not handle.
    EventReply command(int id, int notificationCode);
    EventReply otherMessage();

private:
    FakeWindow& enabledControl(int id, const char* action);

    FakeWindowSystem& system_;
    FakeDialog& dialog_;
};

using UserScript = std::function<void(FakeUser&)>;

class FakeWindowSystem : public WindowSystem {
public:
    FakeWindowSystem() {
        mainWindow_.window.dialog = &mainWindow_;
        mainWindow_.window.windowClass = "Main";
        mainWindow_.templateName = "main";
        focus_ = &mainWindow_.window;
    }

    // The main window, owner of the dialogs the shell opens.
    Window mainWindow() { return handle(mainWindow_.window); }

    // The script the user follows at the next opening of the template; scripts of one template are
    // played in the order they were added. A dialog that its script leaves open is a test failure.
    void onNextOpening(const std::string& templateName, UserScript script) {
        scripts_[templateName].push_back(std::move(script));
    }

    // Every dialog opened so far, in opening order; they stay here after they ended.
    const std::vector<std::unique_ptr<FakeDialog>>& dialogs() const { return dialogs_; }
    FakeDialog& lastDialog(const std::string& templateName) {
        for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
            if ((*it)->templateName == templateName) {
                return **it;
            }
        }
        ADD_FAILURE() << templateName << " was never opened";
        static FakeDialog missing;
        return missing;
    }
    std::vector<std::string> openedTemplates() const {
        std::vector<std::string> names;
        for (const auto& dialog : dialogs_) {
            names.push_back(dialog->templateName);
        }
        return names;
    }

    const std::vector<MessageBoxRecord>& messageBoxes() const { return messageBoxes_; }
    std::vector<std::string> messageBoxCaptions() const {
        std::vector<std::string> captions;
        for (const auto& box : messageBoxes_) {
            captions.push_back(box.caption);
        }
        return captions;
    }
    // The seam calls in order, for example `setDialogItemText PhWater 119 " "`.
    const std::vector<std::string>& log() const { return log_; }
    void clearLog() { log_.clear(); }

    void setFocus(Window window) { focus_ = window ? &fake(window) : nullptr; }
    Window handleOf(FakeWindow& window) { return handle(window); }

    // WindowSystem

    Window dialogItem(Window dialog, int controlId) override {
        FakeDialog& owner = *fake(dialog).dialog;
        record("dialogItem ", owner.templateName, " ", std::to_string(controlId));
        const auto found = owner.controls.find(controlId);
        return found == owner.controls.end() ? nullptr : handle(*found->second);
    }

    void enableWindow(Window window, bool enable) override {
        FakeWindow& target = fake(window);
        record("enableWindow ", name(target), (enable ? " on" : " off"));
        target.enabled = enable;
    }

    void setDialogItemText(Window dialog, int controlId, const char* text) override {
        FakeDialog& owner = *fake(dialog).dialog;
        record("setDialogItemText ", owner.templateName, " ", std::to_string(controlId), " ", quoted(text));
        owner.control(controlId).text = text;
    }

    std::size_t dialogItemText(Window dialog, int controlId, char* buffer, std::size_t size) override {
        FakeDialog& owner = *fake(dialog).dialog;
        record("dialogItemText ", owner.templateName, " ", std::to_string(controlId));
        EXPECT_EQ(size, controlTextBufferSize) << "control texts are read with the 125-character buffer";
        return copyControlText(owner.control(controlId).text, buffer, size);
    }

    void setWindowText(Window window, const char* text) override {
        FakeWindow& target = fake(window);
        record("setWindowText ", name(target), " ", quoted(text));
        target.text = text;
    }

    void listBoxAddString(Window listBox, const char* text) override {
        FakeWindow& target = fake(listBox);
        record("listBoxAddString ", name(target), " ", quoted(text));
        target.items.emplace_back(text);
    }

    int listBoxCurrentSelection(Window listBox) override {
        FakeWindow& target = fake(listBox);
        record("listBoxCurrentSelection ", name(target));
        return target.selection;
    }

    void listBoxText(Window listBox, int index, char* buffer, std::size_t size) override {
        FakeWindow& target = fake(listBox);
        record("listBoxText ", name(target), " ", std::to_string(index));
        if (index < 0 || static_cast<std::size_t>(index) >= target.items.size()) {
            ADD_FAILURE() << "list box text of a missing item " << index;
            return;
        }
        copyControlText(target.items[static_cast<std::size_t>(index)], buffer, size);
    }

    void comboBoxAddString(Window comboBox, const char* text) override {
        FakeWindow& target = fake(comboBox);
        record("comboBoxAddString ", name(target), " ", quoted(text));
        auto place = target.items.end();
        if (target.sorted) {
            const std::string added = toUtf8(text);
            place = std::find_if(target.items.begin(), target.items.end(), [&](const std::string& item) {
                return russianListOrder(added, toUtf8(item));
            });
        }
        target.items.emplace(place, text);
    }

    int comboBoxCurrentSelection(Window comboBox) override {
        FakeWindow& target = fake(comboBox);
        record("comboBoxCurrentSelection ", name(target));
        return target.selection;
    }

    std::intptr_t runModalDialog(const char* templateName, Window owner, DialogHandler& handler) override {
        record("runModalDialog ", templateName);
        FakeDialog& dialog = createDialog(templateName, owner, handler);
        FakeWindow* const ownerFocus = focus_;

        DialogEvent initialisation;
        initialisation.kind = DialogEvent::Kind::Initialisation;
        initialisation.dialog = handle(dialog.window);
        dialog.initialisationReply = handler.handleEvent(initialisation);
        // A handled initialisation lets the dialog manager focus the first enabled tab stop.
        focus_ = firstTabStop(dialog);

        auto& pending = scripts_[templateName];
        if (!pending.empty()) {
            UserScript script = std::move(pending.front());
            pending.pop_front();
            FakeUser user(*this, dialog);
            script(user);
        }
        if (!dialog.ended) {
            ADD_FAILURE() << templateName << " is still open when its user script ends";
            dialog.ended = true;
        }
        focus_ = ownerFocus;
        record("dialogEnded ", templateName, " ", std::to_string(dialog.result));
        return dialog.result;
    }

    void endDialog(Window dialog, std::intptr_t result) override {
        FakeDialog& target = *fake(dialog).dialog;
        record("endDialog ", target.templateName, " ", std::to_string(result));
        target.ended = true;
        target.result = result;
    }

    Window focusWindow() override {
        record("focusWindow");
        return focus_ ? handle(*focus_) : nullptr;
    }

    int messageBox(Window owner, const char* text, const char* caption, unsigned flags) override {
        record("messageBox ", quoted(caption), " ", quoted(text));
        messageBoxes_.push_back({owner, toUtf8(text), toUtf8(caption), flags});
        return IDC_OK;
    }

private:
    friend class FakeUser;

    static Window handle(FakeWindow& window) { return reinterpret_cast<Window>(&window); }
    static FakeWindow& fake(Window window) {
        if (window == nullptr) {
            ADD_FAILURE() << "a seam call with a null window";
            static FakeWindow nowhere;
            static FakeDialog nowhereDialog;
            nowhere.dialog = &nowhereDialog;
            return nowhere;
        }
        return *reinterpret_cast<FakeWindow*>(window);
    }
    static std::string name(const FakeWindow& window) {
        std::string result = window.dialog->templateName;
        if (window.controlId != 0) {
            result.append("/").append(std::to_string(window.controlId));
        }
        return result;
    }
    static std::string quoted(const char* text) {
        std::string result(1, '"');
        result.append(toUtf8(text)).push_back('"');
        return result;
    }

    // Builds the entry by appending, which also keeps GCC 12's -Wrestrict false alarm on
    // literal + std::string away.
    template <typename... Parts> void record(const Parts&... parts) {
        std::string entry;
        (entry.append(std::string_view(parts)), ...);
        log_.push_back(std::move(entry));
    }

    FakeDialog& createDialog(const char* templateName, Window owner, DialogHandler& handler) {
        const auto& templates = dialogTemplates();
        const auto found = std::find_if(templates.begin(), templates.end(), [&](const DialogTemplate& t) {
            return t.name == std::string_view(templateName);
        });
        auto dialog = std::make_unique<FakeDialog>();
        dialog->templateName = templateName;
        dialog->owner = owner;
        dialog->handler = &handler;
        dialog->window.dialog = dialog.get();
        dialog->window.windowClass = "Dialog";
        if (found == templates.end()) {
            ADD_FAILURE() << "no dialog template " << templateName;
        } else {
            dialog->window.text = toWindows1251(found->caption);
            for (const TemplateControl& entry : found->controls) {
                auto control = std::make_unique<FakeWindow>();
                control->dialog = dialog.get();
                control->controlId = entry.id;
                control->windowClass = entry.windowClass;
                control->text = toWindows1251(entry.text);
                control->enabled = (entry.style & WS_DISABLED) == 0;
                control->sorted =
                    std::string_view(entry.windowClass) == "ComboBox" && (entry.style & CBS_SORT) != 0;
                dialog->controls[entry.id] = std::move(control);
                if ((entry.style & WS_TABSTOP) != 0) {
                    dialog->tabStops.push_back(entry.id);
                }
            }
        }
        dialogs_.push_back(std::move(dialog));
        return *dialogs_.back();
    }

    FakeWindow* firstTabStop(FakeDialog& dialog) {
        for (const int id : dialog.tabStops) {
            FakeWindow& control = *dialog.controls[id];
            if (control.enabled) {
                return &control;
            }
        }
        return &dialog.window;
    }

    EventReply send(FakeDialog& dialog, int id, int notificationCode) {
        EXPECT_FALSE(dialog.ended) << "an action in " << dialog.templateName << " after it ended";
        DialogEvent event;
        event.kind = DialogEvent::Kind::Command;
        event.dialog = handle(dialog.window);
        event.commandId = id;
        event.notificationCode = notificationCode;
        return dialog.handler->handleEvent(event);
    }

    FakeDialog mainWindow_;
    FakeWindow* focus_ = nullptr;
    std::vector<std::unique_ptr<FakeDialog>> dialogs_;
    std::map<std::string, std::deque<UserScript>> scripts_;
    std::vector<MessageBoxRecord> messageBoxes_;
    std::vector<std::string> log_;
};

inline FakeWindow& FakeUser::enabledControl(int id, const char* action) {
    FakeWindow& control = dialog_.control(id);
    EXPECT_TRUE(control.enabled) << "the user cannot " << action << " the disabled control " << id << " of "
                                 << dialog_.templateName;
    return control;
}

inline EventReply FakeUser::selectListItem(int listId, int index) {
    FakeWindow& list = enabledControl(listId, "select in");
    EXPECT_TRUE(index >= 0 && static_cast<std::size_t>(index) < list.items.size())
        << "no list item " << index;
    system_.focus_ = &list;
    list.selection = index;
    return system_.send(dialog_, listId, notification::listBoxSelectionChange);
}

inline EventReply FakeUser::type(int controlId, std::string_view utf8Text) {
    FakeWindow& control = enabledControl(controlId, "type into");
    system_.focus_ = &control;
    control.text = toWindows1251(utf8Text);
    const bool comboBox = control.windowClass == "ComboBox";
    return system_.send(dialog_, controlId,
                        comboBox ? notification::comboBoxEditChange : notification::editChange);
}

inline EventReply FakeUser::chooseComboItem(int comboId, int index) {
    FakeWindow& combo = enabledControl(comboId, "choose in");
    EXPECT_TRUE(index >= 0 && static_cast<std::size_t>(index) < combo.items.size())
        << "no combo item " << index;
    system_.focus_ = &combo;
    combo.selection = index;
    combo.text = combo.items.at(static_cast<std::size_t>(index));
    return system_.send(dialog_, comboId, notification::comboBoxSelectionChange);
}

inline void FakeUser::tabThrough(int controlId) {
    FakeWindow& control = enabledControl(controlId, "tab into");
    system_.focus_ = &control;
    if (control.windowClass == "ComboBox") {
        system_.send(dialog_, controlId, notification::comboBoxSetFocus);
        system_.send(dialog_, controlId, notification::comboBoxKillFocus);
    }
}

inline EventReply FakeUser::press(int buttonId) {
    FakeWindow& button = enabledControl(buttonId, "press");
    system_.focus_ = &button;
    return system_.send(dialog_, buttonId, notification::buttonClicked);
}

inline EventReply FakeUser::command(int id, int notificationCode) {
    return system_.send(dialog_, id, notificationCode);
}

inline EventReply FakeUser::otherMessage() {
    EXPECT_FALSE(dialog_.ended);
    DialogEvent event;
    event.kind = DialogEvent::Kind::Other;
    event.dialog = FakeWindowSystem::handle(dialog_.window);
    return dialog_.handler->handleEvent(event);
}

} // namespace nerlo::testing
