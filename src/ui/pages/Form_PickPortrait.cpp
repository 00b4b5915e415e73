#include "ui/pages/Form_PickPortrait.h"

#include "character/Header_InstallLists.h"
#include "documents/TUserInterface.h"
#include "platform/Header_Pictures.h"
#include "ui/main/Header_GameInstall.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

namespace vesk {

const char* const PortraitCatalogueMissingMessage =
    "The file Portraits.vesk.txt, in your Portraits directory,\r"
    "could not be found. This file is required to browse for\r"
    "portraits. You may need to re-install Vesk, or the file\r"
    "may be currently unavailable.";
const char* const GamePortraitsCategory = "Your game";

namespace {

// Draws a thumbnail cell: the usual cell background (so the selected cell shows as selected)
// and the picture of the cell's name at its natural size; no text.
class TPortraitCellDelegate : public QStyledItemDelegate {
public:
    // The grid becomes the delegate's parent and so its owner, which means BrowseGrid must exist
    // before the delegate is made; setItemDelegate itself takes no ownership.
    explicit TPortraitCellDelegate(TfmPickPortrait* form)
        : QStyledItemDelegate(form->BrowseGrid), Form(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget* view = opt.widget;
        QStyle* style = view ? view->style() : Form->style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, view);
        const QImage picture = Form->PortraitPicture(Form->NameAt(index.column()));
        // The background is already drawn, so a cell whose picture cannot be loaded still appears,
        // and still shows its selection.
        if (picture.isNull()) return;
        painter->save();
        // The picture is not scaled, so the clip keeps a large one from spilling into the next
        // cell. With an 80 by 116 cell and an inset of 8, a picture of 64 by 100 has equal margins
        // all round.
        painter->setClipRect(option.rect, Qt::IntersectClip);
        painter->drawImage(option.rect.topLeft() +
                               QPoint(TfmPickPortrait::PictureInset, TfmPickPortrait::PictureInset),
                           picture);
        painter->restore();
    }

private:
    // Not owned. The form outlives this pointer's use, because the delegate belongs to the grid
    // and the grid to the form.
    TfmPickPortrait* Form;
};

// A one-row grid of fixed cells without headers, as both grids are.
void SetUpRow(QTableWidget* grid) {
    grid->setRowCount(1);
    grid->setColumnCount(0);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    for (QHeaderView* header : {grid->horizontalHeader(), grid->verticalHeader()}) {
        // Lowers the headers' minimum so that it cannot override the cell size set below; the
        // fixed mode then keeps the user from dragging sections.
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    // A section holds its cell and the grid line after it.
    grid->horizontalHeader()->setDefaultSectionSize(TfmPickPortrait::CellWidth + 1);
    grid->verticalHeader()->setDefaultSectionSize(TfmPickPortrait::CellHeight + 1);
    grid->setRowHeight(0, TfmPickPortrait::CellHeight + 1);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setTabKeyNavigation(false);
    grid->setWordWrap(false);
}

} // namespace

TfmPickPortrait::TfmPickPortrait(TUserInterface* ui, QWidget* owner) : TToolDialog(owner), UI(ui) {
    setObjectName(QStringLiteral("fmPickPortrait"));
    setWindowTitle(QStringLiteral("Tleilaxu"));
    // Wide enough for several pictures side by side, and wider still as the user drags it; the
    // one row of pictures keeps the height.
    setMinimumSize(357, 213);
    setMaximumHeight(213);
    resize(ShownWidth, 213);

    BrowseGrid = new QTableWidget(this);
    BrowseGrid->setObjectName(QStringLiteral("BrowseGrid"));
    BrowseGrid->setGeometry(8, 8, 337, 137);
    SetUpRow(BrowseGrid);
    BrowseGrid->setItemDelegate(new TPortraitCellDelegate(this));

    BrowseList = new QTableWidget(this);
    BrowseList->setObjectName(QStringLiteral("BrowseList"));
    BrowseList->setGeometry(8, 8, 337, 137);
    SetUpRow(BrowseList);
    BrowseList->hide();

    cbRace = new QComboBox(this);
    cbRace->setObjectName(QStringLiteral("cbRace"));
    cbRace->setGeometry(8, 152, 129, 21);
    cbGender = new QComboBox(this);
    cbGender->setObjectName(QStringLiteral("cbGender"));
    cbGender->setGeometry(8, 184, 129, 21);
    cbGender->addItems(
        {QStringLiteral("( All )"), QStringLiteral("Male"), QStringLiteral("Female")});

    edPortrait = new QLineEdit(this);
    edPortrait->setObjectName(QStringLiteral("edPortrait"));
    edPortrait->setGeometry(152, 152, 193, 21);
    edPortrait->setReadOnly(true);

    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setGeometry(192, 184, 75, 25);
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setGeometry(272, 184, 75, 25);
    PlaceControls();
    // Escape rejects the dialog, which is what Cancel does.

    connect(BrowseGrid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (row == 0) BrowseGridSelect(column);
    });
    connect(cbRace, &QComboBox::currentIndexChanged, this, [this] {
        if (!Filling) ShowPortraits();
    });
    connect(cbGender, &QComboBox::currentIndexChanged, this, [this] {
        if (!Filling) ShowPortraits();
    });
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QImage TfmPickPortrait::PortraitPicture(const QString& name) {
    auto found = Pictures.constFind(name);
    if (found != Pictures.constEnd()) return *found;
    // The game's own picture wins, and the .jpg in the Portraits folder is tried only when there
    // is none.
    QImage picture = GamePortrait(name);
    if (picture.isNull()) picture = LoadPicture(PortraitsFolder + name + QStringLiteral(".jpg"));
    // Null pictures are stored too, otherwise each repaint of such a cell would search for the
    // file again.
    Pictures.insert(name, picture);
    return picture;
}

QString TfmPickPortrait::NameAt(int column) const {
    // The item is null for a column outside the row, and the empty name returned then stands for
    // no portrait.
    const QTableWidgetItem* item = BrowseList->item(0, column);
    return item ? item->text() : QString();
}

void TfmPickPortrait::done(int result) {
    // Accept and reject both end in done, so this is the one place where the choice is handed
    // over. After Cancel, PortraitName still holds what the caller put in.
    if (result == QDialog::Accepted) PortraitName = edPortrait->text();
    TToolDialog::done(result);
}

void TfmPickPortrait::PlaceControls() {
    // The grids take the width; the name and the buttons keep to the right edge.
    const int w = width();
    BrowseGrid->setGeometry(8, 8, w - 20, 137);
    BrowseList->setGeometry(8, 8, w - 20, 137);
    edPortrait->setGeometry(w - 205, 152, 193, 21);
    btOK->setGeometry(w - 165, 184, 75, 25);
    btCancel->setGeometry(w - 85, 184, 75, 25);
}

void TfmPickPortrait::resizeEvent(QResizeEvent* event) {
    TToolDialog::resizeEvent(event);
    PlaceControls();
}

void TfmPickPortrait::showEvent(QShowEvent* event) {
    TToolDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Reloading then would throw away the user's filters and selection.
    if (event->spontaneous()) return;
    const QString catalogue = PortraitsFolder + QLatin1String(PortraitCatalogueName);
    if (!QFileInfo(catalogue).isFile()) {
        // A dialog cannot end inside its own show: exec() starts its loop afterwards.
        QTimer::singleShot(0, this, [this] {
            if (UI) UI->ShowMessage(PortraitCatalogueMissingMessage);
            reject();
        });
        return;
    }
    FormShow();
}

void TfmPickPortrait::FormShow() {
    edPortrait->setText(PortraitName);
    // Emptied on each showing, so pictures that have changed since, including ones that were
    // missing, are looked up afresh.
    Pictures.clear();
    ReadPortraitCatalogue(
        QFile::encodeName(PortraitsFolder + QLatin1String(PortraitCatalogueName)).toStdString(),
        Catalogue);
    // The game's own portraits (a hak's among them) first: the browser opens on the last
    // category holding the portrait, so a shipped one keeps its race's category.
    if (TGameInstall* install = CurrentInstall()) {
        TPortraitCategory game = InstallPortraitCategory(*install, GamePortraitsCategory);
        // Must happen before the combo is filled and the portrait preselected, since both work
        // with positions in Catalogue. An install without portraits adds no empty category.
        if (!game.All.empty()) Catalogue.insert(Catalogue.begin(), std::move(game));
    }

    Filling = true;
    cbRace->clear();
    cbRace->addItem(QStringLiteral("( All )"));
    for (const TPortraitCategory& category : Catalogue)
        cbRace->addItem(DlgText(category.Name));
    cbRace->setCurrentIndex(0);
    cbGender->setCurrentIndex(static_cast<int>(TPortraitGender::All));
    if (!edPortrait->text().isEmpty()) {
        const TPortraitPreselection at = PreselectPortrait(Catalogue, DlgBytes(edPortrait->text()));
        // "( All )" takes entry 0 of the combo, so a category's entry is one above its place in
        // Catalogue: category 0 is entry 1. ShowPortraits takes the one off again.
        cbRace->setCurrentIndex(at.Category + 1);
        cbGender->setCurrentIndex(static_cast<int>(at.Gender));
    }
    Filling = false;
    ShowPortraits();
}

void TfmPickPortrait::ShowPortraits() {
    // Kept because the selections below run BrowseGridSelect, which overwrites edPortrait; the
    // last line puts it back.
    const QString remembered = edPortrait->text();
    const int category = cbRace->currentIndex() - 1; // position 0 is "( All )"
    const int gender = cbGender->currentIndex();
    const std::vector<std::string> names = CollectPortraitNames(
        Catalogue, category, gender < 0 ? TPortraitGender::All : TPortraitGender(gender));
    const int count = static_cast<int>(names.size());

    // BrowseList first, so that every cell the grid makes current already has its name.
    BrowseList->clearContents();
    BrowseList->setColumnCount(count);
    for (int c = 0; c < count; ++c)
        BrowseList->setItem(0, c, new QTableWidgetItem(DlgText(names[std::size_t(c)])));
    BrowseGrid->setColumnCount(count);

    auto select = [this](int column) {
        BrowseGrid->setCurrentCell(0, column);
        BrowseGrid->scrollTo(BrowseGrid->model()->index(0, column));
    };
    if (count > 0) {
        select(0);
        const int at = FindPortraitName(names, DlgBytes(remembered));
        if (at >= 0) {
            // The next cell first, so the chosen one is not left at the very edge.
            if (at < count - 1) select(at + 1);
            select(at);
        }
    }
    // Two filters can give rows of equal length with the same cell current. The grid itself then
    // sees no change, so the repaint must be asked for or the old thumbnails would stay.
    BrowseGrid->viewport()->update();
    edPortrait->setText(remembered);
}

void TfmPickPortrait::BrowseGridSelect(int column) {
    if (column < 0) return;
    edPortrait->setText(NameAt(column));
}

} // namespace vesk
