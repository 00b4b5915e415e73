// The spell book on the sample sorcerer and wizard and on built files: the stored spells read
// exactly, adding and removing known and memorised spells, metamagic and ready, special
// abilities, bad input kept as it is, names and numbers from the shipped lists and from a
// fixture install with a hak's own spell, and the level history left as it was.
#include "../resources/ResourceFixtures.h"
#include "CharacterFixtures.h"
#include "ResultPrinter.h"
#include "character/Class_Spells.h"
#include "character/Class_VeskLists.h"
#include "character/Header_NwnDataHL_Rules.h"
#include "resources/Class_GameInstall.h"

#include <algorithm>
#include <regex>
#include <set>

using namespace vesk;
using namespace vesk::test;

namespace {

// The .bic is a character and the two .utc files are blueprints. The choice matters for ready
// marks: the blueprint wizard keeps them in SpellFlags, while a spell memorised by the character
// gets a Ready field.
const char* const Sorcerer = "rollnw_testsorcpc1.bic";
const char* const Wizard = "rollnw_wizard_pm.utc";
const char* const Chicken = "rollnw_nw_chicken.utc";

// The dump's lines without what moves when anything is added (numbers and offsets).
std::multiset<std::string> Lines(TNwnData& d) {
    // Adding one entry renumbers those behind it, so without this the comparison would report
    // lines that nobody edited.
    static const std::regex index(R"( index="\d+")");
    // A LIST line keeps its name and type and loses its value, which is why the expected texts
    // below read type="LIST"> with nothing between.
    static const std::regex offset(R"re((type="(LIST|CAPREF)") value="-?\d+")re");
    // A multiset, because lines such as </entry> occur many times: one more copy has to show up as
    // one gained line.
    std::multiset<std::string> out;
    const std::string text = d.XmlText();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may have no line feed; end is then the text size, and start = end + 1
        // below ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        line = std::regex_replace(std::regex_replace(line, index, ""), offset, "$1");
        // Indentation goes too, so a line compares equal at any depth. The second empty check is
        // needed because erasing the tab may have left nothing for back() to read.
        while (!line.empty() && (line.front() == '\t' || line.back() == '\r')) {
            if (line.front() == '\t') line.erase(0, 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
        }
        out.insert(line);
        start = end + 1;
    }
    return out;
}

// Lines of A that B lacks, as "- ", and of B that A lacks, as "+ ", sorted.
std::vector<std::string> Changes(const std::multiset<std::string>& a,
                                 const std::multiset<std::string>& b) {
    std::vector<std::string> lost, gained, out;
    // Both sets are sorted, as set_difference requires, and copies are counted: three against two
    // leaves one. An edited value therefore appears twice, as a lost line and as a gained one.
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(lost));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(gained));
    // All losses come first, then all gains, each group in string order. Expected vectors must
    // follow that: </entry> stands before <element, and <element before <entry.
    for (const std::string& l : lost)
        out.push_back("- " + l);
    for (const std::string& g : gained)
        out.push_back("+ " + g);
    return out;
}

// Written and read back, as a save and an open do.
void SaveAndReload(TNwnData& d) {
    TMemoryStream stream;
    MustSucceed(d.WriteStructure(&stream), "writing the structure");
    // Back to the start, so that the load reads what was just written.
    stream.Seek(0);
    // The data is emptied before loading, so what the tests see afterwards comes from the stream
    // alone. Entry pointers taken earlier belong to the old content; the tests fetch theirs again
    // through StoredSpells.
    d.Clear();
    // ASSERT_EQ needs a function that returns void. A failure leaves this helper and not the test
    // that called it.
    ASSERT_EQ(d.LoadStructure(&stream), ResultSucceeded);
}

// (list, level, spell) of every stored spell of the class.
std::vector<std::tuple<TSpellList, int, int>> Book(TNwnData& d, int classIndex) {
    // Entry pointers are left out on purpose: books can then be compared by value across a reload
    // or a rebuild. The order of StoredSpells is kept, so a moved spell counts as a difference.
    std::vector<std::tuple<TSpellList, int, int>> out;
    for (const TStoredSpell& s : StoredSpells(d, classIndex))
        out.emplace_back(s.List, s.Level, s.Spell);
    return out;
}

