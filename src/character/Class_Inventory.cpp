// TInventory: the items of a character or a creature blueprint, and the edits on them.
#include "character/Class_Inventory.h"

#include "structures/Class_NwnData.h"
#include "structures/Header_NwnClasses.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_NwnDataHL.h"

#include <algorithm>

namespace vesk {

namespace {

// A container item keeps its contents in a field of this same name, so Items uses it both for the
// root and for each backpack Entry.
constexpr const char* BackpackList = "ItemList";
constexpr const char* EquipList = "Equip_ItemList";
// A reference in the backpack and one in an equipment slot stand under different labels, so Equip
// and Unequip must rename the field when they move an item.
constexpr const char* InventoryRes = "InventoryRes";
constexpr const char* EquippedRes = "EquippedRes";
constexpr const char* PosX = "Repos_PosX";
constexpr const char* PosY = "Repos_Posy"; // the game writes the row in lower case
// Bounds the search of FreePlace: it looks at no row from MaxPages * BackpackPageRows on.
constexpr int MaxPages = 40;

// Finds the first field with the label. A null Entry counts as one without fields, so callers can
// pass on a failed lookup unchecked.
TBicElement* Field(const TBicEntry* e, std::string_view label) {
    if (!e) return nullptr;
    for (int i = 0; i < e->ElementCount(); ++i) {
        TBicElement* el = e->ElementAt(i);
        if (el && el->IsValid() && SameText(el->Label.str(), label)) return el;
    }
    return nullptr;
}

// Relies on the order of the type constants: the integer types must lie at or below TypeINT32,
// with TypeINVALID taken out by name.
bool IsIntegerType(std::uint8_t t) {
    return t <= TypeINT32 && t != TypeINVALID;
}

// Gives -1 when the Entry, the field or an integer type is missing. Callers read a negative number
// as "not there", for example FreePlace for positions and Equip for the base item.
std::int32_t FieldInt(const TBicEntry* e, std::string_view label) {
    const TBicElement* el = Field(e, label);
    return el && IsIntegerType(el->Type) ? el->Value.AsInteger() : -1;
}

// Null both for a missing field and for one of another type; EnsureList tells the two apart with a
// second lookup.
TBicList* ListField(const TBicEntry* e, std::string_view label) {
    const TBicElement* el = Field(e, label);
    return el && el->Type == TypeLIST ? el->Value.List() : nullptr;
}

// Collects the pointers first, leaving out null entries, so callers can loop without null checks.
// The Entries stay the property of the List, and a null List gives an empty vector.
std::vector<TBicEntry*> EntriesOf(const TBicList* list) {
    std::vector<TBicEntry*> out;
    if (!list) return out;
    for (int i = 0; i < list->Count(); ++i)
        if (TBicEntry* e = list->EntryAt(i)) out.push_back(e);
    return out;
}


/// Writes an integer field of the Entry, making it with Type when missing; false when the
/// field is there but holds no number.
bool PutInt(TNwnData& data, TBicEntry* e, const char* label, std::uint8_t type, std::int32_t v) {
    TBicElement* el = Field(e, label);
    if (!el) return AddIntegerElement(data, e, label, type, v)->IsValid();
    // An existing field keeps its own integer type; a text or List field under this label is
    // refused instead of being overwritten.
    if (!IsIntegerType(el->Type)) return false;
    data.WillChange(el); // the undo history keeps the old number
    el->Value.SetInteger(v);
    return true;
}

// Loops because Field finds only the first match, so a label that occurs twice is removed
// completely.
void DropField(TNwnData& data, TBicEntry* e, std::string_view label) {
    while (TBicElement* el = Field(e, label))
        data.DeleteElement(el, false, false);
}

/// The struct id a new Entry of the List takes: its position where the List numbers its
/// Entries by position (as the toolset writes blueprints), else 0 (as the game writes a
/// character's backpack).
std::uint32_t NewEntryCode(const TBicList* list) {
    // Ids 0, 1, 2 give 3 for the next Entry, while 0, 0, 0 give 0. A single Entry with id 0 fits
    // both ways of numbering and so counts as not numbered; an empty List gives 0 as well.
    const std::vector<TBicEntry*> entries = EntriesOf(list);
    bool byPosition = entries.size() > 1;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->Code != i) byPosition = false;
    return byPosition ? static_cast<std::uint32_t>(entries.size()) : 0;
}


// A rectangle of backpack cells, column and row of its first cell plus its size. The far edges are
// exclusive: an item at X 0 with W 2 covers columns 0 and 1, and one at X 2 does not overlap it,
// since 2 < 0 + 2 is false.
struct TRect {
    std::int32_t X, Y, W, H;
    bool Overlaps(const TRect& o) const {
        return X < o.X + o.W && o.X < X + W && Y < o.Y + o.H && o.Y < Y + H;
    }
};

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

} // namespace

