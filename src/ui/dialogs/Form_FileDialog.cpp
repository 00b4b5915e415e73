/*
 * Implements a file dialog for opening and saving that keeps names as the bytes on disk and uses
 * converted text only for display. GoTo reads a folder into FAll, Refill passes the entries that
 * fit the filter to TFolderModel, and the view shows them sorted. A choice in the list reaches the
 * name box through PutName, which remembers the bytes behind the text shown. accept turns the
 * box's text back into a path and either enters a folder, filters the list, warns, or ends the
 * dialog with FChosen set.
 */
#include "ui/dialogs/Form_FileDialog.h"

#include "platform/Header_CodePage.h"
#include "ui/dialogs/QtUserInterface.h"

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace vesk {

// ---- the list's model ----------------------------------------------------------------------

void TFolderModel::SetEntries(std::vector<TFolderEntry> entries) {
    beginResetModel();
    FEntries = std::move(entries);
    // Sorted by the column chosen last, so entering another folder or changing the filter keeps
    // the user's order. The reset around it makes the view drop its selection and current row.
    SortEntries(FEntries, FSortColumn, FDescending);
    endResetModel();
}

// The list is flat: only the invalid root index has rows, and asking for the children of an entry
// gives 0.
int TFolderModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FEntries.size());
}

int TFolderModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TFolderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TFolderEntry& entry = FEntries[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    // The display text of a name can differ from its bytes, so this role hands out the bytes
    // themselves.
    if (role == NameBytesRole) return QByteArray::fromStdString(entry.Name);
    if (role == Qt::DisplayRole) {
        switch (column) {
        case Name:
            return DisplayPath(entry.Name);
        case Size:
            if (entry.Folder) return QString();
            // The traditional format counts in steps of 1024 with one decimal, so 1536 bytes show
            // as 1.5 kB.
            return QLocale().formattedDataSize(static_cast<qint64>(entry.Size), 1,
                                               QLocale::DataSizeTraditionalFormat);
        case Type:
            return QString::fromStdString(EntryTypeText(entry));
        case Modified:
            // A time of 0 leaves the cell blank instead of showing a date in 1970.
            if (entry.Modified == 0) return QString();
            return QLocale().toString(QDateTime::fromSecsSinceEpoch(entry.Modified),
                                      QLocale::ShortFormat);
        default:
            return {};
        }
    }
    if (role == Qt::DecorationRole && column == Name)
        return QApplication::style()->standardIcon(entry.Folder ? QStyle::SP_DirIcon
                                                                : QStyle::SP_FileIcon);
    if (role == Qt::ToolTipRole && column == Name) {
        if (IsValidUtf8(entry.Name)) return DisplayPath(entry.Name);
        // The bytes are most likely an old Windows tool's: say how they read in that code page.
        return DisplayPath(entry.Name) +
               QStringLiteral("\nThis name is not UTF-8: each \\xHH is a "
                              "byte of the name as it is on disk.\n"
                              "In the game's code page: ") +
               ToQt(entry.Name);
    }
    if (role == Qt::TextAlignmentRole && column == Size)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TFolderModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case Name:
        return QStringLiteral("Name");
    case Size:
        return QStringLiteral("Size");
    case Type:
        return QStringLiteral("Type");
    case Modified:
        return QStringLiteral("Date Modified");
    default:
        return {};
    }
}

// The table translates a view column into a sort key, so its order has to match the model's column
// numbers. A column outside the range, such as the -1 of a view without a sort column, changes
// nothing.
void TFolderModel::sort(int column, Qt::SortOrder order) {
    static constexpr TEntryColumn columns[] = {TEntryColumn::Name, TEntryColumn::Size,
                                               TEntryColumn::Type, TEntryColumn::Modified};
    if (column < 0 || column >= ColumnCount) return;
    FSortColumn = columns[column];
    FDescending = order == Qt::DescendingOrder;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The selection and the current row stay on their entries.
    const QModelIndexList before = persistentIndexList();
    // The names are taken before sorting, because the old indexes hold row numbers that mean other
    // entries afterwards.
    std::vector<std::string> names;
    for (const QModelIndex& index : before)
        names.push_back(FEntries[static_cast<std::size_t>(index.row())].Name);
    SortEntries(FEntries, FSortColumn, FDescending);
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i) {
        // The name identifies an entry, as a folder holds each name once. Sorting only moves
        // entries, so the search always finds it.
        const auto it = std::find_if(FEntries.begin(), FEntries.end(), [&](const TFolderEntry& e) {
            return e.Name == names[static_cast<std::size_t>(i)];
        });
        after << createIndex(static_cast<int>(it - FEntries.begin()), before[i].column());
    }
    // The two lists are matched by position, so the new one must have one index for each old one,
    // in the same order.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Gives the name column the width the other visible columns leave. It comes last because that
