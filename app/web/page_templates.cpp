#include "page_templates.hpp"

#include "dialog_templates.hpp"

#include <emscripten.h>

#include <optional>
#include <string>

// The page's side of the templates (window_system.js), given ui.def's own UTF-8 texts and the templates'
// rules worked out here: the control that names each input and the button Enter presses from each
// control; the page only applies them.
// clang-format off
EM_JS(int, pageCreateDialog, (const char* name, const char* caption, int x, int y, int cx, int cy,
                              unsigned style, int owner, int helpButton), {
    return NerloWindowSystem.createDialog(UTF8ToString(name), UTF8ToString(caption), x, y, cx, cy, style,
                                          owner, helpButton);
});
EM_JS(void, pageAddControl, (int dialog, const char* text, int id, const char* windowClass, unsigned style,
                             int x, int y, int cx, int cy, unsigned exStyle, const char* labelSource,
                             int labelId, int enterButton), {
    NerloWindowSystem.addControl(dialog, UTF8ToString(text), id, UTF8ToString(windowClass), style, x, y, cx,
                                 cy, exStyle, UTF8ToString(labelSource), labelId, enterButton);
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

using templates::ControlTemplate;
using templates::Label;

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

int idOf(const ControlTemplate* control) {
    return control != nullptr ? control->id : 0;
}

} // namespace

int createTemplateDialog(const char* templateName, int owner) {
    const templates::DialogTemplate* dialogTemplate = templates::findDialogTemplate(templateName);
    if (dialogTemplate == nullptr) {
        return 0;
    }
    const std::string name(dialogTemplate->name);
    const int dialog =
        pageCreateDialog(name.c_str(), dialogTemplate->captionUtf8, dialogTemplate->x, dialogTemplate->y,
                         dialogTemplate->cx, dialogTemplate->cy, static_cast<unsigned>(dialogTemplate->style),
                         owner, idOf(templates::helpKeyTarget(*dialogTemplate)));
    for (std::size_t index = 0; index < dialogTemplate->controls.size(); ++index) {
        const ControlTemplate& control = dialogTemplate->controls[index];
        const std::optional<Label> label = templates::labelFor(*dialogTemplate, control.id);
        const std::string windowClass(control.windowClass);
        pageAddControl(dialog, control.textUtf8, control.id, windowClass.c_str(),
                       static_cast<unsigned>(control.style), control.x, control.y, control.cx, control.cy,
                       static_cast<unsigned>(control.exStyle), labelSourceName(label), label ? label->id : 0,
                       idOf(templates::enterButtonAfter(*dialogTemplate, index)));
    }
    return dialog;
}

int createMainWindow() {
    const int window =
        pageCreateMainWindow(templates::textsUtf8::mainWindowTitle, templates::textsUtf8::statusBarText);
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
