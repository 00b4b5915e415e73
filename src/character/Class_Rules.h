// The game's rules as the user's own install states them: its classes, races, feats and skills
// tables and the per-class tables they name, read through the install (haks first, then the
// override folder, then the index), so a server's custom classes and changed feats are judged
// by their own rows. Nothing here knows a base-game row number: a class, feat or skill is
// found by the tables alone; Toughness and Epic Toughness by their feat constants.
//
// TRuleTables reads and keeps the tables; TRulesHistory is a character's level history read
// once from its structure; TRules answers, level by level, what the game computes: hit die,
// skill points and maximum ranks, feat slots, which feats were granted and which chosen,
// prerequisites as they stood at that level, and the hit point maximum.
//
// What the stored ability scores hold: the character's own scores with every level-up
// increase ("LvlStatAbility") in them, without the race's adjustments and without a class's
// ability gains by level (cls_stat_*), which the game adds as it reads the character. A
// score at level n is therefore the stored score, less the increases of later levels, plus
// the race's adjustment and the gains of the class levels held by then. The game's own
// characters bear this out: their scores fit the point buy only without the race's
// adjustments, and their stored hit point maximum counts the Constitution with them.
//
// A table the install lacks is never guessed at: the judgement that needs it answers
// "unknown" (-1, or a false Known flag), and the audit names the rule as not checked.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk {

class TGameInstall;
class TNwnData;
class TTwoDA;

/// Ability numbers as "LvlStatAbility" stores them.
enum TAbility { AbStr = 0, AbDex, AbCon, AbInt, AbWis, AbCha, AbilityCount };
/// "Strength" ... "Charisma".
const char* AbilityName(int ability);

/// One row of classes.2da, as far as the rules read it.
struct TClassRules {
    int Id = -1;
    std::string Label;
    int HitDie = 0;
    int SkillPointBase = 0;
    bool PlayerClass = false;
    int MaxLevel = 0; // 0: no limit
    std::uint32_t AlignRestrict = 0;
    std::uint32_t AlignRstrctType = 0;
    bool InvertRestrict = false;
    int Arcane = -1; // -1: the table does not say
    bool HasStatGainColumn = false;
    std::string FeatsTable, SkillsTable, BonusFeatsTable, AttackTable, SavingThrowTable,
        SpellGainTable, SpellKnownTable, PreReqTable,
        StatGainTable; // lower-case resource names, empty: none
};

/// One row of racialtypes.2da.
struct TRaceRules {
    int Id = -1;
    std::string Label;
    std::array<int, AbilityCount> Adjust{};
    std::string FeatsTable;
    int ExtraFeatsAtFirstLevel = -1; // -1: the column is missing
    int ExtraSkillPointsPerLevel = 0;
    int FirstLevelSkillPointsMultiplier = 4;
    int NormalFeatEveryNthLevel = 3;
    int NumberNormalFeatsEveryNthLevel = 1;
    int SkillPointModifierAbility = AbInt;
};

/// One row of feat.2da.
struct TFeatRules {
    int Id = -1;
    std::string Label;
    std::string Constant;
    int MinAttackBonus = -1;
    std::array<int, AbilityCount> MinAbility{-1, -1, -1, -1, -1, -1};
    int MinSpellLevel = -1;
    int PrereqFeat[2]{-1, -1};
    std::vector<int> OrReqFeats;
    int ReqSkill = -1, ReqSkillRanks = -1, ReqSkill2 = -1, ReqSkillRanks2 = -1;
    int MinLevel = -1, MinLevelClass = -1, MaxLevel = -1, MinFortSave = -1;
    bool GainMultiple = false;
    bool AllClassesCanUse = false;
    bool Epic = false;
};

/// One row of a class's feat table (cls_feat_*).
struct TClassFeat {
    int Row = -1;
    int List = -1;           // 0 general, 1 general or bonus, 2 bonus only, 3 granted
    int GrantedOnLevel = -1; // class level, -1 none
};