// width is known only once the others have been fitted to their contents.
void FitFileColumns(QTreeView& view) {
    QHeaderView* header = view.header();
    const int columns = header->count();
    int others = 0;
    for (int c = 1; c < columns; ++c) {
        if (header->isSectionHidden(c)) continue;
        view.resizeColumnToContents(c);
        others += header->sectionSize(c);
    }
    // With a viewport of 600 and 250 for the others, 350 is left: a name column needing 300 widens
    // to 350, one needing 500 shrinks to it. With only 100 left, the one needing 500 stops at 160
    // and the list scrolls sideways.
    const int room = view.viewport()->width() - others;
    view.resizeColumnToContents(0);
    const int name = header->sectionSize(0);
    // A long name gives way first (down to a readable width), so that the size and the date
    // stay in view.
    header->resizeSection(0, room >= name ? room : std::max(room, std::min(name, 160)));
}

// ---- the dialog ----------------------------------------------------------------------------

TfmFileDialog::TfmFileDialog(bool save, const std::string& filter, QWidget* owner)
    : QDialog(owner), FSave(save), FFilters(ParseFileFilters(filter)) {
    // The widgets must exist before they can be connected. Filling the filter box while nothing is
    // connected also keeps its first index change from starting a Refill before a folder is known.
    BuildWidgets(filter);
    ConnectSignals();
}

void TfmFileDialog::BuildWidgets(const std::string& filter) {
    setWindowTitle(FSave ? QStringLiteral("Save As") : QStringLiteral("Open"));
    setSizeGripEnabled(true);
    resize(680, 420);

    auto* lbFolder = new QLabel(QStringLiteral("Look &in:"), this);
    edFolder = new QLineEdit(this);
    edFolder->setObjectName(QStringLiteral("lookInEdit"));
    lbFolder->setBuddy(edFolder);
    btUp = new QToolButton(this);
    btUp->setObjectName(QStringLiteral("toParentButton"));
    btUp->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    btUp->setToolTip(QStringLiteral("Up one folder (Backspace in the list)"));
    btUp->setAutoRaise(true);
    btHome = new QToolButton(this);
    btHome->setObjectName(QStringLiteral("homeButton"));
    btHome->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
    btHome->setToolTip(QStringLiteral("Home folder"));
    btHome->setAutoRaise(true);

    FModel = new TFolderModel(this);
    lvFiles = new QTreeView(this);
    lvFiles->setObjectName(QStringLiteral("treeView"));
    lvFiles->setModel(FModel);
    lvFiles->setRootIsDecorated(false);
    lvFiles->setItemsExpandable(false);
    lvFiles->setUniformRowHeights(true);
    lvFiles->setAllColumnsShowFocus(true);
    lvFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFiles->setSortingEnabled(true);
    // The model is still empty; the call sets the sort column and direction that SetEntries uses
    // for every later filling.
    lvFiles->sortByColumn(TFolderModel::Name, Qt::AscendingOrder);
    QHeaderView* header = lvFiles->header();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Spare width is given to the name column by FitFileColumns, so the last column must not take
    // it.
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(40);
    header->setSectionsMovable(false);

    auto* lbFileName = new QLabel(QStringLiteral("File &name:"), this);
    edFileName = new QLineEdit(this);
    edFileName->setObjectName(QStringLiteral("fileNameEdit"));
    lbFileName->setBuddy(edFileName);
    auto* lbFileType = new QLabel(QStringLiteral("Files of &type:"), this);
    cbFileType = new QComboBox(this);
    cbFileType->setObjectName(QStringLiteral("fileTypeCombo"));
    // The box is sized for about 20 characters rather than its longest description, which could
    // otherwise force the dialog wider.
    cbFileType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbFileType->setMinimumContentsLength(20);
    lbFileType->setBuddy(cbFileType);
    // Each description's patterns in its tip, as Qt's own dialogs would show them.
    const QStringList tips = QtNameFilters(filter);
    for (std::size_t i = 0; i < FFilters.size(); ++i) {
        cbFileType->addItem(QString::fromStdString(FFilters[i].Description));
        const auto at = static_cast<qsizetype>(i);
        if (at < tips.size())
            cbFileType->setItemData(cbFileType->count() - 1, tips[at], Qt::ToolTipRole);
    }
    // With a single filter there is nothing to choose.
    cbFileType->setEnabled(cbFileType->count() > 1);

    btAccept = new QPushButton(FSave ? QStringLiteral("&Save") : QStringLiteral("&Open"), this);
    btAccept->setObjectName(QStringLiteral("acceptButton"));
    btAccept->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("cancelButton"));
    // Buttons in a dialog become the default one when they get the focus; without this, Cancel
    // would take that role from Open or Save.
    btCancel->setAutoDefault(false);

    // Three columns: labels, fields and buttons. The list spans all three, and its row and the
    // field column take up any extra space.
    auto* grid = new QGridLayout(this);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edFolder, 1);
    folderRow->addWidget(btUp);
    folderRow->addWidget(btHome);
    grid->addWidget(lbFolder, 0, 0);
    grid->addLayout(folderRow, 0, 1, 1, 2);
    grid->addWidget(lvFiles, 1, 0, 1, 3);
    grid->addWidget(lbFileName, 2, 0);
    grid->addWidget(edFileName, 2, 1);
    grid->addWidget(btAccept, 2, 2);
    grid->addWidget(lbFileType, 3, 0);
    grid->addWidget(cbFileType, 3, 1);
    grid->addWidget(btCancel, 3, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    edFileName->setFocus();
}

