// The character rules on small characters built here: hit point limits and sums, spreading
// a new maximum over the hit dice, adding, removing and rebuilding levels.
#include "character/Class_NwnPC.h"
#include "character/Header_NwnDataHL_Rules.h"

#include "CharacterFixtures.h"

using namespace vesk;
using namespace vesk::test;

namespace {

// Checks the rule functions on characters whose numbers can be worked out by hand. A test
// describes a character in TCharacter, Build writes it over whatever Data held, the rule under
// test edits Data, and helpers such as HitDice and Column read the lists back. Lists sets the
// lookup folder before the test body runs and restores the earlier one afterwards, so a test may
// change the folder itself. The default character has three levels of class 4 with dice 10, 8 and
// 8, Con 14 and a stored MaxHitPoints of 1, which makes an unwanted rewrite of that field easy to
// see.
class CharacterRules : public ::testing::Test {
protected:
    TShippedLists Lists;
    TNwnData Data;
};

} // namespace

TEST_F(CharacterRules, AbilityModifierRoundsTowardMinusInfinity) {
    Build(Data, {});
    // The modifier is (score - 10) / 2 rounded down. For 7 that is -1.5, so -2, where C++ integer
    // division would give -1; 9 and 3 test the same edge.
    const std::pair<int, int> cases[] = {{10, 0}, {11, 0}, {12, 1}, {13, 1}, {9, -1},
                                         {8, -1}, {7, -2}, {3, -4}, {18, 4}, {0, -5}};
    for (auto [score, mod] : cases)
        EXPECT_EQ(AbilityModifier(Data, score), mod) << score;
    // Without a loaded structure the answer is 0, though 18 gives 4 on a loaded one.
    Data.Clear();
    EXPECT_EQ(AbilityModifier(Data, 18), 0);
}

TEST_F(CharacterRules, IsPlayerWithLevelsNeedsTheThreeListsAndThePlayerMarkers) {
    struct Case {
        const char* Name;
        TCharacter C;
        bool Expected;
    };
    TCharacter noHistory, npc, notPc, noPcField, noFeats;
    noHistory.WithHistory = false;
    npc.IsNPC = 1;
    notPc.IsPC = 0;
    noPcField.IsPC = -1;
    noFeats.WithFeatList = false;
    // A missing IsPC field still counts as a player, while a stored 0 does not. The history and
    // the total feat list must be present, even if the feat list is empty as it is here.
    const Case cases[] = {{"player", {}, true},         {"no history", noHistory, false},
                          {"IsNPC 1", npc, false},      {"IsPC 0", notPc, false},
                          {"no IsPC", noPcField, true}, {"no FeatList", noFeats, false}};
    for (const Case& c : cases) {
        Build(Data, c.C);
        EXPECT_EQ(IsPlayerWithLevels(Data), c.Expected) << c.Name;
    }
    Data.Clear();
    EXPECT_FALSE(IsPlayerWithLevels(Data));
}

