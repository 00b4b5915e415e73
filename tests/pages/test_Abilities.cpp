// The Abilities page on the sample sorcerer, wizard and chicken: it shows exactly the stored
// spells; learning, memorising and removing a spell, marking one ready and changing its
// metamagic, adding and removing a special ability, each saved and compared field by field;
// and a hak's own spell and the numbers allowed on a fixture install.
#include "../resources/ResourceBuilders.h"
#include "PagesFixture.h"
#include "ResultPrinter.h"
#include "platform/Header_CodePage.h"
#include "resources/Class_GameInstall.h"
#include "ui/pages/Frame_Abilities.h"

#include <QTemporaryDir>

using namespace vesk;
using namespace vesk::test;

namespace {

// The three samples keep their spells in different places: the sorcerer in KnownList0 and up, the
// wizard in MemorizedList0 and up, and the chicken among its special abilities.
const char* const Sorcerer = "rollnw_testsorcpc1.bic";
const char* const Wizard = "rollnw_wizard_pm.utc";
const char* const Chicken = "rollnw_nw_chicken.utc";
constexpr int AbilitiesPage = 7;

// Copies the rows in order, so one comparison checks the number, the names and the sequence of the
// items.
QStringList Texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The shipped list's name of a spell, looked up on its own.
QString ListName(TSheet& sheet, int spell) {
    // The lookup takes the wanted column first and the key column last. In this list "spell" holds
    // the number and "value" the name, so this goes from number to name; the tests below swap the
    // two columns to go from name to number.
    return ToQt(sheet.Lists().LookupText("Spells", "value", spell, "spell"));
}

// The numbers of a class's list of one level, read by path.
std::vector<int> Stored(TSheet& sheet, const std::string& list, int classIndex) {
    // For "KnownList4" and class 0 the path is "ClassList:KnownList4[0]", and its third spell is
    // read at "ClassList:KnownList4[0]:Spell[2]". The level is part of the list's name, while the
    // first index picks the class.
    std::vector<int> out;
    const std::string path = "ClassList:" + list + "[" + std::to_string(classIndex) + "]";
    for (int n = 0; n < GetListCount(sheet.Data(), path); ++n)
        out.push_back(sheet.Int(path + ":Spell[" + std::to_string(n) + "]"));
    return out;
}

// The dump's changed lines, without their indentation.
std::vector<std::string> Trimmed(std::vector<std::string> lines) {
    // Each line must start with the two-character mark that DumpDifference adds. In "+
    // \t\t</entry>" the first non-tab is at 4, so two characters are erased from position 2,
    // leaving "+ </entry>". If nothing but tabs follows the mark, the search gives npos and erase
    // stops at the end of the line.
    for (std::string& l : lines)
        l.erase(2, l.find_first_not_of('\t', 2) - 2);
    return lines;
}

// Saves the sheet's character and answers what changed against Before.
std::vector<std::string> SavedChanges(TSheet& sheet, const std::vector<std::string>& before,
                                      const QTemporaryDir& dir, const char* name) {
    // A failure is returned as a one-line difference, since QVERIFY cannot be used in a function
    // that returns a value. That line matches no expected result, so the caller's comparison fails
    // and prints it.
    const std::string file = dir.filePath(QLatin1String(name)).toStdString();
    if (!sheet.Form->PC->SaveCharacter(file)) return {"save failed"};
    // The file is read back into a fresh structure, so the comparison covers what was really
    // written and not what the sheet holds in memory.
    std::unique_ptr<TNwnData> again = LoadFile(file);
    if (!again) return {"reload failed"};
    // Before comes first, so "- " marks what the file lost and "+ " what it gained. DumpLines has
    // already dropped object numbers and offsets, so an added spell does not show up as changes in
    // the elements after it.
    return Trimmed(DumpDifference(before, DumpLines(*again)));
}

// Finds the first row whose text matches in full, for lists where a filter may leave more than one
// spell. Without a match it gives -1, which setCurrentRow takes as no current row.
int Row(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) return i;
    return -1;
}

} // namespace

