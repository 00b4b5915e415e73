/*
 * Reads and edits the spells a character or creature file stores, and judges them by tables of
 * spells and classes. TSpellRules is filled either from the shipped lists alone or from the
 * install's 2DA files laid over them; afterwards its lookups only read what was filled in. The
 * stored side walks from the root Entry through ClassList to the KnownList and MemorizedList
 * fields of a class, and hands out Entry pointers that the removing and setting functions take
 * back. Edits open a TEditStep first, and the adding functions copy the struct codes and field
 * types already used in the file. Adding does not consult the rules.
 */
#include "character/Class_Spells.h"

#include "character/Class_VeskLists.h"
#include "resources/Class_GameInstall.h"
#include "resources/Class_TalkTable.h"
#include "resources/Class_TwoDA.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_NwnDataHL.h"

#include <algorithm>
#include <charconv>

namespace vesk {

namespace {

constexpr std::uint16_t TwoDAType = 2017;
// The struct codes the game gives these Entries.
constexpr std::uint32_t SpellEntryCode = 3;
constexpr std::uint32_t AbilityEntryCode = 4;
// The bit of SpellFlags that StoredSpells reads when an Entry has no Ready field; new memorised
// spells and special abilities start with it set.
constexpr int ReadyBit = 1;

// False covers an empty name, a resource that cannot be read and a table that does not parse
// alike; the callers then keep what they had or leave the table empty.
bool Read2DA(TGameInstall& install, const std::string& name, TTwoDA& table) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (name.empty() || !install.Read(LowerCase(name), TwoDAType, bytes, error)) return false;
    return table.Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Text fit for a display name: one line, blanks trimmed.
std::string OneLine(const std::string& s) {
    // Each break or tab becomes one blank, so a "\r\n" inside the text leaves two; only the ends
    // are trimmed.
    std::string out;
    for (char c : s)
        out.push_back(c == '\r' || c == '\n' || c == '\t' ? ' ' : c);
    return Trim(out);
}

// The spells.2da column of a class whose classes.2da row names none: the one its spell gain
// table is named after, else the one its label is.
std::string GuessColumn(const std::string& gainTable, const std::string& label) {
    // The suffix must match all that follows the prefix: "CLS_SPGN_CLER" is lowered, leaves "cler"
    // and gives "Cleric". Wizard and sorcerer share one column.
    static const std::pair<const char*, const char*> bySuffix[] = {
        {"wiz", "Wiz_Sorc"}, {"sorc", "Wiz_Sorc"}, {"bard", "Bard"},  {"cler", "Cleric"},
        {"dru", "Druid"},    {"pal", "Paladin"},   {"rang", "Ranger"}};
    const std::string gain = LowerCase(gainTable);
    const std::string prefix = "cls_spgn_";
    // rfind with position 0 can match only at the start, so this is a "starts with" test.
    if (gain.rfind(prefix, 0) == 0)
        for (auto [suffix, column] : bySuffix)
            if (gain.substr(prefix.size()) == suffix) return column;
    const std::string lower = LowerCase(label);
    if (lower == "wizard" || lower == "sorcerer") return "Wiz_Sorc";
    for (const char* column : {"Bard", "Cleric", "Druid", "Paladin", "Ranger"})
        if (lower == LowerCase(column)) return column;
    // No column means no caster: FromInstall then leaves the class out of Classes.
    return {};
}

// One array for each table row, the first row being class level 1 as Limit reads it. A missing
// cell becomes 0, and values are held within 0..255.
std::vector<std::array<int, SpellLevelCount>> ReadLimits(const TTwoDA& t) {
    std::vector<std::array<int, SpellLevelCount>> rows;
    for (int r = 0; r < t.RowCount(); ++r) {
        std::array<int, SpellLevelCount> row{};
        for (int l = 0; l < SpellLevelCount; ++l)
            row[static_cast<std::size_t>(l)] = static_cast<int>(
                std::clamp<std::int64_t>(t.Int(r, "SpellLevel" + std::to_string(l), 0), 0, 255));
        rows.push_back(row);
    }
    return rows;
}

// The number after a list label's prefix ("KnownList12" -> 12); none when it is no such label.
std::optional<int> ListLevel(const std::string& label, const std::string& prefix) {
    // At least one character must follow the prefix, and at most six, so the number cannot
    // overflow an int.
    if (label.size() <= prefix.size() || label.size() > prefix.size() + 6) return std::nullopt;
    if (LowerCase(label.substr(0, prefix.size())) != LowerCase(prefix)) return std::nullopt;
    int n = 0;
    const char* first = label.data() + prefix.size();
    const char* last = label.data() + label.size();
    auto [p, ec] = std::from_chars(first, last, n);
    // The number must run to the end of the label: "KnownList3" gives 3, "KnownList3x" gives none.
    if (ec != std::errc() || p != last) return std::nullopt;
    return n;
}

// The first valid field of that label, whatever its case. A null Entry gives null, which lets
// callers pass on a lookup that found nothing, such as the missing model in AddMemorizedSpell.
TBicElement* Field(TBicEntry* entry, const char* label) {
    if (!entry) return nullptr;
    for (int i = 0; i < entry->ElementCount(); ++i) {
        TBicElement* e = entry->ElementAt(i);
        if (e && e->IsValid() && LowerCase(e->Label) == LowerCase(label)) return e;
    }
    return nullptr;
}

// Rests on the order of the type codes: whatever lies above TypeINT32 does not count as an integer
// here. Null is accepted and gives false.
bool IsInteger(const TBicElement* e) {
    return e && e->Type <= TypeINT32;
}

// -1 stands for a missing field and for one that is no integer, so a stored -1 cannot be told from
// these.
int IntField(TBicEntry* entry, const char* label) {
    TBicElement* e = Field(entry, label);
    return IsInteger(e) ? e->Value.AsInteger() : -1;
}

// A Spell field of another type yields no number, but its text is kept in stored so that
// StoredSpellName can still show what the file holds.
void ReadNumber(TBicEntry* entry, bool& hasNumber, int& spell, std::string& stored) {
    TBicElement* e = Field(entry, "Spell");
    hasNumber = IsInteger(e);
    spell = hasNumber ? e->Value.AsInteger() : -1;
    stored = e ? e->Value.ToText() : std::string();
}


// The template is a local that carries just the parent list and the code; the Entry to fill is the
// returned one.
TBicEntry* AddListEntry(TNwnData& data, TBicList* list, std::uint32_t code) {
    TBicEntry templ;
    templ.ParentList = list;
    templ.Code = code;
    return data.AddEntry(&templ);
}

// The List of the LIST field of that label in the Entry, made when Make and missing.
TBicList* ListOf(TNwnData& data, TBicEntry* entry, const std::string& label, bool make) {
    TBicElement* e = Field(entry, label.c_str());
    if (e && e->Type == TypeLIST && e->Value.List()) return e->Value.List();
    if (e || !make) return nullptr; // a field of that name of another type is left alone
    AddListElement(data, label, entry);
    // Looked up anew rather than taken for granted: if the field was not added, the result is null
    // and the caller stops.
    e = Field(entry, label.c_str());
    return e && e->Type == TypeLIST ? e->Value.List() : nullptr;
}

// classIndex is the position in ClassList, not the class's number in the tables. The list is not
// made when missing, so a mere lookup leaves the file unchanged.
TBicEntry* ClassEntry(TNwnData& data, int classIndex) {
    if (!data.Loaded) return nullptr;
    TBicList* classes = ListOf(data, data.RootEntry(), "ClassList", false);
    return classes ? classes->EntryAt(classIndex) : nullptr;
}

// The code of the first Entry of the class's lists with that prefix, else the game's.
std::uint32_t SiblingCode(TBicEntry* cls, const std::string& prefix) {
    // Lists of every level count, so a class with spells only at level 1 still gives its code to a
    // first spell of level 5. Empty lists are passed over, and cls must not be null.
    for (int i = 0; i < cls->ElementCount(); ++i) {
        TBicElement* e = cls->ElementAt(i);
        if (e && e->Type == TypeLIST && e->Value.List() && ListLevel(e->Label, prefix) &&
            e->Value.List()->Count() > 0)
            return e->Value.List()->EntryAt(0)->Code;
    }
    return SpellEntryCode;
}

// The first memorised spell Entry of any class of the file; none when there is none.
TBicEntry* AnyMemorized(TNwnData& data) {
    // Searches all classes, so that a class with no memorised spell yet can follow the field
    // layout used by another.
    TBicList* classes = ListOf(data, data.RootEntry(), "ClassList", false);
    for (int c = 0; classes && c < classes->Count(); ++c) {
        TBicEntry* cls = classes->EntryAt(c);
        for (int i = 0; cls && i < cls->ElementCount(); ++i) {
            TBicElement* e = cls->ElementAt(i);
            if (e && e->Type == TypeLIST && e->Value.List() &&
                ListLevel(e->Label, "MemorizedList") && e->Value.List()->Count() > 0)
                return e->Value.List()->EntryAt(0);
        }
    }
    return nullptr;
}

} // namespace

// ---- metamagic ---------------------------------------------------------------------------------

const std::vector<TMetaMagic>& MetaMagicKinds() {
    // Each kind is a bit of its own, so one stored value can combine several.
    static const std::vector<TMetaMagic> kinds = {{1, "Empower"}, {2, "Extend"},  {4, "Maximize"},
                                                  {8, "Quicken"}, {16, "Silent"}, {32, "Still"}};
    return kinds;
}

// Names the known bits in table order and gathers the others into one number: 69 is 64 + 4 + 1 and
// reads "Empower, Maximize, Metamagic 64". Zero gives an empty text.
std::string MetaMagicText(int value) {
    std::string out;
    int rest = value;
    for (const TMetaMagic& m : MetaMagicKinds()) {
        if (!(value & m.Bit)) continue;
        out += (out.empty() ? "" : ", ") + std::string(m.Name);
        rest &= ~m.Bit;
    }
    if (rest != 0)
        out += (out.empty() ? "" : ", ") + std::string("Metamagic ") + std::to_string(rest);
    return out;
}

// ---- the game's tables -------------------------------------------------------------------------

TSpellRules TSpellRules::FromLists(const TVeskLists& lists) {
    TSpellRules r;
    for (const TItemRecord& item : lists.ListItems("Spells")) {
        int n = -1;
        const std::string number = item.Get("spell");
        auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
        // The number becomes an index into Spells, so the upper bound also limits how far the
        // vector can grow.
        if (ec != std::errc() || n < 0 || n > 0xFFFF) continue;
        // Numbers may come in any order or with gaps; the rows between stay nameless, and Known
        // reports them as unknown. A first number of 5 makes six rows, five of them blank.
        if (r.Spells.size() <= static_cast<std::size_t>(n))
            r.Spells.resize(static_cast<std::size_t>(n) + 1);
        TSpell& s = r.Spells[static_cast<std::size_t>(n)];
        s.Name = item.Get("value");
        s.Label = item.Get("label");
        for (const auto& [key, value] : item.Pairs()) {
            const std::string lower = LowerCase(key);
            // Every other key of the item is taken as a spell column whose value is the spell's
            // level there. Keys are stored in lower case because SpellLevel looks them up that
            // way.
            if (lower == "spell" || lower == "label" || lower == "value" || lower == "index")
                continue;
            int level = -1;
            auto [q, ec2] = std::from_chars(value.data(), value.data() + value.size(), level);
            if (ec2 == std::errc() && level >= 0) s.Levels.emplace(LowerCase(key), level);
        }
    }
    for (const TItemRecord& item : lists.ListItems("SpellClasses")) {
        int cls = -1;
        const std::string number = item.Get("class");
        auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), cls);
        // Classes from the shipped lists get a column but no limit tables, so KnownLimit and
        // PreparedLimit answer none for them.
        if (ec != std::errc() || item.Get("column").empty()) continue;
        r.Classes[cls].Column = item.Get("column");
    }
    return r;
}

