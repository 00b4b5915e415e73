// The audit's dialog: built in one place, filled from the core's report, one slot.
#include "ui/main/Form_CheckCharacter.h"

#include "platform/Header_CodePage.h"
#include "resources/Class_GameInstall.h"
#include "structures/Class_NwnData.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Journal and any value outside the enum leave the switch and get the text after it. The cases
// mirror those of FixPage: a place added to one needs its counterpart in the other, or the list
// names a different page from the one that opens.
const char* PlaceName(TFixPlace p) {
    switch (p) {
    case TFixPlace::Vitals:
        return "Vitals page";
    case TFixPlace::Stats:
        return "Stats page";
    case TFixPlace::Classes:
        return "Classes page";
    case TFixPlace::Skills:
        return "Skills page";
    case TFixPlace::Feats:
        return "Feats page";
    case TFixPlace::Journal:
        break;
    }
    return "Progress journal";
}

} // namespace

// The numbers are the page numbers the main window's ShowPage takes. 0 is no page: the main window
// tests for it and opens the Classes and Levels Wizard at the finding's level instead.
int FixPage(TFixPlace place) {
    switch (place) {
    case TFixPlace::Vitals:
        return 1;
    case TFixPlace::Stats:
        return 3;
    case TFixPlace::Classes:
        return 4;
    case TFixPlace::Skills:
        return 5;
    case TFixPlace::Feats:
        return 6;
    case TFixPlace::Journal:
        break;
    }
    return 0;
}

// The audit runs to its end before any control exists, and the controls must be created before
// they are filled, because FillControls writes through their pointers.
TfmCheckCharacter::TfmCheckCharacter(TNwnData& data, TGameInstall* install, QWidget* parent)
    : QDialog(parent) {
    if (install && install->IsValid()) {
        TRuleTables tables(*install);
        Audit = AuditCharacter(data, tables);
    } else {
        // FillControls compares against this exact text to add the hint about the Options, so the
        // two literals have to change together.
        Audit.Error = "no game tables found";
    }
    CreateControls();
    FillControls();
}

