// "Open" and "Save As": Vesk's own file dialog. It reads folders as bytes (ListFolder), so a
// file whose name is not UTF-8 is listed (shown with \xHH for its odd bytes) and chosen with
// its exact bytes. A folder box to type into, Up and Home, the folder's entries with Name /
// Size / Type / Date columns (sorted by a click on a title, folders first), the file name box
// and the filter list (descriptions only). Folders are always listed, files as the chosen
// filter's patterns say (case ignored), dot files never. Save asks no overwrite question: the
// save flow does.
#pragma once

#include "platform/Header_FileNames.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include <string>
#include <vector>

namespace vesk {

/// The entries of one folder as the file dialog's list shows them.
class TFolderModel : public QAbstractTableModel {
public:
    enum TColumn { Name, Size, Type, Modified, ColumnCount };
    /// The role of an entry's name bytes (a QByteArray).
    static constexpr int NameBytesRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void SetEntries(std::vector<TFolderEntry> entries);
    const std::vector<TFolderEntry>& Entries() const { return FEntries; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    std::vector<TFolderEntry> FEntries;
    TEntryColumn FSortColumn = TEntryColumn::Name;
    bool FDescending = false;
};

/// Sizes the list's columns: size, type and date as wide as what they hold, the name the
/// room left; a long name gives way first, down to 160 pixels. Each stays resizable.
void FitFileColumns(QTreeView& view);

class TfmFileDialog : public QDialog {
    Q_OBJECT
public:
    /// Filter in the core's form ("Desc|*.a;*.b|..."); Save makes "Save As".
    TfmFileDialog(bool save, const std::string& filter, QWidget* owner = nullptr);

    bool IsSave() const { return FSave; }
    /// The filter descriptions, in order.
    QStringList FilterDescriptions() const;
    /// The filter in use, counted from 1 (1 when there are none).
    int FilterIndex() const;
    /// Selects a filter counted from 1; one out of range is ignored.
    void SetFilterIndex(int index);

    /// Shows Folder, or the nearest folder above it that exists (else the current folder).
    void SetFolder(const std::string& folder);
    /// The folder shown (bytes).
    const std::string& Folder() const { return FFolder; }
    /// Puts a name (bytes) into the file name box and selects its row when it is listed.
    void SetFileName(const std::string& name);
    /// The names listed now (bytes), in their order.
    std::vector<std::string> ListedNames() const;
    /// The file chosen (bytes, full path); empty until the dialog is accepted.
    const std::string& ChosenPath() const { return FChosen; }

    /// What Open or Save does: a folder typed or selected is entered, a pattern filters, a
    /// file accepts the dialog (in Open it must exist; in Save its folder must).
    void accept() override;

    QLineEdit* edFolder = nullptr;
    QToolButton* btUp = nullptr;
    QToolButton* btHome = nullptr;
    QTreeView* lvFiles = nullptr;
    QLineEdit* edFileName = nullptr;
    QComboBox* cbFileType = nullptr;
    QPushButton* btAccept = nullptr;
    QPushButton* btCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildWidgets(const std::string& filter);
    void ConnectSignals();
    /// Reads Folder into the list; false (and no change) when it cannot be read.
    bool GoTo(const std::string& folder, bool quiet = false);
    /// Reads the shown folder again, through the filter in use.
    void Refill();
    void OpenEntry(const QModelIndex& index);
    void CurrentChanged(const QModelIndex& index);
    /// Shows a name (bytes) in the file name box.
    void PutName(const std::string& name);
    void GoToTypedFolder();
    /// The bytes a name typed or shown in a box stands for, seen from the folder shown.
    std::string TypedPath(const QString& text) const;
    void Warn(const QString& text);

    bool FSave;
    std::vector<TFileFilter> FFilters;
    /// Patterns typed into the name box ("*.utc"), used until the filter is changed.
    std::vector<std::string> FTypedPatterns;
    std::string FFolder;
    /// Everything the folder holds, dot files and filtered ones too (a typed name is looked
    /// up among them by its display form).
    std::vector<TFolderEntry> FAll;
    std::string FChosen;
    /// The name last put into the file name box, and the text it was shown as there.
    std::string FBoxBytes;
    QString FBoxText;
    TFolderModel* FModel = nullptr;
    bool FFitted = false;
};

} // namespace vesk
