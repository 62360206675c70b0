// The Qt desktop program through its real widgets: the menu, the dialogs built from the templates, the
// events the dialog logic receives, and the texts crossing the seam.
#include "desktop_program.hpp"
#include "nerlo_version.h"
#include "property_catalogue.hpp"
#include "resource_ids.h"
#include "result_format.hpp"
#include "template_dialog.hpp"
#include "ui_driver.hpp"
#include "ui_templates.hpp"
#include "window_styles.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

using namespace nerlo;
using namespace nerlo::qt;
using namespace nerlo::qt::driving;

namespace {

// The control must exist and be a line edit, because the found pointer is used at once. For the
// blank result field this gives a single space, not an empty string.
QString lineText(QWidget* dialog, int id) {
    return findControl<QLineEdit>(dialog, id)->text();
}

// Takes the NUL-terminated Windows-1251 texts of the catalogue to a QString, so they can be
// compared with what the widgets show. Callers pass data(), which carries no length: the
// terminator marks the end.
QString utf8(const char* windows1251Text) {
    return fromWindows1251(windows1251Text);
}

// A dialog handler that records every event and ends the dialog on the commands it is told to.
class RecordingHandler final : public DialogHandler {
public:
    // One command event as the dialog sent it. The defaulted comparison takes both the id and the
    // code into account.
    struct Command {
        int id;
        int code;
        bool operator==(const Command&) const = default;
    };

    // The window system is kept by reference for endDialog, so it has to outlive the handler.
    explicit RecordingHandler(WindowSystem& ws) : ws_(ws) {}

    // Initialisation is counted and answered apart. Any other event is stored as a command before
    // it is answered, so the command that ends the dialog is found in the record too.
    EventReply handleEvent(const DialogEvent& event) override {
        if (event.kind == DialogEvent::Kind::Initialisation) {
            ++initialisations;
            // onInit is optional and runs inside runModalDialog, before the dialog is shown. It
            // may end the dialog itself, in which case runModalDialog returns without showing it.
            if (onInit) {
                onInit(event.dialog);
            }
            return EventReply::Handled;
        }
        commands.push_back({event.commandId, event.notificationCode});
        if (event.commandId == endingCommand) {
            ws_.endDialog(event.dialog, endResult);
            return EventReply::Handled;
        }
        // NotHandled leaves the command to the default processing. For command 2 that ends the
        // dialog with result 2, which controlsNotifyAsWindowsControlsDo relies on; other commands
        // leave it open.
        return EventReply::NotHandled;
    }

    // The commands of one control, in order.
    std::vector<int> codesOf(int id) const {
        // The order within one control is kept, but how its commands interleave with those of
        // other controls is lost. Tests of one control can therefore ignore what its neighbours
        // send.
        std::vector<int> codes;
        for (const Command& command : commands) {
            if (command.id == id) {
                codes.push_back(command.code);
            }
        }
        return codes;
    }

    int initialisations = 0;
    std::vector<Command> commands;
    // The command that ends the dialog with endResult. An id that no control sends, such as -1,
    // leaves the ending to the default processing.
    int endingCommand = IDC_OK;
    // What runModalDialog returns when endingCommand ended the dialog. Tests that end it another
    // way use another number, such as 7, so the result tells which path was taken.
    std::intptr_t endResult = 1;
    std::function<void(Window)> onInit;

private:
    // Needed to end the dialog from within an event; the handler does not own it.
    WindowSystem& ws_;
};

// The texts of a dialog's controls that do not fit them: static texts, buttons and group box titles in
// their controls, list items and combo box options in the width the list or the box's field shows.
QStringList clippedTexts(QWidget* dialog) {
    // An empty list means that every measured text fits. Otherwise each entry gives the object
    // name, the text, the size it needs and the room it has, so one failed run reports all misfits
    // together.
    QStringList clipped;
    // Either dimension alone is enough for a report: a text needing 61x15 in a room of 58x16 is
    // listed for its width although its height fits. Equal sizes count as fitting.
    const auto check = [&](const QWidget* control, const QString& text, int width, int height, int room,
                           int roomHeight) {
        if (width > room || height > roomHeight) {
            clipped << QString("%1 \"%2\": %3x%4 in %5x%6")
                           .arg(control->objectName(), text)
                           .arg(width)
                           .arg(height)
                           .arg(room)
                           .arg(roomHeight);
        }
    };
    // findChildren searches recursively, so widgets inside other widgets come up as well, such as
    // the line edit within a combo box. The branches below pick by class, and a widget of no
    // listed class is passed over.
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
        // Text widths to the fraction of a pixel, as they are drawn at any scale, rounded up.
        const struct {
            // Wraps the fractional metrics behind the two calls used below and rounds each result
            // up: an advance of 57.2 pixels counts as 58. Rounding down would let a text pass that
            // loses part of its last glyph.
            QFontMetricsF metrics;
            int horizontalAdvance(const QString& text) const {
                return static_cast<int>(std::ceil(metrics.horizontalAdvance(text)));
            }
            int height() const { return static_cast<int>(std::ceil(metrics.height())); }
        } metrics{QFontMetricsF(control->font())};
        QStyle* style = control->style();
        if (const auto* label = qobject_cast<QLabel*>(control);
            label != nullptr && label->pixmap().isNull()) {
            // contentsRect leaves out the label's frame and margins. Labels showing a pixmap are
            // kept out of this branch, as they have no text to measure.
            const QRect room = label->contentsRect();
            check(label, label->text(), metrics.horizontalAdvance(label->text()), metrics.height(),
                  room.width(), room.height());
        } else if (const auto* button = qobject_cast<QPushButton*>(control)) {
            // The style works out the usable area from a filled option, not from the widget alone:
            // initFrom copies the state and rectangle, and the text is added by hand. The
            // rectangle returned is what remains inside the button's frame.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            check(button, button->text(), metrics.horizontalAdvance(button->text()), metrics.height(),
                  room.width(), room.height());
        } else if (const auto* group = qobject_cast<QGroupBox*>(control)) {
            // Normally just the current title is measured. The result group is the exception,
            // since its title changes with the selection and a longer name could be clipped later.
            QStringList titles{group->title()};
            if (group->objectName() == QString::number(IDC_RESULT_GROUP)) {
                titles.clear(); // the title is the selected property's name: any of them
                for (const auto& name : propertyNames) {
                    titles << utf8(name.data());
                }
            }
            // The style places the title from these option fields, so the sub-controls and the
            // text must be set before it is asked. The rectangle belongs to the current title; for
            // the result group its left edge and height serve all the candidate names.
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            option.text = group->title();
            const QRect title =
                style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            for (const QString& text : titles) {
                // The left inset is counted on both sides, as part of the needed width and off the
                // room. In a group 120 wide with the title at 8, a text of 104 needs 112 of 112
                // and fits, while 105 does not. QRect::bottom() is the last row inside, hence the
                // added 1.
                check(group, text, title.left() + metrics.horizontalAdvance(text), metrics.height(),
                      group->width() - title.left(), title.bottom() + 1);
            }
        } else if (const auto* list = qobject_cast<QListWidget*>(control)) {
            // The style insets an item's text on each side by the focus frame margin plus one
            // pixel. With a metric of 2 this adds 2 * (2 + 1) = 6 pixels to the text's width.
            const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
            for (int row = 0; row < list->count(); ++row) {
                const QString text = list->item(row)->text();
                // The viewport is narrower than the list by its frame and by a visible vertical
                // scroll bar, so it is the width an item really has. The height is that of the
                // item's own row.
                check(list, text, metrics.horizontalAdvance(text) + margin, metrics.height(),
                      list->viewport()->width(), list->visualItemRect(list->item(row)).height());
            }
        } else if (const auto* combo = qobject_cast<QComboBox*>(control)) {
            // lineEdit() is null for a combo box that is not editable, so this relies on the boxes
            // of the templates being editable.
            const QLineEdit* field = combo->lineEdit();
            const QRect room = field->contentsRect();
            // Every option is measured against the field, not just the current one, because any of
            // them can be chosen later.
            for (int row = 0; row < combo->count(); ++row) {
                const QString text = combo->itemText(row);
                // The 4 extra pixels are part of the needed width: an option 96 pixels wide needs
                // a field of 100.
                check(combo, text, metrics.horizontalAdvance(text) + 4, metrics.height(), room.width(),
                      room.height());
            }
        } else if (const auto* field = qobject_cast<QLineEdit*>(control);
                   field != nullptr && qobject_cast<QComboBox*>(field->parentWidget()) == nullptr) {
            // The line edit inside a combo box is excluded by the condition above, since the combo
            // branch has already measured that field with all its options.
            const QRect room = field->contentsRect();
            check(field, field->text(), metrics.horizontalAdvance(field->text()) + 4, metrics.height(),
                  room.width(), room.height());
        }
    }
    return clipped;
}

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, and takes
// the rows of a data-driven test from the slot with the same name and "_data". Tests of modal
// dialogs first register a callback and then cause the opening; the callback drives the dialog and
// closes it. A failed QVERIFY or QCOMPARE inside a callback returns from that lambda, not from the
// test, and the returned flag shows whether the callback ran at all.
class QtShellTest : public QObject {
    Q_OBJECT

private:
    // The program writes the user's choices into this object, which is how the settings test sees
    // them at once. It is declared before program_ so that it is destroyed after it.
    MethodSettings methods_;
    // Created anew for each test by init() and destroyed by cleanup(), so windows and focus do not
    // carry over from one test to the next.
    std::unique_ptr<DesktopProgram> program_;

