/*
 * Builds the dialog for one item from a TItemView and remembers what its controls first showed. A
 * blueprint's reference gets only the ResRef box; another item gets stack size, flags, charges and
 * properties. Nothing is written back to the item here: the controls hold the new values, and the
 * Changed methods tell which of them differ from the remembered ones.
 */
#include "ui/pages/Form_ItemDetails.h"

#include "ui/pages/Frame_Inventory.h"

#include <QFormLayout>
#include <QVBoxLayout>

namespace vesk {

TfmItemDetails::TfmItemDetails(const TItemView& item, int limit, QWidget* owner)
    : TToolDialog(owner) {
    setObjectName(QStringLiteral("fmItemDetails"));
    setWindowTitle(QStringLiteral("Item"));
    lbName = new QLabel(DlgText(item.Name.empty() ? std::string("(no name)") : item.Name), this);
    QFont big = lbName->font();
    big.setPointSize(big.pointSize() + 2);
    lbName->setFont(big);
    QStringList info;
    info << QStringLiteral("Place: ") + ItemPlaceText(item);
    if (item.Reference) {
        info << QStringLiteral("A blueprint's reference by ResRef.");
    } else {
        // A known name is followed by its number, as in "Shield (14)"; without a name the number
        // stands alone.
        info << QStringLiteral("Base item: ") + (item.BaseItemName.empty()
                                                     ? QString::number(item.BaseItem)
                                                     : DlgText(item.BaseItemName) + " (" +
                                                           QString::number(item.BaseItem) + ")");
        info << QStringLiteral("ResRef: ") + DlgText(item.ResRef);
        if (limit > 0) info << QStringLiteral("A stack holds at most %1.").arg(limit);
    }
    for (const std::string& fault : item.Faults)
        info << QStringLiteral("As stored: ") + DlgText(fault);
    lbInfo = new QLabel(info.join(u'\n'), this);
    lbInfo->setWordWrap(true);

    spStack = new QSpinBox(this);
    spStack->setObjectName(QStringLiteral("spStack"));
    spStack->setRange(1, 65535); // the core tells the base item's limit when it is passed
    // A size of zero or less shows as 1, and the range holds a larger one to 65535, so the number
    // shown can differ from the stored one.
    spStack->setValue(item.StackSize > 0 ? item.StackSize : 1);
    // Same order as Flags and cbFlags, since one index serves all of them; reordering one alone
    // would put a value under the wrong label.
    const std::array<std::int32_t, 4> flags = {item.Identified, item.Plot, item.Stolen,
                                               item.Cursed};
    for (std::size_t i = 0; i < cbFlags.size(); ++i) {
        cbFlags[i] = new QCheckBox(QString::fromLatin1(FlagLabel(Flags[i])), this);
        // Only a positive value ticks the box, so 0 and a negative number look alike.
        cbFlags[i]->setChecked(flags[i] > 0);
        FirstFlags[i] = flags[i] > 0;
    }
    spCharges = new QSpinBox(this);
    spCharges->setObjectName(QStringLiteral("spCharges"));
    spCharges->setRange(0, 255);
    spCharges->setValue(item.Charges > 0 ? item.Charges : 0);
    edResRef = new QLineEdit(DlgText(item.ResRef), this);
    edResRef->setObjectName(QStringLiteral("edResRef"));
    // Cuts a longer text already in the box to 16 characters, so FirstResRef has to be read after
    // this.
    edResRef->setMaxLength(16);
    lbProperties = new QListWidget(this);
    lbProperties->setObjectName(QStringLiteral("lbProperties"));
    for (const std::string& p : item.Properties)
        lbProperties->addItem(DlgText(p));
    lbProperties->setSelectionMode(QAbstractItemView::NoSelection);
    lbProperties->setMinimumWidth(300);
    lbProperties->setFixedHeight(90);
    // Read back from the controls, not from item, so that a value adjusted for display does not
    // count as a change. A stored stack size of 0 shows 1 and sets FirstStack to 1; charges of 300
    // show and are remembered as 255.
    FirstStack = spStack->value();
    FirstCharges = spCharges->value();
    FirstResRef = edResRef->text();

    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* form = new QFormLayout;
    if (item.Reference) {
        form->addRow(QStringLiteral("ResRef"), edResRef);
    } else {
        form->addRow(QStringLiteral("Stack size"), spStack);
        auto* flagRow = new QHBoxLayout;
        for (QCheckBox* box : cbFlags)
            flagRow->addWidget(box);
        form->addRow(QStringLiteral("Flags"), flagRow);
        form->addRow(QStringLiteral("Charges"), spCharges);
        form->addRow(QStringLiteral("Properties"), lbProperties);
    }
    // Controls left out of the form layout are still children of the dialog and would appear over
    // its other contents if not hidden. They exist for both kinds of item, so the Changed methods
    // can read them either way.
    for (QWidget* w : std::initializer_list<QWidget*>{spStack, spCharges, lbProperties})
        w->setVisible(!item.Reference);
    for (QCheckBox* box : cbFlags)
        box->setVisible(!item.Reference);
    edResRef->setVisible(item.Reference);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbName);
    layout->addWidget(lbInfo);
    layout->addLayout(form);
    layout->addLayout(ButtonRow({btOK, btCancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace vesk
