// The Classes and Levels Wizard on real characters: availability of its operations, each of
// the five operations from the first page to Finish with the totals rebuilt from the level
// history and the file saved and read back, the remove-class table, the edit pages' limits,
// and a Finish that fails part-way.
#include "WizardFixtures.h"
#include "ui/wizards/Form_CCW.h"
#include "ui/wizards/Form_CLW.h"

#include <QLineEdit>
#include <QtTest>

using namespace vesk;
using namespace vesk::test;

namespace {

const char* const Sorcerer = "rollnw_testsorcpc1.bic"; // sorcerer (class 9), 15 levels
const char* const Daeris = "rollnw_daeris1.bic";       // fighter (class 4), 1 level

// QSKIP returns from the function it stands in, so this has to be a macro for the test itself to
// end.
#define REQUIRE_SAMPLE(c, name)                                                                    \
    if (!(c).Open(name)) QSKIP("sample character not available")

/// Gives the character a ClassList Entry of the class with one level of it.
void AddClassWithLevel(TNwnData& d, int classId) {
    SetElementInt(d, "ClassList:Class", classId, true, TypeINT32);
    SetElementInt(d, "ClassList:ClassLevel[_]", 0, true, TypeINT16);
    AddLevel(d, classId, false);
}

int Item(TfmCLW& w, const char* text) {
    // Looks the feat up by its exact text, so the tests do not depend on its position in the list.
    return w.clPJ_Feats->row(
        w.clPJ_Feats->findItems(QString::fromLatin1(text), Qt::MatchExactly).value(0));
}

/// From the first page: chooses the operation and presses Next.
void Start(TfmCLW& w, int choice) {
    w.SetChoice(choice);
    // A click on a disabled button does nothing, so an operation that is not available is caught
    // here and not at a confusing place later.
    QVERIFY(w.btNext->isEnabled());
    w.btNext->click();
}

/// The totals less what the levels brought: their ranks, their feats (the last Entries of
/// each), their rolls, and PerLevel (Constitution modifier and Toughness) for each.
TTotals Without(TTotals t, const TLevelHistory& history, const std::vector<int>& levels,
                int perLevel) {
    for (int k : levels) {
        const TLevelRecord& level = history.Levels.at(static_cast<std::size_t>(k));
        for (std::size_t s = 0; s < t.Ranks.size() && s < level.Ranks.size(); ++s)
            t.Ranks[s] = std::max(0, t.Ranks[s] - level.Ranks[s]);
        for (int feat : level.Feats) {
            auto it = std::find(t.Feats.rbegin(), t.Feats.rend(), feat);
            if (it != t.Feats.rend()) t.Feats.erase(std::next(it).base());
        }
        t.Max -= level.HitDie + perLevel;
        t.HitPoints -= level.HitDie;
    }
    return t;
}

void Select(QComboBox* combo, const QString& text) {
    const int i = combo->findText(text);
    // Reports the missing text by name; without the check, index -1 would silently clear the
    // selection.
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
}

} // namespace

class TestCLW : public QObject {
    Q_OBJECT
private slots:
    void availability_data();
    void availability();
    void addNewClass();
    void addLevel();
    void removeLevel();
    void cancelOrBackTakesTheAddedLevelBack_data();
    void cancelOrBackTakesTheAddedLevelBack();
    void removeLevelDeclinedKeepsThePagesTotals();
    void removeClassTakesItsLevelsHighestFirst();
    void removeClassOfAFourthClass();
    void editJournalCommitsTheCellBeingEdited();
    void hitPointBoxLimitsItsNumber_data();
    void hitPointBoxLimitsItsNumber();
    void journalText();
    void failedFinishLeavesTheCharacterAsItWas();
    void nonPlayerClosesAtOnce();
    void addingALevelAndRemovingItGivesTheFileBack_data();
    void addingALevelAndRemovingItGivesTheFileBack();
    void removalQuestionListsWhatGoes();
    void editPagesFollowTheLevelsClass();
    void domainBoxesOnlyForAClassWithDomains();
    void sidePicturesNeverRepeatAndStayWhenAlone_data();
    void sidePicturesNeverRepeatAndStayWhenAlone();
};

// The letters stand for add class, remove class, add level, remove level and journal, in that
// order. One class cannot be removed, a third class leaves no room for another, a single level
// cannot be removed, and 20 levels (15 and 5 more) rule out both ways of adding. In that last row
// the preselected Add Level is not available and the choice falls to 4, the journal.
void TestCLW::availability_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("extraClasses");
    QTest::addColumn<int>("extraLevels");
    QTest::addColumn<QString>("enabled");  // one letter per operation: y or n
    QTest::addColumn<int>("fromLevelBox"); // what the wizard shows after preselecting Add Level
    QTest::newRow("1 class") << Sorcerer << 0 << 0 << "ynyyy" << 2;
    QTest::newRow("3 classes") << Sorcerer << 2 << 0 << "nyyyy" << 2;
    QTest::newRow("1 level") << Daeris << 0 << 0 << "ynyny" << 2;
    QTest::newRow("20 levels") << Sorcerer << 0 << 5 << "nnnyy" << 4;
}

