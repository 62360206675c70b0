// Nerlo on Qt 6: the main window with its menu until the user closes it. The command line is not used
// (beyond Qt's own options, --version and --help) and the exit code is 0; without a display, one line
// says so and the exit code is 1. --version and --help answer in the terminal, with or without a
// display, and start no window.
#include "desktop_program.hpp"
#include "display_check.hpp"
#include "program_icon.hpp"

#include <QApplication>
#include <QIcon>

#include "nerlo_version.h"

#include <cstdio>
#include <string>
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
bool given(int argc, char* argv[], std::string_view option) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == option) {
            return true;
        }
    }
    return false;
}

constexpr const char* helpText =
    "Usage: nerlo [Qt options]\n"
    "The desktop calculator of the physical properties of sea water (EOS-80, UNESCO 1983): its window,\n"
    "menu and dialogs. For values and tables in a terminal, use nerlo-calc (nerlo-calc --help).\n"
    "  --version  print the version and exit\n"
    "  --help     print this text and exit\n";

// The text to standard output; 0, or 1 where it cannot be written.
int printText(const std::string& text) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0;
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}
} // namespace

int main(int argc, char* argv[]) {
    if (given(argc, argv, "--version")) {
        return printText("nerlo " NERLO_VERSION "\n");
    }
    if (given(argc, argv, "--help")) {
        return printText(helpText);
    }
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
