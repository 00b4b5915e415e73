// The undo history of a structure: every kind of edit undone gives back the structure it
// started from (dump and file bytes alike), redone gives the edited one again, and steps
// group, join and drop as the history promises.
#include "StructureFixtures.h"

#include "structures/Class_ChangeJournal.h"
#include "structures/Header_NwnDataHL.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace vesk;
using namespace vesk::test;

namespace {

// A character-like structure read from its bytes (so that its texts lie in the load's blocks):
// plain values, a STRREF, a CAPREF with an Entry, a List of three Entries with a nested List.
void MakeSample(TNwnData& data) {
    TNwnData built;
    TBicEntry* root = MakeRoot(built);
    AddText(built, root, "FirstName", "Ann");
    AddInt(built, root, "Str", 14, TypeUINT8);
    TBicElement* name = Add(built, root, "Description", TypeSTRREF);
    name->Value.StrRef().AddString("A ranger", 0);
    name->Value.StrRef().AddString("Une rodeuse", 2);
    TBicEntry* nested = AddStruct(built, root, "Tail", 7);
    AddInt(built, nested, "Kind", 3);
    TBicList* classes = AddList(built, root, "ClassList");
    for (int i = 0; i < 3; ++i) {
        TBicEntry* c = AddEntry(built, classes, 2);
        AddInt(built, c, "Class", i, TypeINT32);
        TBicList* spells = AddList(built, c, "KnownList0");
        AddInt(built, AddEntry(built, spells, 3), "Spell", 100 + i, TypeUINT16);
    }
    AddText(built, root, "Tag", "ann", TypeRESREF);
    ASSERT_EQ(Load(data, Write(built)), ResultSucceeded);
    data.Loaded = true;
    data.KeepHistory(true);
}

TBicList* ListOf(TNwnData& d, const std::string& path) {
    return d.FindElement(path)->Value.List();
}

// The dump, the file bytes, and what the tables count (undone objects are back in them).
struct TState {
    std::string Xml;
    std::vector<std::uint8_t> Bytes;
    int Elements = 0;
    int Entries = 0;
    bool operator==(const TState&) const = default;
};

TState StateOf(TNwnData& d) {
    return {d.XmlText(), Write(d), d.Elements.Count(), d.Entries.Count()};
}

} // namespace

