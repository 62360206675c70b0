/*
 * Replays decoded dialog and menu templates to the page's script as a series of calls that carry
 * numbers, texts and short names in place of C++ enumerators and flag structures. A dialog is
 * created first, and its handle then receives the controls one by one; the menu goes over as a
 * flat run of begin, item and end calls. The dialog units reach the page only through
 * createMainWindow, which main calls before it handles any command that could open a dialog. No
 * state is kept here: the handles returned belong to the page.
 */
#include "page_templates.hpp"

#include "dialog_templates.hpp"

#include <emscripten.h>

#include <string>

// The page's side of the templates (page_dialogs.js, page_menu.js), given ui.def's own UTF-8 texts and each
// template decoded here (dialogs/dialog_templates.hpp): every control's kind and flags by name, the
// control that names each input and the button Enter presses from each control; the page only applies
// them.
// clang-format off
EM_JS(int, pageCreateDialog, (const char* name, const char* caption, int x, int y, int cx, int cy,
                              const char* flags, int owner, int helpButton), {
    return NerloWindowSystem.createDialog(UTF8ToString(name), UTF8ToString(caption), x, y, cx, cy,
                                          UTF8ToString(flags), owner, helpButton);
});
// UTF8ToString makes a JavaScript string of each text during the call, so callers may pass
// pointers into temporaries that die right after it.
EM_JS(void, pageAddControl, (int dialog, const char* text, int id, const char* kind, const char* flags,
                             int x, int y, int cx, int cy, const char* labelSource, int labelId,
                             int enterButton), {
    NerloWindowSystem.addControl(dialog, UTF8ToString(text), id, UTF8ToString(kind), UTF8ToString(flags), x,
                                 y, cx, cy, UTF8ToString(labelSource), labelId, enterButton);
});
// The pointers are byte addresses, while HEAPF64 is indexed in doubles of eight bytes, hence the
// shift by 3: address 1024 is element 128.
EM_JS(void, pageMeasureDialogFont, (const char* sample, double* width, double* height, double* fontSize), {
    const measured = NerloWindowSystem.measureDialogFont(UTF8ToString(sample));
    HEAPF64[width >> 3] = measured.width;
    HEAPF64[height >> 3] = measured.height;
    HEAPF64[fontSize >> 3] = measured.fontSize;
});
EM_JS(void, pageSetDialogUnits, (double unitX, double unitY), {
    NerloWindowSystem.setDialogUnits(unitX, unitY);
});
EM_JS(int, pageCreateMainWindow, (const char* title, const char* statusText), {
    return NerloWindowSystem.createMainWindow(UTF8ToString(title), UTF8ToString(statusText));
});
EM_JS(void, pageBeginPopup, (const char* text), { NerloWindowSystem.beginPopup(UTF8ToString(text)); });
EM_JS(void, pageEndPopup, (), { NerloWindowSystem.endPopup(); });
EM_JS(void, pageAddMenuItem, (const char* text, int command), {
    NerloWindowSystem.addMenuItem(UTF8ToString(text), command);
});
// clang-format on

