// The open document: open and save flows through the scripted interface, their messages and
// cancellation paths, the player pick and the save into a List.
#include "DocumentFixtures.h"
#include "ResultPrinter.h"
#include "ScriptedUI.h"

#include "documents/Class_NwnFile.h"
#include "documents/Header_Settings.h"
#include "structures/Header_Version.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// The patterns are written out here in full rather than built from the program's own lists, so
// that a changed or reordered pattern fails the filter test. Both strings recur inside the open
// and save filters, and both filters are compared character by character, so the order of the
// patterns counts.
const std::string Itp = "*.itp;*.bic;*.dlg;*.git;*.gff;*.fac;*.ifo;*.gic;*.are;*.uti;*.utc;*.utt;"
                        "*.uts;*.ute;*.utd;*.utp;*.utm;*.utw";
const std::string Pkg = "*.sav;*.hak;*.erf;*.nwm;*.mod";

// The helper returns void because ASSERT_EQ needs that. A failed assertion leaves just this helper
// and marks the test as failed; the calling test carries on with its next line. An existing file
// is overwritten without a question, which the tests rely on when they write one name several
// times.
void SaveStructure(TNwnData& d, const std::string& file) {
    TNwnPackageData dFile(d);
    ASSERT_EQ(dFile.SaveToItpFile(file), ResultSucceeded) << dFile.ErrorText;
}

// The tail shared by the load error messages. Line breaks in message texts are '\r', not '\n', and
// two of them set the help line apart. The address comes from the program here; its literal value
// is pinned once, in the texts test below.
std::string Help() {
    return "\r\rFor help, visit the official Vesk forums, at " + HelpForumAddress();
}

} // namespace

// The position of a filter pair is its 1-based FilterIndex, and the other tests depend on these
// positions. When opening, 4 is "From List in file"; when saving, 1 is a plain file, 2 a package,
// 3 a List in a file and 4 XML. Inserting a pair shifts the meaning of the indexes after it.
TEST(NwnFileTexts, FiltersAndMessagesAreExact) {
    EXPECT_EQ(std::string(OpenFilter), "Vesk files|" + Itp + ";*.jrl;*.json;" + Pkg +
                                           "|ITP files|" + Itp + "|Package files|" + Pkg +
                                           "|From List in file|" + Itp + ";" + Pkg +
                                           "|All files|*.*");
    EXPECT_EQ(std::string(SaveFilter), "As ITP file|" + Itp + "|Into Package file|" + Pkg +
                                           "|Into List from file|" + Itp + ";" + Pkg +
                                           "|As XML file|*.xml");
    EXPECT_EQ(ResultMessage(ResultNoPlayerFound),
              "No obvious Entries for a player character were found." + Help());
    EXPECT_EQ(HelpForumAddress(), "https://forum.vesk-editor.org");
    EXPECT_EQ(SaveErrorMessage(), "There was an error trying to save the file. For help with\r"
                                  "this error, please visit the official Vesk forums, at\r"
                                  "https://forum.vesk-editor.org");
}

// ---- Open ---------------------------------------------------------------------------------

TEST(NwnFileOpen, DialogCancelAndMissingFilesChangeNothing) {
    TScratchDir dir;
    TNwnData c;
    MakeCharacter(c, "Ann", "Smith");
    SaveStructure(c, dir / "ann.bic");

    TScriptedUI ui;
    TNwnFile doc(&ui);
    // A document is opened first so that the failures below have something to damage: afterwards
    // Loaded, FileName and the data must still be those of ann.bic.
    ASSERT_TRUE(doc.Open(dir / "ann.bic"));
    // The answers are used up in order. The first Open() takes the nullopt and is cancelled, the
    // second takes the path of a file that does not exist. The third call names the missing file
    // itself and needs no answer.
    ui.OpenAnswers = {std::nullopt, TScriptedUI::TFileChoice{dir / "missing.bic", 1}};
    EXPECT_FALSE(doc.Open());
    ASSERT_EQ(ui.OpenShown.size(), 1u);
    EXPECT_EQ(ui.OpenShown[0].Filter, OpenFilter);
    EXPECT_EQ(ui.OpenShown[0].FilterIndex, 1);
    EXPECT_EQ(ui.Log.back(), "RepaintOwner");
    EXPECT_FALSE(doc.Open()); // the chosen file does not exist
    EXPECT_FALSE(doc.Open(dir / "missing.bic"));
    // A missing file is refused without a message box, whether its name came from the dialog or
    // from the caller.
    EXPECT_TRUE(ui.Asked.empty());
    EXPECT_TRUE(doc.Loaded);
    EXPECT_EQ(doc.FileName, dir / "ann.bic");
    EXPECT_EQ(GetElementText(doc.Data, "FirstName"), "Ann");

    TNwnFile headless; // no owner: the dialog counts as cancelled
    EXPECT_FALSE(headless.Open());
}

