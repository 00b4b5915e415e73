/*
 * Fills a read-only table with the differences between a file and its document, as the caller
 * computed them, and lays it out above a close button.
 */
#include "ui/dialogs/Form_Changes.h"

#include "ui/dialogs/Header_Dialogs.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QVBoxLayout>

namespace vesk {

// The whole dialog is built here from the list given, which is not kept; later changes to the
// document do not show.
TfmChanges::TfmChanges(const std::string& fileName, const std::vector<TFieldChange>& changes,
                       QWidget* owner)
    : QDialog(owner) {
    setWindowTitle(QStringLiteral("Changes"));
    // The name arrives as the bytes used on disk, so it is decoded as a file name; only the last
    // part is shown.
    const QString file = QFileInfo(QFile::decodeName(fileName.c_str())).fileName();
    lbFile = new QLabel(
        changes.empty()
            ? QStringLiteral("A save would change nothing in %1.").arg(file)
            : QStringLiteral("What a save would change in %1 (%2):").arg(file).arg(changes.size()),
        this);
    lbFile->setWordWrap(true);

    tvChanges = new QTreeWidget(this);
    tvChanges->setObjectName(QStringLiteral("tvChanges"));
    tvChanges->setColumnCount(3);
    tvChanges->setHeaderLabels({QStringLiteral("Field"), QStringLiteral("In the file"),
                                QStringLiteral("In the document")});
    tvChanges->setRootIsDecorated(false);
    tvChanges->setUniformRowHeights(true);
    tvChanges->setAlternatingRowColors(true);
    tvChanges->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const TFieldChange& c : changes) {
        auto* row = new QTreeWidgetItem(tvChanges);
        row->setText(0, DlgText(c.Path));
        row->setText(1,
                     c.Kind == TFieldChangeKind::Added ? QStringLiteral("(none)") : DlgText(c.Old));
        row->setText(2, c.Kind == TFieldChangeKind::Removed ? QStringLiteral("(none)")
                                                            : DlgText(c.New));
        // Values can be longer than their column, so the tip repeats them in full.
        for (int column = 1; column < 3; ++column)
            row->setToolTip(column, row->text(column));
    }
    tvChanges->header()->setStretchLastSection(true);
    for (int column = 0; column < 2; ++column)
        tvChanges->resizeColumnToContents(column);
    // Must follow the filling of the rows, whose texts set the widths. Content of 100 pixels gives
    // 112, content of 400 stops at 320, and the last column takes what is left.
    for (int column = 0; column < 2; ++column)
        tvChanges->setColumnWidth(column, std::min(tvChanges->columnWidth(column) + 12, 320));

    auto* buttons = new QDialogButtonBox(this);
    // The reject role lets the button end the dialog the same way as Escape does.
    btClose = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbFile);
    layout->addWidget(tvChanges, 1);
    layout->addWidget(buttons);
    resize(760, 420);
}

} // namespace vesk
