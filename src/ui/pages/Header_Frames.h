// The eight page frames of the character sheet. Each page is a 350x320 frame inside the main
// window's frame panel: a skin picture (imgFrame) with the field captions drawn into it, and
// the controls sitting at fixed places over that picture, so the places below must match the
// skin's drawings pixel for pixel.
//
// The frames carry their controls and the two operations the main window calls on every page
// (FrameEnter before a page is shown, ClearPage before another file is opened). Binding the
// controls to the character's fields is the pages' own work and lives in their overrides.
#pragma once

#include "ui/main/Class_Image32.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QWidget>

#include <array>

namespace vesk {

/// The page font: Tahoma 8 point (bold for the page, regular for drop-down lists), with a
/// stand-in family where Tahoma is not installed.
QFont PageFont(bool bold);

class TFrameBase : public QWidget {
    Q_OBJECT
public:
    /// A 350x320 frame with its skin picture behind everything.
    explicit TFrameBase(QWidget* parent = nullptr);
    TFrameBase(const TFrameBase&) = delete;
    TFrameBase& operator=(const TFrameBase&) = delete;

    /// Fills the page from the loaded character; called each time the page is switched to.
    virtual void FrameEnter() {}
    /// Empties the page's controls before another file is opened.
    virtual void ClearPage();

    TImage32* imgFrame;

protected:
    /// A one-line edit box at the given place, carrying a tag and a maximum length (0: none).
    QLineEdit* AddEdit(const char* name, int x, int y, int w, int tag, int maxLength = 0,
                       bool readOnly = false);
    /// A drop-down list (no typing) at the given place, 21 pixels high.
    QComboBox* AddCombo(const char* name, int x, int y, int w, int tag = 0);
};

/// Shown behind the pages while no character is loaded; only its picture.
class TFrameBlank : public TFrameBase {
    Q_OBJECT
public:
    /// Only the picture.
    explicit TFrameBlank(QWidget* parent = nullptr);
};

class TFrameVitals : public TFrameBase {
    Q_OBJECT
public:
    /// Builds the page's controls at their places over the picture.
    explicit TFrameVitals(QWidget* parent = nullptr);

    QLineEdit *edFirstName, *edLastName, *edAge, *edSubrace, *edDeity;
    QComboBox *cbGender, *cbRace;
    QPlainTextEdit* meDesc;
};

class TFrameAppearance : public TFrameBase {
    Q_OBJECT
public:
    /// Builds the page's controls at their places over the picture.
    explicit TFrameAppearance(QWidget* parent = nullptr);
    void ClearPage() override;

    TImage32* img32Portrait;
    QLineEdit* edPortrait;
    TImage32* imgBrowse;
    QComboBox *cbPortraitId, *cbSoundSet, *cbAppearance;
};

class TFrameStats : public TFrameBase {
    Q_OBJECT
public:
    /// Builds the page's controls at their places over the picture.
    explicit TFrameStats(QWidget* parent = nullptr);

    QLineEdit *edSTR, *edDEX, *edCON, *edINT, *edWIS, *edCHA;
    QLineEdit *edRefSave, *edFortSave, *edWillSave;
    QComboBox* cbMoveRate;
    QLineEdit *edGold, *edHPCurr, *edHPMax;
};

/// Seven slots of the alignment scale pictures, filled from the skin.
enum : int {
    AlignLcChaotic = 0,
    AlignLcTrue = 1,
    AlignLcNeutral = 2,
    AlignLcLawful = 3,
    AlignGeEvil = 4,
    AlignGeNeutral = 5,
    AlignGeGood = 6,
};

/// A read-only box of the Classes page that reports clicks (class and level boxes open the
/// Classes and Levels Wizard).
class TClickEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
signals:
    /// The left button was released over the box.
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TFrameClasses : public TFrameBase {
    Q_OBJECT
public:
    /// Builds the page's controls at their places over the picture.
    explicit TFrameClasses(QWidget* parent = nullptr);
    void ClearPage() override;

    TClickEdit *edClass1, *edClass2, *edClass3;
    TClickEdit *edLevel1, *edLevel2, *edLevel3;
    QLineEdit* edExp;
    TImage32* img32LC;
    QLineEdit* edLC;
    TImage32* img32GE;
    QLineEdit* edGE;
    QComboBox *cbDomain1, *cbDomain2;
    /// The alignment pictures, by the slot numbers above.
    std::array<QImage, 7> bmp32List;
};

class TFrameSkills : public TFrameBase {
    Q_OBJECT
public:
    /// Builds the page's controls at their places over the picture.
    explicit TFrameSkills(QWidget* parent = nullptr);
    void ClearPage() override;
    /// Appends a row named Key with the given value.
    void InsertRow(const QString& key, const QString& value);

    QTableWidget* vlSkills;
};

class TFrameFeats : public TFrameBase {
    Q_OBJECT
public:
    /// Builds the page's controls at their places over the picture.
    explicit TFrameFeats(QWidget* parent = nullptr);
    void ClearPage() override;
    /// Appends one check box item per text.
    void AddFeats(const QStringList& texts);

    QListWidget* clFeats;
};

/// Only its picture; it has nothing to clear.
class TFrameAbilities : public TFrameBase {
    Q_OBJECT
public:
    /// Only the picture.
    explicit TFrameAbilities(QWidget* parent = nullptr);
    void ClearPage() override {}
};

/// "Tag" of a control (the number a group of controls is told apart by); 0 when none.
int ControlTag(const QObject* control);

} // namespace vesk
