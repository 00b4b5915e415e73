// The main window on program folders of its own, with every dialog scripted: start-up and its
// skin fall-back, Vesk.ini, page selection, open, the document commands, options, log,
// manual, header and the skin chooser.
#include "TestFolders.h"
#include "character/Class_NwnPC.h"
#include "character/Class_VeskLists.h"
#include "documents/ScriptedUI.h"
#include "structures/Header_NwnDataHL.h"
#include "ui/main/Form_Main.h"
#include "ui/main/Form_Options.h"
#include "ui/main/Form_PickSkin.h"
#include "ui/main/Form_TextViewer.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

#include <functional>
#include <memory>

using namespace vesk;
using namespace vesk::test;

/// Clicks a radio button on its indicator (a click right of its text misses it).
static void ClickRadio(QRadioButton* button) {
    // The point is in the button's own coordinates: for a button 20 pixels high the click lands at
    // (6, 10).
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

namespace {

// The folder macro has to expand to a quoted string, since the compiler joins it to the file name.
// Tests that need this file check HaveSample() before they open it.
const char* const SampleCharacter = VESK_SAMPLES_DIR "/rollnw_testsorcpc1.bic";

// The tests compare whole messages, so a change to the program's wording has to be repeated here.
// With "btn_min" and "Broken" it gives: The image "btn_min" for skin Broken could not be loaded.
std::string SkinMessage(const char* picture, const char* skin) {
    return std::string("The image \"") + picture + "\" for skin " + skin + " could not be loaded.";
}

/// A started main window on a program folder, with its scripted interface.
struct TStarted {
    // Folder and UI stand before Form because members are destroyed in reverse order: the window,
    // which is given a pointer to UI, goes first.
    TProgramFolder Folder;
    TScriptedUI UI;
    std::unique_ptr<TfmSkin> Form;
    // What OnCreate_Form() returned. When it is false the window was not shown, so tests check
    // this before they touch the form.
    bool Started = false;

    /// Vesk.ini's bytes (none: no file) and skins to add before the start.
    explicit TStarted(const QByteArray& ini = QByteArray(),
                      const std::function<void(const QString&)>& prepare = {}) {
        // The test is for null, not for empty: a default-constructed QByteArray writes no file,
        // while an empty but non-null one would write an empty Vesk.ini.
        if (!ini.isNull()) WriteFile(Folder.Path() + QStringLiteral("Vesk.ini"), ini);
        // Runs before the window is built, so skins added or damaged here are what start-up finds.
        // An empty std::function counts as false and is skipped.
        if (prepare) prepare(Folder.Path());
        Form = std::make_unique<TfmSkin>(&UI, Folder.Path());
        Started = Form->OnCreate_Form();
        if (Started) {
            Form->PC->LoadLogLevel = 0; // no log file beside the tests
            Form->show();
        }
    }
    // Reads the file anew at each call, so what a test sees depends on whether it asks before or
    // after the window closes. The result is null when there is no file, which
    // MissingIniIsWrittenOnClose relies on.
    QByteArray Ini() const { return ReadFile(Folder.SettingsFile(QStringLiteral("Vesk.ini"))); }
    /// Opens the sample character through the scripted open dialog.
    bool OpenSample(int button = 1) {
        // The answer has to be queued before the click, because the open dialog is asked for while
        // the click is being handled. Buttons count from 1 and img_0 from 0, so OpenSample(3)
        // clicks img_0[2].
        UI.OpenAnswers.push_back(TScriptedUI::TFileChoice{SampleCharacter, 1});
        QTest::mouseClick(Form->img_0[button - 1], Qt::LeftButton);
        return Form->DocumentLoaded();
    }
};

// Lets a test skip itself, instead of failing, where the sample character is not installed.
bool HaveSample() {
    return QFileInfo::exists(QString::fromUtf8(SampleCharacter));
}

} // namespace

// Qt Test runs each private slot as a test of its own and feeds a test from the slot of the same
// name ending in _data, once per row. The tests that need a window build their own TStarted, so no
// folder, script or document passes from one to the next. A new test has to be declared among the
// slots here to be run.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void StartsWithTheConfiguredSkin();
    void BrokenSkinFallsBackToDefault_data();
    void BrokenSkinFallsBackToDefault();
    void WithoutAnySkinTheProgramEnds();
    void MissingIniIsWrittenOnClose();
    void ChoiceListsAreFilled();
    void MenuHoldsEveryCommand();
    void PageButtonAsksForAFileFirst();
    void OpenShowsVitalsThenTheClickedPage();
    void CancelledOpenLeavesNothingLoaded();
    void SaveAsAsksForTheTargetAndWrites();
    void SaveWritesBackAndChangesShowWhatItWould();
    void ViewLogAndManual();
    void OptionsAreCopiedBack();
    void EditHeaderWritesBothFields();
    void SkinChooserSwitchesOrKeepsTheSkin();
    void PendingSkillEditIsStored();
    void CLWPreselectionTable_data();
    void CLWPreselectionTable();
};

