// The main window on the desktop: files named on the command line, dropped on the window or
// chosen under "Open &Recent", the unsaved-changes question on close and open, the caption
// mark, the backup limit, the undo limit and the changes question in Options, and the load
// log in the state folder.
#include "DropFile.h"
#include "PlayerList.h"
#include "ResultPrinter.h"
#include "TestFolders.h"
#include "character/Class_NwnPC.h"
#include "documents/Header_Settings.h"
#include "documents/ScriptedUI.h"
#include "platform/Header_CodePage.h"
#include "platform/Header_FileNames.h"
#include "structures/Class_ChangeJournal.h"
#include "structures/Header_NwnDataHL.h"
#include "ui/main/Form_Main.h"
#include "ui/main/Form_Options.h"
#include "ui/main/Form_TextViewer.h"

#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

using namespace vesk;
using namespace vesk::test;

namespace {

std::string Bytes(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

/// A small character file.
QString WriteCharacter(const QString& file, const std::string& first) {
    TNwnData d;
    TNwnPackageData dFile(d);
    d.NewStructure("BIC ", "V3.2");
    SetElementText(d, "FirstName", first);
    SetElementText(d, "LastName", "Smith");
    SetElementInt(d, "Str", 14, false, TypeUINT8);
    MustSucceed(dFile.SaveToItpFile(Bytes(file)), "saving the file");
    return file;
}

/// A module information file whose player list holds Ann Smith and Bob Jones.
QString WriteModule(const QString& file) {
    TNwnData d;
    TNwnPackageData dFile(d);
    MakeModuleInfo(d, {{"Pat", "Ann", "Smith"}, {"Sam", "Bob", "Jones"}});
    MustSucceed(dFile.SaveToItpFile(Bytes(file)), "saving the file");
    return file;
}

/// A started main window on a program folder of its own, its files in Files.
struct TDesk {
    TProgramFolder Folder;
    QTemporaryDir Files;
    TScriptedUI UI;
    std::unique_ptr<TfmSkin> Form;

    explicit TDesk(const QByteArray& ini = QByteArray()) {
        if (!ini.isNull()) WriteFile(Folder.Path() + QStringLiteral("Vesk.ini"), ini);
        Form = std::make_unique<TfmSkin>(&UI, Folder.Path());
        if (Form->OnCreate_Form()) {
            Form->PC->LoadLogLevel = 0;
            Form->show();
        }
    }
    QString File(const QString& name) const { return Files.filePath(name); }
    QByteArray Ini() const { return ReadFile(Folder.SettingsFile(QStringLiteral("Vesk.ini"))); }
    std::string FirstName() { return GetElementText(Form->PC->Data(), "FirstName"); }
    /// A loaded character with an edit not yet saved.
    void OpenEdited() {
        QVERIFY(Form->OpenFile(WriteCharacter(File("ann.bic"), "Ann")));
        SetElementText(Form->PC->Data(), "FirstName", "Edited");
        UI.Asked.clear();
        UI.Log.clear();
    }
    /// The entries of "Open &Recent" without their folder column.
    QStringList RecentTexts() const {
        QStringList texts;
        for (QAction* a : Form->mnRecent->actions())
            texts << a->text().section(u'\t', 0, 0);
        return texts;
    }
    /// The folder column of each entry.
    QStringList RecentFolders() const {
        QStringList folders;
        for (QAction* a : Form->mnRecent->actions())
            folders << a->text().section(u'\t', 1);
        return folders;
    }
};

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void FileAtStart_data();
    void FileAtStart();
    void DroppedFileOpensAsIfChosen();
    void RecentFiles();
    void RecentPlayerAndVanishedFile();
    void RecentEntriesShowTheirFolder_data();
    void RecentEntriesShowTheirFolder();
    void SavedAsFilesJoinTheRecentList();
    void UnsavedQuestion_data();
    void UnsavedQuestion();
    void NoQuestionWhenNothingIsUnsaved();
    void CaptionMarksUnsavedChanges();
    void BackupLimitInOptions();
    void ChangesBeforeSaveInOptions();
    void UndoStepsInOptions();
    void LogLivesInTheStateFolder();
    void SecondGameTextsAreReadAsUtf8();
    void NameThatIsNotUtf8OpensFromEveryRoute();

private:
    QTemporaryDir State;
};

void TestDesktop::initTestCase() {
    // The load log and its folder go here, not into the home folder of whoever runs the tests.
    qputenv("XDG_STATE_HOME", QFile::encodeName(State.path()));
}

void TestDesktop::FileAtStart_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("pickers");
    QTest::addColumn<int>("result");
    QTest::newRow("character") << "character" << true << "Ann" << 0 << 0;
    QTest::newRow("module with two players") << "module" << true << "Bob" << 1 << 0;
    QTest::newRow("missing file") << "missing" << false << "" << 0 << int(ResultFileNotFound);
    QTest::newRow("folder named like a file") << "folder" << false << "" << 0 << -1;
    QTest::newRow("damaged file") << "damaged" << false << "" << 0 << int(ResultUnexpectedData);
}

