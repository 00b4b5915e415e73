/*
 * Opens, saves and tracks one document: a loose file, a resource in a package, or one Entry cut
 * out of a List in either. Opening loads through Package into Data, may replace the tree by a
 * single Entry, and records in Origin and Stamp the place it came from and the state of that file.
 * Save writes back to Origin after comparing the file with Stamp; SaveAs writes to a target that
 * is passed in or asked for. Both compare CommittedWrites before and after, and MarkUnchanged
 * stores the state that Modified later compares with. The settings for backups, undo steps and
 * change lists are shared by all documents of the process.
 */
#include "documents/Class_NwnFile.h"

#include "documents/Class_EditHeader.h"
#include "documents/Class_PickList.h"
#include "documents/Class_PickPC.h"
#include "documents/Header_Settings.h"
#include "documents/TUserInterface.h"
#include "structures/Class_ChangeJournal.h"
#include "structures/Header_Files.h"
#include "structures/Header_NwnDataHL.h"
#include "structures/Header_Version.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace vesk {

// Macros rather than constants, because adjacent string literals join at compile time into the two
// filters below.
#define VESK_ITP_PATTERNS                                                                          \
    "*.itp;*.bic;*.dlg;*.git;*.gff;*.fac;*.ifo;*.gic;*.are;*.uti;*.utc;*.utt;*.uts;*.ute;*.utd;"   \
    "*.utp;*.utm;*.utw"
#define VESK_PACKAGE_PATTERNS "*.sav;*.hak;*.erf;*.nwm;*.mod"

// The first filter, the one the dialog starts with, shows every file Vesk opens.
const char* const OpenFilter =
    "Vesk files|" VESK_ITP_PATTERNS ";*.jrl;*.json;" VESK_PACKAGE_PATTERNS
    "|ITP files|" VESK_ITP_PATTERNS "|Package files|" VESK_PACKAGE_PATTERNS
    "|From List in file|" VESK_ITP_PATTERNS ";" VESK_PACKAGE_PATTERNS "|All files|*.*";

// SaveFilterFor and TargetOfFilter number these four label and pattern pairs 1 to 4, so a pair
// moved or added here must be changed there too.
const char* const SaveFilter =
    "As ITP file|" VESK_ITP_PATTERNS "|Into Package file|" VESK_PACKAGE_PATTERNS
    "|Into List from file|" VESK_ITP_PATTERNS ";" VESK_PACKAGE_PATTERNS "|As XML file|*.xml";

#undef VESK_ITP_PATTERNS
#undef VESK_PACKAGE_PATTERNS

const char* const NoValidListMessage =
    "A valid List was not found in this structure.\rThe structure must contain a PlayerList "
    "or\rAssociateList, under Entry 0. Try loading the\rfile in the Advanced Editor to verify "
    "its\rintegrity.";

const char* const ExistingFileMessage = "An existing file must be selected to save into.";

const char* const OverwriteWarning =
    "Warning: you are about to overwrite an existing file with\rdata that cannot be guaranteed "
    "accurate - unless you have\rmade a backup, there is no way to undo this "
    "operation!\rMaking a backup is strongly encouraged, just in case Vesk\rfor any reason "
    "corrupts your file!\r\rAre you sure you wish to proceed?";

// With backups at 0 or less the plain warning is returned, since no copy will be kept. With 1 the
// text names the backup file alone; with 3 it adds "(the newest of 3 kept)".
std::string OverwriteQuestion(const std::string& fileName, int backups) {
    if (backups <= 0) return OverwriteWarning;
    const std::string backup = std::filesystem::path(BackupName(fileName, 1)).filename().string();
    return "Warning: you are about to overwrite an existing file\rwith data that cannot be "
           "guaranteed accurate.\r\rThe file as it is now is kept beside it as a backup,\r" +
           backup + (backups > 1 ? " (the newest of " + std::to_string(backups) + " kept)" : "") +
           ".\rThe Options set how many backups are kept.\r\rAre you sure you wish to proceed?";
}

std::string SaveErrorMessage() {
    return "There was an error trying to save the file. For help with\rthis error, please "
           "visit the official Vesk forums, at\r" +
           HelpForumAddress();
}

std::string SaveChangesQuestion(const std::string& name) {
    return "Save changes to " + name + "?";
}

std::string OpenFailedTitle(const std::string& fileName) {
    return "Cannot open " + std::filesystem::path(fileName).filename().string();
}

// Both wordings lead to the same three answers, which Save acts on.
std::string FileChangedQuestion(const std::string& fileName) {
    const std::string name = std::filesystem::path(fileName).filename().string();
    // A file moved or deleted meanwhile is not "changed": Overwrite would make it anew.
    if (!FileExists(fileName))
        return name + " is no longer where Vesk opened or last saved it: it was moved or "
                      "deleted.\r\rWrite this document there again (Overwrite), save it "
                      "elsewhere (Save As), or cancel?";
    return name +
           " has been changed on disk since Vesk opened or last saved it.\r\rOverwrite it with "
           "this document, save the document elsewhere (Save As), or cancel?";
}

const char* const PlayerMovedMessage =
    "The character is no longer at its place in the file it came from, so it was not saved."
    "\rUse Save As to choose where it goes.";

