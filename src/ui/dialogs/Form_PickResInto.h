// "Target Resource": where in a package a structure is saved, as a new resource (name box and
// type list) or over an existing one (the package's resources in a grid). The dialog renders a
// TPickResInto, forwards each move of the user to it and shows the state it answers; "&OK" and
// a double-click on the grid close only when the logic agrees. Without an old package the
// grid is empty, disabled and painted in the button face colour.
#pragma once

#include "ui/dialogs/Header_Dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vesk {

class TPickResInto;
class TUserInterface;

class TfmPickResInto : public TToolDialog {
public:
    /// Shows Logic's state; refusals and questions go to UI; centred on Owner.
    TfmPickResInto(TPickResInto& logic, TUserInterface* ui, QWidget* owner = nullptr);

    QLabel* lbHeadline = nullptr;
    QRadioButton* radNew = nullptr;
    QLineEdit* edNew = nullptr;
    QLabel* lbType = nullptr;
    QComboBox* cbType = nullptr;
    QRadioButton* radReplace = nullptr;
    TPickGrid* sgResPick = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Shows the logic's choice of radio button, grid row and type.
    void Render();
    void btOKClick();

    TPickResInto& Logic;
    TUserInterface* UI;
    bool Rendering = false;
};

} // namespace vesk