TEST(NwnFileOpen, FailedLoadShowsOneMessageAndForgetsTheFile) {
    TScratchDir dir;
    // The file exists, so it passes the check that stops a missing file, and fails when its twenty
    // bytes are read as a structure.
    WriteBytes(dir / "junk.bic", TBytes(20, 'x'));
    TScriptedUI ui;
    TNwnFile doc(&ui);
    EXPECT_FALSE(doc.Open(dir / "junk.bic"));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{ResultText(ResultUnexpectedData) + Help()});
    // An error box that names the file.
    EXPECT_EQ(ui.Asked[0].Type, TMsgDlgType::Error);
    EXPECT_EQ(ui.Asked[0].Title, "Cannot open junk.bic");
    // Once loading has begun and failed, the document counts as not loaded and has no file name.
    // Compare the missing file above, where loading never started and the open document stayed.
    EXPECT_FALSE(doc.Loaded);
    EXPECT_TRUE(doc.FileName.empty());
    // BeginHourglass raises the depth and EndHourglass lowers it, so zero shows that the calls are
    // paired on the failure path too.
    EXPECT_EQ(ui.HourglassDepth, 0);
}

// Pick serves twice: it is the row the scripted picker chooses and the index of the Entry the
// opened document must equal. With one player the picker is not shown, and Pick 0 just names the
// expected Entry. In the last case Ann is complete but Bob has no last name, and the whole list is
// then refused with the message for no players instead of offering Ann alone.
TEST(NwnFileOpen, PlayerPickFromAModuleInformationFile) {
    TScratchDir dir;
    struct {
        const char* What;
        std::vector<TPlayer> Players;
        int Pick;          // data row chosen, -1: cancel
        std::string First; // opened player's first name; empty: not opened
        std::vector<std::string> Texts;
        int Pickers;
    } cases[] = {
        {"one player, no dialog", {{"Pat", "Ann", "Smith"}}, 0, "Ann", {}, 0},
        {"two players", {{"Pat", "Ann", "Smith"}, {"Sam", "Bob", "Jones"}}, 1, "Bob", {}, 1},
        {"picker cancelled", {{"Pat", "Ann", "Smith"}, {"Sam", "Bob", "Jones"}}, -1, "", {}, 1},
        {"no players", {}, 0, "", {ResultMessage(ResultNoPlayerFound)}, 0},
        {"a player without a last name",
         {{"Pat", "Ann", "Smith"}, {"Sam", "Bob", ""}},
         0,
         "",
         {ResultMessage(ResultNoPlayerFound)},
         0},
    };
    for (const auto& c : cases) {
        TNwnData ifo;
        MakeModuleInfo(ifo, c.Players);
        const std::string file = dir / "module.ifo";
        SaveStructure(ifo, file);
        // A fresh interface for each case starts the log and the message list empty, so the counts
        // below belong to this case alone.
        TScriptedUI ui;
        std::vector<std::array<std::string, 3>> rows;
        // The rows are copied out because the picker is gone once Open returns. Returning false
        // for Pick -1 is what cancels the dialog.
        ui.OnPickPlayer = [&](TPickPC& p) {
            rows = p.Rows;
            p.Row = c.Pick;
            return c.Pick >= 0;
        };
        TNwnFile doc(&ui);
        EXPECT_EQ(doc.Open(file, true), !c.First.empty()) << c.What;
        EXPECT_EQ(ui.Texts(), c.Texts) << c.What;
        EXPECT_EQ(ui.Count("PickPlayer"), c.Pickers) << c.What;
        EXPECT_EQ(ui.HourglassDepth, 0) << c.What;
        if (c.Pickers) {
            // The size is asserted before rows[1] is read. Both cases that show the picker have
            // Sam as their second player, so one expected row of player name, first name and last
            // name fits both.
            ASSERT_EQ(rows.size(), c.Players.size()) << c.What;
            EXPECT_EQ(rows[1], (std::array<std::string, 3>{"Sam", "Bob", "Jones"})) << c.What;
        }
        // Cases that open nothing stop here: they have no character to compare, and a Pick of -1
        // would be no valid index into the list.
        if (c.First.empty()) {
            EXPECT_FALSE(doc.Loaded) << c.What;
            continue;
        }
        EXPECT_EQ(GetElementText(doc.Data, "FirstName"), c.First) << c.What;
        // The character takes the place of the whole structure but not its header, so the
        // signature is "IFO " and not the "BIC " of a character file.
        EXPECT_EQ(doc.Data.Signature, "IFO ") << "keeps the container's signature";
        EXPECT_TRUE(doc.Package.FileName.empty());
        EXPECT_EQ(doc.FileName, file);
        // The player, written out and read back, equals the Entry of the list.
        ExpectSameEntry(doc.Data.RootEntry(),
                        ifo.FindElement(PlayerListLabel)->Value.List()->EntryAt(c.Pick), c.What);
    }
}

TEST(NwnFileOpen, CharacterOpensDirectlyAndPickPlayerCanBeOff) {
    TScratchDir dir;
    TNwnData c;
    // One structure is saved twice. The second file differs from the first by a FirstName at its
    // root, and that is enough for it to open as a character although it still holds a player
    // list.
    MakeModuleInfo(c, {{"Pat", "Ann", "Smith"}});
    SaveStructure(c, dir / "module.ifo");
    SetElementText(c, "FirstName", "Owner");
    SaveStructure(c, dir / "withname.ifo");
    TScriptedUI ui;
    TNwnFile doc(&ui);
    ASSERT_TRUE(doc.Open(dir / "withname.ifo", true));
    EXPECT_EQ(GetElementText(doc.Data, "FirstName"), "Owner");
    // With the pick switched off the module structure itself is opened. With it on, this file's
    // single player would be opened at once, as in the case without a dialog above.
    ASSERT_TRUE(doc.Open(dir / "module.ifo", false));
    EXPECT_EQ(GetElementText(doc.Data, "Mod_Name"), "Test module");
    EXPECT_TRUE(ui.Asked.empty());
}