void TestCLW::availability() {
    QFETCH(QString, sample);
    QFETCH(int, extraClasses);
    QFETCH(int, extraLevels);
    QFETCH(QString, enabled);
    QFETCH(int, fromLevelBox);
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, sample.toLatin1().constData());
    // Two classes the sorcerer does not have, enough for the largest extraClasses in the rows.
    const int classes[] = {4, 2};
    for (int i = 0; i < extraClasses; ++i)
        AddClassWithLevel(c.Data(), classes[i]);
    for (int i = 0; i < extraLevels; ++i)
        AddLevel(c.Data(), 9, false);

    TfmCLW w(c.PC, c.Lists, &c.UI);
    // Set before FormShow on purpose: FormShow works out what is available and keeps the choice or
    // replaces it.
    w.SetChoice(2);
    QVERIFY(w.FormShow());
    for (int i = 0; i < 5; ++i)
        QCOMPARE(w.ragChoiceItems[i]->isEnabled(), enabled[i] == u'y');
    QCOMPARE(w.ChoiceIndex(), fromLevelBox);
    QVERIFY(w.btNext->isEnabled());
    QVERIFY(!w.btBack->isEnabled());
}

void TestCLW::addNewClass() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Sorcerer);
    // Feats used per day keep their counts through the rebuild.
    for (int i : {0, 3, 16})
        SetElementInt(c.Data(), At("FeatList:Uses", i), 5 + i, false, TypeUINT8);
    const std::vector<int> uses = Column(c.Data(), "FeatList", "Uses");
    TTotals expected = TotalsOf(c.Data());
    TfmCLW w(c.PC, c.Lists, &c.UI);
    QVERIFY(w.FormShow());
    Start(w, 0);
    QCOMPARE(w.pgWiz->currentWidget(), w.tsAC_Step1);
    // Only classes a new character may take, without the one already held.
    QVERIFY(w.cbAC_Class->findText("Sorcerer") < 0);
    QVERIFY(w.cbAC_Class->findText("Animal") < 0);
    Select(w.cbAC_Class, "Cleric");
    Select(w.cbAC_Domain1, "Air");
    Select(w.cbAC_Domain2, "Death");
    w.btNext->click();

    // The class and its level exist from here on.
    QCOMPARE(c.PC.ClassCount(), 2);
    QCOMPARE(c.PC.LevelCount(), 16);
    QCOMPARE(w.statPJ_Title[0]->text(), QStringLiteral("Level 16 (Cleric)"));
    w.edPJ_HP->setText("8");
    w.cbPJ_Ability->setCurrentIndex(5); // Wisdom
    w.btNext->click();
    w.vlPJ_Skills->item(1, 1)->setText("4");
    w.btNext->click();
    w.clPJ_Feats->item(Item(w, "Toughness"))->setCheckState(Qt::Checked);
    w.btNext->click();
    QCOMPARE(w.btNext->text(), QStringLiteral("&Finish"));
    const QString summary = w.mePJ_Summary->toPlainText();
    QVERIFY(summary.contains("Hit points: 8"));
    QVERIFY(summary.contains("Ability gain: Wisdom"));
    QVERIFY(summary.contains("  Concentration +4"));
    QVERIFY(summary.contains("Feats:\nToughness"));
    c.UI.Answers = {TModalResult::No}; // not again
    w.btNext->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));

    TNwnData& d = c.Data();
    QCOMPARE(Column(d, "ClassList", "Class"), (std::vector<int>{9, 2}));
    QCOMPARE(Column(d, "ClassList", "ClassLevel"), (std::vector<int>{15, 1}));
    QCOMPARE(GetElementInt(d, "ClassList:Domain1[1]"), 0);
    QCOMPARE(GetElementInt(d, "ClassList:Domain2[1]"), 3);
    QCOMPARE(GetElementInt(d, "LvlStatList:LvlStatClass[15]"), 2);
    QCOMPARE(GetElementInt(d, "LvlStatList:LvlStatHitDie[15]"), 8);
    QCOMPARE(GetElementInt(d, "LvlStatList:LvlStatAbility[15]"), 4);
    QCOMPARE(GetElementInt(d, "LvlStatList:SkillList[15]:Rank[1]"), 4);
    QCOMPARE(Column(d, "LvlStatList:FeatList[15]", "Feat"), (std::vector<int>{40}));
    // The totals move by the new level alone: its rank, its feat, its roll with Con +2 and
    // Toughness +1; every other Entry stays.
    expected.Ranks[1] += 4;
    expected.Feats.push_back(40);
    expected.Max += 8 + 2 + 1;
    expected.HitPoints += 8;
    QCOMPARE(TotalsOf(d), expected);
    std::vector<int> usesAfter = uses;
    usesAfter.push_back(-1); // the new Entry has no count of its own
    QCOMPARE(Column(d, "FeatList", "Uses"), usesAfter);
    QCOMPARE(ClassLevelsAgainstHistory(d), std::string());
    QVERIFY(HasFeat(d, "Toughness"));
    QCOMPARE(SavedAndReloaded(c, "added.bic"), Dump(d));
}

