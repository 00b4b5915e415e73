#include "character/Header_NwnDataHL_Rules.h"

#include "character/Class_RulesChoices.h"
#include "character/Class_VeskLists.h"
#include "structures/Header_NwnDataHL.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

namespace vesk {

namespace {

std::string At(const char* path, int i) {
    return std::string(path) + "[" + std::to_string(i) + "]";
}

std::string LevelPath(int level, const char* label) {
    return "LvlStatList:" + std::string(label) + "[" + std::to_string(level) + "]";
}

// The List a root-level LIST Element holds; none when the label names no such Element.
TBicList* RootList(TNwnData& data, const char* label) {
    TBicElement* e = data.FindElement(label);
    if (!e->IsValid() || e->Type != TypeLIST) return nullptr;
    return e->Value.List();
}

// A level without a readable hit die or rank counts as 0 in the sums.
int Counted(std::int32_t v) {
    return v < 0 ? 0 : v;
}

int HitDieSum(TNwnData& data, int levels) {
    int sum = 0;
    for (int n = 0; n < levels; ++n)
        sum += Counted(GetElementInt(data, LevelPath(n, "LvlStatHitDie")));
    return sum;
}

int ConModifier(TNwnData& data) {
    return AbilityModifier(data, GetElementInt(data, "Con"));
}

int ToughnessBonus(TNwnData& data, int levels) {
    return HasFeat(data, ToughnessFeatName) ? levels : 0;
}

// The last ClassList Entry whose Class is ClassId; -1 when there is none.
int LastClassEntry(TNwnData& data, int classId) {
    int found = -1;
    int count = GetListCount(data, "ClassList");
    for (int j = 0; j < count; ++j)
        if (GetElementInt(data, At("ClassList:Class", j)) == classId) found = j;
    return found;
}

// The values an integer field of that type holds; none for other types.
bool IntegerRange(std::uint8_t type, std::int64_t& low, std::int64_t& high) {
    switch (type) {
    case TypeUINT8:
        low = 0, high = 255;
        return true;
    case TypeINT8:
        low = -128, high = 127;
        return true;
    case TypeUINT16:
        low = 0, high = 65535;
        return true;
    case TypeINT16:
        low = -32768, high = 32767;
        return true;
    case TypeUINT32:
        low = 0, high = 0xFFFFFFFFll;
        return true;
    case TypeINT32:
        low = std::numeric_limits<std::int32_t>::min();
        high = std::numeric_limits<std::int32_t>::max();
        return true;
    default:
        return false;
    }
}

// The root-level integer field of that label, if there is one.
TBicElement* RootInteger(TNwnData& data, const char* label, std::int64_t& low, std::int64_t& high) {
    TBicElement* e = data.FindElement(label);
    if (!e->IsValid() || !IntegerRange(e->Type, low, high)) return nullptr;
    return e;
}

// Moves a root-level integer field by Delta, kept within its type; nothing without the field.
void MoveRootInteger(TNwnData& data, const char* label, std::int64_t delta) {
    std::int64_t low = 0, high = 0;
    if (delta == 0 || !RootInteger(data, label, low, high)) return;
    std::int64_t now = std::clamp<std::int64_t>(GetElementInt(data, label) + delta, low, high);
    // A UINT32 reads back signed; the write takes the same bits.
    UpdateElementInt(data, label, static_cast<std::int32_t>(now));
}

// Hit dice of the classes, from one reading of the lists per rules call.
class THitDice {
public:
    int Of(int classId) {
        auto [at, added] = Known.try_emplace(classId, 0);
        if (!added) return at->second;
        int die = Lists.LookupInt("Classes", "hitdie", classId, "class");
        // Installed lists made from a table without the column fall back to the shipped ones.
        if (die <= 0 && InstalledListsInUse()) {
            if (!Shipped) Shipped = std::make_unique<TVeskLists>(ListsFilePath());
            die = Shipped->LookupInt("Classes", "hitdie", classId, "class");
        }
        at->second = die > 0 ? std::min(die, 255) : 0;
        return at->second;
    }

private:
    TVeskLists Lists;
    std::unique_ptr<TVeskLists> Shipped;
    std::map<int, int> Known;
};

// One level's roll and the range a new maximum may move it in: 1..its class's hit die (a
// roll of 0, as a new level has, comes up to 1; one above the die may stay); a level of a
// class of unknown hit die, or without its roll (counted 0), keeps it.
struct TRoll {
    int Roll;
    int Low;
    int High;
};

std::vector<TRoll> Rolls(TNwnData& data) {
    THitDice dice;
    std::vector<TRoll> rolls;
    const int levels = LevelCount(data);
    for (int n = 0; n < levels; ++n) {
        const int h = GetElementInt(data, LevelPath(n, "LvlStatHitDie"));
        if (h < 0) {
            rolls.push_back({0, 0, 0});
            continue;
        }
        const int die = dice.Of(GetElementInt(data, LevelPath(n, "LvlStatClass")));
        if (die <= 0)
            rolls.push_back({h, h, h});
        else
            rolls.push_back({h, 1, std::max(h, die)});
    }
    return rolls;
}

// The maximum the rules give for the history as it stands: the install's tables when they
// know the character, else the lists' formula (player or not).
int Formula(TNwnData& data) {
    if (const THitPointLimits l = CurrentHitPointLimits(data); l.Known) return l.Computed;
    int levels = LevelCount(data);
    return HitDieSum(data, levels) + levels * ConModifier(data) + ToughnessBonus(data, levels);
}

} // namespace

int ClassHitDie(int classId) {
    THitDice dice;
    return dice.Of(classId);
}

bool IsPlayerWithLevels(TNwnData& data) {
    if (!data.Loaded) return false;
    return ElementExists(data, "LvlStatList") && ElementExists(data, "SkillList") &&
           ElementExists(data, "FeatList") && GetElementInt(data, "IsNPC") != 1 &&
           GetElementInt(data, "IsPC") != 0;
}

int AbilityModifier(TNwnData& data, int score) {
    if (!data.Loaded) return 0;
    // Rounds toward minus infinity: 9 and 8 give -1, 7 gives -2.
    int d = score - 10;
    return d >= 0 ? d / 2 : -((-d + 1) / 2);
}

int LevelCount(TNwnData& data) {
    if (!data.Loaded) return 0;
    return GetListCount(data, "LvlStatList");
}

int MaxHitPointsLowerLimit(TNwnData& data) {
    if (!data.Loaded) return 0;
    // The install's tables when they know the character: every roll at least 1.
    if (const THitPointLimits l = CurrentHitPointLimits(data); l.Known) return l.Lower;
    int levels = LevelCount(data);
    int low = 0;
    for (const TRoll& r : Rolls(data))
        low += r.Low;
    return low + levels * ConModifier(data) + ToughnessBonus(data, levels);
}

int MaxHitPointsUpperLimit(TNwnData& data) {
    if (!data.Loaded) return 0;
    // The install's tables when they know the character: every roll its class's hit die.
    if (const THitPointLimits l = CurrentHitPointLimits(data); l.Known) return l.Upper;
    int levels = LevelCount(data);
    int high = 0;
    for (const TRoll& r : Rolls(data))
        high += r.High;
    return high + levels * ConModifier(data) + ToughnessBonus(data, levels);
}

int ComputedMaxHitPoints(TNwnData& data) {
    if (!IsPlayerWithLevels(data)) return 0;
    if (const THitPointLimits l = CurrentHitPointLimits(data); l.Known) return l.Computed;
    int levels = LevelCount(data);
    return HitDieSum(data, levels) + levels * ConModifier(data) + ToughnessBonus(data, levels);
}

bool DistributeMaxHitPoints(TNwnData& data, int target) {
    TEditStep editStep(data);
    if (!IsPlayerWithLevels(data)) return false;
    // With the install's tables every roll stays within 1..its class's hit die.
    if (TRuleTables* tables = CurrentRuleTables(); tables && CurrentHitPointLimits(data).Known)
        return DistributeHitPointsByRules(data, *tables, target);
    if (target < MaxHitPointsLowerLimit(data) || target > MaxHitPointsUpperLimit(data))
        return false;
    int d = target - ComputedMaxHitPoints(data);
    if (d == 0) return true;
    std::vector<TRoll> rolls = Rolls(data);
    const int levels = static_cast<int>(rolls.size());
    // Every roll first into its range (a new level's 0 becomes 1); then raising fills the
    // first levels upward, lowering empties the last levels downward. The new rolls are
    // worked out first and written only when they give the target.
    std::vector<int> now(rolls.size());
    for (std::size_t n = 0; n < rolls.size(); ++n) {
        now[n] = std::clamp(rolls[n].Roll, rolls[n].Low, rolls[n].High);
        d -= now[n] - rolls[n].Roll;
    }
    for (int i = 0; i < levels && d != 0; ++i) {
        const std::size_t n = static_cast<std::size_t>(d > 0 ? i : levels - 1 - i);
        const int step =
            d > 0 ? std::min(d, rolls[n].High - now[n]) : std::max(d, rolls[n].Low - now[n]);
        now[n] += step;
        d -= step;
    }
    if (d != 0) return false;
    for (int n = 0; n < levels; ++n)
        if (now[static_cast<std::size_t>(n)] != rolls[static_cast<std::size_t>(n)].Roll)
            UpdateElementInt(data, LevelPath(n, "LvlStatHitDie"), now[static_cast<std::size_t>(n)]);
    return true;
}

TMaxHitPointsRange MaxHitPointsRange(TNwnData& data) {
    TMaxHitPointsRange range;
    if (!data.Loaded) return range;
    if (IsPlayerWithLevels(data)) {
        range.Lower = MaxHitPointsLowerLimit(data);
        range.Upper = MaxHitPointsUpperLimit(data);
        range.Current = ComputedMaxHitPoints(data);
        range.ByRolls = true;
        return range;
    }
    std::int64_t low = 0, high = 0;
    // Without the player rules (no level history, or a non-player) nothing computes a
    // maximum: the stored one is what there is.
    if (!RootInteger(data, "MaxHitPoints", low, high)) return range;
    range.Lower = 1;
    range.Upper = static_cast<int>(std::min<std::int64_t>(high, std::numeric_limits<int>::max()));
    range.Current = GetElementInt(data, "MaxHitPoints");
    return range;
}

bool SetMaxHitPoints(TNwnData& data, int value) {
    TEditStep editStep(data); // the rolls, the maximum and the base hit points: one step
    const TMaxHitPointsRange range = MaxHitPointsRange(data);
    if (range.Upper < range.Lower || value < range.Lower || value > range.Upper) return false;
    if (range.Upper == 0 && !range.ByRolls) return false;
    if (!range.ByRolls) {
        UpdateElementInt(data, "MaxHitPoints", value);
        return true;
    }
    const int levels = LevelCount(data);
    const int rollsBefore = HitDieSum(data, levels);
    if (!DistributeMaxHitPoints(data, value)) return false;
    UpdateElementInt(data, "MaxHitPoints", value);
    MoveRootInteger(data, "HitPoints", HitDieSum(data, levels) - rollsBefore);
    return true;
}

bool HasFeat(TNwnData& data, const std::string& featName) {
    if (!data.Loaded) return false;
    // Fresh lists on every call, so that an edited lists file is seen at once.
    TVeskLists lists;
    int feat = lists.LookupInt("Feats", "feat", featName, "value");
    // The rules name feats in English; an install in another language names them otherwise,
    // so the shipped names stay the key.
    if (feat < 0 && InstalledListsInUse())
        feat = TVeskLists(ListsFilePath()).LookupInt("Feats", "feat", featName, "value");
    if (feat < 0) return false;
    int total = GetListCount(data, "FeatList");
    for (int i = 0; i < total; ++i)
        if (GetElementInt(data, At("FeatList:Feat", i)) == feat) return true;
    int levels = LevelCount(data);
    for (int n = 0; n < levels; ++n) {
        std::string list = LevelPath(n, "FeatList");
        int count = GetListCount(data, list);
        for (int m = 0; m < count; ++m)
            if (GetElementInt(data, list + At(":Feat", m)) == feat) return true;
    }
    return false;
}

TLevelHistory ReadLevelHistory(TNwnData& data) {
    TLevelHistory history;
    if (!data.Loaded || !ElementExists(data, "LvlStatList")) return history;
    history.Present = true;
    const int levels = LevelCount(data);
    for (int n = 0; n < levels; ++n) {
        TLevelRecord level;
        level.HitDie = Counted(GetElementInt(data, LevelPath(n, "LvlStatHitDie")));
        const std::string feats = LevelPath(n, "FeatList");
        const int featCount = GetListCount(data, feats);
        for (int m = 0; m < featCount; ++m) {
            const int feat = GetElementInt(data, feats + At(":Feat", m));
            if (feat >= 0) level.Feats.push_back(feat); // an Entry without its number adds none
        }
        const std::string ranks = LevelPath(n, "SkillList");
        const int rankCount = GetListCount(data, ranks);
        for (int s = 0; s < rankCount; ++s)
            level.Ranks.push_back(Counted(GetElementInt(data, ranks + At(":Rank", s))));
        history.Levels.push_back(std::move(level));
    }
    history.Formula = Formula(data);
    return history;
}

namespace {

std::map<int, int> FeatCounts(const TLevelHistory& history) {
    std::map<int, int> counts;
    for (const TLevelRecord& level : history.Levels)
        for (int feat : level.Feats)
            ++counts[feat];
    return counts;
}

int RankSum(const TLevelHistory& history, std::size_t s) {
    int sum = 0;
    for (const TLevelRecord& level : history.Levels)
        if (s < level.Ranks.size()) sum += level.Ranks[s];
    return sum;
}

int RollSum(const TLevelHistory& history) {
    int sum = 0;
    for (const TLevelRecord& level : history.Levels)
        sum += level.HitDie;
    return sum;
}

// Positions of the FeatList Entries holding Feat, in order.
std::vector<int> FeatEntries(TNwnData& data, int feat) {
    std::vector<int> found;
    const int count = GetListCount(data, "FeatList");
    for (int i = 0; i < count; ++i)
        if (GetElementInt(data, At("FeatList:Feat", i)) == feat) found.push_back(i);
    return found;
}

void MoveFeats(TNwnData& data, TBicList* feats, const TLevelHistory& before,
               const TLevelHistory& after) {
    const std::map<int, int> was = FeatCounts(before), is = FeatCounts(after);
    // Removed: the last Entries of each feat the history now holds less often.
    std::vector<TBicEntry*> removed;
    for (auto [feat, count] : was) {
        auto now = is.find(feat);
        int gone = count - (now == is.end() ? 0 : now->second);
        std::vector<int> held = FeatEntries(data, feat);
        for (auto it = held.rbegin(); gone > 0 && it != held.rend(); ++it, --gone)
            removed.push_back(feats->EntryAt(*it));
    }
    for (TBicEntry* entry : removed)
        data.DeleteEntry(entry);
    if (!removed.empty()) data.EnsureNumbers();
    // Added, in level order: a feat the history now holds more often, unless the totals
    // already hold it as often as the history does.
    std::map<int, int> toAdd;
    for (auto [feat, count] : is) {
        auto old = was.find(feat);
        const int more = count - (old == was.end() ? 0 : old->second);
        const int held = static_cast<int>(FeatEntries(data, feat).size());
        const int add = std::min(more, count - held);
        if (add > 0) toAdd[feat] = add;
    }
    // The new Entries take the struct code the others have.
    const std::uint32_t code = feats->Count() > 0 ? feats->EntryAt(0)->Code : 0;
    for (const TLevelRecord& level : after.Levels)
        for (int feat : level.Feats) {
            auto it = toAdd.find(feat);
            if (it == toAdd.end() || it->second == 0) continue;
            --it->second;
            SetElementInt(data, "FeatList:Feat", feat, true, TypeUINT16);
            if (feats->Count() > 0) {
                TBicEntry* added = feats->EntryAt(feats->Count() - 1);
                data.WillChange(added); // the undo history keeps the code it had
                added->Code = code;
            }
        }
}

} // namespace

void RebuildFromLevels(TNwnData& data, const TLevelHistory& before) {
    TEditStep editStep(data);
    if (!data.Loaded || !before.Present || !ElementExists(data, "LvlStatList")) return;
    const TLevelHistory after = ReadLevelHistory(data);

    if (ElementExists(data, "SkillList")) {
        const int skills = GetListCount(data, "SkillList");
        for (int s = 0; s < skills; ++s) {
            const std::size_t at = static_cast<std::size_t>(s);
            const int delta = RankSum(after, at) - RankSum(before, at);
            const std::string path = At("SkillList:Rank", s);
            const int rank = GetElementInt(data, path);
            if (delta != 0 && rank >= 0)
                UpdateElementInt(data, path, std::clamp(rank + delta, 0, 255));
        }
    }

    if (TBicList* feats = RootList(data, "FeatList")) MoveFeats(data, feats, before, after);

    // The stored maximum may hold what the formula does not know (an ability raised by a
    // class, an item's bonus): that part stays.
    std::int64_t low = 0, high = 0;
    if (RootInteger(data, "MaxHitPoints", low, high)) {
        const std::int64_t stored = GetElementInt(data, "MaxHitPoints");
        const std::int64_t now = after.Formula + (stored - before.Formula);
        if (now != stored)
            UpdateElementInt(data, "MaxHitPoints",
                             static_cast<std::int32_t>(std::clamp(now, low, high)));
    }
    MoveRootInteger(data, "HitPoints", RollSum(after) - RollSum(before));
}

void CreateLevelHistory(TNwnData& data) {
    TEditStep editStep(data);
    if (!data.Loaded || ElementExists(data, "LvlStatList")) return;
    AddListElement(data, "LvlStatList");
    if (!ElementExists(data, "ClassList")) {
        AddListElement(data, "ClassList");
        SetElementInt(data, "ClassList:Class", 1, true, TypeINT32);
        SetElementInt(data, "ClassList:ClassLevel[0]", 1, false, TypeINT16);
    }
    int classes = GetListCount(data, "ClassList");
    for (int n = 0; n < classes; ++n) {
        int classId = GetElementInt(data, At("ClassList:Class", n));
        int levels = GetElementInt(data, At("ClassList:ClassLevel", n));
        for (int j = 0; j < levels; ++j)
            AddLevel(data, classId, true);
    }
    if (LevelCount(data) == 0) return;

    // Every later rebuild sums the history, so the character's ranks and feats must be in
    // it: a history of empty levels would wipe them. They all go into the first level.
    int skills = GetListCount(data, "SkillList");
    for (int s = 0; s < skills; ++s) {
        int rank = GetElementInt(data, At("SkillList:Rank", s));
        if (rank > 0) UpdateElementInt(data, LevelPath(0, "SkillList") + At(":Rank", s), rank);
    }
    int feats = GetListCount(data, "FeatList");
    std::string firstFeats = LevelPath(0, "FeatList") + ":Feat";
    for (int m = 0; m < feats; ++m) {
        int feat = GetElementInt(data, At("FeatList:Feat", m));
        if (feat >= 0) SetElementInt(data, firstFeats, feat, true, TypeUINT16);
    }
}

bool AddLevel(TNwnData& data, int classId, bool rebuilding) {
    TEditStep editStep(data);
    if (!data.Loaded) return false;
    if (!rebuilding && !IsPlayerWithLevels(data)) return false;
    TBicList* history = RootList(data, "LvlStatList");
    if (!history) return false;

    TBicEntry templ;
    templ.Code = 0;
    templ.ParentList = history;
    TBicEntry* level = data.AddEntry(&templ);
    if (!level) return false;
    int k = history->Count() - 1;

    SetElementInt(data, LevelPath(k, "LvlStatHitDie"), 0, false, TypeUINT8);
    SetElementInt(data, LevelPath(k, "LvlStatClass"), classId, false, TypeUINT8);
    SetElementInt(data, LevelPath(k, "SkillPoints"), 0, false, TypeUINT16);
    AddListElement(data, "SkillList", level);
    int skills = GetListCount(data, "SkillList");
    std::string ranks = LevelPath(k, "SkillList") + ":Rank";
    for (int s = 0; s < skills; ++s)
        SetElementInt(data, ranks, 0, true, TypeUINT8);
    AddListElement(data, "FeatList", level);

    if (rebuilding) return true;
    // A class the character does not hold gains no ClassList Entry here.
    int j = LastClassEntry(data, classId);
    if (j < 0) return true;
    int old = GetElementInt(data, At("ClassList:ClassLevel", j));
    SetElementInt(data, At("ClassList:ClassLevel", j), old < 0 ? 1 : old + 1, false, TypeINT16);
    return true;
}

bool RemoveLevel(TNwnData& data, int k) {
    TEditStep editStep(data);
    if (!IsPlayerWithLevels(data)) return false;
    TBicList* history = RootList(data, "LvlStatList");
    if (!history || k < 0 || k >= history->Count()) return false;

    int classId = GetElementInt(data, LevelPath(k, "LvlStatClass"));
    data.DeleteEntry(history->EntryAt(k));

    TBicList* classes = RootList(data, "ClassList");
    if (!classes) return true;
    // A level of class 0 is counted against the first class, unless the character really
    // holds class 0 (a barbarian), whose own Entry it then belongs to.
    if (classId == 0 && LastClassEntry(data, 0) < 0)
        classId = GetElementInt(data, "ClassList:Class[0]");
    int j = LastClassEntry(data, classId);
    if (j < 0) return true;
    int c = GetElementInt(data, At("ClassList:ClassLevel", j)) - 1;
    if (c > 0) {
        SetElementInt(data, At("ClassList:ClassLevel", j), c, false, TypeINT16);
        return true;
    }
    data.DeleteEntry(classes->EntryAt(j));
    if (ElementExists(data, "MClassLevUpIn")) UpdateElementInt(data, "MClassLevUpIn", 0);
    return true;
}

std::vector<std::string> DescribeLevels(TNwnData& data, const TVeskLists& lists,
                                        const std::vector<int>& levels) {
    std::vector<std::string> lines;
    const std::vector<std::string> skillNames = lists.ListValues("Skills");
    for (int k : levels) {
        if (k < 0 || k >= LevelCount(data)) continue;
        std::string line =
            "Level " + std::to_string(k + 1) + " (" +
            lists.NameOfClass(GetElementInt(data, LevelPath(k, "LvlStatClass"))) +
            "), hit points " +
            std::to_string(Counted(GetElementInt(data, LevelPath(k, "LvlStatHitDie"))));
        const std::string feats = LevelPath(k, "FeatList");
        const int featCount = GetListCount(data, feats);
        std::string featText;
        for (int m = 0; m < featCount; ++m) {
            const int feat = GetElementInt(data, feats + At(":Feat", m));
            std::string name = lists.LookupText("Feats", "value", feat, "feat");
            if (name.empty()) name = "feat " + std::to_string(feat);
            featText += (featText.empty() ? "" : ", ") + name;
        }
        lines.push_back(std::move(line));
        if (!featText.empty()) lines.push_back("   Feats: " + featText);
        const std::string ranks = LevelPath(k, "SkillList");
        const int rankCount = GetListCount(data, ranks);
        std::string skillText;
        for (int s = 0; s < rankCount; ++s) {
            const int rank = GetElementInt(data, ranks + At(":Rank", s));
            if (rank <= 0) continue;
            const std::size_t at = static_cast<std::size_t>(s);
            const std::string name =
                at < skillNames.size() ? skillNames[at] : "skill " + std::to_string(s);
            skillText += (skillText.empty() ? "" : ", ") + name + " +" + std::to_string(rank);
        }
        if (!skillText.empty()) lines.push_back("   Skills: " + skillText);
    }
    return lines;
}

} // namespace vesk
