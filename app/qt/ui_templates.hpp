// The menu, dialog templates and fixed texts of resources/ui.def as C++ tables for the Qt front end.
//
// Texts are stored in Windows-1251, converted from ui.def's UTF-8 at compile time, so every text reaches
// Qt through the same conversion as the texts of the dialog logic (and a character the code page lacks
// cannot build, as in the Windows resources).
#pragma once

#include <span>
#include <string_view>

namespace nerlo::qt {

struct ControlTemplate {
    const char* text; // Windows-1251, NUL-terminated
    int id;
    std::string_view windowClass; // "Button", "Edit", "ListBox", "ComboBox", "Static"
    unsigned long style;
    int x, y, cx, cy; // dialog units
    unsigned long exStyle;
};

struct DialogTemplate {
    std::string_view name;
    int x, y, cx, cy; // dialog units; the rectangle of the client area
    unsigned long style;
    const char* caption;                       // Windows-1251, NUL-terminated
    std::span<const ControlTemplate> controls; // template order, which is the tab order
};

struct MenuEntry {
    enum class Kind { PopupBegin, PopupEnd, Item };
    Kind kind;
    const char* text; // Windows-1251, NUL-terminated; null for PopupEnd
    int command;      // Item only
};

// The template of that name, or null.
const DialogTemplate* findDialogTemplate(std::string_view name);

// The menu NerloMenu as a flat sequence: each popup's entries between its PopupBegin and PopupEnd.
std::span<const MenuEntry> nerloMenu();

// The shell's fixed texts (Windows-1251, NUL-terminated).
namespace texts {
extern const char* const windowClassName;
extern const char* const mainWindowTitle;
extern const char* const statusBarText;
extern const char* const initialisationErrorText;
extern const char* const initialisationErrorCaption;
} // namespace texts

} // namespace nerlo::qt
