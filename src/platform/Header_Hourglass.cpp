#include "platform/Header_Hourglass.h"

#include <QCursor>
#include <QGuiApplication>

namespace vesk {

THourglass::THourglass() {
    // Without a GUI application (a tool, a core test) there is no cursor to change.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    FActive = true;
}

THourglass::~THourglass() {
    Restore();
}

void THourglass::Restore() {
    if (!FActive) return;
    FActive = false;
    QGuiApplication::restoreOverrideCursor();
}

} // namespace vesk
