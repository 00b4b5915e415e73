// What the five small dialogs share: their look (a tool window in bold 8-point Tahoma, centred
// on its owner), the string grid of the pickers, and the text conversion at their boundary.
#pragma once

#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

struct TResRow;

/// Bold 8-point Tahoma, or the nearest face installed (DejaVu Sans on most Linux systems).
QFont DialogFont();

/// A text of the core (8-bit bytes of the code page) as a widget shows it.
QString DlgText(std::string_view text);
/// A widget's text as the bytes the core keeps.
std::string DlgBytes(const QString& text);

/// Base of the pickers: a modal tool window in the dialogs' font, fixed in size, that centres
/// itself on its owner's window (or on the screen without one) each time it is shown.
class TToolDialog : public QDialog {
public:
    explicit TToolDialog(QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;
};

/// The pickers' string grid: a title row over fixed-width columns, fixed row heights, a
/// vertical scroll bar, read-only cells, and selection limited to the first column, so a click
/// anywhere in a row makes that row current and highlights its first cell.
class TPickGrid : public QTableWidget {
public:
    /// Builds the columns with their titles and pixel widths; rows are RowHeight high.
    TPickGrid(const QStringList& titles, const std::vector<int>& widths, int rowHeight,
              QWidget* parent = nullptr);

    /// Replaces the data rows (the title row stays) and makes no row current.
    void SetRows(const std::vector<QStringList>& rows);
    /// Widens each column to its title and cells (up to Widest pixels; a longer text keeps its
    /// tip); a column never narrows.
    void FitColumnsToContents(int widest = 260);
    /// Makes a data row current (first column); -1 or a row out of range clears the current.
    void SetCurrentRow(int row);
    /// The current data row, -1 when none.
    int CurrentRow() const;

    /// Sized to show the columns, the scroll bar and VisibleRows rows without clipping.
    QSize sizeHint() const override;
    int VisibleRows = 8;

protected:
    // Mouse events anywhere in a row act on its first cell.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QMouseEvent InFirstColumn(const QMouseEvent& event) const;
};

/// The dialogs' button row: the buttons side by side at the right.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

/// Lays a picker out, fixed in size: Prompt over Grid over the button row of Select and
/// Cancel. The prompt wraps at the grid's width rather than widening the window.
void LayOutPicker(QDialog* dialog, QLabel* prompt, TPickGrid* grid, QPushButton* select,
                  QPushButton* cancel);

/// The grid of a package's resources ("sgResPick"): the name and type columns.
TPickGrid* NewResourceGrid(QWidget* parent);
/// The rows of resources as the grid shows them.
std::vector<QStringList> ResourceGridRows(const std::vector<TResRow>& rows);

} // namespace vesk
