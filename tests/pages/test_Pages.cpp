// The seven pages on real characters: what each page shows, what each kind of box writes (and
// refuses), the Max HP dialog, the Edit menu's Find and Replace, and the whole round of showing,
// changing and saving a character.
#include "PagesFixture.h"
#include "character/Header_NwnDataHL_Rules.h"
#include "platform/Header_CodePage.h"
#include "structures/Header_NwnData.h"
#include "ui/pages/Form_MinMax.h"
#include "ui/pages/Form_PickPortrait.h"

#include <QTemporaryDir>

using namespace vesk;
using namespace vesk::test;

namespace {

// The data tables and checks below hold literal values taken from these two samples, such as age
// 120, Charisma 19, experience 105000 and sound set 216 for the sorcerer. Swapping in another
// sample file means updating those numbers.
const char* const Sorcerer = "rollnw_testsorcpc1.bic";
const char* const Fighter = "rollnw_daeris1.bic";

/// The feat numbers of "FeatList" in order.
std::vector<int> FeatList(TSheet& sheet) {
    // Keeps the list's own order and any duplicates. The feat tests depend on this: they compare
    // whole vectors to prove that an Entry was added at the end, and they count how often one feat
    // number occurs.
    std::vector<int> out;
    const int count = GetListCount(sheet.Data(), "FeatList");
    for (int n = 0; n < count; ++n)
        out.push_back(sheet.Int("FeatList:Feat[" + std::to_string(n) + "]"));
    return out;
}

/// The Feats item of a feat number.
int FeatItem(TSheet& sheet, int feat) {
    // A negative answer means the Feats list has no row for this number. Callers that walk all
    // held feats skip such numbers before using the answer as a row.
    return sheet.Position("Feats", "feat", feat);
}

} // namespace

// Qt Test runs each private slot as a test and, where a slot with the suffix _data exists, once
// per row of its table. Tests that need a character open their own TSheet, so edits in one test
// never reach another and the order of the tests does not matter. The usual course is to open a
// sample, show a page, act on its boxes and then compare both the box and the field in the data.
class TestPages : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and before each data row, and a skip here keeps the test
    // body from running. Without the samples even the checks of plain functions, such as
    // NumberChecks and LimitTexts, are therefore skipped.
    void init() {
        if (!HaveSamples()) QSKIP("no sample characters beside the project");
    }
    void PagesShowTheCharacter_data();
    void PagesShowTheCharacter();
    void ShowingEveryPageChangesNothing();
    void BoxesWriteTheirFieldWithItsType_data();
    void BoxesWriteTheirFieldWithItsType();
    void NumberBoxesWriteOnlyAWholeNumberTheFieldHolds_data();
    void NumberBoxesWriteOnlyAWholeNumberTheFieldHolds();
    void NumberBoxesFollowTheStoredFieldsType();
    void NumberChecks_data();
    void NumberChecks();
    void NameIntoBlueprintWithoutStringsIsKept();
    void StoredNumberMissingFromTheListIsKept();
    void PortraitNumberAndName();
    void BrowseChoosesThePortraitName();
    void AlignmentPictures_data();
    void AlignmentPictures();
    void AlignmentFollowsTheOtherAxisAndRefusesOutOfRange();
    void DomainsGoIntoClassesThatHaveThem();
    void SkillRanksOutOfRangeAreRefused();
    void FeatMarksShowWhatTheListHolds();
    void SearchingTheFeatsNeverEditsThem();
    void FeatRowsShownByFilter_data();
    void FeatRowsShownByFilter();
    void AbilityModifierMessage_data();
    void AbilityModifierMessage();
    void CurrentHitPointsNeverBecomeTheBaseMaximum();
    void StatsOfABlueprintShowAndEditWhatItHolds();
    void MaxHitPointsDialog();
    void LimitTexts_data();
    void LimitTexts();
    void FindAndReplaceInTheFocusedField();
    void EditMenuActsOnTheFocusedBox();
    void FailedOpenShowsNoPage();
    void ChangedOnEveryPageSavesExactlyThoseChanges();
    void UndoAndRedoAcrossThePages();
};

// ---- filling ---------------------------------------------------------------------------------

void TestPages::PagesShowTheCharacter_data() {
    // The three list columns are read by position in PagesShowTheCharacter, so the order of the
    // strings in a row matters. The last text of vitals is only the start of the description; the
    // rest is compared with the stored field.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("vitals");  // first, last, gender, race, age, description start
    QTest::addColumn<QStringList>("stats");   // six abilities, three saves, gold, current hp
    QTest::addColumn<QStringList>("classes"); // class 1, level 1, class 2, experience, lc, ge
    QTest::newRow("sorcerer") << Sorcerer
                              << QStringList{"testsorc", "pc", "Male", "Elf", "120", "Wanderlust"}
                              << QStringList{"10", "14", "14", "12", "10", "19",
                                             "8",  "6",  "9",  "75", "60"}
                              << QStringList{"Sorcerer", "15", "", "105000", "15", "50"};
    QTest::newRow("fighter") << Fighter
                             << QStringList{"Daeris", "", "Male", "Dwarf", "50", "You left"}
                             << QStringList{"16", "13", "16", "10", "10", "9",
                                            "1",  "6",  "0",  "50", "10"}
                             << QStringList{"Fighter", "1", "", "0", "50", "85"};
}

// Walks pages 1 to 6 in order, switching with Show and reading the widgets after each switch.
// Literal expectations come from the row, and the others are worked out from the character's own
// fields through the same lists that fill the boxes.
void TestPages::PagesShowTheCharacter() {
    QFETCH(QString, file);
    QFETCH(QStringList, vitals);
    QFETCH(QStringList, stats);
    QFETCH(QStringList, classes);
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(qPrintable(file))));
    TfmSkin& f = *sheet.Form;
    // Opening already lands on page 1, which is why the vitals are checked without a Show call
    // first.
    QCOMPARE(f.CurrentPage, 1);

    TFrameVitals& v = *f.FrameVitals;
    QCOMPARE(v.edFirstName->text(), vitals[0]);
    QCOMPARE(v.edLastName->text(), vitals[1]);
    QCOMPARE(v.cbGender->currentText(), vitals[2]);
    QCOMPARE(v.cbRace->currentText(), vitals[3]);
    QCOMPARE(v.edAge->text(), vitals[4]);
    QVERIFY(v.edSubrace->text().isEmpty());
    QVERIFY(v.meDesc->toPlainText().startsWith(vitals[5]));
    // Comparing box and field alone would also pass if both were empty; the prefix check above
    // rules that out.
    QCOMPARE(v.meDesc->toPlainText(), ToQt(sheet.Text("Description")));

    sheet.Show(2);
    TFrameAppearance& a = *f.FrameAppearance;
    QCOMPARE(a.edPortrait->text(), ToQt(sheet.Text("Portrait")));
    QCOMPARE(a.cbPortraitId->currentIndex(), -1); // no "PortraitId" in these characters
    // The stored number is not the row, so Position looks up which row of the list carries it. The
    // check that follows requires a row to be found, because two answers of -1 would otherwise
    // count as a match.
    QCOMPARE(a.cbSoundSet->currentIndex(),
             sheet.Position("Soundsets", "soundset", sheet.Int("SoundSetFile")));
    QVERIFY(a.cbSoundSet->currentIndex() >= 0);
    QCOMPARE(a.cbAppearance->currentIndex(),
             sheet.Position("Appearances", "appearance", sheet.Int("Appearance_Type")));
    QVERIFY(a.cbAppearance->currentIndex() >= 0);
    QVERIFY(!a.img32Portrait->Picture().isNull()); // the picture or the placeholder
    QCOMPARE(a.img32Portrait->Picture().size(), QSize(64, 100));

    sheet.Show(3);
    TFrameStats& s = *f.FrameStats;
    // The order must match the stats column: six abilities, then Reflex, Fortitude and Will, then
    // gold and current hit points. For the sorcerer stats[6], "8", is the Reflex save, not
    // Fortitude. Both the array and the column hold the eleven values that the loop runs over.
    const QLineEdit* numbers[] = {s.edSTR,      s.edDEX,  s.edCON,     s.edINT,
                                  s.edWIS,      s.edCHA,  s.edRefSave, s.edFortSave,
                                  s.edWillSave, s.edGold, s.edHPCurr};
    for (int i = 0; i < 11; ++i)
        QCOMPARE(numbers[i]->text(), stats[i]);
    // The maximum follows the level history, not the stored field.
    QCOMPARE(s.edHPMax->text(), QString::number(ComputedMaxHitPoints(sheet.Data())));
    // Without this a computed maximum of 0 shown as "0" would satisfy the comparison above and
    // prove nothing.
    QVERIFY(ComputedMaxHitPoints(sheet.Data()) > 0);
    QCOMPARE(s.cbMoveRate->currentIndex(),
             sheet.Position("MoveRates", "moverate", sheet.Int("MovementRate")));

    sheet.Show(4);
    TFrameClasses& c = *f.FrameClasses;
    QCOMPARE(c.edClass1->text(), classes[0]);
    QCOMPARE(c.edLevel1->text(), classes[1]);
    QCOMPARE(c.edClass2->text(), classes[2]);
    QVERIFY(c.edClass3->text().isEmpty());
    QVERIFY(c.edLevel2->text().isEmpty());
    QCOMPARE(c.edExp->text(), classes[3]);
    QCOMPARE(c.edLC->text(), classes[4]);
    QCOMPARE(c.edGE->text(), classes[5]);
    QVERIFY(!c.img32LC->Picture().isNull());
    QVERIFY(!c.img32GE->Picture().isNull());

    sheet.Show(5);
    QTableWidget* grid = f.FrameSkills->vlSkills;
    const int skills = GetListCount(sheet.Data(), "SkillList");
    QVERIFY(skills > 0);
    int shownRanks = 0;
    // Row n of the grid is entry n of "SkillList". The smaller of the two counts bounds the loop,
    // so neither a longer list nor a longer grid is read past its end. A rank of 0 is shown as an
    // empty cell, not as "0".
    for (int n = 0; n < std::min(skills, grid->rowCount()); ++n) {
        const int rank = sheet.Int("SkillList:Rank[" + std::to_string(n) + "]");
        QCOMPARE(grid->item(n, 1)->text(), rank == 0 ? QString() : QString::number(rank));
        shownRanks += rank > 0;
    }
    // At least one rank must be visible, or a grid of blank cells over a list of zeros would pass.
    QVERIFY(shownRanks > 0);

    sheet.Show(6);
    QListWidget* feats = f.FrameFeats->clFeats;
    // Holds rows of the Feats list, not feat numbers. A feat held twice gives one row, and a feat
    // the list does not know gives none. The loop below then checks both directions: held rows are
    // marked and all other rows are not.
    std::set<int> held;
    for (int feat : FeatList(sheet))
        if (FeatItem(sheet, feat) >= 0) held.insert(FeatItem(sheet, feat));
    QVERIFY(!held.empty());
    for (int i = 0; i < feats->count(); ++i)
        QCOMPARE(feats->item(i)->checkState() == Qt::Checked, held.count(i) > 0);
}

