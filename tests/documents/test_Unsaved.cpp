// What the document adds for everyday use: it knows when it has unsaved changes and asks
// before they are thrown away, keeps backups of the files a save replaces, starts its dialogs
// where the user was, and can open a character out of a List again without the pickers.
#include "DocumentFixtures.h"
#include "ResultPrinter.h"
#include "ScriptedUI.h"

#include "documents/Class_NwnFile.h"
#include "documents/Header_Settings.h"
#include "structures/Header_CodePages.h"
#include "structures/Header_Files.h"
#include "structures/Header_Json.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vesk;
using namespace vesk::test;

namespace {

/// The backup limit for one test, put back afterwards.
struct TLimit {
    explicit TLimit(int limit) : Old(SaveBackupLimit()) { SetSaveBackupLimit(limit); }
    ~TLimit() { SetSaveBackupLimit(Old); }
    int Old;
};

/// A saved character Ann Smith opened by a document with a scripted interface.
struct TOpened {
    TScratchDir Dir;
    TScriptedUI UI;
    TNwnFile Doc{&UI};
    std::string File = Dir / "ann.bic";
    TOpened() {
        TNwnData c;
        TNwnPackageData cFile(c);
        MakeCharacter(c, "Ann", "Smith");
        MustSucceed(cFile.SaveToItpFile(File), "saving the file");
        EXPECT_TRUE(Doc.Open(File));
    }
};

std::string FirstNameIn(const std::string& file) {
    TNwnData d;
    TNwnPackageData dFile(d);
    return dFile.LoadFromFile(file) == ResultSucceeded ? GetElementText(d, "FirstName") : "";
}

} // namespace

TEST(UnsavedChanges, FollowTheStructureNotTheEdits) {
    TOpened run;
    TNwnFile& doc = run.Doc;
    EXPECT_FALSE(doc.Modified());
    SetElementText(doc.Data, "FirstName", "Bea");
    EXPECT_TRUE(doc.Modified());
    SetElementText(doc.Data, "FirstName", "Ann"); // back as it was opened
    EXPECT_FALSE(doc.Modified());
    doc.Data.Version = "V3.3"; // the header counts too
    EXPECT_TRUE(doc.Modified());
    doc.Data.Version = "V3.2";

    SetElementText(doc.Data, "FirstName", "Cid");
    run.UI.SaveAnswers = {std::nullopt, TScriptedUI::TFileChoice{run.Dir / "cid.xml", 4}};
    EXPECT_FALSE(doc.SaveAs()); // cancelled
    EXPECT_TRUE(doc.SaveAs());  // an XML dump is an export, not a save
    EXPECT_TRUE(doc.Modified());
    run.UI.SaveAnswers = {TScriptedUI::TFileChoice{run.Dir / "cid.bic", 1}};
    EXPECT_TRUE(doc.SaveAs());
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(FirstNameIn(run.Dir / "cid.bic"), "Cid");
    doc.Close();
    EXPECT_FALSE(doc.Modified());
}

TEST(UnsavedChanges, TheQuestionAndItsAnswers) {
    struct {
        const char* What;
        bool Change;
        std::vector<TModalResult> Answers;
        bool SaveChosen; // the save dialog after Yes picks a file (else it is cancelled)
        bool GoOn;
        int Questions;
        const char* Written; // FirstName in the file afterwards
    } cases[] = {
        {"nothing changed", false, {}, false, true, 0, "Ann"},
        {"No", true, {TModalResult::No}, false, true, 1, "Ann"},
        {"Cancel", true, {TModalResult::Cancel}, false, false, 1, "Ann"},
        {"Yes, saved", true, {TModalResult::Yes, TModalResult::Yes}, true, true, 2, "Bea"},
        {"Yes, save cancelled", true, {TModalResult::Yes}, false, false, 1, "Ann"},
    };
    for (const auto& c : cases) {
        TLimit limit(0);
        TOpened run;
        if (c.Change) SetElementText(run.Doc.Data, "FirstName", "Bea");
        run.UI.Answers = {c.Answers.begin(), c.Answers.end()};
        if (c.SaveChosen) run.UI.SaveAnswers = {TScriptedUI::TFileChoice{run.File, 1}};
        EXPECT_EQ(run.Doc.ConfirmDiscard(), c.GoOn) << c.What;
        EXPECT_EQ(run.UI.Count("MessageDlg"), c.Questions) << c.What;
        if (c.Questions) {
            EXPECT_EQ(run.UI.Asked[0].Text, "Save changes to ann.bic?") << c.What;
            EXPECT_EQ(run.UI.Asked[0].Type, TMsgDlgType::Confirmation) << c.What;
            EXPECT_EQ(run.UI.Asked[0].Buttons, unsigned(mbYes | mbNo | mbCancel)) << c.What;
        }
        // The document itself is never thrown away by the question.
        EXPECT_TRUE(run.Doc.Loaded) << c.What;
        EXPECT_EQ(FirstNameIn(run.File), c.Written) << c.What;
        EXPECT_EQ(run.Doc.Modified(), c.Change && std::string(c.Written) == "Ann") << c.What;
    }
    // Without an owner (tools, tests of the core) nothing is ever asked.
    TScratchDir dir;
    TNwnData c;
    TNwnPackageData cFile(c);
    MakeCharacter(c, "Ann", "Smith");
    MustSucceed(cFile.SaveToItpFile(dir / "a.bic"), "saving the file");
    TNwnFile headless;
    ASSERT_TRUE(headless.Open(dir / "a.bic"));
    SetElementText(headless.Data, "FirstName", "Bea");
    EXPECT_TRUE(headless.Modified());
    EXPECT_TRUE(headless.ConfirmDiscard());
}

