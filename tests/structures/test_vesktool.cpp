// vesktool's structure commands, run as the program: output, files and exit statuses.
#include "ResultPrinter.h"
#include "StructureFixtures.h"
#include "ToolRun.h"
#include "structures/Header_NwnDataHL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

using namespace vesk;
using namespace vesk::test;

namespace {

// The command goes through a shell with stderr discarded, so Out holds stdout alone and can be
// compared exactly. The arguments are pasted in as they stand, so callers wrap each path in
// Quoted; tests that look for an error message use ToolWithErrors instead.
TRun Tool(const std::string& args) {
    return RunCommand(std::string(VESKTOOL) + " " + args + " 2>/dev/null");
}

// Single quotes make the shell take the text literally, spaces and dollar signs included. Nothing
// is escaped, so a single quote inside the text would end the quoting early.
std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// A small character file: FirstName, Str (UINT8) and a ClassList of one Entry.
std::string MakeFile(const TScratchDir& dir) {
    TNwnData d;
    TBicEntry* root = MakeRoot(d);
    AddText(d, root, "FirstName", "Aribeth");
    AddInt(d, root, "Str", 16, TypeUINT8);
    // Class sits in the first Entry of the List, which is what the path ClassList:Class[0]
    // addresses. With FirstName, Str and ClassList it makes the four Elements that the info test
    // counts.
    AddInt(d, AddEntry(d, AddList(d, root, "ClassList")), "Class", 4);
    const std::string file = dir / "pc.bic";
    TMemoryStream s;
    MustSucceed(d.WriteStructure(&s), "writing the structure");
    s.SaveToFile(file);
    return file;
}

} // namespace

TEST(VeskTool, GetSetAndWrite) {
    TScratchDir dir;
    const std::string file = MakeFile(dir);
    EXPECT_EQ(Tool("get " + Quoted(file) + " FirstName").Out, "Aribeth\n");
    EXPECT_EQ(Tool("get " + Quoted(file) + " ClassList:Class[0]").Out, "4\n");
    // A path that matches no Element is a failure (1), not a usage error (2).
    EXPECT_EQ(Tool("get " + Quoted(file) + " Nothing").Status, 1);

    const std::string out = dir / "out.bic";
    // With -o the result goes to a separate file, so the later steps can still start from the same
    // input.
    EXPECT_EQ(Tool("set " + Quoted(file) + " Str 18 -o " + Quoted(out)).Status, 0);
    EXPECT_EQ(Tool("get " + Quoted(out) + " Str").Out, "18\n");
    // Str is a UINT8, whose largest value is 255. 300 must be refused rather than wrapped, and
    // before the target file is created.
    EXPECT_EQ(Tool("set " + Quoted(file) + " Str 300 -o " + Quoted(dir / "no.bic")).Status, 1);
    EXPECT_FALSE(FileExists(dir / "no.bic"));
    // set changes Elements that exist; a name it can't find is a failure and does not add an
    // Element.
    EXPECT_EQ(Tool("set " + Quoted(file) + " Missing 1 -o " + Quoted(dir / "no.bic")).Status, 1);

    const std::string copy = dir / "copy.bic";
    EXPECT_EQ(Tool("write " + Quoted(file) + " " + Quoted(copy)).Status, 0);
    // The input came from the same writer, so loading it and writing it again has to give
    // identical bytes.
    EXPECT_EQ(ReadAll(copy), ReadAll(file));
}

