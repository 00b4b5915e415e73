// The Advanced Editor's commands: enabling and keys, the context menu, open and save, the
// structure commands, import and export, the background picture and Find.
#include "ui/adveditor/Form_AdvEdit.h"

#include "documents/Class_EditHeader.h"
#include "documents/Header_Settings.h"
#include "documents/TUserInterface.h"
#include "platform/Header_CodePage.h"
#include "platform/Header_FileNames.h"
#include "platform/Header_Pictures.h"
#include "structures/Class_NwnData.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <filesystem>

namespace vesk {

// Turns menu picks and keys into work on the selected tree node. CreateActions ties the QActions
// to their commands, EnableEditorActions decides from the node's Kind which of them can run and
// under which key, and FillPopup makes the matching choice for the context menu. A structure
// command takes SelectedNode(), changes Document->Data and then patches the tree to match, because
// the nodes hold plain pointers into that data. Where those objects are exchanged wholesale, in
// OpenFile and UndoExecute, the tree is detached or rebuilt instead. An export runs through a
// second document and TExportUI, and FOpenFileReplaced carries the news that it landed in the open
// file on to ConfirmDiscard.
const char* const DeleteElementQuestion = "Are you sure you wish to delete this Element?";
const char* const DeleteEntryQuestion = "Are you sure you wish to delete this Entry?";
const char* const RootEntryMessage = "You cannot delete the root Entry.";
const char* const ClearListQuestion = "All child Entries will be permanently deleted!\r\r"
                                      "Are you sure you wish to clear this List?";
const char* const NoImportEntryMessage =
    "Not a valid file for import. The file must have at least one Entry.";
const char* const NoImportListMessage =
    "Not a valid file for List import. The first Element of the\rfirst Entry must be a List "
    "type. This feature is designed\rexclusively for use in tandem with the Export List "
    "function.";
const char* const OnlyChildMessage =
    "Operation cannot be performed on an Entry with an only\rchild. Use Import Entry instead.";

const char* const FindWrappedNote = "passed the last match, went on from the top";
const char* const FindOnlyMatchNote = "the only match";

std::string ExportIntoOpenFileQuestion(const std::string& name) {
    return name +
           " is the file open in this editor.\rThe export would be written into it: saved as a "
           "file of its own, it holds\rthe exported part alone, and the rest of what you are "
           "editing is gone\rfrom it.\r\rWrite the export into " +
           name + " all the same?";
}

std::string ImportOverwriteQuestion(const std::string& label) {
    return "The List you are importing, " + label +
           ", already exists in the\rtargeted Entry. If you choose to overwrite the existing "
           "List,\rall current data in that List will be lost. (This is NOT a\rmerge "
           "operation!)\r\rContinue and overwrite?";
}

namespace {
// Without an interface nobody can answer, so the result is no, and the calling command returns
// before it has changed anything. Any answer other than Yes counts as no too.
bool AskYes(TUserInterface* ui, const char* text, TMsgDlgType type = TMsgDlgType::Warning) {
    return ui && ui->MessageDlg(text, type, mbYes | mbNo) == TModalResult::Yes;
}

// Spends Budget on the nodes below an Element or Entry; false once it is spent. Stops there, so
// that asking costs at most the budget however big the structure is.
bool WithinBudget(const TBicEntry* entry, int& budget);
// The two overloads call each other down the tree: this one charges a List for all its Entries at
// once, the other charges an Entry for all its Elements. The node asked about is not charged
// itself, and a value that is neither struct nor List costs nothing more than its place in its
// Entry.
bool WithinBudget(const TBicElement* e, int& budget) {
    if (!e) return true;
    if (e->Type == TypeCAPREF) return WithinBudget(e->Value.Struct(), budget);
    if (e->Type != TypeLIST || !e->Value.List()) return true;
    const TBicList* list = e->Value.List();
    // The whole count is charged before the loop, so a wide List is refused without a visit: with
    // a budget of 10000 and 12000 Entries the rest is -2000 and the loop never starts. With 200
    // Entries of 60 plain Elements, 9800 remain, 163 Entries bring that to 20, and the 164th makes
    // it -40 and ends the walk. A rest of exactly 0 still passes.
    budget -= list->Count();
    for (int j = 0; budget >= 0 && j < list->Count(); ++j)
        if (!WithinBudget(list->EntryAt(j), budget)) return false;
    return budget >= 0;
}
bool WithinBudget(const TBicEntry* entry, int& budget) {
    if (!entry) return true;
    budget -= entry->ElementCount();
    for (int i = 0; budget >= 0 && i < entry->ElementCount(); ++i)
        if (!WithinBudget(entry->ElementAt(i), budget)) return false;
    return budget >= 0;
}

namespace fs = std::filesystem;

// Compares places rather than spellings: weakly_canonical resolves dots and links and also accepts
// a path whose last parts do not exist yet, which matters for a file about to be saved. If either
// path cannot be resolved, the plain texts are compared. An empty name matches nothing, not even
// another empty name, so a document without a file is never taken for the target.
bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec1, ec2;
    const fs::path pa = fs::weakly_canonical(fs::path(a), ec1);
    const fs::path pb = fs::weakly_canonical(fs::path(b), ec2);
    return !ec1 && !ec2 ? pa == pb : a == b;
}

// The editor's interface for an export's save: it proposes the export's own name in the
// folder of the open file, and asks before the export goes into the file open in the editor.
// Everything else is the editor's interface as it is.
class TExportUI final : public TUserInterface {
public:
    // Holds the editor's interface by reference, so that interface must outlive this object. The
    // two names are copies of its own.
    TExportUI(TUserInterface& base, std::string openFile, std::string baseName)
        : Base(base), OpenFile(std::move(openFile)), BaseName(std::move(baseName)) {}

