// The undo history: the steps, what the edits tell them, and undo and redo.
//
// Every record is undone by doing the opposite of what it says and redone by doing it again;
// the records of a step are undone last first and redone first first, so that each finds the
// structure as it was right after (or before) its own edit: the places in parents it names
// are the places of that moment.
#include "structures/Class_ChangeJournal.h"
#include "structures/Class_NwnData.h"

#include <algorithm>
#include <cstring>

namespace vesk {

using namespace journal;

namespace {

// Whether two values mean the same for their type (what a file would hold).
bool SameValue(const TBicVariant& a, const TBicVariant& b) {
    if (a.Type() != b.Type()) return false;
    const std::uint8_t t = a.Type();
    if (t == TypeCAPREF) return a.Struct() == b.Struct();
    if (t == TypeLIST) return a.List() == b.List();
    if (t > TypeLIST) return a.ToText() == b.ToText();
    TMemoryStream x, y;
    a.WriteValueAs(x, t);
    b.WriteValueAs(y, t);
    return x.Size() == y.Size() &&
           std::memcmp(x.Data(), y.Data(), static_cast<std::size_t>(x.Size())) == 0;
}

bool Unchanged(const TValue& r) {
    const TBicElement& e = *r.Element;
    return e.Type == r.Type && e.Label == r.Label && e.LabelIndex == r.LabelIndex &&
           SameValue(e.Value, *r.Value);
}

// The one Element a step changed only the value of, or none.
const TBicElement* OnlyValueOf(const std::vector<TRecord>& records) {
    if (records.size() != 1) return nullptr;
    const TValue* v = std::get_if<TValue>(&records.front());
    return v ? v->Element : nullptr;
}

bool ChangesNothing(const std::vector<TRecord>& records) {
    for (const TRecord& r : records) {
        const TValue* v = std::get_if<TValue>(&r);
        if (!v || !Unchanged(*v)) return false;
    }
    return true;
}

} // namespace

std::size_t TChangeJournal::RecordCount() const {
    std::size_t n = Open.Records.size();
    for (const TStep& s : Steps)
        n += s.Records.size();
    return n;
}

void TChangeJournal::Clear() {
    Steps.clear();
    Applied = 0;
    Saved = 0;
    Base = 0;
    Open.Records.clear();
    Touched.clear();
    // Guards still open start over from nothing recorded.
    for (std::size_t& mark : Marks)
        mark = 0;
}

// ---- Steps ------------------------------------------------------------------------------------

void TNwnData::KeepHistory(bool keep) {
    if (!keep) {
        Journal.reset();
    } else if (!Journal) {
        Journal = std::make_unique<TChangeJournal>();
        Journal->FLimit = HistoryLimit;
    }
}

void TNwnData::LimitHistory(std::size_t steps) {
    HistoryLimit = steps;
    if (!Journal) return;
    Journal->FLimit = steps;
    DropOldSteps();
}

void TNwnData::DropOldSteps() {
    TChangeJournal& j = *Journal;
    // The limit counts the steps an undo can reach; those undone wait for a redo.
    while (j.FLimit > 0 && j.Applied > j.FLimit) {
        TChangeJournal::TStep& oldest = j.Steps.front();
        ReleaseDropped(oldest.Records, true);
        // No step applied now means as it was after the oldest, not as opened.
        j.Base = oldest.Id;
        j.Steps.pop_front();
        --j.Applied;
    }
}

void TNwnData::ReleaseDropped(std::vector<TRecord>& records, bool applied) {
    // An object out of its table that only this step could put back: one it took out, when it
    // was applied, or one it made, when it was undone. Later steps never name such an object
    // (it was out of the structure all the while they were made).
    const TBicVariant none;
    for (TRecord& r : records) {
        if (auto* out = std::get_if<TElementInTable>(&r)) {
            TBicElement* e = out->Element;
            if (out->Added == applied || !e->Removed) continue;
            // Its List goes with it (the List table keeps the empty object).
            if (TBicList* list = e->Value.List(); list && list->OwnerElement == e) list->Clear();
            e->Value.Assign(none);
            e->Label = TLabel();
        } else if (auto* t = std::get_if<TEntryInTable>(&r)) {
            if (t->Added != applied && t->Entry->Removed) t->Entry->ClearElements();
        }
    }
}

void TNwnData::ForgetRedo() {
    TChangeJournal& j = *Journal;
    for (std::size_t i = j.Applied; i < j.Steps.size(); ++i)
        ReleaseDropped(j.Steps[i].Records, false);
    j.Steps.resize(j.Applied);
}

TChangeJournal* TNwnData::Recording() const {
    return Journal && Journal->Depth > 0 ? Journal.get() : nullptr;
}

void TNwnData::BeginStep(bool merge) {
    if (!Journal) return;
    if (Journal->Depth++ == 0) Journal->Open.Merge = merge;
    Journal->Marks.push_back(Journal->Open.Records.size());
}

void TNwnData::EndStep() noexcept {
    if (!Journal || Journal->Depth == 0) return;
    TChangeJournal& j = *Journal;
    if (!j.Marks.empty()) j.Marks.pop_back();
    if (--j.Depth > 0) return;
    TChangeJournal::TStep step = std::move(j.Open);
    j.Open = TChangeJournal::TStep();
    j.Touched.clear();
    try {
        if (step.Records.empty() || (!step.Announced && ChangesNothing(step.Records))) return;
        // A change of the one value the step before changed joins it; a step the save
        // stands on stays whole, so that the unsaved check still sees the change.
        const TBicElement* only = step.Merge ? OnlyValueOf(step.Records) : nullptr;
        if (only && j.Applied > 0) {
            TChangeJournal::TStep& top = j.Steps[j.Applied - 1];
            if (top.Merge && top.Id != j.Saved && OnlyValueOf(top.Records) == only) {
                ForgetRedo();
                // Back as it was before both (an announced change is yet to come).
                if (!step.Announced && ChangesNothing(top.Records)) {
                    j.Steps.pop_back();
                    --j.Applied;
                }
                return;
            }
        }
        ForgetRedo();
        step.Id = j.NextId++;
        j.Steps.push_back(std::move(step));
        j.Applied = j.Steps.size();
        DropOldSteps();
    } catch (...) {
        // Out of memory while keeping the step: the history can no longer be trusted.
        j.Steps.clear();
        j.Applied = 0;
        j.Saved = ~std::uint64_t{0};
    }
}

bool TNwnData::Undo() {
    if (!Journal || !Journal->CanUndo()) return false;
    ApplyStep(true);
    return true;
}

bool TNwnData::Redo() {
    if (!Journal || !Journal->CanRedo()) return false;
    ApplyStep(false);
    return true;
}

// ---- What the edits say -------------------------------------------------------------------------

void TNwnData::WillChange(TBicElement* e) {
    TEditStep step(*this);
    TChangeJournal* j = Recording();
    // Outside a step the change comes after the step closes; such changes of one value one
    // after another (typing into the tree editor's boxes) join as the path setters' do.
    if (j && j->Depth == 1) j->Open.Announced = j->Open.Merge = true;
    if (!j || !e || e == &FNullElement || !j->Touched.insert(e).second) return;
    auto old = std::make_unique<TBicVariant>();
    old->Assign(e->Value);
    j->Open.Records.emplace_back(TValue{e, std::move(old), e->Label, e->LabelIndex, e->Type});
}

void TNwnData::WillChange(TBicEntry* e) {
    TEditStep step(*this);
    TChangeJournal* j = Recording();
    if (j && j->Depth == 1) j->Open.Announced = true;
    if (!j || !e) return;
    j->Open.Records.emplace_back(TCode{e, e->Code});
}

void TNwnData::WillChangeHeader() {
    TEditStep step(*this);
    if (TChangeJournal* j = Recording()) {
        if (j->Depth == 1) j->Open.Announced = true;
        j->Open.Records.emplace_back(THeader{Signature, Version});
    }
}

void TNwnData::NoteAdded(TChangeJournal* j, TBicElement* e) {
    if (!j) return;
    j->Touched.insert(e);
    j->Open.Records.emplace_back(TElementInTable{e, true, 0});
}

void TNwnData::NoteAdded(TChangeJournal* j, TBicEntry* e) {
    if (j) j->Open.Records.emplace_back(TEntryInTable{e, true, 0});
}

void TNwnData::NoteRemoved(TChangeJournal* j, TBicElement* e) {
    if (j) j->Open.Records.emplace_back(TElementInTable{e, false, Elements.Compactions});
}

void TNwnData::NoteRemoved(TChangeJournal* j, TBicEntry* e) {
    if (j) j->Open.Records.emplace_back(TEntryInTable{e, false, Entries.Compactions});
}

void TNwnData::NoteLink(TChangeJournal* j, TBicEntry* owner, TBicElement* e, int at, bool added) {
    if (j && owner && at >= 0) j->Open.Records.emplace_back(TElementInEntry{owner, e, at, added});
}

void TNwnData::NoteLink(TChangeJournal* j, TBicList* list, TBicEntry* e, int at, bool added) {
    if (j && list && at >= 0) j->Open.Records.emplace_back(TEntryInList{list, e, at, added});
}

// ---- Undo and redo ------------------------------------------------------------------------------

bool TNwnData::ApplyRecords(std::vector<TRecord>& records, std::size_t from, bool undo) {
    bool shape = false; // whether Entries or Elements moved: the numbers must be made again

    // Does (Do) or undoes what a record says.
    auto element = [&](TElementInTable& r, bool put) {
        if (put) {
            Elements.Restore(r.Element, r.Stamp);
        } else {
            r.Stamp = Elements.Compactions;
            Elements.MarkRemoved(r.Element);
        }
    };
    auto entry = [&](TEntryInTable& r, bool put) {
        if (put) {
            Entries.Restore(r.Entry, r.Stamp);
        } else {
            r.Stamp = Entries.Compactions;
            Entries.MarkRemoved(r.Entry);
        }
    };
    auto apply = [&](TRecord& record, bool forward) {
        std::visit(
            [&](auto& r) {
                using T = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<T, TValue>) {
                    TBicElement& e = *r.Element;
                    TBicVariant now;
                    now.Assign(e.Value);
                    e.Value.Assign(*r.Value);
                    r.Value->Assign(now);
                    swap(e.Label, r.Label);
                    std::swap(e.LabelIndex, r.LabelIndex);
                    std::swap(e.Type, r.Type);
                    LabelLookupValid = false;
                } else if constexpr (std::is_same_v<T, TCode>) {
                    std::swap(r.Entry->Code, r.Code);
                } else if constexpr (std::is_same_v<T, THeader>) {
                    std::swap(Signature, r.Signature);
                    std::swap(Version, r.Version);
                } else if constexpr (std::is_same_v<T, TElementInTable>) {
                    element(r, r.Added == forward);
                    shape = true;
                } else if constexpr (std::is_same_v<T, TEntryInTable>) {
                    entry(r, r.Added == forward);
                    shape = true;
                } else if constexpr (std::is_same_v<T, TElementInEntry>) {
                    if (r.Added == forward) {
                        r.Owner->InsertElement(r.At, r.Element);
                    } else if (r.Owner->ElementAt(r.At) == r.Element) {
                        r.Owner->Elements.erase(r.Owner->Elements.begin() + r.At);
                    } else {
                        r.Owner->DetachElement(r.Element);
                    }
                    shape = true;
                } else if constexpr (std::is_same_v<T, TEntryInList>) {
                    if (r.Added == forward) {
                        r.List->InsertEntry(r.At, r.Entry);
                    } else if (r.List->EntryAt(r.At) == r.Entry) {
                        r.List->RemoveAt(static_cast<std::uint32_t>(r.At));
                    } else {
                        r.List->DetachEntry(r.Entry);
                    }
                    shape = true;
                } else if constexpr (std::is_same_v<T, TEntryElements>) {
                    std::vector<TBicElement*> now = r.Entry->ElementList();
                    r.Entry->Elements.clear();
                    for (TBicElement* el : r.Refs)
                        r.Entry->AppendElement(el);
                    r.Refs = std::move(now);
                    shape = true;
                } else if constexpr (std::is_same_v<T, TListEntries>) {
                    std::vector<TBicEntry*> now = r.List->EntryList();
                    r.List->DropAll();
                    for (TBicEntry* e : r.Refs)
                        r.List->AppendEntry(e);
                    r.Refs = std::move(now);
                    shape = true;
                } else if constexpr (std::is_same_v<T, TOwner>) {
                    std::swap(r.Element->Owner, r.Owner);
                    shape = true;
                }
            },
            record);
    };

