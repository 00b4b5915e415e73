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

const char* const Sorcerer = "rollnw_testsorcpc1.bic";
const char* const Fighter = "rollnw_daeris1.bic";

/// The feat numbers of "FeatList" in order.
std::vector<int> FeatList(TSheet& sheet) {
    std::vector<int> out;
    const int count = GetListCount(sheet.Data(), "FeatList");
    for (int n = 0; n < count; ++n)
        out.push_back(sheet.Int("FeatList:Feat[" + std::to_string(n) + "]"));
    return out;
}

/// The Feats item of a feat number.
int FeatItem(TSheet& sheet, int feat) {
    return sheet.Position("Feats", "feat", feat);
}

} // namespace

class TestPages : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (!HaveSamples()) QSKIP("no sample characters beside the project");
    }
    void PagesShowTheCharacter_data();
    void PagesShowTheCharacter();
    void ShowingEveryPageChangesNothing();
    void BoxesWriteTheirFieldWithItsType_data();
    void BoxesWriteTheirFieldWithItsType();
    void NumbersTheFieldCannotHoldAreRefused_data();
    void NumbersTheFieldCannotHoldAreRefused();
    void NameIntoBlueprintWithoutStringsIsKept();
    void StoredNumberMissingFromTheListIsKept();
    void PortraitNumberAndName();
    void BrowseChoosesThePortraitName();
    void AlignmentPictures_data();
    void AlignmentPictures();
    void AlignmentFollowsTheOtherAxisAndIsLimited();
    void DomainsGoIntoClassesThatHaveThem();
    void SkillRanksAreLimited();
    void FeatMarksShowWhatTheListHolds();
    void AbilityModifierMessage_data();
    void AbilityModifierMessage();
    void CurrentHitPointsGoIntoEveryHitPointField();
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
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("vitals");  // first, last, gender, race, age, description start
    QTest::addColumn<QStringList>("stats");   // six abilities, three saves, gold, hit points
    QTest::addColumn<QStringList>("classes"); // class 1, level 1, class 2, experience, lc, ge
    QTest::newRow("sorcerer") << Sorcerer
                              << QStringList{"testsorc", "pc", "Male", "Elf", "120", "Wanderlust"}
                              << QStringList{"10", "14", "14", "12", "10", "19",
                                             "8",  "6",  "9",  "75", "90"}
                              << QStringList{"Sorcerer", "15", "", "105000", "15", "50"};
    QTest::newRow("fighter") << Fighter
                             << QStringList{"Daeris", "", "Male", "Dwarf", "50", "You left"}
                             << QStringList{"16", "13", "16", "10", "10", "9",
                                            "1",  "6",  "0",  "50", "14"}
                             << QStringList{"Fighter", "1", "", "0", "50", "85"};
}

void TestPages::PagesShowTheCharacter() {
    QFETCH(QString, file);
    QFETCH(QStringList, vitals);
    QFETCH(QStringList, stats);
    QFETCH(QStringList, classes);
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(qPrintable(file))));
    TfmSkin& f = *sheet.Form;
    QCOMPARE(f.CurrentPage, 1);

    TFrameVitals& v = *f.FrameVitals;
    QCOMPARE(v.edFirstName->text(), vitals[0]);
    QCOMPARE(v.edLastName->text(), vitals[1]);
    QCOMPARE(v.cbGender->currentText(), vitals[2]);
    QCOMPARE(v.cbRace->currentText(), vitals[3]);
    QCOMPARE(v.edAge->text(), vitals[4]);
    QVERIFY(v.edSubrace->text().isEmpty());
    QVERIFY(v.meDesc->toPlainText().startsWith(vitals[5]));
    QCOMPARE(v.meDesc->toPlainText(), ToQt(sheet.Text("Description")));

    sheet.Show(2);
    TFrameAppearance& a = *f.FrameAppearance;
    QCOMPARE(a.edPortrait->text(), ToQt(sheet.Text("Portrait")));
    QCOMPARE(a.cbPortraitId->currentIndex(), -1); // no "PortraitId" in these characters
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
    const QLineEdit* numbers[] = {s.edSTR,      s.edDEX,  s.edCON,     s.edINT,
                                  s.edWIS,      s.edCHA,  s.edRefSave, s.edFortSave,
                                  s.edWillSave, s.edGold, s.edHPCurr};
    for (int i = 0; i < 11; ++i)
        QCOMPARE(numbers[i]->text(), stats[i]);
    // The maximum follows the level history, not the stored field.
    QCOMPARE(s.edHPMax->text(), QString::number(ComputedMaxHitPoints(sheet.Data())));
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
    for (int n = 0; n < std::min(skills, grid->rowCount()); ++n) {
        const int rank = sheet.Int("SkillList:Rank[" + std::to_string(n) + "]");
        QCOMPARE(grid->item(n, 1)->text(), rank == 0 ? QString() : QString::number(rank));
        shownRanks += rank > 0;
    }
    QVERIFY(shownRanks > 0);

    sheet.Show(6);
    QListWidget* feats = f.FrameFeats->clFeats;
    std::set<int> held;
    for (int feat : FeatList(sheet))
        if (FeatItem(sheet, feat) >= 0) held.insert(FeatItem(sheet, feat));
    QVERIFY(!held.empty());
    for (int i = 0; i < feats->count(); ++i)
        QCOMPARE(feats->item(i)->checkState() == Qt::Checked, held.count(i) > 0);
}