    TModalResult MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) override {
        return Base.MessageDlg(text, type, buttons);
    }
    void ShowMessage(const std::string& text) override { Base.ShowMessage(text); }
    void ShowMessageBox(const std::string& text, TMsgDlgType type,
                        const std::string& title) override {
        Base.ShowMessageBox(text, type, title);
    }
    bool OpenFileDialog(TFileDialogState& state) override { return Base.OpenFileDialog(state); }
    bool SaveFileDialog(TFileDialogState& state) override {
        // The proposal overrides whatever folder and name the save brought along. With no open
        // file the folder stays as given and the proposed name carries no path.
        const fs::path folder = fs::path(OpenFile).parent_path();
        if (!OpenFile.empty()) state.Folder = folder.string();
        state.FileName = (folder / FreeName(folder)).string();
        if (!Base.SaveFileDialog(state)) return false;
        // Recorded before the question is put, so the flag is also set when the answer is no. It
        // means something only together with a save that succeeded, which is how ExecuteExport
        // reads it.
        IntoOpenFile = Names(state.FileName, OpenFile);
        if (!IntoOpenFile) return true;
        return Base.MessageDlg(ExportIntoOpenFileQuestion(fs::path(OpenFile).filename().string()),
                               TMsgDlgType::Warning, mbYes | mbNo) == TModalResult::Yes;
    }
    bool PickResource(TPickRes& picker) override { return Base.PickResource(picker); }
    bool PickResourceInto(TPickResInto& picker) override { return Base.PickResourceInto(picker); }
    bool PickPlayer(TPickPC& picker) override { return Base.PickPlayer(picker); }
    bool PickList(TPickList& browser) override { return Base.PickList(browser); }
    // Besides passing the call on, keeps the signature the user settled on. The header dialog
    // therefore has to run before the save dialog if the proposed extension is to follow it;
    // without it Signature is empty and Extension() falls back to gff.
    void EditHeader(TEditHeader& header) override {
        Base.EditHeader(header);
        Signature = header.Signature;
    }
    void BeginHourglass() override { Base.BeginHourglass(); }
    void EndHourglass() override { Base.EndHourglass(); }
    void RepaintOwner() override { Base.RepaintOwner(); }
    void ProcessMessages() override { Base.ProcessMessages(); }

    /// The signature the header dialog answered: the proposed name's extension.
    std::string Signature;
    /// The name chosen in the save dialog is the open file's.
    bool IntoOpenFile = false;

private:
    TUserInterface& Base;
    std::string OpenFile;
    std::string BaseName;

    std::string Extension() const {
        const std::string ext = LowerCase(Trim(Signature));
        return ext.empty() ? std::string("gff") : ext;
    }
    // NAME.ext, else NAME_2.ext and so on: a name no file in the folder has yet.
    std::string FreeName(const fs::path& folder) const {
        std::string name = BaseName + "." + Extension();
        for (int n = 2; n < 10000; ++n) {
            std::error_code ec;
            const fs::path full = folder / name;
            if (!fs::exists(full, ec) && !SameFile(full.string(), OpenFile)) break;
            name = BaseName + "_" + std::to_string(n) + "." + Extension();
        }
        return name;
    }
    // Whether Chosen names File; a name typed without an extension gets one from the save
    // (ITP, package or XML).
    bool Names(const std::string& chosen, const std::string& file) const {
        if (SameFile(chosen, file)) return true;
        if (fs::path(chosen).has_extension()) return false;
        for (const std::string& ext : {"." + Extension(), std::string(".erf"), std::string(".xml")})
            if (SameFile(chosen + ext, file)) return true;
        return false;
    }
};
} // namespace

// ---- actions and menu ---------------------------------------------------------------------------

