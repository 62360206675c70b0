#include "dialog_templates.hpp"

#include "resource_ids.h"
#include "window_styles.h"
#include "windows1251.hpp"

#include <algorithm>

namespace nerlo::templates {
namespace {

#define NERLO_MENU_BEGIN(name) constexpr MenuEntry name##Entries[] = {
#define NERLO_MENU_END                                                                                       \
    }                                                                                                        \
    ;
#define NERLO_POPUP_BEGIN(text) {MenuEntry::Kind::PopupBegin, windows1251<text>.data(), text, 0},
#define NERLO_POPUP_END {MenuEntry::Kind::PopupEnd, nullptr, nullptr, 0},
#define NERLO_MENU_ITEM(text, command) {MenuEntry::Kind::Item, windows1251<text>.data(), text, command},
#define NERLO_DIALOG_BEGIN(name, x, y, cx, cy, style, caption) constexpr ControlTemplate name##Controls[] = {
#define NERLO_CONTROL(text, id, windowClass, style, x, y, cx, cy, exStyle)                                   \
    {windows1251<text>.data(),                                                                               \
     text,                                                                                                   \
     id,                                                                                                     \
     windowClass,                                                                                            \
     static_cast<unsigned long>(style),                                                                      \
     x,                                                                                                      \
     y,                                                                                                      \
     cx,                                                                                                     \
     cy,                                                                                                     \
     static_cast<unsigned long>(exStyle)},
#define NERLO_DIALOG_END                                                                                     \
    }                                                                                                        \
    ;
#include "ui.def"

#define NERLO_DIALOG_BEGIN(name, x, y, cx, cy, style, caption)                                               \
    DialogTemplate{#name,                                                                                    \
                   x,                                                                                        \
                   y,                                                                                        \
                   cx,                                                                                       \
                   cy,                                                                                       \
                   static_cast<unsigned long>(style),                                                        \
                   windows1251<caption>.data(),                                                              \
                   caption,                                                                                  \
                   name##Controls},
constexpr DialogTemplate dialogTemplates[] = {
#include "ui.def"
};

constexpr unsigned long buttonTypeMask = 0x0F;
constexpr unsigned long staticTypeMask = 0x1F;

// A rectangle in dialog units with inclusive edges.
struct Rect {
    int left, top, right, bottom;
    bool contains(const Rect& inner) const {
        return left <= inner.left && inner.right <= right && top <= inner.top && inner.bottom <= bottom;
    }
};

Rect rectOf(const ControlTemplate& control, int height) {
    return {control.x, control.y, control.x + control.cx - 1, control.y + height - 1};
}

bool isInput(const ControlTemplate& control) {
    return control.windowClass == "Edit" || control.windowClass == "ListBox" ||
           control.windowClass == "ComboBox";
}

bool isTextLabel(const ControlTemplate& control) {
    const unsigned long type = control.style & staticTypeMask;
    return control.windowClass == "Static" && (type == SS_LEFT || type == SS_CENTER) && *control.text != '\0';
}

bool isGroupBox(const ControlTemplate& control) {
    return control.windowClass == "Button" && (control.style & buttonTypeMask) == BS_GROUPBOX;
}

const ControlTemplate* staticLabelOf(const ControlTemplate& control,
                                     std::span<const ControlTemplate> controls) {
    constexpr int nearAbove = 6; // the gaps between a label and the field under it or beside it
    constexpr int nearLeft = 8;
    const Rect field = rectOf(control, control.cy);
    const ControlTemplate* best = nullptr;
    int bestDistance = 0;
    for (const ControlTemplate& candidate : controls) {
        if (!isTextLabel(candidate)) {
            continue;
        }
        const Rect label = rectOf(candidate, candidate.cy);
        const bool sameRow = label.top <= field.bottom && field.top <= label.bottom &&
                             label.right < field.left && field.left - label.right <= nearLeft;
        const bool above = label.bottom < field.top && field.top - label.bottom <= nearAbove &&
                           label.left <= field.left + control.cx / 2 && field.left <= label.right;
        if (!sameRow && !above) {
            continue;
        }
        const int distance = sameRow ? field.left - label.right : field.top - label.bottom;
        if (best == nullptr || distance < bestDistance) {
            best = &candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// The smallest group box whose frame holds the control's first line (a combo box's rectangle also
// holds its dropped-down list).
const ControlTemplate* groupOf(const ControlTemplate& control, std::span<const ControlTemplate> controls) {
    constexpr int lineHeight = 8;
    const Rect firstLine = rectOf(control, std::min(control.cy, lineHeight));
    const ControlTemplate* best = nullptr;
    for (const ControlTemplate& candidate : controls) {
        if (isGroupBox(candidate) && rectOf(candidate, candidate.cy).contains(firstLine) &&
            (best == nullptr || best->cx * best->cy > candidate.cx * candidate.cy)) {
            best = &candidate;
        }
    }
    return best;
}

const ControlTemplate* findControl(const DialogTemplate& dialog, int controlId) {
    const auto found =
        std::find_if(dialog.controls.begin(), dialog.controls.end(),
                     [controlId](const ControlTemplate& control) { return control.id == controlId; });
    return found == dialog.controls.end() ? nullptr : &*found;
}

} // namespace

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
#define NERLO_TEXT(name, text) extern const char* const name = windows1251<text>.data();
#include "ui.def"
} // namespace texts
namespace textsUtf8 {
#define NERLO_TEXT(name, text) extern const char* const name = text;
#include "ui.def"
} // namespace textsUtf8

bool isPushButton(const ControlTemplate& control) {
    const unsigned long type = control.style & buttonTypeMask;
    return control.windowClass == "Button" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

bool isDefaultPushButton(const ControlTemplate& control) {
    return control.windowClass == "Button" && (control.style & buttonTypeMask) == BS_DEFPUSHBUTTON;
}

std::optional<Label> labelFor(const DialogTemplate& dialog, int controlId) {
    const ControlTemplate* control = findControl(dialog, controlId);
    if (control == nullptr || !isInput(*control)) {
        return std::nullopt;
    }
    if (const ControlTemplate* label = staticLabelOf(*control, dialog.controls)) {
        return Label{Label::Source::StaticText, label->id};
    }
    if (const ControlTemplate* group = groupOf(*control, dialog.controls)) {
        return Label{Label::Source::GroupBox, group->id};
    }
    return Label{Label::Source::Caption, 0};
}

const ControlTemplate* enterButtonAfter(const DialogTemplate& dialog, std::size_t index) {
    const std::size_t count = dialog.controls.size();
    for (std::size_t step = 1; step <= count; ++step) {
        const ControlTemplate& next = dialog.controls[(index + step) % count];
        if (isDefaultPushButton(next)) {
            return &next;
        }
    }
    return nullptr;
}

const ControlTemplate* enterTargetFrom(const DialogTemplate& dialog, int controlId) {
    const ControlTemplate* control = findControl(dialog, controlId);
    if (control == nullptr || isPushButton(*control)) {
        return control;
    }
    return enterButtonAfter(dialog, static_cast<std::size_t>(control - dialog.controls.data()));
}

const ControlTemplate* helpKeyTarget(const DialogTemplate& dialog) {
    const ControlTemplate* help = findControl(dialog, IDC_HELP_BUTTON);
    return help != nullptr && isPushButton(*help) ? help : nullptr;
}

} // namespace nerlo::templates