void TestPages::ShowingEveryPageChangesNothing() {
    const char* const files[] = {Sorcerer, Fighter, "nwnlib_wellformed_gff.bic",
                                 "rollnw_nw_chicken.utc", "rollnw_wizard_pm.utc"};
    QTemporaryDir out;
    for (const char* file : files) {
        TSheet sheet;
        QVERIFY2(sheet.Open(Sample(file)), file);
        const std::vector<std::string> before = DumpLines(sheet.Data());
        for (int page = 1; page <= 7; ++page)
            sheet.Show(page);
        sheet.Show(1);
        const std::string saved = out.filePath(QString::fromLatin1(file)).toStdString();
        QVERIFY(sheet.Form->PC->SaveCharacter(saved));
        std::unique_ptr<TNwnPackageData> again = LoadFile(saved);
        QVERIFY(again);
        QCOMPARE(DumpDifference(before, DumpLines(*again)), std::vector<std::string>{});
        // Not even the object numbers moved.
        std::unique_ptr<TNwnPackageData> original = LoadFile(Sample(file));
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
    QTest::newRow("age with a letter") << 1 << "edAge"
                                       << "3a"
                                       << "Age" << int(TypeINT32) << "120"
                                       << "";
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
    if (typed.isEmpty()) {
        Type(edit, typed);
    } else {
        Paste(edit, typed);
    }
    QCOMPARE(edit->text(), shown);
    QCOMPARE(int(sheet.Type(path)), type);
    QCOMPARE(ToQt(sheet.Text(path)), value);
    QCOMPARE(sheet.Data().FindElement(path)->Owner, sheet.Data().RootEntry());
    if (shown == value) { // the page filled again shows what was stored
        sheet.Show(page == 1 ? 2 : 1);
        sheet.Show(page);
        QCOMPARE(edit->text(), shown);
    }
}

void TestPages::NumbersTheFieldCannotHoldAreRefused_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("label");
    QTest::newRow("-1 in strength") << 3 << "edSTR"
                                    << "-1"
                                    << "Str";
    QTest::newRow("-1 in experience") << 4 << "edExp"
                                      << "-1"
                                      << "Experience";
    QTest::newRow("gold past 32 bits") << 3 << "edGold"
                                       << "999999999999"
                                       << "Gold";
    QTest::newRow("age past 32 bits") << 1 << "edAge"
                                      << "99999999999"
                                      << "Age";
    QTest::newRow("40000 current hit points") << 3 << "edHPCurr"
                                              << "40000"
                                              << "HitPoints";
}

