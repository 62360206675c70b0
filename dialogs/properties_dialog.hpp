// The properties dialog (template PhWater): the user selects a property, types pressure, temperature
// and salinity, and Execute checks the fields, computes the property and shows the result.
//
// One object lives for the whole program: the selected property, the SeaState and the last result
// survive closing and reopening the dialog. The settings and help dialogs open from here.
#pragma once

#include "property_catalogue.hpp"
#include "seawater.hpp"
#include "window_system.hpp"

#include <array>

namespace nerlo {

class PropertiesDialog final : public DialogHandler {
public:
    // methods is the program's MethodSettings, which the settings dialog changes and Execute uses.
    explicit PropertiesDialog(WindowSystem& ws, MethodSettings& methods = methodSettings);

    EventReply handleEvent(const DialogEvent& event) override;

    PropertyId selectedProperty() const { return selectedProperty_; }
    const SeaState& seaState() const { return state_; }
    float resultValue() const { return resultValue_; }

private:
    using TextBuffer = std::array<char, controlTextBufferSize>;

    void onInit(Window dialog);
    void onPropertySelected(Window dialog);
    void onExecute(Window dialog);
    void openSettings(Window dialog);
    void openHelp(Window dialog);
    void enableControl(Window dialog, int controlId, bool enable);

    WindowSystem& ws_;
    MethodSettings& methods_;
    PropertyId selectedProperty_ = 0;
    // Execute and Help act only after a selection in the current opening, even if their commands
    // arrive while the buttons are disabled.
    bool selectedInThisOpening_ = false;
    SeaState state_;
    float resultValue_ = 0.0f;
    std::array<TextBuffer, 3> fieldTexts_{};
    TextBuffer itemText_{};
};

} // namespace nerlo
