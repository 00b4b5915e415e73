// The spell book of a character or blueprint: the spells each class knows and has memorised,
// and a blueprint's special abilities, read and changed in the structure itself.
//
// A class's Entry in "ClassList" holds one list per spell level: "KnownList0".."KnownList9"
// (Entries with "Spell") and "MemorizedList0".."MemorizedList9" (Entries with "Spell",
// "SpellMetaMagic", "SpellFlags", and in characters "Ready", sometimes "SpellDomain"). A
// blueprint's "SpecAbilityList" holds "Spell", "SpellCasterLevel" and "SpellFlags".
//
// What the file holds is shown as it is: a list past level 9, a spell number the table lacks,
// a "Spell" of another type or missing. Nothing here is refused or tidied away; a change
// writes only the fields it is about, and a list the file lacks is made only when a spell is
// added to it. Spells learned here go to the totals only (the class's lists); the level
// history keeps what was learned on each level. Each change is one step of the structure's
// undo history.
//
// The game's side (names, the spell level each class learns a spell at, how many a class may
// know and prepare at its level) comes from the install's spells.2da, classes.2da and the
// classes' cls_spkn_*/cls_spgn_* tables, or without an install from the shipped lists
// ("Spells", "SpellClasses"), which give no numbers allowed.
#pragma once

#include "structures/Class_NwnData.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

class TGameInstall;
class TVeskLists;

/// Spell levels a class list may have: 0-9.
inline constexpr int SpellLevelCount = 10;

/// The metamagic bits of "SpellMetaMagic" and their names, in bit order.
struct TMetaMagic {
    int Bit;
    const char* Name;
};
const std::vector<TMetaMagic>& MetaMagicKinds();
/// The name of a metamagic value: empty for 0, the names of its bits joined by ", ", and
/// unknown bits as "Metamagic N".
std::string MetaMagicText(int value);

/// The game's spell tables as far as the spell book needs them.
class TSpellRules {
public:
    /// From the install's tables, with the shipped lists for names the install cannot give.
    static TSpellRules FromInstall(TGameInstall& install, const TVeskLists& shipped);
    /// From the shipped lists alone.
    static TSpellRules FromLists(const TVeskLists& lists);
    /// The program's install when one is in use, else the lists.
    static TSpellRules Current(const TVeskLists& lists);

    /// Rows of the spell table (spell numbers 0 .. Count-1).
    int SpellCount() const { return static_cast<int>(Spells.size()); }
    /// Whether the spell table has that row with a name.
    bool Known(int spell) const;
    /// The spell's name; "Spell N (unknown)" for a number the table lacks.
    std::string Name(int spell) const;
    /// Whether the class has a spell table (a spells.2da column to learn from).
    bool CastsSpells(int classId) const;
    /// The spells.2da column the class learns from; empty when none.
    std::string ColumnOf(int classId) const;
    /// The level the class learns the spell at; -1 when it cannot.
    int SpellLevel(int spell, int classId) const;
    /// The spells the class may learn at that level, by number.
    std::vector<int> SpellsOf(int classId, int level) const;
    /// How many spells of that level the class may know at its class level; none when the
    /// install has no such table.
    std::optional<int> KnownLimit(int classId, int classLevel, int spellLevel) const;
    /// How many spells of that level the class may prepare at its class level (the table's
    /// number, without ability bonus); none when the install has no such table.
    std::optional<int> PreparedLimit(int classId, int classLevel, int spellLevel) const;

private:
    using TLimits = std::vector<std::array<int, SpellLevelCount>>; // per class level - 1
    struct TSpell {
        std::string Name;
        std::string Label;                 // the table's, to tell a base-game row from a hak's own
        std::map<std::string, int> Levels; // lower-case column -> level
    };
    struct TClass {
        std::string Column;
        TLimits Known, Gained;
    };
    static std::optional<int> Limit(const TLimits& table, int classLevel, int spellLevel);
    std::vector<TSpell> Spells;
    std::map<int, TClass> Classes;
};

/// Which of a class's lists a spell is in.
enum class TSpellList { Known, Memorized };

/// One Entry of a class's spell list, as stored.
struct TStoredSpell {
    TBicEntry* Entry = nullptr;
    TSpellList List = TSpellList::Known;
    int Level = 0;          // from the list's label; may be past 9
    bool HasNumber = false; // "Spell" is an integer field
    int Spell = -1;         // its number when it is
    std::string Stored;     // "Spell" as stored (its text; empty when missing)
    int MetaMagic = -1;     // "SpellMetaMagic"; -1 when missing
    int Flags = -1;         // "SpellFlags"; -1 when missing
    int Ready = -1;         // "Ready", else the 1 bit of "SpellFlags"; -1 when neither
    int Domain = -1;        // "SpellDomain"; -1 when missing
};

/// One Entry of "SpecAbilityList", as stored.
struct TSpecialAbility {
    TBicEntry* Entry = nullptr;
    bool HasNumber = false;
    int Spell = -1;
    std::string Stored;
    int CasterLevel = -1; // "SpellCasterLevel"; -1 when missing
    int Flags = -1;       // "SpellFlags"; -1 when missing
};

/// A class of "ClassList" with its Entry.
struct TSpellClass {
    int Index = 0;       // position in ClassList
    int ClassId = -1;    // "Class"; -1 when missing
    int ClassLevel = -1; // "ClassLevel"; -1 when missing
    TBicEntry* Entry = nullptr;
    bool HasLists = false; // the Entry holds a known or memorised list
};

/// Every class of "ClassList" in order.
std::vector<TSpellClass> SpellClasses(TNwnData& data);
/// The classes to show a spell book for: those with a spell table or with spell lists.
std::vector<TSpellClass> CasterClasses(TNwnData& data, const TSpellRules& rules);
/// The spells of the class at that ClassList position: its known lists by level, then its
/// memorised lists by level, each in stored order; none when there is no such class.
std::vector<TStoredSpell> StoredSpells(TNwnData& data, int classIndex);
/// The display name of a stored spell ("Spell 9999 (unknown)" when the table lacks it).
std::string StoredSpellName(const TSpellRules& rules, bool hasNumber, int spell,
                            const std::string& stored);

/// Adds a spell to the class's known list of that level (0-9), making the list when the file
/// lacks it; the new Entry, or none when there is no such class or level.
TBicEntry* AddKnownSpell(TNwnData& data, int classIndex, int spell, int level);
/// Adds a memorised spell (ready, with the metamagic) to the class's list of that level,
/// with the fields the file's other memorised spells have; none when there is no such class.
TBicEntry* AddMemorizedSpell(TNwnData& data, int classIndex, int spell, int level,
                             int metaMagic = 0);
/// Removes a spell Entry from its list; the list stays, empty or not.
void RemoveSpellEntry(TNwnData& data, TBicEntry* entry);
/// Writes "SpellMetaMagic" of a memorised spell (made when missing).
void SetSpellMetaMagic(TNwnData& data, TBicEntry* entry, int metaMagic);
/// Writes whether a memorised spell is ready: "Ready" when it has one, else the 1 bit of
/// "SpellFlags" when it has that, else a new "Ready".
void SetSpellReady(TNwnData& data, TBicEntry* entry, bool ready);

/// The Entries of "SpecAbilityList" in order; none without the list.
std::vector<TSpecialAbility> SpecialAbilities(TNwnData& data);
/// Adds a special ability (making "SpecAbilityList" when the file lacks it); the new Entry.
TBicEntry* AddSpecialAbility(TNwnData& data, int spell, int casterLevel);

} // namespace vesk