void TfmAdvEdit::CreateActions() {
    // Commands on nodes belong to the tree; the file commands to the whole window.
    auto action = [this](const char* name, const char* caption, QKeySequence key, bool tree) {
        auto* a = new QAction(QString::fromLatin1(caption), this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        if (tree) {
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            VT->addAction(a);
        } else {
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
        }
        return a;
    };
    actRefresh = action("actRefresh", "Re&fresh Data", QKeySequence(Qt::Key_F5), false);
    actBackground =
        action("actBackground", "Show &Background", QKeySequence(Qt::CTRL | Qt::Key_B), false);
    actFileOpen = action("actFileOpen", "&Open File...", QKeySequence(Qt::CTRL | Qt::Key_O), false);
    actSave = action("actSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), false);
    // The Save As of the editor: the header and the save dialog.
    actFileSave = action("actFileSave", "&Save File...",
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), false);
    actUndo = action("actUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), false);
    actRedo = action("actRedo", "&Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), false);
    // setShortcuts replaces the key set at creation, which is why Ctrl+Shift+Z is named again
    // beside Ctrl+Y.
    actRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    actImportList = action("actImportList", "I&mport List...", {}, true);
    actExportList = action("actExportList", "E&xport List...", {}, true);
    actImportEntry = action("actImportEntry", "I&mport Entry...", {}, true);
    actExportEntry = action("actExportEntry", "E&xport Entry...", {}, true);
    actRename = action("actRename", "&Rename", QKeySequence(Qt::Key_F2), true);
    actChangeType = action("actChangeType", "Change &Type", QKeySequence(Qt::Key_F4), true);
    actEditValue = action("actEditValue", "&Edit Value", {}, true);
    actNewElement = action("actNewElement", "&New Element", {}, true);
    actNewEntry = action("actNewEntry", "&New Entry", {}, true);
    actDelElement = action("actDelElement", "&Delete Element", {}, true);
    actDelEntry = action("actDelEntry", "&Delete Entry", {}, true);
    actClrList = action("actClrList", "C&lear List", QKeySequence(Qt::CTRL | Qt::Key_Delete), true);
    actCopyElement =
        action("actCopyElement", "&Copy Element", QKeySequence(Qt::CTRL | Qt::Key_C), true);
    actPasteElement =
        action("actPasteElement", "&Paste Element", QKeySequence(Qt::CTRL | Qt::Key_V), true);
    actFind = action("actFind", "&Find...", QKeySequence(Qt::CTRL | Qt::Key_F), false);
    actFindNext = action("actFindNext", "Find &Next", QKeySequence(Qt::Key_F3), false);

    connect(actRefresh, &QAction::triggered, this, &TfmAdvEdit::Refresh);
    connect(actBackground, &QAction::triggered, this, &TfmAdvEdit::actBackgroundExecute);
    connect(actFileOpen, &QAction::triggered, this, &TfmAdvEdit::actFileOpenExecute);
    connect(actSave, &QAction::triggered, this, &TfmAdvEdit::actSaveExecute);
    connect(actFileSave, &QAction::triggered, this, &TfmAdvEdit::actFileSaveExecute);
    connect(actUndo, &QAction::triggered, this, [this] { UndoExecute(false); });
    connect(actRedo, &QAction::triggered, this, [this] { UndoExecute(true); });
    // Each command that changes the structure is one step of the history, whatever number
    // of edits it makes (an import replaces, a deletion of an Entry deletes each Element).
    auto step = [this](void (TfmAdvEdit::*command)()) {
        return [this, command] {
            TEditStep editStep(Document->Data);
            (this->*command)();
        };
    };
    connect(actImportList, &QAction::triggered, this, step(&TfmAdvEdit::ExecuteImport));
    connect(actImportEntry, &QAction::triggered, this, step(&TfmAdvEdit::ExecuteImport));
    connect(actExportList, &QAction::triggered, this, &TfmAdvEdit::ExecuteExport);
    connect(actExportEntry, &QAction::triggered, this, &TfmAdvEdit::ExecuteExport);
    connect(actRename, &QAction::triggered, this, &TfmAdvEdit::actRenameExecute);
    connect(actChangeType, &QAction::triggered, this, &TfmAdvEdit::actChangeTypeExecute);
    connect(actEditValue, &QAction::triggered, this, &TfmAdvEdit::actEditValueExecute);
    connect(actNewElement, &QAction::triggered, this, step(&TfmAdvEdit::actNewElementExecute));
    connect(actNewEntry, &QAction::triggered, this, step(&TfmAdvEdit::actNewEntryExecute));
    connect(actDelElement, &QAction::triggered, this, step(&TfmAdvEdit::actDelElementExecute));
    connect(actDelEntry, &QAction::triggered, this, step(&TfmAdvEdit::actDelEntryExecute));
    connect(actClrList, &QAction::triggered, this, step(&TfmAdvEdit::actClrListExecute));
    connect(actCopyElement, &QAction::triggered, this, &TfmAdvEdit::actCopyElementExecute);
    connect(actPasteElement, &QAction::triggered, this, step(&TfmAdvEdit::actPasteElementExecute));
    // The box starts with the last text searched for. It works on a copy, so cancelling leaves
    // FindText as it was for Find Next.
    connect(actFind, &QAction::triggered, this, [this] {
        QString text = FindText;
        if (AskFindText && AskFindText(text)) Find(text);
    });
    connect(actFindNext, &QAction::triggered, this, &TfmAdvEdit::FindNext);
}

void TfmAdvEdit::CreateMenu() {
    popData = new QMenu(this);
    popData->setObjectName(QStringLiteral("popData"));
}

// Starts from nothing: every command listed is disabled and every key that depends on the node is
// taken away, then the node's Kind gives some back. It has to run again whenever the selection,
// the clipboard or the document changes, and with editing true when an in-place editor opens.
void TfmAdvEdit::EnableEditorActions(bool editing) {
    for (QAction* a :
         {actSave, actFileSave, actImportEntry, actExportEntry, actImportList, actExportList,
          actRename, actChangeType, actEditValue, actNewElement, actNewEntry, actDelElement,
          actDelEntry, actClrList, actCopyElement, actPasteElement})
        a->setEnabled(false);
    for (QAction* a : {actImportEntry, actExportEntry, actImportList, actExportList, actEditValue,
                       actNewElement, actNewEntry, actDelElement, actDelEntry})
        a->setShortcut(QKeySequence());
    // While a cell is being edited, the commands stay off and Insert, Delete, Return and the
    // others keep no owner here, so these keys reach the editor instead of acting on the node.
    if (editing) return;
    actEditValue->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    actFileSave->setEnabled(!Document->FileName.empty());
    actSave->setEnabled(!Document->FileName.empty());
    TAENodeRec* node = SelectedNode();
    if (!node) return;
    // Paste is offered on an Entry or a struct alone, as only these can take an Element, and only
    // once the clipboard holds something.
    const bool pasteable = ClipboardElement && ClipboardElement->Type != TypeINVALID;
    const QKeySequence insert(Qt::Key_Insert), del(Qt::Key_Delete);
    const QKeySequence ctrlI(Qt::CTRL | Qt::Key_I), ctrlE(Qt::CTRL | Qt::Key_E);
    switch (node->Kind) {
    case nkEntry:
        for (QAction* a : {actImportList, actExportEntry, actEditValue, actNewElement, actDelEntry})
            a->setEnabled(true);
        actPasteElement->setEnabled(pasteable);
        actImportList->setShortcut(ctrlI);
        actExportEntry->setShortcut(ctrlE);
        actNewElement->setShortcut(insert);
        actDelEntry->setShortcut(del);
        break;
    case nkCapRef:
        for (QAction* a : {actRename, actChangeType, actEditValue, actNewElement, actDelEntry})
            a->setEnabled(true);
        actPasteElement->setEnabled(pasteable);
        actNewElement->setShortcut(insert);
        actDelEntry->setShortcut(del);
        break;
    case nkList:
        for (QAction* a : {actRename, actChangeType, actDelElement, actImportEntry, actExportList,
                           actNewEntry, actClrList})
            a->setEnabled(true);
        actDelElement->setShortcut(del);
        actImportEntry->setShortcut(ctrlI);
        actExportList->setShortcut(ctrlE);
        actNewEntry->setShortcut(insert);
        break;
    case nkStrRef:
        for (QAction* a : {actRename, actChangeType, actDelElement})
            a->setEnabled(true);
        actDelElement->setShortcut(del);
        break;
    default:
        for (QAction* a : {actRename, actChangeType, actDelElement, actEditValue, actCopyElement})
            a->setEnabled(true);
        actDelElement->setShortcut(del);
        break;
    }
}

// Works with two lists: shown says which commands belong in the menu for this node and document,
// groups fixes their order and the lines between them. A command must stand in both to appear, so
// a new one has to be added to both.
void TfmAdvEdit::FillPopup(TAENodeRec* node) {
    // The menu holds the items of this node alone. The actions themselves are never hidden:
    // a hidden action's key does nothing, so the keys would follow the last menu opened.
    popData->clear();
    const bool named = !Document->FileName.empty();
    std::vector<QAction*> shown{actFileOpen, actBackground};
    if (named) shown.insert(shown.end(), {actSave, actFileSave, actRefresh});
    if (Document->CanUndo()) shown.push_back(actUndo);
    if (Document->CanRedo()) shown.push_back(actRedo);
    if (node && node->Kind == nkEntry)
        shown.insert(shown.end(), {actImportList, actExportEntry, actEditValue, actNewElement,
                                   actDelEntry, actPasteElement});
    else if (node && node->Kind == nkCapRef)
        shown.insert(shown.end(), {actRename, actChangeType, actEditValue, actNewElement,
                                   actDelEntry, actPasteElement});
    else if (node) {
        shown.insert(shown.end(), {actRename, actChangeType, actDelElement});
        if (node->Kind == nkList)
            shown.insert(shown.end(), {actImportEntry, actExportList, actNewEntry, actClrList});
        else if (node->Kind != nkStrRef)
            shown.insert(shown.end(), {actEditValue, actCopyElement});
    }
    struct TGroup {
        const char* Separator;
        std::vector<QAction*> Actions;
    };
    const TGroup groups[] = {
        {nullptr,
         {actFileOpen, actSave, actFileSave, actImportEntry, actImportList, actExportEntry,
          actExportList}},
        {"sepHistory", {actUndo, actRedo}},
        {"sepValues", {actRename, actChangeType, actEditValue}},
        {"sepStructure",
         {actNewElement, actNewEntry, actDelElement, actDelEntry, actClrList, actCopyElement,
          actPasteElement}},
        {named ? "sepRefresh" : nullptr, {actRefresh, actBackground}},
    };
    for (const TGroup& group : groups) {
        bool first = true;
        for (QAction* a : group.Actions) {
            if (std::find(shown.begin(), shown.end(), a) == shown.end()) continue;
            // A separator is added only when its group is about to show its first item and
            // something stands above it, so no line is left at the top or doubled by an empty
            // group. With no file, no node and no history, the menu is just Open File and the
            // background command, with no line between them.
            if (first && group.Separator && !popData->isEmpty())
                popData->addSeparator()->setObjectName(QLatin1String(group.Separator));
            first = false;
            popData->addAction(a);
        }
    }
}

bool TfmAdvEdit::VTContextPopup(const QPoint& pos) {
    EnableEditorActions(false);
    actBackground->setText(BackgroundShown() ? QStringLiteral("Hide &Background")
                                             : QStringLiteral("Show &Background"));
    TAENodeRec* node = Model->Node(VT->indexAt(pos));
    // The commands act on SelectedNode(), not on the node the menu was filled for, so the node
    // under the pointer has to become the selection before the menu opens. On empty space the
    // selection stays, and the menu holds no node commands.
    if (node) SelectNode(node);
    FillPopup(node);
    return node != nullptr;
}

// ---- open and save
// ---------------------------------------------------------------------------------

void TfmAdvEdit::actFileOpenExecute() {
    OpenFile(QString());
}

// Fills both results only when a file was really chosen; on false they keep their old values. It
// serves Open File and the imports alike.
bool TfmAdvEdit::AskOpenName(std::string& fileName, bool& fromList) {
    if (!UI) return false;
    TFileDialogState state;
    state.Filter = OpenFilter; // its first filter shows structures and packages at once
    state.FilterIndex = 1;
    // The dialog opens beside the current file. Its name is joined with the current folder first,
    // so that a relative name gives a folder too; a document without a file uses the folder it
    // remembers.
    state.Folder = Document->FileName.empty()
                       ? Document->LastFolder
                       : ParentFolder(JoinPath(CurrentFolder(), Document->FileName));
    const bool chosen = UI->OpenFileDialog(state);
    UI->RepaintOwner();
    if (!chosen || state.FileName.empty()) return false;
    fileName = state.FileName;
    fromList = OpensFromList(state.FilterIndex);
    return true;
}

bool TfmAdvEdit::OpenInto(TNwnFile& doc, const std::string& fileName, bool fromList) {
    if (!fromList) return doc.Open(fileName, false);
    // A place that no List holds: the list browser asks, as "From List in file" does.
    TListPick anywhere;
    anywhere.FromList = true;
    anywhere.ListLabel = "*";
    anywhere.Index = INT_MAX;
    return doc.Open(fileName, false, anywhere);
}

// The order carries the guarantee: first the question about changes, then the name, then the load
// into a separate document, and only after success the exchange. Every return before that leaves
// Document, the tree and FOpenFileReplaced as they were. A name handed in skips the dialog and is
// then never read through the list browser.
void TfmAdvEdit::OpenFile(const QString& fileName) {
    if (!ConfirmDiscard()) return;
    std::string name = PathBytes(fileName);
    bool fromList = false;
    // The tree and its document stay as they are until another file has loaded: a cancelled
    // dialog or a failed load leaves them shown.
    if (name.empty() && !AskOpenName(name, fromList)) return;
    auto next = std::make_unique<TNwnFile>(UI);
    next->LastFolder = Document->LastFolder;
    if (!OpenInto(*next, name, fromList)) {
        EnableEditorActions(false);
        return;
    }
    // The tree's records point into the structure that goes now.
    Model->SetStructure(nullptr);
    // This assignment frees the old document, so no pointer into its structure may be used from
    // here on.
    Document = std::move(next);
    FOpenFileReplaced = false;
    meExplain->clear();
    stExplain->setCurrentWidget(meExplain);
    ResetPanels();
    StatusBar->clearMessage();
    if (isVisible()) Refresh();
    UpdateCaption();
    EnableEditorActions(false);
}

void TfmAdvEdit::actFileSaveExecute() {
    // SaveAs returning true is not enough; the result must be a success as well. Only then does
    // the file hold what the editor shows, so only then may the flag fall. A cancelled or failed
    // save leaves it up, and ConfirmDiscard goes on asking.
    if (Document->SaveAs(true) && Document->LastResult == ResultSucceeded)
        FOpenFileReplaced = false;
    UpdateCaption();
}

void TfmAdvEdit::actSaveExecute() {
    if (Document->Save() && Document->LastResult == ResultSucceeded) FOpenFileReplaced = false;
    UpdateCaption();
}

// Returns early when there was no step to take, so a Ctrl+Z with an empty history keeps the tree
// with its marks and selection.
void TfmAdvEdit::UndoExecute(bool redo) {
    if (!Document->Loaded) return;
    if (!(redo ? Document->Redo() : Document->Undo())) return;
    // The tree's nodes name the objects the step put back or took out: it is made again.
    Refresh();
    EnableEditorActions(false);
}

bool TfmAdvEdit::ConfirmDiscard() {
    // The document's own question covers every case but one: nothing was edited, yet an export
    // took the file's place on disk. Modified() is false then and would let the data go unasked,
    // so that case is put to the user below.
    if (!FOpenFileReplaced || !UI || !Document->Loaded || Document->Modified())
        return Document->ConfirmDiscard();
    // Unchanged since it was opened, but its file now holds an export alone.
    switch (UI->MessageDlg(SaveChangesQuestion(Document->DisplayName()), TMsgDlgType::Confirmation,
                           mbYes | mbNo | mbCancel)) {
    case TModalResult::No:
        return true;
    case TModalResult::Yes:
        // A cancelled or failed save answers false, so the caller keeps the document rather than
        // dropping the only copy of the data.
        if (!Document->SaveAs() || Document->LastResult != ResultSucceeded) return false;
        FOpenFileReplaced = false;
        return true;
    default:
        return false;
    }
}

// ---- structure commands ---------------------------------------------------------------------

TBicEntry* TfmAdvEdit::EntryOfNode(TAENodeRec* node) const {
    if (!node) return nullptr;
    if (node->Kind == nkEntry) return node->Entry;
    if (node->Kind == nkCapRef) return node->Element->Value.Struct();
    return nullptr;
}

// Marks the tree node only; the structure must be changed by the caller. A null node is accepted,
// so the result of an insertion can be passed on without a test.
void TfmAdvEdit::Modify(TAENodeRec* node) {
    if (!node) return;
    node->Modified = true;
    Model->Redraw(node);
    // An Entry of a List shows its Tag (or Label, TemplateResRef): its row follows them.
    if (node->Parent && node->Parent->Kind == nkEntry) Model->Redraw(node->Parent);
}

// Columns are 0 for the name, 1 for the type and 2 for the value. The commands are switched off
// before the editor opens, so its keys are free from the first one typed, and EditAllowed is up
// for just the one edit call. If no editor came up, the commands are switched on again here, since
// no editor will close later to do it.
void TfmAdvEdit::OpenEditor(TAENodeRec* node, int column) {
    const QModelIndex index = Model->IndexOf(node, column);
    if (!index.isValid()) return;
    EnableEditorActions(true);
    EditAllowed = true;
    VT->scrollTo(index);
    VT->edit(index);
    EditAllowed = false;
    if (!VT->indexWidget(index)) EnableEditorActions(false); // the edit was refused
}

void TfmAdvEdit::actRenameExecute() {
    TAENodeRec* node = SelectedNode();
    if (node && node->Kind != nkEntry) OpenEditor(node, 0);
}

void TfmAdvEdit::actChangeTypeExecute() {
    TAENodeRec* node = SelectedNode();
    if (node && node->Kind != nkEntry) OpenEditor(node, 1);
}

void TfmAdvEdit::actEditValueExecute() {
    TAENodeRec* node = SelectedNode();
    if (node && (node->Kind == nkEntry || node->Kind == nkValue || node->Kind == nkResRef))
        OpenEditor(node, 2);
}

void TfmAdvEdit::actNewElementExecute() {
    TAENodeRec* node = SelectedNode();
    TBicEntry* owner = EntryOfNode(node);
    if (!owner) return;
    VT->expand(Model->IndexOf(node));
    Modify(node);
    // "NewElement", or the first of "NewElement2", "NewElement3" ... the Entry does not hold:
    // the labels of one Entry differ.
    std::string label = "NewElement";
    // A trace: if the Entry holds NewElement and NewElement2, the first test fails on NewElement,
    // n = 2 gives NewElement2, which is taken as well, and n = 3 gives NewElement3, which is used.
    // The number starts at 2 because the plain name counts as the first.
    for (int n = 2; ElementLabelled(owner, label); ++n)
        label = "NewElement" + std::to_string(n);
    TBicElement templ;
    templ.Type = TypeUINT8;
    templ.Label = label;
    templ.Value.SetType(TypeUINT8);
    templ.Value.SetInteger(0);
    // Owner tells AddElement which Entry receives the new Element; templ itself is a local that
    // ends with this call.
    templ.Owner = owner;
    // A refused addition must not get a node, or the tree would show a row that the structure does
    // not have.
    if (!Document->Data.AddElement(&templ)->IsValid()) return;
    TAENodeRec* child = Model->InsertChild(node);
    // Expanded a second time because the first call may have met a node without children. The
    // child has to be visible before it is selected and its name cell opened.
    VT->expand(Model->IndexOf(node));
    Modify(child);
    SelectNode(child);
    OpenEditor(child, 0);
}

void TfmAdvEdit::actNewEntryExecute() {
    TAENodeRec* node = SelectedNode();
    if (!node || node->Kind != nkList || !node->Element->Value.List()) return;
    VT->expand(Model->IndexOf(node));
    Modify(node);
    TBicEntry templ;
    templ.Code = 0;
    // ParentList names the List that receives the Entry, as Owner does for an Element.
    templ.ParentList = node->Element->Value.List();
    if (!Document->Data.AddEntry(&templ)) return;
    TAENodeRec* child = Model->InsertChild(node);
    VT->expand(Model->IndexOf(node));
    Modify(child);
    SelectNode(child);
}

void TfmAdvEdit::PaintBeforeDelete(TAENodeRec* node) {
    // The question's box leaves a hole in the window until it is painted again. A delete of a
    // few nodes is over before that matters, and painting the whole window first would cost
    // more than the delete itself; a big subtree keeps the window painted while it goes.
    int budget = 10000;
    const bool small = node->Kind == nkEntry ? WithinBudget(node->Entry, budget)
                                             : WithinBudget(node->Element, budget);
    if (!small) repaint();
}

// Deletes from the structure first and only then repairs the tree. Once DeleteElement has run,
// node->Element must not be read any more, but the node record itself stays valid until
// RemoveChild. Delete Entry on a struct node comes through here too, because a struct lives in its
// Element.
void TfmAdvEdit::DeleteElementNode(TAENodeRec* node) {
    TAENodeRec* parent = node->Parent;
    TBicElement* element = node->Element;
    {
        TUIHourglass busy(UI);
        Document->Data.DeleteElement(element, true, true);
    }
    // An Entry of a List that lost its only Element left the List with it: its node goes in
    // the same step, so that nothing can be added to an Entry the structure no longer holds.
    TAENodeRec* gone = node;
    TAENodeRec* select = parent;
    if (parent->Kind == nkEntry && parent->Parent && parent->Parent->Kind == nkList) {
        const TBicList* list = parent->Parent->Element->Value.List();
        // The row tells whether the Entry survived. Say the Entry at row 1 of three lost its only
        // Element: the List closes up, row 1 now holds the Entry that followed, the pointers
        // differ, and the Entry's node goes instead of the Element's. The old pointer is only
        // compared here, never followed.
        if (!list || list->EntryAt(parent->Row) != parent->Entry) {
            gone = parent;
            select = parent->Parent;
        }
    }
    // The selection moves to the surviving node while the old record still exists, so the view is
    // not left with a current node that has just been removed.
    SelectNode(select);
    Modify(select);
    Model->RemoveChild(gone);
}

void TfmAdvEdit::actDelElementExecute() {
    TAENodeRec* node = SelectedNode();
    if (!node || node->Kind == nkEntry || !node->Element) return;
    if (!AskYes(UI, DeleteElementQuestion)) return;
    PaintBeforeDelete(node);
    DeleteElementNode(node);
}

void TfmAdvEdit::actDelEntryExecute() {
    TAENodeRec* node = SelectedNode();
    if (!node || (node->Kind != nkEntry && node->Kind != nkCapRef)) return;
    // The root Entry has no List to be taken from and no parent node to select afterwards, so it
    // is refused before the question.
    if (node == Model->TopNode()) {
        if (UI) UI->ShowMessage(RootEntryMessage);
        return;
    }
    if (!AskYes(UI, DeleteEntryQuestion)) return;
    PaintBeforeDelete(node);
    if (node->Kind == nkCapRef) {
        DeleteElementNode(node);
        return;
    }
    TAENodeRec* parent = node->Parent;
    {
        TUIHourglass busy(UI);
        Document->Data.DeleteEntry(node->Entry);
    }
    SelectNode(parent);
    Modify(parent);
    Model->RemoveChild(node);
}

void TfmAdvEdit::actClrListExecute() {
    TAENodeRec* node = SelectedNode();
    if (!node || node->Kind != nkList) return;
    if (!AskYes(UI, ClearListQuestion)) return;
    PaintBeforeDelete(node);
    TUIHourglass busy(UI);
    // The List itself stays in its Element, now empty; only its Entries go. The child nodes are
    // removed right after, since they name Entries that no longer exist.
    Document->Data.ClearList(node->Element->Value.List());
    Modify(node);
    Model->RemoveChildren(node);
    VT->expand(Model->IndexOf(node));
    Model->Redraw(node);
}

void TfmAdvEdit::actCopyElementExecute() {
    TAENodeRec* node = SelectedNode();
    if (!node || node->Kind == nkEntry || !node->Element) return;
    ClipboardElement->Assign(*node->Element);
    EnableEditorActions(false);
}

void TfmAdvEdit::actPasteElementExecute() {
    TAENodeRec* node = SelectedNode();
    TBicEntry* owner = EntryOfNode(node);
    if (!owner || ClipboardElement->Type == TypeINVALID) return;
    // The clipboard keeps its label, so pasting twice into the same Entry is refused the second
    // time. An import replaces the existing List in such a case; a paste never does.
    if (ElementLabelled(owner, ClipboardElement->Label)) {
        if (UI) UI->ShowMessage(LabelTakenMessage(ClipboardElement->Label));
        return;
    }
    // Set anew for each paste, so one copied Element can go into several Entries in turn.
    ClipboardElement->Owner = owner;
    if (!Document->Data.AddElement(ClipboardElement.get())->IsValid()) return;
    TAENodeRec* child = Model->InsertChild(node);
    VT->expand(Model->IndexOf(node));
    Modify(child);
    SelectNode(child);
}

// ---- import and export ------------------------------------------------------------------------

void TfmAdvEdit::ExecuteImport() {
    TAENodeRec* node = SelectedNode();
    if (!node || (node->Kind != nkEntry && node->Kind != nkList)) return;
    std::string fileName;
    bool fromList = false;
    if (!AskOpenName(fileName, fromList)) return;
    ImportDocument = std::make_unique<TNwnFile>(UI);
    if (!OpenInto(*ImportDocument, fileName, fromList)) return;
    TBicEntry* source = ImportDocument->Data.RootEntry();
    if (!source) {
        if (UI) UI->ShowMessage(NoImportEntryMessage);
        return;
    }
    TNwnData& data = Document->Data;
    if (node->Kind == nkEntry) {
        TBicEntry* target = node->Entry;
        TBicElement* imported = source->ElementCount() > 0 ? source->ElementAt(0) : nullptr;
        if (!imported || imported->Type != TypeLIST) {
            if (UI) UI->ShowMessage(NoImportListMessage);
            return;
        }
        // Letter case aside, as everywhere: an Entry never holds two Lists of one label.
        TBicElement* existing = ElementLabelled(target, imported->Label);
        if (existing) {
            // The old List is deleted before the new one is copied in. An Entry of a List that
            // loses its only Element leaves the List with it, so the target would be gone by the
            // time of the copy.
            if (target->ElementCount() == 1) {
                if (UI) UI->ShowMessage(OnlyChildMessage);
                return;
            }
            if (!UI || UI->MessageDlg(ImportOverwriteQuestion(imported->Label),
                                      TMsgDlgType::Confirmation, mbYes | mbNo) != TModalResult::Yes)
                return;
            TUIHourglass busy(UI);
            data.DeleteElement(existing, true, true);
        }
        TUIHourglass busy(UI);
        TBicEntry* saved = imported->Owner;
        // The copy takes its destination from the source's own Owner field, so the field is
        // pointed at the target for the one call and put back afterwards. Left changed, the
        // imported document's Element would name an Entry of another document.
        imported->Owner = target;
        data.CopyElement(imported);
        imported->Owner = saved;
        // The part brought in comes with numbers from elsewhere, so the structure is numbered
        // again from its first Entry.
        data.Renumber(data.Entries.At(0));
    } else {
        TUIHourglass busy(UI);
        TBicList* saved = source->ParentList;
        // The same loan as with Owner above: the source Entry claims the target List as its parent
        // during the copy and then gets its own back.
        source->ParentList = node->Element->Value.List();
        data.CopyEntry(source);
        source->ParentList = saved;
        data.Renumber(data.Entries.At(0));
    }
    Modify(node);
    // The child nodes are dropped and taken again from the structure, because an overwritten List
    // may have shifted the rows below it. The part imported is then looked for as the last child,
    // which is marked and selected.
    Model->RemoveChildren(node);
    VT->expand(Model->IndexOf(node));
    TAENodeRec* last = Model->Child(node, Model->ChildCount(node) - 1);
    if (last) {
        Modify(last);
        SelectNode(last);
    }
    Model->Redraw(node);
}

// Writes the part to memory, reads it back as a second document and lets that one go through the
// usual save. The round trip makes an independent copy, so what the header dialog changes does not
// reach the data in the editor.
void TfmAdvEdit::ExecuteExport() {
    TAENodeRec* node = SelectedNode();
    if (!node || !UI || (node->Kind != nkEntry && node->Kind != nkList)) return;
    // The export is a document of its own, a copy of the part: the save flow names and marks
    // the document it saves, and the editor's stays on its file with its changes.
    TMemoryStream stream;
    std::string name;
    TResult written;
    if (node->Kind == nkEntry) {
        written = Document->Data.WriteStructure(&stream, node->Entry);
        const TBicList* list = node->Entry->ParentList;
        name = ExportBaseName(
            node->Entry, list && list->OwnerElement ? list->OwnerElement->Label : "", node->Row);
    } else {
        // A List travels as the only Element of a root Entry coded -1; the Element keeps its
        // own Owner.
        TBicEntry holder;
        holder.Code = 0xFFFFFFFFu;
        holder.AppendElement(node->Element);
        written = Document->Data.WriteStructure(&stream, &holder);
        name = ExportBaseName(nullptr, node->Element->Label, -1);
    }
    if (written != ResultSucceeded) {
        UI->ShowMessage(ResultMessage(written)); // a part that holds itself, made by hand
        return;
    }
    // Declared before the document that uses it, so it is also destroyed after it.
    TExportUI exportUI(*UI, Document->FileName, name);
    TNwnFile part(&exportUI);
    if (const TResult loaded = part.Package.LoadFromStream(stream); loaded != ResultSucceeded) {
        UI->ShowMessage(ResultMessage(loaded));
        return;
    }
    // Set by hand because the structure came from a stream through the package, not through Open.
    part.Loaded = true;
    // All three must hold: a save that ran, ended well and went into the open file. From then on
    // ConfirmDiscard asks even if nothing was edited, since the file on disk holds the exported
    // part alone.
    if (part.SaveAs(true) && part.LastResult == ResultSucceeded && exportUI.IntoOpenFile)
        FOpenFileReplaced = true;
    Model->Redraw(node);
}

// ---- background ------------------------------------------------------------------------------

void TfmAdvEdit::actBackgroundExecute() {
    // With Background.jpg in the help folder the command simply toggles. Without it, hiding still
    // works, because the file name is not needed for that, and only showing asks for a picture. A
    // cancelled dialog or a name that is no file changes nothing.
    QString file = HelpFolder + QStringLiteral("Background.jpg");
    if (!QFileInfo(file).isFile()) {
        if (!BackgroundShown()) {
            TFileDialogState state;
            state.Filter = "JPG files|*.jpg";
            if (!UI || !UI->OpenFileDialog(state)) return;
            file = ToQt(state.FileName);
            if (!QFileInfo(file).isFile()) return;
            repaint();
        }
    }
    TUIHourglass busy(UI);
    SetBackground(BackgroundShown() ? QImage() : LoadPicture(file));
}

// ---- find ---------------------------------------------------------------------------------------

namespace {
// The needle must already be lower case, as only the text is lowered here. An empty needle would
// be found in every text, so Find turns empty input away beforehand.
bool Holds(const std::string& text, const std::string& lowerNeedle) {
    if (text.size() < lowerNeedle.size()) return false;
    return LowerCase(text).find(lowerNeedle) != std::string::npos;
}
} // namespace

// Searches the structure, not the tree, so parts never expanded are found as well. Places are
// lists of row numbers counted from the top node, which can be compared for order and followed
// down the tree afterwards.
bool TfmAdvEdit::Find(const QString& text) {
    FindText = text;
    TAENodeRec* top = Model->TopNode();
    if (!top || text.isEmpty() || !top->Entry) return false;
    const std::string needle = LowerCase(FromQt(text));

    // Rows below the top node of the selection; matches after it in tree order win.
    std::vector<int> current;
    // Built from the selection upwards, each row put in front. With the top node or nothing
    // selected the list is empty, and an empty list sorts before every match, so the search then
    // starts at the beginning.
    for (TAENodeRec* n = SelectedNode(); n && n != top; n = n->Parent)
        current.insert(current.begin(), n->Row);

    std::vector<int> path, first, found;
    auto matches = [&](const TBicElement* e) {
        if (Holds(e->Label, needle)) return true;
        // A struct or List matches by its label alone; what it contains is visited Element by
        // Element and reported at its own place.
        if (e->Type == TypeCAPREF || e->Type == TypeLIST) return false;
        return Holds(ValueToText(e->Value), needle);
    };
    // Depth first in tree order; stops at the first match after the selection.
    auto visit = [&](auto& self, const TBicEntry* entry) -> bool {
        for (int i = 0; i < entry->ElementCount(); ++i) {
            const TBicElement* e = entry->ElementAt(i);
            // A gap is skipped, but i still counts it, because the path must hold the row as the
            // structure numbers it.
            if (!e) continue;
            path.push_back(i);
            if (matches(e)) {
                if (first.empty()) first = path;
                // With the selection at 2,0,1, a match at 1,5 sorts before it and is only kept as
                // first, while 2,0,3 sorts after it and ends the search. A child such as 2,0,1,0
                // counts as after too, since a list sorts behind its own beginning. The selection
                // itself is equal, not greater, and so is passed over.
                if (std::lexicographical_compare(current.begin(), current.end(), path.begin(),
                                                 path.end())) {
                    found = path;
                    return true;
                }
            }
            if (e->Type == TypeCAPREF && e->Value.Struct() && self(self, e->Value.Struct()))
                return true;
            if (e->Type == TypeLIST && e->Value.List()) {
                const TBicList* list = e->Value.List();
                for (int j = 0; j < list->Count(); ++j) {
                    // An Entry in a List adds a row of its own to the path, whereas a struct adds
                    // none: its Elements hang directly below the struct's node. The path has to
                    // mirror the tree in this, or the walk at the end would go astray.
                    path.push_back(j);
                    if (list->EntryAt(j) && self(self, list->EntryAt(j))) return true;
                    path.pop_back();
                }
            }
            path.pop_back();
        }
        return false;
    };
    visit(visit, top->Entry);
    if (first.empty()) {
        StatusBar->showMessage(QStringLiteral("\"%1\" not found").arg(text));
        return false;
    }
    // None after the selection: the search goes on from the top, and says so.
    const char* note = nullptr;
    // The walk has then covered everything, so first is the earliest match of all. If it equals
    // the selection, no other match exists, as a later one would have been found.
    if (found.empty()) {
        found = first;
        note = found == current ? FindOnlyMatchNote : FindWrappedNote;
    }
    TAENodeRec* node = top;
    for (int row : found) {
        // Each parent is expanded before its child is asked for. If a row has no node, the walk
        // stops and the deepest node reached is selected.
        VT->expand(Model->IndexOf(node));
        TAENodeRec* child = Model->Child(node, row);
        if (!child) break;
        node = child;
    }
    SelectNode(node);
    // Written after SelectNode, so that nothing the selection change puts into the status line can
    // replace it.
    if (note)
        StatusBar->showMessage(
            QStringLiteral("%1   (\"%2\": %3)").arg(NodePath(*node), text, QLatin1String(note)));
    return true;
}

bool TfmAdvEdit::FindNext() {
    // With no earlier text there is nothing to repeat, so the Find command runs instead and asks
    // for one. Otherwise each call starts from the current selection, so moving the selection
    // between calls also moves the point the search goes on from.
    if (FindText.isEmpty()) {
        actFind->trigger();
        return SelectedNode() != nullptr;
    }
    return Find(FindText);
}

} // namespace vesk
