// The loader: every value type, the load log at its four levels, every result code, Lists
// read by offset, and files that would make the tree endless.
#include "StructureFixtures.h"
#include "structures/Header_NwnDataHL.h"
#include "structures/Header_Version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace vesk;
using namespace vesk::test;

namespace {

// Builds field data word by word. A 64-bit value takes two words with the low one first.
std::vector<std::uint8_t> LE(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> b;
    for (auto w : words)
        PutWord(b, w);
    return b;
}

// A root holding one Element of every file type, a nested struct and a List of two Entries.
TGff EveryType() {
    TGff g;
    g.Signature = "UTC ";
    // Field returns the Element's index, and the order of these calls is relied on by the tests:
    // U64 is Element 6, the text 10, the STRREF 12, the CAPREF 14 and the LIST 15. A new field
    // belongs at the end, or those numbers must follow.
    std::vector<std::uint32_t> root;
    root.push_back(g.Field(TypeUINT8, "U8", 200));
    // Small numbers sit in the Element's own data word, negative ones extended to 32 bits:
    // 0xFFFFFFFE is -2 here, and 0xFFFF8000 is -32768 two lines below.
    root.push_back(g.Field(TypeINT8, "I8", 0xFFFFFFFEu));
    root.push_back(g.Field(TypeUINT16, "U16", 65535));
    root.push_back(g.Field(TypeINT16, "I16", 0xFFFF8000u));
    root.push_back(g.Field(TypeUINT32, "U32", 0xFFFFFFFFu));
    root.push_back(g.Field(TypeINT32, "I32", 0xFFFFFFF9u));
    // The low word comes first: 5 + 1 * 2^32 = 4294967301.
    root.push_back(g.Field(TypeUINT64, "U64", g.Data(LE({5, 1}))));
    root.push_back(g.Field(TypeINT64, "I64", g.Data(LE({0xFFFFFFFEu, 0xFFFFFFFFu}))));
    root.push_back(g.Field(TypeFLOAT, "F", 0x3FC00000u)); // 1.5
    // The eight bytes are 0x4004000000000000 with the lowest byte first, which is the double 2.5.
    root.push_back(g.Field(TypeDOUBLE, "D", g.Data({0, 0, 0, 0, 0, 0, 0x04, 0x40})));
    // The length 6 is given because a plain literal would stop at the first zero. The stored text
    // thus ends in two zero bytes, and the tests expect it back as "text".
    root.push_back(g.Field(TypeSTRING, "S", g.String(std::string("text\0\0", 6))));
    root.push_back(g.Field(TypeRESREF, "R", g.Data({3, 'n', 'w', '_'})));
    // After the size word come the StringRef 1234 and the count 2, then for each string its
    // language, its length and its bytes: language 0 holds "hi", language 4 holds "de".
    auto strref = LE({24, 1234, 2, 0, 2});
    strref.insert(strref.end(), {'h', 'i'});
    for (auto b : LE({4, 2}))
        strref.push_back(b);
    strref.insert(strref.end(), {'d', 'e'});
    root.push_back(g.Field(TypeSTRREF, "L", g.Data(strref)));
    root.push_back(g.Field(TypeDATREF, "B", g.Data({2, 0, 0, 0, 0xAB, 0x01})));
    // A CAPREF holds the index of an Entry and a LIST points to a group of such indexes. Both name
    // Entries that are added only below, so the Entry calls must keep their order: 0 is the root,
    // 1 the nested struct, 2 and 3 the List's.
    root.push_back(g.Field(TypeCAPREF, "Sub", 1));
    root.push_back(g.Field(TypeLIST, "List", g.Group({2, 3})));
    g.Entry(root, 0xFFFFFFFFu);
    g.Entry({g.Field(TypeINT32, "Inner", 11)}, 7);
    g.Entry({g.Field(TypeINT32, "Item", 1), g.Field(TypeINT32, "Tag", 2)}, 1);
    g.Entry({}, 2);
    return g;
}

} // namespace