void TfmCheckCharacter::CreateControls() {
    setObjectName(QStringLiteral("fmCheckCharacter"));
    setWindowTitle(QStringLiteral("Check Character"));
    resize(720, 440);
    lbSummary = new QLabel(this);
    lbSummary->setObjectName(QStringLiteral("lbSummary"));
    lbSummary->setWordWrap(true);
    tvFindings = new QTreeWidget(this);
    tvFindings->setObjectName(QStringLiteral("tvFindings"));
    tvFindings->setColumnCount(4);
    tvFindings->setHeaderLabels({QStringLiteral("Level"), QStringLiteral("Rule"),
                                 QStringLiteral("Finding"), QStringLiteral("Mend on")});
    tvFindings->setRootIsDecorated(false);
    tvFindings->setWordWrap(true);
    tvFindings->setUniformRowHeights(false);
    // Qt stretches the last column of a tree by default. That is turned off so that the finding's
    // text in column 2 takes the spare width and "Mend on" stays as wide as its contents.
    tvFindings->header()->setStretchLastSection(false);
    tvFindings->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tvFindings->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    tvFindings->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    tvFindings->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    lbFinding = new QLabel(this);
    lbFinding->setObjectName(QStringLiteral("lbFinding"));
    lbFinding->setWordWrap(true);
    lbFinding->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for three lines is kept from the start, so moving between findings of one to three
    // lines need not shift the controls below.
    lbFinding->setMinimumHeight(lbFinding->fontMetrics().lineSpacing() * 3);
    lbFinding->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbNotChecked = new QLabel(QStringLiteral("Not checked (a table the install lacks):"), this);
    lbxNotChecked = new QListWidget(this);
    lbxNotChecked->setObjectName(QStringLiteral("lbxNotChecked"));
    lbxNotChecked->setMaximumHeight(110);
    btGoTo = new QPushButton(QStringLiteral("&Go to"), this);
    btGoTo->setObjectName(QStringLiteral("btGoTo"));
    btClose = new QPushButton(QStringLiteral("&Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btGoTo);
    buttons->addWidget(btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbSummary);
    layout->addWidget(tvFindings, 1);
    layout->addWidget(lbFinding);
    layout->addWidget(lbNotChecked);
    layout->addWidget(lbxNotChecked);
    layout->addLayout(buttons);

    connect(btGoTo, &QPushButton::clicked, this, &TfmCheckCharacter::btGoToClick);
    // Closing rejects the dialog, which tells the caller that no finding was chosen and that the
    // chosen place and level mean nothing.
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(tvFindings, &QTreeWidget::itemDoubleClicked, this, [this] { btGoToClick(); });
    connect(tvFindings, &QTreeWidget::currentItemChanged, this,
            &TfmCheckCharacter::tvFindingsChange);
}

void TfmCheckCharacter::FillControls() {
    if (!Audit.Judged) {
        lbSummary->setText(QStringLiteral("Nothing was checked: ") + ToQt(Audit.Error) +
                           (Audit.Error == "no game tables found"
                                ? QStringLiteral(". Give the game's folder in the Options.")
                                : QStringLiteral(".")));
    } else if (Audit.Findings.empty()) {
        lbSummary->setText(QStringLiteral("No finding: every level follows the install's tables."));
    } else {
        lbSummary->setText(QString::number(Audit.Findings.size()) +
                           (Audit.Findings.size() == 1 ? QStringLiteral(" finding")
                                                       : QStringLiteral(" findings")) +
                           QStringLiteral(" by the install's tables. Choose one and Go to "
                                          "where it can be mended."));
    }
    // Rows are added in the order of Audit.Findings, and both handlers use the row number as an
    // index into it. Sorting the tree or inserting other top-level rows would make them read the
    // wrong finding.
    for (const TFinding& f : Audit.Findings) {
        auto* item = new QTreeWidgetItem(tvFindings);
        // Level 0 stands for the character as a whole and is shown as "all".
        item->setText(0, f.Level > 0 ? QString::number(f.Level) : QStringLiteral("all"));
        item->setText(1, ToQt(f.Rule));
        item->setText(2, ToQt(f.Message));
        item->setToolTip(2, ToQt(f.Message));
        item->setText(3, QString::fromLatin1(PlaceName(f.Place)));
    }
    for (const std::string& n : Audit.NotChecked)
        lbxNotChecked->addItem(ToQt(n));
    lbNotChecked->setVisible(!Audit.NotChecked.empty());
    lbxNotChecked->setVisible(!Audit.NotChecked.empty());
    if (tvFindings->topLevelItemCount() > 0)
        tvFindings->setCurrentItem(tvFindings->topLevelItem(0));
    // With findings, choosing the first row has already run this through the signal. With none no
    // signal comes, and this call is what disables the Go to button.
    tvFindingsChange();
    tvFindings->setVisible(Audit.Judged);
    lbFinding->setVisible(Audit.Judged && !Audit.Findings.empty());
}

void TfmCheckCharacter::tvFindingsChange() {
    // Without a current item the lookup gives -1, which disables the button and empties the text.
    const int row = tvFindings->indexOfTopLevelItem(tvFindings->currentItem());
    btGoTo->setEnabled(row >= 0);
    lbFinding->setText(row >= 0 ? ToQt(Audit.Findings[static_cast<std::size_t>(row)].Message)
                                : QString());
}

void TfmCheckCharacter::btGoToClick() {
    const int row = tvFindings->indexOfTopLevelItem(tvFindings->currentItem());
    if (row < 0 || row >= static_cast<int>(Audit.Findings.size())) return;
    // Place and level are stored before accept() ends the dialog, as the caller reads them as soon
    // as exec returns.
    Chosen = Audit.Findings[static_cast<std::size_t>(row)].Place;
    ChosenLevelNumber = Audit.Findings[static_cast<std::size_t>(row)].Level;
    accept();
}

} // namespace vesk