TEST(VeskTool, InfoAndDump) {
    TScratchDir dir;
    const std::string file = MakeFile(dir);
    const TRun info = Tool("info " + Quoted(file) + " --log-level 1");
    EXPECT_EQ(info.Status, 0);
    EXPECT_NE(info.Out.find("Kind: 4 (bic)"), std::string::npos) << info.Out;
    // Counted over all Entries, not the root alone: three Elements in the root and Class in the
    // List's Entry.
    EXPECT_NE(info.Out.find("Elements: 4"), std::string::npos) << info.Out;
    // The version is spelled out here, so this line has to follow whenever the program's version
    // changes.
    EXPECT_NE(info.Out.find("Vesk version: 0.3.1.65"), std::string::npos) << info.Out;
    EXPECT_NE(info.Out.find("Done."), std::string::npos) << info.Out;

    const std::string log = dir / "load.log";
    // Log level 3 brings in the lines for single Elements, which the search below looks for; --log
    // sends them to a file.
    EXPECT_EQ(Tool("info " + Quoted(file) + " --log " + Quoted(log) + " --log-level 3").Status, 0);
    EXPECT_NE(ReadAll(log).find("Member element"), std::string::npos);

    // The dump of a file whose texts are plain ASCII is the structure's own, declared UTF-8.
    const TRun dump = Tool("dump " + Quoted(file));
    // The expected dump is built in this process from the same file, so the test follows the XML
    // form of the library instead of repeating it.
    TNwnData d;
    TMemoryStream s = TMemoryStream::LoadFromFile(file);
    ASSERT_EQ(d.LoadStructure(&s), ResultSucceeded);
    std::string expected = d.XmlText();
    const std::string declared = "encoding=\"windows-1252\"";
    // This must stop the test when the declaration is absent: replace would otherwise get npos as
    // its position and throw.
    ASSERT_NE(expected.find(declared), std::string::npos);
    // ASCII characters have the same bytes in windows-1252 and UTF-8, so the declaration is the
    // one place where the two texts may differ.
    expected.replace(expected.find(declared), declared.size(), "encoding=\"UTF-8\"");
    EXPECT_EQ(dump.Out, expected);
    // Given a second path, dump writes the same text there instead of to stdout.
    EXPECT_EQ(Tool("dump " + Quoted(file) + " " + Quoted(dir / "d.xml")).Status, 0);
    EXPECT_EQ(ReadAll(dir / "d.xml"), expected);
}

// Pins the two failure statuses: 1 when the command was understood but its file could not be used,
// 2 when the command line itself is wrong.
TEST(VeskTool, ErrorsAndUsage) {
    TScratchDir dir;
    const std::string broken = dir / "broken.bic";
    // 60 bytes hold the whole 56-byte header, so loading gets past the header's size and fails on
    // the table offset patched in below.
    std::vector<std::uint8_t> bytes(60, 0);
    const char sig[] = "BIC V3.2";
    // Eight characters are copied, which leaves out the terminating zero of the literal.
    std::copy(sig, sig + 8, bytes.begin());
    PatchWord(bytes, GffHeader::EntryOffset, 1000); // the Entry table lies outside the file
    SaveBytesToFile(broken, bytes);
    EXPECT_EQ(Tool("get " + Quoted(broken) + " X").Status, 1);
    EXPECT_EQ(Tool("info " + Quoted(broken)).Status, 1);
    EXPECT_EQ(Tool("get " + Quoted(dir / "none.bic") + " X").Status, 1);
    EXPECT_EQ(Tool("get onlyone").Status, 2);
    // Three arguments are what set takes, but there is no -o to name the output.
    EXPECT_EQ(Tool("set a b c").Status, 2);
    EXPECT_EQ(Tool("info").Status, 2);
    // The file x does not exist either, yet the status is 2 and not 1: the options are checked
    // before the file is opened.
    EXPECT_EQ(Tool("info x --log-level 9").Status, 2);
    EXPECT_EQ(Tool("nosuchcommand").Status, 2);
}

