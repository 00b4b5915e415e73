// Draws the task pad beside the main window with the sample character loaded, on each skin and
// on a few task pages, into PNG files: wayboard_shots OUTDIR.
#include "../mainwindow/TestFolders.h"
#include "character/Class_NwnPC.h"
#include "documents/ScriptedUI.h"
#include "platform/Header_VersionRecord.h"
#include "ui/main/Form_Main.h"
#include "wayboard/Form_Wayboard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <cstdio>
#include <unistd.h>

using namespace vesk;

namespace {

// The count is the total since the spy was made, not the pages still to come. The wait gives up
// after 30 seconds, and qWait keeps events running so that the signal can arrive.
bool WaitPages(QSignalSpy& spy, int count) {
    QElapsedTimer clock;
    clock.start();
    while (spy.count() < count && clock.elapsed() < 30000)
        QTest::qWait(20);
    QTest::qWait(300); // let the browser paint the expanded page
    return spy.count() >= count;
}

void SaveBeside(TfmSkin& main, TfmWayboard& pad, const QString& file) {
    const QPixmap left = main.grab();
    const QPixmap right = pad.grab();
    // The 12 extra pixels are the gap between the windows; the image takes the height of the
    // taller one, and grey shows below the other.
    QImage both(left.width() + right.width() + 12, std::max(left.height(), right.height()),
                QImage::Format_RGB32);
    both.fill(QColor(60, 60, 60));
    QPainter painter(&both);
    painter.drawPixmap(0, 0, left);
    painter.drawPixmap(left.width() + 12, 0, right);
    // The painter must let go of the image before it is saved.
    painter.end();
    if (both.save(file)) std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char** argv) {
    // The browser engine refuses to start as root with its sandbox on, and reads this variable
    // when it starts.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt WebEngine needs this, and it has to be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The windows of a skin go away at the end of its turn; that must not end the application
    // while other skins remain.
    app.setQuitOnLastWindowClosed(false);
    InstallVersionRecord();
    const QString out =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots/wayboard");
    QDir().mkpath(out);
    test::TProgramFolder folder;
    test::CopyTree(QStringLiteral(VESK_DATA_DIR "/Tasks"), folder.Path() + QStringLiteral("Tasks"));
    QFile::copy(QStringLiteral(VESK_DATA_DIR "/Wayboard.ini"),
                folder.Path() + QStringLiteral("Wayboard.ini"));
    const QString sample = QStringLiteral(VESK_SAMPLES_DIR "/rollnw_testsorcpc1.bic");

    const QStringList skins =
        QDir(folder.Path() + QStringLiteral("Skins")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& skin : skins) {
        // Written before the main window is made, so that it starts with this skin.
        test::WriteFile(folder.Path() + QStringLiteral("Vesk.ini"), "Skin=" + skin.toUtf8() + "\n");
        test::TScriptedUI ui;
        TfmSkin main(&ui, folder.Path());
        if (!main.OnCreate_Form()) continue;
        main.PC->LoadLogLevel = 0;
        main.show();
        if (QFileInfo::exists(sample)) {
            // The answer must be waiting before the click that asks for a file.
            ui.OpenAnswers.push_back(test::TScriptedUI::TFileChoice{sample.toStdString(), 1});
            main.OnClick_Button(1);
        }
        TfmWayboard pad({QString::number(main.Ipc->Handle()), skin}, folder.Path());
        // Listening starts before FormCreate, so the first page can't be missed.
        QSignalSpy shown(&pad, &TfmWayboard::PageShown);
        if (!pad.FormCreate()) return 1;
        pad.show();
        // The loading panel, before the first page is there.
        SaveBeside(main, pad, out + QStringLiteral("/beside_%1_loading.png").arg(skin));
        if (!WaitPages(shown, 1)) return 1;
        SaveBeside(main, pad, out + QStringLiteral("/beside_%1_home.png").arg(skin));
        // The task pages are drawn on the first skin alone; the others stop at the home page.
        if (skin != skins.front()) continue;
        // The home page is already counted, so the five pages below wait for totals of 2 to 6.
        int pages = 1;
        for (const char* page :
             {"Name.html", "Name-Brynja.html", "Deity-Helm.html", "Classes.html", "More.html"}) {
            pad.webTasks->setUrl(QUrl::fromLocalFile(folder.Path() + QStringLiteral("Tasks/") +
                                                     QString::fromLatin1(page)));
            if (!WaitPages(shown, ++pages)) return 1;
            // The main window shows the written fields on its Vitals page.
            SaveBeside(main, pad,
                       out + QStringLiteral("/beside_%1_%2.png")
                                 .arg(skin, QString::fromLatin1(page).section(u'.', 0, 0)));
        }
    }
    return 0;
}