// ---- slots ----------------------------------------------------------------------------------

const std::vector<TEquipSlot>& EquipmentSlots() {
    // Each slot is one bit. The same number serves as the struct id of an equipped Entry and as a
    // bit in the Slots mask of a base item, so Equip can test one against the other directly.
    static const std::vector<TEquipSlot> slots = {{0x1, "Head"},
                                                  {0x2, "Chest"},
                                                  {0x4, "Boots"},
                                                  {0x8, "Arms"},
                                                  {0x10, "Right Hand"},
                                                  {0x20, "Left Hand"},
                                                  {0x40, "Cloak"},
                                                  {0x80, "Left Ring"},
                                                  {0x100, "Right Ring"},
                                                  {0x200, "Neck"},
                                                  {0x400, "Belt"},
                                                  {0x800, "Arrows"},
                                                  {0x1000, "Bullets"},
                                                  {0x2000, "Bolts"},
                                                  {0x4000, "Creature Left"},
                                                  {0x8000, "Creature Right"},
                                                  {0x10000, "Creature Bite"},
                                                  {0x20000, "Creature Skin"}};
    return slots;
}

// Matches one whole bit, so a combination such as 0x30 has no name. The empty result is how
// MakeView and Equip recognise a number that is no slot.
std::string SlotName(std::uint32_t bit) {
    for (const TEquipSlot& s : EquipmentSlots())
        if (s.Bit == bit) return s.Name;
    return {};
}

// The text is both the label of the field that SetFlag writes and the word in its messages, so a
// change here changes which field is edited.
const char* FlagLabel(TItemFlag flag) {
    switch (flag) {
    case TItemFlag::Identified:
        return "Identified";
    case TItemFlag::Plot:
        return "Plot";
    case TItemFlag::Stolen:
        return "Stolen";
    case TItemFlag::Cursed:
        return "Cursed";
    case TItemFlag::Charges:
        return "Charges";
    }
    return "";
}

// An equipped item gives its slot bit in decimal, so one in the Right Hand (0x10) reads "16".
std::string TItemView::Place() const {
    return Equipped ? std::to_string(Slot) : std::string("backpack");
}

// ---- reading ------------------------------------------------------------------------------

TInventory::TInventory(TNwnData& data, const TItemRules& rules) : Data(data), Rules(rules) {}

// Null when nothing is loaded, when the field is missing and when it is no List; the readers treat
// all three as an empty list.
TBicList* TInventory::ListOf(const char* label) const {
    return Data.Loaded ? ListField(Data.RootEntry(), label) : nullptr;
}

// Makes the List at the root when it is missing. A field of another type under the label gives
// null and is left alone, so the edits must check the result before they add to it.
TBicList* TInventory::EnsureList(const char* label) {
    if (TBicList* list = ListOf(label)) return list;
    if (!Data.Loaded || Field(Data.RootEntry(), label)) return nullptr; // there, but no List
    AddListElement(Data, label, Data.RootEntry());
    // Looked up again so the caller gets the List now held by the structure.
    return ListOf(label);
}

// -1 stands for nothing loaded as well as for a missing or non-integer field, which keeps it apart
// from a purse of 0.
std::int32_t TInventory::Gold() const {
    return Data.Loaded ? FieldInt(Data.RootEntry(), "Gold") : -1;
}

