// TFrameFeats: the character's feats, one check box per feat of the lookup list. A check mark
// always says whether "FeatList" holds the feat: a click adds or removes one Entry, and the
// mark then shows the list as it is (a second copy of a feat keeps it checked).
//
// A feat changes only by a click on its box or by Space on the row the user selected. Looking
// for a feat never edits: the filter box above the list (any part of the name, case ignored)
// and the "Held only" switch change only which rows show, and typing in the list goes to the
// filter box instead of jumping to a row.
#pragma once

#include "ui/pages/Header_Frames.h"

#include <QCheckBox>
#include <QListWidget>
#include <QStyledItemDelegate>

namespace vesk {

/// Draws a feat row with a check box that fits the list's 13-pixel rows, and toggles it by
/// mouse (on the box) and by the space key.
class TFeatDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    /// The check box of a row drawn in Rect.
    static QRect CheckRect(const QRect& rect);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

/// The feat list: keys that would search it go to the filter box, and Space toggles only the
/// selected row.
class TFeatList : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
    /// Where typed text goes.
    QLineEdit* Filter = nullptr;
    /// Type-ahead is off: it would move the selection under a later Space.
    void keyboardSearch(const QString&) override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// Whether a feat row shows under the filter text and the "Held only" switch.
bool FeatRowShown(const QString& text, bool held, const QString& filter, bool heldOnly);

class TFrameFeats : public TFrameBase {
    Q_OBJECT
public:
    /// Builds the page's controls at their places over the picture.
    explicit TFrameFeats(QWidget* parent = nullptr);
    /// Appends one check box item per text.
    void AddFeats(const QStringList& texts);
    /// The user toggled item I: adds or removes one Entry, then shows what the list holds.
    void clFeatsClickCheck(int i);

    /// Shows only the rows the filter box and the "Held only" switch let through. A feat
    /// unchecked under "Held only" stays in view until the filter changes, so that a slip can
    /// be checked again where it was.
    void ApplyFilter();

    QLineEdit* edFilter;
    QCheckBox* ckHeldOnly;
    TFeatList* clFeats;

protected:
    void FillPage() override;
    void ClearControls() override;

private:
    void SetChecked(int i, bool checked);
};

} // namespace vesk
