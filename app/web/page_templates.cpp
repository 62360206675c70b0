#include "page_templates.hpp"

#include "resource_ids.h"
#include "window_styles.h"

#include <emscripten.h>

#include <string_view>

// The page's side of the templates (window_system.js). Texts are ui.def's own UTF-8.
// clang-format off
EM_JS(int, pageCreateDialog, (const char* name, const char* caption, int x, int y, int cx, int cy,
                              unsigned style, int owner), {
    return NerloWindowSystem.createDialog(UTF8ToString(name), UTF8ToString(caption), x, y, cx, cy, style,
                                          owner);
});
EM_JS(void, pageAddControl, (int dialog, const char* text, int id, const char* windowClass, unsigned style,
                             int x, int y, int cx, int cy, unsigned exStyle), {
    NerloWindowSystem.addControl(dialog, UTF8ToString(text), id, UTF8ToString(windowClass), style, x, y, cx,
                                 cy, exStyle);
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

int createTemplateDialog(const char* templateName, int owner) {
    const std::string_view name = templateName;
    int dialog = 0;
#define NERLO_DIALOG_BEGIN(templ, x, y, cx, cy, style, caption)                                              \
    if (name == #templ) {                                                                                    \
        dialog = pageCreateDialog(#templ, caption, x, y, cx, cy, static_cast<unsigned>(style), owner);
#define NERLO_CONTROL(text, id, windowClass, style, x, y, cx, cy, exStyle)                                   \
    pageAddControl(dialog, text, id, windowClass, static_cast<unsigned>(style), x, y, cx, cy,                \
                   static_cast<unsigned>(exStyle));
#define NERLO_DIALOG_END                                                                                     \
    return dialog;                                                                                           \
    }
#include "ui.def"
    return 0;
}

int createMainWindow() {
#define NERLO_TEXT(name, text) [[maybe_unused]] const char* const name = text;
#include "ui.def"
    const int window = pageCreateMainWindow(mainWindowTitle, statusBarText);
#define NERLO_POPUP_BEGIN(text) pageBeginPopup(text);
#define NERLO_POPUP_END pageEndPopup();
#define NERLO_MENU_ITEM(text, command) pageAddMenuItem(text, command);
#include "ui.def"
    return window;
}

} // namespace nerlo::web
