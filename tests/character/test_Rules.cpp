// The rules from the install's own tables and the legality audit: the sample characters pass,
// crafted faults are each found by their rule, a server's custom class is judged by its own
// tables, missing tables are named as not checked, and the hit point maximum follows the
// class's ability gains.
#include "CharacterFixtures.h"
#include "RulesFixtures.h"
#include "character/Class_Audit.h"
#include "character/Class_Rules.h"
#include "character/Class_RulesChoices.h"
#include "character/Header_NwnDataHL_Rules.h"
#include "structures/Header_CodePages.h"
#include "structures/Header_Json.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// The samples with a level history (the sorcerer's JSON form is the fourth, below).
const char* const CharacterSamples[] = {"rollnw_testsorcpc1.bic", "rollnw_daeris1.bic",
                                        "nwnlib_wellformed_gff.bic"};

#define REQUIRE_GAME_DATA()                                                                        \
    if (!HaveGameData()) GTEST_SKIP() << "shared game tables absent"

} // namespace

TEST(RulesAudit, SampleCharactersPassOnTheBaseTables) {
    REQUIRE_GAME_DATA();
    TRulesInstall base(TRulesInstall::Base);
    TRulesInstall ours(TRulesInstall::BaseAndOurs);
    for (TRulesInstall* in : {&base, &ours}) {
        TRuleTables tables(in->Install);
        for (const char* name : CharacterSamples) {
            TNwnData d;
            if (!LoadSample(d, name)) GTEST_SKIP() << "samples absent";
            const TAuditReport r = AuditCharacter(d, tables);
            ASSERT_TRUE(r.Judged) << name << ": " << r.Error;
            EXPECT_TRUE(r.Findings.empty()) << name << "\n" << Describe(r);
        }
        // The sorcerer once more, in the JSON form modders keep characters in.
        TNwnData json;
        const std::string text = ReadText(std::filesystem::path(VESK_SAMPLES_DIR) / "json" /
                                          "rollnw_testsorcpc1.bic.json");
        std::string why;
        ASSERT_TRUE(StructureFromJson(json, text, StructureCodePage(), why)) << why;
        const TAuditReport r = AuditCharacter(json, tables);
        ASSERT_TRUE(r.Judged) << r.Error;
        EXPECT_TRUE(r.Findings.empty()) << Describe(r);
    }
    // The base tables lack the sorcerer's skill table and the experience table: those rules
    // are named as not checked, not judged.
    TRuleTables tables(base.Install);
    TNwnData d;
    ASSERT_TRUE(LoadSample(d, CharacterSamples[0]));
    const TAuditReport r = AuditCharacter(d, tables);
    const std::string notes = Describe(r);
    EXPECT_NE(notes.find("skill points: cls_skill_sorc.2da is in no hak"), std::string::npos)
        << notes;
    EXPECT_NE(notes.find("experience: exptable.2da"), std::string::npos) << notes;
    EXPECT_NE(notes.find("feat slots: cls_bfeat_sorc.2da"), std::string::npos) << notes;
}

