// Save writes the document back where it came from, without a dialog, and asks first when the
// file changed on disk meanwhile.
#include "../structures/StructureFixtures.h"
#include "DocumentFixtures.h"
#include "PlayerList.h"
#include "ScriptedUI.h"

#include "documents/Class_NwnFile.h"
#include "documents/Header_Settings.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vesk;
using namespace vesk::test;

namespace {

struct TNoBackups {
    TNoBackups() : Old(SaveBackupLimit()) { SetSaveBackupLimit(0); }
    ~TNoBackups() { SetSaveBackupLimit(Old); }
    int Old;
};

/// Whether Save shows its changes first, for every origin, for one test.
struct TChangesShown {
    explicit TChangesShown(bool shown) {
        for (TOriginKind k : Kinds) {
            Old.push_back(ShowsChangesBeforeSave(k));
            SetShowsChangesBeforeSave(k, shown);
        }
    }
    ~TChangesShown() {
        for (std::size_t i = 0; i < Old.size(); ++i)
            SetShowsChangesBeforeSave(Kinds[i], Old[i]);
    }
    static constexpr TOriginKind Kinds[] = {TOriginKind::File, TOriginKind::Resource,
                                            TOriginKind::Player};
    std::vector<bool> Old;
};

TBytes CharacterBytes(const std::string& first, const std::string& last) {
    TNwnData c;
    MakeCharacter(c, first, last);
    return GffBytes(c);
}

TBytes ModuleInfoBytes(const std::vector<TPlayer>& players) {
    TNwnData ifo;
    MakeModuleInfo(ifo, players);
    return GffBytes(ifo);
}

// The structure of a resource's bytes (or a loose file's).
std::string FirstNameOf(const TBytes& bytes, const std::string& path = "FirstName") {
    TNwnData d;
    TNwnPackageData dFile(d);
    TMemoryStream s(bytes);
    return dFile.LoadFromStream(s) == ResultSucceeded ? GetElementText(d, path) : "(unreadable)";
}

// What the interface was asked, less the redraws.
std::vector<std::string> Questions(const TScriptedUI& ui) {
    std::vector<std::string> out;
    for (const std::string& line : ui.Log)
        if (line != "ProcessMessages" && line != "RepaintOwner") out.push_back(line);
    return out;
}

} // namespace

