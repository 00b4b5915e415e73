// TfmAdvEdit, the Advanced Editor: any ITP structure as a tree of Entries, Elements and Lists,
// every value editable in place or in the text panels, Entries and Lists exported to files and
// imported from them. The editor loads the file again into a document of its own; the main
// window's document is never touched. Closing, or opening another file, asks about unsaved
// changes; an export writes a file and leaves the document as it was.
//
// Every change goes straight into the structure; the tree is brought up to date by the command
// that made the change (nodes added, removed, marked bold) and rebuilt only by "Re&fresh Data".
// The commands on nodes are shortcuts of the tree alone, so that keys typed into the text
// panels (Delete, Enter, Ctrl+C) stay with the text. The context menu is filled anew for each
// node and never hides an action: a hidden action's key would do nothing.
#pragma once

#include "documents/Class_NwnFile.h"
#include "ui/adveditor/Class_AETree.h"
#include "ui/adveditor/Header_AdvEdit.h"

#include <QAction>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTreeView>

#include <functional>
#include <memory>
#include <string>

namespace vesk {

class TUserInterface;

/// The confirmation texts of the commands.
extern const char* const DeleteElementQuestion;
extern const char* const DeleteEntryQuestion;
extern const char* const RootEntryMessage;
extern const char* const ClearListQuestion;
extern const char* const DeleteStringQuestion;
extern const char* const InvalidLengthMessage;
extern const char* const NoImportEntryMessage;
extern const char* const NoImportListMessage;
extern const char* const OnlyChildMessage;
/// The overwrite question of Import List for a List of that label.
std::string ImportOverwriteQuestion(const std::string& label);
/// Asked before an export writes into the file open in the editor (called Name).
std::string ExportIntoOpenFileQuestion(const std::string& name);
/// The status note of a search that passed the last match and began again at the top.
extern const char* const FindWrappedNote;
/// The status note of a search whose only match is the node selected.
extern const char* const FindOnlyMatchNote;

class TfmAdvEdit : public QDialog {
    Q_OBJECT
public:
    /// UI shows the messages and file dialogs; ProgramFolder ends in "/"; FileName may be
    /// empty (nothing is loaded then).
    TfmAdvEdit(TUserInterface* ui, const QString& programFolder, const std::string& fileName,
               QWidget* parent = nullptr);
    ~TfmAdvEdit() override;

    // ---- state ----
    TUserInterface* UI;
    std::unique_ptr<TNwnFile> Document;
    std::unique_ptr<TNwnFile> ImportDocument; // the second document of an import
    QString HelpFolder;
    TExplainTable ExplainTable;
    std::unique_ptr<TBicElement> ClipboardElement;
    bool Updating = false;
    bool EditAllowed = false;
    char PendingHexDigit = 0;
    TAETreeModel* Model;
    /// Asks for the text to find (tests replace it); an input box by default.
    std::function<bool(QString&)> AskFindText;

    // ---- controls ----
    QWidget* pnNav;
    QTreeView* VT;
    TPropertyEditLink* EditLink;
    QSplitter* split1;
    QWidget* pnText;
    QSplitter* split2;
    QWidget* pnExplain;
    QLabel* txtExplain;
    QStackedLayout* stExplain;
    QPlainTextEdit* meExplain;
    QTextBrowser* webExplain;
    QWidget* pnEdit;
    QLabel* txtEdit;
    QWidget* pnSTRING;
    QPlainTextEdit* meSTRING;
    QWidget* pnSTRREF;
    QWidget* pnControls;
    QLabel* lbSTRREF_Lang;
    QPushButton *btSTRREF_Back, *btSTRREF_Next, *btSTRREF_New, *btSTRREF_Del;
    QLineEdit* edSTRREF_Lang;
    QLabel* lbSTRREF_Ref;
    QLineEdit* edSTRREF_Ref; // the talk table's number
    QPlainTextEdit* meSTRREF;
    QWidget* pnHEX;
    QWidget* pnInfo;
    QLineEdit *edHEX_Len, *edHEX_Pos, *edHEX_8Bit, *edHEX_32Bit;
    QPushButton* btHEX_Set;
    QTableWidget* sgHEX;
    QStatusBar* StatusBar;
    QMenu* popData;

    QAction *actRefresh, *actBackground, *actFileOpen, *actSave, *actFileSave;
    QAction *actUndo, *actRedo;
    QAction *actImportList, *actExportList, *actImportEntry, *actExportEntry;
    QAction *actRename, *actChangeType, *actEditValue, *actNewElement, *actNewEntry;
    QAction *actDelElement, *actDelEntry, *actClrList, *actCopyElement, *actPasteElement;
    QAction *actFind, *actFindNext;

    // ---- tree (Form_AdvEdit.cpp) ----
    /// Rebuilds the tree from the structure, renumbered; all bold marks go.
    void Refresh();
    /// "AE: " + file name (+ " : " + resource name and type for a package resource).
    void UpdateCaption();
    /// Fills the explanation panel for a key.
    void ShowExplanation(const std::string& key);
    /// The selection change: commands, explanation and text panels follow the node.
    void VTChange();
    /// The node selected (current); none while the tree is empty.
    TAENodeRec* SelectedNode() const;
    /// Focuses and selects a node (the selection change runs).
    void SelectNode(TAENodeRec* node);
    /// Whether the tree shows a background picture.
    bool BackgroundShown() const { return !Background.isNull(); }

