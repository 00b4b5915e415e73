#include "documents/Class_NwnFile.h"

#include "documents/Class_EditHeader.h"
#include "documents/Class_PickList.h"
#include "documents/Class_PickPC.h"
#include "documents/Header_Settings.h"
#include "documents/TUserInterface.h"
#include "structures/Header_Files.h"
#include "structures/Header_NwnDataHL.h"
#include "structures/Header_Version.h"

#include <array>
#include <filesystem>

namespace vesk {

#define VESK_ITP_PATTERNS                                                                          \
    "*.itp;*.bic;*.dlg;*.git;*.gff;*.fac;*.ifo;*.gic;*.are;*.uti;*.utc;*.utt;*.uts;*.ute;*.utd;"   \
    "*.utp;*.utm;*.utw"
#define VESK_PACKAGE_PATTERNS "*.sav;*.hak;*.erf;*.nwm;*.mod"

// The first filter, the one the dialog starts with, shows every file Vesk opens.
const char* const OpenFilter =
    "Vesk files|" VESK_ITP_PATTERNS ";*.jrl;*.json;" VESK_PACKAGE_PATTERNS
    "|ITP files|" VESK_ITP_PATTERNS "|Package files|" VESK_PACKAGE_PATTERNS
    "|From List in file|" VESK_ITP_PATTERNS ";" VESK_PACKAGE_PATTERNS "|All files|*.*";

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

namespace {

int BackupLimitSetting = 3;

} // namespace

int SaveBackupLimit() {
    return BackupLimitSetting;
}

void SetSaveBackupLimit(int limit) {
    BackupLimitSetting = limit < 0 ? 0 : limit;
}

namespace {

constexpr int OpenFromListFilter = 4;

std::string FolderOf(const std::string& fileName) {
    if (fileName.empty()) return {};
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(fileName, ec);
    return ec ? std::string() : full.parent_path().string();
}

std::string BaseName(const std::string& fileName) {
    return std::filesystem::path(fileName).filename().string();
}

std::string NamesOf(const TBicEntry* entry) {
    const TPlayerNames names = PlayerNames(entry);
    return Trim(names.First + " " + names.Last);
}

// The LIST Element under the first Entry that holds Entry, and Entry's place in it.
TListPick PickOf(TNwnData& data, const TBicEntry* entry, bool fromList) {
    TListPick pick;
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
    if (!pick || !pick->Valid() || pick->FromList != fromList) return nullptr;
    TBicElement* element = data.FindElement(pick->ListLabel);
    if (!element->IsValid() || element->Type != TypeLIST || element->Value.Type() != TypeLIST ||
        !element->Value.List() || pick->Index >= element->Value.List()->Count())
        return nullptr;
    TBicEntry* entry = element->Value.List()->EntryAt(pick->Index);
    return entry && NamesOf(entry) == pick->Names ? entry : nullptr;
}

int SaveFilterFor(int kind) {
    switch (kind) {
    case KindXml:
        return 4;
    case KindItp:
    case KindBic:
        return 1;
    case KindPackage:
        return 2;
    case KindSav:
        return 3;
    default:
        return 1;
    }
}

int TargetOfFilter(int filterIndex) {
    switch (filterIndex) {
    case 1:
        return KindItp;
    case 2:
        return KindPackage;
    case 3:
        return KindIntoList;
    case 4:
        return KindXml;
    default:
        return KindUnknown;
    }
}

// Writes Entry out as a structure of its own and loads that back into Data.
[[nodiscard]] TResult ReloadEntry(TNwnPackageData& data, TBicEntry* entry) {
    TMemoryStream stream;
    data.SaveToStream(&stream, entry, data.Signature, data.Version);
    data.Clear();
    return data.LoadFromStream(stream);
}

} // namespace

TNwnFile::TNwnFile(TUserInterface* owner, bool ownerIsForm)
    : Owner(owner), OwnerIsForm(owner && ownerIsForm) {
    Data.UI = owner;
}

TNwnFile::~TNwnFile() {
    Loaded = false;
}

void TNwnFile::RefreshOwner() {
    if (!Owner) return;
    if (OwnerIsForm)
        Owner->RepaintOwner();
    else
        Owner->ProcessMessages();
}

void TNwnFile::Close() {
    if (!FileName.empty()) LastFolder = FolderOf(FileName);
    Picked = TListPick();
    Unchanged.reset();
    Loaded = false;
    Data.Clear();
    FileName.clear();
}

void TNwnFile::NewDocument(const std::string& resRef, int kind) {
    if (Loaded) Close();
    if (kind == KindGff) FillExportInfo(resRef);
    Loaded = true;
    MarkUnchanged();
}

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

bool TNwnFile::Open(const std::string& fileName, bool pickPlayer) {
    return OpenFile(fileName, pickPlayer, nullptr);
}

bool TNwnFile::Open(const std::string& fileName, bool pickPlayer, const TListPick& pick) {
    return OpenFile(fileName, pickPlayer, &pick);
}

bool TNwnFile::OpenFile(const std::string& fileName, bool pickPlayer, const TListPick* pick) {
    Data.UI = Owner;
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
        fromList = state.FilterIndex == OpenFromListFilter;
        LastFolder = FolderOf(name);
    }
    // A name that does not exist leaves the document as it was, its file name included.
    if (!FileExists(name)) return false;
    FileName = name;
    Picked = TListPick();
    Unchanged.reset();

