// Nerlo on Qt 6: the main window with its menu until the user closes it. The command line is not used
// (beyond Qt's own options) and the exit code is 0; without a display, one line says so and the exit code
// is 1.
#include "desktop_program.hpp"
#include "display_check.hpp"
#include "program_icon.hpp"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <string_view>

namespace {
// Qt's own -platform option chooses the platform as QT_QPA_PLATFORM does: Qt then tells itself.
bool platformGiven(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-platform" || argument == "--platform") {
            return true;
        }
    }
    return false;
}
} // namespace

int main(int argc, char* argv[]) {
    if (!platformGiven(argc, argv) && !nerlo::qt::displayAvailable()) {
        std::fprintf(stderr, "%s\n", nerlo::qt::noDisplayMessage);
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nerlo"));
    QApplication::setDesktopFileName(QStringLiteral("nerlo"));
    QApplication::setWindowIcon(nerlo::qt::resourceIcon(QStringLiteral("NerloIcon")));

    nerlo::qt::DesktopProgram program;
    program.mainWindow.show();
    QApplication::exec();
    return 0;
}