// Most tests follow one pattern: dump the opened character, edit it through the page's own
// controls, save, and compare the saved file with that first dump. Undoing an edit must bring the
// difference back to empty, which also shows that nothing was left behind.
class TestAbilities : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Set before the first sheet starts, so that the home folder and these variables of the
        // machine running the tests do not influence the results.
        qputenv("HOME", QByteArray("/nonexistent"));
        qunsetenv("NWN_ROOT");
        qunsetenv("NWN_HOME");
    }
    void init() {
        // Skipping in init() skips the test about to run. HaveSamples looks for the sorcerer's
        // file alone; if another sample is missing, the test that opens it fails.
        if (!HaveSamples()) QSKIP("no sample characters beside the project");
    }
    // The current install is shared by the whole process and outlives a sheet. It is cleared after
    // each test, even a failed one, so the fixture game of the last test cannot supply names or
    // limits to another.
    void cleanup() { SetCurrentInstall(nullptr); }
    void PageShowsExactlyTheStoredSpells_data();
    void PageShowsExactlyTheStoredSpells();
    void LearningAndRemovingAKnownSpellIsSaved();
    void ReadyMetamagicAndMemorizingAreSaved();
    void SpecialAbilitiesOfABlueprint();
    void ACharacterWithoutABookHasNothingToDo();
    void AHaksSpellAndTheNumbersAllowedOnAnInstall();
};

// The list column is a prefix: the test appends the spell level to it, giving "KnownList0",
// "KnownList1" and so on.
void TestAbilities::PageShowsExactlyTheStoredSpells_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("classText");
    QTest::newRow("sorcerer") << Sorcerer << "KnownList"
                              << "Sorcerer 15";
    QTest::newRow("wizard") << Wizard << "MemorizedList"
                            << "Wizard 15";
}

// Walks through all spell levels and compares the page with the numbers read straight from the
// data. Both classes take their spells from the wiz_sorc column, so one check of the offered
// spells serves both rows.
void TestAbilities::PageShowsExactlyTheStoredSpells() {
    QFETCH(QString, file);
    QFETCH(QString, list);
    QFETCH(QString, classText);
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(file.toLatin1().constData())));
    // Taken before the page is first shown, so that anything the page writes merely by being
    // displayed counts as a change.
    const std::vector<std::string> before = DumpLines(sheet.Data());
    sheet.Show(AbilitiesPage);
    TFrameAbilities* page = sheet.Form->FrameAbilities;
    QCOMPARE(page->cbClass->itemText(0), classText);
    const bool known = list == QLatin1String("KnownList");
    QListWidget* shown = known ? page->lvKnown : page->lvMemorized;
    // A sorcerer memorises nothing and a wizard has no known list here, so the list that is not in
    // use must stay empty at each level.
    QListWidget* other = known ? page->lvMemorized : page->lvKnown;
    int total = 0;
    for (int level = 0; level < SpellLevelCount; ++level) {
        Choose(page->cbLevel, level);
        QStringList names;
        for (int spell : Stored(sheet, list.toStdString() + std::to_string(level), 0))
            names << ListName(sheet, spell);
        total += static_cast<int>(names.size());
        QCOMPARE(Texts(shown), names);
        QCOMPARE(other->count(), 0);
        QCOMPARE((known ? page->edKnownCount : page->edMemorizedCount)->text(),
                 QStringLiteral("%1: %2")
                     .arg(known ? QStringLiteral("Known") : QStringLiteral("Memorized"))
                     .arg(names.size()));
        // The condition on known keeps the loop from running for the sorcerer: only memorised
        // spells are checked for a ready mark.
        for (int i = 0; !known && i < shown->count(); ++i)
            QCOMPARE(shown->item(i)->checkState(), Qt::Checked); // all ready in the file
        // The spells offered are the class's of that level.
        for (int i = 0; i < page->lvSpells->count(); ++i)
            QCOMPARE(sheet.Lists().LookupInt("Spells", "wiz_sorc",
                                             page->lvSpells->item(i)->data(Qt::UserRole).toInt(),
                                             "spell"),
                     level);
    }
    // Guards against an empty success: if both the page and the paths gave nothing, the
    // comparisons above would still agree.
    QCOMPARE(total, known ? 31 : 34);
    SaveShot(sheet.Form.get(), known ? "abilities_sorcerer.png" : "abilities_wizard.png");
    // Switching away comes before the last comparison, so that anything written on leaving the
    // page would be caught as well.
    sheet.Show(1);
    QCOMPARE(DumpDifference(before, DumpLines(sheet.Data())), std::vector<std::string>{});
}