    // ---- commands (Form_AdvEdit_Commands.cpp) ----
    /// Enabled states and dynamic shortcuts for the selected node.
    void EnableEditorActions(bool editing);
    /// Prepares the context menu for a point of the tree's viewport; answers whether a node
    /// lay there.
    bool VTContextPopup(const QPoint& pos);
    /// "&Open File...": another file (a structure, or a resource of a package) into the
    /// editor (no player pick). The tree shown stays until the other file has loaded.
    void actFileOpenExecute();
    /// Opens FileName into the editor as if chosen in its open dialog (a drop); empty: asks
    /// with the open dialog. Unsaved changes are asked about first.
    void OpenFile(const QString& fileName);
    /// "&Save File...": the header dialog, then the save dialog with its targets.
    void actFileSaveExecute();
    /// "&Save": back where the file came from, without a dialog.
    void actSaveExecute();
    /// "&Undo" and "&Redo" of the editor's own history; the tree is made again.
    void UndoExecute(bool redo);
    /// Before the document goes (closing, another file): asks about unsaved changes, also
    /// when an export replaced the open file, which then no longer holds what is shown. True
    /// when the caller may go on.
    bool ConfirmDiscard();
    /// "&Rename": the name cell of an element node.
    void actRenameExecute();
    /// "Change &Type": the type list of an element node.
    void actChangeTypeExecute();
    /// "&Edit Value": the value cell of an Entry, number or RESREF node.
    void actEditValueExecute();
    /// "&New Element": a UINT8 "NewElement" at the end of an Entry or struct, name opened.
    void actNewElementExecute();
    /// "&New Entry": an empty Entry at the end of a List.
    void actNewEntryExecute();
    /// "&Delete Element", after asking.
    void actDelElementExecute();
    /// "&Delete Entry" (an Entry, or a struct with its Entry), after asking.
    void actDelEntryExecute();
    /// "C&lear List", after asking.
    void actClrListExecute();
    /// "&Copy Element" into the editor's own clipboard.
    void actCopyElementExecute();
    /// "&Paste Element" at the end of an Entry or struct.
    void actPasteElementExecute();
    /// Import List on an Entry node, Import Entry on a List node.
    void ExecuteImport();
    /// Export Entry on an Entry node, Export List on a List node: writes a file and changes
    /// nothing else (the editor stays on its document, with its changes).
    void ExecuteExport();
    /// "Show &Background" / "Hide &Background".
    void actBackgroundExecute();
    /// Finds the next node after the selection whose label or value text holds Text (no
    /// regard to case), expanding to it; wraps at the end with a note in the status line.
    /// False when none holds it.
    bool Find(const QString& text);
    /// Finds the last text again.
    bool FindNext();

    // ---- value editors (Form_AdvEdit_Editors.cpp) ----
    /// Applies an in-place edit of a node's column.
    void ApplyEdit(TAENodeRec* node, int column, const QString& text);
    /// Fills and shows the STRREF panel for the selected node.
    void FillStrRefPanel();
    /// "<<": the previous language string.
    void btSTRREF_BackClick();
    /// ">>": the next language string.
    void btSTRREF_NextClick();
    /// "New": an empty string of language 0, shown.
    void btSTRREF_NewClick();
    /// "Del": the string shown, after asking.
    void btSTRREF_DelClick();
    /// The talk table's number typed: stored when the whole text is a number of 32 bits.
    void StrRefNumberChange();
    /// The byte grid of the selected DATREF node.
    void FillHexGrid();
    /// The info fields for byte position P.
    void ShowHexPosition(int p);
    /// A character typed into the byte grid.
    void HexKeyPress(QChar c);
    /// "Set": the byte array gets the length typed (1 to 9999).
    void btHEX_SetClick();
    /// Columns of the byte grid in use (at least 1).
    int HexColumns() const { return FHexColumns; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void CreateControls();
    void CreateActions();
    void CreateMenu();
    void ConnectEvents();
    void ResetPanels();
    void ShowEditPanel(QWidget* panel);
    void SetMemoEnabled(QPlainTextEdit* memo, bool enabled);
    void OpenEditor(TAENodeRec* node, int column);
    /// The open dialog with the editor's filter; false when cancelled.
    bool AskOpenName(std::string& fileName, bool& fromList);
    /// Loads a file into Doc: the resource picker for a package, the list browser FromList.
    bool OpenInto(TNwnFile& doc, const std::string& fileName, bool fromList);
    /// Tells why an edit was refused, once the edit has closed.
    void Refuse(const std::string& why);
    /// Fills the context menu for a node (none: empty space).
    void FillPopup(TAENodeRec* node);
    void OnDoubleClick(const QModelIndex& index);
    void PaintBeforeDelete(TAENodeRec* node);
    void DeleteElementNode(TAENodeRec* node);
    void SetBackground(const QImage& picture);
    TBicEntry* EntryOfNode(TAENodeRec* node) const;
    void Modify(TAENodeRec* node);
    void meSTRINGChange();
    void StrRefChange(bool language);
    void ShowStrRefString(int index);
    void HexCellSelected(int row, int column, int previousRow, int previousColumn);
    int ByteCount() const;

    QImage Background;
    QString FindText;
    bool FOpenFileReplaced = false; // an export was written into the open file
    bool FShown = false;
    int FHexColumns = 1;
    bool FHexMoving = false;
};

} // namespace vesk
