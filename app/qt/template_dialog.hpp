// A modal dialog built from a template of resources/ui.def, with its events delivered to a DialogHandler
// the way the Windows dialog manager delivers them.
#pragma once

#include "ui_templates.hpp"
#include "window_system.hpp"

#include <QDialog>
#include <QPushButton>
#include <QString>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class QListWidget;

namespace nerlo::qt {

// The seam's opaque window handles are the widgets themselves.
inline Window toWindow(QWidget* widget) {
    return reinterpret_cast<Window>(widget);
}
inline QWidget* toWidget(Window window) {
    return reinterpret_cast<QWidget*>(window);
}

// Windows-1251 (NUL-terminated) to a QString and back, with the full table of the code page.
QString fromWindows1251(const char* text);
std::string toWindows1251(const QString& text);

// The dialog font: the desktop's general font (the application font Qt takes from the platform theme).
QFont dialogFont();

// The dialog units of a font (templates::DialogUnits), in pixels: the base width to fractions of a pixel,
// the base height the font's line height rounded up to whole pixels, so that a line of text fits a static
// 8 units high.
class DialogUnits : public templates::DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(double baseX, double baseY) : templates::DialogUnits(baseX, baseY) {}
    QRect toPixels(int x, int y, int cx, int cy) const;
};

class TemplateDialog : public QDialog {
public:
    TemplateDialog(const DecodedDialog& decoded, QWidget* owner, DialogHandler& handler);
    ~TemplateDialog() override;

    // The control with this template id, or null.
    QWidget* control(int id) const;

    // The units the dialog is laid out in: those of its font, widened where a text of a control (a label,
    // a button, a group title, a list item, a combo box option, a field's text) would not fit it. The
    // templates were drawn for a narrow 8-point font; every font then keeps their proportions.
    const DialogUnits& units() const { return units_; }

    // Gives the controls named after a group box's title or the dialog's caption their name again, after
    // that text has changed (the result field takes the selected property's name).
    void refreshAccessibleNames();

    // Sends the initialisation event, then runs the nested event loop until end() is called.
    std::intptr_t run();
    // EndDialog: the dialog closes once the current event has been answered.
    void end(std::intptr_t result);

protected:
    // Escape and the close box: command 2 (IDCANCEL). A handler that does not handle it gets the default
    // processing, which ends the dialog.
    void reject() override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The button Enter presses while this control has the focus (Qt's default button of the moment), by
    // the templates' rule (templates::enterTargetFrom). Null where the template has none.
    QPushButton* enterButtonFor(QWidget* focus) const;
    void followFocus(QWidget* focus);
    // Names each input, list and combo box for screen readers by the templates' rule (templates::labelFor):
    // after its static text, which becomes its buddy, the group box around it, or the dialog's caption.
    void nameControls();
    // Down or Up in a list without a selection selects its first item, as a Windows list box does.
    void keepCurrentItemWithFocus(QListWidget* list, QEvent* event);
    bool selectFirstListItem(QObject* watched, QEvent* event);

    struct Control {
        int id;
        QWidget* widget; // the control itself, named by its id
        const DecodedControl* source;
    };

    const DecodedDialog& decoded_;
    QWidget* owner_;
    DialogUnits units_{0, 0};

    Control createControl(const DecodedControl& control);
    // Places the dialog and every control in the units that let every text fit (units()).
    void layOut();
    DialogUnits fittingUnits() const;
    void placeDialog();
    void connectNotifications(const Control& control);
    EventReply deliver(DialogEvent::Kind kind, int commandId = 0, int notificationCode = 0);
    void sendCommand(int commandId, int notificationCode) {
        deliver(DialogEvent::Kind::Command, commandId, notificationCode);
    }
    void focusFirstTabStop();

    DialogHandler* handler_; // null once the dialog is being destroyed
    std::vector<Control> controls_;
    struct NamedAfter {
        QWidget* control;
        QWidget* source; // a group box, or the dialog itself
    };
    std::vector<NamedAfter> namedAfterTitles_;
    std::map<const QObject*, int> idsOfWatched_; // the controls whose focus changes are notified
    std::set<int> focused_;                      // which of them has the focus, as last notified
    bool ended_ = false;
    std::intptr_t result_ = 0;
};

} // namespace nerlo::qt
