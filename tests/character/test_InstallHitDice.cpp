// The class facts the rules read from an install's classes table: the hit die that caps a
// level's roll, the skill points a level has, and which class has domains. A hak's rule set
// wins over the shipped lists; a table without a column leaves the shipped fact.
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

// A rule set whose bard rolls a d10, with a custom class and its own cleric row.
const char* const RuleSet =
    "2DA V2.0\n\n"
    "   Label   Name PlayerClass HitDie SkillPointBase Constant\n"
    "0  Barbarian 1  1           12     4              CLASS_TYPE_BARBARIAN\n"
    "1  Bard      2  1           10     6              CLASS_TYPE_BARD\n"
    "2  Cleric    3  1           8      2              CLASS_TYPE_CLERIC\n"
    "3  Knight    4  1           12     2              ****\n";

} // namespace

TEST(InstallHitDice, ClassFactsComeFromTheInstallsClassesTable) {
    TFixtureInstall fx;
    fx.AddHak("rules", {{"classes", 2017, ToBytes(RuleSet)}});
    TGameInstall install;
    ASSERT_TRUE(install.Open(fx.Folders())) << install.Error();
    install.SetHaks({"rules"});
    const std::string text = BuildInstallLists(install, ShippedText());
    auto lists = TVeskLists::FromText(text);
    struct TCase {
        int Class;
        const char* HitDie;
        const char* SkillPoints;
        const char* Domains;
    };
    const TCase cases[] = {{0, "12", "4", "false"},
                           {1, "10", "6", "false"},
                           {2, "8", "2", "true"},
                           {3, "12", "2", "false"}};
    for (const TCase& c : cases) {
        EXPECT_EQ(lists->LookupText("Classes", "hitdie", c.Class, "class"), c.HitDie) << c.Class;
        EXPECT_EQ(lists->LookupText("Classes", "skillpoints", c.Class, "class"), c.SkillPoints)
            << c.Class;
        EXPECT_EQ(lists->LookupText("Classes", "domains", c.Class, "class"), c.Domains) << c.Class;
    }

    // In use as the program's lists, the rules cap the rolls by the install's dice.
    SetInstalledListsText(text);
    EXPECT_EQ(ClassHitDie(1), 10);
    EXPECT_EQ(ClassHitDie(3), 12); // the rule set's own class in place of the druid
    SetInstalledListsText("");
}

TEST(InstallHitDice, ATableWithoutTheColumnsKeepsTheShippedFacts) {
    TFixtureInstall fx; // its classes table has Label, Name and PlayerClass only
    TGameInstall install;
    ASSERT_TRUE(install.Open(fx.Folders())) << install.Error();
    auto lists = TVeskLists::FromText(BuildInstallLists(install, ShippedText()));
    EXPECT_EQ(lists->LookupText("Classes", "hitdie", 1, "class"), "");
    const std::string before = ProgramFolderPath();
    SetProgramFolderPath(std::string(VESK_DATA_DIR) + "/");
    SetInstalledListsText(BuildInstallLists(install, ShippedText()));
    EXPECT_EQ(ClassHitDie(1), 6); // the shipped bard's d6
    SetInstalledListsText("");
    SetProgramFolderPath(before);
}