const char* const NoChangesFileMessage =
    "This document has no file on disk to compare with: it was never saved, or the place it "
    "came from cannot be found again.";

const char* const NoChangesMessage = "A save would change nothing in the file on disk.";

std::string SaveChangesListQuestion(const std::string& fileName,
                                    const std::vector<TFieldChange>& changes) {
    // A long list is cut: the box must fit on the screen.
    constexpr std::size_t shown = 30;
    // The smaller of the two counts keeps the end iterator inside the vector. With 42 changes the
    // first 30 are copied and the text ends in "... and 12 more"; with 5 all are copied and that
    // line is left out.
    std::vector<TFieldChange> head(
        changes.begin(),
        changes.begin() + static_cast<std::ptrdiff_t>(std::min(changes.size(), shown)));
    std::string list = FormatChanges(head);
    // The message texts here break their lines with a carriage return, so line feeds in the
    // formatted list are turned into the same.
    for (char& c : list)
        if (c == '\n') c = '\r';
    if (changes.size() > shown)
        list += "... and " + std::to_string(changes.size() - shown) + " more\r";
    return "Save these changes into " + std::filesystem::path(fileName).filename().string() +
           "?\r\r" + list;
}

namespace {

// Shared by all documents of the process, not kept per document.
bool ChangesBeforeSave[4] = {false, false, true, true}; // by TOriginKind

} // namespace

// The mask keeps the index within the four entries whatever value is cast to the enum: 5 would
// read entry 1, not memory past the array. The setter masks the same way, so both reach the same
// entry.
bool ShowsChangesBeforeSave(TOriginKind kind) {
    return ChangesBeforeSave[static_cast<std::size_t>(kind) & 3];
}

void SetShowsChangesBeforeSave(TOriginKind kind, bool shows) {
    ChangesBeforeSave[static_cast<std::size_t>(kind) & 3] = shows;
}

// The fields are filled at the very end, so a file that is missing or fails while being read gives
// the default stamp and not a half-filled one. The whole content is read each time, which costs
// time on a large package.
TDiskStamp TDiskStamp::Of(const std::string& fileName) {
    TDiskStamp stamp;
    std::error_code ec;
    const auto size = std::filesystem::file_size(fileName, ec);
    if (ec) return stamp;
    const auto time = std::filesystem::last_write_time(fileName, ec);
    if (ec) return stamp;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return stamp;
    // FNV-1a over 8-byte words: a change of content that keeps the size and the time shows.
    std::uint64_t hash = 14695981039346656037ull;
    // One mebibyte, a multiple of 8: a full block divides evenly into words, so leftover bytes can
    // occur just in the last, short block.
    std::vector<char> block(1u << 20);
    while (in) {
        // The last read usually falls short and sets the fail state, yet gcount still tells how
        // many bytes arrived, and they are hashed before the loop tests the stream again. A read
        // of 0 bytes adds nothing to the hash.
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::size_t n = static_cast<std::size_t>(in.gcount());
        std::size_t i = 0;
        // For 21 bytes this takes the words at 0 and 8 and stops at 16; the loop after it adds
        // bytes 16 to 20 one at a time.
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            // Copying avoids reading the char buffer through a pointer of another type. The word
            // has the machine's byte order, so hashes compare only between machines of the same
            // order.
            std::memcpy(&word, block.data() + i, 8);
            hash = (hash ^ word) * 1099511628211ull;
        }
        for (; i < n; ++i)
            hash = (hash ^ static_cast<unsigned char>(block[i])) * 1099511628211ull;
    }
    // Reaching the end sets the eof and fail bits but not bad, so this singles out a real read
    // error, after which the hash would cover just part of the file.
    if (in.bad()) return stamp;
    stamp.Size = static_cast<std::int64_t>(size);
    stamp.Time = static_cast<std::int64_t>(time.time_since_epoch().count());
    stamp.Hash = hash;
    return stamp;
}

namespace {

int BackupLimitSetting = 3;

} // namespace

int SaveBackupLimit() {
    return BackupLimitSetting;
}

// A negative limit is stored as 0, the value for which OverwriteQuestion gives its plain warning.
void SetSaveBackupLimit(int limit) {
    BackupLimitSetting = limit < 0 ? 0 : limit;
}

namespace {

int UndoStepSetting = DefaultUndoSteps;

} // namespace

int UndoStepLimit() {
    return UndoStepSetting;
}

// Values outside the range are moved to its nearer end. This call alone leaves existing documents
// as they are: the constructor hands the limit to Data when a document is made.
void SetUndoStepLimit(int steps) {
    UndoStepSetting = std::clamp(steps, MinUndoSteps, MaxUndoSteps);
}

