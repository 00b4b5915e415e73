// The Classes and Levels Wizard and the spell book: a level added or a level's journal edited
// keeps the per-level known lists the history holds, and the spells learned outside the
// wizard (in the class's totals only) survive its rebuild of the totals.
#include "WizardFixtures.h"
#include "character/Class_Spells.h"
#include "ui/wizards/Form_CLW.h"

#include <QtTest>

using namespace vesk;
using namespace vesk::test;

namespace {

const char* const Sorcerer = "rollnw_testsorcpc1.bic";

// (level, list, spell) of every spell of the history's known and removed lists.
std::vector<std::string> HistorySpells(TNwnData& d) {
    std::vector<std::string> out;
    const int levels = GetListCount(d, "LvlStatList");
    for (int n = 0; n < levels; ++n)
        for (const char* list : {"KnownList", "KnownRemoveList"})
            for (int l = 0; l < SpellLevelCount; ++l) {
                const std::string path =
                    At("LvlStatList:" + std::string(list) + std::to_string(l), n);
                for (int spell : Column(d, path, "Spell"))
                    out.push_back(std::to_string(n) + list + std::to_string(l) + ":" +
                                  std::to_string(spell));
            }
    return out;
}

// The class's book: list, level and spell of each stored spell.
std::vector<std::string> Book(TNwnData& d) {
    std::vector<std::string> out;
    for (const TStoredSpell& s : StoredSpells(d, 0))
        out.push_back(std::to_string(int(s.List)) + ":" + std::to_string(s.Level) + ":" +
                      std::to_string(s.Spell));
    return out;
}

} // namespace

class TestCLWSpells : public QObject {
    Q_OBJECT
private slots:
    void aRebuildKeepsTheSpellBook_data();
    void aRebuildKeepsTheSpellBook();
};

void TestCLWSpells::aRebuildKeepsTheSpellBook_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("levels"); // after the Finish
    QTest::newRow("add a level") << 2 << 16;
    QTest::newRow("edit the journal") << 4 << 15;
}

void TestCLWSpells::aRebuildKeepsTheSpellBook() {
    QFETCH(int, choice);
    QFETCH(int, levels);
    TWizardCharacter c;
    if (!c.Open(Sorcerer)) QSKIP("sample character not available");
    TNwnData& d = c.Data();
    // Learned on the Abilities page: in the totals only.
    QVERIFY(AddKnownSpell(d, 0, 119, 4));
    const std::vector<std::string> book = Book(d), history = HistorySpells(d);
    QVERIFY(!history.empty());

    TfmCLW w(c.PC, c.Lists, &c.UI);
    QVERIFY(w.FormShow());
    w.SetChoice(choice);
    w.show();
    // Every page as it comes, up to Finish.
    for (int i = 0; i < 10 && w.isVisible(); ++i)
        w.btNext->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(c.PC.LevelCount(), levels);

    QCOMPARE(Book(d), book);
    const std::vector<std::string> after = HistorySpells(d);
    QVERIFY(after.size() >= history.size());
    QCOMPARE(std::vector<std::string>(after.begin(), after.begin() + long(history.size())),
             history);
    QCOMPARE(SavedAndReloaded(c, "spells.bic"), Dump(d));
}

QTEST_MAIN(TestCLWSpells)
#include "test_clw_spells.moc"
