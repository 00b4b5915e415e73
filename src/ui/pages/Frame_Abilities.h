// The Abilities page: the spell book of each casting class (known and memorised spells by
// spell level, with the numbers the class may know and prepare beside the counts) and a
// blueprint's special abilities; and the blank page shown behind the others while no
// character is loaded.
//
// The page shows what the file holds, oddities included, and writes only what the user
// does: learn, memorise or remove a spell, mark a memorised spell ready or not, change its
// metamagic, add or remove a special ability. Going over the numbers allowed is shown, not
// refused. The logic is the core's (Class_Spells); the page only shows and asks.
#pragma once

#include "character/Class_Spells.h"
#include "ui/pages/Header_Frames.h"

#include <QListWidget>
#include <QPushButton>

#include <memory>
#include <vector>

namespace vesk {

/// Shown behind the pages while no character is loaded; only its picture.
class TFrameBlank : public TFrameBase {
    Q_OBJECT
public:
    /// Only the picture.
    explicit TFrameBlank(QWidget* parent = nullptr);

protected:
    void ClearControls() override {}
};

class TFrameAbilities : public TFrameBase {
    Q_OBJECT
public:
    /// Builds the page's controls at their places over the picture.
    explicit TFrameAbilities(QWidget* parent = nullptr);

    /// The book chosen: a casting class, or the special abilities (the last item, when the
    /// file has or may have them).
    QComboBox* cbClass;
    /// Spell level 0-9 (and levels the file holds past 9); caster level for a new ability.
    QComboBox* cbLevel;
    /// The known spells of the level, or the special abilities.
    QListWidget* lvKnown;
    /// The memorised spells of the level; the check mark says ready.
    QListWidget* lvMemorized;
    /// The counts beside the numbers allowed (read-only boxes).
    QLineEdit* edKnownCount;
    QLineEdit* edMemorizedCount;
    /// Narrows the spells offered for adding.
    QLineEdit* edFilter;
    /// The spells the book can take at the level, filtered.
    QListWidget* lvSpells;
    /// Metamagic of the selected memorised spell, and of one memorised next.
    QComboBox* cbMetaMagic;
    QPushButton* btLearn;
    QPushButton* btMemorize;
    QPushButton* btRemove;

    /// The user's commands, as the buttons and boxes run them.
    void btLearnClick();
    void btMemorizeClick();
    void btRemoveClick();
    void cbMetaMagicChange();
    void lvMemorizedCheck(QListWidgetItem* item);

protected:
    void FillPage() override;
    void ClearControls() override;

private:
    bool AbilitiesChosen() const;
    const TSpellClass* ChosenClass() const;
    int ChosenLevel() const;
    /// Fills the level box for the book chosen, keeping the level when it can.
    void ShowLevels();
    /// Reads the book again and shows the chosen level; Keep selects that Entry afterwards.
    void ShowBook(const TBicEntry* keep = nullptr);
    void ShowCandidates();
    void ShowMetaMagic(int value);
    /// Reads the book again after a change of one memorised spell and shows its row anew.
    void ShowChangedRow(QListWidgetItem* item, const TBicEntry* entry);
    TBicEntry* SelectedEntry(QListWidget* list) const;
    /// The Entry a row stands for, when the structure still holds it.
    TBicEntry* RowEntry(const QListWidgetItem* item) const;

    std::unique_ptr<TSpellRules> Rules;
    std::vector<TSpellClass> Casters;
    std::vector<TStoredSpell> Book;
    std::vector<TSpecialAbility> Abilities;
    QListWidget* LastList = nullptr; // the list Remove acts on
};

} // namespace vesk
