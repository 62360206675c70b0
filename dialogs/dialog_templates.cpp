/*
 * Turns ui.def into constant tables by including it several times under different macros, then
 * answers questions about them. kindOf and flagsOf decode the Windows styles, the rectangle
 * helpers find what names an input, and the enter and help functions find the button a key
 * presses. decode combines these answers for one dialog, and findDecodedDialog keeps the results
 * for the whole run. A static_assert proves that every control has a kind, which decode relies on.
 */
#include "dialog_templates.hpp"

#include "resource_ids.h"
#include "window_styles.h"
#include "windows1251.hpp"

#include <algorithm>
#include <cmath>

namespace nerlo::templates {
namespace {

// The first pass over ui.def makes one array per menu and one per dialog, named after it with
// Entries or Controls appended. Each text is stored as a Windows-1251 pointer and as the UTF-8
// literal.
#define NERLO_MENU_BEGIN(name) constexpr MenuEntry name##Entries[] = {
#define NERLO_MENU_END                                                                                       \
    }                                                                                                        \
    ;
#define NERLO_POPUP_BEGIN(text) {MenuEntry::Kind::PopupBegin, windows1251<text>.data(), text, 0},
#define NERLO_POPUP_END {MenuEntry::Kind::PopupEnd, nullptr, nullptr, 0},
#define NERLO_MENU_ITEM(text, command) {MenuEntry::Kind::Item, windows1251<text>.data(), text, command},
// The position, style and caption are dropped here; the second pass picks them up.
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

// The second pass makes one table row per dialog. It must follow the first, because name##Controls
// refers to an array made there, from which the span also takes its length.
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

// The low bits of a style hold a type number, not separate flags, so they are masked and compared
// whole. SS_ICON is 3 and SS_CENTER is 1: a bit test for SS_CENTER would also accept an icon.
constexpr unsigned long buttonTypeMask = 0x0F;
constexpr unsigned long staticTypeMask = 0x1F;
constexpr unsigned long comboBoxTypeMask = 0x03;

constexpr bool has(unsigned long style, unsigned long flag) {
    // All bits of the flag must be set. WS_CAPTION consists of two bits, one of them WS_BORDER, so
    // a test for any common bit would give a title bar to a dialog that only has a border.
    return (style & flag) == flag;
}

// What a control is, from its window class and the type bits of its style; none for a control no front
// end builds.
constexpr std::optional<ControlKind> kindOf(const ControlTemplate& control) {
    // A type without a case leaves its switch and reaches nullopt at the end, as an unknown window
    // class does.
    if (control.windowClass == "Button") {
        switch (control.style & buttonTypeMask) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            return ControlKind::PushButton;
        case BS_GROUPBOX:
            return ControlKind::GroupBox;
        }
    } else if (control.windowClass == "Edit") {
        return ControlKind::Edit;
    } else if (control.windowClass == "ListBox") {
        return ControlKind::ListBox;
    } else if (control.windowClass == "ComboBox") {
        if ((control.style & comboBoxTypeMask) == CBS_DROPDOWN) {
            return ControlKind::ComboBox;
        }
    } else if (control.windowClass == "Static") {
        switch (control.style & staticTypeMask) {
        case SS_LEFT:
        case SS_CENTER:
            return ControlKind::Label;
        case SS_ICON:
            return ControlKind::Icon;
        }
    }
    return std::nullopt;
}

constexpr bool everyControlDecodes() {
    for (const DialogTemplate& dialog : dialogTemplates) {
        for (const ControlTemplate& control : dialog.controls) {
            if (!kindOf(control)) {
                return false;
            }
        }
    }
    return true;
}
// Checked at compile time over the whole table, so decode can dereference kindOf without a test.
static_assert(everyControlDecodes(), "ui.def has a control of a class or style no front end builds");

ControlFlags flagsOf(const ControlTemplate& control, ControlKind kind) {
    ControlFlags flags;
    flags.tabStop = has(control.style, WS_TABSTOP);
    flags.disabled = has(control.style, WS_DISABLED);
    flags.border = has(control.style, WS_BORDER);
    flags.verticalScroll = has(control.style, WS_VSCROLL);
    flags.staticEdge = has(control.exStyle, WS_EX_STATICEDGE);
    // The class-specific bits are read only under their own kind, since the same bit differs in
    // meaning between classes: ES_MULTILINE is 4, a bit that BS_GROUPBOX (7) also contains.
    switch (kind) {
    case ControlKind::PushButton:
        flags.defaultButton = (control.style & buttonTypeMask) == BS_DEFPUSHBUTTON;
        break;
    case ControlKind::Edit:
        flags.multiline = has(control.style, ES_MULTILINE);
        flags.readOnly = has(control.style, ES_READONLY);
        flags.autoHorizontalScroll = has(control.style, ES_AUTOHSCROLL);
        break;
    case ControlKind::Label:
        flags.centred = (control.style & staticTypeMask) == SS_CENTER;
        break;
    default:
        break;
    }
    return flags;
}

// A rectangle in dialog units with inclusive edges.
struct Rect {
    int left, top, right, bottom;
    bool contains(const Rect& inner) const {
        return left <= inner.left && inner.right <= right && top <= inner.top && inner.bottom <= bottom;
    }
};

// The height is a parameter so that groupOf can pass the first line only. With inclusive edges, x
// 10 and cx 20 cover 10 to 29.
Rect rectOf(const ControlTemplate& control, int height) {
    return {control.x, control.y, control.x + control.cx - 1, control.y + height - 1};
}

bool isInput(const ControlTemplate& control) {
    return control.windowClass == "Edit" || control.windowClass == "ListBox" ||
           control.windowClass == "ComboBox";
}

