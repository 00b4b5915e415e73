#include "ui/dialogs/Form_PickPC.h"

#include "documents/Form_PickPC.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vesk {

TfmPickPC::TfmPickPC(TPickPC& data, QWidget* owner) : TToolDialog(owner), Data(data) {
    setWindowTitle(DlgText(TPickPC::Caption));

    lbPrompt = new QLabel(DlgText(TPickPC::Prompt), this);
    lbPrompt->setWordWrap(true);
    QStringList titles;
    for (const char* t : TPickPC::Titles)
        titles << DlgText(t);
    sgPCPick =
        new TPickGrid(titles, {TPickPC::ColumnWidth, TPickPC::ColumnWidth, TPickPC::ColumnWidth},
                      TPickPC::RowHeight, this);
    sgPCPick->setObjectName("sgPCPick");
    btSelect = new QPushButton(tr("&Select"), this);
    btSelect->setDefault(true);
    btCancel = new QPushButton(tr("&Cancel"), this);

    std::vector<QStringList> rows;
    for (const auto& r : Data.Rows)
        rows.push_back({DlgText(r[0]), DlgText(r[1]), DlgText(r[2])});
    sgPCPick->SetRows(rows);
    sgPCPick->SetCurrentRow(Data.Row);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSelect);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(lbPrompt);
    layout->addWidget(sgPCPick);
    layout->addLayout(buttons);
    lbPrompt->setFixedWidth(sgPCPick->sizeHint().width());

    connect(sgPCPick, &QTableWidget::currentCellChanged, this,
            [this] { Data.Row = sgPCPick->CurrentRow(); });
    connect(sgPCPick, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    connect(btSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace vesk
