// The audit's rules, one function each, over the facts the rules compute.
#include "character/Class_Audit.h"

#include "structures/Header_NwnData.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace vesk {

namespace {

const char* const RuleClass = "player class";
const char* const RuleClassMax = "class maximum level";
const char* const RuleAlignment = "alignment";
const char* const RulePrestige = "prestige requirement";
const char* const RuleHitDie = "hit die";
const char* const RuleHitPoints = "hit point maximum";
const char* const RuleSkillUnavailable = "skill unavailable";
const char* const RuleSkillRank = "skill rank";
const char* const RuleSkillPoints = "skill points";
const char* const RuleCrossClass = "cross-class cost";
const char* const RuleSkillTotals = "skill totals";
const char* const RuleFeatSlots = "feat slots";
const char* const RuleFeatList = "class feat list";
const char* const RuleFeatPrereq = "feat prerequisite";
const char* const RuleFeatTwice = "feat twice";
const char* const RuleAbility = "ability increase";
const char* const RuleExperience = "experience";
const char* const RuleSpellsKnown = "spells known";

std::string Hex(std::uint32_t v) {
    const char* digits = "0123456789abcdef";
    std::string s;
    do {
        s.insert(s.begin(), digits[v & 15]);
        v >>= 4;
    } while (v);
    if (s.size() < 2) s.insert(s.begin(), '0');
    return "0x" + s;
}

class TAuditor {
public:
    TAuditor(const TRulesHistory& h, TRuleTables& t, TAuditReport& r)
        : History(h), Tables(t), Report(r), Rules(t, h) {}

    void Run() {
        for (const TLevelFacts& f : Rules.Levels()) {
            Classes(f);
            HitDie(f);
            Skills(f);
            Feats(f);
            Ability(f);
            SpellsKnown(f);
        }
        Alignment();
        HitPoints();
        SkillTotals();
        Experience();
    }

private:
    std::string Head(const TLevelFacts& f) const {
        return "Level " + std::to_string(f.Level) + " (" + Tables.ClassName(f.Class) + "): ";
    }
    void Find(const TLevelFacts* f, const char* rule, const std::string& text,
              const std::string& table, int row, TFixPlace place) {
        TFinding x;
        x.Level = f ? f->Level : 0;
        x.Rule = rule;
        x.Message = (f ? Head(*f) : std::string()) + text;
        x.Table = table;
        x.Row = row;
        x.Place = place;
        Report.Findings.push_back(std::move(x));
    }
    void NotChecked(const char* rule, const std::string& why) {
        const std::string note = std::string(rule) + ": " + why;
        if (Notes.insert(note).second) Report.NotChecked.push_back(note);
    }
    std::string Missing(const std::string& table) { return Tables.MissingReason(table); }
    static std::string Where(const std::string& table, int row, const std::string& what = {}) {
        std::string s = table;
        if (row >= 0) s += " row " + std::to_string(row);
        if (!what.empty()) s += " " + what;
        return s;
    }

    // ---- classes --------------------------------------------------------------------------
    void Classes(const TLevelFacts& f) {
        const TClassRules* c = Tables.Class(f.Class);
        if (!c) {
            NotChecked(RuleClass, "classes.2da has no row " + std::to_string(f.Class));
            return;
        }
        if (f.ClassLevel == 1 && !c->PlayerClass)
            Find(&f, RuleClass,
                 c->Label + " is not a class a player can take: " +
                     Where("classes", c->Id, "PlayerClass 0"),
                 "classes", c->Id, TFixPlace::Classes);
        if (c->MaxLevel > 0 && f.ClassLevel == c->MaxLevel + 1)
            Find(&f, RuleClassMax,
                 c->Label + " level " + std::to_string(f.ClassLevel) + " exceeds the maximum " +
                     std::to_string(c->MaxLevel) + ": " +
                     Where("classes", c->Id, "MaxLevel " + std::to_string(c->MaxLevel)),
                 "classes", c->Id, TFixPlace::Classes);
        if (f.ClassLevel == 1 && !c->PreReqTable.empty()) Prestige(f, *c);
    }

