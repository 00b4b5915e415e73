// Element paths and the typed accessors that read, write, create and delete by path.
#include "StructureFixtures.h"
#include "structures/Header_NwnDataHL.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vesk;
using namespace vesk::test;

namespace {

// Root: Tag, Tag (second wins), ClassList of three Entries, a CAPREF Sub, an empty List Top.
struct TCharacter {
    TNwnData Data;
    TBicEntry* Root;
    TBicList* Classes;
    TCharacter() {
        Root = MakeRoot(Data);
        AddText(Data, Root, "Tag", "first");
        AddText(Data, Root, "Tag", "second");
        Classes = AddList(Data, Root, "ClassList");
        const int classes[][2] = {{4, 1}, {10, 2}, {3, -1}};
        for (const auto& c : classes) {
            TBicEntry* e = AddEntry(Data, Classes);
            AddInt(Data, e, "Class", c[0], TypeINT32);
            if (c[1] >= 0) AddInt(Data, e, "ClassLevel", c[1], TypeINT16);
            TBicList* feats = AddList(Data, e, "FeatList");
            for (int f = 0; f < 2; ++f)
                AddInt(Data, AddEntry(Data, feats), "Feat", c[0] * 10 + f, TypeUINT16);
        }
        TBicEntry* sub = AddStruct(Data, Root, "Sub");
        AddText(Data, sub, "Inner", "in");
        AddList(Data, Root, "Top");
    }
};

} // namespace

TEST(Paths, StepsIndexesAndCase) {
    TCharacter c;
    TNwnData& d = c.Data;
    const struct {
        const char* Path;
        const char* Text; // nullptr: nothing found
    } cases[] = {
        {"Tag", "second"},
        {"ClassList:Class[0]", "4"},
        {"CLASSLIST:class[0]", "4"},
        {"ClassList:Class", "4"},
        {"ClassList:Class[*]", "4"},
        {"ClassList:Class[x]", "4"},
        {"ClassList:Class[-1]", "4"},
        {"ClassList:Class[2]", "3"},
        {"ClassList:Class[3]", nullptr},
        {"ClassList:Class[_]", "3"},
        {"ClassList:ClassLevel[_]", nullptr}, // only the last Entry is asked
        {"ClassList:ClassLevel", "1"},
        {"ClassList[1]:ClassLevel[1]", "2"}, // an index on the first step is ignored
        {"ClassList:FeatList[1]:Feat[1]", "101"},
        {"ClassList:FeatList[2]:Feat[_]", "31"},
        {"ClassList:Feat[0]", nullptr},
        {"Sub:Inner", "in"},
        {"Sub:Inner[5]", "in"},          // an index after a CAPREF is ignored
        {"Cla[0]ssList:Class[1]", "10"}, // the label is the text around the brackets
        {"Top:Anything", nullptr},
        {"Tag:Inner", nullptr},
        {"NoSuchLabel", nullptr},
        {"ClassList::Class", nullptr},
        {"", nullptr},
    };
    for (const auto& p : cases) {
        TBicElement* e = d.FindElement(p.Path);
        if (!p.Text) {
            EXPECT_EQ(e, d.NullElement()) << p.Path;
            EXPECT_FALSE(e->IsValid()) << p.Path;
        } else {
            ASSERT_TRUE(e->IsValid()) << p.Path;
            EXPECT_EQ(e->Value.ToText(), p.Text) << p.Path;
        }
    }
}

TEST(Paths, ReadAccessors) {
    TCharacter c;
    TNwnData& d = c.Data;
    EXPECT_EQ(GetElementText(d, "Sub:Inner"), "in");
    EXPECT_EQ(GetElementInt(d, "ClassList:Class[1]"), 10);
    EXPECT_EQ(GetElementInt(d, "Tag"), -1); // not an integer
    EXPECT_EQ(GetElementInt(d, "Nope"), -1);
    EXPECT_TRUE(ElementExists(d, "ClassList:FeatList:Feat"));
    EXPECT_FALSE(ElementExists(d, "ClassList:Feat"));
    EXPECT_EQ(GetListCount(d, "ClassList"), 3);
    EXPECT_EQ(GetListCount(d, "ClassList#"), 3);
    EXPECT_EQ(GetListCount(d, "Tag"), 0);
    EXPECT_EQ(GetListCount(d, "Top"), 0);
    d.Loaded = false;
    EXPECT_EQ(GetElementText(d, "Sub:Inner"), "");
    EXPECT_EQ(GetElementInt(d, "ClassList:Class[1]"), -1);
    EXPECT_EQ(GetListCount(d, "ClassList"), 0);
}