/// One row of a prestige class's requirements (cls_pres_*).
struct TPrereqRow {
    int Row = -1;
    std::string Label, Type, Param1, Param2;
};

/// The tables of one install, read when first asked for and kept.
class TRuleTables {
public:
    explicit TRuleTables(TGameInstall& install);
    ~TRuleTables();
    TRuleTables(const TRuleTables&) = delete;
    TRuleTables& operator=(const TRuleTables&) = delete;

    /// Whether the install gives classes.2da, the one table without which nothing is judged.
    bool Usable();
    /// A table by resource name (any case, no extension); none when missing or unreadable.
    const TTwoDA* Table(const std::string& name);
    /// Why a table is missing (the install's answer); empty when it is there.
    std::string MissingReason(const std::string& name);

    const TClassRules* Class(int id);
    const TRaceRules* Race(int id);
    const TFeatRules* Feat(int id);
    int FeatCount();
    /// Number of skills.2da rows; -1 without the table.
    int SkillCount();
    /// skills.2da: AllClassesCanUse of a skill (true when the table does not say).
    bool SkillAllClasses(int skill);
    /// The skill's label; "skill N" without one.
    std::string SkillName(int skill);
    /// The feat's label; "feat N" without one.
    std::string FeatName(int feat);
    /// The class's label; "class N" without one.
    std::string ClassName(int id);
    /// Feats whose constant starts with this text (FEAT_TOUGHNESS, FEAT_EPIC_TOUGHNESS_).
    const std::vector<int>& FeatsWithConstant(const std::string& constant, bool prefix);

    /// A class's feat table by feat number; none when the table is missing.
    const std::unordered_map<int, TClassFeat>* ClassFeats(const TClassRules& c);
    /// A class's skill table: per skill, -1 not listed, 0 cross-class, 1 class skill; and the
    /// row of each listed skill. None when the table is missing.
    struct TSkillTable {
        std::vector<int> Kind;
        std::vector<int> Row;
    };
    const TSkillTable* ClassSkills(const TClassRules& c);
    /// Bonus feats by class level (index 0 = level 1); none when missing.
    const std::vector<int>* BonusFeats(const TClassRules& c);
    /// Base attack bonus by class level; none when missing.
    const std::vector<int>* AttackBonus(const TClassRules& c);
    /// Fortitude save by class level; none when missing.
    const std::vector<int>* FortSave(const TClassRules& c);
    /// Highest spell level castable by class level (-1: none); none when missing.
    const std::vector<int>* SpellLevels(const TClassRules& c);
    /// Spells a class may know by class level and spell level (-1: none of that level); none
    /// when missing.
    const std::vector<std::array<int, 10>>* SpellsKnown(const TClassRules& c);
    /// Ability gains by class level (index 0 = level 1); none when missing.
    const std::vector<std::array<int, AbilityCount>>* StatGains(const TClassRules& c);
    /// A prestige class's requirements; none when missing.
    const std::vector<TPrereqRow>* Prerequisites(const TClassRules& c);
    /// The feats a race grants at first level, with their rows; none when missing.
    const std::unordered_map<int, int>* RaceFeats(const TRaceRules& r);
    /// The feats a domain grants (domains.2da GrantedFeat); -1 when none or unknown.
    int DomainFeat(int domain);
    /// Experience needed for a level (exptable.2da); -1 when unknown.
    std::int64_t ExperienceFor(int level);

private:
    struct TCache;
    TGameInstall& Install;
    std::unique_ptr<TCache> Cache;
};

/// The tables of the program's install (CurrentInstall), read once and kept while the install,
/// its folders and its haks stay the same; none without an install or when it lacks
/// classes.2da (the rules then fall back to the formula of the lookup lists).
TRuleTables* CurrentRuleTables();