namespace {

// One crafted fault on a sample, the rule that must find it and a part of its message.
struct TFault {
    const char* Case;
    const char* Sample;
    void (*Apply)(TNwnData& d, TRuleTables& t);
    const char* Rule;
    const char* Message;
};
void PrintTo(const TFault& f, std::ostream* os) {
    *os << f.Case;
}

void SetLevelFeat(TNwnData& d, int level, int feat) {
    SetElementInt(d, Path("LvlStatList:FeatList", level) + ":Feat", feat, true, TypeUINT16);
}

const TFault Faults[] = {
    {"RankOverTheMaximum", "rollnw_testsorcpc1.bic",
     [](TNwnData& d, TRuleTables&) { UpdateElementInt(d, "LvlStatList:SkillList[3]:Rank[1]", 2); },
     "skill rank",
     "Level 4 (Sorcerer): Concentration rank 8 exceeds the maximum 7 (level + 3): cls_skill_sorc "
     "row 0 class skill"},
    {"CrossClassRankCountedAsClass", "rollnw_testsorcpc1.bic",
     [](TNwnData& d, TRuleTables&) {
         UpdateElementInt(d, "LvlStatList:SkillList[1]:Rank[7]", 0);
         UpdateElementInt(d, "LvlStatList:SkillList[1]:Rank[17]", 1);
     },
     "cross-class cost",
     "Level 2 (Sorcerer): 1 cross-class ranks cost 2 points each: 4 skill "
     "points spent, 3 available"},
    {"FeatWithoutItsPrerequisite", "rollnw_testsorcpc1.bic",
     [](TNwnData& d, TRuleTables& t) {
         UpdateElementInt(d, "LvlStatList:FeatList[2]:Feat[0]", FeatByConstant(t, "FEAT_CLEAVE"));
     },
     "feat prerequisite",
     "Level 3 (Sorcerer): Cleave taken without its prerequisites (needs the "
     "feat PowerAtk; needs Strength 13, has 10)"},
    {"FeatAtALevelWithoutASlot", "rollnw_testsorcpc1.bic",
     [](TNwnData& d, TRuleTables& t) { SetLevelFeat(d, 1, FeatByConstant(t, "FEAT_ALERTNESS")); },
     "feat slots", "Level 2 (Sorcerer): 1 feats chosen (Alertness) for 0 general and 0 bonus"},
    {"RollAboveTheHitDie", "rollnw_testsorcpc1.bic",
     [](TNwnData& d, TRuleTables&) { UpdateElementInt(d, "LvlStatList:LvlStatHitDie[4]", 5); },
     "hit die",
     "Level 5 (Sorcerer): hit points rolled 5 exceed the hit die 4: classes row 9 "
     "HitDie 4"},
    {"StoredMaximumAboveTheGames", "rollnw_testsorcpc1.bic",
     [](TNwnData& d, TRuleTables&) { UpdateElementInt(d, "MaxHitPoints", 105); },
     "hit point maximum",
     "MaxHitPoints 105 differs from the 90 the tables give (rolls 60, "
     "Constitution 12: +1 x 15 levels, feats +15): racialtypes row 1 "
     "ConAdjust"},
    {"PrestigeClassTakenTooEarly", "rollnw_testsorcpc1.bic",
     [](TNwnData& d, TRuleTables& t) {
         UpdateElementInt(d, "LvlStatList:LvlStatClass[14]", ClassByLabel(t, "Blackguard"));
     },
     "prestige requirement",
     "Level 15 (Blackguard): Blackguard taken without 5 ranks of Hide "
     "(has 0): cls_pres_blkgrd row 0 SKILL"},
    {"AlignmentTheClassForbids", "nwnlib_wellformed_gff.bic",
     [](TNwnData& d, TRuleTables&) { UpdateElementInt(d, "LawfulChaotic", 85); }, "alignment",
     "Level 1 (Barbarian): Lawful Neutral (law 85, good 50) is not allowed to "
     "Barbarian: classes row 0 AlignRestrict 0x02"},
    {"TooLittleExperience", "rollnw_testsorcpc1.bic",
     [](TNwnData& d, TRuleTables&) { UpdateElementInt(d, "Experience", 104999); }, "experience",
     "Level 15 (Sorcerer): experience 104999 is below the 105000 level 15 needs: "
     "exptable row 14"},
    {"FeatTakenTwice", "rollnw_testsorcpc1.bic",
     [](TNwnData& d, TRuleTables& t) {
         UpdateElementInt(d, "LvlStatList:FeatList[5]:Feat[0]",
                          FeatByConstant(t, "FEAT_BREW_POTION"));
     },
     "feat twice", "Level 6 (Sorcerer): FEAT_BREW_POTION taken again"},
    {"SpellLearnedBeyondTheTable", "rollnw_testsorcpc1.bic",
     [](TNwnData& d, TRuleTables&) {
         AddListElement(d, "KnownList1", ListEntry(d, "LvlStatList", 1));
         SetElementInt(d, "LvlStatList:KnownList1[1]:Spell", 2, true, TypeUINT16);
     },
     "spells known",
     "Level 2 (Sorcerer): 3 spells of level 1 known, 2 allowed: cls_spkn_sorc "
     "row 1 SpellLevel1"},
    {"AbilityRaisedOffTheFourthLevel", "rollnw_testsorcpc1.bic",
     [](TNwnData& d, TRuleTables&) {
         SetElementInt(d, "LvlStatList:LvlStatAbility[4]", 5, false, TypeUINT8);
         UpdateElementInt(d, "Cha", 20);
     },
     "ability increase", "Level 5 (Sorcerer): Charisma raised at a level without"},
};

class RulesFault : public ::testing::TestWithParam<TFault> {};

} // namespace

