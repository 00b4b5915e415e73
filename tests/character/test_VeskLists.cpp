// The lookup lists: the line layout, item records, lookups and the query language, on small
// lists built here.
#include "character/Class_VeskLists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace vesk;

namespace {

// Lines joined with LF; the last line is a closing root element unless a test says otherwise.
std::unique_ptr<TVeskLists> Lists(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* l : lines)
        text += std::string(l) + "\n";
    // Each call builds its own lists from memory, so tests share no state and touch no file.
    return TVeskLists::FromText(text);
}

const char* const kBase[] = {
    "<?xml version=\"1.0\"?>",
    "<lists>",
    "<list name=\"Genders\">",
    "  <item gender=\"0\">Male</item>",
    "  <item gender=\"1\">Female</item>",
    "</list>",
    "<list name=\"Classes\">",
    "  <item class=\"0\" elc=\"true\">Barbarian</item>",
    "  <item class=\"4\" elc=\"true\">Fighter</item>",
    "  <item class=\"12\" elc=\"false\">Animal</item>",
    "  <item elc=\"true\">Nameless</item>",
    "  <item class=\"7x\">Odd</item>",
    "  <ITEM CLASS=\"9\">Sorcerer</ITEM>",
    "</list>",
    "<list name=\"Races\">",
    "  <item race=\"6\">Human</item>",
    "</list>",
    "<list name=\"Races\">",
    "  <item race=\"6\">Second Human</item>",
    "</list>",
    "</lists>",
};

// Joins with CRLF where Lists() uses LF, so the two helpers together cover both line ends.
std::unique_ptr<TVeskLists> Base() {
    std::string text;
    for (const char* l : kBase)
        text += std::string(l) + "\r\n";
    return TVeskLists::FromText(text);
}

} // namespace

TEST(VeskListsLayout, HeadersAreFoundByTheirFixedPattern) {
    auto lists = Lists({
        "<lists>",
        "<list name=\"Blank\"> ",    // trailing blank: an ordinary line
        " <list name=\"Indented\">", // not in the first column
        "<LIST NAME=\"FEATS\">",     // capitals fold
        "  <item feat=\"40\">Toughness</item>",
        "</LIST>",
        "</lists>",
    });
    EXPECT_EQ(lists->FindList("blank"), -1);
    EXPECT_EQ(lists->FindList("Indented"), -1);
    EXPECT_EQ(lists->FindList("Feats"), 3);
    EXPECT_EQ(lists->LookupInt("feats", "feat", "TOUGHNESS", "value"), 40);
    EXPECT_EQ(lists->FindList("nothing"), -1);
}

TEST(VeskListsLayout, TheFirstOfTwoEqualNamesWins) {
    auto lists = Base();
    EXPECT_EQ(lists->FindList("RACES"), 14);
    EXPECT_EQ(lists->NameOfRace(6), "Human");
    EXPECT_EQ(lists->ListValues("Races"), std::vector<std::string>{"Human"});
}

// A list therefore needs at least one line after its last item, normally its closing tag or that
// of the root.
TEST(VeskListsLayout, TheLastLineOfTheFileIsNeverAnItem) {
    // Unclosed list: the walk stops before the last line, so "Last" is never seen.
    auto lists = TVeskLists::FromText("<list name=\"Genders\">\n"
                                      "  <item gender=\"0\">Male</item>\n"
                                      "  <item gender=\"1\">Last</item>");
    EXPECT_EQ(lists->NameOfGender(0), "Male");
    EXPECT_EQ(lists->NameOfGender(1), "");
    EXPECT_EQ(lists->LookupInt("Genders", "gender", "Last", "value"), -1);
    EXPECT_EQ(lists->ListValues("Genders"), std::vector<std::string>{"Male"});
    // A final line break adds no empty line that would let the item be read.
    auto withBreak = TVeskLists::FromText("<list name=\"G\">\n  <item g=\"1\">Last</item>\n");
    // Two lines, not three. If the final break counted as a line, the item would no longer be the
    // last one and would become readable.
    EXPECT_EQ(withBreak->LineCount(), 2);
    EXPECT_EQ(withBreak->ListValues("G").size(), 0u);
}

