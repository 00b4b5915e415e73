// Vesk: sets the application's title, creates the main window and runs the message loop.
#include "platform/Class_Application.h"
#include "platform/Header_Shell.h"
#include "platform/Header_VersionRecord.h"
#include "ui/dialogs/QtUserInterface.h"
#include "ui/main/Form_Main.h"

#include <QScreen>

int main(int argc, char** argv) {
    vesk::TVeskApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vesk"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vesk"));
    vesk::InstallVersionRecord();

    vesk::TQtUserInterface ui;
    vesk::TfmSkin form(&ui, vesk::ProgramFolder());
    ui.SetOwner(&form);
    if (!form.OnCreate_Form()) return 1;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    form.show();
    return app.exec();
}