// Decides which kind of Entry the adding methods write. A UTC signature is enough by itself, so a
// blueprint with empty lists already takes references; in other files a single Entry with a
// reference field settles it.
bool TInventory::HoldsReferences() const {
    if (!Data.Loaded) return false;
    if (Data.Signature.rfind("UTC", 0) == 0) return true;
    for (const char* list : {BackpackList, EquipList})
        for (TBicEntry* e : EntriesOf(ListOf(list)))
            if (Field(e, InventoryRes) || Field(e, EquippedRes)) return true;
    return false;
}

// Tries the text stored in the item, then the talk table, then the name of the base item. The talk
// table is not asked for 0xFFFFFFFF, and an empty answer falls through to the next source.
std::string TInventory::NameOf(TBicEntry* e, const TBaseItem* base) const {
    if (const TBicElement* el = Field(e, "LocalizedName"); el && el->Type == TypeSTRREF) {
        const TBicStrRef& s = el->Value.StrRef();
        std::string text = s.FirstText();
        if (text.empty() && s.StringRef != 0xFFFFFFFFu) text = Rules.TalkText(s.StringRef);
        if (!text.empty()) return text;
    }
    return base ? base->Name : std::string();
}

// Builds the view of one Entry, which must not be null. A reference is described through its
// blueprint name, a whole item from its own fields; what does not fit goes into Faults as text and
// the view is still returned.
TItemView TInventory::MakeView(TBicEntry* e, bool equipped, int depth, TBicEntry* container) const {
    TItemView v;
    v.Entry = e;
    v.Equipped = equipped;
    v.Depth = depth;
    v.Container = container;
    // Copied for backpack items too, where the struct id is no slot, so Slot has meaning only
    // together with Equipped.
    v.Slot = e->Code;
    const TBicElement* ref = Field(e, equipped ? EquippedRes : InventoryRes);
    if (ref && ref->Type == TypeRESREF) {
        v.Reference = true;
        v.ResRef = ref->Value.ResRefText();
        v.Name = v.ResRef;
        // The base item is the named blueprint's, when it can be read.
        if (BaseItemOfReference) {
            v.BaseItem = BaseItemOfReference(v.ResRef);
            if (const TBaseItem* base = Rules.BaseItem(v.BaseItem)) v.BaseItemName = base->Name;
        }
    } else {
        v.BaseItem = FieldInt(e, "BaseItem");
        const TBaseItem* base = Rules.BaseItem(v.BaseItem);
        if (base) v.BaseItemName = base->Name;
        if (const TBicElement* t = Field(e, "TemplateResRef"); t && t->Type == TypeRESREF)
            v.ResRef = t->Value.ResRefText();
        v.Name = NameOf(e, base);
        v.StackSize = FieldInt(e, "StackSize");
        v.Identified = FieldInt(e, "Identified");
        v.Plot = FieldInt(e, "Plot");
        v.Stolen = FieldInt(e, "Stolen");
        v.Cursed = FieldInt(e, "Cursed");
        v.Charges = FieldInt(e, "Charges");
        for (TBicEntry* p : EntriesOf(ListField(e, "PropertiesList")))
            v.Properties.push_back(Rules.PropertyText(
                FieldInt(p, "PropertyName"), FieldInt(p, "Subtype"), FieldInt(p, "CostTable"),
                FieldInt(p, "CostValue"), FieldInt(p, "Param1"), FieldInt(p, "Param1Value")));
        // The order gives one fault for one cause: a missing field reads as -1 and would otherwise
        // be reported as an unknown base item too.
        if (!Field(e, "BaseItem"))
            v.Faults.push_back("no BaseItem field");
        else if (!base)
            v.Faults.push_back("unknown base item " + std::to_string(v.BaseItem));
        for (const char* label : {"LocalizedName", "StackSize"})
            if (!Field(e, label)) v.Faults.push_back(std::string("no ") + label + " field");
        // With a Slots mask of 0x30, struct id 0x10 passes because 0x30 & 0x10 is not zero, while
        // 0x1 is a fault. An id that is no slot is left to the check further down, so it is not
        // reported twice.
        if (equipped && base && !(base->Slots & e->Code) && !SlotName(e->Code).empty())
            v.Faults.push_back("its base item does not go into the " + SlotName(e->Code) + " slot");
    }
    if (!ref && !Field(e, "BaseItem") && (Field(e, InventoryRes) || Field(e, EquippedRes)))
        v.Faults.push_back("its reference is not a ResRef");
    if (equipped) {
        if (SlotName(e->Code).empty())
            v.Faults.push_back("struct id " + std::to_string(e->Code) + " is no slot");
    } else if (depth == 0) {
        // Only items lying directly in the backpack have their position read and checked; those
        // inside a container are skipped.
        v.PosX = FieldInt(e, PosX);
        v.PosY = FieldInt(e, PosY);
        if (!Field(e, PosX) || !Field(e, PosY)) v.Faults.push_back("no backpack position");
    }
    // Reached by a whole item with neither a text nor a known base item; its template name is
    // better than a blank.
    if (v.Name.empty()) v.Name = v.ResRef;
    return v;
}