// The number 7 goes both to MakeSkin and to SkinPictureColour, so a matching pixel shows that the
// picture came from "Second" and not from another skin. One picture each is checked on the form,
// the blank frame, the classes list and the browse button.
void TestMainWindow::StartsWithTheConfiguredSkin() {
    // A comment line, keys besides Skin and CRLF line ends are in the text so that the last check
    // covers them all: closing must give back the same bytes.
    const QByteArray ini = "; my notes\r\nSkin=Second\r\nCode Page=windows-1252\r\nZoom=2\r\n";
    TStarted run(ini,
                 [](const QString& root) { MakeSkin(root, QStringLiteral("Second"), true, 7); });
    QVERIFY(run.Started);
    // An empty Asked list means that start-up showed no message.
    QCOMPARE(run.UI.Asked.size(), std::size_t(0));
    QCOMPARE(run.Form->SkinName, QStringLiteral("Second"));
    QCOMPARE(run.Form->imgForm->Picture().pixelColor(5, 5), SkinPictureColour("form", 7));
    QCOMPARE(run.Form->FrameBlank->imgFrame->Picture().pixelColor(5, 5),
             SkinPictureColour("frame", 7));
    QCOMPARE(run.Form->FrameClasses->bmp32List[AlignGeGood].pixelColor(1, 1),
             SkinPictureColour("align_ge_good", 7));
    QCOMPARE(run.Form->FrameAppearance->imgBrowse->Picture().size(), QSize(33, 21));
    // Nothing is loaded: the document's commands are off and the blank page is the one shown.
    for (QAction* a : {run.Form->actFileSave, run.Form->actFileSaveAs, run.Form->actLog,
                       run.Form->actHeader, run.Form->actCLW, run.Form->actCCW})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    // Pages count from 1 to 7. Page 0 is the blank one that CurrentPage holds while nothing is
    // loaded.
    for (int page = 1; page <= 7; ++page)
        QVERIFY2(!run.Form->PageNames[page]->isVisible(), PageNameTexts[page]);
    // childAt() gives the topmost visible child at a point, so it tells which of the stacked
    // frames is in front. The point has to lie on the frame's picture and not on another control.
    QCOMPARE(run.Form->FramePanel->childAt(340, 10), run.Form->FrameBlank->imgFrame);
    // The settings are written on closing, so the file is compared only after this.
    run.Form->close();
    QCOMPARE(run.Ini(), ini); // every line kept, in its place
}

// The two ways a picture can fail: no file at all, and a file that cannot be decoded. Both must
// end in the same message and the same fall-back.
void TestMainWindow::BrokenSkinFallsBackToDefault_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("missing stats button") << "btn_stats" << false;
    QTest::newRow("damaged frame") << "frame" << true;
}

