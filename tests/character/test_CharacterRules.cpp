// The character rules on small characters built here: hit point limits and sums, spreading
// a new maximum over the rolls within each class's hit die, adding, removing and rebuilding
// levels against the history as it was before.
#include "character/Class_NwnPC.h"
#include "character/Header_NwnDataHL_Rules.h"

#include "CharacterFixtures.h"

using namespace vesk;
using namespace vesk::test;

namespace {

class CharacterRules : public ::testing::Test {
protected:
    TShippedLists Lists;
    TNwnData Data;
};

} // namespace

TEST_F(CharacterRules, AbilityModifierRoundsTowardMinusInfinity) {
    Build(Data, {});
    const std::pair<int, int> cases[] = {{10, 0}, {11, 0}, {12, 1}, {13, 1}, {9, -1},
                                         {8, -1}, {7, -2}, {3, -4}, {18, 4}, {0, -5}};
    for (auto [score, mod] : cases)
        EXPECT_EQ(AbilityModifier(Data, score), mod) << score;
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
    TCharacter c; // three fighter (d10) levels 10, 8, 8; Con 14 (+2)
    Build(Data, c);
    EXPECT_EQ(LevelCount(Data), 3);
    EXPECT_EQ(MaxHitPointsLowerLimit(Data), 3 + 6);
    EXPECT_EQ(MaxHitPointsUpperLimit(Data), 30 + 6);
    EXPECT_EQ(ComputedMaxHitPoints(Data), 26 + 6);
    EXPECT_FALSE(HasFeat(Data, "Toughness"));

    // Toughness counts wherever the character holds it: totals or any level.
    c.Feats = {Toughness};
    Build(Data, c);
    EXPECT_EQ(MaxHitPointsLowerLimit(Data), 3 + 6 + 3);
    EXPECT_EQ(MaxHitPointsUpperLimit(Data), 30 + 6 + 3);
    EXPECT_EQ(ComputedMaxHitPoints(Data), 35);
    c.Feats = {};
    c.Levels[2].Feats = {3, Toughness};
    Build(Data, c);
    EXPECT_TRUE(HasFeat(Data, "toughness"));
    EXPECT_EQ(ComputedMaxHitPoints(Data), 35);
    EXPECT_FALSE(HasFeat(Data, "No Such Feat"));

    // A low Constitution lowers the floor below zero.
    c.Con = 6;
    Build(Data, c);
    EXPECT_EQ(MaxHitPointsLowerLimit(Data), 3 - 6 + 3);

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
    // Fighter levels: each roll stays within 1..10.
    const Case cases[] = {
        {"raise fills upward", 3, true, {10, 10, 9}},
        {"lower empties downward", -20, true, {4, 1, 1}},
        {"same value", 0, true, {10, 8, 8}},
        {"to the upper limit", 36 - 32, true, {10, 10, 10}},
        {"to the lower limit", 9 - 32, true, {1, 1, 1}},
        {"above the upper limit", 36 - 32 + 1, false, {10, 8, 8}},
        {"below the lower limit", 9 - 32 - 1, false, {10, 8, 8}},
    };
    for (const Case& c : cases) {
        Build(Data, {});
        int target = ComputedMaxHitPoints(Data) + c.Delta;
        EXPECT_EQ(DistributeMaxHitPoints(Data, target), c.Result) << c.Name;
        EXPECT_EQ(HitDice(Data), c.Dice) << c.Name;
        if (c.Result) {
            EXPECT_EQ(ComputedMaxHitPoints(Data), target) << c.Name;
        }
    }
}

TEST_F(CharacterRules, DistributeRefusesNonPlayers) {
    TCharacter c;
    c.IsNPC = 1;
    Build(Data, c);
    EXPECT_FALSE(DistributeMaxHitPoints(Data, 40));
    EXPECT_EQ(HitDice(Data), (std::vector<int>{10, 8, 8}));
}

