#include "ui/dialogs/Form_PickPC.h"

#include "documents/Class_PickPC.h"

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
    sgPCPick->FitColumnsToContents();
    sgPCPick->SetCurrentRow(Data.Row);

    LayOutPicker(this, lbPrompt, sgPCPick, btSelect, btCancel);

    connect(sgPCPick, &QTableWidget::currentCellChanged, this,
            [this] { Data.Row = sgPCPick->CurrentRow(); });
    connect(sgPCPick, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    connect(btSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace vesk
