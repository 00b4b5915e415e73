// vesktool spells, run as the program: the sample sorcerer's and wizard's books line by line,
// a file without classes, stored oddities printed as they are, and a hak's spell named
// through a fixture install.
#include "../resources/ResourceFixtures.h"
#include "../structures/ToolRun.h"
#include "CharacterFixtures.h"
#include "ResultPrinter.h"
#include "structures/Header_NwnDataHL.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace vesk;
using namespace vesk::test;

namespace {

// Quotes a path for the shell that runs the command line, so blanks in it do not split the
// argument. The path itself must hold no single quote, since that would end the quoting.
std::string Q(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

// The leading blank lets a test append the option straight after a quoted path.
const std::string ListsOption = " --lists " + Q(std::string(VESK_DATA_DIR) + "/Lists.vesk.xml");

// Runs vesktool with a clean environment (no NWN_ROOT of the machine's).
TRun Tool(const std::string& args) {
    // env -i drops every inherited variable, so HOME is given again, as a folder that does not
    // exist. Standard error is thrown away, which keeps messages out of the output compared line
    // by line.
    return RunCommand("env -i HOME=/nonexistent " + std::string(VESKTOOL) + " " + args +
                      " 2>/dev/null");
}

// The line break that ends the last line adds no empty entry: "a\nb\n" gives two lines, and empty
// text gives an empty vector.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Returns the file's name so that the call can stand inside the command line of Tool.
std::string Save(TNwnData& d, const std::filesystem::path& file) {
    TMemoryStream s;
    MustSucceed(d.WriteStructure(&s), "writing the structure");
    s.SaveToFile(file.string());
    return file.string();
}

} // namespace

TEST(SpellsTool, SamplesPrintOneLinePerStoredSpell) {
    const std::string sorcerer = Sample("rollnw_testsorcpc1.bic");
    if (sorcerer.empty()) GTEST_SKIP() << "samples absent";
    TRun r = Tool("spells " + Q(sorcerer) + ListsOption);
    EXPECT_EQ(r.Status, 0);
    const std::vector<std::string> lines = LinesOf(r.Out);
    // An ASSERT, because front, back and index 9 below must not be read from a shorter vector.
    ASSERT_EQ(lines.size(), 31u);
    // The columns are class number, known or memorized, spell level, spell number and name, parted
    // by tabs.
    EXPECT_EQ(lines.front(), "9\tknown\t0\t37\tDaze");
    EXPECT_EQ(lines[9], "9\tknown\t2\t120\tGhostly Visage");
    EXPECT_EQ(lines.back(), "9\tknown\t7\t169\tSpell Mantle");

    r = Tool("spells " + Q(Sample("rollnw_wizard_pm.utc")) + ListsOption);
    EXPECT_EQ(r.Status, 0);
    const std::vector<std::string> wizard = LinesOf(r.Out);
    ASSERT_EQ(wizard.size(), 34u);
    EXPECT_EQ(wizard.front(), "10\tmemorized\t0\t37\tDaze");
    EXPECT_EQ(wizard.back(), "10\tmemorized\t8\t367\tHorrid Wilting");

    // A blueprint without spells, and a missing file.
    r = Tool("spells " + Q(Sample("rollnw_nw_chicken.utc")) + ListsOption);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "");
    // A missing file is an error with status 1, unlike the blueprint above, whose empty answer
    // still exits 0.
    EXPECT_EQ(Tool("spells /nonexistent/x.bic" + ListsOption).Status, 1);
}

TEST(SpellsTool, FilesWithoutClassesOrWithOdditiesArePrintedAsTheyAre) {
    TScratchDir dir;
    TNwnData d;
    TCharacter none;
    none.Classes = {};
    Build(d, none);
    // Taken out after Build, so the saved file has no ClassList field at all rather than an empty
    // one.
    DeleteElementByPath(d, "ClassList");
    TRun r = Tool("spells " + Q(Save(d, dir.Path / "none.bic")) + ListsOption);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "");

    TCharacter c;
    c.Classes = {{4, 1}, {9, 2}};
    Build(d, c);
    AddListElement(d, "KnownList12", ListEntry(d, "ClassList", 1));
    // The [1] picks the entry of ClassList, here class 9, and not the spell. Each such call
    // appends a new spell, so this line and the next store two.
    SetElementInt(d, "ClassList:KnownList12[1]:Spell", 9999, true, TypeUINT16);
    SetElementText(d, "ClassList:KnownList12[1]:Spell", "abc", true, TypeSTRING);
    AddListElement(d, "MemorizedList1", ListEntry(d, "ClassList", 0));
    SetElementInt(d, "ClassList:MemorizedList1[0]:Spell", 102, true, TypeUINT16);
    r = Tool("spells " + Q(Save(d, dir.Path / "odd.bic")) + ListsOption);
    EXPECT_EQ(r.Status, 0);
    // Lines follow the order of ClassList, not of the edits: class 4 comes first though its spell
    // was added last. Level 12 and the text "abc" are neither dropped nor corrected.
    EXPECT_EQ(LinesOf(r.Out), (std::vector<std::string>{"4\tmemorized\t1\t102\tMage Armor",
                                                        "9\tknown\t12\t9999\tSpell 9999 (unknown)",
                                                        "9\tknown\t12\tabc\tSpell abc (unknown)"}));
}

TEST(SpellsTool, AnInstallNamesAHaksOwnSpell) {
    TFixtureInstall fx;
    // Row 0 named by the game's talk table; row 2, which the base game lacks, by its label.
    fx.AddHak("spellhak", {{"spells", 2017,
                            ToBytes("2DA V2.0\n\nLabel Name Wiz_Sorc\n0 Acid_Fog 3 6\n"
                                    "1 Aid **** ****\n2 Witch_Hex **** 1\n")}});
    TScratchDir dir;
    TNwnData d;
    TCharacter c;
    c.Classes = {{10, 1}};
    Build(d, c);
    AddListElement(d, "KnownList1", ListEntry(d, "ClassList", 0));
    // Three calls with the same path store three spells, 2, 0 and 3, in that order; the [0] is the
    // class.
    SetElementInt(d, "ClassList:KnownList1[0]:Spell", 2, true, TypeUINT16);
    SetElementInt(d, "ClassList:KnownList1[0]:Spell", 0, true, TypeUINT16);
    SetElementInt(d, "ClassList:KnownList1[0]:Spell", 3, true, TypeUINT16);
    const std::string file = Save(d, dir.Path / "witch.bic");
    TRun r = Tool("spells --root " + Q(fx.Root) + " --user " + Q(fx.User) + " --hak spellhak " +
                  Q(file) + ListsOption);
    EXPECT_EQ(r.Status, 0);
    // The stored order is kept, not sorted by number. The underscore of the label Witch_Hex is
    // shown as a blank, and 3 is unknown because the hak's table ends at row 2.
    EXPECT_EQ(LinesOf(r.Out),
              (std::vector<std::string>{"10\tknown\t1\t2\tWitch Hex", "10\tknown\t1\t0\tAlertness",
                                        "10\tknown\t1\t3\tSpell 3 (unknown)"}));
}
