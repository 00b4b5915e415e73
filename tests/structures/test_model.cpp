// The object model: Elements, Entries, Lists and the tables with their capacities.
#include "StructureFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vesk;
using namespace vesk::test;

TEST(Model, ElementValidity) {
    TBicElement e;
    EXPECT_FALSE(e.IsValid());
    e.Type = TypeINT32;
    e.Value.SetType(TypeINT32);
    EXPECT_FALSE(e.IsValid()); // no label
    e.Label = "Tag";
    EXPECT_TRUE(e.IsValid());
    // Only the value loses its type here, while the Element's own Type stays INT32 and the label
    // is set. Validity therefore depends on the value as well as on the two other fields.
    e.Value.SetType(TypeINVALID);
    EXPECT_FALSE(e.IsValid());
}

TEST(Model, CapacitiesGrowInStepsAndStopAtMaxSize) {
    TBicElementList elements;
    EXPECT_EQ(elements.Capacity(), 5120);
    TBicElement templ;
    for (int i = 0; i < 5120; ++i)
        elements.AddCopy(templ);
    EXPECT_EQ(elements.Capacity(), 5120);
    // The 5120 Elements before this one fill the first step exactly and must not grow the table.
    // This one, number 5121, adds a second step of 5120 and gets the index 5120.
    TBicElement* last = elements.AddCopy(templ);
    EXPECT_EQ(elements.Capacity(), 10240);
    EXPECT_EQ(last->Index, 5120);

    TBicEntry entry;
    EXPECT_EQ(entry.Capacity(), 64);
    // One Element is appended again and again, which works because an Entry only holds references
    // and does not refuse repeats. The growth rule is the same as above with a step of 64.
    // Clearing gives up the room completely, so the capacity falls to 0 and not back to 64.
    for (int i = 0; i < 64; ++i)
        entry.AppendElement(last);
    EXPECT_EQ(entry.Capacity(), 64);
    entry.AppendElement(last);
    EXPECT_EQ(entry.Capacity(), 128);
    entry.ClearElements();
    EXPECT_EQ(entry.Capacity(), 0);

    // The limit itself is 134217727, so 134217728 is the smallest refused request. Entries and
    // Lists share one wording, "List", while the three tables have their own names. The first case
    // works on the table filled above, so that its capacity and count can be checked after the
    // refusal.
    const struct {
        const char* Message;
        std::function<void()> Set;
    } limits[] = {
        {"Trying to set capacity of ElementList to 134217728 is > MAXSIZE of 134217727.",
         [&] { elements.SetCapacity(134217728); }},
        {"Trying to set capacity of EntryList to 200000000 is > MAXSIZE of 134217727.",
         [] {
             TBicEntryList t;
             t.SetCapacity(200000000);
         }},
        {"Trying to set capacity of ListList to 134217728 is > MAXSIZE of 134217727.",
         [] {
             TBicListList t;
             t.SetCapacity(134217728);
         }},
        {"Trying to set capacity of List to 134217728 is > MAXSIZE of 134217727.",
         [] {
             TBicEntry e;
             e.SetCapacity(134217728);
         }},
        {"Trying to set capacity of List to 134217728 is > MAXSIZE of 134217727.",
         [] {
             TBicList l;
             l.SetCapacity(134217728);
         }},
    };
    for (const auto& l : limits) {
        try {
            l.Set();
            ADD_FAILURE() << "no range error for " << l.Message;
        } catch (const ERangeError& e) {
            EXPECT_STREQ(e.what(), l.Message);
        }
    }
    EXPECT_EQ(elements.Capacity(), 10240); // unchanged by the refused request
    EXPECT_EQ(elements.Count(), 5121);
}

TEST(Model, EntryCopiesShareTheirElements) {
    TNwnData data;
    TBicEntry* root = MakeRoot(data);
    TBicElement* tag = AddText(data, root, "Tag", "a");
    // AddCopy copies the references and not the Elements behind them. A text changed through the
    // copy therefore shows in the root too, and ElementTotal is 1 although two Entries refer to
    // the Element.
    TBicEntry* copy = data.Entries.AddCopy(*root);
    EXPECT_EQ(copy->Index, 1);
    EXPECT_EQ(data.Entries.ElementTotal, 1);
    ASSERT_EQ(copy->ElementAt(0), tag);
    copy->ElementAt(0)->Value.SetText("b");
    EXPECT_EQ(root->ElementAt(0)->Value.ToText(), "b");
    EXPECT_EQ(copy->ElementAt(1), nullptr);
    EXPECT_EQ(copy->ElementAt(-1), nullptr);
}

