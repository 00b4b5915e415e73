#include "ui/dialogs/Form_PickRes.h"

#include "documents/Form_PickRes.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vesk {

TfmPickRes::TfmPickRes(TPickRes& logic, TUserInterface* ui, QWidget* owner)
    : TToolDialog(owner), Logic(logic), UI(ui) {
    setWindowTitle(DlgText(TPickRes::Caption));

    lbPrompt = new QLabel(DlgText(TPickRes::Prompt), this);
    lbPrompt->setWordWrap(true);
    sgResPick =
        new TPickGrid({DlgText(TPickRes::NameTitle), DlgText(TPickRes::TypeTitle)},
                      {TPickRes::NameWidth, TPickRes::TypeWidth}, TPickRes::RowHeight, this);
    sgResPick->setObjectName("sgResPick");
    btSelect = new QPushButton(tr("&Select"), this);
    btSelect->setDefault(true);
    btCancel = new QPushButton(tr("&Cancel"), this);

    std::vector<QStringList> rows;
    for (const TResRow& r : Logic.Rows)
        rows.push_back({DlgText(r.Name), DlgText(r.Type)});
    sgResPick->SetRows(rows);
    sgResPick->SetCurrentRow(Logic.Row);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSelect);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(lbPrompt);
    layout->addWidget(sgResPick);
    layout->addLayout(buttons);
    // The prompt wraps at the grid's width rather than widening the window.
    lbPrompt->setFixedWidth(sgResPick->sizeHint().width());

    connect(sgResPick, &QTableWidget::currentCellChanged, this,
            [this] { Logic.Row = sgResPick->CurrentRow(); });
    connect(sgResPick, &QTableWidget::cellDoubleClicked, this, [this] { btSelectClick(); });
    connect(btSelect, &QPushButton::clicked, this, [this] { btSelectClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmPickRes::btSelectClick() {
    Logic.Row = sgResPick->CurrentRow();
    if (Logic.SelectPressed(UI)) accept();
}

} // namespace vesk
