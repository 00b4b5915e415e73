// TFrameSkills: the character's total skill ranks, one grid row per skill of the lookup list.
// Ranks run from 0 to 127; a rank of 0 shows as an empty cell. A typed rank outside them, or
// text that is not one, is refused: nothing is written and the cell is marked. The per-level
// history is the Classes and Levels Wizard's; this page edits the totals only.
#pragma once

#include "ui/pages/Header_Frames.h"

#include <QTableWidget>

namespace vesk {

/// A rank cell's text as a rank: its whole number limited to 0..127, 0 for other text (how a
/// stored rank is shown).
int RankOfText(const QString& text);
/// The ranks a user may enter.
inline constexpr TNumberRange RankRange{0, 127};

class TFrameSkills : public TFrameBase {
    Q_OBJECT
public:
    /// Builds the page's controls at their places over the picture.
    explicit TFrameSkills(QWidget* parent = nullptr);
    /// Appends a row named Key with the given value.
    void InsertRow(const QString& key, const QString& value);
    /// Shows and stores a rank for skill Row (limited to 0..127, other text as 0): how the
    /// page shows the stored ranks.
    void ValidateRank(int row, const QString& text);
    /// The user entered Text for skill Row: a rank of 0..127 (or an empty cell, 0) is shown
    /// and stored; any other text stores nothing and the cell is marked as refused.
    void EnterRank(int row, const QString& text);

    QTableWidget* vlSkills;

protected:
    void FillPage() override;

private:
    /// Marks a rank cell as refused with the reason as its tip; an empty reason unmarks it.
    void MarkRank(QTableWidgetItem* cell, const QString& reason);

protected:
    void ClearControls() override;
};

} // namespace vesk