/// One level of a character's history, as its structure holds it.
struct TRulesLevel {
    int Class = -1;
    int HitDie = -1;      // "LvlStatHitDie"; -1 missing
    int Ability = -1;     // "LvlStatAbility"; -1 none
    int SkillPoints = -1; // unspent points stored with the level
    std::vector<int> Ranks;
    std::vector<int> Feats;
    std::array<int, 10> Known{};   // spells learned, by spell level ("KnownList0".."9")
    std::array<int, 10> Removed{}; // spells given up ("KnownRemoveList0".."9")
};

/// A character's level history and the stored fields the rules read.
struct TRulesHistory {
    bool Valid = false; // a player character with a level history
    int Race = -1;
    std::array<int, AbilityCount> Abilities{}; // stored scores
    int GoodEvil = -1, LawfulChaotic = -1;
    std::int64_t Experience = -1;
    int StoredMaxHitPoints = -1;
    std::vector<std::pair<int, int>> Classes; // ClassList: class, level
    std::vector<std::pair<int, int>> Domains; // ClassList: domain 1 and 2 per entry
    std::vector<int> TotalRanks;              // top-level SkillList
    std::vector<int> TotalFeats;              // top-level FeatList
    std::vector<TRulesLevel> Levels;
};

/// Reads the history out of a loaded structure.
TRulesHistory ReadRulesHistory(TNwnData& data);

/// What the rules make of one level, every value -1 when a table it needs is missing.
struct TLevelFacts {
    int Level = 0; // 1-based character level
    int Class = -1;
    int ClassLevel = 0;                        // level in that class after this level
    std::array<int, AbilityCount> Abilities{}; // after this level
    std::array<bool, AbilityCount> AbilitiesExact{true, true, true, true, true, true};
    int HitDieMax = -1;
    int SkillPointsGained = -1;
    int SkillPointsSpent = -1;   // with cross-class ranks at 2 points
    int SkillPointsCarried = -1; // unspent after this level
    int CrossClassRanks = 0;     // ranks bought in cross-class skills
    std::vector<int> Ranks;      // totals after this level
    int GeneralFeatSlots = -1;
    int BonusFeatSlots = -1;
    std::vector<int> Granted; // feats of the level the tables grant
    std::vector<int> Chosen;  // the other feats of the level
    int AttackBonus = -1;
    int FortSave = -1;
    std::map<int, int> ClassLevels; // after this level
};

/// The rules over one character.
class TRules {
public:
    TRules(TRuleTables& tables, const TRulesHistory& history);

    /// The facts of every level, in order.
    const std::vector<TLevelFacts>& Levels() const { return Facts; }
    const TRulesHistory& History() const { return Hist; }
    TRuleTables& Tables() const { return Tabs; }

    /// The hit point maximum the game computes: every roll, the Constitution modifier per
    /// level, Toughness and Epic Toughness; -1 when the tables cannot say.
    int MaxHitPoints() const;
    /// The largest rank of a skill at a level (1-based); -1 when unknown. `classSkill` tells
    /// whether a class of the character by then has it as a class skill.
    int MaxRank(int level, int skill, bool* classSkill = nullptr) const;
    /// Points a rank costs at a level: 1 class skill, 2 cross-class, 0 not available to the
    /// class, -1 unknown.
    int RankCost(int level, int skill) const;
    /// Whether the feats held before this level's feat (1-based) meet its prerequisites;
    /// `why` gets each failed requirement, `unknown` each one that could not be judged.
    bool PrerequisitesMet(int level, int feat, std::vector<std::string>& why,
                          std::vector<std::string>& unknown) const;
    /// Whether a feat is held after a level (0: before the first).
    bool HoldsFeat(int level, int feat) const;
    /// Highest spell level castable after a level by the classes whose tables are there; -1
    /// none. `missing` tells whether a class's spell table (or its Arcane column) is missing.
    int SpellLevel(int level, bool arcaneOnly, bool* missing = nullptr) const;

private:
    void Compute();
    TRuleTables& Tabs;
    TRulesHistory Hist;
    std::vector<TLevelFacts> Facts;
    std::vector<std::vector<int>> HeldAfter; // sorted feats held after each level
};

} // namespace vesk