void TfmFileDialog::ConnectSignals() {
    edFolder->installEventFilter(this);
    lvFiles->installEventFilter(this);
    connect(btUp, &QToolButton::clicked, this, [this] { GoTo(ParentFolder(FFolder)); });
    connect(btHome, &QToolButton::clicked, this, [this] { GoTo(HomeFolder()); });
    connect(btAccept, &QPushButton::clicked, this, &TfmFileDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &TfmFileDialog::reject);
    connect(lvFiles, &QTreeView::doubleClicked, this, &TfmFileDialog::OpenEntry);
    // The selection model belongs to the model set on the view, so this connection has to follow
    // setModel; setting another model later would leave it on the old one.
    connect(lvFiles->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) { CurrentChanged(index); });
    // Picking a filter ends a pattern typed into the name box, which would otherwise go on taking
    // precedence in Refill.
    connect(cbFileType, &QComboBox::currentIndexChanged, this, [this] {
        FTypedPatterns.clear();
        Refill();
    });
}

QStringList TfmFileDialog::FilterDescriptions() const {
    QStringList out;
    for (int i = 0; i < cbFileType->count(); ++i)
        out << cbFileType->itemText(i);
    return out;
}

// Counts from 1. A box without a current item, whose index is -1, gives 1 as well.
int TfmFileDialog::FilterIndex() const {
    return std::max(cbFileType->currentIndex(), 0) + 1;
}

// An index outside the list is ignored and the current filter stays. A real change starts a Refill
// through the box's signal.
void TfmFileDialog::SetFilterIndex(int index) {
    if (index >= 1 && index <= cbFileType->count()) cbFileType->setCurrentIndex(index - 1);
}

// Relative names are resolved against CurrentFolder(), and an empty name means that folder itself.
void TfmFileDialog::SetFolder(const std::string& folder) {
    std::string path = folder.empty() ? CurrentFolder() : ResolvePath(CurrentFolder(), folder);
    // A folder that has gone opens its nearest parent that is still there.
    while (!IsFolderPath(path) && path != "/")
        path = ParentFolder(path);
    // The folder can exist and still be unreadable; then the current folder is tried. Both calls
    // are quiet, so no message box appears for a folder the user did not choose here.
    if (!GoTo(path, true)) GoTo(CurrentFolder(), true);
}

void TfmFileDialog::SetFileName(const std::string& name) {
    // Done first and for any name, so that a file not yet on disk, or one hidden by the filter,
    // still stands in the box.
    PutName(name);
    const auto& entries = FModel->Entries();
    for (std::size_t row = 0; row < entries.size(); ++row) {
        if (entries[row].Name != name) continue;
        // Selecting the row puts its name into the box again, the same text.
        lvFiles->setCurrentIndex(FModel->index(static_cast<int>(row), 0));
        lvFiles->scrollTo(lvFiles->currentIndex());
        break;
    }
}

std::vector<std::string> TfmFileDialog::ListedNames() const {
    std::vector<std::string> names;
    for (const TFolderEntry& e : FModel->Entries())
        names.push_back(e.Name);
    return names;
}