// Filling a box must not be taken for an edit by the user. Each sample is opened, led through all
// seven pages, saved and loaded again, and the result must equal what was there before.
void TestPages::ShowingEveryPageChangesNothing() {
    const char* const files[] = {Sorcerer, Fighter, "nwnlib_wellformed_gff.bic",
                                 "rollnw_nw_chicken.utc", "rollnw_wizard_pm.utc"};
    QTemporaryDir out;
    for (const char* file : files) {
        TSheet sheet;
        QVERIFY2(sheet.Open(Sample(file)), file);
        // Taken after Open, so this dump covers the pages and the saving. Changes made by the
        // opening itself are caught by the comparison with a fresh load of the sample at the end
        // of the loop.
        const std::vector<std::string> before = DumpLines(sheet.Data());
        for (int page = 1; page <= 7; ++page)
            sheet.Show(page);
        // Going back to page 1 also leaves page 7, so that the step of leaving is exercised for
        // the last page too.
        sheet.Show(1);
        const std::string saved = out.filePath(QString::fromLatin1(file)).toStdString();
        QVERIFY(sheet.Form->PC->SaveCharacter(saved));
        std::unique_ptr<TNwnData> again = LoadFile(saved);
        QVERIFY(again);
        QCOMPARE(DumpDifference(before, DumpLines(*again)), std::vector<std::string>{});
        // Not even the object numbers moved.
        std::unique_ptr<TNwnData> original = LoadFile(Sample(file));
        QCOMPARE(again->XmlText(), original->XmlText());
    }
}

// ---- writing -----------------------------------------------------------------------------------

void TestPages::BoxesWriteTheirFieldWithItsType_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("type");      // the field's type afterwards
    QTest::addColumn<QString>("value"); // the field's text afterwards
    QTest::addColumn<QString>("shown"); // the box afterwards
    QTest::newRow("first name") << 1 << "edFirstName"
                                << "Henrietta"
                                << "FirstName" << int(TypeSTRREF) << "Henrietta"
                                << "Henrietta";
    QTest::newRow("last name") << 1 << "edLastName"
                               << "Vane"
                               << "LastName" << int(TypeSTRREF) << "Vane"
                               << "Vane";
    QTest::newRow("new deity") << 1 << "edDeity"
                               << "Tyr"
                               << "Deity" << int(TypeSTRING) << "Tyr"
                               << "Tyr";
    QTest::newRow("subrace") << 1 << "edSubrace"
                             << "Drow"
                             << "Subrace" << int(TypeSTRING) << "Drow"
                             << "Drow";
    QTest::newRow("age") << 1 << "edAge"
                         << "77"
                         << "Age" << int(TypeINT32) << "77"
                         << "77";
    // One letter spoils the whole entry: the field keeps the sample's 120, not 3, while the box
    // goes on showing "3a".
    QTest::newRow("age with a letter") << 1 << "edAge"
                                       << "3a"
                                       << "Age" << int(TypeINT32) << "120"
                                       << "3a";
    QTest::newRow("age emptied") << 1 << "edAge"
                                 << ""
                                 << "Age" << int(TypeINT32) << "120"
                                 << "";
    QTest::newRow("portrait name") << 2 << "edPortrait"
                                   << "po_el_f_01_"
                                   << "Portrait" << int(TypeRESREF) << "po_el_f_01_"
                                   << "po_el_f_01_";
    QTest::newRow("strength") << 3 << "edSTR"
                              << "18"
                              << "Str" << int(TypeUINT8) << "18"
                              << "18";
    QTest::newRow("gold") << 3 << "edGold"
                          << "123456789"
                          << "Gold" << int(TypeUINT32) << "123456789"
                          << "123456789";
    QTest::newRow("experience") << 4 << "edExp"
                                << "190000"
                                << "Experience" << int(TypeUINT32) << "190000"
                                << "190000";
}

// The box is found by its object name, so the names in the table must match those of the widgets.
// After Enter the test checks the box, the field's type, its text and the place where the field
// lives.
void TestPages::BoxesWriteTheirFieldWithItsType() {
    QFETCH(int, page);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, label);
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    const std::string path = label.toStdString();
    if (label == "Deity") {
        // A structure without the field: typing creates it in the top-level Entry.
        QVERIFY(DeleteElementByPath(sheet.Data(), path));
    }
    sheet.Show(page);
    auto* edit = sheet.Form->FramePanel->findChild<QLineEdit*>(box);
    QVERIFY(edit);
    // Only the emptied box goes through Type here. Entry key by key is covered by
    // NumberBoxesWriteOnlyAWholeNumberTheFieldHolds.
    if (typed.isEmpty()) {
        Type(edit, typed);
    } else {
        Paste(edit, typed);
    }
    Enter(edit);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(int(sheet.Type(path)), type);
    QCOMPARE(ToQt(sheet.Text(path)), value);
    // A field of the same name created inside some nested Entry would still be found by other
    // means, so the owner is compared with the root Entry.
    QCOMPARE(sheet.Data().FindElement(path)->Owner, sheet.Data().RootEntry());
    // The page has to be left and shown again to be refilled, hence page 2 as the detour from page
    // 1 and page 1 from elsewhere. Refused rows such as "3a" over 120 are left out, since box and
    // field differ there.
    if (shown == value) { // the page filled again shows what was stored
        sheet.Show(page == 1 ? 2 : 1);
        sheet.Show(page);
        QCOMPARE(edit->text(), shown);
    }
}

// Two things limit an entry: the box's length, which cuts what can be typed, and the range of the
// field, which decides on the whole text at Enter. The shown column records the first and the
// stored column the second. An empty stored text stands for a refusal, not for a field that
// becomes empty.
void TestPages::NumberBoxesWriteOnlyAWholeNumberTheFieldHolds_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed"); // key by key
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");  // the box's text afterwards (its length is the type's)
    QTest::addColumn<QString>("stored"); // the field afterwards; empty: unchanged
    QTest::newRow("-5 in a byte") << 3 << "edSTR"
                                  << "-5"
                                  << "Str"
                                  << "-5"
                                  << "";
    QTest::newRow("-5 in a signed field") << 1 << "edAge"
                                          << "-5"
                                          << "Age"
                                          << "-5"
                                          << "-5";
    QTest::newRow("1e3") << 1 << "edAge"
                         << "1e3"
                         << "Age"
                         << "1e3"
                         << "";
    QTest::newRow("12x") << 3 << "edGold"
                         << "12x"
                         << "Gold"
                         << "12x"
                         << "";
    // The box for a byte takes three characters, so typing 99999 leaves "999". That is still above
    // 255, so the shortened number is refused as well instead of being stored.
    QTest::newRow("99999 in a byte") << 3 << "edSTR"
                                     << "99999"
                                     << "Str"
                                     << "999"
                                     << "";
    QTest::newRow("255 in a byte") << 3 << "edSTR"
                                   << "255"
                                   << "Str"
                                   << "255"
                                   << "255";
    // A leading plus sign is accepted. The box keeps "+7" until the page is filled again, and then
    // reads "7".
    QTest::newRow("+7 in a byte") << 3 << "edSTR"
                                  << "+7"
                                  << "Str"
                                  << "+7"
                                  << "7";
    // All five digits fit into the box here, so only the range check stops this number. The next
    // row shows that the same field takes negative values.
    QTest::newRow("99999 in hit points") << 3 << "edHPCurr"
                                         << "99999"
                                         << "CurrentHitPoints"
                                         << "99999"
                                         << "";
    QTest::newRow("-10 in hit points") << 3 << "edHPCurr"
                                       << "-10"
                                       << "CurrentHitPoints"
                                       << "-10"
                                       << "-10";
    // The largest UINT32 has ten digits and just fills the box. The row after it is one higher
    // with the same number of digits, so length cannot stop it and the range check has to.
    QTest::newRow("UINT32 takes 10 digits") << 3 << "edGold"
                                            << "4294967295"
                                            << "Gold"
                                            << "4294967295"
                                            << "4294967295";
    QTest::newRow("past UINT32") << 3 << "edGold"
                                 << "4294967296"
                                 << "Gold"
                                 << "4294967296"
                                 << "";
    // An INT32 box is eleven characters long to make room for "-2147483648", which lets eleven
    // nines in as well. Their value is beyond the type and is refused.
    QTest::newRow("past INT32") << 1 << "edAge"
                                << "99999999999"
                                << "Age"
                                << "99999999999"
                                << "";
    QTest::newRow("-1 in experience") << 4 << "edExp"
                                      << "-1"
                                      << "Experience"
                                      << "-1"
                                      << "";
    QTest::newRow("experience past six digits") << 4 << "edExp"
                                                << "1900000"
                                                << "Experience"
                                                << "1900000"
                                                << "1900000";
    // Alignment has a limit of its own, 0 to 100, which is narrower than what a byte could hold.
    // The row with 100 below pins the upper end as accepted.
    QTest::newRow("150 in alignment") << 4 << "edLC"
                                      << "150"
                                      << "LawfulChaotic"
                                      << "150"
                                      << "";
    QTest::newRow("4x in alignment") << 4 << "edLC"
                                     << "4x"
                                     << "LawfulChaotic"
                                     << "4x"
                                     << "";
    QTest::newRow("100 in alignment") << 4 << "edLC"
                                      << "100"
                                      << "LawfulChaotic"
                                      << "100"
                                      << "100";
    // Clearing a box is a refusal, not a zero: the field stays as it was and the box is marked.
    // Skill cells behave differently, where an emptied cell stores 0.
    QTest::newRow("emptied") << 3 << "edCHA"
                             << ""
                             << "Cha"
                             << ""
                             << "";
}

