/*
 * Builds constant tables of menu entries, dialogs and fixed texts by including ui.def three times
 * under different macro definitions. The first pass makes the menu and control arrays, the second
 * a table of dialogs that refers to those control arrays, and the third the text constants, so the
 * first must precede the second. The lookup functions hand out pointers and spans into these
 * static tables, which stay valid for the whole run.
 */
#include "ui_templates.hpp"

#include "resource_ids.h"
#include "window_styles.h"
#include "windows1251.hpp"

#include <array>

namespace nerlo::qt {
namespace {

// The array name is pasted together: NerloMenu becomes NerloMenuEntries, the name nerloMenu()
// returns.
#define NERLO_MENU_BEGIN(name) constexpr MenuEntry name##Entries[] = {
#define NERLO_MENU_END                                                                                       \
    }                                                                                                        \
    ;
#define NERLO_POPUP_BEGIN(text) {MenuEntry::Kind::PopupBegin, windows1251<text>.data(), 0},
// Nesting is kept flat, as begin and end markers in one array. An end marker has a null text, so
// check the kind before reading it.
#define NERLO_POPUP_END {MenuEntry::Kind::PopupEnd, nullptr, 0},
#define NERLO_MENU_ITEM(text, command) {MenuEntry::Kind::Item, windows1251<text>.data(), command},
#define NERLO_DIALOG_BEGIN(name, x, y, cx, cy, style, caption) constexpr ControlTemplate name##Controls[] = {
#define NERLO_CONTROL(text, id, windowClass, style, x, y, cx, cy, exStyle)                                   \
    {windows1251<text>.data(),           id, windowClass, static_cast<unsigned long>(style), x, y, cx, cy,   \
     static_cast<unsigned long>(exStyle)},
#define NERLO_DIALOG_END                                                                                     \
    }                                                                                                        \
    ;
#include "ui.def"

// A dialog called Sample would get the lookup name "Sample" and the array SampleControls.
#define NERLO_DIALOG_BEGIN(name, x, y, cx, cy, style, caption)                                               \
    DialogTemplate{#name,                                                                                    \
                   x,                                                                                        \
                   y,                                                                                        \
                   cx,                                                                                       \
                   cy,                                                                                       \
                   static_cast<unsigned long>(style),                                                        \
                   windows1251<caption>.data(),                                                              \
                   name##Controls},
constexpr DialogTemplate dialogTemplates[] = {
#include "ui.def"
};

} // namespace

// Compares the whole name, case included, and returns null when no dialog matches.
const DialogTemplate* findDialogTemplate(std::string_view name) {
    for (const DialogTemplate& dialog : dialogTemplates) {
        if (dialog.name == name) {
            return &dialog;
        }
    }
    return nullptr;
}

std::span<const MenuEntry> nerloMenu() {
    return NerloMenuEntries;
}

namespace texts {
// Without extern, a const pointer at namespace scope would have internal linkage and other sources
// could not link to it.
#define NERLO_TEXT(name, text) extern const char* const name = windows1251<text>.data();
#include "ui.def"
} // namespace texts

} // namespace nerlo::qt