// Starts from the shipped lists and replaces the spells and the classes separately, each only if
// its 2DA can be read. An install lacking one of them keeps the shipped half.
TSpellRules TSpellRules::FromInstall(TGameInstall& install, const TVeskLists& shipped) {
    TSpellRules r = FromLists(shipped);
    TTwoDA spells;
    if (Read2DA(install, "spells", spells)) {
        // Built beside r.Spells, whose shipped rows are still needed below for the names; they are
        // replaced only after the loop.
        std::vector<TSpell> made(static_cast<std::size_t>(spells.RowCount()));
        for (int row = 0; row < spells.RowCount(); ++row) {
            TSpell& s = made[static_cast<std::size_t>(row)];
            const std::string label = spells.Cell(row, "Label");
            const std::int64_t strRef = spells.Int(row, "Name", -1);
            if (strRef >= 0 && strRef <= 0xFFFFFFFF)
                s.Name =
                    OneLine(ToCodePage(install.StrRefText(static_cast<std::uint32_t>(strRef))));
            // The shipped name only for the base game's own row: a hak's row of that number
            // is another spell.
            if (s.Name.empty() && static_cast<std::size_t>(row) < r.Spells.size()) {
                const TSpell& base = r.Spells[static_cast<std::size_t>(row)];
                if (LowerCase(base.Label) == LowerCase(label)) s.Name = base.Name;
            }
            // Last resort for a name: the label with blanks for underscores. A nameless row
            // labelled DELETED stays nameless, so SpellsOf never lists it.
            if (s.Name.empty() && !label.empty() && UpperCase(label) != "DELETED") {
                s.Name = label;
                std::replace(s.Name.begin(), s.Name.end(), '_', ' ');
            }
            // Every column after the script's that reads a level: the class columns and Innate.
            for (const std::string& column : spells.Columns()) {
                const std::string lower = LowerCase(column);
                if (lower == "label" || lower == "name") continue;
                // The whole cell must be a number from 0 to below SpellLevelCount; otherwise the
                // spell has no level in that column. Other columns with small numbers are stored
                // too, but SpellLevel reads only the column its class names.
                const std::string& cell = spells.Cell(row, column);
                int level = -1;
                auto [p, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), level);
                if (ec == std::errc() && p == cell.data() + cell.size() && level >= 0 &&
                    level < SpellLevelCount)
                    s.Levels.emplace(lower, level);
            }
        }
        r.Spells = std::move(made);
    }
    TTwoDA classes;
    if (Read2DA(install, "classes", classes)) {
        // The install's table decides alone which classes cast; shipped classes are not mixed in,
        // since a row number may mean another class here.
        r.Classes.clear();
        std::map<std::string, TLimits> read; // each table once
        // A table that cannot be read is remembered as an empty one, so it is not tried again, and
        // Limit answers none for it. The returned reference stays good while more tables are
        // added, as std::map does not move its elements.
        auto limits = [&](const std::string& name) -> const TLimits& {
            auto [at, added] = read.try_emplace(LowerCase(name));
            TTwoDA t;
            if (added && Read2DA(install, name, t)) at->second = ReadLimits(t);
            return at->second;
        };
        for (int row = 0; row < classes.RowCount(); ++row) {
            const std::string gain = classes.Cell(row, "SpellGainTable");
            std::string column = classes.Cell(row, "SpellTableColumn");
            if (column.empty() && !gain.empty())
                column = GuessColumn(gain, classes.Cell(row, "Label"));
            if (column.empty()) continue;
            TClass& c = r.Classes[row];
            c.Column = column;
            c.Gained = limits(gain);
            const std::string known = classes.Cell(row, "SpellKnownTable");
            // Without a table of known spells Known stays empty, which means "no limit stated" and
            // not a limit of zero.
            if (!known.empty()) c.Known = limits(known);
        }
    }
    return r;
}