TEST(SaveWhereItCameFrom, EachOriginIsWrittenBackAndNothingElseChanges) {
    TNoBackups none;
    TChangesShown quiet(false);
    const std::vector<TPlayer> players = {{"Pat", "Ann", "Smith"}, {"Sam", "Bob", "Jones"}};
    // Resource 1 of every package is the document's; the others must stay byte for byte.
    const std::vector<TRawResource> resources = {
        {"other", 2015, CharacterBytes("Other", "Thing")},
        {"annsmith", 2015, CharacterBytes("Ann", "Smith")},
        {"module", 2014, ModuleInfoBytes(players)},
        {"readme", 10, TBytes{'h', 'i'}},
    };
    struct {
        const char* What;
        const char* File;
        bool Package;
        std::function<bool(TScriptedUI&, TNwnFile&, const std::string&)> Open;
        int Resource;     // the resource changed (-1: a loose file)
        const char* Path; // where FirstName is in it
        TOriginKind Kind;
    } cases[] = {
        {"loose file", "ann.bic", false,
         [](TScriptedUI&, TNwnFile& d, const std::string& f) { return d.Open(f); }, -1, "FirstName",
         TOriginKind::File},
        {"package resource", "vault.erf", true,
         [](TScriptedUI& ui, TNwnFile& d, const std::string& f) {
             ui.OnPickResource = ui.SelectResource(1);
             return d.Open(f);
         },
         1, "FirstName", TOriginKind::Resource},
        {"player of a loose module information", "module.ifo", false,
         [](TScriptedUI& ui, TNwnFile& d, const std::string& f) {
             ui.OnPickPlayer = [](TPickPC& p) { return p.Row = 1, true; };
             return d.Open(f);
         },
         -1, "Mod_PlayerList:FirstName[1]", TOriginKind::Player},
        {"player of a saved game's module information", "game.sav", true,
         [](TScriptedUI& ui, TNwnFile& d, const std::string& f) {
             ui.OnPickResource = ui.SelectResource(2);
             ui.OnPickPlayer = [](TPickPC& p) { return p.Row = 1, true; };
             return d.Open(f);
         },
         2, "Mod_PlayerList:FirstName[1]", TOriginKind::Player},
        {"player picked from a List", "list.ifo", false,
         [](TScriptedUI& ui, TNwnFile& d, const std::string& f) {
             ui.OpenAnswers = {TScriptedUI::TFileChoice{f, 4}}; // "From List in file"
             ui.OnPickList = ui.ChooseNode("(Sam) Bob Jones");
             return d.Open();
         },
         -1, "Mod_PlayerList:FirstName[1]", TOriginKind::Player},
    };
    for (const auto& c : cases) {
        TScratchDir dir;
        const std::string file = dir / c.File;
        const TBytes old = c.Package                          ? BuildPackage(resources)
                           : std::string(c.File) == "ann.bic" ? CharacterBytes("Ann", "Smith")
                                                              : ModuleInfoBytes(players);
        WriteBytes(file, old);
        TScriptedUI ui;
        TNwnFile doc(&ui);
        ASSERT_TRUE(c.Open(ui, doc, file)) << c.What;
        EXPECT_EQ(doc.Origin.Kind, c.Kind) << c.What;
        SetElementText(doc.Data, "FirstName", "Zed");
        ui.Log.clear();
        ASSERT_TRUE(doc.Save()) << c.What;
        EXPECT_EQ(doc.LastResult, ResultSucceeded) << c.What;
        EXPECT_EQ(Questions(ui), std::vector<std::string>{}) << c.What;
        EXPECT_FALSE(doc.Modified()) << c.What;
        const TBytes now = ReadBytes(file);
        if (!c.Package) {
            EXPECT_EQ(FirstNameOf(now, c.Path), "Zed") << c.What;
            if (c.Kind == TOriginKind::Player) { // the other player stays
                EXPECT_EQ(FirstNameOf(now, "Mod_PlayerList:FirstName[0]"), "Ann") << c.What;
            }
        } else {
            const auto before = ReadResources(old), after = ReadResources(now);
            ASSERT_EQ(after.size(), before.size()) << c.What;
            for (std::size_t i = 0; i < after.size(); ++i) {
                EXPECT_EQ(after[i].Name, before[i].Name) << c.What;
                EXPECT_EQ(after[i].Type, before[i].Type) << c.What;
                if (static_cast<int>(i) == c.Resource)
                    EXPECT_EQ(FirstNameOf(after[i].Data, c.Path), "Zed") << c.What;
                else
                    EXPECT_EQ(after[i].Data, before[i].Data) << c.What << ", resource " << i;
            }
        }
        // A second save finds its place again (a player under the names it has now).
        SetElementText(doc.Data, "LastName", "Again");
        ASSERT_TRUE(doc.Save()) << c.What;
        EXPECT_EQ(doc.LastResult, ResultSucceeded) << c.What;
        EXPECT_EQ(Questions(ui), std::vector<std::string>{}) << c.What;
        EXPECT_FALSE(doc.Modified()) << c.What;
    }
}

