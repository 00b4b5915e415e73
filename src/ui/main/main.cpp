// Vesk: sets the application's title, creates the main window and runs the message loop.
// "Vesk FILE" opens the file once the window is up, as "&Open..." would; "--help" and
// "--version" print and end before any window (or display) is needed.
#include "platform/Class_Application.h"
#include "platform/Header_FileNames.h"
#include "platform/Header_SettingsPlace.h"
#include "platform/Header_Shell.h"
#include "platform/Header_VersionRecord.h"
#include "ui/dialogs/QtUserInterface.h"
#include "ui/main/Form_Main.h"

#include <QIcon>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const Usage = "Usage: Vesk [FILE]\n"
                          "Edits characters and the other data files of the game.\n"
                          "\n"
                          "  FILE           a character, structure file or package to open\n"
                          "  --portable     keep the settings beside the program instead of in\n"
                          "                 $XDG_CONFIG_HOME/Vesk (~/.config/Vesk)\n"
                          "  -h, --help     show this help and end\n"
                          "  -v, --version  show the version and end\n"
                          "The toolkit's own options (-platform NAME, -style NAME, ...) are taken "
                          "too.\n";

/// What the command line asks for.
struct TCommandLine {
    bool Help = false;
    bool Version = false;
    bool Portable = false;
    std::string Error;
    std::string File;
};

TCommandLine ParseCommandLine(int argc, char** argv) {
    TCommandLine line;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (options && std::strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && (!std::strcmp(arg, "-h") || !std::strcmp(arg, "--help"))) {
            line.Help = true;
        } else if (options && (!std::strcmp(arg, "-v") || !std::strcmp(arg, "--version"))) {
            line.Version = true;
        } else if (options && std::strcmp(arg, "--portable") == 0) {
            line.Portable = true;
        } else if (options && arg[0] == '-' && arg[1] != '\0') {
            line.Error = std::string("unknown option ") + arg;
        } else if (!line.File.empty()) {
            line.Error = "only one file can be opened";
        } else {
            line.File = arg;
        }
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    // Help and version before the application exists: they need no display.
    const TCommandLine line = ParseCommandLine(argc, argv);
    if (line.Help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (line.Version) {
        vesk::InstallVersionRecord();
        std::printf("Vesk %s\n", vesk::VersionText().c_str());
        return 0;
    }
    vesk::TVeskApplication app(argc, argv);
    // The application took its own options (-platform, -style ...) out of the line; what is
    // left is ours.
    const TCommandLine rest = ParseCommandLine(argc, argv);
    if (!rest.Error.empty()) {
        std::fprintf(stderr, "Vesk: %s\n\n%s", rest.Error.c_str(), Usage);
        return 2;
    }
    // The name's own bytes, also when they are not UTF-8 (Qt's path classes would lose them).
    const QString file = rest.File.empty()
                             ? QString()
                             : vesk::PathText(vesk::JoinPath(vesk::CurrentFolder(), rest.File));

    QApplication::setApplicationName(QStringLiteral("Vesk"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vesk"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vesk"));
    vesk::InstallVersionRecord();
    // The icon of the task bar and the window switcher, from the program folder.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(vesk::ProgramFolder() + QStringLiteral("Icons/vesk-%1.png").arg(size));
    QApplication::setWindowIcon(icon);

    // Settings beside the program for this run and for the task pad it starts.
    if (rest.Portable) vesk::SetPortableRequested(true);

    vesk::TQtUserInterface ui;
    vesk::TfmSkin form(&ui, vesk::ProgramFolder());
    ui.SetOwner(&form);
    // Placed before start-up, so that a task pad started with it can sit beside it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    if (!form.OnCreate_Form()) return 1;
    form.show();
    // Once the window is drawn, so that the pickers and messages of the open sit over it.
    if (!file.isEmpty()) QTimer::singleShot(0, &form, [&form, file] { form.OpenFile(file); });
    return app.exec();
}