TEST_F(CharacterRules, LimitsAndComputedMaximumFollowConstitutionAndToughness) {
    TCharacter c; // three levels 10, 8, 8; Con 14 (+2)
    Build(Data, c);
    EXPECT_EQ(LevelCount(Data), 3);
    // A die of this character may run from 0 to 255, so the limits are 3 x 0 + 3 x 2 = 6 and 3 x
    // 255 + 3 x 2 = 771.
    EXPECT_EQ(MaxHitPointsLowerLimit(Data), 6);
    EXPECT_EQ(MaxHitPointsUpperLimit(Data), 771);
    EXPECT_EQ(ComputedMaxHitPoints(Data), 26 + 6);
    EXPECT_FALSE(HasFeat(Data, "Toughness"));

    // Toughness counts wherever the character holds it: totals or any level.
    c.Feats = {Toughness};
    Build(Data, c);
    // Toughness adds one point per level, so both limits and the computed maximum rise by 3.
    EXPECT_EQ(MaxHitPointsLowerLimit(Data), 9);
    EXPECT_EQ(MaxHitPointsUpperLimit(Data), 774);
    EXPECT_EQ(ComputedMaxHitPoints(Data), 35);
    // Emptying the totals leaves the feat on the third level alone. The bonus still covers three
    // levels, 32 + 3 = 35, not just the level that took the feat.
    c.Feats = {};
    c.Levels[2].Feats = {3, Toughness};
    Build(Data, c);
    // The lower-case name shows that the lookup ignores case.
    EXPECT_TRUE(HasFeat(Data, "toughness"));
    EXPECT_EQ(ComputedMaxHitPoints(Data), 35);
    EXPECT_FALSE(HasFeat(Data, "No Such Feat"));

    // A low Constitution lowers the floor below zero.
    c.Con = 6;
    Build(Data, c);
    // Con 6 gives -2 per level. The Toughness set on the third level above is still in the
    // description and adds 3, so the floor is -3.
    EXPECT_EQ(MaxHitPointsLowerLimit(Data), -6 + 3);

    // A non-player gives no computed maximum; not loaded gives zeros.
    c.IsNPC = 1;
    Build(Data, c);
    EXPECT_EQ(ComputedMaxHitPoints(Data), 0);
    Data.Clear();
    EXPECT_EQ(MaxHitPointsUpperLimit(Data), 0);
    EXPECT_EQ(LevelCount(Data), 0);
}

TEST_F(CharacterRules, ToughnessIsFoundThroughTheLookupLists) {
    TCharacter c;
    c.Feats = {Toughness};
    Build(Data, c);
    EXPECT_EQ(ComputedMaxHitPoints(Data), 35);
    // The feat's number comes from a list in the program folder. With no list there the name finds
    // nothing, so the character loses the 3 points although feat 40 is still in its data: 35
    // becomes 32.
    SetProgramFolderPath("/nonexistent-vesk-folder");
    EXPECT_FALSE(HasFeat(Data, "Toughness"));
    EXPECT_EQ(ComputedMaxHitPoints(Data), 32);
}

TEST_F(CharacterRules, DistributeSpreadsTheChangeOverTheHitDice) {
    struct Case {
        const char* Name;
        int Delta; // target minus the computed maximum
        bool Result;
        std::vector<int> Dice;
    };
    // The computed maximum starts at 32. A raise of 300 fills from the first die: 10 to 255 uses
    // 245, and the remaining 55 turn 8 into 63. A cut of 20 empties from the last die: 8 and 8 go,
    // then 4 come off the 10.
    const Case cases[] = {
        {"raise fills upward", 300, true, {255, 63, 8}},
        {"lower empties downward", -20, true, {6, 0, 0}},
        {"same value", 0, true, {10, 8, 8}},
        {"to the upper limit", 771 - 32, true, {255, 255, 255}},
        {"to the lower limit", 6 - 32, true, {0, 0, 0}},
        {"above the upper limit", 771 - 32 + 1, false, {10, 8, 8}},
        {"below the lower limit", 6 - 32 - 1, false, {10, 8, 8}},
    };
    for (const Case& c : cases) {
        Build(Data, {});
        int target = ComputedMaxHitPoints(Data) + c.Delta;
        EXPECT_EQ(DistributeMaxHitPoints(Data, target), c.Result) << c.Name;
        EXPECT_EQ(HitDice(Data), c.Dice) << c.Name;
        // A refused target leaves the dice as they were, so the computed maximum can be compared
        // with the target only after a success.
        if (c.Result) {
            EXPECT_EQ(ComputedMaxHitPoints(Data), target) << c.Name;
        }
    }
}

TEST_F(CharacterRules, DistributeRefusesNonPlayers) {
    TCharacter c;
    c.IsNPC = 1;
    Build(Data, c);
    // 40 lies well inside the range 6 to 771, so it is the NPC marker that causes the refusal.
    EXPECT_FALSE(DistributeMaxHitPoints(Data, 40));
    EXPECT_EQ(HitDice(Data), (std::vector<int>{10, 8, 8}));
}