TEST_F(CharacterRules, DistributeKeepsEachRollWithinItsClasssHitDie) {
    // A level-1 bard (d6) cannot be given 21: the limits follow the die, and a target above
    // them is refused without a change.
    TCharacter bard;
    bard.Con = 10;
    bard.Classes = {{1, 1}};
    bard.Levels = {{1, 4}};
    Build(Data, bard);
    EXPECT_EQ(ClassHitDie(1), 6);
    EXPECT_EQ(MaxHitPointsLowerLimit(Data), 1);
    EXPECT_EQ(MaxHitPointsUpperLimit(Data), 6);
    EXPECT_FALSE(DistributeMaxHitPoints(Data, 21));
    EXPECT_EQ(HitDice(Data), (std::vector<int>{4}));
    EXPECT_FALSE(DistributeMaxHitPoints(Data, 0));
    EXPECT_TRUE(DistributeMaxHitPoints(Data, 6));
    EXPECT_EQ(HitDice(Data), (std::vector<int>{6}));

    struct Case {
        const char* Name;
        std::vector<TLevel> Levels;
        int Lower, Upper; // of the rolls (Con 10, no Toughness)
        int Target;
        bool Result;
        std::vector<int> Dice;
    };
    const Case cases[] = {
        // A roll above its die (an older edit) keeps it when raising, and may come down.
        {"roll above the die stays when raising", {{9, 7}, {9, 1}}, 2, 11, 11, true, {7, 4}},
        {"roll above the die comes down when lowering", {{9, 7}, {9, 1}}, 2, 11, 3, true, {2, 1}},
        // A roll of 0 (a fresh level) comes up to 1 in any spread, raising or lowering.
        {"fresh levels raised", {{4, 0}, {4, 0}}, 2, 20, 12, true, {10, 2}},
        {"fresh level comes up when lowering", {{4, 5}, {4, 0}}, 2, 20, 2, true, {1, 1}},
        {"below one a level each", {{4, 5}, {4, 0}}, 2, 20, 1, false, {5, 0}},
        // A class the lists do not know keeps its level's roll.
        {"unknown class keeps its roll", {{200, 9}, {4, 3}}, 10, 19, 19, true, {9, 10}},
        {"unknown class beyond the others", {{200, 9}, {4, 3}}, 10, 19, 20, false, {9, 3}},
    };
    for (const Case& c : cases) {
        TCharacter ch;
        ch.Con = 10;
        ch.Classes = {{4, 1}};
        ch.Levels = c.Levels;
        Build(Data, ch);
        EXPECT_EQ(MaxHitPointsLowerLimit(Data), c.Lower) << c.Name;
        EXPECT_EQ(MaxHitPointsUpperLimit(Data), c.Upper) << c.Name;
        EXPECT_EQ(DistributeMaxHitPoints(Data, c.Target), c.Result) << c.Name;
        EXPECT_EQ(HitDice(Data), c.Dice) << c.Name;
    }
}

TEST_F(CharacterRules, DistributeLeavesOutALevelWithoutItsRoll) {
    Build(Data, {});
    EXPECT_TRUE(DeleteElementByPath(Data, "LvlStatList:LvlStatHitDie[1]"));
    ASSERT_EQ(HitDice(Data), (std::vector<int>{10, -1, 8}));
    EXPECT_EQ(ComputedMaxHitPoints(Data), 18 + 6); // the missing roll counts 0
    // The limits count only the two rolls there are, so every target within them is reached.
    EXPECT_EQ(MaxHitPointsUpperLimit(Data), 20 + 6);
    EXPECT_EQ(MaxHitPointsLowerLimit(Data), 2 + 6);
    EXPECT_TRUE(DistributeMaxHitPoints(Data, MaxHitPointsUpperLimit(Data)));
    EXPECT_EQ(HitDice(Data), (std::vector<int>{10, -1, 10}));
    EXPECT_TRUE(DistributeMaxHitPoints(Data, MaxHitPointsLowerLimit(Data)));
    EXPECT_EQ(HitDice(Data), (std::vector<int>{1, -1, 1}));
    EXPECT_FALSE(DistributeMaxHitPoints(Data, MaxHitPointsLowerLimit(Data) - 1));
}

