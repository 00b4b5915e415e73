// TFrameStats: the six ability scores, the saving throws, movement rate, gold and hit points.
// The maximum hit points of a character follow from its level history and are changed only
// through the Max HP dialog, which spreads a new maximum over the hit dice; a blueprint without
// a history shows and keeps its own maximum. The hit point box is the current hit points.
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
    /// The label of save 0-2 (reflex, fortitude, will) the character holds: a character's
    /// "RefSaveThrow", a blueprint's "refbonus".
    static std::string SaveLabel(int save);
    /// "MovementRate", or a blueprint's "WalkRate".
    static std::string MoveRateLabel();
    /// The numbers every current hit point field of the character holds.
    static TNumberRange CurrentHitPointsRange();
    /// The current hit points into "CurrentHitPoints" and "PregameCurrent", those present.
    static void StoreCurrentHitPoints(std::int32_t value);

protected:
    void FillPage() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/// The modifier message for a score's modifier: "Modifier: -1", "Modifier: +0", "Modifier: +3".
std::string ModifierMessage(int modifier);

} // namespace vesk