TEST(Loader, ReadsEveryTypeAndBuildsTheTree) {
    TNwnData data;
    ASSERT_EQ(Load(data, EveryType().Bytes()), ResultSucceeded);
    EXPECT_TRUE(data.Loaded);
    EXPECT_EQ(data.Signature, "UTC ");
    EXPECT_EQ(data.Version, "V3.2");
    TBicEntry* root = data.RootEntry();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Code, 0xFFFFFFFFu);
    const char* texts[] = {"200", "-2",  "65535", "-32768", "4294967295", "-7", "4294967301",
                           "-2",  "1.5", "2.5",   "text",   "nw_",        "hi", "AB 01 "};
    // The first 14 Elements hold plain values; the struct and the List, Elements 14 and 15, are
    // checked further down. A STRREF shows its first string as its text, hence "hi".
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(root->ElementAt(i)->Value.ToText(), texts[i]) << i;
        EXPECT_EQ(root->ElementAt(i)->Type, root->ElementAt(i)->Value.Type());
        EXPECT_EQ(root->ElementAt(i)->Owner, root);
        EXPECT_EQ(root->ElementAt(i)->Index, i);
    }
    const TBicStrRef& loc = root->ElementAt(12)->Value.StrRef();
    EXPECT_EQ(loc.StringRef, 1234u);
    // The size is handed on as the word in the file gives it.
    EXPECT_EQ(loc.TotalSize, 24);
    ASSERT_EQ(loc.Count(), 2);
    EXPECT_EQ(loc.LanguageAt(1), 4);
    EXPECT_EQ(loc.TextAt(1), "de");
    // Three 8-byte numbers (U64, I64 and the double) were stored before the text. The other values
    // up to there sit in their Elements and take no field data.
    EXPECT_EQ(root->ElementAt(10)->Value.Reference, 8 + 8 + 8); // the field-data offset

    TBicElement* sub = root->ElementAt(14);
    ASSERT_NE(sub->Value.Struct(), nullptr);
    EXPECT_EQ(sub->Value.Struct()->Code, 7u);
    // A struct reached through a CAPREF belongs to no List, unlike the Entries of the List below,
    // which point back to it.
    EXPECT_EQ(sub->Value.Struct()->ParentList, nullptr);
    EXPECT_EQ(sub->Value.Reference, 1);
    TBicElement* list = root->ElementAt(15);
    ASSERT_NE(list->Value.List(), nullptr);
    EXPECT_EQ(list->Value.List()->OwnerElement, list);
    EXPECT_EQ(list->Value.List()->FileCount, 2);
    ASSERT_EQ(list->Value.List()->Count(), 2);
    EXPECT_EQ(list->Value.List()->EntryAt(0)->ElementCount(), 2);
    EXPECT_EQ(list->Value.List()->EntryAt(1)->ElementCount(), 0);
    EXPECT_EQ(list->Value.List()->EntryAt(0)->ParentList, list->Value.List());
    // 16 labels of the root, one of the nested struct and two of the first listed Entry.
    EXPECT_EQ(data.Labels.size(), 19u);
    EXPECT_EQ(data.Entries.Count(), 4);
    EXPECT_EQ(data.Elements.Count(), 19);
    EXPECT_EQ(data.Lists.Count(), 1);
}