void TestCLW::addLevel() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Daeris);
    const std::vector<int> feats = Column(c.Data(), "FeatList", "Feat");
    TTotals expected = TotalsOf(c.Data());
    TfmCLW w(c.PC, c.Lists, &c.UI);
    QVERIFY(w.FormShow());
    Start(w, 2);
    QCOMPARE(w.cbAL_Class->currentText(), QStringLiteral("Fighter"));
    w.btNext->click();
    QCOMPARE(c.PC.LevelCount(), 2);
    w.edPJ_HP->setText("9");
    for (int i = 0; i < 3; ++i)
        w.btNext->click();
    w.btNext->click(); // Finish; the default answer declines running again
    QCOMPARE(w.result(), int(QDialog::Accepted));

    TNwnData& d = c.Data();
    QCOMPARE(Column(d, "ClassList", "ClassLevel"), (std::vector<int>{2}));
    QCOMPARE(Column(d, "LvlStatList", "LvlStatClass"), (std::vector<int>{4, 4}));
    QCOMPARE(GetElementInt(d, "LvlStatList:LvlStatHitDie[1]"), 9);
    // The first level's feats are the character's feats: the rebuild keeps them all.
    QCOMPARE(Column(d, "FeatList", "Feat"), feats);
    expected.Max += 9 + 3; // the roll and Con +3
    expected.HitPoints += 9;
    QCOMPARE(TotalsOf(d), expected);
    QCOMPARE(ClassLevelsAgainstHistory(d), std::string());
    QCOMPARE(SavedAndReloaded(c, "level.bic"), Dump(d));
}

// Both operations that add a level are run with both ways of leaving, since each has to undo its
// addition.
void TestCLW::cancelOrBackTakesTheAddedLevelBack_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("cancel"); // else Back to the first page and Next again
    QTest::newRow("add level, cancel") << 2 << true;
    QTest::newRow("add class, cancel") << 0 << true;
    QTest::newRow("add level, back and next") << 2 << false;
    QTest::newRow("add class, back and next") << 0 << false;
}

void TestCLW::cancelOrBackTakesTheAddedLevelBack() {
    QFETCH(int, choice);
    QFETCH(bool, cancel);
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Daeris);
    // The state before the wizard touches anything; both ways of leaving have to come back to
    // exactly this.
    const std::string before = Dump(c.Data());
    TfmCLW w(c.PC, c.Lists, &c.UI);
    QVERIFY(w.FormShow());
    Start(w, choice);
    if (choice == 0) Select(w.cbAC_Class, QStringLiteral("Rogue"));
    w.btNext->click(); // the class or level is added here
    QCOMPARE(c.PC.LevelCount(), 2);
    if (cancel) {
        // Cancel asks for confirmation first; without this Yes the wizard would not close.
        c.UI.Answers.push_back(TModalResult::Yes); // "Close the CLW without finishing?"
        w.btCancel->click();
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(Dump(c.Data()), before);
        return;
    }
    w.btBack->click();
    // Back undoes the addition at once and does not wait for the wizard to close.
    QCOMPARE(Dump(c.Data()), before);
    // The first Next opens the operation's page again and the second adds the level anew.
    w.btNext->click();
    w.btNext->click();
    QCOMPARE(c.PC.LevelCount(), 2); // added once, not twice
    // An added class makes two, while a level goes to the class already there.
    QCOMPARE(c.PC.ClassCount(), choice == 0 ? 2 : 1);
}

