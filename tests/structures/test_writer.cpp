// The writer: layout, numbering, the blocks, the header words and the mended cases.
#include "StructureFixtures.h"
#include "structures/Header_NwnDataHL.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

// An empty tree still has a root, so the file is the 56-byte header and one 12-byte Entry.
// Signature and Version are empty here, so the test also shows that the writer fills them in, and
// that the signature is stored in the tree as well.
TEST(Writer, AnEmptyRootIs68Bytes) {
    TNwnData data;
    MakeRoot(data, "");
    data.Version = "";
    const auto b = Write(data);
    ASSERT_EQ(b.size(), 68u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "BIC V3.2");
    EXPECT_EQ(WordAt(b, GffHeader::EntryOffset), 56u);
    EXPECT_EQ(WordAt(b, GffHeader::EntryCount), 1u);
    // From ElementOffset on, the header holds pairs of an offset and a count or size. Steps of 8
    // visit the offsets, and as all the blocks are empty, each points at the end of the file.
    for (std::size_t at = GffHeader::ElementOffset; at < GffHeader::Size; at += 8)
        EXPECT_EQ(WordAt(b, at), 68u) << at;
    EXPECT_EQ(WordAt(b, GffHeader::Size + GffEntry::Code), 0xFFFFFFFFu);
    // An Entry without Elements has no index to store, so its Fields word is all ones rather than
    // 0, which would name the first Element.
    EXPECT_EQ(WordAt(b, GffHeader::Size + GffEntry::Fields), 0xFFFFFFFFu);
    EXPECT_EQ(WordAt(b, GffHeader::Size + GffEntry::Count), 0u);
    EXPECT_EQ(data.Signature, "BIC ");
}

// Each block is checked by numbers worked out from this small tree, so a change to the tree
// changes most of the figures below. The Elements are numbered depth first: Small 0, List 1, Name
// 2, Res 3, Sub 4, Deep 5.
TEST(Writer, NumbersAndBlocks) {
    TNwnData data;
    TBicEntry* root = MakeRoot(data);
    AddInt(data, root, "Small", -2, TypeINT16);
    TBicList* list = AddList(data, root, "List");
    TBicEntry* item = AddEntry(data, list, 5);
    AddText(data, item, "Name", "");
    AddText(data, item, "Res", "abcdefghijklmnop", TypeRESREF);
    TBicEntry* nested = AddStruct(data, root, "Sub", 9);
    AddInt(data, nested, "Deep", 3);
    const auto b = Write(data);

    // Header words: counts and offsets follow each block directly.
    const std::uint32_t entryCount = WordAt(b, GffHeader::EntryCount),
                        elementCount = WordAt(b, GffHeader::ElementCount);
    EXPECT_EQ(entryCount, 3u);
    EXPECT_EQ(elementCount, 6u);
    EXPECT_EQ(WordAt(b, GffHeader::ElementOffset), GffHeader::Size + GffEntry::Size * entryCount);
    EXPECT_EQ(WordAt(b, GffHeader::VarNameOffset),
              WordAt(b, GffHeader::ElementOffset) + GffElement::Size * elementCount);
    EXPECT_EQ(WordAt(b, GffHeader::VarNameCount), 6u); // one label per Element
    EXPECT_EQ(WordAt(b, GffHeader::VarDataOffset),
              WordAt(b, GffHeader::VarNameOffset) + GffLabelSize * 6);
    // The empty STRING still takes its 4-byte length. The RESREF has a one-byte length and 16
    // characters, 17 in all, so the block is 21 bytes.
    EXPECT_EQ(WordAt(b, GffHeader::VarDataSize), 4u + 17u); // empty STRING + 16-character RESREF
    EXPECT_EQ(WordAt(b, GffHeader::MultiMapOffset),
              WordAt(b, GffHeader::VarDataOffset) + WordAt(b, GffHeader::VarDataSize));
    // The root's run is 0, 1, 4 and the item's 2, 3, four bytes for each index. The nested Entry
    // has a single Element and needs no run: its Fields word holds the Element's number itself.
    EXPECT_EQ(WordAt(b, GffHeader::MultiMapSize),
              4u * 3 + 4u * 2); // runs of the root (3) and the item (2)
    EXPECT_EQ(WordAt(b, GffHeader::ListOffset),
              WordAt(b, GffHeader::MultiMapOffset) + WordAt(b, GffHeader::MultiMapSize));
    // One List with one Entry: a word for the count and a word for the Entry's index.
    EXPECT_EQ(WordAt(b, GffHeader::ListSize), 8u);
    EXPECT_EQ(b.size(), WordAt(b, GffHeader::ListOffset) + 8u);

    // Writing order: root, the List Entry, the nested Entry; Elements likewise.
    EXPECT_EQ(root->Index, 0);
    EXPECT_EQ(item->Index, 1);
    EXPECT_EQ(nested->Index, 2);
    EXPECT_EQ(WordAt(b, GffHeader::Size + GffEntry::Size + GffEntry::Code), 5u); // item's code
    EXPECT_EQ(WordAt(b, GffHeader::Size + GffEntry::Size * 2 + GffEntry::Fields),
              5u); // nested Entry's only Element is number 5
    const std::uint32_t el = WordAt(b, GffHeader::ElementOffset);
    EXPECT_EQ(WordAt(b, el), TypeINT16);
    EXPECT_EQ(WordAt(b, el + GffElement::Data), 0xFFFFFFFEu); // INT16 -2 sign-extended
    // Element 4 is Sub. It comes after Name and Res because the List's Entry is written before the
    // root's next Element.
    EXPECT_EQ(WordAt(b, el + GffElement::Size * 4 + GffElement::Type), TypeCAPREF);
    // The data of a CAPREF is the index of its nested Entry, here 2.
    EXPECT_EQ(WordAt(b, el + GffElement::Size * 4 + GffElement::Data), 2u);
    const std::uint32_t lists = WordAt(b, GffHeader::ListOffset);
    // The List block: one Entry, and its index 1, which is the item.
    EXPECT_EQ(WordAt(b, lists), 1u);
    EXPECT_EQ(WordAt(b, lists + 4), 1u);
    const std::uint32_t labels = WordAt(b, GffHeader::VarNameOffset);
    EXPECT_EQ(std::string(b.begin() + labels, b.begin() + labels + 5), "Small");

    // Read back: the same tree.
    TNwnData back;
    ASSERT_EQ(Load(back, b), ResultSucceeded);
    EXPECT_EQ(GetElementInt(back, "Small"), -2);
    EXPECT_EQ(GetElementText(back, "List:Res"), "abcdefghijklmnop");
    EXPECT_EQ(GetElementInt(back, "Sub:Deep"), 3);
    EXPECT_EQ(back.FindElement("Sub")->Value.Struct()->Code, 9u);
}

