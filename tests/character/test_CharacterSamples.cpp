// The character rules on real characters and creature blueprints: computed maximum hit
// points and limits, spreading a new maximum, and levels added, removed and rebuilt with the
// totals and the history kept in step, also through a save and a reload.
#include "ResultPrinter.h"
#include "character/Class_NwnPC.h"
#include "character/Header_NwnDataHL_Rules.h"

#include "CharacterFixtures.h"

#include <algorithm>
#include <numeric>

using namespace vesk;
using namespace vesk::test;

namespace {

// Runs the rules on sample files and compares the results with facts written down in a table. A
// test loads a sample into Data, again for each case because the rules edit it in place, and reads
// the lists back through the helpers. The table's values feed the formulas for limits, targets and
// the effect of a level, so a new row needs a character of a single class. When LoadSample answers
// false the test is skipped and its remaining rows are not run.
struct TPlayerSample {
    const char* File;
    int Levels;
    int Con;
    bool Toughness;
    int Computed; // sum of the dice + levels x Con modifier + Toughness
    int FirstClass;
    int HitDie; // of that class, the only one each holds
};

// Facts of the sample files, read from them independently.
const TPlayerSample kPlayers[] = {
    {"rollnw_testsorcpc1.bic", 15, 14, true, 15 * 4 + 15 * 2 + 15, 9, 4},
    {"rollnw_daeris1.bic", 1, 16, false, 10 + 3, 4, 10},
    {"nwnlib_wellformed_gff.bic", 1, 14, false, 12 + 2, 0, 12},
};

int Sum(const std::vector<int>& v) {
    return std::accumulate(v.begin(), v.end(), 0);
}

class CharacterSamples : public ::testing::Test {
protected:
    TShippedLists Lists;
    TNwnData Data;
};

} // namespace

TEST_F(CharacterSamples, PlayersHaveTheirComputedMaximumAndLimits) {
    for (const TPlayerSample& s : kPlayers) {
        if (!LoadSample(Data, s.File)) GTEST_SKIP() << "samples absent";
        SCOPED_TRACE(s.File);
        EXPECT_TRUE(IsPlayerWithLevels(Data));
        EXPECT_EQ(LevelCount(Data), s.Levels);
        EXPECT_EQ(GetElementInt(Data, "Con"), s.Con);
        EXPECT_EQ(HasFeat(Data, "Toughness"), s.Toughness);
        EXPECT_EQ(ComputedMaxHitPoints(Data), s.Computed);
        int mod = AbilityModifier(Data, s.Con);
        int t = s.Toughness ? s.Levels : 0;
        // Unlike the small built characters, these have dice that run from 1 to the class's hit
        // die. For the first sample the limits are 30 + 15 + 15 = 60 and 30 + 60 + 15 = 105.
        EXPECT_EQ(MaxHitPointsLowerLimit(Data), s.Levels * mod + s.Levels + t);
        EXPECT_EQ(MaxHitPointsUpperLimit(Data), s.Levels * mod + s.HitDie * s.Levels + t);
    }
}

TEST_F(CharacterSamples, DistributeReachesTheTargetWithinTheDiceRange) {
    for (const TPlayerSample& s : kPlayers) {
        // These players already stand at their upper limit, for example 105 of 105, so 37 and 400
        // ask for too much and -5 is the reachable case.
        for (int delta : {37, -5, 400}) {
            // The sample is loaded again for each delta, since a successful spread changes the
            // dice and the deltas count from the original maximum.
            if (!LoadSample(Data, s.File)) GTEST_SKIP() << "samples absent";
            SCOPED_TRACE(std::string(s.File) + " " + std::to_string(delta));
            int target = s.Computed + delta;
            bool reachable =
                target <= MaxHitPointsUpperLimit(Data) && target >= MaxHitPointsLowerLimit(Data);
            EXPECT_EQ(DistributeMaxHitPoints(Data, target), reachable);
            std::vector<int> dice = HitDice(Data);
            for (int d : dice)
                EXPECT_TRUE(d >= 1 && d <= s.HitDie) << d;
            // A refusal must leave the maximum where it was, not move it part of the way.
            EXPECT_EQ(ComputedMaxHitPoints(Data), reachable ? target : s.Computed);
        }
    }
}

