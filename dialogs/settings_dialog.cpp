#include "settings_dialog.hpp"

#include <algorithm>

namespace nerlo {

namespace {

bool isMethod(std::int32_t method, const MethodComboBox& choice) {
    return method >= 1 && method <= static_cast<std::int32_t>(choice.options.size());
}

} // namespace

// Every notification of a combo box (selection, focus, editing) asks for its list selection.
EventReply SettingsDialog::onCommand(const DialogEvent& event) {
    const auto choice = std::find_if(comboBoxes_.begin(), comboBoxes_.end(), [&](const MethodComboBox& c) {
        return c.comboBoxId == event.commandId;
    });
    if (choice == comboBoxes_.end()) {
        return EventReply::NotHandled;
    }
    storeChoice(event.dialog, *choice);
    return EventReply::Handled;
}

// Each text field shows the current method; the lists are filled afterwards, in the sorted list's own
// order (which a sorted combo box keeps and any other list shows as given), and nothing is selected.
void SettingsDialog::onInit(Window dialog) {
    for (const MethodComboBox& choice : comboBoxes_) {
        if (const Window comboBox = ws_.dialogItem(dialog, choice.comboBoxId)) {
            // A field the library has not yet corrected shows the method the library will use for it.
            const std::int32_t method = methods_.*choice.method;
            const std::int32_t shown = isMethod(method, choice) ? method : fallbackMethods.*choice.method;
            ws_.setWindowText(comboBox, choice.options[static_cast<std::size_t>(shown - 1)].data());
        }
    }
    for (const MethodComboBox& choice : comboBoxes_) {
        if (const Window comboBox = ws_.dialogItem(dialog, choice.comboBoxId)) {
            for (const std::int32_t method : choice.listed) {
                ws_.comboBoxAddString(comboBox, choice.options[static_cast<std::size_t>(method - 1)].data());
            }
        }
    }
}

// Only a selection from the list counts; text typed into the combo box's field is never read.
void SettingsDialog::storeChoice(Window dialog, const MethodComboBox& choice) {
    const Window comboBox = ws_.dialogItem(dialog, choice.comboBoxId);
    if (comboBox == nullptr) {
        return;
    }
    const int position = ws_.comboBoxCurrentSelection(comboBox);
    if (position >= 0 && static_cast<std::size_t>(position) < choice.listed.size()) {
        methods_.*choice.method = choice.listed[static_cast<std::size_t>(position)];
    }
}

} // namespace nerlo