void TestCLW::removeLevel() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Sorcerer);
    std::vector<int> dice = Column(c.Data(), "LvlStatList", "LvlStatHitDie");
    const TTotals expected = Without(TotalsOf(c.Data()), ReadLevelHistory(c.Data()), {2}, 2 + 1);
    TfmCLW w(c.PC, c.Lists, &c.UI);
    QVERIFY(w.FormShow());
    Start(w, 3);
    QCOMPARE(w.btNext->text(), QStringLiteral("&Remove"));
    QCOMPARE(w.cbRL_Level->currentText(), QStringLiteral("Level 15 (Sorcerer)"));
    w.cbRL_Level->setCurrentIndex(2);
    QVERIFY(w.meRL_Review->toPlainText().startsWith("__Level 3"));
    c.UI.Answers = {TModalResult::Yes, TModalResult::No};
    w.btNext->click();
    QVERIFY(c.UI.Asked.at(0).Text.starts_with(RemoveLevelQuestion));
    QCOMPARE(c.UI.Asked.at(1).Text, std::string(WizardAgainQuestion));

    TNwnData& d = c.Data();
    dice.erase(dice.begin() + 2);
    QCOMPARE(Column(d, "LvlStatList", "LvlStatHitDie"), dice);
    QCOMPARE(Column(d, "ClassList", "ClassLevel"), (std::vector<int>{14}));
    QCOMPARE(TotalsOf(d), expected);
    QCOMPARE(ClassLevelsAgainstHistory(d), std::string());
    QCOMPARE(SavedAndReloaded(c, "removed.bic"), Dump(d));
}

void TestCLW::removeLevelDeclinedKeepsThePagesTotals() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Sorcerer);
    // A rank set on the Skills page, which no level holds.
    UpdateElementInt(c.Data(), "SkillList:Rank[0]", 33);
    // Taken with the odd rank in place. A rebuild from the level history would overwrite that
    // rank, so an equal dump shows that declining caused no rebuild.
    const std::string before = Dump(c.Data());
    TfmCLW w(c.PC, c.Lists, &c.UI);
    QVERIFY(w.FormShow());
    Start(w, 3);
    // No to the removal, then No to running again.
    c.UI.Answers = {TModalResult::No, TModalResult::No};
    w.btNext->click();
    QCOMPARE(Dump(c.Data()), before);
}

void TestCLW::removeClassTakesItsLevelsHighestFirst() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Sorcerer);
    TNwnData& d = c.Data();
    // Levels 2, 5 and 6 (from 0) become fighter levels of a second class.
    for (int k : {2, 5, 6})
        UpdateElementInt(d, At("LvlStatList:LvlStatClass", k), 4);
    UpdateElementInt(d, "ClassList:ClassLevel[0]", 12);
    SetElementInt(d, "ClassList:Class", 4, true, TypeINT32);
    SetElementInt(d, "ClassList:ClassLevel[_]", 3, true, TypeINT16);
    std::vector<int> dice = Column(d, "LvlStatList", "LvlStatHitDie");
    const TTotals expected = Without(TotalsOf(d), ReadLevelHistory(d), {2, 5, 6}, 2 + 1);

    TfmCLW w(c.PC, c.Lists, &c.UI);
    QVERIFY(w.FormShow());
    Start(w, 1);
    QCOMPARE(w.btNext->text(), QStringLiteral("&Remove"));
    w.btBack->click();
    Start(w, 1); // shown again, each class once
    QCOMPARE(w.cbRC_Class->count(), 2);
    w.cbRC_Class->setCurrentIndex(1);
    QCOMPARE(w.RemoveClassTable.at(1), (std::vector<int>{2, 5, 6}));
    QStringList levels;
    for (int i = 0; i < w.cbRC_Level->count(); ++i)
        levels << w.cbRC_Level->itemText(i);
    QCOMPARE(levels, (QStringList{"Level 3", "Level 6", "Level 7"}));
    c.UI.Answers = {TModalResult::Yes, TModalResult::No};
    w.btNext->click();
    QVERIFY(c.UI.Asked.at(0).Text.starts_with(RemoveClassQuestion));

    for (int k : {6, 5, 2})
        dice.erase(dice.begin() + k);
    QCOMPARE(Column(d, "LvlStatList", "LvlStatHitDie"), dice);
    QCOMPARE(Column(d, "LvlStatList", "LvlStatClass"), std::vector<int>(12, 9));
    QCOMPARE(Column(d, "ClassList", "Class"), (std::vector<int>{9}));
    QCOMPARE(Column(d, "ClassList", "ClassLevel"), (std::vector<int>{12}));
    QCOMPARE(TotalsOf(d), expected);
    QCOMPARE(ClassLevelsAgainstHistory(d), std::string());
    QCOMPARE(SavedAndReloaded(c, "class.bic"), Dump(d));
}

