// TNwnPC: the character as the pages and the Classes and Levels Wizard see it. It owns the
// open document and answers typed questions about the loaded character by field label; it
// keeps no character data of its own, so every accessor reads or writes the structure at the
// moment it is called. Integer reads answer -1 for a missing or non-integer field, texts are
// empty and counts 0; writes go only into fields that exist (creating writes belong to the
// pages and the character rules).
#pragma once

#include "character/Class_VeskLists.h"
#include "documents/Class_NwnFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesk {

class TUserInterface;

/// A structure as it was at one moment, so that a change that fails part-way can put
/// everything back. A structure that keeps an undo history opens a step for the snapshot's
/// lifetime (the change is then one step of the history, and Restore undoes just it); one
/// without is kept as its written bytes. The names it came from are kept either way.
class TStructureSnapshot {
public:
    /// Takes the snapshot of Data now (nothing when it is not loaded).
    explicit TStructureSnapshot(TNwnData& data);
    ~TStructureSnapshot();
    TStructureSnapshot(const TStructureSnapshot&) = delete;
    TStructureSnapshot& operator=(const TStructureSnapshot&) = delete;
    /// Puts the structure back as it was when the snapshot was taken.
    void Restore();

private:
    TNwnData& Data;
    bool WasLoaded;
    bool Stepped = false; // a step of the history is open for the snapshot
    std::vector<std::uint8_t> Bytes;
    bool Kept = false; // Bytes hold the structure (it could be written)
    std::string Signature, Version;
};

class TNwnPC {
public:
    /// The document's dialogs go to UI (none: every dialog answers as cancelled).
    explicit TNwnPC(TUserInterface* ui = nullptr, bool ownerIsForm = true);
    ~TNwnPC();
    TNwnPC(const TNwnPC&) = delete;
    TNwnPC& operator=(const TNwnPC&) = delete;

    /// The open document; it owns the structure and its loaded flag.
    TNwnFile Document;
    /// Log file handed to the structure loader on every open.
    std::string LoadLogName = "LoadITPLog.vesk.txt";
    /// Log level handed to the structure loader on every open (0-3).
    std::uint8_t LoadLogLevel = 2;

    /// The loaded structure.
    TNwnData& Data() { return Document.Data; }
    /// The document's loaded flag (the pages check it before calling).
    bool Loaded() const { return Document.Loaded; }
    /// This object's own lookup lists (read from the program folder on first use).
    TVeskLists& Lists();
    /// Drops this object's lookup lists, so that the next use reads them again.
    void ReloadLists();

    // ---- General operations ----
    /// GetElementInt of the path: -1 when missing or not an integer.
    std::int32_t GetInt(const std::string& path);
    /// GetElementText of the path: empty when missing.
    std::string GetText(const std::string& path);
    /// Entries of the List the path names; 0 when there is none.
    int ListCount(const std::string& path);
    /// Writes the value into the field when it exists; nothing otherwise.
    void SetInt(const std::string& path, std::int32_t value);
    /// Closes the current document and opens a character (empty name: the open dialog asks).
    bool OpenCharacter(const std::string& fileName = {});
    /// Saves from the first Entry (empty name: the save dialog asks; else as ITP file).
    bool SaveCharacter(const std::string& fileName = {});

    // ---- Abilities, saves, wealth ----
    /// "Str" as an integer.
    std::int32_t Str() { return GetInt("Str"); }
    /// "Dex" as an integer.
    std::int32_t Dex() { return GetInt("Dex"); }
    /// "Con" as an integer.
    std::int32_t Con() { return GetInt("Con"); }
    /// "Int" as an integer.
    std::int32_t Int() { return GetInt("Int"); }
    /// "Wis" as an integer.
    std::int32_t Wis() { return GetInt("Wis"); }
    /// "Cha" as an integer.
    std::int32_t Cha() { return GetInt("Cha"); }
    /// "Age" as an integer.
    std::int32_t Age() { return GetInt("Age"); }
    /// "FortSaveThrow" as an integer.
    std::int32_t FortSaveThrow() { return GetInt("FortSaveThrow"); }
    /// "RefSaveThrow" as an integer.
    std::int32_t RefSaveThrow() { return GetInt("RefSaveThrow"); }
    /// "WillSaveThrow" as an integer.
    std::int32_t WillSaveThrow() { return GetInt("WillSaveThrow"); }
    /// "Gold" as an integer.
    std::int32_t Gold() { return GetInt("Gold"); }
    /// "Experience" as an integer.
    std::int32_t Experience() { return GetInt("Experience"); }