// Checks the data at two moments, after the typing and after Enter, because a number box may write
// only once the entry is complete. A refusal must show in the box and its tool tip, and an
// accepted number must survive refilling the page.
void TestPages::NumberBoxesWriteOnlyAWholeNumberTheFieldHolds() {
    QFETCH(int, page);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, label);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    const std::vector<std::string> before = DumpLines(sheet.Data());
    const std::string path = label.toStdString();
    const std::string old = sheet.Text(path);
    sheet.Show(page);
    auto* edit = sheet.Form->FramePanel->findChild<QLineEdit*>(box);
    QVERIFY(edit);
    Type(edit, typed);
    // While the box is being typed in, no partial text ("1" of "1e3", "12" of "12x") is a value.
    QCOMPARE(DumpDifference(before, DumpLines(sheet.Data())), std::vector<std::string>{});
    Enter(edit);
    QCOMPARE(edit->text(), shown);
    // Refusal is derived from the empty stored column. The mark and the tool tip are compared with
    // it in both directions, so an accepted entry that is marked fails just like a refused one
    // that is not.
    const bool refused = stored.isEmpty();
    QCOMPARE(ShowsRefusal(edit), refused);
    QCOMPARE(edit->toolTip().startsWith(QStringLiteral("Not stored")), refused);
    if (refused) {
        QCOMPARE(DumpDifference(before, DumpLines(sheet.Data())), std::vector<std::string>{});
    } else {
        QCOMPARE(ToQt(sheet.Text(path)), stored);
        // The number in the row must differ from the one in the sample, or the test would pass
        // although nothing was written.
        QVERIFY(sheet.Text(path) != old);
        // Shown again, the page reads the stored number back, unmarked.
        sheet.Show(page == 1 ? 2 : 1);
        sheet.Show(page);
        QCOMPARE(edit->text(), stored);
        QVERIFY(!ShowsRefusal(edit));
    }
}

// The limits of a number box come from the type of the field found in the file, not from a fixed
// type per label. Strength is made an INT32 here, while Dexterity beside it stays a byte for
// comparison.
void TestPages::NumberBoxesFollowTheStoredFieldsType() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    // A file that keeps a score in a wider field than the game's own byte.
    QVERIFY(DeleteElementByPath(sheet.Data(), "Str"));
    // Done before page 3 is shown, since the box gets its text and its length for the field when
    // the page is filled.
    QVERIFY(SetElementInt(sheet.Data(), "Str", 1000, false, TypeINT32));
    sheet.Show(3);
    QLineEdit* strength = sheet.Form->FrameStats->edSTR;
    QCOMPARE(strength->text(), QStringLiteral("1000")); // whole, not cut to three digits
    // Eleven is the length of "-2147483648", the longest INT32 text.
    QCOMPARE(strength->maxLength(), 11);
    // A negative number separates the two types: a byte would refuse -7, as the table above shows
    // with -5, while INT32 stores it.
    Type(strength, QStringLiteral("-7"));
    Enter(strength);
    QCOMPARE(sheet.Int("Str"), -7);
    QCOMPARE(int(sheet.Type("Str")), int(TypeINT32));
    // The byte next to it takes three digits.
    QCOMPARE(sheet.Form->FrameStats->edDEX->maxLength(), 3);
}

// Tests the limits of each integer type without any page. The length column is the longest text of
// the type, sign included: "255" gives 3, "-128" gives 4, "-32768" gives 6. The length alone does
// not keep a number in range, as 256 in a byte shows.
void TestPages::NumberChecks_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<int>("length"); // the box's length for the type
    using V = TNumberVerdict;
    QTest::newRow("byte 255") << int(TypeUINT8) << "255" << int(V::Accepted) << 3;
    QTest::newRow("byte 256") << int(TypeUINT8) << "256" << int(V::OutOfRange) << 3;
    QTest::newRow("byte -1") << int(TypeUINT8) << "-1" << int(V::OutOfRange) << 3;
    QTest::newRow("char -128") << int(TypeINT8) << "-128" << int(V::Accepted) << 4;
    QTest::newRow("char -129") << int(TypeINT8) << "-129" << int(V::OutOfRange) << 4;
    QTest::newRow("word 65535") << int(TypeUINT16) << "65535" << int(V::Accepted) << 5;
    QTest::newRow("short -32768") << int(TypeINT16) << "-32768" << int(V::Accepted) << 6;
    QTest::newRow("dword max") << int(TypeUINT32) << "4294967295" << int(V::Accepted) << 10;
    QTest::newRow("int min") << int(TypeINT32) << "-2147483648" << int(V::Accepted) << 11;
    // Blanks around the number are ignored, while a blank between digits makes the text no number
    // at all.
    QTest::newRow("blanks around") << int(TypeINT32) << " 12 " << int(V::Accepted) << 11;
    QTest::newRow("sign alone") << int(TypeINT32) << "-" << int(V::NotANumber) << 11;
    QTest::newRow("exponent") << int(TypeINT32) << "1e3" << int(V::NotANumber) << 11;
    QTest::newRow("inner blank") << int(TypeINT32) << "1 2" << int(V::NotANumber) << 11;
    QTest::newRow("decimal") << int(TypeINT32) << "1.5" << int(V::NotANumber) << 11;
    // Twenty nines do not fit even a 64-bit integer, so the verdict is NotANumber, the same as for
    // letters, and not OutOfRange.
    QTest::newRow("huge") << int(TypeINT32) << "99999999999999999999" << int(V::NotANumber) << 11;
    QTest::newRow("empty") << int(TypeINT32) << "" << int(V::Empty) << 11;
}

// Runs three functions on the same range: the check itself, the box length, and the text given as
// the reason. The reason must be empty for an accepted number and present for every other verdict,
// the empty text included.
void TestPages::NumberChecks() {
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, verdict);
    QFETCH(int, length);
    const TNumberRange range = IntegerRange(static_cast<std::uint8_t>(type));
    const TNumberCheck check = CheckNumberText(text, range);
    QCOMPARE(int(check.Verdict), verdict);
    QCOMPARE(NumberTextLength(range), length);
    QCOMPARE(RefusalText(check, range).isEmpty(), verdict == int(TNumberVerdict::Accepted));
}

// A localized name can exist as a field and hold no string at all. Typing must then add the first
// string, because there is none to replace.
void TestPages::NameIntoBlueprintWithoutStringsIsKept() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample("rollnw_nw_chicken.utc")));
    QCOMPARE(sheet.Data().FindElement("FirstName")->Value.StrRef().Count(), 0);
    Type(sheet.Form->FrameVitals->edFirstName, QStringLiteral("Henrietta"));
    // Looked up again after the typing instead of being kept from before the edit. Exactly one
    // string may result, although the name arrives as several letters.
    const TBicStrRef& name = sheet.Data().FindElement("FirstName")->Value.StrRef();
    QCOMPARE(name.Count(), 1);
    QCOMPARE(sheet.Text("FirstName"), std::string("Henrietta"));
}

// A gender number without a row in the list leaves the combo box without a selection. Filling the
// page must not write that lack of a selection back, so the 7 has to survive until the user really
// chooses something.
void TestPages::StoredNumberMissingFromTheListIsKept() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    UpdateElementInt(sheet.Data(), "Gender", 7);
    // Page 1 is already shown after Open and would not pick up the changed field, so the test goes
    // to page 2 and back.
    sheet.Show(2);
    sheet.Show(1);
    QComboBox* gender = sheet.Form->FrameVitals->cbGender;
    QCOMPARE(gender->currentIndex(), -1);
    QCOMPARE(sheet.Int("Gender"), 7);
    const int female = gender->findText(QStringLiteral("Female"));
    QVERIFY(female > 0);
    Choose(gender, female);
    // The number to be stored is read from the chosen row of the list; row and number are not
    // assumed to be equal.
    QCOMPARE(sheet.Int("Gender"), sheet.Lists().LookupInt("Genders", "gender", female, "index"));
    QCOMPARE(int(sheet.Type("Gender")), int(TypeUINT8));
}