TEST(SaveBackups, FourSavesWithLimitThreeAndLimitZero) {
    for (int limit : {3, 0}) {
        TLimit set(limit);
        TOpened run;
        run.UI.DefaultAnswer = TModalResult::Yes; // the overwrite warning
        for (const char* name : {"B", "C", "D", "E"}) {
            SetElementText(run.Doc.Data, "FirstName", name);
            ASSERT_TRUE(run.Doc.SaveAs(false, nullptr, "", "", TSaveTarget::File, run.File));
        }
        EXPECT_EQ(FirstNameIn(run.File), "E");
        if (limit == 0) {
            EXPECT_EQ(run.Dir.Files(), std::vector<std::string>{"ann.bic"});
            continue;
        }
        EXPECT_EQ(run.Dir.Files(), (std::vector<std::string>{"ann.bic", "ann.bic.1.bak",
                                                             "ann.bic.2.bak", "ann.bic.3.bak"}));
        EXPECT_EQ(FirstNameIn(run.File + ".1.bak"), "D");
        EXPECT_EQ(FirstNameIn(run.File + ".2.bak"), "C");
        EXPECT_EQ(FirstNameIn(run.File + ".3.bak"), "B");
    }
}

TEST(SaveBackups, PackagesAndListFilesKeepTheirOldBytes) {
    TLimit set(3);
    TScratchDir dir;
    TNwnData other, ifo;
    TNwnPackageData ifoFile(ifo);
    MakeCharacter(other, "Other", "Thing");
    MakeModuleInfo(ifo, {{"Pat", "Ann", "Smith"}});
    const std::string package = dir / "vault.erf";
    const TBytes oldPackage = BuildPackage({{"other", 2015, GffBytes(other)}});
    WriteBytes(package, oldPackage);
    const std::string list = dir / "module.ifo";
    MustSucceed(ifoFile.SaveToItpFile(list), "saving the file");
    const TBytes oldList = ReadBytes(list);

    TScriptedUI ui;
    ui.DefaultAnswer = TModalResult::Yes;
    TNwnFile doc(&ui);
    MakeCharacter(doc.Data, "Cid", "New");
    ui.OnPickResourceInto = ui.ReplaceRow(0);
    ASSERT_TRUE(doc.SaveAs(false, nullptr, "", "", TSaveTarget::Package, package));
    EXPECT_EQ(ReadBytes(package + ".1.bak"), oldPackage);
    EXPECT_NE(ReadBytes(package), oldPackage);

    ui.OnPickList = ui.ChooseNode("(Pat) Ann Smith");
    ASSERT_TRUE(doc.SaveAs(false, nullptr, "", "", TSaveTarget::IntoList, list));
    EXPECT_EQ(ReadBytes(list + ".1.bak"), oldList);
    EXPECT_EQ(GetElementText(doc.Data, "FirstName"), "Cid");
    EXPECT_NE(ReadBytes(list), oldList);
}

