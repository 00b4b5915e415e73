// The Character Converter Wizard on real characters: a player turned into a blueprint inside
// a new package with its export information, and back into a player the Classes and Levels
// Wizard accepts; the ResRef derivation; skill ranks and feats kept through a new level
// history; the expert page writing only what it should; and tasks that fail part-way.
#include "ResultPrinter.h"
#include "WizardFixtures.h"
#include "structures/Header_Packages.h"
#include "ui/wizards/Form_CCW.h"
#include "ui/wizards/Form_CLW.h"

#include <QtTest>

using namespace vesk;
using namespace vesk::test;

namespace {

// A player file with a full level history; the two samples below are blueprints without one.
const char* const Sorcerer = "rollnw_testsorcpc1.bic";
const char* const Wizard = "rollnw_wizard_pm.utc"; // blueprint: wizard 15, class 34 level 6
const char* const Chicken = "rollnw_nw_chicken.utc";

// A macro and not a function, because QSKIP returns from the function it stands in: here that has
// to be the test itself.
#define REQUIRE_SAMPLE(c, name)                                                                    \
    if (!(c).Open(name)) QSKIP("sample character not available")

/// From the first page: chooses the mode and presses Next.
void Start(TfmCCW& w, int mode) {
    w.SetChoice(mode);
    w.jbtNext->click();
    // The changed button text shows that the settings page was reached. A failure here is recorded
    // but returns from this helper only, so the calling test runs on.
    QCOMPARE(w.jbtNext->text(), QStringLiteral("&Finish"));
}

/// The resources of a package by "name.type code".
QStringList Resources(const std::string& file) {
    TMemoryStream stream = TMemoryStream::LoadFromFile(file);
    TPackageIndex index;
    // The text stands in for the list, so a comparison with the expected names fails and says why.
    if (ReadPackageIndex(stream, index) != ResultSucceeded) return {"not a package"};
    QStringList out;
    for (const TPackageKey& key : index.Keys)
        out << QString::fromStdString(KeyDisplayName(key)) + u'.' + QString::number(key.Type);
    return out;
}

/// Loads resource Row of a package as a structure of its own.
bool LoadResource(TNwnData& into, TScriptedUI& ui, const std::string& file, int row) {
    ui.OnPickResource = ui.SelectResource(row);
    TNwnPackageData intoFile(into);
    intoFile.UI = &ui;
    into.LogLevel = 0;
    return intoFile.LoadFromFile(file) == ResultSucceeded;
}

// A missing file and an empty one both give an empty array, so a test that cares about the
// difference has to check for existence itself.
QByteArray FileBytes(const std::string& file) {
    QFile f(QString::fromStdString(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCCW : public QObject {
    Q_OBJECT
private slots:
    void derivedResRef_data();
    void derivedResRef();
    void firstPagePreselection();
    void playerToBlueprintAndBack();
    void cancelledResourcePickerWritesNoExportInfo();
    void blueprintToPlayerKeepsRanksAndFeats();
    void blueprintToPlayerWithoutHitPointRebuildKeepsTheMaximum();
    void blueprintToPlayerSavesACopyAsACharacterFile();
    void characterCopyIsProposedAsABicInTheVault();
    void blueprintIntoAPackageAsksOnlyToReplaceAResource();
    void expertPageWritesOnlyWhatItShould();
    void failedTaskLeavesTheCharacterAsItWas();
    void unsavedChangesAreAskedAboutBeforeTheTask();
};

// The rule behind the rows: blanks are dropped, the rest is lower-cased, joined and cut to 16
// characters. "Anna Maria " with "van der Berg" gives the 19 letters annamariavanderberg, of which
// annamariavanderb remains. If nothing is left, a fixed name takes its place.
void TestCCW::derivedResRef_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("resRef");
    QTest::newRow("long names") << "Anna Maria "
                                << "van der Berg"
                                << "annamariavanderb";
    QTest::newRow("blanks only") << "  "
                                 << ""
                                 << "playercharacter";
    QTest::newRow("empty") << ""
                           << ""
                           << "playercharacter";
    QTest::newRow("short") << " Bob"
                           << "Smith "
                           << "bobsmith";
}

void TestCCW::derivedResRef() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, resRef);
    QCOMPARE(QString::fromStdString(DerivedResRef(first.toStdString(), last.toStdString())),
             resRef);

    // The settings page derives both boxes from the character's names.
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Sorcerer);
    // The names go into the character before the wizard is made, so its settings page works from
    // them.
    SetElementText(c.Data(), "FirstName", first.toStdString());
    SetElementText(c.Data(), "LastName", last.toStdString());
    TfmCCW w(c.PC, &c.UI);
    Start(w, TfmCCW::ModePCToNPC);
    QCOMPARE(w.jedPN_ResRef->text(), resRef);
    // The tag is the same derived name in upper case, the fallback name included.
    QCOMPARE(w.jedPN_Tag->text(), resRef.toUpper());
}