// Two fields can name the portrait, and the test fixes which one wins. A chosen "PortraitId"
// decides the picture as long as it exists, and the name "Portrait" decides it otherwise. Both are
// written independently of which picture is shown.
void TestPages::PortraitNumberAndName() {
    // Pictures of our own for two names; every other name has none.
    TSheet sheet([](const QString& root) {
        // The pictures have to be in the folder before the page looks for them, so they are made
        // by the function handed to the constructor. Plain red and blue make it possible to tell
        // by one pixel which file was loaded.
        QDir().mkpath(root + QStringLiteral("Portraits"));
        QImage red(64, 100, QImage::Format_RGB32), blue(64, 100, QImage::Format_RGB32);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        red.save(root + QStringLiteral("Portraits/po_dw_m_06_.jpg"), "JPG", 100);
        blue.save(root + QStringLiteral("Portraits/po_el_f_02_.jpg"), "JPG", 100);
    });
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    sheet.Show(2);
    TFrameAppearance& a = *sheet.Form->FrameAppearance;
    const auto colour = [&] { return a.img32Portrait->Picture().pixelColor(32, 50); };
    // JPEG does not keep colours exactly, so each channel may be off by up to 23. Red and blue
    // differ by 255 in two channels and cannot be confused.
    const auto near = [](QColor c, Qt::GlobalColor want) {
        const QColor w(want);
        return std::abs(c.red() - w.red()) < 24 && std::abs(c.green() - w.green()) < 24 &&
               std::abs(c.blue() - w.blue()) < 24;
    };
    QVERIFY(near(colour(), Qt::red)); // the name's picture: no portrait number

    // A number whose picture is missing shows the placeholder and is still written.
    const int withoutPicture = a.cbPortraitId->findText(QStringLiteral("po_dw_f_01_"));
    // Row 0 is the item that removes the number, and -1 means the text was not found, so a real
    // portrait must lie above 0.
    QVERIFY(withoutPicture > 0);
    Choose(a.cbPortraitId, withoutPicture);
    QCOMPARE(a.img32Portrait->Picture(), PortraitPlaceholder());
    QCOMPARE(sheet.Int("PortraitId"),
             sheet.Lists().LookupInt("NPCPortraits", "portraitid", withoutPicture, "index"));
    QCOMPARE(int(sheet.Type("PortraitId")), int(TypeUINT16));

    // A name typed while a number is chosen is written, but the number's picture stays.
    const int blue = a.cbPortraitId->findText(QStringLiteral("po_el_f_02_"));
    Choose(a.cbPortraitId, blue);
    QVERIFY(near(colour(), Qt::blue));
    // Text is written while it is typed, with no Enter, unlike the entries in number boxes. Only
    // the picture stays with the chosen number.
    Type(a.edPortrait, QStringLiteral("po_dw_m_06_"));
    QCOMPARE(sheet.Text("Portrait"), std::string("po_dw_m_06_"));
    QVERIFY(near(colour(), Qt::blue));

    // The first item removes the number; the picture follows the name again.
    Choose(a.cbPortraitId, 0);
    QVERIFY(!sheet.Has("PortraitId"));
    QVERIFY(near(colour(), Qt::red));
    Type(a.edPortrait, QStringLiteral("nobody"));
    QCOMPARE(a.img32Portrait->Picture(), PortraitPlaceholder());

    // Shown again, the page reads the fields back.
    sheet.Show(1);
    sheet.Show(2);
    QCOMPARE(a.edPortrait->text(), QStringLiteral("nobody"));
    // Without the field the refilled box has no selection. It does not return to row 0, although
    // choosing row 0 was what removed the number.
    QCOMPARE(a.cbPortraitId->currentIndex(), -1);
}

// Covers the browse button twice: first without a catalogue, where only a message may appear, and
// then with a small one, where the chosen name must reach both the box and the field.
void TestPages::BrowseChoosesThePortraitName() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    sheet.Show(2);
    TFrameAppearance& a = *sheet.Form->FrameAppearance;
    // Without a catalogue the page says so and opens nothing.
    sheet.UI.Asked.clear();
    QTest::mouseClick(a.imgBrowse, Qt::LeftButton);
    QCOMPARE(sheet.UI.Texts(), std::vector<std::string>{PortraitCatalogueMissingMessage});

    const QString folder = sheet.Folder.Path() + QStringLiteral("Portraits/");
    QDir().mkpath(folder);
    // The categories are listed first, and each then has a section under its name in lower case
    // with one portrait per line. One name under each of two categories is enough to show that "(
    // All )" joins them.
    WriteFile(folder + QStringLiteral("Portraits.vesk.txt"),
              "[categories]\nDwarf\nElf\n[dwarf]\npo_dw_m_06_|0\n[elf]\npo_el_f_02_|1\n");
    QString opened;
    // The handler must be set before the click, because the modal dialog opens and closes while
    // the click is still being handled. It also has to close the dialog itself, here through the
    // OK button.
    OnNextModal([&](QWidget* modal) {
        auto* browser = qobject_cast<TfmPickPortrait*>(modal);
        QVERIFY(browser);
        opened = browser->edPortrait->text(); // the page's name, preselected
        browser->cbRace->setCurrentIndex(0);  // "( All )": both names
        browser->cbGender->setCurrentIndex(0);
        // Row 0, column 1 is the second picture, "po_el_f_02_". The dialog opens with
        // "po_dw_m_06_", so picking the other one proves that the selection is taken over.
        browser->BrowseGrid->setCurrentCell(0, 1); // the user selects the second picture
        QTest::mouseClick(browser->btOK, Qt::LeftButton);
    });
    QTest::mouseClick(a.imgBrowse, Qt::LeftButton);
    QCOMPARE(opened, QStringLiteral("po_dw_m_06_"));
    QCOMPARE(a.edPortrait->text(), QStringLiteral("po_el_f_02_"));
    QCOMPARE(sheet.Text("Portrait"), std::string("po_el_f_02_"));
    QCOMPARE(int(sheet.Type("Portrait")), int(TypeRESREF));
}

// The pairs sit on both sides of each threshold: up to 30 is the low end, 31 to 69 the middle, and
// 70 upwards the high end. The middle of the law axis has two pictures: AlignLcTrue at 50 50,
// where good and evil is in the middle too, and AlignLcNeutral at 50 80 or 50 20.
void TestPages::AlignmentPictures_data() {
    QTest::addColumn<int>("lawChaos");
    QTest::addColumn<int>("goodEvil");
    QTest::addColumn<int>("lcPicture");
    QTest::addColumn<int>("gePicture");
    QTest::newRow("30 30") << 30 << 30 << int(AlignLcChaotic) << int(AlignGeEvil);
    QTest::newRow("31 31") << 31 << 31 << int(AlignLcTrue) << int(AlignGeNeutral);
    QTest::newRow("69 69") << 69 << 69 << int(AlignLcTrue) << int(AlignGeNeutral);
    QTest::newRow("70 70") << 70 << 70 << int(AlignLcLawful) << int(AlignGeGood);
    QTest::newRow("50 80") << 50 << 80 << int(AlignLcNeutral) << int(AlignGeGood);
    QTest::newRow("50 20") << 50 << 20 << int(AlignLcNeutral) << int(AlignGeEvil);
}

void TestPages::AlignmentPictures() {
    QFETCH(int, lawChaos);
    QFETCH(int, goodEvil);
    QFETCH(int, lcPicture);
    QFETCH(int, gePicture);
    // The law picture needs both values because of its two middle forms; the good picture depends
    // on its own value alone.
    QCOMPARE(LawChaosPicture(lawChaos, goodEvil), lcPicture);
    QCOMPARE(GoodEvilPicture(goodEvil), gePicture);

    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    // Both fields are set before page 4 is shown, so the pictures come from filling the page and
    // not from typing.
    UpdateElementInt(sheet.Data(), "LawfulChaotic", lawChaos);
    UpdateElementInt(sheet.Data(), "GoodEvil", goodEvil);
    sheet.Show(4);
    TFrameClasses& c = *sheet.Form->FrameClasses;
    QCOMPARE(c.img32LC->Picture(), c.bmp32List[lcPicture]);
    QCOMPARE(c.img32GE->Picture(), c.bmp32List[gePicture]);
    // The skin's seven pictures are told apart.
    QVERIFY(c.bmp32List[lcPicture] != c.bmp32List[(lcPicture + 1) % 4]);
}

// Typing on one axis may change the picture of the other. The sorcerer starts at 50 on both, so
// setting good and evil to 20 turns the law picture from AlignLcTrue to AlignLcNeutral although
// its own number stays 50.
void TestPages::AlignmentFollowsTheOtherAxisAndRefusesOutOfRange() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    UpdateElementInt(sheet.Data(), "LawfulChaotic", 50);
    sheet.Show(4);
    TFrameClasses& c = *sheet.Form->FrameClasses;
    QCOMPARE(c.img32LC->Picture(), c.bmp32List[AlignLcTrue]);
    Type(c.edGE, QStringLiteral("20"));
    Enter(c.edGE);
    QCOMPARE(sheet.Int("GoodEvil"), 20);
    QCOMPARE(c.img32LC->Picture(), c.bmp32List[AlignLcNeutral]);
    QCOMPARE(c.img32GE->Picture(), c.bmp32List[AlignGeEvil]);
    // Past 100, or not a number: refused, and the pictures stay with the stored values.
    for (const char* typed : {"150", "4x", "-1"}) {
        Type(c.edLC, QString::fromLatin1(typed));
        Enter(c.edLC);
        QCOMPARE(sheet.Int("LawfulChaotic"), 50);
        QCOMPARE(c.edLC->text(), QString::fromLatin1(typed));
        QVERIFY(ShowsRefusal(c.edLC));
        QCOMPARE(c.img32LC->Picture(), c.bmp32List[AlignLcNeutral]);
    }
    Type(c.edLC, QStringLiteral("70"));
    Enter(c.edLC);
    QCOMPARE(sheet.Int("LawfulChaotic"), 70);
    QVERIFY(!ShowsRefusal(c.edLC));
    QCOMPARE(c.img32LC->Picture(), c.bmp32List[AlignLcLawful]);
    // A character without the field keeps none; the pictures still follow the box.
    QVERIFY(DeleteElementByPath(sheet.Data(), "GoodEvil"));
    Type(c.edGE, QStringLiteral("90"));
    Enter(c.edGE);
    QVERIFY(!sheet.Has("GoodEvil"));
    QCOMPARE(c.img32GE->Picture(), c.bmp32List[AlignGeGood]);
}

