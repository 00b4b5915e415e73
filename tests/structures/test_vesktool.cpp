// vesktool's structure commands, run as the program: output, files and exit statuses.
#include "StructureFixtures.h"
#include "ToolRun.h"
#include "structures/Header_NwnDataHL.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vesk;
using namespace vesk::test;

namespace {

TRun Tool(const std::string& args) {
    return RunCommand(std::string(VESKTOOL) + " " + args + " 2>/dev/null");
}

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// A small character file: FirstName, Str (UINT8) and a ClassList of one Entry.
std::string MakeFile(const TScratchDir& dir) {
    TNwnData d;
    TBicEntry* root = MakeRoot(d);
    AddText(d, root, "FirstName", "Aribeth");
    AddInt(d, root, "Str", 16, TypeUINT8);
    AddInt(d, AddEntry(d, AddList(d, root, "ClassList")), "Class", 4);
    const std::string file = dir / "pc.bic";
    TMemoryStream s;
    d.WriteStructure(&s);
    s.SaveToFile(file);
    return file;
}

} // namespace

TEST(VeskTool, GetSetAndWrite) {
    TScratchDir dir;
    const std::string file = MakeFile(dir);
    EXPECT_EQ(Tool("get " + Quoted(file) + " FirstName").Out, "Aribeth\n");
    EXPECT_EQ(Tool("get " + Quoted(file) + " ClassList:Class[0]").Out, "4\n");
    EXPECT_EQ(Tool("get " + Quoted(file) + " Nothing").Status, 1);

    const std::string out = dir / "out.bic";
    EXPECT_EQ(Tool("set " + Quoted(file) + " Str 18 -o " + Quoted(out)).Status, 0);
    EXPECT_EQ(Tool("get " + Quoted(out) + " Str").Out, "18\n");
    EXPECT_EQ(Tool("set " + Quoted(file) + " Str 300 -o " + Quoted(dir / "no.bic")).Status, 1);
    EXPECT_FALSE(FileExists(dir / "no.bic"));
    EXPECT_EQ(Tool("set " + Quoted(file) + " Missing 1 -o " + Quoted(dir / "no.bic")).Status, 1);

    const std::string copy = dir / "copy.bic";
    EXPECT_EQ(Tool("write " + Quoted(file) + " " + Quoted(copy)).Status, 0);
    EXPECT_EQ(ReadAll(copy), ReadAll(file));
}

TEST(VeskTool, InfoAndDump) {
    TScratchDir dir;
    const std::string file = MakeFile(dir);
    const TRun info = Tool("info " + Quoted(file) + " --log-level 1");
    EXPECT_EQ(info.Status, 0);
    EXPECT_NE(info.Out.find("Kind: 4 (bic)"), std::string::npos) << info.Out;
    EXPECT_NE(info.Out.find("Elements: 4"), std::string::npos) << info.Out;
    EXPECT_NE(info.Out.find("Vesk version: 0.3.1.65"), std::string::npos) << info.Out;
    EXPECT_NE(info.Out.find("Done."), std::string::npos) << info.Out;

    const std::string log = dir / "load.log";
    EXPECT_EQ(Tool("info " + Quoted(file) + " --log " + Quoted(log) + " --log-level 3").Status, 0);
    EXPECT_NE(ReadAll(log).find("Member element"), std::string::npos);

    // The dump of a file whose texts are plain ASCII is the structure's own, declared UTF-8.
    const TRun dump = Tool("dump " + Quoted(file));
    TNwnData d;
    TMemoryStream s = TMemoryStream::LoadFromFile(file);
    ASSERT_EQ(d.LoadStructure(&s), ResultSucceeded);
    std::string expected = d.XmlText();
    const std::string declared = "encoding=\"windows-1252\"";
    ASSERT_NE(expected.find(declared), std::string::npos);
    expected.replace(expected.find(declared), declared.size(), "encoding=\"UTF-8\"");
    EXPECT_EQ(dump.Out, expected);
    EXPECT_EQ(Tool("dump " + Quoted(file) + " " + Quoted(dir / "d.xml")).Status, 0);
    EXPECT_EQ(ReadAll(dir / "d.xml"), expected);
}

