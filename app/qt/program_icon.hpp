#ifndef NERLO_QT_PROGRAM_ICON_HPP
#define NERLO_QT_PROGRAM_ICON_HPP

#include <QIcon>
#include <QString>

namespace nerlo::qt {

// An icon resource of ui.def by name ("NerloIcon"): every size rendered from resources/nerlo.svg at build
// time (app/qt/CMakeLists.txt), so that the window icon, the task switcher and the About box are sharp at
// any size and scale.
inline QIcon resourceIcon(const QString& name) {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/%1-%2").arg(name).arg(size), QSize(size, size));
    }
    return icon;
}

} // namespace nerlo::qt

#endif
