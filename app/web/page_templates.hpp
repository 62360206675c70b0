// The main window and the dialogs of resources/ui.def, built in the page.
#pragma once

#include "dialog_templates.hpp"

namespace nerlo::web {

// Builds the dialog of a decoded template inside the page, hidden, over its owner (a page handle, 0 for
// none); returns its handle.
int createTemplateDialog(const templates::DecodedDialog& dialog, int owner);

// Builds the main window: the title, the menu NerloMenu and the status bar, in the dialog units of the
// page's dialog font; returns its handle.
int createMainWindow();

} // namespace nerlo::web