TEST_F(CharacterRules, MaxHitPointsDialogRangeAndSet) {
    // A player: the rolls take the new maximum, "MaxHitPoints" the value, "HitPoints" moves
    // with the rolls.
    Build(Data, {});
    SetElementInt(Data, "HitPoints", 26, false, TypeINT16);
    TMaxHitPointsRange r = MaxHitPointsRange(Data);
    EXPECT_TRUE(r.ByRolls);
    EXPECT_EQ(std::make_pair(r.Lower, r.Upper), std::make_pair(9, 36));
    EXPECT_EQ(r.Current, 32);
    EXPECT_TRUE(SetMaxHitPoints(Data, 35));
    EXPECT_EQ(HitDice(Data), (std::vector<int>{10, 10, 9}));
    EXPECT_EQ(GetElementInt(Data, "MaxHitPoints"), 35);
    EXPECT_EQ(GetElementInt(Data, "HitPoints"), 29);
    EXPECT_FALSE(SetMaxHitPoints(Data, 37));
    EXPECT_EQ(GetElementInt(Data, "MaxHitPoints"), 35);

    // A blueprint without level history: "MaxHitPoints" itself, 1 to what the field holds.
    struct Case {
        std::uint8_t Type;
        int Upper;
    };
    for (Case c : {Case{TypeINT16, 32767}, Case{TypeUINT8, 255}, Case{TypeUINT16, 65535}}) {
        TCharacter npc;
        npc.WithHistory = false;
        npc.IsPC = 0;
        Build(Data, npc);
        ASSERT_TRUE(DeleteElementByPath(Data, "MaxHitPoints"));
        SetElementInt(Data, "MaxHitPoints", 40, false, c.Type);
        r = MaxHitPointsRange(Data);
        EXPECT_FALSE(r.ByRolls);
        EXPECT_EQ(std::make_tuple(r.Lower, r.Upper, r.Current), std::make_tuple(1, c.Upper, 40));
        for (int refused : {0, c.Upper + 1})
            EXPECT_FALSE(SetMaxHitPoints(Data, refused)) << refused;
        EXPECT_TRUE(SetMaxHitPoints(Data, c.Upper));
        EXPECT_EQ(GetElementInt(Data, "MaxHitPoints"), c.Upper);
        EXPECT_FALSE(ElementExists(Data, "LvlStatList"));
    }
    // A non-player with a history is out of the player rules too: its stored maximum.
    TCharacter npc;
    npc.IsNPC = 1;
    Build(Data, npc);
    r = MaxHitPointsRange(Data);
    EXPECT_EQ(std::make_tuple(r.Lower, r.Upper, r.ByRolls), std::make_tuple(1, 32767, false));
    EXPECT_TRUE(SetMaxHitPoints(Data, 70));
    EXPECT_EQ(HitDice(Data), (std::vector<int>{10, 8, 8}));
    // Nothing to edit: an empty range that takes nothing.
    ASSERT_TRUE(DeleteElementByPath(Data, "MaxHitPoints"));
    r = MaxHitPointsRange(Data);
    EXPECT_EQ(std::make_pair(r.Lower, r.Upper), std::make_pair(0, 0));
    EXPECT_FALSE(SetMaxHitPoints(Data, 0));
    EXPECT_FALSE(ElementExists(Data, "MaxHitPoints"));
}

TEST_F(CharacterRules, AddLevelAppendsAFreshLevelAndCountsItsClass) {
    TCharacter c;
    c.Skills = 28;
    c.Classes = {{4, 2}, {9, 1}};
    c.Levels = {{4, 10}, {4, 8}, {9, 4}};
    Build(Data, c);

    AddLevel(Data, 9, false);
    ASSERT_EQ(LevelCount(Data), 4);
    EXPECT_EQ(GetElementInt(Data, "LvlStatList:LvlStatHitDie[3]"), 0);
    EXPECT_EQ(GetElementInt(Data, "LvlStatList:LvlStatClass[3]"), 9);
    EXPECT_EQ(GetElementInt(Data, "LvlStatList:SkillPoints[3]"), 0);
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
    AddLevel(Data, 4, true);
    EXPECT_EQ(LevelCount(Data), 4);
    EXPECT_EQ(Column(Data, "ClassList", "ClassLevel"), (std::vector<int>{3}));
}

