#include "main_window.hpp"

#include "program_icon.hpp"
#include "read_only_field_accessible.hpp"
#include "template_dialog.hpp"
#include "ui_templates.hpp"

#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyleOptionMenuItem>

#include <vector>

namespace nerlo::qt {
namespace {

// The client area with the title centred in it, in the palette's colours of a document area (base and
// text: white and black in a light theme, as the Windows program's white brush, and dark in a dark one).
// The status bar covers the bottom strip of the client area without moving the title, so the title is
// centred in the area the status bar shares.
class TitleArea : public QWidget {
public:
    TitleArea(QMainWindow* window) : QWidget(window), window_(window) {
        setBackgroundRole(QPalette::Base);
        setForegroundRole(QPalette::Text);
        setAutoFillBackground(true);
        // What it shows, for assistive tools: the title it paints.
        setAccessibleName(fromWindows1251(texts::mainWindowTitle));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QStatusBar* statusBar = window_->statusBar();
        const int statusBarHeight = statusBar->isVisible() ? statusBar->height() : 0;
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(QRect(0, 0, width(), height() + statusBarHeight),
                         Qt::AlignCenter | Qt::TextSingleLine, fromWindows1251(texts::mainWindowTitle));
    }

private:
    QMainWindow* window_;
};

// The menu bar entered from the keyboard (Alt alone) shows its highlighted entry. Some styles (Fusion)
// draw an entry highlighted only while it is pressed or its menu is open; keyboard navigation would then
// move an invisible highlight.
class KeyboardHighlightStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuBarItem && widget != nullptr && widget->hasFocus() &&
            (option->state & State_Selected)) {
            QStyleOptionMenuItem highlighted = *qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            highlighted.state |= State_Sunken;
            QProxyStyle::drawControl(element, &highlighted, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

MainWindow::MainWindow(WindowSystem& windowSystem, DialogHandler& propertiesDialog, DialogHandler& aboutBox)
    : menu_(windowSystem, propertiesDialog, aboutBox) {
    installReadOnlyFieldAccessible();
    setObjectName(fromWindows1251(texts::windowClassName));
    setWindowTitle(fromWindows1251(texts::mainWindowTitle));
    setWindowIcon(resourceIcon(QStringLiteral("NerloIcon")));
    setCentralWidget(new TitleArea(this));
    buildMenu();

    auto* status = new QLabel(fromWindows1251(texts::statusBarText));
    status->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(status, 1);
    statusBar()->setSizeGripEnabled(false);

    // The system chooses the size of a new main window: three quarters of the screen, as Windows does.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        resize(screen->availableGeometry().size() * 3 / 4);
    }
}

void MainWindow::buildMenu() {
    QMenuBar* bar = menuBar();
    auto* style = new KeyboardHighlightStyle;
    style->setParent(bar);
    bar->setStyle(style);
    // F10 opens the first menu with its first item selected, as in other desktop programs: Enter then
    // chooses the item the highlight shows.
    auto* openMenu = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(openMenu, &QShortcut::activated, bar, [bar] {
        if (bar->actions().isEmpty()) {
            return;
        }
        QAction* first = bar->actions().front();
        bar->setActiveAction(first);
        if (QMenu* menu = first->menu()) {
            for (QAction* item : menu->actions()) {
                if (item->isEnabled() && item->isVisible() && !item->isSeparator()) {
                    menu->setActiveAction(item);
                    break;
                }
            }
        }
    });
    std::vector<QMenu*> openPopups; // the popup being filled and the popups that hold it
    for (const MenuEntry& entry : nerloMenu()) {
        switch (entry.kind) {
        case MenuEntry::Kind::PopupBegin: {
            const QString title = fromWindows1251(entry.text);
            QMenu* popup = openPopups.empty() ? bar->addMenu(title) : openPopups.back()->addMenu(title);
            popup->setObjectName(title);
            openPopups.push_back(popup);
            break;
        }
        case MenuEntry::Kind::PopupEnd:
            openPopups.pop_back();
            break;
        case MenuEntry::Kind::Item: {
            const QString title = fromWindows1251(entry.text);
            QAction* action =
                openPopups.empty() ? bar->addAction(title) : openPopups.back()->addAction(title);
            action->setObjectName(QString::number(entry.command));
            const int command = entry.command;
            connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
            break;
        }
        }
    }
}

void MainWindow::runCommand(int command) {
    if (menu_.runCommand(toWindow(this), command) == MainMenu::Outcome::CloseMainWindow) {
        close();
    }
}

} // namespace nerlo::qt
