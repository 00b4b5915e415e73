// The Check Character dialog: the audit's findings of the loaded character listed with where
// to mend them, "&Go to" answering the place, and no install said plainly.
#include "../character/RulesInstallFolder.h"
#include "ResultPrinter.h"
#include "TestFolders.h"
#include "character/Class_NwnPC.h"
#include "documents/ScriptedUI.h"
#include "resources/Class_GameInstall.h"
#include "structures/Class_NwnData.h"
#include "structures/Header_NwnDataHL.h"
#include "ui/main/Form_CheckCharacter.h"
#include "ui/main/Form_Main.h"
#include "ui/pages/Form_MinMax.h"
#include "ui/pages/Frame_Stats.h"
#include "ui/wizards/Form_CLW.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace vesk;
using namespace vesk::test;
namespace fs = std::filesystem;

namespace {

// Tests the character check on a sample sorcerer whose skill ranks are changed to break a rule,
// using rules tables set up in a temporary folder. The dialog is first driven alone, with and
// without an install, and then from the main window, where its answer must lead to a page or to
// the journal wizard. The last test reads the limits in the hit points dialog. The main window
// tests set a global install and clear it again before checking their results. Where the tables or
// the sample are absent, a test is skipped instead of failing.
bool MakeInstall(const QTemporaryDir& dir, TGameInstall& install) {
    return MakeRulesInstall(dir.path().toStdString(), install);
}

// Looks for the file before opening it, so a missing sample gives false and the callers can skip.
bool LoadSorcerer(TNwnData& d) {
    const std::string file = std::string(VESK_SAMPLES_DIR) + "/rollnw_testsorcpc1.bic";
    if (!FileExists(file)) return false;
    TMemoryStream s = TMemoryStream::LoadFromFile(file);
    return d.LoadStructure(&s) == ResultSucceeded;
}

} // namespace

// Qt Test runs each private slot as a test of its own, in the order declared here.
class TestCheckCharacter : public QObject {
    Q_OBJECT
private slots:
    void FindingsListedAndGoToAnswersThePlace();
    void WithoutAnInstallNothingIsChecked();
    void FromTheMainWindowGoToOpensThePageOrTheJournalLevel();
    void MaxHitPointsDialogTakesTheTablesLimits();
};

void TestCheckCharacter::FindingsListedAndGoToAnswersThePlace() {
    QTemporaryDir dir;
    TGameInstall install;
    TNwnData d;
    if (!MakeInstall(dir, install) || !LoadSorcerer(d)) QSKIP("game tables or samples absent");
    // Indexes count from 0, so [3] is level 4, and Rank[1] is the Concentration of the message
    // below. The change brings that skill to rank 8 at level 4, where 4 + 3 = 7 is the most
    // allowed.
    UpdateElementInt(d, "LvlStatList:SkillList[3]:Rank[1]", 2);
    UpdateElementInt(d, "SkillList:Rank[1]", 19);
    TfmCheckCharacter check(d, &install);
    QCOMPARE(check.windowTitle(), QStringLiteral("Check Character"));
    QCOMPARE(check.tvFindings->topLevelItemCount(), 2);
    QTreeWidgetItem* first = check.tvFindings->topLevelItem(0);
    // The columns are level, kind of finding, full text and the place to mend it.
    QCOMPARE(first->text(0), QStringLiteral("4"));
    QCOMPARE(first->text(1), QStringLiteral("skill rank"));
    QCOMPARE(first->text(2), QStringLiteral("Level 4 (Sorcerer): Concentration rank 8 exceeds the "
                                            "maximum 7 (level + 3): cls_skill_sorc row 0 class "
                                            "skill"));
    QCOMPARE(first->text(3), QStringLiteral("Skills page"));
    // Nothing has been selected yet, so this also shows that the dialog starts on the first
    // finding.
    QCOMPARE(check.lbFinding->text(), first->text(2)); // the whole text, wrapped
    QCOMPARE(check.tvFindings->topLevelItem(1)->text(3), QStringLiteral("Progress journal"));
    QVERIFY(check.lbSummary->text().startsWith(QStringLiteral("2 findings")));
    // The tables the install lacks are listed, not judged.
    QVERIFY(check.lbxNotChecked->count() > 0);
    QVERIFY(!check.lbxNotChecked
                 ->findItems(QStringLiteral("experience: exptable.2da"), Qt::MatchStartsWith)
                 .isEmpty());

    check.show();
    QVERIFY(QTest::qWaitForWindowExposed(&check));
    // Setting the variable to a file name saves a picture of the dialog; the test's result does
    // not depend on it.
    if (qEnvironmentVariableIsSet("VESK_CHECK_SHOT"))
        check.grab().save(qEnvironmentVariable("VESK_CHECK_SHOT"));
    // The second finding is chosen so that the answer must come from the selection and not from
    // the starting row.
    check.tvFindings->setCurrentItem(check.tvFindings->topLevelItem(1));
    QTest::mouseClick(check.btGoTo, Qt::LeftButton);
    QCOMPARE(check.result(), int(QDialog::Accepted));
    QCOMPARE(int(check.ChosenPlace()), int(TFixPlace::Journal));
    QCOMPARE(check.ChosenLevel(), 4);
    QCOMPARE(FixPage(TFixPlace::Skills), 5);
    // 0 means no page of the main window: the journal is opened in the wizard instead, as the
    // next-but-one test shows.
    QCOMPARE(FixPage(TFixPlace::Journal), 0);
}