void TestPages::NumbersTheFieldCannotHoldAreRefused() {
    QFETCH(int, page);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, label);
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    const std::vector<std::string> before = DumpLines(sheet.Data());
    sheet.Show(page);
    auto* edit = sheet.Form->FramePanel->findChild<QLineEdit*>(box);
    QVERIFY(edit);
    edit->setMaxLength(32767); // the pasted text is longer than some boxes take
    Paste(edit, typed);
    QVERIFY2(edit->text().isEmpty(), qPrintable(edit->text()));
    QCOMPARE(DumpDifference(before, DumpLines(sheet.Data())), std::vector<std::string>{});
}

void TestPages::NameIntoBlueprintWithoutStringsIsKept() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample("rollnw_nw_chicken.utc")));
    QCOMPARE(sheet.Data().FindElement("FirstName")->Value.StrRef().Count(), 0);
    Type(sheet.Form->FrameVitals->edFirstName, QStringLiteral("Henrietta"));
    const TBicStrRef& name = sheet.Data().FindElement("FirstName")->Value.StrRef();
    QCOMPARE(name.Count(), 1);
    QCOMPARE(sheet.Text("FirstName"), std::string("Henrietta"));
}

void TestPages::StoredNumberMissingFromTheListIsKept() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    UpdateElementInt(sheet.Data(), "Gender", 7);
    sheet.Show(2);
    sheet.Show(1);
    QComboBox* gender = sheet.Form->FrameVitals->cbGender;
    QCOMPARE(gender->currentIndex(), -1);
    QCOMPARE(sheet.Int("Gender"), 7);
    const int female = gender->findText(QStringLiteral("Female"));
    QVERIFY(female > 0);
    Choose(gender, female);
    QCOMPARE(sheet.Int("Gender"), sheet.Lists().LookupInt("Genders", "gender", female, "index"));
    QCOMPARE(int(sheet.Type("Gender")), int(TypeUINT8));
}

void TestPages::PortraitNumberAndName() {
    // Pictures of our own for two names; every other name has none.
    TSheet sheet([](const QString& root) {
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
    const auto near = [](QColor c, Qt::GlobalColor want) {
        const QColor w(want);
        return std::abs(c.red() - w.red()) < 24 && std::abs(c.green() - w.green()) < 24 &&
               std::abs(c.blue() - w.blue()) < 24;
    };
    QVERIFY(near(colour(), Qt::red)); // the name's picture: no portrait number

    // A number whose picture is missing shows the placeholder and is still written.
    const int withoutPicture = a.cbPortraitId->findText(QStringLiteral("po_dw_f_01_"));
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
    QCOMPARE(a.cbPortraitId->currentIndex(), -1);
}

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
    WriteFile(folder + QStringLiteral("Portraits.vesk.txt"),
              "[categories]\nDwarf\nElf\n[dwarf]\npo_dw_m_06_|0\n[elf]\npo_el_f_02_|1\n");
    QString opened;
    OnNextModal([&](QWidget* modal) {
        auto* browser = qobject_cast<TfmPickPortrait*>(modal);
        QVERIFY(browser);
        opened = browser->edPortrait->text(); // the page's name, preselected
        browser->cbRace->setCurrentIndex(0);  // "( All )": both names
        browser->cbGender->setCurrentIndex(0);
        browser->BrowseGrid->setCurrentCell(0, 1); // the user selects the second picture
        QTest::mouseClick(browser->btOK, Qt::LeftButton);
    });
    QTest::mouseClick(a.imgBrowse, Qt::LeftButton);
    QCOMPARE(opened, QStringLiteral("po_dw_m_06_"));
    QCOMPARE(a.edPortrait->text(), QStringLiteral("po_el_f_02_"));
    QCOMPARE(sheet.Text("Portrait"), std::string("po_el_f_02_"));
    QCOMPARE(int(sheet.Type("Portrait")), int(TypeRESREF));
}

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
    QCOMPARE(LawChaosPicture(lawChaos, goodEvil), lcPicture);
    QCOMPARE(GoodEvilPicture(goodEvil), gePicture);

    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    UpdateElementInt(sheet.Data(), "LawfulChaotic", lawChaos);
    UpdateElementInt(sheet.Data(), "GoodEvil", goodEvil);
    sheet.Show(4);
    TFrameClasses& c = *sheet.Form->FrameClasses;
    QCOMPARE(c.img32LC->Picture(), c.bmp32List[lcPicture]);
    QCOMPARE(c.img32GE->Picture(), c.bmp32List[gePicture]);
    // The skin's seven pictures are told apart.
    QVERIFY(c.bmp32List[lcPicture] != c.bmp32List[(lcPicture + 1) % 4]);
}

