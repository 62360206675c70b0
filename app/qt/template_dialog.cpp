/*
 * Builds a Qt dialog from a decoded Windows dialog template and runs it modally, reporting what
 * happens in it to a DialogHandler as Windows-style commands. The constructor creates the controls
 * in template order, connects their signals, lays them out and names them for assistive tools; run
 * then sends the initialisation event, lays out again and waits until end has stored a result.
 * Signals, focus changes and cancelling all reach the handler through deliver, which needs
 * handler_ to be set. controls_ ties each id to its widget and its template entry, and layout,
 * focus, naming and destruction all work from it.
 */
#include "template_dialog.hpp"

#include "program_icon.hpp"
#include "resource_ids.h"
#include "windows1251.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>

namespace nerlo::qt {

// Goes through UTF-16, the form QString keeps its text in, so the code page table is needed only
// in windows1251ToUtf16 and its counterpart.
QString fromWindows1251(const char* text) {
    return QString::fromStdU16String(windows1251ToUtf16(text));
}

std::string toWindows1251(const QString& text) {
    return utf16ToWindows1251(text.toStdU16String());
}

QFont dialogFont() {
    // The font set for the class QDialog, which a desktop theme may make different from the
    // application's general font.
    return QApplication::font("QDialog");
}

namespace {

// Measures the sample text in fractions of a pixel, so that the average character width is not
// rounded before it is scaled up to whole controls. The height is rounded up: 14.2 pixels count as
// 15, so a row measured in these units is not lower than the font.
templates::DialogUnits unitsOfFont(const QFont& font) {
    const QFontMetricsF metrics(font);
    const std::string_view sample = templates::DialogUnits::sampleText;
    return templates::DialogUnits::ofFont(
        metrics.horizontalAdvance(QString::fromLatin1(sample.data(), static_cast<qsizetype>(sample.size()))),
        std::ceil(metrics.height()));
}

} // namespace

DialogUnits::DialogUnits(const QFont& font) : templates::DialogUnits(unitsOfFont(font)) {}

QRect DialogUnits::toPixels(int x, int y, int cx, int cy) const {
    // Named with its class because this overload hides the one of the base class.
    const templates::DialogRect pixels = templates::DialogUnits::toPixels({x, y, cx, cy});
    return {pixels.x, pixels.y, pixels.cx, pixels.cy};
}

namespace {

// A combo box that tells when its list drops down and closes up (CBN_DROPDOWN, CBN_CLOSEUP).
class NotifyingComboBox : public QComboBox {
public:
    NotifyingComboBox(QWidget* parent, std::function<void(int)> notify)
        : QComboBox(parent), notify_(std::move(notify)) {}

    // While its list is dropped down the control keeps the focus, as a Windows combo box does, although
    // Qt hands it to the list's popup window.
    bool listShown() const { return listShown_; }

    // The handler hears of the drop-down before the list opens, so items it adds then are already
    // shown. listShown_ has to be set before the base call, because the focus moves to the popup
    // during that call and eventFilter must by then know that it went to the box's own list.
    void showPopup() override {
        notify_(notification::comboBoxDropDown);
        listShown_ = true;
        QComboBox::showPopup();
    }
    // Qt also calls this when the box is hidden with its list closed; only a list that was shown closes up.
    void hidePopup() override {
        // listShown_ is still set during the base call, so the focus coming back from the list is
        // not taken for a new arrival. It is cleared before the notification, which keeps a nested
        // hidePopup from reporting the same closing twice.
        QComboBox::hidePopup();
        if (listShown_) {
            listShown_ = false;
            notify_(notification::comboBoxCloseUp);
        }
    }

private:
    std::function<void(int)> notify_;
    bool listShown_ = false;
};

// On Linux, Qt's own accessible combo box gives its current text as its name (a label is to be found by
// relations, and the template's labels are group boxes). Ours gives the name it was given, and the
// current text as its value.
class NamedComboBoxAccessible : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            // The factory below creates this interface for combo boxes only, so the cast needs no
            // check.
            return static_cast<const QComboBox*>(widget())->currentText();
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* namedComboBoxAccessible(const QString&, QObject* object) {
    // A dynamic_cast, since NotifyingComboBox has no meta-object of its own for qobject_cast to
    // tell it from a plain QComboBox. Other objects get null and keep the interface they would
    // have had.
    if (auto* combo = dynamic_cast<NotifyingComboBox*>(object)) {
        return new NamedComboBoxAccessible(combo);
    }
    return nullptr;
}

bool isReadOnlyEdit(const QWidget* widget) {
    if (const auto* lineEdit = qobject_cast<const QLineEdit*>(widget)) {
        return lineEdit->isReadOnly();
    }
    const auto* textEdit = qobject_cast<const QPlainTextEdit*>(widget);
    return textEdit != nullptr && textEdit->isReadOnly();
}

// Read-only edits show the dialog's face colour behind their text, as Windows draws them.
void showAsReadOnly(QWidget* edit, const QPalette& dialogPalette) {
    // Starts from the edit's own palette and changes just the background, in all three colour
    // groups, so the field keeps the face colour when the window is inactive or the field is
    // disabled.
    QPalette palette = edit->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, dialogPalette.color(group, QPalette::Window));
    }
    edit->setPalette(palette);
}

} // namespace