TEST(SaveWhereItCameFrom, AFileChangedOnDiskIsAskedAbout) {
    TNoBackups none;
    TChangesShown quiet(false);
    struct {
        const char* What;
        TChangedFileAnswer Answer;
        bool SaveAsChosen;  // Save As then picks another file
        const char* OnDisk; // FirstName in the file afterwards
        bool Modified;
    } cases[] = {
        {"cancel", TChangedFileAnswer::Cancel, false, "Other", true},
        {"overwrite", TChangedFileAnswer::Overwrite, false, "Zed", false},
        {"save as", TChangedFileAnswer::SaveAs, true, "Other", false},
    };
    for (const auto& c : cases) {
        TScratchDir dir;
        const std::string file = dir / "ann.bic";
        WriteBytes(file, CharacterBytes("Ann", "Smith"));
        TScriptedUI ui;
        TNwnFile doc(&ui);
        ASSERT_TRUE(doc.Open(file));
        SetElementText(doc.Data, "FirstName", "Zed");
        // Someone else writes the file: same size, so only the content (or time) tells.
        WriteBytes(file, CharacterBytes("Oth", "Smith"));
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now());
        WriteBytes(file, CharacterBytes("Other", "Smith"));
        ui.FileChangedAnswers = {c.Answer};
        if (c.SaveAsChosen) ui.SaveAnswers = {TScriptedUI::TFileChoice{dir / "elsewhere.bic", 1}};
        doc.Save();
        ASSERT_EQ(ui.FileChangedAsked.size(), 1u) << c.What;
        EXPECT_EQ(ui.FileChangedAsked[0], FileChangedQuestion(file)) << c.What;
        EXPECT_EQ(FirstNameOf(ReadBytes(file)), c.OnDisk) << c.What;
        EXPECT_EQ(doc.Modified(), c.Modified) << c.What;
        if (c.SaveAsChosen) {
            EXPECT_EQ(FirstNameOf(ReadBytes(dir / "elsewhere.bic")), "Zed");
        }
    }

    // A file saved by the document itself is no change: the next save asks nothing.
    TScratchDir dir;
    const std::string file = dir / "ann.bic";
    WriteBytes(file, CharacterBytes("Ann", "Smith"));
    TScriptedUI ui;
    TNwnFile doc(&ui);
    ASSERT_TRUE(doc.Open(file));
    for (const char* name : {"Bea", "Cid"}) {
        SetElementText(doc.Data, "FirstName", name);
        ASSERT_TRUE(doc.Save());
    }
    EXPECT_EQ(ui.Count("AskFileChanged"), 0);
    EXPECT_EQ(FirstNameOf(ReadBytes(file)), "Cid");
}

// The folder of the document's file is gone when Save writes: every origin answers a result
// with the system's words, which the document shows once, and nothing is raised past Save.
TEST(SaveWhereItCameFrom, AFileThatCannotBeWrittenIsAResultWithTheSystemsWords) {
    TNoBackups none;
    TChangesShown quiet(false);
    const std::vector<TPlayer> players = {{"Pat", "Ann", "Smith"}, {"Sam", "Bob", "Jones"}};
    struct {
        const char* What;
        const char* File;
        TBytes Bytes;
        TOriginKind Kind;
    } cases[] = {
        {"loose file", "ann.bic", CharacterBytes("Ann", "Smith"), TOriginKind::File},
        {"package resource", "vault.erf",
         BuildPackage({{"annsmith", 2015, CharacterBytes("Ann", "Smith")}}), TOriginKind::Resource},
        {"player of a saved game", "game.sav",
         BuildPackage({{"module", 2014, ModuleInfoBytes(players)}}), TOriginKind::Player},
    };
    for (const auto& c : cases) {
        TScratchDir dir;
        const std::filesystem::path folder = dir.Path / "saves";
        std::filesystem::create_directories(folder);
        const std::string file = (folder / c.File).string();
        WriteBytes(file, c.Bytes);
        TScriptedUI ui;
        ui.OnPickPlayer = [](TPickPC& p) { return p.Row = 1, true; };
        TNwnFile doc(&ui);
        ASSERT_TRUE(doc.Open(file)) << c.What;
        ASSERT_EQ(doc.Origin.Kind, c.Kind) << c.What;
        SetElementText(doc.Data, "FirstName", "Zed");
        std::filesystem::rename(folder, dir.Path / "moved");
        ui.FileChangedAnswers = {TChangedFileAnswer::Overwrite};
        ui.FileChangedAsked.clear();
        const std::size_t shown = ui.Texts().size();
        EXPECT_TRUE(doc.Save()) << c.What;
        ASSERT_EQ(ui.FileChangedAsked.size(), 1u) << c.What;
        EXPECT_NE(ui.FileChangedAsked[0].find("is no longer where Vesk opened"), std::string::npos)
            << c.What;
        EXPECT_EQ(doc.LastResult, ResultFileError) << c.What;
        EXPECT_NE(doc.LastError.find(folder.string()), std::string::npos)
            << c.What << ": " << doc.LastError;
        ASSERT_EQ(ui.Texts().size(), shown + 1) << c.What;
        EXPECT_EQ(ui.Texts().back(), doc.LastError) << c.What;
        EXPECT_TRUE(doc.Modified()) << c.What;
        EXPECT_EQ(ReadBytes((dir.Path / "moved" / c.File).string()), c.Bytes) << c.What;
    }
}

