// The menu, the dialog templates and the fixed texts of resources/ui.def as data, with the rules every
// front end applies to the templates alike: which static text names an input, which push button Enter
// presses and which F1 presses. No window system: the Qt front end builds its widgets from these tables,
// the web page its elements.
//
// Every text is here twice: in Windows-1251, converted from ui.def's UTF-8 at compile time (the code
// page of the dialogs' texts; a character it lacks cannot build, as in the Windows resources), and in
// ui.def's own UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace nerlo::templates {

struct ControlTemplate {
    const char* text;     // Windows-1251, NUL-terminated
    const char* textUtf8; // UTF-8, NUL-terminated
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
    const char* captionUtf8;                   // UTF-8, NUL-terminated
    std::span<const ControlTemplate> controls; // template order, which is the tab order
};

struct MenuEntry {
    enum class Kind { PopupBegin, PopupEnd, Item };
    Kind kind;
    const char* text;     // Windows-1251, NUL-terminated; null for PopupEnd
    const char* textUtf8; // UTF-8, NUL-terminated; null for PopupEnd
    int command;          // Item only
};

// The template of that name, or null.
const DialogTemplate* findDialogTemplate(std::string_view name);

// The menu NerloMenu as a flat sequence: each popup's entries between its PopupBegin and PopupEnd.
std::span<const MenuEntry> nerloMenu();

// The shell's fixed texts, in Windows-1251 and in UTF-8 (NUL-terminated).
namespace texts {
extern const char* const windowClassName;
extern const char* const mainWindowTitle;
extern const char* const statusBarText;
extern const char* const initialisationErrorText;
extern const char* const initialisationErrorCaption;
} // namespace texts
namespace textsUtf8 {
extern const char* const windowClassName;
extern const char* const mainWindowTitle;
extern const char* const statusBarText;
extern const char* const initialisationErrorText;
extern const char* const initialisationErrorCaption;
} // namespace textsUtf8

bool isPushButton(const ControlTemplate& control);        // a push button of either style
bool isDefaultPushButton(const ControlTemplate& control); // with the default-push-button style

// What names an input (an edit, a list or a combo box) for screen readers: the static text beside it
// on its row or just above it, the nearest of them, which is also its buddy; without one, the group box
// whose frame holds its first line (the combo boxes of the settings and the result field); failing
// that, the dialog's caption.
struct Label {
    enum class Source { StaticText, GroupBox, Caption };
    Source source;
    int id; // the static text or the group box; 0 for the caption
    bool operator==(const Label&) const = default;
};
// Null for a control that is not an input, or that the dialog does not have.
std::optional<Label> labelFor(const DialogTemplate& dialog, int controlId);

// The first default-style push button after the control at this index in the tab order, going round to
// the control itself last: the button Enter presses from any control but a push button (a focused push
// button presses itself), so Enter in an input field or the list presses "Выполнить" of the properties
// dialog and not the template's last default button. Null where the template has none.
const ControlTemplate* enterButtonAfter(const DialogTemplate& dialog, std::size_t index);
// The push button Enter presses while this control has the focus; null if none (or no such control).
const ControlTemplate* enterTargetFrom(const DialogTemplate& dialog, int controlId);

// The push button F1 presses, where the dialog has a help button (and only while it is enabled); null
// where it has none.
const ControlTemplate* helpKeyTarget(const DialogTemplate& dialog);

} // namespace nerlo::templates
