// The character accessors: typed reads and writes by field label on a built character, and
// opening and saving through the document.
#include "character/Class_NwnPC.h"

#include "character/Header_NwnDataHL_Rules.h"

#include "CharacterFixtures.h"
#include "ScratchDir.h"

#include <filesystem>
#include <random>

using namespace vesk;
using namespace vesk::test;

namespace {

class NwnPC : public ::testing::Test {
protected:
    TShippedLists Shipped;
    TNwnPC PC;

    /// Builds the character into the document and marks it loaded.
    void Load(const TCharacter& c = {}) {
        Build(PC.Data(), c);
        PC.Document.Loaded = true;
    }
};

} // namespace

TEST_F(NwnPC, StartsWithTheLogSettingsAndNothingLoaded) {
    EXPECT_EQ(PC.LoadLogName, "LoadITPLog.vesk.txt");
    EXPECT_EQ(PC.LoadLogLevel, 2);
    EXPECT_FALSE(PC.Loaded());
    EXPECT_EQ(PC.Str(), -1);
    EXPECT_EQ(PC.FirstName(), "");
    EXPECT_EQ(PC.ClassCount(), 0);
    EXPECT_EQ(PC.MaxHitPoints(), 0);
    EXPECT_EQ(PC.AbilityModifier(18), 0);
}

TEST_F(NwnPC, ReadsAndWritesOnlyFieldsThatExist) {
    Load();
    SetElementInt(PC.Data(), "Str", 16, false, TypeUINT8);
    SetElementInt(PC.Data(), "GoodEvil", 50, false, TypeUINT8);
    SetElementText(PC.Data(), "Deity", "Tyr", false, TypeSTRING);
    EXPECT_EQ(PC.Str(), 16);
    EXPECT_EQ(PC.Con(), 14);
    EXPECT_EQ(PC.Dex(), -1);
    EXPECT_EQ(PC.Deity(), "Tyr");
    EXPECT_EQ(PC.FirstName(), "Test");
    EXPECT_EQ(PC.LastName(), "");
    EXPECT_EQ(PC.AbilityModifier(PC.Con()), 2);

    PC.SetGoodEvil(80);
    EXPECT_EQ(PC.GoodEvil(), 80);
    PC.SetLawfulChaotic(20); // no such field: nothing is created
    EXPECT_EQ(PC.LawfulChaotic(), -1);
    EXPECT_FALSE(ElementExists(PC.Data(), "LawfulChaotic"));
    EXPECT_EQ(PC.GetInt("Deity"), -1); // not an integer
    EXPECT_EQ(PC.ListCount("ClassList"), 1);
}

TEST_F(NwnPC, CurrentHitPointsNeverWriteTheBaseMaximum) {
    Load();
    EXPECT_EQ(PC.HitPoints(), -1); // none of the fields
    SetElementInt(PC.Data(), "HitPoints", 76, false, TypeINT16);
    SetElementInt(PC.Data(), "CurrentHitPoints", 5, false, TypeINT16);
    // A blueprint: no "PregameCurrent".
    EXPECT_EQ(PC.HitPoints(), 5);
    PC.SetHitPoints(30);
    EXPECT_EQ(PC.GetInt("CurrentHitPoints"), 30);
    EXPECT_EQ(PC.GetInt("HitPoints"), 76); // the rolls' sum stays
    EXPECT_FALSE(ElementExists(PC.Data(), "PregameCurrent"));

    SetElementInt(PC.Data(), "PregameCurrent", 5, false, TypeINT16);
    PC.SetHitPoints(31);
    EXPECT_EQ(PC.HitPoints(), 31);
    EXPECT_EQ(PC.GetInt("PregameCurrent"), 31);
    EXPECT_EQ(PC.GetInt("HitPoints"), 76);
    // Both current fields were one change: one undo takes both back.
    ASSERT_TRUE(PC.Data().Undo());
    EXPECT_EQ(PC.GetInt("CurrentHitPoints"), 30);
    EXPECT_EQ(PC.GetInt("PregameCurrent"), 5);
    ASSERT_TRUE(PC.Data().Redo());
    EXPECT_EQ(PC.GetInt("PregameCurrent"), 31);
    // Only "PregameCurrent": it is the current value.
    ASSERT_TRUE(DeleteElementByPath(PC.Data(), "CurrentHitPoints"));
    EXPECT_EQ(PC.HitPoints(), 31);
}