TEST(Paths, WritesSetOrCreate) {
    TCharacter c;
    TNwnData& d = c.Data;
    // An existing Element keeps its type.
    SetElementInt(d, "ClassList:ClassLevel[1]", 70000, false, TypeINT32);
    EXPECT_EQ(GetElementInt(d, "ClassList:ClassLevel[1]"), 4464); // cut to INT16
    UpdateElementInt(d, "ClassList:Class[2]", 5);
    EXPECT_EQ(GetElementInt(d, "ClassList:Class[2]"), 5);
    UpdateElementInt(d, "ClassList:Missing", 5); // nothing to update, nothing made
    EXPECT_FALSE(ElementExists(d, "ClassList:Missing"));

    // A new root Element keeps the label as written.
    SetElementText(d, "NewTag", "x", false, TypeRESREF);
    TBicElement* made = d.FindElement("newtag");
    ASSERT_TRUE(made->IsValid());
    EXPECT_EQ(made->Label, "NewTag");
    EXPECT_EQ(made->Type, TypeRESREF);
    EXPECT_EQ(made->Owner, c.Root);

    // ForceNew below a List appends an Entry each time.
    TBicList* feats = d.FindElement("ClassList:FeatList[0]")->Value.List();
    SetElementInt(d, "ClassList:FeatList[0]:Feat", 99, true, TypeUINT16);
    SetElementInt(d, "ClassList:FeatList[0]:Feat", 98, true, TypeUINT16);
    ASSERT_EQ(feats->Count(), 4);
    EXPECT_EQ(feats->EntryAt(3)->ElementAt(0)->Value.AsInteger(), 98);
    EXPECT_EQ(feats->EntryAt(3)->ElementAt(0)->Type, TypeUINT16);
    EXPECT_EQ(feats->EntryAt(3)->Code, 0u);

    // An empty List gets Entry 0 once; the second write finds it.
    SetElementInt(d, "Top:ResType[0]", 7, false, TypeUINT16);
    SetElementInt(d, "Top:ResType[0]", 8, false, TypeUINT16);
    EXPECT_EQ(GetListCount(d, "Top"), 1);
    EXPECT_EQ(GetElementInt(d, "Top:ResType[0]"), 8);
    // "_" names the last Entry; a number names an Entry; "*" appends one.
    SetElementInt(d, "ClassList:Extra[_]", 1);
    EXPECT_EQ(c.Classes->EntryAt(2)->ElementCount(), 3);
    SetElementInt(d, "ClassList:Extra[0]", 2);
    EXPECT_EQ(GetElementInt(d, "ClassList:Extra[0]"), 2);
    SetElementInt(d, "ClassList:Other[*]", 3);
    EXPECT_EQ(GetListCount(d, "ClassList"), 4);

    // The parent must be a List.
    SetElementInt(d, "Tag:Child", 1);
    SetElementInt(d, "Nowhere:Child", 1);
    EXPECT_FALSE(ElementExists(d, "Tag:Child"));
    d.Loaded = false;
    SetElementText(d, "Later", "x");
    d.Loaded = true;
    EXPECT_FALSE(ElementExists(d, "Later"));
}

TEST(Paths, AddListAndDeleteByPath) {
    TCharacter c;
    TNwnData& d = c.Data;
    AddListElement(d, "NewList");
    TBicElement* list = d.FindElement("NewList");
    ASSERT_TRUE(list->IsValid());
    ASSERT_NE(list->Value.List(), nullptr);
    EXPECT_EQ(list->Value.List()->OwnerElement, list);
    SetElementInt(d, "NewList:Value", 1);
    EXPECT_EQ(GetListCount(d, "NewList"), 1);

    const int before = d.Elements.Count();
    EXPECT_TRUE(DeleteElementByPath(d, "ClassList"));
    EXPECT_FALSE(ElementExists(d, "ClassList"));
    // ClassList, 3 x (Class, FeatList, 2 Feats) and two ClassLevels.
    EXPECT_EQ(d.Elements.Count(), before - 1 - 3 * 4 - 2);
    EXPECT_FALSE(DeleteElementByPath(d, "ClassList"));
    // Deleting the only Element of a List Entry drops that Entry.
    EXPECT_TRUE(DeleteElementByPath(d, "NewList:Value"));
    EXPECT_EQ(GetListCount(d, "NewList"), 0);
}

TEST(Paths, LabelsUnknownToTheStructureEndTheLookupAtOnce) {
    TCharacter c;
    EXPECT_FALSE(c.Data.HasLabel("missing"));
    EXPECT_TRUE(c.Data.HasLabel("classlist"));
    EXPECT_TRUE(c.Data.HasLabel("ClassList"));
    // Labels added to the table by hand are seen too.
    c.Data.Labels.push_back("Hand");
    EXPECT_TRUE(c.Data.HasLabel("hand"));
}

