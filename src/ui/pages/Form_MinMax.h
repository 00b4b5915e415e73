// TfmMinMax: the Max HP dialog. It states the range the level history allows for the maximum
// hit points (each level's roll within 1..its class's hit die) and takes a new maximum, which
// the Stats page then spreads over the rolls. Without level history (a blueprint) the range
// is 1 to what the stored "MaxHitPoints" holds, and the value is stored as it is.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace vesk {

/// A hit point limit as the dialog writes it: digits grouped by commas ("12,345"), "0" for
/// none, and "> 999,999" above 999999.
std::string LimitText(long long limit);

class TfmMinMax : public QDialog {
    Q_OBJECT
public:
    /// Computes the limits and the current maximum of the loaded character.
    explicit TfmMinMax(QWidget* parent = nullptr);

    /// Closes with Cancel at once while nothing is loaded.
    int exec() override;

    QLabel *lbMinMax, *lbMin, *lbMax, *lbEnter;
    QLineEdit* edMax;
    QPushButton *btSet, *btCancel;

    int LowerLimit = 0;
    int UpperLimit = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void edMaxChange();
};

} // namespace vesk