// A domain belongs to one class, so its field lies inside an entry of "ClassList". The choice is
// written only where such a field already exists; it never adds one to a class without domains.
void TestPages::DomainsGoIntoClassesThatHaveThem() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    TFrameClasses& c = *sheet.Form->FrameClasses;
    sheet.Show(4);
    QCOMPARE(c.cbDomain1->currentIndex(), -1);
    const std::vector<std::string> before = DumpLines(sheet.Data());
    Choose(c.cbDomain1, 2); // no class has a domain field: nothing changes
    QCOMPARE(DumpDifference(before, DumpLines(sheet.Data())), std::vector<std::string>{});

    SetElementInt(sheet.Data(), "ClassList:Domain1[0]", 0, false, TypeUINT8);
    SetElementInt(sheet.Data(), "ClassList:Domain2[0]", 1, false, TypeUINT8);
    // Page 4 was filled before the domain fields existed, so it has to be left and shown again to
    // read them.
    sheet.Show(3);
    sheet.Show(4);
    QCOMPARE(c.cbDomain1->currentIndex(), sheet.Position("Domains", "domain", 0));
    QCOMPARE(c.cbDomain2->currentIndex(), sheet.Position("Domains", "domain", 1));
    // Only the second domain is chosen. The first must keep its 0, which shows that the two boxes
    // write to separate fields.
    Choose(c.cbDomain2, 5);
    QCOMPARE(sheet.Int("ClassList:Domain2[0]"),
             sheet.Lists().LookupInt("Domains", "domain", 5, "index"));
    QCOMPARE(sheet.Int("ClassList:Domain1[0]"), 0);
}

// Treats the two sources of a bad rank differently: one that is already in the file is brought
// down to 127 when the page is shown, while one typed by the user is refused and leaves the field
// alone.
void TestPages::SkillRanksOutOfRangeAreRefused() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    // A rank the game would not give, stored in the file: shown and written as 127.
    UpdateElementInt(sheet.Data(), "SkillList:Rank[2]", 130);
    sheet.Show(5);
    QTableWidget* grid = sheet.Form->FrameSkills->vlSkills;
    QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("127"));
    QCOMPARE(sheet.Int("SkillList:Rank[2]"), 127);

    // Typed into a cell and committed as a page switch does.
    const auto enter = [&](int row, const QString& text) {
        grid->setFocus();
        grid->setCurrentCell(row, 1); // the value column opens its editor at once
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, 1)));
        QVERIFY(editor);
        editor->setText(text);
        sheet.Form->CommitSkillsEdit();
    };
    // Typed ranks outside 0..127, or text that is not one, are refused: nothing is written and
    // the cell is marked with the reason.
    const struct {
        int Row;
        const char* Typed;
        int Stored; // -2: unchanged
    } cases[] = {{3, "200", -2}, {4, "x", -2},    {5, "-4", -2}, {7, "1e1", -2},
                 {6, "7", 7},    {8, "127", 127}, {9, "", 0}};
    for (const auto& c : cases) {
        const std::string rank = "SkillList:Rank[" + std::to_string(c.Row) + "]";
        // Each rank starts at 3, a number that no case stores, so a refused entry can be
        // recognised by the 3 that is still there.
        UpdateElementInt(sheet.Data(), rank, 3);
        sheet.Form->FrameSkills->FrameEnter(); // the cell shows 3
        enter(c.Row, QString::fromLatin1(c.Typed));
        QTableWidgetItem* cell = grid->item(c.Row, 1);
        QCOMPARE(sheet.Int(rank), c.Stored == -2 ? 3 : c.Stored);
        QCOMPARE(cell->toolTip().isEmpty(), c.Stored != -2);
        // An accepted rank above 0 is shown as a number. A refused text stays as typed, and rank 0
        // shows as an empty cell, which equals the typed empty text.
        QCOMPARE(cell->text(),
                 c.Stored > 0 ? QString::number(c.Stored) : QString::fromLatin1(c.Typed));
    }
    QCOMPARE(int(sheet.Type("SkillList:Rank[6]")), int(TypeUINT8));
    // Shown again, every cell shows its stored rank, unmarked.
    sheet.Show(4);
    sheet.Show(5);
    // Row 3 was left with the refused "200". After refilling, the cell gives up that text and its
    // mark and shows the stored 3.
    QCOMPARE(grid->item(3, 1)->text(), QStringLiteral("3"));
    QVERIFY(grid->item(3, 1)->toolTip().isEmpty());
}

// Follows one feat page through adding, removing, duplicates, a list changed behind its back, and
// no list at all. In each case the marks have to agree with the entries in the data, and one click
// may change only one Entry.
void TestPages::FeatMarksShowWhatTheListHolds() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    sheet.Show(6);
    TFrameFeats& page = *sheet.Form->FrameFeats;
    QListWidget* list = page.clFeats;
    const std::vector<int> before = FeatList(sheet);
    const auto checked = [&](int item) { return list->item(item)->checkState() == Qt::Checked; };
    // Clicked as the user does: on the item's check box.
    const auto click = [&](int item) {
        // The row must be scrolled into view first: a row outside the viewport has a rectangle
        // that a mouse click cannot reach. The box's place is asked from the delegate that draws
        // it, so the click hits the mark and not the name.
        list->scrollToItem(list->item(item));
        const QRect box = TFeatDelegate::CheckRect(list->visualItemRect(list->item(item)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    };

    // A feat the character lacks: checking adds exactly one Entry, at the end.
    int absent = -1;
    // Takes the first unmarked row whose feat number is above 0; a row with number 0 is passed
    // over.
    for (int i = 0; i < list->count() && absent < 0; ++i)
        if (!checked(i) && sheet.Lists().LookupInt("Feats", "feat", i, "index") > 0) absent = i;
    QVERIFY(absent >= 0);
    const int feat = sheet.Lists().LookupInt("Feats", "feat", absent, "index");
    click(absent);
    QVERIFY(checked(absent));
    std::vector<int> expected = before;
    expected.push_back(feat);
    QCOMPARE(FeatList(sheet), expected);
    QCOMPARE(int(sheet.Type("FeatList:Feat[" + std::to_string(before.size()) + "]")),
             int(TypeUINT16));
    // Unchecking removes it again: the whole Entry, also when it holds more than the feat
    // (an Entry left with its "Uses" alone would read as a bogus feat).
    const std::string uses = "FeatList:Uses[" + std::to_string(before.size()) + "]";
    QVERIFY(SetElementInt(sheet.Data(), uses, 2, false, TypeUINT8));
    click(absent);
    QVERIFY(!checked(absent));
    QCOMPARE(FeatList(sheet), before);
    QCOMPARE(GetListCount(sheet.Data(), "FeatList"), int(before.size()));

    // Two copies: a click removes the last one and the mark stays, since one is left.
    const int first = before.front();
    // Without an index and with the append argument set, this adds another Entry at the end. The
    // page does not see such a direct change until it is left and shown again.
    SetElementInt(sheet.Data(), "FeatList:Feat", first, true, TypeUINT16);
    sheet.Show(5);
    sheet.Show(6);
    const int item = FeatItem(sheet, first);
    QVERIFY(checked(item));
    click(item);
    // Compared with the order in mind: from a list like A, B, A the click must leave A, B.
    // Removing the first copy would leave B, A and fail here.
    QCOMPARE(FeatList(sheet), before);
    QVERIFY(checked(item));
    click(item);
    QVERIFY(!checked(item));
    const std::vector<int> left = FeatList(sheet);
    QCOMPARE(std::count(left.begin(), left.end(), first), 0);

    // A list rewritten elsewhere: the fill shows exactly what is left.
    const int second = FeatItem(sheet, FeatList(sheet).front());
    QVERIFY(checked(second));
    // Changes the data directly, without the page knowing. The mark may come off only because the
    // page reads the list anew, not because it remembers clicks.
    QVERIFY(DeleteElementByPath(sheet.Data(), "FeatList:Feat[0]"));
    sheet.Show(5);
    sheet.Show(6);
    QVERIFY(!checked(second));

    // Without "FeatList" nothing can be held: the mark does not toggle.
    QVERIFY(DeleteElementByPath(sheet.Data(), "FeatList"));
    click(absent);
    QVERIFY(!checked(absent));
    QVERIFY(!sheet.Has("FeatList"));
}

// Searching and editing share one list and partly the same keys, above all the space bar. The dump
// taken at the start must stay unchanged through all filtering, up to the one deliberate press of
// Space on a selected row.
void TestPages::SearchingTheFeatsNeverEditsThem() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    sheet.Show(6);
    TFrameFeats& page = *sheet.Form->FrameFeats;
    TFeatList* list = page.clFeats;
    const std::vector<std::string> before = DumpLines(sheet.Data());
    const auto shown = [&] {
        QStringList rows;
        // Filtering only hides rows. The count and the row numbers stay the same, so a row can
        // still be used to look up its feat number while a filter is active.
        for (int i = 0; i < list->count(); ++i)
            if (!list->isRowHidden(i)) rows << list->item(i)->text();
        return rows;
    };
    const int all = list->count();
    QCOMPARE(shown().size(), all);

    // Typed in the list with a row selected, a name (blanks and all) goes to the filter box,
    // each key where the focus is as the user types; nothing toggles.
    sheet.Focus(list);
    list->setCurrentRow(0);
    // The focus is asked for again before every key, because the first letter typed in the list
    // moves it to the filter box. Sending all keys to the list would miss that, and the blank in
    // the name would land where it normally toggles a row.
    for (QChar c : QStringLiteral("weapon focus"))
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    QCOMPARE(page.edFilter->text(), QStringLiteral("weapon focus"));
    QCOMPARE(DumpDifference(before, DumpLines(sheet.Data())), std::vector<std::string>{});
    const QStringList focus = shown();
    QVERIFY(!focus.isEmpty() && focus.size() < all);
    for (const QString& name : focus)
        QVERIFY2(name.contains(QStringLiteral("Weapon Focus"), Qt::CaseInsensitive),
                 qPrintable(name));

    // Held only: the feats the character holds, within the filter.
    page.edFilter->clear();
    page.ckHeldOnly->setChecked(true);
    // Compared by name as a set, so neither the order of the list nor a feat held twice matters.
    // Held feats without a row are left out, as they cannot be shown.
    std::set<QString> held;
    for (int feat : FeatList(sheet))
        if (FeatItem(sheet, feat) >= 0) held.insert(list->item(FeatItem(sheet, feat))->text());
    const QStringList heldRows = shown();
    QCOMPARE(std::set<QString>(heldRows.begin(), heldRows.end()), held);
    page.ckHeldOnly->setChecked(false);
    QCOMPARE(DumpDifference(before, DumpLines(sheet.Data())), std::vector<std::string>{});

    // Space changes a row only while the user can see it selected.
    int absent = -1;
    for (int i = 0; i < list->count() && absent < 0; ++i)
        if (list->item(i)->checkState() != Qt::Checked &&
            sheet.Lists().LookupInt("Feats", "feat", i, "index") > 0)
            absent = i;
    QVERIFY(absent >= 0);
    sheet.Focus(list);
    list->clearSelection();
    // Qt keeps the current row and the selected row apart. NoUpdate moves only the current one,
    // which gives a row that has the keyboard but is not visibly selected, and Space must do
    // nothing there.
    list->setCurrentRow(absent, QItemSelectionModel::NoUpdate);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(DumpDifference(before, DumpLines(sheet.Data())), std::vector<std::string>{});
    list->setCurrentRow(absent, QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(list->item(absent)->checkState() == Qt::Checked);
    QCOMPARE(FeatList(sheet).back(), sheet.Lists().LookupInt("Feats", "feat", absent, "index"));
    // A selected row that the filter hides is no longer the one Space changes.
    page.edFilter->setText(QStringLiteral("no feat is called this"));
    QVERIFY(shown().isEmpty());
    // A new baseline is needed, since the press of Space just before really added a feat.
    const std::vector<std::string> after = DumpLines(sheet.Data());
    sheet.Focus(list);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(DumpDifference(after, DumpLines(sheet.Data())), std::vector<std::string>{});
}

// The filter text is looked for anywhere in the name, ignoring case and blanks at its ends: "FOCUS
// (d" finds "Weapon Focus (Dagger)". Held only and the filter must both agree, so a held Dodge is
// hidden while the filter is "cleave".
void TestPages::FeatRowsShownByFilter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("heldOnly");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no filter") << "Dodge" << false << "" << false << true;
    QTest::newRow("any case") << "Weapon Focus (Dagger)" << false << "FOCUS (d" << false << true;
    QTest::newRow("inner part") << "Improved Critical (Club)" << false << "critical" << false
                                << true;
    QTest::newRow("not in the name") << "Dodge" << true << "focus" << false << false;
    QTest::newRow("blanks around") << "Dodge" << false << "  dod " << false << true;
    QTest::newRow("held only, held") << "Dodge" << true << "" << true << true;
    QTest::newRow("held only, not held") << "Dodge" << false << "" << true << false;
    QTest::newRow("held only and filter") << "Dodge" << true << "cleave" << true << false;
}