TEST(UndoHistory, EveryKindOfEditUndoesToTheStructureItStartedFrom) {
    struct {
        const char* What;
        std::function<void(TNwnData&)> Edit;
    } cases[] = {
        {"value by path", [](TNwnData& d) { SetElementText(d, "FirstName", "Bea"); }},
        {"integer by path", [](TNwnData& d) { SetElementInt(d, "Str", 18); }},
        {"value read from text", [](TNwnData& d) { SetElementFromText(d, "Tag", "bea"); }},
        {"second language string",
         [](TNwnData& d) {
             TBicElement* e = d.FindElement("Description");
             d.WillChange(e);
             e->Value.StrRef().SetTextAt(1, "Une archere");
         }},
        {"rename",
         [](TNwnData& d) {
             TBicElement* e = d.FindElement("Str");
             d.WillChange(e);
             e->Label = "Strength";
         }},
        {"type change",
         [](TNwnData& d) {
             TBicElement* e = d.FindElement("Str");
             d.WillChange(e);
             e->Value.ChangeType(TypeSTRING);
             e->Type = TypeSTRING;
         }},
        {"Entry code",
         [](TNwnData& d) {
             TBicEntry* e = ListOf(d, "ClassList")->EntryAt(1);
             d.WillChange(e);
             e->Code = 99;
         }},
        {"header",
         [](TNwnData& d) {
             d.WillChangeHeader();
             d.Signature = "UTC ";
             d.Version = "V3.3";
         }},
        {"new Element", [](TNwnData& d) { SetElementInt(d, "Dex", 12, false, TypeUINT8); }},
        {"new Entry with its Element",
         [](TNwnData& d) { SetElementInt(d, "ClassList:Class", 9, true); }},
        {"new List", [](TNwnData& d) { AddListElement(d, "FeatList"); }},
        {"copy of a List Element", [](TNwnData& d) { d.CopyElement(d.FindElement("ClassList")); }},
        {"copy of an Entry", [](TNwnData& d) { d.CopyEntry(ListOf(d, "ClassList")->EntryAt(0)); }},
        {"delete a value", [](TNwnData& d) { DeleteElementByPath(d, "Str"); }},
        {"delete a CAPREF", [](TNwnData& d) { DeleteElementByPath(d, "Tail"); }},
        {"delete a List", [](TNwnData& d) { DeleteElementByPath(d, "ClassList"); }},
        {"delete the middle Entry",
         [](TNwnData& d) { d.DeleteEntry(ListOf(d, "ClassList")->EntryAt(1)); }},
        {"delete an Entry's only Element, dropping it",
         [](TNwnData& d) {
             TBicList* spells = ListOf(d, "ClassList:KnownList0[2]");
             d.DeleteElement(spells->EntryAt(0)->ElementAt(0), true, true);
         }},
        {"remove an Entry", [](TNwnData& d) { d.RemoveEntry(ListOf(d, "ClassList")->EntryAt(0)); }},
        {"clear a List", [](TNwnData& d) { d.ClearList(ListOf(d, "ClassList")); }},
        {"clear a CAPREF", [](TNwnData& d) { d.ClearStruct(d.FindElement("Tail")); }},
        {"replace an Entry",
         [](TNwnData& d) {
             TBicList* l = ListOf(d, "ClassList");
             d.ReplaceEntry(l->EntryAt(0), l->EntryAt(2));
         }},
        {"several edits as one step",
         [](TNwnData& d) {
             TEditStep step(d);
             SetElementText(d, "FirstName", "Cid");
             d.DeleteEntry(ListOf(d, "ClassList")->EntryAt(0));
             SetElementInt(d, "ClassList:Class", 5, true);
             DeleteElementByPath(d, "Tail");
         }},
    };
    for (const auto& c : cases) {
        TNwnData d;
        MakeSample(d);
        const TState before = StateOf(d);
        c.Edit(d);
        const TState after = StateOf(d);
        EXPECT_NE(after, before) << c.What;
        ASSERT_EQ(d.History()->UndoCount(), 1u) << c.What;
        ASSERT_TRUE(d.Undo()) << c.What;
        EXPECT_EQ(StateOf(d), before) << c.What;
        ASSERT_TRUE(d.Redo()) << c.What;
        EXPECT_EQ(StateOf(d), after) << c.What;
        ASSERT_TRUE(d.Undo()) << c.What;
        EXPECT_EQ(StateOf(d), before) << c.What;
        EXPECT_FALSE(d.Undo()) << c.What;
    }
}

TEST(UndoHistory, ManyStepsUndoInTurnWhateverTheTablesDidBetween) {
    TNwnData d;
    MakeSample(d);
    std::vector<TState> states{StateOf(d)};
    TBicList* classes = ListOf(d, "ClassList");
    // Each step, then a question of positions, which closes the tables' gaps.
    const std::vector<std::function<void()>> steps = {
        [&] { d.DeleteEntry(classes->EntryAt(0)); },
        [&] { SetElementInt(d, "ClassList:Class", 7, true); },
        [&] { DeleteElementByPath(d, "Tail"); },
        [&] { d.CopyEntry(classes->EntryAt(1)); },
        [&] { d.ClearList(classes); },
    };
    for (const auto& step : steps) {
        step();
        (void)d.Elements.At(0);
        (void)d.Entries.IndexOf(d.RootEntry());
        states.push_back(StateOf(d));
    }
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(d.Undo());
        (void)d.Elements.At(1);
        EXPECT_EQ(StateOf(d), states[i - 1]) << "after undoing step " << i;
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(d.Redo());
        EXPECT_EQ(StateOf(d), states[i]) << "after redoing step " << i;
    }
}