void TestCLW::removeClassOfAFourthClass() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Sorcerer);
    for (int classId : {4, 2, 8})
        AddClassWithLevel(c.Data(), classId);
    const TTotals expected = Without(TotalsOf(c.Data()), ReadLevelHistory(c.Data()), {17}, 2 + 1);
    TfmCLW w(c.PC, c.Lists, &c.UI);
    QVERIFY(w.FormShow());
    Start(w, 1);
    QCOMPARE(w.cbRC_Class->count(), 4);
    w.cbRC_Class->setCurrentIndex(3);
    QCOMPARE(w.cbRC_Level->currentText(), QStringLiteral("Level 18"));
    c.UI.Answers = {TModalResult::Yes, TModalResult::No};
    w.btNext->click();
    QCOMPARE(Column(c.Data(), "ClassList", "Class"), (std::vector<int>{9, 4, 2}));
    QCOMPARE(c.PC.LevelCount(), 17);
    QCOMPARE(TotalsOf(c.Data()), expected);
    QCOMPARE(ClassLevelsAgainstHistory(c.Data()), std::string());
}

void TestCLW::editJournalCommitsTheCellBeingEdited() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Sorcerer);
    TNwnData& d = c.Data();
    const int ability = GetElementInt(d, "LvlStatList:LvlStatAbility[2]");
    TTotals expected = TotalsOf(d);
    expected.Ranks[3] += 127 - GetElementInt(d, "LvlStatList:SkillList[2]:Rank[3]");
    TfmCLW w(c.PC, c.Lists, &c.UI);
    QVERIFY(w.FormShow());
    QCOMPARE(w.ChoiceIndex(), 4); // nothing preselected: the journal
    w.show();
    w.btNext->click();
    QCOMPARE(w.pgWiz->currentWidget(), w.tsPJ_Review);
    w.cbPJ_Review->setCurrentIndex(2);
    w.btNext->click();
    QCOMPARE(w.cbPJ_Ability->currentIndex(), ability >= 0 && ability <= 5 ? ability + 1 : 0);
    w.cbPJ_Ability->setCurrentIndex(0); // "( None )" keeps what the level has
    w.btNext->click();

    // A cell still open in its editor at Next is validated like any other entry.
    QTableWidgetItem* cell = w.vlPJ_Skills->item(3, 1);
    w.vlPJ_Skills->editItem(cell);
    auto* editor = w.vlPJ_Skills->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText("200");
    w.btNext->click();
    QCOMPARE(cell->text(), QStringLiteral("127"));
    w.btNext->click();
    QVERIFY(w.mePJ_Summary->toPlainText().startsWith("Modify existing level 3 (Sorcerer)"));
    w.btNext->click();

    QCOMPARE(GetElementInt(d, "LvlStatList:SkillList[2]:Rank[3]"), 127);
    QCOMPARE(GetElementInt(d, "LvlStatList:LvlStatAbility[2]"), ability);
    QCOMPARE(TotalsOf(d), expected);
    QCOMPARE(SavedAndReloaded(c, "journal.bic"), Dump(d));
}

// Covers the upper limit and the ways a number can be missing: 300 comes down to 255, 12a keeps
// its leading digits, and text without digits, or no text, becomes 0.
void TestCLW::hitPointBoxLimitsItsNumber_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("above 255") << "300"
                               << "255";
    QTest::newRow("emptied") << ""
                             << "0";
    QTest::newRow("leading digits") << "12a"
                                    << "12";
    QTest::newRow("no digits") << "x"
                               << "0";
}

void TestCLW::hitPointBoxLimitsItsNumber() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TWizardCharacter c;
    TfmCLW w(c.PC, c.Lists, &c.UI);
    // Puts in a valid number first. The emptied row is then a real change, and a box that merely
    // kept its old value would fail.
    w.edPJ_HP->setText("7");
    w.edPJ_HP->setText(typed);
    QCOMPARE(w.edPJ_HP->text(), shown);
}

void TestCLW::journalText() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Sorcerer);
    TNwnData& d = c.Data();

    if (TBicElement* feats = d.FindElement("LvlStatList:FeatList[4]"); feats->IsValid())
        d.ClearList(feats->Value.List());
    UpdateElementInt(d, "LvlStatList:SkillList[4]:Rank[1]", 2);
    TfmCLW w(c.PC, c.Lists, &c.UI);
    const QStringList lines = w.JournalText(4).split(u'\n');
    QCOMPARE(lines.at(0), QStringLiteral("__Level 5") + QString(21, u'_'));
    QCOMPARE(lines.at(2), QStringLiteral("Class: Sorcerer"));
    QCOMPARE(lines.at(4), QStringLiteral("Hit points: ") +
                              QString::number(GetElementInt(d, "LvlStatList:LvlStatHitDie[4]")));
    QVERIFY(lines.contains("   Concentration: +2"));
    QVERIFY(!lines.contains("Feats:")); // a level without feats has no feat line
    QCOMPARE(w.JournalText(11).split(u'\n').at(0),
             QStringLiteral("__Level 12") + QString(20, u'_'));
    QVERIFY(w.JournalText(15).isEmpty());
}

