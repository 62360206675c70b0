// The main window and the dialogs of resources/ui.def, built in the page.
#pragma once

namespace nerlo::web {

// Builds the dialog of the named template inside the page, hidden, over its owner (a page handle, 0 for
// none); returns its handle, or 0 if no template has that name.
int createTemplateDialog(const char* templateName, int owner);

// Builds the main window: the title, the menu NerloMenu and the status bar; returns its handle.
int createMainWindow();

} // namespace nerlo::web