// A picture that fails costs the whole skin: one message names it, then "Default" is loaded in its
// place. SkinName follows, so closing writes Skin=Default, while the other line of Vesk.ini stays
// as it was.
void TestMainWindow::BrokenSkinFallsBackToDefault() {
    QFETCH(QString, picture);
    QFETCH(bool, damaged);
    TStarted run("Skin=Broken\nKeep=me\n", [&](const QString& root) {
        const QString folder = MakeSkin(root, QStringLiteral("Broken"));
        // The bitmap goes in both cases. In the damaged one only the unreadable .jpg is then left,
        // so no good picture can stand in for it.
        QFile::remove(folder + picture + QStringLiteral(".bmp"));
        if (damaged) WriteFile(folder + picture + QStringLiteral(".jpg"), "\xFF\xD8\xFF garbage");
    });
    QVERIFY(run.Started);
    QCOMPARE(run.UI.Texts(), std::vector<std::string>{SkinMessage(qPrintable(picture), "Broken")});
    QCOMPARE(run.Form->SkinName, QStringLiteral("Default"));
    QVERIFY(!run.Form->imgForm->Picture().isNull());
    run.Form->close();
    QCOMPARE(run.Ini(), QByteArray("Skin=Default\nKeep=me\n"));
}

// With the fall-back gone as well, three messages come in a fixed order: the broken skin's
// picture, the first picture of "Default", then the notice that there is no skin. "form" is named
// for "Default" because it is the first picture in the load order. OnCreate_Form() then returns
// false.
void TestMainWindow::WithoutAnySkinTheProgramEnds() {
    TStarted run("Skin=Broken\n", [](const QString& root) {
        QFile::remove(MakeSkin(root, QStringLiteral("Broken")) + QStringLiteral("btn_min.bmp"));
        QDir(root + QStringLiteral("Skins/Default")).removeRecursively();
    });
    QVERIFY(!run.Started);
    QCOMPARE(run.UI.Texts(),
             (std::vector<std::string>{SkinMessage("btn_min", "Broken"),
                                       SkinMessage("form", "Default"), NoSkinMessage}));
}

// Without a settings file the program starts with "Default" and creates the file only on closing.
// The null check before that tells a missing file from an empty one.
void TestMainWindow::MissingIniIsWrittenOnClose() {
    TStarted run;
    QVERIFY(run.Started);
    QVERIFY(run.Ini().isNull());
    run.Form->close();
    QCOMPARE(run.Ini(), QByteArray("Skin=Default\n"));
}

void TestMainWindow::ChoiceListsAreFilled() {
    TStarted run;
    QVERIFY(run.Started);
    TVeskLists& lists = *run.Form->Lists;
    if (lists.LineCount() == 0) QSKIP("no Lists.vesk.xml in the project's data");
    // A QVERIFY or QCOMPARE that fails in a lambda returns from the lambda only, so the lists
    // after a bad one are still checked. Comparing the last entry as well as the count catches a
    // list that has the right length but the wrong contents.
    const auto check = [&](QComboBox* combo, const char* list) {
        const std::vector<std::string> values = lists.ListValues(list);
        QVERIFY(!values.empty());
        QCOMPARE(combo->count(), static_cast<int>(values.size()));
        QCOMPARE(combo->itemText(static_cast<int>(values.size()) - 1),
                 QString::fromLatin1(values.back().c_str()));
        // Index -1 means that no entry is chosen: filling a list must not select its first entry
        // while no document is loaded.
        QCOMPARE(combo->currentIndex(), -1);
    };
    TfmSkin& f = *run.Form;
    check(f.FrameVitals->cbGender, "genders");
    check(f.FrameVitals->cbRace, "races");
    check(f.FrameAppearance->cbPortraitId, "npcportraits");
    check(f.FrameAppearance->cbSoundSet, "soundsets");
    check(f.FrameAppearance->cbAppearance, "appearances");
    check(f.FrameClasses->cbDomain1, "domains");
    check(f.FrameClasses->cbDomain2, "domains");
    check(f.FrameStats->cbMoveRate, "moverates");
    const std::vector<std::string> skills = lists.ListValues("Skills");
    // The skills grid has one row per skill, with the name in column 0 and the value in column 1.
    // The values stay empty until a character is loaded.
    QCOMPARE(f.FrameSkills->vlSkills->rowCount(), static_cast<int>(skills.size()));
    QCOMPARE(f.FrameSkills->vlSkills->item(0, 0)->text(), QString::fromLatin1(skills[0].c_str()));
    QVERIFY(f.FrameSkills->vlSkills->item(0, 1)->text().isEmpty());
    QCOMPARE(f.FrameFeats->clFeats->count(), static_cast<int>(lists.ListValues("Feats").size()));
}

