// TFrameFeats: the character's feats, one check box per feat of the lookup list. A check mark
// always says whether "FeatList" holds the feat: a click adds or removes one Entry, and the
// mark then shows the list as it is (a second copy of a feat keeps it checked).
#pragma once

#include "ui/pages/Header_Frames.h"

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

class TFrameFeats : public TFrameBase {
    Q_OBJECT
public:
    /// Builds the page's controls at their places over the picture.
    explicit TFrameFeats(QWidget* parent = nullptr);
    /// Appends one check box item per text.
    void AddFeats(const QStringList& texts);
    /// The user toggled item I: adds or removes one Entry, then shows what the list holds.
    void clFeatsClickCheck(int i);

    QListWidget* clFeats;

protected:
    void FillPage() override;
    void ClearControls() override;

private:
    void SetChecked(int i, bool checked);
};

} // namespace vesk