void TestDesktop::FileAtStart() {
    QFETCH(QString, kind);
    QFETCH(bool, opened);
    QFETCH(QString, first);
    QFETCH(int, pickers);
    QFETCH(int, result);
    TDesk run;
    QVERIFY(run.Form->isVisible());
    QString file = run.File(kind + QStringLiteral(".bic"));
    if (kind == QLatin1String("character")) WriteCharacter(file, "Ann");
    if (kind == QLatin1String("module")) file = WriteModule(run.File(QStringLiteral("module.ifo")));
    if (kind == QLatin1String("damaged")) WriteFile(file, QByteArray(40, 'x'));
    if (kind == QLatin1String("folder")) QDir().mkpath(file);
    run.UI.OnPickPlayer = [](TPickPC& p) { return p.Row = 1, true; };

    QCOMPARE(run.Form->OpenFile(file), opened);
    QCOMPARE(run.UI.Count("PickPlayer"), pickers);
    QCOMPARE(run.Form->DocumentLoaded(), opened);
    QVERIFY(run.Form->isVisible()); // the program stays up either way
    if (opened) {
        QVERIFY(run.UI.Asked.empty());
        QCOMPARE(QString::fromStdString(run.FirstName()), first);
        QCOMPARE(run.Form->CurrentPage, 1);
        QVERIFY(run.Form->actFileSave->isEnabled());
        return;
    }
    // The open command's message, in an error box named after the file.
    QCOMPARE(run.UI.Asked.size(), std::size_t(1));
    QCOMPARE(run.UI.Asked[0].Text,
             result < 0 ? MissingFileText(file.toStdString()) : ResultMessage(TResult(result)));
    QCOMPARE(run.UI.Asked[0].Type, TMsgDlgType::Error);
    QCOMPARE(run.UI.Asked[0].Title, "Cannot open " + kind.toStdString() + ".bic");
    QCOMPARE(run.Form->CurrentPage, 0);
    QVERIFY(!run.Form->actFileSave->isEnabled());
    QVERIFY(run.RecentTexts().isEmpty());
}

void TestDesktop::DroppedFileOpensAsIfChosen() {
    TDesk run;
    const QString file = WriteCharacter(run.File(QStringLiteral("dropped.bic")), "Dora");
    // Dropped on a text box of the page, which would otherwise paste the file's name.
    QLineEdit* target = run.Form->FrameVitals->edFirstName;
    const TDropAnswer answer = DropFile(target, file);
    QVERIFY(answer.Entered);
    QVERIFY(answer.Dropped);
    QTRY_VERIFY(run.Form->DocumentLoaded());
    QCOMPARE(run.FirstName(), std::string("Dora"));
    QCOMPARE(run.UI.Count("OpenFileDialog"), 0);
    QCOMPARE(target->text(), QStringLiteral("Dora")); // filled by the page, not pasted

    // Two files, or something that is not a file, are not taken.
    QVERIFY(!DropFiles(run.Form.get(), {file, file}).Entered);
}