TEST_F(CharacterRules, DistributeSkipsALevelWithoutItsHitDieAndTellsTheTruth) {
    Build(Data, {});
    // This deletes the field and keeps the level, so the Con bonus is still counted three times
    // while the dice add up to 18.
    EXPECT_TRUE(DeleteElementByPath(Data, "LvlStatList:LvlStatHitDie[1]"));
    ASSERT_EQ(HitDice(Data), (std::vector<int>{10, -1, 8}));
    EXPECT_EQ(ComputedMaxHitPoints(Data), 18 + 6); // the missing die counts 0

    // Reachable through the other levels: the missing one takes no share.
    EXPECT_TRUE(DistributeMaxHitPoints(Data, 24 + 250));
    // Of the 250 points the first die takes 245 and the third takes the other 5, from 8 to 13.
    EXPECT_EQ(HitDice(Data), (std::vector<int>{255, -1, 13}));
    EXPECT_EQ(ComputedMaxHitPoints(Data), 274);

    // The upper limit assumes three dice of 255; two cannot give it, so the answer is false
    // (with the dice changed on the way, as the rule allows).
    EXPECT_FALSE(DistributeMaxHitPoints(Data, MaxHitPointsUpperLimit(Data)));
    // Two full dice give 510 + 6 = 516, short of the 771 asked for.
    EXPECT_EQ(HitDice(Data), (std::vector<int>{255, -1, 255}));
}

TEST_F(CharacterRules, AddLevelAppendsAFreshLevelAndCountsItsClass) {
    TCharacter c;
    c.Skills = 28;
    c.Classes = {{4, 2}, {9, 1}};
    c.Levels = {{4, 10}, {4, 8}, {9, 4}};
    Build(Data, c);

    // The last argument tells whether the history is being rebuilt. With false the class's entry
    // in ClassList is raised too, here class 9 from 1 to 2.
    AddLevel(Data, 9, false);
    ASSERT_EQ(LevelCount(Data), 4);
    EXPECT_EQ(GetElementInt(Data, "LvlStatList:LvlStatHitDie[3]"), 0);
    EXPECT_EQ(GetElementInt(Data, "LvlStatList:LvlStatClass[3]"), 9);
    EXPECT_EQ(GetElementInt(Data, "LvlStatList:SkillPoints[3]"), 0);
    // The index in the list path picks the level, not a skill; Column then adds an index of its
    // own for the entry. The new level gets as many zero ranks as the character has skills.
    EXPECT_EQ(Column(Data, "LvlStatList:SkillList[3]", "Rank"), std::vector<int>(28, 0));
    EXPECT_TRUE(ElementExists(Data, "LvlStatList:FeatList[3]"));
    EXPECT_EQ(GetListCount(Data, "LvlStatList:FeatList[3]"), 0);
    EXPECT_EQ(Column(Data, "ClassList", "ClassLevel"), (std::vector<int>{2, 2}));
    EXPECT_TRUE(IsPlayerWithLevels(Data));

    // A class the character does not hold gets a level but no ClassList Entry.
    AddLevel(Data, 2, false);
    EXPECT_EQ(LevelCount(Data), 5);
    EXPECT_EQ(Column(Data, "ClassList", "Class"), (std::vector<int>{4, 9}));
    EXPECT_EQ(Column(Data, "ClassList", "ClassLevel"), (std::vector<int>{2, 2}));

    // Rebuilding leaves ClassList alone.
    AddLevel(Data, 4, true);
    EXPECT_EQ(LevelCount(Data), 6);
    EXPECT_EQ(Column(Data, "ClassList", "ClassLevel"), (std::vector<int>{2, 2}));
}

TEST_F(CharacterRules, AddLevelForANonPlayerOnlyWhenRebuilding) {
    TCharacter c;
    c.IsNPC = 1;
    Build(Data, c);
    AddLevel(Data, 4, false);
    EXPECT_EQ(LevelCount(Data), 3);
    // The rebuild flag lifts the player check, and it also keeps ClassList at 3 while the history
    // grows to 4.
    AddLevel(Data, 4, true);
    EXPECT_EQ(LevelCount(Data), 4);
    EXPECT_EQ(Column(Data, "ClassList", "ClassLevel"), (std::vector<int>{3}));
}

