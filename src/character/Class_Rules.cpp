// The rule tables of an install and what they make of a character's level history.
#include "character/Class_Rules.h"

#include "character/Header_NwnDataHL_Rules.h"
#include "resources/Class_GameInstall.h"
#include "resources/Class_TwoDA.h"
#include "structures/Class_NwnData.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_NwnDataHL.h"

#include <algorithm>
#include <charconv>

namespace vesk {

namespace {

// Turns the tables of an install into rule records and replays a character's level history against
// them. TRuleTables reads a table when a question first needs it and keeps the result, failures
// too. ReadRulesHistory copies the loaded structure into a plain TRulesHistory, and the TRules
// constructor walks its levels in order, building one set of facts per level that the later
// queries look up. Class and feat ids are row numbers of their tables. Unknown is kept apart from
// zero throughout, mostly as -1 or a null pointer, so that a missing table is not taken for a
// broken rule.
constexpr std::uint16_t TwoDAType = 2017;

const char* const AbilityColumns[AbilityCount] = {"Str", "Dex", "Con", "Int", "Wis", "Cha"};
const char* const AbilityNames[AbilityCount] = {"Strength",     "Dexterity", "Constitution",
                                                "Intelligence", "Wisdom",    "Charisma"};

// Reads decimal or 0x hexadecimal and stops at the first character that does not fit, so "12abc"
// gives 12 and "0x1F" gives 31. The fallback is returned for empty text, for text that does not
// start with a number (a leading blank or plus sign included) and for a value too large for 64
// bits.
int ToInt(const std::string& s, int fallback) {
    if (s.empty()) return fallback;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        b += 2;
        base = 16;
    }
    long long v = 0;
    auto [p, ec] = std::from_chars(b, e, v, base);
    if (ec != std::errc() || p == b) return fallback;
    return static_cast<int>(v);
}

// The fallback covers a missing column, an empty cell and text that is not a number alike. Callers
// choose it by meaning: -1 where absent must differ from 0, and 0 or a rule default where it need
// not.
int Cell(const TTwoDA& t, int row, int column, int fallback = -1) {
    if (column < 0) return fallback;
    return ToInt(t.Cell(row, column), fallback);
}

// Table names are lowered and trimmed here because the caches below use them as keys. An empty
// result means the row names no table, which Compute treats differently from a named table that
// cannot be read.
std::string TableName(const TTwoDA& t, int row, int column) {
    if (column < 0) return {};
    return LowerCase(Trim(t.Cell(row, column)));
}

// Rounds down for low scores too, where plain integer division would round towards zero: 9 gives
// -((11 - 9) / 2) = -1 and 7 gives -2, while (7 - 10) / 2 would give -1.
int Modifier(int score) {
    return score >= 10 ? (score - 10) / 2 : -((11 - score) / 2);
}

// Ignores case. A text that matches no ability column falls back to Intelligence, so the result
// can be used as an array index without a check.
int AbilityOf(const std::string& s) {
    const std::string u = UpperCase(s);
    for (int a = 0; a < AbilityCount; ++a)
        if (u == UpperCase(AbilityColumns[a])) return a;
    return AbInt;
}

} // namespace

const char* AbilityName(int ability) {
    return ability >= 0 && ability < AbilityCount ? AbilityNames[ability] : "ability";
}

// ---- Tables ------------------------------------------------------------------------------

struct TRuleTables::TCache {
    // Keyed by lower-case name. A null entry records that loading was tried and failed, so the
    // install is not asked again while this object lives.
    std::unordered_map<std::string, std::unique_ptr<TTwoDA>> Tables; // none: missing
    std::unordered_map<std::string, std::string> Reasons;
    bool Loaded = false;
    // Position is the class id, so rows with an empty label are kept here too; dropping one would
    // shift the ids after it. Class hides such rows from callers.
    std::vector<TClassRules> Classes;
    std::vector<TRaceRules> Races;
    std::vector<TFeatRules> Feats;
    bool FeatsLoaded = false;
    std::map<std::string, std::vector<int>> Constants;
    // This and the maps after it are keyed by table name rather than by class or race, so rows
    // that name the same table share one parsed copy. The values sit behind unique_ptr, so
    // pointers handed out stay good when a map grows.
    std::unordered_map<std::string, std::unique_ptr<std::unordered_map<int, TClassFeat>>>
        ClassFeats;
    std::unordered_map<std::string, std::unique_ptr<TSkillTable>> ClassSkills;
    std::unordered_map<std::string, std::unique_ptr<std::vector<int>>> Columns;
    std::unordered_map<std::string, std::unique_ptr<std::vector<std::array<int, AbilityCount>>>>
        Gains;
    std::unordered_map<std::string, std::unique_ptr<std::vector<TPrereqRow>>> Prereqs;
    std::unordered_map<std::string, std::unique_ptr<std::vector<std::array<int, 10>>>> Known;
    std::unordered_map<std::string, std::unique_ptr<std::unordered_map<int, int>>> RaceFeats;
};

TRuleTables::TRuleTables(TGameInstall& install) : Install(install), Cache(new TCache) {}
TRuleTables::~TRuleTables() = default;