void TestCCW::firstPagePreselection() {
    TWizardCharacter pc;
    REQUIRE_SAMPLE(pc, Sorcerer);
    TfmCCW player(pc.PC, &pc.UI);
    // The wizard proposes the direction that makes sense for the character: a player is offered
    // the way to a blueprint, a blueprint the way to a player.
    QCOMPARE(player.ChoiceIndex(), int(TfmCCW::ModePCToNPC));
    QVERIFY(player.jlbMode->text().startsWith("Convert your PC to an NPC"));
    TWizardCharacter npc;
    REQUIRE_SAMPLE(npc, Chicken);
    TfmCCW blueprint(npc.PC, &npc.UI);
    QCOMPARE(blueprint.ChoiceIndex(), int(TfmCCW::ModeNPCToPC));
    // Back from a settings page forgets the mode.
    blueprint.jbtNext->click();
    blueprint.jbtBack->click();
    QCOMPARE(blueprint.Mode, int(TfmCCW::ModeNone));
    QVERIFY(!blueprint.jbtBack->isEnabled());
}

void TestCCW::playerToBlueprintAndBack() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Sorcerer);
    const std::string package = c.File("module.erf");
    TfmCCW w(c.PC, &c.UI);
    Start(w, TfmCCW::ModePCToNPC);
    QCOMPARE(w.jedPN_ResRef->text(), QStringLiteral("testsorcpc"));
    w.jcbPN_Palette->setCurrentIndex(2); // "Custom 3"
    c.UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{package, 2});
    std::string proposed;
    c.UI.OnPickResourceInto = [&](TPickResInto& picker) {
        proposed = picker.Name;
        picker.SelectType("utc");
        return picker.OKPressed(&c.UI);
    };
    c.UI.Answers = {TModalResult::No}; // not again
    w.jbtNext->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(proposed, std::string("testsorcpc")); // the picker proposes the ResRef

    TNwnData& d = c.Data();
    QCOMPARE(GetElementInt(d, "IsPC"), 0);
    QCOMPARE(GetElementInt(d, "PaletteID"), 2);
    QCOMPARE(GetElementText(d, "TemplateResRef"), std::string("testsorcpc"));
    QCOMPARE(GetElementText(d, "Tag"), std::string("TESTSORCPC"));
    QCOMPARE(d.Signature, std::string("UTC "));
    QCOMPARE(Resources(package), (QStringList{"testsorcpc.2027", "ExportInfo.2037"}));

    // The export information, field by field.
    TScriptedUI reader;
    TNwnData info;
    QVERIFY(LoadResource(info, reader, package, 1));
    QCOMPARE(info.Signature, std::string("GFF "));
    QCOMPARE(GetElementText(info, "Mod_MinGameVer"), std::string("1.27"));
    QCOMPARE(GetElementInt(info, "Expansion_Pack"), 0);
    QVERIFY(GetElementText(info, "Comments").rfind("Created with Vesk, v", 0) == 0);
    for (const char* list : {"Top", "Dependencies"}) {
        QCOMPARE(GetListCount(info, list), 1);
        QCOMPARE(GetElementText(info, std::string(list) + ":ResRef[0]"), std::string("testsorcpc"));
        QCOMPARE(info.FindElement(std::string(list) + ":ResRef[0]")->Type, TypeRESREF);
        QCOMPARE(GetElementInt(info, std::string(list) + ":ResType[0]"), 2027);
    }
    QVERIFY(ElementExists(info, "Missing"));
    QCOMPARE(GetListCount(info, "Missing"), 0);

    // The blueprint read back from the package converts back to a player.
    TWizardCharacter back;
    back.UI.OnPickResource = back.UI.SelectResource(0);
    QVERIFY(back.PC.OpenCharacter(package));
    QCOMPARE(back.Data().Signature, std::string("UTC "));
    QVERIFY(!IsPlayerWithLevels(back.Data()));
    TfmCCW again(back.PC, &back.UI);
    Start(again, TfmCCW::ModeNPCToPC);
    again.jckNP_Copy->setChecked(false);
    again.jckNP_Delete->setChecked(true);
    again.jbtNext->click();
    TNwnData& b = back.Data();
    QCOMPARE(b.Signature, std::string("BIC "));
    QCOMPARE(GetElementInt(b, "IsPC"), 1);
    for (const char* gone : {"TemplateResRef", "Tag", "PaletteID"})
        QVERIFY(!ElementExists(b, gone));
    QCOMPARE(HistoryHoldsTheTotals(b), std::string());
    TfmCLW clw(back.PC, back.Lists, &back.UI);
    QVERIFY(clw.FormShow());
}