    void Prestige(const TLevelFacts& f, const TClassRules& c) {
        const auto* rows = Tables.Prerequisites(c);
        if (!rows) {
            NotChecked(RulePrestige, Missing(c.PreReqTable));
            return;
        }
        // The state before this level: the facts of the level before, or nothing at all.
        const TLevelFacts* before =
            f.Level >= 2 ? &Rules.Levels()[static_cast<std::size_t>(f.Level - 2)] : nullptr;
        auto rank = [&](int s) {
            return before && s >= 0 && s < static_cast<int>(before->Ranks.size())
                       ? before->Ranks[static_cast<std::size_t>(s)]
                       : 0;
        };
        auto levelsIn = [&](int cls) {
            if (!before) return 0;
            auto it = before->ClassLevels.find(cls);
            return it == before->ClassLevels.end() ? 0 : it->second;
        };
        std::vector<const TPrereqRow*> featOr, classOr, races;
        const std::string table = c.PreReqTable;
        auto fail = [&](const TPrereqRow& r, const std::string& what) {
            Find(&f, RulePrestige,
                 c.Label + " taken without " + what + ": " + Where(table, r.Row, r.Type), table,
                 r.Row, TFixPlace::Classes);
        };
        for (const TPrereqRow& r : *rows) {
            const int p1 = std::atoi(r.Param1.c_str());
            const int p2 = std::atoi(r.Param2.c_str());
            if (r.Type == "FEAT") {
                if (!Rules.HoldsFeat(f.Level - 1, p1)) fail(r, "the feat " + Tables.FeatName(p1));
            } else if (r.Type == "FEATOR") {
                featOr.push_back(&r);
            } else if (r.Type == "SKILL") {
                if (rank(p1) < p2)
                    fail(r, std::to_string(p2) + " ranks of " + Tables.SkillName(p1) + " (has " +
                                std::to_string(rank(p1)) + ")");
            } else if (r.Type == "BAB") {
                const int bab = before ? before->AttackBonus : 0;
                if (bab < 0)
                    NotChecked(RulePrestige, "base attack bonus: an attack bonus table is missing");
                else if (bab < p1)
                    fail(r, "base attack bonus " + std::to_string(p1) + " (has " +
                                std::to_string(bab) + ")");
            } else if (r.Type == "RACE") {
                races.push_back(&r);
            } else if (r.Type == "CLASSOR") {
                classOr.push_back(&r);
            } else if (r.Type == "CLASSNOT") {
                if (levelsIn(p1) > 0) fail(r, "being no " + Tables.ClassName(p1));
            } else if (r.Type == "ARCSPELL" || r.Type == "SPELL") {
                bool missing = false;
                const int has =
                    before ? Rules.SpellLevel(f.Level - 1, r.Type == "ARCSPELL", &missing) : -1;
                if (has < p1) {
                    if (missing)
                        NotChecked(RulePrestige, "spell levels: a spell gain table is missing");
                    else
                        fail(r, std::string(r.Type == "ARCSPELL" ? "arcane " : "") +
                                    "spells of level " + std::to_string(p1));
                }
            } else if (r.Type == "VAR") {
                NotChecked(RulePrestige, "script variable " + r.Param1 + " (" + table +
                                             ") is set by the module, not the character");
            } else {
                NotChecked(RulePrestige, "requirement " + r.Type + " of " + table);
            }
        }
        if (!featOr.empty() && std::none_of(featOr.begin(), featOr.end(), [&](const TPrereqRow* r) {
                return Rules.HoldsFeat(f.Level - 1, std::atoi(r->Param1.c_str()));
            })) {
            std::string names;
            for (const TPrereqRow* r : featOr)
                names +=
                    (names.empty() ? "" : " or ") + Tables.FeatName(std::atoi(r->Param1.c_str()));
            fail(*featOr.front(), "one of the feats " + names);
        }
        if (!classOr.empty() &&
            std::none_of(classOr.begin(), classOr.end(), [&](const TPrereqRow* r) {
                return levelsIn(std::atoi(r->Param1.c_str())) > 0;
            })) {
            std::string names;
            for (const TPrereqRow* r : classOr)
                names +=
                    (names.empty() ? "" : " or ") + Tables.ClassName(std::atoi(r->Param1.c_str()));
            fail(*classOr.front(), "levels of " + names);
        }
        if (!races.empty() && std::none_of(races.begin(), races.end(), [&](const TPrereqRow* r) {
                return std::atoi(r->Param1.c_str()) == History.Race;
            }))
            fail(*races.front(), "the race it needs");
    }

