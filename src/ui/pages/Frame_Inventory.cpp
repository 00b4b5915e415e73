/*
 * Shows the character's items as a paper doll of slots and as a table, and runs the commands that
 * add, remove, equip, unequip and edit them. ShowItems reads the inventory into Shown, whose order
 * is that of the table's rows, so a selected row leads straight to its Entry. The commands take
 * that Entry, ask a TInventory for the change and pass its answer to Done; after a change the page
 * is read again. FillPage must renew the item rules and empty the cache of blueprint base items
 * before it shows anything.
 */
#include "ui/pages/Frame_Inventory.h"

#include "character/Class_NwnPC.h"
#include "documents/TUserInterface.h"
#include "platform/Header_CodePage.h"
#include "resources/Class_GameInstall.h"
#include "structures/Class_NwnData.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_NwnDataHL.h"
#include "ui/pages/Form_AddItem.h"
#include "ui/pages/Form_ItemDetails.h"

#include <QHeaderView>
#include <QMenu>

#include <filesystem>

namespace vesk {

namespace {

// The paper doll: the cell (column, row) of each slot, in EquipmentSlots() order; the skin
// draws the captions over these cells.
constexpr std::array<std::pair<int, int>, TFrameInventory::SlotCount> SlotCells = {{
    {1, 0}, // Head
    {1, 1}, // Chest
    {1, 3}, // Boots
    {0, 3}, // Arms
    {0, 1}, // Right Hand
    {2, 1}, // Left Hand
    {0, 0}, // Cloak
    {2, 2}, // Left Ring
    {0, 2}, // Right Ring
    {2, 0}, // Neck
    {1, 2}, // Belt
    {3, 0}, // Arrows
    {3, 1}, // Bullets
    {3, 2}, // Bolts
    {0, 4}, // Creature Left
    {1, 4}, // Creature Right
    {2, 4}, // Creature Bite
    {3, 4}, // Creature Skin
}};
// The one cell of the fourth column that no slot uses.
constexpr std::pair<int, int> GoldCell = {3, 3};
constexpr int SlotWidth = 72, SlotHeight = 19;

QRect Cell(std::pair<int, int> cell) {
    // Columns are 80 pixels apart and rows 36, which leaves 8 pixels between boxes and 17 above
    // each for its caption. Cell {2, 1} lies at x 176, y 60.
    return {16 + 80 * cell.first, 24 + 36 * cell.second, SlotWidth, SlotHeight};
}

// The mark tells the user that the item has faults, which the tooltip lists.
std::string Marked(const TItemView& v) {
    const std::string name = v.Name.empty() ? "(no name)" : v.Name;
    return v.Faults.empty() ? name : name + " (!)";
}

QString Tooltip(const TItemView& v) {
    QStringList lines{ToQt(v.Name.empty() ? "(no name)" : v.Name)};
    if (!v.ResRef.empty()) lines << QStringLiteral("ResRef: ") + ToQt(v.ResRef);
    for (const std::string& f : v.Faults)
        lines << QStringLiteral("As stored: ") + ToQt(f);
    for (const std::string& p : v.Properties)
        lines << ToQt(p);
    return lines.join(u'\n');
}

// Goes by the extension alone, in any case of letters; the file is not opened.
bool IsPackageFile(const std::string& file) {
    const std::string ext = LowerCase(std::filesystem::path(file).extension().string());
    return ext == ".mod" || ext == ".sav" || ext == ".erf" || ext == ".hak" || ext == ".nwm";
}

} // namespace

// Only values above zero show, so a zero or negative one leaves no text. An identified plot item
// with 5 charges gives "Id Plot 5 ch.".
QString ItemFlagsText(const TItemView& item) {
    QStringList flags;
    if (item.Identified > 0) flags << QStringLiteral("Id");
    if (item.Plot > 0) flags << QStringLiteral("Plot");
    if (item.Stolen > 0) flags << QStringLiteral("Stolen");
    if (item.Cursed > 0) flags << QStringLiteral("Cursed");
    if (item.Charges > 0) flags << QStringLiteral("%1 ch.").arg(item.Charges);
    return flags.join(u' ');
}

// The depth is tested first, so that an item inside a bag is not called a Backpack item. A slot
// without a name shows its number.
QString ItemPlaceText(const TItemView& item) {
    if (item.Depth > 0) return QStringLiteral("  in bag");
    if (!item.Equipped) return QStringLiteral("Backpack");
    const std::string slot = SlotName(item.Slot);
    return slot.empty() ? QStringLiteral("Slot %1").arg(item.Slot) : ToQt(slot);
}

TFrameInventory::TFrameInventory(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameInventory"));
    const std::vector<TEquipSlot>& equipment = EquipmentSlots();
    for (int i = 0; i < SlotCount; ++i) {
        // SlotCells and EquipmentSlots() are read with the same index, so a change in the order of
        // one needs the same change in the other.
        const QRect r = Cell(SlotCells[static_cast<std::size_t>(i)]);
        TClickEdit* box = AddClickEdit("edSlot", r.x(), r.y(), r.width(), i, 0);
        // The boxes are all made under one name; the slot's bit then gives each its own.
        box->setObjectName(
            QStringLiteral("edSlot%1").arg(equipment[static_cast<std::size_t>(i)].Bit));
        // Sets the height as well, which the call that made the box was not given.
        box->setGeometry(r);
        edSlots[static_cast<std::size_t>(i)] = box;
    }
    const QRect gold = Cell(GoldCell);
    edGold = AddEdit("edInventoryGold", gold.x(), gold.y(), gold.width(), 0, 0, true);
    edGold->setGeometry(gold);

    sgItems = new QTableWidget(0, ColumnCount, this);
    sgItems->setObjectName(QStringLiteral("sgItems"));
    sgItems->setGeometry(16, 196, 289, 92);
    sgItems->setFont(PageFont(false));
    sgItems->setHorizontalHeaderLabels({QStringLiteral("Place"), QStringLiteral("Name"),
                                        QStringLiteral("Base Item"), QStringLiteral("Qty"),
                                        QStringLiteral("Flags")});
    sgItems->verticalHeader()->hide();
    sgItems->verticalHeader()->setDefaultSectionSize(15);
    sgItems->horizontalHeader()->setFixedHeight(17);
    sgItems->horizontalHeader()->setStretchLastSection(true);
    sgItems->horizontalHeader()->setHighlightSections(false);
    sgItems->horizontalHeader()->setFont(PageFont(false));
    sgItems->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The four widths take 228 pixels; the last column, Flags, stretches over what is left.
    for (auto [column, width] :
         {std::pair{colPlace, 56}, {colName, 80}, {colBaseItem, 64}, {colStack, 28}})
        sgItems->setColumnWidth(column, width);
    sgItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgItems->setSelectionMode(QAbstractItemView::SingleSelection);
    sgItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgItems->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sgItems->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Names, captions and the assignments below share one order, and the position in it also sets
    // the button's place.
    const char* const names[] = {"btAdd", "btRemove", "btEquip", "btUnequip", "btItem"};
    const char* const captions[] = {"Add...", "Remove", "Equip", "Unequip", "Item..."};
    std::array<QPushButton*, 5> buttons{};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QLatin1String(names[i]));
        b->setGeometry(16 + 64 * i, 294, 60, 21);
        b->setFont(PageFont(true));
        buttons[static_cast<std::size_t>(i)] = b;
    }
    btAdd = buttons[0];
    btRemove = buttons[1];
    btEquip = buttons[2];
    btUnequip = buttons[3];
    btItem = buttons[4];

    // Both dialogs run through these members, and the commands go on only when they return true.
    RunAddDialog = [](TfmAddItem& d) { return d.exec() == QDialog::Accepted; };
    RunItemDialog = [](TfmItemDetails& d) { return d.exec() == QDialog::Accepted; };

    for (int i = 0; i < SlotCount; ++i)
        connect(edSlots[static_cast<std::size_t>(i)], &TClickEdit::Click, this,
                [this, i] { edSlotClick(i); });
    connect(sgItems, &QTableWidget::cellDoubleClicked, this, [this] { btItemClick(); });
    connect(btAdd, &QPushButton::clicked, this, &TFrameInventory::btAddClick);
    connect(btRemove, &QPushButton::clicked, this, &TFrameInventory::btRemoveClick);
    connect(btUnequip, &QPushButton::clicked, this, &TFrameInventory::btUnequipClick);
    connect(btItem, &QPushButton::clicked, this, &TFrameInventory::btItemClick);
    // The slot is chosen from a menu opened under the button, and its bit travels as the action's
    // data to EquipInto.
    connect(btEquip, &QPushButton::clicked, this, [this] {
        if (!CurrentItem() || !PageLoaded()) return;
        // Every slot is offered (a refused one says why); those the base item takes in bold.
        const TBaseItem* base = FRules->BaseItem(Inventory().View(CurrentItem()).BaseItem);
        QMenu menu(this);
        for (const TEquipSlot& s : EquipmentSlots()) {
            QAction* action = menu.addAction(QString::fromLatin1(s.Name));
            action->setData(s.Bit);
            QFont font = menu.font();
            // Without a known base item no slot is bold, but all can still be chosen.
            font.setBold(base && (base->Slots & s.Bit));
            action->setFont(font);
        }
        // The result is null when the menu is closed without a choice, and nothing is equipped
        // then.
        if (QAction* chosen = menu.exec(btEquip->mapToGlobal(QPoint(0, btEquip->height()))))
            EquipInto(chosen->data().toUInt());
    });
    // Gives the page a rules object before its first fill, since Inventory() dereferences the
    // pointer.
    FRules = std::make_unique<TItemRules>();
}

