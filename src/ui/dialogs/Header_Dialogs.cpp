#include "ui/dialogs/Header_Dialogs.h"

#include "documents/Class_PickRes.h"
#include "platform/Header_CodePage.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

QFont DialogFont() {
    QFont font;
    // Tahoma where it is installed; otherwise a sans face no wider than it, so that the
    // fixed grid columns (83 pixels for "PC First Name") still show their titles whole.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSize(8);
    font.setBold(true);
    return font;
}

QString DlgText(std::string_view text) {
    return ToQt(text);
}

std::string DlgBytes(const QString& text) {
    return FromQt(text);
}

// ---- TToolDialog ------------------------------------------------------------------------------

TToolDialog::TToolDialog(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setModal(true);
    setFont(DialogFont());
}

void TToolDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QRect area;
    // The owner may be a child widget; window() finds its top-level window, so the dialog is
    // centred on the whole window.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
        area = owner->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) {
        QRect frame = frameGeometry();
        // For an owner frame 800 wide at x = 100 the centre is x = 499, so a dialog frame 300 wide
        // starts at x = 350. move() also counts from the frame's corner, which is why no title bar
        // correction is needed.
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
}

// ---- TPickGrid --------------------------------------------------------------------------------

TPickGrid::TPickGrid(const QStringList& titles, const std::vector<int>& widths, int rowHeight,
                     QWidget* parent)
    : QTableWidget(0, static_cast<int>(titles.size()), parent) {
    setHorizontalHeaderLabels(titles);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    setTabKeyNavigation(false);

    QHeaderView* top = horizontalHeader();
    top->setSectionResizeMode(QHeaderView::Fixed);
    top->setStretchLastSection(false);
    top->setSectionsClickable(false);
    top->setHighlightSections(false);
    top->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Unless told otherwise, Qt takes the smallest section size from the font and style; 1 leaves
    // the given widths in charge.
    top->setMinimumSectionSize(1);
    top->setFixedHeight(rowHeight);
    // Columns beyond the end of widths keep Qt's default size.
    for (int c = 0; c < columnCount() && c < static_cast<int>(widths.size()); ++c)
        top->resizeSection(c, widths[c]);

    QHeaderView* side = verticalHeader();
    side->hide();
    side->setMinimumSectionSize(1);
    side->setDefaultSectionSize(rowHeight);
    side->setSectionResizeMode(QHeaderView::Fixed);

    // Only the first column selects: whatever cell is entered, the row's first cell becomes
    // current, so the row is what the user picks.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        // setCurrentCell() emits the signal again, now with column 0, so the handler ends after
        // one extra round. A cleared current cell arrives with row -1 and is left alone.
        if (row >= 0 && column != 0) setCurrentCell(row, 0);
    });
}

void TPickGrid::SetRows(const std::vector<QStringList>& rows) {
    clearContents();
    setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            auto* item = new QTableWidgetItem(c < rows[r].size() ? rows[r][c] : QString());
            item->setToolTip(item->text());
            item->setFlags(c == 0 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled);
            setItem(r, c, item);
        }
    setCurrentCell(-1, -1);
}

void TPickGrid::FitColumnsToContents(int widest) {
    QHeaderView* top = horizontalHeader();
    for (int c = 0; c < columnCount(); ++c) {
        // The title and every cell whole: names are what the user picks by.
        int wanted = std::max(sizeHintForColumn(c), top->sectionSizeHint(c));
        wanted = std::min(std::max(wanted, columnWidth(c)), std::max(columnWidth(c), widest));
        top->resizeSection(c, wanted);
    }
}

void TPickGrid::SetCurrentRow(int row) {
    if (row >= 0 && row < rowCount())
        setCurrentCell(row, 0);
    else
        setCurrentCell(-1, -1);
}

int TPickGrid::CurrentRow() const {
    int row = currentRow();
    return row >= 0 && row < rowCount() ? row : -1;
}

// Returns a copy of the event with x moved to the middle of column 0 when it lies outside that
// column. With the column at 0 and 83 wide, x = 82 stays while x = 120 becomes 41. The y value is
// kept, so a press below the last row still hits no cell.
QMouseEvent TPickGrid::InFirstColumn(const QMouseEvent& event) const {
    QPointF pos = event.position();
    int left = columnViewportPosition(0);
    if (columnCount() > 0 && (pos.x() < left || pos.x() >= left + columnWidth(0)))
        pos.setX(left + columnWidth(0) / 2);
    return QMouseEvent(event.type(), pos, event.globalPosition(), event.button(), event.buttons(),
                       event.modifiers(), event.pointingDevice());
}

// The four mouse handlers shift their events alike, because the view reports a click only when
// press and release fall on the same cell.
void TPickGrid::mousePressEvent(QMouseEvent* event) {
    QMouseEvent moved = InFirstColumn(*event);
    QTableWidget::mousePressEvent(&moved);
    // The base class answers on the copy; handing its accepted flag back lets Qt pass an ignored
    // event on to the parent widget as usual.
    event->setAccepted(moved.isAccepted());
}

void TPickGrid::mouseMoveEvent(QMouseEvent* event) {
    QMouseEvent moved = InFirstColumn(*event);
    QTableWidget::mouseMoveEvent(&moved);
    event->setAccepted(moved.isAccepted());
}

void TPickGrid::mouseReleaseEvent(QMouseEvent* event) {
    QMouseEvent moved = InFirstColumn(*event);
    QTableWidget::mouseReleaseEvent(&moved);
    event->setAccepted(moved.isAccepted());
}

void TPickGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QMouseEvent moved = InFirstColumn(*event);
    QTableWidget::mouseDoubleClickEvent(&moved);
    event->setAccepted(moved.isAccepted());
}

// The header is as high as a row, so with rows 18 high and VisibleRows at 8 the height is 18 + 8 *
// 18 = 162 plus both frame edges. The scroll bar's width is counted because the bar is always
// shown.
QSize TPickGrid::sizeHint() const {
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < columnCount(); ++c)
        width += horizontalHeader()->sectionSize(c);
    int height = 2 * frameWidth() + horizontalHeader()->height() +
                 VisibleRows * verticalHeader()->defaultSectionSize();
    return {width, height};
}

// ---- Layouts shared by the dialogs ------------------------------------------------------------

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    // The row has no parent yet; the layout it is added to takes ownership.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

void LayOutPicker(QDialog* dialog, QLabel* prompt, TPickGrid* grid, QPushButton* select,
                  QPushButton* cancel) {
    auto* layout = new QVBoxLayout(dialog);
    // The window is tied to the layout's size hint, so TPickGrid::sizeHint() largely decides how
    // big a picker is.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(prompt);
    layout->addWidget(grid);
    layout->addLayout(ButtonRow({select, cancel}));
    prompt->setFixedWidth(grid->sizeHint().width());
}

TPickGrid* NewResourceGrid(QWidget* parent) {
    auto* grid =
        new TPickGrid({DlgText(TPickRes::NameTitle), DlgText(TPickRes::TypeTitle)},
                      {TPickRes::NameWidth, TPickRes::TypeWidth}, TPickRes::RowHeight, parent);
    grid->setObjectName("sgResPick");
    return grid;
}

// Order and count are kept, so a grid row number is also an index into the given rows.
std::vector<QStringList> ResourceGridRows(const std::vector<TResRow>& rows) {
    std::vector<QStringList> result;
    result.reserve(rows.size());
    for (const TResRow& r : rows)
        result.push_back({DlgText(r.Name), DlgText(r.Type)});
    return result;
}

} // namespace vesk