// Asks for the install at each call and builds the rules afresh, so the result is a snapshot that
// does not follow later changes.
TSpellRules TSpellRules::Current(const TVeskLists& lists) {
    TGameInstall* install = CurrentInstall();
    if (install && install->IsValid()) return FromInstall(*install, lists);
    return FromLists(lists);
}

// A spell counts as known when its row exists and has a name; blank filler rows and nameless
// deleted ones do not.
bool TSpellRules::Known(int spell) const {
    return spell >= 0 && spell < SpellCount() &&
           !Spells[static_cast<std::size_t>(spell)].Name.empty();
}

std::string TSpellRules::Name(int spell) const {
    if (Known(spell)) return Spells[static_cast<std::size_t>(spell)].Name;
    return "Spell " + std::to_string(spell) + " (unknown)";
}

bool TSpellRules::CastsSpells(int classId) const {
    return !ColumnOf(classId).empty();
}

std::string TSpellRules::ColumnOf(int classId) const {
    auto it = Classes.find(classId);
    return it == Classes.end() ? std::string() : it->second.Column;
}

// -1 means the class has no column, the spell has no row, or the spell is not on that class's
// list. Level 0 is a real level, so test for a negative value and not for zero.
int TSpellRules::SpellLevel(int spell, int classId) const {
    const std::string column = LowerCase(ColumnOf(classId));
    if (column.empty() || spell < 0 || spell >= SpellCount()) return -1;
    const auto& levels = Spells[static_cast<std::size_t>(spell)].Levels;
    auto it = levels.find(column);
    return it == levels.end() ? -1 : it->second;
}

