// Editing operations: adding, copying, replacing and deleting, renumbering and emptying.
#include "StructureFixtures.h"
#include "structures/Header_NwnDataHL.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// Root: Name, Items (two Entries, each with a Tag and a CAPREF Prop holding Value), Last.
struct TInventory {
    // Holds the objects that the pointers below refer to; each pointer is good only until an edit
    // deletes its object.
    TNwnData Data;
    TBicEntry* Root;
    TBicElement* ItemsElement;
    TBicList* Items;
    // Gives 9 Elements (Name, Items, Last and three for each item) and 5 Entries (the root, two
    // items, two nested ones). The tests count against these totals. Codes 10 and 11 mark the
    // items, 20 and 21 their nested Entries, so a copy can be traced to its source.
    TInventory() {
        Root = MakeRoot(Data);
        AddText(Data, Root, "Name", "bag");
        Items = AddList(Data, Root, "Items");
        ItemsElement = Data.FindElement("Items");
        for (int i = 0; i < 2; ++i) {
            TBicEntry* item = AddEntry(Data, Items, 10 + i);
            AddText(Data, item, "Tag", "item" + std::to_string(i));
            TBicEntry* prop = AddStruct(Data, item, "Prop", 20 + i);
            AddInt(Data, prop, "Value", i);
        }
        // Added after the List, so its number shows whether everything below the List was counted
        // first.
        AddInt(Data, Root, "Last", 9);
        Data.Renumber();
    }
};

// Every Element in the table is in exactly one Entry of the tree, and the other way round.
void ExpectConsistent(TNwnData& d) {
    // Walks the tree from the root with a list of Entries still to visit, so deep nesting needs no
    // recursion. The structure must have no loops, or the walk would not end.
    int reached = 0;
    std::vector<TBicEntry*> todo{d.RootEntry()};
    while (!todo.empty()) {
        TBicEntry* e = todo.back();
        todo.pop_back();
        EXPECT_GE(d.Entries.IndexOf(e), 0);
        for (TBicElement* el : e->ElementList()) {
            ++reached;
            // The links are checked in both directions: the Entry lists the Element, and the
            // Element names that Entry as its Owner.
            EXPECT_EQ(el->Owner, e);
            EXPECT_GE(d.Elements.IndexOf(el), 0) << el->Label;
            if (el->Type == TypeCAPREF && el->Value.Struct()) todo.push_back(el->Value.Struct());
            if (el->Type == TypeLIST && el->Value.List())
                for (TBicEntry* c : el->Value.List()->EntryList()) {
                    EXPECT_EQ(c->ParentList, el->Value.List());
                    todo.push_back(c);
                }
        }
    }
    // The totals catch what the walk can't see: an Element left in the table but cut off from the
    // tree makes the table larger, and one listed twice makes the walk's count larger.
    EXPECT_EQ(reached, d.Elements.Count());
}

} // namespace

// Numbers go down into each child before moving on: the root is 0, the first item 1, its nested
// Entry 2, the second item 3. Elements follow the same path, so Tag of the first item is 2, after
// Name and Items, and Last is 8 because eight Elements come before it.
TEST(Editing, RenumberFollowsWritingOrder) {
    TInventory inv;
    TNwnData& d = inv.Data;
    EXPECT_EQ(inv.Root->Index, 0);
    EXPECT_EQ(inv.Items->EntryAt(0)->Index, 1);
    EXPECT_EQ(d.FindElement("Items:Prop[0]")->Value.Struct()->Index, 2);
    EXPECT_EQ(inv.Items->EntryAt(1)->Index, 3);
    EXPECT_EQ(d.FindElement("Items:Tag[0]")->Index, 2);
    EXPECT_EQ(d.FindElement("Last")->Index, 8);
    ExpectConsistent(d);
}

TEST(Editing, AddElementUsesTheFirstMatchingLabel) {
    TInventory inv;
    TNwnData& d = inv.Data;
    const std::size_t labels = d.Labels.size();
    TBicElement* added = AddText(d, inv.Root, "name", "other");
    // "name" matches the existing "Name" without regard to case and shares its number, so the
    // table does not grow, yet the Element keeps its own spelling.
    EXPECT_EQ(added->LabelIndex, 0);
    EXPECT_EQ(added->Label, "name");
    EXPECT_EQ(d.Labels.size(), labels);
    TBicElement templ; // not valid: nothing added
    templ.Owner = inv.Root;
    // A refused addition answers the structure's null Element, not a null pointer, so callers must
    // compare with NullElement() or ask IsValid().
    EXPECT_EQ(d.AddElement(&templ), d.NullElement());
    EXPECT_EQ(d.AddElement(nullptr), d.NullElement());
    TBicElement orphan;
    orphan.Type = TypeINT32;
    orphan.Value.SetType(TypeINT32);
    orphan.Label = "X";
    EXPECT_EQ(d.AddElement(&orphan), d.NullElement()); // no Owner
    // The null Element is shared by all refusals and must not have taken on the label or type of a
    // refused template.
    EXPECT_FALSE(d.NullElement()->IsValid());
}

