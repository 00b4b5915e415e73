/*
 * Lets the user choose between a new resource and an existing row, with the state held by
 * TPickResInto. Widget signals pass a change to Logic, and Render() then copies Logic's radio
 * choice, type and grid row back into the widgets. The Rendering flag marks that copying, so the
 * signals it causes are not taken for user input. The name box stands apart: its text goes to
 * Logic as it is typed, and Render() does not touch it.
 */
#include "ui/dialogs/Form_PickResInto.h"

#include "documents/Class_PickResInto.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vesk {

TfmPickResInto::TfmPickResInto(TPickResInto& logic, TUserInterface* ui, QWidget* owner)
    : TToolDialog(owner), Logic(logic), UI(ui) {
    setWindowTitle(DlgText(TPickResInto::Caption));

    // ---- widgets ----
    lbHeadline = new QLabel(DlgText(TPickResInto::Headline), this);
    radNew = new QRadioButton(DlgText(TPickResInto::NewCaption), this);
    edNew = new QLineEdit(this);
    edNew->setObjectName("edNew");
    lbType = new QLabel(DlgText(TPickResInto::TypeCaption), this);
    cbType = new QComboBox(this);
    cbType->setObjectName("cbType");
    cbType->setEditable(false);
    cbType->setMaxVisibleItems(16);
    // Adding the first entry makes it current and emits currentIndexChanged. The handler is
    // connected later, so Logic.TypeIndex survives the filling and Render() can apply it.
    for (const std::string& t : Logic.Types)
        cbType->addItem(DlgText(t));
    lbType->setBuddy(cbType);
    radReplace = new QRadioButton(DlgText(TPickResInto::ReplaceCaption), this);
    sgResPick = NewResourceGrid(this);
    btOK = new QPushButton(tr("&OK"), this);
    btOK->setDefault(true);
    btCancel = new QPushButton(tr("&Cancel"), this);

    // ---- the state handed in ----
    edNew->setText(DlgText(Logic.Name));
    if (Logic.GridEnabled) {
        sgResPick->SetRows(ResourceGridRows(Logic.Rows));
    } else {
        sgResPick->SetRows({});
        sgResPick->setEnabled(false);
        QPalette pal = sgResPick->palette();
        // Setting the colour in each group keeps the grid's look the same whether the window is
        // active or not and while the grid itself is disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setColor(group, QPalette::Base, pal.color(group, QPalette::Button));
        sgResPick->setPalette(pal);
        sgResPick->viewport()->setAutoFillBackground(true);
    }
    radReplace->setEnabled(Logic.ReplaceEnabled);
    Render();

    // ---- layout ----
    auto* newRow = new QGridLayout;
    newRow->setContentsMargins(18, 0, 0, 0);
    newRow->addWidget(lbType, 0, 1);
    newRow->addWidget(edNew, 1, 0);
    newRow->addWidget(cbType, 1, 1);
    newRow->setColumnStretch(0, 1);
    auto* grid = new QHBoxLayout;
    grid->setContentsMargins(18, 0, 0, 0);
    grid->addWidget(sgResPick);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(lbHeadline);
    layout->addWidget(radNew);
    layout->addLayout(newRow);
    layout->addSpacing(4);
    layout->addWidget(radReplace);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({btOK, btCancel}));

    // ---- events ----
    edNew->installEventFilter(this);
    // textEdited reports the user's typing but not setText(), so the initial name set above would
    // not come back through here in any case.
    connect(edNew, &QLineEdit::textEdited, this,
            [this](const QString& text) { Logic.Name = DlgBytes(text); });
    connect(cbType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (Rendering) return;
        Logic.TypeChanged(index);
        Render();
    });
    // clicked, unlike toggled, is not emitted by setChecked(), so the radio buttons need no
    // Rendering test.
    connect(radNew, &QRadioButton::clicked, this, [this] {
        Logic.NewChecked = true;
        Render();
    });
    connect(radReplace, &QRadioButton::clicked, this, [this] {
        Logic.NewChecked = false;
        Render();
    });
    // A click, or a keyboard move inside the grid, picks the row to overwrite.
    connect(sgResPick, &QTableWidget::cellClicked, this, [this](int row) {
        // Clicking the row that is already current changes no cell, so only this signal reports
        // it. Clicking another row reaches GridClicked() twice with the same number: first for the
        // changed cell, then for the click.
        Logic.GridClicked(row);
        Render();
    });
    connect(sgResPick, &QTableWidget::currentCellChanged, this, [this](int row) {
        // A negative row means that the current cell was cleared, which is no choice of a
        // resource.
        if (Rendering || row < 0) return;
        Logic.GridClicked(row);
        Render();
    });
    connect(sgResPick, &QTableWidget::cellDoubleClicked, this, [this] { btOKClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmPickResInto::Render() {
    Rendering = true;
    // The two buttons share a parent and exclude each other. With NewChecked false, Qt refuses to
    // uncheck radNew while it is the checked one; checking radReplace on the next line is what
    // clears it.
    radNew->setChecked(Logic.NewChecked);
    radReplace->setChecked(!Logic.NewChecked);
    if (cbType->currentIndex() != Logic.TypeIndex) cbType->setCurrentIndex(Logic.TypeIndex);
    // A disabled grid has no rows, so Logic.Row is not applied to it.
    if (Logic.GridEnabled && sgResPick->CurrentRow() != Logic.Row)
        sgResPick->SetCurrentRow(Logic.Row);
    Rendering = false;
}

void TfmPickResInto::showEvent(QShowEvent* event) {
    TToolDialog::showEvent(event);
    // A disabled grid cannot take the focus, so the name box gets it even when the logic asks for
    // the grid.
    if (Logic.Focus == TPickResInto::TFocus::Grid && sgResPick->isEnabled())
        sgResPick->setFocus(Qt::OtherFocusReason);
    else
        edNew->setFocus(Qt::OtherFocusReason);
}

bool TfmPickResInto::eventFilter(QObject* watched, QEvent* event) {
    // Entering the name box chooses a new resource; the window merely becoming active again
    // (after a message box) is no entering.
    if (watched == edNew && event->type() == QEvent::FocusIn) {
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        // PopupFocusReason covers the focus coming back from a popup, such as the box's own
        // context menu.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            Logic.NameEntered();
            Render();
        }
    }
    // The focus event is only observed here; it is passed on so that the name box still handles
    // it.
    return TToolDialog::eventFilter(watched, event);
}

void TfmPickResInto::btOKClick() {
    // Text that was set by code never went through textEdited, so the box is read once more before
    // the logic judges the name.
    Logic.Name = DlgBytes(edNew->text());
    if (Logic.OKPressed(UI)) accept();
}

} // namespace vesk