// A set that cannot take its text fails with its reason and writes nothing; a STRREF named
// only by a talk-table number takes the text as its language-0 string.
TEST(VeskTool, SetThatChangesNothingFails) {
    TScratchDir dir;
    TNwnData d;
    TBicEntry* root = MakeRoot(d, "UTC ");
    // The STRREF holds a talk-table number and no strings of its own, so set has no existing
    // string to replace and must add one.
    Add(d, root, "FirstName", TypeSTRREF)->Value.StrRef().StringRef = 5000;
    AddInt(d, AddEntry(d, AddList(d, root, "ClassList")), "Class", 4);
    AddStruct(d, root, "Sub");
    const std::string file = dir / "x.utc";
    SaveBytesToFile(file, Write(d));

    const std::string out = dir / "out.utc";
    ASSERT_EQ(Tool("set " + Quoted(file) + " FirstName Henrietta -o " + Quoted(out)).Status, 0);
    EXPECT_EQ(Tool("get " + Quoted(out) + " FirstName").Out, "Henrietta\n");
    // A List and a nested Entry have no text form to set, and "four" is not a number for the
    // integer Class.
    for (const char* refused : {"ClassList 99", "Sub 1", "ClassList:Class[0] four"}) {
        // The three rounds share one target path, so a file left by an earlier round would fail
        // the later ones too.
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
    // The first insert creates the package and the next two add to it. All three resources are the
    // same file, so their data blocks have equal size.
    for (const char* name : {"first.bic", "second.bic", "third.bic"})
        ASSERT_EQ(Tool("insert " + Quoted(pkg) + " " + Quoted(gff) + " " + name).Status, 0);
    const std::uintmax_t whole = std::filesystem::file_size(pkg);
    const std::uintmax_t each = std::filesystem::file_size(gff);
    // The resources' data lies at the end in order of insertion. If each is n bytes, 3n bytes of
    // data shrink to about 1.5n: the first is whole, the second is half there and the third is
    // missing.
    std::filesystem::resize_file(pkg, whole - each - each / 2); // third gone, second half gone

    const TRun list = Tool("list " + Quoted(pkg));
    EXPECT_EQ(list.Status, 0);
    // The third name is still found because the lists stand before the data and the cut does not
    // reach them.
    EXPECT_NE(list.Out.find("third"), std::string::npos) << list.Out;
    const std::string out = dir / "first.bic";
    // The name is given in capitals though it was inserted in small letters: the lookup ignores
    // case.
    EXPECT_EQ(Tool("extract " + Quoted(pkg) + " FIRST.BIC " + Quoted(out)).Status, 0);
    EXPECT_EQ(ReadAll(out), ReadAll(gff));
    // A resource whose data is incomplete is a failure, even when half of it could be read; a
    // shortened file must not pass as success.
    for (const char* absent : {"second.bic", "third.bic"})
        EXPECT_EQ(Tool("extract " + Quoted(pkg) + " " + absent + " " + Quoted(dir / "x")).Status, 1)
            << absent;
}

namespace {

// Like Tool, but with stderr merged into Out, for tests that check messages. Output compared
// exactly should come from Tool, since a warning would be mixed in here.
TRun ToolWithErrors(const std::string& args) {
    return RunCommand(std::string(VESKTOOL) + " " + args + " 2>&1");
}

// The text goes in as raw bytes, so a test can pass characters of any single-byte code page. The
// extension of the path has no influence on the content: bob.utc is built just as ann.bic is.
std::string MakeNamed(const std::string& file, const std::string& first) {
    TNwnData d;
    TBicEntry* root = MakeRoot(d);
    AddText(d, root, "FirstName", first);
    AddInt(d, root, "Str", 12, TypeUINT8);
    TMemoryStream s;
    MustSucceed(d.WriteStructure(&s), "writing the structure");
    s.SaveToFile(file);
    return file;
}

} // namespace

// Many files in one run: every good file converted exactly as alone, one line per bad one,
// exit 1 when one failed, 2 on a usage error.
TEST(VeskTool, BatchConvertsEveryFileAsAloneAndNamesTheFailures) {
    TScratchDir dir;
    fs::create_directories(dir / "in/sub");
    MakeNamed(dir / "in/ann.bic", "Ann");
    MakeNamed(dir / "in/bob.utc", "Bob");
    MakeNamed(dir / "in/sub/cid.bic", "Cid");
    SaveBytesToFile(dir / "in/notes.txt", std::vector<std::uint8_t>{'h', 'i'});
    std::vector<std::uint8_t> broken(60, 0);
    std::copy_n("BIC V3.2", 8, broken.begin());
    PatchWord(broken, GffHeader::EntryOffset, 1000); // the Entry table lies outside the file
    SaveBytesToFile(dir / "in/broken.bic", broken);

    const std::string in = Quoted(dir / "in");
    // One worker, four workers and the default number must give the same files, the same status
    // and the same messages.
    for (const char* jobs : {"-j 1", "-j 4", ""}) {
        // Each round gets its own output folder, such as "out-j 4", so files from an earlier round
        // can't hide a missing conversion.
        const std::string out = dir / (std::string("out") + jobs);
        const TRun run = ToolWithErrors("dump --out-dir " + Quoted(out) + " " + jobs + " -r " + in);
        EXPECT_EQ(run.Status, 1) << run.Out;
        // Only the damaged structure is named; the text file is no structure and not taken.
        EXPECT_NE(run.Out.find("broken.bic"), std::string::npos) << run.Out;
        EXPECT_EQ(run.Out.find("notes.txt"), std::string::npos) << run.Out;
        // One newline in stdout and stderr together means one message for broken.bic and no line
        // for a file that succeeded.
        EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 1) << run.Out;
        // With -r the path below the input folder is kept, so sub/cid.bic becomes sub/cid.bic.xml.
        // The new extension is added to the full name, which keeps ann.bic and an ann.utc apart.
        for (const std::string name : {"ann.bic", "bob.utc", "sub/cid.bic"}) {
            const std::string alone = dir / "alone.xml";
            ASSERT_EQ(Tool("dump " + Quoted(dir / ("in/" + name)) + " " + Quoted(alone)).Status, 0);
            EXPECT_EQ(ReadAll(out + "/" + name + ".xml"), ReadAll(alone)) << name;
        }
        // A failed file leaves no partial output behind.
        EXPECT_FALSE(fs::exists(out + "/broken.bic.xml"));
    }
    // Without -r the folder's own files only; all good: exit 0.
    fs::remove(dir / "in/broken.bic");
    const std::string flat = dir / "flat";
    // notes.txt is still in the folder; that the status is 0 shows that passing over it is not
    // counted as a failure.
    EXPECT_EQ(Tool("json --out-dir " + Quoted(flat) + " " + in).Status, 0);
    EXPECT_TRUE(fs::exists(flat + "/ann.bic.json"));
    EXPECT_FALSE(fs::exists(flat + "/sub"));
    // And back: the JSON files become the structures they came from, byte for byte.
    const std::string back = dir / "back";
    // The way back takes .json off again, so ann.bic.json becomes ann.bic with its first extension
    // intact.
    EXPECT_EQ(Tool("json --to-gff --out-dir " + Quoted(back) + " " + Quoted(flat)).Status, 0);
    EXPECT_EQ(ReadAll(back + "/ann.bic"), ReadAll(dir / "in/ann.bic"));
    EXPECT_EQ(ReadAll(back + "/bob.utc"), ReadAll(dir / "in/bob.utc"));
    const std::string copies = dir / "copies";
    EXPECT_EQ(Tool("write --out-dir " + Quoted(copies) + " -j 2 " + in).Status, 0);
    EXPECT_EQ(ReadAll(copies + "/bob.utc"), ReadAll(dir / "in/bob.utc"));
    // No temporary file is left in the output folder.
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    // A missing input is a failure of its own; options wrong or missing: usage.
    EXPECT_EQ(Tool("dump --out-dir " + Quoted(dir / "x") + " " + Quoted(dir / "none.bic")).Status,
              1);
    // An output folder with no input is a usage error, as are zero workers and, last, a folder
    // input without --out-dir.
    EXPECT_EQ(Tool("dump --out-dir " + Quoted(dir / "x")).Status, 2);
    EXPECT_EQ(Tool("dump --out-dir " + Quoted(dir / "x") + " -j 0 " + in).Status, 2);
    EXPECT_EQ(Tool("dump -r " + in).Status, 2);
}