TFrameInventory::~TFrameInventory() = default;

// Makes a new TInventory for each use, over the data of the page's character and the present
// rules. Its callback holds this page, so the object must not outlive it.
TInventory TFrameInventory::Inventory() {
    TInventory inventory(PagePC().Data(), *FRules);
    inventory.BaseItemOfReference = [this](const std::string& resRef) {
        return ReferenceBaseItem(resRef);
    };
    return inventory;
}

// Finds the base item of an item that is stored only as a blueprint name. Answers are kept under
// the name in lower case, so "Sword" and "SWORD" share one.
std::int32_t TFrameInventory::ReferenceBaseItem(const std::string& resRef) {
    auto known = ReferenceBases.find(LowerCase(resRef));
    if (known != ReferenceBases.end()) return known->second;
    // The blueprint as the game finds it: the open module's own, else the install's.
    std::int32_t baseItem = -1;
    std::vector<TBlueprintRef> places;
    const std::string document = PagePC().Document.FileName;
    if (IsPackageFile(document))
        for (const TBlueprintRef& r : PackageBlueprints(document))
            if (SameText(r.ResRef, resRef)) places.push_back(r);
    if (CurrentInstall()) {
        TBlueprintRef r;
        r.Source = TBlueprintRef::Install;
        r.ResRef = resRef;
        places.push_back(r);
    }
    // The first blueprint that loads wins, and those of the open package stand before the
    // install's.
    for (const TBlueprintRef& r : places) {
        TNwnData blueprint;
        std::string error;
        if (LoadBlueprint(r, blueprint, error, CurrentInstall())) {
            baseItem = GetElementInt(blueprint, "BaseItem");
            break;
        }
    }
    // A failure is kept too, as -1, so that a blueprint that cannot be found is not looked for
    // again until the next fill.
    ReferenceBases.emplace(LowerCase(resRef), baseItem);
    return baseItem;
}