TEST_F(CharacterRules, RemoveLevelCountsTheLevelOffItsClass) {
    TCharacter c;
    c.Classes = {{4, 2}, {9, 1}};
    c.Levels = {{4, 10}, {9, 4}, {4, 8}};
    Build(Data, c);

    // Level indexes start at 0. Class 9 falls from 1 to 0, so its entry leaves ClassList instead
    // of staying with a zero.
    RemoveLevel(Data, 1); // the sorcerer's only level
    EXPECT_EQ(HitDice(Data), (std::vector<int>{10, 8}));
    EXPECT_EQ(Column(Data, "ClassList", "Class"), (std::vector<int>{4}));
    // Build stored 5 here; losing a whole class resets it to 0.
    EXPECT_EQ(GetElementInt(Data, "MClassLevUpIn"), 0);

    Build(Data, c);
    RemoveLevel(Data, 2); // one of two fighter levels
    EXPECT_EQ(HitDice(Data), (std::vector<int>{10, 4}));
    EXPECT_EQ(Column(Data, "ClassList", "ClassLevel"), (std::vector<int>{1, 1}));
    // The fighter entry survives with one level, so the field keeps its 5.
    EXPECT_EQ(GetElementInt(Data, "MClassLevUpIn"), 5);

    // Outside the history nothing happens.
    for (int k : {-1, 3}) {
        Build(Data, c);
        RemoveLevel(Data, k);
        EXPECT_EQ(LevelCount(Data), 3) << k;
        EXPECT_EQ(Column(Data, "ClassList", "ClassLevel"), (std::vector<int>{2, 1})) << k;
    }
    // A non-player is refused.
    c.IsNPC = 1;
    Build(Data, c);
    RemoveLevel(Data, 0);
    EXPECT_EQ(LevelCount(Data), 3);
}

TEST_F(CharacterRules, RemoveLevelOfClassZero) {
    // Without a class 0 in ClassList, a level of class 0 counts against the first class.
    TCharacter c;
    c.Classes = {{4, 2}};
    c.Levels = {{0, 10}, {4, 8}};
    Build(Data, c);
    RemoveLevel(Data, 0);
    EXPECT_EQ(Column(Data, "ClassList", "ClassLevel"), (std::vector<int>{1}));

    // A barbarian level of a fighter/barbarian belongs to the barbarian.
    c.Classes = {{4, 2}, {0, 2}};
    c.Levels = {{4, 10}, {4, 8}, {0, 12}, {0, 12}};
    Build(Data, c);
    RemoveLevel(Data, 3);
    // Class 0 has an entry of its own here, in second place, so that one is lowered and the
    // fallback to the first class does not apply.
    EXPECT_EQ(Column(Data, "ClassList", "ClassLevel"), (std::vector<int>{2, 1}));
}

TEST_F(CharacterRules, RebuildFromLevelsRecomputesTheTotals) {
    TCharacter c;
    c.Skills = 3;
    c.Feats = {99, 98};
    // The second level lists two ranks for three skills, and Build fills the third with 0. By
    // skill the sums are 1+1+0 = 2, 0+4+0 = 4 and 2+0+1 = 3.
    c.Levels = {{4, 10, {5}, {1, 0, 2}}, {4, 8, {5, Toughness}, {1, 4}}, {4, 8, {}, {0, 0, 1}}};
    Build(Data, c);
    RebuildFromLevels(Data);

    EXPECT_EQ(Column(Data, "SkillList", "Rank"), (std::vector<int>{2, 4, 3}));
    // Level feats joined in level order, duplicates kept; old totals gone.
    EXPECT_EQ(Column(Data, "FeatList", "Feat"), (std::vector<int>{5, 5, Toughness}));
    // Dice 26, Con 6 and Toughness 3 give 35. The feat is found on the second level and counts
    // once per character level.
    EXPECT_EQ(GetElementInt(Data, "MaxHitPoints"), 26 + 6 + 3);
    EXPECT_EQ(ComputedMaxHitPoints(Data), GetElementInt(Data, "MaxHitPoints"));
}