    void Alignment() {
        if (History.GoodEvil < 0 || History.LawfulChaotic < 0) {
            NotChecked(RuleAlignment, "the character stores no alignment");
            return;
        }
        const int lc = History.LawfulChaotic, ge = History.GoodEvil;
        const int law = lc >= 70 ? 1 : lc <= 30 ? -1 : 0;
        const int good = ge >= 70 ? 1 : ge <= 30 ? -1 : 0;
        const char* lawName = law > 0 ? "Lawful" : law < 0 ? "Chaotic" : "Neutral";
        const char* goodName = good > 0 ? "Good" : good < 0 ? "Evil" : "Neutral";
        std::string name = law == 0 && good == 0 ? std::string("True Neutral")
                                                 : std::string(lawName) + " " + goodName;
        // Only the alignment of now is stored: it is judged against the class of the last level,
        // the one taken nearest to it. An earlier class may have been taken at another
        // alignment (a paladin who fell keeps the levels).
        const TLevelFacts& f = Rules.Levels().back();
        const TClassRules* c = Tables.Class(f.Class);
        if (!c || c->AlignRestrict == 0) return;
        const std::uint32_t m = c->AlignRestrict, type = c->AlignRstrctType;
        const bool matches =
            ((m & 0x02) && law > 0) || ((m & 0x04) && law < 0) || ((m & 0x08) && good > 0) ||
            ((m & 0x10) && good < 0) ||
            ((m & 0x01) && (((type & 1) && law == 0) || ((type & 2) && good == 0)));
        if (matches == c->InvertRestrict) return;
        Find(&f, RuleAlignment,
             name + " (law " + std::to_string(lc) + ", good " + std::to_string(ge) +
                 ") is not allowed to " + c->Label + ": " +
                 Where("classes", c->Id,
                       "AlignRestrict " + Hex(m) + " AlignRstrctType " + Hex(type) +
                           " InvertRestrict " + (c->InvertRestrict ? "1" : "0")),
             "classes", c->Id, TFixPlace::Vitals);
    }

    // ---- hit points -----------------------------------------------------------------------
    void HitDie(const TLevelFacts& f) {
        const TRulesLevel& l = History.Levels[static_cast<std::size_t>(f.Level - 1)];
        if (f.HitDieMax <= 0) {
            NotChecked(RuleHitDie,
                       "classes.2da gives no hit die for class " + std::to_string(f.Class));
            return;
        }
        if (l.HitDie < 1 || l.HitDie > f.HitDieMax)
            Find(&f, RuleHitDie,
                 "hit points rolled " + std::to_string(l.HitDie) +
                     (l.HitDie < 1 ? " are below 1"
                                   : " exceed the hit die " + std::to_string(f.HitDieMax)) +
                     ": " + Where("classes", f.Class, "HitDie " + std::to_string(f.HitDieMax)),
                 "classes", f.Class, TFixPlace::Journal);
    }

