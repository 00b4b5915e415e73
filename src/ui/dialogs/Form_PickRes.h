// "Select Resource": the grid of a package's resources from which the user picks the one to
// load. The dialog shows a TPickRes and keeps its Row on the current grid row; "&Select" and a
// double-click ask the logic whether to close (it confirms types that are no ITP structure).
#pragma once

#include "ui/dialogs/Header_Dialogs.h"

#include <QLabel>
#include <QPushButton>

namespace vesk {

class TPickRes;
class TUserInterface;

class TfmPickRes : public TToolDialog {
public:
    /// Shows Logic's rows; questions go to UI; centred on Owner.
    TfmPickRes(TPickRes& logic, TUserInterface* ui, QWidget* owner = nullptr);

    QLabel* lbPrompt = nullptr;
    TPickGrid* sgResPick = nullptr;
    QPushButton* btSelect = nullptr;
    QPushButton* btCancel = nullptr;

private:
    void btSelectClick();

    TPickRes& Logic;
    TUserInterface* UI;
};

} // namespace vesk
