// TFrameInventory: the character's items. A paper doll of the eighteen equipment slots (each
// box shows the item in its slot), the gold, and a list of every item: the backpack in order
// with a container's contents indented under it, then the equipped items, each with its
// place, name, base item, stack size and flags. Items as a file stores them, faults included:
// a fault is marked "(!)" and told in the row's tooltip.
//
// The buttons work on the item chosen in the list (a click on a slot box chooses its item):
// "Add..." (the add dialog: a blueprint file, the open module, a package or the install),
// "Remove" (asks first), "Equip" (a menu of the slots), "Unequip", and "Item..." (the item's
// stack size, flags and properties). Every edit is the core's (TInventory); a refused edit
// shows the core's reason and changes nothing. For a creature blueprint the items are
// references by ResRef, added and renamed as such; a reference is equipped as its blueprint's
// base item allows when the blueprint can be read (the open module's, else the install's).
#pragma once

#include "character/Class_Inventory.h"
#include "ui/pages/Header_Frames.h"

#include <QPushButton>
#include <QTableWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vesk {

class TfmAddItem;
class TfmItemDetails;

class TFrameInventory : public TFrameBase {
    Q_OBJECT
public:
    /// Number of slot boxes (EquipmentSlots() order).
    static constexpr int SlotCount = 18;
    /// Columns of the item list.
    enum TColumn { colPlace, colName, colBaseItem, colStack, colFlags, ColumnCount };

    /// Builds the page's controls at their places over the picture.
    explicit TFrameInventory(QWidget* parent = nullptr);
    ~TFrameInventory() override;

    std::array<TClickEdit*, SlotCount> edSlots{}; // by EquipmentSlots() position
    QLineEdit* edGold;
    QTableWidget* sgItems;
    QPushButton *btAdd, *btRemove, *btEquip, *btUnequip, *btItem;

    /// Runs the add dialog (tests answer it); the window's own exec() by default.
    std::function<bool(TfmAddItem&)> RunAddDialog;
    /// Runs the item dialog (tests answer it); the window's own exec() by default.
    std::function<bool(TfmItemDetails&)> RunItemDialog;

    /// The items the list shows, in its row order.
    const std::vector<TItemView>& ShownItems() const { return Shown; }
    /// The item of the current row; none when no row is current.
    TBicEntry* CurrentItem() const;
    /// Makes the row of an item current (none: no row).
    void SelectItem(const TBicEntry* entry);
    /// A click on slot box I: its item becomes current.
    void edSlotClick(int i);
    /// "Add...": the add dialog, then the chosen blueprint into the backpack.
    void btAddClick();
    /// "Remove": asks, then removes the current item.
    void btRemoveClick();
    /// The current item into a slot (the Equip menu's choice).
    void EquipInto(std::uint32_t slot);
    /// "Unequip": the current equipped item into the backpack.
    void btUnequipClick();
    /// "Item...": the item dialog; its changes through the core.
    void btItemClick();
    /// The item rules in use (made again each time the page fills).
    const TItemRules& Rules() const { return *FRules; }

protected:
    void FillPage() override;
    void ClearControls() override;

private:
    void ShowItems(const TBicEntry* current);
    bool Done(const std::string& why); // shows a refusal; true when there was none
    TInventory Inventory();
    /// The base item of a referenced blueprint (the module's, else the install's); -1 when
    /// it cannot be read. Read once per page fill.
    std::int32_t ReferenceBaseItem(const std::string& resRef);
    std::unique_ptr<TItemRules> FRules;
    std::map<std::string, std::int32_t> ReferenceBases; // lower-case resref
    std::vector<TItemView> Shown;
};

/// The flags column's text of an item: "Id" identified, "Plot", "Stolen", "Cursed" and the
/// charges, joined by blanks.
QString ItemFlagsText(const TItemView& item);
/// The place column's text: "Backpack", "in BAG", a slot's name, or "Slot N" for a struct id
/// that is no slot.
QString ItemPlaceText(const TItemView& item);

} // namespace vesk