    // The stored maximum against the game's: the rolls, the Constitution modifier of every
    // level (the race's adjustment and the class gains included), Toughness, Epic Toughness.
    void HitPoints() {
        const int computed = Rules.MaxHitPoints();
        if (computed < 0) {
            NotChecked(RuleHitPoints, "the Constitution is not known exactly (the race, a class's "
                                      "ability gains or an epic feat that raises it)");
            return;
        }
        if (History.StoredMaxHitPoints == computed) return;
        int rolled = 0;
        for (const TRulesLevel& l : History.Levels)
            rolled += std::max(0, l.HitDie);
        const int levels = static_cast<int>(History.Levels.size());
        const int con = Rules.Levels().back().Abilities[AbCon];
        const int mod = con >= 10 ? (con - 10) / 2 : -((11 - con) / 2);
        const int feats = computed - rolled - levels * mod;
        Find(nullptr, RuleHitPoints,
             "MaxHitPoints " + std::to_string(History.StoredMaxHitPoints) + " differs from the " +
                 std::to_string(computed) + " the tables give (rolls " + std::to_string(rolled) +
                 ", Constitution " + std::to_string(con) + ": " + (mod < 0 ? "" : "+") +
                 std::to_string(mod) + " x " + std::to_string(levels) + " levels" +
                 (feats ? ", feats +" + std::to_string(feats) : std::string()) +
                 "): racialtypes row " + std::to_string(History.Race) + " ConAdjust",
             "racialtypes", History.Race, TFixPlace::Stats);
    }

    // ---- skills ---------------------------------------------------------------------------
    void Skills(const TLevelFacts& f) {
        const TRulesLevel& l = History.Levels[static_cast<std::size_t>(f.Level - 1)];
        const TClassRules* c = Tables.Class(f.Class);
        const auto* table = c ? Tables.ClassSkills(*c) : nullptr;
        if (c && !table) NotChecked(RuleSkillPoints, Missing(c->SkillsTable));
        for (std::size_t s = 0; s < l.Ranks.size(); ++s) {
            if (l.Ranks[s] <= 0) continue;
            const int skill = static_cast<int>(s);
            const std::string name = Tables.SkillName(skill);
            const int cost = Rules.RankCost(f.Level, skill);
            if (cost == 0) {
                Find(&f, RuleSkillUnavailable,
                     name + " is not open to " + c->Label + ": " + c->SkillsTable +
                         " has no row for it and skills row " + std::to_string(skill) +
                         " AllClassesCanUse 0",
                     c->SkillsTable, -1, TFixPlace::Skills);
                continue;
            }
            bool classSkill = false;
            const int max = Rules.MaxRank(f.Level, skill, &classSkill);
            if (max < 0) {
                NotChecked(RuleSkillRank, "a class's skill table is missing");
                continue;
            }
            const int rank = f.Ranks[s];
            // A rank too high stays too high while later levels add to it: said once, at
            // the level where it went over.
            if (Over.size() <= s) Over.resize(s + 1, false);
            const bool wasOver = Over[s];
            Over[s] = rank > max;
            if (rank <= max || wasOver) continue;
            // The table and row that make it a class skill, or this level's row for it.
            std::string where;
            std::string tableName;
            int row = -1;
            if (classSkill) {
                for (auto [cls, lv] : f.ClassLevels) {
                    const TClassRules* cr = Tables.Class(cls);
                    const auto* t = cr ? Tables.ClassSkills(*cr) : nullptr;
                    if (t && s < t->Kind.size() && t->Kind[s] == 1) {
                        tableName = cr->SkillsTable;
                        row = t->Row[s];
                        break;
                    }
                }
                where = Where(tableName, row, "class skill");
            } else {
                tableName = c->SkillsTable;
                row = table && s < table->Row.size() ? table->Row[s] : -1;
                where = row >= 0 ? Where(tableName, row, "cross-class")
                                 : tableName + " has no row for it (cross-class)";
            }
            Find(&f, RuleSkillRank,
                 name + " rank " + std::to_string(rank) + " exceeds the maximum " +
                     std::to_string(max) + (classSkill ? " (level + 3)" : " ((level + 3) / 2)") +
                     ": " + where,
                 tableName, row, TFixPlace::Skills);
        }
        // The budget: points gained at this level and carried from the last, spent here.
        if (f.SkillPointsGained < 0 || f.SkillPointsSpent < 0) {
            if (c && table)
                NotChecked(RuleSkillPoints,
                           "racialtypes.2da gives no ExtraSkillPointsPerLevel for the race");
            BudgetKnown = false;
            return;
        }
        if (!BudgetKnown) return;
        const int available = Carried + f.SkillPointsGained;
        if (f.SkillPointsSpent > available) {
            const bool crossClass =
                f.CrossClassRanks > 0 && f.SkillPointsSpent - f.CrossClassRanks <= available;
            std::string text =
                std::to_string(f.SkillPointsSpent) + " skill points spent, " +
                std::to_string(available) + " available (" + std::to_string(f.SkillPointsGained) +
                " gained: " +
                Where("classes", f.Class, "SkillPointBase " + std::to_string(c->SkillPointBase)) +
                ")";
            if (crossClass)
                text = std::to_string(f.CrossClassRanks) +
                       " cross-class ranks cost 2 points each: " + text + ", " + c->SkillsTable;
            Find(&f, crossClass ? RuleCrossClass : RuleSkillPoints, text,
                 crossClass ? c->SkillsTable : "classes", crossClass ? -1 : f.Class,
                 TFixPlace::Journal);
            Carried = 0;
        } else {
            Carried = available - f.SkillPointsSpent;
        }
    }