// Identical labels are written once, in the order of first use; in memory every Element keeps
// its own label, so renaming one changes that Element only.
TEST(Writer, LabelsAreSharedInFirstUseOrder) {
    TGff g;
    // Stored first in the source file, so keeping the old indexes would shift every label. The
    // expected indexes below start at 0 because the writer numbers the labels anew.
    g.Label("Unused"); // a label no Element uses is not written again
    // The third label has 20 characters and a label holds 16, so it comes back as
    // TwentyCharacterL.
    g.Entry({g.Field(TypeINT32, "Tag", 1), g.Field(TypeINT32, "Tag", 2),
             g.Field(TypeINT32, "TwentyCharacterLabel", 3), g.Field(TypeINT32, "tag", 4)});
    TNwnData data;
    ASSERT_EQ(Load(data, g.Bytes()), ResultSucceeded);
    const auto b = Write(data);
    EXPECT_EQ(WordAt(b, GffHeader::VarNameCount), 3u) << "Tag, TwentyCharacterL, tag";
    TNwnData back;
    ASSERT_EQ(Load(back, b), ResultSucceeded);
    EXPECT_EQ(back.Labels, (std::vector<std::string>{"Tag", "TwentyCharacterL", "tag"}));
    // The write updates LabelIndex in the tree: both Tag Elements share 0, the long label is 1 and
    // tag is 2.
    EXPECT_EQ(data.Elements.At(0)->LabelIndex, 0);
    EXPECT_EQ(data.Elements.At(1)->LabelIndex, 0);
    EXPECT_EQ(data.Elements.At(3)->LabelIndex, 2) << "labels differing in case stay apart";

    // A rename changes one Element; the next write gives it a label of its own.
    data.Elements.At(1)->Label = "Other";
    TNwnData renamed;
    ASSERT_EQ(Load(renamed, Write(data)), ResultSucceeded);
    // Other is first used by the second Element, so it takes place 1 and moves the two labels
    // after it up by one.
    EXPECT_EQ(renamed.Labels,
              (std::vector<std::string>{"Tag", "Other", "TwentyCharacterL", "tag"}));
    EXPECT_EQ(GetElementInt(renamed, "Other"), 2);
    EXPECT_EQ(renamed.Elements.At(0)->Label, "Tag");
}

// The signature passed to the write wins over the one the tree was made with, and it is stored in
// the tree.
TEST(Writer, SignatureGivenStaysAndAStrRefRecordsItsSize) {
    TNwnData data;
    TBicEntry* root = MakeRoot(data);
    TBicElement* name = Add(data, root, "Name", TypeSTRREF);
    name->Value.StrRef().AddString("abc", 0);
    const auto b = Write(data, nullptr, "UTC ");
    EXPECT_EQ(data.Signature, "UTC ");
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "UTC ");
    // The talk-table number and the string count take 8 bytes, the string's language id and length
    // another 8, and "abc" takes 3: 19 together.
    EXPECT_EQ(name->Value.StrRef().TotalSize, 8 + 8 + 3);
}