namespace {

// Position, counted from 1, of "From List in file" in OpenFilter; the two must change together.
constexpr int OpenFromListFilter = 4;

// The path is made absolute first, so that a bare file name gives the current folder instead of an
// empty parent. An empty name or a failure gives an empty text.
std::string FolderOf(const std::string& fileName) {
    if (fileName.empty()) return {};
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(fileName, ec);
    return ec ? std::string() : full.parent_path().string();
}

// Asks the file system whether both paths lead to one file, so different spellings of a path
// match. An error, as when neither file exists, counts as not the same.
bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

std::string BaseName(const std::string& fileName) {
    return std::filesystem::path(fileName).filename().string();
}

// Trimming removes the joining blank when one of the names is missing. The result is what
// EntryOfPick later compares to recognise the character, so both sides must build it here.
std::string NamesOf(const TBicEntry* entry) {
    const TPlayerNames names = PlayerNames(entry);
    return Trim(names.First + " " + names.Last);
}

// The LIST Element under the first Entry that holds Entry, and Entry's place in it.
TListPick PickOf(TNwnData& data, const TBicEntry* entry, bool fromList) {
    TListPick pick;
    // An Entry outside a List, such as the root, has no label and index to be found by, so the
    // pick stays invalid.
    if (!entry || !entry->ParentList || !entry->ParentList->OwnerElement) return pick;
    const auto& entries = entry->ParentList->EntryList();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == entry) pick.Index = static_cast<int>(i);
    pick.ListLabel = entry->ParentList->OwnerElement->Label;
    pick.FromList = fromList;
    pick.Names = NamesOf(entry);
    // Only a List right under the first Entry can be found again by its label.
    if (data.FindElement(pick.ListLabel)->Value.Type() != TypeLIST ||
        data.FindElement(pick.ListLabel)->Value.List() != entry->ParentList)
        pick = TListPick();
    return pick;
}

// The Entry at Pick's place when it still holds the same character; none otherwise.
TBicEntry* EntryOfPick(TNwnData& data, const TListPick* pick, bool fromList) {
    // A place chosen in the List browser is not used for an open that looks for a player, nor the
    // other way round.
    if (!pick || !pick->Valid() || pick->FromList != fromList) return nullptr;
    TBicElement* element = data.FindElement(pick->ListLabel);
    // The file may have changed since the pick was made, so the label, both type fields and the
    // index are checked again. A pick with index 3 fails once the List has 3 Entries or fewer.
    if (!element->IsValid() || element->Type != TypeLIST || element->Value.Type() != TypeLIST ||
        !element->Value.List() || pick->Index >= element->Value.List()->Count())
        return nullptr;
    TBicEntry* entry = element->Value.List()->EntryAt(pick->Index);
    // The index alone is not enough: if an earlier Entry was removed, the same position holds the
    // next character. Differing names reject it, and so does a character renamed in the file
    // meanwhile.
    return entry && NamesOf(entry) == pick->Names ? entry : nullptr;
}

// Counterpart of TargetOfFilter. A target without a filter of its own, None included, starts the
// dialog on the first one.
int SaveFilterFor(TSaveTarget target) {
    switch (target) {
    case TSaveTarget::Xml:
        return 4;
    case TSaveTarget::Package:
        return 2;
    case TSaveTarget::IntoList:
        return 3;
    default:
        return 1;
    }
}

// A position outside 1 to 4 becomes None, on which SaveAs stops before it touches a file.
TSaveTarget TargetOfFilter(int filterIndex) {
    switch (filterIndex) {
    case 1:
        return TSaveTarget::File;
    case 2:
        return TSaveTarget::Package;
    case 3:
        return TSaveTarget::IntoList;
    case 4:
        return TSaveTarget::Xml;
    default:
        return TSaveTarget::None;
    }
}

// Writes Entry out as a structure of its own and loads that back as the package side's
// structure, which then has no file or resource of its own.
[[nodiscard]] TResult ReloadEntry(TNwnPackageData& package, TBicEntry* entry) {
    TNwnData& data = package.Structure;
    TMemoryStream stream;
    // A failure here returns before anything is cleared, so the loaded tree is still whole.
    const TResult written = data.WriteStructure(&stream, entry, data.Signature, data.Version);
    if (written != ResultSucceeded) return written;
    // Entry lies in this tree, so it had to be written to the stream first; after this call the
    // caller's pointer to it must not be used. The emptied names below are what OpenedFrom and
    // SaveAs read as "no place of its own".
    data.Clear();
    package.FileName.clear();
    package.ResName.clear();
    package.ResTypeText.clear();
    return package.LoadFromStream(stream);
}

} // namespace

// Owner may be null: questions then count as declined and messages are left out. OwnerIsForm is
// forced to false in that case.
TNwnFile::TNwnFile(TUserInterface* owner, bool ownerIsForm)
    : Owner(owner), OwnerIsForm(owner && ownerIsForm) {
    Package.UI = owner;
    // Recording is on from the start, so the edits made while loading or filling a document are
    // recorded too; OpenFile and NewDocument clear them afterwards.
    Data.KeepHistory(true);
    Data.LimitHistory(static_cast<std::size_t>(UndoStepLimit()));
}

TNwnFile::~TNwnFile() {
    Loaded = false;
}

// Called after a dialog has closed, so that the window under it is drawn again before longer work
// begins.
void TNwnFile::RefreshOwner() {
    if (!Owner) return;
    if (OwnerIsForm)
        Owner->RepaintOwner();
    else
        Owner->ProcessMessages();
}

