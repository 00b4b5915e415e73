// What the two wizards share: the order in which their side pictures are shown, the picture
// panel that cross-fades between them, and the name/value grid whose value cells hold whole
// numbers.
//
// The side pictures are shown in random order without repeats: a picture comes back only
// after every other one was shown, and never twice in a row. With fewer than two pictures
// there is nothing to choose, so the picture simply stays.
#pragma once

#include "ui/main/Form_Splash.h"

#include <QFrame>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <functional>
#include <vector>

namespace vesk {

/// The order of the side pictures: positions already shown since the last reset.
class TPictureOrder {
public:
    /// Draws a position below its argument; the global generator by default.
    using TRandom = std::function<int(int)>;

    /// Next position among Count pictures: 0 when Initial, otherwise a random one not shown
    /// since the last reset; -1 when the picture stays (fewer than two, or none at all).
    int Next(int count, bool initial, const TRandom& random = {});
    /// Positions shown since the last reset, in order.
    const std::vector<int>& History() const { return FHistory; }

private:
    std::vector<int> FHistory;
};

/// The sunken panel with the cross-fading side picture (140 x 235); a click shows the next.
class TSidePicture : public QFrame {
    Q_OBJECT
public:
    /// Loads the program's pictures whose names begin with Prefix and shows the first.
    TSidePicture(const QString& prefix, QWidget* parent = nullptr);

    /// Cross-fades to the next picture in the order (nothing when the picture stays).
    void ShowNext();
    /// The pictures found, in name order.
    QList<QImage> Pictures;
    /// Position of the picture shown; -1 while none is.
    int Shown = -1;
    THarmFade* HarmFade;
    TPictureOrder Order;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Show(bool initial);
};

/// Editor of a grid's value column that reports the one editor it has open, so that a cell
/// still being edited can be committed before the grid's values are read.
class TGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    /// Stores an open editor's text into its cell and closes it; whether one was open.
    bool CommitEdit();

private:
    mutable QPointer<QWidget> FEditor;
};

/// A name/value grid: names fixed in the first column, editable values in the second, each
/// value a whole number limited to 0..Max and shown empty for 0.
class TValueGrid : public QTableWidget {
    Q_OBJECT
public:
    /// An empty grid with the given column widths.
    TValueGrid(int nameWidth, int valueWidth, int maxValue, QWidget* parent = nullptr);

    /// Makes exactly Count rows: rows from the second on are removed, or new ones appended.
    void SetRowCount(int count);
    /// Names row R.
    void SetName(int r, const QString& name);
    /// Validates Text for row R as the user's entry would be, and shows the result.
    int Validate(int r, const QString& text);
    /// The number row R holds (0 for an empty cell).
    int Value(int r) const;
    /// Commits a cell still being edited (validated like any other entry).
    void CommitEdit() { FDelegate->CommitEdit(); }
    /// The validation rule: a whole number limited to 0..Max; other text counts as 0.
    int Limited(const QString& text) const;

    int MaxValue;

private:
    TGridDelegate* FDelegate;
    bool FValidating = false;
};

/// The whole number formed by Text's leading digits; 0 when it has none.
int LeadingNumber(const QString& text);

} // namespace vesk