void TestCCW::cancelledResourcePickerWritesNoExportInfo() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Sorcerer);
    const std::string fresh = c.File("fresh.erf");
    const std::string existing = c.File("existing.erf");
    {
        TNwnData seed;
        TNwnPackageData seedFile(seed);
        seed.LogLevel = 0;
        QCOMPARE(seedFile.LoadFromFile(SamplePath(Sorcerer)), ResultSucceeded);
        QCOMPARE(seedFile.SaveIntoPackage(existing, "seed", 2015), ResultSucceeded);
    }
    const QByteArray existingBytes = FileBytes(existing);
    for (const std::string& file : {fresh, existing}) {
        TfmCCW w(c.PC, &c.UI);
        Start(w, TfmCCW::ModePCToNPC);
        c.UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{file, 2});
        // Into a package nothing is asked about the file: only a resource would be added.
        c.UI.Answers = {TModalResult::No /* again */};
        // The first run left the character converted and unsaved: Finish asks about that.
        const bool unsaved = c.PC.Document.Modified();
        if (unsaved) c.UI.Answers.push_front(TModalResult::No /* save changes */);
        c.UI.OnPickResourceInto = [](TPickResInto&) { return false; };
        c.UI.Asked.clear();
        w.jbtNext->click();
        QCOMPARE(!c.UI.Asked.empty() &&
                     c.UI.Asked[0].Text == SaveChangesQuestion(c.PC.Document.DisplayName()),
                 unsaved);
        // The conversion stands; the declined save wrote nothing, export information neither.
        QCOMPARE(GetElementInt(c.Data(), "IsPC"), 0);
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    QVERIFY(!QFileInfo::exists(QString::fromStdString(fresh)));
    QCOMPARE(FileBytes(existing), existingBytes);
}

void TestCCW::blueprintToPlayerKeepsRanksAndFeats() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Wizard);
    TNwnData& d = c.Data();
    const std::vector<int> ranks = Column(d, "SkillList", "Rank");
    const std::vector<int> feats = Column(d, "FeatList", "Feat");
    const int maxHitPoints = GetElementInt(d, "MaxHitPoints");
    QVERIFY(!feats.empty());
    TfmCCW w(c.PC, &c.UI);
    Start(w, TfmCCW::ModeNPCToPC);
    w.jckNP_Copy->setChecked(false);
    w.jbtNext->click();

    QVERIFY(IsPlayerWithLevels(d));
    QCOMPARE(LevelCount(d), 21);
    QCOMPARE(Column(d, "SkillList", "Rank"), ranks);
    QCOMPARE(Column(d, "FeatList", "Feat"), feats);
    QCOMPARE(GetElementInt(d, "MaxHitPoints"), maxHitPoints);
    QCOMPARE(HistoryHoldsTheTotals(d), std::string());
    // The rolls give the stored maximum, or the nearest legal rolls give; each stays within
    // its class's hit die.
    QCOMPARE(ComputedMaxHitPoints(d),
             std::clamp(maxHitPoints, MaxHitPointsLowerLimit(d), MaxHitPointsUpperLimit(d)));
    for (int n = 0; n < LevelCount(d); ++n) {
        const int roll = GetElementInt(d, At("LvlStatList:LvlStatHitDie", n));
        const int die = ClassHitDie(GetElementInt(d, At("LvlStatList:LvlStatClass", n)));
        QVERIFY2(roll >= 1 && roll <= die, qPrintable(QString::number(n)));
    }
}

