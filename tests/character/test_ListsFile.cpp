// The generated data/Lists.vesk.xml: it keeps the line layout the reader relies on and holds
// the lists and items the pages, wizards and rules look up.
#include "character/Class_VeskLists.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace vesk;

namespace {

const std::string kFile = VESK_DATA_DIR "/Lists.vesk.xml";

// Binary mode leaves the line ends as they are stored, so the '\r' is dropped by hand and CRLF and
// LF files compare alike. A file that cannot be opened gives no lines, which the size check in the
// layout test turns into a failure.
std::vector<std::string> RawLines() {
    std::ifstream in(kFile, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The search resumes one character after each hit, so overlapping matches would count too.
std::size_t Count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1))
        ++n;
    return n;
}

// The list named and the key its items are looked up by.
const std::map<std::string, std::string> kLists = {
    {"Genders", "gender"},
    {"Races", "race"},
    {"Classes", "class"},
    {"Domains", "domain"},
    {"Feats", "feat"},
    {"Skills", "skill"},
    {"Soundsets", "soundset"},
    {"Appearances", "appearance"},
    {"NPCPortraits", "portraitid"},
    {"MoveRates", "moverate"},
    {"BaseItems", "baseitem"},
    {"Spells", "spell"},
    {"SpellClasses", "class"},
};

} // namespace

// Walks the raw text as a small state machine: a header sets the open list, "</list>" clears it,
// and each line in between must be an item. The same file is then loaded through TVeskLists to
// show that every list reaches its callers.
TEST(ListsFile, KeepsTheLineLayout) {
    std::vector<std::string> lines = RawLines();
    ASSERT_GT(lines.size(), 10u) << kFile;
    // getline adds no empty line for a final newline, so the closing tag is last with or without
    // one; an extra blank line fails.
    EXPECT_EQ(lines.back(), "</lists>");
    std::string list; // the open list, empty outside lists
    std::set<std::string> seenLists, numbers;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.rfind("<list name=\"", 0) == 0) {
            EXPECT_TRUE(list.empty()) << "list not closed before line " << i;
            ASSERT_EQ(l.substr(l.size() - 2), "\">") << "line " << i;
            // The opening text takes 12 characters and the closing "> takes 2, hence 14: the
            // header of "Feats" has 19 characters, which leaves 5 for the name.
            list = l.substr(12, l.size() - 14);
            EXPECT_TRUE(kLists.count(list)) << "unexpected list " << list;
            EXPECT_TRUE(seenLists.insert(list).second) << "second list " << list;
            // Numbers are unique only within a list: race 4 and class 4 may both exist.
            numbers.clear();
            continue;
        }
        // Catches a header that is indented or follows other text, which the prefix test above
        // does not recognise.
        EXPECT_EQ(l.find("<list name"), std::string::npos) << "misplaced header at line " << i;
        if (l == "</list>") {
            EXPECT_FALSE(list.empty()) << "line " << i;
            list.clear();
            continue;
        }
        if (list.empty()) continue;
        // Every line inside a list is one whole item whose attributes all parse.
        ASSERT_EQ(l.rfind("  <item", 0), 0u) << "line " << i << ": " << l;
        ASSERT_EQ(l.substr(l.size() - 7), "</item>") << "line " << i;
        TItemRecord r = TVeskLists::ParseItem(l);
        // Each attribute holds one =" and the item's text adds one more pair, so an item with two
        // attributes must parse into three.
        EXPECT_EQ(r.Pairs().size(), Count(l, "=\"") + 1) << "line " << i << ": " << l;
        // One > ends the opening tag and one the closing tag, so a nested element or a second item
        // on the line fails.
        EXPECT_EQ(Count(l, ">"), 2u) << "line " << i;
        EXPECT_FALSE(r.Get("value").empty()) << "line " << i;
        // The numbers a list is looked up by are there and never repeat.
        std::string n = r.Get(kLists.at(list));
        EXPECT_FALSE(n.empty()) << "line " << i << " has no " << kLists.at(list);
        EXPECT_TRUE(numbers.insert(n).second) << list << " repeats " << n << " at line " << i;
    }
    EXPECT_TRUE(list.empty());
    // Names outside kLists and repeated names have already failed, so equal sizes mean that no
    // list is missing.
    EXPECT_EQ(seenLists.size(), kLists.size());

    TVeskLists lists(kFile);
    for (const auto& [name, key] : kLists)
        EXPECT_FALSE(lists.ListValues(name).empty()) << name;
}