void TestPages::FeatRowsShownByFilter() {
    QFETCH(QString, name);
    QFETCH(bool, held);
    QFETCH(QString, filter);
    QFETCH(bool, heldOnly);
    QFETCH(bool, shown);
    QCOMPARE(FeatRowShown(name, held, filter, heldOnly), shown);
}

// The modifier is half of the score minus 10, rounded down and not towards zero: 9 gives -1 and 3
// gives -4. Zero carries a plus sign, as the row for 10 shows.
void TestPages::AbilityModifierMessage_data() {
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("message");
    QTest::newRow("9") << "9"
                       << "Modifier: -1";
    QTest::newRow("10") << "10"
                        << "Modifier: +0";
    QTest::newRow("18") << "18"
                        << "Modifier: +4";
    QTest::newRow("3") << "3"
                       << "Modifier: -4";
    QTest::newRow("text") << "x"
                          << "";
}

// Double-clicking an ability box tells its modifier. The message is worked out from the text in
// the box and not from the field, and asking for it must not store anything.
void TestPages::AbilityModifierMessage() {
    QFETCH(QString, score);
    QFETCH(QString, message);
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    sheet.Show(3);
    QLineEdit* strength = sheet.Form->FrameStats->edSTR;
    const int stored = sheet.Int("Str");
    {
        // The box is shown as filled, then its text changes without the page storing it, as
        // it reads when the user double-clicks a box holding that text.
        strength->blockSignals(true);
        strength->setText(score);
        strength->blockSignals(false);
    }
    sheet.UI.Asked.clear();
    QTest::mouseDClick(strength, Qt::LeftButton);
    // For text that is no number there is no message, and the box is emptied instead.
    if (message.isEmpty()) {
        QCOMPARE(sheet.UI.Asked.size(), std::size_t(0));
        QVERIFY(strength->text().isEmpty());
    } else {
        QCOMPARE(sheet.UI.Texts(), std::vector<std::string>{message.toStdString()});
    }
    QCOMPARE(sheet.Int("Str"), stored);
}

// Entering current hit points writes two fields, "CurrentHitPoints" and "PregameCurrent". It must
// leave "HitPoints" and "MaxHitPoints" alone, because those belong to the level rolls and the
// maximum.
void TestPages::CurrentHitPointsNeverBecomeTheBaseMaximum() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    sheet.Show(3);
    QLineEdit* box = sheet.Form->FrameStats->edHPCurr;
    QCOMPARE(box->text(), QString::number(sheet.Int("CurrentHitPoints")));
    const int rolls = sheet.Int("HitPoints");
    Type(box, QStringLiteral("50"));
    Enter(box);
    QCOMPARE(sheet.Int("CurrentHitPoints"), 50);
    QCOMPARE(sheet.Int("PregameCurrent"), 50);
    QCOMPARE(sheet.Int("HitPoints"), rolls); // the sum of the level rolls stays
    QCOMPARE(sheet.Int("MaxHitPoints"), 90);
}

// A blueprint uses other labels than a character for the same boxes: "WalkRate" for the movement
// rate and its own bonus fields for the saves. The page has to read and write those without adding
// the character's labels.
void TestPages::StatsOfABlueprintShowAndEditWhatItHolds() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample("rollnw_nw_chicken.utc")));
    sheet.Show(3);
    TFrameStats& s = *sheet.Form->FrameStats;
    const std::vector<std::string> before = DumpLines(sheet.Data());
    QCOMPARE(s.edHPCurr->text(), QString::number(sheet.Int("CurrentHitPoints")));
    QCOMPARE(s.edHPMax->text(), QString::number(sheet.Int("MaxHitPoints")));
    QVERIFY(sheet.Int("MaxHitPoints") > 0);
    QCOMPARE(s.cbMoveRate->currentIndex(),
             sheet.Position("MoveRates", "moverate", sheet.Int("WalkRate")));
    QVERIFY(s.cbMoveRate->currentIndex() >= 0);
    // Each number tests something else: -3 needs a signed field, and 300 would not fit into a byte
    // but does fit the INT16 that the type check expects.
    const struct {
        QLineEdit* Box;
        const char* Label;
        const char* Typed;
    } saves[] = {{s.edRefSave, "refbonus", "2"},
                 {s.edFortSave, "fortbonus", "-3"},
                 {s.edWillSave, "willbonus", "300"}};
    for (const auto& save : saves) {
        QCOMPARE(save.Box->text(), QString::number(sheet.Int(save.Label)));
        QVERIFY(!save.Box->isReadOnly()); // a blueprint's own bonus
        Type(save.Box, QString::fromLatin1(save.Typed));
        Enter(save.Box);
        QCOMPARE(sheet.Int(save.Label), QByteArray(save.Typed).toInt());
        QCOMPARE(int(sheet.Type(save.Label)), int(TypeINT16));
    }
    Choose(s.cbMoveRate, sheet.Position("MoveRates", "moverate", 4));
    QCOMPARE(sheet.Int("WalkRate"), 4);
    QCOMPARE(int(sheet.Type("WalkRate")), int(TypeINT32));
    Type(s.edHPCurr, QStringLiteral("4"));
    Enter(s.edHPCurr);
    QCOMPARE(sheet.Int("CurrentHitPoints"), 4);
    // Those fields and nothing else changed: no character labels appeared.
    int changed = 0;
    // Each changed field appears once as a removed and once as an added line, so counting the
    // lines that start with "+ " counts the fields. Five are expected: three saves, the walk rate
    // and the current hit points. The entered numbers must therefore differ from those in the
    // sample.
    for (const std::string& line : DumpDifference(before, DumpLines(sheet.Data())))
        changed += line.rfind("+ ", 0) == 0;
    QCOMPARE(changed, 5);
    for (const char* label : {"FortSaveThrow", "MovementRate", "PregameCurrent"})
        QVERIFY2(!sheet.Has(label), label);

    // A character's saves follow from its classes: shown, not typed.
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    sheet.Show(3);
    for (QLineEdit* box : {s.edRefSave, s.edFortSave, s.edWillSave})
        QVERIFY(box->isReadOnly());
    QCOMPARE(s.edFortSave->text(), QString::number(sheet.Int("FortSaveThrow")));
}

