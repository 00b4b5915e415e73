// TNwnFile: the open document. One structure plus the file it came from, and the user-facing
// flows around it: the open dialog with its four filters, the pick of a player out of a
// module's player list or of any Entry out of a List, the save dialog that chooses among four
// targets, the optional header dialog, the overwrite warning, and the turning of result codes
// into one message. Every dialog is asked through the owner's TUserInterface; a document
// without an owner answers every dialog as cancelled and shows nothing.
#pragma once

#include "structures/Class_NwnData.h"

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
/// Shown when the list browser closed with OK but without a chosen node.
std::string SaveErrorMessage();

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
    TNwnData Data;
    /// The document's file: set by a successful open and by a save as ITP file.
    std::string FileName;
    /// Full name of the file most recently saved to, by any target.
    std::string LastTarget;
    /// A structure is loaded and may be shown, edited and saved.
    bool Loaded = false;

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
    /// Saves the structure (from TopEntry; none: the first Entry). Empty FileName: the save
    /// dialog chooses the file and the target; else Kind names the target (1 into a List,
    /// 2 XML, 3 ITP file, 19 into a package). False when backed out before anything was
    /// attempted; true when a save was attempted (LastTarget names its file).
    bool SaveAs(bool askHeader = false, TBicEntry* topEntry = nullptr, std::string signature = {},
                std::string version = {}, int kind = 0, std::string fileName = {});
};

} // namespace vesk