void TNwnFile::Close() {
    // Taken before FileName is cleared below, so that the next file dialog starts in the folder of
    // the closed document.
    if (!FileName.empty()) LastFolder = FolderOf(FileName);
    Picked = TListPick();
    Origin = TOrigin();
    Stamp = TDiskStamp();
    Loaded = false;
    Data.Clear();
    FileName.clear();
    // Comes last, so that the emptied Data and its header become the state to compare with.
    MarkUnchanged();
}

// The order matters: the fields are filled, then the history is emptied so that Undo cannot take
// them away, then the result is marked as unchanged. A kind other than Gff skips the filling.
void TNwnFile::NewDocument(const std::string& resRef, TFileKind kind) {
    if (Loaded) Close();
    Origin = TOrigin(); // a new document was never saved anywhere
    Stamp = TDiskStamp();
    if (kind == TFileKind::Gff) FillExportInfo(resRef);
    if (TChangeJournal* history = Data.History()) history->Clear(); // the start, not an edit
    Loaded = true;
    MarkUnchanged();
}

// "Top" and "Dependencies" both get the same ResRef and ResType, while "Missing" stays an empty
// List. Each List is added before the fields addressed through its label.
void TNwnFile::FillExportInfo(const std::string& resRef) {
    Data.NewStructure("GFF ", "V3.2");
    SetElementText(Data, "Mod_MinGameVer", "1.27", false, TypeSTRING);
    SetElementInt(Data, "Expansion_Pack", 0, false, TypeUINT16);
    SetElementText(Data, "Comments", "Created with Vesk, v" + VersionText(), false, TypeSTRING);
    AddListElement(Data, "Top");
    SetElementText(Data, "Top:ResRef", resRef, false, TypeRESREF);
    SetElementInt(Data, "Top:ResType[0]", 2027, false, TypeINT32);
    AddListElement(Data, "Dependencies");
    SetElementText(Data, "Dependencies:ResRef", resRef, false, TypeRESREF);
    SetElementInt(Data, "Dependencies:ResType[0]", 2027, false, TypeINT32);
    AddListElement(Data, "Missing");
}

// Without a remembered place the user is asked whenever a choice is needed.
bool TNwnFile::Open(const std::string& fileName, bool pickPlayer) {
    return OpenFile(fileName, pickPlayer, nullptr);
}

// The remembered place is tried first; if it no longer holds the same character, the open falls
// back to the List browser or the player picker.
bool TNwnFile::Open(const std::string& fileName, bool pickPlayer, const TListPick& pick) {
    return OpenFile(fileName, pickPlayer, &pick);
}

// Up to the check that the file exists, a false return leaves the current document as it was.
// After that the old document is gone, and a failed or cancelled open ends with no document, an
// empty FileName and Loaded false.
bool TNwnFile::OpenFile(const std::string& fileName, bool pickPlayer, const TListPick* pick) {
    Package.UI = Owner;
    std::string name = fileName;
    bool fromList = pick && pick->Valid() && pick->FromList;
    if (name.empty()) {
        TFileDialogState state;
        state.Filter = OpenFilter;
        state.FilterIndex = 1;
        state.Folder = FileName.empty() ? LastFolder : FolderOf(FileName);
        const bool ok = Owner && Owner->OpenFileDialog(state);
        RefreshOwner();
        if (!ok) return false;
        name = state.FileName;
        // The filter chosen in the dialog decides here and overrides what the pick said.
        fromList = state.FilterIndex == OpenFromListFilter;
        // Kept even if the open fails later, so a second try starts in the same folder.
        LastFolder = FolderOf(name);
    }
    // A name that does not exist leaves the document as it was, its file name included.
    if (!FileExists(name)) return false;
    FileName = name;
    Picked = TListPick();
    // Until the open succeeds the document has no place to be saved to.
    Origin = TOrigin();
    Stamp = TDiskStamp();

    // Save and SaveAs refuse to work without loaded data, so a failure from here on cannot leave
    // old content that would be written under the new name.
    Loaded = false;
    Data.Clear();
    TResult code = Package.LoadFromFile(FileName);
    // The resource a player is taken out of, which Save reads again.
    const std::string container = Package.ResName, containerType = Package.ResTypeText;

    if (code == ResultSucceeded && Data.Loaded) {
        if (TBicEntry* again = EntryOfPick(Data, pick, fromList)) {
            // The place remembered from an earlier open still holds that character.
            Picked = PickOf(Data, again, fromList);
            TUIHourglass hourglass(Owner);
            // Picked had to be computed first: ReloadEntry clears the tree that the Entry belongs
            // to.
            code = ReloadEntry(Package, again);
        } else if (fromList) {
            code = OpenFromList();
        } else if (pickPlayer && !Data.FindElement("FirstName")->IsValid()) {
            // Reached just when the top of the structure has no FirstName; one that has it is
            // taken as the character itself and opened whole.
            code = OpenPlayer();
        }
    }

    if (code == ResultSucceeded && Data.Loaded) {
        Loaded = true;
        LastFolder = FolderOf(FileName);
        // The resource name was copied before the Entry was taken out, because ReloadEntry empties
        // the one in Package.
        OpenedFrom(container, containerType);
        // What the load built (a JSON form is made by the editing operations) is no edit.
        if (TChangeJournal* history = Data.History()) history->Clear();
        MarkUnchanged();
        return true;
    }
    // A cancelled choice is not an error and stays silent. OpenFromList relies on this when it has
    // already shown its own message.
    if (code != ResultUserCancelled && Owner) {
        // A JSON file names the place of its fault.
        const std::string reason = Package.JsonError.empty()
                                       ? FailureMessage(code, Package.ErrorText)
                                       : "This JSON file cannot be read:\r" + Package.JsonError +
                                             "\r\r" + HelpForumSentence();
        Owner->ShowMessageBox(reason, TMsgDlgType::Error, OpenFailedTitle(FileName));
    }
    // Cleared after the message, whose title still needs the name.
    FileName.clear();
    Picked = TListPick();
    return false;
}