void TestPages::AlignmentFollowsTheOtherAxisAndIsLimited() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    UpdateElementInt(sheet.Data(), "LawfulChaotic", 50);
    sheet.Show(4);
    TFrameClasses& c = *sheet.Form->FrameClasses;
    QCOMPARE(c.img32LC->Picture(), c.bmp32List[AlignLcTrue]);
    Type(c.edGE, QStringLiteral("20"));
    QCOMPARE(sheet.Int("GoodEvil"), 20);
    QCOMPARE(c.img32LC->Picture(), c.bmp32List[AlignLcNeutral]);
    QCOMPARE(c.img32GE->Picture(), c.bmp32List[AlignGeEvil]);
    Paste(c.edLC, QStringLiteral("150"));
    QCOMPARE(sheet.Int("LawfulChaotic"), 100);
    QCOMPARE(c.edLC->text(), QStringLiteral("150")); // the box is not corrected
    QCOMPARE(c.img32LC->Picture(), c.bmp32List[AlignLcLawful]);
    // Text that is not a number empties the box; its leading digits still count.
    Paste(c.edLC, QStringLiteral("4x"));
    QVERIFY(c.edLC->text().isEmpty());
    QCOMPARE(sheet.Int("LawfulChaotic"), 4);
    // A character without the field keeps none; the pictures still follow the box.
    QVERIFY(DeleteElementByPath(sheet.Data(), "GoodEvil"));
    Paste(c.edGE, QStringLiteral("90"));
    QVERIFY(!sheet.Has("GoodEvil"));
    QCOMPARE(c.img32GE->Picture(), c.bmp32List[AlignGeGood]);
}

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
    sheet.Show(3);
    sheet.Show(4);
    QCOMPARE(c.cbDomain1->currentIndex(), sheet.Position("Domains", "domain", 0));
    QCOMPARE(c.cbDomain2->currentIndex(), sheet.Position("Domains", "domain", 1));
    Choose(c.cbDomain2, 5);
    QCOMPARE(sheet.Int("ClassList:Domain2[0]"),
             sheet.Lists().LookupInt("Domains", "domain", 5, "index"));
    QCOMPARE(sheet.Int("ClassList:Domain1[0]"), 0);
}

void TestPages::SkillRanksAreLimited() {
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
    enter(3, QStringLiteral("200"));
    QCOMPARE(grid->item(3, 1)->text(), QStringLiteral("127"));
    QCOMPARE(sheet.Int("SkillList:Rank[3]"), 127);
    enter(4, QStringLiteral("x"));
    QVERIFY(grid->item(4, 1)->text().isEmpty());
    QCOMPARE(sheet.Int("SkillList:Rank[4]"), 0);
    enter(5, QStringLiteral("-4"));
    QVERIFY(grid->item(5, 1)->text().isEmpty());
    QCOMPARE(sheet.Int("SkillList:Rank[5]"), 0);
    enter(6, QStringLiteral("7"));
    QCOMPARE(sheet.Int("SkillList:Rank[6]"), 7);
    QCOMPARE(int(sheet.Type("SkillList:Rank[6]")), int(TypeUINT8));
}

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
        list->scrollToItem(list->item(item));
        const QRect box = TFeatDelegate::CheckRect(list->visualItemRect(list->item(item)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    };

    // A feat the character lacks: checking adds exactly one Entry, at the end.
    int absent = -1;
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
    SetElementInt(sheet.Data(), "FeatList:Feat", first, true, TypeUINT16);
    sheet.Show(5);
    sheet.Show(6);
    const int item = FeatItem(sheet, first);
    QVERIFY(checked(item));
    click(item);
    QCOMPARE(FeatList(sheet), before);
    QVERIFY(checked(item));
    click(item);
    QVERIFY(!checked(item));
    const std::vector<int> left = FeatList(sheet);
    QCOMPARE(std::count(left.begin(), left.end(), first), 0);

    // A list rewritten elsewhere: the fill shows exactly what is left.
    const int second = FeatItem(sheet, FeatList(sheet).front());
    QVERIFY(checked(second));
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
    if (message.isEmpty()) {
        QCOMPARE(sheet.UI.Asked.size(), std::size_t(0));
        QVERIFY(strength->text().isEmpty());
    } else {
        QCOMPARE(sheet.UI.Texts(), std::vector<std::string>{message.toStdString()});
    }
    QCOMPARE(sheet.Int("Str"), stored);
}