// Flattens the menu into one list, so that texts, shortcuts, separators and their order are
// compared in one go. A top entry gives its text, a command gives text=shortcut, and a separator
// gives "-". A command without a shortcut therefore ends in "=", as in "&Replace=".
void TestMainWindow::MenuHoldsEveryCommand() {
    TStarted run;
    QVERIFY(run.Started);
    QStringList seen;
    for (QAction* top : run.Form->popMenu->actions()) {
        seen << top->text();
        for (QAction* a : top->menu()->actions())
            seen << (a->isSeparator() ? QStringLiteral("-")
                                      : a->text() + u'=' + a->shortcut().toString());
    }
    // A single & marks the access key, while && shows a real ampersand. A command that is added,
    // moved or renamed needs the same change here.
    const QStringList expected = {"&File",
                                  "&Open...=Ctrl+O",
                                  "Open &Recent=",
                                  "&Save=Ctrl+S",
                                  "Save &As...=Ctrl+Shift+S",
                                  "&Edit",
                                  "&Undo=Ctrl+Z",
                                  "&Redo=Ctrl+Shift+Z",
                                  "-",
                                  "Cu&t=Ctrl+X",
                                  "&Copy=Ctrl+C",
                                  "&Paste=Ctrl+V",
                                  "-",
                                  "&Find...=Ctrl+F",
                                  "&Replace=",
                                  "&View",
                                  "&Changes...=",
                                  "&Tools",
                                  "&Advanced Editor=Ctrl+Alt+A",
                                  "-",
                                  "&View Log=Ctrl+G",
                                  "&Wayboard=Ctrl+T",
                                  "Edit &Header=Ctrl+H",
                                  "Classes && Levels &Wiz=Ctrl+W",
                                  "Char Converter Wi&z=Ctrl+Alt+W",
                                  "Check &Character...=",
                                  "-",
                                  "&Options...=F9",
                                  "S&kins...=Ctrl+K",
                                  "&Help",
                                  "Online &Manual=F1",
                                  "&About=Ctrl+F1"};
    QCOMPARE(seen, expected);
    // The action that opens the menu is not an entry in it, so its shortcut is checked apart from
    // the list.
    QCOMPARE(run.Form->actMenu->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+Z")));
}

// With nothing loaded, a click on a page button brings up the open dialog instead of the page.
// After a cancel there is no message, and the blank page is still the current one.
void TestMainWindow::PageButtonAsksForAFileFirst() {
    TStarted run;
    QVERIFY(run.Started);
    run.UI.OpenAnswers.push_back(std::nullopt); // the user cancels
    QTest::mouseClick(run.Form->img_0[2], Qt::LeftButton);
    QCOMPARE(run.UI.Count("OpenFileDialog"), 1);
    QCOMPARE(run.UI.Asked.size(), std::size_t(0));
    QVERIFY(!run.Form->DocumentLoaded());
    QCOMPARE(run.Form->CurrentPage, 0);
    QVERIFY(run.Form->FrameBlank->isVisible());
    QVERIFY(!run.Form->FrameStats->isVisible());
}

// The open puts Vitals in front and the page whose button was clicked then comes over it. Both
// frames therefore report themselves visible, and only childAt() shows that Stats is on top.
// Appearance was not part of this and stays hidden.
void TestMainWindow::OpenShowsVitalsThenTheClickedPage() {
    if (!HaveSample()) QSKIP("samples folder absent");
    TStarted run;
    QVERIFY(run.Started);
    QVERIFY(run.OpenSample(3));
    TfmSkin& f = *run.Form;
    QCOMPARE(run.UI.Asked.size(), std::size_t(0));
    // Vitals was shown by the open, then the clicked Stats page came to the front.
    QVERIFY(f.FrameVitals->isVisible());
    QVERIFY(f.FrameStats->isVisible());
    QVERIFY(!f.FrameAppearance->isVisible());
    QCOMPARE(f.FramePanel->childAt(340, 10), f.FrameStats->imgFrame);
    QCOMPARE(f.CurrentPage, 3);
    // The current page's button has the highlighted picture and the others keep the normal one.
    // The form's own background changes with the page too.
    QCOMPARE(f.img_0[2]->Picture(), f.Skin.Image("btnh_stats"));
    QCOMPARE(f.img_0[0]->Picture(), f.Skin.Image("btn_vitals"));
    QCOMPARE(f.imgForm->Picture(), f.Skin.Image("form_stats"));
    for (QAction* a : {f.actFileSave, f.actFileSaveAs, f.actLog, f.actHeader, f.actCLW, f.actCCW})
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    // The Advanced Editor and the task pad are there.
    QVERIFY(f.actAdvEdit->isEnabled());
    QVERIFY(f.actWayboard->isEnabled());
}

// Asking for another file gives up the loaded one, even when the dialog is then cancelled: the
// window returns to the blank page, with its fields emptied and the document's commands off.
void TestMainWindow::CancelledOpenLeavesNothingLoaded() {
    if (!HaveSample()) QSKIP("samples folder absent");
    TStarted run;
    QVERIFY(run.Started);
    QVERIFY(run.OpenSample(1));
    TfmSkin& f = *run.Form;
    QCOMPARE(f.CurrentPage, 1);
    QCOMPARE(f.FramePanel->childAt(340, 10), f.FrameVitals->imgFrame);
    // Puts a known text in the field, so that finding it empty later proves that it was cleared.
    f.FrameVitals->edFirstName->setText(QStringLiteral("left over"));
    run.UI.OpenAnswers.push_back(std::nullopt);
    f.actFileOpen->trigger();
    QVERIFY(!f.DocumentLoaded());
    for (int page = 1; page <= 7; ++page)
        QVERIFY(!f.PageNames[page]->isVisible());
    QVERIFY(f.FrameBlank->isVisible());
    QVERIFY(f.FrameVitals->edFirstName->text().isEmpty());
    for (QAction* a : {f.actFileSave, f.actFileSaveAs, f.actLog, f.actHeader, f.actCLW, f.actCCW})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    // The menu agrees when it opens.
    f.popMenuPopup();
    QVERIFY(!f.actFileSave->isEnabled());
}

// The target lies in the test's own program folder, so the sample itself is not written to. The
// two queued answers are used in turn, first the cancel and then the file name.
void TestMainWindow::SaveAsAsksForTheTargetAndWrites() {
    if (!HaveSample()) QSKIP("samples folder absent");
    TStarted run;
    QVERIFY(run.Started);
    QVERIFY(run.OpenSample());
    const QString target = run.Folder.Path() + QStringLiteral("saved.bic");
    run.UI.SaveAnswers.push_back(std::nullopt);
    run.Form->actFileSaveAs->trigger(); // cancelled: nothing written
    QVERIFY(!QFileInfo::exists(target));
    run.UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{target.toStdString(), 1});
    run.Form->actFileSaveAs->trigger();
    // The cancelled dialog counts too, hence 2.
    QCOMPARE(run.UI.Count("SaveFileDialog"), 2);
    QCOMPARE(run.UI.Count("EditHeader"), 0); // the character's save asks no header
    QCOMPARE(run.UI.SaveShown.back().FilterIndex, 1);
    QVERIFY(QFileInfo(target).size() > 0);
    // The file begins with the four characters of the signature, "BIC " with its space, and the
    // four of the version, "V3.2".
    QCOMPARE(ReadFile(target).left(8), QByteArray("BIC V3.2"));
}