TEST(UndoHistory, StepsJoinDropAndForgetAsTheyShould) {
    TNwnData d;
    MakeSample(d);
    TChangeJournal& h = *d.History();
    const TState opened = StateOf(d);

    // Typing into one box: one step, and typed back to what it was, none.
    for (const char* typed : {"B", "Be", "Bea"})
        SetElementText(d, "FirstName", typed);
    EXPECT_EQ(h.UndoCount(), 1u);
    SetElementText(d, "FirstName", "Ann");
    EXPECT_EQ(h.UndoCount(), 0u);
    EXPECT_FALSE(h.Modified());
    // A value set to what it holds is no step; nor is a refused write.
    SetElementInt(d, "Str", 14);
    SetElementText(d, "NoSuchList:Label", "x");
    EXPECT_EQ(h.UndoCount(), 0u);

    // Edits of two values are two steps; the save mark stands between two of the same value.
    SetElementText(d, "FirstName", "Bea");
    SetElementInt(d, "Str", 16);
    EXPECT_EQ(h.UndoCount(), 2u);
    h.MarkSaved();
    SetElementInt(d, "Str", 17);
    EXPECT_EQ(h.UndoCount(), 3u);
    EXPECT_TRUE(h.Modified());
    ASSERT_TRUE(d.Undo());
    EXPECT_FALSE(h.Modified());
    ASSERT_TRUE(d.Undo()); // before the save: unsaved again
    EXPECT_TRUE(h.Modified());
    EXPECT_EQ(GetElementInt(d, "Str"), 14);
    // A new edit forgets what could be redone, and the save it held is out of reach.
    SetElementText(d, "Tag", "cid");
    EXPECT_EQ(h.RedoCount(), 0u);
    EXPECT_FALSE(d.Redo());
    EXPECT_TRUE(h.Modified());

    // No undo while a step is open; the open step's edits are one step when it closes.
    {
        TEditStep step(d);
        SetElementText(d, "FirstName", "Dee");
        EXPECT_FALSE(d.Undo());
        SetElementText(d, "FirstName", "Eve");
    }
    EXPECT_EQ(GetElementText(d, "FirstName"), "Eve");
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(GetElementText(d, "FirstName"), "Bea");

    while (d.Undo()) {
    }
    EXPECT_EQ(StateOf(d), opened);
    // Clear (as every open does) forgets the history.
    d.Clear();
    EXPECT_EQ(h.UndoCount() + h.RedoCount(), 0u);
    EXPECT_FALSE(h.Modified());
}

TEST(UndoHistory, AStepKeepsWhatItTouchedNotTheStructure) {
    TNwnData d;
    TBicEntry* root = MakeRoot(d);
    TBicList* list = AddList(d, root, "Big");
    for (int i = 0; i < 2000; ++i)
        AddInt(d, AddEntry(d, list), "N", i);
    d.KeepHistory(true);
    const TChangeJournal& h = *d.History();
    SetElementInt(d, "Big:N[1500]", -1);
    EXPECT_EQ(h.RecordCount(), 1u);
    d.DeleteEntry(list->EntryAt(10));
    // The Entry's place, its table mark, its Element's table mark and its references.
    EXPECT_LE(h.RecordCount(), 5u);
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(GetElementInt(d, "Big:N[10]"), 10);
    EXPECT_EQ(list->Count(), 2000);
    // Without a history nothing is kept.
    TNwnData plain;
    MakeSample(plain);
    plain.KeepHistory(false);
    SetElementText(plain, "FirstName", "Bea");
    EXPECT_EQ(plain.History(), nullptr);
    EXPECT_FALSE(plain.Undo());
}