    void SkillTotals() {
        std::vector<int> sum;
        for (const TRulesLevel& l : History.Levels) {
            if (sum.size() < l.Ranks.size()) sum.resize(l.Ranks.size(), 0);
            for (std::size_t s = 0; s < l.Ranks.size(); ++s)
                sum[s] += std::max(0, l.Ranks[s]);
        }
        for (std::size_t s = 0; s < History.TotalRanks.size(); ++s) {
            const int levels = s < sum.size() ? sum[s] : 0;
            if (History.TotalRanks[s] != levels)
                Find(nullptr, RuleSkillTotals,
                     Tables.SkillName(static_cast<int>(s)) + " rank " +
                         std::to_string(History.TotalRanks[s]) + " differs from the " +
                         std::to_string(levels) + " ranks the levels bought",
                     "", -1, TFixPlace::Skills);
        }
    }

    // ---- feats ----------------------------------------------------------------------------
    void Feats(const TLevelFacts& f) {
        const TRulesLevel& l = History.Levels[static_cast<std::size_t>(f.Level - 1)];
        if (l.Feats.empty() && f.GeneralFeatSlots >= 0) return;
        const TClassRules* c = Tables.Class(f.Class);
        if (!c) return;
        if (!Tables.ClassFeats(*c)) {
            NotChecked(RuleFeatSlots, Missing(c->FeatsTable));
            return;
        }
        if (f.Level == 1) {
            const TRaceRules* race = Tables.Race(History.Race);
            if (!race || !Tables.RaceFeats(*race)) {
                NotChecked(RuleFeatSlots,
                           "first-level feats: " + (race ? Missing(race->FeatsTable)
                                                         : "racialtypes.2da has no row " +
                                                               std::to_string(History.Race)));
                return;
            }
        }
        // Which slot each chosen feat can take: a bonus slot for the class's bonus lists
        // (1 and 2), a general slot for the rest but the bonus-only list.
        const auto* classFeats = Tables.ClassFeats(*c);
        int bonusOnly = 0, generalOnly = 0;
        for (std::size_t i = 0; i < f.Chosen.size(); ++i) {
            const int feat = f.Chosen[i];
            const TFeatRules* fr = Tables.Feat(feat);
            const std::string name = Tables.FeatName(feat);
            auto it = classFeats->find(feat);
            const int list = it == classFeats->end() ? -1 : it->second.List;
            if (list == 2) ++bonusOnly;
            if (list != 1 && list != 2) ++generalOnly;
            if (!fr) {
                NotChecked(RuleFeatList, "feat.2da has no row " + std::to_string(feat));
                continue;
            }
            // Open to every class, or on the list of a class held by then.
            bool open = fr->AllClassesCanUse;
            bool unknown = false;
            for (auto [cls, lv] : f.ClassLevels) {
                const TClassRules* cr = Tables.Class(cls);
                const auto* cf = cr ? Tables.ClassFeats(*cr) : nullptr;
                if (!cf) {
                    unknown = true;
                    continue;
                }
                auto at = cf->find(feat);
                if (at != cf->end() && at->second.List >= 0 && at->second.List <= 2) open = true;
            }
            if (!open && !unknown)
                Find(&f, RuleFeatList,
                     name + " is on no feat list of the character's classes and not open to all: " +
                         Where("feat", feat, "ALLCLASSESCANUSE 0") + ", " + c->FeatsTable,
                     "feat", feat, TFixPlace::Feats);
            std::vector<std::string> why, unknownWhy;
            if (!Rules.PrerequisitesMet(f.Level, feat, why, unknownWhy)) {
                std::string text;
                for (const std::string& w : why)
                    text += (text.empty() ? "" : "; ") + w;
                Find(&f, RuleFeatPrereq,
                     name + " taken without its prerequisites (" + text +
                         "): " + Where("feat", feat),
                     "feat", feat, TFixPlace::Feats);
            }
            for (const std::string& w : unknownWhy)
                NotChecked(RuleFeatPrereq, w);
            const bool before = Rules.HoldsFeat(f.Level - 1, feat) ||
                                std::count(l.Feats.begin(), l.Feats.end(), feat) > 1;
            if (before && !fr->GainMultiple &&
                std::find(f.Chosen.begin(), f.Chosen.begin() + static_cast<long>(i), feat) ==
                    f.Chosen.begin() + static_cast<long>(i))
                Find(&f, RuleFeatTwice,
                     name + " taken again, which it allows only once: " +
                         Where("feat", feat, "GAINMULTIPLE 0"),
                     "feat", feat, TFixPlace::Feats);
        }
        if (f.GeneralFeatSlots < 0) {
            NotChecked(RuleFeatSlots, "racialtypes.2da gives no ExtraFeatsAtFirstLevel");
            return;
        }
        if (f.BonusFeatSlots < 0) {
            NotChecked(RuleFeatSlots, Missing(c->BonusFeatsTable));
            return;
        }
        const int chosen = static_cast<int>(f.Chosen.size());
        const int general = f.GeneralFeatSlots, bonus = f.BonusFeatSlots;
        if (chosen > general + bonus || bonusOnly > bonus || generalOnly > general) {
            std::string names;
            for (int feat : f.Chosen)
                names += (names.empty() ? "" : ", ") + Tables.FeatName(feat);
            Find(&f, RuleFeatSlots,
                 std::to_string(chosen) + " feats chosen (" + names + ") for " +
                     std::to_string(general) + " general and " + std::to_string(bonus) +
                     " bonus slots: racialtypes row " + std::to_string(History.Race) +
                     " NormalFeatEveryNthLevel, " + c->BonusFeatsTable + " row " +
                     std::to_string(f.ClassLevel - 1),
                 c->BonusFeatsTable, f.ClassLevel - 1, TFixPlace::Journal);
        }
    }

