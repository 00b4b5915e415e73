// Elements, Entries, Lists and the three tables that own them.
#include "structures/Header_NwnClasses.h"
#include "structures/Class_NwnData.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <unordered_set>

namespace vesk {

namespace {

// Callers test the wanted figure before they store it, so when this raises, the table still has
// its old capacity figure.
[[noreturn]] void CapacityError(const char* table, std::int64_t n) {
    throw ERangeError(Format("Trying to set capacity of %s to %lld is > MAXSIZE of %d.", table,
                             static_cast<long long>(n), MAXSIZE));
}

// Takes out only the first reference equal to the item, keeps the order of the rest and answers
// the position it had, or -1 when it is not there. The search is linear.
template <class T> int DetachFirst(detail::TRefs<T*>& items, T* item) {
    T** const it = std::find(items.begin(), items.end(), item);
    if (it == items.end()) return -1;
    const int at = static_cast<int>(it - items.begin());
    items.erase(it);
    return at;
}

} // namespace

namespace detail {

// The block holds at least n bytes, rounded up to a multiple of 8 so that Room starts aligned:
// where n is the larger figure, 70001 becomes 70008.
void TArena::Grow(std::size_t n) {
    // The tail left in the old block is given up.
    const std::size_t size = (std::max(BlockSize, n) + 7) & ~std::size_t{7};
    char* block = static_cast<char*>(::operator new(size));
    Blocks.push_back(block);
    Next = block;
    Room = size;
}

// Frees the blocks whole and runs no destructors, so every pointer handed out from them is dead
// afterwards. Next and Room are reset so that nothing more is carved from a freed block.
void TArena::Clear() {
    for (char* b : Blocks)
        ::operator delete(static_cast<void*>(b));
    Blocks.clear();
    Next = nullptr;
    Room = 0;
}

} // namespace detail

// An inline Element stays within 56 bytes (see TBicElement): the budget of a big structure.
static_assert(sizeof(void*) != 8 || sizeof(TBicElement) <= 56, "TBicElement grew");
static_assert(sizeof(void*) != 8 || sizeof(TBicEntry) <= 56, "TBicEntry grew");

// ---- TLabel ----------------------------------------------------------------------------------

TLabel::TLabel(std::string_view text) {
    if (text.empty()) return;
    // Plain means printable ASCII without the four markup characters. Bytes from 0x80 up fail
    // whether char is signed (they are negative, below 0x20) or unsigned (above 0x7F).
    bool plain = true;
    for (const char c : text)
        plain = plain && c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"';
    Shared = new TText{std::string(text), plain};
}

// The string is a static local because callers get a reference, which must outlive the call.
const std::string& TLabel::Empty() {
    static const std::string empty;
    return empty;
}

std::ostream& operator<<(std::ostream& out, const TLabel& label) {
    return out << label.str();
}

// ---- TBicElement ----------------------------------------------------------------------------

void TBicElement::Assign(const TBicElement& source) {
    // Owner and Index are copied as they stand, so the copy names the source's Entry although that
    // Entry holds no reference to it. Removed is not copied: a copy of a removed Element does not
    // become removed itself.
    if (&source == this) return;
    Type = source.Type;
    LabelIndex = source.LabelIndex;
    Label = source.Label;
    Index = source.Index;
    Owner = source.Owner;
    Value.Assign(source.Value);
}

// ---- TBicEntry ------------------------------------------------------------------------------

void TBicEntry::AppendElement(TBicElement* e) {
    // FCapacity is a figure checked against MAXSIZE, apart from the real storage. It moves in
    // steps of 64, and a step past the limit raises before the reference is added.
    if (static_cast<std::int64_t>(Elements.size()) >= FCapacity) SetCapacity(FCapacity + 64);
    Elements.push_back(e);
}

// Drops the reference only; the Element's Owner is left set. The position answered is the one
// InsertElement needs to put it back in the same place.
int TBicEntry::DetachElement(TBicElement* e) {
    return DetachFirst(Elements, e);
}

// A position outside the list means the end: with three Elements, both -1 and 5 insert at 3.
void TBicEntry::InsertElement(int i, TBicElement* e) {
    if (static_cast<std::int64_t>(Elements.size()) >= FCapacity) SetCapacity(FCapacity + 64);
    const std::size_t at =
        i < 0 || i > ElementCount() ? Elements.size() : static_cast<std::size_t>(i);
    Elements.insert(at, e);
}

void TBicEntry::Assign(const TBicEntry& source) {
    FileFieldCount = source.FileFieldCount;
    Index = source.Index;
    Code = source.Code;
    FileDataField = source.FileDataField;
    ParentList = source.ParentList;
    // Without this return the loop below would append to the very list it walks.
    if (&source == this) return;
    // References are added behind those already here, not put in their place. The Elements
    // themselves are shared with the source and keep their Owner.
    Elements.reserve(Elements.size() + source.Elements.size());
    for (TBicElement* e : source.Elements)
        AppendElement(e);
}

// Forgets the references only; the Elements go on living in the table that made them, with their
// Owner unchanged.
void TBicEntry::ClearElements() {
    Elements.clear();
    Elements.shrink_to_fit();
    FCapacity = 0;
}

// A figure below the number held drops nothing. With 100 Elements and the figure set to 0, the
// next append raises it to 64 and the one after to 128.
void TBicEntry::SetCapacity(std::int64_t n) {
    if (n > MAXSIZE) CapacityError("List", n);
    FCapacity = static_cast<std::int32_t>(n < 0 ? 0 : n);
}

// ---- TBicList -------------------------------------------------------------------------------

void TBicList::AppendEntry(TBicEntry* e) {
    if (Count() >= FCapacity) SetCapacity(FCapacity + 64);
    Entries.push_back(e); // after the gap: the end of the vector is the end of the List
}

int TBicList::DetachEntry(TBicEntry* e) {
    // Hint is only a guess, checked for range and for the right Entry before it is used, so a
    // stale one costs no more than the search below. After a hit the following Entry stands at the
    // same position, which makes removal from front to back quick.
    if (Hint < static_cast<std::uint32_t>(Count()) && Entries[Physical(Hint)] == e) {
        const int at = static_cast<int>(Hint);
        RemoveAt(Hint);
        return at;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(Count());
    // Positions here are those of the List; Physical turns them into slots of the vector, past the
    // gap.
    for (std::uint32_t i = 0; i < n; ++i) {
        if (Entries[Physical(i)] == e) {
            RemoveAt(i);
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Takes a position in the List, and any outside it means the end. With no gap the vector shifts
// its tail; with one, only the references between the gap and the position move, so putting back
// an Entry near a recent removal is cheap.
void TBicList::InsertEntry(int i, TBicEntry* e) {
    const int n = Count();
    if (i < 0 || i >= n || GapLength == 0) {
        if (i < 0 || i >= n) {
            AppendEntry(e);
            return;
        }
        if (n >= FCapacity) SetCapacity(FCapacity + 64);
        Entries.insert(static_cast<std::size_t>(i), e);
        return;
    }
    // Checked before anything moves, so that an error leaves the references in order.
    if (n >= FCapacity) SetCapacity(FCapacity + 64);
    // The gap moves to I and gives up its first slot.
    const std::uint32_t at = static_cast<std::uint32_t>(i);
    // Take A B _ _ C D, with the gap at 2 and 2 long. Inserting X at 1 moves B up to slot 3,
    // writes X to slot 1 and leaves A X _ B C D, the gap at 2 and 1 long. Inserting at 3 instead
    // moves C down to slot 2 and gives A B C X _ D.
    TBicEntry** items = Entries.data();
    if (at < GapStart)
        std::memmove(items + at + GapLength, items + at, (GapStart - at) * sizeof(TBicEntry*));
    else if (at > GapStart)
        std::memmove(items + GapStart, items + GapStart + GapLength,
                     (at - GapStart) * sizeof(TBicEntry*));
    items[at] = e;
    GapStart = at + 1;
    --GapLength;
}

// The position must be below Count(); it is not checked here. Removing 1 from A B C D E leaves A _
// C D E, and removing 1 again takes C by widening the gap, with no move at all. A vector of 1000
// slots is closed up when the gap reaches 565; one of 128 or fewer never passes the bound.
void TBicList::RemoveAt(std::uint32_t i) {
    TBicEntry** items = Entries.data();
    if (GapLength == 0) {
        GapStart = i;
    } else if (i < GapStart) { // the references between move up, behind the gap
        std::memmove(items + i + GapLength, items + i, (GapStart - i) * sizeof(TBicEntry*));
        GapStart = i;
    } else if (i > GapStart) { // those after the gap move down, before it
        std::memmove(items + GapStart, items + GapStart + GapLength,
                     (i - GapStart) * sizeof(TBicEntry*));
        GapStart = i;
    }
    ++GapLength; // the reference at i is now the gap's last slot
    // A gap of more than half the vector is closed, so that the removals' cost stays shared.
    if (GapLength > Entries.size() / 2 + 64) CloseGap();
}

// Const because the List's order and count stay the same; only the slots change. The tail must
// move down before the resize, which would otherwise cut off live references.
void TBicList::CloseGap() const {
    if (GapLength == 0) return;
    const std::size_t tail = Entries.size() - GapStart - GapLength;
    TBicEntry** items = Entries.data();
    std::memmove(items + GapStart, items + GapStart + GapLength, tail * sizeof(TBicEntry*));
    Entries.resize(Entries.size() - GapLength);
    GapStart = 0;
    GapLength = 0;
}

// Keeps the storage and the capacity figure, unlike Clear. The Entries are not told: their
// ParentList stays as it was.
void TBicList::DropAll() {
    Entries.clear();
    GapStart = 0;
    GapLength = 0;
}

// The Entries are shared, not copied, and their ParentList still names the List they came from.
// They go behind those already here.
void TBicList::Assign(const TBicList& source) {
    FileCount = source.FileCount;
    OwnerElement = source.OwnerElement;
    if (&source == this) return;
    const detail::TRefs<TBicEntry*>& from = source.EntryList();
    Entries.reserve(Entries.size() + from.size());
    for (TBicEntry* e : from)
        AppendEntry(e);
}

void TBicList::Clear() {
    DropAll();
    Entries.shrink_to_fit();
    FCapacity = 0;
}

void TBicList::SetCapacity(std::int64_t n) {
    if (n > MAXSIZE) CapacityError("List", n);
    FCapacity = static_cast<std::int32_t>(n < 0 ? 0 : n);
}

// ---- TBicElementList ------------------------------------------------------------------------

TBicElementList::~TBicElementList() = default;

void TBicElementList::Grow() {
    // Only the table's capacity figure moves in steps; the storage grows geometrically.
    const std::int64_t n = FCapacity + 5120;
    if (n > MAXSIZE) CapacityError("ElementList", n);
    FCapacity = n;
}

// The limit is tested before the Store makes anything, so an error leaves no stray Element. While
// Items is not made, the new Element needs no entry there: Compact gathers it from the Store
// later.
TBicElement* TBicElementList::NewItem() {
    if (static_cast<std::int64_t>(Live()) >= FCapacity) Grow();
    TBicElement* e = Store.New();
    if (ItemsMade) Items.push_back(e);
    return e;
}

TBicElement* TBicElementList::AddCopy(const TBicElement& templ) {
    TBicElement* e = NewItem();
    e->Assign(templ);
    // Set after Assign, which has just copied the template's own Index.
    e->Index = Count() - 1; // its place once the gaps are closed
    return e;
}

// Only marks: the memory stays in the Store, so the pointer remains good for Restore until Clear.
// Dead counts the marked ones still standing in Items, RemovedCount all the removed ones.
void TBicElementList::MarkRemoved(TBicElement* e) {
    if (e->Removed) return;
    e->Removed = 1;
    ++RemovedCount;
    if (ItemsMade) ++Dead;
}

// Makes Items on first need, or closes its gaps in one pass however many were removed. Compactions
// goes up each time Items is rewritten, which is how Restore can tell whether a removed Element
// still has its place.
void TBicElementList::Compact() const {
    if (!ItemsMade) {
        Items.clear();
        Items.reserve(Live());
        ForEach([&](TBicElement* e) { Items.push_back(e); });
        ItemsMade = true;
        Dead = 0;
        ++Compactions;
        return;
    }
    if (Dead == 0) return;
    std::erase_if(Items, [](const TBicElement* e) { return e->Removed != 0; });
    Dead = 0;
    ++Compactions;
}

// Stamp is compared with Compactions and should be its value from the time of the removal. Only
// the table is mended here: the reference that Remove took from the Owner has to be inserted again
// by the caller.
void TBicElementList::Restore(TBicElement* e, std::uint32_t stamp) {
    if (!e || !e->Removed) return;
    e->Removed = 0;
    --RemovedCount;
    if (!ItemsMade) return;
    // Removed at stamp 3 and restored at 3, the Element gets its old place back. Had At closed the
    // gaps in between, Compactions would be 4 and Items would have to be made anew.
    if (stamp == Compactions && Dead > 0) {
        --Dead; // still in Items, only marked
        return;
    }
    // Made again from the storage when a position is next asked for: the order of making.
    ItemsMade = false;
    Dead = 0;
}

void TBicElementList::Remove(TBicElement* e) {
    // Every Element of the table was made by it, and leaves it once.
    if (!e || e->Removed || !Store.Owns(e)) return;
    // The Owner loses its reference, but the Element's own Owner pointer stays and still tells
    // where it was.
    if (e->Owner) e->Owner->DetachElement(e);
    MarkRemoved(e);
}

// Ends the life of every Element of the table, so no pointer to one may be kept. Compactions runs
// on and is not reset.
void TBicElementList::Clear() {
    Items.clear();
    Items.shrink_to_fit();
    ItemsMade = false;
    Dead = 0;
    RemovedCount = 0;
    Store.Clear();
    Texts.Clear();
    FCapacity = 0;
}

// Closing the gaps comes first, so a position is good only until the next removal. Outside the
// range the answer is null.
TBicElement* TBicElementList::At(int i) const {
    Compact();
    return i >= 0 && i < Count() ? Items[static_cast<std::size_t>(i)] : nullptr;
}

int TBicElementList::IndexOf(const TBicElement* e) const {
    Compact();
    const auto it = std::find(Items.begin(), Items.end(), e);
    return it == Items.end() ? -1 : static_cast<int>(it - Items.begin());
}

void TBicElementList::SetCapacity(std::int64_t n) {
    if (n > MAXSIZE) CapacityError("ElementList", n);
    FCapacity = n < 0 ? 0 : n;
    // Before Items is made there is nothing to reserve; Compact reserves what it needs.
    if (ItemsMade && FCapacity > static_cast<std::int64_t>(Items.capacity()))
        Items.reserve(static_cast<std::size_t>(FCapacity));
}

// ---- TBicEntryList --------------------------------------------------------------------------

TBicEntryList::~TBicEntryList() = default;

void TBicEntryList::Grow() {
    const std::int64_t n = FCapacity + 5120;
    if (n > MAXSIZE) CapacityError("EntryList", n);
    FCapacity = n;
}

TBicEntry* TBicEntryList::NewItem() {
    if (static_cast<std::int64_t>(Live()) >= FCapacity) Grow();
    TBicEntry* e = Store.New();
    Items.push_back(e);
    return e;
}

TBicEntry* TBicEntryList::AddCopy(const TBicEntry& templ) {
    TBicEntry* e = NewItem();
    e->Assign(templ);
    // Must be set before CacheAdd, which files the Entry under its Index.
    e->Index = Count() - 1; // its place once the gaps are closed
    ElementTotal += templ.ElementCount();
    CacheAdd(e);
    return e;
}

void TBicEntryList::MarkRemoved(TBicEntry* e) {
    if (e->Removed) return;
    e->Removed = 1;
    ++Dead;
}

void TBicEntryList::Compact() const {
    if (Dead == 0) return;
    std::erase_if(Items, [](const TBicEntry* e) { return e->Removed != 0; });
    Dead = 0;
    ++Compactions;
}

// An Entry whose place has been closed up comes back at the end of the table, not where it stood.
// The cache is dropped because it may lack this Entry or hold another under its number.
void TBicEntryList::Restore(TBicEntry* e, std::uint32_t stamp) {
    if (!e || !e->Removed) return;
    e->Removed = 0;
    if (stamp == Compactions && Dead > 0)
        --Dead; // still in Items, only marked
    else
        Items.push_back(e);
    CacheValid = false;
}

// Each Entry is copied with references to the same Elements, so the Lists and structs below still
// lead to the source's Entries. The answer is the table's first Entry, which is the root's copy
// only if the table was empty before. A null root adds nothing.
TBicEntry* TBicEntryList::AddTree(TBicEntry* root) {
    if (!root) return At(0);
    // Depth first in writing order, without recursion; an Entry met again on its own path
    // (a cycle) is not followed.
    struct TFrame {
        TBicEntry* Entry;
        int NextElement;
        TBicList* List;
        int NextEntry;
    };
    std::vector<TFrame> stack;
    std::unordered_set<const TBicEntry*> onPath;
    auto enter = [&](TBicEntry* e) {
        // In a cycle A, B, A the second A is refused here, so both are copied once and the walk
        // ends.
        if (!onPath.insert(e).second) return;
        AddCopy(*e);
        stack.push_back({e, 0, nullptr, 0});
    };
    enter(root);
    while (!stack.empty()) {
        // This reference dies when enter pushes a frame and the stack moves. Hence NextEntry and
        // NextElement are stepped before the call, and f is not touched after it.
        TFrame& f = stack.back();
        if (f.List) {
            if (f.NextEntry < f.List->Count()) {
                TBicEntry* child = f.List->EntryAt(f.NextEntry++);
                if (child) enter(child);
                continue;
            }
            f.List = nullptr;
            continue;
        }
        if (f.NextElement >= f.Entry->ElementCount()) {
            // Off the path again, the Entry may be met through another parent, and is then copied
            // a second time.
            onPath.erase(f.Entry);
            stack.pop_back();
            continue;
        }
        TBicElement* el = f.Entry->ElementAt(f.NextElement++);
        if (!el) continue;
        if (el->Type == TypeLIST && el->Value.List()) {
            f.List = el->Value.List();
            f.NextEntry = 0;
        } else if (el->Type == TypeCAPREF && el->Value.Struct()) {
            enter(el->Value.Struct());
        }
    }
    return At(0);
}

// The root must not belong to this table, since Clear lets go of its Entries before AddTree reads
// them.
void TBicEntryList::CreateFromTree(TBicEntry* root) {
    Clear();
    AddTree(root);
}

// Answers the position the Entry had in its parent List. -1 covers a refused Entry as well as one
// that stood in no List, such as a root.
int TBicEntryList::Remove(TBicEntry* e) {
    if (!e || e->Removed || !Store.Owns(e)) return -1;
    const int at = e->ParentList ? e->ParentList->DetachEntry(e) : -1;
    // An Entry made by AddCopy refers to Elements that another Entry may own; those keep their
    // Owner. The Elements are not removed from their own table.
    for (TBicElement* el : e->ElementList())
        if (el && el->Owner == e) el->Owner = nullptr;
    ElementTotal -= e->ElementCount();
    MarkRemoved(e);
    // If the cache answers another Entry for this number, that answer stays right and the cache is
    // kept.
    if (CacheValid && CacheFind(e->Index) == e) CacheValid = false;
    return at;
}

// Numbers from 0 to the count less one go into the vector, the rest into the map: three Entries
// numbered 0, 2 and 7 fill slots 0 and 2, leave slot 1 null and put 7 in the map. Of two with one
// number the later wins.
void TBicEntryList::RebuildIndexCache() {
    Compact();
    CacheDense.assign(Items.size(), nullptr);
    CacheSparse.clear();
    for (TBicEntry* e : Items) {
        if (e->Index >= 0 && static_cast<std::size_t>(e->Index) < CacheDense.size())
            CacheDense[static_cast<std::size_t>(e->Index)] = e;
        else
            CacheSparse[e->Index] = e;
    }
    CacheValid = true;
}

void TBicEntryList::CacheAdd(TBicEntry* e) {
    if (!CacheValid) return;
    const std::int32_t n = e->Index;
    if (n >= 0 && static_cast<std::size_t>(n) < CacheDense.size()) {
        CacheDense[static_cast<std::size_t>(n)] = e;
    } else if (n >= 0 && static_cast<std::size_t>(n) == CacheDense.size()) {
        // The vector grows by one, so this number now belongs to it. An older Entry under it in
        // the map would no longer be reached and is taken out.
        CacheDense.push_back(e);
        CacheSparse.erase(n);
    } else {
        CacheSparse[n] = e;
    }
}

// A number within the vector's range is not looked for in the map, because CacheAdd and
// RebuildIndexCache file it in the vector alone.
TBicEntry* TBicEntryList::CacheFind(std::int32_t n) const {
    if (n >= 0 && static_cast<std::size_t>(n) < CacheDense.size())
        return CacheDense[static_cast<std::size_t>(n)];
    const auto it = CacheSparse.find(n);
    return it == CacheSparse.end() ? nullptr : it->second;
}

TBicEntry* TBicEntryList::FindByIndex(std::int32_t n) {
    // The cache is keyed by Index, so the holder gets its chance to settle the numbers before any
    // lookup.
    if (Holder) Holder->EnsureNumbers();
    if (!CacheValid) RebuildIndexCache();
    TBicEntry* e = CacheFind(n);
    if (e && (e->Index != n || e->Removed)) { // changed by hand without telling the table
        RebuildIndexCache();
        e = CacheFind(n);
    }
    return e;
}

void TBicEntryList::Clear() {
    Items.clear();
    Items.shrink_to_fit();
    Dead = 0;
    Store.Clear();
    Refs.Clear();
    FCapacity = 0;
    ElementTotal = 0;
    CacheValid = false;
    CacheDense.clear();
    CacheDense.shrink_to_fit();
    CacheSparse.clear();
}

TBicEntry* TBicEntryList::At(int i) const {
    // Leaving the gaps also leaves Compactions alone, so an Entry removed just before can still be
    // restored to its old place.
    if (Dead > 0 && i == 0) { // the root, asked for after every edit: no need to close gaps
        for (TBicEntry* e : Items)
            if (!e->Removed) return e;
        return nullptr;
    }
    Compact();
    return i >= 0 && i < Count() ? Items[static_cast<std::size_t>(i)] : nullptr;
}

// Only the reference is exchanged: the Entry that stood there is not marked removed and stays in
// the Store.
void TBicEntryList::Put(int i, TBicEntry* e) {
    Compact();
    if (i < 0 || i >= Count()) return;
    Items[static_cast<std::size_t>(i)] = e;
    CacheValid = false;
}

int TBicEntryList::IndexOf(const TBicEntry* e) const {
    Compact();
    const auto it = std::find(Items.begin(), Items.end(), e);
    return it == Items.end() ? -1 : static_cast<int>(it - Items.begin());
}

void TBicEntryList::SetCapacity(std::int64_t n) {
    if (n > MAXSIZE) CapacityError("EntryList", n);
    FCapacity = n < 0 ? 0 : n;
    if (FCapacity > static_cast<std::int64_t>(Items.capacity()))
        Items.reserve(static_cast<std::size_t>(FCapacity));
}

// ---- TBicListList ---------------------------------------------------------------------------

TBicListList::~TBicListList() = default;

// Lists have no removal mark in this table, so the size of Items is the count held against the
// limit.
TBicList* TBicListList::NewItem() {
    if (static_cast<std::int64_t>(Items.size()) >= FCapacity) {
        const std::int64_t n = FCapacity + 5120;
        if (n > MAXSIZE) CapacityError("ListList", n);
        FCapacity = n;
    }
    TBicList* l = Store.New();
    Items.push_back(l);
    return l;
}

// The new List refers to the template's own Entries; none is copied.
TBicList* TBicListList::AddCopy(const TBicList& templ) {
    TBicList* l = NewItem();
    l->Assign(templ);
    return l;
}

void TBicListList::Clear() {
    Items.clear();
    Items.shrink_to_fit();
    Store.Clear();
    Refs.Clear();
    FCapacity = 0;
}

TBicList* TBicListList::At(int i) const {
    return i >= 0 && i < Count() ? Items[static_cast<std::size_t>(i)] : nullptr;
}

void TBicListList::Put(int i, TBicList* l) {
    if (i >= 0 && i < Count()) Items[static_cast<std::size_t>(i)] = l;
}

// A higher figure reserves room at once, a negative one counts as 0, and a lower one drops no
// List.
void TBicListList::SetCapacity(std::int64_t n) {
    if (n > MAXSIZE) CapacityError("ListList", n);
    FCapacity = n < 0 ? 0 : n;
    if (FCapacity > static_cast<std::int64_t>(Items.capacity()))
        Items.reserve(static_cast<std::size_t>(FCapacity));
}

} // namespace vesk
