/*
 * Describes read-only line edits to assistive tools as text that can be read and selected but not
 * edited. Qt calls the installed factory when it needs an interface for an object; the factory
 * answers for read-only line edits and leaves the others to Qt. The interface holds no state of
 * its own: each call reads or moves the field's text, selection and cursor, with offsets counted
 * in QString characters from 0 and ends exclusive.
 */
#include "read_only_field_accessible.hpp"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace nerlo::qt {
namespace {

class ReadOnlyFieldAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReadOnlyFieldAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    QAccessible::State state() const override {
        // The widget's general states, such as focused or disabled, are kept, and only those about
        // editing are set here.
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.editable = false;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return edit()->text();
        }
        return QAccessibleWidget::text(kind);
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            // The cast matters because the result travels as void*: the text interface is the
            // second base class, at another address than the object's first base, and the caller
            // uses the pointer as it is.
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // The text interface, over the field's text, selection and cursor.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // A line edit has at most one selection, so index 0 is the only one with a range. With
        // "2.5" selected in "12.50" the offsets are 1 and 4; without a selection both stay 0.
        if (selectionIndex == 0 && edit()->hasSelectedText()) {
            *startOffset = edit()->selectionStart();
            *endOffset = *startOffset + static_cast<int>(edit()->selectedText().size());
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) {
            edit()->deselect();
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) {
            // QLineEdit takes a start and a length, not an end: offsets 2 and 5 become
            // setSelection(2, 3).
            edit()->setSelection(startOffset, endOffset - startOffset);
        }
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override {
        const QString all = edit()->text();
        // A start equal to the length is allowed and gives an empty text. An end past the text is
        // cut off by mid: for "12.5", offsets 1 and 3 give "2." and offsets 1 and 9 give "2.5".
        if (startOffset < 0 || endOffset < startOffset || startOffset > all.size()) {
            return {};
        }
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(edit()->text().size()); }
    QRect characterRect(int offset) const override {
        const QString all = edit()->text();
        // The offset equal to the length is a cursor place after the last character, not a
        // character, so it has no rectangle.
        if (offset < 0 || offset >= all.size()) {
            return {};
        }
        QStyleOptionFrame option;
        option.initFrom(edit());
        const QRect contents = edit()->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit());
        const QFontMetrics metrics(edit()->font());
        const int left = contents.left() + metrics.horizontalAdvance(all.left(offset));
        const QRect local(left, contents.top(), metrics.horizontalAdvance(all.at(offset)), contents.height());
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        // Assistive tools give points in screen coordinates, while the field looks up positions in
        // its own.
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    // The field scrolls to keep its cursor in view, so moving the cursor brings the text into
    // sight; a selection is lost by it.
    void scrollToSubstring(int startIndex, int) override { edit()->setCursorPosition(startIndex); }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    // The constructor accepts nothing but a QLineEdit, which is why the cast needs no check.
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
};

} // namespace

QAccessibleInterface* readOnlyFieldAccessible(const QString&, QObject* object) {
    auto* edit = qobject_cast<QLineEdit*>(object);
    // Qt keeps the interface it gets for an object, so the field has to be read-only before it is
    // first asked about; TemplateDialog sets this when it creates the control. Null hands the
    // object on to the other factories and Qt's own interfaces.
    if (edit != nullptr && edit->isReadOnly()) {
        return new ReadOnlyFieldAccessible(edit);
    }
    return nullptr;
}

void installReadOnlyFieldAccessible() {
    // The initialiser of a local static runs once in the process, however many windows call this.
    static const bool installed = [] {
        QAccessible::installFactory(readOnlyFieldAccessible);
        return true;
    }();
    (void)installed;
}

} // namespace nerlo::qt