// The decoded template must outlive the dialog: the entries of controls_ point into it. So must
// the handler, which is held by pointer and not owned.
TemplateDialog::TemplateDialog(const DecodedDialog& decoded, QWidget* owner, DialogHandler& handler)
    : QDialog(owner), decoded_(decoded), owner_(owner), handler_(&handler) {
    // Done once in the process, with the first dialog, and before any of its combo boxes exists.
    static const bool accessibleComboBoxes = [] {
        QAccessible::installFactory(namedComboBoxAccessible);
        return true;
    }();
    (void)accessibleComboBoxes;
    // CustomizeWindowHint turns off the title bar and buttons Qt gives a dialog by default, so the
    // window has just those the template's flags add below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (decoded.flags.caption) {
        flags |= Qt::WindowTitleHint;
    }
    if (decoded.flags.systemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (decoded.flags.minimizeBox) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    setWindowFlags(flags);
    const DialogTemplate& source = *decoded.source;
    setWindowTitle(fromWindows1251(source.caption));
    setObjectName(QString::fromUtf8(source.name.data(), static_cast<qsizetype>(source.name.size())));
    // The desktop's font, not the template's 8-point "MS Sans Serif": the dialog units follow it, so the
    // whole layout grows with the font the user chose.
    setFont(dialogFont());
    // Tab moves through the controls in template order: each tab stop is chained to the one before
    // it, and controls without Qt::TabFocus are stepped over without breaking the chain.
    QWidget* previousTabStop = nullptr;
    for (const DecodedControl& decodedControl : decoded.controls) {
        const Control control = createControl(decodedControl);
        controls_.push_back(control);
        // Comes after createControl has put in the template's texts, so these first texts are not
        // reported to the handler as changes.
        connectNotifications(control);
        if (control.widget->focusPolicy() & Qt::TabFocus) {
            if (previousTabStop != nullptr) {
                setTabOrder(previousTabStop, control.widget);
            }
            previousTabStop = control.widget;
        }
    }
    // Group boxes only frame other controls: below them and transparent to the mouse, as on Windows.
    for (const Control& control : controls_) {
        if (qobject_cast<QGroupBox*>(control.widget) != nullptr) {
            control.widget->lower();
        }
    }
    // Gives the dialog a valid geometry now; run repeats this once the handler has filled the
    // controls.
    layOut();
    nameControls();

    // Keeps the default button in step with the focus. now is null when the program loses the
    // focus, and a combo box's dropped-down list is a window of its own, outside isAncestorOf; in
    // both cases the default button stays as it was.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && isAncestorOf(now)) {
            followFocus(now);
        }
    });
}

TemplateDialog::~TemplateDialog() {
    // The controls go first, while the dialog can still ignore the signals their destruction causes.
    handler_ = nullptr;
    // Deleting a focused control moves the focus, and the slot would then search controls_ while
    // some of its widgets are already gone.
    disconnect(qApp, nullptr, this, nullptr);
    for (const Control& control : controls_) {
        // The widgets are children of the dialog; deleting them here takes them off its list of
        // children, so QDialog does not delete them again.
        delete control.widget;
    }
}

QWidget* TemplateDialog::control(int id) const {
    // The first control in template order wins where several share an id; null means that the
    // dialog has no control with it.
    for (const Control& control : controls_) {
        if (control.id == id) {
            return control.widget;
        }
    }
    return nullptr;
}

