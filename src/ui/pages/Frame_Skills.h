// TFrameSkills: the character's total skill ranks, one grid row per skill of the lookup list.
// Ranks run from 0 to 127; a rank of 0 shows as an empty cell. The per-level history is the
// Classes and Levels Wizard's; this page edits the totals only.
#pragma once

#include "ui/pages/Header_Frames.h"

#include <QTableWidget>

namespace vesk {

/// A rank cell's text as a rank: its whole number limited to 0..127, 0 for other text.
int RankOfText(const QString& text);

class TFrameSkills : public TFrameBase {
    Q_OBJECT
public:
    /// Builds the page's controls at their places over the picture.
    explicit TFrameSkills(QWidget* parent = nullptr);
    /// Appends a row named Key with the given value.
    void InsertRow(const QString& key, const QString& value);
    /// Checks, shows and stores the text entered for skill Row.
    void ValidateRank(int row, const QString& text);

    QTableWidget* vlSkills;

protected:
    void FillPage() override;
    void ClearControls() override;
};

} // namespace vesk