void TestMainWindow::SaveWritesBackAndChangesShowWhatItWould() {
    if (!HaveSample()) QSKIP("samples folder absent");
    TStarted run;
    QVERIFY(run.Started);
    const QString file = run.Folder.Path() + QStringLiteral("mine.bic");
    // Save writes to the file that was opened, so the test works on a copy and leaves the shared
    // sample as it is.
    QVERIFY(QFile::copy(QString::fromUtf8(SampleCharacter), file));
    QVERIFY(run.Form->OpenFile(file));
    TfmSkin& f = *run.Form;
    f.actViewChanges->trigger();
    QCOMPARE(run.UI.ChangesShown.size(), std::size_t(1));
    // The changes are those that saving would make to the file, so a character just opened must
    // show none.
    QVERIFY(run.UI.ChangesShown[0].empty());
    // Sets the value in the document's data, not through a field of a page. The sample has the age
    // 120, so the one change listed is 120 to 77.
    SetElementInt(f.PC->Data(), "Age", 77);
    f.actViewChanges->trigger();
    QCOMPARE(run.UI.ChangesShown.size(), std::size_t(2));
    QCOMPARE(FormatChanges(run.UI.ChangesShown[1]), std::string("Age: INT32 120 -> INT32 77\n"));
    // Empties the log of calls, so that the counts below cover the save alone. Their sum is zero
    // only if neither a file dialog nor a message came up.
    run.UI.Log.clear();
    f.actFileSave->trigger();
    QCOMPARE(run.UI.Count("SaveFileDialog") + run.UI.Count("MessageDlg"), 0);
    QVERIFY(!f.isWindowModified());
    // Reads the file into fresh data, which proves that the new age reached the disk and not only
    // the window's copy.
    TNwnData again;
    TNwnPackageData againFile(again);
    QCOMPARE(againFile.LoadFromFile(file.toStdString()), ResultSucceeded);
    QCOMPARE(GetElementInt(again, "Age"), 77);
}