// Creates the widget for one template entry with the styles the template asks for, at no
// particular place: layOut sets the geometry later. The result keeps a pointer to the entry passed
// in, so a copy that goes out of scope must not be given.
TemplateDialog::Control TemplateDialog::createControl(const DecodedControl& control) {
    const ControlTemplate& source = *control.source;
    const templates::ControlFlags& flags = control.flags;
    const QString text = fromWindows1251(source.text);
    // Each control kind needs a case in the switch that sets this, as the pointer is used without
    // a test right after it.
    QWidget* widget = nullptr;

    switch (control.kind) {
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, this);
        button->setAutoDefault(true); // which button is the default follows the focus (followFocus)
        widget = button;
        break;
    }
    case ControlKind::GroupBox:
        widget = new QGroupBox(text, this);
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget->setFocusPolicy(Qt::NoFocus);
        break;
    case ControlKind::Edit:
        if (flags.multiline) {
            auto* edit = new QPlainTextEdit(text, this);
            edit->setReadOnly(flags.readOnly);
            // An edit that scrolls sideways by itself keeps long lines whole; one that does not
            // wraps them at its width.
            edit->setLineWrapMode(flags.autoHorizontalScroll ? QPlainTextEdit::NoWrap
                                                             : QPlainTextEdit::WidgetWidth);
            edit->setVerticalScrollBarPolicy(flags.verticalScroll ? Qt::ScrollBarAlwaysOn
                                                                  : Qt::ScrollBarAlwaysOff);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // Tab goes on to the next control instead of putting a tab character into the text.
            edit->setTabChangesFocus(true);
            if (!flags.border) {
                edit->setFrameShape(QFrame::NoFrame);
            }
            widget = edit;
        } else {
            auto* edit = new QLineEdit(text, this);
            edit->setReadOnly(flags.readOnly);
            edit->setFrame(flags.border);
            widget = edit;
        }
        // Uses the dialog's palette at this moment; changeEvent repeats it when the theme changes.
        if (flags.readOnly) {
            showAsReadOnly(widget, palette());
        }
        // Follows the border settings on purpose: a field without a border but with a static edge
        // gets its frame back here.
        if (flags.staticEdge) {
            // A thin sunken edge: the field's own frame, drawn by the style, whole at any scale.
            if (auto* lineEdit = qobject_cast<QLineEdit*>(widget)) {
                lineEdit->setFrame(true);
            } else {
                static_cast<QFrame*>(widget)->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            }
        }
        break;
    case ControlKind::ListBox: {
        auto* list = new QListWidget(this);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setVerticalScrollBarPolicy(flags.verticalScroll ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (!flags.border) {
            list->setFrameShape(QFrame::NoFrame);
        }
        widget = list;
        break;
    }
    case ControlKind::ComboBox: {
        const int id = source.id;
        // The id is captured by value, because the function outlives this call and its references.
        auto* combo = new NotifyingComboBox(this, [this, id](int code) { sendCommand(id, code); });
        combo->setEditable(true);
        // Only a choice from the list selects an item: typed text is never matched, completed or added.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        // This connection is how a QComboBox selects the item that matches the typed text when
        // editing ends. It can be cut only after setEditable, which creates the line edit.
        QObject::disconnect(combo->lineEdit(), &QLineEdit::editingFinished, combo, nullptr);
        combo->setEditText(text);
        widget = combo;
        break;
    }
    case ControlKind::Label: {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setWordWrap(true);
        // Top alignment keeps the first line in place when a label is taller than its text, as a
        // QLabel would otherwise centre it vertically.
        label->setAlignment((flags.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget = label;
        break;
    }
    case ControlKind::Icon: {
        auto* label = new QLabel(this);
        // The text names the icon resource; assistive tools name the picture by the program.
        label->setPixmap(resourceIcon(text).pixmap(32, 32));
        label->setAccessibleName(QStringLiteral("Nerlo"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget = label;
        break;
    }
    }

    widget->setObjectName(QString::number(source.id));
    // Labels and group boxes keep the policy they have, so neither takes the focus nor enters the
    // tab order.
    if (qobject_cast<QLabel*>(widget) == nullptr && qobject_cast<QGroupBox*>(widget) == nullptr) {
        // Without the tab stop style a control can still be focused with the mouse, but the
        // constructor leaves it out of the tab chain.
        widget->setFocusPolicy(flags.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
    widget->setEnabled(!flags.disabled);
    return {source.id, widget, &control};
}

// Widens the horizontal unit until each control's widest text fits the width the template gives
// it. The font's own unit is the lower limit, and the most demanding control decides for the whole
// dialog, so the proportions of the layout are kept. Multi-line edits and icons have no say: no
// branch collects a text for them.
DialogUnits TemplateDialog::fittingUnits() const {
    const DialogUnits fontUnits(font());
    const QFontMetricsF metrics(font());
    double baseX = fontUnits.baseX();
    // The widest text of each control with the room its control keeps around the text, in pixels.
    for (const Control& control : controls_) {
        QWidget* widget = control.widget;
        QStyle* style = widget->style();
        QStringList texts;
        double surround = 1; // the fraction of a pixel lost in rounding the control's edges
        if (const auto* label = qobject_cast<const QLabel*>(widget);
            label != nullptr && label->pixmap().isNull()) {
            texts << label->text();
        } else if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
            QStyleOptionButton option;
            option.initFrom(button);
            // A trial size, used to ask the style how much it takes for itself. If the contents
            // come out 180 wide, the style keeps 20 of the 200 pixels and surround becomes 1 + 20
            // = 21.
            option.rect = QRect(0, 0, 200, 40);
            texts << button->text();
            surround += 200 - style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.rect = QRect(0, 0, 400, 100);
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            option.text = group->title();
            texts << group->title();
            // The trial rectangle starts at 0, so the title's left edge is its indent, counted
            // here for both sides: an indent of 9 makes surround 1 + 18 = 19.
            surround +=
                2 *
                style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group).left();
        } else if (const auto* list = qobject_cast<const QListWidget*>(widget)) {
            // Lists and combo boxes are measured by their items. They are empty when the
            // constructor lays out, so their real needs count only in the second layout, from run.
            for (int row = 0; row < list->count(); ++row) {
                texts << list->item(row)->text();
            }
            // Room for the scroll bar is counted even while none is shown, so that a list which
            // grows past its height does not cut its texts.
            surround += 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) +
                        2 * list->frameWidth() +
                        style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            for (int row = 0; row < combo->count(); ++row) {
                texts << combo->itemText(row);
            }
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = true;
            option.rect = QRect(0, 0, 200, 40);
            surround +=
                4 + 200 -
                style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                    .width();
        } else if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
            texts << field->text();
            surround += 4 + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
        }
        double widest = 0;
        for (const QString& text : texts) {
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
        // Controls without text ask for nothing, and one with no width in the template could not
        // be made to fit by any unit.
        if (widest > 0 && control.source->rect.cx > 0) {
            baseX = std::max(
                baseX, templates::DialogUnits::baseXSpanning(widest + surround, control.source->rect.cx));
        }
    }
    // Only the width is fitted; rows keep the height that follows from the font.
    return {baseX, fontUnits.baseY()};
}

// Works from the template and the present texts alone and keeps nothing of an earlier layout
// except by overwriting it, so it can be repeated. The units come first, since the controls and
// the dialog's own size are both computed from them.
void TemplateDialog::layOut() {
    units_ = fittingUnits();
    for (const Control& control : controls_) {
        const templates::DialogRect& rect = control.source->rect;
        QRect placed = units_.toPixels(rect.x, rect.y, rect.cx, rect.cy);
        if (qobject_cast<QComboBox*>(control.widget) != nullptr) {
            // The template height includes the dropped-down list; the closed box takes the font's height.
            placed.setHeight(control.widget->sizeHint().height());
        } else if (const auto* label = qobject_cast<QLabel*>(control.widget);
                   label != nullptr && !label->pixmap().isNull()) {
            placed.setSize(label->pixmap().deviceIndependentSize().toSize()); // an icon takes its own size
        }
        control.widget->setGeometry(placed);
    }
    placeDialog();
}

namespace {

QString titleOf(const QWidget* source) {
    if (const auto* group = qobject_cast<const QGroupBox*>(source)) {
        return group->title();
    }
    return source->windowTitle();
}

} // namespace

// Gives each control the name a sighted user would read beside it. A static text is copied once,
// while names taken from a group box title or the caption are remembered in namedAfterTitles_,
// because those titles may change while the dialog runs.
void TemplateDialog::nameControls() {
    for (const DecodedControl& decodedControl : decoded_.controls) {
        QWidget* widget = control(decodedControl.source->id);
        const std::optional<templates::Label>& label = decodedControl.label;
        if (!label || widget == nullptr) {
            continue;
        }
        switch (label->source) {
        case templates::Label::Source::StaticText: {
            // The label's id has to be that of a QLabel in this dialog; the result is used without
            // a test.
            auto* labelWidget = qobject_cast<QLabel*>(control(label->id));
            labelWidget->setBuddy(widget);
            widget->setAccessibleName(labelWidget->text());
            break;
        }
        case templates::Label::Source::GroupBox:
            namedAfterTitles_.push_back({widget, control(label->id)});
            break;
        case templates::Label::Source::Caption:
            namedAfterTitles_.push_back({widget, this});
            break;
        }
    }
    refreshAccessibleNames();
}

// Copies the titles as they are now. QtWindowSystem::setWindowText calls this after each change of
// a text in the dialog, so it has to stay cheap and repeatable.
void TemplateDialog::refreshAccessibleNames() {
    for (const NamedAfter& named : namedAfterTitles_) {
        named.control->setAccessibleName(titleOf(named.source));
    }
}

// Finds the button that Enter presses while the given widget has the focus, or null where there is
// none.
QPushButton* TemplateDialog::enterButtonFor(QWidget* focus) const {
    auto focused = controls_.end();
    // Climbs from the widget to its parents until one is a control of the template, since the
    // focus may lie on an inner part of a control that controls_ does not know. A null focus skips
    // the loop and ends as not found.
    for (QWidget* widget = focus; widget != nullptr && focused == controls_.end();
         widget = widget->parentWidget()) {
        focused = std::find_if(controls_.begin(), controls_.end(),
                               [widget](const Control& control) { return control.widget == widget; });
    }
    if (focused == controls_.end()) {
        return nullptr;
    }
    if (focused->source->kind == ControlKind::PushButton) {
        return qobject_cast<QPushButton*>(focused->widget); // a focused push button presses itself
    }
    const ControlTemplate* button = focused->source->enterButton;
    return button != nullptr ? qobject_cast<QPushButton*>(control(button->id)) : nullptr;
}

void TemplateDialog::followFocus(QWidget* focus) {
    QPushButton* button = enterButtonFor(focus);
    // Where no button belongs to the control, the last default button stays. Within a dialog,
    // making one button the default takes that role from the one before.
    if (button != nullptr && !button->isDefault()) {
        button->setDefault(true);
    }
}

// With nothing selected, an arrow key selects the first row instead of moving from a place the
// user cannot see. True tells eventFilter to swallow the key; passed on, Down would go from row 0
// straight to row 1.
bool TemplateDialog::selectFirstListItem(QObject* watched, QEvent* event) {
    auto* list = qobject_cast<QListWidget*>(watched);
    if (list == nullptr || event->type() != QEvent::KeyPress || list->count() == 0 ||
        !list->selectedItems().isEmpty()) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Down && key->key() != Qt::Key_Up) || key->modifiers() != Qt::NoModifier) {
        return false;
    }
    // Selects the row as well as making it current, so the selection-change command goes out as
    // for a mouse click.
    list->setCurrentRow(0);
    return true;
}