TEST(UndoHistory, ACancelledStepPutsBackWhatItDidAndLeavesNoTrace) {
    TNwnData d;
    MakeSample(d);
    const TState opened = StateOf(d);
    // A whole step cancelled.
    d.BeginStep();
    SetElementText(d, "FirstName", "Bea");
    d.DeleteEntry(ListOf(d, "ClassList")->EntryAt(0));
    ASSERT_TRUE(d.CancelStep());
    EXPECT_EQ(StateOf(d), opened);
    EXPECT_EQ(d.History()->UndoCount(), 0u);
    // Inside an outer step only the inner one goes; what the outer did stays, and a value the
    // inner one touched first is still kept when the outer one changes it afterwards.
    {
        TEditStep outer(d);
        SetElementInt(d, "Str", 10);
        d.BeginStep();
        SetElementText(d, "FirstName", "Cid");
        DeleteElementByPath(d, "Tail");
        ASSERT_TRUE(d.CancelStep());
        EXPECT_EQ(GetElementText(d, "FirstName"), "Ann");
        EXPECT_TRUE(ElementExists(d, "Tail"));
        SetElementText(d, "FirstName", "Dee");
    }
    EXPECT_EQ(GetElementInt(d, "Str"), 10);
    ASSERT_EQ(d.History()->UndoCount(), 1u);
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(StateOf(d), opened);
    EXPECT_FALSE(d.CancelStep()); // none open

    // A structure cleared and built again inside an open step (a load during a change): the
    // step starts over, and cancelling it undoes only what came after the clear.
    d.BeginStep();
    SetElementText(d, "FirstName", "Gil");
    d.BeginStep();
    d.Clear();
    MakeSample(d);
    SetElementText(d, "FirstName", "Hal");
    ASSERT_TRUE(d.CancelStep());
    EXPECT_EQ(GetElementText(d, "FirstName"), "Ann");
    d.EndStep();
    EXPECT_EQ(d.History()->UndoCount(), 0u);
}

namespace {

// Eight steps of every kind, none joining the one before.
std::vector<std::function<void(TNwnData&)>> EightSteps() {
    return {
        [](TNwnData& d) { SetElementText(d, "FirstName", "Bea"); },
        [](TNwnData& d) { d.DeleteEntry(ListOf(d, "ClassList")->EntryAt(0)); },
        [](TNwnData& d) { SetElementInt(d, "ClassList:Class", 7, true); },
        [](TNwnData& d) { DeleteElementByPath(d, "Tail"); },
        [](TNwnData& d) { d.CopyEntry(ListOf(d, "ClassList")->EntryAt(1)); },
        [](TNwnData& d) { SetElementText(d, "FirstName", "Cid"); },
        [](TNwnData& d) { DeleteElementByPath(d, "ClassList"); },
        [](TNwnData& d) { SetElementInt(d, "Str", 18); },
    };
}

} // namespace

TEST(UndoHistory, PastTheLimitTheOldestStepsGoAndUndoStopsWhereTheKeptOnesBegin) {
    // Saved: after how many steps the structure was saved (0: as opened). The unsaved check
    // must hold at every state undo and redo reach, the dropped step the save sat on included.
    struct {
        std::size_t Limit;
        std::size_t Saved;
    } cases[] = {
        {3, 0},         // the save long dropped: unsaved down to the oldest kept state
        {3, 5},         // the save on the step dropped last: undoing every kept step is back at it
        {3, 4},         // on a step dropped before that: out of reach
        {3, 7},         // on a kept step
        {8, 0},         // exactly at the limit: nothing dropped
        {1, 8}, {0, 2}, // no limit
    };
    for (const auto& c : cases) {
        const std::string what =
            "limit " + std::to_string(c.Limit) + ", saved at " + std::to_string(c.Saved);
        TNwnData d;
        MakeSample(d);
        d.LimitHistory(c.Limit);
        TChangeJournal& h = *d.History();
        std::vector<TState> states{StateOf(d)};
        for (const auto& step : EightSteps()) {
            step(d);
            if (states.size() == c.Saved) h.MarkSaved();
            states.push_back(StateOf(d));
        }
        const std::size_t last = states.size() - 1;
        const std::size_t kept = c.Limit == 0 ? last : std::min(c.Limit, last);
        ASSERT_EQ(h.UndoCount(), kept) << what;
        EXPECT_EQ(h.Modified(), last != c.Saved) << what;
        for (std::size_t at = last; at > last - kept; --at) {
            ASSERT_TRUE(d.Undo()) << what;
            EXPECT_EQ(StateOf(d), states[at - 1]) << what << ", undone to " << at - 1;
            EXPECT_EQ(h.Modified(), at - 1 != c.Saved) << what << ", undone to " << at - 1;
        }
        EXPECT_FALSE(d.Undo()) << what;
        for (std::size_t at = last - kept + 1; at <= last; ++at) {
            ASSERT_TRUE(d.Redo()) << what;
            EXPECT_EQ(StateOf(d), states[at]) << what << ", redone to " << at;
            EXPECT_EQ(h.Modified(), at != c.Saved) << what << ", redone to " << at;
        }
        EXPECT_FALSE(d.Redo()) << what;
    }
}

