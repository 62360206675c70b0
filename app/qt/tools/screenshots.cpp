// Grabs the main window and every dialog of the Qt program, filled as a user fills them, into
// OUTPUT_DIR/qt-*.png. Run with QT_QPA_PLATFORM=offscreen where there is no display.
#include "desktop_program.hpp"
#include "resource_ids.h"
#include "ui_driver.hpp"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <cstdio>

using namespace nerlo::qt;
using namespace nerlo::qt::driving;

namespace {

QDir outputDir;
int failures = 0;

void save(QWidget* window, const char* name) {
    const QString path = outputDir.filePath(QString::fromLatin1(name));
    if (window->grab().save(path)) {
        std::printf("%s\n", qUtf8Printable(path));
    } else {
        std::fprintf(stderr, "Could not write %s\n", qUtf8Printable(path));
        ++failures;
    }
}

void grabNested(QWidget* dialog, int buttonId, const char* name) {
    const auto ran = whenModalOpens([name](QWidget* nested) {
        save(nested, name);
        QTest::keyClick(nested, Qt::Key_Escape);
    });
    clickButton(dialog, buttonId);
    failures += *ran ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    outputDir = QDir(QString::fromLocal8Bit(argv[1]));
    if (!outputDir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "Cannot create %s\n", argv[1]);
        return 1;
    }

    DesktopProgram program;
    QMainWindow& mainWindow = program.mainWindow;
    mainWindow.resize(640, 400);
    mainWindow.show();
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
        clickButton(dialog, IDC_EXECUTE);
        save(dialog, "qt-properties.png");
        grabNested(dialog, IDC_SETTINGS, "qt-settings.png");
        grabNested(dialog, IDC_HELP_BUTTON, "qt-help.png");

        typeInto(findControl<QLineEdit>(dialog, IDC_PRESSURE), QStringLiteral("12000"));
        {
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
    return failures == 0 ? 0 : 1;
}