TEST(Model, FindByIndexAnswersTheLastEntryWithThatIndex) {
    TBicEntryList table;
    TBicEntry templ;
    TBicEntry* a = table.AddCopy(templ);
    TBicEntry* b = table.AddCopy(templ);
    EXPECT_EQ(table.FindByIndex(0), a);
    EXPECT_EQ(table.FindByIndex(1), b);
    // Changing Index directly goes past the table, which may still remember the earlier answers.
    // After the invalidation both Entries carry 0, and the later one in the table is the answer.
    b->Index = 0; // set by hand
    table.InvalidateIndexCache();
    EXPECT_EQ(table.FindByIndex(0), b);
    EXPECT_EQ(table.FindByIndex(1), nullptr);
    // This time the table is not told. The remembered answer for 0 was b, which now carries 3, so
    // the table has to compare the Entry's current Index before it answers and search again when
    // they differ.
    a->Index = 7; // by hand: a stale answer is noticed even without telling the table
    b->Index = 3;
    EXPECT_EQ(table.FindByIndex(0), nullptr);
    EXPECT_EQ(table.FindByIndex(3), b);
    EXPECT_EQ(table.FindByIndex(-5), nullptr);
    table.Remove(b);
    EXPECT_EQ(table.FindByIndex(3), nullptr);
    EXPECT_EQ(table.FindByIndex(7), a);
}

TEST(Model, AddTreeLaysOutTheWritingOrder) {
    TNwnData data;
    TBicEntry* root = MakeRoot(data);
    TBicList* list = AddList(data, root, "List");
    TBicEntry* first = AddEntry(data, list);
    TBicEntry* firstStruct = AddStruct(data, first, "S");
    TBicEntry* second = AddEntry(data, list);
    TBicEntry* secondStruct = AddStruct(data, second, "S");
    TBicEntryList scratch;
    scratch.CreateFromTree(root);
    ASSERT_EQ(scratch.Count(), 5);
    // The order is depth first: an Entry's nested struct comes before the next Entry of the same
    // List. The scratch Entries are copies, so they are compared by Code and Element count, and
    // their Index is numbered anew from 0.
    const TBicEntry* order[] = {root, first, firstStruct, second, secondStruct};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(scratch.At(i)->Code, order[i]->Code);
        EXPECT_EQ(scratch.At(i)->ElementCount(), order[i]->ElementCount());
        EXPECT_EQ(scratch.At(i)->Index, i);
    }
    EXPECT_EQ(scratch.At(3)->ElementAt(0), second->ElementAt(0)); // shared Elements
    // The root holds the List Element and each of the two List Entries holds one struct Element.
    // The structs themselves are empty, which gives 3.
    EXPECT_EQ(scratch.ElementTotal, 3);
}

TEST(Model, RemoveDetachesAndKeepsOrder) {
    TNwnData data;
    TBicEntry* root = MakeRoot(data);
    TBicList* list = AddList(data, root, "L");
    TBicEntry* a = AddEntry(data, list);
    TBicEntry* b = AddEntry(data, list);
    TBicEntry* c = AddEntry(data, list);
    TBicElement* x = AddInt(data, b, "X", 1);
    // The table holds root, a, b, c. Taking b out also takes it out of its List, moves c from
    // position 3 to 2 and clears the Owner of b's Element. The Entry itself is not freed, so it
    // can be passed to Remove again below.
    data.Entries.Remove(b);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->EntryAt(1), c);
    EXPECT_EQ(data.Entries.IndexOf(b), -1);
    EXPECT_EQ(data.Entries.At(2), c);
    EXPECT_EQ(x->Owner, nullptr);
    data.Entries.Remove(b); // not present: nothing
    EXPECT_EQ(data.Entries.Count(), 3);

    data.Elements.Remove(x);
    EXPECT_EQ(data.Elements.IndexOf(x), -1);
    EXPECT_EQ(x->Label, "X"); // taken out, still alive
    EXPECT_EQ(a->ParentList, list);
    // Three Entries are left, so the valid positions are 0 to 2, and Put at 7 must neither grow
    // the table nor fail.
    data.Entries.Put(7, a); // outside: ignored
    data.Entries.Put(0, a);
    EXPECT_EQ(data.Entries.At(0), a);
}

// The table's positions are made only when asked for: asked early or late, they follow the
// order the Elements were made in, less those removed.
TEST(Model, ElementPositionsFollowTheOrderMadeLessThoseRemoved) {
    for (const bool askEarly : {false, true}) {
        TNwnData data;
        TBicEntry* root = MakeRoot(data);
        TBicElement* made[5];
        for (int i = 0; i < 5; ++i)
            made[i] = AddInt(data, root, std::string(1, static_cast<char>('A' + i)), i);
        if (askEarly) {
            EXPECT_EQ(data.Elements.At(0), made[0]);
        }
        // A to E lose B and D, and F joins: A, C, E, F, with C at position 1. Once A has gone too,
        // C, E, F remain at 0 to 2, and G gets 3. In the early run positions already exist when
        // these removals happen and have to be corrected; in the late run they are made
        // afterwards.
        data.Elements.Remove(made[1]);
        data.Elements.Remove(made[3]);
        TBicElement* f = AddInt(data, root, "F", 5);
        if (askEarly) {
            EXPECT_EQ(data.Elements.IndexOf(made[2]), 1);
        }
        data.Elements.Remove(made[0]);
        EXPECT_EQ(data.Elements.Count(), 3) << askEarly;
        EXPECT_EQ(data.Elements.At(0), made[2]) << askEarly;
        EXPECT_EQ(data.Elements.At(1), made[4]) << askEarly;
        EXPECT_EQ(data.Elements.At(2), f) << askEarly;
        EXPECT_EQ(data.Elements.At(3), nullptr) << askEarly;
        EXPECT_EQ(data.Elements.IndexOf(made[1]), -1) << askEarly;
        TBicElement* g = AddInt(data, root, "G", 6);
        EXPECT_EQ(data.Elements.IndexOf(g), 3) << askEarly;
    }
}