// A load keeps its texts in room of the structure's own: editing them, changing their types,
// copying them into values and structures that outlive the loaded one must work as with any
// text (the sanitizer build catches a text freed twice or read after its structure).
TEST(Loader, LoadedTextsEditAndOutliveTheirStructure) {
    // Declared outside the block so that they live on after the loaded structure is gone, as does
    // the structure the root is copied into.
    TBicVariant keptText, keptStrRef;
    TNwnData other;
    other.Signature = "UTC ";
    {
        TNwnData data;
        ASSERT_EQ(Load(data, EveryType().Bytes()), ResultSucceeded);
        TBicEntry* root = data.RootEntry();
        TBicVariant& s = root->ElementAt(10)->Value;
        TBicVariant& r = root->ElementAt(11)->Value;
        TBicVariant& l = root->ElementAt(12)->Value;
        // Taken before the edits that follow, so the checks at the end expect the loaded texts,
        // "text" and "de", and not the edited ones.
        keptText.Assign(s);
        keptStrRef.Assign(l);
        s.SetText("edited");
        EXPECT_EQ(s.ToText(), "edited");
        r.SetType(TypeINT32); // a text field with a value: every field is kept from here on
        r.SetInteger(3);
        // Going back to RESREF must bring back the old text: a change of type puts the former
        // value aside and does not erase it.
        r.SetType(TypeRESREF);
        EXPECT_EQ(r.ToText(), "nw_");
        // The strings go from "hi", "de" to "hi", "de", "third", then "HI" replaces the first and
        // the second is deleted. "HI" and "third" remain, so "third" moves from place 2 to 1.
        l.StrRef().AddString("third", 6);
        l.StrRef().SetTextAt(0, "HI");
        l.StrRef().DeleteString(1);
        EXPECT_EQ(l.StrRef().Count(), 2);
        EXPECT_EQ(l.StrRef().TextAt(1), "third");
        EXPECT_EQ(l.ToText(), "HI");
        TBicVariant& l2 = root->ElementAt(12)->Value;
        l2.SetType(TypeDATREF); // a STRREF with strings put aside for a while
        l2.SetType(TypeSTRREF);
        EXPECT_EQ(l2.StrRef().TextAt(1), "third");
        // The loaded Entries and Lists hold their references in lent room: they grow past it
        // and shrink like any.
        TBicList* items = root->ElementAt(15)->Value.List();
        // The copy joins the List of its source at the end, as number 2. Deleting Entry 1 then
        // moves it down to 1.
        TBicEntry* added = data.CopyEntry(items->EntryAt(0));
        ASSERT_EQ(items->Count(), 3);
        EXPECT_EQ(items->EntryAt(2), added);
        data.DeleteEntry(items->EntryAt(1));
        ASSERT_EQ(items->Count(), 2);
        EXPECT_EQ(items->EntryAt(1), added);
        TBicElement extra;
        extra.Type = TypeINT32;
        extra.Value.SetType(TypeINT32);
        extra.Label = "Extra";
        // The owner tells AddElement which Entry is to receive the new Element; NullElement is the
        // answer that stands for a refusal.
        extra.Owner = items->EntryAt(0);
        ASSERT_NE(data.AddElement(&extra), data.NullElement());
        EXPECT_EQ(items->EntryAt(0)->ElementCount(), 3);
        // A copy joins the List its source belongs to, as seen above. Without a ParentList, the
        // copy made in the other structure has no List of this one to join.
        root->ParentList = nullptr;
        TBicEntry* copy = other.CopyEntry(root);
        ASSERT_NE(copy, nullptr);
        data.Clear(); // the loaded room is freed here
    }
    EXPECT_EQ(keptText.ToText(), "text");
    EXPECT_EQ(keptStrRef.StrRef().TextAt(1), "de");
    // The kept value must be more than readable: it is edited after the room its text was loaded
    // into has been freed.
    keptStrRef.StrRef().SetTextAt(1, "DE");
    EXPECT_EQ(keptStrRef.StrRef().TextAt(1), "DE");
    TBicEntry* root = other.Entries.At(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->ElementAt(10)->Value.ToText(), "edited");
    EXPECT_EQ(root->ElementAt(11)->Value.ToText(), "nw_");
    EXPECT_EQ(root->ElementAt(12)->Value.StrRef().TextAt(1), "third");
    // Copying the root brought the whole tree along, with the changes made after loading: the List
    // of two Entries and the Element added to the first.
    const TBicList* items = root->ElementAt(15)->Value.List();
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->EntryAt(0)->ElementAt(2)->Label, "Extra");
}

TEST(Loader, ValueEdgeCases) {
    // A STRREF count counts modulo 256; strings past the end are dropped.
    auto loadStrRef = [](std::uint32_t count, bool cut) {
        TGff g;
        // The words are the size, the StringRef, the count, then language 0 and length 3 for the
        // one string that follows. Only the count varies between the calls.
        auto b = LE({20, 0xFFFFFFFFu, count, 0, 3});
        b.insert(b.end(), {'o', 'n', 'e'});
        std::uint32_t at = g.Data(b);
        g.Entry({g.Field(TypeSTRREF, "L", at)});
        auto bytes = g.Bytes();
        if (cut) {
            // The second string's header lies beyond the end of the file.
            TGff h;
            // The count is 2, and the second string claims 100 bytes where the field data ends.
            // The first string must be kept and the load must still succeed.
            auto c = LE({40, 0xFFFFFFFFu, 2, 0, 3});
            c.insert(c.end(), {'o', 'n', 'e'});
            for (auto x : LE({1, 100}))
                c.push_back(x);
            h.Entry({h.Field(TypeSTRREF, "L", h.Data(c))});
            bytes = h.Bytes();
        }
        TNwnData data;
        // The lambda returns a value, so ASSERT, which needs a void function, cannot be used in
        // it.
        EXPECT_EQ(Load(data, bytes), ResultSucceeded);
        return data.RootEntry()->ElementAt(0)->Value.StrRef().Count();
    };
    // 257 is 1 modulo 256, so one string is read; 256 gives 0 and the string present is left
    // unread.
    EXPECT_EQ(loadStrRef(257, false), 1);
    EXPECT_EQ(loadStrRef(256, false), 0);
    EXPECT_EQ(loadStrRef(1, true), 1);

    // A DATREF of length 0 pointing at the last four bytes of the file.
    TGff g;
    g.Entry({g.Field(TypeDATREF, "B", 0)});
    auto bytes = g.Bytes();
    // The value is to point at the present end of the file, counted from the start of the field
    // data. The size must therefore be taken before the four zero bytes are added, which then form
    // the length word at that place.
    const std::uint32_t dataOffset = WordAt(bytes, GffHeader::VarDataOffset);
    PatchWord(bytes, GffHeader::Size + GffEntry::Size + GffElement::Data,
              static_cast<std::uint32_t>(bytes.size()) - dataOffset);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(0);
    TNwnData data;
    ASSERT_EQ(Load(data, bytes), ResultSucceeded);
    EXPECT_TRUE(data.RootEntry()->ElementAt(0)->Value.Bytes().empty());
    EXPECT_EQ(data.RootEntry()->ElementAt(0)->Value.Type(), TypeDATREF);
}