    // Valid between init() and cleanup(), while program_ is set.
    QMainWindow& mainWindow() { return program_->mainWindow; }

    // Opens the properties dialog from the menu as a user does and runs inside() in it.
    bool inPropertiesDialog(const std::function<void(QWidget*)>& inside) {
        // The callback has to be registered before the menu item is chosen, because the dialog
        // runs its own event loop until it is closed. inside() is expected to close the dialog, as
        // each caller does. The flag is read last: without it, a dialog that did not open would
        // pass unnoticed.
        const auto ran = whenModalOpens(inside);
        chooseMenuItem(mainWindow().menuBar(), {"Вода", "Физика", "Свойства"});
        return *ran;
    }

    // Clicks a button of the dialog that opens a nested modal dialog, and runs inside() in that one.
    static bool inNestedDialog(QWidget* dialog, int buttonId, const std::function<void(QWidget*)>& inside) {
        // The same order as for the properties dialog: register first, then click. It is called
        // from within the outer dialog's callback, so two modal event loops are nested while
        // inside() runs.
        const auto ran = whenModalOpens(inside);
        clickButton(dialog, buttonId);
        return *ran;
    }

    // The three fields must be enabled, which takes a selected property that uses all of them. For
    // property 11 the pressure field stays disabled, so that test types into the other two by
    // itself.
    static void fillFields(QWidget* dialog, const QString& pressure, const QString& temperature,
                           const QString& salinity) {
        const std::pair<int, QString> fields[] = {
            {IDC_PRESSURE, pressure}, {IDC_TEMPERATURE, temperature}, {IDC_SALINITY, salinity}};
        for (const auto& [id, text] : fields) {
            auto* field = findControl<QLineEdit>(dialog, id);
            typeInto(field, text);
            // Typing goes to the focused widget, so a missed click would put the text elsewhere.
            // On failure this returns from fillFields alone: the remaining fields stay as they
            // were and the caller goes on.
            QVERIFY2(field->hasFocus(), "the click did not reach the field");
        }
    }

private Q_SLOTS:
    void init() {
        // One test object serves the whole run, so a method chosen in an earlier test would still
        // be stored here. The reset comes before the program is built from the settings.
        methods_ = MethodSettings{};
        program_ = std::make_unique<DesktopProgram>(methods_);
        mainWindow().show();
        // A widget has the keyboard focus only in an active window. The focus and key checks of
        // the tests would fail if they started before the activation arrived.
        QVERIFY(QTest::qWaitForWindowActive(&mainWindow()));
    }

    void cleanup() { program_.reset(); }