void TestAbilities::LearningAndRemovingAKnownSpellIsSaved() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    const std::vector<std::string> before = DumpLines(sheet.Data());
    sheet.Show(AbilitiesPage);
    TFrameAbilities* page = sheet.Form->FrameAbilities;
    Choose(page->cbLevel, 4);
    Type(page->edFilter, QStringLiteral("minor globe"));
    // The filter ignores case, and the match on the whole list proves that row 0 is the wanted
    // spell before it is selected.
    QCOMPARE(Texts(page->lvSpells), QStringList{QStringLiteral("Minor Globe of Invulnerability")});
    page->lvSpells->setCurrentRow(0);
    QTest::mouseClick(page->btLearn, Qt::LeftButton);
    QCOMPARE(Texts(page->lvKnown).last(), QStringLiteral("Minor Globe of Invulnerability"));
    QCOMPARE(page->edKnownCount->text(), QStringLiteral("Known: 5"));
    QTemporaryDir dir;
    const int globe =
        sheet.Lists().LookupInt("Spells", "spell", "Minor Globe of Invulnerability", "value");
    // A known spell is stored as an entry with a single field, the spell's number. The memorised
    // spell in the wizard's test has three.
    QCOMPARE(SavedChanges(sheet, before, dir, "learned.bic"),
             (std::vector<std::string>{"+ <entry code=\"3\" count=\"1\" >",
                                       "+ <element name=\"Spell\" type=\"UINT16\" value=\"" +
                                           std::to_string(globe) + "\"/>",
                                       "+ </entry>"}));
    // Appended to the level 4 list the file has.
    QCOMPARE(Stored(sheet, "KnownList4", 0).back(), globe);

    // Learning appends, so the last row is the spell just added.
    page->lvKnown->setCurrentRow(page->lvKnown->count() - 1);
    QTest::mouseClick(page->btRemove, Qt::LeftButton);
    QCOMPARE(page->lvKnown->count(), 4);
    // Still compared with the dump from before the learning, so an empty difference means the
    // removal restored the file's content completely.
    QCOMPARE(SavedChanges(sheet, before, dir, "removed.bic"), std::vector<std::string>{});
    SaveShot(sheet.Form.get(), "abilities_filter.png");

    // Learned again and undone from the Edit menu: the page shows the book as it was.
    page->lvSpells->setCurrentRow(0);
    QTest::mouseClick(page->btLearn, Qt::LeftButton);
    QVERIFY(sheet.Form->PC->Document.Modified());
    // The Edit menu acts on the focused field. The filter box was typed into earlier, so the focus
    // is moved to the list to make Undo apply to the book and not to that text.
    sheet.Focus(page->lvKnown);
    sheet.Form->ExecuteUndo(false);
    QCOMPARE(page->lvKnown->count(), 4);
    QCOMPARE(Stored(sheet, "KnownList4", 0).size(), std::size_t(4));
    // The undo returns to the state last saved as removed.bic, so the document must count as
    // unmodified again and not merely hold the right spells.
    QVERIFY(!sheet.Form->PC->Document.Modified());
}