void TestPages::CurrentHitPointsGoIntoEveryHitPointField() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    sheet.Show(3);
    Paste(sheet.Form->FrameStats->edHPCurr, QStringLiteral("50"));
    for (const char* label : {"HitPoints", "CurrentHitPoints", "PregameCurrent"})
        QCOMPARE(sheet.Int(label), 50);
    QCOMPARE(sheet.Int("MaxHitPoints"), 90);
}

void TestPages::MaxHitPointsDialog() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    sheet.Show(3);
    TNwnPackageData& data = sheet.Data();
    const int lower = MaxHitPointsLowerLimit(data), upper = MaxHitPointsUpperLimit(data);
    const int computed = ComputedMaxHitPoints(data);
    QVERIFY(lower < computed && upper > computed + 10);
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
        dialog->edMax->setText(QString::number(upper + 1));
        QVERIFY(!dialog->btSet->isEnabled());
        dialog->edMax->setText(QStringLiteral("abc"));
        QVERIFY(!dialog->btSet->isEnabled());
        dialog->edMax->setText(QString::number(computed + 10));
        QVERIFY(dialog->btSet->isEnabled());
        checked = true;
        QTest::mouseClick(dialog->btSet, Qt::LeftButton);
    });
    QTest::mouseClick(sheet.Form->FrameStats->edHPMax, Qt::LeftButton);
    QVERIFY(checked);
    // Raised by ten: the first levels' dice went up, and the field and the page follow.
    QCOMPARE(ComputedMaxHitPoints(data), computed + 10);
    QCOMPARE(sheet.Int("MaxHitPoints"), computed + 10);
    QCOMPARE(sheet.Form->FrameStats->edHPMax->text(), QString::number(computed + 10));
    int raised = 0;
    for (int n = 0; n < levels; ++n) {
        const int now = sheet.Int("LvlStatList:LvlStatHitDie[" + std::to_string(n) + "]");
        QVERIFY(now >= dice[static_cast<std::size_t>(n)]);
        raised += now - dice[static_cast<std::size_t>(n)];
    }
    QCOMPARE(raised, 10);
    QVERIFY(sheet.Int("LvlStatList:LvlStatHitDie[0]") > dice[0]);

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
    QCOMPARE(sheet.Form->FrameStats->edHPMax->text(), QString::number(computed + 10));

    // Cancel changes nothing either.
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfmMinMax*>(modal);
        QVERIFY(dialog);
        dialog->edMax->setText(QString::number(computed + 5));
        QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
    });
    QTest::mouseClick(sheet.Form->FrameStats->edHPMax, Qt::LeftButton);
    QCOMPARE(ComputedMaxHitPoints(data), computed + 10);
}

