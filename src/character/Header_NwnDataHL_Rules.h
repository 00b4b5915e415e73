// The character rules: the bookkeeping that keeps a player character's totals in step with
// its level history.
//
// A player file keeps, besides its totals ("SkillList" ranks, "FeatList", "MaxHitPoints"), a
// history "LvlStatList" with one Entry per level gained: the class of that level, the hit
// points rolled ("LvlStatHitDie", 0-255), the skill ranks and feats bought then. The game
// checks the totals against the history, so every change of levels, hit points, skills or
// feats goes through here. Maximum hit points are the rolled dice of all levels plus the
// Constitution modifier per level, plus one per level with the Toughness feat (the `Feats`
// lookup item whose text is "Toughness").
//
// A level's roll lies between 1 and its class's hit die (the "HitDie" of the class in the
// lookup lists, which are made from the install's classes table when an install is in use).
// Rebuilding after a change of the history moves the totals by what changed and keeps
// everything else: feat Entries with all their fields, ranks the history does not explain,
// and the part of the stored maximum the formula does not know.
//
// Every function works on a loaded structure through element paths and does nothing, or
// answers 0 or false, when the structure is not loaded. Nothing is reported.
#pragma once

#include "structures/Class_NwnData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vesk {

class TVeskLists;

/// Text of the Toughness feat in the Feats lookup list.
inline constexpr const char* ToughnessFeatName = "Toughness";

/// Has "LvlStatList", "SkillList" and "FeatList", "IsNPC" does not read 1, "IsPC" not 0.
bool IsPlayerWithLevels(TNwnData& data);
/// floor((score - 10) / 2); 0 when not loaded.
int AbilityModifier(TNwnData& data, int score);
/// Number of levels: Entries of "LvlStatList".
int LevelCount(TNwnData& data);
/// A class's hit die from the lookup lists (the install's, then the shipped ones); 0 when
/// neither knows the class.
int ClassHitDie(int classId);
/// The lowest maximum the rolls can give: every roll 1 (a level of an unknown class or
/// without its roll keeps it) + levels x Constitution modifier + Toughness bonus.
int MaxHitPointsLowerLimit(TNwnData& data);
/// The highest: every roll its class's hit die (a roll already above stays), + levels x
/// Constitution modifier + Toughness bonus.
int MaxHitPointsUpperLimit(TNwnData& data);
/// Sum of the levels' hit dice + levels x Constitution modifier + Toughness bonus; 0 unless
/// IsPlayerWithLevels.
int ComputedMaxHitPoints(TNwnData& data);
/// Spreads the change over the levels' rolls (raising from the first level on, lowering from
/// the last), each staying within 1..its class's hit die, so that they give Target; whether
/// they do. A target out of the limits changes nothing.
bool DistributeMaxHitPoints(TNwnData& data, int target);

/// The range the Max HP dialog offers: the limits for a player with levels; for any other
/// structure (a blueprint without level history) that stores "MaxHitPoints", 1 to the
/// largest value that field holds.
struct TMaxHitPointsRange {
    int Lower = 0;
    int Upper = 0;
    int Current = 0;      // the computed maximum, or the stored one without history
    bool ByRolls = false; // the value is spread over the rolls
};
TMaxHitPointsRange MaxHitPointsRange(TNwnData& data);
/// Sets a new maximum within MaxHitPointsRange: spread over the rolls ("MaxHitPoints" takes
/// the value, "HitPoints", the sum of the rolls, moves with them), or written into
/// "MaxHitPoints" directly without history. Whether it was set.
bool SetMaxHitPoints(TNwnData& data, int value);
/// Whether the character holds the feat of that Feats text, in its totals or any level.
bool HasFeat(TNwnData& data, const std::string& featName);
/// One level as the totals were made from it.
struct TLevelRecord {
    int HitDie = 0;
    std::vector<int> Feats;
    std::vector<int> Ranks;
};
/// The level history at one moment, to rebuild the totals against later.
struct TLevelHistory {
    bool Present = false; // there was a "LvlStatList"
    std::vector<TLevelRecord> Levels;
    int Formula = 0; // the rolls + levels x Constitution modifier + Toughness bonus
};
TLevelHistory ReadLevelHistory(TNwnData& data);
/// Brings the totals in step with the level history after it changed from Before: feats the
/// history holds more often are appended, those it holds less often removed (the last such
/// Entries), every other "FeatList" Entry stays as it is, in its place; each skill's "Rank"
/// moves by the change of its level ranks; "MaxHitPoints" becomes the formula of the history
/// plus what the stored value held beyond the formula of Before; "HitPoints" moves by the
/// change of the rolls. Nothing happens without a history now or in Before.
void RebuildFromLevels(TNwnData& data, const TLevelHistory& before);
/// Builds a level history from "ClassList" (a level 1 class 1 when there is none); the first
/// level carries the character's skill ranks and feats, so that a rebuild keeps them.
void CreateLevelHistory(TNwnData& data);
/// Appends one level of the class; unless Rebuilding, also counts it in "ClassList". Whether
/// a level was appended.
bool AddLevel(TNwnData& data, int classId, bool rebuilding);
/// Removes level K and counts it off its class in "ClassList"; whether a level was removed.
bool RemoveLevel(TNwnData& data, int k);
/// What removing the levels takes away: per level a line with its number, class and roll,
/// then indented lines of its feats and of its skill ranks (by their names in Lists).
std::vector<std::string> DescribeLevels(TNwnData& data, const TVeskLists& lists,
                                        const std::vector<int>& levels);

} // namespace vesk