// The first test that fits decides. A valid Picked means a character inside the file; its ResName
// is empty when the List lies in a loose file and is set when it lies in a resource of a package.
void TNwnFile::OpenedFrom(const std::string& resName, const std::string& resType) {
    Origin = TOrigin();
    Origin.Path = FileName;
    if (Picked.Valid()) {
        Origin.Kind = TOriginKind::Player;
        Origin.ResName = resName;
        Origin.ResType = resType;
        Origin.Pick = Picked;
    } else if (!Package.ResName.empty() && !Package.ResTypeText.empty()) {
        // ReloadEntry empties Package.ResName, so a name still present means that the resource as
        // a whole is the document.
        Origin.Kind = TOriginKind::Resource;
        Origin.ResName = Package.ResName;
        Origin.ResType = Package.ResTypeText;
    } else if (Package.FileName == FileName) {
        // After ReloadEntry Package.FileName is empty and this test fails, so Kind stays None and
        // Save turns to SaveAs.
        Origin.Kind = TOriginKind::File;
    } // an Entry out of a List that cannot be found again by its label has no place to go
    // Taken at the end of the open; Save compares a fresh stamp with it to notice a file that
    // changed in between.
    Stamp = TDiskStamp::Of(FileName);
}

TResult TNwnFile::OpenFromList() {
    TPickList browser;
    browser.OpenMode = true;
    browser.Fill(Package, Owner);
    browser.ToDo = TPickList::OpenPrompt;
    // The message is shown here and the result given as a cancellation, so that OpenFile does not
    // add a second one.
    if (!browser.Found) {
        if (Owner) Owner->ShowMessageBox(NoValidListMessage, TMsgDlgType::Warning, {});
        return ResultUserCancelled;
    }
    if (!Owner || !Owner->PickList(browser)) return ResultUserCancelled;
    browser.CloseDialog();
    RefreshOwner();
    // The browser can also return a node that is not an Entry, or none; both count as a cancelled
    // choice.
    const TLPNodeRec* chosen = browser.Result.get();
    if (!chosen || chosen->Kind != "Entry" || !chosen->Entry) return ResultUserCancelled;
    // Must come before ReloadEntry, which clears the tree in which the Entry's List and index are
    // looked up.
    Picked = PickOf(Data, chosen->Entry, true);
    TUIHourglass hourglass(Owner);
    return ReloadEntry(Package, chosen->Entry);
}

namespace {

// The player picker's rows (player, first and last name of each Entry); false when an Entry
// lacks one of the three, in which case the List is not offered.
bool FillPlayerRows(const TBicList& list, TPickPC& picker) {
    static const char* const labels[3] = {PlayerNameLabel, "FirstName", "LastName"};
    for (const TBicEntry* entry : list.EntryList()) {
        std::array<std::string, 3> row;
        int carried = 0;
        for (int i = 0; entry && i < entry->ElementCount(); ++i) {
            const TBicElement* e = entry->ElementAt(i);
            for (std::size_t c = 0; c < row.size(); ++c)
                if (e && SameText(e->Label, labels[c])) {
                    row[c] = e->Value.ToText();
                    ++carried;
                }
        }
        // One null or incomplete Entry rejects the whole List, and OpenPlayer then reports that no
        // player was found instead of showing a row with gaps.
        if (carried < 3) return false;
        picker.Rows.push_back(row);
    }
    return true;
}

} // namespace

// With a single player it is opened without a question; from two on the picker decides. A missing
// or empty PlayerList is a failure, which OpenFile shows to the user.
TResult TNwnFile::OpenPlayer() {
    TBicElement* players = Data.FindElement(PlayerListLabel);
    TBicList* list =
        players->IsValid() && players->Type == TypeLIST && players->Value.Type() == TypeLIST
            ? players->Value.List()
            : nullptr;
    if (!list || list->Count() < 1) return ResultNoPlayerFound;
    int index = 0;
    if (list->Count() > 1) {
        TPickPC picker;
        bool complete;
        {
            // In a block of its own, so that the hourglass is gone before the picker opens.
            TUIHourglass hourglass(Owner);
            complete = FillPlayerRows(*list, picker);
        }
        if (!complete) return ResultNoPlayerFound;
        if (!Owner || !Owner->PickPlayer(picker)) return ResultUserCancelled;
        index = picker.Row;
        // A row outside the List, such as -1, is taken as no choice.
        if (index < 0 || index >= list->Count()) return ResultUserCancelled;
    }
    Picked = PickOf(Data, list->EntryAt(index), false);
    TUIHourglass hourglass(Owner);
    return ReloadEntry(Package, list->EntryAt(index));
}