    void mainWindowShowsTitleMenuAndStatusBar() {
        QCOMPARE(mainWindow().windowTitle(), QString("Nerlo"));
        // The title area named for assistive tools; the window icon rendered from the SVG at every size.
        QCOMPARE(QAccessible::queryAccessibleInterface(mainWindow().centralWidget())->text(QAccessible::Name),
                 QString("Nerlo"));
        // The icon may offer more sizes than these; the test asks just that none of the seven is
        // missing.
        const QList<QSize> iconSizes = mainWindow().windowIcon().availableSizes();
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            QVERIFY2(iconSizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        }
        const auto* status = mainWindow().statusBar()->findChild<QLabel*>();
        QVERIFY(status != nullptr);
        QCOMPARE(status->text(), QString("Калькулятор. Версия " NERLO_VERSION));

        // The whole menu, in order: popups as "title>", their ends as "<", items as "text=command".
        QStringList menu;
        // The lambda calls itself for submenus, so it needs a named std::function captured by
        // reference; an auto variable could not be used in its own initialiser.
        std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
            for (QAction* action : actions) {
                if (action->menu() != nullptr) {
                    menu << action->text() + ">";
                    walk(action->menu()->actions());
                    menu << "<";
                } else {
                    menu << action->text() + "=" + action->objectName();
                    // An item without a submenu must be enabled and not checkable, including those
                    // whose command does nothing yet changes no state. A failure here leaves the
                    // current level of walk, and the comparison below then fails as well.
                    QVERIFY(action->isEnabled() && !action->isCheckable());
                }
            }
        };
        walk(mainWindow().menuBar()->actions());
        // The end marks make the nesting part of the comparison: the two "<" after
        // "Уплотнение=415" close "Физика" and then "Вода". An item moved one level up would change
        // the list even with its text and command unchanged.
        const QStringList expected = {"Файл>",
                                      "Выход=401",
                                      "<",
                                      "Геофизика=414",
                                      "Вода>",
                                      "Динамика>",
                                      "Волны=409",
                                      "Приливы=411",
                                      "Течения=410",
                                      "<",
                                      "Станция=416",
                                      "Физика>",
                                      "Переводы=413",
                                      "Свойства=412",
                                      "Уплотнение=415",
                                      "<",
                                      "<",
                                      "Статистика>",
                                      "Кластерный анализ=420",
                                      "Линейная регрессия=418",
                                      "Общая статистика=421",
                                      "Спектральный анализ=419",
                                      "<",
                                      "Справка>",
                                      "О программе...=403",
                                      "<"};
        QCOMPARE(menu, expected);
    }

    // The title is centred in the whole client area, the strip under the status bar included, at any size.
    void titleIsCentredInTheClientArea() {
        // The two sizes differ in width and height, so a title placed at fixed coordinates would
        // fail in at least one round.
        for (const QSize size : {QSize(500, 300), QSize(700, 460)}) {
            mainWindow().resize(size);
            // The new size may arrive later as an event, so it is awaited before the geometry is
            // read.
            QTRY_COMPARE(mainWindow().size(), size);
            QWidget* client = mainWindow().centralWidget();
            const QStatusBar* status = mainWindow().statusBar();
            // QRect::bottom() is the last row inside the rectangle: in a window 300 high a status
            // bar at the very bottom ends at row 299.
            QCOMPARE(status->geometry().bottom(), mainWindow().height() - 1);
            const QImage image = client->grab().toImage();
            QRect ink;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // Collects the bounding box of all dark pixels. The threshold presumes a light
                    // background with dark text, and an image without such pixels leaves the box
                    // empty, which is checked before its centre is used.
                    if (qGray(image.pixel(x, y)) < 128) {
                        ink |= QRect(x, y, 1, 1);
                    }
                }
            }
            QVERIFY(!ink.isEmpty());
            // The central widget ends above the status bar, so the expected centre lies half a
            // status bar below the widget's own. With a client 250 high and a bar of 20, the title
            // belongs at 135, not at 125.
            const QPointF expected(client->width() / 2.0, (client->height() + status->height()) / 2.0);
            // A few pixels of tolerance are needed: the ink of the glyphs is not centred exactly
            // within the line of text, and QRect::center() gives whole pixels.
            QVERIFY2(std::abs(ink.center().x() - expected.x()) <= 3 &&
                         std::abs(ink.center().y() - expected.y()) <= 3,
                     qPrintable(QString("title at %1,%2").arg(ink.center().x()).arg(ink.center().y())));
        }
    }

    // The client area and its title take the palette's base and text colours, so a dark theme darkens it.
    void mainWindowPaintsWithThePaletteRoles() {
        // The palette belongs to the whole application. The guard puts it back on every way out,
        // including the early return of a failed check, so later tests start from the original
        // colours.
        const QPalette lightPalette = QApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(lightPalette); });
        QPalette dark = lightPalette;
        dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
        dark.setColor(QPalette::Base, QColor(0x20, 0x24, 0x28));
        dark.setColor(QPalette::Text, QColor(0xf0, 0xe6, 0x8c));
        for (const QPalette& palette : {lightPalette, dark}) {
            QApplication::setPalette(palette);
            QApplication::processEvents(); // the change reaches the widgets as posted events
            const QImage image = mainWindow().centralWidget()->grab().toImage();
            // A pixel near the corner, away from the centred title, shows the plain background.
            QCOMPARE(QColor(image.pixel(2, 2)), palette.color(QPalette::Base));
            // Smoothed glyph edges blend text into base: the most inked pixel is mostly text colour, and
            // every pixel lies between the two colours.
            const QColor base = palette.color(QPalette::Base);
            const QColor text = palette.color(QPalette::Text);
            // The channel with the widest spread gives the share of ink, and all three must then
            // agree with it. With the dark palette, base (32, 36, 40) and text (240, 230, 140),
            // red decides: pixel (136, 133, 90) gives 104 / 208 = 0.5, which predicts 133 and 90
            // exactly. Pixel (136, 133, 120) misses the predicted blue by 30 and yields -1.
            const auto inkOf = [&](QRgb pixel) { // 0 for base, 1 for text, by the red, green and blue
                const int channels[3][3] = {{qRed(pixel), base.red(), text.red()},
                                            {qGreen(pixel), base.green(), text.green()},
                                            {qBlue(pixel), base.blue(), text.blue()}};
                double ink = 0, spread = 0;
                for (const auto& [value, from, to] : channels) {
                    // The widest channel loses least to rounding. As the spread starts at 0 and
                    // must be exceeded, a channel equal in both colours is not divided by.
                    if (std::abs(to - from) > spread) {
                        spread = std::abs(to - from);
                        ink = double(value - from) / (to - from);
                    }
                }
                for (const auto& [value, from, to] : channels) {
                    // Allows for rounding and blending that is not quite linear, up to 12 steps of
                    // a channel.
                    if (std::abs(from + ink * (to - from) - value) > 12) {
                        return -1.0; // a colour not between base and text
                    }
                }
                return ink;
            };
            double mostInk = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const double ink = inkOf(image.pixel(x, y));
                    // Catches the -1 of a foreign colour, and also a pixel lying outside the range
                    // on the base side.
                    QVERIFY2(ink >= 0, qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
                    mostInk = std::max(mostInk, ink);
                }
            }
            QVERIFY2(mostInk > 0.8, "the title is not drawn in the text colour");
        }
        // Dialogs under the dark palette: read-only fields on the window colour, inputs on base; also when
        // the theme changes while a dialog is open.
        QApplication::setPalette(dark);
        const bool ran = inPropertiesDialog([&](QWidget* dialog) {
            // The first round checks a dialog created under the dark palette, the second the same
            // dialog after a change while it is open.
            for (const QPalette& palette : {dark, lightPalette}) {
                QApplication::setPalette(palette);
                QApplication::processEvents();
                QCOMPARE(findControl(dialog, IDC_RESULT)->palette().color(QPalette::Base),
                         palette.color(QPalette::Window));
                const QPalette pressure = findControl(dialog, IDC_PRESSURE)->palette(); // disabled here
                // No property is selected, so the field is disabled and its palette answers from
                // the disabled group. The expected colour is taken from the same group, as the
                // application palette would otherwise answer for the active one.
                QCOMPARE(pressure.color(QPalette::Base),
                         palette.color(pressure.currentColorGroup(), QPalette::Base));
            }
            clickButton(dialog, IDC_PROPERTIES_EXIT);
        });
        QVERIFY(ran);
    }

    // Alt alone enters the menu bar with its first entry highlighted; F10 opens the first menu.
    void menuBarFromTheKeyboard() {
        QMenuBar* bar = mainWindow().menuBar();
        const QRect first = bar->actionGeometry(bar->actions().front());
        // Taken before any key is pressed, as the reference for the highlighted entry further
        // down.
        const QImage plain = bar->grab(first).toImage();
        // No other key comes between the press and the release, which is what distinguishes
        // entering the menu bar from an Alt shortcut.
        QTest::keyPress(&mainWindow(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(&mainWindow(), Qt::Key_Alt);
        QTRY_VERIFY(bar->hasFocus());
        QCOMPARE(bar->activeAction(), bar->actions().front());
        QVERIFY2(bar->grab(first).toImage() != plain, "the highlighted entry looks as before");
        // Leaves the menu bar again, so that F10 starts with no active entry.
        QTest::keyClick(bar, Qt::Key_Escape);
        QTRY_VERIFY(bar->activeAction() == nullptr);

        QTest::keyClick(&mainWindow(), Qt::Key_F10);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QMenu* fileMenu = bar->actions().front()->menu();
        QCOMPARE(QApplication::activePopupWidget(), fileMenu);
        QCOMPARE(fileMenu->activeAction(), fileMenu->actions().front()); // selected, as it is drawn
        // The first Escape closes the popup, the second leaves the menu bar. Both must be done
        // before F10 is tried again below.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);

        // F10 then Enter chooses that first item, "Выход".
        QCOMPARE(fileMenu->actions().front()->text(), QString("Выход"));
        QTest::keyClick(&mainWindow(), Qt::Key_F10);
        QTRY_VERIFY(QApplication::activePopupWidget() == fileMenu);
        QTest::keyClick(fileMenu, Qt::Key_Return);
        QTRY_VERIFY(!mainWindow().isVisible());
    }

    void commandsWithoutActionChangeNothing() {
        // These are the commands of the menu except 401, 403 and 412, which close the window and
        // open the two dialogs. A command that gains an action has to be taken off this list.
        for (const int command : {409, 410, 411, 413, 414, 415, 416, 418, 419, 420, 421}) {
            program_->mainWindow.runCommand(command);
            QVERIFY(QApplication::activeModalWidget() == nullptr);
            QVERIFY(mainWindow().isVisible());
        }
        // The command on the menu bar itself, chosen with the mouse.
        chooseMenuItem(mainWindow().menuBar(), {"Геофизика"});
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void exitClosesTheMainWindow() {
        // Otherwise closing the last window would make the application quit, which could end the
        // event loops that later tests wait in. The setting is application-wide and is not put
        // back.
        QApplication::setQuitOnLastWindowClosed(false);
        chooseMenuItem(mainWindow().menuBar(), {"Файл", "Выход"});
        QTRY_VERIFY(!mainWindow().isVisible());
    }

    void soundSpeedFromTheMenuToTheResult() {
        const bool ran = inPropertiesDialog([this](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Физические свойства морской воды"));
            QVERIFY(dialog->isModal() && dialog->parentWidget() == &mainWindow());
            auto* list = findControl<QListWidget>(dialog, IDC_PROPERTY_LIST);
            QCOMPARE(list->count(), propertyCount);
            QVERIFY(!findControl(dialog, IDC_EXECUTE)->isEnabled());
            QVERIFY(!findControl(dialog, IDC_PRESSURE)->isEnabled());

            // Choosing a property turns the dialog from its initial state, with Execute and the
            // inputs disabled, into one that accepts values; the checks before and after show both
            // sides.
            selectListItem(list, 13);
            QCOMPARE(findControl<QGroupBox>(dialog, IDC_RESULT_GROUP)->title(), QString("Скорость звука"));
            QVERIFY(findControl(dialog, IDC_EXECUTE)->isEnabled());
            // A property without a computed result shows one space. Other tests compare with this
            // blank text, so an empty string would not match.
            QCOMPARE(lineText(dialog, IDC_RESULT), QString(" "));

            fillFields(dialog, "1000", "10", "35");
            clickButton(dialog, IDC_EXECUTE);
            // The method that fresh settings select for the sound speed, shown as "УС-80" in the
            // settings dialog.
            std::int32_t method = 2;
            // The function takes salinity, temperature and pressure, the reverse of the order in
            // fillFields. The value is narrowed to float before formatting, as its last digits
            // could otherwise differ from those on display.
            const float expected = static_cast<float>(soundSpeed(35.0f, 10.0f, 1000.0f, method));
            QCOMPARE(lineText(dialog, IDC_RESULT), QString::fromStdString(formatResult(expected)));
            clickButton(dialog, IDC_PROPERTIES_EXIT);
        });
        QVERIFY(ran);
        QVERIFY(mainWindow().isVisible());
    }

    void invalidFieldShowsOneBoxAndKeepsTheResult() {
        const bool ran = inPropertiesDialog([](QWidget* dialog) {
            selectListItem(findControl<QListWidget>(dialog, IDC_PROPERTY_LIST), 10);
            fillFields(dialog, "12000", "10", "35"); // pressure beyond 11000
            // The box's properties are copied while it is open, since the box itself cannot be
            // relied on after the click returns. The owner is kept as a pointer just for
            // comparison.
            struct Box {
                QString caption, text;
                QMessageBox::Icon icon;
                QWidget* owner;
                // The default lets the second collector below leave this field out; there it stays
                // false and is not checked.
                bool okButtonHasIcon = false;
            };
            std::vector<Box> boxes;
            {
                // The collector lives in its own block, so it handles boxes during this click and
                // no longer.
                MessageBoxCollector collector([&](QMessageBox* box) {
                    boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->parentWidget(),
                                     !box->button(QMessageBox::Ok)->icon().isNull()});
                });
                clickButton(dialog, IDC_EXECUTE);
            }
            // The count is checked before boxes[0] is read, so a missing box fails here instead of
            // indexing an empty vector.
            QCOMPARE(boxes.size(), std::size_t{1});
            QCOMPARE(boxes[0].caption, QString("Давление"));
            QCOMPARE(boxes[0].text, QString("Ошибка ввода или превышение пределов"));
            QCOMPARE(boxes[0].icon, QMessageBox::Critical);
            QCOMPARE(boxes[0].owner, dialog); // the top-level window of the focused control
            QVERIFY2(!boxes[0].okButtonHasIcon, "OK shows a stock icon no other button has");
            QCOMPARE(lineText(dialog, IDC_RESULT), QString(" "));

            // After a good Execute, a failing one leaves that result on display.
            typeInto(findControl<QLineEdit>(dialog, IDC_PRESSURE), "100");
            clickButton(dialog, IDC_EXECUTE);
            const QString result = lineText(dialog, IDC_RESULT);
            // Makes sure there is a real result to keep. If it were blank, the later comparison
            // would hold without proving anything.
            QVERIFY(result != " ");
            typeInto(findControl<QLineEdit>(dialog, IDC_SALINITY), "x");
            // Removes the box of the first attempt, so the count of one below refers to the second
            // click alone.
            boxes.clear();
            {
                MessageBoxCollector collector([&](QMessageBox* box) {
                    boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->parentWidget()});
                });
                clickButton(dialog, IDC_EXECUTE);
            }
            QCOMPARE(boxes.size(), std::size_t{1});
            QCOMPARE(boxes[0].caption, QString("Соленость"));
            QCOMPARE(lineText(dialog, IDC_RESULT), result);
            clickButton(dialog, IDC_PROPERTIES_EXIT);
        });
        QVERIFY(ran);
    }

    // What assistive tools read: the result field read-only and not editable, its text through the text
    // interface; the input fields editable; no list item focused once the focus has left the list.
    void accessibleStatesOfTheFieldsAndTheList() {
        const bool ran = inPropertiesDialog([](QWidget* dialog) {
            auto* list = findControl<QListWidget>(dialog, IDC_PROPERTY_LIST);
            selectListItem(list, 13);
            fillFields(dialog, "1000", "10", "35");
            clickButton(dialog, IDC_EXECUTE);

            QAccessibleInterface* result =
                QAccessible::queryAccessibleInterface(findControl(dialog, IDC_RESULT));
            QVERIFY(result->state().readOnly);
            QVERIFY(!result->state().editable);
            // A text interface for reading without one for editing is what tells assistive tools
            // that the contents can be read but not changed.
            QVERIFY(result->editableTextInterface() == nullptr);
            const QString shown = lineText(dialog, IDC_RESULT);
            QCOMPARE(result->text(QAccessible::Value), shown);
            // The same text is read by the other route, as the range from 0 to the character
            // count.
            QCOMPARE(result->textInterface()->text(0, result->textInterface()->characterCount()), shown);
            QAccessibleInterface* pressure =
                QAccessible::queryAccessibleInterface(findControl(dialog, IDC_PRESSURE));
            QVERIFY(pressure->state().editable && !pressure->state().readOnly);

            // Queries the list afresh on each call, so it counts the states of the moment. The
            // count shows a second focused item as well as a missing one.
            const auto focusedItems = [list] {
                QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
                int focused = 0;
                for (int i = 0; i < table->childCount(); ++i) {
                    focused += table->child(i)->state().focused ? 1 : 0;
                }
                return focused;
            };
            list->setFocus();
            QTRY_VERIFY(list->hasFocus());
            QCOMPARE(focusedItems(), 1);
            findControl(dialog, IDC_PRESSURE)->setFocus();
            QTRY_VERIFY(!list->hasFocus());
            QCOMPARE(focusedItems(), 0);
            // Back in the list, the keyboard goes on from the selected item.
            list->setFocus();
            QTRY_VERIFY(list->hasFocus());
            // Leaving the list cleared the focused state of the item but must not lose the current
            // row; otherwise the arrow keys would start again from the top.
            QCOMPARE(list->currentRow(), 13);
            clickButton(dialog, IDC_PROPERTIES_EXIT);
        });
        QVERIFY(ran);
    }

    void toleratedFailureShowsItsBoxThenTheResult() {
        const bool ran = inPropertiesDialog([](QWidget* dialog) {
            // This property uses temperature and salinity. Its pressure field is disabled and
            // empty, yet Execute still reads it, shows the box for it and then computes the result
            // all the same.
            selectListItem(findControl<QListWidget>(dialog, IDC_PROPERTY_LIST), 11);
            QVERIFY(!findControl(dialog, IDC_PRESSURE)->isEnabled());
            QCOMPARE(lineText(dialog, IDC_PRESSURE), QString());
            typeInto(findControl<QLineEdit>(dialog, IDC_TEMPERATURE), "10");
            typeInto(findControl<QLineEdit>(dialog, IDC_SALINITY), "35");
            QStringList captions;
            QString resultWhileBoxShown;
            {
                MessageBoxCollector collector([&](QMessageBox* box) {
                    captions << box->windowTitle();
                    // Read while the box is open, to prove the order: the field is still blank
                    // here and is filled after the box has been dismissed.
                    resultWhileBoxShown = lineText(dialog, IDC_RESULT);
                });
                clickButton(dialog, IDC_EXECUTE);
            }
            QCOMPARE(captions, QStringList{"Давление"});
            QCOMPARE(resultWhileBoxShown, QString(" "));
            const float expected = static_cast<float>(surfaceTension(35.0f, 10.0f));
            QCOMPARE(lineText(dialog, IDC_RESULT), QString::fromStdString(formatResult(expected)));
            // close() reaches the dialog through reject(), so this leaves by command 2 and not by
            // the exit button.
            dialog->close(); // the close box
            QVERIFY(!dialog->isVisible());
        });
        QVERIFY(ran);
    }

    void settingsAreStoredAtOnceAndUsedByTheNextExecute() {
        const bool ran = inPropertiesDialog([this](QWidget* dialog) {
            selectListItem(findControl<QListWidget>(dialog, IDC_PROPERTY_LIST), 13);
            fillFields(dialog, "1000", "10", "35");
            clickButton(dialog, IDC_EXECUTE);
            // Kept for two comparisons: it must survive the change of method, and it must differ
            // from the result computed with the new method.
            const QString eos80Result = lineText(dialog, IDC_RESULT);

            QVERIFY(inNestedDialog(dialog, IDC_SETTINGS, [this](QWidget* settings) {
                QCOMPARE(settings->windowTitle(), QString("Настройка"));
                for (const int id : {IDC_EOS_METHOD, IDC_LAPSE_RATE_METHOD, IDC_SOUND_SPEED_METHOD,
                                     IDC_MAX_DENSITY_METHOD}) {
                    QCOMPARE(findControl<QComboBox>(settings, id)->currentText(), QString("УС-80"));
                }
                // Typed text is not a choice, even when it names an option.
                auto* lapseRate = findControl<QComboBox>(settings, IDC_LAPSE_RATE_METHOD);
                // Typing changes the text of the field without selecting a row. The stored lapse
                // rate method therefore stays 2, and the reopened dialog shows "УС-80" again.
                typeInto(lapseRate->lineEdit(), "Брайден");
                auto* soundSpeedBox = findControl<QComboBox>(settings, IDC_SOUND_SPEED_METHOD);
                chooseComboItem(soundSpeedBox, 2);
                QCOMPARE(soundSpeedBox->currentText(), QString("Чен-Миллеро"));
                // The stored number is the chosen row plus one: row 2 gives 3, just as the initial
                // 2 belongs to row 1.
                QCOMPARE(methods_.soundSpeedMethod, 3); // stored before the dialog closes
                QCOMPARE(methods_.lapseRateMethod, 2);
                // Escape closes the dialog but does not take back the choice, because it was
                // stored when it was made.
                QTest::keyClick(settings, Qt::Key_Escape);
                QVERIFY(!settings->isVisible());
            }));
            QCOMPARE(methods_.soundSpeedMethod, 3);
            QCOMPARE(lineText(dialog, IDC_RESULT), eos80Result); // nothing recomputed

            QVERIFY(inNestedDialog(dialog, IDC_SETTINGS, [](QWidget* settings) {
                QCOMPARE(findControl<QComboBox>(settings, IDC_SOUND_SPEED_METHOD)->currentText(),
                         QString("Чен-Миллеро"));
                QCOMPARE(findControl<QComboBox>(settings, IDC_LAPSE_RATE_METHOD)->currentText(),
                         QString("УС-80"));
                // Enter presses the default button, OK.
                QTest::keyClick(findControl<QComboBox>(settings, IDC_EOS_METHOD), Qt::Key_Return);
                QVERIFY(!settings->isVisible());
            }));

            clickButton(dialog, IDC_EXECUTE);
            // The number stored by the choice above. The expected value is computed with it
            // directly, independently of the dialog.
            std::int32_t method = 3;
            const float expected = static_cast<float>(soundSpeed(35.0f, 10.0f, 1000.0f, method));
            QCOMPARE(lineText(dialog, IDC_RESULT), QString::fromStdString(formatResult(expected)));
            // Shows that the two methods give different results for these inputs. If they agreed,
            // the check before it could not tell whether the new setting was used.
            QVERIFY(lineText(dialog, IDC_RESULT) != eos80Result);
            clickButton(dialog, IDC_PROPERTIES_EXIT);
        });
        QVERIFY(ran);
    }

    // Enter in an input field or the list presses "Выполнить"; on a focused button it presses that one.
    void enterComputesFromEveryInputAndPressesAFocusedButton() {
        const bool ran = inPropertiesDialog([](QWidget* dialog) {
            auto* list = findControl<QListWidget>(dialog, IDC_PROPERTY_LIST);
            selectListItem(list, 13);
            // Uses method 2, the one in fresh settings; this test opens the settings dialog but
            // changes nothing in it.
            const auto expectedSoundSpeed = [](float s, float t, float p) {
                std::int32_t method = 2;
                return QString::fromStdString(formatResult(static_cast<float>(soundSpeed(s, t, p, method))));
            };
            // Each step changes one field and keeps the values of the earlier ones. From 0, 10 and
            // 35 the inputs become pressure 1000, then temperature 11, then salinity 36, so each
            // expected result differs from the one before.
            const struct {
                int field;
                QString text;
                float s, t, p;
            } steps[] = {{IDC_PRESSURE, "1000", 35, 10, 1000},
                         {IDC_TEMPERATURE, "11", 35, 11, 1000},
                         {IDC_SALINITY, "36", 36, 11, 1000}};
            fillFields(dialog, "0", "10", "35");
            for (const auto& step : steps) {
                auto* field = findControl<QLineEdit>(dialog, step.field);
                typeInto(field, step.text);
                // The main Return key and the Enter key of the keypad are different keys to Qt,
                // and the second also carries the keypad modifier. Both must compute.
                for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
                    // The dialog must still be the active modal one, so the previous Enter neither
                    // closed it nor opened another.
                    QVERIFY(QApplication::activeModalWidget() == dialog);
                    // Clears the result, so that the text left by the previous key cannot pass for
                    // a new computation.
                    findControl<QLineEdit>(dialog, IDC_RESULT)->setText(QString());
                    QTest::keyClick(field, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
                    QCOMPARE(lineText(dialog, IDC_RESULT), expectedSoundSpeed(step.s, step.t, step.p));
                }
            }
            selectListItem(list, 10); // density; the result field is blank again
            QCOMPARE(lineText(dialog, IDC_RESULT), QString(" "));
            // The inputs keep 36, 11 and 1000 from the last step, since choosing another property
            // blanks just the result.
            QTest::keyClick(list, Qt::Key_Return);
            float companion = 0;
            // The qualification is needed: the local variable is in scope from its own declaration
            // on and would hide the function of the same name.
            const float density = static_cast<float>(nerlo::density(36.0f, 11.0f, 1000.0f, companion));
            QCOMPARE(lineText(dialog, IDC_RESULT), QString::fromStdString(formatResult(density)));

            // A focused button: Enter presses it, whichever button is the default otherwise.
            auto* settings = findControl<QPushButton>(dialog, IDC_SETTINGS);
            settings->setFocus(Qt::TabFocusReason);
            // Registered before the key press, as the press does not return until the nested
            // dialog has closed.
            const auto settingsRan = whenModalOpens([](QWidget* nested) {
                QCOMPARE(nested->windowTitle(), QString("Настройка"));
                QTest::keyClick(nested, Qt::Key_Escape);
            });
            QTest::keyClick(settings, Qt::Key_Return);
            QVERIFY(*settingsRan);
            auto* exit = findControl<QPushButton>(dialog, IDC_PROPERTIES_EXIT);
            exit->setFocus(Qt::TabFocusReason);
            QTest::keyClick(exit, Qt::Key_Return);
            QVERIFY(!dialog->isVisible());
        });
        QVERIFY(ran);
    }

    // Down in a list without a selection selects the first item; F1 is "Справка" once a property is chosen.
    void listAndHelpKeys() {
        const bool ran = inPropertiesDialog([](QWidget* dialog) {
            auto* list = findControl<QListWidget>(dialog, IDC_PROPERTY_LIST);
            list->setFocus(Qt::TabFocusReason);
            QTest::keyClick(list, Qt::Key_F1); // nothing selected: Help is disabled, nothing opens
            QVERIFY(QApplication::activeModalWidget() == dialog);
            QTest::keyClick(list, Qt::Key_Down);
            // Checks the selection and not the current row, since a list can have a current item
            // without a selected one. The count of one comes first, because front() needs an
            // element.
            QCOMPARE(list->selectedItems().size(), 1);
            QCOMPARE(list->row(list->selectedItems().front()), 0);
            QCOMPARE(findControl<QGroupBox>(dialog, IDC_RESULT_GROUP)->title(),
                     utf8(propertyNames[0].data()));
            // With a selection in place, Down moves on as usual, from row 0 to row 1. The first
            // press must therefore not have skipped a row.
            QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->row(list->selectedItems().front()), 1);

            // The focus leaves the list, to show that F1 works from an input field as well. The
            // help opened is that of the property still selected, row 1.
            auto* pressure = findControl<QLineEdit>(dialog, IDC_PRESSURE);
            pressure->setFocus(Qt::TabFocusReason);
            const auto helpRan = whenModalOpens([](QWidget* help) {
                QCOMPARE(help->windowTitle(), utf8(propertyNames[1].data()));
                QTest::keyClick(help, Qt::Key_Escape);
            });
            QTest::keyClick(pressure, Qt::Key_F1);
            QVERIFY(*helpRan);
            clickButton(dialog, IDC_PROPERTIES_EXIT);
        });
        QVERIFY(ran);
    }

    // What a screen reader announces: each input by its label (also its buddy), the combo boxes by their
    // group boxes, the result field by its group's title (the selected property), the list by the dialog.
    void controlsHaveAccessibleNames() {
        const auto nameOf = [](QWidget* dialog, int id) {
            return QAccessible::queryAccessibleInterface(findControl(dialog, id))->text(QAccessible::Name);
        };
        // Checks both halves of the link: the name read out equals the label's text, and the label
        // points back to the control as its buddy.
        const auto labelledBy = [&](QWidget* dialog, int id, int labelId) {
            QCOMPARE(nameOf(dialog, id), findControl<QLabel>(dialog, labelId)->text());
            QCOMPARE(findControl<QLabel>(dialog, labelId)->buddy(), findControl(dialog, id));
        };
        const bool ran = inPropertiesDialog([&](QWidget* dialog) {
            labelledBy(dialog, IDC_PRESSURE, IDC_PRESSURE_LABEL);
            labelledBy(dialog, IDC_TEMPERATURE, IDC_TEMPERATURE_LABEL);
            labelledBy(dialog, IDC_SALINITY, IDC_SALINITY_LABEL);
            QCOMPARE(nameOf(dialog, IDC_PRESSURE), QString("Давление"));
            QCOMPARE(nameOf(dialog, IDC_PROPERTY_LIST), QString("Физические свойства морской воды"));
            // Before a choice the result group has no title to give, so the name is empty. After
            // the choice below it must follow the new title, which is the work of
            // refreshAccessibleNames().
            QCOMPARE(nameOf(dialog, IDC_RESULT), QString());
            selectListItem(findControl<QListWidget>(dialog, IDC_PROPERTY_LIST), 13);
            QCOMPARE(nameOf(dialog, IDC_RESULT), QString("Скорость звука"));

            QVERIFY(inNestedDialog(dialog, IDC_SETTINGS, [&](QWidget* settings) {
                const std::pair<int, QString> combos[] = {
                    {IDC_EOS_METHOD, "Уравнение состояния"},
                    {IDC_LAPSE_RATE_METHOD, "Адиаб. градиент тем-ры"},
                    {IDC_SOUND_SPEED_METHOD, "Скорость звука"},
                    {IDC_MAX_DENSITY_METHOD, "Тем-ра максим. плотности"}};
                for (const auto& [id, name] : combos) {
                    QCOMPARE(nameOf(settings, id), name);
                    QCOMPARE(QAccessible::queryAccessibleInterface(findControl(settings, id))
                                 ->text(QAccessible::Value),
                             QString("УС-80"));
                }
                QTest::keyClick(settings, Qt::Key_Escape);
            }));
            // The Help button can be clicked here because a property was selected above; without a
            // selection it is disabled.
            QVERIFY(inNestedDialog(dialog, IDC_HELP_BUTTON, [&](QWidget* help) {
                labelledBy(help, IDC_HELP_UNIT, IDC_HELP_UNIT_LABEL);
                labelledBy(help, IDC_HELP_DEFINITION, IDC_HELP_DEFINITION_LABEL);
                labelledBy(help, IDC_HELP_LITERATURE, IDC_HELP_LITERATURE_LABEL);
                QCOMPARE(nameOf(help, IDC_HELP_UNIT), QString("Размерность:"));
                QTest::keyClick(help, Qt::Key_Escape);
            }));
            clickButton(dialog, IDC_PROPERTIES_EXIT);
        });
        QVERIFY(ran);
    }

    // The result field's sunken edge is whole at any scale: along its sides, no pixel of its outer ring
    // shows the face colour the field and the dialog share.
    void resultEdgeIsWhole() {
        const bool ran = inPropertiesDialog([](QWidget* dialog) {
            // The grabbed image is in device pixels, so all coordinates below are device pixels
            // too.
            const QImage image = findControl(dialog, IDC_RESULT)->grab().toImage();
            const QRgb face = dialog->palette().color(QPalette::Window).rgb();
            // A line one logical pixel wide covers up to that many device pixels at a fractional scale.
            const int depth = static_cast<int>(std::ceil(image.devicePixelRatio()));
            const int width = image.width();
            const int height = image.height();
            // Walks from (x, y) inwards along (dx, dy) and reports whether any of the first depth
            // pixels differs from the face colour. The caller starts at the outermost pixel and
            // points the direction into the field.
            const auto drawnAcross = [&](int x, int y, int dx, int dy) {
                for (int step = 0; step < depth; ++step) {
                    if (image.pixel(x + step * dx, y + step * dy) != face) {
                        return true;
                    }
                }
                return false;
            };
            QStringList gaps;
            // At scale 1.25 the depth is 2, so 6 pixels at each end of a side are left out.
            const int corner = 3 * depth; // a style may round the corners
            // Each column is tested at the top and at the bottom edge, and a gap in either records
            // the column once. The second loop does the same for the left and right edges.
            for (int x = corner; x < width - corner; ++x) {
                if (!drawnAcross(x, 0, 0, 1) || !drawnAcross(x, height - 1, 0, -1)) {
                    gaps << QString("x %1").arg(x);
                }
            }
            for (int y = corner; y < height - corner; ++y) {
                if (!drawnAcross(0, y, 1, 0) || !drawnAcross(width - 1, y, -1, 0)) {
                    gaps << QString("y %1").arg(y);
                }
            }
            QVERIFY2(gaps.isEmpty(), qPrintable(QString("%1x%2 at scale %3, gaps at ")
                                                    .arg(image.width())
                                                    .arg(image.height())
                                                    .arg(image.devicePixelRatio()) +
                                                gaps.join(' ')));
            clickButton(dialog, IDC_PROPERTIES_EXIT);
        });
        QVERIFY(ran);
    }

    // The dialogs are laid out in units of the desktop's font: at every size each text fits its control.
    void textsFitAtEveryFontSize_data() {
        QTest::addColumn<int>("points");
        // Each size becomes a row of its own, so init() and cleanup() run between sizes and a
        // failure names the size it belongs to.
        for (const int points : {8, 9, 10, 11, 12, 14, 18}) {
            QTest::newRow(qPrintable(QString("%1 pt").arg(points))) << points;
        }
    }

    void textsFitAtEveryFontSize() {
        QFETCH(int, points);
        const QFont desktopFont = QApplication::font();
        // Restores the application's font even when a check returns early; otherwise the following
        // tests would lay out their dialogs in the wrong size.
        const auto restore = qScopeGuard([&] { QApplication::setFont(desktopFont); });
        QFont font = desktopFont;
        font.setPointSize(points);
        // Set before any dialog is opened, so that their layout starts from this font.
        QApplication::setFont(font);

        QStringList clipped;
        // Shared by all four dialogs. It gathers the misfits instead of failing at the first, and
        // the final check prints them together with the dialog each belongs to.
        const auto checkDialog = [&](QWidget* dialog) {
            // Shows that the dialog took the new font. If it had kept the old one, every row of
            // the test would measure the same layout.
            QCOMPARE(dialog->font().pointSize(), points);
            // The list's rows and viewport are measured by clippedTexts, so the window must be
            // shown and laid out first.
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            for (const QString& text : clippedTexts(dialog)) {
                clipped << dialog->objectName() + " " + text;
            }
        };
        const bool ran = inPropertiesDialog([&](QWidget* dialog) {
            selectListItem(findControl<QListWidget>(dialog, IDC_PROPERTY_LIST), 13);
            // The texts of the fields are measured too, so the fields get fairly long values and
            // Execute puts a number into the result field.
            fillFields(dialog, "11000", "-2.5", "42");
            clickButton(dialog, IDC_EXECUTE);
            checkDialog(dialog);
            QVERIFY(inNestedDialog(dialog, IDC_SETTINGS, [&](QWidget* settings) {
                checkDialog(settings);
                QTest::keyClick(settings, Qt::Key_Escape);
            }));
            QVERIFY(inNestedDialog(dialog, IDC_HELP_BUTTON, [&](QWidget* help) {
                checkDialog(help);
                QTest::keyClick(help, Qt::Key_Escape);
            }));
            clickButton(dialog, IDC_PROPERTIES_EXIT);
        });
        QVERIFY(ran);
        const auto aboutRan = whenModalOpens([&](QWidget* about) {
            checkDialog(about);
            QTest::keyClick(about, Qt::Key_Escape);
        });
        chooseMenuItem(mainWindow().menuBar(), {"Справка", "О программе..."});
        QVERIFY(*aboutRan);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("\n")));
    }

    void helpShowsTheCatalogueTexts_data() {
        QTest::addColumn<int>("property");
        QTest::addColumn<QString>("unit");
        QTest::newRow("density") << 10 << "кг/м^3";
        QTest::newRow("sound speed, a long definition") << 13 << "м/с";
        // A property without a unit shows a single space, like a blank result, and not an empty
        // string.
        QTest::newRow("enthalpy, no unit and no definition") << 20 << " ";
    }

    void helpShowsTheCatalogueTexts() {
        QFETCH(int, property);
        QFETCH(QString, unit);
        const bool ran = inPropertiesDialog([&](QWidget* dialog) {
            selectListItem(findControl<QListWidget>(dialog, IDC_PROPERTY_LIST), property);
            QVERIFY(inNestedDialog(dialog, IDC_HELP_BUTTON, [&](QWidget* help) {
                // The row in the list is also the index into the catalogue arrays, so the order of
                // the list must be that of propertyNames.
                QCOMPARE(help->windowTitle(), utf8(propertyNames[property].data()));
                QCOMPARE(lineText(help, IDC_HELP_UNIT), unit);
                // The definition may be empty, as in the enthalpy row; the field must then be
                // empty as well.
                QCOMPARE(findControl<QPlainTextEdit>(help, IDC_HELP_DEFINITION)->toPlainText(),
                         utf8(propertyDefinitions[property].data()));
                QCOMPARE(findControl<QPlainTextEdit>(help, IDC_HELP_LITERATURE)->toPlainText(), QString());
                clickButton(help, IDC_OK);
                QVERIFY(!help->isVisible());
            }));
            clickButton(dialog, IDC_PROPERTIES_EXIT);
        });
        QVERIFY(ran);
    }

    void aboutBoxClosesByItsButtonAndByEscape() {
        // The box is opened anew in each round, so the second also shows that it can be opened
        // again after being closed.
        for (const bool byEscape : {false, true}) {
            const auto ran = whenModalOpens([byEscape](QWidget* about) {
                QCOMPARE(about->windowTitle(), QString("О программе..."));
                QCOMPARE(findControl<QLabel>(about, IDC_ABOUT_VERSION)->text(),
                         QString("Версия " NERLO_VERSION));
                QLabel* icon = findControl<QLabel>(about, IDC_ABOUT_ICON);
                QVERIFY(!icon->pixmap().isNull());
                QCOMPARE(QAccessible::queryAccessibleInterface(icon)->text(QAccessible::Name),
                         QString("Nerlo"));
                QVERIFY(!(about->windowFlags() & Qt::WindowCloseButtonHint)); // no system menu
                if (byEscape) {
                    QTest::keyClick(about, Qt::Key_Escape);
                } else {
                    clickButton(about, IDC_OK);
                }
                QVERIFY(!about->isVisible());
            });
            chooseMenuItem(mainWindow().menuBar(), {"Справка", "О программе..."});
            QVERIFY(*ran);
            QVERIFY(mainWindow().isVisible());
        }
    }

    // Every control of every template: its widget named by the id, the rectangle converted from dialog
    // units, the disabled style, the default button, and the tab order of the template.
    void dialogsAreBuiltFromTheirTemplates_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"AboutNerlo", "PhWater", "PhConfig", "PhHelp"}) {
            QTest::newRow(name) << name;
        }
    }

    void dialogsAreBuiltFromTheirTemplates() {
        QFETCH(QString, name);
        const DialogTemplate* dialogTemplate = findDialogTemplate(name.toStdString());
        QVERIFY(dialogTemplate != nullptr);
        // This handler records the events in place of the program's own dialog logic, so the
        // dialog is seen just as the template builds it.
        RecordingHandler handler(program_->windowSystem);
        // All checks run during the initialisation event. They look at the geometry and state
        // before the dialog is shown or any user event can change them.
        handler.onInit = [&](Window dialogWindow) {
            // Ends the dialog when the lambda is left, also by a failed check. Without it,
            // runModalDialog would go on to show the dialog and wait for someone to close it.
            const auto end = qScopeGuard([&] { program_->windowSystem.endDialog(dialogWindow, 7); });
            QWidget* dialog = toWidget(dialogWindow);
            // Units of the desktop's font, widened only as far as the texts need.
            QCOMPARE(dialog->font(), dialogFont());
            const DialogUnits units = dynamic_cast<TemplateDialog*>(dialog)->units();
            // The height of the units must be exactly that of the font. The width may grow to make
            // texts fit, but by less than a quarter.
            QCOMPARE(units.baseY(), DialogUnits(dialogFont()).baseY());
            QVERIFY(units.baseX() >= DialogUnits(dialogFont()).baseX());
            QVERIFY(units.baseX() < 1.25 * DialogUnits(dialogFont()).baseX());
            QCOMPARE(dialog->size(), units.toPixels(0, 0, dialogTemplate->cx, dialogTemplate->cy).size());
            QWidget* firstTabStop = nullptr;
            QList<QWidget*> tabStops;
            for (const ControlTemplate& control : dialogTemplate->controls) {
                QWidget* widget = findControl(dialog, control.id);
                QVERIFY2(widget != nullptr, qPrintable(QString::number(control.id)));
                QCOMPARE(widget->isEnabled(), (control.style & WS_DISABLED) == 0);
                const QRect expected = units.toPixels(control.x, control.y, control.cx, control.cy);
                // mapTo gives the position relative to the dialog whatever the widget's direct
                // parent is, as the template's coordinates are.
                const QRect placed(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
                // The low five bits of a static control's style form one number, its type, and are
                // compared as a whole. SS_ICON is 3, which shares its bits with SS_CENTER (1) and
                // SS_RIGHT (2), so a bit test would match those too.
                if (control.windowClass == "ComboBox" || (control.style & 0x1F) == SS_ICON) {
                    QCOMPARE(placed.topLeft(), expected.topLeft()); // sized by the font or the icon
                } else {
                    QCOMPARE(placed, expected);
                }
                if (control.style & WS_TABSTOP) {
                    // Collected in template order, which is the order the focus chain is compared
                    // with below.
                    tabStops << widget;
                    firstTabStop = firstTabStop != nullptr ? firstTabStop : widget;
                } else {
                    // Only the Tab key is ruled out here; such a control may still take the focus
                    // by a click.
                    QVERIFY(!(widget->focusPolicy() & Qt::TabFocus));
                }
            }
            // The focus chain visits the tab stops in template order.
            QList<QWidget*> chain;
            // The focus chain is a ring that also holds widgets which are no tab stops, and these
            // are skipped. For stops A, B, C the walk starts after A and ends once B and C are
            // found; with a single stop it does not run. The template needs at least one tab stop,
            // as the walk starts from it.
            for (QWidget* next = firstTabStop->nextInFocusChain(); chain.size() < tabStops.size() - 1;
                 next = next->nextInFocusChain()) {
                if (tabStops.contains(next)) {
                    chain << next;
                }
            }
            QCOMPARE(QList<QWidget*>({firstTabStop}) + chain, tabStops);
        };
        const std::intptr_t result = program_->windowSystem.runModalDialog(dialogTemplate->name.data(),
                                                                           toWindow(&mainWindow()), handler);
        QCOMPARE(handler.initialisations, 1);
        // 7 is neither the handler's endResult nor the 2 of a cancelled dialog, so it can have
        // come just from the guard in onInit.
        QCOMPARE(result, std::intptr_t{7}); // ended during initialisation, never shown
        // A name without a template gives -1 in place of a dialog's result.
        QCOMPARE(program_->windowSystem.runModalDialog("NoSuchDialog", toWindow(&mainWindow()), handler),
                 std::intptr_t{-1});
    }

    // The notifications a Windows dialog procedure receives, caused through the widgets.
    void controlsNotifyAsWindowsControlsDo() {
        QtWindowSystem& ws = program_->windowSystem;
        RecordingHandler handler(ws);
        handler.endingCommand = -1; // nothing ends the dialog but the default processing of command 2
        const auto ran = whenModalOpens([&](QWidget* dialog) {
            const Window dialogWindow = toWindow(dialog);
            auto* combo = findControl<QComboBox>(dialog, IDC_SOUND_SPEED_METHOD);
            // The recording handler fills no lists, so the options are added here through the
            // window system.
            ws.comboBoxAddString(toWindow(combo), "A");
            ws.comboBoxAddString(toWindow(combo), "B");
            QCOMPARE(ws.comboBoxCurrentSelection(toWindow(combo)), noSelection); // adding selects nothing
            // The click is recorded but not handled, and the dialog stays open for the steps that
            // follow.
            clickButton(dialog, IDC_OK);
            chooseComboItem(combo, 1);
            QCOMPARE(ws.comboBoxCurrentSelection(toWindow(combo)), 1);
            // Moves the focus to another combo box, which makes the first one send its last
            // notification.
            findControl(dialog, IDC_EOS_METHOD)->setFocus(Qt::TabFocusReason);
            QCOMPARE(handler.codesOf(IDC_OK), std::vector<int>{notification::buttonClicked});
            // The order matters as much as the contents: the list closes before the change of
            // selection is notified. Adding the strings earlier sent nothing.
            QCOMPARE(handler.codesOf(IDC_SOUND_SPEED_METHOD),
                     (std::vector<int>{notification::comboBoxSetFocus, notification::comboBoxDropDown,
                                       notification::comboBoxCloseUp, notification::comboBoxSelectionChange,
                                       notification::comboBoxKillFocus}));
            QCOMPARE(handler.codesOf(IDC_EOS_METHOD), std::vector<int>{notification::comboBoxSetFocus});
            ws.setDialogItemText(dialogWindow, IDC_EOS_GROUP, "x");
            QTest::keyClick(dialog, Qt::Key_Escape); // not handled: the window system ends the dialog
            QVERIFY(!dialog->isVisible());
        });
        // The default processing ends the dialog with the number of the command, 2, while the
        // handler's own endResult would have been 1.
        QCOMPARE(ws.runModalDialog("PhConfig", toWindow(&mainWindow()), handler), std::intptr_t{2});
        QVERIFY(*ran);
        // Escape reaches the handler as the same command that a click on a cancel button would
        // send, and exactly once.
        QVERIFY(handler.codesOf(IDC_CANCEL) == std::vector<int>{notification::buttonClicked});
    }

    void listBoxNotifiesSelectionChanges() {
        QtWindowSystem& ws = program_->windowSystem;
        RecordingHandler handler(ws);
        handler.endingCommand = IDC_PROPERTIES_EXIT;
        // The items are added during initialisation, before the dialog is shown. The notifications
        // checked below show that adding them reports no selection change.
        handler.onInit = [&](Window dialog) {
            const Window list = ws.dialogItem(dialog, IDC_PROPERTY_LIST);
            for (const char* item : {"a", "b", "c"}) {
                ws.listBoxAddString(list, item);
            }
        };
        const auto ran = whenModalOpens([&](QWidget* dialog) {
            const Window list = toWindow(findControl(dialog, IDC_PROPERTY_LIST));
            QCOMPARE(ws.listBoxCurrentSelection(list), noSelection);
            findControl(dialog, IDC_PROPERTY_LIST)->setFocus(Qt::TabFocusReason); // focus is no selection
            QCOMPARE(ws.listBoxCurrentSelection(list), noSelection);
            selectListItem(findControl<QListWidget>(dialog, IDC_PROPERTY_LIST), 2);
            QCOMPARE(ws.listBoxCurrentSelection(list), 2);
            char text[controlTextBufferSize] = "junk";
            ws.listBoxText(list, 2, text, sizeof text);
            QCOMPARE(QByteArray(text), QByteArray("c"));
            // Row 5 does not exist among three items. The buffer still holds "c" from the call
            // before, so the empty text proves that it was overwritten and not left alone.
            ws.listBoxText(list, 5, text, sizeof text);
            QCOMPARE(QByteArray(text), QByteArray());
            // Exactly one notification, from the click on row 2: neither filling the list nor
            // giving it the focus sent one.
            QCOMPARE(handler.codesOf(IDC_PROPERTY_LIST),
                     std::vector<int>{notification::listBoxSelectionChange});
            clickButton(dialog, IDC_PROPERTIES_EXIT);
        });
        QCOMPARE(ws.runModalDialog("PhWater", toWindow(&mainWindow()), handler), std::intptr_t{1});
        QVERIFY(*ran);
    }

    // Windows-1251 crosses the seam both ways unchanged, and reading gives at most 124 bytes and a NUL.
    void textsCrossTheSeamInWindows1251() {
        QtWindowSystem& ws = program_->windowSystem;
        RecordingHandler handler(ws);
        handler.onInit = [&](Window dialog) {
            // Ends the dialog however the lambda is left, so a failed check does not leave
            // runModalDialog waiting.
            const auto end = qScopeGuard([&] { ws.endDialog(dialog, 1); });
            std::string everyByte;
            // Covers the 224 byte values from 0x20 to 0xFF; a NUL would end the text early. The
            // counter is an int because an eight-bit one could not pass 0xFF to end the loop. Byte
            // 0x98 has no character in the code page, yet it has to come back unchanged too.
            for (int byte = 0x20; byte <= 0xFF; ++byte) {
                everyByte.push_back(static_cast<char>(byte));
            }
            // The first part holds 124 bytes, which fill the buffer exactly together with the NUL,
            // and the second the remaining 100.
            for (const std::string& text : {everyByte.substr(0, 124), everyByte.substr(124)}) {
                ws.setDialogItemText(dialog, IDC_PRESSURE, text.c_str());
                char buffer[controlTextBufferSize];
                QCOMPARE(ws.dialogItemText(dialog, IDC_PRESSURE, buffer, sizeof buffer), text.size());
                QCOMPARE(std::string(buffer), text);
            }
            // The bytes are written as escapes because a plain literal in this source is UTF-8.
            ws.setDialogItemText(dialog, IDC_PRESSURE, "\xC0\xFF\xA8\xB8\x88\xB9");
            QCOMPARE(lineText(toWidget(dialog), IDC_PRESSURE), QString("АяЁё€№"));
            ws.setDialogItemText(dialog, IDC_TEMPERATURE, std::string(200, '7').c_str());
            // Ten bytes longer than the size passed to the call and filled with a marker, so that
            // writing past the given size can be seen.
            char buffer[controlTextBufferSize + 10];
            std::fill(std::begin(buffer), std::end(buffer), 'x');
            // The field holds 200 digits and the call may write 125 bytes: 124 digits and the NUL.
            // The returned count leaves out the NUL.
            QCOMPARE(ws.dialogItemText(dialog, IDC_TEMPERATURE, buffer, controlTextBufferSize),
                     std::size_t{124});
            QCOMPARE(std::string(buffer), std::string(124, '7'));
            // The text takes indexes 0 to 123 and the NUL index 124, so 125 is the first byte the
            // call must leave alone.
            QCOMPARE(buffer[125], 'x'); // nothing written beyond the buffer
            // A disabled field keeps its text and is still read.
            QVERIFY(!findControl(toWidget(dialog), IDC_SALINITY)->isEnabled());
            ws.setDialogItemText(dialog, IDC_SALINITY, "\xD1\xEE\xEB\xE5\xED\xEE\xF1\xF2\xFC");
            QCOMPARE(lineText(toWidget(dialog), IDC_SALINITY), QString("Соленость"));
            ws.setWindowText(dialog, "\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE0");
            QCOMPARE(toWidget(dialog)->windowTitle(), QString("Настройка"));
        };
        QCOMPARE(ws.runModalDialog("PhWater", toWindow(&mainWindow()), handler), std::intptr_t{1});
    }
};

int main(int argc, char* argv[]) {
    // Offscreen unless a platform is chosen: on a desktop, a window manager would change the focus and
    // activation the tests drive.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Has to come before the QApplication is constructed, because its constructor reads the
        // variable and loads the platform plugin.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // Created after the application, since its tests build widgets, and destroyed before it.
    QtShellTest test;
    // Returns the number of failed tests, so the process exits with 0 when all pass. The arguments
    // let a single test or data row be chosen on the command line.
    return QTest::qExec(&test, argc, argv);
}

#include "test_qt_shell.moc"