// Every spell of the level history's known and removed lists, level by level.
std::vector<std::string> HistorySpells(TNwnData& d) {
    std::vector<std::string> out;
    const int levels = GetListCount(d, "LvlStatList");
    // Each text names the zero-based level, the list with its spell level, and the spell: 37 in
    // KnownList0 of the first level gives "0KnownList0:37". Equal vectors therefore mean the same
    // spells in the same places and order.
    for (int n = 0; n < levels; ++n)
        for (const char* list : {"KnownList", "KnownRemoveList"})
            for (int l = 0; l < SpellLevelCount; ++l)
                for (int spell :
                     Column(d, Path("LvlStatList:" + std::string(list) + std::to_string(l), n),
                            "Spell"))
                    out.push_back(std::to_string(n) + list + std::to_string(l) + ":" +
                                  std::to_string(spell));
    return out;
}

std::vector<int> LevelCounts(TNwnData& d, int classIndex, TSpellList list) {
    std::vector<int> counts(SpellLevelCount, 0);
    // The level comes from the list's name in the file and can lie past the table, as KnownList12
    // does in a later test; without the bound it would index outside counts.
    for (const TStoredSpell& s : StoredSpells(d, classIndex))
        if (s.List == list && s.Level < SpellLevelCount)
            ++counts[static_cast<std::size_t>(s.Level)];
    return counts;
}

class Spells : public ::testing::Test {
protected:
    // Members are built in the order they stand here. Shipped comes before Lists, and Lists must
    // stay above Rules, whose initialiser reads it. GoogleTest makes a new fixture object per
    // test, so Data starts out empty.
    TShippedLists Shipped;
    TNwnData Data;
    TVeskLists Lists;
    TSpellRules Rules = TSpellRules::FromLists(Lists);
};

} // namespace