TEST(NwnFileOpen, FromAListInAFile) {
    TScratchDir dir;
    TNwnData ifo;
    // The second player has neither a player name nor a first name. The browser shows such an
    // Entry under the plain text "Entry", while a complete one reads like "(Pat) Ann Smith", so a
    // search for "Entry" finds Nameless.
    MakeModuleInfo(ifo, {{"Pat", "Ann", "Smith"}, {"", "", "Nameless"}});
    SaveStructure(ifo, dir / "module.ifo");
    TNwnData plain;
    MakeCharacter(plain, "Ann", "Smith");
    SaveStructure(plain, dir / "plain.bic");

    auto openFromList = [&](const std::string& file, TScriptedUI& ui, TNwnFile& doc) {
        // Filter 4 is "From List in file": the choice in the open dialog alone sends the same
        // Open() call through the list browser.
        ui.OpenAnswers = {TScriptedUI::TFileChoice{file, 4}};
        return doc.Open();
    };
    {
        TScriptedUI ui; // "Entry" can be opened
        std::string prompt;
        ui.OnPickList = [&](TPickList& b) {
            prompt = b.ToDo;
            EXPECT_TRUE(b.OpenMode);
            // ChooseNode returns a function, which is called here at once. The wrapper around it
            // exists to record the prompt and the mode before the choice closes the browser.
            return ui.ChooseNode("Entry")(b);
        };
        TNwnFile doc(&ui);
        ASSERT_TRUE(openFromList(dir / "module.ifo", ui, doc));
        EXPECT_EQ(prompt, "Select a character to open, and click OK.");
        EXPECT_EQ(GetElementText(doc.Data, "LastName"), "Nameless");
        EXPECT_TRUE(ui.Asked.empty());
    }
    {
        TScriptedUI ui; // OK stays disabled on a List node: the dialog is cancelled
        ui.OnPickList = ui.ChooseNode(PlayerListLabel);
        TNwnFile doc(&ui);
        EXPECT_FALSE(openFromList(dir / "module.ifo", ui, doc));
        EXPECT_TRUE(ui.Asked.empty());
    }
    {
        TScriptedUI ui; // a double-click on a List node closes the browser and opens nothing
        ui.OnPickList = [](TPickList& b) {
            return b.NodeActivated(TScriptedUI::FindNode(b.Root.get(), PlayerListLabel));
        };
        TNwnFile doc(&ui);
        EXPECT_FALSE(openFromList(dir / "module.ifo", ui, doc));
        EXPECT_TRUE(ui.Asked.empty());
        EXPECT_FALSE(doc.Loaded);
    }
    {
        TScriptedUI ui; // no List at all
        TNwnFile doc(&ui);
        // MakeCharacter does give this file a ClassList, but the browser accepts a PlayerList or
        // an AssociateList. Finding neither, the open stops with the message and the browser is
        // never shown, hence the PickList count of zero.
        EXPECT_FALSE(openFromList(dir / "plain.bic", ui, doc));
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{NoValidListMessage});
        EXPECT_EQ(ui.Count("PickList"), 0);
        EXPECT_EQ(std::string(NoValidListMessage),
                  "A valid List was not found in this structure.\rThe structure must contain a "
                  "PlayerList or\rAssociateList, under Entry 0. Try loading the\rfile in the "
                  "Advanced Editor to verify its\rintegrity.");
    }
}

// ---- Save ---------------------------------------------------------------------------------

TEST(NwnFileSave, SaveDialogPresetAndCancel) {
    TScratchDir dir;
    TScriptedUI ui;
    TNwnFile doc(&ui);
    // An empty document is refused before the dialog, which is why the log stays empty.
    EXPECT_FALSE(doc.SaveAs()) << "nothing loaded";
    EXPECT_TRUE(ui.Log.empty());
    MakeCharacter(doc.Data, "Ann", "Smith");
    // The target given by the caller preselects a filter when no file name comes with it. The
    // numbers follow the save filter and not the order of this table: Xml is 4 because its pair
    // stands last, and None falls back to 1 like File. No save answer is scripted, so each dialog
    // is cancelled and SaveAs answers false.
    const std::pair<TSaveTarget, int> presets[] = {{TSaveTarget::None, 1},
                                                   {TSaveTarget::Xml, 4},
                                                   {TSaveTarget::File, 1},
                                                   {TSaveTarget::Package, 2},
                                                   {TSaveTarget::IntoList, 3}};
    for (auto [target, filter] : presets) {
        ui.SaveShown.clear();
        EXPECT_FALSE(doc.SaveAs(false, nullptr, "", "", target));
        ASSERT_EQ(ui.SaveShown.size(), 1u);
        EXPECT_EQ(ui.SaveShown[0].Filter, SaveFilter);
        EXPECT_EQ(ui.SaveShown[0].FilterIndex, filter) << "target " << static_cast<int>(target);
    }
    EXPECT_TRUE(doc.LastTarget.empty());
    EXPECT_TRUE(dir.Files().empty());
}

