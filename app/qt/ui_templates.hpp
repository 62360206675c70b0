// The menu, dialog templates and fixed texts of resources/ui.def, as the Qt front end names them: the
// tables of dialogs/dialog_templates.hpp, whose Windows-1251 texts reach Qt through the same conversion
// as the texts of the dialog logic.
#pragma once

#include "dialog_templates.hpp"

namespace nerlo::qt {

using templates::ControlTemplate;
using templates::DialogTemplate;
using templates::findDialogTemplate;
using templates::MenuEntry;
using templates::nerloMenu;
namespace texts = templates::texts;

} // namespace nerlo::qt