TEST(SaveWhereItCameFrom, APlayerNoLongerAtItsPlaceIsNotWritten) {
    TNoBackups none;
    TChangesShown quiet(false);
    TScratchDir dir;
    const std::string file = dir / "module.ifo";
    WriteBytes(file, ModuleInfoBytes({{"Pat", "Ann", "Smith"}, {"Sam", "Bob", "Jones"}}));
    TScriptedUI ui;
    ui.OnPickPlayer = [](TPickPC& p) { return p.Row = 1, true; };
    TNwnFile doc(&ui);
    ASSERT_TRUE(doc.Open(file));
    // The file changes: another player at that place. Overwrite is answered, yet the place no
    // longer holds Bob, so nothing is written and the user hears why.
    const TBytes other = ModuleInfoBytes({{"Pat", "Ann", "Smith"}, {"Kim", "Cid", "New"}});
    WriteBytes(file, other);
    ui.FileChangedAnswers = {TChangedFileAnswer::Overwrite};
    SetElementText(doc.Data, "FirstName", "Zed");
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(doc.LastResult, ResultNoPlayerFound);
    EXPECT_EQ(ReadBytes(file), other);
    EXPECT_EQ(ui.Texts().back(), PlayerMovedMessage);
    EXPECT_TRUE(doc.Modified());
    // A failed open forgets the place too: nothing is saved over the file opened before.
    WriteBytes(dir / "broken.bic", TBytes{'B', 'I', 'C', ' '});
    EXPECT_FALSE(doc.Open(dir / "broken.bic"));
    doc.NewDocument("x", TFileKind::Bic);
    MakeCharacter(doc.Data, "New", "One");
    ui.SaveAnswers = {std::nullopt};
    EXPECT_FALSE(doc.Save()); // the save dialog, cancelled
    EXPECT_EQ(ui.SaveShown.size(), 1u);
    EXPECT_EQ(ReadBytes(file), other);
    // A new document has no place: Save is Save As.
    TNwnFile fresh(&ui);
    MakeCharacter(fresh.Data, "New", "One");
    fresh.Loaded = true;
    ui.SaveAnswers = {std::nullopt};
    EXPECT_FALSE(fresh.Save());
    EXPECT_EQ(ui.SaveShown.size(), 2u);
}