void TestDesktop::RecentFiles() {
    QByteArray ini = "Skin=Default\n";
    QStringList names;
    {
        TDesk run(ini);
        for (int i = 1; i <= 9; ++i) {
            names << WriteCharacter(run.File(QStringLiteral("pc%1.bic").arg(i)),
                                    "Pc" + std::to_string(i));
            QVERIFY(run.Form->OpenFile(names.back()));
        }
        QVERIFY(run.Form->OpenFile(names[4])); // opened again: moves to the top
        const QStringList texts = run.RecentTexts();
        QCOMPARE(texts.size(), RecentFileCount);
        QCOMPARE(texts.first(), QStringLiteral("&1 pc5.bic"));
        QCOMPARE(texts[1], QStringLiteral("&2 pc9.bic"));
        QCOMPARE(texts.last(), QStringLiteral("&8 pc2.bic"));
        QCOMPARE(texts.filter(QStringLiteral("pc5.bic")).size(), 1);
        QCOMPARE(run.Form->mnRecent->actions().first()->toolTip(), names[4]);

        run.Form->mnRecent->actions().at(3)->trigger(); // "&4 pc7.bic"
        QCOMPARE(run.FirstName(), std::string("Pc7"));
        QCOMPARE(run.RecentTexts().first(), QStringLiteral("&1 pc7.bic"));
        run.Form->close();
        ini = run.Ini();
        QVERIFY(ini.startsWith("Skin=Default\n"));
        QVERIFY(ini.contains("Recent1=" + QFile::encodeName(names[6]) + '\n'));
        QVERIFY(!ini.contains("Recent9"));

        // The next run starts with the same list.
        TDesk again(ini);
        QCOMPARE(again.RecentTexts().first(), QStringLiteral("&1 pc7.bic"));
        QCOMPARE(again.RecentTexts().size(), RecentFileCount);
        QVERIFY(again.Form->mnRecent->isEnabled());
    }
    TDesk fresh;
    QVERIFY(!fresh.Form->mnRecent->isEnabled());
}

void TestDesktop::RecentPlayerAndVanishedFile() {
    TDesk run;
    const QString module = WriteModule(run.File(QStringLiteral("module.ifo")));
    const QString gone = WriteCharacter(run.File(QStringLiteral("gone.bic")), "Gone");
    run.UI.OnPickPlayer = [](TPickPC& p) { return p.Row = 1, true; };
    QVERIFY(run.Form->OpenFile(module));
    QVERIFY(run.Form->OpenFile(gone));
    QCOMPARE(run.RecentTexts(), (QStringList{QStringLiteral("&1 gone.bic"),
                                             QStringLiteral("&2 module.ifo: Bob Jones")}));

    // The player's file opens again and the picker asks which player: the file may hold
    // others now.
    run.Form->OpenRecentFile(1);
    QCOMPARE(run.UI.Count("PickPlayer"), 2);
    QCOMPARE(run.FirstName(), std::string("Bob"));
    QCOMPARE(run.RecentTexts().first(), QStringLiteral("&1 module.ifo: Bob Jones"));

    // A file that has gone: a message, off the list, the document that was open stays.
    QFile::remove(gone);
    run.UI.Asked.clear();
    run.Form->OpenRecentFile(1);
    QCOMPARE(run.UI.Texts(), std::vector<std::string>{RecentGoneMessage(Bytes(gone))});
    QCOMPARE(run.RecentTexts(), QStringList{QStringLiteral("&1 module.ifo: Bob Jones")});
    QCOMPARE(run.FirstName(), std::string("Bob"));
    run.Form->close();
    QVERIFY(!run.Ini().contains("gone.bic"));
    QVERIFY(run.Ini().contains("Recent1 Player=player|Mod_PlayerList|1|Bob Jones\n"));
}

void TestDesktop::RecentEntriesShowTheirFolder_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    const QString home = QDir::homePath();
    QTest::newRow("home folder") << home + QStringLiteral("/chars/a.bic")
                                 << QDir::toNativeSeparators(QStringLiteral("~/chars"));
    QTest::newRow("elsewhere") << QStringLiteral("/srv/games/a.bic")
                               << QDir::toNativeSeparators(QStringLiteral("/srv/games"));
    QTest::newRow("a folder named like home")
        << home + QStringLiteral("x/a.bic") << QDir::toNativeSeparators(home + QStringLiteral("x"));
    QTest::newRow("deep folder")
        << QStringLiteral("/srv/a-long-folder-name/another-long-one/and-a-third/saves/a.bic")
        << QDir::toNativeSeparators(
               QStringLiteral("/srv/a-long-fold...er-long-one/and-a-third/saves"));
}

