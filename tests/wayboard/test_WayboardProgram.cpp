// The real Wayboard program, started by the main window from a program folder of its own: it
// announces itself and asks for its home page's tags, is raised instead of started twice, is
// started at the main program's start-up when Wayboard.ini says so, and ends with the main
// window, writing its settings back.
#include "../mainwindow/TestFolders.h"
#include "character/Class_NwnPC.h"
#include "documents/ScriptedUI.h"
#include "ui/main/Form_Main.h"

#include <QtTest>

#include <memory>

#include <signal.h>

using namespace vesk;
using namespace vesk::test;

namespace {

/// A program folder with the shipped task pages, Wayboard.ini and a copy of the program.
struct TFolder : TProgramFolder {
    bool Ready = false;
    explicit TFolder(const QByteArray& startup) {
        const QString data = QStringLiteral(VESK_DATA_DIR);
        const QString program = QStringLiteral(VESK_PROGRAM_DIR "/Wayboard");
        QByteArray ini = ReadFile(data + QStringLiteral("/Wayboard.ini"));
        ini.replace("Wayboard Startup=FALSE", "Wayboard Startup=" + startup);
        Ready = QFileInfo(program).isExecutable() &&
                CopyTree(data + QStringLiteral("/Tasks"), Path() + QStringLiteral("Tasks")) &&
                WriteFile(Path() + QStringLiteral("Wayboard.ini"), ini) &&
                QFile::copy(program, Path() + QStringLiteral("Wayboard"));
        QFile::setPermissions(Path() + QStringLiteral("Wayboard"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray Ini() const { return ReadFile(Path() + QStringLiteral("Wayboard.ini")); }
};

/// The main window on the folder, recording the task pad's requests.
struct TMain {
    TScriptedUI UI;
    std::unique_ptr<TfmSkin> Form;
    QList<QByteArray> Requests;
    explicit TMain(const TFolder& folder) {
        Form = std::make_unique<TfmSkin>(&UI, folder.Path());
        // The record must be in place before start-up starts the task pad.
        QVERIFY(Form->OnCreate_Form());
        auto original = Form->Ipc->OnCopyData;
        Form->Ipc->OnCopyData = [this, original](TWindowHandle s, quint32 w, const QByteArray& t) {
            Requests.append(t);
            original(s, w, t);
        };
        Form->show();
    }
};

bool Alive(TWindowHandle pad) {
    // An endpoint's number names its process.
    return pad != 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pad / 1000));
}

/// Ends the task pad a failed test left running.
struct TReaper {
    TWindowHandle Pad = 0;
    ~TReaper() {
        if (Alive(Pad)) ::kill(static_cast<pid_t>(Pad / 1000), SIGTERM);
    }
};

} // namespace

class TWayboardProgramTest : public QObject {
    Q_OBJECT
private slots:
    void startedRaisedAndClosedWithTheMainWindow() {
        TFolder folder("false");
        if (!folder.Ready) QSKIP("Wayboard was not built (no Qt WebEngine)");
        TMain main(folder);
        // "false" in Wayboard.ini: start-up starts no task pad.
        QTest::qWait(1500);
        QCOMPARE(main.Form->WayboardWindow, TWindowHandle(0));
        main.Form->actWayboard->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(main.Form->WayboardWindow != 0, 60000);
        const TWindowHandle pad = main.Form->WayboardWindow;
        TReaper reaper{pad};
        QVERIFY(Alive(pad));
        // The home page asks for its tags; nothing is loaded, so each answer says so.
        QTRY_VERIFY_WITH_TIMEOUT(main.Requests.contains("%{FirstName}%"), 30000);

        // A second use raises the running task pad: no other one announces itself.
        main.Form->actWayboard->trigger();
        QTest::qWait(1500);
        QCOMPARE(main.Form->WayboardWindow, pad);

        main.Form->close();
        QTRY_VERIFY_WITH_TIMEOUT(!Alive(pad), 15000);
        QVERIFY2(folder.Ini().contains("\nWayboard Startup=FALSE\n"), folder.Ini().constData());
    }

    void startedAtStartUpWhenWayboardIniSaysSo() {
        TFolder folder("True");
        if (!folder.Ready) QSKIP("Wayboard was not built (no Qt WebEngine)");
        TMain main(folder);
        QTRY_VERIFY_WITH_TIMEOUT(main.Form->WayboardWindow != 0, 60000);
        const TWindowHandle pad = main.Form->WayboardWindow;
        TReaper reaper{pad};
        main.Form->close();
        QTRY_VERIFY_WITH_TIMEOUT(!Alive(pad), 15000);
        QVERIFY2(folder.Ini().contains("\nWayboard Startup=TRUE\n"), folder.Ini().constData());
    }
};

QTEST_MAIN(TWayboardProgramTest)
#include "test_WayboardProgram.moc"