TEST(NwnFileSave, ExtensionsAreAddedOnlyToNamesWithoutAnyDot) {
    TScratchDir dir;
    std::filesystem::create_directories(dir.Path / "a.b");
    // The filter and the signature choose the extension. Filter 1 with "UTC " turns "hero" into
    // hero.utc; with no signature given, the document's own "BIC " makes it hero.bic. The dot is
    // looked for in the whole path, so the folder in "a.b/hero" is enough to leave the name as it
    // is.
    struct {
        int Filter;
        std::string Name, Signature, Written;
    } cases[] = {
        {1, "hero", "UTC ", "hero.utc"},     {1, "hero", "", "hero.bic"},
        {4, "dump", "", "dump.xml"},         {2, "pack", "", "pack.erf"},
        {1, "a.b/hero", "UTC ", "a.b/hero"}, {2, "a.b/pack", "", "a.b/pack"},
    };
    for (const auto& c : cases) {
        TScriptedUI ui;
        // Used by the package cases, which ask for the resource to write; the other targets never
        // call it.
        ui.OnPickResourceInto = ui.NewResource("hero", "BIC");
        ui.SaveAnswers = {TScriptedUI::TFileChoice{dir / c.Name, c.Filter}};
        TNwnFile doc(&ui);
        MakeCharacter(doc.Data, "Ann", "Smith");
        ASSERT_TRUE(doc.SaveAs(false, nullptr, c.Signature)) << c.Name;
        EXPECT_EQ(doc.LastTarget, dir / c.Written) << c.Name;
        EXPECT_TRUE(FileExists(dir / c.Written)) << c.Name;
        // A plain file save makes the written file the document's own. XML and package saves are
        // recorded in LastTarget but leave FileName empty.
        EXPECT_EQ(doc.FileName, c.Filter == 1 ? dir / c.Written : "") << c.Name;
        EXPECT_EQ(ui.HourglassDepth, 0);
        std::filesystem::remove(dir / c.Written);
    }
    TNwnData back;
    TNwnPackageData backFile(back);
    TNwnFile doc;
    MakeCharacter(doc.Data, "Ann", "Smith");
    // With a target and a name given there is no dialog, so a document without an interface can
    // save. The name is still completed, "given" becoming given.utc, and the signature passed in
    // is what the file holds.
    ASSERT_TRUE(doc.SaveAs(false, nullptr, "UTC ", "", TSaveTarget::File, dir / "given"));
    ASSERT_EQ(backFile.LoadFromFile(dir / "given.utc"), ResultSucceeded);
    EXPECT_EQ(back.Signature, "UTC ");
}

TEST(NwnFileSave, OverwriteWarningGuardsExistingFiles) {
    TScratchDir dir;
    const std::string file = dir / "hero.bic";
    // Three bytes that no save would produce, so an unchanged file is easy to tell from a
    // rewritten one.
    WriteBytes(file, TBytes{1, 2, 3});
    TScriptedUI ui;
    TNwnFile doc(&ui);
    MakeCharacter(doc.Data, "Ann", "Smith");
    ui.Answers = {TModalResult::No};
    EXPECT_FALSE(doc.SaveAs(false, nullptr, "", "", TSaveTarget::File, file));
    ASSERT_EQ(ui.Asked.size(), 1u);
    // The text depends on the backup setting in force, so the expected question is built with the
    // current limit instead of a fixed number.
    EXPECT_EQ(ui.Asked[0].Text, OverwriteQuestion(file, SaveBackupLimit()));
    EXPECT_EQ(ui.Asked[0].Type, TMsgDlgType::Warning);
    EXPECT_EQ(ui.Asked[0].Buttons, unsigned(mbYes | mbNo));
    EXPECT_EQ(std::string(OverwriteWarning),
              "Warning: you are about to overwrite an existing file with\rdata that cannot be "
              "guaranteed accurate - unless you have\rmade a backup, there is no way to undo this "
              "operation!\rMaking a backup is strongly encouraged, just in case Vesk\rfor any "
              "reason corrupts your file!\r\rAre you sure you wish to proceed?");
    EXPECT_TRUE(doc.LastTarget.empty());
    EXPECT_EQ(ReadBytes(file), (TBytes{1, 2, 3}));

    ui.Answers = {TModalResult::Yes};
    EXPECT_TRUE(doc.SaveAs(false, nullptr, "", "", TSaveTarget::File, file));
    EXPECT_EQ(doc.LastTarget, file);
    // Comparing with the structure's own bytes shows that the old content was replaced as a whole,
    // with nothing left over or appended.
    EXPECT_EQ(ReadBytes(file), GffBytes(doc.Data));
}

