// The menu, the dialog templates and the fixed texts of resources/ui.def as data, with the rules every
// front end applies to the templates alike: what each control is (its kind and flags, decoded once from
// the Windows styles), the dialog units, which static text names an input, which push button Enter
// presses and which F1 presses. No window system: the Qt front end builds its widgets from the decoded
// dialogs, the web page its elements.
//
// Every text is here twice: in Windows-1251, converted from ui.def's UTF-8 at compile time (the code
// page of the dialogs' texts; a character it lacks cannot build, as in the Windows resources), and in
// ui.def's own UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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

// ----- the decoded templates -----

// A rectangle in dialog units, or in pixels once converted.
struct DialogRect {
    int x, y, cx, cy;
    bool operator==(const DialogRect&) const = default;
};

// Dialog units, as the dialog manager derives them from the dialog font: a horizontal unit is a quarter of
// the base width, the average width of the 52 Latin letters (sampleText), a vertical unit an eighth of the
// base height, the font's character height.
class DialogUnits {
public:
    static constexpr std::string_view sampleText = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // From the width of sampleText and the character height, both measured in the dialog font.
    static DialogUnits ofFont(double sampleTextWidth, double characterHeight) {
        return {sampleTextWidth / static_cast<double>(sampleText.size()), characterHeight};
    }
    DialogUnits(double baseX, double baseY) : baseX_(baseX), baseY_(baseY) {}
    // The base width at which a width of `units` horizontal units spans `width` (pixels or ems).
    static double baseXSpanning(double width, int units) { return width * 4 / units; }
    double baseX() const { return baseX_; }
    double baseY() const { return baseY_; }
    // One unit, in the measure the bases were given in (pixels, or ems of the font).
    double unitX() const { return baseX_ / 4; }
    double unitY() const { return baseY_ / 8; }
    int toPixelsX(int units) const;
    int toPixelsY(int units) const;
    // Both edges rounded, so that rectangles that meet in units meet in pixels.
    DialogRect toPixels(const DialogRect& units) const;

private:
    double baseX_;
    double baseY_;
};

// What a control of a template is, whatever window system draws it.
enum class ControlKind {
    PushButton, // "Button", BS_PUSHBUTTON or BS_DEFPUSHBUTTON
    GroupBox,   // "Button", BS_GROUPBOX: a frame with a title around other controls
    Edit,       // "Edit", one line or several
    ListBox,    // "ListBox"
    ComboBox,   // "ComboBox", CBS_DROPDOWN: a text field over a list that drops down
    Label,      // "Static", SS_LEFT or SS_CENTER
    Icon,       // "Static", SS_ICON: the text names the icon resource
};

// The styles of a control that change what a front end draws or how it takes the focus.
struct ControlFlags {
    bool tabStop = false;              // WS_TABSTOP
    bool disabled = false;             // WS_DISABLED
    bool border = false;               // WS_BORDER
    bool verticalScroll = false;       // WS_VSCROLL
    bool staticEdge = false;           // WS_EX_STATICEDGE: a thin sunken edge
    bool defaultButton = false;        // push buttons: BS_DEFPUSHBUTTON
    bool multiline = false;            // edits: ES_MULTILINE
    bool readOnly = false;             // edits: ES_READONLY
    bool autoHorizontalScroll = false; // edits: ES_AUTOHSCROLL (a multi-line edit does not wrap)
    bool centred = false;              // labels: SS_CENTER
};

struct DecodedControl {
    const ControlTemplate* source; // its id and texts
    ControlKind kind;
    ControlFlags flags;
    DialogRect rect;            // dialog units; a combo box's height includes its dropped-down list
    std::optional<Label> label; // what names it (labelFor); none but for inputs
    // The default push button after it in the tab order (enterButtonAfter): the one Enter presses from it,
    // unless it is a push button, which presses itself. Null where the template has none.
    const ControlTemplate* enterButton;
};

// The window styles of a dialog that a front end follows.
struct DialogFlags {
    bool caption = false;     // WS_CAPTION: a title bar
    bool systemMenu = false;  // WS_SYSMENU: the close box
    bool minimizeBox = false; // WS_MINIMIZEBOX
    bool centred = false;     // DS_CENTER: centred on the screen, not placed from the owner's client area
};

struct DecodedDialog {
    const DialogTemplate* source; // its name and caption
    DialogFlags flags;
    // Dialog units; the client area, placed from the owner's client area unless the dialog is centred.
    DialogRect rect;
    std::vector<DecodedControl> controls; // template order, which is the tab order
    const ControlTemplate* helpButton;    // helpKeyTarget
};

// The decoded template of that name (decoded once, on first use), or null. Every control of ui.def
// decodes: a template with a control no front end can build does not compile.
const DecodedDialog* findDecodedDialog(std::string_view name);

} // namespace nerlo::templates
