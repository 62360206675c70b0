// The fixed texts of the shell (window class, caption, status bar, error box) from ui.def, as UTF-16
// literals: the compiler converts the UTF-8 of ui.def, so the texts are written once for all front ends.
#pragma once

namespace nerlo::win32::texts {

#define NERLO_TEXT(name, text) inline constexpr const wchar_t* name = L"" text;
#define NERLO_MENU_BEGIN(name)
#define NERLO_MENU_END
#define NERLO_POPUP_BEGIN(text)
#define NERLO_POPUP_END
#define NERLO_MENU_ITEM(text, command)
#define NERLO_DIALOG_BEGIN(name, x, y, cx, cy, style, caption)
#define NERLO_CONTROL(text, id, windowClass, style, x, y, cx, cy, exStyle)
#define NERLO_DIALOG_END
#include "ui.def"
#undef NERLO_TEXT
#undef NERLO_MENU_BEGIN
#undef NERLO_MENU_END
#undef NERLO_POPUP_BEGIN
#undef NERLO_POPUP_END
#undef NERLO_MENU_ITEM
#undef NERLO_DIALOG_BEGIN
#undef NERLO_CONTROL
#undef NERLO_DIALOG_END

} // namespace nerlo::win32::texts