void TestCLW::failedFinishLeavesTheCharacterAsItWas() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Sorcerer);
    TNwnData& d = c.Data();
    // A damaged level: its FeatList is a number, so no feat can be stored in it.
    QVERIFY(DeleteElementByPath(d, "LvlStatList:FeatList[1]"));
    SetElementInt(d, "LvlStatList:FeatList[1]", 0, false, TypeUINT8);
    TfmCLW w(c.PC, c.Lists, &c.UI);
    QVERIFY(w.FormShow());
    w.btNext->click();
    w.cbPJ_Review->setCurrentIndex(1);
    w.btNext->click();
    w.edPJ_HP->setText("99");
    w.btNext->click();
    w.btNext->click();
    w.clPJ_Feats->item(Item(w, "Alertness"))->setCheckState(Qt::Checked);
    w.btNext->click();
    const std::string before = Dump(d);
    w.btNext->click(); // Finish: the hit die goes in, the feat cannot

    QCOMPARE(Dump(d), before);
    QCOMPARE(c.UI.Asked.back().Text, std::string(FinishFailedMessage));
    QVERIFY(c.PC.Loaded());
    QCOMPARE(w.pgWiz->currentWidget(), w.tsFirstChoice);
    QCOMPARE(w.result(), 0); // still open
}

void TestCLW::nonPlayerClosesAtOnce() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, "rollnw_nw_chicken.utc");
    TfmCLW w(c.PC, c.Lists, &c.UI);
    QVERIFY(!w.FormShow());
    QCOMPARE(c.UI.Asked.at(0).Text, std::string(CLWNotAPCMessage));
    // With no character open the wizard also declines to start, but says nothing; the message is
    // for a character that is not a player.
    TWizardCharacter none;
    TfmCLW empty(none.PC, none.Lists, &none.UI);
    QVERIFY(!empty.FormShow());
    QVERIFY(none.UI.Asked.empty());
}

// Zero and one are the cases with nothing to change to, two is the smallest that can alternate,
// and eight is what the wizard itself has.
void TestCLW::sidePicturesNeverRepeatAndStayWhenAlone_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("eight") << 8;
}

void TestCLW::sidePicturesNeverRepeatAndStayWhenAlone() {
    QFETCH(int, count);
    TPictureOrder order;
    std::vector<int> shown;
    const int first = order.Next(count, true);
    // The first call, marked by true, gives picture 0, or -1 when there are no pictures.
    QCOMPARE(first, count > 0 ? 0 : -1);
    if (first >= 0) shown.push_back(first);
    for (int i = 0; i < 40; ++i) {
        const int next = order.Next(count, false);
        if (count < 2) {
            // With fewer than two pictures, -1 tells the caller to leave the display alone.
            QCOMPARE(next, -1); // the picture stays
            continue;
        }
        QVERIFY(next >= 0 && next < count);
        // The last picture shown is compared as well, so the change from one round to the next
        // cannot repeat it.
        QVERIFY(next != shown.back());
        shown.push_back(next);
    }
    // Every round of Count pictures after the first shows each picture once.
    if (count >= 2)
        for (std::size_t start = 0; start + count <= shown.size(); start += count - 1) {
            // The windows overlap by one picture, since start moves on by count - 1. With eight
            // pictures they cover 0 to 7, then 7 to 14: the last of a round counts as the first of
            // the next. Once sorted, a repeated picture would stand next to itself.
            std::vector<int> round(shown.begin() + start, shown.begin() + start + count);
            std::sort(round.begin(), round.end());
            QVERIFY(std::adjacent_find(round.begin(), round.end()) == round.end());
        }
    // The wizard itself finds its eight pictures.
    if (count == 8) {
        TWizardCharacter c;
        TfmCLW w(c.PC, c.Lists, &c.UI);
        // No character is opened, so the pictures do not depend on one.
        QCOMPARE(w.pnImg->Pictures.size(), 8);
        QCOMPARE(w.pnImg->Pictures.front().size(), QSize(140, 235));
    }
}