TEST_F(CharacterRules, RebuildKeepsTheStructCodeOfTheFeatEntries) {
    TCharacter c;
    c.Feats = {1, 2};
    // One level feat replaces two totals, so the list also changes its length.
    c.Levels = {{4, 10, {7}}};
    Build(Data, c);
    for (int i = 0; i < 2; ++i)
        ListEntry(Data, "FeatList", i)->Code = 1;
    RebuildFromLevels(Data);
    ASSERT_EQ(Column(Data, "FeatList", "Feat"), (std::vector<int>{7}));
    // The entry is fetched again after the rebuild, so the check sees what the rebuild left in the
    // list.
    EXPECT_EQ(ListEntry(Data, "FeatList", 0)->Code, 1u);
}

TEST_F(CharacterRules, RebuildWithoutHistoryChangesNothing) {
    TCharacter c;
    c.WithHistory = false;
    c.Feats = {3};
    Build(Data, c);
    RebuildFromLevels(Data);
    EXPECT_EQ(Column(Data, "FeatList", "Feat"), (std::vector<int>{3}));
    // The 1 that Build stored is untouched; without levels there is nothing to sum.
    EXPECT_EQ(GetElementInt(Data, "MaxHitPoints"), 1);
}

TEST_F(CharacterRules, CreateLevelHistoryFollowsTheClassList) {
    TCharacter c;
    c.WithHistory = false;
    c.Classes = {{4, 3}, {2, 1}};
    c.Skills = 5;
    Build(Data, c);
    CreateLevelHistory(Data);
    // ClassList holds no record of the order in which levels were taken, so the levels come out
    // class by class: three of class 4, then one of class 2.
    EXPECT_EQ(Column(Data, "LvlStatList", "LvlStatClass"), (std::vector<int>{4, 4, 4, 2}));
    EXPECT_EQ(HitDice(Data), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Column(Data, "LvlStatList:SkillList[3]", "Rank"), std::vector<int>(5, 0));
    EXPECT_EQ(Column(Data, "ClassList", "ClassLevel"), (std::vector<int>{3, 1}));
    EXPECT_TRUE(IsPlayerWithLevels(Data));

    // A second call finds the history and does nothing.
    CreateLevelHistory(Data);
    EXPECT_EQ(LevelCount(Data), 4);
}