TEST_F(CharacterRules, RemoveLevelCountsTheLevelOffItsClass) {
    TCharacter c;
    c.Classes = {{4, 2}, {9, 1}};
    c.Levels = {{4, 10}, {9, 4}, {4, 8}};
    Build(Data, c);

    RemoveLevel(Data, 1); // the sorcerer's only level
    EXPECT_EQ(HitDice(Data), (std::vector<int>{10, 8}));
    EXPECT_EQ(Column(Data, "ClassList", "Class"), (std::vector<int>{4}));
    EXPECT_EQ(GetElementInt(Data, "MClassLevUpIn"), 0);

    Build(Data, c);
    RemoveLevel(Data, 2); // one of two fighter levels
    EXPECT_EQ(HitDice(Data), (std::vector<int>{10, 4}));
    EXPECT_EQ(Column(Data, "ClassList", "ClassLevel"), (std::vector<int>{1, 1}));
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
    EXPECT_EQ(Column(Data, "ClassList", "ClassLevel"), (std::vector<int>{2, 1}));
}

TEST_F(CharacterRules, RebuildMovesTheTotalsOnlyByWhatTheHistoryChanged) {
    TCharacter c;
    c.Skills = 3;
    // Totals the history does not explain: feats 99 and 98 (given on the Feats page), ranks.
    c.Feats = {99, 5, 98, 5};
    c.Levels = {{4, 10, {5}, {1, 0, 2}}, {4, 8, {5}, {1, 4}}, {4, 8, {}, {0, 0, 1}}};
    Build(Data, c);
    UpdateElementInt(Data, "SkillList:Rank[0]", 9);
    UpdateElementInt(Data, "MaxHitPoints", 40); // 8 above the formula's 32
    SetElementInt(Data, "HitPoints", 26, false, TypeINT16);
    // Every total Entry carries more than its number: "Uses" stays with it.
    for (int i = 0; i < 4; ++i)
        SetElementInt(Data, Path("FeatList:Uses", i), 10 + i, false, TypeUINT8);
    TLevelHistory before = ReadLevelHistory(Data);
    EXPECT_TRUE(before.Present);
    EXPECT_EQ(before.Formula, 32);

    // Unchanged history: nothing moves.
    RebuildFromLevels(Data, before);
    EXPECT_EQ(Column(Data, "FeatList", "Feat"), (std::vector<int>{99, 5, 98, 5}));
    EXPECT_EQ(Column(Data, "SkillList", "Rank"), (std::vector<int>{9, 0, 0}));
    EXPECT_EQ(GetElementInt(Data, "MaxHitPoints"), 40);

    // Level 2 gains Toughness and a rank, its roll goes 8 -> 6; a new level brings feat 7.
    SetElementInt(Data, "LvlStatList:FeatList[2]:Feat", Toughness, true, TypeUINT16);
    UpdateElementInt(Data, "LvlStatList:SkillList[2]:Rank[1]", 3);
    UpdateElementInt(Data, "LvlStatList:LvlStatHitDie[2]", 6);
    AddLevel(Data, 4, false);
    SetElementInt(Data, "LvlStatList:FeatList[3]:Feat", 7, true, TypeUINT16);
    UpdateElementInt(Data, "LvlStatList:SkillList[3]:Rank[2]", 2);
    UpdateElementInt(Data, "LvlStatList:LvlStatHitDie[3]", 5);
    RebuildFromLevels(Data, before);
    EXPECT_EQ(Column(Data, "FeatList", "Feat"), (std::vector<int>{99, 5, 98, 5, Toughness, 7}));
    EXPECT_EQ(Column(Data, "FeatList", "Uses"), (std::vector<int>{10, 11, 12, 13, -1, -1}));
    EXPECT_EQ(Column(Data, "SkillList", "Rank"), (std::vector<int>{9, 3, 2}));
    // Formula now: rolls 29 + 4 x 2 + Toughness 4 = 41; the 8 beyond the old formula stay.
    EXPECT_EQ(GetElementInt(Data, "MaxHitPoints"), 41 + 8);
    EXPECT_EQ(GetElementInt(Data, "HitPoints"), 26 - 2 + 5);

    // Removing the new level takes only what it brought.
    before = ReadLevelHistory(Data);
    ASSERT_TRUE(RemoveLevel(Data, 3));
    RebuildFromLevels(Data, before);
    EXPECT_EQ(Column(Data, "FeatList", "Feat"), (std::vector<int>{99, 5, 98, 5, Toughness}));
    EXPECT_EQ(Column(Data, "SkillList", "Rank"), (std::vector<int>{9, 3, 0}));
    EXPECT_EQ(GetElementInt(Data, "MaxHitPoints"), 24 + 6 + 3 + 8);
    EXPECT_EQ(GetElementInt(Data, "HitPoints"), 24);

    // Removing level 1 takes one of the two feat-5 Entries (the last), and its ranks.
    before = ReadLevelHistory(Data);
    ASSERT_TRUE(RemoveLevel(Data, 0));
    RebuildFromLevels(Data, before);
    EXPECT_EQ(Column(Data, "FeatList", "Feat"), (std::vector<int>{99, 5, 98, Toughness}));
    EXPECT_EQ(Column(Data, "FeatList", "Uses"), (std::vector<int>{10, 11, 12, -1}));
    EXPECT_EQ(Column(Data, "SkillList", "Rank"), (std::vector<int>{8, 3, 0}));
}