// Runs the dialog three times: Set with a valid number, Enter with one out of range, and Cancel.
// Only the first may change anything, and it has to lower the rolls of the levels along with the
// total.
void TestPages::MaxHitPointsDialog() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    sheet.Show(3);
    TNwnData& data = sheet.Data();
    const int lower = MaxHitPointsLowerLimit(data), upper = MaxHitPointsUpperLimit(data);
    const int computed = ComputedMaxHitPoints(data);
    // Every sorcerer roll is its d4 already: the maximum can only come down.
    QVERIFY(lower < computed - 10 && upper == computed);
    std::vector<int> dice;
    const int levels = LevelCount(data);
    QCOMPARE(levels, 15);
    for (int n = 0; n < levels; ++n)
        dice.push_back(sheet.Int("LvlStatList:LvlStatHitDie[" + std::to_string(n) + "]"));

    // The dialog states the limits; Set stays off outside them.
    bool checked = false;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfmMinMax*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("MinMax"));
        QCOMPARE(dialog->lbMin->text(), QStringLiteral("Min: ") + QString::number(lower));
        QCOMPARE(dialog->lbMax->text(),
                 QStringLiteral("Max: ") + QString::fromStdString(LimitText(upper)));
        QCOMPARE(dialog->edMax->text(), QString::number(computed));
        QVERIFY(dialog->btSet->isEnabled());
        // Above the upper limit and not a number both switch Set off, and a valid number switches
        // it on again. This shows that the button is decided anew with every change of the text.
        dialog->edMax->setText(QString::number(upper + 1));
        QVERIFY(!dialog->btSet->isEnabled());
        dialog->edMax->setText(QStringLiteral("abc"));
        QVERIFY(!dialog->btSet->isEnabled());
        dialog->edMax->setText(QString::number(computed - 10));
        QVERIFY(dialog->btSet->isEnabled());
        checked = true;
        QTest::mouseClick(dialog->btSet, Qt::LeftButton);
    });
    QTest::mouseClick(sheet.Form->FrameStats->edHPMax, Qt::LeftButton);
    QVERIFY(checked);
    // Lowered by ten: the last levels' dice went down, and the field and the page follow.
    QCOMPARE(ComputedMaxHitPoints(data), computed - 10);
    QCOMPARE(sheet.Int("MaxHitPoints"), computed - 10);
    QCOMPARE(sheet.Form->FrameStats->edHPMax->text(), QString::number(computed - 10));
    // No roll may rise or fall below 1, and the losses must add up to ten. A roll of 4 can give up
    // at most 3, so lowering by ten has to touch at least four levels. Index 14 is the last of the
    // fifteen, where the lowering must show.
    int lowered = 0;
    for (int n = 0; n < levels; ++n) {
        const int now = sheet.Int("LvlStatList:LvlStatHitDie[" + std::to_string(n) + "]");
        QVERIFY(now <= dice[static_cast<std::size_t>(n)] && now >= 1);
        lowered += dice[static_cast<std::size_t>(n)] - now;
    }
    QCOMPARE(lowered, 10);
    QVERIFY(sheet.Int("LvlStatList:LvlStatHitDie[14]") < dice[14]);

    // Enter forces an out-of-range value through: the rules refuse it and nothing changes.
    const std::vector<std::string> before = DumpLines(data);
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfmMinMax*>(modal);
        QVERIFY(dialog);
        dialog->edMax->setText(QString::number(upper + 50));
        QTest::keyClick(dialog->edMax, Qt::Key_Return);
    });
    QTest::mouseClick(sheet.Form->FrameStats->edHPMax, Qt::LeftButton);
    QCOMPARE(DumpDifference(before, DumpLines(data)), std::vector<std::string>{});
    QCOMPARE(sheet.Form->FrameStats->edHPMax->text(), QString::number(computed - 10));

    // Cancel changes nothing either.
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfmMinMax*>(modal);
        QVERIFY(dialog);
        // Five below the first maximum is a valid number and differs from the present one, so a
        // Cancel that stored it would be noticed.
        dialog->edMax->setText(QString::number(computed - 5));
        QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
    });
    QTest::mouseClick(sheet.Form->FrameStats->edHPMax, Qt::LeftButton);
    QCOMPARE(ComputedMaxHitPoints(data), computed - 10);
}

// Thousands are separated by commas, also in negative numbers. From one million on the number
// itself is no longer shown but replaced by "> 999,999", so 999999 and 1000000 mark the switch.
void TestPages::LimitTexts_data() {
    QTest::addColumn<qlonglong>("limit");
    QTest::addColumn<QString>("text");
    // The LL suffix is needed: Qt Test requires the type of each value to match its column, here
    // qlonglong, and a plain int would be rejected.
    QTest::newRow("0") << 0LL << "0";
    QTest::newRow("999") << 999LL << "999";
    QTest::newRow("1000") << 1000LL << "1,000";
    QTest::newRow("12345") << 12345LL << "12,345";
    QTest::newRow("999999") << 999999LL << "999,999";
    QTest::newRow("1000000") << 1000000LL << "> 999,999";
    QTest::newRow("negative") << -1234LL << "-1,234";
}

void TestPages::LimitTexts() {
    QFETCH(qlonglong, limit);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(LimitText(limit)), text);
}

// ---- the Edit menu -----------------------------------------------------------------------------

void TestPages::FindAndReplaceInTheFocusedField() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    TFrameVitals& v = *sheet.Form->FrameVitals;

    // Find wraps from the cursor to the start of the field.
    QLineEdit* first = v.edFirstName; // "testsorc"
    first->setFocus();
    // With the cursor at the end nothing lies ahead of it, so the match can only be found by
    // starting over. The capital letters show that case is ignored.
    first->setCursorPosition(first->text().size());
    QVERIFY(FindInField(first, QStringLiteral("SORC")));
    QCOMPARE(first->selectedText(), QStringLiteral("sorc")); // before the cursor: wrapped
    first->setCursorPosition(0);
    QVERIFY(FindInField(first, QStringLiteral("t")));
    QCOMPARE(first->selectionStart(), 0);
    QVERIFY(FindInField(first, QStringLiteral("t")));
    QCOMPARE(first->selectionStart(), 3); // after the selection: "tes[t]sorc"
    QVERIFY(FindInField(first, QStringLiteral("t")));
    QCOMPARE(first->selectionStart(), 0); // wrapped
    QVERIFY(!FindInField(first, QStringLiteral("zz")));

    // Through the menu: the dialog asks, and a text the field lacks is said so.
    OnNextModal([](QWidget* modal) {
        auto* input = modal->findChild<QLineEdit*>();
        QVERIFY(input);
        input->setText(QStringLiteral("nowhere"));
        QTest::keyClick(input, Qt::Key_Return);
    });
    // The menu action works on the focused field, so the focus has to be set before it is
    // triggered.
    first->setFocus();
    sheet.UI.Asked.clear();
    sheet.Form->actSearchFind->trigger();
    QCOMPARE(sheet.UI.Texts(), std::vector<std::string>{"Cannot find \"nowhere\""});

    // Replace All in the description writes the field once, and Undo takes it back.
    QPlainTextEdit* memo = v.meDesc;
    const std::string description = sheet.Text("Description");
    // Counted without regard to case, as the replacement does, so that the expected count equals
    // the number of replacements returned.
    const int lands =
        static_cast<int>(ToQt(description).count(QStringLiteral("lands"), Qt::CaseInsensitive));
    QVERIFY(lands > 0);
    memo->setFocus();
    // The new text contains the old one. The replacement must go on behind what it inserted, or
    // "landsmen" would be matched again and again.
    QCOMPARE(ReplaceAllInField(memo, QStringLiteral("lands"), QStringLiteral("landsmen")), lands);
    QCOMPARE(
        ToQt(sheet.Text("Description")),
        ToQt(description)
            .replace(QStringLiteral("lands"), QStringLiteral("landsmen"), Qt::CaseInsensitive));
    // A single undo restores the whole description, however many places were replaced.
    memo->undo();
    QCOMPARE(sheet.Text("Description"), description);

    // The Replace dialog: Replace changes the found text and moves to the next.
    sheet.Focus(v.edLastName);
    // From "pc pc", Find Next selects the first word and Replace turns the text into "npc pc" with
    // the second word selected. Replace All then matches every "pc", including the one inside
    // "npc", which gives "nnpc npc".
    Paste(v.edLastName, QStringLiteral("pc pc"));
    v.edLastName->setCursorPosition(0);
    OnNextModal([&](QWidget* modal) {
        modal->findChild<QLineEdit*>(QStringLiteral("edFindWhat"))->setText(QStringLiteral("pc"));
        modal->findChild<QLineEdit*>(QStringLiteral("edReplaceWith"))
            ->setText(QStringLiteral("npc"));
        auto* next = modal->findChild<QPushButton*>(QStringLiteral("btFindNext"));
        auto* replace = modal->findChild<QPushButton*>(QStringLiteral("btReplace"));
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(replace, Qt::LeftButton);
        QCOMPARE(v.edLastName->text(), QStringLiteral("npc pc"));
        QCOMPARE(v.edLastName->selectedText(), QStringLiteral("pc")); // the next one
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("btReplaceAll")),
                          Qt::LeftButton);
    });
    sheet.Form->actSearchReplace->trigger();
    QCOMPARE(v.edLastName->text(), QStringLiteral("nnpc npc"));
    QCOMPARE(sheet.Text("LastName"), std::string("nnpc npc"));
}

// Copy, paste, undo and cut act on whichever box has the focus when they are triggered. After each
// change the stored field is checked too, since a change made by the menu must be written just
// like one that is typed.
void TestPages::EditMenuActsOnTheFocusedBox() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    QLineEdit* deity = sheet.Form->FrameVitals->edDeity;
    QLineEdit* first = sheet.Form->FrameVitals->edFirstName;
    first->setFocus();
    first->selectAll();
    sheet.Form->actEditCopy->trigger();
    deity->setFocus();
    sheet.Form->actEditPaste->trigger();
    QCOMPARE(deity->text(), QStringLiteral("testsorc"));
    QCOMPARE(sheet.Text("Deity"), std::string("testsorc"));
    // The focus is still in the deity box, so this takes back the paste there, and the field
    // becomes empty again along with the box.
    sheet.Form->actEditUndo->trigger();
    QVERIFY(deity->text().isEmpty());
    QCOMPARE(sheet.Text("Deity"), std::string());
    first->setFocus();
    first->selectAll();
    sheet.Form->actEditCut->trigger();
    QVERIFY(first->text().isEmpty());
    QCOMPARE(sheet.Text("FirstName"), std::string());
}

