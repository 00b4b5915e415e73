// TInventory: a character's items as the Inventory page and `vesktool items` see them, and the
// edits the page makes.
//
// Where items live. A character keeps whole item Entries: the backpack is "ItemList" (each
// Entry with its place in the backpack grid, "Repos_PosX" and "Repos_Posy"), the equipment is
// "Equip_ItemList", where an Entry's struct id is the bit of the slot it sits in, and a
// container (a bag) keeps its own "ItemList" inside its Entry. A creature blueprint keeps
// references instead: "ItemList" Entries naming a blueprint by "InventoryRes", and
// "Equip_ItemList" Entries naming one by "EquippedRes".
//
// The backpack grid is ten places wide, in pages of six rows; an item takes the width and
// height its base item gives (baseitems.2da), and the game writes the row's label in lower
// case ("Repos_Posy"), which new items follow.
//
// Files met in the wild hold faults the game lives with: an unknown base item, a struct id
// that is no slot, two items in one slot, items lying over each other, Entries missing fields.
// They are shown as they are (each item carries what is wrong with it) and never mended on
// the quiet; an edit is refused only when it would make a new fault, with the reason.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

class TBicEntry;
class TBicList;
class TGameInstall;
class TNwnData;
class TTwoDA;
class TVeskLists;

// ---- Equipment slots ----------------------------------------------------------------------

/// One equipment slot: its bit (an equipped Entry's struct id) and its name.
struct TEquipSlot {
    std::uint32_t Bit;
    const char* Name;
};
/// The eighteen slots in the order of their bits (head first, the creature slots last).
const std::vector<TEquipSlot>& EquipmentSlots();
/// The name of a slot bit; empty when the number is no slot.
std::string SlotName(std::uint32_t bit);

/// Backpack columns, and rows to a page.
inline constexpr int BackpackWidth = 10;
inline constexpr int BackpackPageRows = 6;

// ---- Base items and property names ---------------------------------------------------------

/// What the inventory needs of a base item (a row of baseitems.2da).
struct TBaseItem {
    std::int32_t Number = -1;
    std::string Name;
    std::uint32_t Slots = 0; // EquipableSlots
    int Stacking = 1;        // largest stack
    int Width = 1, Height = 1;
    bool Container = false;
};

/// The base items and the names of item properties, from the user's install when it has the
/// tables, else the shipped lookup list "BaseItems" (properties are then shown by number).
class TItemRules {
public:
    TItemRules();
    ~TItemRules();
    TItemRules(const TItemRules&) = delete;
    TItemRules& operator=(const TItemRules&) = delete;

    /// Rules from the shipped lists alone.
    static std::unique_ptr<TItemRules> FromLists(const TVeskLists& lists);
    /// Rules from the install's tables (haks, override, index), the shipped lists where the
    /// install has no base item table; none for Install behaves as FromLists.
    static std::unique_ptr<TItemRules> FromInstall(TGameInstall* install, const TVeskLists& lists);

    /// The base item of a number; none when the tables do not know it.
    const TBaseItem* BaseItem(std::int32_t n) const;
    /// Every known base item in number order.
    std::vector<const TBaseItem*> BaseItems() const;
    /// The text of a string reference through the install's talk tables; empty without.
    std::string TalkText(std::uint32_t strRef) const;
    /// A property Entry's fields as text: names where the tables give them, else numbers.
    std::string PropertyText(std::int32_t property, std::int32_t subtype, std::int32_t costTable,
                             std::int32_t costValue, std::int32_t param1,
                             std::int32_t param1Value) const;

private:
    std::string RowName(const TTwoDA& table, int row) const;
    const TTwoDA* Table(const std::string& resRef) const;
    std::map<std::int32_t, TBaseItem> Items;
    TGameInstall* Install = nullptr;
    mutable std::map<std::string, std::unique_ptr<TTwoDA>> Tables; // lower-case resref
};

// ---- The items ----------------------------------------------------------------------------

/// One item as the page lists it. Numbers read -1 where the Entry lacks the field.
struct TItemView {
    TBicEntry* Entry = nullptr;
    TBicEntry* Container = nullptr; // the bag an item lies in (Depth 1)
    bool Equipped = false;
    bool Reference = false; // a blueprint's InventoryRes / EquippedRes
    int Depth = 0;          // 0: backpack or slot; 1: inside a container
    std::uint32_t Slot = 0; // the struct id of an equipped Entry
    std::int32_t BaseItem = -1;
    std::string BaseItemName; // empty when the base item is unknown
    std::string ResRef;       // the reference's ResRef, else TemplateResRef
    std::string Name;
    std::int32_t StackSize = -1, PosX = -1, PosY = -1;
    std::int32_t Identified = -1, Plot = -1, Stolen = -1, Cursed = -1, Charges = -1;
    std::vector<std::string> Properties;
    std::vector<std::string> Faults; // what is wrong with the Entry as stored