// Lists the backpack first, each item followed at once by what it contains, then the equipment.
// The views are built anew on each call and point into the loaded structure.
std::vector<TItemView> TInventory::Items() const {
    std::vector<TItemView> out;
    if (!Data.Loaded) return out;
    std::vector<TRect> taken;
    for (TBicEntry* e : EntriesOf(ListOf(BackpackList))) {
        TItemView v = MakeView(e, false, 0, nullptr);
        // An item without a usable position takes no part in the overlap check; MakeView reports a
        // missing position field itself.
        if (v.PosX >= 0 && v.PosY >= 0) {
            const TBaseItem* base = Rules.BaseItem(v.BaseItem);
            // An item whose base item is unknown counts as one cell, the same measure FreePlace
            // uses.
            const TRect r{v.PosX, v.PosY, base ? base->Width : 1, base ? base->Height : 1};
            if (std::any_of(taken.begin(), taken.end(),
                            [&](const TRect& t) { return t.Overlaps(r); }))
                v.Faults.push_back("lies over another item");
            // Kept even when it overlaps, so later items are compared with it as well. Of two
            // items in the same cells only the later one gets the fault.
            taken.push_back(r);
        }
        TBicList* inside = ListField(e, BackpackList);
        out.push_back(std::move(v));
        // Goes one level down: the contents of a container inside a container are not listed, so
        // View does not find them either.
        for (TBicEntry* c : EntriesOf(inside))
            out.push_back(MakeView(c, false, 1, e));
    }
    std::vector<std::uint32_t> filled;
    for (TBicEntry* e : EntriesOf(ListOf(EquipList))) {
        TItemView v = MakeView(e, true, 0, nullptr);
        // With three Entries in one slot the second and third get the fault and the first does
        // not. Ids that name no slot are left out, as MakeView has already reported them.
        if (std::find(filled.begin(), filled.end(), e->Code) != filled.end() &&
            !SlotName(e->Code).empty())
            v.Faults.push_back("a second item in the " + SlotName(e->Code) + " slot");
        filled.push_back(e->Code);
        out.push_back(std::move(v));
    }
    return out;
}

// The edits use this to check a pointer before touching it: the address is only compared, and one
// that is null or not in the lists falls through to the default view. Callers test Entry for that.
// Each call builds the whole item list.
TItemView TInventory::View(const TBicEntry* entry) const {
    for (TItemView& v : Items())
        if (v.Entry == entry) return v;
    return {};
}

// Compares the whole struct id and returns the first match when a slot is filled twice.
TBicEntry* TInventory::ItemInSlot(std::uint32_t bit) const {
    for (TBicEntry* e : EntriesOf(ListOf(EquipList)))
        if (e->Code == bit) return e;
    return nullptr;
}

// Looks for either reference label, whichever list the Entry is in. A reference that cannot be
// resolved gives null, which FreePlace measures as one cell.
const TBaseItem* TInventory::BaseOf(const TBicEntry* e) const {
    for (const char* label : {InventoryRes, EquippedRes})
        if (const TBicElement* ref = Field(e, label); ref && ref->Type == TypeRESREF)
            return BaseItemOfReference
                       ? Rules.BaseItem(BaseItemOfReference(ref->Value.ResRefText()))
                       : nullptr;
    return Rules.BaseItem(FieldInt(e, "BaseItem"));
}

