// The help dialog (template PhHelp): the catalogue's name, unit and definition of one property.
#pragma once

#include "closing_dialog.hpp"
#include "property_catalogue.hpp"

namespace nerlo {

class HelpDialog final : public ClosingDialog {
public:
    HelpDialog(WindowSystem& ws, PropertyId property) : ClosingDialog(ws), property_(property) {}

private:
    void onInit(Window dialog) override;

    PropertyId property_;
};

} // namespace nerlo