void TestCCW::blueprintToPlayerWithoutHitPointRebuildKeepsTheMaximum() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Wizard);
    TNwnData& d = c.Data();
    const int maxHitPoints = GetElementInt(d, "MaxHitPoints");
    QVERIFY(maxHitPoints > 0);
    TfmCCW w(c.PC, &c.UI);
    Start(w, TfmCCW::ModeNPCToPC);
    w.jckNP_Copy->setChecked(false);
    w.jckNP_HP->setChecked(false);
    w.jbtNext->click();
    QVERIFY(IsPlayerWithLevels(d));
    QCOMPARE(GetElementInt(d, "MaxHitPoints"), maxHitPoints);
}

void TestCCW::blueprintToPlayerSavesACopyAsACharacterFile() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Wizard);
    const std::string copy = c.File("vault.bic");
    TfmCCW w(c.PC, &c.UI);
    Start(w, TfmCCW::ModeNPCToPC);
    QVERIFY(w.jckNP_Copy->isChecked());
    c.UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{copy, 1}); // as a structure file
    c.UI.Answers = {TModalResult::No};                             // not again
    w.jbtNext->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // Proposed as a player character under the blueprint's own name (no install here: no
    // vault, so beside the blueprint), as an ITP file.
    QCOMPARE(c.UI.SaveShown.size(), std::size_t(1));
    QCOMPARE(
        QFileInfo(QString::fromStdString(c.UI.SaveShown[0].FileName)).absoluteFilePath(),
        QFileInfo(QString::fromStdString(SamplePath("rollnw_wizard_pm.bic"))).absoluteFilePath());
    QCOMPARE(c.UI.SaveShown[0].FilterIndex, 1);
    QVERIFY(c.PC.Document.ProposedName.empty()); // for this save only
    // The copy is the converted character exactly, with the header of a player character.
    TNwnData saved;
    TNwnPackageData savedFile(saved);
    saved.LogLevel = 0;
    QCOMPARE(savedFile.LoadFromFile(copy), ResultSucceeded);
    QCOMPARE(saved.Signature, std::string("BIC "));
    QCOMPARE(GetElementInt(saved, "IsPC"), 1);
    QVERIFY(IsPlayerWithLevels(saved));
    // (Through a write of its own: a List made by the task has no list-block offset before.)
    TMemoryStream written;
    MustSucceed(c.Data().WriteStructure(&written, nullptr, c.Data().Signature, c.Data().Version),
                "writing the structure");
    TNwnData converted;
    TNwnPackageData convertedFile(converted);
    converted.LogLevel = 0;
    QCOMPARE(convertedFile.LoadFromStream(written), ResultSucceeded);
    QCOMPARE(saved.XmlText(), converted.XmlText());
}

