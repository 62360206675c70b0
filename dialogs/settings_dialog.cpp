#include "settings_dialog.hpp"

#include <algorithm>

namespace nerlo {

namespace {

bool isOptionPosition(std::int64_t position, const MethodComboBox& choice) {
    return position >= 0 && position < static_cast<std::int64_t>(choice.options.size());
}

} // namespace

// Every notification of a combo box (selection, focus, editing) asks for its list selection.
EventReply SettingsDialog::onCommand(const DialogEvent& event) {
    const auto choice =
        std::find_if(methodComboBoxes.begin(), methodComboBoxes.end(),
                     [&](const MethodComboBox& c) { return c.comboBoxId == event.commandId; });
    if (choice == methodComboBoxes.end()) {
        return EventReply::NotHandled;
    }
    storeChoice(event.dialog, *choice);
    return EventReply::Handled;
}

// Each text field shows the current method; the lists are filled afterwards and nothing is selected.
void SettingsDialog::onInit(Window dialog) {
    for (const MethodComboBox& choice : methodComboBoxes) {
        if (const Window comboBox = ws_.dialogItem(dialog, choice.comboBoxId)) {
            // A field the library has not yet corrected shows the method the library will use for it.
            const std::int32_t method = methods_.*choice.method;
            const std::int32_t shown =
                isOptionPosition(std::int64_t{method} - 1, choice) ? method : fallbackMethods.*choice.method;
            ws_.setWindowText(comboBox, choice.options[static_cast<std::size_t>(shown - 1)].data());
        }
    }
    for (const MethodComboBox& choice : methodComboBoxes) {
        if (const Window comboBox = ws_.dialogItem(dialog, choice.comboBoxId)) {
            for (const MethodOptionText& option : choice.options) {
                ws_.comboBoxAddString(comboBox, option.data());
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
    if (isOptionPosition(position, choice)) {
        methods_.*choice.method = position + 1;
    }
}

} // namespace nerlo
