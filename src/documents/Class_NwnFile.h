// TNwnFile: the open document. One structure plus the file it came from, and the user-facing
// flows around it: the open dialog with its four filters, the pick of a player out of a
// module's player list or of any Entry out of a List, the save dialog that chooses among four
// targets, the optional header dialog, the overwrite warning, and the turning of result codes
// into one message. Every dialog is asked through the owner's TUserInterface; a document
// without an owner answers every dialog as cancelled and shows nothing.
//
// The document also knows whether it differs from what was last opened or saved: it keeps a
// fingerprint of the structure as written at that moment and compares a fresh one, so every
// kind of change counts (pages, wizards, the header) without each of them saying so. Before
// a document with changes is thrown away, ConfirmDiscard asks whether to save it; a document
// without an owner (tests, tools) never asks.
#pragma once

#include "documents/Class_NwnPackageData.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vesk {

class TUserInterface;

/// Filter of the open dialog.
extern const char* const OpenFilter;
/// Filter of the save dialog.
extern const char* const SaveFilter;
/// Shown when a file holds no player or associate List under its first Entry.
extern const char* const NoValidListMessage;
/// Shown when "Into List from file" names a file that does not exist.
extern const char* const ExistingFileMessage;
/// The overwrite warning (Yes and No).
extern const char* const OverwriteWarning;
/// The question before a save replaces FileName, which keeps Backups backups of it (0: none,
/// the OverwriteWarning).
std::string OverwriteQuestion(const std::string& fileName, int backups);
/// Shown when the list browser closed with OK but without a chosen node.
std::string SaveErrorMessage();
/// The unsaved-changes question (Yes, No and Cancel) for a document called Name.
std::string SaveChangesQuestion(const std::string& name);
/// Title of the box that reports a failed open of File.
std::string OpenFailedTitle(const std::string& fileName);

/// How many backups a save keeps of the file it replaces (NAME.1.bak the newest); 0 keeps
/// none. An Options setting of the program, 3 until it is set.
int SaveBackupLimit();
/// Sets the backup limit for every later save (below 0 counts as 0).
void SetSaveBackupLimit(int limit);

/// Where a character taken out of a List came from, so that it can be opened again without
/// the pickers.
struct TListPick {
    /// Through "From List in file" (else out of a module's player list).
    bool FromList = false;
    /// Label of the LIST Element under the first Entry.
    std::string ListLabel;
    /// The Entry's place in that List.
    int Index = -1;
    /// "First Last" of the character, to check that the place still holds it.
    std::string Names;
    /// Whether a List and a place are named.
    bool Valid() const { return Index >= 0 && !ListLabel.empty(); }
};

class TNwnFile {
public:
    /// Owner: the window's interface that shows the dialogs (may be none). OwnerIsForm: the
    /// owner is a window that can repaint; otherwise pending messages are processed instead.
    explicit TNwnFile(TUserInterface* owner = nullptr, bool ownerIsForm = true);
    ~TNwnFile();
    TNwnFile(const TNwnFile&) = delete;
    TNwnFile& operator=(const TNwnFile&) = delete;

    TUserInterface* Owner;
    bool OwnerIsForm;
    /// The structure; its UI is the owner (set again by every Open and SaveAs).
    TNwnPackageData Data;
    /// The document's file: set by a successful open and by a save as ITP file.
    std::string FileName;
    /// Full name of the file most recently saved to, by any target.
    std::string LastTarget;
    /// The result of the save most recently attempted: 4 written, 3 backed out in a picker
    /// (or, with LastStop set, the list browser had no target), else why the target refused.
    TResult LastResult = ResultSucceeded;
    TListStop LastStop = TListStop::None;
    /// Whether SaveAs shows the message of a save that failed. A flow that says so in its
    /// own words (a wizard) turns it off and reads LastResult, so the user hears it once.
    bool ShowsSaveFailure = true;
    /// A structure is loaded and may be shown, edited and saved.
    bool Loaded = false;
    /// Set by a successful open of a character out of a List; not valid otherwise.
    TListPick Picked;
    /// The folder of the last file opened, closed or chosen in a dialog: where the dialogs
    /// start when no file is open.
    std::string LastFolder;

    /// Lets the window under a dialog that just closed redraw before long work starts.
    void RefreshOwner();
    /// Not loaded, structure emptied, FileName emptied.
    void Close();
    /// A new document; Kind 7 (gff) fills it with the export information of ResRef.
    void NewDocument(const std::string& resRef, int kind);
    /// Starts the structure anew as the export information of a blueprint ResRef.
    void FillExportInfo(const std::string& resRef);
    /// Opens FileName (empty: ask with the open dialog); PickPlayer looks for a player in a
    /// module's player list. True when a structure is loaded; failures show one message.
    bool Open(const std::string& fileName = {}, bool pickPlayer = true);
    /// Opens FileName and takes the character at Pick's place without asking, when that place
    /// still holds the same character (else the pickers ask as usual).
    bool Open(const std::string& fileName, bool pickPlayer, const TListPick& pick);
    /// Saves the structure (from TopEntry; none: the first Entry). Empty FileName: the save
    /// dialog chooses the file and the target; else Kind names the target (1 into a List,
    /// 2 XML, 3 ITP file, 19 into a package). False when backed out before anything was
    /// attempted; true when a save was attempted (LastTarget names its file, LastResult
    /// tells how it went).
    bool SaveAs(bool askHeader = false, TBicEntry* topEntry = nullptr, std::string signature = {},
                std::string version = {}, int kind = 0, std::string fileName = {});

    /// Whether the loaded structure differs from what was last opened or saved.
    bool Modified();
    /// The structure as it is now counts as opened or saved.
    void MarkUnchanged();
    /// The document's name as the user knows it: the file's name, a package resource with its
    /// package ("player.bic in game.sav"), "Untitled" without a file.
    std::string DisplayName() const;
    /// Before the document is thrown away: when it has changes, asks SaveChangesQuestion.
    /// Yes runs the save dialog. True when the caller may go on (no changes, No, or a save
    /// that wrote the document); false for Cancel or a save that did not happen. Without an
    /// owner nothing is asked and the answer is true.
    bool ConfirmDiscard();

private:
    bool OpenFile(const std::string& fileName, bool pickPlayer, const TListPick* pick);
    /// "From List in file": the character the user picks in the list browser, loaded as the
    /// document.
    [[nodiscard]] TResult OpenFromList();
    /// A module's player list: the only player, or the one picked, loaded as the document.
    [[nodiscard]] TResult OpenPlayer();
    /// Fingerprint of the structure as written now; none when it cannot be written.
    std::optional<std::uint64_t> Fingerprint();
    std::optional<std::uint64_t> Unchanged;
};

} // namespace vesk