void TestCLW::addingALevelAndRemovingItGivesTheFileBack_data() {
    QTest::addColumn<QString>("sample");
    const QStringList files =
        QDir(QStringLiteral(VESK_SAMPLES_DIR))
            .entryList({QStringLiteral("*.bic"), QStringLiteral("*.utc")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) QSKIP("sample characters not available");
    for (const QString& file : files)
        QTest::newRow(qPrintable(file)) << file;
}

void TestCLW::addingALevelAndRemovingItGivesTheFileBack() {
    QFETCH(QString, sample);
    TWizardCharacter c;
    QVERIFY(c.Open(sample.toLatin1().constData()));
    TNwnData& d = c.Data();
    if (sample.endsWith(QStringLiteral(".utc"))) {
        // A blueprint becomes a player through the converter, with its own defaults.
        TfmCCW ccw(c.PC, &c.UI);
        ccw.SetChoice(TfmCCW::ModeNPCToPC);
        ccw.jbtNext->click();
        ccw.jckNP_Copy->setChecked(false);
        ccw.jbtNext->click(); // the default answer declines running again
        QVERIFY(IsPlayerWithLevels(d));
    }
    const std::string original = XmlAfterWrite(d);
    const int levels = LevelCount(d);
    const int classId = GetElementInt(d, At("LvlStatList:LvlStatClass", levels - 1));
    const int die = ClassHitDie(classId);
    QVERIFY(die > 0);
    {
        TfmCLW w(c.PC, c.Lists, &c.UI);
        QVERIFY(w.FormShow());
        if (w.ragChoiceItems[2]->isEnabled()) {
            Start(w, 2);
            Select(w.cbAL_Class, QString::fromStdString(c.Lists.NameOfClass(classId)));
            w.btNext->click(); // the level is added here; its roll starts at the die
            QCOMPARE(w.edPJ_HP->text(), QString::number(die));
            for (int i = 0; i < 4; ++i)
                w.btNext->click();
            QCOMPARE(w.result(), int(QDialog::Accepted));
        } else {
            // 20 levels or more: the wizard offers no new level; the rules its Finish runs.
            QVERIFY(levels >= 20);
            const TLevelHistory before = ReadLevelHistory(d);
            QVERIFY(AddLevel(d, classId, false));
            UpdateElementInt(d, At("LvlStatList:LvlStatHitDie", levels), die);
            RebuildFromLevels(d, before);
        }
    }
    QCOMPARE(LevelCount(d), levels + 1);
    QCOMPARE(GetElementInt(d, At("LvlStatList:LvlStatHitDie", levels)), die);
    QVERIFY(XmlAfterWrite(d) != original);
    {
        TfmCLW w(c.PC, c.Lists, &c.UI);
        QVERIFY(w.FormShow());
        Start(w, 3); // the last level is chosen
        c.UI.Answers = {TModalResult::Yes, TModalResult::No};
        w.btNext->click();
    }
    QCOMPARE(LevelCount(d), levels);
    QCOMPARE(XmlAfterWrite(d), original);
}

void TestCLW::removalQuestionListsWhatGoes() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Sorcerer);
    TNwnData& d = c.Data();
    // Level 3 becomes a fighter level of a second class, with a feat and a rank.
    UpdateElementInt(d, "LvlStatList:LvlStatClass[2]", 4);
    UpdateElementInt(d, "ClassList:ClassLevel[0]", 14);
    SetElementInt(d, "ClassList:Class", 4, true, TypeINT32);
    SetElementInt(d, "ClassList:ClassLevel[_]", 1, true, TypeINT16);
    const std::vector<std::string> lines = DescribeLevels(d, c.Lists, {2});
    QVERIFY(lines.size() > 1); // the level, then its feats or skills
    QVERIFY(QString::fromStdString(lines[0]).startsWith("Level 3 (Fighter), hit points 4"));

    struct TCase {
        int Choice;
        const char* Question;
    };
    for (const TCase& test : {TCase{1, RemoveClassQuestion}, TCase{3, RemoveLevelQuestion}}) {
        TfmCLW w(c.PC, c.Lists, &c.UI);
        QVERIFY(w.FormShow());
        Start(w, test.Choice);
        if (test.Choice == 1)
            w.cbRC_Class->setCurrentIndex(1);
        else
            w.cbRL_Level->setCurrentIndex(2);
        c.UI.Asked.clear();
        c.UI.Answers = {TModalResult::No, TModalResult::No}; // declined: nothing goes
        w.btNext->click();
        const std::string asked = c.UI.Asked.at(0).Text;
        QVERIFY(asked.starts_with(test.Question));
        std::string listed = "\r\rThese go, with what they brought to the totals:";
        for (const std::string& line : lines)
            listed += "\r" + line;
        QVERIFY2(asked.ends_with(listed), asked.c_str());
        QCOMPARE(LevelCount(d), 15);
    }
    // The sorcerer's fourteen levels: the first ten by name, the rest counted.
    TfmCLW w(c.PC, c.Lists, &c.UI);
    QVERIFY(w.FormShow());
    Start(w, 1);
    w.cbRC_Class->setCurrentIndex(0);
    c.UI.Asked.clear();
    c.UI.Answers = {TModalResult::No, TModalResult::No};
    w.btNext->click();
    const std::string asked = c.UI.Asked.at(0).Text;
    QVERIFY(asked.find("\rLevel 11 (Sorcerer)") != std::string::npos); // level 3 is the fighter's
    QVERIFY(asked.find("\rLevel 12 (Sorcerer)") == std::string::npos);
    QVERIFY(asked.ends_with("\rand 4 more levels of this class"));
}