TEST_P(RulesFault, IsFoundByItsRule) {
    REQUIRE_GAME_DATA();
    const TFault& fault = GetParam();
    TRulesInstall in(TRulesInstall::BaseAndOurs);
    TRuleTables tables(in.Install);
    TNwnData d;
    if (!LoadSample(d, fault.Sample)) GTEST_SKIP() << "samples absent";
    ASSERT_TRUE(AuditCharacter(d, tables).Findings.empty());
    fault.Apply(d, tables);
    const TAuditReport r = AuditCharacter(d, tables);
    bool found = false;
    for (const TFinding& f : r.Findings)
        found = found || (f.Rule == fault.Rule && f.Message.find(fault.Message) == 0);
    EXPECT_TRUE(found) << "no [" << fault.Rule << "] " << fault.Message << "\n" << Describe(r);
}

INSTANTIATE_TEST_SUITE_P(Crafted, RulesFault, ::testing::ValuesIn(Faults),
                         [](const ::testing::TestParamInfo<TFault>& i) {
                             return std::string(i.param.Case);
                         });

namespace {

// A human fighter of six levels, then a level of a class made by number.
void BuildFighterThen(TNwnData& d, TRuleTables& t, int then, int thenRoll) {
    TCharacter c;
    const int fighter = ClassByLabel(t, "Fighter");
    c.Classes = {{fighter, 6}, {then, 1}};
    c.Levels.clear();
    for (int i = 0; i < 6; ++i)
        c.Levels.emplace_back(fighter, 10);
    c.Levels.emplace_back(then, thenRoll);
    c.Skills = 28;
    Build(d, c);
    SetElementInt(d, "Race", 6, false, TypeUINT8);
    for (const char* a : {"Str", "Dex", "Int", "Wis", "Cha"})
        SetElementInt(d, a, 12, false, TypeUINT8);
    SetElementInt(d, "GoodEvil", 50, false, TypeUINT8);
    SetElementInt(d, "LawfulChaotic", 85, false, TypeUINT8);
    SetElementInt(d, "Experience", 1000000, false, TypeUINT32);
}

} // namespace

TEST(RulesAudit, ACustomClassIsJudgedByItsOwnTables) {
    REQUIRE_GAME_DATA();
    TRulesInstall server(TRulesInstall::Server);
    TRuleTables tables(server.Install);
    // The server's own samurai: a row the base game does not have, with its own hit die,
    // requirement table and alignment restriction.
    const int samurai = ClassByLabel(tables, "Samuraj");
    ASSERT_GE(samurai, 41);
    const TClassRules* c = tables.Class(samurai);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->HitDie, 10);
    EXPECT_EQ(c->PreReqTable, "cls_pres_samu");

    TNwnData d;
    BuildFighterThen(d, tables, samurai, 11);
    TAuditReport r = AuditCharacter(d, tables);
    ASSERT_TRUE(r.Judged) << r.Error;
    std::vector<std::string> messages;
    for (const TFinding& f : r.Findings)
        messages.push_back(f.Message);
    const std::string all = Describe(r);
    const std::string head = "Level 7 (Samuraj): ";
    for (const std::string& want :
         {head + "hit points rolled 11 exceed the hit die 10: classes row " +
              std::to_string(samurai) + " HitDie 10",
          head + "Samuraj taken without 5 ranks of Persuade (has 0): cls_pres_samu row 1 SKILL",
          head + "Samuraj taken without the feat PowerAtk: cls_pres_samu row 3 FEAT"})
        EXPECT_NE(std::find(messages.begin(), messages.end(), want), messages.end()) << want << "\n"
                                                                                     << all;
    // The module's script variable cannot be judged from the character.
    EXPECT_NE(all.find("not checked: prestige requirement: script variable X1_AllowSamu"),
              std::string::npos)
        << all;
    // Lawful: the samurai's restriction (lawful only) is met; chaotic breaks it.
    EXPECT_FALSE(HasRule(r, "alignment")) << all;
    UpdateElementInt(d, "LawfulChaotic", 10);
    r = AuditCharacter(d, tables);
    EXPECT_TRUE(HasRule(r, "alignment")) << Describe(r);

    // The base tables know no such class: nothing about it is judged, and the audit says so.
    TRulesInstall base(TRulesInstall::Base);
    TRuleTables baseTables(base.Install);
    r = AuditCharacter(d, baseTables);
    EXPECT_NE(Describe(r).find("not checked: player class: classes.2da has no row " +
                               std::to_string(samurai)),
              std::string::npos)
        << Describe(r);
    for (const TFinding& f : r.Findings)
        EXPECT_NE(f.Level, 7) << f.Message;
}

