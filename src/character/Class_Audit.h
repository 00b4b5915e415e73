// The legality audit: a character's level history judged, level by level, by the rules of the
// install's own tables (Class_Rules). Each finding names the level, the rule, what the
// character has, what the tables allow, and the table and row that say so:
//   "Level 4 (Sorcerer): Concentration rank 8 exceeds the maximum 7 (level + 3):
//    cls_skill_sorc row 0 class skill"
// A rule whose table the install lacks is not judged; the report names it among the rules not
// checked (a note, never a finding), so a partial table set gives no false finding.
#pragma once

#include "character/Class_Rules.h"

#include <string>
#include <vector>

namespace vesk {

/// Where a finding can be mended.
enum class TFixPlace { Vitals, Stats, Classes, Skills, Feats, Journal };

struct TFinding {
    int Level = 0;       // 1-based; 0: the character as a whole
    std::string Rule;    // "skill rank", "feat prerequisite", ...
    std::string Message; // the whole sentence, level first
    std::string Table;   // the table that says so ("cls_skill_sorc"), empty for none
    int Row = -1;        // its row, -1 for none
    TFixPlace Place = TFixPlace::Journal;
};

struct TAuditReport {
    bool Judged = false; // false: no tables, or no level history
    std::string Error;   // why nothing was judged
    std::vector<TFinding> Findings;
    std::vector<std::string> NotChecked; // "rule: why", each once
};

/// The rule names the audit uses, in the order it checks them.
const std::vector<std::string>& AuditRules();

/// Judges a character's level history by the tables.
TAuditReport AuditHistory(const TRulesHistory& history, TRuleTables& tables);
/// Reads the history of a loaded structure and judges it.
TAuditReport AuditCharacter(TNwnData& data, TRuleTables& tables);

} // namespace vesk