// Three of the five Elements have nothing a file could hold. Leaving them out has to lower both
// the header's count and the Entry's own count, or a reader would look for Elements that are not
// there.
TEST(Writer, ElementsWithoutFileFormAreLeftOutWithCountsRight) {
    TNwnData data;
    TBicEntry* root = MakeRoot(data);
    AddInt(data, root, "Before", 1);
    Add(data, root, "Scratch", TypeTEXT);
    Add(data, root, "Nothing", TypeUNSPECIFIED);
    Add(data, root, "Loose", TypeCAPREF); // no nested Entry
    AddInt(data, root, "After", 2);
    const auto b = Write(data);
    EXPECT_EQ(WordAt(b, GffHeader::ElementCount), 2u);
    EXPECT_EQ(WordAt(b, GffHeader::Size + GffEntry::Count), 2u); // the root's count
    TNwnData back;
    ASSERT_EQ(Load(back, b), ResultSucceeded);
    EXPECT_EQ(back.RootEntry()->ElementCount(), 2);
    EXPECT_EQ(GetElementInt(back, "After"), 2);
}

// Writing from an inner Entry makes that Entry the root of the new file, while the tree in memory
// must stay as it was, numbering included.
TEST(Writer, ASubtreeWriteKeepsTheRealRoot) {
    TNwnData data;
    TBicEntry* root = MakeRoot(data);
    TBicList* list = AddList(data, root, "PlayerList");
    AddEntry(data, list, 1);
    TBicEntry* player = AddEntry(data, list, 42);
    AddText(data, player, "FirstName", "Aribeth");
    const auto b = Write(data, player);
    EXPECT_EQ(data.RootEntry(), root);
    // Its place in the whole tree, after the root (0) and the first player (1), not the 0 it has
    // in the file just written.
    EXPECT_EQ(player->Index, 2);
    EXPECT_EQ(GetListCount(data, "PlayerList"), 2);
    TNwnData back;
    ASSERT_EQ(Load(back, b), ResultSucceeded);
    // The Entry keeps its own code 42 as the root of the file; it is not given the all-ones code
    // of an ordinary root.
    EXPECT_EQ(back.RootEntry()->Code, 42u);
    EXPECT_EQ(GetElementText(back, "FirstName"), "Aribeth");
}

TEST(Writer, SharedElementsAreWrittenAtEveryPlace) {
    // An Element in two Entries' runs and an Entry in two Lists: both places get right numbers.
    TGff g;
    // The order of these calls sets the Element numbers: Shared is 0, A is 1, B is 2 and Own is 3.
    // Both Lists name Entry 1, the second one added below.
    const auto shared = g.Field(TypeINT32, "Shared", 7);
    const auto a = g.Field(TypeLIST, "A", g.Group({1}));
    const auto c = g.Field(TypeLIST, "B", g.Group({1}));
    g.Entry({a, c});
    g.Entry({shared, g.Field(TypeINT32, "Own", 1)});
    TNwnData data;
    ASSERT_EQ(Load(data, g.Bytes()), ResultSucceeded);
    const auto b = Write(data);
    TNwnData back;
    ASSERT_EQ(Load(back, b), ResultSucceeded);
    EXPECT_EQ(GetElementInt(back, "A:Shared"), 7);
    EXPECT_EQ(GetElementInt(back, "B:Own"), 1);
    // The root and two copies of the Entry that both Lists name. After loading, a change to one
    // copy no longer reaches the other.
    EXPECT_EQ(back.Entries.Count(), 3); // the shared Entry is written once per List
}

// Tells two cases apart: a missing stream is an error, while a tree without a root is a success
// that writes no bytes and does not take over the signature passed in.
TEST(Writer, NoStreamOrNoEntryWritesNothing) {
    TNwnData data;
    EXPECT_EQ(data.WriteStructure(nullptr), ResultUnspecifiedError);
    TMemoryStream s;
    EXPECT_EQ(data.WriteStructure(&s, nullptr, "UTC "), ResultSucceeded); // nothing to write
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(data.Signature, "");
}

// The Element Back leads from Inner to the root again, so a walk that simply follows nested
// Entries would never end.
TEST(Writer, ACycleMadeByHandIsRefusedAndNoWalkRunsForEver) {
    TNwnData data;
    TBicEntry* root = MakeRoot(data);
    TBicEntry* inner = AddStruct(data, root, "Inner");
    AddInt(data, inner, "X", 1);
    Add(data, inner, "Back", TypeCAPREF)->Value.SetStruct(root);
    TMemoryStream s;
    EXPECT_EQ(data.WriteStructure(&s), ResultSelfReference);
    // The cycle has to be found before the first byte goes out, so a refused write leaves the
    // stream empty.
    EXPECT_EQ(s.Size(), 0);
    // Inner, X and Back have the labels 0, 1 and 2. A refused write must not leave the numbering
    // half done.
    EXPECT_EQ(data.Elements.At(2)->LabelIndex, 2); // labels whole again
    // Renumber, XmlText and CreateFromTree walk the tree on their own, without the writer's
    // refusal before them, so each must stop at the cycle itself.
    data.Renumber();
    EXPECT_FALSE(data.XmlText().empty());
    TBicEntryList scratch;
    scratch.CreateFromTree(root);
    // The root and Inner, each taken once although Back reaches the root a second time.
    EXPECT_EQ(scratch.Count(), 2);
}