void TestCCW::expertPageWritesOnlyWhatItShould() {
    struct TCase {
        const char* Name;
        bool Boxes; // the two check boxes left checked
    };
    for (const TCase& test : {TCase{"boxes unchecked", false}, TCase{"boxes checked", true}}) {
        TWizardCharacter c;
        REQUIRE_SAMPLE(c, Chicken);
        TNwnData& d = c.Data();
        QVERIFY(DeleteElementByPath(d, "IsPC"));
        TfmCCW w(c.PC, &c.UI);
        Start(w, TfmCCW::ModeExpert);
        // No history yet: both boxes come checked; a missing IsPC shows an empty box.
        QVERIFY(w.jckEx_LvlStat->isChecked() && w.jckEx_HP->isChecked());
        QCOMPARE(w.jseEx_IsPC->text().trimmed(), QString());
        QCOMPARE(w.jiedEx_PaletteId->text(), QStringLiteral("6"));
        QCOMPARE(w.jedEx_ResRef->text(), QStringLiteral("nw_chicken"));
        w.jckEx_LvlStat->setChecked(test.Boxes);
        w.jckEx_HP->setChecked(test.Boxes);
        w.jiedEx_PaletteId->setText("9");
        const int hitPoints = GetElementInt(d, "MaxHitPoints");
        c.UI.OnEditHeader = [](TEditHeader& header) { header.Signature = "BIC "; };
        w.jbtNext->click();

        QVERIFY2(!ElementExists(d, "IsPC"), test.Name);
        QCOMPARE(GetElementInt(d, "PaletteID"), 9);
        QCOMPARE(GetElementText(d, "TemplateResRef"), std::string("nw_chicken"));
        QCOMPARE(d.Signature, std::string("BIC "));
        QCOMPARE(ElementExists(d, "LvlStatList"), test.Boxes);
        QCOMPARE(GetElementInt(d, "MaxHitPoints"), hitPoints);
        if (test.Boxes) QCOMPARE(HistoryHoldsTheTotals(d), std::string());
    }
}

void TestCCW::unsavedChangesAreAskedAboutBeforeTheTask() {
    TWizardCharacter c;
    REQUIRE_SAMPLE(c, Sorcerer);
    SetElementText(c.Data(), "FirstName", "Edited");
    // Taken after the edit, since Cancel has to keep the unsaved change as well.
    const std::string before = Dump(c.Data());
    TfmCCW w(c.PC, &c.UI);
    Start(w, TfmCCW::ModeExpert);
    c.UI.Answers = {TModalResult::Cancel};
    w.jbtNext->click();
    // Cancel: nothing ran, the settings page stays for another try.
    QCOMPARE(c.UI.Asked.size(), std::size_t(1));
    QCOMPARE(c.UI.Asked[0].Text, SaveChangesQuestion(c.PC.Document.DisplayName()));
    QCOMPARE(Dump(c.Data()), before);
    QCOMPARE(w.jbtNext->text(), QStringLiteral("&Finish"));
    // Yes saves the edit first, then the task runs on.
    const std::string saved = c.File("edited.bic");
    // The wizard is still on its settings page, so the same Finish can be pressed again with other
    // answers.
    c.UI.Answers = {TModalResult::Yes, TModalResult::No /* again */};
    c.UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{saved, 1});
    w.jbtNext->click();
    QVERIFY(QFileInfo::exists(QString::fromStdString(saved)));
    QCOMPARE(w.result(), int(QDialog::Accepted));
}

void TestCCW::failedTaskLeavesTheCharacterAsItWas() {
    // A rule refuses: a structure marked as a non-player gets no hit point spread.
    {
        TWizardCharacter c;
        REQUIRE_SAMPLE(c, Chicken);
        SetElementInt(c.Data(), "IsNPC", 1, false, TypeUINT8);
        const std::string before = Dump(c.Data());
        TfmCCW w(c.PC, &c.UI);
        Start(w, TfmCCW::ModeNPCToPC);
        w.jbtNext->click();
        QCOMPARE(Dump(c.Data()), before);
        QCOMPARE(c.Data().Signature, std::string("UTC "));
        QVERIFY(c.UI.Asked.back().Text.find(HitPointsNotSpreadMessage) != std::string::npos);
        QCOMPARE(w.jpgWiz->currentWidget(), w.tsFirstChoice);
        QCOMPARE(w.ChoiceIndex(), int(TfmCCW::ModeNPCToPC)); // the task tried stays chosen
    }
    // A save is refused: the chosen file exists but is no package.
    {
        TWizardCharacter c;
        REQUIRE_SAMPLE(c, Sorcerer);
        const std::string file = c.File("notes.erf");
        QFile notes(QString::fromStdString(file));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a package");
        notes.close();
        const std::string before = Dump(c.Data());
        const std::string signature = c.Data().Signature;
        TfmCCW w(c.PC, &c.UI);
        Start(w, TfmCCW::ModePCToNPC);
        c.UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{file, 2});
        w.jbtNext->click();
        QCOMPARE(Dump(c.Data()), before);
        QCOMPARE(c.Data().Signature, signature);
        QCOMPARE(FileBytes(file), QByteArray("not a package"));
        // No question about the file, then the wizard's failure alone: told once.
        QCOMPARE(c.UI.Asked.size(), std::size_t(1));
        QVERIFY(c.UI.Asked.back().Text.find(BlueprintNotSavedMessage) != std::string::npos);
        QCOMPARE(w.ChoiceIndex(), int(TfmCCW::ModePCToNPC));
    }
}