TEST(VeskListsLayout, StrayLinesKeepTheirPositionWithoutMatching) {
    auto lists = Lists({
        "<list name=\"Skills\">",
        "  <item>Animal Empathy</item>",
        "  <!-- a comment inside the list -->",
        "  <item>Disable Trap</item>",
        "  <item broken=\"1\">No end tag",
        "  <item>Heal</item>",
        "</list>",
        "</lists>",
    });
    // A line that isn't a whole item gives an empty string and isn't dropped. Dropping the comment
    // at position 1 would move Disable Trap from 2 to 1 and break lookups by ordinal.
    EXPECT_EQ(lists->ListValues("skills"),
              (std::vector<std::string>{"Animal Empathy", "", "Disable Trap", "", "Heal"}));
    // Ordinals follow positions, so "Heal" is item 4 both ways.
    EXPECT_EQ(lists->LookupText("Skills", "value", 4, "index"), "Heal");
    EXPECT_EQ(lists->LookupInt("Skills", "index", "heal", "value"), 4);
    // The item without an end tag counts as a position, but its attributes aren't read, so this
    // finds nothing although broken="1" stands in the line.
    EXPECT_EQ(lists->LookupInt("Skills", "broken", "1", "broken"), -1);
}

// Compares whole pair lists, so order counts too: attributes come as written and the text comes
// last under the key value. Keys keep their capitals here, although lookups ignore case.
TEST(VeskListsItems, AttributesFollowTheirParsingRules) {
    struct Case {
        const char* Line;
        std::vector<std::pair<std::string, std::string>> Pairs;
    };
    const Case cases[] = {
        {"  <item gender=\"0\">Male</item>", {{"gender", "0"}, {"value", "Male"}}},
        {"<item a=\"1\"   b=\"two words\">T</item>",
         {{"a", "1"}, {"b", "two words"}, {"value", "T"}}},
        // An empty value ends the attributes; a first empty one leaves none at all.
        {"<item gender=\"\" x=\"1\">Empty</item>", {{"value", "Empty"}}},
        {"<item a=\"1\" b=\"\" c=\"3\">T</item>", {{"a", "1"}, {"value", "T"}}},
        // No closing quote before ">" ends them too.
        {"<item a=\"1\" b=\"2>T</item>", {{"a", "1"}, {"value", "T"}}},
        {"<item>Plain</item>", {{"value", "Plain"}}},
        {"<item a=\"1\"></item>", {{"a", "1"}, {"value", ""}}},
        {"<ITEM Key=\"K\">Case Kept</ITEM>", {{"Key", "K"}, {"value", "Case Kept"}}},
    };
    for (const Case& c : cases) {
        // A single line has no position in a list, so no index pair is expected in any of these
        // cases.
        TItemRecord r = TVeskLists::ParseItem(c.Line);
        EXPECT_EQ(r.Pairs(), c.Pairs) << c.Line;
    }
}

TEST(VeskListsItems, AnAttributeNamedValueOrIndexHidesTheBuiltInPair) {
    auto lists = Lists({
        "<list name=\"L\">",
        "  <item value=\"X\" n=\"1\">Y</item>",
        "  <item index=\"7\" n=\"2\">Z</item>",
        "</list>",
        "</lists>",
    });
    // The first item yields value X from its attribute and value Y from its text. The attribute
    // comes first, so it is the one that answers.
    EXPECT_EQ(lists->LookupText("L", "value", 1, "n"), "X");
    EXPECT_EQ(lists->ListValues("L"), (std::vector<std::string>{"X", "Z"}));
    EXPECT_EQ(lists->LookupInt("L", "index", 2, "n"), 7);
    EXPECT_EQ(lists->LookupInt("L", "n", 1, "index"), -1); // ordinal 1 is hidden by index=7
}