// ---- the window around the pages --------------------------------------------------------------

void TestPages::FailedOpenShowsNoPage() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    sheet.Show(4);
    TfmSkin& f = *sheet.Form;
    QCOMPARE(f.imgForm->Picture(), f.Skin.Image("form_classes"));
    sheet.UI.OpenAnswers.push_back(std::nullopt); // the open dialog is cancelled
    f.ExecuteFileOpen();
    QVERIFY(!f.DocumentLoaded());
    QCOMPARE(f.CurrentPage, 0);
    QCOMPARE(f.imgForm->Picture(), f.Skin.Image("form"));
    // Pages count from 1 and the buttons from 0. With page 0 current, every button must show the
    // picture for a page that is not chosen.
    for (int p = 1; p <= 7; ++p)
        QCOMPARE(f.PageButtons[p - 1]->Picture(),
                 f.Skin.SkinImages[f.Skin.PageButtonImageIndex(p, false)]);
    QVERIFY(f.FrameVitals->edFirstName->text().isEmpty());
}

namespace {

// Edits the first five pages (last name, sound set, Charisma, experience, the first skill's
// rank) and shows the feats page; answers the first feat row the character lacks (-1: none).
int EditPagesOneToFive(TSheet& sheet) {
    TfmSkin& f = *sheet.Form;
    // Relies on page 1 being shown, as it is right after Open. The number boxes further down get
    // no Enter; leaving the page through Show is what stores them.
    Type(f.FrameVitals->edLastName, QStringLiteral("Stormborn"));
    sheet.Show(2);
    Choose(f.FrameAppearance->cbSoundSet, 3);
    sheet.Show(3);
    Type(f.FrameStats->edCHA, QStringLiteral("20"));
    sheet.Show(4);
    Type(f.FrameClasses->edExp, QStringLiteral("120000"));
    sheet.Show(5);
    QTableWidget* grid = f.FrameSkills->vlSkills;
    grid->setFocus();
    grid->setCurrentCell(0, 1);
    auto* cell = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(0, 1)));
    // Without an open editor there is nothing to type into, and the same -1 is answered as when no
    // feat is lacking. Both callers check for it before going on.
    if (!cell) return -1;
    cell->setText(QStringLiteral("9"));
    sheet.Show(6); // the pending cell is stored before the page changes
    QListWidget* feats = f.FrameFeats->clFeats;
    for (int i = 0; i < feats->count(); ++i)
        if (feats->item(i)->checkState() != Qt::Checked &&
            sheet.Lists().LookupInt("Feats", "feat", i, "index") > 0)
            return i;
    return -1;
}

} // namespace

// Makes one change on each of pages 1 to 6, saves, loads the file again and accounts for every
// line that differs. Wanted changes that are absent and additional ones both make it fail.
void TestPages::ChangedOnEveryPageSavesExactlyThoseChanges() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    const std::vector<std::string> original = DumpLines(sheet.Data());
    const int rank0 = sheet.Int("SkillList:Rank[0]");
    // If the sample already held rank 9, typing 9 would change nothing and the count of rank lines
    // below would be off.
    QVERIFY(rank0 != 9);
    TfmSkin& f = *sheet.Form;
    const int absent = EditPagesOneToFive(sheet);
    QVERIFY(absent >= 0);
    f.FrameFeats->clFeats->item(absent)->setCheckState(Qt::Checked);
    sheet.Show(7);

    QTemporaryDir out;
    const std::string saved = out.filePath(QStringLiteral("changed.bic")).toStdString();
    QVERIFY(f.PC->SaveCharacter(saved));
    std::unique_ptr<TNwnData> again = LoadFile(saved);
    QVERIFY(again);
    const int soundset = sheet.Lists().LookupInt("Soundsets", "soundset", 3, "index");
    const int feat = sheet.Lists().LookupInt("Feats", "feat", absent, "index");
    const std::vector<std::string> changed = DumpDifference(original, DumpLines(*again));
    std::vector<std::string> plain; // without the indentation
    for (const std::string& line : changed) {
        std::string l = line;
        // Keeps the two-character mark and removes everything up to the opening bracket. With four
        // blanks after the mark the bracket is at 6, so four characters are erased from position 2
        // and the line begins "- <element".
        l.erase(2, l.find('<') - 2);
        plain.push_back(l);
    }
    const std::vector<std::string> expected = {
        "- <element name=\"LastName\" type=\"STRREF\" value=\"pc\"/>",
        "+ <element name=\"LastName\" type=\"STRREF\" value=\"Stormborn\"/>",
        "- <element name=\"SoundSetFile\" type=\"UINT16\" value=\"216\"/>",
        "+ <element name=\"SoundSetFile\" type=\"UINT16\" value=\"" + std::to_string(soundset) +
            "\"/>",
        "- <element name=\"Cha\" type=\"UINT8\" value=\"19\"/>",
        "+ <element name=\"Cha\" type=\"UINT8\" value=\"20\"/>",
        "- <element name=\"Experience\" type=\"UINT32\" value=\"105000\"/>",
        "+ <element name=\"Experience\" type=\"UINT32\" value=\"120000\"/>",
    };
    // The order of the lines follows the file; compare as sets of changes, then the rest.
    for (const std::string& want : expected)
        QVERIFY2(std::find(plain.begin(), plain.end(), want) != plain.end(), want.c_str());
    // The skill rank and the new feat Entry are the other changes, and nothing else.
    int skill = 0, featLines = 0;
    // The rank gives two lines, the old and the new. The feat gives three, all added: the start of
    // its Entry, the feat number and the end of the Entry.
    for (const std::string& line : plain) {
        if (line.find("name=\"Rank\"") != std::string::npos) ++skill;
        if (line == "+ <element name=\"Feat\" type=\"UINT16\" value=\"" + std::to_string(feat) +
                        "\"/>" ||
            line.rfind("+ <entry code=\"0\" count=\"1\"", 0) == 0 || line == "+ </entry>")
            ++featLines;
    }
    QCOMPARE(sheet.Int("SkillList:Rank[0]"), 9);
    QCOMPARE(skill, 2);
    QCOMPARE(featLines, 3);
    // Eight expected lines, two for the rank and three for the feat make thirteen. Any further
    // difference raises the size and fails here, even though the searches above would not notice
    // it.
    QCOMPARE(static_cast<int>(plain.size()), int(expected.size()) + skill + featLines);
}

// Every edit on any page becomes a step in one common history of the document. The test goes back
// a few steps by key, then all the way, and forward again, comparing the complete XML at both
// ends.
void TestPages::UndoAndRedoAcrossThePages() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    TfmSkin& f = *sheet.Form;
    const std::string opened = sheet.Data().XmlText();
    const std::string lastName = sheet.Text("LastName");
    const int absent = EditPagesOneToFive(sheet);
    QVERIFY(absent >= 0);
    QListWidget* feats = f.FrameFeats->clFeats;
    const int featsBefore = GetListCount(sheet.Data(), "FeatList");
    feats->item(absent)->setCheckState(Qt::Checked);
    QCOMPARE(GetListCount(sheet.Data(), "FeatList"), featsBefore + 1);
    sheet.Show(1);
    const std::string edited = sheet.Data().XmlText();
    QVERIFY(edited != opened);
    QVERIFY(f.isWindowModified() || f.PC->Document.Modified());

    // Away from the text boxes the keys go to the document; the page shown reads it again.
    f.setFocus();
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier); // the feat
    QCOMPARE(GetListCount(sheet.Data(), "FeatList"), featsBefore);
    QCOMPARE(sheet.Int("SkillList:Rank[0]"), 9);
    // Steps come back in reverse order of the edits, whichever page is shown: the feat first, then
    // the skill rank, then the experience. Charisma was edited before these and must still be 20
    // after the third step.
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier); // the rank
    QVERIFY(sheet.Int("SkillList:Rank[0]") != 9);
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier); // the experience
    QCOMPARE(sheet.Text("Experience"), std::string("105000"));
    QCOMPARE(sheet.Int("Cha"), 20);
    while (f.PC->Document.CanUndo())
        f.actEditUndo->trigger();
    QCOMPARE(sheet.Data().XmlText(), opened);
    QCOMPARE(f.FrameVitals->edLastName->text().toStdString(), lastName);
    // Going back to the opened state also clears the mark for unsaved changes, not only the
    // values.
    QVERIFY(!f.PC->Document.Modified());
    QVERIFY(!f.isWindowModified());
    // The last name was the first edit, so a single redo brings it back. The whole word returns at
    // once, which shows that its letters were joined into one step.
    QTest::keyClick(&f, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(f.FrameVitals->edLastName->text(), QStringLiteral("Stormborn"));
    while (f.PC->Document.CanRedo())
        QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(sheet.Data().XmlText(), edited);

    // A text box with something to undo keeps Ctrl+Z for itself.
    QLineEdit* deity = f.FrameVitals->edDeity;
    sheet.Focus(deity);
    QTest::keyClicks(deity, QStringLiteral("Ao"));
    QTest::keyClick(deity, Qt::Key_Z, Qt::ControlModifier);
    // Qt may take back one letter or both, depending on how it joins the typed keys, so either
    // result is accepted.
    QVERIFY(deity->text().isEmpty() || deity->text() == QStringLiteral("A"));
    QCOMPARE(sheet.Text("Experience"), std::string("120000"));
}

// Supplies the main function with the application object that widgets need. The moc file is
// included after the class because a class with Q_OBJECT that is defined in a source file needs
// its generated code in the same unit.
QTEST_MAIN(TestPages)
#include "test_Pages.moc"
