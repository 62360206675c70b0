// The menu, dialog templates and fixed texts of resources/ui.def, as the Qt front end names them: the
// tables of dialogs/dialog_templates.hpp and the decoded dialogs, whose Windows-1251 texts reach Qt through the same conversion
// as the texts of the dialog logic.
#pragma once

#include "dialog_templates.hpp"

namespace nerlo::qt {

using templates::ControlKind;
using templates::ControlTemplate;
using templates::DecodedControl;
using templates::DecodedDialog;
using templates::DialogTemplate;
using templates::findDecodedDialog;
using templates::findDialogTemplate;
using templates::MenuEntry;
using templates::nerloMenu;
namespace texts = templates::texts;

} // namespace nerlo::qt