TEST(NwnFileSave, OverwriteQuestionSaysABackupIsKeptWhenBackupsAreOn) {
    // The limit is shared by the whole process. It is read first and put back at the end so that
    // later tests meet the setting they started with.
    const int limit = SaveBackupLimit();
    const struct {
        int Backups;
        const char* Target;
        bool SaysBackup;
    } cases[] = {{3, "hero.bic", true},
                 {1, "hero.bic", true},
                 {0, "hero.bic", false},
                 {3, "hero.xml", false}};
    for (const auto& c : cases) {
        SetSaveBackupLimit(c.Backups);
        TScratchDir dir;
        const std::string file = dir / c.Target;
        WriteBytes(file, TBytes{1, 2, 3});
        TScriptedUI ui;
        TNwnFile doc(&ui);
        MakeCharacter(doc.Data, "Ann", "Smith");
        ui.Answers = {TModalResult::No};
        const TSaveTarget target =
            std::string(c.Target).ends_with(".xml") ? TSaveTarget::Xml : TSaveTarget::File;
        EXPECT_FALSE(doc.SaveAs(false, nullptr, "", "", target, file));
        ASSERT_EQ(ui.Asked.size(), 1u);
        const std::string& text = ui.Asked[0].Text;
        EXPECT_EQ(text.find("hero.bic.1.bak") != std::string::npos, c.SaysBackup) << text;
        // It never claims there is no way back while a backup is kept.
        EXPECT_EQ(text.find("no way to undo") == std::string::npos, c.SaysBackup) << text;
        EXPECT_EQ(text.find("(the newest of 3 kept)") != std::string::npos,
                  c.SaysBackup && c.Backups == 3)
            << text;
        EXPECT_EQ(text == OverwriteWarning, !c.SaysBackup);
    }
    SetSaveBackupLimit(limit);
}

TEST(NwnFileSave, HeaderDialogChangesTheWrittenSignature) {
    TScratchDir dir;
    TScriptedUI ui;
    std::string shownSig, shownVer;
    // The empty signature and version in the call mean the document's own, and those are what the
    // dialog shows. The extension is chosen after the dialog has closed: "hero" becomes hero.utc
    // although the document was "BIC " when the save began.
    ui.OnEditHeader = [&](TEditHeader& h) {
        shownSig = h.Signature;
        shownVer = h.Version;
        h.Signature = "UTC ";
    };
    TNwnFile doc(&ui);
    MakeCharacter(doc.Data, "Ann", "Smith");
    ASSERT_TRUE(doc.SaveAs(true, nullptr, "", "", TSaveTarget::File, dir / "hero"));
    EXPECT_EQ(shownSig, "BIC ");
    EXPECT_EQ(shownVer, "V3.2");
    EXPECT_EQ(doc.LastTarget, dir / "hero.utc");
    // A structure file begins with four characters of signature and four of version, so its first
    // eight bytes show the header that was really written.
    EXPECT_EQ(TextAt(ReadBytes(dir / "hero.utc"), 0, 8), "UTC V3.2");
}

TEST(NwnFileSave, PackageTargetOutcomes) {
    TScratchDir dir;
    WriteBytes(dir / "plain.erf", TBytes(300, 'x'));
    TScriptedUI ui;
    TNwnFile doc(&ui);
    MakeCharacter(doc.Data, "Ann", "Smith");
    // The converter's blueprint save whose target dialog is cancelled still answers true.
    EXPECT_TRUE(doc.SaveAs(false, nullptr, "UTC ", "V3.2", TSaveTarget::Package, dir / "blue.erf"));
    EXPECT_EQ(doc.LastTarget, dir / "blue.erf");
    EXPECT_FALSE(FileExists(dir / "blue.erf"));
    EXPECT_TRUE(ui.Asked.empty());
    // A target that is no package: attempted (true), nothing written, and said so (with no
    // question before: into a package only a resource is written).
    EXPECT_TRUE(doc.SaveAs(false, nullptr, "", "", TSaveTarget::Package, dir / "plain.erf"));
    EXPECT_EQ(ReadBytes(dir / "plain.erf"), TBytes(300, 'x'));
    ASSERT_EQ(ui.Asked.size(), 1u);
    EXPECT_EQ(ui.Asked[0].Text, ResultMessage(ResultUnknownFormat));
    EXPECT_EQ(ui.HourglassDepth, 0);
}

TEST(NwnFileSave, IntoListTargetMustExist) {
    TScratchDir dir;
    TScriptedUI ui;
    TNwnFile doc(&ui);
    MakeCharacter(doc.Data, "Ann", "Smith");
    // A List can only be put into a structure that is already there, so this stops before the
    // attempt and answers false. The failures that come later in a List save, tested further down,
    // answer true.
    EXPECT_FALSE(doc.SaveAs(false, nullptr, "", "", TSaveTarget::IntoList, dir / "missing.ifo"));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{ExistingFileMessage});
    EXPECT_EQ(std::string(ExistingFileMessage), "An existing file must be selected to save into.");
    EXPECT_TRUE(doc.LastTarget.empty());
}