bool isTextLabel(const ControlTemplate& control) {
    const unsigned long type = control.style & staticTypeMask;
    // An empty static text is passed over, as it could not name anything.
    return control.windowClass == "Static" && (type == SS_LEFT || type == SS_CENTER) && *control.text != '\0';
}

bool isGroupBox(const ControlTemplate& control) {
    return control.windowClass == "Button" && (control.style & buttonTypeMask) == BS_GROUPBOX;
}

// Measures every text label against the field and keeps the nearest that lies on its row or just
// above it. A field at x 60 with a label at x 10, cx 45 has a distance of 60 - 54 = 6, which is
// within nearLeft. As edges are inclusive, a label that touches the field has a distance of 1.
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
        // The label must also overlap the field sideways: it starts no further right than the
        // field's middle and reaches at least its left edge. This keeps out the heading of a
        // neighbouring column.
        const bool above = label.bottom < field.top && field.top - label.bottom <= nearAbove &&
                           label.left <= field.left + control.cx / 2 && field.left <= label.right;
        if (!sameRow && !above) {
            continue;
        }
        // Only one of the two cases can hold, since sameRow needs a vertical overlap and above
        // excludes it; each distance is therefore the gap in its own direction.
        const int distance = sameRow ? field.left - label.right : field.top - label.bottom;
        // The strict comparison leaves a tie to the label that comes first in the template.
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
    // A combo box 60 units high is tested as 8 units, while a control lower than 8 keeps its own
    // height.
    const Rect firstLine = rectOf(control, std::min(control.cy, lineHeight));
    const ControlTemplate* best = nullptr;
    for (const ControlTemplate& candidate : controls) {
        // Of nested boxes the one with the smaller area wins, and of equal ones the earlier.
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
    // The pointer leads into the template's own array, which enterTargetFrom uses to work out the
    // index. If an id occurs more than once, the first control is found.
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
// A const pointer at namespace scope has internal linkage by default; extern keeps it visible to
// other files although it is defined here.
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
    // The null test must come first; after this line the control exists and is an input, so some
    // label is always returned, with the caption as the last resort.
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

// With 5 controls and index 3 the steps visit 4, 0, 1, 2 and finally 3 itself. An empty template
// skips the loop, so the remainder is never taken by zero.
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
    // One return serves both cases: an unknown id gives null, and a push button gives itself.
    if (control == nullptr || isPushButton(*control)) {
        return control;
    }
    // The controls lie in one contiguous array, so the pointer difference is the index in the tab
    // order.
    return enterButtonAfter(dialog, static_cast<std::size_t>(control - dialog.controls.data()));
}

const ControlTemplate* helpKeyTarget(const DialogTemplate& dialog) {
    const ControlTemplate* help = findControl(dialog, IDC_HELP_BUTTON);
    // The id alone is not enough: a control of another kind with this id gives null.
    return help != nullptr && isPushButton(*help) ? help : nullptr;
}

int DialogUnits::toPixelsX(int units) const {
    // lround rounds halves away from zero: with a base width of 6 a unit is 1.5 pixels, and 3
    // units (4.5) become 5.
    return static_cast<int>(std::lround(units * unitX()));
}

int DialogUnits::toPixelsY(int units) const {
    return static_cast<int>(std::lround(units * unitY()));
}

DialogRect DialogUnits::toPixels(const DialogRect& units) const {
    const int left = toPixelsX(units.x);
    const int top = toPixelsY(units.y);
    // The size is the difference of the rounded edges. At 1.5 pixels a unit, x 1 and cx 3 give a
    // left edge of 2 and a right edge of 6, so a width of 4, and a neighbour at x 4 starts at
    // exactly 6. Rounding cx alone would give 5 and an overlap.
    return {left, top, toPixelsX(units.x + units.cx) - left, toPixelsY(units.y + units.cy) - top};
}

namespace {

DecodedDialog decode(const DialogTemplate& dialog) {
    // The initialiser follows the member order of DecodedDialog: source, flags, rect, controls,
    // help button. The flags and controls start empty and are filled below.
    DecodedDialog decoded{&dialog, {}, {dialog.x, dialog.y, dialog.cx, dialog.cy}, {}, helpKeyTarget(dialog)};
    decoded.flags.caption = has(dialog.style, WS_CAPTION);
    decoded.flags.systemMenu = has(dialog.style, WS_SYSMENU);
    decoded.flags.minimizeBox = has(dialog.style, WS_MINIMIZEBOX);
    decoded.flags.centred = has(dialog.style, DS_CENTER);
    for (std::size_t index = 0; index < dialog.controls.size(); ++index) {
        const ControlTemplate& control = dialog.controls[index];
        const ControlKind kind = *kindOf(control);
        decoded.controls.push_back({&control,
                                    kind,
                                    flagsOf(control, kind),
                                    {control.x, control.y, control.cx, control.cy},
                                    labelFor(dialog, control.id),
                                    enterButtonAfter(dialog, index)});
    }
    return decoded;
}

} // namespace

const DecodedDialog* findDecodedDialog(std::string_view name) {
    // The first call builds the list for all dialogs, and the language makes this happen once even
    // with several threads. The vector is const afterwards, so the pointers handed out stay valid
    // while the program runs.
    static const std::vector<DecodedDialog> decodedDialogs = [] {
        std::vector<DecodedDialog> all;
        for (const DialogTemplate& dialog : dialogTemplates) {
            all.push_back(decode(dialog));
        }
        return all;
    }();
    const auto found =
        std::find_if(decodedDialogs.begin(), decodedDialogs.end(),
                     [name](const DecodedDialog& dialog) { return dialog.source->name == name; });
    return found == decodedDialogs.end() ? nullptr : &*found;
}

} // namespace nerlo::templates