void TestMainWindow::ViewLogAndManual() {
    TStarted run;
    QVERIFY(run.Started);
    TfmSkin& f = *run.Form;
    QStringList opened;
    // Takes the place of starting another program: the comma expression notes the file name and
    // then returns true, which reports success. The address hook below works the same way.
    f.OpenFileHook = [&](const QString& file) { return opened << file, true; };
    QList<QUrl> addresses;
    f.OpenAddressHook = [&](const QUrl& url) { return addresses << url, true; };

    f.ShowLog();
    QCOMPARE(run.UI.Texts(), std::vector<std::string>{NoLogBeforeLoadMessage});

    // Help shows the manual in Vesk's own window; another program only when asked for.
    const QString manual = run.Folder.Path() + QStringLiteral("Help/Manual.html");
    f.actHelp->trigger();
    // The manual does not exist yet, so Help gives a message with its full path and creates no
    // viewer.
    QCOMPARE(run.UI.Texts().back(), NoManualMessage(QFile::encodeName(manual).toStdString()));
    QVERIFY(!f.ManualViewer);
    QDir().mkpath(run.Folder.Path() + QStringLiteral("Help"));
    WriteFile(manual, "<html><head><title>Vesk Manual</title></head><body><p>Saving a "
                      "character</p><p>Undo and saving</p></body></html>");
    f.actHelp->trigger();
    QVERIFY(f.ManualViewer && f.ManualViewer->isVisible());
    QCOMPARE(f.ManualViewer->windowTitle(), QStringLiteral("Vesk Manual"));
    QVERIFY(f.ManualViewer->tbText->toPlainText().contains(QStringLiteral("Saving a character")));
    // Find goes from match to match and round again from the top, saying so.
    TfmTextViewer& viewer = *f.ManualViewer;
    // The search ignores case, so "saving" finds "Saving" in the first paragraph and "saving" in
    // the second. The third call finds no more below and starts again at the top, which brings the
    // cursor back to the first position and puts a note in the status line.
    QVERIFY(viewer.Find(QStringLiteral("saving")));
    QCOMPARE(viewer.tbText->textCursor().selectedText(), QStringLiteral("Saving"));
    const int first = viewer.tbText->textCursor().position();
    QVERIFY(viewer.Find(QStringLiteral("saving")));
    QVERIFY(viewer.tbText->textCursor().position() > first);
    QVERIFY(viewer.lbStatus->text().isEmpty());
    QVERIFY(viewer.Find(QStringLiteral("saving")));
    QCOMPARE(viewer.tbText->textCursor().position(), first);
    QVERIFY(!viewer.lbStatus->text().isEmpty());
    QVERIFY(!viewer.Find(QStringLiteral("dragons")));
    QVERIFY(viewer.lbStatus->text().contains(QStringLiteral("not found")));
    QVERIFY(addresses.isEmpty());
    // The manual is handed over as a file address through OpenAddressHook. The log goes as a plain
    // file name through OpenFileHook.
    f.ManualViewer->btOpenElsewhere->click();
    QCOMPARE(addresses.size(), 1);
    QCOMPARE(addresses[0].scheme(), QStringLiteral("file"));
    QCOMPARE(addresses[0].toLocalFile(), manual);

    // Only the checks on the log need a loaded character. Those above have run by now, though the
    // test is then reported as skipped.
    if (!HaveSample()) QSKIP("samples folder absent");
    const QString log = run.Folder.Path() + QStringLiteral("load log.txt");
    f.PC->LoadLogName = QFile::encodeName(log).toStdString();
    f.PC->LoadLogLevel = 2;
    QVERIFY(run.OpenSample());
    // The viewer needs a file to show, so the test writes one if the load left none.
    if (!QFileInfo::exists(log)) WriteFile(log, "log\n");
    f.ShowLog();
    QVERIFY(f.LogViewer && f.LogViewer->isVisible());
    QCOMPARE(f.LogViewer->FileName(), log);
    QVERIFY(opened.isEmpty());
    f.LogViewer->btOpenElsewhere->click();
    QCOMPARE(opened, QStringList{log});
    // With the file gone, the log command has to give a message instead of a viewer. The count of
    // 1 below shows that nothing more was passed to another program.
    QFile::remove(log);
    f.ShowLog();
    QCOMPARE(run.UI.Texts().back(), LogNotFoundMessage(f.PC->LoadLogName));
    QCOMPARE(opened.size(), 1);
}