TEST_F(CharacterRules, CreateLevelHistoryKeepsRanksAndFeatsThroughTheRebuild) {
    TCharacter c;
    c.WithHistory = false;
    c.Classes = {{4, 2}, {2, 1}};
    c.Skills = 3;
    c.Feats = {5, 40, 5};
    Build(Data, c);
    // Build writes zero ranks, so two of them are set by hand to give the totals something to
    // lose.
    UpdateElementInt(Data, "SkillList:Rank[0]", 7);
    UpdateElementInt(Data, "SkillList:Rank[2]", 12);
    CreateLevelHistory(Data);
    // The first level holds the totals, the later ones start empty.
    EXPECT_EQ(Column(Data, "LvlStatList:SkillList[0]", "Rank"), (std::vector<int>{7, 0, 12}));
    EXPECT_EQ(Column(Data, "LvlStatList:FeatList[0]", "Feat"), (std::vector<int>{5, 40, 5}));
    EXPECT_EQ(Column(Data, "LvlStatList:SkillList[2]", "Rank"), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(GetListCount(Data, "LvlStatList:FeatList[1]"), 0);

    // A rebuild replaces the totals with sums over the levels. Had the new history started empty,
    // the ranks and feats would be wiped here; held by the first level, they come back unchanged,
    // the duplicate 5 included.
    RebuildFromLevels(Data);
    EXPECT_EQ(Column(Data, "SkillList", "Rank"), (std::vector<int>{7, 0, 12}));
    EXPECT_EQ(Column(Data, "FeatList", "Feat"), (std::vector<int>{5, 40, 5}));
}

TEST_F(CharacterRules, AddLevelAndRemoveLevelAnswerWhetherTheyChangedTheHistory) {
    Build(Data, {});
    EXPECT_TRUE(AddLevel(Data, 4, false));
    EXPECT_TRUE(RemoveLevel(Data, 3));
    EXPECT_FALSE(RemoveLevel(Data, 3)); // no level 3 any more
    UpdateElementInt(Data, "IsPC", 0);
    EXPECT_FALSE(AddLevel(Data, 4, false));
    EXPECT_FALSE(RemoveLevel(Data, 0));
    EXPECT_EQ(LevelCount(Data), 3);
}

TEST_F(CharacterRules, CreateLevelHistoryWithoutClassesStartsALevelOneClassOne) {
    TCharacter c;
    c.WithHistory = false;
    Build(Data, c);
    // Without a ClassList there is no class to copy levels from, so one entry of class 1 at level
    // 1 is made along with the matching history.
    ASSERT_TRUE(DeleteElementByPath(Data, "ClassList"));
    CreateLevelHistory(Data);
    EXPECT_EQ(Column(Data, "ClassList", "Class"), (std::vector<int>{1}));
    EXPECT_EQ(Column(Data, "ClassList", "ClassLevel"), (std::vector<int>{1}));
    EXPECT_EQ(Column(Data, "LvlStatList", "LvlStatClass"), (std::vector<int>{1}));
}

TEST_F(CharacterRules, CreateLevelHistoryWorksForNonPlayers) {
    TCharacter c;
    c.WithHistory = false;
    c.IsNPC = 1;
    c.Classes = {{12, 2}};
    Build(Data, c);
    CreateLevelHistory(Data);
    // Unlike AddLevel without the rebuild flag, making a history does not ask for a player.
    EXPECT_EQ(Column(Data, "LvlStatList", "LvlStatClass"), (std::vector<int>{12, 12}));
}

TEST_F(CharacterRules, NothingHappensWhenNotLoaded) {
    Build(Data, {});
    // The data stays in place and only the flag is cleared, so a rule that ignored the flag would
    // find levels to change.
    Data.Loaded = false;
    AddLevel(Data, 4, true);
    CreateLevelHistory(Data);
    RebuildFromLevels(Data);
    RemoveLevel(Data, 0);
    EXPECT_FALSE(DistributeMaxHitPoints(Data, 40));
    EXPECT_FALSE(HasFeat(Data, "Toughness"));
    // The flag goes back on before the data is read, so the checks see the real contents. A
    // rebuild that had run would have stored 32 instead of 1.
    Data.Loaded = true;
    EXPECT_EQ(HitDice(Data), (std::vector<int>{10, 8, 8}));
    EXPECT_EQ(GetElementInt(Data, "MaxHitPoints"), 1);
}

// A Finish (a level added and the totals made again) under the snapshot the wizards take: one
// step of the history, undone to the character it started from; a Finish that fails puts the
// character back and leaves no step.
TEST(FinishHistory, AFinishIsOneStepAndAFailedOneLeavesNone) {
    // Both passes start from a new structure, so no undo steps carry over from one to the other.
    for (bool fails : {false, true}) {
        TNwnData d;
        Build(d, TCharacter());
        // History is switched on after Build, which makes the built character the starting point.
        // The checks that a further Undo fails depend on this.
        d.KeepHistory(true);
        const std::string before = d.XmlText();
        {
            // The snapshot lives for this block alone, so it has ended before Undo is tried below.
            TStructureSnapshot snapshot(d);
            ASSERT_TRUE(AddLevel(d, 4, false));
            RebuildFromLevels(d);
            // Shows that the edits took effect; otherwise the comparison after Undo or Restore
            // would prove nothing.
            EXPECT_NE(d.XmlText(), before);
            if (fails) snapshot.Restore();
        }
        if (fails) {
            EXPECT_EQ(d.XmlText(), before);
            EXPECT_FALSE(d.Undo()); // nothing left to undo
            continue;
        }
        const std::string after = d.XmlText();
        EXPECT_EQ(GetListCount(d, "LvlStatList"), 4);
        ASSERT_TRUE(d.Undo());
        EXPECT_EQ(d.XmlText(), before);
        EXPECT_FALSE(d.Undo()); // the whole Finish was one step
        ASSERT_TRUE(d.Redo());
        EXPECT_EQ(d.XmlText(), after);
    }
}