// False means that nothing was attempted: no loaded data, a dialog cancelled, or an overwrite
// refused. True means that the write was tried, not that it worked; the outcome is in LastResult,
// LastStop and LastError. Without a fileName the user is asked, and then the target comes from the
// chosen filter.
bool TNwnFile::SaveAs(bool askHeader, TBicEntry* topEntry, std::string signature,
                      std::string version, TSaveTarget target, std::string fileName) {
    if (!Data.Loaded) return false;
    Package.UI = Owner;
    if (askHeader) {
        // The fields start with the document's header, and their values replace the signature and
        // version the caller passed. With no Owner the document's own are used.
        TEditHeader header;
        header.Signature = Data.Signature;
        header.Version = Data.Version;
        if (Owner) Owner->EditHeader(header);
        signature = header.Signature;
        version = header.Version;
        RefreshOwner();
    }
    if (fileName.empty()) {
        TFileDialogState state;
        state.Filter = SaveFilter;
        state.FilterIndex = SaveFilterFor(target);
        state.Folder = FileName.empty() ? LastFolder : FolderOf(FileName);
        // As an ITP file the document keeps its own name: a loose file's, or a package
        // resource's with its type. A character out of a List has no name of its own.
        if (state.FilterIndex == 1) {
            if (!Package.ResName.empty() && !Package.ResTypeText.empty())
                state.FileName = Package.ResName + "." + LowerCase(Package.ResTypeText);
            else if (!Package.FileName.empty() && Package.FileName == FileName)
                state.FileName = BaseName(FileName);
            // A proposed name takes precedence over the names found above and brings its own
            // folder.
            if (!ProposedName.empty()) {
                state.FileName = ProposedName;
                state.Folder = FolderOf(ProposedName);
            }
        }
        if (!Owner || !Owner->SaveFileDialog(state)) return false;
        fileName = state.FileName;
        // The user may change the filter in the dialog, so the target passed in served just as the
        // starting choice.
        target = TargetOfFilter(state.FilterIndex);
        LastFolder = FolderOf(fileName);
        RefreshOwner();
    }
    if (target == TSaveTarget::None) return false;

    if (fileName.find('.') == std::string::npos) {
        if (target == TSaveTarget::IntoList || target == TSaveTarget::Package)
            fileName += ".erf";
        else if (target == TSaveTarget::Xml)
            fileName += ".xml";
        else if (target == TSaveTarget::File) {
            // Appended in two steps: g++ 12 at -O3 takes the temporary's concatenation for an
            // overlapping copy (-Wrestrict).
            fileName += '.';
            // The signature becomes the extension: "hero" with the signature "BIC " is saved as
            // "hero.bic". An empty signature falls back to the document's.
            fileName += LowerCase(Trim(signature.empty() ? Data.Signature : signature));
        }
    }
    // Tested after the extension is added, so that the check and the question concern the name
    // that is really written.
    const bool exists = FileExists(fileName);
    if (target == TSaveTarget::IntoList && !exists) {
        if (Owner) Owner->ShowMessageBox(ExistingFileMessage, TMsgDlgType::Warning, {});
        return false;
    }
    // Into a package only one resource is added or replaced, and the package step asks
    // before it replaces one.
    if (exists && target != TSaveTarget::Package) {
        // The question says what is true: with backups on, the old file is kept.
        const std::string question =
            OverwriteQuestion(fileName, target == TSaveTarget::Xml ? 0 : SaveBackupLimit());
        // With no Owner there is nobody to agree, so an existing file is not overwritten.
        if (!Owner ||
            Owner->MessageDlg(question, TMsgDlgType::Warning, mbYes | mbNo) != TModalResult::Yes)
            return false;
        RefreshOwner();
    }

    // Whatever the target does, even when it stops early, the attempt is recorded.
    struct TRecordTarget {
        // Holds references, so the name must outlive this object; fileName does, because
        // parameters are destroyed after the locals of the body.
        std::string& LastTarget;
        const std::string& Name;
        ~TRecordTarget() { LastTarget = Name; }
    } record{LastTarget, fileName};
    // A save keeps backups of the file it replaces; an XML dump is an export, not a save.
    const std::uint64_t writes = CommittedWrites();
    TBackupScope backups(target == TSaveTarget::Xml ? 0 : SaveBackupLimit());
    LastStop = TListStop::None;
    TResult result = ResultSucceeded;
    TListStop stop = TListStop::None;
    switch (target) {
    case TSaveTarget::IntoList: {
        // The list browser and the package pickers show their own hourglass around the work,
        // so that no dialog is shown under it.
        const TListSaveResult intoList =
            Package.SaveIntoList(fileName, topEntry, signature, version);
        result = intoList.Result;
        stop = intoList.Stop;
        break;
    }
    case TSaveTarget::Xml: {
        TUIHourglass hourglass(Owner);
        result = Package.SaveXml(fileName, topEntry, signature, version);
        break;
    }
    case TSaveTarget::File: {
        TUIHourglass hourglass(Owner);
        result = Package.SaveToItpFile(fileName, topEntry, signature, version);
        if (result != ResultSucceeded) break;
        // Just this target moves the document: later saves go to the new file. After saving into a
        // package, a List or XML, Origin still names the earlier place. The change comes after the
        // success check, so a failed save moves nothing.
        FileName = fileName;
        Picked = TListPick();
        Origin = TOrigin{TOriginKind::File, fileName, {}, {}, {}};
        break;
    }
    case TSaveTarget::Package:
        result = Package.SaveIntoPackage(fileName, std::string(), -1, topEntry, signature, version);
        break;
    default:
        break;
    }
    LastResult = result;
    LastStop = stop;
    LastError = result == ResultSucceeded ? std::string() : Package.ErrorText;
    // The one place a save's result becomes its message: a refused target would otherwise
    // look like a save that worked.
    if (Owner && ShowsSaveFailure) {
        // A stop in the List step has its own message, which goes before the one for the general
        // result.
        if (stop == TListStop::NoList)
            Owner->ShowMessage(NoValidListMessage);
        else if (stop == TListStop::NoNode)
            Owner->ShowMessage(SaveErrorMessage());
        else if (result != ResultSucceeded && result != ResultUserCancelled)
            Owner->ShowMessage(FailureMessage(result, LastError));
    }
    // Counts committed writes instead of trusting the result, so a save that wrote nothing leaves
    // the document marked as changed.
    if (target != TSaveTarget::Xml && CommittedWrites() != writes) {
        MarkUnchanged();
        // A save into the document's own file is no change by someone else.
        if (SameFile(fileName, Origin.Path)) Stamp = TDiskStamp::Of(Origin.Path);
    }
    return true;
}

