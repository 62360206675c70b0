// Driving the real widgets the way a user does, for the tests and the screenshot tool. Modal dialogs and
// message boxes block in their own event loop, so what happens inside them is scheduled beforehand and
// runs from a timer once they are on screen.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace nerlo::qt::driving {

inline constexpr int pollInterval = 5;      // ms
inline constexpr int modalWaitLimit = 5000; // ms

template <typename WidgetType = QWidget> WidgetType* findControl(QWidget* dialog, int id) {
    return dialog->findChild<WidgetType*>(QString::number(id));
}

// Runs inside(modal) as soon as a new modal widget (a dialog or a message box) is shown and active over
// the one that is active now. A modal left open by inside() is closed, so a failed check cannot leave the
// caller blocked. Returns a flag that tells whether inside() ran.
inline std::shared_ptr<bool> whenModalOpens(std::function<void(QWidget*)> inside) {
    auto ran = std::make_shared<bool>(false);
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* poll = new QTimer(qApp);
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        // A user acts on the window once it is active (focus changes reach only an active window).
        if (modal == nullptr || modal == before || !modal->isVisible() ||
            QApplication::activeWindow() != modal) {
            *waited += pollInterval;
            if (*waited > modalWaitLimit) {
                qWarning("No modal window opened within %d ms", modalWaitLimit);
                poll->deleteLater();
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        QPointer<QWidget> opened = modal;
        *ran = true;
        inside(modal);
        if (opened && opened->isVisible()) {
            opened->close();
        }
    });
    poll->start(pollInterval);
    return ran;
}

// Clicks the menu bar entry, opens the submenus on the way by their item texts and clicks the last item.
inline void chooseMenuItem(QMenuBar* bar, const QStringList& path) {
    QMenu* popup = nullptr;
    for (int depth = 0; depth < path.size(); ++depth) {
        const QList<QAction*> actions = popup == nullptr ? bar->actions() : popup->actions();
        QAction* action = nullptr;
        for (QAction* candidate : actions) {
            if (candidate->text() == path[depth]) {
                action = candidate;
            }
        }
        if (action == nullptr) {
            qWarning("No menu item %s", qUtf8Printable(path[depth]));
            return;
        }
        const bool last = depth + 1 == path.size();
        if (popup == nullptr) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
        } else if (last) {
            QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(action).center());
        } else {
            // A submenu opens from the keyboard once its item is highlighted.
            popup->setActiveAction(action);
            QTest::keyClick(popup, Qt::Key_Right);
        }
        if (!last) {
            popup = action->menu();
            if (popup == nullptr || !QTest::qWaitFor([popup] { return popup->isVisible(); })) {
                qWarning("Menu %s did not open", qUtf8Printable(path[depth]));
                return;
            }
        }
    }
}

inline void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

inline void clickButton(QWidget* dialog, int id) {
    click(findControl<QPushButton>(dialog, id));
}

// Selects a list item with the mouse, scrolling it into view first.
inline void selectListItem(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Clicks where the widget is shown, through its window, so the click reaches whatever lies on top there.
inline void clickThroughWindow(QWidget* widget) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(window, widget->rect().center()));
}

// Clicks into a field, clears it by keyboard and types the text.
inline void typeInto(QLineEdit* field, const QString& text) {
    clickThroughWindow(field);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    for (const QChar character : text) {
        if (character.unicode() < 0x80) {
            QTest::keyClick(field, character.toLatin1());
        } else { // a key of a Cyrillic layout: no Latin key code, only its text
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(character), Qt::NoModifier);
        }
    }
}

// Drops the list down and clicks the item at row.
inline void chooseComboItem(QComboBox* combo, int row) {
    combo->setFocus(Qt::MouseFocusReason);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // The list ignores the mouse for a moment after it opens, so the click that opened it cannot choose.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QRect item = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
}

// Collects every message box that appears while it exists, and dismisses each with its OK button after
// calling onBox.
class MessageBoxCollector {
public:
    explicit MessageBoxCollector(std::function<void(QMessageBox*)> onBox) : onBox_(std::move(onBox)) {
        QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] { check(); });
        poll_.start(pollInterval);
    }

    int count() const { return count_; }

private:
    void check() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || box == last_) {
            return;
        }
        last_ = box;
        ++count_;
        onBox_(box);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    }

    std::function<void(QMessageBox*)> onBox_;
    QTimer poll_;
    QPointer<QMessageBox> last_;
    int count_ = 0;
};

} // namespace nerlo::qt::driving