TEST(ListsFile, AnswersTheLookupsTheSystemMakes) {
    TVeskLists lists(kFile);
    // The rules find Toughness by its text; it must be there once.
    EXPECT_EQ(lists.LookupInt("Feats", "feat", "Toughness", "value"), 40);
    // The lower-case spelling must find the same item, so matching ignores case; a second
    // Toughness would make this 2.
    EXPECT_EQ(lists.FilterValues("Feats", "feat", "toughness", "value").size(), 1u);
    // In a query the brackets choose the item, with "." for its text and "@" for an attribute, and
    // the part after the colon is what comes back, as a string.
    EXPECT_EQ(lists.EvaluateQuery("lists/feats[.=toughness]:@feat"), "40");
    EXPECT_EQ(lists.LookupInt("Feats", "feat", "Improved Critical (Long Sword)", "value"), 68);

    EXPECT_EQ(lists.NameOfGender(0), "Male");
    EXPECT_EQ(lists.NameOfGender(1), "Female");
    EXPECT_EQ(lists.NameOfRace(6), "Human");
    EXPECT_EQ(lists.NameOfClass(4), "Fighter");
    EXPECT_EQ(lists.NameOfClass(10), "Wizard");
    EXPECT_EQ(lists.NameOfDomain(0), "Air");
    EXPECT_EQ(lists.NameOfMoveRate(4), "Normal");
    EXPECT_EQ(lists.NameOfAppearance(6), "Human");
    EXPECT_FALSE(lists.NameOfSoundset(0).empty());
    EXPECT_EQ(lists.EvaluateQuery("lists/classes[@class=4]:."), "Fighter");

    // The wizard offers only the classes a player can take.
    std::vector<std::string> playable = lists.FilterValues("Classes", "value", "true", "elc");
    std::set<std::string> set(playable.begin(), playable.end());
    for (const char* c : {"Barbarian", "Fighter", "Wizard", "Pale Master"})
        EXPECT_TRUE(set.count(c)) << c;
    for (const char* c : {"Aberration", "Commoner", "Ooze"})
        EXPECT_FALSE(set.count(c)) << c;
    EXPECT_EQ(lists.LookupText("Classes", "elc", 20, "class"), "false");
}

TEST(ListsFile, SkillsHaveOneItemPerSkillInSkillOrder) {
    TVeskLists lists(kFile);
    std::vector<std::string> skills = lists.ListValues("Skills");
    // Stops the test on a wrong count, since skills[27] below needs all 28 entries.
    ASSERT_EQ(skills.size(), 28u); // the game's 28 skills, as in a character's SkillList
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(lists.LookupInt("Skills", "skill", i, "index"), i);
    EXPECT_EQ(skills[0], "Animal Empathy");
    EXPECT_EQ(skills[27], "Ride");
}

TEST(ListsFile, PortraitItemZeroStandsForNoPortraitNumber) {
    TVeskLists lists(kFile);
    EXPECT_EQ(lists.LookupText("NPCPortraits", "portrait", 0, "index"), "");
    // The item itself must exist: its text shows that the empty portrait above is a blank field
    // and not a failed lookup.
    EXPECT_FALSE(lists.LookupText("NPCPortraits", "value", 0, "index").empty());
    EXPECT_EQ(lists.LookupInt("NPCPortraits", "portraitid", 1, "index"), 1);
    EXPECT_EQ(lists.LookupText("NPCPortraits", "portrait", 1, "index"), "po_dw_f_01_");
}