TEST_F(NwnPC, MaxHitPointsComeFromTheHistory) {
    Load(); // fighter (d10) dice 10, 8, 8, Con +2
    EXPECT_EQ(PC.MaxHitPoints(), 32);
    PC.SetMaxHitPoints(35);
    EXPECT_EQ(PC.MaxHitPoints(), 35);
    EXPECT_EQ(PC.GetInt("MaxHitPoints"), 35);
    PC.SetMaxHitPoints(37); // above the upper limit: three rolls of 10
    EXPECT_EQ(PC.MaxHitPoints(), 35);
    EXPECT_EQ(PC.GetInt("MaxHitPoints"), 35);
}

TEST_F(NwnPC, MaxHitPointsOfABlueprintAreItsOwnField) {
    TCharacter npc;
    npc.WithHistory = false;
    Load(npc);
    EXPECT_EQ(PC.MaxHitPoints(), PC.GetInt("MaxHitPoints")); // no history: the stored one
    ASSERT_EQ(PC.Data().FindElement("MaxHitPoints")->Type, TypeINT16);
    const struct {
        std::int32_t Set, Stored;
    } cases[] = {{50, 50}, {0, 50}, {-3, 50}, {32767, 32767}, {32768, 32767}, {1, 1}};
    for (const auto& c : cases) {
        PC.SetMaxHitPoints(c.Set);
        EXPECT_EQ(PC.GetInt("MaxHitPoints"), c.Stored) << c.Set;
        EXPECT_EQ(PC.MaxHitPoints(), c.Stored) << c.Set;
    }
    ASSERT_TRUE(DeleteElementByPath(PC.Data(), "MaxHitPoints"));
    EXPECT_EQ(PC.MaxHitPoints(), 0);
    PC.SetMaxHitPoints(20); // nothing is created
    EXPECT_FALSE(ElementExists(PC.Data(), "MaxHitPoints"));
}

TEST_F(NwnPC, ClassesAndLevels) {
    TCharacter c;
    c.Classes = {{4, 1}, {9, 1}, {2, 1}};
    c.Levels = {{9, 10}, {4, 8}, {2, 8}};
    Load(c);
    EXPECT_EQ(PC.ClassCount(), 3);
    EXPECT_EQ(PC.ClassId(1), 9);
    EXPECT_EQ(PC.ClassName(1), "Sorcerer");
    EXPECT_EQ(PC.ClassLevel(2), 1);
    EXPECT_EQ(PC.ClassLevel(3), 0);
    EXPECT_EQ(PC.ClassId(3), -1);
    EXPECT_EQ(PC.ClassName(3), "");
    // A negative index names no Entry (the path would read it as "any Entry").
    EXPECT_EQ(PC.ClassId(-1), -1);
    EXPECT_EQ(PC.ClassLevel(-1), -1);

    EXPECT_EQ(PC.LevelCount(), 3);
    EXPECT_EQ(PC.LevelClassId(0), 4); // the first class, not the first level's
    EXPECT_EQ(PC.LevelClassName(0), "Fighter");
    EXPECT_EQ(PC.LevelClassId(2), 2);
    EXPECT_EQ(PC.LevelClassName(2), "Cleric");
    EXPECT_EQ(PC.LevelClassId(3), -1);
    EXPECT_EQ(PC.LevelClassId(-1), -1);
    EXPECT_EQ(PC.LevelClassName(3), "");

    DeleteElementByPath(PC.Data(), "ClassList:ClassLevel[1]");
    EXPECT_EQ(PC.ClassLevel(1), -1);
}

TEST_F(NwnPC, DomainsComeFromTheLastClassThatHasThem) {
    TCharacter c;
    c.Classes = {{4, 1}, {2, 1}, {3, 1}};
    Load(c);
    EXPECT_EQ(PC.Domain1(), -1);
    PC.SetDomain1(5); // no class has the field: nothing changes
    EXPECT_EQ(PC.Domain1(), -1);
    EXPECT_FALSE(ElementExists(PC.Data(), "ClassList:Domain1"));

    SetElementInt(PC.Data(), "ClassList:Domain1[1]", 7, false, TypeUINT8);
    SetElementInt(PC.Data(), "ClassList:Domain2[1]", 8, false, TypeUINT8);
    SetElementInt(PC.Data(), "ClassList:Domain1[2]", 9, false, TypeUINT8);
    EXPECT_EQ(PC.Domain1(), 9);
    EXPECT_EQ(PC.Domain2(), 8);
    PC.SetDomain1(3);
    EXPECT_EQ(Column(PC.Data(), "ClassList", "Domain1"), (std::vector<int>{-1, 3, 3}));
    PC.SetDomain2(4);
    EXPECT_EQ(Column(PC.Data(), "ClassList", "Domain2"), (std::vector<int>{-1, 4, -1}));
}