// Looks for a label already taken in one Entry, without going into nested Entries or Lists. The
// third argument leaves out one Element, so a field being renamed does not clash with itself. A
// null Entry or an empty label finds nothing.
TEST(Editing, ElementLabelledFindsTheLabelInItsEntryOnly) {
    TInventory inv;
    TBicEntry* item = inv.Items->EntryAt(0);
    TBicEntry* prop = inv.Data.FindElement("Items:Prop[0]")->Value.Struct();
    TBicElement* tag = inv.Data.FindElement("Items:Tag[0]");
    struct TCase {
        TBicEntry* Entry;
        const char* Label;
        const TBicElement* Except;
        TBicElement* Found;
    };
    const TCase cases[] = {
        {item, "Tag", nullptr, tag},       // taken
        {item, "tAG", nullptr, tag},       // letter case does not count
        {item, "Tag", tag, nullptr},       // the Element itself may keep its label
        {item, "Value", nullptr, nullptr}, // in a nested struct, not in this Entry
        {prop, "Value", nullptr, prop->ElementAt(0)},
        {inv.Root, "Tag", nullptr, nullptr}, // in the List's Entries, not in the root
        {inv.Root, "last", nullptr, inv.Data.FindElement("Last")},
        {inv.Root, "", nullptr, nullptr},
        {nullptr, "Name", nullptr, nullptr},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ElementLabelled(c.Entry, c.Label, c.Except), c.Found) << c.Label;
}

// The last argument decides whether an Entry that loses its last Element goes too. It matters only
// at that moment: removing Prop leaves Tag behind, so the Entry stays even with the flag set.
TEST(Editing, DeleteElementAndDroppingEmptyEntries) {
    {
        TInventory inv;
        TNwnData& d = inv.Data;
        TBicEntry* item = inv.Items->EntryAt(0);
        TBicElement* tag = d.FindElement("Items:Tag[0]");
        d.DeleteElement(d.FindElement("Items:Prop[0]"), true, true);
        EXPECT_EQ(item->ElementCount(), 1);
        d.DeleteElement(tag, true, false); // keep the empty Entry
        EXPECT_EQ(inv.Items->Count(), 2);
        EXPECT_EQ(item->ElementCount(), 0);
        ExpectConsistent(d);
    }
    {
        TInventory inv;
        TNwnData& d = inv.Data;
        d.DeleteElement(d.FindElement("Items:Prop[1]"), true, true);
        d.DeleteElement(d.FindElement("Items:Tag[1]"), true, true); // the last one: drop
        EXPECT_EQ(inv.Items->Count(), 1);
        // Of the five Entries two are gone: the nested one with its Prop, then the item itself
        // once Tag was deleted.
        EXPECT_EQ(d.Entries.Count(), 3);
        ExpectConsistent(d);
    }
    {
        TNwnData d;
        TBicEntry* root = MakeRoot(d);
        d.DeleteElement(AddInt(d, root, "Only", 1), true, true);
        EXPECT_EQ(d.RootEntry(), root); // the root is never dropped
        EXPECT_EQ(root->ElementCount(), 0);
    }
}

TEST(Editing, DeletingAListDeletesEverythingBelow) {
    TInventory inv;
    TNwnData& d = inv.Data;
    d.DeleteElement(inv.ItemsElement, true, true);
    // Items and the six Elements below it go, which leaves Name and Last.
    EXPECT_EQ(d.Elements.Count(), 2);
    EXPECT_EQ(d.Entries.Count(), 1);
    EXPECT_EQ(d.Lists.Count(), 1); // the List object stays in the table, empty
    EXPECT_EQ(inv.Items->Count(), 0);
    EXPECT_TRUE(d.NumbersPending()) << "renumbered once, when next needed";
    // Deleting only marks the numbers as out of date, so several deletions cost one renumbering.
    // Until this call an Index may still be the old one; afterwards Last has moved from 8 to 1.
    d.EnsureNumbers();
    EXPECT_EQ(d.FindElement("Last")->Index, 1);
    ExpectConsistent(d);
}