TEST_F(CharacterSamples, AddingAndRemovingALevelKeepsClassesAndTotalsInStep) {
    for (const TPlayerSample& s : kPlayers) {
        if (!LoadSample(Data, s.File)) GTEST_SKIP() << "samples absent";
        SCOPED_TRACE(s.File);
        std::vector<int> classLevels = Column(Data, "ClassList", "ClassLevel");
        std::vector<int> ranks = Column(Data, "SkillList", "Rank");

        // There is no rebuild in this test, so the total ranks stay as loaded and the new level
        // carries zeros.
        AddLevel(Data, s.FirstClass, false);
        ASSERT_EQ(LevelCount(Data), s.Levels + 1);
        // Indexes start at 0, so the old level count is the index of the level just added.
        std::string last = Path("LvlStatList:SkillList", s.Levels);
        EXPECT_EQ(Column(Data, last, "Rank"), std::vector<int>(ranks.size(), 0));
        EXPECT_EQ(GetElementInt(Data, Path("LvlStatList:LvlStatClass", s.Levels)), s.FirstClass);
        EXPECT_EQ(Column(Data, "ClassList", "ClassLevel")[0], classLevels[0] + 1);
        // The new die is 0, so the maximum grows by the Con modifier and the Toughness point
        // alone: 105 + 2 + 1 = 108 for the first sample.
        EXPECT_EQ(ComputedMaxHitPoints(Data),
                  s.Computed + AbilityModifier(Data, s.Con) + (s.Toughness ? 1 : 0));

        RemoveLevel(Data, s.Levels);
        EXPECT_EQ(LevelCount(Data), s.Levels);
        // Removing the added level must bring back the loaded values exactly.
        EXPECT_EQ(Column(Data, "ClassList", "ClassLevel"), classLevels);
        EXPECT_EQ(ComputedMaxHitPoints(Data), s.Computed);
        EXPECT_EQ(Column(Data, "SkillList", "Rank"), ranks);
    }
}

TEST_F(CharacterSamples, RebuildKeepsTheTotalsOfAConsistentCharacter) {
    for (const TPlayerSample& s : kPlayers) {
        if (!LoadSample(Data, s.File)) GTEST_SKIP() << "samples absent";
        SCOPED_TRACE(s.File);
        std::vector<int> ranks = Column(Data, "SkillList", "Rank");
        std::vector<int> feats = Column(Data, "FeatList", "Feat");
        const int stored = GetElementInt(Data, "MaxHitPoints");
        // The second argument is the history to compare with. Read from the unchanged character it
        // shows no difference, so the stored maximum must stay as it is.
        RebuildFromLevels(Data, ReadLevelHistory(Data));
        EXPECT_EQ(Column(Data, "SkillList", "Rank"), ranks);
        EXPECT_EQ(Column(Data, "FeatList", "Feat"), feats);
        EXPECT_EQ(GetElementInt(Data, "MaxHitPoints"), stored);
        // The game's feat Entries carry struct code 1; the rebuilt ones keep it.
        TBicEntry* first = ListEntry(Data, "FeatList", 0);
        // Fatal on purpose: the next line reads through the pointer.
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->Code, 1u);
    }
}

TEST_F(CharacterSamples, ANewLevelWithRanksSurvivesASaveAndReload) {
    const TPlayerSample& s = kPlayers[0];
    if (!LoadSample(Data, s.File)) GTEST_SKIP() << "samples absent";
    const int stored = GetElementInt(Data, "MaxHitPoints");
    const std::vector<int> featsBefore = Column(Data, "FeatList", "Feat");
    // This has to be read before AddLevel. The rebuild below works from the difference between
    // this history and the edited one, and a later reading would already contain the new level.
    const TLevelHistory before = ReadLevelHistory(Data);
    AddLevel(Data, s.FirstClass, false);
    // The first index picks the level, the one after Rank picks the skill entry.
    std::string rank = Path("LvlStatList:SkillList", s.Levels) + ":Rank[1]";
    UpdateElementInt(Data, rank, 2);
    UpdateElementInt(Data, Path("LvlStatList:LvlStatHitDie", s.Levels), 4);
    // The true appends an entry to the new level's feat list, which starts empty.
    SetElementInt(Data, Path("LvlStatList:FeatList", s.Levels) + ":Feat", 11, true, TypeUINT16);
    // The rebuild carries the level's rank and feat into the totals, so it must follow the edits
    // above.
    RebuildFromLevels(Data, before);
    std::vector<int> ranks = Column(Data, "SkillList", "Rank");
    std::vector<int> feats = Column(Data, "FeatList", "Feat");
    std::vector<int> expectedFeats = featsBefore;
    expectedFeats.push_back(11);
    EXPECT_EQ(feats, expectedFeats);
    int max = GetElementInt(Data, "MaxHitPoints");
    // The stored value moves by what the level adds: die 4, Con 2 and Toughness 1, so 7 in all.
    EXPECT_EQ(max, stored + 4 + 2 + 1);
    EXPECT_EQ(ranks[1], 18 + 2);

    TMemoryStream stream;
    MustSucceed(Data.WriteStructure(&stream), "writing the structure");
    // Writing leaves the position at the end of the stream, so it must go back to the start before
    // the load.
    stream.Seek(0);
    // A second structure makes sure the checks read what was saved and not what is still in
    // memory.
    TNwnData again;
    ASSERT_EQ(again.LoadStructure(&stream), ResultSucceeded);
    EXPECT_EQ(LevelCount(again), s.Levels + 1);
    EXPECT_EQ(Column(again, "SkillList", "Rank"), ranks);
    EXPECT_EQ(Column(again, "FeatList", "Feat"), feats);
    EXPECT_EQ(GetElementInt(again, "MaxHitPoints"), max);
    EXPECT_EQ(ComputedMaxHitPoints(again), s.Computed + 4 + 2 + 1);
    EXPECT_EQ(Column(again, Path("LvlStatList:FeatList", s.Levels), "Feat"),
              (std::vector<int>{11}));
    EXPECT_EQ(Column(again, "ClassList", "ClassLevel"), (std::vector<int>{16}));
}