// Assistive tools call the list's current item focused whether or not the list has the focus: the list
// keeps a current item only while it has the focus, back on the selected item when the focus returns.
void TemplateDialog::keepCurrentItemWithFocus(QListWidget* list, QEvent* event) {
    QItemSelectionModel* selection = list->selectionModel();
    if (event->type() == QEvent::FocusOut) {
        // NoUpdate moves only the current item: the selection stays and no selection change is
        // sent to the handler.
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else if (event->type() == QEvent::FocusIn && !selection->currentIndex().isValid() &&
               !selection->selectedIndexes().isEmpty()) {
        selection->setCurrentIndex(selection->selectedIndexes().front(), QItemSelectionModel::NoUpdate);
    }
}

// Translates each control's Qt signals into the notification codes of its Windows counterpart.
// Only lists, combo boxes and edits get the event filter, so focus changes of buttons do not pass
// through eventFilter.
void TemplateDialog::connectNotifications(const Control& control) {
    const int id = control.id;
    idsOfWatched_[control.widget] = id;
    if (auto* button = qobject_cast<QPushButton*>(control.widget)) {
        connect(button, &QPushButton::clicked, this,
                [this, id] { sendCommand(id, notification::buttonClicked); });
    } else if (auto* list = qobject_cast<QListWidget*>(control.widget)) {
        connect(list, &QListWidget::itemSelectionChanged, this,
                [this, id] { sendCommand(id, notification::listBoxSelectionChange); });
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this, id] { sendCommand(id, notification::listBoxDoubleClick); });
        list->installEventFilter(this);
    } else if (auto* combo = qobject_cast<QComboBox*>(control.widget)) {
        // activated is emitted for a choice by the user only, not for one made by code.
        connect(combo, &QComboBox::activated, this,
                [this, id] { sendCommand(id, notification::comboBoxSelectionChange); });
        connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                [this, id] { sendCommand(id, notification::comboBoxEditChange); });
        // The filter sits on the box and not on its line edit, because an editable QComboBox takes
        // the focus on behalf of its line edit.
        combo->installEventFilter(this);
    } else if (auto* lineEdit = qobject_cast<QLineEdit*>(control.widget)) {
        // textChanged also reports texts set by code, so a handler that sets a field while it
        // handles this command is called again for the new text.
        connect(lineEdit, &QLineEdit::textChanged, this,
                [this, id] { sendCommand(id, notification::editChange); });
        lineEdit->installEventFilter(this);
    } else if (auto* textEdit = qobject_cast<QPlainTextEdit*>(control.widget)) {
        connect(textEdit, &QPlainTextEdit::textChanged, this,
                [this, id] { sendCommand(id, notification::editChange); });
        textEdit->installEventFilter(this);
    }
}

