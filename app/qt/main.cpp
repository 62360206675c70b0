// Nerlo on Qt 6: the main window with its menu until the user closes it. The command line is not used
// (beyond Qt's own options) and the exit code is always 0.
#include "desktop_program.hpp"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nerlo"));
    QApplication::setDesktopFileName(QStringLiteral("nerlo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/NerloIcon")));

    nerlo::qt::DesktopProgram program;
    program.mainWindow.show();
    QApplication::exec();
    return 0;
}
