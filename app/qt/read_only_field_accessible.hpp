#ifndef NERLO_QT_READ_ONLY_FIELD_ACCESSIBLE_HPP
#define NERLO_QT_READ_ONLY_FIELD_ACCESSIBLE_HPP

#include <QAccessible>
#include <QString>

class QObject;

namespace nerlo::qt {

// Qt's accessible line edit says "editable" even of a read-only one (the result field), beside
// "read-only". This factory gives read-only line edits an interface that reads their text as Qt's does
// and reports them read-only alone, with no editable-text interface. Installed once (idempotent).
QAccessibleInterface* readOnlyFieldAccessible(const QString& className, QObject* object);
void installReadOnlyFieldAccessible();

} // namespace nerlo::qt

#endif