    Loaded = false;
    Data.Clear();
    TResult code = Data.LoadFromFile(FileName);

    if (code == ResultSucceeded && Data.Loaded) {
        if (TBicEntry* again = EntryOfPick(Data, pick, fromList)) {
            // The place remembered from an earlier open still holds that character.
            Picked = PickOf(Data, again, fromList);
            TUIHourglass hourglass(Owner);
            code = ReloadEntry(Data, again);
        } else if (fromList) {
            code = OpenFromList();
        } else if (pickPlayer && !Data.FindElement("FirstName")->IsValid()) {
            code = OpenPlayer();
        }
    }

    if (code == ResultSucceeded && Data.Loaded) {
        Loaded = true;
        LastFolder = FolderOf(FileName);
        MarkUnchanged();
        return true;
    }
    if (code != ResultUserCancelled && Owner) {
        // A JSON file names the place of its fault.
        const std::string reason = Data.JsonError.empty()
                                       ? ResultMessage(code)
                                       : "This JSON file cannot be read:\r" + Data.JsonError +
                                             "\r\r" + HelpForumSentence();
        Owner->ShowMessageBox(reason, TMsgDlgType::Error, OpenFailedTitle(FileName));
    }
    FileName.clear();
    Picked = TListPick();
    return false;
}

TResult TNwnFile::OpenFromList() {
    TPickList browser;
    browser.OpenMode = true;
    browser.Fill(Data, Owner);
    browser.ToDo = TPickList::OpenPrompt;
    if (!browser.Found) {
        if (Owner) Owner->ShowMessageBox(NoValidListMessage, TMsgDlgType::Warning, {});
        return ResultUserCancelled;
    }
    if (!Owner || !Owner->PickList(browser)) return ResultUserCancelled;
    browser.CloseDialog();
    RefreshOwner();
    const TLPNodeRec* chosen = browser.Result.get();
    if (!chosen || chosen->Kind != "Entry" || !chosen->Entry) return ResultUserCancelled;
    Picked = PickOf(Data, chosen->Entry, true);
    TUIHourglass hourglass(Owner);
    return ReloadEntry(Data, chosen->Entry);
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
        if (carried < 3) return false;
        picker.Rows.push_back(row);
    }
    return true;
}

} // namespace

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
            TUIHourglass hourglass(Owner);
            complete = FillPlayerRows(*list, picker);
        }
        if (!complete) return ResultNoPlayerFound;
        if (!Owner || !Owner->PickPlayer(picker)) return ResultUserCancelled;
        index = picker.Row;
        if (index < 0 || index >= list->Count()) return ResultUserCancelled;
    }
    Picked = PickOf(Data, list->EntryAt(index), false);
    TUIHourglass hourglass(Owner);
    return ReloadEntry(Data, list->EntryAt(index));
}