void TestCheckCharacter::WithoutAnInstallNothingIsChecked() {
    TNwnData d;
    if (!LoadSorcerer(d)) QSKIP("samples absent");
    TfmCheckCharacter check(d, nullptr);
    QCOMPARE(check.lbSummary->text(),
             QStringLiteral("Nothing was checked: no game tables found. Give the game's folder "
                            "in the Options."));
    // The dialog is never shown here, so isVisible() would be false in any case; isHidden() tells
    // that the list itself was hidden.
    QVERIFY(check.tvFindings->isHidden());
    QVERIFY(!check.btGoTo->isEnabled());
}

void TestCheckCharacter::FromTheMainWindowGoToOpensThePageOrTheJournalLevel() {
    QTemporaryDir dir;
    // Held by pointer because SetCurrentInstall takes it over by move; the local pointer is empty
    // afterwards.
    auto install = std::make_unique<TGameInstall>();
    // The probe only finds out whether the sample can be loaded. The form loads its own copy, and
    // that one is edited below.
    TNwnData probe;
    if (!MakeInstall(dir, *install) || !LoadSorcerer(probe)) QSKIP("game tables or samples absent");
    TProgramFolder folder;
    TScriptedUI ui;
    TfmSkin form(&ui, folder.Path());
    QVERIFY(form.OnCreate_Form());
    form.PC->LoadLogLevel = 0;
    form.show();
    ui.OpenAnswers.push_back(
        TScriptedUI::TFileChoice{std::string(VESK_SAMPLES_DIR) + "/rollnw_testsorcpc1.bic", 1});
    form.actFileOpen->trigger();
    QVERIFY(form.DocumentLoaded());
    QVERIFY(form.actCheck->isEnabled());
    SetCurrentInstall(std::move(install));
    UpdateElementInt(form.PC->Data(), "LvlStatList:SkillList[3]:Rank[1]", 2);
    UpdateElementInt(form.PC->Data(), "SkillList:Rank[1]", 19);
    bool shown = false;
    // Must be set up before the trigger, which does not return until the dialog is closed. The
    // action runs inside that call, so it can use the locals by reference.
    OnNextModal([&](QWidget* modal) {
        auto* check = qobject_cast<TfmCheckCharacter*>(modal);
        shown = check && check->tvFindings->topLevelItemCount() == 2;
        if (check) check->btGoTo->click(); // the first: a rank on the Skills page
    });
    form.actCheck->trigger();
    QVERIFY(shown);
    QCOMPARE(form.CurrentPage, 5);

    // The second finding belongs to the journal: the wizard opens it at level 4.
    int page = -1, level = -1;
    QString journal;
    OnNextModal([&](QWidget* modal) {
        auto* check = qobject_cast<TfmCheckCharacter*>(modal);
        if (!check) return;
        check->tvFindings->setCurrentItem(check->tvFindings->topLevelItem(1));
        // Set up before the click for the same reason. The click closes this dialog at once, while
        // the new poll waits for the event loop, so the next modal window it meets is the wizard.
        OnNextModal([&](QWidget* next) {
            auto* wizard = qobject_cast<TfmCLW*>(next);
            if (!wizard) return;
            page = wizard->pgWiz->currentIndex();
            // The index counts only when the review page is the current one; otherwise -1 makes
            // the check on the level fail.
            level = wizard->pgWiz->currentWidget() == wizard->tsPJ_Review
                        ? wizard->cbPJ_Review->currentIndex()
                        : -1;
            journal = wizard->mePJ_Review->toPlainText();
            // Closing the wizard lets the outer trigger return.
            wizard->done(QDialog::Rejected);
        });
        check->btGoTo->click();
    });
    form.actCheck->trigger();
    // Cleared before the checks, since a failing QVERIFY leaves the function at once and would
    // carry the install into the next test.
    SetCurrentInstall(nullptr);
    QVERIFY(page >= 0);
    // The list counts from 0, so index 3 is level 4.
    QCOMPARE(level, 3);
    QVERIFY2(journal.contains(QStringLiteral("Level 4")), qPrintable(journal.left(200)));
}