void TFrameInventory::FillPage() {
    FRules = TItemRules::FromInstall(CurrentInstall(), PageLists());
    ReferenceBases.clear(); // the install or the module may have changed
    // The selected Entry is fetched before ShowItems empties Shown, which would leave no row to
    // look it up by.
    ShowItems(CurrentItem());
}

void TFrameInventory::ClearControls() {
    for (TClickEdit* box : edSlots) {
        box->clear();
        box->setToolTip({});
    }
    edGold->clear();
    sgItems->setRowCount(0);
    // Emptied together with the table, because CurrentItem uses a row's number as an index into
    // it.
    Shown.clear();
}

// Rebuilds the slots and the table from the character. The Entry passed in is only compared with
// those now shown, so one that is gone simply leaves nothing selected.
void TFrameInventory::ShowItems(const TBicEntry* current) {
    TFilling quiet(*this);
    ClearControls();
    if (!PageLoaded()) return;
    TInventory inventory = Inventory();
    Shown = inventory.Items();
    const std::int32_t gold = inventory.Gold();
    // A negative amount leaves the box empty.
    edGold->setText(gold >= 0 ? QString::number(gold) : QString());
    const std::vector<TEquipSlot>& equipment = EquipmentSlots();
    for (std::size_t i = 0; i < equipment.size(); ++i) {
        // Null for an empty slot, whose box then stays as ClearControls left it.
        TBicEntry* held = inventory.ItemInSlot(equipment[i].Bit);
        for (const TItemView& v : Shown)
            if (v.Entry == held && held) {
                // A narrow box: a long name ends in an ellipsis, the tooltip has it whole.
                QLineEdit* box = edSlots[i];
                box->setText(box->fontMetrics().elidedText(ToQt(Marked(v)), Qt::ElideRight,
                                                           box->width() - 6));
                // Keeps the start of the name in view.
                box->setCursorPosition(0);
                edSlots[i]->setToolTip(Tooltip(v));
            }
    }
    sgItems->setRowCount(static_cast<int>(Shown.size()));
    for (int row = 0; row < static_cast<int>(Shown.size()); ++row) {
        const TItemView& v = Shown[static_cast<std::size_t>(row)];
        // The base item's name comes first. Without one, a reference shows "(reference)", another
        // item its number, such as 250, and a negative number leaves the cell empty.
        const QString base = v.Reference && v.BaseItemName.empty() ? QStringLiteral("(reference)")
                             : v.BaseItemName.empty()
                                 ? (v.BaseItem >= 0 ? QString::number(v.BaseItem) : QString())
                                 : ToQt(v.BaseItemName);
        const QString texts[ColumnCount] = {
            ItemPlaceText(v), ToQt(Marked(v)), base,
            v.StackSize >= 0 ? QString::number(v.StackSize) : QString(), ItemFlagsText(v)};
        for (int c = 0; c < ColumnCount; ++c) {
            auto* cell = new QTableWidgetItem(texts[c]);
            cell->setToolTip(Tooltip(v));
            sgItems->setItem(row, c, cell);
        }
    }
    // Has to wait until the rows exist.
    SelectItem(current);
}

