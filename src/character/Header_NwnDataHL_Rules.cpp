#include "character/Header_NwnDataHL_Rules.h"

#include "character/Class_RulesChoices.h"
#include "character/Class_VeskLists.h"
#include "structures/Header_NwnDataHL.h"

#include <algorithm>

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

} // namespace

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
    return levels * ConModifier(data) + ToughnessBonus(data, levels);
}

int MaxHitPointsUpperLimit(TNwnData& data) {
    if (!data.Loaded) return 0;
    // The install's tables when they know the character: every roll its class's hit die.
    if (const THitPointLimits l = CurrentHitPointLimits(data); l.Known) return l.Upper;
    int levels = LevelCount(data);
    return levels * ConModifier(data) + 255 * levels + ToughnessBonus(data, levels);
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
    int levels = LevelCount(data);
    // Raising fills the first levels upward, lowering empties the last levels downward.
    int level = d > 0 ? 0 : levels - 1;
    while (d != 0 && level >= 0 && level < levels) {
        std::string path = LevelPath(level, "LvlStatHitDie");
        int h = GetElementInt(data, path);
        if (h >= 0) {
            int step = std::clamp(d, -255, 255);
            int now = h + step;
            if (now > 255) {
                step -= now - 255;
                now = 255;
            }
            if (now < 0) {
                step += -now;
                now = 0;
            }
            UpdateElementInt(data, path, now);
            d -= step;
        }
        // A level without its hit die takes no share; the rest go on to the next level.
        if (d != 0) level += d > 0 ? 1 : -1;
    }
    return d == 0;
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

void RebuildFromLevels(TNwnData& data) {
    TEditStep editStep(data);
    if (!data.Loaded || !ElementExists(data, "LvlStatList")) return;
    int levels = LevelCount(data);

    if (ElementExists(data, "SkillList")) {
        int skills = GetListCount(data, "SkillList");
        for (int s = 0; s < skills; ++s) {
            int sum = 0;
            for (int n = 0; n < levels; ++n)
                sum += Counted(GetElementInt(data, LevelPath(n, "SkillList") + At(":Rank", s)));
            UpdateElementInt(data, At("SkillList:Rank", s), sum);
        }
    }

    if (TBicList* feats = RootList(data, "FeatList")) {
        // The new Entries keep the struct code the old ones had.
        std::uint32_t code = feats->Count() > 0 ? feats->EntryAt(0)->Code : 0;
        data.ClearList(feats);
        for (int n = 0; n < levels; ++n) {
            std::string list = LevelPath(n, "FeatList");
            int count = GetListCount(data, list);
            for (int m = 0; m < count; ++m) {
                int feat = GetElementInt(data, list + At(":Feat", m));
                if (feat < 0) continue; // a level Entry without its feat number adds nothing
                SetElementInt(data, "FeatList:Feat", feat, true, TypeUINT16);
                if (feats->Count() > 0) {
                    TBicEntry* added = feats->EntryAt(feats->Count() - 1);
                    data.WillChange(added);
                    added->Code = code;
                }
            }
        }
    }

    // The game's maximum by the install's tables when they know the character (the race's
    // Constitution adjustment, a class's gains, Epic Toughness), else the lists' formula.
    if (const THitPointLimits l = CurrentHitPointLimits(data); l.Known) {
        UpdateElementInt(data, "MaxHitPoints", l.Computed);
        return;
    }
    UpdateElementInt(data, "MaxHitPoints",
                     HitDieSum(data, levels) + levels * ConModifier(data) +
                         ToughnessBonus(data, levels));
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

} // namespace vesk