TEST(Editing, InvalidElementsInDeletedEntriesDoNotStay) {
    TInventory inv;
    TNwnData& d = inv.Data;
    TBicEntry* item = inv.Items->EntryAt(0);
    // An Element without a label sits first in the Entry.
    TBicElement* nameless = d.Elements.AddCopy(TBicElement{});
    nameless->Owner = item;
    // The list is copied before it is cleared, then appended again behind the nameless Element.
    // Having it first shows that the deletion does not stop at, or step over, an invalid Element.
    const std::vector<TBicElement*> before = item->ElementList();
    item->ClearElements();
    item->AppendElement(nameless);
    for (TBicElement* e : before)
        item->AppendElement(e);
    d.DeleteEntry(item);
    EXPECT_EQ(inv.Items->Count(), 1);
    EXPECT_EQ(d.Elements.IndexOf(nameless), -1);
    ExpectConsistent(d);
}

// A deep copy needs new objects at each level and links that point within the copy: the List to
// its new Element, the Entries to the new List. A link left on the source would let an edit of one
// change the other.
TEST(Editing, CopyElementMakesAFullDeepCopy) {
    TInventory inv;
    TNwnData& d = inv.Data;
    TBicElement* copy = d.CopyElement(inv.ItemsElement);
    ASSERT_NE(copy->Value.List(), nullptr);
    EXPECT_NE(copy->Value.List(), inv.Items);
    EXPECT_EQ(copy->Value.List()->OwnerElement, copy);
    EXPECT_EQ(copy->Owner, inv.Root);
    ASSERT_EQ(copy->Value.List()->Count(), 2);
    TBicEntry* first = copy->Value.List()->EntryAt(0);
    EXPECT_EQ(first->Code, 10u);
    EXPECT_EQ(first->ParentList, copy->Value.List());
    TBicElement* prop = first->ElementAt(1);
    ASSERT_NE(prop->Value.Struct(), nullptr);
    EXPECT_NE(prop->Value.Struct(), inv.Items->EntryAt(0)->ElementAt(1)->Value.Struct());
    EXPECT_EQ(prop->Value.Struct()->Code, 20u);
    EXPECT_EQ(inv.Items->Count(), 2); // the source is unchanged
    EXPECT_EQ(inv.Items->EntryAt(0)->ParentList, inv.Items);
    // The copy adds two items and their two nested Entries; the root is not copied, since the new
    // Element joins the same one.
    EXPECT_EQ(d.Entries.Count(), 5 + 4);
    d.Renumber();
    ExpectConsistent(d);
}

TEST(Editing, CopyEntryAcrossStructures) {
    TInventory source;
    TNwnData target;
    TBicEntry* root = MakeRoot(target);
    TBicList* list = AddList(target, root, "Stash");
    TBicEntry* sourceRoot = source.Root;
    // CopyEntry puts the copy into the List that the source names as its parent, so the source
    // root is pointed at the target's List for the call. It must be set back straight after, or
    // the source would keep a link into another structure.
    sourceRoot->ParentList = list;
    TBicEntry* copy = target.CopyEntry(sourceRoot);
    sourceRoot->ParentList = nullptr;
    // Label numbers count within one structure's own table, so the Elements brought over need the
    // target's table rebuilt.
    target.RebuildLabels();
    target.Renumber();
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->EntryAt(0), copy);
    EXPECT_EQ(GetElementText(target, "Stash:Items:Tag[1]"), "item1");
    EXPECT_EQ(GetElementInt(target, "Stash:Items:Prop[1]:Value"), 1);
    // The Stash Element plus the nine copied ones.
    EXPECT_EQ(target.Elements.Count(), 1 + source.Data.Elements.Count());
    ExpectConsistent(target);
    // Nothing of the source was touched or shared.
    EXPECT_EQ(source.Data.Elements.Count(), 9);
    for (TBicElement* el : copy->ElementList())
        EXPECT_EQ(el->Owner, copy);
}

TEST(Editing, ReplaceEntryKeepsItsPlace) {
    TInventory inv;
    TNwnData& d = inv.Data;
    TBicEntry* first = inv.Items->EntryAt(0);
    TBicEntry* second = inv.Items->EntryAt(1);
    // The first argument is the Entry to overwrite and the second the one to copy from. The target
    // keeps its address and its place in the List and takes over the code, 11, and the content, so
    // pointers to it stay good while those to its old Elements do not.
    EXPECT_EQ(d.ReplaceEntry(first, second), first);
    EXPECT_EQ(inv.Items->EntryAt(0), first);
    EXPECT_EQ(first->ParentList, inv.Items);
    EXPECT_EQ(first->Code, 11u);
    EXPECT_EQ(GetElementText(d, "Items:Tag[0]"), "item1");
    EXPECT_EQ(GetElementInt(d, "Items:Prop[0]:Value"), 1);
    ExpectConsistent(d);

    // A source inside the target's own subtree is copied before the subtree goes.
    TBicEntry* prop = d.FindElement("Items:Prop[1]")->Value.Struct();
    // The item becomes a copy of its own nested Entry: code 21, with Value now directly in it,
    // hence the shorter path below.
    EXPECT_EQ(d.ReplaceEntry(second, prop), second);
    EXPECT_EQ(second->Code, 21u);
    EXPECT_EQ(GetElementInt(d, "Items:Value[1]"), 1);
    ExpectConsistent(d);

    // An Entry that is not in this structure's table is refused with null, and replacing an Entry
    // by itself changes nothing.
    TBicEntry outside;
    EXPECT_EQ(d.ReplaceEntry(&outside, first), nullptr);
    EXPECT_EQ(d.ReplaceEntry(first, first), first);
    EXPECT_EQ(GetElementText(d, "Items:Tag[0]"), "item1");
}

