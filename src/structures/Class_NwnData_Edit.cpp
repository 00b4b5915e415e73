// Editing operations: adding, copying and deleting Elements, Entries and Lists, renumbering
// and emptying.
//
// Edits cost what they touch. Deletions of whole subtrees (a LIST of 100,000 Entries, a
// CAPREF's Entry) mark the Entries concerned and take each object out of its parents once;
// the tables only mark what left them and close their gaps when a position is next asked
// for. Renumbering is left pending (NumbersChanged) and done once, before the next write,
// dump or FindByIndex, so a thousand single deletes or appends renumber once, not a thousand
// times. Objects taken out stay alive in their table's storage until Clear, as views may
// still hold them.
#include "structures/Class_NwnData.h"

#include "structures/Class_ChangeJournal.h"

#include <algorithm>

namespace vesk {

TBicElement* ElementLabelled(const TBicEntry* entry, std::string_view label,
                             const TBicElement* except) {
    if (!entry) return nullptr;
    for (TBicElement* e : entry->ElementList())
        if (e && e != except && SameText(e->Label, label)) return e;
    return nullptr;
}

// ---- Whole-structure operations -------------------------------------------------------------

void TNwnData::Clear() {
    Loaded = false;
    Labels.clear();
    LabelLookup.clear();
    LabelLookupValid = false;
    Elements.Clear();
    Entries.Clear();
    Lists.Clear();
    HeldElements.clear();
    HeldEntries.clear();
    NumbersStale = false;
    if (Journal) Journal->Clear(); // the objects its steps name are gone
}

void TNwnData::NewStructure(const std::string& signature, const std::string& version) {
    Clear();
    Signature = signature;
    Version = version;
    TBicEntry root;
    root.Code = 0xFFFFFFFFu;
    Entries.AddCopy(root);
    Loaded = true;
}

void TNwnData::RebuildLabels() {
    Labels.clear();
    Labels.reserve(static_cast<std::size_t>(Elements.Count()));
    Elements.ForEach([&](TBicElement* e) {
        e->LabelIndex = static_cast<std::int32_t>(Labels.size());
        Labels.push_back(e->Label);
    });
    LabelLookupValid = false;
}

void TNwnData::Renumber(TBicEntry* root) {
    TBicEntry* first = Entries.At(0);
    if (!root) root = first;
    // A pending renumbering comes first, as it would have been done by the edit itself.
    if (NumbersStale && root != first) Renumber(first);
    NumbersStale = false;
    if (!root) return;
    std::int32_t entryNo = 0, elementNo = 0;
    struct TFrame {
        TBicEntry* Entry;
        TBicList* List;
        int Next;
    };
    std::vector<TFrame> stack;
    const std::size_t limit = WalkLimit();
    auto enter = [&](TBicEntry* e) {
        if (!e || stack.size() > limit) return; // a cycle made by hand is not followed
        e->Index = entryNo++;
        stack.push_back({e, nullptr, 0});
    };
    enter(root);
    while (!stack.empty()) {
        TFrame& f = stack.back();
        if (f.List) {
            if (f.Next < f.List->Count()) {
                TBicEntry* child = f.List->EntryAt(f.Next++);
                enter(child);
            } else {
                stack.pop_back();
            }
            continue;
        }
        if (f.Next >= f.Entry->ElementCount()) {
            stack.pop_back();
            continue;
        }
        TBicElement* el = f.Entry->ElementAt(f.Next++);
        if (!el) continue;
        el->Index = elementNo++;
        if (el->Type == TypeCAPREF && el->Value.Struct())
            enter(el->Value.Struct());
        else if (el->Type == TypeLIST && el->Value.List())
            stack.push_back({nullptr, el->Value.List(), 0});
    }
    Entries.InvalidateIndexCache();
}

// ---- Elements --------------------------------------------------------------------------------

TBicElement* TNwnData::AddElement(TBicElement* templ) {
    if (!templ || !templ->IsValid() || !templ->Owner) return NullElement();
    TEditStep step(*this);
    TChangeJournal* j = Recording();
    const std::string lower = LowerCase(templ->Label);
    std::int32_t at = FindLabel(lower);
    if (at < 0) {
        AppendLabel(templ->Label);
        at = static_cast<std::int32_t>(Labels.size() - 1);
    }
    templ->LabelIndex = at;
    TBicElement* e = Elements.AddCopy(*templ);
    NoteAdded(j, e);
    NoteLink(j, e->Owner, e, e->Owner->ElementCount(), true);
    e->Owner->AppendElement(e);
    return e;
}

TBicElement* TNwnData::CopyElement(TBicElement* source) {
    if (!source) return NullElement();
    if (CopyDepth > 4 * MaxNestingDepth)
        throw ERangeError("Entries are nested too deeply to be copied.");
    ++CopyDepth;
    struct TDepth {
        int& D;
        ~TDepth() { --D; }
    } depth{CopyDepth};
    TEditStep step(*this);
    TChangeJournal* j = Recording();

    TBicElement* c = Elements.AddCopy(*source);
    NoteAdded(j, c);
    if (!c->Owner) c->Owner = RootEntry();
    if (c->Type == TypeCAPREF) {
        c->Value.SetStruct(source->Value.Struct() ? CopyEntry(source->Value.Struct()) : nullptr);
    } else if (c->Type == TypeLIST) {
        c->Value.SetList(nullptr);
        TBicList templ;
        templ.OwnerElement = c;
        TBicList* list = AddList(&templ);
        if (list && source->Value.List()) {
            // A snapshot, so that a copy into the List being copied cannot feed itself.
            const std::vector<TBicEntry*> entries = source->Value.List()->EntryList();
            for (TBicEntry* e : entries) {
                if (!e) continue;
                TBicList* saved = e->ParentList;
                e->ParentList = list;
                CopyEntry(e);
                e->ParentList = saved;
            }
        }
    }
    if (c->Owner) {
        NoteLink(j, c->Owner, c, c->Owner->ElementCount(), true);
        c->Owner->AppendElement(c);
    }
    return c;
}

// ---- Deletion machinery ------------------------------------------------------------------------

// Mark values: (generation << 1) for an Entry whose Elements go, | 1 when it leaves the table
// too. Lists being emptied carry the generation.
namespace {

// An Entry's 31-bit mark: the generation and whether the Entry leaves the table (stored
// masked again, so that the compiler sees it fits the field).
std::uint32_t EntryMark(std::uint32_t gen, bool remove) {
    return ((gen << 1) | (remove ? 1u : 0u)) & 0x7FFFFFFFu;
}

} // namespace

struct TNwnData::TDeletion {
    std::uint32_t Gen = 0;
    std::vector<TBicEntry*> Emptied; // every marked Entry
    std::vector<TBicList*> Cleared;
};

void TNwnData::BeginDeletion(TDeletion& d) {
    if (++MarkGeneration >= 0x3FFFFFFFu) MarkGeneration = 1; // 30 bits: Mark holds it shifted
    d.Gen = MarkGeneration;
}

bool TNwnData::IsEmptied(const TBicEntry* e) const {
    return e && static_cast<std::uint32_t>(e->Mark >> 1) == MarkGeneration;
}

bool TNwnData::IsRemoved(const TBicEntry* e) const {
    return e && e->Mark == EntryMark(MarkGeneration, true);
}

void TNwnData::MarkClearedList(TDeletion& d, TBicList* list) {
    if (!list || list->Mark == d.Gen) return;
    list->Mark = d.Gen;
    d.Cleared.push_back(list);
}

// Marks an Entry and everything below it; the Entries below always leave the table.
void TNwnData::MarkSubtree(TDeletion& d, TBicEntry* start, bool removeStart) {
    if (!start || IsEmptied(start)) {
        if (start && removeStart) start->Mark = EntryMark(d.Gen, true) & 0x7FFFFFFFu;
        return;
    }
    std::vector<TBicEntry*> stack;
    auto mark = [&](TBicEntry* e, bool remove) {
        if (!e || IsEmptied(e)) return;
        e->Mark = EntryMark(d.Gen, remove) & 0x7FFFFFFFu;
        d.Emptied.push_back(e);
        stack.push_back(e);
    };
    mark(start, removeStart);
    while (!stack.empty()) {
        TBicEntry* e = stack.back();
        stack.pop_back();
        for (TBicElement* el : e->ElementList()) {
            if (!el || el->Owner != e) continue; // shared with a living Entry: not ours
            if (el->Type == TypeCAPREF && el->Value.Struct()) {
                mark(el->Value.Struct(), true);
            } else if (el->Type == TypeLIST && el->Value.List()) {
                MarkClearedList(d, el->Value.List());
                for (TBicEntry* child : el->Value.List()->EntryList())
                    mark(child, true);
            }
        }
    }
}

// Takes every marked object out of its parents and marks it out of its table.
void TNwnData::Sweep(TDeletion& d, TBicElement* target) {
    // With a step open, each removal tells it what it took out and from where.
    TChangeJournal* j = Recording();
    for (TBicEntry* e : d.Emptied)
        if (IsRemoved(e) && e->ParentList && e->ParentList->Mark != d.Gen)
            NoteLink(j, e->ParentList, e, e->ParentList->DetachEntry(e), false);
    if (target && target->Owner && !IsEmptied(target->Owner))
        NoteLink(j, target->Owner, target, target->Owner->DetachElement(target), false);
    for (TBicList* l : d.Cleared) {
        if (j && l->Count() > 0)
            j->Open.Records.emplace_back(journal::TListEntries{l, l->EntryList()});
        l->DropAll();
    }

    auto removeElement = [&](TBicElement* el) {
        if (el->Removed) return;
        NoteRemoved(j, el);
        Elements.MarkRemoved(el);
    };
    if (target && Elements.Store.Owns(target)) removeElement(target);
    for (TBicEntry* e : d.Emptied) {
        for (TBicElement* el : e->Elements)
            if (el && el->Owner == e) removeElement(el);
        if (IsRemoved(e) && !e->Removed) {
            NoteRemoved(j, e);
            Entries.MarkRemoved(e);
        }
    }
    // Deleted Elements keep their Owner, as they would when deleted one by one.
    for (TBicEntry* e : d.Emptied) {
        if (j && !e->Elements.empty())
            j->Open.Records.emplace_back(journal::TEntryElements{e, e->ElementList()});
        e->Elements.clear();
    }
    // The Index lookup stays: FindByIndex sees a removed Entry it would answer and looks again.
}

void TNwnData::DeleteElement(TBicElement* e, bool renumber, bool dropEmptyEntry) {
    if (!e || !e->IsValid()) return;
    TEditStep step(*this);
    TDeletion d;
    BeginDeletion(d);
    bool subtree = false;
    if (e->Type == TypeCAPREF && e->Value.Struct()) {
        MarkSubtree(d, e->Value.Struct(), true);
        subtree = true;
    } else if (e->Type == TypeLIST && e->Value.List()) {
        TBicList* list = e->Value.List();
        subtree = list->Count() > 0;
        MarkClearedList(d, list);
        for (TBicEntry* child : list->EntryList())
            MarkSubtree(d, child, true);
    }
    TBicEntry* owner = e->Owner;
    if (dropEmptyEntry && owner && owner->ElementCount() == 1 && owner->ElementAt(0) == e &&
        owner != RootEntry()) {
        owner->Mark = EntryMark(d.Gen, true) & 0x7FFFFFFFu;
        d.Emptied.push_back(owner);
    }
    Sweep(d, e);
    // Emptying a subtree renumbers, as ClearStruct and ClearList do.
    if (renumber || subtree) NumbersChanged();
}

// ---- Entries ---------------------------------------------------------------------------------

TBicEntry* TNwnData::AddEntry(TBicEntry* templ) {
    if (!templ) return nullptr;
    TEditStep step(*this);
    TChangeJournal* j = Recording();
    TBicEntry* e = Entries.AddCopy(*templ);
    NoteAdded(j, e);
    if (e->ParentList) {
        NoteLink(j, e->ParentList, e, e->ParentList->Count(), true);
        e->ParentList->AppendEntry(e);
    }
    NumbersChanged();
    return e;
}

TBicEntry* TNwnData::CopyEntryInto(TBicEntry* source, TBicList* list, std::uint32_t code) {
    // CopyEntry takes the new Entry's List and code from its source: point them at the target
    // for the copy and put them back afterwards, whatever happens.
    struct TRestore {
        TBicEntry* E;
        TBicList* ParentList;
        std::uint32_t Code;
        ~TRestore() {
            E->ParentList = ParentList;
            E->Code = Code;
        }
    } restore{source, source->ParentList, source->Code};
    source->ParentList = list;
    source->Code = code;
    return CopyEntry(source);
}

TBicEntry* TNwnData::CopyEntry(TBicEntry* source) {
    if (!source) return nullptr;
    TEditStep step(*this);
    TChangeJournal* j = Recording();
    TBicEntry templ;
    templ.Code = source->Code;
    templ.ParentList = source->ParentList;
    TBicEntry* e = Entries.AddCopy(templ);
    NoteAdded(j, e);
    if (e->ParentList) {
        NoteLink(j, e->ParentList, e, e->ParentList->Count(), true);
        e->ParentList->AppendEntry(e);
    }
    const std::vector<TBicElement*> elements = source->ElementList();
    for (TBicElement* el : elements) {
        if (!el) continue;
        TBicEntry* saved = el->Owner;
        el->Owner = e;
        try {
            CopyElement(el);
        } catch (...) {
            el->Owner = saved;
            throw;
        }
        el->Owner = saved;
    }
    return e;
}

TBicEntry* TNwnData::ReplaceEntry(TBicEntry* target, TBicEntry* source) {
    if (!target || !source || !Entries.Holds(target)) return nullptr;
    TEditStep step(*this);
    if (source == target) {
        NumbersChanged();
        return target;
    }
    TDeletion d;
    BeginDeletion(d);
    MarkSubtree(d, target, false);
    // A source inside the target's own subtree is copied aside before that subtree goes.
    TBicEntry* aside = nullptr;
    if (IsEmptied(source)) {
        TBicList* saved = source->ParentList;
        source->ParentList = nullptr;
        aside = CopyEntry(source);
        source->ParentList = saved;
    }
    Sweep(d, nullptr);
    TBicEntry* from = aside ? aside : source;
    WillChange(target);
    target->Code = from->Code;
    const std::vector<TBicElement*> elements = from->ElementList();
    for (TBicElement* el : elements) {
        if (!el) continue;
        TBicEntry* saved = el->Owner;
        el->Owner = target;
        CopyElement(el);
        el->Owner = saved;
    }
    if (aside) {
        TDeletion a;
        BeginDeletion(a);
        MarkSubtree(a, aside, true);
        Sweep(a, nullptr);
    }
    NumbersChanged();
    return target;
}

void TNwnData::RemoveEntry(TBicEntry* e) {
    if (!e) return;
    TEditStep step(*this);
    TChangeJournal* j = Recording();
    if (j && Entries.Holds(e)) {
        for (TBicElement* el : e->ElementList())
            if (el && el->Owner == e) j->Open.Records.emplace_back(journal::TOwner{el, e});
        TBicList* list = e->ParentList;
        const std::uint32_t stamp = Entries.Compactions;
        NoteLink(j, list, e, Entries.Remove(e), false);
        j->Open.Records.emplace_back(journal::TEntryInTable{e, false, stamp});
    } else {
        Entries.Remove(e);
    }
    NumbersChanged();
}

void TNwnData::DeleteEntry(TBicEntry* e) {
    if (!e) return;
    TEditStep step(*this);
    if (e->ElementCount() == 0) {
        RemoveEntry(e);
        return;
    }
    TDeletion d;
    BeginDeletion(d);
    // The root is emptied but stays, as deleting its last Element never drops it.
    MarkSubtree(d, e, e != RootEntry());
    Sweep(d, nullptr);
    NumbersChanged();
}

void TNwnData::ClearStruct(TBicElement* capref) {
    if (!capref || !capref->IsValid() || !capref->Value.Struct()) return;
    TEditStep step(*this);
    TDeletion d;
    BeginDeletion(d);
    MarkSubtree(d, capref->Value.Struct(), false);
    Sweep(d, nullptr);
    NumbersChanged();
}

// ---- Lists --------------------------------------------------------------------------------------

TBicList* TNwnData::AddList(TBicList* templ) {
    if (!templ || !templ->OwnerElement || !templ->OwnerElement->IsValid()) return nullptr;
    TEditStep step(*this);
    WillChange(templ->OwnerElement); // the List made stays in its table, unused, on undo
    TBicList* l = Lists.AddCopy(*templ);
    templ->OwnerElement->Value.SetList(l);
    return l;
}

void TNwnData::ClearList(TBicList* list) {
    if (!list || list->Count() == 0) return;
    TEditStep step(*this);
    TDeletion d;
    BeginDeletion(d);
    MarkClearedList(d, list);
    for (TBicEntry* child : list->EntryList())
        MarkSubtree(d, child, true);
    Sweep(d, nullptr);
    NumbersChanged();
}

} // namespace vesk