// A character saved into a player list, then opened back through the player pick, is the
// character that was saved.
TEST(NwnFileSave, CharacterRoundTripsThroughAPlayerList) {
    TScratchDir dir;
    TNwnData ifo;
    MakeModuleInfo(ifo, {{"Pat", "Ann", "Smith"}});
    const std::string file = dir / "module.ifo";
    SaveStructure(ifo, file);

    TScriptedUI ui;
    TNwnFile doc(&ui);
    MakeCharacter(doc.Data, "Bea", "Jones");
    // The player name is part of the character's own data here. It travels into the list with the
    // rest, and the final comparison covers it.
    SetElementText(doc.Data, PlayerNameLabel, "Quin");
    std::string prompt;
    ui.OnPickList = [&](TPickList& b) {
        prompt = b.ToDo;
        EXPECT_FALSE(b.OpenMode);
        // Choosing the List node itself adds the character at its end; choosing an Entry would
        // replace that one. Ann therefore stays at index 0 and Bea becomes index 1, the row picked
        // when the file is opened again.
        return ui.ChooseNode(PlayerListLabel)(b);
    };
    ui.Answers = {TModalResult::Yes};
    ui.SaveAnswers = {TScriptedUI::TFileChoice{file, 3}};
    ASSERT_TRUE(doc.SaveAs());
    EXPECT_EQ(prompt, "Select a list to save the character into, or select a character to "
                      "overwrite.");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{OverwriteQuestion(file, SaveBackupLimit())});
    EXPECT_EQ(doc.LastTarget, file);
    EXPECT_TRUE(doc.FileName.empty()) << "a List target leaves the document's file alone";

    TScriptedUI ui2;
    ui2.OnPickPlayer = [](TPickPC& p) {
        p.Row = 1;
        return true;
    };
    TNwnFile back(&ui2);
    ASSERT_TRUE(back.Open(file, true));
    EXPECT_EQ(ui2.Count("PickPlayer"), 1);
    ExpectSameEntry(back.Data.RootEntry(), doc.Data.RootEntry(), "player");
    TNwnData target;
    TNwnPackageData targetFile(target);
    ASSERT_EQ(targetFile.LoadFromFile(file), ResultSucceeded);
    EXPECT_EQ(target.Signature, "IFO ");
    EXPECT_EQ(GetElementText(target, PlayerPath("FirstName", 0)), "Ann");
    // ExpectSameEntry does not compare Codes, so this is checked apart. An Entry added to the list
    // has Code 0, unlike the root of a new document, whose Code is 0xFFFFFFFF.
    EXPECT_EQ(target.FindElement(PlayerListLabel)->Value.List()->EntryAt(1)->Code, 0u);
}

// The header dialog's texts belong to the saved character: the module information file it is
// saved into keeps "IFO " and its version, and the character carries the typed header.
TEST(NwnFileSave, HeaderTypedForAPlayerListSaveLeavesTheContainersHeader) {
    TScratchDir dir;
    TNwnData ifo;
    MakeModuleInfo(ifo, {{"Pat", "Ann", "Smith"}});
    // The headers are chosen to differ so that a mix-up shows. The container has V3.3 where the
    // dialog types V3.2, and the document starts as "UTC " where the dialog types "BIC ".
    ifo.Version = "V3.3";
    const std::string file = dir / "module.ifo";
    SaveStructure(ifo, file);

    TScriptedUI ui;
    ui.OnEditHeader = [](TEditHeader& h) {
        h.Signature = "BIC ";
        h.Version = "V3.2";
    };
    ui.OnPickList = ui.ChooseNode(PlayerListLabel);
    ui.Answers = {TModalResult::Yes};
    TNwnFile doc(&ui);
    MakeCharacter(doc.Data, "Bea", "Jones");
    doc.Data.Signature = "UTC ";
    ASSERT_TRUE(doc.SaveAs(true, nullptr, "", "", TSaveTarget::IntoList, file));
    EXPECT_EQ(TextAt(ReadBytes(file), 0, 8), "IFO V3.3");
    EXPECT_EQ(doc.Data.Signature, "BIC ");
    TNwnData target;
    TNwnPackageData targetFile(target);
    ASSERT_EQ(targetFile.LoadFromFile(file), ResultSucceeded);
    EXPECT_EQ(GetListCount(target, PlayerListLabel), 2);
    EXPECT_EQ(GetElementText(target, PlayerPath("FirstName", 1)), "Bea");
}

TEST(NwnFileSave, OverwritingAPlayerInsideAPackage) {
    TScratchDir dir;
    TNwnData ifo;
    MakeModuleInfo(ifo, {{"Pat", "Ann", "Smith"}, {"Sam", "Bob", "Jones"}});
    TNwnData other;
    MakeCharacter(other, "Other", "Thing");
    TRawLayout layout;
    layout.Signature = "SAV ";
    // With two resources, reversed data puts the bytes of "other" before those of "Module", while
    // the keys keep their order. Code that took the data order for the key order would pick or
    // replace the wrong resource.
    layout.ReverseData = true;
    const std::vector<TRawResource> old = {{"Module", 2014, GffBytes(ifo)},
                                           {"other", 2015, GffBytes(other)}};
    const std::string file = dir / "game.sav";
    WriteBytes(file, BuildPackage(old, layout));

    TScriptedUI ui;
    TNwnFile doc(&ui);
    MakeCharacter(doc.Data, "Cid", "New");
    ui.Answers = {TModalResult::Yes};
    // Row 0 is Module, the resource with the player list. The List save has to ask twice, first
    // for the resource in the package and then for the node inside it.
    ui.OnPickResource = ui.SelectResource(0);
    ui.OnPickList = ui.ChooseNode("(Sam) Bob Jones");
    ASSERT_TRUE(doc.SaveAs(false, nullptr, "", "", TSaveTarget::IntoList, file));
    EXPECT_EQ(ui.Count("PickResource"), 1) << "asked which resource holds the list";
    EXPECT_TRUE(ui.Asked.size() == 1) << "only the overwrite warning";

    auto res = ReadResources(ReadBytes(file));
    ASSERT_EQ(res.size(), 2u);
    // Replacing one resource must leave its neighbour byte for byte the same, wherever the
    // rewritten package now places it.
    EXPECT_EQ(res[1].Data, old[1].Data);
    TNwnData target;
    TNwnPackageData targetFile(target);
    // Loading from a package asks for a resource as well, so the check needs its own scripted
    // choice. The list must still count two, since the chosen Entry is replaced and nothing is
    // added.
    TScriptedUI ui2;
    ui2.OnPickResource = ui2.SelectResource(0);
    targetFile.UI = &ui2;
    ASSERT_EQ(targetFile.LoadFromFile(file), ResultSucceeded);
    TBicList* list = target.FindElement(PlayerListLabel)->Value.List();
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(GetElementText(target, PlayerPath("FirstName", 0)), "Ann");
    ExpectSameEntry(list->EntryAt(1), doc.Data.RootEntry(), "replaced");
}