void TestPages::LimitTexts_data() {
    QTest::addColumn<qlonglong>("limit");
    QTest::addColumn<QString>("text");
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
    first->setFocus();
    sheet.UI.Asked.clear();
    sheet.Form->actSearchFind->trigger();
    QCOMPARE(sheet.UI.Texts(), std::vector<std::string>{"Cannot find \"nowhere\""});

    // Replace All in the description writes the field once, and Undo takes it back.
    QPlainTextEdit* memo = v.meDesc;
    const std::string description = sheet.Text("Description");
    const int lands =
        static_cast<int>(ToQt(description).count(QStringLiteral("lands"), Qt::CaseInsensitive));
    QVERIFY(lands > 0);
    memo->setFocus();
    QCOMPARE(ReplaceAllInField(memo, QStringLiteral("lands"), QStringLiteral("landsmen")), lands);
    QCOMPARE(
        ToQt(sheet.Text("Description")),
        ToQt(description)
            .replace(QStringLiteral("lands"), QStringLiteral("landsmen"), Qt::CaseInsensitive));
    memo->undo();
    QCOMPARE(sheet.Text("Description"), description);

    // The Replace dialog: Replace changes the found text and moves to the next.
    sheet.Focus(v.edLastName);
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
    for (int p = 1; p <= 7; ++p)
        QCOMPARE(f.PageButtons[p - 1]->Picture(),
                 f.Skin.SkinImages[f.Skin.PageButtonImageIndex(p, false)]);
    QVERIFY(f.FrameVitals->edFirstName->text().isEmpty());
}

void TestPages::ChangedOnEveryPageSavesExactlyThoseChanges() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    const std::vector<std::string> original = DumpLines(sheet.Data());
    const int rank0 = sheet.Int("SkillList:Rank[0]");
    QVERIFY(rank0 != 9);
    TfmSkin& f = *sheet.Form;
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
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(0, 1)));
    QVERIFY(editor);
    editor->setText(QStringLiteral("9"));
    sheet.Show(6); // the pending cell is stored before the page changes
    QListWidget* feats = f.FrameFeats->clFeats;
    int absent = -1;
    for (int i = 0; i < feats->count() && absent < 0; ++i)
        if (feats->item(i)->checkState() != Qt::Checked &&
            sheet.Lists().LookupInt("Feats", "feat", i, "index") > 0)
            absent = i;
    feats->item(absent)->setCheckState(Qt::Checked);
    sheet.Show(7);

    QTemporaryDir out;
    const std::string saved = out.filePath(QStringLiteral("changed.bic")).toStdString();
    QVERIFY(f.PC->SaveCharacter(saved));
    std::unique_ptr<TNwnPackageData> again = LoadFile(saved);
    QVERIFY(again);
    const int soundset = sheet.Lists().LookupInt("Soundsets", "soundset", 3, "index");
    const int feat = sheet.Lists().LookupInt("Feats", "feat", absent, "index");
    const std::vector<std::string> changed = DumpDifference(original, DumpLines(*again));
    std::vector<std::string> plain; // without the indentation
    for (const std::string& line : changed) {
        std::string l = line;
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
    QCOMPARE(static_cast<int>(plain.size()), int(expected.size()) + skill + featLines);
}

void TestPages::UndoAndRedoAcrossThePages() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(Sorcerer)));
    TfmSkin& f = *sheet.Form;
    const std::string opened = sheet.Data().XmlText();
    const std::string lastName = sheet.Text("LastName");
    Type(f.FrameVitals->edLastName, QStringLiteral("Stormborn"));
    sheet.Show(2);
    Choose(f.FrameAppearance->cbSoundSet, 3);
    sheet.Show(3);
    Type(f.FrameStats->edCHA, QStringLiteral("20"));
    sheet.Show(4);
    Type(f.FrameClasses->edExp, QStringLiteral("120000"));
    sheet.Show(1);
    const std::string edited = sheet.Data().XmlText();
    QVERIFY(edited != opened);
    QVERIFY(f.isWindowModified() || f.PC->Document.Modified());

    // Away from the text boxes the keys go to the document; the page shown reads it again.
    f.setFocus();
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(sheet.Text("Experience"), std::string("105000"));
    QCOMPARE(sheet.Int("Cha"), 20);
    while (f.PC->Document.CanUndo())
        f.actEditUndo->trigger();
    QCOMPARE(sheet.Data().XmlText(), opened);
    QCOMPARE(f.FrameVitals->edLastName->text().toStdString(), lastName);
    QVERIFY(!f.PC->Document.Modified());
    QVERIFY(!f.isWindowModified());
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
    QVERIFY(deity->text().isEmpty() || deity->text() == QStringLiteral("A"));
    QCOMPARE(sheet.Text("Experience"), std::string("120000"));
}

QTEST_MAIN(TestPages)
#include "test_Pages.moc"