// Tries the rows from the top and each row from the left, and takes the first rectangle that
// overlaps no placed item. x and y are written only on success.
bool TInventory::FreePlace(int width, int height, std::int32_t& x, std::int32_t& y) const {
    // A size of 0 in the tables becomes one cell, and an item larger than a page is treated as
    // filling it; without the upper limit no place could ever fit it.
    width = std::clamp(width, 1, BackpackWidth);
    height = std::clamp(height, 1, BackpackPageRows);
    std::vector<TRect> taken;
    for (TBicEntry* e : EntriesOf(ListOf(BackpackList))) {
        const std::int32_t px = FieldInt(e, PosX), py = FieldInt(e, PosY);
        // An Entry without a position blocks no cells.
        if (px < 0 || py < 0) continue;
        const TBaseItem* base = BaseOf(e);
        taken.push_back({px, py, base ? base->Width : 1, base ? base->Height : 1});
    }
    for (int row = 0; row < MaxPages * BackpackPageRows; ++row) {
        // Positions count rows through all pages, so the remainder is the row within a page. For
        // height 2 the last row of a page gives BackpackPageRows - 1 + 2, one too many, and is
        // skipped, which keeps an item from crossing into the next page.
        if (row % BackpackPageRows + height > BackpackPageRows) continue; // within one page
        for (int col = 0; col + width <= BackpackWidth; ++col) {
            const TRect r{col, row, width, height};
            if (std::none_of(taken.begin(), taken.end(),
                             [&](const TRect& t) { return t.Overlaps(r); })) {
                x = col;
                y = row;
                return true;
            }
        }
    }
    return false;
}

// ---- edits --------------------------------------------------------------------------------

std::string TInventory::AddFromBlueprint(TNwnData& blueprint, TBicEntry** added,
                                         const std::string& blueprintResRef) {
    TEditStep editStep(Data); // one step of the undo history
    if (!Data.Loaded) return "Nothing is loaded.";
    TBicEntry* source = blueprint.Loaded ? blueprint.RootEntry() : nullptr;
    // The signature is compared at its start only, so what follows "UTI" does not matter.
    if (!source || !Field(source, "BaseItem") || blueprint.Signature.rfind("UTI", 0) != 0)
        return "This is no item blueprint.";
    // A file with references gets only the blueprint's name, not a copy of its fields. The name
    // inside the blueprint comes before the one the caller passes; if both are empty, AddReference
    // refuses with its own message.
    if (HoldsReferences()) {
        std::string resRef;
        if (const TBicElement* t = Field(source, "TemplateResRef"); t && t->Type == TypeRESREF)
            resRef = t->Value.ResRefText();
        if (resRef.empty()) resRef = blueprintResRef;
        return AddReference(resRef, added);
    }
    const TBaseItem* base = Rules.BaseItem(FieldInt(source, "BaseItem"));
    std::int32_t x = 0, y = 0;
    // Asked before EnsureList, so a full backpack is reported before a missing List would be made.
    if (!FreePlace(base ? base->Width : 1, base ? base->Height : 1, x, y))
        return "The backpack has no free place for this item.";
    TBicList* list = EnsureList(BackpackList);
    if (!list) return "The backpack field of this file is no List.";
    TBicEntry* item = Data.CopyEntryInto(source, list, NewEntryCode(list));
    // What only a blueprint keeps; an item in a character has a place instead.
    DropField(Data, item, "Comment");
    DropField(Data, item, "PaletteID");
    // Any old position goes first, because the lines below add the two fields anew instead of
    // changing existing ones.
    DropField(Data, item, PosX);
    DropField(Data, item, PosY);
    AddIntegerElement(Data, item, PosX, TypeUINT16, x);
    AddIntegerElement(Data, item, PosY, TypeUINT16, y);
    // The out parameter is optional and is set only when the item was really added.
    if (added) *added = item;
    return {};
}

