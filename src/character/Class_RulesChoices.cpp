// The choices the rules offer, from the audit (for classes) and the level facts (for skills,
// feats and hit points).
#include "character/Class_RulesChoices.h"

#include "character/Class_Audit.h"
#include "character/Header_NwnDataHL_Rules.h"
#include "structures/Class_NwnData.h"
#include "structures/Header_NwnDataHL.h"

#include <algorithm>

namespace vesk {

namespace {

void Join(std::string& into, const std::string& what) {
    into += (into.empty() ? "" : "; ") + what;
}

} // namespace

std::vector<TClassChoice> ClassChoices(TRuleTables& tables, const TRulesHistory& history,
                                       const std::vector<int>& candidates) {
    std::vector<TClassChoice> out;
    const int next = static_cast<int>(history.Levels.size()) + 1;
    for (int cls : candidates) {
        TClassChoice c;
        c.Class = cls;
        // The level as it would be added: its class, nothing chosen yet; the audit's rules
        // about taking a class answer whether it may.
        TRulesHistory h = history;
        TRulesLevel level;
        level.Class = cls;
        level.HitDie = 1;
        level.Ranks.assign(history.TotalRanks.size(), 0);
        h.Levels.push_back(level);
        const TClassRules* rules = tables.Class(cls);
        if (!rules) {
            // Nothing to judge it by: offered, never refused on a guess.
            c.Allowed = true;
            c.Judged = false;
            out.push_back(c);
            continue;
        }
        const TAuditReport r = AuditHistory(h, tables);
        for (const TFinding& f : r.Findings)
            if (f.Level == next && (f.Rule == "player class" || f.Rule == "class maximum level" ||
                                    f.Rule == "prestige requirement" || f.Rule == "alignment")) {
                // The finding without its level head: what the class asks.
                const std::size_t colon = f.Message.find("): ");
                Join(c.Why, colon == std::string::npos ? f.Message : f.Message.substr(colon + 3));
            }
        c.Allowed = c.Why.empty();
        out.push_back(c);
    }
    return out;
}

TLevelChoices LevelChoices(TRuleTables& tables, const TRulesHistory& history, int level) {
    TLevelChoices out;
    out.Level = level;
    if (level < 1 || level > static_cast<int>(history.Levels.size())) return out;
    const auto at = static_cast<std::size_t>(level - 1);
    // Which of the level's feats the tables grant: those stay; its own choices go.
    const TRules original(tables, history);
    TRulesHistory h = history;
    h.Levels[at].Feats = original.Levels()[at].Granted;
    std::fill(h.Levels[at].Ranks.begin(), h.Levels[at].Ranks.end(), 0);
    const TRules rules(tables, h);
    const TLevelFacts& f = rules.Levels()[at];
    const TClassRules* cls = tables.Class(f.Class);
    if (!cls) return out;
    out.Known = true;
    out.Class = f.Class;
    out.HitDieMax = f.HitDieMax;
    out.GeneralFeatSlots = f.GeneralFeatSlots;
    out.BonusFeatSlots = f.BonusFeatSlots;

    // The points this level may spend: its own and what the levels before left unspent.
    if (f.SkillPointsGained >= 0) {
        int carried = 0;
        bool known = true;
        for (std::size_t n = 0; n < at; ++n) {
            const TLevelFacts& b = rules.Levels()[n];
            if (b.SkillPointsGained < 0 || b.SkillPointsSpent < 0) known = false;
            carried = std::max(0, carried + b.SkillPointsGained - b.SkillPointsSpent);
        }
        if (known) out.SkillPoints = carried + f.SkillPointsGained;
    }
    if (out.SkillPoints < 0) out.NotChecked.push_back("skill points: the tables cannot say");
    for (std::size_t s = 0; s < f.Ranks.size(); ++s) {
        TSkillChoice c;
        c.Skill = static_cast<int>(s);
        c.Cost = rules.RankCost(level, c.Skill);
        c.Before = f.Ranks[s];
        c.MaxRank = rules.MaxRank(level, c.Skill);
        if (c.MaxRank >= 0) c.Room = std::max(0, c.MaxRank - c.Before);
        if (c.Cost == 0)
            c.Why = tables.SkillName(c.Skill) + " is not open to " + cls->Label;
        else if (c.Room == 0)
            c.Why = "rank " + std::to_string(c.Before) + " is the maximum " +
                    std::to_string(c.MaxRank) + " at level " + std::to_string(level);
        out.Skills.push_back(c);
    }

    // Feats: on a list of a class held by then or open to all, not held already (unless the
    // feat may be taken again), prerequisites met as they stood.
    const std::vector<int>& granted = h.Levels[at].Feats;
    for (int id = 0; id < tables.FeatCount(); ++id) {
        const TFeatRules* fr = tables.Feat(id);
        if (!fr) continue;
        TFeatChoice c;
        c.Feat = id;
        c.Granted = std::find(granted.begin(), granted.end(), id) != granted.end();
        if (c.Granted) {
            c.Allowed = true;
            out.Feats.push_back(c);
            continue;
        }
        bool open = fr->AllClassesCanUse;
        for (auto [k, lv] : f.ClassLevels) {
            const TClassRules* cr = tables.Class(k);
            const auto* cf = cr ? tables.ClassFeats(*cr) : nullptr;
            // A class whose feat table is missing may list it: not refused on a guess.
            if (!cf) open = true;
            if (!cf) continue;
            auto it = cf->find(id);
            if (it != cf->end() && it->second.List >= 0 && it->second.List <= 2) open = true;
        }
        if (!open) Join(c.Why, "on no feat list of the character's classes");
        if (rules.HoldsFeat(level - 1, id) && !fr->GainMultiple) Join(c.Why, "held already");
        std::vector<std::string> why, unknown;
        if (open && !rules.PrerequisitesMet(level, id, why, unknown))
            for (const std::string& w : why)
                Join(c.Why, w);
        c.Allowed = c.Why.empty();
        out.Feats.push_back(c);
    }
    return out;
}

THitPointLimits HitPointLimits(TRuleTables& tables, const TRulesHistory& history) {
    THitPointLimits out;
    const TRules rules(tables, history);
    const int computed = rules.MaxHitPoints();
    if (computed < 0) return out;
    int rolled = 0, lower = 0, upper = 0;
    for (std::size_t n = 0; n < history.Levels.size(); ++n) {
        const int die = rules.Levels()[n].HitDieMax;
        if (die <= 0) return out;
        rolled += std::max(0, history.Levels[n].HitDie);
        lower += 1;
        upper += die;
    }
    out.Known = true;
    out.Computed = computed;
    out.Lower = computed - rolled + lower;
    out.Upper = computed - rolled + upper;
    return out;
}

THitPointLimits CurrentHitPointLimits(TNwnData& data) {
    TRuleTables* tables = CurrentRuleTables();
    if (!tables || !IsPlayerWithLevels(data)) return {};
    return HitPointLimits(*tables, ReadRulesHistory(data));
}

bool DistributeHitPointsByRules(TNwnData& data, TRuleTables& tables, int target) {
    const TRulesHistory history = ReadRulesHistory(data);
    const THitPointLimits limits = HitPointLimits(tables, history);
    if (!history.Valid || !limits.Known || target < limits.Lower || target > limits.Upper)
        return false;
    const TRules rules(tables, history);
    const int count = static_cast<int>(history.Levels.size());
    std::vector<int> rolls;
    for (const TRulesLevel& l : history.Levels)
        rolls.push_back(l.HitDie);
    int d = target - limits.Computed;
    // Raising fills the first levels first, lowering empties the last ones first; each roll
    // stays within 1..its hit die (a roll found outside is brought inside first).
    for (int n = 0; n < count; ++n) {
        const int die = rules.Levels()[static_cast<std::size_t>(n)].HitDieMax;
        const int inside = std::clamp(rolls[static_cast<std::size_t>(n)], 1, die);
        d -= inside - std::max(0, rolls[static_cast<std::size_t>(n)]);
        rolls[static_cast<std::size_t>(n)] = inside;
    }
    for (int i = 0; i < count && d != 0; ++i) {
        const int n = d > 0 ? i : count - 1 - i;
        const int die = rules.Levels()[static_cast<std::size_t>(n)].HitDieMax;
        int& roll = rolls[static_cast<std::size_t>(n)];
        const int step = d > 0 ? std::min(d, die - roll) : std::max(d, 1 - roll);
        roll += step;
        d -= step;
    }
    if (d != 0) return false;
    for (int n = 0; n < count; ++n)
        SetElementInt(data, "LvlStatList:LvlStatHitDie[" + std::to_string(n) + "]",
                      rolls[static_cast<std::size_t>(n)], false, TypeUINT8);
    return true;
}

} // namespace vesk