TEST(Editing, RemoveDeleteAndClear) {
    TInventory inv;
    TNwnData& d = inv.Data;
    TBicEntry* first = inv.Items->EntryAt(0);
    TBicElement* tag = first->ElementAt(0);
    // Unlike DeleteEntry, this takes away only the Entry. Its Elements stay in the table with no
    // Owner, so this structure would no longer pass ExpectConsistent.
    d.RemoveEntry(first);
    EXPECT_EQ(inv.Items->Count(), 1);
    EXPECT_GE(d.Elements.IndexOf(tag), 0); // its Elements stay, without Owner
    EXPECT_EQ(tag->Owner, nullptr);
    d.EnsureNumbers();
    EXPECT_EQ(inv.Items->EntryAt(0)->Index, 1);

    TInventory other;
    TBicEntry* capEntry = other.Data.FindElement("Items:Prop[0]")->Value.Struct();
    // ClearStruct empties the nested Entry and leaves it linked; ClearList, further down, removes
    // the Entries themselves with all they hold, so only the root is left.
    other.Data.ClearStruct(other.Data.FindElement("Items:Prop[0]"));
    EXPECT_EQ(capEntry->ElementCount(), 0);
    EXPECT_GE(other.Data.Entries.IndexOf(capEntry), 0); // the nested Entry stays
    other.Data.ClearList(other.Items);
    EXPECT_EQ(other.Items->Count(), 0);
    EXPECT_EQ(other.Data.Entries.Count(), 1);
    ExpectConsistent(other.Data);

    TInventory root;
    root.Data.DeleteEntry(root.Root); // the root is emptied, not dropped
    EXPECT_EQ(root.Data.RootEntry(), root.Root);
    EXPECT_EQ(root.Data.Elements.Count(), 0);
    EXPECT_EQ(root.Data.Entries.Count(), 1);

    d.Signature = "UTI ";
    // Clear drops even the root, so RootEntry() is null until a new structure is made or loaded.
    // The signature is kept.
    d.Clear();
    EXPECT_FALSE(d.Loaded);
    EXPECT_EQ(d.Entries.Count(), 0);
    EXPECT_TRUE(d.Labels.empty());
    EXPECT_EQ(d.Signature, "UTI ");
    EXPECT_EQ(d.RootEntry(), nullptr);
}

// These two answer a null pointer when they refuse, where AddElement answers the null Element. A
// List needs a real Element to hang on, so the null Element is refused as its owner too, while an
// Entry may do without a List.
TEST(Editing, AddEntryAndAddListNeedTheirParents) {
    TInventory inv;
    TNwnData& d = inv.Data;
    EXPECT_EQ(d.AddEntry(nullptr), nullptr);
    TBicEntry loose;
    TBicEntry* added = d.AddEntry(&loose); // no List: only in the table
    EXPECT_GE(d.Entries.IndexOf(added), 0);
    TBicList noOwner;
    EXPECT_EQ(d.AddList(&noOwner), nullptr);
    noOwner.OwnerElement = d.NullElement();
    EXPECT_EQ(d.AddList(&noOwner), nullptr);
}

TEST(Editing, BigListsClearInLinearTime) {
    // A List of 100,000 Entries, each with one Element, emptied in one sweep.
    TNwnData d;
    TBicEntry* root = MakeRoot(d);
    TBicList* list = AddList(d, root, "Big");
    TBicEntry templ;
    templ.ParentList = list;
    for (int i = 0; i < 100000; ++i) {
        // The Entry goes into the table here and into the List on the next line; the template has
        // already set its link back to the List.
        TBicEntry* e = d.Entries.AddCopy(templ);
        list->AppendEntry(e);
        TBicElement el;
        el.Type = TypeINT32;
        el.Value.SetType(TypeINT32);
        el.Label = "V";
        el.Owner = e;
        d.AddElement(&el);
    }
    // No time is measured. Searching and shifting for each Entry in turn would take in the order
    // of 100,000 * 100,000 / 2, five billion steps, and show as a test that hardly ends. The one
    // Element left is Big itself.
    d.ClearList(list);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(d.Entries.Count(), 1);
    EXPECT_EQ(d.Elements.Count(), 1);
}