void TestMainWindow::OptionsAreCopiedBack() {
    TStarted run;
    QVERIFY(run.Started);
    TfmSkin& f = *run.Form;
    f.PC->LoadLogName = "first.txt";
    f.PC->LoadLogLevel = 3;
    bool sawPreset = false;
    // The callback has to be set before the command is triggered, because trigger() does not
    // return until the dialog is closed. What it saw is kept in sawPreset and checked afterwards,
    // which also fails if the callback did not run.
    OnNextModal([&](QWidget* modal) {
        auto* options = qobject_cast<TfmOptions*>(modal);
        QVERIFY(options);
        sawPreset = options->leLogname->text() == QStringLiteral("first.txt") &&
                    options->rbLevels[3]->isChecked();
        options->leLogname->setText(QStringLiteral("second.txt"));
        ClickRadio(options->rbLevels[1]);
        // Escape closes this dialog, yet the changed name and level are still taken over, as the
        // checks below show.
        QTest::keyClick(options, Qt::Key_Escape);
    });
    f.actOptions->trigger();
    QVERIFY(sawPreset);
    QCOMPARE(run.UI.Asked.size(), std::size_t(0)); // the preset Full asked nothing
    QCOMPARE(f.PC->LoadLogName, std::string("second.txt"));
    QCOMPARE(int(f.PC->LoadLogLevel), 1);
}

void TestMainWindow::EditHeaderWritesBothFields() {
    if (!HaveSample()) QSKIP("samples folder absent");
    TStarted run;
    QVERIFY(run.Started);
    QVERIFY(run.OpenSample());
    std::string shownSignature;
    // Plays the part of the header dialog: it gets the present values, changes them in place, and
    // the command then writes both to the document. The signature keeps its trailing space, as it
    // is four characters long.
    run.UI.OnEditHeader = [&](TEditHeader& header) {
        shownSignature = header.Signature;
        header.Signature = "UTC ";
        header.Version = "V3.3";
    };
    run.Form->actHeader->trigger();
    QCOMPARE(shownSignature, std::string("BIC "));
    QCOMPARE(run.Form->PC->Data().Signature, std::string("UTC "));
    QCOMPARE(run.Form->PC->Data().Version, std::string("V3.3"));
}

