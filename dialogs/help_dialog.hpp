// The help dialog (template PhHelp): the catalogue's name, unit and definition of one property.
#pragma once

#include "property_catalogue.hpp"
#include "window_system.hpp"

namespace nerlo {

class HelpDialog final : public DialogHandler {
public:
    HelpDialog(WindowSystem& ws, PropertyId property) : ws_(ws), property_(property) {}

    EventReply handleEvent(const DialogEvent& event) override;

private:
    void onInit(Window dialog);

    WindowSystem& ws_;
    PropertyId property_;
};

} // namespace nerlo
