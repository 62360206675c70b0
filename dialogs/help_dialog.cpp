#include "help_dialog.hpp"

#include "resource_ids.h"

namespace nerlo {

// The catalogue elements go to the window system as stored; the literature field stays empty, as no
// property has a literature text.
void HelpDialog::onInit(Window dialog) {
    if (!isPropertyId(property_)) {
        return;
    }
    const auto index = static_cast<std::size_t>(property_);
    ws_.setWindowText(dialog, propertyNames[index].data());
    ws_.setDialogItemText(dialog, IDC_HELP_UNIT, propertyUnits[index].data());
    ws_.setDialogItemText(dialog, IDC_HELP_DEFINITION, propertyDefinitions[index].data());
}

} // namespace nerlo
