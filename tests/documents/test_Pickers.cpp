// The pickers' logic: type tests and confirmations, the target resource dialog's checks and
// preselection, and the list browser's tree, texts and OK enabling.
#include "DocumentFixtures.h"
#include "ScriptedUI.h"

#include "documents/Class_PickList.h"
#include "documents/Class_PickRes.h"
#include "documents/Class_PickResInto.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

// The rejected rows miss in different ways: "bi" is a mere prefix of an accepted type, the empty
// text would slip through a prefix or substring match, and "2DA", "TGA" and "ERF" are types the
// target dialog offers although they count as no ITP structure.
TEST(PickerTypes, ItpTypeTextMatchesWholeExtensionsInAnyCase) {
    struct {
        const char* Type;
        bool Itp;
    } cases[] = {{"BIC", true}, {"bic", true},  {"Utw", true},  {"IFO", true},  {"GIC", true},
                 {"ARE", true}, {"ITP", true},  {"2DA", false}, {"???", false}, {"", false},
                 {"bi", false}, {"TGA", false}, {"ERF", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsItpTypeText(c.Type), c.Itp) << c.Type;
}

// The row under test is the second one, with Row set to 1. The first row holds "UTC" as a decoy: a
// picker that looked at row 0 would close without a question, and the "2DA" rows would then fail.
TEST(PickRes, SelectClosesForItpTypesAndConfirmsOthers) {
    struct {
        const char* Type;
        std::deque<TModalResult> Answers;
        bool Closes;
        int Questions;
    } cases[] = {{"BIC", {}, true, 0},
                 {"ifo", {}, true, 0},
                 {"2DA", {TModalResult::Yes}, true, 1},
                 {"2DA", {TModalResult::No}, false, 1},
                 {"???", {TModalResult::Yes}, true, 1}};
    for (const auto& c : cases) {
        TScriptedUI ui;
        ui.Answers = c.Answers;
        TPickRes picker;
        picker.Rows = {{"first", "UTC"}, {"second", c.Type}};
        picker.Row = 1;
        EXPECT_EQ(picker.SelectPressed(&ui), c.Closes) << c.Type;
        // This has to be an ASSERT, because the checks below index Asked[0] and would read past
        // the end if the question had not been put.
        ASSERT_EQ(static_cast<int>(ui.Asked.size()), c.Questions) << c.Type;
        if (c.Questions) {
            // The text is compared whole, including the \r line breaks inside the sentence, so
            // rewrapping the message in the picker fails here.
            EXPECT_EQ(ui.Asked[0].Text, "The resource type for the resource you selected "
                                        "suggests this\rresource is not an ITP structure. "
                                        "Continue and attempt to load\rthe specified resource "
                                        "anyhow?");
            EXPECT_EQ(ui.Asked[0].Type, TMsgDlgType::Confirmation);
            EXPECT_EQ(ui.Asked[0].Buttons, unsigned(mbYes | mbNo));
        }
    }
}

TEST(PickResInto, OffersTheSeventyTypesWithBicSelected) {
    // The order matters as well as the content: TypeChanged takes an index into this list, so
    // moving an entry changes what a given index selects. "BIC" stands at index 23, so the default
    // selection is not simply the first entry.
    const std::vector<std::string> expected = {
        "RES", "BMP", "MVE", "TGA", "WAV", "PLT", "INI", "BMU", "MPG", "TXT", "PLH", "TEX",
        "MDL", "THG", "FNT", "LUA", "SLT", "NSS", "NCS", "MOD", "ARE", "SET", "IFO", "BIC",
        "WOK", "2DA", "TLK", "TXI", "GIT", "BTI", "UTI", "BTC", "UTC", "DLG", "ITP", "BTT",
        "UTT", "DDS", "UTS", "LTR", "GFF", "FAC", "BTE", "UTE", "BTD", "UTD", "BTP", "UTP",
        "DTF", "GIC", "GUI", "CSS", "CCS", "BTM", "UTM", "DWK", "PWK", "BTG", "UTG", "JRL",
        "SAV", "UTW", "4PC", "SSF", "HAK", "NWM", "BIK", "ERF", "BIF", "KEY"};
    TPickResInto picker;
    EXPECT_EQ(picker.Types, expected);
    EXPECT_EQ(picker.TypeText(), "BIC");
    EXPECT_TRUE(picker.NewChecked);
}

// The order of the checks shows in the 17-character name with type "2DA": its one expected text is
// the length message, so the save question for that type must not be put as well.
TEST(PickResInto, NewResourceNameIsCheckedBeforeTheType) {
    // Sixteen characters is the longest name accepted. The table takes this one as it stands and
    // rejects it with "q" added, which pins both sides of the limit.
    const std::string sixteen = "abcdefghijklmnop";
    // Builds the full message from the fixed prefix, the allowed characters and the offender. The
    // first bad byte is the one reported: "../x" names "." and not the "/" after it. A space and
    // bytes above 0x7F are given as hex, so the two-byte letter in "\xc3\xa9" is reported by its
    // first byte, 0xC3.
    auto Bad = [](const std::string& what) {
        return std::string(TPickResInto::BadNameMessage) +
               "a resource name holds only a-z, 0-9 and _, " + what + ".";
    };
    struct {
        std::string Name;
        std::string Type;
        std::deque<TModalResult> Answers;
        bool Closes;
        // All the texts the dialog is expected to show, in order. An empty list demands silence,
        // as for "hero" with "UTC".
        std::vector<std::string> Texts;
    } cases[] = {
        {"", "BIC", {}, false, {TPickResInto::NoNameMessage}},
        {sixteen, "BIC", {}, true, {}},
        {sixteen + "q", "BIC", {}, false, {TPickResInto::LongNameMessage}},
        {sixteen + "q", "2DA", {}, false, {TPickResInto::LongNameMessage}},
        {"table", "2DA", {TModalResult::No}, false, {NotItpSaveQuestion}},
        {"table", "2DA", {TModalResult::Yes}, true, {NotItpSaveQuestion}},
        {"hero", "UTC", {}, true, {}},
        {"Hero_2", "UTC", {}, true, {}},
        {"../x", "BIC", {}, false, {Bad("not \".\"")}},
        {"ab/cd", "BIC", {}, false, {Bad("not \"/\"")}},
        {"a b", "BIC", {}, false, {Bad("not the byte 0x20")}},
        {"\xc3\xa9", "BIC", {}, false, {Bad("not the byte 0xC3")}},
        {"a\xff", "BIC", {}, false, {Bad("not the byte 0xFF")}},
    };
    // The table compares these constants with themselves, so a change of wording would pass
    // unnoticed there. Spelling them out here pins the words the user reads.
    EXPECT_EQ(std::string(TPickResInto::NoNameMessage),
              "Please enter a name for the new resource.");
    EXPECT_EQ(std::string(TPickResInto::LongNameMessage),
              "Resource name cannot be longer than 16 characters. Please re-enter.");
    EXPECT_EQ(std::string(NotItpSaveQuestion),
              "The resource type for the resource you selected suggests this\rresource is not an "
              "ITP structure. Continue and save as the\rspecified type anyhow?");
    for (const auto& c : cases) {
        TScriptedUI ui;
        ui.Answers = c.Answers;
        TPickResInto picker;
        EXPECT_EQ(ui.NewResource(c.Name, c.Type)(picker), c.Closes) << c.Name << "." << c.Type;
        EXPECT_EQ(ui.Texts(), c.Texts) << c.Name << "." << c.Type;
        // What the game looks up: a typed upper case is stored as lower case.
        if (c.Closes) {
            // Checked just for names that were accepted; "Hero_2", for example, must end up as
            // "hero_2".
            EXPECT_EQ(picker.Name, LowerCase(c.Name));
        }
    }
}

TEST(PickResInto, ReplaceNeedsARowAndConfirmsItsType) {
    TScriptedUI ui;
    TPickResInto picker;
    picker.Rows = {{"module", "IFO"}, {"repute", "2DA"}};
    picker.NewChecked = false;
    // A row of -1 means nothing is selected. OK then refuses to close without showing any message,
    // unlike the empty name in the new resource case.
    picker.Row = -1;
    EXPECT_FALSE(picker.OKPressed(&ui));
    EXPECT_TRUE(ui.Asked.empty());

    EXPECT_TRUE(ui.ReplaceRow(0)(picker));
    EXPECT_TRUE(ui.Asked.empty());

    // The same ui serves the whole test. The texts below can hold exactly one question because the
    // two earlier presses asked nothing.
    ui.Answers = {TModalResult::No};
    EXPECT_FALSE(ui.ReplaceRow(1)(picker));
    ASSERT_EQ(ui.Texts(), std::vector<std::string>{NotItpSaveQuestion});
}

TEST(PickResInto, ControlsCheckTheirRadioButton) {
    TPickResInto picker;
    picker.Rows = {{"a", "BIC"}};
    // A new picker starts with NewChecked true, so this click has to switch it off for the next
    // check to pass.
    picker.GridClicked(0);
    EXPECT_FALSE(picker.NewChecked);
    EXPECT_EQ(picker.Row, 0);
    picker.NameEntered();
    EXPECT_TRUE(picker.NewChecked);
    // Clears NewChecked again. NameEntered left it true, and without this click the check after
    // TypeChanged would pass even if TypeChanged did not touch it.
    picker.GridClicked(0);
    picker.TypeChanged(0);
    EXPECT_TRUE(picker.NewChecked);
    EXPECT_EQ(picker.TypeText(), "RES");
}

TEST(PickResInto, PreselectsTheStructuresOwnResource) {
    // The second row is a near miss for "hero": its type matches when case is ignored, but its
    // name differs in case.
    const std::vector<TResRow> rows = {{"module", "IFO"}, {"Hero", "bic"}, {"hero", "BIC"}};
    struct {
        const char* What;
        bool OldFile;
        std::string ResName, ResTypeText, Signature, FirstName;
        bool NewChecked;
        int Row;
        std::string Name, Type;
        TPickResInto::TFocus Focus;
    } cases[] = {
        // Name case-sensitive, type case ignored: the third row, not the second.
        {"found", true, "hero", "bic", "BIC ", "", false, 2, "", "BIC", TPickResInto::TFocus::Grid},
        {"not found", true, "HERO", "UTC", "BIC ", "", true, -1, "HERO", "UTC",
         TPickResInto::TFocus::Name},
        {"no type text", true, "other", "", "utc ", "", true, -1, "other", "UTC",
         TPickResInto::TFocus::Name},
        {"unlisted type", true, "other", "???", "BIC ", "", true, -1, "other", "",
         TPickResInto::TFocus::Name},
        {"new package", false, "hero", "BIC", "BIC ", "Aribeth", true, -1, "hero", "BIC",
         TPickResInto::TFocus::Name},
        {"new package, first name", false, "", "", "BIC ", "Aribeth", true, -1, "Aribeth", "BIC",
         TPickResInto::TFocus::Name},
    };
    for (const auto& c : cases) {
        TPickResInto picker;
        if (c.OldFile) picker.Rows = rows;
        picker.Preselect(c.OldFile, c.ResName, c.ResTypeText, c.Signature, c.FirstName);
        EXPECT_EQ(picker.NewChecked, c.NewChecked) << c.What;
        EXPECT_EQ(picker.Row, c.Row) << c.What;
        EXPECT_EQ(picker.Focus, c.Focus) << c.What;
        // Name and type belong to the new resource choice, so they are not compared for the
        // "found" case, where a grid row is selected instead.
        if (c.NewChecked) {
            EXPECT_EQ(picker.Name, c.Name) << c.What;
            EXPECT_EQ(picker.TypeText(), c.Type) << c.What;
        }
        // Replacing depends on there being an old file, not on a match: in the "not found" case
        // the grid stays enabled although no row is selected.
        EXPECT_EQ(picker.ReplaceEnabled, c.OldFile) << c.What;
        EXPECT_EQ(picker.GridEnabled, c.OldFile) << c.What;
        if (!c.OldFile) {
            EXPECT_TRUE(picker.Rows.empty()) << c.What;
        }
    }
}

// ---- Browse Lists ------------------------------------------------------------------------

namespace {

// Flattens the tree depth first, parent before children. Each level of recursion puts two more
// spaces before the texts below it, so a grandchild of the root is indented by four. Comparing the
// result therefore checks nesting and order as well as wording. A null node gives an empty list.
std::vector<std::string> Texts(const TPickListNode* node) {
    std::vector<std::string> out;
    if (!node) return out;
    out.push_back(node->Text);
    for (const auto& c : node->Children)
        for (const std::string& t : Texts(c.get()))
            out.push_back("  " + t);
    return out;
}

// Leaves must be expanded too, not just nodes with children. The node must not be null, as it is
// read without a check.
bool AllExpanded(const TPickListNode* node) {
    if (!node->Expanded) return false;
    for (const auto& c : node->Children)
        if (!AllExpanded(c.get())) return false;
    return true;
}

} // namespace

TEST(PickList, BuildsNodeTextsForPlayersAndTheirAssociates) {
    TNwnData d;
    TNwnPackageData dFile(d);
    MakeModuleInfo(
        d, {{"Pat", "Ann", "Smith"}, {"", "", "Lastonly"}, {"", "Bob", ""}, {"Sam", "", ""}});
    // An associate below the first player.
    TBicEntry* first = d.FindElement(PlayerListLabel)->Value.List()->EntryAt(0);
    AddListElement(d, "AssociateList", first);
    SetElementText(d, std::string(PlayerListLabel) + ":AssociateList[0]:FirstName", "Familiar");
    dFile.FileName = "/games/saves/000001/module.ifo";

    TScriptedUI ui;
    TPickList browser;
    browser.Fill(dFile, &ui);
    EXPECT_TRUE(browser.Found);
    // An entry's text is the player in parentheses, the first name and the last name, with the
    // separating spaces kept when a part is empty: "Bob " ends in one space and "(Sam)  " in two.
    // A last name alone is not enough, so the second player shows as plain "Entry". The root shows
    // the file name without its folders.
    EXPECT_EQ(
        Texts(browser.Root.get()),
        (std::vector<std::string>{"module.ifo", "  " + std::string(PlayerListLabel),
                                  "    (Pat) Ann Smith", "      AssociateList", "        Familiar ",
                                  "    Entry", "    Bob ", "    (Sam)  "}));
    EXPECT_TRUE(AllExpanded(browser.Root.get()));
    EXPECT_GT(ui.HourglassCount, 0);
    // A depth of zero after Fill means that each hourglass shown was also taken away again.
    EXPECT_EQ(ui.HourglassDepth, 0);
}

TEST(PickList, PlayerNamesReadTheEntrysOwnElements) {
    TNwnData d;
    MakeModuleInfo(d, {{"Pat", "Ann", "Smith"}, {"", "Bob", ""}});
    const TBicList* list = d.FindElement(PlayerListLabel)->Value.List();
    const TPlayerNames pat = PlayerNames(list->EntryAt(0));
    EXPECT_EQ(pat.Player, "Pat");
    EXPECT_EQ(pat.First, "Ann");
    EXPECT_EQ(pat.Last, "Smith");
    const TPlayerNames bob = PlayerNames(list->EntryAt(1));
    EXPECT_EQ(bob.Player, "");
    EXPECT_EQ(bob.First, "Bob");
    EXPECT_EQ(bob.Last, "");
    // A null entry is allowed and yields three empty names, so callers need no check of their own.
    const TPlayerNames none = PlayerNames(nullptr);
    EXPECT_TRUE(none.Player.empty() && none.First.empty() && none.Last.empty());
}

TEST(PickList, PackageResourceNodeHoldsTheLists) {
    TNwnData d;
    TNwnPackageData dFile(d);
    MakeModuleInfo(d, {{"Pat", "Ann", "Smith"}});
    dFile.FileName = "C:\\Games\\saves\\quick.sav";
    // With a resource name set, a node joining name and type with a dot is placed between the file
    // and its lists. The file name here uses backslashes, so the folders must be cut off for that
    // separator too.
    dFile.ResName = "Module";
    dFile.ResTypeText = "IFO";
    TPickList browser;
    browser.Fill(dFile);
    EXPECT_EQ(
        Texts(browser.Root.get()),
        (std::vector<std::string>{"quick.sav", "  Module.IFO",
                                  "    " + std::string(PlayerListLabel), "      (Pat) Ann Smith"}));
}

TEST(PickList, EmptyListsShowOnlyWhenSaving) {
    TNwnData d;
    TNwnPackageData dFile(d);
    // The player list exists but has no entries. When saving it is still offered, so Found is true
    // and the root has one child; when opening, the root stays without children.
    MakeModuleInfo(d, {});
    dFile.FileName = "module.ifo";
    for (bool openMode : {true, false}) {
        TPickList browser;
        browser.OpenMode = openMode;
        browser.Fill(dFile);
        EXPECT_EQ(browser.Found, !openMode);
        EXPECT_EQ(browser.Root->Children.size(), openMode ? 0u : 1u);
    }
    TNwnData plain;
    TNwnPackageData plainFile(plain);
    MakeCharacter(plain, "Ann", "Smith");
    TPickList browser;
    browser.Fill(plainFile);
    EXPECT_FALSE(browser.Found);
}

TEST(PickList, OkIsEnabledForEntriesAndForListsOnlyWhenSaving) {
    TNwnData d;
    TNwnPackageData dFile(d);
    MakeModuleInfo(d, {{"Pat", "Ann", "Smith"}});
    dFile.FileName = "module.ifo";
    for (bool openMode : {true, false}) {
        TPickList browser;
        browser.OpenMode = openMode;
        browser.Fill(dFile);
        TPickListNode* file = browser.Root.get();
        TPickListNode* list = TScriptedUI::FindNode(file, PlayerListLabel);
        TPickListNode* entry = TScriptedUI::FindNode(file, "(Pat) Ann Smith");
        ASSERT_TRUE(list && entry);
        // Fill selects nothing by itself, so OK stays disabled until a node is made current.
        EXPECT_FALSE(browser.OKEnabled()) << "nothing current";
        browser.SetCurrent(file);
        EXPECT_FALSE(browser.OKEnabled());
        browser.SetCurrent(list);
        EXPECT_EQ(browser.OKEnabled(), !openMode);
        EXPECT_EQ(browser.OKPressed(), !openMode);
        browser.SetCurrent(entry);
        EXPECT_TRUE(browser.OKEnabled());
        EXPECT_EQ(entry->Record->Kind, "Entry");
        // The pointers themselves are compared: a record refers to the entry or element inside the
        // data rather than to a copy, so it is valid just as long as that data is.
        EXPECT_EQ(entry->Record->Entry, d.FindElement(PlayerListLabel)->Value.List()->EntryAt(0));
        EXPECT_EQ(list->Record->Element, d.FindElement(PlayerListLabel));
    }
}

TEST(PickList, ActivatingANodeClosesWithItsRecordCopied) {
    TNwnData d;
    TNwnPackageData dFile(d);
    MakeModuleInfo(d, {{"Pat", "Ann", "Smith"}});
    dFile.FileName = "module.ifo";
    TPickList browser;
    browser.OpenMode = true;
    browser.Fill(dFile);
    // A double-click on a List closes even in open mode; the caller then opens nothing.
    EXPECT_TRUE(browser.NodeActivated(TScriptedUI::FindNode(browser.Root.get(), PlayerListLabel)));
    // Closing hands the record over in Result and drops the tree, so the caller must read the
    // choice from Result and not through a node.
    browser.CloseDialog();
    ASSERT_TRUE(browser.Result);
    EXPECT_EQ(browser.Result->Kind, "List");
    EXPECT_EQ(browser.Result->Element, d.FindElement(PlayerListLabel));
    EXPECT_FALSE(browser.Root);

    // The same browser is filled again while Result still holds the list from the first round. The
    // last check thus also proves that an old record does not survive into the next close.
    browser.Fill(dFile);
    browser.NodeActivated(browser.Root.get());
    browser.CloseDialog();
    EXPECT_FALSE(browser.Result) << "the file node carries no record";
}