TEST_F(NwnPC, FeatsAndSkillsOfTheTotalsAndOfEachLevel) {
    TCharacter c;
    c.Skills = 3;
    c.Feats = {1, 40, 7};
    c.Levels = {{4, 10, {1, 40}, {2, 0, 1}}, {4, 8, {7}, {1}}};
    Load(c);
    std::vector<std::string> ids = {"stale"};
    EXPECT_EQ(PC.FeatCount(-1), 3);
    PC.FeatIds(-1, &ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "40", "7"}));
    EXPECT_EQ(PC.FeatCount(0), 2);
    PC.FeatIds(0, &ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "40"}));
    PC.FeatIds(5, &ids);
    EXPECT_TRUE(ids.empty());
    PC.FeatIds(0, nullptr); // nothing to fill

    EXPECT_EQ(PC.SkillCount(-1), 3);
    EXPECT_EQ(PC.SkillCount(1), 3);
    PC.SkillRanks(1, &ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "0", "0"}));

    // Deleting a lone field drops its Entry, so the lists shrink.
    DeleteElementByPath(PC.Data(), "LvlStatList:SkillList[0]:Rank[1]");
    DeleteElementByPath(PC.Data(), "LvlStatList:FeatList[0]:Feat[0]");
    PC.SkillRanks(0, &ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"2", "1"}));
    PC.FeatIds(0, &ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"40"}));

    // Levels count only for a player with levels; the totals always do.
    SetElementInt(PC.Data(), "IsNPC", 1, false, TypeUINT8);
    EXPECT_EQ(PC.FeatCount(1), 0);
    EXPECT_EQ(PC.SkillCount(1), 0);
    PC.FeatIds(1, &ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(PC.FeatCount(-1), 3);
}

TEST_F(NwnPC, MissingEntriesReadAsMinusOne) {
    TCharacter c;
    c.Feats = {3, 4};
    Load(c);
    // An Entry without its Feat: the Entry stays (it holds another field), the value reads -1.
    TBicEntry* e = ListEntry(PC.Data(), "FeatList", 0);
    ASSERT_NE(e, nullptr);
    TBicElement extra;
    extra.Type = TypeUINT8;
    extra.Value.SetType(TypeUINT8);
    extra.Label = "Other";
    extra.Owner = e;
    PC.Data().AddElement(&extra);
    ASSERT_TRUE(DeleteElementByPath(PC.Data(), "FeatList:Feat[0]"));
    std::vector<std::string> ids;
    PC.FeatIds(-1, &ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"-1", "4"}));
}

TEST_F(NwnPC, OpensACharacterWithItsLogSettingsAndSavesItAsAFile) {
    std::string sample = std::string(VESK_SAMPLES_DIR) + "/nwnlib_wellformed_gff.bic";
    if (!FileExists(sample)) GTEST_SKIP() << "samples absent";
    TScratchDir dir;
    PC.LoadLogName = dir / "open.log";
    PC.LoadLogLevel = 3;
    ASSERT_TRUE(PC.OpenCharacter(sample));
    EXPECT_TRUE(PC.Loaded());
    EXPECT_EQ(PC.Data().LogFileName, dir / "open.log");
    EXPECT_EQ(PC.Data().LogLevel, 3);
    EXPECT_TRUE(FileExists(dir / "open.log"));
    EXPECT_FALSE(PC.FirstName().empty());
    std::string first = PC.FirstName();
    int str = PC.Str();

    // Saving under a given name writes an ITP file that opens again the same.
    PC.SetGoodEvil(3);
    int goodEvil = PC.GoodEvil();
    ASSERT_TRUE(PC.SaveCharacter(dir / "copy.bic"));
    EXPECT_TRUE(FileExists(dir / "copy.bic"));
    TNwnPC again;
    again.LoadLogName = dir / "again.log";
    ASSERT_TRUE(again.OpenCharacter(dir / "copy.bic"));
    EXPECT_EQ(again.FirstName(), first);
    EXPECT_EQ(again.Str(), str);
    EXPECT_EQ(again.GoodEvil(), goodEvil);

    // A name that does not exist: the old document is closed, nothing is loaded.
    EXPECT_FALSE(PC.OpenCharacter(dir / "missing.bic"));
    EXPECT_FALSE(PC.Loaded());
    EXPECT_FALSE(PC.Data().Loaded);
    EXPECT_EQ(PC.Str(), -1);
}