TEST(VeskTool, ErrorsAndUsage) {
    TScratchDir dir;
    const std::string broken = dir / "broken.bic";
    std::vector<std::uint8_t> bytes(60, 0);
    const char sig[] = "BIC V3.2";
    std::copy(sig, sig + 8, bytes.begin());
    PatchWord(bytes, GffHeader::EntryOffset, 1000); // the Entry table lies outside the file
    SaveBytesToFile(broken, bytes);
    EXPECT_EQ(Tool("get " + Quoted(broken) + " X").Status, 1);
    EXPECT_EQ(Tool("info " + Quoted(broken)).Status, 1);
    EXPECT_EQ(Tool("get " + Quoted(dir / "none.bic") + " X").Status, 1);
    EXPECT_EQ(Tool("get onlyone").Status, 2);
    EXPECT_EQ(Tool("set a b c").Status, 2);
    EXPECT_EQ(Tool("info").Status, 2);
    EXPECT_EQ(Tool("info x --log-level 9").Status, 2);
    EXPECT_EQ(Tool("nosuchcommand").Status, 2);
}

// A set that cannot take its text fails with its reason and writes nothing; a STRREF named
// only by a talk-table number takes the text as its language-0 string.
TEST(VeskTool, SetThatChangesNothingFails) {
    TScratchDir dir;
    TNwnData d;
    TBicEntry* root = MakeRoot(d, "UTC ");
    Add(d, root, "FirstName", TypeSTRREF)->Value.StrRef().StringRef = 5000;
    AddInt(d, AddEntry(d, AddList(d, root, "ClassList")), "Class", 4);
    AddStruct(d, root, "Sub");
    const std::string file = dir / "x.utc";
    SaveBytesToFile(file, Write(d));

    const std::string out = dir / "out.utc";
    ASSERT_EQ(Tool("set " + Quoted(file) + " FirstName Henrietta -o " + Quoted(out)).Status, 0);
    EXPECT_EQ(Tool("get " + Quoted(out) + " FirstName").Out, "Henrietta\n");
    for (const char* refused : {"ClassList 99", "Sub 1", "ClassList:Class[0] four"}) {
        const std::string no = dir / "no.utc";
        EXPECT_EQ(Tool("set " + Quoted(file) + " " + refused + " -o " + Quoted(no)).Status, 1)
            << refused;
        EXPECT_FALSE(FileExists(no)) << refused;
    }
}

// list and extract read a package's header, its two lists and the one resource asked for: a
// package whose last resources' data is cut off still lists them all and gives the first.
TEST(VeskTool, PackageCommandsReadOnlyTheIndexAndTheResource) {
    TScratchDir dir;
    const std::string gff = MakeFile(dir);
    const std::string pkg = dir / "cut.erf";
    for (const char* name : {"first.bic", "second.bic", "third.bic"})
        ASSERT_EQ(Tool("insert " + Quoted(pkg) + " " + Quoted(gff) + " " + name).Status, 0);
    const std::uintmax_t whole = std::filesystem::file_size(pkg);
    const std::uintmax_t each = std::filesystem::file_size(gff);
    std::filesystem::resize_file(pkg, whole - each - each / 2); // third gone, second half gone

    const TRun list = Tool("list " + Quoted(pkg));
    EXPECT_EQ(list.Status, 0);
    EXPECT_NE(list.Out.find("third"), std::string::npos) << list.Out;
    const std::string out = dir / "first.bic";
    EXPECT_EQ(Tool("extract " + Quoted(pkg) + " FIRST.BIC " + Quoted(out)).Status, 0);
    EXPECT_EQ(ReadAll(out), ReadAll(gff));
    for (const char* absent : {"second.bic", "third.bic"})
        EXPECT_EQ(Tool("extract " + Quoted(pkg) + " " + absent + " " + Quoted(dir / "x")).Status, 1)
            << absent;
}