bool TNwnFile::SaveAs(bool askHeader, TBicEntry* topEntry, std::string signature,
                      std::string version, int kind, std::string fileName) {
    if (!Data.Loaded) return false;
    Data.UI = Owner;
    if (askHeader) {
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
        state.FilterIndex = SaveFilterFor(kind);
        state.Folder = FileName.empty() ? LastFolder : FolderOf(FileName);
        // As an ITP file the document keeps its own name: a loose file's, or a package
        // resource's with its type. A character out of a List has no name of its own.
        if (state.FilterIndex == 1) {
            if (!Data.ResName.empty() && !Data.ResTypeText.empty())
                state.FileName = Data.ResName + "." + LowerCase(Data.ResTypeText);
            else if (!Data.FileName.empty() && Data.FileName == FileName)
                state.FileName = BaseName(FileName);
        }
        if (!Owner || !Owner->SaveFileDialog(state)) return false;
        fileName = state.FileName;
        kind = TargetOfFilter(state.FilterIndex);
        LastFolder = FolderOf(fileName);
        RefreshOwner();
    }
    if (kind == KindUnknown) return false;

    if (fileName.find('.') == std::string::npos) {
        if (kind == KindIntoList || kind == KindPackage)
            fileName += ".erf";
        else if (kind == KindXml)
            fileName += ".xml";
        else if (kind == KindItp) {
            // Appended in two steps: g++ 12 at -O3 takes the temporary's concatenation for an
            // overlapping copy (-Wrestrict).
            fileName += '.';
            fileName += LowerCase(Trim(signature.empty() ? Data.Signature : signature));
        }
    }
    const bool exists = FileExists(fileName);
    if (kind == KindIntoList && !exists) {
        if (Owner) Owner->ShowMessageBox(ExistingFileMessage, TMsgDlgType::Warning, {});
        return false;
    }
    if (exists) {
        // The question says what is true: with backups on, the old file is kept.
        const std::string question =
            OverwriteQuestion(fileName, kind == KindXml ? 0 : SaveBackupLimit());
        if (!Owner || Owner->MessageDlg(question, TMsgDlgType::Warning, mbYes | mbNo) !=
                          TModalResult::Yes)
            return false;
        RefreshOwner();
    }

    // Whatever the target does, even when it stops early or raises, the attempt is recorded.
    struct TRecordTarget {
        std::string& LastTarget;
        const std::string& Name;
        ~TRecordTarget() { LastTarget = Name; }
    } record{LastTarget, fileName};
    // A save keeps backups of the file it replaces; an XML dump is an export, not a save.
    const std::uint64_t writes = CommittedWrites();
    TBackupScope backups(kind == KindXml ? 0 : SaveBackupLimit());
    // A target that raises leaves no result of its own.
    LastResult = ResultUnknownError;
    LastStop = TListStop::None;
    TResult result = ResultSucceeded;
    TListStop stop = TListStop::None;
    switch (kind) {
    case KindIntoList: {
        // The list browser and the package pickers show their own hourglass around the work,
        // so that no dialog is shown under it.
        const TListSaveResult intoList = Data.SaveIntoList(fileName, topEntry, signature, version);
        result = intoList.Result;
        stop = intoList.Stop;
        break;
    }
    case KindXml: {
        TUIHourglass hourglass(Owner);
        Data.SaveXml(fileName, topEntry, signature, version);
        break;
    }
    case KindItp: {
        TUIHourglass hourglass(Owner);
        Data.SaveToItpFile(fileName, topEntry, signature, version);
        FileName = fileName;
        break;
    }
    case KindPackage:
        result = Data.SaveIntoPackage(fileName, std::string(), -1, topEntry, signature, version);
        break;
    default:
        break;
    }
    LastResult = result;
    LastStop = stop;
    // The one place a save's result becomes its message: a refused target would otherwise
    // look like a save that worked.
    if (Owner && ShowsSaveFailure) {
        if (stop == TListStop::NoList)
            Owner->ShowMessage(NoValidListMessage);
        else if (stop == TListStop::NoNode)
            Owner->ShowMessage(SaveErrorMessage());
        else if (result != ResultSucceeded && result != ResultUserCancelled)
            Owner->ShowMessage(ResultMessage(result));
    }
    if (kind != KindXml && CommittedWrites() != writes) MarkUnchanged();
    return true;
}

std::optional<std::uint64_t> TNwnFile::Fingerprint() {
    if (!Data.Loaded) return std::nullopt;
    try {
        TMemoryStream stream;
        Data.WriteStructure(&stream, nullptr, std::string(), std::string());
        // FNV-1a: cheap, and a change that leaves the same 64 bits is not a worry here.
        std::uint64_t hash = 14695981039346656037ull;
        const std::uint8_t* bytes = stream.Data();
        for (std::int64_t i = 0; i < stream.Size(); ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        return hash;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void TNwnFile::MarkUnchanged() {
    Unchanged = Fingerprint();
}

bool TNwnFile::Modified() {
    if (!Loaded) return false;
    const std::optional<std::uint64_t> now = Fingerprint();
    // A structure that cannot be written is never taken for unchanged.
    return !now || !Unchanged || *now != *Unchanged;
}

std::string TNwnFile::DisplayName() const {
    if (FileName.empty()) return "Untitled";
    if (!Data.ResName.empty() && !Data.ResTypeText.empty())
        return Data.ResName + "." + LowerCase(Data.ResTypeText) + " in " + BaseName(FileName);
    return BaseName(FileName);
}

bool TNwnFile::ConfirmDiscard() {
    if (!Owner || !Loaded || !Modified()) return true;
    switch (Owner->MessageDlg(SaveChangesQuestion(DisplayName()), TMsgDlgType::Confirmation,
                              mbYes | mbNo | mbCancel)) {
    case TModalResult::No:
        return true;
    case TModalResult::Yes:
        SaveAs();
        return !Modified();
    default:
        return false;
    }
}

} // namespace vesk
