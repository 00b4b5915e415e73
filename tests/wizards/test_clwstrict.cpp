// Strict mode's answers on the wizard's lists: classes not allowed left out with why, feats the
// level may not take made uncheckable, skill rows naming cost and room; free mode (no tables)
// leaves the lists as they were.
#include "../character/RulesInstallFolder.h"
#include "WizardFixtures.h"
#include "character/Class_Audit.h"
#include "character/Class_Rules.h"
#include "character/Class_VeskLists.h"
#include "platform/Header_CodePage.h"
#include "structures/Class_NwnData.h"
#include "ui/wizards/Form_CCW.h"
#include "ui/wizards/Form_CLW.h"
#include "ui/wizards/Header_CLWStrict.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vesk;
using namespace vesk::test;

namespace {

// Gives false both when the sample file is missing and when its structure does not load, so the
// callers skip rather than fail in either case.
bool LoadSorcerer(TNwnData& d) {
    const std::string file = std::string(VESK_SAMPLES_DIR) + "/rollnw_testsorcpc1.bic";
    if (!FileExists(file)) return false;
    TMemoryStream s = TMemoryStream::LoadFromFile(file);
    return d.LoadStructure(&s) == ResultSucceeded;
}

// The lists file's layout with the few items the test names.
std::unique_ptr<TVeskLists> Lists() {
    // Three classes and three feats are enough for the calls below, which name their classes and
    // feats by these same texts. A test that uses another name needs its item here too.
    return TVeskLists::FromText("<lists>\n<list name=\"Classes\">\n"
                                "  <item class=\"9\" elc=\"true\">Sorcerer</item>\n"
                                "  <item class=\"6\" elc=\"true\">Paladin</item>\n"
                                "  <item class=\"31\" elc=\"true\">Blackguard</item>\n"
                                "</list>\n<list name=\"Feats\">\n"
                                "  <item feat=\"0\">Alertness</item>\n"
                                "  <item feat=\"6\">Cleave</item>\n"
                                "  <item feat=\"10\">Dodge</item>\n"
                                "</list>\n</lists>\n");
}

} // namespace

// The current install is state shared by the whole process. Qt Test runs the slots in the order
// declared here, and the second one needs no install to be set, so a test that sets one clears it
// again at its end.
class TestCLWStrict : public QObject {
    Q_OBJECT
private slots:
    void StrictOffersOnlyWhatTheRulesAllow();
    void WithoutTablesTheListsStayAsTheyWere();
    void TheWizardInStrictModeOffersOnlyWhatTheRulesAllow();
    void ConvertingToABlueprintAndBackKeepsALegalCharacterLegal();
};

