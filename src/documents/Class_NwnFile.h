// TNwnFile: the open document. One structure plus the file it came from, and the user-facing
// flows around it: the open dialog with its four filters, the pick of a player out of a
// module's player list or of any Entry out of a List, the save dialog that chooses among four
// targets, the optional header dialog, the overwrite warning, and the turning of result codes
// into one message. Every dialog is asked through the owner's TUserInterface; a document
// without an owner answers every dialog as cancelled and shows nothing.
//
// The document keeps the undo history of its structure: the structure's edits record what they
// touch, grouped into steps, and the history survives a save (an undo after it makes the
// document unsaved again); an open starts it anew. Whether the document differs from what was
// last opened or saved is the history's saved mark, so the check costs nothing whatever the
// size of the structure. Before a document with changes is thrown away, ConfirmDiscard asks
// whether to save it; a document without an owner (tests, tools) never asks.
#pragma once

#include "documents/Class_NwnPackageData.h"
#include "structures/Header_StructureDiff.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

/// The steps a document's undo reaches: an Options setting of the program, its range and
/// its number until it is set.
constexpr int MinUndoSteps = 10;
constexpr int MaxUndoSteps = 100000;
constexpr int DefaultUndoSteps = 1000;
int UndoStepLimit();
/// Sets the undo limit of every document made later (kept within the range); a document
/// already open takes it through its Data's LimitHistory.
void SetUndoStepLimit(int steps);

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

/// Where a document came from, which Save writes back to.
/// Where SaveAs writes: a loose structure file, a resource into a package, a player into a
/// saved game's list, or an XML dump.
enum class TSaveTarget : std::uint8_t { None, File, Package, IntoList, Xml };

enum class TOriginKind : std::uint8_t {
    None,     ///< a new document, or one whose place cannot be found again
    File,     ///< a loose file
    Resource, ///< a resource of a package
    Player,   ///< an Entry of a List in a loose file or in a package's resource
};

/// The document's origin: the file, the package resource and the player-list pick.
struct TOrigin {
    TOriginKind Kind = TOriginKind::None;
    /// The loose file, or the package, or the file or package holding the List.
    std::string Path;
    /// The package resource (Resource; for Player the resource holding the List, if any).
    std::string ResName;
    std::string ResType;
    /// Player: the List and the place in it.
    TListPick Pick;
};

/// What Save knew of its file when the document was opened or last saved: a change of any of
/// the three means someone else wrote the file meanwhile.
struct TDiskStamp {
    std::int64_t Size = -1;
    std::int64_t Time = 0;
    std::uint64_t Hash = 0;
    bool operator==(const TDiskStamp&) const = default;
    /// The stamp of a file as it is now (Size -1 when it cannot be read).
    static TDiskStamp Of(const std::string& fileName);
};

/// The question of a save whose file changed on disk (or is no longer there).
std::string FileChangedQuestion(const std::string& fileName);
/// The question before a save that shows its changes (Yes and No).
std::string SaveChangesListQuestion(const std::string& fileName,
                                    const std::vector<TFieldChange>& changes);