TEST_F(CharacterRules, RebuildAddsAFeatTheTotalsHoldAlreadyOnlyOnce) {
    TCharacter c;
    c.Feats = {7};
    c.Levels = {{4, 10}};
    Build(Data, c);
    const TLevelHistory before = ReadLevelHistory(Data);
    SetElementInt(Data, "LvlStatList:FeatList[0]:Feat", 7, true, TypeUINT16);
    RebuildFromLevels(Data, before);
    EXPECT_EQ(Column(Data, "FeatList", "Feat"), (std::vector<int>{7}));
}

TEST_F(CharacterRules, RebuildKeepsTheStructCodeOfTheFeatEntries) {
    TCharacter c;
    c.Feats = {1, 2};
    c.Levels = {{4, 10}};
    Build(Data, c);
    for (int i = 0; i < 2; ++i)
        ListEntry(Data, "FeatList", i)->Code = 1;
    const TLevelHistory before = ReadLevelHistory(Data);
    SetElementInt(Data, "LvlStatList:FeatList[0]:Feat", 7, true, TypeUINT16);
    RebuildFromLevels(Data, before);
    ASSERT_EQ(Column(Data, "FeatList", "Feat"), (std::vector<int>{1, 2, 7}));
    EXPECT_EQ(ListEntry(Data, "FeatList", 2)->Code, 1u);
}

TEST_F(CharacterRules, RebuildWithoutHistoryChangesNothing) {
    TCharacter c;
    c.WithHistory = false;
    c.Feats = {3};
    Build(Data, c);
    const TLevelHistory none = ReadLevelHistory(Data);
    EXPECT_FALSE(none.Present);
    RebuildFromLevels(Data, none);
    EXPECT_EQ(Column(Data, "FeatList", "Feat"), (std::vector<int>{3}));
    EXPECT_EQ(GetElementInt(Data, "MaxHitPoints"), 1);
    // A history made since: the totals went into it, so nothing moves either.
    CreateLevelHistory(Data);
    RebuildFromLevels(Data, none);
    EXPECT_EQ(Column(Data, "FeatList", "Feat"), (std::vector<int>{3}));
    EXPECT_EQ(GetElementInt(Data, "MaxHitPoints"), 1);
}

TEST_F(CharacterRules, DescribeLevelsNamesWhatGoes) {
    TCharacter c;
    c.Skills = 3;
    c.Levels = {{4, 10, {Toughness}, {0, 2, 0}}, {4, 8}};
    Build(Data, c);
    TVeskLists lists;
    const std::vector<std::string> lines = DescribeLevels(Data, lists, {0, 1, 5});
    const std::string skill1 = lists.ListValues("Skills").at(1);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Level 1 (Fighter), hit points 10", "   Feats: Toughness",
                         "   Skills: " + skill1 + " +2", "Level 2 (Fighter), hit points 8"}));
}