// Walks all spells, so the result is in order of spell number.
std::vector<int> TSpellRules::SpellsOf(int classId, int level) const {
    std::vector<int> out;
    for (int n = 0; n < SpellCount(); ++n)
        if (Known(n) && SpellLevel(n, classId) == level) out.push_back(n);
    return out;
}

// None means the tables give no answer, while 0 is a stated limit of no spells; callers must keep
// the two apart.
std::optional<int> TSpellRules::Limit(const TLimits& table, int classLevel, int spellLevel) {
    if (table.empty() || classLevel < 1 || spellLevel < 0 || spellLevel >= SpellLevelCount)
        return std::nullopt;
    // Past the table's last row the last row holds.
    const std::size_t row = std::min(static_cast<std::size_t>(classLevel), table.size()) - 1;
    // Class level 1 is row 0. With 20 rows, level 5 reads row 4, and level 25 is first cut to 20
    // and reads row 19.
    return table[row][static_cast<std::size_t>(spellLevel)];
}

std::optional<int> TSpellRules::KnownLimit(int classId, int classLevel, int spellLevel) const {
    auto it = Classes.find(classId);
    if (it == Classes.end()) return std::nullopt;
    return Limit(it->second.Known, classLevel, spellLevel);
}

std::optional<int> TSpellRules::PreparedLimit(int classId, int classLevel, int spellLevel) const {
    auto it = Classes.find(classId);
    if (it == Classes.end()) return std::nullopt;
    return Limit(it->second.Gained, classLevel, spellLevel);
}