    /// "backpack" or the slot number, as `vesktool items` prints it.
    std::string Place() const;
};

/// Flags of an item the page sets.
enum class TItemFlag { Identified, Plot, Stolen, Cursed, Charges };
/// The field label of a flag.
const char* FlagLabel(TItemFlag flag);

class TInventory {
public:
    /// The inventory of a loaded structure (a character, or a creature blueprint).
    TInventory(TNwnData& data, const TItemRules& rules);

    /// The base item of the blueprint a reference names (-1 when it cannot be read); without
    /// it references have no base item and cannot be equipped.
    std::function<std::int32_t(const std::string& resRef)> BaseItemOfReference;

    /// Every item: the backpack in order, each container followed by its contents, then the
    /// equipped Entries in their order.
    std::vector<TItemView> Items() const;
    /// The view of one item Entry (found among Items()); empty Entry when it is none.
    TItemView View(const TBicEntry* entry) const;
    /// Whether the structure holds blueprint references rather than items.
    bool HoldsReferences() const;
    /// "Gold"; -1 when the structure has none.
    std::int32_t Gold() const;
    /// The equipped item of a slot bit (the first, when a file holds two); none when empty.
    TBicEntry* ItemInSlot(std::uint32_t bit) const;

    // Edits answer an empty text when done, else why not (nothing is changed then).

    /// A whole item made from an item blueprint's fields, at a free place in the backpack.
    /// A structure of references gets a reference to the blueprint instead: its
    /// "TemplateResRef", else ResRef, the name of the resource the blueprint was read from.
    std::string AddFromBlueprint(TNwnData& blueprint, TBicEntry** added = nullptr,
                                 const std::string& resRef = {});
    /// A reference to a blueprint by ResRef (structures of references only).
    std::string AddReference(const std::string& resRef, TBicEntry** added = nullptr);
    /// Removes an item (with what a container holds) or a reference.
    std::string Remove(TBicEntry* item);
    /// Moves a backpack item (or reference) into a slot its base item allows and that is free.
    std::string Equip(TBicEntry* item, std::uint32_t slot, TBicEntry** moved = nullptr);
    /// Moves an equipped item to a free place in the backpack.
    std::string Unequip(TBicEntry* item, TBicEntry** moved = nullptr);
    /// Sets the stack size within 1 and the base item's limit.
    std::string SetStackSize(TBicEntry* item, std::int32_t size);
    /// Sets Identified, Plot, Stolen, Cursed (0 or 1) or Charges (0-255).
    std::string SetFlag(TBicEntry* item, TItemFlag flag, std::int32_t value);
    /// Sets the ResRef a reference names (at most 16 characters).
    std::string SetReference(TBicEntry* item, const std::string& resRef);

    /// A free backpack place for an item of that size (none found: false).
    bool FreePlace(int width, int height, std::int32_t& x, std::int32_t& y) const;

private:
    TItemView MakeView(TBicEntry* e, bool equipped, int depth, TBicEntry* container) const;
    /// The base item of an item, or of the blueprint a reference names; none when unknown.
    const TBaseItem* BaseOf(const TBicEntry* e) const;
    TBicList* EnsureList(const char* label);
    TBicList* ListOf(const char* label) const;
    std::string NameOf(TBicEntry* e, const TBaseItem* base) const;
    TNwnData& Data;
    const TItemRules& Rules;
};

// ---- Blueprints to add ---------------------------------------------------------------------

/// One item blueprint a user can add, and where it is.
struct TBlueprintRef {
    enum TSource { File, Package, Install };
    TSource Source = File;
    std::string ResRef;
    std::string Where; // the file, or the install's origin ("override", "hak NAME", "index")
    std::string Name;  // filled by DescribeBlueprints
    std::int64_t Offset = 0, Size = 0; // in a package
};

/// Reads an item blueprint from a loose file; false with Error telling why.
bool LoadBlueprintFile(const std::string& fileName, TNwnData& out, std::string& error);
/// The item blueprints of a package file (a module, a hak, an ERF); none when it is no package.
std::vector<TBlueprintRef> PackageBlueprints(const std::string& fileName);
/// The item blueprints the install resolves (haks, override, index), each once.
std::vector<TBlueprintRef> InstallBlueprints(TGameInstall& install);
/// Reads the blueprint a reference names; false with Error telling why.
bool LoadBlueprint(const TBlueprintRef& ref, TNwnData& out, std::string& error,
                   TGameInstall* install);
/// Fills the names of the references still without one (reading each blueprint once).
void DescribeBlueprints(std::vector<TBlueprintRef>& refs, const TItemRules& rules,
                        TGameInstall* install);
/// The references whose ResRef or name holds the text (case ignored); all for empty text.
std::vector<TBlueprintRef> SearchBlueprints(const std::vector<TBlueprintRef>& refs,
                                            std::string_view text);

} // namespace vesk
