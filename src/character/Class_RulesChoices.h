// What the rules offer where a character is made or mended: the classes a new level may take,
// the hit points, skill ranks and feats a level may hold, and the hit point limits of the
// whole character, each with the reason a choice is not offered. The strict mode of the
// Classes and Levels Wizard and the Max HP dialog ask here; every answer comes from the
// install's tables (Class_Rules) and says "unknown" where a table is missing.
#pragma once

#include "character/Class_Rules.h"

#include <string>
#include <vector>

namespace vesk {

class TNwnData;

/// A class for the next level.
struct TClassChoice {
    int Class = -1;
    bool Allowed = false;
    bool Judged = true; // false: the classes table has no such row, so it is offered unjudged
    std::string Why;    // the rules it breaks, "; "-separated; empty when allowed
};

/// The classes of the candidates a level added after the last may take, in the given order.
std::vector<TClassChoice> ClassChoices(TRuleTables& tables, const TRulesHistory& history,
                                       const std::vector<int>& candidates);

/// A skill at one level.
struct TSkillChoice {
    int Skill = -1;
    int Cost = -1;    // points a rank: 1 class skill, 2 cross-class, 0 not open, -1 unknown
    int Before = 0;   // ranks held before the level
    int MaxRank = -1; // the maximum after the level; -1 unknown
    int Room = -1;    // ranks the level may still buy within the maximum; -1 unknown
    std::string Why;  // why no rank may be bought; empty when some may
};

/// A feat at one level.
struct TFeatChoice {
    int Feat = -1;
    bool Allowed = false;
    bool Granted = false; // the tables give it at this level
    std::string Why;
};

/// What one level of the history may hold, its own choices left out: the hit points, the
/// skill points and ranks, the feat slots and feats.
struct TLevelChoices {
    bool Known = false; // the level exists and the tables know its class
    int Level = 0;
    int Class = -1;
    int HitDieMax = -1;
    int SkillPoints = -1; // points the level may spend: its own and those carried
    int GeneralFeatSlots = -1, BonusFeatSlots = -1;
    std::vector<TSkillChoice> Skills;
    std::vector<TFeatChoice> Feats; // every feat the feat table has
    std::vector<std::string> NotChecked;
};

/// The choices of level `level` (1-based) of the history.
TLevelChoices LevelChoices(TRuleTables& tables, const TRulesHistory& history, int level);

/// The hit point limits by the tables: every level rolling 1, and every level rolling its hit
/// die; Known false when a class's hit die or the race is unknown.
struct THitPointLimits {
    bool Known = false;
    int Lower = 0, Upper = 0, Computed = 0;
};
THitPointLimits HitPointLimits(TRuleTables& tables, const TRulesHistory& history);

/// The limits by the program's install's tables (CurrentRuleTables) for a player character
/// with a level history; Known false without them or when they cannot judge the character.
THitPointLimits CurrentHitPointLimits(TNwnData& data);

/// Spreads a change of the hit point maximum over the levels' rolls, each kept within
/// 1..its hit die (raising from the first level, lowering from the last); false, changing
/// nothing, when the target is outside the limits or the tables cannot say.
bool DistributeHitPointsByRules(TNwnData& data, TRuleTables& tables, int target);

} // namespace vesk