std::string TInventory::AddReference(const std::string& resRef, TBicEntry** added) {
    TEditStep editStep(Data); // one step of the undo history
    if (!Data.Loaded) return "Nothing is loaded.";
    // Keeps the two kinds apart: a file with whole items is never given a bare reference here.
    if (!HoldsReferences()) return "This file keeps whole items, not references.";
    if (resRef.empty() || resRef.size() > 16)
        return "A ResRef has 1 to 16 characters: " + Quoted(resRef) + ".";
    const TBaseItem* base =
        BaseItemOfReference ? Rules.BaseItem(BaseItemOfReference(resRef)) : nullptr;
    std::int32_t x = 0, y = 0;
    if (!FreePlace(base ? base->Width : 1, base ? base->Height : 1, x, y))
        return "The backpack has no free place for this item.";
    TBicList* list = EnsureList(BackpackList);
    if (!list) return "The backpack field of this file is no List.";
    TBicEntry templ;
    templ.ParentList = list;
    // The id is worked out before the Entry joins the List, since NewEntryCode counts the Entries
    // already there.
    templ.Code = NewEntryCode(list);
    TBicEntry* e = Data.AddEntry(&templ);
    TBicElement res;
    res.Type = TypeRESREF;
    res.Value.SetType(TypeRESREF);
    res.Value.SetText(resRef);
    res.Label = InventoryRes;
    // Names the Entry that AddEntry returned, not the local template, as the one the field belongs
    // to.
    res.Owner = e;
    Data.AddElement(&res);
    AddIntegerElement(Data, e, PosX, TypeUINT16, x);
    AddIntegerElement(Data, e, PosY, TypeUINT16, y);
    if (added) *added = e;
    return {};
}

std::string TInventory::Remove(TBicEntry* item) {
    TEditStep editStep(Data); // one step of the undo history
    // View also finds items one level down in a container, so these can be removed as well.
    const TItemView v = View(item);
    if (!v.Entry) return "This is no item of the character.";
    Data.DeleteEntry(item);
    return {};
}

// Moves a backpack item into a slot by copying it and deleting the original. After success the
// caller must go on with the pointer from moved, not with item. All refusals come before the first
// change to the item.
std::string TInventory::Equip(TBicEntry* item, std::uint32_t slot, TBicEntry** moved) {
    TEditStep editStep(Data); // one step of the undo history
    const TItemView v = View(item);
    if (!v.Entry) return "This is no item of the character.";
    if (v.Equipped) return Quoted(v.Name) + " is already equipped.";
    if (v.Depth > 0) return Quoted(v.Name) + " lies in a container; take it out first.";
    const std::string slotName = SlotName(slot);
    if (slotName.empty()) return std::to_string(slot) + " is no equipment slot.";
    const TBaseItem* base = Rules.BaseItem(v.BaseItem);
    // Comes before the general check so that an unreadable blueprint is named as the cause, not an
    // unknown base item.
    if (v.Reference && v.BaseItem < 0)
        return "The blueprint " + Quoted(v.ResRef) +
               " could not be read, so no slot can be checked for it.";
    if (!base)
        return "The base item of " + Quoted(v.Name) + " (" + std::to_string(v.BaseItem) +
               ") is unknown, so no slot can be checked for it.";
    if (!(base->Slots & slot)) {
        std::string takes;
        // Lists the slots that would do: for a mask of 0x30 the message ends in "it goes into:
        // Right Hand, Left Hand."
        for (const TEquipSlot& s : EquipmentSlots())
            if (base->Slots & s.Bit) takes += (takes.empty() ? "" : ", ") + std::string(s.Name);
        return Quoted(v.Name) + " (" + base->Name + ") cannot go into the " + slotName + " slot; " +
               (takes.empty() ? std::string("it cannot be equipped.")
                              : "it goes into: " + takes + ".");
    }
    // An occupied slot is refused, not swapped; the caller has to unequip the held item first.
    if (TBicEntry* held = ItemInSlot(slot))
        return "The " + slotName + " slot already holds " + Quoted(View(held).Name) + ".";
    TBicList* list = EnsureList(EquipList);
    if (!list) return "The equipment field of this file is no List.";
    // The slot bit becomes the struct id of the copy, and that id alone says where the item is
    // worn.
    TBicEntry* copy = Data.CopyEntryInto(item, list, slot);
    if (v.Reference) {
        // MakeView looks for EquippedRes on equipped Entries, so under its backpack label the
        // reference would no longer be recognised.
        if (TBicElement* ref = Field(copy, InventoryRes)) ref->Label = EquippedRes;
    }
    DropField(Data, copy, PosX);
    DropField(Data, copy, PosY);
    // Deleted last, because the copy is made from this Entry.
    Data.DeleteEntry(item);
    if (moved) *moved = copy;
    return {};
}