// Reads into local variables first: on failure the folder, its entries and the list stay as they
// were, and only the folder box is put back. Quiet leaves out the warning, not the result.
// Patterns typed earlier stay in force in the new folder.
bool TfmFileDialog::GoTo(const std::string& folder, bool quiet) {
    std::vector<TFolderEntry> all;
    std::string error;
    if (!ListFolder(folder, all, &error)) {
        if (!quiet)
            Warn(DisplayPath(folder) + QStringLiteral("\nThis folder cannot be read: ") +
                 QString::fromLocal8Bit(error.c_str()));
        edFolder->setText(DisplayPath(FFolder));
        return false;
    }
    FFolder = folder;
    FAll = std::move(all);
    edFolder->setText(DisplayPath(FFolder));
    // The root has no parent to go up to.
    btUp->setEnabled(FFolder != "/");
    Refill();
    return true;
}

// Builds the list from the entries already read, without going back to the disk. Typed patterns
// win over the chosen filter.
void TfmFileDialog::Refill() {
    const std::vector<std::string>* patterns = &FTypedPatterns;
    const int filter = cbFileType->currentIndex();
    if (patterns->empty() && filter >= 0 && filter < static_cast<int>(FFilters.size()))
        patterns = &FFilters[static_cast<std::size_t>(filter)].Patterns;
    std::vector<TFolderEntry> shown;
    for (const TFolderEntry& e : FAll) {
        // Names starting with a dot are left out of the list but stay in FAll, so TypedPath still
        // finds them when they are typed.
        if (e.Name.empty() || e.Name.front() == '.') continue;
        // Folders ignore the patterns, or a filter would block the way to the files below them.
        if (e.Folder || MatchesFilter(e.Name, *patterns)) shown.push_back(e);
    }
    FModel->SetEntries(std::move(shown));
    FitFileColumns(*lvFiles);
}

// The entry is a reference into the model's rows, which GoTo replaces, so it must not be used
// after that call.
void TfmFileDialog::OpenEntry(const QModelIndex& index) {
    if (!index.isValid()) return;
    const TFolderEntry& entry = FModel->Entries()[static_cast<std::size_t>(index.row())];
    if (entry.Folder) {
        GoTo(JoinPath(FFolder, entry.Name));
        return;
    }
    // Puts the name's own bytes behind the box first, so that accept takes exactly this entry
    // instead of interpreting the text.
    SetFileName(entry.Name);
    accept();
}

void TfmFileDialog::CurrentChanged(const QModelIndex& index) {
    if (!index.isValid()) return;
    const TFolderEntry& entry = FModel->Entries()[static_cast<std::size_t>(index.row())];
    // Moving over a folder leaves the name box alone, so a name typed for saving survives
    // browsing.
    if (!entry.Folder) PutName(entry.Name);
}

// FBoxBytes and FBoxText belong together and are set only here. As long as the box still shows
// FBoxText, accept uses the bytes, so a name with a byte shown as \xE9 is opened under its real
// name.
void TfmFileDialog::PutName(const std::string& name) {
    FBoxBytes = name;
    FBoxText = DisplayPath(name);
    edFileName->setText(FBoxText);
}

// Tries the readings of a text from the most to the least certain: the exact bytes of an entry,
// the shown form of an entry, the path as typed, and last the path with its \xHH parts turned back
// into bytes. It searches all entries of the folder, including those the filter hides.
std::string TfmFileDialog::TypedPath(const QString& text) const {
    const std::string typed = PathBytes(text);
    // A name as the list shows it stands for its entry's bytes; a name that is those very
    // bytes wins over one that only looks like it.
    const TFolderEntry* shownAs = nullptr;
    for (const TFolderEntry& e : FAll) {
        if (e.Name == typed) return JoinPath(FFolder, e.Name);
        if (!shownAs && DisplayPath(e.Name) == text) shownAs = &e;
    }
    if (shownAs) return JoinPath(FFolder, shownAs->Name);
    const std::string literal = ResolvePath(FFolder, typed);
    if (IsFilePath(literal) || IsFolderPath(literal)) return literal;
    // A path copied from a box that showed odd bytes as \xHH.
    const std::string unescaped = ResolvePath(FFolder, FileNameOfDisplay(typed));
    // The converted path counts only if it leads somewhere: it exists, or its parent folder exists
    // while that of the typed path does not. The second case serves a new file to be saved in a
    // folder with odd bytes in its name.
    if (unescaped != literal &&
        (IsFilePath(unescaped) || IsFolderPath(unescaped) ||
         (IsFolderPath(ParentFolder(unescaped)) && !IsFolderPath(ParentFolder(literal)))))
        return unescaped;
    // Nothing on disk decides, so the text is taken literally; a new name typed with \x41 in it
    // keeps those four characters.
    return literal;
}