void TestCheckCharacter::MaxHitPointsDialogTakesTheTablesLimits() {
    QTemporaryDir dir;
    auto install = std::make_unique<TGameInstall>();
    TNwnData probe;
    if (!MakeInstall(dir, *install) || !LoadSorcerer(probe)) QSKIP("game tables or samples absent");
    TProgramFolder folder;
    TScriptedUI ui;
    TfmSkin form(&ui, folder.Path());
    QVERIFY(form.OnCreate_Form());
    form.PC->LoadLogLevel = 0;
    form.show();
    ui.OpenAnswers.push_back(
        TScriptedUI::TFileChoice{std::string(VESK_SAMPLES_DIR) + "/rollnw_testsorcpc1.bic", 3});
    form.actFileOpen->trigger();
    QVERIFY(form.DocumentLoaded());
    SetCurrentInstall(std::move(install));
    // The maximum hit points box clicked below belongs to the stats page.
    form.ShowPage(3);
    // The elf sorcerer: 15 levels of d4, Constitution 12 with the race's adjustment, Toughness.
    QString text, min, max;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfmMinMax*>(modal);
        if (!dialog) return;
        // The texts are copied while the dialog is up, as it may be gone once the click returns.
        text = dialog->lbMinMax->text();
        min = dialog->lbMin->text();
        max = dialog->lbMax->text();
        if (qEnvironmentVariableIsSet("VESK_MINMAX_SHOT"))
            dialog->grab().save(qEnvironmentVariable("VESK_MINMAX_SHOT"));
        dialog->reject();
    });
    // The click opens the dialog and returns only after the action above has rejected it.
    QTest::mouseClick(form.FrameStats->edHPMax, Qt::LeftButton);
    SetCurrentInstall(nullptr);
    QVERIFY2(text.contains(QStringLiteral("by your game's own tables")), qPrintable(text));
    // Each level adds 1 to 4 from the die, 1 for Constitution 12 and 1 for Toughness: 15 * (1 + 2)
    // = 45 and 15 * (4 + 2) = 90.
    QCOMPARE(min, QStringLiteral("Min: 45"));
    QCOMPARE(max, QStringLiteral("Max: 90"));
}

QTEST_MAIN(TestCheckCharacter)
#include "test_CheckCharacter.moc"