// Calls the Strict functions directly, with no wizard around them, and compares their wording
// exactly, so a changed message has to be changed here as well.
void TestCLWStrict::StrictOffersOnlyWhatTheRulesAllow() {
    QTemporaryDir dir;
    auto install = std::make_unique<TGameInstall>();
    TNwnData d;
    if (!MakeRulesInstall(dir.path().toStdString(), *install) || !LoadSorcerer(d))
        QSKIP("game tables or samples absent");
    // Ownership passes to the global here, and the local pointer is null afterwards. It comes
    // after the skip check, so a skipped test leaves no install behind.
    SetCurrentInstall(std::move(install));
    QVERIFY(StrictRulesAvailable());
    auto lists = Lists();

    QStringList notOffered;
    const QStringList offered = StrictClassNames(
        d, *lists,
        {QStringLiteral("Sorcerer"), QStringLiteral("Paladin"), QStringLiteral("Blackguard")},
        &notOffered);
    QCOMPARE(offered, QStringList{QStringLiteral("Sorcerer")});
    // One line comes back for each class left out, in the order the names were given: Paladin at
    // 0, Blackguard at 1.
    QCOMPARE(notOffered.size(), 2);
    QVERIFY2(notOffered[0].startsWith(QStringLiteral("Paladin: Chaotic Neutral (law 15, good 50) "
                                                     "is not allowed to Paladin")),
             qPrintable(notOffered[0]));
    QVERIFY2(notOffered[1].contains(QStringLiteral("Blackguard taken without 5 ranks of Hide")),
             qPrintable(notOffered[1]));

    // Level 4 of the sorcerer: Cleave needs Power Attack and Strength 13; Dodge is open.
    QListWidget feats;
    for (const char* name : {"Alertness", "Cleave", "Dodge"}) {
        // Passing the list as parent appends the item and gives the list its ownership, so the
        // rows are 0 Alertness, 1 Cleave and 2 Dodge.
        auto* item = new QListWidgetItem(QString::fromLatin1(name), &feats);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    QCOMPARE(StrictFeatItems(&feats, d, *lists, 4), 1);
    QVERIFY(!(feats.item(1)->flags() & Qt::ItemIsUserCheckable));
    QCOMPARE(feats.item(1)->toolTip(),
             QStringLiteral("Not offered: needs the feat PowerAtk; needs Strength 13, has 10"));
    QVERIFY(feats.item(2)->flags() & Qt::ItemIsUserCheckable);

    QStringList names;
    // The made-up names carry the skill number, so rows[17] beginning with S17 also shows that the
    // answer keeps the order and positions of the input.
    for (int s = 0; s < 28; ++s)
        names << QStringLiteral("S%1").arg(s);
    int points = 0;
    const QStringList rows = StrictSkillNames(d, names, 4, &points);
    QCOMPARE(points, 3);
    QCOMPARE(rows[1], QStringLiteral("S1 (class skill, up to 1 more rank)"));
    // The room is the rank limit, not what the points buy: 3 points at 2 a rank pay for one rank,
    // yet the row still says 3.
    QCOMPARE(rows[17], QStringLiteral("S17 (cross-class, 2 points a rank, up to 3 more ranks)"));
    QCOMPARE(rows[0], QStringLiteral("S0 (not open to Sorcerer)"));
    // Cleared while the temporary folder still exists, and so that the next test starts without
    // tables.
    SetCurrentInstall(nullptr);
}

void TestCLWStrict::WithoutTablesTheListsStayAsTheyWere() {
    TNwnData d;
    if (!LoadSorcerer(d)) QSKIP("samples absent");
    // The precondition of this test: with an install still set, the lists below would be judged
    // instead of handed back.
    QVERIFY(!StrictRulesAvailable());
    auto lists = Lists();
    const QStringList names{QStringLiteral("Sorcerer"), QStringLiteral("Paladin")};
    QStringList notOffered;
    QCOMPARE(StrictClassNames(d, *lists, names, &notOffered), names);
    QVERIFY(notOffered.isEmpty());
    QCOMPARE(StrictSkillNames(d, names, 4), names);
}

void TestCLWStrict::TheWizardInStrictModeOffersOnlyWhatTheRulesAllow() {
    QTemporaryDir dir;
    // This install only shows that the tables can be had and is never made current; each pass
    // below builds its own from the same folder.
    auto install = std::make_unique<TGameInstall>();
    if (!MakeRulesInstall(dir.path().toStdString(), *install)) QSKIP("game tables absent");
    // The tables are present in both passes, so what differs between them comes from the box
    // alone.
    for (bool strict : {true, false}) {
        TWizardCharacter c;
        if (!c.Open("rollnw_testsorcpc1.bic")) QSKIP("samples absent");
        // A human: the race's extra skill point a level is the rules', not the formula's.
        QVERIFY(SetElementInt(c.Data(), "Race", 6));
        TfmCLW w(c.PC, c.Lists, &c.UI);
        // Without the tables the box cannot be checked on: the wizard is free.
        {
            // Built while no install is current, and asked to be strict, yet its box stays
            // disabled. The inner scope destroys it before the next one is attached, and the check
            // after it makes sure its box left the page too.
            TCLWStrict off(w, c.Data(), c.Lists, true);
            QVERIFY(!off.chStrict->isEnabled());
        }
        QVERIFY(!w.tsFirstChoice->findChild<QCheckBox*>(QStringLiteral("chStrict")));
        auto tables = std::make_unique<TGameInstall>();
        QVERIFY(MakeRulesInstall(dir.path().toStdString(), *tables));
        // Has to come before the next TCLWStrict is built, since the box was disabled without
        // tables.
        SetCurrentInstall(std::move(tables));
        TCLWStrict rules(w, c.Data(), c.Lists, strict);
        QVERIFY(rules.chStrict->isEnabled());
        QVERIFY(w.FormShow());
        // The wizard must be shown, because isVisible() further down is false for a child of a
        // hidden window.
        w.show();
        w.SetChoice(0); // Add a New Class
        // Names a folder for screenshots of the strict pass; when it is unset nothing is saved,
        // and the checks are the same either way.
        const QString shots = qEnvironmentVariable("VESK_CLW_SHOTS");
        if (strict && !shots.isEmpty()) w.grab().save(shots + QStringLiteral("/first.png"));
        w.btNext->click();
        QTest::qWait(1);
        if (strict && !shots.isEmpty()) w.grab().save(shots + QStringLiteral("/class.png"));
        QCOMPARE(w.pgWiz->currentWidget(), w.tsAC_Step1);
        const bool paladin = w.cbAC_Class->findText(QStringLiteral("Paladin")) >= 0;
        QCOMPARE(paladin, !strict);
        // Offered in both passes, which proves that a missing Paladin is not just an empty box.
        QCOMPARE(w.cbAC_Class->findText(QStringLiteral("Barbarian")) >= 0, true);
        QCOMPARE(rules.meAC_NotOffered->isVisible(), strict);
        if (strict)
            QVERIFY2(rules.meAC_NotOffered->toPlainText().contains(
                         QStringLiteral("Paladin: Chaotic Neutral (law 15, good 50) is not "
                                        "allowed to Paladin")),
                     qPrintable(rules.meAC_NotOffered->toPlainText()));
        w.btBack->click();
        w.btBack->click();
        // The journal's level 4: Cleave cannot be checked in strict mode.
        w.SetChoice(4);
        w.btNext->click();
        // The index counts from 0, so 3 is level 4, and 0 further down is level 1.
        w.cbPJ_Review->setCurrentIndex(3);
        w.btNext->click();
        w.btNext->click();
        QTest::qWait(1);
        QCOMPARE(w.pgWiz->currentWidget(), w.tsPJ_Step2);
        w.btNext->click();
        QTest::qWait(1);
        QCOMPARE(w.pgWiz->currentWidget(), w.tsPJ_Step3);
        const auto found = w.clPJ_Feats->findItems(QStringLiteral("Cleave"), Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        QCOMPARE(bool(found[0]->flags() & Qt::ItemIsUserCheckable), !strict);
        // Undoes the three Next clicks that led from the review page to step 3.
        for (int i = 0; i < 3; ++i)
            w.btBack->click();
        QCOMPARE(w.pgWiz->currentWidget(), w.tsPJ_Review);
        w.cbPJ_Review->setCurrentIndex(0);
        w.btNext->click();
        w.btNext->click();
        QTest::qWait(1);
        QCOMPARE(w.pgWiz->currentWidget(), w.tsPJ_Step2);
        // The first level's points: strict counts the human's extra point a level and a
        // cross-class rank at 2 points; free mode keeps the formula (base + Intelligence).
        QCOMPARE(w.vlPJ_Skills->Value(1), 4); // its stored ranks, not cut by level 4's room
        w.vlPJ_Skills->item(17, 1)->setText(QStringLiteral("1"));
        // The other ranks cost 12 in both modes. Strict: 12 + 2 for the cross-class rank is 14 of
        // 16, leaving 2. Free: 12 + 1 is 13 of 12, leaving -1, so overspending is shown as a
        // negative number. The 4 points between the totals are the human's extra point, counted
        // four times at first level.
        QCOMPARE(w.lbPJ_SkillPoints->text(),
                 strict ? QStringLiteral("Points to spend: 16   Left: 2")
                        : QStringLiteral("Points to spend: 12   Left: -1"));
        // The next pass again expects a disabled box at its start, so no install may remain.
        SetCurrentInstall(nullptr);
    }
}

namespace {

// An empty list means judged and without findings. Missing tables or a failed audit come back as a
// text, so neither can pass for a legal character.
QStringList FindingTexts(TNwnData& data) {
    QStringList out;
    TRuleTables* tables = CurrentRuleTables();
    if (!tables) return {QStringLiteral("no tables")};
    const TAuditReport r = AuditCharacter(data, *tables);
    if (!r.Judged) return {QStringLiteral("not judged: ") + ToQt(r.Error)};
    for (const TFinding& f : r.Findings)
        out << ToQt(f.Message);
    return out;
}

} // namespace

void TestCLWStrict::ConvertingToABlueprintAndBackKeepsALegalCharacterLegal() {
    QTemporaryDir dir;
    auto install = std::make_unique<TGameInstall>();
    if (!MakeRulesInstall(dir.path().toStdString(), *install)) QSKIP("game tables absent");
    SetCurrentInstall(std::move(install));
    for (const char* name :
         {"rollnw_testsorcpc1.bic", "rollnw_daeris1.bic", "nwnlib_wellformed_gff.bic"}) {
        TWizardCharacter c;
        if (!c.Open(name)) QSKIP("samples absent");
        const QStringList before = FindingTexts(c.Data());
        QVERIFY2(before.isEmpty(), qPrintable(before.join(u'\n'))); // legal as the game made it
        // Player to blueprint, no copy saved; then back, the hit points spread again.
        TfmCCW toBlueprint(c.PC, &c.UI);
        toBlueprint.SetChoice(TfmCCW::ModePCToNPC);
        toBlueprint.jbtNext->click();
        toBlueprint.jckPN_Copy->setChecked(false);
        // Must be queued before the click that converts, because the question is answered from
        // this script during that click.
        c.UI.Answers = {TModalResult::No}; // not again
        toBlueprint.jbtNext->click();
        QCOMPARE(toBlueprint.result(), int(QDialog::Accepted));
        QCOMPARE(GetElementInt(c.Data(), "IsPC"), 0);
        TfmCCW toPlayer(c.PC, &c.UI);
        toPlayer.SetChoice(TfmCCW::ModeNPCToPC);
        toPlayer.jbtNext->click();
        toPlayer.jckNP_Copy->setChecked(false);
        toPlayer.jckNP_HP->setChecked(true);
        toPlayer.jckNP_Delete->setChecked(true);
        c.UI.Answers = {TModalResult::No};
        toPlayer.jbtNext->click();
        QCOMPARE(toPlayer.result(), int(QDialog::Accepted));
        QCOMPARE(GetElementInt(c.Data(), "IsPC"), 1);
        // The earlier list was checked to be empty, so a single finding after the round trip fails
        // here.
        QCOMPARE(FindingTexts(c.Data()), before);
    }
    SetCurrentInstall(nullptr);
}

// Creates the QApplication that the widgets in these tests need.
QTEST_MAIN(TestCLWStrict)
#include "test_clwstrict.moc"
