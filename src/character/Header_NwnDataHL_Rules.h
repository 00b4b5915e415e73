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
// Every function works on a loaded structure through element paths and does nothing, or
// answers 0 or false, when the structure is not loaded. Nothing is reported.
#pragma once

#include "structures/Class_NwnData.h"

#include <cstdint>
#include <string>

namespace vesk {

/// Text of the Toughness feat in the Feats lookup list.
inline constexpr const char* ToughnessFeatName = "Toughness";

/// Has "LvlStatList", "SkillList" and "FeatList", "IsNPC" does not read 1, "IsPC" not 0.
bool IsPlayerWithLevels(TNwnData& data);
/// floor((score - 10) / 2); 0 when not loaded.
int AbilityModifier(TNwnData& data, int score);
/// Number of levels: Entries of "LvlStatList".
int LevelCount(TNwnData& data);
/// Levels x Constitution modifier + Toughness bonus.
int MaxHitPointsLowerLimit(TNwnData& data);
/// Levels x Constitution modifier + 255 x levels + Toughness bonus.
int MaxHitPointsUpperLimit(TNwnData& data);
/// Sum of the levels' hit dice + levels x Constitution modifier + Toughness bonus; 0 unless
/// IsPlayerWithLevels.
int ComputedMaxHitPoints(TNwnData& data);
/// Spreads the change over the levels' hit dice so that they give Target; whether they do.
bool DistributeMaxHitPoints(TNwnData& data, int target);
/// Whether the character holds the feat of that Feats text, in its totals or any level.
bool HasFeat(TNwnData& data, const std::string& featName);
/// Recomputes skill ranks, feats and "MaxHitPoints" from the level history.
void RebuildFromLevels(TNwnData& data);
/// Builds a level history from "ClassList" (a level 1 class 1 when there is none); the first
/// level carries the character's skill ranks and feats, so that a rebuild keeps them.
void CreateLevelHistory(TNwnData& data);
/// Appends one level of the class; unless Rebuilding, also counts it in "ClassList". Whether
/// a level was appended.
bool AddLevel(TNwnData& data, int classId, bool rebuilding);
/// Removes level K and counts it off its class in "ClassList"; whether a level was removed.
bool RemoveLevel(TNwnData& data, int k);

} // namespace vesk