    void Ability(const TLevelFacts& f) {
        const TRulesLevel& l = History.Levels[static_cast<std::size_t>(f.Level - 1)];
        if (l.Ability >= 0 && f.Level % 4 != 0)
            Find(&f, RuleAbility,
                 std::string(AbilityName(l.Ability)) +
                     " raised at a level without an ability increase (every fourth level)",
                 "", -1, TFixPlace::Journal);
    }

    // Spells learned by a class that knows a fixed number (its spells known table), counted
    // over that class's levels, against the table's row of its level.
    void SpellsKnown(const TLevelFacts& f) {
        const TRulesLevel& l = History.Levels[static_cast<std::size_t>(f.Level - 1)];
        std::array<int, 10>& known = KnownByClass[f.Class];
        bool learned = false;
        for (std::size_t s = 0; s < 10; ++s) {
            known[s] += l.Known[s] - l.Removed[s];
            learned = learned || l.Known[s] > 0;
        }
        const TClassRules* c = Tables.Class(f.Class);
        if (!c || c->SpellKnownTable.empty() || !learned) return;
        const auto* table = Tables.SpellsKnown(*c);
        if (!table) {
            NotChecked(RuleSpellsKnown, Missing(c->SpellKnownTable));
            return;
        }
        const int row = std::min<int>(f.ClassLevel, static_cast<int>(table->size())) - 1;
        if (row < 0) return;
        for (std::size_t s = 0; s < 10; ++s) {
            const int allowed = std::max(0, (*table)[static_cast<std::size_t>(row)][s]);
            if (l.Known[s] > 0 && known[s] > allowed)
                Find(&f, RuleSpellsKnown,
                     std::to_string(known[s]) + " spells of level " + std::to_string(s) +
                         " known, " + std::to_string(allowed) + " allowed: " +
                         Where(c->SpellKnownTable, row, "SpellLevel" + std::to_string(s)),
                     c->SpellKnownTable, row, TFixPlace::Journal);
        }
    }

