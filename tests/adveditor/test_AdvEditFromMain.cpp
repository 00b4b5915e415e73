// The main window's "&Advanced Editor": the editor opens modally on its own copy of the main
// document's file while the main window is hidden, and closing it leaves the main document and
// the file as they were.
#include "../mainwindow/TestFolders.h"
#include "documents/ScriptedUI.h"

#include "character/Class_NwnPC.h"
#include "ui/adveditor/Form_AdvEdit.h"
#include "ui/main/Form_Main.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace vesk;
using namespace vesk::test;

class TestAdvEditFromMain : public QObject {
    Q_OBJECT
private slots:
    void EditorWorksOnItsOwnCopy();
};

void TestAdvEditFromMain::EditorWorksOnItsOwnCopy() {
    const QString sample = QStringLiteral(VESK_SAMPLES_DIR "/rollnw_daeris1.bic");
    if (!QFileInfo::exists(sample)) QSKIP("samples folder absent");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("daeris.bic"));
    QVERIFY(QFile::copy(sample, file));
    const QByteArray bytes = ReadFile(file);

    TProgramFolder folder;
    TScriptedUI ui;
    TfmSkin main(&ui, folder.Path());
    QVERIFY(main.OnCreate_Form());
    main.PC->LoadLogLevel = 0;
    main.show();
    QVERIFY(main.actAdvEdit->isEnabled()); // also before anything is loaded
    ui.OpenAnswers.push_back(TScriptedUI::TFileChoice{file.toStdString(), 1});
    main.ExecuteFileOpen();
    QVERIFY(main.DocumentLoaded());
    const std::string before = main.PC->Data().XmlText();

    bool seen = false, mainHidden = false, minimisable = false, hiddenWhileMinimised = false;
    std::string editorFile;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TfmAdvEdit*>(QApplication::activeModalWidget());
        if (!editor) return;
        seen = true;
        mainHidden = !main.isVisible();
        editorFile = editor->Document->FileName;
        // Minimised, the editor takes the whole program with it: the main window stays away.
        minimisable = editor->windowFlags().testFlag(Qt::WindowMinimizeButtonHint);
        editor->showMinimized();
        QApplication::processEvents();
        hiddenWhileMinimised = editor->isMinimized() && !main.isVisible();
        editor->showNormal();
        // An edit in the editor's structure, then close without saving.
        TBicElement* age = editor->Document->Data.FindElement("Age");
        age->Value.SetInteger(99);
        editor->Document->Data.DeleteElement(editor->Document->Data.FindElement("Gold"), true,
                                             true);
        editor->reject();
    });
    main.actAdvEdit->trigger();
    QVERIFY(seen);
    QVERIFY(mainHidden);
    QVERIFY(minimisable);
    QVERIFY(hiddenWhileMinimised);
    QCOMPARE(editorFile, file.toStdString());
    QVERIFY(main.isVisible());
    QCOMPARE(main.PC->Data().XmlText(), before);
    QCOMPARE(ReadFile(file), bytes);
}

QTEST_MAIN(TestAdvEditFromMain)
#include "test_AdvEditFromMain.moc"