void TestCCW::characterCopyIsProposedAsABicInTheVault() {
    QTemporaryDir user, userWithVault;
    QVERIFY(QDir(userWithVault.path()).mkdir(QStringLiteral("LocalVault")));
    const std::string bare = user.path().toStdString(),
                      vaulted = userWithVault.path().toStdString();
    struct TCase {
        std::string User, Document, ResName, Expected;
    };
    const TCase cases[] = {
        {"", "/games/bp/nw_chicken.utc", "", "/games/bp/nw_chicken.bic"},
        {"", "/games/mods/test.mod", "nw_x", "/games/mods/nw_x.bic"},
        {"", "", "", "character.bic"},
        {vaulted, "/games/bp/nw_chicken.utc", "", vaulted + "/LocalVault/nw_chicken.bic"},
        {bare, "/games/mods/test.mod", "nw_x", bare + "/localvault/nw_x.bic"},
    };
    for (const TCase& test : cases)
        QCOMPARE(CharacterCopyName(test.User, test.Document, test.ResName), test.Expected);
}

void TestCCW::blueprintIntoAPackageAsksOnlyToReplaceAResource() {
    QTemporaryDir folder;
    const std::string package = QDir(folder.path()).filePath("module.mod").toStdString();
    {
        TNwnData seed;
        TNwnPackageData seedFile(seed);
        seed.LogLevel = 0;
        QCOMPARE(seedFile.LoadFromFile(SamplePath(Sorcerer)), ResultSucceeded);
        QCOMPARE(seedFile.SaveIntoPackage(package, "seed", 2015), ResultSucceeded);
    }
    struct TCase {
        const char* Name;
        bool Replaces;
    };
    for (const TCase& test : {TCase{"added", false}, TCase{"replaced", true}}) {
        TWizardCharacter c;
        REQUIRE_SAMPLE(c, Sorcerer);
        TfmCCW w(c.PC, &c.UI);
        Start(w, TfmCCW::ModePCToNPC);
        w.jedPN_ResRef->setText("nw_x");
        c.UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{package, 2});
        c.UI.OnPickResourceInto = [&](TPickResInto& picker) {
            picker.SelectType("utc");
            return picker.OKPressed(&c.UI);
        };
        c.UI.Answers = {TModalResult::No}; // not again
        if (test.Replaces) c.UI.Answers.push_front(TModalResult::Yes);
        w.jbtNext->click();
        std::vector<std::string> asked;
        for (const auto& question : c.UI.Asked)
            asked.push_back(question.Text);
        std::vector<std::string> expected{WizardAgainQuestion};
        // No word about the file: the one question comes when a resource would be replaced
        // (the export information the wizard writes itself is not asked about).
        if (test.Replaces)
            expected.insert(expected.begin(), ReplaceResourceQuestion("nw_x.utc", "module.mod"));
        QCOMPARE(asked, expected);
        QCOMPARE(Resources(package), (QStringList{"seed.2015", "nw_x.2027", "ExportInfo.2037"}));
    }
}

// Makes a main with a QApplication, which the dialogs need. The include after it is required
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestCCW)
#include "test_ccw.moc"