    // ---- Alignment ----
    /// "LawfulChaotic" as an integer.
    std::int32_t LawfulChaotic() { return GetInt("LawfulChaotic"); }
    /// Writes "LawfulChaotic" when it exists.
    void SetLawfulChaotic(std::int32_t v) { SetInt("LawfulChaotic", v); }
    /// "GoodEvil" as an integer.
    std::int32_t GoodEvil() { return GetInt("GoodEvil"); }
    /// Writes "GoodEvil" when it exists.
    void SetGoodEvil(std::int32_t v) { SetInt("GoodEvil", v); }

    // ---- Hit points ----
    /// The current hit points: "CurrentHitPoints", or "PregameCurrent" without it.
    std::int32_t HitPoints();
    /// The value into "CurrentHitPoints" and "PregameCurrent" (those that exist); never into
    /// "HitPoints", the base maximum of the level rolls.
    void SetHitPoints(std::int32_t v);
    /// A player with levels: the maximum computed from the level history (the stored field is
    /// not read). Any other structure: its stored "MaxHitPoints" (0 without one).
    std::int32_t MaxHitPoints();
    /// A player with levels: spreads the value over the level hit dice and, when that works,
    /// writes it into "MaxHitPoints". Any other structure: the value into its "MaxHitPoints"
    /// when it is at least 1 and the field holds it.
    void SetMaxHitPoints(std::int32_t v);
    /// floor((score - 10) / 2); 0 when nothing is loaded.
    int AbilityModifier(int score);

    // ---- Texts ----
    /// "FirstName" as text.
    std::string FirstName() { return GetText("FirstName"); }
    /// "LastName" as text.
    std::string LastName() { return GetText("LastName"); }
    /// "Deity" as text.
    std::string Deity() { return GetText("Deity"); }
    /// "Subrace" as text.
    std::string Subrace() { return GetText("Subrace"); }
    /// "Description" as text.
    std::string Description() { return GetText("Description"); }
    /// "Portrait" as text.
    std::string Portrait() { return GetText("Portrait"); }

    // ---- Classes and levels ----
    /// Entries of "ClassList".
    int ClassCount() { return ListCount("ClassList"); }
    /// ClassList:Class[i]; -1 when missing.
    std::int32_t ClassId(int i);
    /// Lookup name of ClassId(i); empty when none.
    std::string ClassName(int i);
    /// ClassList:ClassLevel[i]; 0 beyond the last Entry, -1 when the field is missing.
    std::int32_t ClassLevel(int i);
    /// Class of level N: level 0 from ClassList:Class[0], the others from LvlStatList.
    std::int32_t LevelClassId(int n);
    /// Lookup name of LevelClassId(n); empty when none.
    std::string LevelClassName(int n);
    /// Number of levels in the history.
    int LevelCount();
    /// Domain1 of the last ClassList Entry that has one; -1 when none has.
    std::int32_t Domain1() { return Domain("Domain1"); }
    /// The value into Domain1 of every ClassList Entry that has one.
    void SetDomain1(std::int32_t v) { SetDomain("Domain1", v); }
    /// Domain2 of the last ClassList Entry that has one; -1 when none has.
    std::int32_t Domain2() { return Domain("Domain2"); }
    /// The value into Domain2 of every ClassList Entry that has one.
    void SetDomain2(std::int32_t v) { SetDomain("Domain2", v); }

    // ---- Feats and skills (N < 0: the totals; else level N of a player with levels) ----
    /// Entries of "FeatList" (N < 0) or of LvlStatList:FeatList[N].
    int FeatCount(int n);
    /// The feat numbers as decimal texts ("-1" for a missing one); List is emptied first;
    /// nothing happens without a list.
    void FeatIds(int n, std::vector<std::string>* list);
    /// Entries of "SkillList" (N < 0) or of LvlStatList:SkillList[N].
    int SkillCount(int n);
    /// The skill ranks as decimal texts ("-1" for a missing one); as FeatIds.
    void SkillRanks(int n, std::vector<std::string>* list);

private:
    std::unique_ptr<TVeskLists> FLists;
    std::int32_t Domain(const char* label);
    void SetDomain(const char* label, std::int32_t v);
    int LevelListCount(int n, const char* label);
    void LevelListValues(int n, const char* list, const char* field, std::vector<std::string>* out);
};

} // namespace vesk
