// TfmAddItem: chooses the item blueprint the Inventory page adds. Its sources: the game
// install (override, haks, the game's index), the open module or saved game, a package file the
// user picks, or a loose blueprint file. A source's blueprints are listed with their names
// (read once when the source is chosen) and searched by a part of the name or the ResRef.
// The window lists and filters through the core (Class_Inventory); it keeps no rules.
#pragma once

#include "character/Class_Inventory.h"
#include "ui/dialogs/Header_Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

namespace vesk {

class TGameInstall;
class TUserInterface;

class TfmAddItem : public TToolDialog {
    Q_OBJECT
public:
    /// Sources of the combo, in order when present.
    enum TSource { srcInstall, srcModule, srcPackage };

    /// Messages and file dialogs go to UI; Install and ModuleFile (a package) may be none.
    TfmAddItem(TUserInterface* ui, const TItemRules& rules, TGameInstall* install,
               const std::string& moduleFile, QWidget* owner = nullptr);

    QComboBox* cbSource;
    QPushButton* btPackage;
    QPushButton* btFile;
    QLineEdit* edSearch;
    TPickGrid* sgFound;
    QPushButton* btOK;
    QPushButton* btCancel;

    /// The source each combo item stands for.
    std::vector<TSource> Sources;
    /// The blueprint chosen (after OK).
    TBlueprintRef Chosen;

    /// Lists the blueprints of a combo item's source (a package asks for its file).
    void cbSourceChange(int index);
    /// Lists the blueprints of a package file.
    void ShowPackage(const std::string& fileName);
    /// "Blueprint File...": a loose item blueprint, chosen at once.
    void btFileClick();
    /// Shows the blueprints of the source that hold the search text.
    void Search();
    /// The blueprints listed, in row order.
    const std::vector<TBlueprintRef>& Found() const { return Listed; }
    /// Chooses a listed row (as a click does).
    void ChooseRow(int row);

    void done(int result) override;

private:
    TUserInterface* UI;
    const TItemRules& Rules;
    TGameInstall* Install;
    std::string ModuleFile;
    std::vector<TBlueprintRef> All, Listed;
};

} // namespace vesk