namespace {

// Targets of a save into a List: module.ifo with one player, plain.bic a character (no List).
void WriteListTargets(const TScratchDir& dir) {
    TNwnData ifo;
    MakeModuleInfo(ifo, {{"Pat", "Ann", "Smith"}});
    SaveStructure(ifo, dir / "module.ifo");
    TNwnData plain;
    MakeCharacter(plain, "Ann", "Smith");
    SaveStructure(plain, dir / "plain.bic");
}

} // namespace

TEST(NwnFileSave, IntoListFailuresLeaveTheTargetAlone) {
    TScratchDir dir;
    WriteListTargets(dir);
    WriteBytes(dir / "junk.ifo", TBytes(80, 'j'));
    // A null Pick marks the cases that end before the browser opens. Cancelling is silent, whereas
    // confirming the file node gives the save error, because that node is neither a List nor an
    // Entry.
    struct {
        const char* What;
        std::string File;
        std::function<bool(TPickList&)> Pick;
        std::vector<std::string> Texts; // after the overwrite warning
    } cases[] = {
        {"unreadable target", "junk.ifo", nullptr, {ResultMessage(ResultUnexpectedData)}},
        {"no List", "plain.bic", nullptr, {NoValidListMessage}},
        {"browser cancelled", "module.ifo", [](TPickList&) { return false; }, {}},
        {"OK on the file node",
         "module.ifo",
         [](TPickList& b) { return b.NodeActivated(b.Root.get()); },
         {SaveErrorMessage()}},
    };
    for (const auto& c : cases) {
        const TBytes before = ReadBytes(dir / c.File);
        TScriptedUI ui;
        ui.Answers = {TModalResult::Yes};
        ui.OnPickList = c.Pick;
        TNwnFile doc(&ui);
        MakeCharacter(doc.Data, "Bea", "Jones");
        // By now the user has agreed to the overwrite, so the save counts as attempted and answers
        // true even though it fails.
        EXPECT_TRUE(doc.SaveAs(false, nullptr, "", "", TSaveTarget::IntoList, dir / c.File))
            << c.What;
        std::vector<std::string> texts = ui.Texts();
        ASSERT_FALSE(texts.empty());
        // The overwrite question comes first in every case and is dropped, leaving the messages
        // that tell the cases apart. The assertion before it keeps erase from working on an empty
        // list.
        texts.erase(texts.begin());
        EXPECT_EQ(texts, c.Texts) << c.What;
        EXPECT_EQ(ReadBytes(dir / c.File), before) << c.What;
        EXPECT_EQ(ui.HourglassDepth, 0) << c.What;
    }
}

// The package side answers why the browser gave no target and says nothing itself: the
// messages above are the save flow's.
TEST(NwnFileSave, IntoListAnswersWhyItStopped) {
    TScratchDir dir;
    WriteListTargets(dir);
    struct {
        const char* What;
        std::string File;
        std::function<bool(TPickList&)> Pick;
        TListStop Stop;
    } cases[] = {
        {"no List", "plain.bic", nullptr, TListStop::NoList},
        {"browser cancelled", "module.ifo", [](TPickList&) { return false; }, TListStop::None},
        {"OK on the file node", "module.ifo",
         [](TPickList& b) { return b.NodeActivated(b.Root.get()); }, TListStop::NoNode},
    };
    for (const auto& c : cases) {
        TScriptedUI ui;
        ui.OnPickList = c.Pick;
        TNwnData d;
        TNwnPackageData dFile(d);
        dFile.UI = &ui;
        MakeCharacter(d, "Bea", "Jones");
        const TListSaveResult r = dFile.SaveIntoList(dir / c.File);
        // All three cases give the same Result, so Stop alone carries the reason. The save flow
        // turns NoList into the message about a valid List and NoNode into the general save error,
        // and stays silent for None.
        EXPECT_EQ(r.Result, ResultUserCancelled) << c.What;
        EXPECT_EQ(r.Stop, c.Stop) << c.What;
        EXPECT_TRUE(ui.Texts().empty()) << c.What;
    }
}

// ---- New documents ------------------------------------------------------------------------