// ---- the stored spells -------------------------------------------------------------------------

std::vector<TSpellClass> SpellClasses(TNwnData& data) {
    // Keeps one element for each ClassList Entry, casters or not, so Index is the position that
    // StoredSpells and the adding functions expect.
    std::vector<TSpellClass> out;
    if (!data.Loaded) return out;
    TBicList* classes = ListOf(data, data.RootEntry(), "ClassList", false);
    for (int i = 0; classes && i < classes->Count(); ++i) {
        TSpellClass c;
        c.Index = i;
        c.Entry = classes->EntryAt(i);
        c.ClassId = IntField(c.Entry, "Class");
        c.ClassLevel = IntField(c.Entry, "ClassLevel");
        for (int k = 0; c.Entry && k < c.Entry->ElementCount(); ++k) {
            const TBicElement* e = c.Entry->ElementAt(k);
            // One list of either kind is enough, even an empty one.
            if (e && e->Type == TypeLIST &&
                (ListLevel(e->Label, "KnownList") || ListLevel(e->Label, "MemorizedList")))
                c.HasLists = true;
        }
        out.push_back(c);
    }
    return out;
}

// A class that stores spell lists is kept even if the rules do not know it as a caster; otherwise
// its stored spells could not be reached.
std::vector<TSpellClass> CasterClasses(TNwnData& data, const TSpellRules& rules) {
    std::vector<TSpellClass> out;
    for (const TSpellClass& c : SpellClasses(data))
        if (c.HasLists || rules.CastsSpells(c.ClassId)) out.push_back(c);
    return out;
}