TBicEntry* TFrameInventory::CurrentItem() const {
    const int row = sgItems->currentRow();
    return row >= 0 && row < static_cast<int>(Shown.size())
               ? Shown[static_cast<std::size_t>(row)].Entry
               : nullptr;
}

// A null Entry, or one that is not shown, clears the selection.
void TFrameInventory::SelectItem(const TBicEntry* entry) {
    for (int row = 0; row < static_cast<int>(Shown.size()); ++row)
        if (entry && Shown[static_cast<std::size_t>(row)].Entry == entry) {
            sgItems->setCurrentCell(row, colName);
            return;
        }
    sgItems->setCurrentCell(-1, -1);
}

void TFrameInventory::edSlotClick(int i) {
    if (!PageLoaded() || i < 0 || i >= SlotCount) return;
    // A click on an empty slot finds no item and so clears the table's selection.
    SelectItem(Inventory().ItemInSlot(EquipmentSlots()[static_cast<std::size_t>(i)].Bit));
}

// An empty text means success; anything else is the reason for a refusal, which is shown to the
// user. Callers go on only when this returns true.
bool TFrameInventory::Done(const std::string& why) {
    if (why.empty()) return true;
    if (TUserInterface* ui = PageUI()) ui->ShowMessage(why);
    return false;
}

