// TChangeJournal: the undo history of one structure. The structure's own edits write into it
// what they touch, as they do it: a value, label or type before it changes, an Element or
// Entry put into or taken out of its parent at its place, a table's marks, an Entry's
// references before a deletion empties them. Nothing is ever a copy of the structure, so a
// step holds, and its undo and redo cost, what its edit touched.
//
// Edits are grouped into steps: whatever runs between the opening and the closing of the
// outermost TEditStep (a wizard's Finish, one command of the task pad, one command of the tree
// editor) is one step; an edit made outside any step is a step of its own. Objects an undo
// takes out stay alive in their tables' storage, as every removed object does, so a step can
// put back the very objects it took out and every pointer a later step holds stays good.
//
// The unsaved check is a comparison of two numbers: each step gets a number of its own, and
// the structure is as saved when the step last applied is the one applied at the save.
//
// A limit (none unless set; an open document takes the Options' number) bounds the steps an
// undo can reach: a new step past it drops the oldest. The state before the oldest kept step then
// takes the dropped step's number, so a save made before it stays out of reach (unsaved until the
// next save) and a save made right after it is still reached by undoing every kept step.
// Steps undone are never dropped by the limit, only by a new step, as ever. What a dropped
// step alone kept goes with it: its records, and the values, labels and references of the
// objects it took out of the structure, which nothing can put back any more. Their slots in
// the tables' storage stay until Clear, as every removed object's do, so that no pointer
// anyone still holds dangles.
#pragma once

#include "structures/Header_NwnClasses.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

namespace vesk {

namespace journal {

/// An Element's value, label and type before the step changed them (swapped on undo and redo).
struct TValue {
    TBicElement* Element;
    std::unique_ptr<TBicVariant> Value;
    TLabel Label;
    std::int32_t LabelIndex;
    std::uint8_t Type;
};
/// An Entry's code before the step changed it.
struct TCode {
    TBicEntry* Entry;
    std::uint32_t Code;
};
/// The structure's signature and version before the step changed them.
struct THeader {
    std::string Signature;
    std::string Version;
};
/// An Element made (Added) or taken out of the Element table; Stamp is the table's compaction
/// count when it was last marked out.
struct TElementInTable {
    TBicElement* Element;
    bool Added;
    std::uint32_t Stamp;
};
/// An Entry made (Added) or taken out of the Entry table.
struct TEntryInTable {
    TBicEntry* Entry;
    bool Added;
    std::uint32_t Stamp;
};
/// An Element reference put into (Added) or taken out of an Entry at place At.
struct TElementInEntry {
    TBicEntry* Owner;
    TBicElement* Element;
    std::int32_t At;
    bool Added;
};
/// An Entry reference put into (Added) or taken out of a List at place At.
struct TEntryInList {
    TBicList* List;
    TBicEntry* Entry;
    std::int32_t At;
    bool Added;
};
/// An Entry's whole run of Element references before a deletion emptied it.
struct TEntryElements {
    TBicEntry* Entry;
    std::vector<TBicElement*> Refs;
};
/// A List's whole run of Entry references before a deletion emptied it.
struct TListEntries {
    TBicList* List;
    std::vector<TBicEntry*> Refs;
};
/// An Element's Owner before the step changed it.
struct TOwner {
    TBicElement* Element;
    TBicEntry* Owner;
};

/// One record: what one edit did to one object.
struct TRecord : std::variant<TValue, TCode, THeader, TElementInTable, TEntryInTable,
                              TElementInEntry, TEntryInList, TEntryElements, TListEntries, TOwner> {
    using variant::variant;
};

} // namespace journal

class TChangeJournal {
public:
    /// Whether the structure differs from what it was at the last MarkSaved (or the Clear).
    bool Modified() const { return Current() != Saved; }
    /// The structure as it is now counts as saved.
    void MarkSaved() { Saved = Current(); }
    /// Whether there is a step to undo, or one undone to redo.
    bool CanUndo() const { return Applied > 0 && Depth == 0; }
    bool CanRedo() const { return Applied < Steps.size() && Depth == 0; }
    /// Steps applied, and steps undone that a redo would apply again.
    std::size_t UndoCount() const { return Applied; }
    std::size_t RedoCount() const { return Steps.size() - Applied; }
    /// Records held by the steps, applied or undone: what the history costs.
    std::size_t RecordCount() const;
    /// Most steps an undo reaches; 0 keeps every step (TNwnData::LimitHistory sets it).
    std::size_t Limit() const { return FLimit; }
    /// Forgets every step; the structure as it is counts as saved. A step still open stays
    /// open, empty.
    void Clear();

private:
    struct TStep {
        std::uint64_t Id = 0;
        bool Merge = false;
        // Opened by a WillChange outside any step, which closes it before the change is made:
        // it is kept even though its values are, at that moment, unchanged.
        bool Announced = false;
        std::vector<journal::TRecord> Records;
    };
    std::uint64_t Current() const { return Applied > 0 ? Steps[Applied - 1].Id : Base; }

    std::deque<TStep> Steps; // a deque: the limit drops the oldest at no cost to the rest
    std::size_t Applied = 0;
    std::uint64_t NextId = 1;
    std::uint64_t Saved = 0;
    // The number of the state with no step applied: 0 as opened, else the newest step the
    // limit dropped.
    std::uint64_t Base = 0;
    std::size_t FLimit = 0;
    // The step being recorded, how deep its guards nest, and what it has touched (an Element
    // it made or already holds the old value of needs no record of its value).
    int Depth = 0;
    TStep Open;
    std::vector<std::size_t> Marks; // the open step's record count at each guard's opening
    std::unordered_set<const void*> Touched;
    friend class TNwnData;
};

} // namespace vesk