    void Experience() {
        const int levels = static_cast<int>(History.Levels.size());
        const std::int64_t need = Tables.ExperienceFor(levels);
        if (need < 0) {
            NotChecked(RuleExperience,
                       Missing("exptable").empty()
                           ? "exptable.2da has no row for level " + std::to_string(levels)
                           : Missing("exptable"));
            return;
        }
        if (History.Experience < need)
            Find(&Rules.Levels().back(), RuleExperience,
                 "experience " + std::to_string(History.Experience) + " is below the " +
                     std::to_string(need) + " level " + std::to_string(levels) +
                     " needs: exptable row " + std::to_string(levels - 1),
                 "exptable", levels - 1, TFixPlace::Stats);
    }

    const TRulesHistory& History;
    TRuleTables& Tables;
    TAuditReport& Report;
    TRules Rules;
    std::set<std::string> Notes;
    int Carried = 0;
    bool BudgetKnown = true;
    std::map<int, std::array<int, 10>> KnownByClass;
    std::vector<bool> Over; // per skill: over its maximum at the last level that bought it
};

} // namespace

const std::vector<std::string>& AuditRules() {
    static const std::vector<std::string> rules = {
        RuleClass,      RuleClassMax,         RuleAlignment, RulePrestige,
        RuleHitDie,     RuleSkillUnavailable, RuleSkillRank, RuleSkillPoints,
        RuleCrossClass, RuleSkillTotals,      RuleFeatSlots, RuleFeatList,
        RuleFeatPrereq, RuleFeatTwice,        RuleAbility,   RuleExperience};
    return rules;
}

TAuditReport AuditHistory(const TRulesHistory& history, TRuleTables& tables) {
    TAuditReport report;
    if (!tables.Usable()) {
        report.Error = "no game tables found";
        return report;
    }
    if (!history.Valid || history.Levels.empty()) {
        report.Error = "not a player character with a level history";
        return report;
    }
    report.Judged = true;
    TAuditor(history, tables, report).Run();
    return report;
}

TAuditReport AuditCharacter(TNwnData& data, TRuleTables& tables) {
    return AuditHistory(ReadRulesHistory(data), tables);
}

} // namespace vesk
