// "Select Player": the grid of the players found in a module's player list. It has no logic:
// "&Select" and a double-click close it with OK, "&Cancel" and Escape with Cancel; the data's
// Row follows the current grid row.
#pragma once

#include "ui/dialogs/Header_Dialogs.h"

#include <QLabel>
#include <QPushButton>

namespace vesk {

class TPickPC;

class TfmPickPC : public TToolDialog {
public:
    /// Shows Data's rows, centred on Owner.
    TfmPickPC(TPickPC& data, QWidget* owner = nullptr);

    QLabel* lbPrompt = nullptr;
    TPickGrid* sgPCPick = nullptr;
    QPushButton* btSelect = nullptr;
    QPushButton* btCancel = nullptr;

private:
    TPickPC& Data;
};

} // namespace vesk
