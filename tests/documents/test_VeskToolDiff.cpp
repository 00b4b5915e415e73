// vesktool diff, run as the program, on the same pairs the document's changes are made of: two
// loose files, a resource of a package against a loose file, two packages.
#include "DocumentFixtures.h"
#include "ToolRun.h"

#include "structures/Header_StructureDiff.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// Runs the vesktool program on pairs of inputs and compares its exit status and printed text with
// what is expected. Character makes the bytes of a small character, which the test puts both into
// loose files and into packages, so the same difference is reached along several paths. The text
// for one pair is first built with the core's own functions and then expected from the tool. Error
// output is thrown away by the redirection, so only standard output is compared.
TRun Tool(const std::string& args) {
    return RunCommand(std::string(VESKTOOL) + " diff " + args + " 2>/dev/null");
}

TBytes Character(const std::string& first, const std::string& last) {
    TNwnData c;
    MakeCharacter(c, first, last);
    return GffBytes(c);
}

} // namespace

TEST(VeskToolDiff, FilesResourcesAndPackages) {
    TScratchDir dir;
    WriteBytes(dir / "ann.bic", Character("Ann", "Smith"));
    WriteBytes(dir / "ann2.bic", Character("Ann", "Smith"));
    WriteBytes(dir / "bea.bic", Character("Bea", "Smith"));
    // The expected names below show type 2015 as .bic and type 10 as .txt.
    WriteBytes(dir / "a.erf", BuildPackage({{"ann", 2015, Character("Ann", "Smith")},
                                            {"note", 10, TBytes{'a', 'b'}},
                                            {"gone", 2015, Character("Gus", "Old")}}));
    // ann has moved from first to last and note is in capitals, yet both are expected to pair up,
    // so matching goes by name without regard to case or position.
    WriteBytes(dir / "b.erf", BuildPackage({{"new", 2015, Character("Ned", "New")},
                                            {"NOTE", 10, TBytes{'a', 'b', 'c'}},
                                            {"ann", 2015, Character("Bea", "Smith")}}));
    const std::string a = dir / "ann.bic", b = dir / "bea.bic";
    // What the core's list says is what the tool prints.
    TNwnData da, db;
    // Loading through the wrappers fills da and db, which are then compared directly.
    TNwnPackageData daFile(da), dbFile(db);
    ASSERT_EQ(daFile.LoadFromFile(a), ResultSucceeded);
    ASSERT_EQ(dbFile.LoadFromFile(b), ResultSucceeded);
    const std::string annToBea = FormatChanges(DiffStructures(da, db));
    // The shared last name must not appear. ASSERT stops here because the cases reuse this text as
    // their expected output.
    ASSERT_EQ(annToBea, "FirstName: STRING \"Ann\" -> STRING \"Bea\"\n"
                        "Tag: STRING \"tag_Ann\" -> STRING \"tag_Bea\"\n");

    // Status 0 goes with no differences, 1 with differences and 2 with an error, where nothing may
    // reach standard output.
    struct {
        std::string Args;
        int Status;
        std::string Out;
    } cases[] = {
        {a + " " + (dir / "ann2.bic"), 0, ""},
        {a + " " + b, 1, annToBea},
        {(dir / "b.erf") + ":ANN.bic " + a, 1,
         "FirstName: STRING \"Bea\" -> STRING \"Ann\"\n"
         "Tag: STRING \"tag_Bea\" -> STRING \"tag_Ann\"\n"},
        {(dir / "a.erf") + ":ann.bic " + a, 0, ""},
        {"--json " + a + " " + b, 1,
         "[\n {\"path\": \"FirstName\", \"change\": \"changed\", \"old\": \"STRING \\\"Ann\\\"\", "
         "\"new\": \"STRING \\\"Bea\\\"\"},\n {\"path\": \"Tag\", \"change\": \"changed\", "
         "\"old\": "
         "\"STRING \\\"tag_Ann\\\"\", \"new\": \"STRING \\\"tag_Bea\\\"\"}\n]\n"},
        {(dir / "a.erf") + " " + (dir / "b.erf"), 1,
         "ann.bic:FirstName: STRING \"Ann\" -> STRING \"Bea\"\n"
         "ann.bic:Tag: STRING \"tag_Ann\" -> STRING \"tag_Bea\"\n"
         "note.txt: 2 bytes -> 3 bytes\n"
         "gone.bic: - resource, " +
             std::to_string(Character("Gus", "Old").size()) +
             " bytes\n"
             "new.bic: + resource, " +
             std::to_string(Character("Ned", "New").size()) + " bytes\n"},
        {(dir / "a.erf") + " " + (dir / "a.erf"), 0, ""},
        // Errors: a missing file, a missing resource, a package against a structure, usage.
        {a + " " + (dir / "none.bic"), 2, ""},
        {(dir / "a.erf") + ":nothere.bic " + a, 2, ""},
        {(dir / "a.erf") + " " + a, 2, ""},
        {a, 2, ""},
    };
    for (const auto& c : cases) {
        const TRun run = Tool(c.Args);
        // EXPECT lets the remaining cases run after a failure, and the arguments in the message
        // tell which one failed.
        EXPECT_EQ(run.Status, c.Status) << c.Args;
        EXPECT_EQ(run.Out, c.Out) << c.Args;
    }
}
