// TfmCheckCharacter, "Check Character": the legality audit of the loaded character by the
// install's own tables, as a list of findings (level, rule, what the character has and what
// the tables allow) and the rules that could not be checked. A finding opens the page or the
// wizard where it can be mended.
#pragma once

#include "character/Class_Audit.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>

namespace vesk {

class TNwnData;
class TGameInstall;

class TfmCheckCharacter : public QDialog {
    Q_OBJECT
public:
    /// Judges the character by the install's tables (none: says so) and lists the result.
    TfmCheckCharacter(TNwnData& data, TGameInstall* install, QWidget* parent = nullptr);

    /// The place of the finding chosen with "&Go to" or a double click; valid after accept().
    TFixPlace ChosenPlace() const { return Chosen; }
    /// The level of that finding (0: the character as a whole).
    int ChosenLevel() const { return ChosenLevelNumber; }
    const TAuditReport& Report() const { return Audit; }

    QLabel* lbSummary;
    QTreeWidget* tvFindings;
    /// The whole text of the finding chosen, wrapped (the list's column elides long ones).
    QLabel* lbFinding;
    QLabel* lbNotChecked;
    QListWidget* lbxNotChecked;
    QPushButton* btGoTo;
    QPushButton* btClose;

private:
    void CreateControls();
    void FillControls();
    void btGoToClick();
    void tvFindingsChange();

    TAuditReport Audit;
    TFixPlace Chosen = TFixPlace::Journal;
    int ChosenLevelNumber = 0;
};

/// The page (1-7) of the character sheet where a finding can be mended; 0: the Classes and
/// Levels Wizard's progress journal.
int FixPage(TFixPlace place);

} // namespace vesk