namespace nerlo::web {
namespace {

using templates::ControlKind;
using templates::ControlTemplate;
using templates::DecodedControl;
using templates::Label;

// How the page names a control's kind.
const char* kindName(ControlKind kind) {
    // There is no default case, so a compiler that checks switches over enumerations can report a
    // kind added without a name. The empty name below is for a value outside the enumerators.
    switch (kind) {
    case ControlKind::PushButton:
        return "push-button";
    case ControlKind::GroupBox:
        return "group-box";
    case ControlKind::Edit:
        return "edit";
    case ControlKind::ListBox:
        return "list-box";
    case ControlKind::ComboBox:
        return "combo-box";
    case ControlKind::Label:
        return "label";
    case ControlKind::Icon:
        return "icon";
    }
    return "";
}

// A control's or a dialog's flags as the page takes them: the names of those it has, space-separated.
std::string flagNames(std::initializer_list<std::pair<bool, const char*>> flags) {
    // With only tabStop and border set the result is "tab-stop border"; with nothing set it is
    // empty. The separator is added before the second and later names only, so no blank leads or
    // trails.
    std::string names;
    for (const auto& [set, name] : flags) {
        if (set) {
            names += names.empty() ? "" : " ";
            names += name;
        }
    }
    return names;
}

// The braced list of pairs selects the overload above, so this function does not call itself.
std::string flagNames(const templates::ControlFlags& flags) {
    return flagNames({{flags.tabStop, "tab-stop"},
                      {flags.disabled, "disabled"},
                      {flags.border, "border"},
                      {flags.verticalScroll, "vertical-scroll"},
                      {flags.staticEdge, "static-edge"},
                      {flags.defaultButton, "default-button"},
                      {flags.multiline, "multiline"},
                      {flags.readOnly, "read-only"},
                      {flags.autoHorizontalScroll, "auto-horizontal-scroll"},
                      {flags.centred, "centred"}});
}

std::string flagNames(const templates::DialogFlags& flags) {
    return flagNames({{flags.caption, "caption"},
                      {flags.systemMenu, "system-menu"},
                      {flags.minimizeBox, "minimize-box"},
                      {flags.centred, "centred"}});
}

// How the page names the source of an input's name: "" for a control that is not an input.
const char* labelSourceName(const std::optional<Label>& label) {
    if (!label) {
        return "";
    }
    switch (label->source) {
    case Label::Source::StaticText:
        return "static";
    case Label::Source::GroupBox:
        return "group";
    case Label::Source::Caption:
        return "caption";
    }
    return "";
}

// A null pointer becomes 0, which is what the page receives for a dialog without a help button or
// a control without an Enter button.
int idOf(const ControlTemplate* control) {
    return control != nullptr ? control->id : 0;
}

// The dialog units of the page's dialog font, in ems of it, for the style sheet.
void setDialogUnits() {
    double width = 0;
    double height = 0;
    double fontSize = 0;
    // The temporary string supplies the NUL that UTF8ToString reads up to, and it lives until the
    // call has returned.
    pageMeasureDialogFont(std::string(templates::DialogUnits::sampleText).c_str(), &width, &height,
                          &fontSize);
    // Dividing by the font size turns the measurements into ems: a width of 120 at font size 16
    // goes in as 7.5. This needs a nonzero fontSize from the page.
    const templates::DialogUnits units = templates::DialogUnits::ofFont(width / fontSize, height / fontSize);
    pageSetDialogUnits(units.unitX(), units.unitY());
}

} // namespace

int createTemplateDialog(const templates::DecodedDialog& dialog, int owner) {
    const templates::DialogTemplate& source = *dialog.source;
    const std::string name(source.name);
    const int handle =
        pageCreateDialog(name.c_str(), source.captionUtf8, dialog.rect.x, dialog.rect.y, dialog.rect.cx,
                         dialog.rect.cy, flagNames(dialog.flags).c_str(), owner, idOf(dialog.helpButton));
    // The controls go over in template order under the handle just returned, so the dialog has to
    // exist first. A control that is not an input gets an empty label source and label id 0.
    for (const DecodedControl& control : dialog.controls) {
        pageAddControl(handle, control.source->textUtf8, control.source->id, kindName(control.kind),
                       flagNames(control.flags).c_str(), control.rect.x, control.rect.y, control.rect.cx,
                       control.rect.cy, labelSourceName(control.label), control.label ? control.label->id : 0,
                       idOf(control.enterButton));
    }
    return handle;
}

int createMainWindow() {
    // The units are set before any window is built, so that the style sheet has them from the
    // start.
    setDialogUnits();
    const int window =
        pageCreateMainWindow(templates::textsUtf8::mainWindowTitle, templates::textsUtf8::statusBarText);
    // The popup and item calls carry no window or popup handle, so the order of the entries alone
    // tells the page which popup an item belongs to.
    for (const templates::MenuEntry& entry : templates::nerloMenu()) {
        switch (entry.kind) {
        case templates::MenuEntry::Kind::PopupBegin:
            pageBeginPopup(entry.textUtf8);
            break;
        case templates::MenuEntry::Kind::PopupEnd:
            pageEndPopup();
            break;
        case templates::MenuEntry::Kind::Item:
            pageAddMenuItem(entry.textUtf8, entry.command);
            break;
        }
    }
    return window;
}

} // namespace nerlo::web