TEST(RulesAudit, NoTablesNoJudgement) {
    TScratchDir dir;
    PutFile(dir.Path / "game" / "data" / "nwn_base.key", TKey{}.Bytes());
    TGameInstall install;
    ASSERT_TRUE(install.Open({(dir.Path / "game").string(), (dir.Path / "user").string(), "en"}));
    TRuleTables tables(install);
    TNwnData d;
    Build(d, TCharacter{});
    const TAuditReport r = AuditCharacter(d, tables);
    EXPECT_FALSE(r.Judged);
    EXPECT_EQ(r.Error, "no game tables found");
}

TEST(RulesHitPoints, DragonDiscipleConstitutionGainCounts) {
    REQUIRE_GAME_DATA();
    TRulesInstall in(TRulesInstall::Base);
    TRuleTables tables(in.Install);
    const int sorcerer = ClassByLabel(tables, "Sorcerer");
    int disciple = -1;
    for (int i = 0; i < 64 && disciple < 0; ++i)
        if (const TClassRules* c = tables.Class(i); c && c->StatGainTable == "cls_stat_dradis")
            disciple = i;
    ASSERT_GE(disciple, 0);
    const int die = tables.Class(disciple)->HitDie;
    struct TCase {
        int DiscipleLevels;
        bool Toughness;
        int Expected; // by hand: the rolls, (levels) x modifier, Toughness
    } cases[] = {
        // Con 14 stored, human: +2 until the disciple's seventh level adds 2 Constitution.
        {6, false, 10 * 4 + 6 * die + 16 * 2},
        {7, false, 10 * 4 + 7 * die + 17 * 3},
        {7, true, 10 * 4 + 7 * die + 17 * 3 + 17},
    };
    for (const TCase& c : cases) {
        TCharacter ch;
        ch.Con = 14;
        ch.Classes = {{sorcerer, 10}, {disciple, c.DiscipleLevels}};
        ch.Levels.clear();
        for (int i = 0; i < 10; ++i)
            ch.Levels.emplace_back(sorcerer, 4);
        for (int i = 0; i < c.DiscipleLevels; ++i)
            ch.Levels.emplace_back(disciple, die);
        if (c.Toughness) ch.Levels[8].Feats = {FeatByConstant(tables, "FEAT_TOUGHNESS")};
        TNwnData d;
        Build(d, ch);
        SetElementInt(d, "Race", 6, false, TypeUINT8);
        const TRules rules(tables, ReadRulesHistory(d));
        EXPECT_EQ(rules.MaxHitPoints(), c.Expected) << c.DiscipleLevels << " " << c.Toughness;
        // Stored as the game computes it, the audit agrees; one more, and it does not.
        UpdateElementInt(d, "MaxHitPoints", c.Expected);
        EXPECT_FALSE(HasRule(AuditCharacter(d, tables), "hit point maximum"));
        UpdateElementInt(d, "MaxHitPoints", c.Expected + 1);
        EXPECT_TRUE(HasRule(AuditCharacter(d, tables), "hit point maximum"));
        // The gain is there from the seventh disciple level on, not before.
        const auto& facts = rules.Levels();
        EXPECT_EQ(facts[15].Abilities[AbCon], 14);
        if (c.DiscipleLevels == 7) {
            EXPECT_EQ(facts[16].Abilities[AbCon], 16);
        }
    }
}