TEST(Loader, SharedElementsAndEntriesJoinTheLaterParent) {
    TGff g;
    const auto shared = g.Field(TypeINT32, "Shared", 1);
    const auto l1 = g.Field(TypeLIST, "A", g.Group({2}));
    const auto l2 = g.Field(TypeLIST, "B", g.Group({2}));
    g.Entry({l1, l2});
    g.Entry({shared}); // an Entry outside the tree holding the shared Element first
    g.Entry({shared});
    TNwnData data;
    ASSERT_EQ(Load(data, g.Bytes()), ResultSucceeded);
    // Entries 1 and 2 both name the shared Element, and both Lists name Entry 2. The back
    // pointers, Owner and ParentList, can name one parent only and end at the later one, while the
    // earlier parents still refer to the same objects.
    TBicEntry* listed = data.Entries.At(2);
    EXPECT_EQ(data.Elements.At(shared)->Owner, listed);
    EXPECT_EQ(data.Entries.At(1)->ElementAt(0), data.Elements.At(shared));
    EXPECT_EQ(listed->ParentList, data.Elements.At(l2)->Value.List());
    EXPECT_EQ(data.Elements.At(l1)->Value.List()->EntryAt(0), listed);
}

TEST(Loader, ListsAreReadAtTheirDataWord) {
    // The groups lie in the block in the opposite order, with an orphan group between them.
    TGff g;
    // Group returns the byte offset in the list block, a group being a count word and one word per
    // Entry: this one lies at 0, the orphan at 8 and the last at 20. A reader that took the groups
    // in turn would give "First" the wrong Entry.
    const auto late = g.Group({2});
    g.Group({1, 2}); // no LIST points here
    const auto early = g.Group({1});
    g.Entry({g.Field(TypeLIST, "First", early), g.Field(TypeLIST, "Second", late)});
    g.Entry({g.Field(TypeINT32, "One", 1)});
    g.Entry({g.Field(TypeINT32, "Two", 2)});
    TNwnData data;
    ASSERT_EQ(Load(data, g.Bytes()), ResultSucceeded);
    EXPECT_EQ(GetElementInt(data, "First:One"), 1);
    EXPECT_EQ(GetElementInt(data, "Second:Two"), 2);
    EXPECT_EQ(GetListCount(data, "First"), 1);

    // Bytes after the list block do not disturb the reading.
    g.Trailer = {1, 2, 3, 4, 5};
    TNwnData trailing;
    EXPECT_EQ(Load(trailing, g.Bytes()), ResultSucceeded);
}

TEST(Loader, OrphanListGroupsOfTheToolset) {
    const std::string file = std::string(VESK_SAMPLES_DIR) + "/orphan_lists_area100.git";
    if (!FileExists(file)) GTEST_SKIP() << "samples absent";
    TMemoryStream s = TMemoryStream::LoadFromFile(file);
    TNwnData data;
    ASSERT_EQ(data.LoadStructure(&s), ResultSucceeded);
    int used = 0;
    // A group takes one word for its count and one per Entry, so a List of three takes 16 bytes.
    // The sum is what the loaded Lists account for in the list block.
    for (int i = 0; i < data.Lists.Count(); ++i)
        used += 4 + 4 * data.Lists.At(i)->Count();
    TITPHeader h;
    ReadItpHeader(s, h);
    EXPECT_LT(used, h.ListSize); // groups are left over, and that is fine
}

