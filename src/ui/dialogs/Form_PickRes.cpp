/*
 * Shows a TPickRes's resources in a grid and keeps Logic.Row in step with it. The button and a
 * double-click share btSelectClick(), which lets the logic decide whether the dialog may close.
 */
#include "ui/dialogs/Form_PickRes.h"

#include "documents/Class_PickRes.h"

namespace vesk {

TfmPickRes::TfmPickRes(TPickRes& logic, TUserInterface* ui, QWidget* owner)
    : TToolDialog(owner), Logic(logic), UI(ui) {
    setWindowTitle(DlgText(TPickRes::Caption));

    lbPrompt = new QLabel(DlgText(TPickRes::Prompt), this);
    lbPrompt->setWordWrap(true);
    sgResPick = NewResourceGrid(this);
    btSelect = new QPushButton(tr("&Select"), this);
    btSelect->setDefault(true);
    btCancel = new QPushButton(tr("&Cancel"), this);

    sgResPick->SetRows(ResourceGridRows(Logic.Rows));
    sgResPick->SetCurrentRow(Logic.Row);

    LayOutPicker(this, lbPrompt, sgResPick, btSelect, btCancel);

    connect(sgResPick, &QTableWidget::currentCellChanged, this,
            [this] { Logic.Row = sgResPick->CurrentRow(); });
    connect(sgResPick, &QTableWidget::cellDoubleClicked, this, [this] { btSelectClick(); });
    connect(btSelect, &QPushButton::clicked, this, [this] { btSelectClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmPickRes::btSelectClick() {
    // A starting Row outside the grid changes no cell and so sends no signal; reading the grid
    // again turns it into -1 before the logic looks at it.
    Logic.Row = sgResPick->CurrentRow();
    if (Logic.SelectPressed(UI)) accept();
}

} // namespace vesk
