#include "properties_dialog.hpp"

#include "help_dialog.hpp"
#include "input_fields.hpp"
#include "property_dispatch.hpp"
#include "resource_ids.h"
#include "result_format.hpp"
#include "settings_dialog.hpp"
#include "validate_field.hpp"

#include <algorithm>
#include <string>
#include <string_view>

namespace nerlo {

namespace {

// The edit controls of inputFields, in the same order.
constexpr std::array<int, inputFields.size()> inputFieldControls = {IDC_PRESSURE, IDC_TEMPERATURE,
                                                                    IDC_SALINITY};

// The text a control delivered, up to its NUL (and never beyond the buffer).
std::string_view bufferText(const std::array<char, controlTextBufferSize>& buffer) {
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    return {buffer.data(), static_cast<std::size_t>(end - buffer.begin())};
}

} // namespace

PropertiesDialog::PropertiesDialog(WindowSystem& ws, MethodSettings& methods) : ws_(ws), methods_(methods) {
    itemText_.fill(' ');
}

EventReply PropertiesDialog::handleEvent(const DialogEvent& event) {
    switch (event.kind) {
    case DialogEvent::Kind::Initialisation:
        onInit(event.dialog);
        return EventReply::Handled;
    case DialogEvent::Kind::Command:
        switch (event.commandId) {
        case IDC_PROPERTY_LIST:
            if (event.notificationCode == notification::listBoxSelectionChange) {
                onPropertySelected(event.dialog);
            }
            return EventReply::Handled;
        case IDC_EXECUTE:
            onExecute(event.dialog);
            return EventReply::Handled;
        case IDC_SETTINGS:
            openSettings(event.dialog);
            return EventReply::Handled;
        case IDC_HELP_BUTTON:
            openHelp(event.dialog);
            return EventReply::Handled;
        case IDC_PROPERTIES_EXIT:
        case IDC_CANCEL:
            ws_.endDialog(event.dialog, 1);
            return EventReply::Handled;
        default:
            return EventReply::NotHandled;
        }
    case DialogEvent::Kind::Other:
        break;
    }
    return EventReply::NotHandled;
}

// The template starts the fields disabled and empty and the result group without caption; the list
// gets the catalogue names without a selection, whatever was selected at an earlier opening.
void PropertiesDialog::onInit(Window dialog) {
    selectedInThisOpening_ = false;
    if (const Window list = ws_.dialogItem(dialog, IDC_PROPERTY_LIST)) {
        for (const PropertyName& name : propertyNames) {
            ws_.listBoxAddString(list, name.data());
        }
    }
    enableControl(dialog, IDC_EXECUTE, false);
    enableControl(dialog, IDC_HELP_BUTTON, false);
}

void PropertiesDialog::onPropertySelected(Window dialog) {
    const Window list = ws_.dialogItem(dialog, IDC_PROPERTY_LIST);
    if (list == nullptr) {
        return;
    }
    const int selection = ws_.listBoxCurrentSelection(list);
    if (!isPropertyId(selection)) {
        return; // a notification without a selected item changes nothing
    }
    selectedProperty_ = selection;
    selectedInThisOpening_ = true;

    ws_.listBoxText(list, selection, itemText_.data(), itemText_.size());
    itemText_.back() = '\0';
    ws_.setDialogItemText(dialog, IDC_RESULT_GROUP, itemText_.data());
    enableControl(dialog, IDC_EXECUTE, true);
    enableControl(dialog, IDC_HELP_BUTTON, true);
    ws_.setDialogItemText(dialog, IDC_RESULT, " ");
    // A disabled field keeps its text and the SeaState keeps its value.
    for (std::size_t i = 0; i < inputFields.size(); ++i) {
        enableControl(dialog, inputFieldControls[i], propertyInputs(selectedProperty_).*inputFields[i].use);
    }
}

// Checks pressure, temperature and salinity in this order. A failed check ends Execute, leaving the
// result field as it was, unless the property does not take that input; the check's box has been
// shown either way. The text of a disabled field is read and checked too.
void PropertiesDialog::onExecute(Window dialog) {
    if (!selectedInThisOpening_) {
        return;
    }
    for (std::size_t i = 0; i < inputFields.size(); ++i) {
        const InputField& field = inputFields[i];
        TextBuffer& text = fieldTexts_[i];
        text.fill('\0');
        ws_.dialogItemText(dialog, inputFieldControls[i], text.data(), text.size());
        text.back() = '\0';
        const bool valid =
            validateField(ws_, bufferText(text), field.lower, field.upper, state_.*field.value, field.label);
        if (!valid && !field.failureTolerated(selectedProperty_)) {
            return;
        }
    }
    resultValue_ = computeProperty(selectedProperty_, state_, methods_);
    const std::string resultText = formatResult(resultValue_);
    ws_.setDialogItemText(dialog, IDC_RESULT, resultText.c_str());
}

// A result on display stays as it is: a changed method takes effect at the next Execute.
void PropertiesDialog::openSettings(Window dialog) {
    SettingsDialog settings(ws_, methods_);
    ws_.runModalDialog(NERLO_TEMPLATE_SETTINGS, dialog, settings);
}

void PropertiesDialog::openHelp(Window dialog) {
    if (!selectedInThisOpening_) {
        return;
    }
    HelpDialog help(ws_, selectedProperty_);
    ws_.runModalDialog(NERLO_TEMPLATE_HELP, dialog, help);
}

void PropertiesDialog::enableControl(Window dialog, int controlId, bool enable) {
    if (const Window control = ws_.dialogItem(dialog, controlId)) {
        ws_.enableWindow(control, enable);
    }
}

} // namespace nerlo