// Writes back to where the document came from. The steps run from question to write: no known
// place leads to SaveAs, then the file on disk is compared with Stamp, then the list of changes
// may be confirmed. As in SaveAs, true means that the write was attempted.
bool TNwnFile::Save() {
    if (!Loaded || !Data.Loaded) return false;
    if (Origin.Kind == TOriginKind::None || Origin.Path.empty()) return SaveAs();
    Package.UI = Owner;
    // A file that is gone or unreadable gives the default stamp, so this catches a deleted file as
    // well as an edited one.
    if (TDiskStamp::Of(Origin.Path) != Stamp) {
        const TChangedFileAnswer answer =
            Owner ? Owner->AskFileChanged(FileChangedQuestion(Origin.Path))
                  : TChangedFileAnswer::Cancel;
        RefreshOwner();
        if (answer == TChangedFileAnswer::SaveAs) return SaveAs();
        if (answer != TChangedFileAnswer::Overwrite) return false;
    }

    if (ShowsChangesBeforeSave(Origin.Kind)) {
        std::vector<TFieldChange> changes;
        // If the file cannot be read for comparison, for example because it was deleted and the
        // user chose Overwrite, the question is skipped and the save goes on.
        if (Changes(changes) == ResultSucceeded) {
            const bool yes =
                Owner &&
                Owner->MessageDlg(SaveChangesListQuestion(Origin.Path, changes),
                                  TMsgDlgType::Confirmation, mbYes | mbNo) == TModalResult::Yes;
            RefreshOwner();
            if (!yes) return false;
        }
    }

    struct TRecordTarget {
        std::string& LastTarget;
        const std::string& Name;
        ~TRecordTarget() { LastTarget = Name; }
    } record{LastTarget, Origin.Path};
    const std::uint64_t writes = CommittedWrites();
    TBackupScope backups(SaveBackupLimit());
    LastStop = TListStop::None;
    LastError.clear();
    TResult result = ResultSucceeded;
    switch (Origin.Kind) {
    case TOriginKind::File: {
        TUIHourglass hourglass(Owner);
        result = Package.SaveToItpFile(Origin.Path);
        LastError = Package.ErrorText;
        break;
    }
    case TOriginKind::Resource:
        // Origin holds the type as text, while the package step takes it as a number.
        result = Package.SaveIntoPackage(Origin.Path, Origin.ResName, ExtToResType(Origin.ResType));
        LastError = Package.ErrorText;
        break;
    case TOriginKind::Player:
        // Sets LastError itself, because it works through a package object of its own and not
        // through Package.
        result = SaveIntoPlayer();
        break;
    case TOriginKind::None:
        break;
    }
    LastResult = result;
    if (Owner && ShowsSaveFailure) {
        if (result == ResultNoPlayerFound)
            Owner->ShowMessage(PlayerMovedMessage);
        else if (result != ResultSucceeded && result != ResultUserCancelled)
            Owner->ShowMessage(FailureMessage(result, LastError));
    }
    // Asks for both success and a committed write. The new stamp keeps the next Save from taking
    // this write for a change made by another program.
    if (result == ResultSucceeded && CommittedWrites() != writes) {
        MarkUnchanged();
        Stamp = TDiskStamp::Of(Origin.Path);
    }
    return true;
}