void TestDesktop::RecentEntriesShowTheirFolder() {
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QCOMPARE(RecentFolderText(file), folder);
    QVERIFY(RecentFolderText(file).size() <= 48);
    // Two files of one name in two folders are told apart in the menu.
    TDesk run;
    QDir(run.Files.path()).mkpath(QStringLiteral("one"));
    QDir(run.Files.path()).mkpath(QStringLiteral("two"));
    QVERIFY(run.Form->OpenFile(WriteCharacter(run.File(QStringLiteral("one/pc.bic")), "One")));
    QVERIFY(run.Form->OpenFile(WriteCharacter(run.File(QStringLiteral("two/pc.bic")), "Two")));
    QCOMPARE(run.RecentTexts(),
             (QStringList{QStringLiteral("&1 pc.bic"), QStringLiteral("&2 pc.bic")}));
    QCOMPARE(run.RecentFolders(),
             (QStringList{RecentFolderText(run.File(QStringLiteral("two/pc.bic"))),
                          RecentFolderText(run.File(QStringLiteral("one/pc.bic")))}));
    QVERIFY(run.RecentFolders()[0].endsWith(QStringLiteral("two")));
}

void TestDesktop::SavedAsFilesJoinTheRecentList() {
    TDesk run;
    QVERIFY(run.Form->OpenFile(WriteCharacter(run.File(QStringLiteral("ann.bic")), "Ann")));
    const QString copy = run.File(QStringLiteral("ann-copy.bic"));
    run.UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{Bytes(copy), 1});
    run.Form->ExecuteFileSave();
    QVERIFY(QFileInfo::exists(copy));
    QCOMPARE(run.RecentTexts(),
             (QStringList{QStringLiteral("&1 ann-copy.bic"), QStringLiteral("&2 ann.bic")}));
    // An XML dump is not a file to open again: the list stays.
    run.UI.SaveAnswers.push_back(
        TScriptedUI::TFileChoice{Bytes(run.File(QStringLiteral("ann.xml"))), 4});
    run.Form->ExecuteFileSave();
    QVERIFY(QFileInfo::exists(run.File(QStringLiteral("ann.xml"))));
    QCOMPARE(run.RecentTexts().size(), 2);
    // A cancelled save dialog adds nothing.
    run.UI.SaveAnswers.push_back(std::nullopt);
    run.Form->ExecuteFileSave();
    QCOMPARE(run.RecentTexts().size(), 2);
    run.Form->close();
    QVERIFY(run.Ini().contains("Recent1=" + QFile::encodeName(copy) + '\n'));
}

void TestDesktop::UnsavedQuestion_data() {
    QTest::addColumn<bool>("onClose");
    QTest::addColumn<int>("answer"); // TModalResult
    for (bool onClose : {true, false}) {
        const char* when = onClose ? "close, " : "open, ";
        QTest::newRow((QByteArray(when) + "Yes").constData()) << onClose << int(TModalResult::Yes);
        QTest::newRow((QByteArray(when) + "No").constData()) << onClose << int(TModalResult::No);
        QTest::newRow((QByteArray(when) + "Cancel").constData())
            << onClose << int(TModalResult::Cancel);
    }
}

void TestDesktop::UnsavedQuestion() {
    QFETCH(bool, onClose);
    QFETCH(int, answer);
    const auto reply = static_cast<TModalResult>(answer);
    TDesk run;
    run.OpenEdited();
    const QString saved = run.File(QStringLiteral("saved.bic"));
    run.UI.Answers = {reply};
    if (reply == TModalResult::Yes)
        run.UI.SaveAnswers = {TScriptedUI::TFileChoice{Bytes(saved), 1}};
    run.UI.OpenAnswers = {std::nullopt}; // the open dialog, when it comes, is cancelled

    if (onClose)
        run.Form->close();
    else
        run.Form->actFileOpen->trigger();

    QVERIFY(!run.UI.Asked.empty());
    QCOMPARE(run.UI.Asked[0].Text, std::string("Save changes to ann.bic?"));
    QCOMPARE(run.UI.Asked[0].Buttons, unsigned(mbYes | mbNo | mbCancel));
    QCOMPARE(run.UI.Count("SaveFileDialog"), reply == TModalResult::Yes ? 1 : 0);
    if (reply == TModalResult::Yes) {
        TNwnData back;
        TNwnPackageData backFile(back);
        QCOMPARE(backFile.LoadFromFile(Bytes(saved)), ResultSucceeded);
        QCOMPARE(GetElementText(back, "FirstName"), std::string("Edited"));
    }
    if (reply == TModalResult::Cancel) {
        // Everything as it was: window, document, edit, page.
        QVERIFY(run.Form->isVisible());
        QVERIFY(run.Form->DocumentLoaded());
        QCOMPARE(run.FirstName(), std::string("Edited"));
        QCOMPARE(run.Form->CurrentPage, 1);
        QCOMPARE(run.UI.Count("OpenFileDialog"), 0);
        QVERIFY(run.Ini().isNull()); // not closed, so not written
        return;
    }
    if (onClose) {
        QVERIFY(!run.Form->isVisible());
        QVERIFY(!run.Ini().isNull());
    } else {
        QCOMPARE(run.UI.Count("OpenFileDialog"), 1);
        QVERIFY(!run.Form->DocumentLoaded());
    }
}