TEST(Model, ListAndEntryReferenceArrays) {
    TBicList list;
    TBicEntry a, b;
    list.AppendEntry(&a);
    list.AppendEntry(&b);
    list.AppendEntry(&a);
    list.DetachEntry(&a); // the first one only
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.EntryAt(0), &b);
    EXPECT_EQ(list.EntryAt(1), &a);
    EXPECT_EQ(list.EntryAt(2), nullptr);
    // Assign gives the copy its own array of references, so clearing the source does not empty it.
    TBicList copy;
    copy.Assign(list);
    EXPECT_EQ(copy.Count(), 2);
    list.Clear();
    EXPECT_EQ(copy.Count(), 2);
}

// Removals keep a gap in the List's references; whatever the order of removals, appends and
// positional questions, the List answers as a plain sequence would.
TEST(Model, AListAnswersAsAPlainSequenceThroughRemovalsAndAppends) {
    // The first 400 Entries fill the List and the other 200 wait for later appends. Each is used
    // once, so a pointer names one position only. The pool must not be resized, since both the
    // List and the plain model hold pointers into it.
    std::vector<TBicEntry> pool(600);
    TBicList list;
    std::vector<TBicEntry*> model;
    for (int i = 0; i < 400; ++i) {
        list.AppendEntry(&pool[static_cast<std::size_t>(i)]);
        model.push_back(&pool[static_cast<std::size_t>(i)]);
    }
    // The fixed seed gives the same steps in every run, so a failure can be repeated. The shift
    // drops the low bits, which repeat after short periods in a generator of this kind.
    std::uint32_t seed = 12345;
    auto next = [&](std::size_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::size_t>((seed >> 8) % n);
    };
    std::size_t fresh = 400;
    for (int step = 0; step < 2000 && !model.empty(); ++step) {
        const std::size_t kind = next(10);
        if (kind < 6) { // remove one asked for by position, near the last or anywhere
            // Kinds 0 to 3 pick one of three neighbours around the middle, such as 200 to 202 of
            // 400, so that successive removals fall close together. The min matters for short
            // Lists: with one Entry left, next(3) could give 2, which is outside.
            const std::size_t at = kind < 4 ? std::min(model.size() - 1, next(3) + model.size() / 2)
                                            : next(model.size());
            ASSERT_EQ(list.EntryAt(static_cast<int>(at)), model[at]);
            list.DetachEntry(model[at]);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (kind < 8) { // remove one named only (the position asked last is elsewhere)
            const std::size_t at = next(model.size());
            list.DetachEntry(model[at]);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (fresh < pool.size()) {
            list.AppendEntry(&pool[fresh]);
            model.push_back(&pool[fresh++]);
        }
        ASSERT_EQ(list.Count(), static_cast<int>(model.size())) << step;
        // The whole sequence is asked for only at every 97th step, so in between the List has to
        // manage with single positions, removals, appends and counts.
        if (step % 97 == 0) {
            ASSERT_EQ(list.EntryList(), model) << step;
        }
    }
    for (std::size_t i = 0; i < model.size(); ++i)
        EXPECT_EQ(list.EntryAt(static_cast<int>(i)), model[i]) << i;
    EXPECT_EQ(list.EntryList(), model);

    // An Entry held twice: the reference last asked for goes, else the first.
    TBicList twice;
    TBicEntry a, b;
    for (TBicEntry* e : {&a, &b, &a, &b})
        twice.AppendEntry(e);
    // EntryAt also sets which reference DetachEntry tries first. Position 2 holds the second a, so
    // that one goes and a, b, b is left; without the question the first a would have gone.
    EXPECT_EQ(twice.EntryAt(2), &a);
    twice.DetachEntry(&a);
    EXPECT_EQ(twice.EntryList(), (std::vector<TBicEntry*>{&a, &b, &b}));
    twice.DetachEntry(&b); // asked at 2, which now holds b
    EXPECT_EQ(twice.EntryList(), (std::vector<TBicEntry*>{&a, &b}));
    // The position asked last is 0 and holds a, so it does not fit the b that is to go.
    // DetachEntry then falls back to searching for the first b.
    EXPECT_EQ(twice.EntryAt(0), &a);
    twice.DetachEntry(&b);
    EXPECT_EQ(twice.EntryList(), (std::vector<TBicEntry*>{&a}));
}