TEST(UndoHistory, ALowerLimitDropsOnlyStepsToUndoAndAStartedHistoryTakesTheLimit) {
    TNwnData d;
    MakeSample(d);
    std::vector<TState> states{StateOf(d)};
    for (const auto& step : EightSteps()) {
        step(d);
        states.push_back(StateOf(d));
    }
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(d.Undo());
    // Five to undo, three to redo: a limit of two keeps two and the three.
    d.LimitHistory(2);
    TChangeJournal& h = *d.History();
    EXPECT_EQ(h.UndoCount(), 2u);
    EXPECT_EQ(h.RedoCount(), 3u);
    EXPECT_EQ(h.Limit(), 2u);
    while (d.Redo()) {
    }
    EXPECT_EQ(StateOf(d), states[8]);
    // Redone, five to undo again: the next step keeps only the two newest.
    SetElementText(d, "Tag", "cid");
    EXPECT_EQ(h.UndoCount(), 2u);
    ASSERT_TRUE(d.Undo());
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(StateOf(d), states[7]);
    EXPECT_TRUE(h.Modified());

    // A limit set before the history starts, or kept across Clear, holds for it.
    TNwnData later;
    later.LimitHistory(2);
    MakeSample(later);
    for (int str : {10, 11, 12}) {
        SetElementText(later, "FirstName", std::to_string(str));
        SetElementInt(later, "Str", str);
    }
    EXPECT_EQ(later.History()->UndoCount(), 2u);
    later.Clear();
    MakeSample(later);
    EXPECT_EQ(later.History()->Limit(), 2u);
}

TEST(UndoHistory, ADroppedStepLetsGoOfWhatOnlyItKept) {
    TNwnData d;
    MakeSample(d);
    d.LimitHistory(2);
    const TChangeJournal& h = *d.History();
    // Objects taken out stay in the tables' storage; their contents are what a step keeps.
    TBicElement* description = d.FindElement("Description");
    TBicList* classes = ListOf(d, "ClassList");
    TBicEntry* firstClass = classes->EntryAt(0);
    DeleteElementByPath(d, "Description");
    DeleteElementByPath(d, "ClassList");
    // Still to be put back by an undo.
    EXPECT_EQ(description->Value.Type(), TypeSTRREF);
    EXPECT_EQ(description->Label, "Description");
    ASSERT_GT(classes->Capacity(), 0);
    ASSERT_GT(firstClass->Capacity(), 0);
    SetElementInt(d, "Str", 10);
    // The first deletion is out of reach: what only it kept is gone; the second's stays.
    EXPECT_EQ(description->Value.Type(), TypeINVALID);
    EXPECT_TRUE(description->Label.empty());
    EXPECT_GT(classes->Capacity(), 0);
    SetElementText(d, "Tag", "bea");
    EXPECT_EQ(classes->Capacity(), 0);
    EXPECT_EQ(firstClass->Capacity(), 0);
    EXPECT_EQ(h.RecordCount(), 2u); // the two value steps' old values

    // A step undone and forgotten by a new one lets go of what it made.
    SetElementInt(d, "Dex", 12, false, TypeUINT8);
    TBicElement* dex = d.FindElement("Dex");
    ASSERT_TRUE(dex->IsValid());
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(dex->Label, "Dex"); // a redo would put it back
    SetElementText(d, "FirstName", "Cid");
    EXPECT_TRUE(dex->Label.empty());
    EXPECT_EQ(dex->Value.Type(), TypeINVALID);
    // What is kept still undoes exactly, down to the oldest kept step.
    ASSERT_TRUE(d.Undo());
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(GetElementText(d, "FirstName"), "Ann");
    EXPECT_EQ(GetElementText(d, "Tag"), "ann");
    EXPECT_EQ(GetElementInt(d, "Str"), 10);
    EXPECT_FALSE(ElementExists(d, "ClassList"));
    EXPECT_FALSE(d.Undo());
}