void TestMainWindow::SkinChooserSwitchesOrKeepsTheSkin() {
    TStarted run("Skin=Default\n", [](const QString& root) {
        MakeSkin(root, QStringLiteral("Second"), true, 3);
        QFile::remove(MakeSkin(root, QStringLiteral("Broken")) + QStringLiteral("btn_stats.bmp"));
    });
    QVERIFY(run.Started);
    TfmSkin& f = *run.Form;
    // Prepares the answer to the chooser and then opens it. The order matters, since the command
    // waits for the dialog to end.
    const auto pick = [&](const QString& name) {
        OnNextModal([name](QWidget* modal) {
            auto* picker = qobject_cast<TfmPickSkin*>(modal);
            QVERIFY(picker);
            const auto found = picker->liSkins->findItems(name, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            picker->liSkins->setCurrentItem(found[0]);
            QTest::mouseClick(picker->btPick, Qt::LeftButton);
        });
        f.actSkins->trigger();
    };
    const QImage defaultForm = f.imgForm->Picture();

    // A skin that fails to load must leave the present one whole: its name, its form picture and
    // also the button whose picture the new skin lacks.
    pick(QStringLiteral("Broken"));
    QCOMPARE(run.UI.Texts(), std::vector<std::string>{SkinMessage("btn_stats", "Broken")});
    QCOMPARE(f.SkinName, QStringLiteral("Default"));
    QCOMPARE(f.imgForm->Picture(), defaultForm);
    QVERIFY(!f.img_0[2]->Picture().isNull());

    pick(QStringLiteral("Second"));
    // Still the one message from the broken skin, so the switch to "Second" added none.
    QCOMPARE(run.UI.Asked.size(), std::size_t(1));
    QCOMPARE(f.SkinName, QStringLiteral("Second"));
    QCOMPARE(f.imgForm->Picture().pixelColor(5, 5), SkinPictureColour("form", 3));
    QCOMPARE(f.img_0[2]->Picture().pixelColor(5, 5), SkinPictureColour("btn_stats", 3));
    f.close();
    QCOMPARE(run.Ini(), QByteArray("Skin=Second\n"));
}

// Text typed into a grid cell lies in the cell's editor and reaches the item only when the edit is
// committed. CommitSkillsEdit() does that without the user leaving the cell, and the current row
// must not move.
void TestMainWindow::PendingSkillEditIsStored() {
    TStarted run;
    QVERIFY(run.Started);
    TFrameSkills* skills = run.Form->FrameSkills;
    // The grid may have no rows if the skills list is absent, so it is filled up until row 1
    // exists with a row after it.
    while (skills->vlSkills->rowCount() < 3)
        skills->InsertRow(QStringLiteral("Skill"), QString());
    // With nothing loaded the blank page is in front, so the skills frame is shown and raised by
    // hand.
    skills->show();
    skills->raise();
    QTableWidget* grid = skills->vlSkills;
    grid->setCurrentCell(1, 1); // the value column opens its editor at once
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("12"));
    QVERIFY(grid->item(1, 1)->text().isEmpty()); // still being edited
    run.Form->CommitSkillsEdit();
    QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("12"));
    QCOMPARE(grid->currentRow(), 1);
}

// Item 4 is expected for the menu, 1 for a class box and 2 for a level box, with 0 for an empty
// box. The exception is an empty level box while adding a level is on: tag 12 still gives 2, but
// tag 13, with it off, gives 0.
void TestMainWindow::CLWPreselectionTable_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("addLevel");
    QTest::addColumn<int>("item");
    QTest::newRow("menu") << 0 << false << true << 4;
    QTest::newRow("class box with text") << 2 << false << true << 1;
    QTest::newRow("empty class box") << 3 << true << true << 0;
    QTest::newRow("level box with text") << 11 << false << false << 2;
    QTest::newRow("empty level box, add level on") << 12 << true << true << 2;
    QTest::newRow("empty level box, add level off") << 13 << true << false << 0;
}

// The choice depends on the three arguments alone, so no window is started.
void TestMainWindow::CLWPreselectionTable() {
    QFETCH(int, tag);
    QFETCH(bool, empty);
    QFETCH(bool, addLevel);
    QFETCH(int, item);
    QCOMPARE(CLWPreselection(tag, empty, addLevel), item);
}

QTEST_MAIN(TestMainWindow)
#include "test_MainWindow.moc"
