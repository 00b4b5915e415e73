// The field-by-field comparison: one line per changed Element, by meaning (the order of the
// fields and the file's label table do not count), a List's Entry added or removed as one.
#include "StructureFixtures.h"

#include "structures/Header_NwnDataHL.h"
#include "structures/Header_StructureDiff.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vesk;
using namespace vesk::test;

namespace {

// Builds the same content on each call, so two samples differ only by what a test edits. It covers
// plain values, a string reference with two languages, a nested Entry and a List whose four
// Entries hold different numbers, 10 to 13 for the level, so that each can be told from its
// neighbours.
void MakeSample(TNwnData& d) {
    TBicEntry* root = MakeRoot(d);
    AddText(d, root, "FirstName", "Ann");
    AddInt(d, root, "Str", 14, TypeUINT8);
    TBicElement* desc = Add(d, root, "Description", TypeSTRREF);
    desc->Value.StrRef().AddString("A ranger", 0);
    // The string's ID is 2 but its position is 1; the language case below edits position 1 and
    // expects the change to be shown under [2].
    desc->Value.StrRef().AddString("Une rodeuse", 2);
    AddInt(d, AddStruct(d, root, "Tail", 7), "Kind", 3);
    TBicList* classes = AddList(d, root, "ClassList");
    for (int i = 0; i < 4; ++i) {
        TBicEntry* c = AddEntry(d, classes, 2);
        AddInt(d, c, "Class", i);
        AddInt(d, c, "ClassLevel", 10 + i, TypeINT16);
    }
}

// The sample written and read back: its own structure, its own label table.
void Reload(TNwnData& from, TNwnData& into) {
    // A failed assertion leaves only this helper, which is why it returns nothing; the calling
    // test goes on.
    ASSERT_EQ(Load(into, Write(from)), ResultSucceeded);
    into.Loaded = true;
}

} // namespace

// Each case edits one of two equal samples and gives the exact lines expected. Unchanged content
// must give no line, so a stray report fails a case as surely as a missing one.
TEST(StructureDiff, OneLinePerChangedElementByMeaning) {
    struct {
        const char* What;
        std::function<void(TNwnData&)> Edit;
        std::string Expected;
    } cases[] = {
        {"nothing", [](TNwnData&) {}, ""},
        {"fields in another order",
         [](TNwnData& d) {
             // The copy is taken before the deletion because the original goes with it. Adding it
             // again puts the field at the end, with the same label, type and value but another
             // place.
             TBicElement* str = d.FindElement("Str");
             TBicElement copy;
             copy.Assign(*str);
             DeleteElementByPath(d, "Str");
             d.AddElement(&copy);
         },
         ""},
        {"a text", [](TNwnData& d) { SetElementText(d, "FirstName", "Bea"); },
         "FirstName: STRING \"Ann\" -> STRING \"Bea\"\n"},
        {"a number", [](TNwnData& d) { SetElementInt(d, "Str", 18); },
         "Str: UINT8 14 -> UINT8 18\n"},
        {"a language's string",
         [](TNwnData& d) { d.FindElement("Description")->Value.StrRef().SetTextAt(1, "Archere"); },
         "Description: STRREF -1 [0] \"A ranger\" [2] \"Une rodeuse\" -> STRREF -1 [0] \"A "
         "ranger\" [2] \"Archere\"\n"},
        {"a type",
         [](TNwnData& d) {
             // The type is held both by the Element and by its value, so both are changed; the
             // number 14 survives the conversion.
             TBicElement* e = d.FindElement("Str");
             e->Value.ChangeType(TypeINT32);
             e->Type = TypeINT32;
         },
         "Str: UINT8 14 -> INT32 14\n"},
        {"an Element added and one removed",
         [](TNwnData& d) {
             // Dex does not exist yet, so the call creates it with the type given last. The
             // removed field is still listed first.
             SetElementInt(d, "Dex", 12, false, TypeUINT8);
             DeleteElementByPath(d, "FirstName");
         },
         "FirstName: - STRING \"Ann\"\nDex: + UINT8 12\n"},
        {"inside a CAPREF", [](TNwnData& d) { SetElementInt(d, "Tail:Kind", 4); },
         "Tail:Kind: INT32 3 -> INT32 4\n"},
        {"inside a List's Entry",
         [](TNwnData& d) { SetElementInt(d, "ClassList:ClassLevel[2]", 20); },
         "ClassList:ClassLevel[2]: INT16 12 -> INT16 20\n"},
        {"an Entry removed from the middle",
         [](TNwnData& d) { d.DeleteEntry(d.FindElement("ClassList")->Value.List()->EntryAt(1)); },
         "ClassList Entry 1: - Entry code 2, 2 Elements\n"},
        {"an Entry added at the front and a code changed",
         [](TNwnData& d) {
             // The code is changed first, while that Entry is still number 3; after the insertion
             // it is number 4, the place the report uses. The copy joins the same List at once and
             // has to be detached before it can go in at the front. Its Class becomes 9 so that it
             // no longer equals the Entry it was copied from.
             TBicList* l = d.FindElement("ClassList")->Value.List();
             l->EntryAt(3)->Code = 5;
             TBicEntry* added = d.CopyEntry(l->EntryAt(0));
             l->DetachEntry(added);
             l->InsertEntry(0, added);
             d.FindElement("ClassList")
                 ->Value.List()
                 ->EntryAt(0)
                 ->ElementAt(0)
                 ->Value.SetInteger(9);
         },
         "ClassList Entry 0: + Entry code 2, 2 Elements\n"
         "ClassList Entry 4: Entry code 2, 2 Elements -> Entry code 5, 2 Elements\n"},
    };
    // Fresh structures for each case keep one edit from leaking into the next.
    for (const auto& c : cases) {
        TNwnData a, built, b;
        MakeSample(a);
        MakeSample(built);
        Reload(built, b); // the second one read from a file, the first one made in memory
        c.Edit(b);
        EXPECT_EQ(FormatChanges(DiffStructures(a, b)), c.Expected) << c.What;
    }
}

TEST(StructureDiff, HeaderAndJson) {
    TNwnData a, b;
    MakeSample(a);
    MakeSample(b);
    b.Version = "V3.3";
    // The quote and the control code are escaped twice: once in the readable form of the value,
    // then again, backslashes included, for JSON. The header's version appears under a path in
    // parentheses, ahead of the fields.
    SetElementText(b, "FirstName", "Zo\"e\x01");
    SetElementInt(b, "Dex", 12, false, TypeUINT8);
    const std::vector<TFieldChange> changes = DiffStructures(a, b);
    EXPECT_EQ(
        ChangesJson(changes),
        "[\n {\"path\": \"(version)\", \"change\": \"changed\", \"old\": \"\\\"V3.2\\\"\", "
        "\"new\": \"\\\"V3.3\\\"\"},\n"
        " {\"path\": \"FirstName\", \"change\": \"changed\", \"old\": \"STRING \\\"Ann\\\"\", "
        "\"new\": \"STRING \\\"Zo\\\\\\\"e\\\\x01\\\"\"},\n"
        " {\"path\": \"Dex\", \"change\": \"added\", \"new\": \"UINT8 12\"}\n]\n");
    // No changes still give a valid, empty JSON array.
    EXPECT_EQ(ChangesJson({}), "[]\n");
}