TEST(RulesLevels, SkillBudgetMaximumsAndSlotsOfASample) {
    REQUIRE_GAME_DATA();
    TRulesInstall in(TRulesInstall::BaseAndOurs);
    TRuleTables tables(in.Install);
    TNwnData d;
    if (!LoadSample(d, "nwnlib_wellformed_gff.bic")) GTEST_SKIP() << "samples absent";
    in.Put("cls_skill_barb", "2DA V2.0\n\n SkillLabel SkillIndex ClassSkill\n0 Discipline 3 1\n"
                             "1 Listen 6 1\n2 Parry 10 1\n3 Spot 17 0\n4 Taunt 18 1\n");
    ASSERT_TRUE(in.Install.Open({in.Root.string(), in.User.string(), "en"}));
    TRuleTables withBarbarian(in.Install);
    // The human barbarian of the sample: (4 + 0 + 1) x 4 points, Spot cross-class at 2 each.
    const TRules rules(withBarbarian, ReadRulesHistory(d));
    ASSERT_EQ(rules.Levels().size(), 1u);
    const TLevelFacts& one = rules.Levels()[0];
    EXPECT_EQ(one.SkillPointsGained, 20);
    EXPECT_EQ(one.SkillPointsSpent, 20);
    EXPECT_EQ(one.CrossClassRanks, 2);
    EXPECT_EQ(rules.MaxRank(1, 3), 4);
    EXPECT_EQ(rules.MaxRank(1, 17), 2);
    EXPECT_EQ(rules.RankCost(1, 17), 2);
    EXPECT_EQ(one.GeneralFeatSlots, 2); // one, and the human's extra
    EXPECT_EQ(rules.MaxHitPoints(), 14);
    EXPECT_TRUE(AuditCharacter(d, withBarbarian).Findings.empty())
        << Describe(AuditCharacter(d, withBarbarian));
}

TEST(RulesChoices, ClassesANewLevelMayTake) {
    REQUIRE_GAME_DATA();
    TRulesInstall in(TRulesInstall::BaseAndOurs);
    TRuleTables tables(in.Install);
    TNwnData d;
    if (!LoadSample(d, "rollnw_testsorcpc1.bic")) GTEST_SKIP() << "samples absent";
    const std::vector<int> candidates = {
        ClassByLabel(tables, "Sorcerer"), ClassByLabel(tables, "Barbarian"),
        ClassByLabel(tables, "Paladin"),  ClassByLabel(tables, "Blackguard"),
        ClassByLabel(tables, "Commoner"), 250};
    const auto choices = ClassChoices(tables, ReadRulesHistory(d), candidates);
    ASSERT_EQ(choices.size(), candidates.size());
    EXPECT_TRUE(choices[0].Allowed) << choices[0].Why;
    EXPECT_TRUE(choices[1].Allowed) << choices[1].Why; // chaotic: a barbarian may
    EXPECT_FALSE(choices[2].Allowed);
    EXPECT_EQ(
        choices[2].Why.rfind("Chaotic Neutral (law 15, good 50) is not allowed to Paladin", 0), 0u)
        << choices[2].Why;
    EXPECT_FALSE(choices[3].Allowed);
    EXPECT_NE(choices[3].Why.find("without 5 ranks of Hide (has 0)"), std::string::npos)
        << choices[3].Why;
    EXPECT_FALSE(choices[4].Allowed);
    EXPECT_NE(choices[4].Why.find("not a class a player can take"), std::string::npos)
        << choices[4].Why;
    // A class the tables have no row for is offered unjudged, never refused on a guess.
    EXPECT_TRUE(choices[5].Allowed);
    EXPECT_FALSE(choices[5].Judged);
}