TEST_F(Spells, SamplesShowExactlyTheirStoredSpells) {
    if (!LoadSample(Data, Sorcerer)) GTEST_SKIP() << "samples absent";
    // Read from the file independently: the sorcerer knows these, in this order.
    const std::vector<std::vector<int>> known = {
        {37, 100, 144, 151}, {102, 174, 107, 86, 165}, {120, 115, 175, 90, 93}, {58, 21, 176, 78},
        {172, 47, 375, 368}, {99, 179, 23, 71},        {14, 72, 180},           {123, 169}};
    // The outer index is the spell level: 102 stands first in the second row and becomes (Known,
    // 1, 102). Comparing whole books also proves that the sorcerer has no memorised spells.
    std::vector<std::tuple<TSpellList, int, int>> expected;
    for (std::size_t l = 0; l < known.size(); ++l)
        for (int spell : known[l])
            expected.emplace_back(TSpellList::Known, static_cast<int>(l), spell);
    EXPECT_EQ(Book(Data, 0), expected);
    const std::vector<TSpellClass> casters = CasterClasses(Data, Rules);
    ASSERT_EQ(casters.size(), 1u);
    EXPECT_EQ(casters[0].ClassId, 9);
    EXPECT_EQ(casters[0].ClassLevel, 15);
    const TStoredSpell first = StoredSpells(Data, 0).front();
    EXPECT_EQ(StoredSpellName(Rules, first.HasNumber, first.Spell, first.Stored), "Daze");

    // An assertion and no skip: with the first sample present, the second has to be there as well.
    ASSERT_TRUE(LoadSample(Data, Wizard));
    // One count per spell level from 0 to 9. A prepared caster's spells are in the memorised
    // lists, so the known counts below are ten zeros.
    EXPECT_EQ(LevelCounts(Data, 0, TSpellList::Memorized),
              (std::vector<int>{4, 5, 5, 5, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(LevelCounts(Data, 0, TSpellList::Known), std::vector<int>(10, 0));
    const std::vector<TStoredSpell> wizard = StoredSpells(Data, 0);
    // Levels come in rising order and level 9 is empty, so the last spell is the single one of
    // level 8.
    EXPECT_EQ(wizard.back().Spell, 367);
    for (const TStoredSpell& s : wizard) {
        EXPECT_EQ(s.MetaMagic, 0);
        EXPECT_EQ(s.Ready, 1) << "a blueprint keeps ready in its flags";
        EXPECT_EQ(s.Domain, -1);
    }
    EXPECT_TRUE(SpecialAbilities(Data).empty());
}

TEST_F(Spells, ShippedListsNameSpellsAndTheirLevelPerClass) {
    struct TCase {
        int Spell, Class, Level;
        const char* Name;
    };
    // The level depends on the class as well as the spell: Aid is level 2 for class 2, level 3 for
    // class 7, and -1 for class 9, which cannot cast it.
    const TCase cases[] = {
        {37, 9, 0, "Daze"},    {37, 10, 0, "Daze"}, {102, 1, 1, "Mage Armor"},
        {1, 2, 2, "Aid"},      {1, 7, 3, "Aid"},    {1, 9, -1, "Aid"},
        {3, 3, 2, "Barkskin"}, {37, 4, -1, "Daze"}, {368, 1, 6, "Ice Storm"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Rules.Name(c.Spell), c.Name);
        EXPECT_EQ(Rules.SpellLevel(c.Spell, c.Class), c.Level);
    }
    // Classes 9 and 10 share one column, so a spell has the same level for both.
    EXPECT_EQ(Rules.ColumnOf(9), "Wiz_Sorc");
    EXPECT_EQ(Rules.ColumnOf(10), "Wiz_Sorc");
    EXPECT_FALSE(Rules.CastsSpells(4)); // the fighter
    // An unknown number stays in the text, so whoever reads it can still tell which value the file
    // holds.
    EXPECT_EQ(Rules.Name(9999), "Spell 9999 (unknown)");
    EXPECT_EQ(Rules.Name(-1), "Spell -1 (unknown)");
    // SpellsOf takes the exact level: 37 is level 0 for class 10 and is listed, 102 is level 1 and
    // is not.
    const std::vector<int> cantrips = Rules.SpellsOf(10, 0);
    EXPECT_NE(std::find(cantrips.begin(), cantrips.end(), 37), cantrips.end());
    EXPECT_EQ(std::find(cantrips.begin(), cantrips.end(), 102), cantrips.end());
    // Without an install nothing says how many a class may know or prepare.
    EXPECT_FALSE(Rules.KnownLimit(9, 15, 1));
    EXPECT_FALSE(Rules.PreparedLimit(10, 15, 1));
}

TEST_F(Spells, MetaMagicByName) {
    // The value is a set of bits, named from the lowest up and joined by commas: 5 is 1 + 4,
    // Empower and Maximize. A bit without a name is shown as its number, so 66 is 2 + 64, "Extend,
    // Metamagic 64".
    const std::pair<int, const char*> cases[] = {{0, ""},
                                                 {1, "Empower"},
                                                 {2, "Extend"},
                                                 {4, "Maximize"},
                                                 {8, "Quicken"},
                                                 {16, "Silent"},
                                                 {32, "Still"},
                                                 {5, "Empower, Maximize"},
                                                 {64, "Metamagic 64"},
                                                 {66, "Extend, Metamagic 64"}};
    for (auto [value, text] : cases)
        EXPECT_EQ(MetaMagicText(value), text) << value;
}

TEST_F(Spells, AKnownSpellAddedAndRemovedChangesOnlyItsEntry) {
    if (!LoadSample(Data, Sorcerer)) GTEST_SKIP() << "samples absent";
    const auto before = Lines(Data);
    const auto history = HistorySpells(Data);
    // With an empty history the comparison further down would hold whatever the code did.
    ASSERT_FALSE(history.empty());
    ASSERT_NE(AddKnownSpell(Data, 0, 119, 4), nullptr);
    SaveAndReload(Data);
    // Level 4 already has its list, so one entry with one field is all that is gained, and no
    // count of the class entry moves.
    EXPECT_EQ(Changes(before, Lines(Data)),
              (std::vector<std::string>{"+ </entry>",
                                        "+ <element name=\"Spell\" type=\"UINT16\" "
                                        "value=\"119\"/>",
                                        "+ <entry code=\"3\" count=\"1\" >"}));
    // Levels 0 to 3 hold 4 + 5 + 5 + 4 = 18 spells and level 4 had four, at 18 to 21, so the new
    // one is at 22.
    EXPECT_EQ(std::get<2>(Book(Data, 0)[22]), 119) << "appended to level 4";
    // The level history is not touched: the page's spells go to the totals only.
    EXPECT_EQ(HistorySpells(Data), history);

    // A level the file has no list for gets one; removing its spell keeps the list.
    ASSERT_NE(AddKnownSpell(Data, 0, 367, 8), nullptr);
    EXPECT_EQ(LevelCounts(Data, 0, TSpellList::Known)[8], 1);
    // The loop walks the collected spells and not the lists in the file, so removing an entry does
    // not disturb the walk.
    for (const TStoredSpell& s : StoredSpells(Data, 0))
        if (s.Spell == 119 || s.Spell == 367) RemoveSpellEntry(Data, s.Entry);
    SaveAndReload(Data);
    // Both spells are gone, but the empty KnownList8 remains. It is a field of the class entry,
    // whose count goes from 11 to 12 and so shows as a lost and a gained line.
    EXPECT_EQ(Changes(before, Lines(Data)),
              (std::vector<std::string>{"- <entry code=\"2\" count=\"11\" >", "+ </element>",
                                        "+ <element name=\"KnownList8\" type=\"LIST\">",
                                        "+ <entry code=\"2\" count=\"12\" >"}));
    // No class, or a level past 9: nothing is written.
    EXPECT_EQ(AddKnownSpell(Data, 1, 37, 0), nullptr);
    EXPECT_EQ(AddKnownSpell(Data, 0, 37, 10), nullptr);
    EXPECT_EQ(AddKnownSpell(Data, 0, 37, -1), nullptr);
}

TEST_F(Spells, MemorizedSpellsChangeOnlyTheirFields) {
    if (!LoadSample(Data, Wizard)) GTEST_SKIP() << "samples absent";
    const auto before = Lines(Data);
    TBicEntry* entry = StoredSpells(Data, 0)[2].Entry; // Ray of Frost
    SetSpellMetaMagic(Data, entry, 2);
    SaveAndReload(Data);
    EXPECT_EQ(Changes(before, Lines(Data)),
              (std::vector<std::string>{
                  "- <element name=\"SpellMetaMagic\" type=\"UINT8\" value=\"0\"/>",
                  "+ <element name=\"SpellMetaMagic\" type=\"UINT8\" value=\"2\"/>"}));
    EXPECT_EQ(StoredSpells(Data, 0)[2].MetaMagic, 2);
    // Put back, so that the next comparison with the first snapshot shows the ready change alone.
    // The entry is looked up again because the data was reloaded in between.
    SetSpellMetaMagic(Data, StoredSpells(Data, 0)[2].Entry, 0);

    // A blueprint's ready mark is the 1 bit of its flags.
    SetSpellReady(Data, StoredSpells(Data, 0)[3].Entry, false);
    SaveAndReload(Data);
    EXPECT_EQ(
        Changes(before, Lines(Data)),
        (std::vector<std::string>{"- <element name=\"SpellFlags\" type=\"UINT8\" value=\"1\"/>",
                                  "+ <element name=\"SpellFlags\" type=\"UINT8\" value=\"0\"/>"}));
    EXPECT_EQ(StoredSpells(Data, 0)[3].Ready, 0);
    SetSpellReady(Data, StoredSpells(Data, 0)[3].Entry, true);
    EXPECT_EQ(Changes(before, Lines(Data)), std::vector<std::string>{});

    // Added with the fields the file's memorised spells have (no "Ready" in a blueprint).
    ASSERT_NE(AddMemorizedSpell(Data, 0, 367, 9, 1), nullptr);
    SaveAndReload(Data);
    // The sample has no MemorizedList9, so the list itself is gained and the class entry grows
    // from 11 fields to 12. The new spell has three fields: number, flags and metamagic.
    EXPECT_EQ(Changes(before, Lines(Data)),
              (std::vector<std::string>{
                  "- <entry code=\"2\" count=\"11\" >", "+ </element>", "+ </entry>",
                  "+ <element name=\"MemorizedList9\" type=\"LIST\">",
                  "+ <element name=\"Spell\" type=\"UINT16\" value=\"367\"/>",
                  "+ <element name=\"SpellFlags\" type=\"UINT8\" value=\"1\"/>",
                  "+ <element name=\"SpellMetaMagic\" type=\"UINT8\" value=\"1\"/>",
                  "+ <entry code=\"2\" count=\"12\" >", "+ <entry code=\"3\" count=\"3\" >"}));
    const TStoredSpell added = StoredSpells(Data, 0).back();
    EXPECT_EQ(added.Level, 9);
    EXPECT_EQ(added.MetaMagic, 1);
    EXPECT_EQ(added.Ready, 1);
    RemoveSpellEntry(Data, added.Entry);
    EXPECT_EQ(LevelCounts(Data, 0, TSpellList::Memorized)[9], 0);
}

TEST_F(Spells, ACharactersMemorizedSpellCarriesReady) {
    if (!LoadSample(Data, Sorcerer)) GTEST_SKIP() << "samples absent";
    // This file has no memorised spell to take the fields from, and the new entry gets both Ready
    // and SpellFlags.
    ASSERT_NE(AddMemorizedSpell(Data, 0, 102, 1), nullptr);
    TStoredSpell s = StoredSpells(Data, 0).back();
    EXPECT_EQ(s.List, TSpellList::Memorized);
    // An index in a path picks the entry of the list named before it: [0] after MemorizedList1 is
    // the first class, [0] after Ready the first spell in that class's list.
    EXPECT_EQ(GetElementInt(Data, "ClassList:MemorizedList1[0]:Ready[0]"), 1);
    SetSpellReady(Data, s.Entry, false);
    EXPECT_EQ(GetElementInt(Data, "ClassList:MemorizedList1[0]:Ready[0]"), 0);
    EXPECT_EQ(GetElementInt(Data, "ClassList:MemorizedList1[0]:SpellFlags[0]"), 1)
        << "the flags stay when the file has its own ready field";
}

TEST_F(Spells, EachChangeIsOneStepOfTheUndoHistory) {
    if (!LoadSample(Data, Wizard)) GTEST_SKIP() << "samples absent";
    // Recording starts after the sample is loaded, so the load is no step and a seventh undo finds
    // nothing.
    Data.KeepHistory(true);
    const auto before = Lines(Data);
    // Taken before the known spell is added, this stays the wizard's first memorised spell,
    // whatever its position in the book becomes.
    TBicEntry* first = StoredSpells(Data, 0)[0].Entry;
    ASSERT_NE(AddKnownSpell(Data, 0, 37, 0), nullptr);
    ASSERT_NE(AddMemorizedSpell(Data, 0, 102, 1, 4), nullptr);
    SetSpellMetaMagic(Data, first, 1);
    SetSpellReady(Data, first, false);
    ASSERT_NE(AddSpecialAbility(Data, 37, 3), nullptr);
    // Known lists come before memorised ones in StoredSpells, so index 0 is now the spell added
    // above and not the entry in first.
    RemoveSpellEntry(Data, StoredSpells(Data, 0)[0].Entry); // the known spell again
    // Adding a spell writes several fields, and perhaps a list, yet counts as one step: three
    // additions, two edits in place and one removal make six.
    for (int step = 0; step < 6; ++step)
        ASSERT_TRUE(Data.Undo()) << "step " << step;
    EXPECT_FALSE(Data.Undo()) << "six changes, six steps";
    EXPECT_EQ(Changes(before, Lines(Data)), std::vector<std::string>{});
    // And again, in order: the in-place changes too.
    for (int step = 0; step < 6; ++step)
        ASSERT_TRUE(Data.Redo()) << "step " << step;
    const std::vector<TStoredSpell> book = StoredSpells(Data, 0);
    // The first memorised spell is the one edited through first; the added one went to level 1,
    // behind all of level 0.
    const auto memorized = std::find_if(book.begin(), book.end(), [](const TStoredSpell& s) {
        return s.List == TSpellList::Memorized;
    });
    ASSERT_NE(memorized, book.end());
    EXPECT_EQ(memorized->MetaMagic, 1);
    EXPECT_EQ(memorized->Ready, 0);
    EXPECT_EQ(book.front().List, TSpellList::Memorized) << "the known spell removed again";
    EXPECT_EQ(SpecialAbilities(Data).size(), 1u);
}

TEST_F(Spells, BadInputIsShownAsItIsAndKeptOnSave) {
    TCharacter c;
    // Each pair is a class number and its level: the fighter has index 0 and the wizard index 1,
    // which the paths below use.
    c.Classes = {{4, 3}, {10, 2}};
    Build(Data, c);
    TBicEntry* fighter = ListEntry(Data, "ClassList", 0);
    TBicEntry* wizard = ListEntry(Data, "ClassList", 1);
    // A fighter (no spell table) that knows a spell, a list past 9, a number past the table,
    // a "Spell" stored as text and one without "Spell".
    AddListElement(Data, "KnownList1", fighter);
    SetElementInt(Data, "ClassList:KnownList1[0]:Spell", 102, true, TypeUINT16);
    // This makes the list itself. The three calls that follow, without an index at the end of
    // their paths, each add an entry, which gives the wizard three spells at level 12.
    AddListElement(Data, "KnownList12", wizard);
    SetElementInt(Data, "ClassList:KnownList12[1]:Spell", 9999, true, TypeUINT16);
    SetElementText(Data, "ClassList:KnownList12[1]:Spell", "abc", true, TypeSTRING);
    SetElementInt(Data, "ClassList:KnownList12[1]:Other", 1, true, TypeUINT8);
    AddListElement(Data, "MemorizedList0", wizard);
    // INT32 here, where the samples use UINT16: a spell added later must copy the type it finds in
    // the file.
    SetElementInt(Data, "ClassList:MemorizedList0[1]:Spell", 37, true, TypeINT32);
    AddListElement(Data, "SpecAbilityList");
    SetElementText(Data, "SpecAbilityList:Spell", "x", true, TypeRESREF);
    const auto before = Lines(Data);

    const std::vector<TSpellClass> casters = CasterClasses(Data, Rules);
    ASSERT_EQ(casters.size(), 2u) << "the fighter shows because it holds spells";
    EXPECT_EQ(StoredSpellName(Rules, true, 102, ""), "Mage Armor");
    const std::vector<TStoredSpell> book = StoredSpells(Data, 1);
    // Three entries from KnownList12 and one from MemorizedList0. All known spells come first, so
    // level 12 stands before level 0.
    ASSERT_EQ(book.size(), 4u);
    const std::pair<int, std::string> shown[] = {{12, "Spell 9999 (unknown)"},
                                                 {12, "Spell abc (unknown)"},
                                                 {12, "Spell (none) (unknown)"},
                                                 {0, "Daze"}};
    for (std::size_t i = 0; i < book.size(); ++i) {
        EXPECT_EQ(book[i].Level, shown[i].first);
        EXPECT_EQ(StoredSpellName(Rules, book[i].HasNumber, book[i].Spell, book[i].Stored),
                  shown[i].second);
    }
    // -1 stands for a field the entry does not have; this one holds nothing but Spell. It differs
    // from 0, which is a stored value.
    EXPECT_EQ(book[3].Ready, -1);
    EXPECT_EQ(book[3].MetaMagic, -1);
    const std::vector<TSpecialAbility> abilities = SpecialAbilities(Data);
    ASSERT_EQ(abilities.size(), 1u);
    EXPECT_FALSE(abilities[0].HasNumber);
    EXPECT_EQ(abilities[0].CasterLevel, -1);
    // Reading wrote nothing; a save keeps all of it.
    EXPECT_EQ(Changes(before, Lines(Data)), std::vector<std::string>{});
    SaveAndReload(Data);
    EXPECT_EQ(Changes(before, Lines(Data)), std::vector<std::string>{});
    // A memorised spell added takes the fields and types of the file's own.
    ASSERT_NE(AddMemorizedSpell(Data, 1, 102, 1), nullptr);
    // MemorizedList1 is new, so the pattern comes from the entry in MemorizedList0: an INT32
    // number and no Ready, unlike the sorcerer's first memorised spell.
    EXPECT_EQ(Data.FindElement("ClassList:MemorizedList1[1]:Spell[0]")->Type, TypeINT32);
    EXPECT_FALSE(ElementExists(Data, "ClassList:MemorizedList1[1]:Ready[0]"));
    // A field of the list's name of another type is left alone.
    SetElementInt(Data, "ClassList:KnownList2[1]", 5, false, TypeUINT8);
    EXPECT_EQ(AddKnownSpell(Data, 1, 102, 2), nullptr);
}

TEST_F(Spells, SpecialAbilitiesAddedAndRemoved) {
    if (!LoadSample(Data, Chicken)) GTEST_SKIP() << "samples absent";
    const auto before = Lines(Data);
    ASSERT_NE(AddSpecialAbility(Data, 368, 7), nullptr);
    ASSERT_NE(AddSpecialAbility(Data, 37, 1), nullptr);
    SaveAndReload(Data);
    const std::vector<TSpecialAbility> abilities = SpecialAbilities(Data);
    ASSERT_EQ(abilities.size(), 2u);
    EXPECT_EQ(abilities[0].Spell, 368);
    EXPECT_EQ(abilities[0].CasterLevel, 7);
    // AddSpecialAbility takes no flags and sets them to 1 itself.
    EXPECT_EQ(abilities[0].Flags, 1);
    EXPECT_EQ(Rules.Name(abilities[1].Spell), "Daze");
    // The same call removes entries of class lists and of SpecAbilityList. The first ability goes,
    // so 37 must be the one left.
    RemoveSpellEntry(Data, abilities[0].Entry);
    SaveAndReload(Data);
    // No list line is gained, so the chicken already had an empty SpecAbilityList. What remains is
    // one entry with three fields.
    EXPECT_EQ(Changes(before, Lines(Data)),
              (std::vector<std::string>{
                  "+ </entry>", "+ <element name=\"Spell\" type=\"UINT16\" value=\"37\"/>",
                  "+ <element name=\"SpellCasterLevel\" type=\"UINT8\" value=\"1\"/>",
                  "+ <element name=\"SpellFlags\" type=\"UINT8\" value=\"1\"/>",
                  "+ <entry code=\"4\" count=\"3\" >"}));
    // A file without the list gets one only when an ability is added.
    DeleteElementByPath(Data, "SpecAbilityList");
    EXPECT_TRUE(SpecialAbilities(Data).empty());
    EXPECT_FALSE(ElementExists(Data, "SpecAbilityList"));
    ASSERT_NE(AddSpecialAbility(Data, 1, 3), nullptr);
    EXPECT_EQ(GetElementInt(Data, "SpecAbilityList:SpellCasterLevel[0]"), 3);
}

TEST_F(Spells, AFixtureInstallNamesAHaksSpellAndGivesTheNumbersAllowed) {
    TFixtureInstall fx;
    // The bard's column comes from its gain table's name, the warlock's from its own column.
    const std::string classes =
        "2DA V2.0\n\nLabel Name SpellGainTable SpellKnownTable SpellTableColumn\n"
        "0 Barbarian 1 **** **** ****\n"
        "1 Bard 2 CLS_SPGN_BARD CLS_SPKN_BARD ****\n"
        "2 Warlock 16777216 cls_spgn_wlck **** Warlock\n";
    // A name number from 16777216 up points into the custom talk table: 16777217 - 16777216 = 1,
    // "Hellfire Blast". Lower numbers, such as 3, belong to the game's own table.
    const std::string spells = "2DA V2.0\n\nLabel Name Bard Wiz_Sorc Warlock\n"
                               "0 Acid_Fog 3 **** 6 ****\n"
                               "1 Hellfire 16777217 **** **** 3\n"
                               "2 Animate_Dead **** 1 **** ****\n"
                               "3 Unnamed_Thing **** **** **** ****\n";
    // Behind the row number come the class level, the number of spell levels and a count per spell
    // level: class level 1 has 3 and 1, class level 2 has 4 and 2.
    const std::string gain = "2DA V2.0\n\nLevel NumSpellLevels SpellLevel0 SpellLevel1\n"
                             "0 1 2 3 1\n1 2 2 4 2\n";
    const std::string known = "2DA V2.0\n\nLevel SpellLevel0 SpellLevel1\n0 1 4 ****\n";
    // The classes table writes CLS_SPGN_BARD and the hak holds cls_spgn_bard; the limits below are
    // found because case does not matter.
    fx.AddHak("spellhak", {{"classes", 2017, ToBytes(classes)},
                           {"spells", 2017, ToBytes(spells)},
                           {"cls_spgn_bard", 2017, ToBytes(gain)},
                           {"cls_spkn_bard", 2017, ToBytes(known)},
                           {"cls_spgn_wlck", 2017, ToBytes(gain)}});
    TTlk custom;
    custom.Strings = {{"Warlock"}, {"Hellfire Blast"}};
    PutFile(fx.User / "tlk" / "spellmod.tlk", custom.Bytes());
    TGameInstall install;
    ASSERT_TRUE(install.Open(fx.Folders())) << install.Error();
    install.SetHaks({"spellhak"});
    install.SetCustomTalkTable("spellmod");
    // Built after the hak and the talk table are set, because the tables and names are read
    // through the install.
    const TSpellRules r = TSpellRules::FromInstall(install, Lists);

    EXPECT_EQ(r.Name(1), "Hellfire Blast") << "the hak's spell by its own name";
    EXPECT_EQ(r.Name(0), "Alertness") << "string 3 of the game's talk table";
    EXPECT_EQ(r.Name(2), "Animate Dead") << "no name number: the shipped list's name";
    // The shipped list has Barkskin at number 3. Its name would be wrong for this row, so the
    // label is used, with spaces for underscores.
    EXPECT_EQ(r.Name(3), "Unnamed Thing") << "a row the base game has otherwise: its label";
    EXPECT_EQ(r.Name(4), "Spell 4 (unknown)");
    EXPECT_EQ(r.ColumnOf(2), "Warlock");
    EXPECT_EQ(r.SpellLevel(1, 2), 3);
    EXPECT_EQ(r.SpellLevel(0, 1), -1);
    EXPECT_EQ(r.ColumnOf(9), "") << "the hak's classes table has no sorcerer";
    // Class level 1 is the first row; past the table the last row holds.
    EXPECT_EQ(r.PreparedLimit(1, 1, 0), 3);
    // The gain table ends at class level 2, so level 20 reads that row, where SpellLevel1 is 2.
    EXPECT_EQ(r.PreparedLimit(1, 20, 1), 2);
    EXPECT_EQ(r.KnownLimit(1, 1, 0), 4);
    // A **** cell in an existing table means none, a real limit of 0. A missing table, or class
    // level 0, gives no limit at all, which callers must keep apart from 0.
    EXPECT_EQ(r.KnownLimit(1, 1, 1), 0);
    EXPECT_FALSE(r.KnownLimit(2, 1, 0)) << "no known table";
    EXPECT_FALSE(r.PreparedLimit(1, 0, 0));
}

TEST_F(Spells, RebuildingFromTheLevelsKeepsTheSpellBook) {
    if (!LoadSample(Data, Sorcerer)) GTEST_SKIP() << "samples absent";
    // The spell goes to the class's list and not to the level history, so a rebuild that filled
    // the book from the levels alone would lose it.
    ASSERT_NE(AddKnownSpell(Data, 0, 119, 4), nullptr);
    const auto book = Book(Data, 0);
    const auto history = HistorySpells(Data);
    RebuildFromLevels(Data, ReadLevelHistory(Data));
    EXPECT_EQ(Book(Data, 0), book) << "a spell learned outside the levels stays";
    EXPECT_EQ(HistorySpells(Data), history);
}