TEST(NwnFileNew, ExportInformationOfABlueprint) {
    SetVersionSource([] { return TFileVersion{0, 3, 1, 65}; });
    TNwnFile doc;
    MakeCharacter(doc.Data, "Ann", "Smith");
    // The document is made to look like one opened from old.bic, so that the test shows
    // NewDocument dropping both the old content and the old file name.
    doc.Loaded = true;
    doc.FileName = "old.bic";
    doc.NewDocument("blue_hero", TFileKind::Gff);
    EXPECT_TRUE(doc.Loaded);
    EXPECT_TRUE(doc.FileName.empty());
    TNwnData& d = doc.Data;
    EXPECT_EQ(d.Signature, "GFF ");
    EXPECT_EQ(d.Version, "V3.2");
    TBicEntry* root = d.RootEntry();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Code, 0xFFFFFFFFu);
    struct {
        const char* Label;
        std::uint8_t Type;
        std::string Text;
    } expected[] = {{"Mod_MinGameVer", TypeSTRING, "1.27"},
                    {"Expansion_Pack", TypeUINT16, "0"},
                    {"Comments", TypeSTRING, "Created with Vesk, v0.3.1.65"},
                    {"Top", TypeLIST, ""},
                    {"Dependencies", TypeLIST, ""},
                    {"Missing", TypeLIST, ""}};
    // Elements are compared by position, so their order is part of the expectation. The count is
    // asserted first because the loop reads six of them.
    ASSERT_EQ(root->ElementCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const TBicElement* e = root->ElementAt(i);
        EXPECT_EQ(e->Label, expected[i].Label);
        EXPECT_EQ(e->Type, expected[i].Type) << e->Label;
        if (e->Type != TypeLIST) {
            EXPECT_EQ(e->Value.ToText(), expected[i].Text) << e->Label;
            continue;
        }
        TBicList* list = e->Value.List();
        ASSERT_TRUE(list);
        // Index 5 is Missing, which stays empty. Top and Dependencies each hold one Entry that
        // refers to the name given to NewDocument.
        if (i == 5) {
            EXPECT_EQ(list->Count(), 0);
            continue;
        }
        ASSERT_EQ(list->Count(), 1) << e->Label;
        TBicEntry* entry = list->EntryAt(0);
        ASSERT_EQ(entry->ElementCount(), 2);
        EXPECT_EQ(entry->ElementAt(0)->Label, "ResRef");
        EXPECT_EQ(entry->ElementAt(0)->Type, TypeRESREF);
        EXPECT_EQ(entry->ElementAt(0)->Value.ToText(), "blue_hero");
        EXPECT_EQ(entry->ElementAt(1)->Label, "ResType");
        EXPECT_EQ(entry->ElementAt(1)->Type, TypeINT32);
        EXPECT_EQ(entry->ElementAt(1)->Value.AsInteger(), 2027);
    }
}

std::string ReadText(const std::string& file) {
    const TBytes bytes = ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

// A structure kept as JSON opens like any other and is saved back as JSON; a faulty one says
// where its fault is.
TEST(NwnFileJson, JsonFilesOpenAndAreSavedBackAsJson) {
    TScratchDir dir;
    TNwnData made;
    TNwnPackageData madeFile(made);
    MakeCharacter(made, "Ann", "Smith");
    const std::string json = dir / "ann.bic.json";
    // The name ends in .json, and that makes the ordinary file save write JSON. The opening brace
    // checked next tells it from the binary form, which would begin with the signature.
    MustSucceed(madeFile.SaveToItpFile(json), "saving the file");
    ASSERT_EQ(ReadText(json).substr(0, 1), "{");

    TScriptedUI ui;
    TNwnFile doc(&ui);
    ASSERT_TRUE(doc.Open(json));
    EXPECT_TRUE(ui.Texts().empty());
    EXPECT_EQ(GetElementText(doc.Data, "FirstName"), "Ann");
    EXPECT_EQ(doc.Data.Signature, "BIC ");
    SetElementText(doc.Data, "FirstName", "Bea");
    ui.Answers = {TModalResult::Yes};
    // Filter 1 is the plain file filter; the .json ending still decides the format. The scripted
    // Yes is for the overwrite question, as the file exists.
    ui.SaveAnswers = {TScriptedUI::TFileChoice{json, 1}};
    ASSERT_TRUE(doc.SaveAs());
    const std::string saved = ReadText(json);
    EXPECT_EQ(saved.substr(0, 1), "{");
    EXPECT_NE(saved.find("\"Bea\""), std::string::npos) << saved;
    TNwnFile again(&ui);
    ASSERT_TRUE(again.Open(json));
    EXPECT_EQ(GetElementText(again.Data, "FirstName"), "Bea");
    // Save, back where it came from: JSON again.
    SetElementText(again.Data, "FirstName", "Cid");
    // The scripted Yes is used up by now and an unscripted question would be answered No, so a
    // Save that had to be confirmed would not write "Cid".
    ASSERT_TRUE(again.Save());
    EXPECT_NE(ReadText(json).find("\"Cid\""), std::string::npos);
    EXPECT_FALSE(again.Modified());

    const std::string bad = dir / "bad.json";
    WriteBytes(bad, TBytes{'{', '\n', '"', 'x', '"'});
    TScriptedUI ui2;
    TNwnFile failed(&ui2);
    EXPECT_FALSE(failed.Open(bad));
    ASSERT_EQ(ui2.Texts().size(), 1u);
    // Searching with rfind from position 0 tests the start of the text: the place of the fault is
    // fixed, the wording after it is left open.
    EXPECT_EQ(ui2.Texts()[0].rfind("This JSON file cannot be read:\rline 2, column 4: ", 0), 0u)
        << ui2.Texts()[0];
    // The next open of a good file says nothing of the last one's fault.
    ASSERT_TRUE(failed.Open(json));
    EXPECT_TRUE(failed.Package.JsonError.empty());
}