TEST(RulesChoices, WhatALevelMayHold) {
    REQUIRE_GAME_DATA();
    TRulesInstall in(TRulesInstall::BaseAndOurs);
    TRuleTables tables(in.Install);
    TNwnData d;
    if (!LoadSample(d, "rollnw_testsorcpc1.bic")) GTEST_SKIP() << "samples absent";
    const TLevelChoices c = LevelChoices(tables, ReadRulesHistory(d), 4);
    ASSERT_TRUE(c.Known);
    EXPECT_EQ(c.HitDieMax, 4);
    EXPECT_EQ(c.SkillPoints, 3);
    EXPECT_EQ(c.GeneralFeatSlots, 0);
    EXPECT_EQ(c.BonusFeatSlots, 0);
    // Concentration: 6 ranks before, 7 at most; Spot cross-class, 3 at most; Animal Empathy
    // not open to a sorcerer.
    ASSERT_GE(c.Skills.size(), 18u);
    EXPECT_EQ(c.Skills[1].Cost, 1);
    EXPECT_EQ(c.Skills[1].Before, 6);
    EXPECT_EQ(c.Skills[1].Room, 1);
    EXPECT_EQ(c.Skills[17].Cost, 2);
    EXPECT_EQ(c.Skills[17].MaxRank, 3);
    EXPECT_EQ(c.Skills[0].Cost, 0);
    EXPECT_EQ(c.Skills[0].Why, "AnimalEmpathy is not open to Sorcerer");
    auto feat = [&](const char* constant) {
        const int id = FeatByConstant(tables, constant);
        for (const TFeatChoice& f : c.Feats)
            if (f.Feat == id) return f;
        return TFeatChoice{};
    };
    EXPECT_TRUE(feat("FEAT_DODGE").Allowed) << feat("FEAT_DODGE").Why; // Dexterity 14 + 2
    EXPECT_FALSE(feat("FEAT_CLEAVE").Allowed);
    EXPECT_EQ(feat("FEAT_CLEAVE").Why, "needs the feat PowerAtk; needs Strength 13, has 10");
    EXPECT_EQ(feat("FEAT_BREW_POTION").Why, "held already");
    // At the first level the tables' own feats are there, granted.
    const TLevelChoices first = LevelChoices(tables, ReadRulesHistory(d), 1);
    EXPECT_TRUE(std::any_of(first.Feats.begin(), first.Feats.end(),
                            [](const TFeatChoice& f) { return f.Granted && f.Feat == 303; }));
}

TEST(RulesChoices, HitPointLimitsAndTheirSpreadKeepEveryRollInItsDie) {
    REQUIRE_GAME_DATA();
    TRulesInstall in(TRulesInstall::Base);
    TRuleTables tables(in.Install);
    TNwnData d;
    if (!LoadSample(d, "rollnw_testsorcpc1.bic")) GTEST_SKIP() << "samples absent";
    // An elf: Constitution 14 stored, 12 with the race's -2; 15 levels of d4, all rolled 4;
    // Toughness. The stored maximum is the game's: 60 + 15 + 15.
    const THitPointLimits l = HitPointLimits(tables, ReadRulesHistory(d));
    ASSERT_TRUE(l.Known);
    EXPECT_EQ(l.Computed, 90);
    EXPECT_EQ(GetElementInt(d, "MaxHitPoints"), 90);
    EXPECT_EQ(l.Lower, 15 + 15 + 15);
    EXPECT_EQ(l.Upper, 90);
    EXPECT_FALSE(DistributeHitPointsByRules(d, tables, 91));
    EXPECT_FALSE(DistributeHitPointsByRules(d, tables, 44));
    EXPECT_EQ(HitDice(d), std::vector<int>(15, 4)); // refused: nothing changed
    // Lowered by 20 from the last level down: six levels to 1, the ninth to 2.
    ASSERT_TRUE(DistributeHitPointsByRules(d, tables, 70));
    std::vector<int> expected(15, 1);
    std::fill(expected.begin(), expected.begin() + 8, 4);
    expected[8] = 2;
    EXPECT_EQ(HitDice(d), expected);
    ASSERT_TRUE(DistributeHitPointsByRules(d, tables, 90));
    EXPECT_EQ(HitDice(d), std::vector<int>(15, 4));
}