// Texts print as UTF-8 from the code page the structure is written in.
TEST(VeskTool, TextsPrintAsUtf8FromTheirCodePage) {
    TScratchDir dir;
    // Byte E4 is the a with two dots in windows-1252, the code page expected when nothing else is
    // set; in UTF-8 it becomes C3 A4.
    const std::string german = MakeNamed(dir / "de.bic", "Tr\xE4ume");
    // In windows-1251 these three bytes are Cyrillic letters, each of which takes two bytes in
    // UTF-8. Their bytes say nothing of the code page, so it has to come from an option or a
    // setting.
    const std::string russian = MakeNamed(dir / "ru.bic", "\xCC\xE8\xF0");
    // Points the settings folder at a place that does not exist, so the code page set by whoever
    // runs the tests can't change the results.
    const std::string noSettings = "XDG_CONFIG_HOME=" + std::string(dir / "none") + " ";
    auto run = [&](const std::string& args) {
        return RunCommand(noSettings + VESKTOOL + " " + args + " 2>/dev/null");
    };
    EXPECT_EQ(run("get " + Quoted(german) + " FirstName").Out, "Tr\xC3\xA4ume\n");
    EXPECT_EQ(run("get --codepage 1251 " + Quoted(russian) + " FirstName").Out,
              "\xD0\x9C\xD0\xB8\xD1\x80\n");
    // The same file and Element fail once the option names cp1253, while 1251 and windows-1251 are
    // both accepted.
    EXPECT_EQ(run("get --codepage cp1253 " + Quoted(russian) + " FirstName").Status, 1);
    // The XML is converted as a whole: its declaration says UTF-8 whatever code page the structure
    // was read in.
    const TRun dump = run("dump --codepage windows-1251 " + Quoted(russian));
    EXPECT_NE(dump.Out.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), std::string::npos);
    EXPECT_NE(dump.Out.find("value=\"\xD0\x9C\xD0\xB8\xD1\x80\""), std::string::npos) << dump.Out;
    EXPECT_NE(run("json " + Quoted(german)).Out.find("\"Tr\xC3\xA4ume\""), std::string::npos);
    // The user's own code page setting, as Vesk keeps it.
    fs::create_directories(dir / "config/Vesk");
    // The setting is read from Vesk/Vesk.ini below XDG_CONFIG_HOME. With no --codepage given, it
    // decides how the texts are read.
    SaveBytesToFile(dir / "config/Vesk/Vesk.ini",
                    std::vector<std::uint8_t>{'C', 'o', 'd', 'e', ' ', 'P', 'a', 'g', 'e', '=', '1',
                                              '2', '5', '1', '\n'});
    // Calls RunCommand directly, because the helper above would point XDG_CONFIG_HOME back at the
    // missing folder.
    EXPECT_EQ(RunCommand("XDG_CONFIG_HOME=" + std::string(dir / "config") + " " + VESKTOOL +
                         " get " + Quoted(russian) + " FirstName")
                  .Out,
              "\xD0\x9C\xD0\xB8\xD1\x80\n");
}

