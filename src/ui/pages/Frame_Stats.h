// TFrameStats: the six ability scores, the saving throws, movement rate, gold and hit points.
// The maximum hit points follow from the level history and are changed only through the Max HP
// dialog, which spreads a new maximum over the hit dice.
#pragma once

#include "ui/pages/Header_Frames.h"

namespace vesk {

class TFrameStats : public TFrameBase {
    Q_OBJECT
public:
    /// Builds the page's controls at their places over the picture.
    explicit TFrameStats(QWidget* parent = nullptr);

    QLineEdit *edSTR, *edDEX, *edCON, *edINT, *edWIS, *edCHA;
    QLineEdit *edRefSave, *edFortSave, *edWillSave;
    QComboBox* cbMoveRate;
    QLineEdit *edGold, *edHPCurr;
    TClickEdit* edHPMax;

    /// Double-click on an ability box: its modifier in a message.
    void ShowModifier(QLineEdit* ability);
    /// Click on the maximum hit points: the Max HP dialog.
    void edHPMaxClick();

protected:
    void FillPage() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edHPCurrChange();
};

/// The modifier message for a score's modifier: "Modifier: -1", "Modifier: +0", "Modifier: +3".
std::string ModifierMessage(int modifier);

} // namespace vesk