void TestDesktop::NoQuestionWhenNothingIsUnsaved() {
    TDesk run;
    run.OpenEdited();
    run.UI.DefaultAnswer = TModalResult::Yes; // the overwrite warning
    run.UI.SaveAnswers = {TScriptedUI::TFileChoice{Bytes(run.File(QStringLiteral("ann.bic"))), 1}};
    run.Form->actFileSaveAs->trigger();
    QCOMPARE(run.UI.Count("MessageDlg"), 1); // the overwrite warning only
    // Pages shown and left alone write nothing.
    for (int page = 1; page <= 7; ++page)
        run.Form->OnClick_Button(page);
    run.UI.Asked.clear();
    run.UI.OpenAnswers = {std::nullopt};
    run.Form->actFileOpen->trigger();
    QVERIFY(run.UI.Asked.empty());

    QVERIFY(run.Form->OpenFile(run.File(QStringLiteral("ann.bic"))));
    run.Form->close();
    QVERIFY(run.UI.Asked.empty());
    QVERIFY(!run.Form->isVisible());
}

void TestDesktop::CaptionMarksUnsavedChanges() {
    TDesk run;
    QCOMPARE(run.Form->windowTitle(), QStringLiteral("Vesk"));
    QVERIFY(run.Form->OpenFile(WriteCharacter(run.File(QStringLiteral("ann.bic")), "Ann")));
    QCOMPARE(run.Form->windowTitle(), QStringLiteral("ann.bic[*] - Vesk"));
    QVERIFY(!run.Form->isWindowModified());
    // A typed change is written by the page at once; the caption follows the key.
    QLineEdit* edit = run.Form->FrameVitals->edFirstName;
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_X);
    QTest::keyClick(edit, Qt::Key_Tab);
    QTRY_VERIFY(run.Form->isWindowModified());
    QVERIFY(run.FirstName() != "Ann");
    run.UI.DefaultAnswer = TModalResult::Yes;
    run.UI.SaveAnswers = {TScriptedUI::TFileChoice{Bytes(run.File(QStringLiteral("ann.bic"))), 1}};
    run.Form->actFileSaveAs->trigger();
    QVERIFY(!run.Form->isWindowModified());
}

void TestDesktop::BackupLimitInOptions() {
    for (int limit : {3, 0}) {
        TDesk run("Skin=Default\n");
        QCOMPARE(SaveBackupLimit(), 3); // nothing set: the default
        OnNextModal([limit](QWidget* modal) {
            auto* options = qobject_cast<TfmOptions*>(modal);
            QVERIFY(options);
            QCOMPARE(options->seBackups->value(), 3);
            options->seBackups->setValue(limit);
            QTest::keyClick(options, Qt::Key_Escape);
        });
        run.Form->actOptions->trigger();
        QCOMPARE(SaveBackupLimit(), limit);
        run.Form->close();
        // Only a changed limit is written.
        QCOMPARE(run.Ini(), limit == 3 ? QByteArray("Skin=Default\n")
                                       : QByteArray("Skin=Default\nBackups=0\n"));
        if (limit == 0) {
            TDesk again(run.Ini());
            QCOMPARE(SaveBackupLimit(), 0);
        }
    }
}