    if (undo) {
        for (std::size_t i = records.size(); i > from; --i)
            apply(records[i - 1], false);
    } else {
        for (std::size_t i = from; i < records.size(); ++i)
            apply(records[i], true);
    }
    return shape;
}

void TNwnData::ApplyStep(bool undo) {
    TChangeJournal& j = *Journal;
    TChangeJournal::TStep& step = undo ? j.Steps[j.Applied - 1] : j.Steps[j.Applied];
    if (ApplyRecords(step.Records, 0, undo)) NumbersChanged();
    if (undo)
        --j.Applied;
    else
        ++j.Applied;
}

bool TNwnData::CancelStep() {
    if (!Journal || Journal->Depth == 0) return false;
    TChangeJournal& j = *Journal;
    const std::size_t from = j.Marks.empty() ? 0 : std::min(j.Marks.back(), j.Open.Records.size());
    if (ApplyRecords(j.Open.Records, from, true)) NumbersChanged();
    j.Open.Records.resize(from);
    // What the undone records made or kept the old value of is touched afresh from now on.
    j.Touched.clear();
    for (const TRecord& r : j.Open.Records) {
        if (const TValue* v = std::get_if<TValue>(&r)) j.Touched.insert(v->Element);
        if (const TElementInTable* t = std::get_if<TElementInTable>(&r))
            if (t->Added) j.Touched.insert(t->Element);
    }
    EndStep();
    return true;
}

} // namespace vesk