void TfmFileDialog::GoToTypedFolder() {
    const QString text = edFolder->text().trimmed();
    // An unchanged box reads the folder again, which refreshes the list. It uses FFolder rather
    // than the text, which may be only a display form of the real bytes.
    if (text.isEmpty() || text == DisplayPath(FFolder)) {
        GoTo(FFolder);
        return;
    }
    const std::string path = TypedPath(text);
    if (IsFolderPath(path)) {
        GoTo(path);
    } else if (IsFilePath(path) && GoTo(ParentFolder(path))) {
        // The path of a file opens its folder and puts the file into the name box, without
        // accepting it.
        SetFileName(LastPathPart(path));
    } else {
        Warn(text + QStringLiteral("\nThis folder was not found."));
        edFolder->setText(DisplayPath(FFolder));
    }
}

// Ends the dialog only when it reaches its last line; each earlier return keeps it open. The Open
// or Save button and OpenEntry both come through here.
void TfmFileDialog::accept() {
    const QString text = edFileName->text();
    if (text.trimmed().isEmpty()) {
        // Nothing typed: Open enters the folder selected.
        const QModelIndex current = lvFiles->currentIndex();
        if (current.isValid() && FModel->Entries()[static_cast<std::size_t>(current.row())].Folder)
            OpenEntry(current);
        return;
    }
    // A name put into the box by the list or the flow, left as it was, is its own bytes.
    const std::string path = text == FBoxText ? JoinPath(FFolder, FBoxBytes) : TypedPath(text);
    if (IsFolderPath(path)) {
        // The name is cleared once its folder has been entered, or the next Enter would look for
        // it again inside that folder. If the folder cannot be read, the text stays for
        // correction.
        if (GoTo(path)) edFileName->clear();
        return;
    }
    const std::string name = LastPathPart(path);
    // "*" and "?" are legal in file names here, so an existing file with such a name is chosen
    // rather than used as a pattern.
    if (!IsFilePath(path) && name.find_first_of("*?") != std::string::npos) {
        // A pattern typed as the name filters the list, as the filter list does.
        FTypedPatterns.clear();
        // Blanks separate patterns: "*.utc *.uti" gives two, and repeated blanks add no empty one.
        for (const QString& p : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            FTypedPatterns.push_back(PathBytes(p));
        Refill();
        return;
    }
    // Opening needs the file to exist; saving needs only the folder that will hold it, which the
    // next test checks.
    if (!FSave && !IsFilePath(path)) {
        Warn(DisplayPath(path) + QStringLiteral("\nFile not found.\nCheck the file name."));
        return;
    }
    if (FSave && !IsFolderPath(ParentFolder(path))) {
        Warn(DisplayPath(ParentFolder(path)) + QStringLiteral("\nThis folder was not found."));
        return;
    }
    // Set before the base class ends the dialog, so the path is in place when the caller gets
    // control back.
    FChosen = path;
    QDialog::accept();
}

void TfmFileDialog::Warn(const QString& text) {
    QMessageBox::warning(this, windowTitle(), text);
}

// Returning true stops the key from reaching the widget and the dialog. Enter in the list is
// consumed even when no entry is current, since OpenEntry ignores an invalid index. Other keys go
// on as usual.
bool TfmFileDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter in the folder box goes there, in the list opens the entry; neither presses the
    // dialog's default button as well.
    if (watched == edFolder && enter) {
        GoToTypedFolder();
        return true;
    }
    if (watched == lvFiles && enter) {
        OpenEntry(lvFiles->currentIndex());
        return true;
    }
    if (watched == lvFiles && key == Qt::Key_Backspace) {
        GoTo(ParentFolder(FFolder));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmFileDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Covers a dialog shown without a folder set beforehand; the empty name opens CurrentFolder().
    if (FFolder.empty()) SetFolder(std::string());
    if (FFitted) return;
    // Fits made by Refill before the first show used a width that was not final. The flag limits
    // this extra fit to the first show.
    FFitted = true;
    // Once the list has its width on screen.
    QTimer::singleShot(0, this, [this] { FitFileColumns(*lvFiles); });
}

} // namespace vesk