// Returns the parsed table, or null when it cannot be had. The pointer belongs to the cache and
// lives as long as this object. Names differing just in case share one entry.
const TTwoDA* TRuleTables::Table(const std::string& name) {
    const std::string key = LowerCase(name);
    auto it = Cache->Tables.find(key);
    if (it != Cache->Tables.end()) return it->second.get();
    std::unique_ptr<TTwoDA> t;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (key.empty()) {
        error = "no table named";
    } else if (Install.IsValid() && Install.Read(key, TwoDAType, bytes, error)) {
        t = std::make_unique<TTwoDA>();
        // A table that was read but does not parse is dropped and counts as missing, with the
        // parser's message as the reason.
        if (!t->Parse(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
            error = key + ".2da: " + t->Error();
            t.reset();
        }
    } else if (!Install.IsValid()) {
        error = "no game install";
    }
    // The reason has to be stored before the next line moves t away. An empty error text means
    // that the read failed without saying why, and a general message is filled in.
    if (!t) Cache->Reasons[key] = error.empty() ? key + ".2da is missing" : error;
    return (Cache->Tables[key] = std::move(t)).get();
}

std::string TRuleTables::MissingReason(const std::string& name) {
    // Asking for the table first makes sure that a load was tried, so a reason exists by the time
    // the next line looks it up.
    if (Table(name)) return {};
    return Cache->Reasons[LowerCase(name)];
}

bool TRuleTables::Usable() {
    // The class table alone decides. Other tables may still be missing; the methods that need them
    // then answer null, -1 or a default.
    return Table("classes") != nullptr;
}

// The first call, with whatever id, loads both the classes and the races; Race and later calls
// rely on that. Returns null for an id outside the table and for a row without a label. The
// records are not changed after loading, so the pointers stay good for the life of this object.
const TClassRules* TRuleTables::Class(int id) {
    if (!Cache->Loaded) {
        // Set before the tables are read, so a missing table leaves an empty list and is not tried
        // again on each call.
        Cache->Loaded = true;
        if (const TTwoDA* t = Table("classes")) {
            const int label = t->ColumnIndex("Label"), hd = t->ColumnIndex("HitDie"),
                      sp = t->ColumnIndex("SkillPointBase"), pc = t->ColumnIndex("PlayerClass"),
                      max = t->ColumnIndex("MaxLevel"), ar = t->ColumnIndex("AlignRestrict"),
                      at = t->ColumnIndex("AlignRstrctType"),
                      inv = t->ColumnIndex("InvertRestrict"), arc = t->ColumnIndex("Arcane"),
                      feats = t->ColumnIndex("FeatsTable"), skills = t->ColumnIndex("SkillsTable"),
                      bonus = t->ColumnIndex("BonusFeatsTable"),
                      atk = t->ColumnIndex("AttackBonusTable"),
                      sav = t->ColumnIndex("SavingThrowTable"),
                      gain = t->ColumnIndex("SpellGainTable"),
                      known = t->ColumnIndex("SpellKnownTable"),
                      pre = t->ColumnIndex("PreReqTable"), stat = t->ColumnIndex("StatGainTable");
            for (int r = 0; r < t->RowCount(); ++r) {
                TClassRules c;
                c.Id = r;
                c.Label = label >= 0 ? t->Cell(r, label) : std::string();
                c.HitDie = Cell(*t, r, hd, 0);
                c.SkillPointBase = Cell(*t, r, sp, 0);
                c.PlayerClass = Cell(*t, r, pc, 0) == 1;
                c.MaxLevel = Cell(*t, r, max, 0);
                c.AlignRestrict = static_cast<std::uint32_t>(Cell(*t, r, ar, 0));
                c.AlignRstrctType = static_cast<std::uint32_t>(Cell(*t, r, at, 0));
                c.InvertRestrict = Cell(*t, r, inv, 0) == 1;
                // -1 means that the table has no such column, which SpellLevel reports as unknown.
                // A blank cell in an existing column counts as 0, not arcane.
                c.Arcane = arc >= 0 ? Cell(*t, r, arc, 0) : -1;
                c.HasStatGainColumn = stat >= 0;
                c.FeatsTable = TableName(*t, r, feats);
                c.SkillsTable = TableName(*t, r, skills);
                c.BonusFeatsTable = TableName(*t, r, bonus);
                c.AttackTable = TableName(*t, r, atk);
                c.SavingThrowTable = TableName(*t, r, sav);
                c.SpellGainTable = TableName(*t, r, gain);
                c.SpellKnownTable = TableName(*t, r, known);
                c.PreReqTable = TableName(*t, r, pre);
                c.StatGainTable = TableName(*t, r, stat);
                Cache->Classes.push_back(std::move(c));
            }
        }
        if (const TTwoDA* t = Table("racialtypes")) {
            const int label = t->ColumnIndex("Label"), feats = t->ColumnIndex("FeatsTable"),
                      extraFeats = t->ColumnIndex("ExtraFeatsAtFirstLevel"),
                      extraSkill = t->ColumnIndex("ExtraSkillPointsPerLevel"),
                      mult = t->ColumnIndex("FirstLevelSkillPointsMultiplier"),
                      nth = t->ColumnIndex("NormalFeatEveryNthLevel"),
                      number = t->ColumnIndex("NumberNormalFeatsEveryNthLevel"),
                      ability = t->ColumnIndex("SkillPointModifierAbility");
            const char* const adjust[AbilityCount] = {"StrAdjust", "DexAdjust", "ConAdjust",
                                                      "IntAdjust", "WisAdjust", "ChaAdjust"};
            for (int r = 0; r < t->RowCount(); ++r) {
                TRaceRules race;
                race.Id = r;
                race.Label = label >= 0 ? t->Cell(r, label) : std::string();
                for (int a = 0; a < AbilityCount; ++a)
                    race.Adjust[static_cast<std::size_t>(a)] =
                        Cell(*t, r, t->ColumnIndex(adjust[a]), 0);
                race.FeatsTable = TableName(*t, r, feats);
                // Here and on the next line, -1 marks a missing column. Compute then leaves the
                // first-level feat slots or the skill points unknown instead of working with 0.
                race.ExtraFeatsAtFirstLevel = extraFeats >= 0 ? Cell(*t, r, extraFeats, 0) : -1;
                race.ExtraSkillPointsPerLevel = extraSkill >= 0 ? Cell(*t, r, extraSkill, 0) : -1;
                // When a table lacks these columns or leaves a cell blank, the defaults apply:
                // four times the skill points at first level, and one general feat every third
                // level.
                race.FirstLevelSkillPointsMultiplier = Cell(*t, r, mult, 4);
                // At least 1, because Compute takes the character level modulo this number and a 0
                // would divide by zero.
                race.NormalFeatEveryNthLevel = std::max(1, Cell(*t, r, nth, 3));
                race.NumberNormalFeatsEveryNthLevel = Cell(*t, r, number, 1);
                race.SkillPointModifierAbility = ability >= 0 && !t->Cell(r, ability).empty()
                                                     ? AbilityOf(t->Cell(r, ability))
                                                     : AbInt;
                Cache->Races.push_back(std::move(race));
            }
        }
    }
    if (id < 0 || id >= static_cast<int>(Cache->Classes.size())) return nullptr;
    const TClassRules& c = Cache->Classes[static_cast<std::size_t>(id)];
    return c.Label.empty() ? nullptr : &c;
}

const TRaceRules* TRuleTables::Race(int id) {
    // Minus one is no valid class; the call is made to trigger the shared loading of both tables.
    Class(-1);
    if (id < 0 || id >= static_cast<int>(Cache->Races.size())) return nullptr;
    return &Cache->Races[static_cast<std::size_t>(id)];
}

// Loads the whole feat table on first use. Returns null for an id outside the table and for a row
// that was skipped while loading, so callers walking the ids up to FeatCount must expect gaps.
const TFeatRules* TRuleTables::Feat(int id) {
    if (!Cache->FeatsLoaded) {
        Cache->FeatsLoaded = true;
        if (const TTwoDA* t = Table("feat")) {
            const int label = t->ColumnIndex("LABEL"), constant = t->ColumnIndex("Constant"),
                      atk = t->ColumnIndex("MINATTACKBONUS"), spell = t->ColumnIndex("MINSPELLLVL"),
                      p1 = t->ColumnIndex("PREREQFEAT1"), p2 = t->ColumnIndex("PREREQFEAT2"),
                      mult = t->ColumnIndex("GAINMULTIPLE"),
                      all = t->ColumnIndex("ALLCLASSESCANUSE"), rs = t->ColumnIndex("REQSKILL"),
                      rr = t->ColumnIndex("ReqSkillMinRanks"), rs2 = t->ColumnIndex("REQSKILL2"),
                      rr2 = t->ColumnIndex("ReqSkillMinRanks2"), minl = t->ColumnIndex("MinLevel"),
                      minc = t->ColumnIndex("MinLevelClass"), maxl = t->ColumnIndex("MaxLevel"),
                      fort = t->ColumnIndex("MinFortSave"), epic = t->ColumnIndex("PreReqEpic");
            const char* const minAb[AbilityCount] = {"MINSTR", "MINDEX", "MINCON",
                                                     "MININT", "MINWIS", "MINCHA"};
            int minCol[AbilityCount];
            for (int a = 0; a < AbilityCount; ++a)
                minCol[a] = t->ColumnIndex(minAb[a]);
            int orCol[5];
            for (int i = 0; i < 5; ++i)
                orCol[i] = t->ColumnIndex("OrReqFeat" + std::to_string(i));
            // Sized once, before the references into it are taken and before pointers are handed
            // out, so no later growth moves the records.
            Cache->Feats.resize(static_cast<std::size_t>(t->RowCount()));
            for (int r = 0; r < t->RowCount(); ++r) {
                TFeatRules& f = Cache->Feats[static_cast<std::size_t>(r)];
                f.Label = label >= 0 ? t->Cell(r, label) : std::string();
                // A skipped row keeps the Id its record starts with, and the return at the end
                // takes a negative Id to mean that there is no such feat. The place in the vector
                // stays, so the later ids still match their rows.
                if (f.Label.empty() || UpperCase(f.Label) == "DELETED") continue;
                f.Id = r;
                f.Constant = constant >= 0 ? UpperCase(Trim(t->Cell(r, constant))) : std::string();
                // The minimums use -1 for a blank cell. PrerequisitesMet tests most of them with
                // "> 0", so both a blank and a written 0 ask for nothing.
                f.MinAttackBonus = Cell(*t, r, atk);
                for (int a = 0; a < AbilityCount; ++a)
                    f.MinAbility[static_cast<std::size_t>(a)] = Cell(*t, r, minCol[a]);
                f.MinSpellLevel = Cell(*t, r, spell);
                f.PrereqFeat[0] = Cell(*t, r, p1);
                f.PrereqFeat[1] = Cell(*t, r, p2);
                for (int c : orCol)
                    if (int v = Cell(*t, r, c); v >= 0) f.OrReqFeats.push_back(v);
                f.ReqSkill = Cell(*t, r, rs);
                f.ReqSkillRanks = Cell(*t, r, rr);
                f.ReqSkill2 = Cell(*t, r, rs2);
                f.ReqSkillRanks2 = Cell(*t, r, rr2);
                f.MinLevel = Cell(*t, r, minl);
                f.MinLevelClass = Cell(*t, r, minc);
                f.MaxLevel = Cell(*t, r, maxl);
                f.MinFortSave = Cell(*t, r, fort);
                f.GainMultiple = Cell(*t, r, mult, 0) == 1;
                f.AllClassesCanUse = Cell(*t, r, all, 0) == 1;
                f.Epic = Cell(*t, r, epic, 0) == 1;
            }
        }
    }
    if (id < 0 || id >= static_cast<int>(Cache->Feats.size())) return nullptr;
    const TFeatRules& f = Cache->Feats[static_cast<std::size_t>(id)];
    return f.Id < 0 ? nullptr : &f;
}

int TRuleTables::FeatCount() {
    // Forces the load, as Race does with Class. The count covers every row of the table, skipped
    // ones included, since it serves as the upper bound for ids.
    Feat(-1);
    return static_cast<int>(Cache->Feats.size());
}

int TRuleTables::SkillCount() {
    const TTwoDA* t = Table("skills");
    // -1 tells a missing table from one without rows.
    return t ? t->RowCount() : -1;
}

bool TRuleTables::SkillAllClasses(int skill) {
    const TTwoDA* t = Table("skills");
    // Without the table or the row the skill counts as open to all classes, so RankCost answers
    // the cross-class cost of 2 rather than 0, which would forbid the skill.
    if (!t || skill < 0 || skill >= t->RowCount()) return true;
    return Cell(*t, skill, t->ColumnIndex("AllClassesCanUse"), 1) == 1;
}

std::string TRuleTables::SkillName(int skill) {
    const TTwoDA* t = Table("skills");
    if (t && skill >= 0 && skill < t->RowCount() && !t->Cell(skill, "Label").empty())
        return t->Cell(skill, "Label");
    return "skill " + std::to_string(skill);
}

std::string TRuleTables::FeatName(int feat) {
    if (const TFeatRules* f = Feat(feat)) return f->Label;
    return "feat " + std::to_string(feat);
}

std::string TRuleTables::ClassName(int id) {
    if (const TClassRules* c = Class(id)) return c->Label;
    return "class " + std::to_string(id);
}

// Finds the feats whose Constant or label equals the text or, with prefix, starts with it. The
// names compared are in upper case while the argument is used as it is, so callers must pass upper
// case. Ids come out in ascending order, and the list is built once per text and mode.
const std::vector<int>& TRuleTables::FeatsWithConstant(const std::string& constant, bool prefix) {
    // The leading sign keeps an exact and a prefix search for the same text from sharing one cache
    // entry.
    const std::string key = (prefix ? "*" : "=") + constant;
    auto [it, added] = Cache->Constants.try_emplace(key);
    if (added)
        for (int i = 0; i < FeatCount(); ++i)
            if (const TFeatRules* f = Feat(i))
                for (const std::string& name : {f->Constant, UpperCase(f->Label)})
                    if (prefix ? name.rfind(constant, 0) == 0 : name == constant) {
                        it->second.push_back(i);
                        // Leaves the loop over the two names, so a feat that matches by both its
                        // Constant and its label is listed once.
                        break;
                    }
    return it->second;
}

// Maps each feat of the class's table to its row, list kind and granting level. Returns null when
// the table is missing or none is named. The failure is cached as well: the entry stays in the map
// with a null value, so added is false next time.
const std::unordered_map<int, TClassFeat>* TRuleTables::ClassFeats(const TClassRules& c) {
    auto [it, added] = Cache->ClassFeats.try_emplace(c.FeatsTable);
    if (added)
        if (const TTwoDA* t = Table(c.FeatsTable)) {
            auto m = std::make_unique<std::unordered_map<int, TClassFeat>>();
            const int idx = t->ColumnIndex("FeatIndex"), list = t->ColumnIndex("List"),
                      granted = t->ColumnIndex("GrantedOnLevel");
            for (int r = 0; r < t->RowCount(); ++r) {
                const int feat = Cell(*t, r, idx);
                if (feat < 0) continue;
                // A feat listed twice keeps its first row (the game's bard table does so).
                m->try_emplace(feat, TClassFeat{r, Cell(*t, r, list), Cell(*t, r, granted)});
            }
            it->second = std::move(m);
        }
    return it->second.get();
}

const TRuleTables::TSkillTable* TRuleTables::ClassSkills(const TClassRules& c) {
    auto [it, added] = Cache->ClassSkills.try_emplace(c.SkillsTable);
    if (added)
        if (const TTwoDA* t = Table(c.SkillsTable)) {
            auto s = std::make_unique<TSkillTable>();
            const int idx = t->ColumnIndex("SkillIndex"), cls = t->ColumnIndex("ClassSkill");
            for (int r = 0; r < t->RowCount(); ++r) {
                const int skill = Cell(*t, r, idx);
                // The upper bound limits the resize below, which otherwise would follow whatever
                // number the cell holds.
                if (skill < 0 || skill > 4096) continue;
                const auto at = static_cast<std::size_t>(skill);
                // The vectors are indexed by skill number and grow as needed, with -1 for skills
                // not listed. A first row for skill 5 makes six entries, 0 to 4 at -1.
                if (s->Kind.size() <= at) {
                    s->Kind.resize(at + 1, -1);
                    s->Row.resize(at + 1, -1);
                }
                // The first row for a skill wins, as with feats. Kind is 1 for a class skill, 0
                // for a listed skill that is not one, and -1 for one not listed.
                if (s->Kind[at] >= 0) continue;
                s->Kind[at] = Cell(*t, r, cls, 0) == 1 ? 1 : 0;
                s->Row[at] = r;
            }
            it->second = std::move(s);
        }
    return it->second.get();
}

namespace {

// One number column of a per-level table, by row.
std::unique_ptr<std::vector<int>> ColumnOf(const TTwoDA& t, const char* column) {
    auto v = std::make_unique<std::vector<int>>();
    // A missing column gives a vector of zeros rather than null, because Cell falls back to 0 for
    // it. Row 0 stands for class level 1, so users index with the level minus 1.
    const int c = t.ColumnIndex(column);
    for (int r = 0; r < t.RowCount(); ++r)
        v->push_back(Cell(t, r, c, 0));
    return v;
}

} // namespace

const std::vector<int>* TRuleTables::BonusFeats(const TClassRules& c) {
    // BonusFeats, AttackBonus, FortSave and SpellLevels share the Columns cache. The prefix
    // separates different columns taken from one table and also keeps classes that name no table
    // from meeting under one empty key.
    auto [it, added] = Cache->Columns.try_emplace("bonus:" + c.BonusFeatsTable);
    if (added)
        if (const TTwoDA* t = Table(c.BonusFeatsTable)) it->second = ColumnOf(*t, "Bonus");
    return it->second.get();
}

const std::vector<int>* TRuleTables::AttackBonus(const TClassRules& c) {
    auto [it, added] = Cache->Columns.try_emplace("bab:" + c.AttackTable);
    if (added)
        if (const TTwoDA* t = Table(c.AttackTable)) it->second = ColumnOf(*t, "BAB");
    return it->second.get();
}

const std::vector<int>* TRuleTables::FortSave(const TClassRules& c) {
    auto [it, added] = Cache->Columns.try_emplace("fort:" + c.SavingThrowTable);
    if (added)
        if (const TTwoDA* t = Table(c.SavingThrowTable)) it->second = ColumnOf(*t, "FortSave");
    return it->second.get();
}

// For each class level, the highest spell level with a written count, or -1. Spell level 0 is left
// out of the search, so a row with nothing but a level 0 count still gives -1.
const std::vector<int>* TRuleTables::SpellLevels(const TClassRules& c) {
    auto [it, added] = Cache->Columns.try_emplace("spgn:" + c.SpellGainTable);
    if (added)
        if (const TTwoDA* t = Table(c.SpellGainTable)) {
            auto v = std::make_unique<std::vector<int>>();
            int cols[10];
            for (int l = 0; l < 10; ++l)
                cols[l] = t->ColumnIndex("SpellLevel" + std::to_string(l));
            for (int r = 0; r < t->RowCount(); ++r) {
                int best = -1;
                // A written count, 0 included (spells from a high ability only), makes the
                // level castable; "****" does not.
                for (int l = 1; l < 10; ++l)
                    if (cols[l] >= 0 && !t->Cell(r, cols[l]).empty()) best = l;
                v->push_back(best);
            }
            it->second = std::move(v);
        }
    return it->second.get();
}

const std::vector<std::array<int, 10>>* TRuleTables::SpellsKnown(const TClassRules& c) {
    auto [it, added] = Cache->Known.try_emplace(c.SpellKnownTable);
    if (added)
        if (const TTwoDA* t = Table(c.SpellKnownTable)) {
            auto v = std::make_unique<std::vector<std::array<int, 10>>>();
            int cols[10];
            for (int l = 0; l < 10; ++l)
                cols[l] = t->ColumnIndex("SpellLevel" + std::to_string(l));
            for (int r = 0; r < t->RowCount(); ++r) {
                std::array<int, 10> k{};
                // A blank cell or a missing column stays -1, so it can be told from a written
                // count of 0.
                for (int l = 0; l < 10; ++l)
                    k[static_cast<std::size_t>(l)] = Cell(*t, r, cols[l], -1);
                v->push_back(k);
            }
            it->second = std::move(v);
        }
    return it->second.get();
}

// One row of ability increases per class level. Each row holds just what that level adds, and
// Compute sums them as it goes; blanks add 0.
const std::vector<std::array<int, AbilityCount>>* TRuleTables::StatGains(const TClassRules& c) {
    auto [it, added] = Cache->Gains.try_emplace(c.StatGainTable);
    if (added)
        if (const TTwoDA* t = Table(c.StatGainTable)) {
            auto v = std::make_unique<std::vector<std::array<int, AbilityCount>>>();
            int cols[AbilityCount];
            for (int a = 0; a < AbilityCount; ++a)
                cols[a] = t->ColumnIndex(AbilityColumns[a]);
            for (int r = 0; r < t->RowCount(); ++r) {
                std::array<int, AbilityCount> g{};
                for (int a = 0; a < AbilityCount; ++a)
                    g[static_cast<std::size_t>(a)] = Cell(*t, r, cols[a], 0);
                v->push_back(g);
            }
            it->second = std::move(v);
        }
    return it->second.get();
}

const std::vector<TPrereqRow>* TRuleTables::Prerequisites(const TClassRules& c) {
    auto [it, added] = Cache->Prereqs.try_emplace(c.PreReqTable);
    if (added)
        if (const TTwoDA* t = Table(c.PreReqTable)) {
            auto v = std::make_unique<std::vector<TPrereqRow>>();
            for (int r = 0; r < t->RowCount(); ++r) {
                TPrereqRow p{r, t->Cell(r, "LABEL"), UpperCase(Trim(t->Cell(r, "ReqType"))),
                             Trim(t->Cell(r, "ReqParam1")), Trim(t->Cell(r, "ReqParam2"))};
                // Rows without a type are dropped, so positions in the list differ from table
                // rows. The original row number is kept as the first member for that reason.
                if (!p.Type.empty()) v->push_back(std::move(p));
            }
            it->second = std::move(v);
        }
    return it->second.get();
}

const std::unordered_map<int, int>* TRuleTables::RaceFeats(const TRaceRules& r) {
    auto [it, added] = Cache->RaceFeats.try_emplace(r.FeatsTable);
    if (added)
        if (const TTwoDA* t = Table(r.FeatsTable)) {
            auto m = std::make_unique<std::unordered_map<int, int>>();
            const int idx = t->ColumnIndex("FeatIndex");
            for (int row = 0; row < t->RowCount(); ++row)
                if (int f = Cell(*t, row, idx); f >= 0) m->try_emplace(f, row);
            it->second = std::move(m);
        }
    return it->second.get();
}

int TRuleTables::DomainFeat(int domain) {
    const TTwoDA* t = Table("domains");
    // A missing domain arrives here as -1 from the history and leaves as -1, so Compute can pass
    // both domain fields of a class on without checking them.
    if (!t || domain < 0 || domain >= t->RowCount()) return -1;
    return Cell(*t, domain, t->ColumnIndex("GrantedFeat"));
}

std::int64_t TRuleTables::ExperienceFor(int level) {
    const TTwoDA* t = Table("exptable");
    if (!t || level < 1) return -1;
    const int lv = t->ColumnIndex("Level"), xp = t->ColumnIndex("XP");
    if (xp < 0) return -1;
    // Matches the row by its Level cell when the table has that column; otherwise row 0 is level
    // 1, row 1 is level 2 and so on. -1 means that the level is not listed.
    for (int r = 0; r < t->RowCount(); ++r)
        if ((lv >= 0 ? Cell(*t, r, lv) : r + 1) == level) return t->Int(r, "XP", -1);
    return -1;
}

// Keeps one set of tables between calls, as building it means reading and parsing files. Returns
// null without a valid install or without a class table. A rebuild or reset destroys the old set,
// so pointers from an earlier call must not be kept across calls.
TRuleTables* CurrentRuleTables() {
    struct TKept {
        const TGameInstall* Install = nullptr;
        std::string Root, User;
        std::vector<std::string> Haks;
        std::unique_ptr<TRuleTables> Tables;
    };
    static TKept kept;
    TGameInstall* install = CurrentInstall();
    if (!install || !install->IsValid()) {
        kept = TKept{};
        return nullptr;
    }
    // The pointer alone is not enough: the same install object may have been given other folders
    // or haks. Haks are compared in order, so a changed order also rebuilds the tables.
    if (kept.Install != install || kept.Root != install->Folders().Root ||
        kept.User != install->Folders().User || kept.Haks != install->Haks()) {
        kept.Install = install;
        kept.Root = install->Folders().Root;
        kept.User = install->Folders().User;
        kept.Haks = install->Haks();
        kept.Tables = std::make_unique<TRuleTables>(*install);
    }
    return kept.Tables->Usable() ? kept.Tables.get() : nullptr;
}

// ---- History -----------------------------------------------------------------------------

namespace {

// Finds the first field with this label, ignoring case; null for a null entry or no match. The
// length test comes first to avoid lowering labels that cannot match.
TBicElement* Field(TBicEntry* e, std::string_view label) {
    if (!e) return nullptr;
    for (int i = 0; i < e->ElementCount(); ++i) {
        TBicElement* el = e->ElementAt(i);
        if (el && el->Label.size() == label.size() &&
            LowerCase(el->Label.str()) == LowerCase(label))
            return el;
    }
    return nullptr;
}

int IntField(TBicEntry* e, std::string_view label) {
    TBicElement* el = Field(e, label);
    return el ? el->Value.AsInteger() : -1;
}

// A field with the right label but another type counts as no list, so List is not asked of a value
// that holds something else.
TBicList* ListField(TBicEntry* e, std::string_view label) {
    TBicElement* el = Field(e, label);
    return el && el->Type == TypeLIST ? el->Value.List() : nullptr;
}

std::vector<int> Column(TBicList* list, std::string_view label) {
    std::vector<int> v;
    if (!list) return v;
    for (int i = 0; i < list->Count(); ++i)
        v.push_back(IntField(list->EntryAt(i), label));
    return v;
}

} // namespace

// Returns a history with Valid unset when nothing is loaded or the structure is not a player with
// levels. Otherwise it copies plain numbers, with -1 for missing fields, so the result holds no
// pointers into the structure.
TRulesHistory ReadRulesHistory(TNwnData& data) {
    TRulesHistory h;
    if (!data.Loaded || !IsPlayerWithLevels(data)) return h;
    TBicEntry* root = data.RootEntry();
    h.Valid = true;
    h.Race = IntField(root, "Race");
    for (int a = 0; a < AbilityCount; ++a)
        h.Abilities[static_cast<std::size_t>(a)] = IntField(root, AbilityColumns[a]);
    h.GoodEvil = IntField(root, "GoodEvil");
    h.LawfulChaotic = IntField(root, "LawfulChaotic");
    if (TBicElement* xp = Field(root, "Experience")) {
        const std::int32_t v = xp->Value.AsInteger();
        // AsInteger gives a signed 32-bit value, so an unsigned field above 2147483647 arrives
        // negative. Going through uint32 restores it: -1294967296 becomes 3000000000.
        h.Experience =
            xp->Type == TypeUINT32 ? static_cast<std::int64_t>(static_cast<std::uint32_t>(v)) : v;
    }
    h.StoredMaxHitPoints = IntField(root, "MaxHitPoints");
    if (TBicList* classes = ListField(root, "ClassList"))
        for (int i = 0; i < classes->Count(); ++i) {
            TBicEntry* e = classes->EntryAt(i);
            // Classes and Domains are filled side by side, one item each per entry. Compute reads
            // both with the same index, so neither may be skipped alone.
            h.Classes.emplace_back(IntField(e, "Class"), IntField(e, "ClassLevel"));
            h.Domains.emplace_back(IntField(e, "Domain1"), IntField(e, "Domain2"));
        }
    h.TotalRanks = Column(ListField(root, "SkillList"), "Rank");
    h.TotalFeats = Column(ListField(root, "FeatList"), "Feat");
    TBicList* levels = ListField(root, "LvlStatList");
    for (int i = 0; levels && i < levels->Count(); ++i) {
        TBicEntry* e = levels->EntryAt(i);
        TRulesLevel l;
        l.Class = IntField(e, "LvlStatClass");
        l.HitDie = IntField(e, "LvlStatHitDie");
        l.Ability = IntField(e, "LvlStatAbility");
        l.SkillPoints = IntField(e, "SkillPoints");
        l.Ranks = Column(ListField(e, "SkillList"), "Rank");
        l.Feats = Column(ListField(e, "FeatList"), "Feat");
        for (int s = 0; s < 10; ++s) {
            const auto at = static_cast<std::size_t>(s);
            if (TBicList* k = ListField(e, "KnownList" + std::to_string(s)))
                l.Known[at] = k->Count();
            if (TBicList* k = ListField(e, "KnownRemoveList" + std::to_string(s)))
                l.Removed[at] = k->Count();
        }
        h.Levels.push_back(std::move(l));
    }
    return h;
}

// ---- Rules -------------------------------------------------------------------------------

TRules::TRules(TRuleTables& tables, const TRulesHistory& history) : Tabs(tables), Hist(history) {
    // The facts are worked out once, here, and the query methods read them. A change to the
    // character needs a new history and a new TRules.
    Compute();
}

// Walks the levels in order, carrying running totals for class levels, ability scores, ranks,
// skill points and feats, and stores the state after each one. Facts[n] and HeldAfter[n] both
// describe character level n + 1. A value whose table is missing is left at its starting value,
// which the readers test for as negative.
void TRules::Compute() {
    const int count = static_cast<int>(Hist.Levels.size());
    const TRaceRules* race = Tabs.Race(Hist.Race);
    // The increases of later levels are taken off the stored scores as the levels are walked.
    std::array<int, AbilityCount> raw = Hist.Abilities;
    for (const TRulesLevel& l : Hist.Levels)
        if (l.Ability >= 0 && l.Ability < AbilityCount) --raw[static_cast<std::size_t>(l.Ability)];
    std::array<int, AbilityCount> gains{};
    bool gainsExact = true;
    std::map<int, int> classLevels;
    std::map<int, int> preEpic; // class levels of the first 20 character levels
    std::vector<int> ranks;
    std::vector<int> held;
    int carried = 0;
    bool carriedKnown = true;
    std::array<bool, AbilityCount> greatFeat{};
    for (int n = 0; n < count; ++n) {
        const TRulesLevel& l = Hist.Levels[static_cast<std::size_t>(n)];
        TLevelFacts f;
        f.Level = n + 1;
        f.Class = l.Class;
        f.ClassLevel = ++classLevels[l.Class];
        // Counted apart because levels after the 20th do not raise the attack bonus through the
        // class tables; a flat amount is added for them further down.
        if (f.Level <= 20) ++preEpic[l.Class];
        f.ClassLevels = classLevels;
        const TClassRules* cls = Tabs.Class(l.Class);
        if (l.Ability >= 0 && l.Ability < AbilityCount) ++raw[static_cast<std::size_t>(l.Ability)];
        if (cls && !cls->StatGainTable.empty()) {
            if (const auto* g = Tabs.StatGains(*cls)) {
                // A class level past the end of the table adds nothing.
                if (f.ClassLevel - 1 < static_cast<int>(g->size()))
                    for (int a = 0; a < AbilityCount; ++a)
                        gains[static_cast<std::size_t>(a)] +=
                            (*g)[static_cast<std::size_t>(f.ClassLevel - 1)]
                                [static_cast<std::size_t>(a)];
            } else {
                // One missing table makes the scores of this and every later level inexact, since
                // the sums from here on may lack an increase. A class that names no such table
                // does not get here.
                gainsExact = false;
            }
        }
        for (int a = 0; a < AbilityCount; ++a) {
            const auto i = static_cast<std::size_t>(a);
            f.Abilities[i] = raw[i] + (race ? race->Adjust[i] : 0) + gains[i];
            // The racial adjustment is part of the score, so without a race record no score is
            // exact.
            f.AbilitiesExact[i] = race && gainsExact;
        }
        if (cls) f.HitDieMax = cls->HitDie;

        // Skills: the ranks bought, their cost by this level's class, the points gained.
        if (ranks.size() < l.Ranks.size()) ranks.resize(l.Ranks.size(), 0);
        int spent = 0;
        bool costKnown = cls != nullptr;
        for (std::size_t s = 0; s < l.Ranks.size(); ++s) {
            // A missing Rank was read as -1 and must not lower the total.
            const int bought = std::max(0, l.Ranks[s]);
            ranks[s] += bought;
            if (bought == 0) continue;
            // RankCost reads the history and the tables, not Facts, so it can be called while
            // Facts is still being filled. MaxRank and SpellLevel could not be used here for this
            // level.
            const int cost = RankCost(f.Level, static_cast<int>(s));
            if (cost < 0) costKnown = false;
            // Any cost other than 1 is counted as 2 points per rank, so 3 cross-class ranks spend
            // 6. With an unknown cost the sum is not used, because costKnown is then false.
            spent += bought * (cost == 1 ? 1 : 2);
            if (cost != 1) f.CrossClassRanks += bought;
        }
        f.Ranks = ranks;
        if (costKnown) f.SkillPointsSpent = spent;
        if (cls && race && race->ExtraSkillPointsPerLevel >= 0) {
            const int ability = race->SkillPointModifierAbility;
            // The minimum of one point applies before the racial extra and the first-level
            // multiplier. Base 2 with a score of 14 gives 4, a racial extra of 1 makes 5, and a
            // multiplier of 4 makes 20 at level 1. A score of 3 gives 2 - 4, raised to 1, then 2
            // with the extra.
            int points = std::max(1, cls->SkillPointBase +
                                         Modifier(f.Abilities[static_cast<std::size_t>(ability)]));
            points += race->ExtraSkillPointsPerLevel;
            if (f.Level == 1) points *= race->FirstLevelSkillPointsMultiplier;
            f.SkillPointsGained = points;
        }
        if (f.SkillPointsGained >= 0 && f.SkillPointsSpent >= 0 && carriedKnown) {
            // The sum of all levels so far, so it goes below zero when more was spent than gained.
            // A negative value here is therefore a real result and not in itself a sign of
            // unknown.
            carried += f.SkillPointsGained - f.SkillPointsSpent;
            f.SkillPointsCarried = carried;
        } else {
            // Stays false for the rest of the walk: once one level is unknown, no later total can
            // be known.
            carriedKnown = false;
        }

        // Feat slots and the feats the tables grant at this level.
        if (race) {
            const int nth = race->NormalFeatEveryNthLevel;
            // With the defaults this gives one slot at levels 3, 6, 9 and so on.
            int general = f.Level % nth == 0 ? race->NumberNormalFeatsEveryNthLevel : 0;
            if (f.Level == 1) {
                // First level has one slot of its own on top of the regular rhythm. Every third
                // level and one extra racial feat give 0 + 1 + 1 = 2; -1 means that the race table
                // has no column for the extra feats.
                general = race->ExtraFeatsAtFirstLevel >= 0
                              ? general + 1 + race->ExtraFeatsAtFirstLevel
                              : -1;
            }
            f.GeneralFeatSlots = general;
        }
        const auto* classFeats = cls ? Tabs.ClassFeats(*cls) : nullptr;
        if (cls && !cls->BonusFeatsTable.empty()) {
            // Three outcomes are kept apart: the table's number, 0 for a level past its end or a
            // class that names no table, and the untouched starting value when the named table
            // cannot be read.
            if (const auto* b = Tabs.BonusFeats(*cls))
                f.BonusFeatSlots = f.ClassLevel - 1 < static_cast<int>(b->size())
                                       ? (*b)[static_cast<std::size_t>(f.ClassLevel - 1)]
                                       : 0;
        } else if (cls) {
            f.BonusFeatSlots = 0;
        }
        const auto* raceFeats = race && f.Level == 1 ? Tabs.RaceFeats(*race) : nullptr;
        std::vector<int> domainFeats;
        // Domain feats come with the first level in the class, which need not be the first
        // character level. The domains are taken from the ClassList entries of that same class.
        if (f.ClassLevel == 1)
            for (std::size_t c = 0; c < Hist.Classes.size(); ++c)
                if (Hist.Classes[c].first == l.Class)
                    for (int d : {Hist.Domains[c].first, Hist.Domains[c].second})
                        if (int df = Tabs.DomainFeat(d); df >= 0) domainFeats.push_back(df);
        for (int feat : l.Feats) {
            bool granted = false;
            if (classFeats) {
                auto it = classFeats->find(feat);
                // The granting level is compared with the class level, not the character level,
                // and must match exactly. A feat of the class list that is granted at another
                // level counts as chosen here.
                granted = it != classFeats->end() && it->second.GrantedOnLevel == f.ClassLevel;
            }
            if (raceFeats && raceFeats->count(feat)) granted = true;
            if (std::find(domainFeats.begin(), domainFeats.end(), feat) != domainFeats.end())
                granted = true;
            (granted ? f.Granted : f.Chosen).push_back(feat);
        }

        // Attack bonus and Fortitude save after this level.
        int bab = 0, fort = 0;
        bool babKnown = true, fortKnown = true;
        for (auto [c, lv] : classLevels) {
            const TClassRules* cr = Tabs.Class(c);
            const auto* atk = cr ? Tabs.AttackBonus(*cr) : nullptr;
            // The count test avoids adding an empty entry to preEpic for a class first taken after
            // level 20.
            const int pre = preEpic.count(c) ? preEpic[c] : 0;
            // Levels past the end of the table use its last row. A class without levels among the
            // first 20 adds nothing here, so its missing table does not make the bonus unknown.
            if (atk && !atk->empty() && pre > 0)
                bab += (*atk)[static_cast<std::size_t>(
                    std::min<int>(pre, static_cast<int>(atk->size())) - 1)];
            else if (pre > 0)
                babKnown = false;
            const auto* sav = cr ? Tabs.FortSave(*cr) : nullptr;
            // Unlike the attack bonus, the save uses all levels of the class, again held at the
            // last row. Every class must have its table, or the total stays unknown.
            if (sav && !sav->empty())
                fort += (*sav)[static_cast<std::size_t>(
                    std::min<int>(lv, static_cast<int>(sav->size())) - 1)];
            else
                fortKnown = false;
        }
        // One point at each odd level from 21: (21 - 19) / 2 = 1, still 1 at level 22, and 2 at
        // level 23.
        if (f.Level > 20) bab += (f.Level - 19) / 2;
        if (babKnown) f.AttackBonus = bab;
        if (fortKnown) f.FortSave = fort + Modifier(f.Abilities[AbCon]);

        for (int feat : l.Feats)
            held.push_back(feat);
        // Held stays in the order of gaining while a sorted copy is stored per level, because the
        // lookups use binary search. A feat taken several times stays in it several times.
        std::vector<int> sorted = held;
        std::sort(sorted.begin(), sorted.end());
        // The epic feats that raise an ability (Great Constitution and the rest) are not among
        // the level-up increases; a score with one of them is not known exactly.
        static const char* const Great[AbilityCount] = {
            "FEAT_EPIC_GREAT_STRENGTH_",     "FEAT_EPIC_GREAT_DEXTERITY_",
            "FEAT_EPIC_GREAT_CONSTITUTION_", "FEAT_EPIC_GREAT_INTELLIGENCE_",
            "FEAT_EPIC_GREAT_WISDOM_",       "FEAT_EPIC_GREAT_CHARISMA_"};
        for (int a = 0; a < AbilityCount; ++a)
            for (int g : Tabs.FeatsWithConstant(Great[a], true))
                if (std::binary_search(sorted.begin(), sorted.end(), g))
                    greatFeat[static_cast<std::size_t>(a)] = true;
        // The greatFeat flags live outside the level loop, so a score stays inexact at every level
        // after such a feat was taken. This has to come after the exactness set earlier for this
        // level, which it overrides.
        for (int a = 0; a < AbilityCount; ++a)
            if (greatFeat[static_cast<std::size_t>(a)])
                f.AbilitiesExact[static_cast<std::size_t>(a)] = false;
        HeldAfter.push_back(std::move(sorted));
        Facts.push_back(std::move(f));
    }
}

// Tells whether the feat is held after the given character level. Level 0 or less means before the
// first level and answers false, which PrerequisitesMet uses for level 1; a level past the end is
// answered from the last one.
bool TRules::HoldsFeat(int level, int feat) const {
    if (level <= 0 || HeldAfter.empty()) return false;
    const auto& v = HeldAfter[static_cast<std::size_t>(
        std::min<int>(level, static_cast<int>(HeldAfter.size())) - 1)];
    return std::binary_search(v.begin(), v.end(), feat);
}

// Points per rank for the class taken at this character level: 1 for a class skill, 2 cross-class,
// 0 when the class cannot buy the skill, and -1 when the level, class or skill table is unknown.
int TRules::RankCost(int level, int skill) const {
    if (level < 1 || level > static_cast<int>(Hist.Levels.size())) return -1;
    const TClassRules* cls = Tabs.Class(Hist.Levels[static_cast<std::size_t>(level - 1)].Class);
    if (!cls) return -1;
    const auto* table = Tabs.ClassSkills(*cls);
    if (!table) return -1;
    const int kind = skill >= 0 && skill < static_cast<int>(table->Kind.size())
                         ? table->Kind[static_cast<std::size_t>(skill)]
                         : -1;
    if (kind == 1) return 1;
    if (kind == 0) return 2;
    // Reached for a skill that the class table does not list; whether it can be bought then
    // depends on it being open to all classes.
    return Tabs.SkillAllClasses(skill) ? 2 : 0;
}

// One class held by this level with the skill as a class skill is enough for the full limit,
// whichever class the level itself belongs to. At level 5 that is 8 ranks, otherwise (5 + 3) / 2 =
// 4.
int TRules::MaxRank(int level, int skill, bool* classSkill) const {
    if (level < 1 || level > static_cast<int>(Facts.size())) return -1;
    bool unknown = false;
    for (auto [c, lv] : Facts[static_cast<std::size_t>(level - 1)].ClassLevels) {
        const TClassRules* cls = Tabs.Class(c);
        const auto* table = cls ? Tabs.ClassSkills(*cls) : nullptr;
        if (!table) {
            unknown = true;
            continue;
        }
        if (skill >= 0 && skill < static_cast<int>(table->Kind.size()) &&
            table->Kind[static_cast<std::size_t>(skill)] == 1) {
            if (classSkill) *classSkill = true;
            return level + 3;
        }
    }
    if (classSkill) *classSkill = false;
    // A missing table matters just when no other class settled the question, since the missing one
    // might have named it a class skill.
    return unknown ? -1 : (level + 3) / 2;
}

// The highest spell level that any class held by this level can cast, -1 for none. The missing
// flag may be set along with a good result: the true value could then be higher but not lower.
int TRules::SpellLevel(int level, bool arcaneOnly, bool* missing) const {
    int best = -1;
    bool unknown = level < 1 || level > static_cast<int>(Facts.size());
    if (missing) *missing = unknown;
    if (unknown) return best;
    for (auto [c, lv] : Facts[static_cast<std::size_t>(level - 1)].ClassLevels) {
        const TClassRules* cls = Tabs.Class(c);
        if (!cls) {
            unknown = true;
            continue;
        }
        // A class that names no spell gain table casts nothing and leaves the answer certain,
        // unlike one whose named table cannot be read.
        if (cls->SpellGainTable.empty()) continue;
        if (arcaneOnly && cls->Arcane < 0) {
            unknown = true;
            continue;
        }
        if (arcaneOnly && cls->Arcane != 1) continue;
        const auto* sl = Tabs.SpellLevels(*cls);
        if (!sl) {
            unknown = true;
            continue;
        }
        if (lv >= 1 && !sl->empty())
            best = std::max(best, (*sl)[static_cast<std::size_t>(
                                      std::min<int>(lv, static_cast<int>(sl->size())) - 1)]);
    }
    if (missing) *missing = unknown;
    return best;
}

// Checks each condition of the feat as if it were taken at this level. Conditions surely broken
// add a text to why, those that cannot be judged add one to unknown, and both lists are appended
// to. The result is false just when something was added to why, so unknown conditions do not block
// a feat.
bool TRules::PrerequisitesMet(int level, int feat, std::vector<std::string>& why,
                              std::vector<std::string>& unknown) const {
    const TFeatRules* f = Tabs.Feat(feat);
    if (!f || level < 1 || level > static_cast<int>(Facts.size())) {
        unknown.push_back("feat.2da has no row " + std::to_string(feat));
        return true;
    }
    const TLevelFacts& at = Facts[static_cast<std::size_t>(level - 1)];
    // Feats held before this one: every earlier level's, and the others of this level.
    auto holds = [&](int other) {
        if (HoldsFeat(level - 1, other)) return true;
        const auto& mine = Hist.Levels[static_cast<std::size_t>(level - 1)].Feats;
        return other != feat && std::find(mine.begin(), mine.end(), other) != mine.end();
    };
    // Remembered because the caller's list may already hold texts from other checks; the return
    // compares against this size.
    const std::size_t before = why.size();
    for (int p : f->PrereqFeat)
        if (p >= 0 && !holds(p)) why.push_back("needs the feat " + Tabs.FeatName(p));
    if (!f->OrReqFeats.empty() && std::none_of(f->OrReqFeats.begin(), f->OrReqFeats.end(), holds)) {
        std::string names;
        for (int o : f->OrReqFeats)
            names += (names.empty() ? "" : " or ") + Tabs.FeatName(o);
        why.push_back("needs one of the feats " + names);
    }
    for (int a = 0; a < AbilityCount; ++a) {
        const auto i = static_cast<std::size_t>(a);
        const int need = f->MinAbility[i];
        // Met scores need no exactness test. Just a shortfall is sorted, by the exact flag, into a
        // broken or an unknown condition, because an inexact score may really be higher.
        if (need <= 0 || at.Abilities[i] >= need) continue;
        const std::string text = std::string("needs ") + AbilityName(a) + " " +
                                 std::to_string(need) + ", has " + std::to_string(at.Abilities[i]);
        (at.AbilitiesExact[i] ? why : unknown).push_back(text);
    }
    if (f->MinAttackBonus > 0) {
        if (at.AttackBonus < 0)
            unknown.push_back("base attack bonus (an attack bonus table is missing)");
        else if (at.AttackBonus < f->MinAttackBonus)
            why.push_back("needs base attack bonus " + std::to_string(f->MinAttackBonus) +
                          ", has " + std::to_string(at.AttackBonus));
    }
    if (f->MinSpellLevel > 0) {
        bool missing = false;
        // Missing tables are looked at after the level falls short, since classes that could be
        // read may already be enough.
        if (SpellLevel(level, false, &missing) < f->MinSpellLevel) {
            if (missing)
                unknown.push_back("spell level (a spell gain table is missing)");
            else
                why.push_back("needs spells of level " + std::to_string(f->MinSpellLevel));
        }
    }
    auto skill = [&](int s, int r) {
        if (s < 0) return;
        // A condition that names a skill without a rank count asks for at least one rank. Ranks
        // are totals up to and including this level, and a skill past the end of the list has 0.
        const int need = r > 0 ? r : 1;
        const int has =
            s < static_cast<int>(at.Ranks.size()) ? at.Ranks[static_cast<std::size_t>(s)] : 0;
        if (has < need)
            why.push_back("needs " + std::to_string(need) + " ranks of " + Tabs.SkillName(s) +
                          ", has " + std::to_string(has));
    };
    skill(f->ReqSkill, f->ReqSkillRanks);
    skill(f->ReqSkill2, f->ReqSkillRanks2);
    if (f->MinLevel > 0) {
        // With a class named, the minimum counts levels in that class; without one it counts
        // character levels. A class not yet taken has 0.
        if (f->MinLevelClass >= 0) {
            auto it = at.ClassLevels.find(f->MinLevelClass);
            const int has = it == at.ClassLevels.end() ? 0 : it->second;
            if (has < f->MinLevel)
                why.push_back("needs " + std::to_string(f->MinLevel) + " levels of " +
                              Tabs.ClassName(f->MinLevelClass));
        } else if (level < f->MinLevel) {
            why.push_back("needs character level " + std::to_string(f->MinLevel));
        }
    }
    if (f->MaxLevel > 0 && level > f->MaxLevel)
        why.push_back("only up to character level " + std::to_string(f->MaxLevel));
    if (f->MinFortSave > 0) {
        if (at.FortSave < 0)
            unknown.push_back("Fortitude save (a saving throw table is missing)");
        else if (at.FortSave < f->MinFortSave)
            why.push_back("needs Fortitude save " + std::to_string(f->MinFortSave));
    }
    if (f->Epic && level < 21) why.push_back("an epic feat, from level 21");
    return why.size() == before;
}

// Works the maximum out from the level rolls, the final Constitution and the toughness feats.
// Returns -1 when it cannot be known: no race or class table, no levels, or an inexact
// Constitution.
int TRules::MaxHitPoints() const {
    const TRaceRules* race = Tabs.Race(Hist.Race);
    if (!race || Facts.empty() || !Tabs.Usable()) return -1;
    const TLevelFacts& last = Facts.back();
    if (!last.AbilitiesExact[AbCon]) return -1;
    const int levels = static_cast<int>(Facts.size());
    int sum = 0;
    for (const TRulesLevel& l : Hist.Levels)
        sum += std::max(0, l.HitDie);
    // The final modifier counts for every level, earlier ones included. Rolls of 10, 8 and 6 with
    // Constitution 14 give 24 + 3 * 2 = 30, and Toughness makes it 33.
    sum += levels * Modifier(last.Abilities[AbCon]);
    for (int t : Tabs.FeatsWithConstant("FEAT_TOUGHNESS", false))
        if (HoldsFeat(levels, t)) {
            sum += levels;
            // The feat adds one point per level once, even if several rows carry the name. The
            // epic feats below have no such break: each row held adds its own 20.
            break;
        }
    for (int t : Tabs.FeatsWithConstant("FEAT_EPIC_TOUGHNESS_", true))
        if (HoldsFeat(levels, t)) sum += 20;
    return sum;
}

} // namespace vesk