void TFrameInventory::btAddClick() {
    if (!PageLoaded()) return;
    const std::string document = PagePC().Document.FileName;
    // The dialog is given the document's path only when it is a package that can hold blueprints;
    // for other files it gets an empty string.
    TfmAddItem dialog(PageUI(), *FRules, CurrentInstall(),
                      IsPackageFile(document) ? document : std::string(), window());
    if (!RunAddDialog(dialog)) return;
    TNwnData blueprint;
    std::string error;
    if (!LoadBlueprint(dialog.Chosen, blueprint, error, CurrentInstall())) {
        Done("The blueprint " + dialog.Chosen.ResRef + " could not be added. " + error);
        return;
    }
    TBicEntry* added = nullptr;
    // The table is rebuilt only after a success, with the new item selected.
    if (Done(Inventory().AddFromBlueprint(blueprint, &added, dialog.Chosen.ResRef)))
        ShowItems(added);
}

void TFrameInventory::btRemoveClick() {
    TBicEntry* item = CurrentItem();
    if (!item || !PageLoaded()) return;
    // Read first, because the question has to name the item while it still exists.
    const std::string name = Marked(Inventory().View(item));
    TUserInterface* ui = PageUI();
    // Without a user interface to ask, nothing is removed.
    if (!ui || ui->MessageDlg("Remove \"" + name + "\" from the character?",
                              TMsgDlgType::Confirmation, mbYes | mbNo) != TModalResult::Yes)
        return;
    if (Done(Inventory().Remove(item))) ShowItems(nullptr);
}

void TFrameInventory::EquipInto(std::uint32_t slot) {
    TBicEntry* item = CurrentItem();
    if (!item || !PageLoaded()) return;
    TBicEntry* moved = nullptr;
    // The selection follows the Entry handed back in moved, not the one that was passed in.
    if (Done(Inventory().Equip(item, slot, &moved))) ShowItems(moved);
}

void TFrameInventory::btUnequipClick() {
    TBicEntry* item = CurrentItem();
    if (!item || !PageLoaded()) return;
    TBicEntry* moved = nullptr;
    if (Done(Inventory().Unequip(item, &moved))) ShowItems(moved);
}

void TFrameInventory::btItemClick() {
    TBicEntry* item = CurrentItem();
    if (!item || !PageLoaded()) return;
    const TItemView view = Inventory().View(item);
    const TBaseItem* base = FRules->BaseItem(view.BaseItem);
    // An unknown base item passes 0 for its stacking.
    TfmItemDetails dialog(view, base ? base->Stacking : 0, window());
    if (!RunItemDialog(dialog)) return;
    TInventory inventory = Inventory();
    // Only what the user changed is written; the first refusal stops the rest.
    bool ok = true;
    // For a reference only the blueprint name can be written; stack, flags and charges belong to
    // items stored in full.
    if (view.Reference) {
        if (dialog.ResRefChanged())
            ok = Done(inventory.SetReference(item, FromQt(dialog.edResRef->text())));
    } else {
        if (dialog.StackChanged()) ok = Done(inventory.SetStackSize(item, dialog.spStack->value()));
        for (int i = 0; ok && i < 4; ++i)
            if (dialog.FlagChanged(i))
                ok = Done(inventory.SetFlag(
                    item, TfmItemDetails::Flags[static_cast<std::size_t>(i)],
                    dialog.cbFlags[static_cast<std::size_t>(i)]->isChecked() ? 1 : 0));
        if (ok && dialog.ChargesChanged())
            ok = Done(inventory.SetFlag(item, TItemFlag::Charges, dialog.spCharges->value()));
    }
    // Runs after a refusal as well, since earlier changes may already be written: if the stack
    // size was taken and a flag refused, the new stack size must still show.
    ShowItems(item);
}

} // namespace vesk
