// Grabs the main window and every dialog of the Qt program, filled as a user fills them, into
// OUTPUT_DIR/qt-*.png. Run with QT_QPA_PLATFORM=offscreen where there is no display.
#include "desktop_program.hpp"
#include "resource_ids.h"
#include "ui_driver.hpp"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPalette>

#include <cstdio>

using namespace nerlo::qt;
using namespace nerlo::qt::driving;

namespace {

// Set once in main before the first save, which resolves each picture's name against it.
QDir outputDir;
// Counts unwritten pictures and dialog steps that did not run, so one failure does not stop the
// remaining pictures; main turns any count above zero into exit status 1.
int failures = 0;

// The widget is rendered through grab rather than copied from the screen, so this works without a
// display. The suffix in name picks the image format.
void save(QWidget* window, const char* name) {
    const QString path = outputDir.filePath(QString::fromLatin1(name));
    if (window->grab().save(path)) {
        std::printf("%s\n", qUtf8Printable(path));
    } else {
        std::fprintf(stderr, "Could not write %s\n", qUtf8Printable(path));
        ++failures;
    }
}

// Must be called while dialog is the active modal: whenModalOpens remembers it and waits for a
// different one. The callback is scheduled before the click because a modal opened by the click
// blocks until it closes.
void grabNested(QWidget* dialog, int buttonId, const char* name) {
    const auto ran = whenModalOpens([name](QWidget* nested) {
        save(nested, name);
        QTest::keyClick(nested, Qt::Key_Escape);
    });
    clickButton(dialog, buttonId);
    failures += *ran ? 0 : 1;
}

// Opens the properties dialog, computes the sound speed at 1000 dbar, 10 °C, 35 and saves the dialog.
bool grabComputedProperties(nerlo::qt::DesktopProgram& program, const char* name) {
    const auto ran = whenModalOpens([name](QWidget* dialog) {
        // Rows count from zero, so 13 is the fourteenth property.
        selectListItem(findControl<QListWidget>(dialog, IDC_PROPERTY_LIST), 13);
        typeInto(findControl<QLineEdit>(dialog, IDC_PRESSURE), QStringLiteral("1000"));
        typeInto(findControl<QLineEdit>(dialog, IDC_TEMPERATURE), QStringLiteral("10"));
        typeInto(findControl<QLineEdit>(dialog, IDC_SALINITY), QStringLiteral("35"));
        // Return in the last field starts the computation here, whereas main clicks IDC_EXECUTE.
        QTest::keyClick(findControl<QLineEdit>(dialog, IDC_SALINITY), Qt::Key_Return);
        save(dialog, name);
        clickButton(dialog, IDC_PROPERTIES_EXIT);
    });
    program.mainWindow.runCommand(IDM_PROPERTIES);
    return *ran;
}

// A dark desktop theme's colours.
QPalette darkPalette() {
    QPalette palette;
    const QColor window(0x2b, 0x2d, 0x30), base(0x1e, 0x1f, 0x22), text(0xe6, 0xe6, 0xe6);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3c, 0x3f, 0x44));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x74, 0xc6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, QColor(0x50, 0x53, 0x58));
    palette.setColor(QPalette::Midlight, QColor(0x45, 0x48, 0x4d));
    palette.setColor(QPalette::Mid, QColor(0x30, 0x32, 0x36));
    palette.setColor(QPalette::Dark, QColor(0x18, 0x19, 0x1b));
    palette.setColor(QPalette::Shadow, Qt::black);
    // The calls above set a colour for every colour group, disabled included, so the grey for
    // disabled text has to come after them or it would be overwritten.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    }
    return palette;
}

} // namespace

int main(int argc, char* argv[]) {
    // Constructed before the argument check because QApplication removes the options it recognises
    // from argc: "-platform offscreen out" arrives as four arguments and leaves two.
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    outputDir = QDir(QString::fromLocal8Bit(argv[1]));
    // Creates the directory itself with any missing parents, and succeeds if it already exists.
    if (!outputDir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "Cannot create %s\n", argv[1]);
        return 1;
    }

    DesktopProgram program;
    QMainWindow& mainWindow = program.mainWindow;
    mainWindow.resize(640, 400);
    mainWindow.show();
    // Later steps depend on activation: whenModalOpens runs its callback only for a modal that is
    // also the active window.
    if (!QTest::qWaitForWindowActive(&mainWindow)) {
        std::fprintf(stderr, "The main window did not become active\n");
        return 1;
    }
    save(&mainWindow, "qt-main.png");

    const auto propertiesRan = whenModalOpens([](QWidget* dialog) {
        selectListItem(findControl<QListWidget>(dialog, IDC_PROPERTY_LIST), 13);
        typeInto(findControl<QLineEdit>(dialog, IDC_PRESSURE), QStringLiteral("1000"));
        typeInto(findControl<QLineEdit>(dialog, IDC_TEMPERATURE), QStringLiteral("10"));
        typeInto(findControl<QLineEdit>(dialog, IDC_SALINITY), QStringLiteral("35"));
        // Computed before saving, so the picture shows the result; the nested dialogs are then
        // opened while this one stays open.
        clickButton(dialog, IDC_EXECUTE);
        save(dialog, "qt-properties.png");
        grabNested(dialog, IDC_SETTINGS, "qt-settings.png");
        grabNested(dialog, IDC_HELP_BUTTON, "qt-help.png");

        typeInto(findControl<QLineEdit>(dialog, IDC_PRESSURE), QStringLiteral("12000"));
        {
            // Polls from its own timer, so it can save and dismiss the box while the click below
            // is still blocked. The inner scope ends the polling before the dialog is closed.
            // Exactly one box is expected: none or two both add one failure.
            const MessageBoxCollector collector([](QMessageBox* box) { save(box, "qt-error.png"); });
            clickButton(dialog, IDC_EXECUTE);
            failures += collector.count() == 1 ? 0 : 1;
        }
        clickButton(dialog, IDC_PROPERTIES_EXIT);
    });
    program.mainWindow.runCommand(IDM_PROPERTIES);

    const auto aboutRan = whenModalOpens([](QWidget* about) {
        save(about, "qt-about.png");
        clickButton(about, IDC_OK);
    });
    program.mainWindow.runCommand(IDM_ABOUT);

    failures += (*propertiesRan ? 0 : 1) + (*aboutRan ? 0 : 1);

    // The desktop's font at 14 points: the dialog grows with it.
    const QFont desktopFont = QApplication::font();
    QFont largeFont = desktopFont;
    largeFont.setPointSize(14);
    QApplication::setFont(largeFont);
    failures += grabComputedProperties(program, "qt-properties-large-font.png") ? 0 : 1;
    // Restored so that the dark pictures below use the desktop's own size again.
    QApplication::setFont(desktopFont);

    // A dark theme: the main window and the dialogs take its colours.
    QApplication::setPalette(darkPalette());
    // Lets the widgets handle the pending palette change events before the main window is grabbed.
    QApplication::processEvents();
    save(&mainWindow, "qt-main-dark.png");
    failures += grabComputedProperties(program, "qt-properties-dark.png") ? 0 : 1;
    return failures == 0 ? 0 : 1;
}