TEST(SaveBackups, AFailedSaveLeavesTheFileAndEveryBackupAndStaysUnsaved) {
    TLimit set(3);
    TOpened run;
    run.UI.DefaultAnswer = TModalResult::Yes;
    for (const char* name : {"B", "C"}) {
        SetElementText(run.Doc.Data, "FirstName", name);
        ASSERT_TRUE(run.Doc.SaveAs(false, nullptr, "", "", TSaveTarget::File, run.File));
    }
    // The backup link cannot be made: the writer's name for it is taken by a folder.
    const std::string temp = TemporaryFileName(run.File, ::getpid(), 0);
    std::filesystem::create_directories(temp.substr(0, temp.size() - 4) + ".bak/inside");
    const std::vector<std::string> before = run.Dir.Files();
    SetElementText(run.Doc.Data, "FirstName", "D");
    // The save answers the system's reason and says it once; nothing is raised past it.
    run.UI.Asked.clear();
    EXPECT_TRUE(run.Doc.SaveAs(false, nullptr, "", "", TSaveTarget::File, run.File));
    EXPECT_EQ(run.Doc.LastResult, ResultFileError);
    EXPECT_FALSE(run.Doc.LastError.empty());
    EXPECT_EQ(run.UI.Texts().back(), run.Doc.LastError);
    EXPECT_EQ(run.Dir.Files(), before);
    EXPECT_EQ(FirstNameIn(run.File), "C");
    EXPECT_EQ(FirstNameIn(run.File + ".1.bak"), "B");
    EXPECT_EQ(FirstNameIn(run.File + ".2.bak"), "Ann");
    EXPECT_TRUE(run.Doc.Modified());
    EXPECT_EQ(run.Doc.LastTarget, run.File); // the attempt is still recorded
}

TEST(DocumentDialogs, StartWhereTheUserWasAndSuggestTheName) {
    TLimit set(0);
    TOpened run;
    const std::string folder = run.Dir.Path.string();
    // Save: the open file's folder and name.
    run.UI.SaveAnswers = {std::nullopt};
    run.Doc.SaveAs();
    ASSERT_EQ(run.UI.SaveShown.size(), 1u);
    EXPECT_EQ(run.UI.SaveShown[0].Folder, folder);
    EXPECT_EQ(run.UI.SaveShown[0].FileName, "ann.bic");
    // A blueprint save into a package suggests no ITP name.
    run.UI.SaveAnswers = {std::nullopt};
    run.Doc.SaveAs(false, nullptr, "UTC ", "V3.2", TSaveTarget::Package);
    EXPECT_EQ(run.UI.SaveShown[1].FilterIndex, 2);
    EXPECT_EQ(run.UI.SaveShown[1].FileName, "");
    // Open after the document was closed (as every open does first): the same folder.
    run.Doc.Close();
    run.UI.OpenAnswers = {std::nullopt};
    EXPECT_FALSE(run.Doc.Open());
    ASSERT_EQ(run.UI.OpenShown.size(), 1u);
    EXPECT_EQ(run.UI.OpenShown[0].Folder, folder);

    // A resource out of a package suggests its own name; a player out of a List none.
    TNwnData c, ifo;
    TNwnPackageData ifoFile(ifo);
    MakeCharacter(c, "Ann", "Smith");
    WriteBytes(run.Dir / "vault.erf", BuildPackage({{"annsmith", 2015, GffBytes(c)}}));
    run.UI.OnPickResource = run.UI.SelectResource(0);
    ASSERT_TRUE(run.Doc.Open(run.Dir / "vault.erf"));
    EXPECT_EQ(run.Doc.DisplayName(), "annsmith.bic in vault.erf");
    run.UI.SaveAnswers = {std::nullopt};
    run.Doc.SaveAs();
    EXPECT_EQ(run.UI.SaveShown.back().FileName, "annsmith.bic");
    MakeModuleInfo(ifo, {{"Pat", "Ann", "Smith"}});
    MustSucceed(ifoFile.SaveToItpFile(run.Dir / "module.ifo"), "saving the file");
    ASSERT_TRUE(run.Doc.Open(run.Dir / "module.ifo"));
    run.UI.SaveAnswers = {std::nullopt};
    run.Doc.SaveAs();
    EXPECT_EQ(run.UI.SaveShown.back().FileName, "");
    EXPECT_EQ(run.Doc.DisplayName(), "module.ifo");
}