// Makes three edits in turn and reverts each before the next. All are compared with the same first
// dump, so a change left over from one step would appear in the differences of the following ones.
void TestAbilities::ReadyMetamagicAndMemorizingAreSaved() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Wizard)));
    const std::vector<std::string> before = DumpLines(sheet.Data());
    sheet.Show(AbilitiesPage);
    TFrameAbilities* page = sheet.Form->FrameAbilities;
    Choose(page->cbLevel, 1);
    QTemporaryDir dir;

    // Not ready: the blueprint's flags lose their 1 bit; ready again: as it was.
    page->lvMemorized->item(0)->setCheckState(Qt::Unchecked);
    QCOMPARE(sheet.Int("ClassList:MemorizedList1[0]:SpellFlags[0]"), 0);
    QCOMPARE(
        SavedChanges(sheet, before, dir, "unready.utc"),
        (std::vector<std::string>{"- <element name=\"SpellFlags\" type=\"UINT8\" value=\"1\"/>",
                                  "+ <element name=\"SpellFlags\" type=\"UINT8\" value=\"0\"/>"}));
    page->lvMemorized->item(0)->setCheckState(Qt::Checked);

    // Metamagic of the selected spell, shown by name.
    page->lvMemorized->setCurrentRow(1);
    const QString name = page->lvMemorized->item(1)->text();
    // With a row selected, choosing a metamagic changes that spell at once. Extend is stored as 2,
    // and the row's text gains the name in brackets.
    Choose(page->cbMetaMagic, page->cbMetaMagic->findText(QStringLiteral("Extend")));
    QCOMPARE(page->lvMemorized->item(1)->text(), name + QStringLiteral(" [Extend]"));
    QCOMPARE(SavedChanges(sheet, before, dir, "extended.utc"),
             (std::vector<std::string>{
                 "- <element name=\"SpellMetaMagic\" type=\"UINT8\" value=\"0\"/>",
                 "+ <element name=\"SpellMetaMagic\" type=\"UINT8\" value=\"2\"/>"}));
    Choose(page->cbMetaMagic, 0);
    QCOMPARE(SavedChanges(sheet, before, dir, "plain.utc"), std::vector<std::string>{});

    // Memorised anew with the metamagic chosen while nothing is selected; removed again.
    Choose(page->cbLevel, 2);
    // The selection has to go first; otherwise the next choice would alter the selected spell, as
    // it did above, instead of setting the metamagic for the spell about to be memorised.
    page->lvMemorized->clearSelection();
    Choose(page->cbMetaMagic, page->cbMetaMagic->findText(QStringLiteral("Empower")));
    Type(page->edFilter, QStringLiteral("web"));
    QCOMPARE(Texts(page->lvSpells), QStringList{QStringLiteral("Web")});
    page->lvSpells->setCurrentRow(0);
    QTest::mouseClick(page->btMemorize, Qt::LeftButton);
    QCOMPARE(Texts(page->lvMemorized).last(), QStringLiteral("Web [Empower]"));
    QCOMPARE(page->edMemorizedCount->text(), QStringLiteral("Memorized: 6"));
    const int web = sheet.Lists().LookupInt("Spells", "spell", "Web", "value");
    // The new entry carries the metamagic chosen beforehand (Empower is stored as 1) and starts
    // out ready, with SpellFlags 1.
    QCOMPARE(
        SavedChanges(sheet, before, dir, "web.utc"),
        (std::vector<std::string>{
            "+ <entry code=\"3\" count=\"3\" >",
            "+ <element name=\"Spell\" type=\"UINT16\" value=\"" + std::to_string(web) + "\"/>",
            "+ <element name=\"SpellMetaMagic\" type=\"UINT8\" value=\"1\"/>",
            "+ <element name=\"SpellFlags\" type=\"UINT8\" value=\"1\"/>", "+ </entry>"}));
    SaveShot(sheet.Form.get(), "abilities_memorized.png");
    page->lvMemorized->setCurrentRow(page->lvMemorized->count() - 1);
    QTest::mouseClick(page->btRemove, Qt::LeftButton);
    QCOMPARE(SavedChanges(sheet, before, dir, "back.utc"), std::vector<std::string>{});
}

// Special abilities use the controls of the known spells: btLearn adds one, lvKnown shows it and
// btRemove takes it away, while memorising stays disabled.
void TestAbilities::SpecialAbilitiesOfABlueprint() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Chicken)));
    const std::vector<std::string> before = DumpLines(sheet.Data());
    sheet.Show(AbilitiesPage);
    TFrameAbilities* page = sheet.Form->FrameAbilities;
    // The commoner casts nothing: the special abilities are the only book.
    QCOMPARE(page->cbClass->count(), 1);
    QCOMPARE(page->cbClass->currentText(), QStringLiteral("Special Abilities"));
    QCOMPARE(page->lvKnown->count(), 0);
    QVERIFY(!page->btMemorize->isEnabled());
    // Here the level box sets the caster level, which is stored with the ability. It is chosen by
    // its text, so the test does not depend on which index holds 5.
    Choose(page->cbLevel, page->cbLevel->findText(QStringLiteral("5")));
    Type(page->edFilter, QStringLiteral("daze"));
    // Picked by its full name, because the filter matches parts of names and may offer other
    // spells too.
    page->lvSpells->setCurrentRow(Row(page->lvSpells, QStringLiteral("Daze")));
    QTest::mouseClick(page->btLearn, Qt::LeftButton);
    QCOMPARE(Texts(page->lvKnown), QStringList{QStringLiteral("Daze (level 5)")});
    QTemporaryDir dir;
    // The level picked above arrives as SpellCasterLevel 5, and the ability is ready from the
    // start. Its entry has code 4, where the class spells had 3.
    QCOMPARE(SavedChanges(sheet, before, dir, "daze.utc"),
             (std::vector<std::string>{
                 "+ <entry code=\"4\" count=\"3\" >",
                 "+ <element name=\"Spell\" type=\"UINT16\" value=\"37\"/>",
                 "+ <element name=\"SpellCasterLevel\" type=\"UINT8\" "
                 "value=\"5\"/>",
                 "+ <element name=\"SpellFlags\" type=\"UINT8\" value=\"1\"/>", "+ </entry>"}));
    SaveShot(sheet.Form.get(), "abilities_special.png");
    page->lvKnown->setCurrentRow(0);
    QTest::mouseClick(page->btRemove, Qt::LeftButton);
    QCOMPARE(page->lvKnown->count(), 0);
    QCOMPARE(SavedChanges(sheet, before, dir, "none.utc"), std::vector<std::string>{});
}

