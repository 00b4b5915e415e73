// Small characters built in code for the rules and accessor tests, and the sample files.
#pragma once

#include "ResultPrinter.h"
#include "character/Class_VeskLists.h"
#include "structures/Class_NwnData.h"
#include "structures/Header_NwnDataHL.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vesk::test {

/// One level of a character's history.
struct TLevel {
    TLevel(int cls, int hitDie, std::vector<int> feats = {}, std::vector<int> ranks = {})
        : Class(cls), HitDie(hitDie), Feats(std::move(feats)), Ranks(std::move(ranks)) {}
    int Class;
    int HitDie;
    std::vector<int> Feats;
    std::vector<int> Ranks; // one per skill; missing ones are 0
};

/// What a built character holds.
struct TCharacter {
    int Con = 14;
    std::vector<std::pair<int, int>> Classes = {{4, 3}}; // (class, levels)
    std::vector<TLevel> Levels = {{4, 10}, {4, 8}, {4, 8}};
    std::vector<int> Feats;  // the total FeatList
    int Skills = 4;          // Entries of the total SkillList
    bool WithHistory = true; // a LvlStatList at all
    bool WithFeatList = true;
    int IsPC = 1;  // -1: no field
    int IsNPC = 0; // -1: no field
    int MClassLevUpIn = 5;
};

inline std::string Path(const std::string& p, int i) {
    return p + "[" + std::to_string(i) + "]";
}

/// The Entry of a List the path names; none when there is no such Entry.
inline TBicEntry* ListEntry(TNwnData& d, const std::string& listPath, int i) {
    TBicElement* e = d.FindElement(listPath);
    if (!e->IsValid() || e->Type != TypeLIST || !e->Value.List()) return nullptr;
    return e->Value.List()->EntryAt(i);
}

/// Replaces the structure with a character built from the description.
inline void Build(TNwnData& d, const TCharacter& c) {
    d.NewStructure("BIC ", "V3.2");

    SetElementText(d, "FirstName", "Test", false, TypeSTRING);
    SetElementInt(d, "Con", c.Con, false, TypeUINT8);
    if (c.IsPC >= 0) SetElementInt(d, "IsPC", c.IsPC, false, TypeUINT8);
    if (c.IsNPC >= 0) SetElementInt(d, "IsNPC", c.IsNPC, false, TypeUINT8);
    SetElementInt(d, "MaxHitPoints", 1, false, TypeINT16);
    SetElementInt(d, "MClassLevUpIn", c.MClassLevUpIn, false, TypeUINT8);

    AddListElement(d, "ClassList");
    for (auto [cls, lv] : c.Classes) {
        SetElementInt(d, "ClassList:Class", cls, true, TypeINT32);
        SetElementInt(d, "ClassList:ClassLevel[_]", lv, false, TypeINT16);
    }
    AddListElement(d, "SkillList");
    for (int s = 0; s < c.Skills; ++s)
        SetElementInt(d, "SkillList:Rank", 0, true, TypeUINT8);
    if (c.WithFeatList) {
        AddListElement(d, "FeatList");
        for (int f : c.Feats)
            SetElementInt(d, "FeatList:Feat", f, true, TypeUINT16);
    }
    if (!c.WithHistory) return;
    AddListElement(d, "LvlStatList");
    for (std::size_t k = 0; k < c.Levels.size(); ++k) {
        const TLevel& l = c.Levels[k];
        int n = static_cast<int>(k);
        SetElementInt(d, "LvlStatList:LvlStatHitDie", l.HitDie, true, TypeUINT8);
        SetElementInt(d, Path("LvlStatList:LvlStatClass", n), l.Class, false, TypeUINT8);
        SetElementInt(d, Path("LvlStatList:SkillPoints", n), 0, false, TypeUINT16);
        TBicEntry* level = ListEntry(d, "LvlStatList", n);
        AddListElement(d, "SkillList", level);
        for (int s = 0; s < c.Skills; ++s) {
            int r = s < static_cast<int>(l.Ranks.size()) ? l.Ranks[s] : 0;
            SetElementInt(d, Path("LvlStatList:SkillList", n) + ":Rank", r, true, TypeUINT8);
        }
        AddListElement(d, "FeatList", level);
        for (int f : l.Feats)
            SetElementInt(d, Path("LvlStatList:FeatList", n) + ":Feat", f, true, TypeUINT16);
    }
}

/// Hit dice of every level, in order (-1 for a level without one).
inline std::vector<int> HitDice(TNwnData& d) {
    std::vector<int> out;
    int n = GetListCount(d, "LvlStatList");
    for (int k = 0; k < n; ++k)
        out.push_back(GetElementInt(d, Path("LvlStatList:LvlStatHitDie", k)));
    return out;
}

/// Values of one field in every Entry of a List, in order.
inline std::vector<int> Column(TNwnData& d, const std::string& list, const std::string& field) {
    std::vector<int> out;
    int n = GetListCount(d, list);
    for (int i = 0; i < n; ++i)
        out.push_back(GetElementInt(d, Path(list + ":" + field, i)));
    return out;
}

/// Points the lookup lists at the shipped file for the test's lifetime (Toughness = 40).
class TShippedLists {
public:
    TShippedLists() : Before(ProgramFolderPath()) { SetProgramFolderPath(VESK_DATA_DIR); }
    ~TShippedLists() { SetProgramFolderPath(Before); }
    TShippedLists(const TShippedLists&) = delete;
    TShippedLists& operator=(const TShippedLists&) = delete;

private:
    std::string Before;
};

constexpr int Toughness = 40;

/// Loads a sample file into the structure; false (and a skip) when the samples are absent.
inline bool LoadSample(TNwnData& d, const std::string& name) {
    std::string file = std::string(VESK_SAMPLES_DIR) + "/" + name;
    if (!FileExists(file)) return false;
    d.Clear();
    TMemoryStream s = TMemoryStream::LoadFromFile(file);
    return d.LoadStructure(&s) == ResultSucceeded && d.Loaded;
}

} // namespace vesk::test