// Reads the document's place again into a separate target and leaves the open document alone.
// Place is set for a Player origin and is null for a File, a Resource or a failure. It points into
// target, so it must not be used once target is gone.
TResult TNwnFile::LoadOrigin(TNwnPackageData& target, TBicEntry*& place) {
    place = nullptr;
    if (Origin.Kind == TOriginKind::None || Origin.Path.empty()) return ResultFileNotFound;
    target.UI = Owner;
    // Must be set before the load, which it tells what to look for: ResName "hero" and ResType
    // "BIC" ask for "hero.BIC".
    if (!Origin.ResName.empty()) target.WantedResource = Origin.ResName + "." + Origin.ResType;
    const TResult result = target.LoadFromFile(Origin.Path);
    if (result != ResultSucceeded) return result;
    // A resource that is no longer there is not taken for another one.
    if (!Origin.ResName.empty() &&
        !SameText(target.ResName + "." + target.ResTypeText, target.WantedResource))
        return ResultFileNotFound;
    if (Origin.Kind != TOriginKind::Player) return ResultSucceeded;
    place = EntryOfPick(target.Structure, &Origin.Pick, Origin.Pick.FromList);
    return place ? ResultSucceeded : ResultNoPlayerFound;
}

// Compares with the file as it is now, not as it was when opened. The disk side comes first, so
// the differences run from the file to the document.
TResult TNwnFile::Changes(std::vector<TFieldChange>& changes) {
    changes.clear();
    if (!Loaded || !Data.Loaded) return ResultFileNotFound;
    TNwnData disk;
    TNwnPackageData diskFile(disk);
    TBicEntry* place = nullptr;
    const TResult result = LoadOrigin(diskFile, place);
    if (result != ResultSucceeded) return result;
    // A character is compared with its own Entry alone; comparing it with the whole file would set
    // it against the other characters and fields too.
    changes = place ? DiffEntries(place, Data.RootEntry()) : DiffStructures(disk, Data);
    return ResultSucceeded;
}

// Reads the file afresh, exchanges the one Entry and writes the result back, so the other contents
// come from the file as it stands now and not from the time of opening.
TResult TNwnFile::SaveIntoPlayer() {
    LastError.clear();
    TNwnData targetData;
    TNwnPackageData target(targetData);
    TBicEntry* place = nullptr;
    const TResult result = FileStep(LastError, [&] {
        // As a save into a List: the file is locked before it is read and until it is written
        // back, and the write checks that it is still what was read.
        const TFileLock lock(Origin.Path);
        // Taken under the lock and before the load; taken later, it could not show a change made
        // during the reading.
        const TFileStamp asRead = FileStampOf(Origin.Path);
        TResult r = LoadOrigin(target, place);
        if (r != ResultSucceeded) {
            LastError = target.ErrorText;
            return r;
        }
        TBicEntry* source = Data.RootEntry();
        if (!place || !source) return ResultNoPlayerFound;
        // Changes the copy in memory; the file itself is untouched until SaveBackAsRead.
        targetData.ReplaceEntry(place, source);
        TUIHourglass hourglass(Owner);
        r = target.SaveBackAsRead(Origin.Path, asRead);
        LastError = target.ErrorText;
        return r;
    });
    // The place now holds this character under the names it has now.
    if (result == ResultSucceeded)
        Picked = Origin.Pick = PickOf(targetData, place, Origin.Pick.FromList);
    return result;
}

// The header is stored beside the history mark because Signature and Version can be set without
// passing through the history.
void TNwnFile::MarkUnchanged() {
    if (TChangeJournal* history = Data.History()) history->MarkSaved();
    SavedSignature = Data.Signature;
    SavedVersion = Data.Version;
}

bool TNwnFile::Modified() const {
    if (!Loaded) return false;
    // The history knows every edit of the tree; the header is compared as it is, so that a
    // header set by hand counts too.
    const TChangeJournal* history = Data.History();
    // Without a history nothing can show that the tree is unchanged, so the document counts as
    // modified.
    return !history || history->Modified() || Data.Signature != SavedSignature ||
           Data.Version != SavedVersion;
}

bool TNwnFile::Undo() {
    return Loaded && Data.Undo();
}

bool TNwnFile::Redo() {
    return Loaded && Data.Redo();
}

bool TNwnFile::CanUndo() const {
    return Loaded && Data.History() && Data.History()->CanUndo();
}

bool TNwnFile::CanRedo() const {
    return Loaded && Data.History() && Data.History()->CanRedo();
}

// A resource "Hero" of type "BIC" in party.sav shows as "Hero.bic in party.sav". A character taken
// out of a List has no resource name and shows just the file.
std::string TNwnFile::DisplayName() const {
    if (FileName.empty()) return "Untitled";
    if (!Package.ResName.empty() && !Package.ResTypeText.empty())
        return Package.ResName + "." + LowerCase(Package.ResTypeText) + " in " + BaseName(FileName);
    return BaseName(FileName);
}

// True means that the caller may drop the document. With no Owner to ask, or nothing changed, that
// is the answer without a question.
bool TNwnFile::ConfirmDiscard() {
    if (!Owner || !Loaded || !Modified()) return true;
    switch (Owner->MessageDlg(SaveChangesQuestion(DisplayName()), TMsgDlgType::Confirmation,
                              mbYes | mbNo | mbCancel)) {
    case TModalResult::No:
        return true;
    case TModalResult::Yes:
        // The return value of SaveAs is of no use here, since it is true for a failed write too.
        // Modified is asked instead, so a failed or cancelled save keeps the document open, and so
        // does an XML export.
        SaveAs();
        return !Modified();
    default:
        return false;
    }
}

} // namespace vesk
