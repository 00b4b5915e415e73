// Wayboard: the task pad. Started by Vesk with its number and skin name; see Form_Wayboard.h.
#include "platform/Header_VersionRecord.h"
#include "wayboard/Form_Wayboard.h"

#include <QApplication>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

int main(int argc, char** argv) {
#ifdef Q_OS_UNIX
    // The browser's sandbox cannot start as root (CI); ordinary users keep it.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wayboard"));
    vesk::InstallVersionRecord();

    vesk::TfmWayboard form(QApplication::arguments().mid(1),
                           QApplication::applicationDirPath() + u'/');
    form.Secret = vesk::ReadSecretFromStandardInput();
    if (!form.FormCreate()) return 1;
    form.show();
    return app.exec();
}