std::vector<TStoredSpell> StoredSpells(TNwnData& data, int classIndex) {
    std::vector<TStoredSpell> out;
    TBicEntry* cls = ClassEntry(data, classIndex);
    if (!cls) return out;
    for (TSpellList kind : {TSpellList::Known, TSpellList::Memorized}) {
        const std::string prefix = kind == TSpellList::Known ? "KnownList" : "MemorizedList";
        // The fields may stand in any order in the Entry, so the lists are gathered first and then
        // sorted by level. The result is all known spells, then all memorised ones, each from the
        // lowest level up and in file order within a list.
        std::vector<std::pair<int, TBicList*>> lists;
        for (int k = 0; k < cls->ElementCount(); ++k) {
            TBicElement* e = cls->ElementAt(k);
            if (!e || e->Type != TypeLIST || !e->Value.List()) continue;
            if (std::optional<int> level = ListLevel(e->Label, prefix))
                lists.emplace_back(*level, e->Value.List());
        }
        std::stable_sort(lists.begin(), lists.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto [level, list] : lists) {
            for (int n = 0; n < list->Count(); ++n) {
                TStoredSpell s;
                s.Entry = list->EntryAt(n);
                s.List = kind;
                s.Level = level;
                ReadNumber(s.Entry, s.HasNumber, s.Spell, s.Stored);
                if (kind == TSpellList::Memorized) {
                    s.MetaMagic = IntField(s.Entry, "SpellMetaMagic");
                    s.Flags = IntField(s.Entry, "SpellFlags");
                    s.Domain = IntField(s.Entry, "SpellDomain");
                    s.Ready = IntField(s.Entry, "Ready");
                    // Without a Ready field the flag bit decides: flags of 5 give 1, flags of 4
                    // give 0. The test for flags >= 0 matters because a missing field reads as -1,
                    // whose lowest bit is set and would pass for ready.
                    if (s.Ready < 0 && s.Flags >= 0) s.Ready = s.Flags & ReadyBit;
                }
                out.push_back(std::move(s));
            }
        }
    }
    return out;
}

// Takes the parts of a stored spell rather than the struct, so it serves memorised spells and
// special abilities alike.
std::string StoredSpellName(const TSpellRules& rules, bool hasNumber, int spell,
                            const std::string& stored) {
    if (hasNumber) return rules.Name(spell);
    return "Spell " + (stored.empty() ? std::string("(none)") : stored) + " (unknown)";
}

// Returns null, with no list made, when the class is not there or the level is out of range.
// Existing Entries are not compared, so adding a spell twice stores it twice.
TBicEntry* AddKnownSpell(TNwnData& data, int classIndex, int spell, int level) {
    TEditStep step(data); // one step of the undo history
    TBicEntry* cls = ClassEntry(data, classIndex);
    if (!cls || level < 0 || level >= SpellLevelCount) return nullptr;
    const std::uint32_t code = SiblingCode(cls, "KnownList");
    TBicList* list = ListOf(data, cls, "KnownList" + std::to_string(level), true);
    if (!list) return nullptr;
    TBicEntry* entry = AddListEntry(data, list, code);
    AddIntegerElement(data, entry, "Spell", TypeUINT16, spell);
    return entry;
}

TBicEntry* AddMemorizedSpell(TNwnData& data, int classIndex, int spell, int level, int metaMagic) {
    TEditStep step(data); // one step of the undo history
    TBicEntry* cls = ClassEntry(data, classIndex);
    if (!cls || level < 0 || level >= SpellLevelCount) return nullptr;
    // The fields the file's memorised spells have; a character's carry "Ready".
    TBicEntry* model = AnyMemorized(data);
    // The model must be taken before the new Entry is made: in a file without memorised spells the
    // bare new Entry would otherwise be found as its own model, and Ready would be left out. With
    // no model the file's signature decides.
    const bool ready = model ? Field(model, "Ready") != nullptr : data.Signature == "BIC ";
    const std::uint32_t code = SiblingCode(cls, "MemorizedList");
    TBicList* list = ListOf(data, cls, "MemorizedList" + std::to_string(level), true);
    if (!list) return nullptr;
    TBicEntry* entry = AddListEntry(data, list, code);
    // Each field with the type the file's own has.
    auto typeOf = [&](const char* label, std::uint8_t type) {
        // Field gives null for a null model, so the default type is used then, as it is when the
        // model's field is missing or no integer.
        const TBicElement* e = Field(model, label);
        return IsInteger(e) ? e->Type : type;
    };
    AddIntegerElement(data, entry, "Spell", typeOf("Spell", TypeUINT16), spell);
    AddIntegerElement(data, entry, "SpellMetaMagic", typeOf("SpellMetaMagic", TypeUINT8), metaMagic);
    // The flag is set even when Ready is written as well, so the spell reads as ready by either
    // field.
    AddIntegerElement(data, entry, "SpellFlags", typeOf("SpellFlags", TypeUINT8), ReadyBit);
    if (ready) AddIntegerElement(data, entry, "Ready", typeOf("Ready", TypeUINT8), 1);
    return entry;
}