TEST_F(CharacterSamples, BlueprintsAreNoPlayersButGetAHistoryFromTheirClasses) {
    struct TBlueprint {
        const char* File;
        std::vector<int> LevelClasses;
        int Skills;
    };
    // The expected history is 15 levels of class 10 followed by 6 of class 34, the order of the
    // ClassList.
    std::vector<int> wizard(15, 10);
    wizard.insert(wizard.end(), 6, 34);
    const TBlueprint blueprints[] = {
        {"rollnw_nw_chicken.utc", {12}, 20},
        {"rollnw_wizard_pm.utc", wizard, 28},
    };
    for (const TBlueprint& b : blueprints) {
        if (!LoadSample(Data, b.File)) GTEST_SKIP() << "samples absent";
        SCOPED_TRACE(b.File);
        int stored = GetElementInt(Data, "MaxHitPoints");
        std::vector<int> classLevels = Column(Data, "ClassList", "ClassLevel");
        EXPECT_FALSE(IsPlayerWithLevels(Data));
        EXPECT_EQ(LevelCount(Data), 0);
        EXPECT_EQ(ComputedMaxHitPoints(Data), 0);
        // Even the value already stored is refused, as the blueprint is no player.
        EXPECT_FALSE(DistributeMaxHitPoints(Data, stored));
        AddLevel(Data, 10, false);
        RemoveLevel(Data, 0);
        // AddLevel must not start a history for a non-player; that is left to CreateLevelHistory
        // below.
        EXPECT_FALSE(ElementExists(Data, "LvlStatList"));
        RebuildFromLevels(Data, ReadLevelHistory(Data)); // no history: nothing
        EXPECT_EQ(GetElementInt(Data, "MaxHitPoints"), stored);

        CreateLevelHistory(Data);
        EXPECT_EQ(Column(Data, "LvlStatList", "LvlStatClass"), b.LevelClasses);
        // The created levels have dice of 0, so the history says nothing about hit points yet.
        EXPECT_EQ(Sum(HitDice(Data)), 0);
        EXPECT_EQ(GetListCount(Data, "LvlStatList:SkillList[0]"), b.Skills);
        EXPECT_EQ(Column(Data, "ClassList", "ClassLevel"), classLevels);
        // "IsPC" 0 keeps a blueprint out of the player rules even with a history.
        EXPECT_FALSE(IsPlayerWithLevels(Data));
        EXPECT_EQ(ComputedMaxHitPoints(Data), 0);
    }
}

TEST_F(CharacterSamples, TheAccessorsReadARealCharacter) {
    TNwnPC pc;
    if (!LoadSample(pc.Data(), "rollnw_testsorcpc1.bic")) GTEST_SKIP() << "samples absent";
    // The sample went straight into the structure and not through pc, so its document is marked as
    // loaded by hand.
    pc.Document.Loaded = true;
    EXPECT_EQ(pc.ClassCount(), 1);
    EXPECT_EQ(pc.ClassName(0), "Sorcerer");
    EXPECT_EQ(pc.ClassLevel(0), 15);
    EXPECT_EQ(pc.LevelCount(), 15);
    EXPECT_EQ(pc.LevelClassName(14), "Sorcerer");
    EXPECT_EQ(pc.Con(), 14);
    EXPECT_EQ(pc.HitPoints(), 60); // "CurrentHitPoints"; "PregameCurrent" holds 90
    EXPECT_EQ(pc.MaxHitPoints(), 105);
    EXPECT_EQ(pc.Portrait(), "po_dw_m_06_");
    // An index of -1 asks for the character's totals, 0 and up for a single level.
    EXPECT_EQ(pc.FeatCount(-1), 17);
    EXPECT_EQ(pc.SkillCount(-1), 28);
    int levelFeats = 0;
    for (int n = 0; n < pc.LevelCount(); ++n)
        levelFeats += pc.FeatCount(n);
    // The feats of the levels add up to the total of 17, which is why a rebuild can keep this
    // character's feat list.
    EXPECT_EQ(levelFeats, 17);
    std::vector<std::string> ranks;
    pc.SkillRanks(-1, &ranks);
    ASSERT_EQ(ranks.size(), 28u);
    EXPECT_EQ(ranks[1], "18");
    // -1 stands for no domain.
    EXPECT_EQ(pc.Domain1(), -1);
}
