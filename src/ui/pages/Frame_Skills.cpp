/*
 * Keeps a two-column grid of skill names and ranks in step with the loaded character. Stored ranks
 * flow from FillPage through ValidateRank, which limits, shows and stores them. Typed ranks arrive
 * by the grid's itemChanged signal and pass EnterRank's range check before they reach
 * ValidateRank. A row's position doubles as its index in the character's skill list, so the rows
 * must be inserted in skill order before the page fills.
 */
#include "ui/pages/Frame_Skills.h"

#include "character/Class_NwnPC.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_NwnDataHL.h"

#include <QHeaderView>

#include <algorithm>

namespace vesk {

// The limit is applied in 64 bits before narrowing to int, so a huge number cannot wrap into a
// valid rank: "300" and "4294967297" both give 127, and "abc" gives 0.
int RankOfText(const QString& text) {
    const std::optional<std::int64_t> n = WholeNumber(text.trimmed());
    return n ? static_cast<int>(std::clamp<std::int64_t>(*n, 0, 127)) : 0;
}

TFrameSkills::TFrameSkills(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameSkills"));
    vlSkills = new QTableWidget(0, 2, this);
    vlSkills->setObjectName(QStringLiteral("vlSkills"));
    vlSkills->setGeometry(16, 16, 289, 289);
    vlSkills->horizontalHeader()->hide();
    vlSkills->verticalHeader()->hide();
    vlSkills->verticalHeader()->setDefaultSectionSize(18);
    // The rank column keeps its 57 pixels; the names take what the scroll bar leaves.
    vlSkills->setColumnWidth(0, 226);
    vlSkills->setColumnWidth(1, 57);
    vlSkills->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    vlSkills->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    vlSkills->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vlSkills->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vlSkills->setEditTriggers(QAbstractItemView::AllEditTriggers);
    vlSkills->setSelectionMode(QAbstractItemView::SingleSelection);
    vlSkills->setWordWrap(false);
    vlSkills->setTextElideMode(Qt::ElideRight);
    // An edited cell is checked when it is left (Enter, another cell, a page switch).
    connect(vlSkills, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // itemChanged also fires for tips, colours and text set by code, hence the Writing() test;
        // column 0 holds names and is ignored.
        if (Writing() && item->column() == 1) EnterRank(item->row(), item->text());
    });
}

void TFrameSkills::InsertRow(const QString& key, const QString& value) {
    const int row = vlSkills->rowCount();
    vlSkills->insertRow(row);
    auto* name = new QTableWidgetItem(key);
    name->setFlags(Qt::ItemIsEnabled); // the name column is fixed
    name->setToolTip(key);
    vlSkills->setItem(row, 0, name);
    auto* rank = new QTableWidgetItem(value);
    rank->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    vlSkills->setItem(row, 1, rank);
}

void TFrameSkills::ValidateRank(int row, const QString& text) {
    if (row < 0 || row >= vlSkills->rowCount()) return;
    const int rank = RankOfText(text);
    {
        // The row shown is the first of its name, as a name/value grid sets values by name.
        const QString name = vlSkills->item(row, 0)->text();
        // Only the display is redirected to the first row of that name; the store below still uses
        // the given row. If rows 3 and 7 share a name, a rank for 7 shows in row 3 but goes to
        // Rank[7].
        int shown = row;
        for (int r = 0; r < row; ++r)
            if (vlSkills->item(r, 0)->text() == name) {
                shown = r;
                break;
            }
        TFilling quiet(*this);
        vlSkills->item(shown, 1)->setText(rank == 0 ? QString() : QString::number(rank));
    }
    if (!PageLoaded()) return;
    TNwnData& data = PagePC().Data();
    // Without a valid SkillList of list type the rank is shown but not stored.
    const TBicElement* list = data.FindElement("SkillList");
    if (list->IsValid() && list->Type == TypeLIST)
        UpdateElementInt(data, "SkillList:Rank[" + std::to_string(row) + "]", rank);
}

void TFrameSkills::EnterRank(int row, const QString& text) {
    if (row < 0 || row >= vlSkills->rowCount()) return;
    QTableWidgetItem* cell = vlSkills->item(row, 1);
    // The check comes before ValidateRank because that would quietly limit the text: "130" is
    // refused here, where RankOfText would make it 127.
    const TNumberCheck check = CheckNumberText(text, RankRange);
    // An emptied cell is a rank of 0, as a rank of 0 shows empty.
    if (check.Verdict == TNumberVerdict::Accepted || check.Verdict == TNumberVerdict::Empty) {
        MarkRank(cell, QString());
        ValidateRank(row, text);
        return;
    }
    // Refused: nothing is written, and the cell says so until it is changed again.
    MarkRank(cell, RefusalText(check, RankRange));
}

void TFrameSkills::MarkRank(QTableWidgetItem* cell, const QString& reason) {
    if (!cell) return;
    // Each setter below emits itemChanged, so the guard is held to keep marking from being taken
    // for user input.
    TFilling quiet(*this);
    cell->setToolTip(reason);
    cell->setData(Qt::UserRole, !reason.isEmpty());
    cell->setBackground(reason.isEmpty() ? QBrush() : QBrush(QColor(0xF4, 0xC0, 0xC0)));
    cell->setForeground(reason.isEmpty() ? QBrush() : QBrush(QColor(0x90, 0, 0)));
}

void TFrameSkills::FillPage() {
    for (int row = 0; row < vlSkills->rowCount(); ++row)
        MarkRank(vlSkills->item(row, 1), QString());
    std::vector<std::string> ranks;
    PagePC().SkillRanks(-1, &ranks);
    // Ranks without a row are dropped, and rows without a rank keep their text here.
    const int rows = std::min(static_cast<int>(ranks.size()), vlSkills->rowCount());
    for (int n = 0; n < rows; ++n)
        ValidateRank(n, QString::fromStdString(ranks[static_cast<std::size_t>(n)]));
}

void TFrameSkills::ClearControls() {
    for (int row = 0; row < vlSkills->rowCount(); ++row)
        if (QTableWidgetItem* value = vlSkills->item(row, 1)) {
            value->setText(QString());
            MarkRank(value, QString());
        }
}

} // namespace vesk