TEST(Loader, FailureCodes) {
    const auto good = EveryType();
    struct TCase {
        const char* Name;
        std::function<void(std::vector<std::uint8_t>&)> Spoil;
        TResult Code;
    };
    // Offsets in the image EveryType() lays out.
    const auto bytes0 = good.Bytes();
    // The offsets come from the unspoiled image, so the cases that use them follow the layout when
    // EveryType() changes. The Element numbers written into the cases do not.
    const std::uint32_t elementOffset = WordAt(bytes0, GffHeader::ElementOffset);
    const std::uint32_t listOffset = WordAt(bytes0, GffHeader::ListOffset);
    const std::uint32_t mmOffset = WordAt(bytes0, GffHeader::MultiMapOffset);
    const TCase cases[] = {
        {"labels outside", [](auto& b) { PatchWord(b, GffHeader::VarNameCount, 100000); },
         ResultBadOffset},
        {"entry offset past the end",
         [](auto& b) { PatchWord(b, GffHeader::EntryOffset, 0x7FFFFFF0u); }, ResultBadOffset},
        // Offsets and sizes are unsigned: a block that would end past 4 GiB cannot be.
        {"entry block past 4 GiB",
         [](auto& b) { PatchWord(b, GffHeader::EntryOffset, 0xFFFFFFF0u); }, ResultTooLarge},
        {"element count past 4 GiB",
         [](auto& b) { PatchWord(b, GffHeader::ElementCount, 0x80000000u); }, ResultTooLarge},
        {"list block past 4 GiB",
         [](auto& b) {
             // Both words are needed: 0xFFFFFF00 + 0x200 passes 2^32, while with the old size of
             // 12 bytes the block would end just below it and be merely outside the file.
             PatchWord(b, GffHeader::ListOffset, 0xFFFFFF00u);
             PatchWord(b, GffHeader::ListSize, 0x200);
         },
         ResultTooLarge},
        {"elements outside", [](auto& b) { PatchWord(b, GffHeader::ElementCount, 5000); },
         ResultBadOffset},
        {"multimap outside", [](auto& b) { PatchWord(b, GffHeader::MultiMapSize, 100000); },
         ResultBadOffset},
        {"list block outside", [](auto& b) { PatchWord(b, GffHeader::ListSize, 100000); },
         ResultBadOffset},
        {"type 16", [&](auto& b) { PatchWord(b, elementOffset + GffElement::Type, 16); },
         ResultInvalidType},
        {"value outside",
         [&](auto& b) {
             // Element 10 is the text, whose data word is an offset into the field data.
             PatchWord(b, elementOffset + GffElement::Size * 10 + GffElement::Data, 90000);
         },
         ResultInvalidType},
        {"negative value offset",
         [&](auto& b) {
             // Element 6 is the U64. Its offset is unsigned, so this is a place far beyond the
             // field data and not one before it.
             PatchWord(b, elementOffset + GffElement::Size * 6 + GffElement::Data, 0xFFFFF000u);
         },
         ResultInvalidType},
        {"capref outside",
         [&](auto& b) {
             // The image has Entries 0 to 3, so 4 is the first index that does not exist.
             PatchWord(b, elementOffset + GffElement::Size * 14 + GffElement::Data, 4);
         },
         ResultBadStructRef},
        {"list entry outside", [&](auto& b) { PatchWord(b, listOffset + 4, 9); },
         ResultBadListEntry},
        {"list offset outside",
         [&](auto& b) {
             // The list block is a single group of a count and two Entries, 12 bytes, so 12 is the
             // first offset outside it.
             PatchWord(b, elementOffset + GffElement::Size * 15 + GffElement::Data, 12);
         },
         ResultBadOffset},
        {"list count beyond block", [&](auto& b) { PatchWord(b, listOffset, 3); }, ResultBadOffset},
        {"multimap element outside", [&](auto& b) { PatchWord(b, mmOffset, 99); },
         ResultBadFieldIndex},
        {"single element outside",
         [](auto& b) { PatchWord(b, GffHeader::Size + GffEntry::Size + GffEntry::Fields, 99); },
         ResultBadFieldIndex},
        {"run outside multimap",
         [](auto& b) { PatchWord(b, GffHeader::Size + GffEntry::Fields, 1000); }, ResultBadOffset},
        {"label past the label table",
         [&](auto& b) { PatchWord(b, elementOffset + GffElement::Label, 500); }, ResultBadOffset},
        {"negative label index",
         [&](auto& b) { PatchWord(b, elementOffset + GffElement::Label, 0xFFFFFFFFu); },
         ResultBadOffset},
    };
    for (const auto& c : cases) {
        // Each case spoils a fresh copy, so no damage carries over to the next.
        auto b = bytes0;
        c.Spoil(b);
        TNwnData data;
        EXPECT_EQ(Load(data, b), c.Code) << c.Name;
        EXPECT_FALSE(data.Loaded) << c.Name;
    }
    TNwnData none;
    EXPECT_EQ(none.LoadStructure(nullptr), ResultUnexpectedData);
}