void RemoveSpellEntry(TNwnData& data, TBicEntry* entry) {
    TEditStep step(data); // one step of the undo history
    // An Entry that belongs to no list is left alone.
    if (entry && entry->ParentList) data.DeleteEntry(entry);
}

void SetSpellMetaMagic(TNwnData& data, TBicEntry* entry, int metaMagic) {
    if (!entry) return;
    TEditStep step(data); // one step of the undo history
    if (TBicElement* e = Field(entry, "SpellMetaMagic")) {
        // Must come before SetInteger, or the undo history would record the new value as the old
        // one.
        data.WillChange(e); // the history keeps the old value
        e->Value.SetInteger(metaMagic);
    } else
        AddIntegerElement(data, entry, "SpellMetaMagic", TypeUINT8, metaMagic);
}

// Writes in the order StoredSpells reads: Ready if the Entry has it, else the bit in SpellFlags.
// When Ready exists the flags are left as they are, since they are not consulted then.
void SetSpellReady(TNwnData& data, TBicEntry* entry, bool ready) {
    if (!entry) return;
    TEditStep step(data);
    if (TBicElement* e = Field(entry, "Ready")) {
        data.WillChange(e);
        e->Value.SetInteger(ready ? 1 : 0);
    } else if (TBicElement* flags = Field(entry, "SpellFlags"); IsInteger(flags)) {
        const int v = flags->Value.AsInteger();
        data.WillChange(flags);
        // Only the ready bit changes: flags of 5 become 4 when the spell is spent, and 5 again
        // when it is readied.
        flags->Value.SetInteger(ready ? (v | ReadyBit) : (v & ~ReadyBit));
    } else {
        // With neither field to change, Ready is added, which StoredSpells prefers over the flags.
        AddIntegerElement(data, entry, "Ready", TypeUINT8, ready ? 1 : 0);
    }
}

// The abilities hang on the root Entry and not on a class, so they carry a caster level of their
// own. A missing list gives an empty result and is not made.
std::vector<TSpecialAbility> SpecialAbilities(TNwnData& data) {
    std::vector<TSpecialAbility> out;
    if (!data.Loaded) return out;
    TBicList* list = ListOf(data, data.RootEntry(), "SpecAbilityList", false);
    for (int n = 0; list && n < list->Count(); ++n) {
        TSpecialAbility a;
        a.Entry = list->EntryAt(n);
        ReadNumber(a.Entry, a.HasNumber, a.Spell, a.Stored);
        a.CasterLevel = IntField(a.Entry, "SpellCasterLevel");
        a.Flags = IntField(a.Entry, "SpellFlags");
        out.push_back(std::move(a));
    }
    return out;
}

TBicEntry* AddSpecialAbility(TNwnData& data, int spell, int casterLevel) {
    TEditStep step(data); // one step of the undo history
    if (!data.Loaded) return nullptr;
    TBicList* list = ListOf(data, data.RootEntry(), "SpecAbilityList", true);
    if (!list) return nullptr;
    // Read before the new Entry is added; afterwards the list would no longer be empty and its
    // first Entry could be the new one itself.
    const std::uint32_t code = list->Count() > 0 ? list->EntryAt(0)->Code : AbilityEntryCode;
    TBicEntry* entry = AddListEntry(data, list, code);
    AddIntegerElement(data, entry, "Spell", TypeUINT16, spell);
    AddIntegerElement(data, entry, "SpellCasterLevel", TypeUINT8, casterLevel);
    AddIntegerElement(data, entry, "SpellFlags", TypeUINT8, ReadyBit);
    return entry;
}

} // namespace vesk