// A JSON file with a fault is refused with its line and column, and nothing is written.
TEST(VeskTool, JsonErrorsWriteNothing) {
    TScratchDir dir;
    const std::string bad = dir / "bad.json";
    // The faulty value stands on the third line of this text, after the brace and __data_type; the
    // message must name that line. Adding a line before Str would shift the number expected below.
    const std::string text = "{\n  \"__data_type\": \"BIC \",\n  \"Str\": {\"type\": \"byte\", "
                             "\"value\": 300}\n}\n";
    SaveBytesToFile(bad, std::vector<std::uint8_t>(text.begin(), text.end()));
    const TRun run = ToolWithErrors("json --to-gff " + Quoted(bad) + " " + Quoted(dir / "out.bic"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("line 3, column"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("300 is out of range for byte"), std::string::npos) << run.Out;
    EXPECT_FALSE(fs::exists(dir / "out.bic"));
    // The structure commands read the JSON form as well.
    const std::string good = MakeNamed(dir / "good.bic", "Ann");
    // The JSON is made by the tool itself, so get reads exactly the form that json writes.
    ASSERT_EQ(Tool("json " + Quoted(good) + " " + Quoted(dir / "good.json")).Status, 0);
    EXPECT_EQ(Tool("get " + Quoted(dir / "good.json") + " FirstName").Out, "Ann\n");
}

// Several processes insert into one package many times at once: every insert that says it
// worked is in the package at the end.
TEST(VeskTool, ConcurrentInsertsIntoOnePackageLoseNothing) {
    TScratchDir dir;
    const std::string gff = MakeFile(dir);
    const std::string pkg = dir / "shared.erf";
    // Six processes with twelve inserts each make 72 resources, all under different names such as
    // p0_1 and p5_12.
    constexpr int Processes = 6, Rounds = 12;
    std::string script;
    for (int p = 0; p < Processes; ++p) {
        // Each process is a subshell in the background. The && prints a name after its insert
        // returned 0, so the output is the list of inserts that claimed success.
        script += "(for r in $(seq 1 " + std::to_string(Rounds) + "); do " + VESKTOOL + " insert " +
                  Quoted(pkg) + " " + Quoted(gff) + " p" + std::to_string(p) +
                  "_$r.bic 2>/dev/null && echo p" + std::to_string(p) + "_$r; done) & ";
    }
    // Without wait the outer shell could end while inserts are still running, and the package
    // would be listed too early.
    script += "wait";
    const TRun run = RunCommand("sh -c " + Quoted(script));
    std::vector<std::string> succeeded;
    // Splits the output into lines. A last line without a newline is taken up to the end, and
    // empty output gives no names.
    for (std::size_t at = 0; at < run.Out.size();) {
        const std::size_t end = run.Out.find('\n', at);
        succeeded.push_back(run.Out.substr(at, end - at));
        at = end == std::string::npos ? run.Out.size() : end + 1;
    }
    // Processes that meet must queue for the package; an insert that gave up because another was
    // busy would make this fewer than 72.
    EXPECT_EQ(succeeded.size(), std::size_t(Processes * Rounds)) << "each waits for the others";
    const TRun list = Tool("list " + Quoted(pkg));
    ASSERT_EQ(list.Status, 0);
    // The space after the name matters: without it p1_1 would also be found in p1_10, and a lost
    // insert could go unnoticed.
    for (const std::string& name : succeeded)
        EXPECT_NE(list.Out.find(name + " "), std::string::npos) << name << " was lost";
    // After the last insert the folder holds the input and the package, with no lock or temporary
    // file beside them.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"pc.bic", "shared.erf"}));
}

TEST(VeskTool, InsertTakesOnlyNamesTheGameCanUse) {
    TScratchDir dir;
    const std::string gff = MakeFile(dir);
    const std::string pkg = dir / "names.erf";
    // Each row pairs a name with a part of the message expected for it. Bytes outside ASCII are
    // reported in hex, and for a character of several bytes it is the first one that is named.
    const struct {
        std::string Name;
        const char* Reason;
    } refused[] = {
        {"../x.bic", "not \".\""},
        {"ab/cd.bic", "not \"/\""},
        {"a b.bic", "not the byte 0x20"},
        {"\xc3\xa9.bic", "not the byte 0xC3"},
        {"a\xff.bic", "not the byte 0xFF"},
        {"seventeen_chars_x.bic", "longer than 16"},
        {"fine.zzz", "unknown resource type \"zzz\""},
    };
    for (const auto& c : refused) {
        // The name is quoted because one of them holds a space, which has to reach the tool as
        // part of a single argument.
        const TRun r =
            ToolWithErrors("insert " + Quoted(pkg) + " " + Quoted(gff) + " " + Quoted(c.Name));
        EXPECT_EQ(r.Status, 1) << c.Name;
        EXPECT_NE(r.Out.find(c.Reason), std::string::npos) << c.Name << ": " << r.Out;
        // insert would create a missing package, so the name must be checked before the file is
        // made.
        EXPECT_FALSE(FileExists(pkg)) << c.Name << ": nothing written";
    }
    EXPECT_EQ(Tool("insert " + Quoted(pkg) + " " + Quoted(gff) + " Mixed_Case9.BIC").Status, 0);
    const TRun list = Tool("list " + Quoted(pkg));
    // The name has 11 characters and 6 spaces follow it, which makes the 17 compared. Both the
    // name and its extension were given with capitals.
    EXPECT_EQ(list.Out.substr(0, 17), "mixed_case9      ") << "stored in lower case";
}

// One rule for what is a package: a file that only looks like one (another signature, all the
// reserved words zero) is refused by every command, as Open refuses it, and stays as it was.
TEST(VeskTool, AFileOfAnotherSignatureIsNoPackageAnywhere) {
    TScratchDir dir;
    const std::string gff = MakeFile(dir);
    const std::string real = dir / "real.erf";
    ASSERT_EQ(Tool("insert " + Quoted(real) + " " + Quoted(gff) + " one.bic").Status, 0);
    std::string bytes = ReadAll(real);
    // Replaces the four signature bytes and nothing else, so the version, the lists and the data
    // are still those of a working package.
    bytes.replace(0, 4, "XYZ ");
    const std::string other = dir / "other.erf";
    SaveBytesToFile(other,
                    std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    for (const std::string& command :
         {"list " + Quoted(other), "extract " + Quoted(other) + " one.bic " + Quoted(dir / "o"),
          "insert " + Quoted(other) + " " + Quoted(gff) + " two.bic"}) {
        const TRun r = ToolWithErrors(command);
        EXPECT_EQ(r.Status, 1) << command;
        // Matters most for insert, which writes: it must refuse the file before changing a byte of
        // it.
        EXPECT_EQ(ReadAll(other), bytes) << command;
    }
    EXPECT_NE(ToolWithErrors("list " + Quoted(other)).Out.find("is not a package"),
              std::string::npos);
}

TEST(VeskTool, InfoOfAPackageShowsThePackageHeader) {
    TScratchDir dir;
    const std::string gff = MakeFile(dir);
    const std::string pkg = dir / "p.mod";
    // The package is new, so its signature comes from the extension: a .mod file gets "MOD ",
    // which is checked below.
    ASSERT_EQ(Tool("insert " + Quoted(pkg) + " " + Quoted(gff) + " one.bic").Status, 0);
    const TRun r = Tool("info " + Quoted(pkg));
    EXPECT_EQ(r.Status, 0);
    for (const char* line : {"Signature: \"MOD \"", "Version: \"V1.0\"", "EntryCount           : 1",
                             "KeyListOffset", "ResourceListOffset", "is a package"})
        EXPECT_NE(r.Out.find(line), std::string::npos) << line << "\n" << r.Out;
    // These names belong to the header of a structure. Finding one would mean that the package's
    // bytes were shown as if they were a structure's header.
    for (const char* gffName : {"ElementOffset", "VarNameCount", "ListSize"})
        EXPECT_EQ(r.Out.find(gffName), std::string::npos) << gffName << "\n" << r.Out;
}

TEST(VeskTool, AFolderNamedLikeAFileIsCalledAFolder) {
    TScratchDir dir;
    const std::string gff = MakeFile(dir);
    const std::string folder = dir / "dir.bic";
    std::filesystem::create_directories(folder);
    // The folder is tried in each role: as a structure to read, as a package to list, as the
    // resource to insert and as the package to insert into.
    for (const std::string& command :
         {"info " + Quoted(folder), "get " + Quoted(folder) + " FirstName",
          "list " + Quoted(folder), "insert " + Quoted(dir / "x.erf") + " " + Quoted(folder),
          "insert " + Quoted(folder) + " " + Quoted(gff) + " a.bic"}) {
        const TRun r = ToolWithErrors(command);
        EXPECT_EQ(r.Status, 1) << command;
        EXPECT_NE(r.Out.find("is a folder, not a file"), std::string::npos)
            << command << ": " << r.Out;
    }
}