void TestAbilities::ACharacterWithoutABookHasNothingToDo() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample("rollnw_daeris1.bic"))); // a fighter
    sheet.Show(AbilitiesPage);
    TFrameAbilities* page = sheet.Form->FrameAbilities;
    // Unlike the chicken, this character is not even offered the special abilities, so there is no
    // book to choose.
    QCOMPARE(page->cbClass->count(), 0);
    QCOMPARE(page->lvSpells->count(), 0);
    // The list's type is spelled out because buttons and a text box have different pointer types,
    // from which the loop could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{page->btLearn, page->btMemorize,
                                                      page->btRemove, page->edFilter})
        QVERIFY(!w->isEnabled());
    // The sorcerer opened next shows its own book.
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    // The same window and page are used again, so this shows that the disabled controls and empty
    // lists of the previous character do not linger.
    sheet.Show(AbilitiesPage);
    QCOMPARE(page->cbClass->currentText(), QStringLiteral("Sorcerer 15"));
    QVERIFY(page->btLearn->isEnabled());
    QCOMPARE(page->lvKnown->count(), 4);
}

// Builds a small game folder and user folder on disk, starts a sheet that reads them through
// Vesk.ini, and checks where each spell name comes from and how the count is judged against the
// table's limit.
void TestAbilities::AHaksSpellAndTheNumbersAllowedOnAnInstall() {
    // A game whose talk table names Daze its own way; a hak with a spell of its own (row 900,
    // named by the talk table), rows named by the shipped list (their labels are the base
    // game's) and the sorcerer's table of spells known.
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("game")),
                  user = dir.filePath(QStringLiteral("user"));
    std::string spells = "2DA V2.0\n\nLabel Name Wiz_Sorc\n";
    // A row is found by its position, so reaching 900 takes all 901 rows, the unused ones filled
    // with ****. The Name column points into the talk table: row 37 has 1, "Dazed", and row 900
    // has 2, "Witch's Hex". Rows 100, 144 and 151 have no such number and fall back to the shipped
    // names.
    for (int r = 0; r <= 900; ++r)
        spells += std::to_string(r) + (r == 37    ? " Daze 1 0\n"
                                       : r == 100 ? " Light **** 0\n"
                                       : r == 144 ? " Ray_of_Frost **** 0\n"
                                       : r == 151 ? " Resistance **** 0\n"
                                       : r == 900 ? " Witch_Hex 2 0\n"
                                                  : " **** **** ****\n");
    // The position of a row is the class number, so eight other classes and the barbarian at 0
    // must precede the sorcerer at 9, the one class given table names.
    const std::string classes =
        "2DA V2.0\n\nLabel Name SpellGainTable SpellKnownTable\n"
        "0 Barbarian **** **** ****\n1 Bard **** **** ****\n2 Cleric **** **** ****\n"
        "3 Druid **** **** ****\n4 Fighter **** **** ****\n5 Monk **** **** ****\n"
        "6 Paladin **** **** ****\n7 Ranger **** **** ****\n8 Rogue **** **** ****\n"
        "9 Sorcerer **** CLS_SPGN_SORC CLS_SPKN_SORC\n";
    std::string known = "2DA V2.0\n\nLevel SpellLevel0\n";
    // Row r stands for class level r + 1 and allows the same number of level 0 spells. Row 14
    // reads "14 15 15", so a sorcerer of level 15 may know 15.
    for (int r = 0; r < 20; ++r)
        known +=
            std::to_string(r) + " " + std::to_string(r + 1) + " " + std::to_string(r + 1) + "\n";
    TKey key;
    key.Bifs.push_back({"data\\base.bif", {{"classes", 2017, classes}}});
    // Creates the folders on the way to the file, since QFile does not. A failed QVERIFY leaves
    // just this lambda: the test is marked as failed but goes on.
    auto put = [](const QString& file, const TBytes& bytes) {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    };
    // The key and the bif are built from the same resource list, so what the key announces is what
    // the bif holds.
    put(root + QStringLiteral("/data/nwn_base.key"), key.Bytes());
    put(root + QStringLiteral("/data/base.bif"), BifBytes(key.Bifs[0].Resources));
    TTlk tlk;
    // Strings are numbered from 0; the first one fills that place so that 1 and 2 match the
    // numbers in the spells table.
    tlk.Strings = {{"Bad Strref"}, {"Dazed"}, {"Witch's Hex"}};
    put(root + QStringLiteral("/lang/en/data/dialog.tlk"), tlk.Bytes());
    put(user + QStringLiteral("/hak/witch.hak"),
        HakBytes({{"spells", 2017, spells}, {"cls_spkn_sorc", 2017, known}}));

    // The sorcerer with the hak's spell learned at level 0.
    std::unique_ptr<TNwnData> pc = LoadFile(Sample(Sorcerer));
    QVERIFY(pc);
    // Spell is given without an index, so a new entry is added to the list instead of an existing
    // one being changed. The loop near the end relies on the same behaviour.
    SetElementInt(*pc, "ClassList:KnownList0[0]:Spell", 900, true, TypeUINT16);
    const std::string file = dir.filePath(QStringLiteral("witch.bic")).toStdString();
    TMemoryStream stream;
    MustSucceed(pc->WriteStructure(&stream), "writing the structure");
    stream.SaveToFile(file);

    // Runs before the window starts, so the settings are there when it reads them. The name is
    // joined without a separator, so the folder's path must end in one. ExtraHaks gives the hak's
    // name without folder or extension.
    TSheet sheet([&](const QString& folder) {
        QFile ini(folder + QStringLiteral("Vesk.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write((QStringLiteral("GameFolder=") + root + QStringLiteral("\nUserFolder=") + user +
                   QStringLiteral("\nExtraHaks=witch\n"))
                      .toUtf8());
    });
    QVERIFY(sheet.Open(file));
    sheet.Show(AbilitiesPage);
    TFrameAbilities* page = sheet.Form->FrameAbilities;
    Choose(page->cbLevel, 0);
    QCOMPARE(Texts(page->lvKnown),
             (QStringList{QStringLiteral("Dazed"), QStringLiteral("Light"),
                          QStringLiteral("Ray of Frost"), QStringLiteral("Resistance"),
                          QStringLiteral("Witch's Hex")}));
    // Level 15 of the table allows 15; one more than that is shown, not refused.
    QCOMPARE(page->edKnownCount->text(), QStringLiteral("Known: 5 of 15"));
    // Written straight into the data, since the page is not being tested for adding here. Eleven
    // more copies of spell 37 make 5 + 11 = 16, one above the limit; duplicates count like other
    // spells.
    for (int n = 0; n < 11; ++n)
        SetElementInt(sheet.Data(), "ClassList:KnownList0[0]:Spell", 37, true, TypeUINT16);
    // The page does not see edits made behind its back, so it is left and shown again to make it
    // read the list anew.
    sheet.Show(1);
    sheet.Show(AbilitiesPage);
    QCOMPARE(page->edKnownCount->text(), QStringLiteral("Known: 16 of 15, over"));
    // Being over the limit also turns the count's text dark red.
    QCOMPARE(page->edKnownCount->palette().color(QPalette::Text), QColor(0xb0, 0, 0));
    SaveShot(sheet.Form.get(), "abilities_install.png");
}

QTEST_MAIN(TestAbilities)
#include "test_Abilities.moc"