TEST(UndoHistory, EditsUndoRedoAndSavesInAnyOrderStayExactUnderALimit) {
    // A model of what undo and redo must reach: the states since the oldest kept step, the
    // current one, and the one saved (none once it is out of reach).
    TNwnData d;
    MakeSample(d);
    constexpr std::size_t Limit = 4;
    d.LimitHistory(Limit);
    const TChangeJournal& h = *d.History();
    std::vector<TState> states{StateOf(d)};
    std::size_t at = 0;
    std::ptrdiff_t saved = 0;
    std::mt19937 random(7);
    int made = 0;
    // Edits that never join the step before, whatever the structure holds by then.
    auto edit = [&](unsigned kind) {
        const std::string n = std::to_string(++made);
        TBicList* classes = ElementExists(d, "ClassList") ? ListOf(d, "ClassList") : nullptr;
        if (kind == 0 && classes && classes->Count() > 0) {
            d.CopyEntry(classes->EntryAt(0));
        } else if (kind == 1 && classes && classes->Count() > 1) {
            d.DeleteEntry(classes->EntryAt(classes->Count() - 1));
        } else if (kind == 2) {
            TEditStep step(d);
            SetElementText(d, "FirstName", "N" + n);
            SetElementText(d, "Tag", "t" + n);
        } else if (kind == 3 && ElementExists(d, "Extra")) {
            DeleteElementByPath(d, "Extra");
        } else {
            SetElementText(d, kind == 3 ? "Extra" : "ClassList:Name", n, true);
        }
    };
    for (int move = 0; move < 400; ++move) {
        const unsigned what = random() % 10;
        std::string did;
        if (what < 5) {
            edit(what % 4);
            states.resize(at + 1);
            if (saved > static_cast<std::ptrdiff_t>(at)) saved = -1; // its redo is forgotten
            states.push_back(StateOf(d));
            ++at;
            if (at > Limit) {
                states.erase(states.begin());
                --at;
                saved = saved > 0 ? saved - 1 : -1;
            }
            did = "edit " + std::to_string(what % 4);
        } else if (what < 7) {
            ASSERT_EQ(d.Undo(), at > 0) << move;
            if (at > 0) --at;
            did = "undo";
        } else if (what < 9) {
            ASSERT_EQ(d.Redo(), at + 1 < states.size()) << move;
            if (at + 1 < states.size()) ++at;
            did = "redo";
        } else {
            d.History()->MarkSaved();
            saved = static_cast<std::ptrdiff_t>(at);
            did = "save";
        }
        ASSERT_EQ(h.UndoCount(), at) << "move " << move << ", " << did;
        ASSERT_EQ(h.RedoCount(), states.size() - 1 - at) << "move " << move << ", " << did;
        ASSERT_EQ(StateOf(d), states[at]) << "move " << move << ", " << did;
        ASSERT_EQ(h.Modified(), saved != static_cast<std::ptrdiff_t>(at))
            << "move " << move << ", " << did;
    }
}
