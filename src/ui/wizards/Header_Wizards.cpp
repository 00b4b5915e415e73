/*
 * Supports the wizard pages with a number reader, a side picture that changes on a click and a
 * two-column grid of names and limited numbers. TSidePicture asks TPictureOrder for the next index
 * and hands the old and new images to HarmFade. In TValueGrid an edit in column 1 raises
 * itemChanged, which runs Validate to rewrite the cell within 0 to MaxValue. TGridDelegate
 * remembers the open editor so that CommitEdit can push a half-typed value through that same path.
 */
#include "ui/wizards/Header_Wizards.h"

#include "platform/Header_Pictures.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QRandomGenerator>

#include <algorithm>
#include <limits>

namespace vesk {

// Stops at the first character that is not an ASCII digit: "12 abc" gives 12, while "abc", "-5"
// and an empty text give 0.
int LeadingNumber(const QString& text) {
    long long n = 0;
    for (QChar c : text) {
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give a
        // wrong value.
        if (!c.isDigit() || c.unicode() > 127) break;
        // Capping at every digit keeps the next multiplication within long long, however long the
        // run of digits is.
        n = std::min<long long>(n * 10 + (c.unicode() - '0'), std::numeric_limits<int>::max());
    }
    return static_cast<int>(n);
}

// ---- TPictureOrder ---------------------------------------------------------------------

int TPictureOrder::Next(int count, bool initial, const TRandom& random) {
    if (count <= 0) return -1;
    if (initial) {
        FHistory.assign(1, 0);
        return 0;
    }
    // One picture has nothing to change to, and drawing "one not shown yet" would never end.
    if (count < 2) return -1;
    // Once every picture has had its turn, only the last one stays in the history, so the loop
    // below has something to find and the same picture never comes twice running. With 3 pictures
    // and history 0, 2, 1, the history becomes 1 and the next draw is 0 or 2.
    if (static_cast<int>(FHistory.size()) >= count)
        FHistory.erase(FHistory.begin(), FHistory.end() - 1);
    auto draw = random ? random : [](int n) { return QRandomGenerator::global()->bounded(n); };
    int next;
    do
        next = draw(count);
    while (std::find(FHistory.begin(), FHistory.end(), next) != FHistory.end());
    FHistory.push_back(next);
    return next;
}

// ---- TSidePicture ----------------------------------------------------------------------

TSidePicture::TSidePicture(const QString& prefix, QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    HarmFade = new THarmFade(this);
    HarmFade->setObjectName(QStringLiteral("HarmFade"));
    HarmFade->setGeometry(1, 1, 140, 235);
    // Lets clicks on the picture reach this frame's mouseReleaseEvent.
    HarmFade->setAttribute(Qt::WA_TransparentForMouseEvents);
    InitBuiltinResources();
    Pictures = LoadProgramPictures(prefix);
    Show(true);
}

void TSidePicture::ShowNext() {
    Show(false);
}

void TSidePicture::Show(bool initial) {
    const int next = Order.Next(static_cast<int>(Pictures.size()), initial);
    if (next < 0) return;
    const QImage from = Shown >= 0 ? Pictures[Shown] : QImage();
    Shown = next;
    if (from.isNull()) {
        HarmFade->SetPictures(Pictures[next], QImage());
        return;
    }
    HarmFade->SetPictures(from, Pictures[next]);
    HarmFade->Start();
}

void TSidePicture::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing the button outside the frame does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        ShowNext();
    QFrame::mouseReleaseEvent(event);
}

// ---- TGridDelegate and TValueGrid ------------------------------------------------------

QWidget* TGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    FEditor = editor;
    return editor;
}

void TGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // A newer editor may already be recorded when an older one is destroyed; that record must
    // stay.
    if (FEditor == editor) FEditor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool TGridDelegate::CommitEdit() {
    QWidget* editor = FEditor;
    if (!editor) return false;
    // The commit has to precede the close, or the typed text would be lost.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

TValueGrid::TValueGrid(int nameWidth, int valueWidth, int maxValue, QWidget* parent)
    : QTableWidget(0, 2, parent), MaxValue(maxValue) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    setColumnWidth(0, nameWidth);
    setColumnWidth(1, valueWidth);
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    FDelegate = new TGridDelegate(this);
    setItemDelegateForColumn(1, FDelegate);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Validate's own setText raises itemChanged again; FValidating stops the recursion.
        if (!FValidating && item->column() == 1) Validate(item->row(), item->text());
    });
}

void TValueGrid::SetRowCount(int count) {
    count = std::max(count, 0);
    // Removes from row 1, so shrinking 5 rows to 2 keeps the old rows 0 and 4; names and values
    // need setting again afterwards.
    while (rowCount() > count && rowCount() > 1)
        removeRow(1);
    if (count == 0 && rowCount() == 1) removeRow(0);
    while (rowCount() < count) {
        const int r = rowCount();
        insertRow(r);
        auto* name = new QTableWidgetItem;
        // Without the editable flag the name column stays read-only despite AllEditTriggers.
        name->setFlags(Qt::ItemIsEnabled);
        setItem(r, 0, name);
        setItem(r, 1, new QTableWidgetItem);
    }
}

void TValueGrid::SetName(int r, const QString& name) {
    if (QTableWidgetItem* cell = item(r, 0)) cell->setText(name);
}

int TValueGrid::Limited(const QString& text) const {
    bool number = false;
    const long long value = text.trimmed().toLongLong(&number);
    // With MaxValue 50, "70" gives 50, "-3" gives 0 and unreadable text gives 0.
    return number ? static_cast<int>(std::clamp<long long>(value, 0, MaxValue)) : 0;
}

int TValueGrid::Validate(int r, const QString& text) {
    const int value = Limited(text);
    if (QTableWidgetItem* cell = item(r, 1)) {
        FValidating = true;
        // Zero is shown as an empty cell, which Value reads back as 0.
        cell->setText(value == 0 ? QString() : QString::number(value));
        FValidating = false;
    }
    return value;
}

int TValueGrid::Value(int r) const {
    const QTableWidgetItem* cell = item(r, 1);
    return cell ? Limited(cell->text()) : 0;
}

} // namespace vesk
