// TfmItemDetails: one item of the Inventory page. Shows its name, base item, ResRef, place,
// what is wrong with it as stored, and its properties (read-only); lets the user set the
// stack size, Identified, Plot, Stolen, Cursed and the charges, or, for a blueprint's
// reference, the ResRef it names. The page writes only what the user changed, through the core.
#pragma once

#include "character/Class_Inventory.h"
#include "ui/dialogs/Header_Dialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

#include <array>

namespace vesk {

class TfmItemDetails : public TToolDialog {
    Q_OBJECT
public:
    /// Shows Item; Limit is the largest stack its base item allows (none known: 0).
    TfmItemDetails(const TItemView& item, int limit, QWidget* owner = nullptr);

    QLabel* lbName;
    QLabel* lbInfo;
    QSpinBox* spStack;
    std::array<QCheckBox*, 4> cbFlags{}; // Identified, Plot, Stolen, Cursed
    QSpinBox* spCharges;
    QLineEdit* edResRef;
    QListWidget* lbProperties;
    QPushButton* btOK;
    QPushButton* btCancel;

    /// The flags of cbFlags in order.
    static constexpr std::array<TItemFlag, 4> Flags = {TItemFlag::Identified, TItemFlag::Plot,
                                                       TItemFlag::Stolen, TItemFlag::Cursed};
    /// Whether a control's value differs from what it showed at first.
    bool StackChanged() const { return spStack->value() != FirstStack; }
    bool FlagChanged(int i) const {
        return cbFlags[static_cast<std::size_t>(i)]->isChecked() !=
               FirstFlags[static_cast<std::size_t>(i)];
    }
    bool ChargesChanged() const { return spCharges->value() != FirstCharges; }
    bool ResRefChanged() const { return edResRef->text() != FirstResRef; }

private:
    int FirstStack, FirstCharges;
    std::array<bool, 4> FirstFlags{};
    QString FirstResRef;
};

} // namespace vesk
