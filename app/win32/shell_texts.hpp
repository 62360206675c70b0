// The fixed texts of the shell (window class, caption, status bar, error box) from ui.def, as UTF-16
// literals: the compiler converts the UTF-8 of ui.def, so the texts are written once for all front ends.
#pragma once

namespace nerlo::win32::texts {

#define NERLO_TEXT(name, text) inline constexpr const wchar_t* name = L"" text;
#include "ui.def"

} // namespace nerlo::win32::texts