TEST(ListPicks, AChosenPlayerOpensAgainWithoutThePickers) {
    TScratchDir dir;
    TNwnData ifo;
    TNwnPackageData ifoFile(ifo);
    MakeModuleInfo(ifo, {{"Pat", "Ann", "Smith"}, {"Sam", "Bob", "Jones"}});
    const std::string file = dir / "module.ifo";
    MustSucceed(ifoFile.SaveToItpFile(file), "saving the file");

    for (bool fromList : {false, true}) {
        TScriptedUI ui;
        ui.OnPickPlayer = [](TPickPC& p) { return p.Row = 1, true; };
        ui.OnPickList = ui.ChooseNode("(Sam) Bob Jones");
        TNwnFile doc(&ui);
        if (fromList) {
            ui.OpenAnswers = {TScriptedUI::TFileChoice{file, 4}};
            ASSERT_TRUE(doc.Open());
        } else {
            ASSERT_TRUE(doc.Open(file));
        }
        const TListPick pick = doc.Picked;
        EXPECT_TRUE(pick.Valid());
        EXPECT_EQ(pick.FromList, fromList);
        EXPECT_EQ(pick.ListLabel, PlayerListLabel);
        EXPECT_EQ(pick.Index, 1);
        EXPECT_EQ(pick.Names, "Bob Jones");

        doc.Close();
        ui.Log.clear();
        ASSERT_TRUE(doc.Open(file, true, pick));
        EXPECT_EQ(GetElementText(doc.Data, "FirstName"), "Bob");
        EXPECT_EQ(ui.Count("PickPlayer") + ui.Count("PickList"), 0);
        EXPECT_TRUE(doc.Picked.Valid());
    }

    // The place now holds someone else: the picker asks again.
    TNwnData changed;
    TNwnPackageData changedFile(changed);
    MakeModuleInfo(changed, {{"Pat", "Ann", "Smith"}, {"Sam", "Cid", "New"}});
    MustSucceed(changedFile.SaveToItpFile(file), "saving the file");
    TScriptedUI ui;
    ui.OnPickPlayer = [](TPickPC& p) { return p.Row = 0, true; };
    TNwnFile doc(&ui);
    TListPick pick{false, PlayerListLabel, 1, "Bob Jones"};
    ASSERT_TRUE(doc.Open(file, true, pick));
    EXPECT_EQ(ui.Count("PickPlayer"), 1);
    EXPECT_EQ(GetElementText(doc.Data, "FirstName"), "Ann");
    // A plain character has no place in a List.
    TNwnData c;
    TNwnPackageData cFile(c);
    MakeCharacter(c, "Ann", "Smith");
    MustSucceed(cFile.SaveToItpFile(dir / "ann.bic"), "saving the file");
    ASSERT_TRUE(doc.Open(dir / "ann.bic"));
    EXPECT_FALSE(doc.Picked.Valid());
}

TEST(UnsavedChanges, TheHistorySurvivesASaveAndAnOpenStartsItAnew) {
    TOpened run;
    TNwnFile& doc = run.Doc;
    run.UI.DefaultAnswer = TModalResult::Yes; // the overwrite warning
    SetElementText(doc.Data, "FirstName", "Bea");
    ASSERT_TRUE(doc.SaveAs(false, nullptr, "", "", TSaveTarget::File, run.File));
    EXPECT_FALSE(doc.Modified());
    ASSERT_TRUE(doc.CanUndo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(GetElementText(doc.Data, "FirstName"), "Ann");
    EXPECT_TRUE(doc.Modified()); // the file holds Bea
    ASSERT_TRUE(doc.Redo());
    EXPECT_FALSE(doc.Modified());

    SetElementText(doc.Data, "FirstName", "Cid");
    ASSERT_TRUE(doc.Open(run.File));
    EXPECT_FALSE(doc.CanUndo());
    // Nor is what an open or a new document builds an edit to undo: a JSON form, the export
    // information.
    const std::string json = run.Dir / "ann.json";
    const std::string text = StructureToJson(doc.Data, StructureCodePage());
    SaveBytesToFile(json,
                    std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    ASSERT_TRUE(doc.Open(json));
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.Modified());
    doc.NewDocument("blueprint", TFileKind::Gff);
    EXPECT_FALSE(doc.CanUndo());
    ASSERT_TRUE(doc.Open(run.File));
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(GetElementText(doc.Data, "FirstName"), "Bea");
}