namespace {

// Each level holds two CAPREFs to the next: 2^levels Entries when unfolded.
TGff Doubling(std::uint32_t levels) {
    TGff g;
    // Level i becomes Entry i and refers to Entry i + 1, which is added in the next round; the
    // empty Entry after the loop is the target of the last level.
    for (std::uint32_t i = 0; i < levels; ++i)
        g.Entry({g.Field(TypeCAPREF, "A", i + 1), g.Field(TypeCAPREF, "B", i + 1)});
    g.Entry({});
    return g;
}

} // namespace

TEST(Loader, CyclesAndDeepNestingAreRefused) {
    struct TCase {
        const char* Name;
        std::function<TGff()> Make;
        TResult Code;
    };
    // A cycle is refused, sharing is not: an Entry may be reached by several ways as long as it is
    // not its own ancestor. What limits sharing is the size of the unfolded tree: 8 doublings
    // reach the last Entry in 256 ways and pass, 20 reach it in over a million and fail.
    const TCase cases[] = {
        {"capref to itself",
         [] {
             TGff g;
             g.Entry({g.Field(TypeCAPREF, "Self", 0)});
             return g;
         },
         ResultBadOffset},
        {"list holding an ancestor",
         [] {
             TGff g;
             const auto l = g.Field(TypeLIST, "L", g.Group({1}));
             g.Entry({l});
             // The way round is root, Entry 1, Entry 2 and, through the List of Entry 2, back to
             // Entry 1, so the cycle passes through both a CAPREF and a LIST and leaves the root
             // out.
             g.Entry({g.Field(TypeCAPREF, "Back", 2)});
             g.Entry({g.Field(TypeLIST, "Loop", g.Group({1}))});
             return g;
         },
         ResultBadOffset},
        {"root in its own list",
         [] {
             TGff g;
             g.Entry({g.Field(TypeLIST, "L", g.Group({0}))});
             return g;
         },
         ResultBadOffset},
        {"an entry in two lists (no cycle)",
         [] {
             TGff g;
             g.Entry({g.Field(TypeLIST, "A", g.Group({1})), g.Field(TypeLIST, "B", g.Group({1}))});
             g.Entry({});
             return g;
         },
         ResultSucceeded},
        {"shared parts unfolding far beyond the file",
         [] { return Doubling(20); }, // 2^20 Entries unfolded from 21 records
         ResultBadOffset},
        {"shared parts unfolding modestly", [] { return Doubling(8); }, ResultSucceeded},
    };
    for (const auto& c : cases) {
        TNwnData data;
        EXPECT_EQ(Load(data, c.Make().Bytes()), c.Code) << c.Name;
    }
    // The depth counts Entries with the root included: chain(3) is Entry 0 to 1 to 2, with two
    // CAPREFs.
    auto chain = [](int depth) {
        TGff g;
        for (int i = 0; i + 1 < depth; ++i)
            g.Entry({g.Field(TypeCAPREF, "Next", static_cast<std::uint32_t>(i + 1))});
        g.Entry({});
        return g.Bytes();
    };
    TNwnData deepest;
    // The limit itself still loads, and one Entry more is refused.
    EXPECT_EQ(Load(deepest, chain(TNwnData::MaxNestingDepth)), ResultSucceeded);
    TNwnData tooDeep;
    EXPECT_EQ(Load(tooDeep, chain(TNwnData::MaxNestingDepth + 1)), ResultBadOffset);
    TNwnData veryDeep; // far beyond any stack
    EXPECT_EQ(Load(veryDeep, chain(200000)), ResultBadOffset);
}

TEST(Loader, EmptyEntriesAndMinimalFiles) {
    TGff g;
    g.Entry({});
    TNwnData data;
    ASSERT_EQ(Load(data, g.Bytes()), ResultSucceeded);
    EXPECT_EQ(data.RootEntry()->ElementCount(), 0);
    // An Entry without Elements has no place in the multimap and says so with -1; the load log
    // prints the same -1 for such an Entry.
    EXPECT_EQ(data.RootEntry()->FileDataField, -1);
}