// Handles the keys and the current item of list boxes, and turns focus events of edits and combo
// boxes into commands. Except for the arrow key swallowed at the start, each event goes on to the
// control.
bool TemplateDialog::eventFilter(QObject* watched, QEvent* event) {
    if (selectFirstListItem(watched, event)) {
        return true;
    }
    if (auto* list = qobject_cast<QListWidget*>(watched)) {
        keepCurrentItemWithFocus(list, event);
    }
    const bool gained = event->type() == QEvent::FocusIn;
    // Only focus events get past this point, which the cast to QFocusEvent below relies on. List
    // boxes stop here: their focus changes are not reported.
    if ((!gained && event->type() != QEvent::FocusOut) || qobject_cast<QListWidget*>(watched) != nullptr) {
        return QDialog::eventFilter(watched, event);
    }
    const auto found = idsOfWatched_.find(watched);
    const auto* combo = dynamic_cast<const NotifyingComboBox*>(watched);
    // Only real changes count: not the focus passing to a combo box's own list and back.
    const bool toOwnList =
        combo != nullptr &&
        (combo->listShown() || static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason);
    // focused_ holds the ids already reported as focused, so each gain is matched by one loss. A
    // combo box gains the focus and is inserted; its list opens and the loss is skipped; the list
    // closes and the gain is skipped as well; moving to another control erases it and reports the
    // loss.
    if (found != idsOfWatched_.end() && !toOwnList && focused_.contains(found->second) != gained) {
        if (gained) {
            // The set is brought up to date before the command is sent, because the handler may
            // move the focus and come back into this method.
            focused_.insert(found->second);
        } else {
            focused_.erase(found->second);
        }
        if (combo != nullptr) {
            sendCommand(found->second,
                        gained ? notification::comboBoxSetFocus : notification::comboBoxKillFocus);
        } else {
            sendCommand(found->second, gained ? notification::editSetFocus : notification::editKillFocus);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TemplateDialog::placeDialog() {
    const templates::DialogRect& rect = decoded_.rect;
    QWidget* owner = owner_;
    const QRect client = units_.toPixels(rect.x, rect.y, rect.cx, rect.cy);
    // Qt sizes leave out the title bar and frame, as template sizes do, so the rectangle is used
    // as it stands.
    setFixedSize(client.size());
    QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect workArea = screen->availableGeometry();
    QPoint topLeft;
    if (decoded_.flags.centred) {
        // In a work area of 1920 by 1080 at 0, 0 the centre is 959, 539, so a dialog of 400 by 300
        // starts at 759, 389.
        topLeft = workArea.center() - QPoint(client.width() / 2, client.height() / 2);
    } else {
        // Template coordinates count from the owner's client area, as Windows places a dialog.
        topLeft =
            (owner != nullptr ? owner->mapToGlobal(QPoint(0, 0)) : workArea.topLeft()) + client.topLeft();
    }
    // Kept inside the work area, as the dialog manager keeps it.
    topLeft.setX(std::max(workArea.left(), std::min(topLeft.x(), workArea.right() + 1 - client.width())));
    // QRect's bottom is the last row inside, hence the + 1: with rows 0 to 1079 and a height of
    // 300, the lowest start is 1079 + 1 - 300 = 780. The outer maximum has the last word, so a
    // dialog higher than the work area starts at its top and runs over the bottom, not the other
    // way round.
    topLeft.setY(std::max(workArea.top(), std::min(topLeft.y(), workArea.bottom() + 1 - client.height())));
    setGeometry(QRect(topLeft, client.size()));
}

// The one way to the handler. Without a handler, as during destruction, events count as not
// handled and nothing is called.
EventReply TemplateDialog::deliver(DialogEvent::Kind kind, int commandId, int notificationCode) {
    if (handler_ == nullptr) {
        return EventReply::NotHandled;
    }
    DialogEvent event;
    event.kind = kind;
    event.dialog = toWindow(this);
    event.commandId = commandId;
    event.notificationCode = notificationCode;
    return handler_->handleEvent(event);
}

// Gives the focus to the first control that Tab can reach and that is enabled, passing over those
// the initialisation has disabled.
void TemplateDialog::focusFirstTabStop() {
    for (const Control& control : controls_) {
        if ((control.widget->focusPolicy() & Qt::TabFocus) && control.widget->isEnabled()) {
            control.widget->setFocus(Qt::TabFocusReason);
            followFocus(control.widget); // the dialog is not shown yet, so no focus change is signalled
            return;
        }
    }
}

// Runs the dialog once, from the initialisation event to the result. A handler that replies
// Handled to that event leaves the first focus to the dialog; with another reply the focus is left
// as the handler set it.
std::intptr_t TemplateDialog::run() {
    const EventReply initialised = deliver(DialogEvent::Kind::Initialisation);
    layOut(); // again, now that the lists and fields hold the texts the initialisation gave them
    if (initialised == EventReply::Handled) {
        focusFirstTabStop();
    }
    // The handler may already have ended the dialog during the initialisation; it is then never
    // shown, and the result given to end is returned.
    if (!ended_) {
        exec();
    }
    // Not the value of exec, which is an int: result_ keeps the full width of what end was given.
    return result_;
}

// Stores the result before closing, since done makes exec return and run then reads it. Before the
// dialog is shown there is nothing to close, and ended_ alone stops run from showing it.
void TemplateDialog::end(std::intptr_t result) {
    ended_ = true;
    result_ = result;
    if (isVisible()) {
        done(static_cast<int>(result));
    }
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    // F1 (which the controls leave to the dialog) asks for help, where the dialog has an enabled help
    // button.
    if (event->matches(QKeySequence::HelpContents)) {
        if (const ControlTemplate* help = decoded_.helpButton) {
            if (auto* helpButton = qobject_cast<QPushButton*>(control(help->id)); helpButton->isEnabled()) {
                helpButton->click();
            }
        }
        // The key goes no further, whether or not there was a help button to press.
        return;
    }
    QDialog::keyPressEvent(event);
}

void TemplateDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) { // a new theme: the read-only fields take its face colour
        for (const Control& control : controls_) {
            // The dialog's palette is already the new one here, and setting it on the fields does
            // not raise this event for the dialog again.
            if (isReadOnlyEdit(control.widget)) {
                showAsReadOnly(control.widget, palette());
            }
        }
    }
}

// Escape and the window's close button arrive here through QDialog. Both are passed to the handler
// as a press of the cancel button, and QDialog::reject is not called, so the dialog stays open
// unless the handler or the default reply ends it.
void TemplateDialog::reject() {
    const EventReply reply = deliver(DialogEvent::Kind::Command, IDC_CANCEL, notification::buttonClicked);
    // The test of ended_ keeps a result the handler has just set through endDialog from being
    // replaced by cancelledResult.
    if (endsByDefault({DialogEvent::Kind::Command, toWindow(this), IDC_CANCEL, notification::buttonClicked},
                      reply) &&
        !ended_) {
        end(cancelledResult);
    }
}

} // namespace nerlo::qt