void TestCLW::editPagesFollowTheLevelsClass() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Daeris); // one fighter level
    TNwnData& d = c.Data();
    TfmCLW w(c.PC, c.Lists, &c.UI);
    QVERIFY(w.FormShow());
    Start(w, 2);
    w.btNext->click();
    // A new fighter level: its roll starts at the d10 and stays within 1..10.
    QCOMPARE(w.edPJ_HP->text(), QStringLiteral("10"));
    QVERIFY(w.lbPJ_HP->text().contains("(1 - 10)"));
    const std::pair<const char*, const char*> typed[] = {{"300", "10"}, {"0", "1"}, {"", "1"}};
    for (auto [in, shown] : typed) {
        w.edPJ_HP->setText(QString::fromLatin1(in));
        QCOMPARE(w.edPJ_HP->text(), QString::fromLatin1(shown));
    }
    w.edPJ_HP->setText("7");
    w.btNext->click();
    // The skills step: the fighter's base of 2 + the Intelligence modifier, then what is left.
    const int points = std::max(1, 2 + AbilityModifier(d, GetElementInt(d, "Int")));
    QCOMPARE(w.lbPJ_SkillPoints->text(),
             QStringLiteral("Points to spend: %1   Left: %1").arg(points));
    w.vlPJ_Skills->item(0, 1)->setText("1");
    QCOMPARE(w.lbPJ_SkillPoints->text(),
             QStringLiteral("Points to spend: %1   Left: %2").arg(points).arg(points - 1));
    w.btNext->click();
    w.btNext->click();
    w.btNext->click(); // Finish
    QCOMPARE(GetElementInt(d, "LvlStatList:LvlStatHitDie[1]"), 7);

    // The level pickers name each level's class; the first level had four times the points.
    TfmCLW again(c.PC, c.Lists, &c.UI);
    QVERIFY(again.FormShow());
    Start(again, 3);
    QCOMPARE(again.cbRL_Level->itemText(0), QStringLiteral("Level 1 (Fighter)"));
    QCOMPARE(again.cbRL_Level->itemText(1), QStringLiteral("Level 2 (Fighter)"));
    again.btBack->click();
    Start(again, 4);
    QCOMPARE(again.cbPJ_Review->itemText(0), QStringLiteral("Level 1 (Fighter)"));
    again.btNext->click();
    // A stored roll is shown as it is; the first level's box also takes up to the die.
    QCOMPARE(again.edPJ_HP->text(),
             QString::number(GetElementInt(d, "LvlStatList:LvlStatHitDie[0]")));
    again.btNext->click();
    QVERIFY(again.lbPJ_SkillPoints->text().startsWith(
        QStringLiteral("Points to spend: %1 ").arg(4 * points)));
}

void TestCLW::domainBoxesOnlyForAClassWithDomains() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Daeris);
    TfmCLW w(c.PC, c.Lists, &c.UI);
    QVERIFY(w.FormShow());
    w.show();
    Start(w, 0);
    const std::pair<const char*, bool> classes[] = {
        {"Cleric", true}, {"Rogue", false}, {"Wizard", false}};
    for (auto [name, domains] : classes) {
        Select(w.cbAC_Class, QString::fromLatin1(name));
        QCOMPARE(w.cbAC_Domain1->isVisible(), domains);
        QCOMPARE(w.cbAC_Domain2->isVisible(), domains);
        QCOMPARE(w.lbAC_Domains->isVisible(), domains);
    }
    // A domain chosen for a cleric is dropped when the class changes to one without.
    Select(w.cbAC_Class, "Cleric");
    Select(w.cbAC_Domain1, "Air");
    Select(w.cbAC_Class, "Rogue");
    w.btNext->click();
    QVERIFY(!ElementExists(c.Data(), "ClassList:Domain1[1]"));
    QCOMPARE(GetElementInt(c.Data(), "ClassList:Class[1]"), 8);
}

// Makes a main with a QApplication, which the widgets need, and the include after it brings in the
// generated code for the Q_OBJECT class of this source file.
QTEST_MAIN(TestCLW)
#include "test_clw.moc"