TEST(RulesAudit, AlignmentIsJudgedAgainstTheLastLevelsClassOnly) {
    REQUIRE_GAME_DATA();
    TRulesInstall in(TRulesInstall::Base);
    TRuleTables tables(in.Install);
    const int paladin = ClassByLabel(tables, "Paladin");
    const int fighter = ClassByLabel(tables, "Fighter");
    // A chaotic character: a paladin who fell and went on as a fighter keeps his levels; one
    // whose newest level is a paladin's breaks the class's rule.
    for (bool paladinLast : {false, true}) {
        TCharacter c;
        c.Classes = {{paladin, 2}, {fighter, 1}};
        c.Levels = {{paladin, 10}, {paladin, 10}, {fighter, 10}};
        if (paladinLast) c.Levels = {{fighter, 10}, {paladin, 10}, {paladin, 10}};
        TNwnData d;
        Build(d, c);
        SetElementInt(d, "GoodEvil", 85, false, TypeUINT8);
        SetElementInt(d, "LawfulChaotic", 10, false, TypeUINT8);
        const TAuditReport r = AuditCharacter(d, tables);
        EXPECT_EQ(HasRule(r, "alignment"), paladinLast) << Describe(r);
    }
}

TEST(RulesTables, TheProgramsInstallsTablesAreKeptUntilItsHaksChange) {
    REQUIRE_GAME_DATA();
    EXPECT_EQ(CurrentRuleTables(), nullptr); // no install: the formula's rules
    TRulesInstall in(TRulesInstall::Server);
    auto install = std::make_unique<TGameInstall>();
    ASSERT_TRUE(install->Open({in.Root.string(), in.User.string(), "en"}));
    TGameInstall* g = install.get();
    SetCurrentInstall(std::move(install));
    TRuleTables* base = CurrentRuleTables();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(CurrentRuleTables(), base);
    EXPECT_EQ(ClassByLabel(*base, "Samuraj"), -1); // the base tables alone
    g->SetHaks({"ruleset"});
    TRuleTables* server = CurrentRuleTables();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(ClassByLabel(*server, "Samuraj"), 46);
    SetCurrentInstall(nullptr);
    EXPECT_EQ(CurrentRuleTables(), nullptr);
}

TEST(RulesTables, HitPointRulesFollowTheInstallsTablesWhenThereAreSome) {
    REQUIRE_GAME_DATA();
    TNwnData d;
    if (!LoadSample(d, "rollnw_testsorcpc1.bic")) GTEST_SKIP() << "samples absent";
    TShippedLists lists; // Toughness by its name, for the formula
    // Without an install: the lists' formula (the stored Constitution 14, each roll within the
    // lists' d4 of the sorcerer).
    EXPECT_EQ(ComputedMaxHitPoints(d), 60 + 15 * 2 + 15);
    EXPECT_EQ(MaxHitPointsUpperLimit(d), 4 * 15 + 15 * 2 + 15);
    TRulesInstall in(TRulesInstall::Base);
    auto install = std::make_unique<TGameInstall>();
    ASSERT_TRUE(install->Open({in.Root.string(), in.User.string(), "en"}));
    SetCurrentInstall(std::move(install));
    // With the tables: the elf's Constitution 12, every roll within the sorcerer's d4.
    EXPECT_EQ(ComputedMaxHitPoints(d), 90);
    EXPECT_EQ(MaxHitPointsLowerLimit(d), 45);
    EXPECT_EQ(MaxHitPointsUpperLimit(d), 90);
    EXPECT_FALSE(DistributeMaxHitPoints(d, 91));
    // The rebuild after a change of the rolls moves the stored maximum by what the tables
    // make of the change.
    const TLevelHistory before = ReadLevelHistory(d);
    EXPECT_EQ(before.Formula, 90);
    ASSERT_TRUE(DistributeMaxHitPoints(d, 87));
    EXPECT_EQ(HitDice(d).back(), 1);
    RebuildFromLevels(d, before);
    EXPECT_EQ(GetElementInt(d, "MaxHitPoints"), 87);
    SetCurrentInstall(nullptr);
}