TEST_F(CharacterRules, CreateLevelHistoryFollowsTheClassList) {
    TCharacter c;
    c.WithHistory = false;
    c.Classes = {{4, 3}, {2, 1}};
    c.Skills = 5;
    Build(Data, c);
    CreateLevelHistory(Data);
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
    UpdateElementInt(Data, "SkillList:Rank[0]", 7);
    UpdateElementInt(Data, "SkillList:Rank[2]", 12);
    CreateLevelHistory(Data);
    // The first level holds the totals, the later ones start empty.
    EXPECT_EQ(Column(Data, "LvlStatList:SkillList[0]", "Rank"), (std::vector<int>{7, 0, 12}));
    EXPECT_EQ(Column(Data, "LvlStatList:FeatList[0]", "Feat"), (std::vector<int>{5, 40, 5}));
    EXPECT_EQ(Column(Data, "LvlStatList:SkillList[2]", "Rank"), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(GetListCount(Data, "LvlStatList:FeatList[1]"), 0);

    RebuildFromLevels(Data, ReadLevelHistory(Data));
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
    EXPECT_EQ(Column(Data, "LvlStatList", "LvlStatClass"), (std::vector<int>{12, 12}));
}

TEST_F(CharacterRules, NothingHappensWhenNotLoaded) {
    Build(Data, {});
    Data.Loaded = false;
    AddLevel(Data, 4, true);
    CreateLevelHistory(Data);
    RebuildFromLevels(Data, ReadLevelHistory(Data));
    RemoveLevel(Data, 0);
    EXPECT_FALSE(DistributeMaxHitPoints(Data, 40));
    EXPECT_FALSE(HasFeat(Data, "Toughness"));
    Data.Loaded = true;
    EXPECT_EQ(HitDice(Data), (std::vector<int>{10, 8, 8}));
    EXPECT_EQ(GetElementInt(Data, "MaxHitPoints"), 1);
}

TEST_F(CharacterRules, HitDieComesFromTheInstalledListsThenTheShippedOnes) {
    SetInstalledListsText("<?xml version=\"1.0\"?>\n<lists>\n<list name=\"Classes\">\n"
                          "  <item class=\"1\" hitdie=\"10\">Bard</item>\n"
                          "  <item class=\"60\" hitdie=\"12\">Knight</item>\n"
                          "  <item class=\"4\">Fighter</item>\n"
                          "</list>\n</lists>\n");
    EXPECT_EQ(ClassHitDie(1), 10);  // the install's rule set wins
    EXPECT_EQ(ClassHitDie(60), 12); // a class only the install has
    EXPECT_EQ(ClassHitDie(4), 10);  // a row without the column: the shipped lists
    EXPECT_EQ(ClassHitDie(999), 0); // known nowhere
    // The limits follow the installed die: a level-1 bard of that rule set may roll 10.
    TCharacter bard;
    bard.Con = 10;
    bard.Classes = {{1, 1}};
    bard.Levels = {{1, 4}};
    Build(Data, bard);
    EXPECT_EQ(MaxHitPointsUpperLimit(Data), 10);
    SetInstalledListsText("");
    EXPECT_EQ(ClassHitDie(1), 6);
    EXPECT_EQ(MaxHitPointsUpperLimit(Data), 6);
}

// A Finish (a level added and the totals made again) under the snapshot the wizards take: one
// step of the history, undone to the character it started from; a Finish that fails puts the
// character back and leaves no step.
TEST(FinishHistory, AFinishIsOneStepAndAFailedOneLeavesNone) {
    for (bool fails : {false, true}) {
        TNwnData d;
        Build(d, TCharacter());
        d.KeepHistory(true);
        const std::string before = d.XmlText();
        {
            TStructureSnapshot snapshot(d);
            const TLevelHistory history = ReadLevelHistory(d);
            ASSERT_TRUE(AddLevel(d, 4, false));
            UpdateElementInt(d, "LvlStatList:LvlStatHitDie[3]", 7);
            RebuildFromLevels(d, history);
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