TEST(SaveWhereItCameFrom, TheChangesAgainstTheFileAndTheQuestionThatShowsThem) {
    TNoBackups none;
    const std::vector<TPlayer> players = {{"Pat", "Ann", "Smith"}, {"Sam", "Bob", "Jones"}};
    struct {
        const char* What;
        std::string File;
        TBytes Bytes;
        std::function<void(TScriptedUI&)> Script;
        bool AskedByDefault;
        TOriginKind Kind;
    } cases[] = {
        {"loose file", "ann.bic", CharacterBytes("Ann", "Smith"), [](TScriptedUI&) {}, false,
         TOriginKind::File},
        {"package resource", "vault.erf",
         BuildPackage({{"x", 10, TBytes{'x'}}, {"annsmith", 2015, CharacterBytes("Ann", "Smith")}}),
         [](TScriptedUI& ui) { ui.OnPickResource = ui.SelectResource(1); }, true,
         TOriginKind::Resource},
        {"player", "module.ifo", ModuleInfoBytes(players),
         [](TScriptedUI& ui) { ui.OnPickPlayer = [](TPickPC& p) { return p.Row = 0, true; }; },
         true, TOriginKind::Player},
    };
    for (const auto& c : cases) {
        TScratchDir dir;
        const std::string file = dir / c.File;
        WriteBytes(file, c.Bytes);
        TScriptedUI ui;
        c.Script(ui);
        TNwnFile doc(&ui);
        ASSERT_TRUE(doc.Open(file)) << c.What;
        std::vector<TFieldChange> changes;
        ASSERT_EQ(doc.Changes(changes), ResultSucceeded) << c.What;
        EXPECT_TRUE(changes.empty()) << c.What;
        SetElementText(doc.Data, "FirstName", "Zed");
        SetElementInt(doc.Data, "Age", 30);
        ASSERT_EQ(doc.Changes(changes), ResultSucceeded) << c.What;
        const std::string zed = "FirstName: STRING \"Ann\" -> STRING \"Zed\"\n";
        // A character has no Age yet; a player of the module information has one, first.
        const std::string expected = c.Kind == TOriginKind::Player
                                         ? "Age: INT32 20 -> INT32 30\n" + zed
                                         : zed + "Age: + INT32 30\n";
        EXPECT_EQ(FormatChanges(changes), expected) << c.What;

        // Saves into packages and player lists ask first, with the list; No writes nothing.
        ui.Log.clear();
        ui.Answers = {TModalResult::No};
        EXPECT_EQ(doc.Save(), !c.AskedByDefault) << c.What;
        EXPECT_EQ(ui.Count("MessageDlg"), c.AskedByDefault ? 1 : 0) << c.What;
        if (c.AskedByDefault) {
            EXPECT_EQ(ui.Asked.back().Text, SaveChangesListQuestion(file, changes)) << c.What;
            EXPECT_EQ(ReadBytes(file), c.Bytes) << c.What;
            ui.Answers = {TModalResult::Yes};
            EXPECT_TRUE(doc.Save()) << c.What;
        }
        EXPECT_FALSE(doc.Modified()) << c.What;
        ASSERT_EQ(doc.Changes(changes), ResultSucceeded) << c.What;
        EXPECT_TRUE(changes.empty()) << c.What;
    }
    // A new document has nothing on disk to compare with.
    TScriptedUI ui;
    TNwnFile fresh(&ui);
    MakeCharacter(fresh.Data, "New", "One");
    fresh.Loaded = true;
    std::vector<TFieldChange> changes;
    EXPECT_NE(fresh.Changes(changes), ResultSucceeded);
}

// The XML dump as a file: the readable form of a structure, written by the package side.
TEST(XmlFile, ReplacesTheFileAndSaysWhyItCouldNot) {
    TScratchDir dir;
    TNwnData d;
    TNwnPackageData io(d);
    MakeRoot(d);
    EXPECT_EQ(io.SaveXml(""), ResultFileNotFound); // nothing for an empty name
    const std::string file = dir / "dump.xml";
    SaveBytesToFile(file, std::vector<std::uint8_t>(1000, 'x'));
    EXPECT_EQ(io.SaveXml(file), ResultSucceeded);
    EXPECT_EQ(ReadAll(file), d.XmlText());
    // A folder that is not there: a result with the system's words, and nothing raised.
    EXPECT_EQ(io.SaveXml(dir / "none/dump.xml"), ResultFileError);
    EXPECT_NE(io.ErrorText.find("none"), std::string::npos) << io.ErrorText;
}

// A dump of several megabytes is saved in pieces; the file must still be the whole text, with
// escapes that fall across piece boundaries intact.
TEST(XmlFile, ALargeDumpSavedInPiecesEqualsTheText) {
    TScratchDir dir;
    TNwnData d;
    TBicEntry* root = MakeRoot(d);
    TBicList* list = AddList(d, root, "Items");
    const std::string text = std::string(150, 'a') + "&<\">" + std::string(150, 'b');
    for (int i = 0; i < 6000; ++i) {
        TBicEntry* entry = AddEntry(d, list);
        AddText(d, entry, "Name", text + std::to_string(i));
        AddInt(d, entry, "Count", i);
    }
    const std::string expected = d.XmlText();
    ASSERT_GT(expected.size(), 2u * 1024 * 1024); // three pieces at least
    const std::string file = dir / "large.xml";
    TNwnPackageData io(d);
    ASSERT_EQ(io.SaveXml(file), ResultSucceeded);
    EXPECT_TRUE(ReadAll(file) == expected);
}