// Two results must be kept apart: -1 means that no list or item matched, while 0 means that an
// item matched but its result field is absent or has no leading digits. A caller can't tell that 0
// from a real 0, as with Barbarian's class.
TEST(VeskListsLookups, IntegerLookupsAnswerTheirFixedResults) {
    auto lists = Base();
    struct Case {
        const char *List, *Result, *Match, *Key;
        int Expected;
    };
    // Fields run list, result key, text to match, key to match on. The last row reads backwards
    // from the position: ordinal 1 is Fighter, whose class is 4.
    const Case cases[] = {
        {"Classes", "class", "Fighter", "value", 4},
        {"classes", "CLASS", "fighter", "VALUE", 4},  // names and keys ignore case
        {"Classes", "class", "Nameless", "value", 0}, // item lacks the key
        {"Classes", "class", "Odd", "value", 7},      // leading digits
        {"Classes", "elc", "Fighter", "value", 0},    // "true" has no digits
        {"Classes", "class", "Sorcerer", "value", 9}, // item written in capitals
        {"Classes", "class", "Wizard", "value", -1},  // no match
        {"Missing", "class", "Fighter", "value", -1}, // no list
        {"Classes", "index", "Animal", "value", 2},
        {"Classes", "class", "1", "index", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lists->LookupInt(c.List, c.Result, c.Match, c.Key), c.Expected)
            << c.List << " " << c.Result << " " << c.Match << " " << c.Key;
    // The same lookup with a number to match: class 12 is Animal, the third item, so its ordinal
    // is 2.
    EXPECT_EQ(lists->LookupInt("Classes", "index", 12, "class"), 2);
    // Fighter is found, but its text has no leading digits, so the answer is 0 and not -1.
    EXPECT_EQ(lists->LookupInt("Classes", "value", 4, "class"), 0);
}

TEST(VeskListsLookups, TextsFiltersAndNamedLookups) {
    auto lists = Base();
    EXPECT_EQ(lists->LookupText("Classes", "value", 4, "class"), "Fighter");
    EXPECT_EQ(lists->LookupText("Classes", "elc", "animal", "value"), "false");
    // No item has class 5. The text lookup answers this with an empty string, just as it would for
    // an item whose field is empty.
    EXPECT_EQ(lists->LookupText("Classes", "value", 5, "class"), "");
    EXPECT_EQ(lists->LookupText("Classes", "index", 12, "class"), "2");
    EXPECT_EQ(lists->NameOfClass(0), "Barbarian");
    EXPECT_EQ(lists->NameOfGender(1), "Female");
    EXPECT_EQ(lists->NameOfDomain(1), ""); // no Domains list

    // Only elc is tested, so Nameless is included although it has no class. Odd and Sorcerer have
    // no elc and are left out, as is Animal with false.
    EXPECT_EQ(lists->FilterValues("Classes", "value", "TRUE", "elc"),
              (std::vector<std::string>{"Barbarian", "Fighter", "Nameless"}));
    // The filter's records carry no ordinal.
    EXPECT_TRUE(lists->FilterValues("Classes", "value", "1", "index").empty());
    EXPECT_TRUE(lists->FilterValues("Missing", "value", "true", "elc").empty());

    EXPECT_EQ(lists->ListValues("Genders"), (std::vector<std::string>{"Male", "Female"}));
    EXPECT_TRUE(lists->ListValues("Missing").empty());
}

// A query names a list, a condition in square brackets and, after the colon, the field to return.
// The first matching item in list order answers. A malformed query and one that matches nothing
// both give an empty string.
TEST(VeskListsQuery, QueriesFollowTheGrammar) {
    auto lists = Base();
    struct Case {
        const char* Query;
        const char* Expected;
    };
    // Some rows tell two behaviours apart. For @class>4 the answer is Animal because 12 > 4 as
    // numbers; as texts "12" sorts before "4" and Odd with "7x" would come first. For .>c the
    // answer is Fighter because letters compare without case: b is before c and f after it, while
    // a capital F would sort before c.
    const Case cases[] = {
        {"lists/classes[@class=4]:.", "Fighter"},
        {"LISTS/CLASSES[@CLASS=4]:.", "Fighter"},
        {"classes[@class=4]:.", "Fighter"}, // prefix is optional
        {"lists/classes[@class = 4]:.", "Fighter"},
        {"lists/classes[ @class=4 ]:.", "Fighter"},
        {"lists/classes[@class=\"4\"]:.", "Fighter"},
        {"lists/classes[.=fighter]:@class", "4"},
        {"lists/classes[.=fighter]:@ class", "4"},
        {"lists/classes[.=fighter]:i", "1"},
        {"lists/classes[i=2]:.", "Animal"},
        {"lists/classes[.=animal]:@elc", "false"},
        {"lists/classes[@class=4]", ""},           // no ":"
        {"lists/classes:.", ""},                   // no "["
        {"lists/classes[@class=4:.", ""},          // no "]"
        {"lists/classes[]:.", ""},                 // empty condition
        {"lists/classes[@class]:.", ""},           // no operator
        {"lists/classes[. = fighter]:@class", ""}, // the field test sees the blank
        {"lists/classes[class=4]:.", ""},          // field without "@"
        {"lists/classes[@class=4]:", ""},          // empty output field
        {"lists/classes[@class=4]:value", ""},
        {"lists/nothing[@class=4]:.", ""},
        {"lists/classes[@class=5]:.", ""},
        {"lists/classes[@class=4]:@missing", ""},
        // Operators beyond "=" compare numbers when both sides are numbers, else texts.
        {"lists/classes[@class!=0]:.", "Fighter"},
        {"lists/classes[@class>4]:.", "Animal"},
        {"lists/classes[@class>=4]:.", "Fighter"},
        {"lists/classes[@class<4]:.", "Barbarian"},
        {"lists/classes[@class<=0]:.", "Barbarian"},
        {"lists/classes[.>c]:.", "Fighter"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lists->EvaluateQuery(c.Query), c.Expected) << c.Query;
}

TEST(VeskListsFile, ReadsTheProgramFolderOnceAndToleratesAMissingFile) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs at the same time from sharing a folder.
    fs::path folder = fs::temp_directory_path() / ("vesk_lists_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    {
        // The inner block closes the stream, so the text is on disk before the lists are read.
        std::ofstream out(folder / ListsFileName, std::ios::binary);
        out << "<lists>\r\n<list name=\"Genders\">\r\n  <item gender=\"0\">Male</item>\r\n"
               "</list>\r\n</lists>\r\n";
    }
    // The program folder is shared by the whole process, so the old path is kept and put back at
    // the end for the tests that run later.
    std::string before = ProgramFolderPath();
    SetProgramFolderPath(folder.string());
    EXPECT_EQ(ListsFilePath(), (folder / ListsFileName).string());
    TVeskLists lists;
    // This lookup has to come before the file is rewritten, so that the object holds the first
    // text by then.
    EXPECT_EQ(lists.NameOfGender(0), "Male");
    // Read once: a later change is not seen by this object, only by a new one.
    {
        // Opening for output empties the file first, so Man replaces the earlier content and isn't
        // added to it.
        std::ofstream out(folder / ListsFileName, std::ios::binary);
        out << "<lists>\n<list name=\"Genders\">\n  <item gender=\"0\">Man</item>\n</list>\n"
               "</lists>\n";
    }
    EXPECT_EQ(lists.NameOfGender(0), "Male");
    // A fresh object reads the file again, which shows that the earlier text is held by each
    // object and not shared between them.
    EXPECT_EQ(TVeskLists().NameOfGender(0), "Man");

    fs::remove(folder / ListsFileName);
    TVeskLists none;
    // A missing file acts like an empty one: no lines and no exception, and each lookup below
    // gives its usual result for nothing found.
    EXPECT_EQ(none.LineCount(), 0);
    EXPECT_EQ(none.LookupInt("Genders", "gender", "Male", "value"), -1);
    EXPECT_EQ(none.EvaluateQuery("lists/genders[@gender=0]:."), "");
    EXPECT_TRUE(none.ListValues("Genders").empty());
    SetProgramFolderPath(before);
    fs::remove_all(folder);
}
