/*
 * Carries out Windows-style calls on dialogs, controls and message boxes with Qt widgets. A handle
 * is turned into its widget on the way in, and the widget's class, found by a cast, decides which
 * Qt call does the work; a handle of the wrong kind is passed over or reads as empty. Texts come
 * in and go out as Windows-1251 and are QString in between. runModalDialog keeps a TemplateDialog
 * on its stack until the handler ends it through endDialog, and meanwhile dialogItem finds its
 * controls by id.
 */
#include "qt_window_system.hpp"

#include "template_dialog.hpp"
#include "ui_templates.hpp"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace nerlo::qt {
namespace {

// Windows multi-line edits keep line breaks as CR LF; Qt keeps LF.
QString toQtLineBreaks(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
// Meant for text out of a Qt edit, which holds bare LF: "a\nb" becomes "a\r\nb", but a text that
// already had CR LF would come out with the CR doubled.
QString toWindowsLineBreaks(QString text) {
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// WM_GETTEXT of any window: a caption, a control's text, a combo box's text field.
QString windowText(const QWidget* window) {
    // Top-level windows are settled first, since a dialog is none of the control classes tested
    // below: its text is its caption.
    if (window->isWindow()) {
        return window->windowTitle();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(window)) {
        return button->text();
    }
    if (const auto* groupBox = qobject_cast<const QGroupBox*>(window)) {
        return groupBox->title();
    }
    if (const auto* lineEdit = qobject_cast<const QLineEdit*>(window)) {
        return lineEdit->text();
    }
    if (const auto* textEdit = qobject_cast<const QPlainTextEdit*>(window)) {
        return toWindowsLineBreaks(textEdit->toPlainText());
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(window)) {
        return combo->currentText();
    }
    if (const auto* label = qobject_cast<const QLabel*>(window)) {
        return label->text();
    }
    return {}; // a list box has no text of its own
}

// WM_SETTEXT of any window.
void setWindowTextOf(QWidget* window, const QString& text) {
    if (window->isWindow()) {
        window->setWindowTitle(text);
    } else if (auto* button = qobject_cast<QPushButton*>(window)) {
        button->setText(text);
    } else if (auto* groupBox = qobject_cast<QGroupBox*>(window)) {
        groupBox->setTitle(text);
    } else if (auto* lineEdit = qobject_cast<QLineEdit*>(window)) {
        // setText emits textChanged when the text differs, so a field of a TemplateDialog sends
        // its edit-change command from inside this call, before the caller goes on.
        lineEdit->setText(text);
        lineEdit->setCursorPosition(0); // the start of the text in view, as Windows shows a new text
    } else if (auto* textEdit = qobject_cast<QPlainTextEdit*>(window)) {
        textEdit->setPlainText(toQtLineBreaks(text));
    } else if (auto* combo = qobject_cast<QComboBox*>(window)) {
        // Changes the text field and leaves the selected item alone. textEdited, the signal behind
        // the combo box's edit-change command, is emitted for typing only, so a text set here is
        // not reported to the handler.
        combo->setEditText(text);
    } else if (auto* label = qobject_cast<QLabel*>(window)) {
        label->setText(text);
    }
}

// The cast gives null for a null widget and for a window that is not a TemplateDialog; the callers
// test for it and then do nothing or return null.
TemplateDialog* templateDialog(Window dialog) {
    return dynamic_cast<TemplateDialog*>(toWidget(dialog));
}

} // namespace

Window QtWindowSystem::dialogItem(Window dialog, int controlId) {
    TemplateDialog* owner = templateDialog(dialog);
    return owner != nullptr ? toWindow(owner->control(controlId)) : nullptr;
}

void QtWindowSystem::enableWindow(Window window, bool enable) {
    if (QWidget* widget = toWidget(window)) {
        widget->setEnabled(enable);
    }
}

void QtWindowSystem::setDialogItemText(Window dialog, int controlId, const char* text) {
    setWindowText(dialogItem(dialog, controlId), text);
}

std::size_t QtWindowSystem::dialogItemText(Window dialog, int controlId, char* buffer, std::size_t size) {
    // A control that is not there is read as an empty text, so the buffer is filled through the
    // same call either way.
    const QWidget* control = toWidget(dialogItem(dialog, controlId));
    return copyControlText(control != nullptr ? toWindows1251(windowText(control)) : std::string(), buffer,
                           size);
}

void QtWindowSystem::setWindowText(Window window, const char* text) {
    if (QWidget* widget = toWidget(window)) {
        setWindowTextOf(widget, fromWindows1251(text));
        // The text just set may be a caption or group box title that names other controls, so the
        // dialog copies its titles into their accessible names again, after the change.
        if (auto* dialog = dynamic_cast<TemplateDialog*>(widget->window())) {
            dialog->refreshAccessibleNames();
        }
    }
}

void QtWindowSystem::listBoxAddString(Window listBox, const char* text) {
    if (auto* list = qobject_cast<QListWidget*>(toWidget(listBox))) {
        list->addItem(fromWindows1251(text));
    }
}

int QtWindowSystem::listBoxCurrentSelection(Window listBox) {
    if (const auto* list = qobject_cast<QListWidget*>(toWidget(listBox))) {
        // Read from the selected items and not from the current row: TemplateDialog clears the
        // list's current item while the list is without focus, and the selection is what remains.
        const QList<QListWidgetItem*> selected = list->selectedItems();
        if (!selected.isEmpty()) {
            return list->row(selected.front());
        }
    }
    return noSelection;
}

void QtWindowSystem::listBoxText(Window listBox, int index, char* buffer, std::size_t size) {
    const auto* list = qobject_cast<QListWidget*>(toWidget(listBox));
    const QListWidgetItem* item = list != nullptr ? list->item(index) : nullptr;
    copyControlText(item != nullptr ? toWindows1251(item->text()) : std::string(), buffer, size);
}

void QtWindowSystem::comboBoxAddString(Window comboBox, const char* text) {
    auto* combo = qobject_cast<QComboBox*>(toWidget(comboBox));
    if (combo == nullptr) {
        return;
    }
    // Adding to a Windows combo box selects nothing and leaves its text field alone; a QComboBox selects
    // its first item, so that is undone without telling the dialog.
    const QString editText = combo->currentText();
    // With an empty list, selection -1 and "12" typed in the field, addItem would move the
    // selection to 0 and put the new item's text in the field; both are then set back to -1 and
    // "12". Later additions leave the selection where it was, and nothing needs undoing.
    const int selection = combo->currentIndex();
    const QSignalBlocker blocker(combo);
    combo->addItem(fromWindows1251(text));
    if (combo->currentIndex() != selection) {
        combo->setCurrentIndex(selection);
        // Has to follow setCurrentIndex, which overwrites the text field with the text of the item
        // it selects, or with nothing for -1.
        combo->setEditText(editText);
    }
}

int QtWindowSystem::comboBoxCurrentSelection(Window comboBox) {
    const auto* combo = qobject_cast<QComboBox*>(toWidget(comboBox));
    return combo != nullptr ? combo->currentIndex() : noSelection;
}

// Blocks until the dialog has ended. The dialog is a local object, so its handle and those of its
// controls are dead once this returns, and the handler has to live only as long as the call.
std::intptr_t QtWindowSystem::runModalDialog(const char* templateName, Window owner, DialogHandler& handler) {
    const DecodedDialog* decoded = findDecodedDialog(templateName);
    if (decoded == nullptr) {
        return failedResult;
    }
    TemplateDialog dialog(*decoded, toWidget(owner), handler);
    return dialog.run();
}

void QtWindowSystem::endDialog(Window dialog, std::intptr_t result) {
    // The dialog is only marked as ended and hidden here, not destroyed, so a handler may call
    // this in the middle of an event and go on using the dialog until it returns.
    if (TemplateDialog* owner = templateDialog(dialog)) {
        owner->end(result);
    }
}

Window QtWindowSystem::focusWindow() {
    return toWindow(QApplication::focusWidget());
}

int QtWindowSystem::messageBox(Window owner, const char* text, const char* caption, unsigned flags) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (messageBoxIcon(flags)) {
    case MessageBoxIcon::None:
        break;
    case MessageBoxIcon::Stop:
        icon = QMessageBox::Critical;
        break;
    case MessageBoxIcon::Question:
        icon = QMessageBox::Question;
        break;
    case MessageBoxIcon::Exclamation:
        icon = QMessageBox::Warning;
        break;
    case MessageBoxIcon::Information:
        icon = QMessageBox::Information;
        break;
    }
    // A control given as owner stands for the window it is in; without an owner the box belongs to
    // whichever window of the program is active, if there is one.
    QWidget* parent = toWidget(owner) != nullptr ? toWidget(owner)->window() : QApplication::activeWindow();
    QMessageBox box(icon, fromWindows1251(caption), fromWindows1251(text), QMessageBox::Ok, parent);
    // Keeps Qt from guessing that a text with angle brackets is rich text, so the message is shown
    // character by character.
    box.setTextFormat(Qt::PlainText);
    // Some desktop themes give dialog buttons stock icons; no other button of the program has one.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // The result of exec is not needed: OK is the only button, so closing the box with Escape
    // counts as OK too.
    return messageBoxOk;
}

} // namespace nerlo::qt