namespace {

// How the options dialog is closed: its OK or Cancel button, or Escape.
enum class TClose { Ok, Cancel, Escape };

void CloseOptions(TfmOptions* options, TClose how) {
    if (how == TClose::Escape)
        QTest::keyClick(options, Qt::Key_Escape);
    else
        options->bbButtons
            ->button(how == TClose::Ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
            ->click();
}

} // namespace

void TestDesktop::ChangesBeforeSaveInOptions() {
    // The boxes as the dialog opens, which is ticked, and how the dialog closes.
    struct {
        const char* What;
        QByteArray Ini;
        std::array<bool, 3> Shown; // file, package, player
        QCheckBox* TfmOptions::*Ticked;
        TClose Close;
        bool Asked;          // the next Save of a loose file shows its changes
        const char* Written; // the line in Vesk.ini afterwards, none when there is none
    } cases[] = {
        {"OK",
         "Skin=Default\n",
         {false, true, true},
         &TfmOptions::chChangesFile,
         TClose::Ok,
         true,
         "Changes Before Save=file,package,player"},
        {"Cancel",
         "Skin=Default\n",
         {false, true, true},
         &TfmOptions::chChangesFile,
         TClose::Cancel,
         false,
         nullptr},
        {"Escape keeps what the dialog holds",
         "Skin=Default\n",
         {false, true, true},
         &TfmOptions::chChangesFile,
         TClose::Escape,
         true,
         "Changes Before Save=file,package,player"},
        {"a box off",
         "Skin=Default\nChanges Before Save=file,player\n",
         {true, false, true},
         &TfmOptions::chChangesPlayer,
         TClose::Ok,
         true,
         "Changes Before Save=file"},
        {"the last box off",
         "Skin=Default\nChanges Before Save=file\n",
         {true, false, false},
         &TfmOptions::chChangesFile,
         TClose::Ok,
         false,
         "Changes Before Save=none"},
    };
    for (const auto& c : cases) {
        TDesk run(c.Ini);
        run.OpenEdited();
        std::array<bool, 3> shown{};
        OnNextModal([&](QWidget* modal) {
            auto* options = qobject_cast<TfmOptions*>(modal);
            QVERIFY(options);
            shown = {options->chChangesFile->isChecked(), options->chChangesPackage->isChecked(),
                     options->chChangesPlayer->isChecked()};
            (options->*c.Ticked)->click();
            CloseOptions(options, c.Close);
        });
        run.Form->actOptions->trigger();
        QVERIFY2(shown == c.Shown, c.What);

        // The next Save asks, or not, at once; a No keeps the file as it was.
        const QString file = run.File(QStringLiteral("ann.bic"));
        std::vector<TFieldChange> changes;
        QCOMPARE(run.Form->PC->Document.Changes(changes), ResultSucceeded);
        run.UI.Answers = {TModalResult::No};
        run.Form->actFileSave->trigger();
        const std::vector<std::string> texts = run.UI.Texts();
        QVERIFY2(std::count(texts.begin(), texts.end(),
                            SaveChangesListQuestion(Bytes(file), changes)) == (c.Asked ? 1 : 0),
                 c.What);
        TNwnData back;
        TNwnPackageData backFile(back);
        QCOMPARE(backFile.LoadFromFile(Bytes(file)), ResultSucceeded);
        QCOMPARE(GetElementText(back, "FirstName"), std::string(c.Asked ? "Ann" : "Edited"));

        run.Form->close();
        const QByteArray ini = run.Ini();
        const QByteArray key("Changes Before Save=");
        if (c.Written) {
            QVERIFY2(ini.contains(QByteArray(c.Written) + '\n'), c.What);
            QCOMPARE(ini.count(key), 1);
        } else {
            QVERIFY2(!ini.contains(key), c.What); // nothing changed: nothing written
        }
        // Read again at the next start, as the dialog shows it.
        TDesk again(ini);
        bool reread = false;
        OnNextModal([&](QWidget* modal) {
            auto* options = qobject_cast<TfmOptions*>(modal);
            QVERIFY(options);
            reread = options->chChangesFile->isChecked() == c.Asked;
            CloseOptions(options, TClose::Cancel);
        });
        again.Form->actOptions->trigger();
        QVERIFY2(reread, c.What);
        QCOMPARE(ShowsChangesBeforeSave(TOriginKind::File), c.Asked);
    }
}

void TestDesktop::UndoStepsInOptions() {
    struct {
        const char* What;
        QByteArray Ini;
        int Shown; // what the dialog shows as it opens
        int Typed; // what the user sets
        TClose Close;
        int Limit; // in effect afterwards
        int Kept;  // steps the open document can undo afterwards, of the 61 made
    } cases[] = {
        {"default, OK", "Skin=Default\n", 1000, 12, TClose::Ok, 12, 12},
        {"default, Cancel", "Skin=Default\n", 1000, 12, TClose::Cancel, 1000, 61},
        {"set, Escape", "Skin=Default\nUndo Steps=40\n", 40, 12, TClose::Escape, 12, 12},
        // What a lower limit dropped stays dropped.
        {"below the range", "Skin=Default\nUndo Steps=3\n", 10, 100000, TClose::Ok, 100000, 10},
        {"not a number", "Skin=Default\nUndo Steps=many\n", 1000, 10, TClose::Ok, 10, 10},
    };
    for (const auto& c : cases) {
        TDesk run(c.Ini);
        run.OpenEdited();
        // More steps than the smallest limit keeps.
        for (int i = 0; i < 30; ++i) {
            SetElementInt(run.Form->PC->Data(), "Str", 3 + i);
            SetElementText(run.Form->PC->Data(), "LastName", std::to_string(i));
        }
        int shown = 0;
        OnNextModal([&](QWidget* modal) {
            auto* options = qobject_cast<TfmOptions*>(modal);
            QVERIFY(options);
            shown = options->seUndoSteps->value();
            options->seUndoSteps->setValue(c.Typed);
            CloseOptions(options, c.Close);
        });
        run.Form->actOptions->trigger();
        QVERIFY2(shown == c.Shown, c.What);
        QCOMPARE(UndoStepLimit(), c.Limit);
        // The open document's history keeps the limit at once, and so does the next open.
        const TChangeJournal& history = *run.Form->PC->Data().History();
        QCOMPARE(history.Limit(), std::size_t(c.Limit));
        QCOMPARE(history.UndoCount(), std::size_t(c.Kept));
        QVERIFY(run.Form->OpenFile(WriteCharacter(run.File(QStringLiteral("bob.bic")), "Bob")));
        QCOMPARE(run.Form->PC->Data().History()->Limit(), std::size_t(c.Limit));
        run.UI.DefaultAnswer = TModalResult::No; // leave the edited one unsaved
        run.Form->close();
        TDesk again(run.Ini());
        QCOMPARE(UndoStepLimit(), c.Limit);
    }
}

void TestDesktop::LogLivesInTheStateFolder() {
    TDesk run;
    TfmSkin& f = *run.Form;
    const QString log = State.path() + QStringLiteral("/Vesk/LoadITPLog.vesk.txt");
    QCOMPARE(f.LogFilePath(), log);
    f.PC->LoadLogLevel = 2;
    QVERIFY(f.OpenFile(WriteCharacter(run.File(QStringLiteral("ann.bic")), "Ann")));
    QVERIFY(QFileInfo(log).isFile());
    QStringList shown;
    bool viewer = true;
    f.OpenFileHook = [&](const QString& file) { return shown << file, viewer; };
    // The log shows in Vesk's own window, with nothing asked of the desktop.
    f.ShowLog();
    QVERIFY(f.LogViewer && f.LogViewer->isVisible());
    QCOMPARE(
        f.LogViewer->tbText->toPlainText(),
        QString::fromLatin1(ReadFile(log)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QVERIFY(!f.LogViewer->tbText->toPlainText().isEmpty());
    QVERIFY(shown.isEmpty());
    QVERIFY(run.UI.Asked.empty());
    f.LogViewer->btOpenElsewhere->click();
    QCOMPARE(shown, QStringList{log});
    QVERIFY(f.LogViewer->lbStatus->text().isEmpty());
    // No other program to show it: the viewer says so and stays.
    viewer = false;
    f.LogViewer->btOpenElsewhere->click();
    QCOMPARE(f.LogViewer->lbStatus->text(), MessageText(NoViewerMessage(Bytes(log))));
    QVERIFY(f.LogViewer->isVisible());
    QVERIFY(run.UI.Asked.empty());
    // A full name stays where the user put it.
    f.PC->LoadLogName = Bytes(run.File(QStringLiteral("mine.txt")));
    QCOMPARE(f.LogFilePath(), run.File(QStringLiteral("mine.txt")));
}

void TestDesktop::SecondGameTextsAreReadAsUtf8() {
    TDesk run;
    TfmSkin& f = *run.Form;
    // The second game's character: its name in UTF-8. Said once, and shown as written.
    QVERIFY(f.OpenFile(WriteCharacter(run.File(QStringLiteral("nwn2.bic")), "J\xC3\xBCrgen")));
    QCOMPARE(run.UI.Texts(), std::vector<std::string>{SecondGameMessage});
    QVERIFY(TextIsUtf8());
    QCOMPARE(f.FrameVitals->edFirstName->text(), QString::fromUtf8("J\xC3\xBCrgen"));
    // A name typed there goes back as UTF-8.
    QTest::keyClick(f.FrameVitals->edFirstName, Qt::Key_End);
    QKeyEvent eAcute(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier,
                     QString::fromUtf8("\xC3\xA9"));
    QApplication::sendEvent(f.FrameVitals->edFirstName, &eAcute);
    QCOMPARE(GetElementText(f.PC->Data(), "FirstName"), std::string("J\xC3\xBCrgen\xC3\xA9"));
    f.PC->Document.MarkUnchanged();

    // The first game's: its name in the code page, no word said.
    run.UI.Asked.clear();
    QVERIFY(f.OpenFile(WriteCharacter(run.File(QStringLiteral("nwn1.bic")), "J\xFCrgen")));
    QVERIFY(run.UI.Texts().empty());
    QVERIFY(!TextIsUtf8());
    QCOMPARE(f.FrameVitals->edFirstName->text(), QString::fromUtf8("J\xC3\xBCrgen"));
}

void TestDesktop::NameThatIsNotUtf8OpensFromEveryRoute() {
    TDesk run;
    // A character whose name an old tool wrote in Latin-1, in a folder whose name is UTF-8.
    QDir(run.Files.path()).mkpath(QString::fromUtf8("d\xc3\xa9j\xc3\xa0"));
    const std::string folder = Bytes(run.File(QString::fromUtf8("d\xc3\xa9j\xc3\xa0")));
    const std::string file = folder + "/h\xe9ros.bic";
    // A real character where the samples are there, else a small one.
    const std::string sample = std::string(VESK_SAMPLES_DIR) + "/rollnw_testsorcpc1.bic";
    std::error_code ec;
    if (!std::filesystem::copy_file(sample, file, ec))
        std::filesystem::rename(Bytes(WriteCharacter(run.File("ann.bic"), "Ann")), file);
    TNwnData expected;
    {
        TMemoryStream s = TMemoryStream::LoadFromFile(file);
        QCOMPARE(expected.LoadStructure(&s), ResultSucceeded);
    }
    const std::string first = GetElementText(expected, "FirstName");
    QVERIFY(!first.empty());
    const QString shown = DisplayPath(file);
    QVERIFY(shown.endsWith(QString::fromUtf8("d\xc3\xa9j\xc3\xa0/h\\xE9ros.bic")));

    // As "Vesk FILE" hands it over: the path's bytes carried in the window's text.
    QVERIFY(run.Form->OpenFile(PathText(file)));
    QCOMPARE(run.Form->PC->Document.FileName, file);
    QCOMPARE(run.FirstName(), first);
    QVERIFY(run.Form->windowTitle().startsWith(QStringLiteral("h\\xE9ros.bic")));
    QCOMPARE(run.RecentTexts(), QStringList{QStringLiteral("&1 h\\xE9ros.bic")});
    QCOMPARE(run.Form->mnRecent->actions().first()->toolTip(), shown);

    // Open Recent keeps the bytes in Vesk.ini and reads them back into a working entry.
    run.Form->close();
    const QByteArray ini = run.Ini();
    QVERIFY(ini.contains("Recent1=" + QByteArray::fromStdString(file) + '\n'));
    TDesk again(ini);
    QCOMPARE(again.RecentTexts(), QStringList{QStringLiteral("&1 h\\xE9ros.bic")});
    again.Form->OpenRecentFile(0);
    QVERIFY(again.UI.Asked.empty());
    QCOMPARE(again.Form->PC->Document.FileName, file);
    QCOMPARE(again.FirstName(), first);

    // Dropped from a file manager, which percent-encodes the name's bytes.
    TDesk dropped;
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"),
                 "file://" + QByteArray::fromStdString(file).toPercentEncoding("/") + "\r\n");
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dropped.Form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QApplication::sendEvent(dropped.Form.get(), &drop);
    QTRY_VERIFY(dropped.Form->DocumentLoaded());
    QCOMPARE(dropped.Form->PC->Document.FileName, file);
    QCOMPARE(dropped.FirstName(), first);

    // A name that has gone: its message is titled with its bytes (shown in display form).
    std::filesystem::remove(file);
    QVERIFY(!dropped.Form->OpenFile(PathText(file)));
    QCOMPARE(dropped.UI.Asked.back().Title, std::string("Cannot open h\xe9ros.bic"));
}

QTEST_MAIN(TestDesktop)
#include "test_Desktop.moc"