/// Shown for "&Changes..." when the document has no file to compare with.
extern const char* const NoChangesFileMessage;
/// Shown for "&Changes..." when a save would change nothing.
extern const char* const NoChangesMessage;
/// Whether Save shows what it would change and asks first, for a document of this origin:
/// an Options setting, on for saves into packages and player lists until it is set.
bool ShowsChangesBeforeSave(TOriginKind kind);
void SetShowsChangesBeforeSave(TOriginKind kind, bool shows);
/// Shown when the player a document came from is no longer at its place in its file.
extern const char* const PlayerMovedMessage;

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
    /// The structure.
    TNwnData Data;
    /// Its package side, which loads it and saves it; its UI is the owner (set again by every
    /// Open and SaveAs). After an open it names the file and the package resource read.
    TNwnPackageData Package{Data};
    /// The document's file: set by a successful open and by a save as ITP file.
    std::string FileName;
    /// Full name of the file most recently saved to, by any target.
    std::string LastTarget;
    /// The result of the save most recently attempted: 4 written, 3 backed out in a picker
    /// (or, with LastStop set, the list browser had no target), else why the target refused.
    TResult LastResult = ResultSucceeded;
    TListStop LastStop = TListStop::None;
    /// The system's words for a save that failed on a file it could not write (see
    /// TNwnPackageData::ErrorText); empty otherwise.
    std::string LastError;
    /// Whether SaveAs shows the message of a save that failed. A flow that says so in its
    /// own words (a wizard) turns it off and reads LastResult, so the user hears it once.
    bool ShowsSaveFailure = true;
    /// A structure is loaded and may be shown, edited and saved.
    bool Loaded = false;
    /// Set by a successful open of a character out of a List; not valid otherwise.
    TListPick Picked;
    /// Where the document came from: set by every successful open and by a save as ITP file.
    TOrigin Origin;
    /// The folder of the last file opened, closed or chosen in a dialog: where the dialogs
    /// start when no file is open.
    std::string LastFolder;
    /// A full file name the next save dialog proposes as an ITP file, in place of the
    /// document's own (a converted character's copy goes to the vault); empty: none.
    std::string ProposedName;

    /// Lets the window under a dialog that just closed redraw before long work starts.
    void RefreshOwner();
    /// Not loaded, structure emptied, FileName emptied.
    void Close();
    /// A new document; a TFileKind::Gff one fills it with the export information of ResRef.
    void NewDocument(const std::string& resRef, TFileKind kind);
    /// Starts the structure anew as the export information of a blueprint ResRef.
    void FillExportInfo(const std::string& resRef);
    /// Opens FileName (empty: ask with the open dialog); PickPlayer looks for a player in a
    /// module's player list. True when a structure is loaded; failures show one message.
    bool Open(const std::string& fileName = {}, bool pickPlayer = true);
    /// Opens FileName and takes the character at Pick's place without asking, when that place
    /// still holds the same character (else the pickers ask as usual).
    bool Open(const std::string& fileName, bool pickPlayer, const TListPick& pick);
    /// Saves the structure (from TopEntry; none: the first Entry). Empty FileName: the save
    /// dialog chooses the file and the target (Target picks the dialog's first choice); else
    /// Target names where to save. False when backed out before anything was
    /// attempted; true when a save was attempted (LastTarget names its file, LastResult
    /// tells how it went).
    bool SaveAs(bool askHeader = false, TBicEntry* topEntry = nullptr, std::string signature = {},
                std::string version = {}, TSaveTarget target = TSaveTarget::None,
                std::string fileName = {});
    /// Writes the document back where it came from (Origin) without a dialog: a loose file to
    /// its path, a package resource into the same resource, a player into the same place of
    /// the same List. When the file changed on disk since the open or the last save, asks
    /// first (Overwrite, Save As, Cancel). Without an origin it is SaveAs. True when a save was
    /// attempted (LastResult tells how it went).
    bool Save();
    /// What a save would change against the file on disk, field by field (old: the file's,
    /// new: the document's). Not 4 when there is no file to compare with or it does not
    /// load (or no longer holds the player at its place).
    [[nodiscard]] TResult Changes(std::vector<TFieldChange>& changes);

    /// Whether the loaded structure differs from what was last opened or saved.
    bool Modified() const;
    /// Undoes the last step of the history (false when there is none).
    bool Undo();
    /// Applies the last step undone again (false when there is none).
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;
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
    /// Saves into the player's place of the origin's List.
    [[nodiscard]] TResult SaveIntoPlayer();
    /// The origin's file loaded into Target (the origin's resource of a package); for a
    /// player, Place is its Entry there.
    [[nodiscard]] TResult LoadOrigin(TNwnPackageData& target, TBicEntry*& place);
    /// Origin and stamp after a successful open.
    void OpenedFrom(const std::string& resName, const std::string& resType);
    TDiskStamp Stamp;
    /// The header at the last open or save.
    std::string SavedSignature;
    std::string SavedVersion;
};

} // namespace vesk
