// vesktool's install commands, run as the program: tlk, key, res, 2da and dump on a fixture
// install, with --root and --user or the environment, and their failures.
#include "../structures/ToolRun.h"
#include "ResourceFixtures.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// Runs vesktool with a clean environment apart from the given assignments.
TRun Tool(const std::string& args, const std::string& env = {}) {
    // The empty environment keeps the machine's own settings, such as NWN_ROOT or a real home
    // folder, out of the run. Standard error joins standard output, so Out holds failure messages
    // too. Both strings go to the shell as they stand, so paths in them must pass through Q.
    return RunCommand("env -i HOME=/nonexistent " + env + " " + VESKTOOL + " " + args + " 2>&1");
}

// Single quotes keep blanks and shell signs in a path literal; the path itself must hold no single
// quote.
std::string Q(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

} // namespace

class VeskToolResources : public ::testing::Test {
protected:
    void SetUp() override {
        // The index also lists a feat.2da, so this one shadows it. The quotes in row 1 make
        // "Custom Feat" one cell despite its blank.
        PutFile(Fx.User / "override" / "feat.2da",
                ToBytes("2DA V2.0\n\nLABEL FEAT\n0 Alertness 3\n1 \"Custom Feat\" ****\n"));
        // The hak's row 2 exists nowhere else, so seeing Knight or its Name proves that the table
        // came from the hak.
        Fx.AddHak("myhak", {{"classes", 2017,
                             ToBytes(TFixtureInstall::Classes("2  Knight    16777216 1\n"))}});
        Roots = "--root " + Q(Fx.Root) + " --user " + Q(Fx.User);
    }
    TFixtureInstall Fx;
    std::string Roots;
};

TEST_F(VeskToolResources, TlkReadsAFileOrTheInstallsTable) {
    // Given a path, tlk reads that file and needs no install; given the name dialog, it looks the
    // table up in the install.
    TRun r = Tool("tlk " + Q(Fx.Root / "lang/en/data/dialog.tlk") + " 2");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "Bard\n");
    r = Tool("tlk " + Roots + " dialog 1");
    EXPECT_EQ(r.Out, "Barbarian\n");
    // The environment stands for --root.
    r = Tool("tlk dialog 3", "NWN_ROOT=" + Q(Fx.Root));
    EXPECT_EQ(r.Out, "Alertness\n");
    r = Tool("tlk " + Roots + " dialog 40");
    EXPECT_NE(r.Status, 0);
    EXPECT_NE(r.Out.find("no string 40"), std::string::npos) << r.Out;
    // With no option, no NWN_ROOT and a home that does not exist, there is nowhere to look for a
    // game.
    r = Tool("tlk dialog 1");
    EXPECT_NE(r.Status, 0);
    EXPECT_NE(r.Out.find("no game folder found"), std::string::npos) << r.Out;
}

TEST_F(VeskToolResources, KeyListsEveryEntry) {
    TRun r = Tool("key " + Roots);
    EXPECT_EQ(r.Status, 0);
    // The columns are name, package and position. The override copy of feat.2da and the hak's
    // table add no lines, since only the key's own entries are listed.
    EXPECT_EQ(r.Out, "classes.2da\tdata\\base.bif\t0\nfeat.2da\tdata\\base.bif\t1\n"
                     "po_hu_m_01_m.tga\tdata\\base.bif\t2\n");
    // The padding to 64 bytes makes the version the reason for the refusal, not a file that is too
    // short.
    TBytes broken = ToBytes("KEY V9  ");
    broken.resize(64);
    PutFile(Fx.Dir.Path / "broken.key", broken);
    r = Tool("key " + Q(Fx.Dir.Path / "broken.key"));
    EXPECT_NE(r.Status, 0);
    EXPECT_NE(r.Out.find("is not V1"), std::string::npos) << r.Out;
}