// The way back from Equip, again by copy and delete, so item is replaced by the pointer in moved.
// The base item only supplies the size here; an unknown one does not prevent unequipping and takes
// one cell.
std::string TInventory::Unequip(TBicEntry* item, TBicEntry** moved) {
    TEditStep editStep(Data); // one step of the undo history
    const TItemView v = View(item);
    if (!v.Entry) return "This is no item of the character.";
    if (!v.Equipped) return Quoted(v.Name) + " is not equipped.";
    const TBaseItem* base = Rules.BaseItem(v.BaseItem);
    std::int32_t x = 0, y = 0;
    if (!FreePlace(base ? base->Width : 1, base ? base->Height : 1, x, y))
        return "The backpack has no free place for " + Quoted(v.Name) + ".";
    TBicList* list = EnsureList(BackpackList);
    if (!list) return "The backpack field of this file is no List.";
    // The slot bit must not stay as the struct id, so the copy gets the id that the backpack's own
    // numbering calls for.
    TBicEntry* copy = Data.CopyEntryInto(item, list, NewEntryCode(list));
    if (v.Reference) {
        if (TBicElement* ref = Field(copy, EquippedRes)) ref->Label = InventoryRes;
    }
    // Clears a position the equipped Entry may still carry before the new one is added.
    DropField(Data, copy, PosX);
    DropField(Data, copy, PosY);
    AddIntegerElement(Data, copy, PosX, TypeUINT16, x);
    AddIntegerElement(Data, copy, PosY, TypeUINT16, y);
    Data.DeleteEntry(item);
    if (moved) *moved = copy;
    return {};
}

// Works on whole items only; a reference has no stack of its own here and is refused with the same
// message as an unknown pointer.
std::string TInventory::SetStackSize(TBicEntry* item, std::int32_t size) {
    const TItemView v = View(item);
    if (!v.Entry || v.Reference) return "This is no item of the character.";
    const TBaseItem* base = Rules.BaseItem(v.BaseItem);
    // Without a known base item the limit is 65535, the largest number the 16-bit field can hold.
    const int limit = base ? base->Stacking : 65535;
    if (size < 1) return "A stack holds at least 1.";
    if (size > limit)
        return "A stack of " + (base ? base->Name : Quoted(v.Name)) + " holds at most " +
               std::to_string(limit) + ".";
    if (!PutInt(Data, item, "StackSize", TypeUINT16, size))
        return "StackSize of this item holds no number.";
    return {};
}

std::string TInventory::SetFlag(TBicEntry* item, TItemFlag flag, std::int32_t value) {
    const TItemView v = View(item);
    if (!v.Entry || v.Reference) return "This is no item of the character.";
    // Charges take the full range of a byte, the other flags only 0 or 1; a value outside is
    // refused, not clamped.
    const std::int32_t high = flag == TItemFlag::Charges ? 255 : 1;
    if (value < 0 || value > high)
        return std::string(FlagLabel(flag)) + " runs from 0 to " + std::to_string(high) + ".";
    if (!PutInt(Data, item, FlagLabel(flag), TypeUINT8, value))
        return std::string(FlagLabel(flag)) + " of this item holds no number.";
    return {};
}

// Points an existing reference to another blueprint and leaves its place or slot as it is. Only
// the length of the name is checked, not whether the blueprint exists or fits the slot.
std::string TInventory::SetReference(TBicEntry* item, const std::string& resRef) {
    const TItemView v = View(item);
    if (!v.Entry || !v.Reference) return "This is no blueprint reference.";
    if (resRef.empty() || resRef.size() > 16)
        return "A ResRef has 1 to 16 characters: " + Quoted(resRef) + ".";
    // Cannot be null here: the view is marked as a reference only when this very field was found
    // with the ResRef type.
    TBicElement* field = Field(item, v.Equipped ? EquippedRes : InventoryRes);
    Data.WillChange(field); // the undo history keeps the old reference
    field->Value.SetText(resRef);
    return {};
}

} // namespace vesk
