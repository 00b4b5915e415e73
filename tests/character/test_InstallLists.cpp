// Lookup lists from the user's install: names from its talk tables, a hak's custom class,
// the shipped lists as the fallback for rows and tables the install cannot name, and the
// program-folder lists switching between the file and the install.
#include "../resources/ResourceFixtures.h"
#include "character/Class_VeskLists.h"
#include "character/Header_InstallLists.h"
#include "character/Header_NwnDataHL_Rules.h"
#include "resources/Class_GameInstall.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace vesk;
using namespace vesk::test;

namespace {

std::string ShippedText() {
    std::ifstream in(std::string(VESK_DATA_DIR) + "/Lists.vesk.xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture install with a hak adding a class named from the module's own talk table, a
// feat table whose second row has no name number, and a skills table with a deleted row.
struct TInstalled {
    TFixtureInstall Fx;
    TGameInstall Install;
    TInstalled() {
        Fx.AddHak("myhak",
                  {{"classes", 2017,
                    ToBytes(TFixtureInstall::Classes("2  Knight    16777216 1\n"
                                                     "3  DELETED   ****     0\n"
                                                     "4  Npcthing  99999    0\n"))},
                   {"feat", 2017, ToBytes("2DA V2.0\n\nLABEL FEAT\n0 Alertness 3\n1 X ****\n")},
                   {"skills", 2017,
                    ToBytes("2DA V2.0\n\nLabel Name\n0 AnimalEmpathy ****\n1 DELETED ****\n")}});
        TTlk custom;
        custom.Strings = {{"Prestige \"Knight\""}};
        PutFile(Fx.User / "tlk" / "mymod.tlk", custom.Bytes());
        EXPECT_TRUE(Install.Open(Fx.Folders())) << Install.Error();
        Install.SetHaks({"myhak"});
        Install.SetCustomTalkTable("mymod");
    }
};

} // namespace

TEST(InstallLists, NamesComeFromTheInstallWithTheShippedListsAsFallback) {
    const std::string shippedText = ShippedText();
    ASSERT_FALSE(shippedText.empty());
    TInstalled in;
    std::vector<std::string> notes;
    const std::string text = BuildInstallLists(in.Install, shippedText, &notes);
    auto lists = TVeskLists::FromText(text);
    auto shipped = TVeskLists::FromText(shippedText);

    // Classes: the talk table's names, the hak's custom class by its real name (quotes that
    // would break the line removed), deleted rows left out, unnamed rows by their label.
    EXPECT_EQ(lists->NameOfClass(0), "Barbarian");
    EXPECT_EQ(lists->NameOfClass(2), "Prestige Knight");
    EXPECT_EQ(lists->LookupText("Classes", "elc", 2, "class"), "true");
    EXPECT_EQ(lists->LookupText("Classes", "elc", 4, "class"), "false");
    EXPECT_EQ(lists->NameOfClass(3), "");
    EXPECT_EQ(lists->NameOfClass(4), shipped->NameOfClass(4)); // no text: the shipped name
    EXPECT_EQ(lists->ListValues("Classes").size(), 4u);
    // Feats: a row without a name number keeps the shipped name of its number.
    EXPECT_EQ(lists->LookupText("Feats", "value", 0, "feat"), "Alertness");
    EXPECT_EQ(lists->LookupText("Feats", "value", 1, "feat"),
              shipped->LookupText("Feats", "value", 1, "feat"));
    // Skills: one item per row, a deleted row included; no name number, the shipped name.
    EXPECT_EQ(lists->ListValues("Skills"),
              (std::vector<std::string>{shipped->ListValues("Skills")[0], "*Unlisted Skill*"}));

    // Tables the install lacks leave the shipped lists whole, and say so.
    for (const char* list : {"Genders", "Races", "Appearances", "NPCPortraits", "MoveRates"})
        EXPECT_EQ(lists->ListValues(list), shipped->ListValues(list)) << list;
    EXPECT_EQ(notes.size(), 7u);
    EXPECT_NE(notes[0].find("Genders: gender.2da is in no hak"), std::string::npos) << notes[0];
    // The lists file's own lines around the lists are kept.
    EXPECT_EQ(text.substr(0, 5), "<?xml");
    EXPECT_EQ(text.substr(text.size() - 9), "</lists>\n");
}

TEST(InstallLists, PortraitsAndAnEmptyShippedFile) {
    TInstalled in;
    PutFile(in.Fx.User / "override" / "portraits.2da",
            ToBytes("2DA V2.0\n\n BaseResRef Sex\n0 ****  0\n1 Hu_M_01_ 0\n2 myface_ 1\n"));
    // The override folder is looked for when the install opens.
    ASSERT_TRUE(in.Install.Open(in.Fx.Folders()));
    in.Install.SetHaks({"myhak"});
    in.Install.SetCustomTalkTable("mymod");
    std::vector<std::string> notes;
    auto lists = TVeskLists::FromText(BuildInstallLists(in.Install, "", &notes));
    EXPECT_EQ(lists->ListValues("NPCPortraits"),
              (std::vector<std::string>{"(no portrait number)", "po_hu_m_01_", "po_myface_"}));
    EXPECT_EQ(lists->LookupInt("NPCPortraits", "portraitid", "po_myface_", "portrait"), 2);
    EXPECT_EQ(lists->NameOfClass(2), "Prestige Knight");
    EXPECT_EQ(lists->ListValues("Genders").size(), 0u);
}

TEST(InstallLists, PortraitBrowserCategoryOfTheInstall) {
    TInstalled in;
    // Without a portraits table: no names.
    EXPECT_TRUE(InstallPortraitCategory(in.Install, "Game").All.empty());
    PutFile(in.Fx.User / "override" / "portraits.2da",
            ToBytes("2DA V2.0\n\n BaseResRef Sex\n0 ****  0\n1 Hu_M_01_ 0\n2 myface_ 1\n"
                    "3 hu_m_01_ 1\n4 oddone_ ****\n"));
    ASSERT_TRUE(in.Install.Open(in.Fx.Folders()));
    const TPortraitCategory game = InstallPortraitCategory(in.Install, "Game");
    EXPECT_EQ(game.Name, "Game");
    // Names as the lists name them, each once (the first row decides the gender).
    EXPECT_EQ(game.All, (std::vector<std::string>{"po_hu_m_01_", "po_myface_", "po_oddone_"}));
    EXPECT_EQ(game.Male, (std::vector<std::string>{"po_hu_m_01_", "po_oddone_"}));
    EXPECT_EQ(game.Female, std::vector<std::string>{"po_myface_"});
}

TEST(InstallLists, ProgramFolderListsFollowTheInstall) {
    SetProgramFolderPath(VESK_DATA_DIR);
    SetCurrentInstall(nullptr);
    EXPECT_FALSE(UseInstallLists());
    EXPECT_EQ(TVeskLists().NameOfClass(4), TVeskLists(ListsFilePath()).NameOfClass(4));

    auto in = std::make_unique<TInstalled>();
    auto install = std::make_unique<TGameInstall>();
    ASSERT_TRUE(install->Open(in->Fx.Folders()));
    install->SetHaks({"myhak"});
    install->SetCustomTalkTable("mymod");
    SetCurrentInstall(std::move(install));
    EXPECT_TRUE(UseInstallLists());
    EXPECT_EQ(TVeskLists().NameOfClass(2), "Prestige Knight");

    SetCurrentInstall(nullptr);
    EXPECT_FALSE(UseInstallLists());
    EXPECT_EQ(TVeskLists().NameOfClass(2), TVeskLists(ListsFilePath()).NameOfClass(2));
    SetProgramFolderPath({});
}

TEST(InstallLists, FeatRulesKeepTheirEnglishNamesUnderAnotherLanguage) {
    SetProgramFolderPath(VESK_DATA_DIR);
    TNwnData pc;
    MakeCharacter(pc, "A", "B");
    pc.Loaded = true;
    AddListElement(pc, "FeatList");
    const int toughness =
        TVeskLists(ListsFilePath()).LookupInt("Feats", "feat", "Toughness", "value");
    ASSERT_GE(toughness, 0);
    SetElementInt(pc, "FeatList:Feat", toughness, false, TypeUINT16);
    ASSERT_TRUE(HasFeat(pc, ToughnessFeatName));
    SetInstalledListsText("<lists>\n<list name=\"Feats\">\n  <item feat=\"" +
                          std::to_string(toughness) + "\">Robustesse</item>\n</list>\n</lists>\n");
    EXPECT_TRUE(HasFeat(pc, ToughnessFeatName));
    SetInstalledListsText({});
    SetProgramFolderPath({});
}