// A write the structure refuses answers false and leaves everything as it was: no Element, and
// above all no empty Entry in the List the path names (a bogus feat or level for the game).
TEST(Paths, RefusedWritesAnswerFalseAndChangeNothing) {
    struct TCase {
        const char* What;
        std::function<bool(TNwnData&)> Write;
    };
    const TCase cases[] = {
        {"empty label below a List",
         [](TNwnData& d) { return SetElementText(d, "ClassList:", "x", false, TypeSTRING); }},
        {"empty label with an index",
         [](TNwnData& d) { return SetElementInt(d, "ClassList:[0]", 1); }},
        {"empty path", [](TNwnData& d) { return SetElementText(d, "", "x"); }},
        {"type without file form",
         [](TNwnData& d) { return SetElementText(d, "ClassList:Note", "x", false, TypeTEXT); }},
        {"CAPREF without an Entry",
         [](TNwnData& d) { return SetElementInt(d, "ClassList:Sub", 1, true, TypeCAPREF); }},
        {"invalid type at the root",
         [](TNwnData& d) { return SetElementInt(d, "Fresh", 1, false, TypeINVALID); }},
        {"text into an INT32",
         [](TNwnData& d) { return SetElementText(d, "ClassList:Class[0]", "x"); }},
        {"number into a STRING", [](TNwnData& d) { return SetElementInt(d, "Tag", 5); }},
        {"text into a CAPREF", [](TNwnData& d) { return SetElementText(d, "Sub", "x"); }},
        {"text into a LIST", [](TNwnData& d) { return SetElementText(d, "ClassList", "99"); }},
        {"parent not a List", [](TNwnData& d) { return SetElementInt(d, "Tag:Child", 1); }},
        {"display text refused",
         [](TNwnData& d) { return SetElementFromText(d, "ClassList:ClassLevel[0]", "x1"); }},
        {"display text into a LIST",
         [](TNwnData& d) { return SetElementFromText(d, "ClassList", "99"); }},
        {"display text, no Element", [](TNwnData& d) { return SetElementFromText(d, "No", "1"); }},
    };
    for (const TCase& c : cases) {
        TCharacter ch;
        const std::vector<std::uint8_t> before = Write(ch.Data);
        const int elements = ch.Data.Elements.Count(), entries = ch.Data.Entries.Count();
        EXPECT_FALSE(c.Write(ch.Data)) << c.What;
        EXPECT_EQ(ch.Classes->Count(), 3) << c.What;
        EXPECT_EQ(ch.Data.Elements.Count(), elements) << c.What;
        EXPECT_EQ(ch.Data.Entries.Count(), entries) << c.What;
        EXPECT_EQ(Write(ch.Data), before) << c.What;
    }
}

// Stored writes answer true. A STRREF that holds no language string (a blueprint named only by
// a talk-table number) gets the language-0 string; one with strings has its first replaced.
TEST(Paths, StoredWritesAnswerTrueAndAStrRefWithoutStringsGetsOne) {
    TCharacter c;
    TNwnData& d = c.Data;
    TBicElement* bare = Add(d, c.Root, "FirstName", TypeSTRREF);
    bare->Value.StrRef().StringRef = 1234;
    TBicElement* named = Add(d, c.Root, "LastName", TypeSTRREF);
    named->Value.StrRef().AddString("Old", 4);
    named->Value.StrRef().AddString("Alt", 2);

    EXPECT_TRUE(SetElementText(d, "FirstName", "Henrietta"));
    ASSERT_EQ(bare->Value.StrRef().Count(), 1);
    EXPECT_EQ(bare->Value.StrRef().LanguageAt(0), 0);
    EXPECT_EQ(bare->Value.StrRef().TextAt(0), "Henrietta");
    EXPECT_EQ(bare->Value.StrRef().StringRef, 1234u);
    EXPECT_TRUE(SetElementText(d, "LastName", "New"));
    EXPECT_EQ(named->Value.StrRef().Count(), 2);
    EXPECT_EQ(named->Value.StrRef().TextAt(0), "New");
    EXPECT_EQ(named->Value.StrRef().LanguageAt(0), 4);

    EXPECT_TRUE(SetElementInt(d, "ClassList:Class[1]", 11));
    EXPECT_TRUE(SetElementText(d, "ClassList:Note", "n", false, TypeSTRING));
    EXPECT_EQ(c.Classes->Count(), 4);
    EXPECT_TRUE(SetElementText(d, "Title", "t", false, TypeSTRREF));
    EXPECT_EQ(GetElementText(d, "Title"), "t");
    EXPECT_TRUE(SetElementFromText(d, "ClassList:ClassLevel[0]", "7"));
    EXPECT_EQ(GetElementInt(d, "ClassList:ClassLevel[0]"), 7);

    // The typed text survives a write and a load.
    TNwnData back;
    ASSERT_EQ(Load(back, Write(d)), ResultSucceeded);
    EXPECT_EQ(GetElementText(back, "FirstName"), "Henrietta");
}