TEST(RulesTables, TablesThatAreThereButSayNothingJudgeNothing) {
    // A class whose attack, bonus feat and spells known tables have no rows, and a feat that
    // asks for an attack bonus: nothing is found, the attack bonus is not checked.
    TScratchDir dir;
    PutFile(dir.Path / "game" / "data" / "nwn_base.key", TKey{}.Bytes());
    auto put = [&](const char* name, const std::string& text) {
        PutFile(dir.Path / "user" / "override" / (std::string(name) + ".2da"), ToBytes(text));
    };
    put("classes", "2DA V2.0\n\n Label HitDie SkillPointBase PlayerClass AttackBonusTable "
                   "FeatsTable BonusFeatsTable SkillsTable SpellKnownTable\n"
                   "0 Tester 8 2 1 cls_atk_x cls_feat_x cls_bfeat_x cls_skill_x cls_spkn_x\n");
    put("racialtypes", "2DA V2.0\n\n Label FeatsTable ExtraFeatsAtFirstLevel "
                       "ExtraSkillPointsPerLevel\n0 Folk race_feat_x 0 0\n");
    put("feat", "2DA V2.0\n\n LABEL MINATTACKBONUS ALLCLASSESCANUSE\n0 Power 1 1\n");
    put("cls_atk_x", "2DA V2.0\n\n BAB\n");
    put("cls_bfeat_x", "2DA V2.0\n\n Bonus\n");
    put("cls_spkn_x", "2DA V2.0\n\n SpellLevel0\n");
    put("cls_feat_x", "2DA V2.0\n\n FeatIndex List GrantedOnLevel\n");
    put("cls_skill_x", "2DA V2.0\n\n SkillIndex ClassSkill\n");
    put("race_feat_x", "2DA V2.0\n\n FeatIndex\n");
    TGameInstall install;
    ASSERT_TRUE(install.Open({(dir.Path / "game").string(), (dir.Path / "user").string(), "en"}));
    TRuleTables tables(install);
    TCharacter c;
    c.Classes = {{0, 3}};
    c.Levels = {{0, 8}, {0, 8}, {0, 8, {0}}};
    c.Skills = 0;
    TNwnData d;
    Build(d, c);
    SetElementInt(d, "Race", 0, false, TypeUINT8);
    SetElementInt(d, "MaxHitPoints", 24 + 3 * 2, false, TypeINT16);
    const TAuditReport r = AuditCharacter(d, tables);
    ASSERT_TRUE(r.Judged) << r.Error;
    EXPECT_TRUE(r.Findings.empty()) << Describe(r);
    EXPECT_NE(Describe(r).find("not checked: feat prerequisite: base attack bonus"),
              std::string::npos)
        << Describe(r);
}

TEST(RulesHitPoints, AnEpicFeatThatRaisesConstitutionLeavesTheMaximumUnjudged) {
    REQUIRE_GAME_DATA();
    TRulesInstall in(TRulesInstall::Base);
    TRuleTables tables(in.Install);
    const int fighter = ClassByLabel(tables, "Fighter");
    const int great = FeatByConstant(tables, "FEAT_EPIC_GREAT_CONSTITUTION_1");
    ASSERT_GE(great, 0);
    TCharacter c;
    c.Classes = {{fighter, 2}};
    c.Levels = {{fighter, 10}, {fighter, 10, {great}}};
    TNwnData d;
    Build(d, c);
    SetElementInt(d, "Race", 6, false, TypeUINT8);
    const TRules rules(tables, ReadRulesHistory(d));
    EXPECT_EQ(rules.MaxHitPoints(), -1);
    const TAuditReport r = AuditCharacter(d, tables);
    EXPECT_FALSE(HasRule(r, "hit point maximum")) << Describe(r);
    EXPECT_NE(Describe(r).find("not checked: hit point maximum"), std::string::npos) << Describe(r);
}