// ---- The load log ------------------------------------------------------------------------

namespace {

// Splits a log at its CR LF pairs and keeps the blank lines, so the tests can count on line
// positions. A last line without its CR LF fails the calling test.
std::vector<std::string> LogLines(const std::string& file) {
    const std::string text = ReadAll(file);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        // Without this the loop would not end: npos + 2 wraps round to 1, and the search would
        // start again near the front.
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace

TEST(LoadLog, ErrorsOnlyLevel) {
    // A fixed version makes the log's version line predictable. The setting outlasts this test's
    // objects, so the last line of the test takes it back.
    SetVersionSource([] { return TFileVersion{0, 3, 1, 65}; });
    TScratchDir dir;
    TNwnData data;
    data.LogFileName = dir / "load.txt";
    data.LogLevel = 1;
    ASSERT_EQ(Load(data, EveryType().Bytes()), ResultSucceeded);
    const std::vector<std::string> expected = {
        data.LogFileName,
        "",
        "Vesk version: 0.3.1.65",
        "This is a diagnostics log that can be used by the developers to troubleshoot Vesk if "
        "it can't load your BIC. You can safely delete this file.",
        "",
        "",
        "Done."};
    EXPECT_EQ(LogLines(data.LogFileName), expected);

    TNwnData failing;
    failing.LogFileName = dir / "fail.txt";
    failing.LogLevel = 1;
    auto b = EveryType().Bytes();
    PatchWord(b, WordAt(b, GffHeader::ElementOffset) + GffElement::Type,
              20); // first Element's type
    ASSERT_EQ(Load(failing, b), ResultInvalidType);
    const auto lines = LogLines(failing.LogFileName);
    ASSERT_EQ(lines.size(), 6u);
    // The offset reported is that of the Element's label word, not that of the type word which was
    // spoiled.
    EXPECT_EQ(lines[5],
              "ERROR (offset " +
                  std::to_string(WordAt(b, GffHeader::ElementOffset) + GffElement::Label) +
                  "): Invalid or unsupported Element type.");
    SetVersionSource(nullptr);
}

TEST(LoadLog, StandardLevelSectionsAndItemLines) {
    TScratchDir dir;
    TNwnData data;
    data.LogFileName = dir / "load.txt";
    data.LogLevel = 2;
    auto g = EveryType();
    ASSERT_EQ(Load(data, g.Bytes()), ResultSucceeded);
    const auto lines = LogLines(data.LogFileName);
    // A line must match whole, with its padding, but its position in the log is not checked.
    auto has = [&](const std::string& l) {
        return std::find(lines.begin(), lines.end(), l) != lines.end();
    };
    EXPECT_TRUE(has("File format: UTC V3.2"));
    EXPECT_TRUE(has("HEADER:"));
    EXPECT_TRUE(has("  SIG             : UTC V3.2"));
    // The header is 8 bytes of signature and version and 12 words, 56 bytes in all, and the
    // Entries follow at once.
    EXPECT_TRUE(has("  EntryOffset     : 56"));
    EXPECT_TRUE(has("  EntryCount      : 4"));
    for (const char* t : {"VARNAME:", "ENTRIES:", "ELEMENTS:", "LISTS:", "MULTIMAP:"})
        EXPECT_TRUE(has(t)) << t;
    EXPECT_TRUE(has("  [   0]: U8"));
    // The root's code 0xFFFFFFFF is printed as a signed number here, unlike the unsigned offsets
    // and sizes of the header.
    EXPECT_TRUE(has("  [   0]: Code     -1, Offset      0, Count   16"));
    EXPECT_TRUE(has("  [   0]: U8              , type UINT8   , data 200"));
    EXPECT_TRUE(has("  List    0, [  15] List"));
    EXPECT_TRUE(has("    Entry    2"));
    // The line depends on the number of Elements: the root has 16 and shows its place in the
    // multimap, Entry 1 has a single one and shows no offset, and Entry 3 has none and shows -1.
    // The spellings "element" and "Element" differ between the first two forms and are matched as
    // they are.
    EXPECT_TRUE(has("  Entry    0 (mmap offset      0)"));
    EXPECT_TRUE(has("    Member element    0: U8"));
    EXPECT_TRUE(has("  Entry    1"));
    EXPECT_TRUE(has("    Member Element   16: Inner"));
    EXPECT_TRUE(has("  Entry    3 (mmap offset     -1)"));
    EXPECT_EQ(lines.back(), "Done.");
}

TEST(LoadLog, ItemLinesStopAbove5000AtStandardLevel) {
    auto labelsLogged = [](int labels, int level) {
        TGff g;
        for (int i = 0; i < labels; ++i)
            g.Labels.push_back("L" + std::to_string(i));
        g.Entry({});
        TScratchDir dir;
        TNwnData data;
        data.LogFileName = dir / "log.txt";
        data.LogLevel = static_cast<std::uint8_t>(level);
        EXPECT_EQ(Load(data, g.Bytes()), ResultSucceeded);
        int n = 0;
        // Counts the lines that begin with two spaces and a bracket. Searching backwards from
        // position 0 can match only at the start of the line.
        for (const auto& l : LogLines(data.LogFileName))
            n += l.rfind("  [", 0) == 0 ? 1 : 0;
        return n - 1; // less the one Entry line
    };
    // The limit is inclusive, and each section is judged by itself: with 5001 labels their lines
    // vanish, yet the one Entry line is still there to be subtracted, which gives 0. Level 3 has
    // no such limit.
    EXPECT_EQ(labelsLogged(5000, 2), 5000);
    EXPECT_EQ(labelsLogged(5001, 2), 0);
    EXPECT_EQ(labelsLogged(5001, 3), 5001);
}

TEST(LoadLog, NoneWritesNothingAndAFailedMultimapRunNamesItsOffset) {
    TScratchDir dir;
    TNwnData quiet;
    quiet.LogFileName = dir / "none.txt";
    // A file name alone starts no log; the level was left at its default.
    ASSERT_EQ(Load(quiet, EveryType().Bytes()), ResultSucceeded);
    EXPECT_FALSE(FileExists(quiet.LogFileName));

    TNwnData data;
    data.LogFileName = dir / "mm.txt";
    data.LogLevel = 3;
    auto b = EveryType().Bytes();
    PatchWord(b, GffHeader::Size + GffEntry::Size * 2 + GffEntry::Fields, 4000); // Entry 2's run
    ASSERT_EQ(Load(data, b), ResultBadOffset);
    const auto lines = LogLines(data.LogFileName);
    // 64 is the end of the root's run, 16 indexes of 4 bytes, and so the place where Entry 2's run
    // lay before it was spoiled. The message names that place and not the 4000 written into the
    // Entry.
    EXPECT_EQ(lines.back(), "ERROR (mmap offset 64): " + ResultText(ResultBadOffset));
}

TEST(LoadLog, WithoutAFileNameTheLogStaysInMemory) {
    TScratchDir dir;
    auto b = EveryType().Bytes();
    TNwnData filed;
    filed.LogFileName = dir / "load.txt";
    filed.LogLevel = 3;
    ASSERT_EQ(Load(filed, b), ResultSucceeded);
    EXPECT_TRUE(filed.LoadLog.empty()); // written, not held twice
    const std::string written = ReadAll(filed.LogFileName);

    TNwnData kept;
    kept.LogLevel = 3;
    ASSERT_EQ(Load(kept, b), ResultSucceeded);
    // The same lines, less the file name and the blank line after it.
    EXPECT_EQ(kept.LoadLog, written.substr(written.find("\r\n\r\n") + 4));

    // The first Element's type becomes one that does not exist.
    PatchWord(b, WordAt(b, GffHeader::ElementOffset) + GffElement::Type, 20);
    // The same object is loaded again on purpose: the log in memory must start afresh with each
    // load, or the "Done." of the first would still be found.
    ASSERT_EQ(Load(kept, b), ResultInvalidType);
    EXPECT_NE(kept.LoadLog.find("Invalid or unsupported Element type."), std::string::npos);
    EXPECT_EQ(kept.LoadLog.find("Done."), std::string::npos); // the last load's log only
}

TEST(LoadLog, ALogThatCannotBeCreatedFailsNoLoadAndKeepsItsText) {
    TScratchDir dir;
    TNwnData data;
    // The folders do not exist and the load must not make them, so the file cannot be opened.
    data.LogFileName = dir / "missing/folder/log.txt";
    data.LogLevel = 1;
    EXPECT_EQ(Load(data, EveryType().Bytes()), ResultSucceeded);
    EXPECT_TRUE(data.Loaded);
    // The text, otherwise dropped from memory once it is in the file, has to stay here because it
    // was written nowhere else.
    EXPECT_NE(data.LoadLog.find("Done."), std::string::npos) << data.LoadLog;
    EXPECT_FALSE(std::filesystem::exists(data.LogFileName));
}