TEST_F(VeskToolResources, ResResolvesAndExtractsThroughTheSameOrder) {
    TRun r = Tool("res " + Roots + " classes.2da");
    EXPECT_EQ(r.Status, 0);
    // The first 18 characters are the name (11), a tab, "index" (5) and a tab; the rest of the
    // line is not compared.
    EXPECT_EQ(r.Out.substr(0, 18), "classes.2da\tindex\t");
    r = Tool("res " + Roots + " feat.2da");
    EXPECT_NE(r.Out.find("\toverride\t"), std::string::npos) << r.Out;
    // A hak named with --hak goes before the index, and -o writes the resource's bytes to a file.
    r = Tool("res " + Roots + " --hak myhak classes.2da -o " + Q(Fx.Dir.Path / "out.2da"));
    EXPECT_EQ(r.Status, 0) << r.Out;
    EXPECT_NE(ToText(ReadBytes(Fx.Dir / "out.2da")).find("Knight"), std::string::npos);
    r = Tool("res " + Roots + " po_hu_m_01_m.tga -o " + Q(Fx.Dir.Path / "p.tga"));
    EXPECT_EQ(ToText(ReadBytes(Fx.Dir / "p.tga")), "TGA-BYTES");
    r = Tool("res " + Roots + " nothing.2da");
    EXPECT_NE(r.Status, 0);
    EXPECT_NE(r.Out.find("is in no hak, override folder or index"), std::string::npos);
    // An unknown type is a mistake in the command, so it brings the usage text and not the message
    // for a missing resource.
    r = Tool("res " + Roots + " classes.nosuchtype");
    EXPECT_NE(r.Status, 0);
    EXPECT_NE(r.Out.find("usage"), std::string::npos);
}

TEST_F(VeskToolResources, TwoDAShowsTableRowAndCell) {
    // The table name works with or without its extension. A row and a column print the bare cell;
    // a row alone prints one line for each column.
    TRun r = Tool("2da " + Roots + " feat 1 LABEL");
    EXPECT_EQ(r.Out, "Custom Feat\n");
    r = Tool("2da " + Roots + " feat.2da 1");
    EXPECT_EQ(r.Out, "LABEL=Custom Feat\nFEAT=****\n");
    r = Tool("2da " + Roots + " --hak myhak classes 2 Name");
    EXPECT_EQ(r.Out, "16777216\n");
    // Without --hak the same name gives the index's table, which has no Knight row.
    r = Tool("2da " + Roots + " classes");
    EXPECT_EQ(r.Out, "row\tLabel\tName\tPlayerClass\n0\tBarbarian\t1\t1\n1\tBard\t2\t1\n");
    r = Tool("2da " + Roots + " classes 7");
    EXPECT_NE(r.Status, 0);
    EXPECT_NE(r.Out.find("no row 7 (2 rows)"), std::string::npos) << r.Out;
    r = Tool("2da " + Roots + " classes 0 Nope");
    EXPECT_NE(r.Out.find("no column Nope"), std::string::npos) << r.Out;
}

TEST_F(VeskToolResources, DumpAddsTalkTextsOnlyWhenAnInstallIsNamed) {
    const std::string chicken = Sample("rollnw_nw_chicken.utc");
    if (chicken.empty()) GTEST_SKIP() << "samples absent";
    TTlk tlk;
    // Entry 12416 is the last of 12417 and the only one with text, so a talk text in the dump can
    // only come from that number.
    tlk.Strings.assign(12417, {"", false});
    tlk.Strings[12416] = {"Chicken"};
    PutFile(Fx.Root / "lang" / "en" / "data" / "dialog.tlk", tlk.Bytes());
    const TRun plain = Tool("dump " + Q(chicken));
    ASSERT_EQ(plain.Status, 0);
    // The closing mark is left off so that one prefix serves both cases: "/>" right after it
    // proves there is no talk attribute.
    const std::string firstName = "name=\"FirstName\" type=\"STRREF\" value=\"\"";
    EXPECT_NE(plain.Out.find(firstName + "/>"), std::string::npos);
    // A user folder alone names no install: the dump stays as it was.
    EXPECT_EQ(Tool("dump --user " + Q(Fx.User) + " " + Q(chicken)).Out, plain.Out);
    TRun told = Tool("dump " + Roots + " " + Q(chicken));
    EXPECT_EQ(told.Status, 0);
    EXPECT_NE(told.Out.find(firstName + " talk=\"Chicken\"/>"), std::string::npos);
    // The second path receives the dump, and NWN_ROOT names the install just as --root does.
    told = Tool("dump " + Q(chicken) + " " + Q(Fx.Dir.Path / "out.xml"), "NWN_ROOT=" + Q(Fx.Root));
    EXPECT_EQ(told.Status, 0) << told.Out;
    EXPECT_NE(ToText(ReadBytes(Fx.Dir / "out.xml")).find(firstName + " talk=\"Chicken\"/>"),
              std::string::npos);
    // A --root that leads nowhere is an error; the command does not fall back to the plain dump.
    told = Tool("dump --root " + Q(Fx.Dir.Path / "nothing") + " " + Q(chicken));
    EXPECT_NE(told.Status, 0);
    EXPECT_NE(told.Out.find("--root"), std::string::npos) << told.Out;
}
