// TNwnPackageData: loading from files, streams and package resources, and the save targets
// (plain file, back where it came from, into a package, into a List).
#include "documents/Class_NwnPackageData.h"

#include "structures/Header_CodePages.h"
#include "structures/Header_Json.h"

#include "documents/Class_PickList.h"
#include "documents/Class_PickRes.h"
#include "documents/Class_PickResInto.h"
#include "documents/Header_Settings.h"
#include "documents/TUserInterface.h"
#include "structures/Header_Files.h"
#include "structures/Header_Packages.h"
#include "structures/Header_Version.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

namespace vesk {

std::string ReplaceResourceQuestion(const std::string& resource, const std::string& package) {
    return "Replace " + resource + " in " + package + "?";
}

namespace {

constexpr std::int32_t PackageHeaderSize = 160;
constexpr std::int32_t KeySize = 24;
constexpr std::int32_t ResourceRecordSize = 8;
constexpr int ReservedWords = 29;

// Text cut to Width bytes or padded with Pad up to Width.
std::string Fit(std::string_view text, std::size_t width, char pad) {
    std::string out(text.substr(0, width));
    out.resize(width, pad);
    return out;
}

void TodaysBuildDate(std::int32_t& year, std::int32_t& day) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    year = local.tm_year; // years since 1900
    day = local.tm_yday;  // 1 January is 0
}

// The extension of the file's own name (not of a folder), up to four characters.
std::string PackageTypeFromName(const std::string& fileName) {
    std::size_t slash = fileName.find_last_of("\\/");
    std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || dot < base) return {};
    return UpperCase(fileName.substr(dot + 1, 4));
}

std::string FirstNameText(TNwnData& data) {
    TBicElement* e = data.FindElement("FirstName");
    return e->IsValid() ? e->Value.ToText() : std::string();
}

std::vector<TResRow> RowsOf(const TPackageIndex& index) {
    std::vector<TResRow> rows;
    rows.reserve(index.Keys.size());
    for (const TPackageKey& k : index.Keys)
        rows.push_back({KeyDisplayName(k), ResTypeToExt(k.Type)});
    return rows;
}

} // namespace

// ---- Loading ------------------------------------------------------------------------------

namespace {

std::string HeadText(const TFileReader& file) {
    const auto head =
        file.ReadAt(0, static_cast<std::size_t>(std::min<std::int64_t>(file.Size(), 16)));
    return std::string(head.begin(), head.end());
}

} // namespace

TResult TNwnPackageData::LoadFromFile(const std::string& fileName) {
    Clear();
    JsonError.clear();
    if (!FileExists(fileName)) return ResultFileNotFound;
    FileName = fileName;
    TResult result;
    {
        // A package is read at its header, its lists and the chosen resource only; a loose
        // structure is read whole.
        const TFileReader file(fileName);
        const TFileKind kind = DetectFileKindOf(file);
        if (IsPackageKind(kind)) {
            result = LoadFromPackageFile(file);
        } else if (IsItpKind(kind) && file.Size() > MaxStructureSize) {
            result = ResultTooLarge; // refused before it is read into memory
        } else if (IsItpKind(kind)) {
            TMemoryStream stream;
            {
                TUIHourglass hourglass(UI);
                stream = TMemoryStream(file.ReadAt(0, static_cast<std::size_t>(file.Size())));
            }
            result = LoadFromStream(stream);
        } else if (file.Size() > 0 && LooksLikeJson(HeadText(file))) {
            result = LoadFromJson(file);
            // Reading JSON builds the structure afresh, which forgets the name.
            if (result == ResultSucceeded) FileName = fileName;
        } else {
            result = ResultUnexpectedData;
        }
    }
    if (result != ResultSucceeded) {
        // A failed load leaves nothing half-built behind.
        Clear();
        FileName = fileName;
    }
    return result;
}

TResult TNwnPackageData::LoadFromJson(const TFileReader& file) {
    // The JSON form modders keep modules in: read whole, its texts into the code page in use.
    std::string text;
    {
        TUIHourglass hourglass(UI);
        const auto bytes = file.ReadAt(0, static_cast<std::size_t>(file.Size()));
        text.assign(bytes.begin(), bytes.end());
    }
    std::string error;
    if (StructureFromJson(*this, text, StructureCodePage(), error)) return ResultSucceeded;
    JsonError = error;
    return ResultUnexpectedData;
}

TResult TNwnPackageData::LoadFromStream(TMemoryStream& stream) {
    TFileKind kind = DetectFileKind(stream);
    if (IsItpKind(kind)) {
        TUIHourglass hourglass(UI);
        return LoadStructure(&stream);
    }
    if (IsPackageKind(kind)) return LoadFromPackage(stream);
    return ResultUnexpectedData;
}

namespace {

// Picks the resource of a package (without asking when there is one), reads it with Read and
// loads it; the name and type of the chosen resource are remembered.
template <class TRead>
[[nodiscard]] TResult LoadChosenResource(TNwnPackageData& data, const TPackageIndex& index,
                                         std::int64_t size, TRead read) {
    TUserInterface* ui = data.UI;
    if (index.Keys.empty()) return ResultUnexpectedData;
    std::size_t chosen = 0;
    std::size_t wanted = index.Keys.size();
    for (std::size_t i = 0; i < index.Keys.size() && !data.WantedResource.empty(); ++i)
        if (SameText(KeyDisplayName(index.Keys[i]) + "." + ResTypeToExt(index.Keys[i].Type),
                     data.WantedResource))
            wanted = i;
    if (wanted < index.Keys.size()) {
        chosen = wanted;
        data.ResName = KeyDisplayName(index.Keys[chosen]);
        data.ResTypeText = ResTypeToExt(index.Keys[chosen].Type);
    } else if (index.Keys.size() == 1) {
        data.ResName = KeyDisplayName(index.Keys[0]);
        data.ResTypeText = ResTypeToExt(index.Keys[0].Type);
    } else {
        TPickRes picker;
        {
            TUIHourglass hourglass(ui);
            picker.Rows = RowsOf(index);
        }
        if (!ui || !ui->PickResource(picker)) return ResultUserCancelled;
        if (picker.Row < 0 || picker.Row >= static_cast<int>(picker.Rows.size()))
            return ResultUserCancelled;
        chosen = static_cast<std::size_t>(picker.Row);
        data.ResName = picker.Rows[chosen].Name;
        data.ResTypeText = picker.Rows[chosen].Type;
    }

    const TPackageKey& key = index.Keys[chosen];
    if (key.Offset < 0 || key.Size < 0 || key.Offset + key.Size > size) return ResultUnexpectedData;
    TMemoryStream resource = read(key);
    if (!IsItpKind(DetectFileKind(resource))) return ResultUnknownFormat;
    if (ui) ui->ProcessMessages();
    TUIHourglass hourglass(ui);
    return data.LoadStructure(&resource);
}

} // namespace

TResult TNwnPackageData::LoadFromPackage(TMemoryStream& stream) {
    TPackageIndex index;
    TResult result = ReadPackageIndexIn(stream, index, false, stream.Size());
    if (result != ResultSucceeded) return result;
    // The resource is read in place: a view over the package image, never a copy.
    return LoadChosenResource(*this, index, stream.Size(), [&](const TPackageKey& key) {
        return TMemoryStream::View(stream.View().subspan(static_cast<std::size_t>(key.Offset),
                                                         static_cast<std::size_t>(key.Size)));
    });
}

TResult TNwnPackageData::LoadFromPackageFile(const TFileReader& file) {
    TPackageIndex index;
    TResult result = ReadPackageIndex(file, index);
    if (result != ResultSucceeded) return result;
    return LoadChosenResource(*this, index, file.Size(),
                              [&](const TPackageKey& key) { return ReadResource(file, key); });
}

// ---- Saving -------------------------------------------------------------------------------

void TNwnPackageData::SaveToStream(TMemoryStream* stream, TBicEntry* topEntry,
                                   const std::string& signature, const std::string& version) {
    if (!stream) return;
    if (!signature.empty()) Signature = signature;
    if (!version.empty()) Version = version;
    WriteStructure(stream, topEntry, signature, version);
}

void TNwnPackageData::SaveToItpFile(const std::string& fileName, TBicEntry* topEntry,
                                    const std::string& signature, const std::string& version) {
    if (fileName.empty()) return;
    if (IsJsonFileName(fileName)) {
        // A .json name keeps the structure in its JSON form.
        const std::string json = StructureToJson(*this, StructureCodePage(), topEntry, signature);
        SaveBytesToFile(fileName,
                        std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
        return;
    }
    TMemoryStream stream;
    SaveToStream(&stream, topEntry, signature, version);
    stream.SaveToFile(fileName);
}

TResult TNwnPackageData::SaveDocument(const std::string& fileName, TBicEntry* topEntry,
                                      const std::string& signature, const std::string& version) {
    const std::string target = fileName.empty() ? FileName : fileName;
    if (!ResName.empty())
        return SaveIntoPackage(target, ResName, ExtToResType(ResTypeText), topEntry, signature,
                               version);
    SaveToItpFile(target, topEntry, signature, version);
    return ResultSucceeded;
}

void TNwnPackageData::WritePackageHeader(TMemoryStream& stream, const std::string& typeAndVersion,
                                         std::int32_t descriptionStrRef,
                                         const std::string& description) {
    const auto n = static_cast<std::int32_t>(description.size());
    std::int32_t year, day;
    TodaysBuildDate(year, day);
    stream.WriteText(Fit(typeAndVersion, 8, ' '));
    stream.WriteInt32(1);     // language count
    stream.WriteInt32(n + 8); // localised-string size
    stream.WriteInt32(0);     // entry count
    stream.WriteInt32(PackageHeaderSize);
    stream.WriteInt32(n + 168); // key list
    stream.WriteInt32(n + 168); // resource list
    stream.WriteInt32(year);
    stream.WriteInt32(day);
    stream.WriteInt32(descriptionStrRef);
    for (int i = 0; i < ReservedWords; ++i)
        stream.WriteInt32(0);
    stream.WriteInt32(0); // language 0
    stream.WriteInt32(n);
    stream.WriteText(description);
}

void TNwnPackageData::NewStructure(const std::string& signature, const std::string& version) {
    Clear();
    Signature = signature;
    Version = version;
    TBicEntry root;
    root.Code = 0xFFFFFFFFu;
    Entries.AddCopy(root);
    Loaded = true;
}

// A package save in four steps: the old package's index, the target resource, the new header
// and lists, and the streaming of every resource into the new file. Only the second asks the
// user anything.
namespace {

// The old package as far as a rebuild needs it: its header, its lists and its description
// block (Head), and the file its resources are copied from.
struct TOldPackage {
    bool Exists = false;
    TFileStamp Stamp; // of the file read, or of none
    std::unique_ptr<TFileReader> Source;
    TMemoryStream Head;
    TPackageIndex Index;
};

// The resource the save writes: its place among the keys and whether it replaces a key.
struct TSaveTarget {
    std::string ResName;
    std::int32_t ResType = -1;
    std::int64_t At = 0;
    bool Replace = false;
};

// Only the header and the lists of the old package are read; its resources are copied from
// the file straight into the new one, each by its own offset and size.
[[nodiscard]] TResult ReadOldPackage(const std::string& fileName, TOldPackage& old) {
    old.Exists = FileExists(fileName);
    if (!old.Exists) return ResultSucceeded;
    old.Source = std::make_unique<TFileReader>(fileName);
    old.Stamp = old.Source->Stamp();
    const std::int64_t size = old.Source->Size();
    // The kind needs the first 160 bytes only: a package of unknown signature is told by its
    // reserved words, which also hold the words of the layout test.
    std::int64_t extent = std::min<std::int64_t>(size, PackageHeaderSize);
    TMemoryStream head(old.Source->ReadAt(0, static_cast<std::size_t>(extent)));
    if (!IsPackageKind(DetectFileKind(head, size))) return ResultUnknownFormat;
    TMODHeader h;
    ReadPackageHeader(head, h);
    auto reach = [&](std::int64_t offset, std::int64_t length) {
        if (offset >= 0 && length >= 0 && offset + length <= size)
            extent = std::max(extent, offset + length);
    };
    reach(h.LocalizedStringOffset, h.LocalizedStringSize);
    if (h.EntryCount >= 0) {
        reach(h.KeyListOffset, std::int64_t(KeySize) * h.EntryCount);
        reach(h.ResourceListOffset, std::int64_t(ResourceRecordSize) * h.EntryCount);
    }
    old.Head = TMemoryStream(old.Source->ReadAt(0, static_cast<std::size_t>(extent)));
    return ReadPackageIndexIn(old.Head, old.Index, true, size);
}

// The key of that name and type when ResName is given (names match without regard to case,
// as the game matches them: a second key that differs only in case would never be found);
// else the user picks it in the target resource dialog.
// The user's choice would replace a resource: asked first, as only that resource is lost.
[[nodiscard]] TResult ConfirmReplace(TNwnPackageData& data, const std::string& fileName,
                                     const TSaveTarget& target) {
    TUserInterface* ui = data.UI;
    const std::string resource = target.ResName + "." + LowerCase(ResTypeToExt(target.ResType));
    const std::string package = std::filesystem::path(fileName).filename().string();
    if (ui && ui->MessageDlg(ReplaceResourceQuestion(resource, package), TMsgDlgType::Warning,
                             mbYes | mbNo) == TModalResult::Yes)
        return ResultSucceeded;
    return ResultUserCancelled;
}

[[nodiscard]] TResult ChooseTarget(TNwnPackageData& data, const TOldPackage& old,
                                   const std::string& fileName, const std::string& sig,
                                   TSaveTarget& target) {
    const std::vector<TPackageKey>& keys = old.Index.Keys;
    target.At = static_cast<std::int64_t>(keys.size());
    if (!target.ResName.empty()) {
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (SameText(KeyDisplayName(keys[i]), target.ResName) &&
                keys[i].Type == target.ResType) {
                target.At = static_cast<std::int64_t>(i);
                target.Replace = true;
                break;
            }
        return ResultSucceeded;
    }
    TUserInterface* ui = data.UI;
    TPickResInto picker;
    if (old.Exists) {
        TUIHourglass hourglass(ui);
        picker.Rows = RowsOf(old.Index);
    }
    picker.Preselect(old.Exists, data.ResName, data.ResTypeText, sig, FirstNameText(data));
    if (!ui || !ui->PickResourceInto(picker)) {
        if (ui) ui->ProcessMessages();
        return ResultUserCancelled;
    }
    if (picker.NewChecked) {
        target.ResName = picker.Name;
        target.ResType = ExtToResType(picker.TypeText());
        // A new name the package holds already replaces that resource, never a second key.
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (SameText(KeyDisplayName(keys[i]), target.ResName) &&
                keys[i].Type == target.ResType) {
                target.ResName = KeyDisplayName(keys[i]); // the stored name stays
                target.At = static_cast<std::int64_t>(i);
                target.Replace = true;
                return ConfirmReplace(data, fileName, target);
            }
        return ResultSucceeded;
    }
    if (!old.Exists || picker.Row < 0 || picker.Row >= static_cast<int>(picker.Rows.size()))
        return ResultUserCancelled;
    const TResRow& row = picker.Rows[static_cast<std::size_t>(picker.Row)];
    target.ResName = row.Name;
    target.ResType = ExtToResType(row.Type);
    target.At = picker.Row;
    target.Replace = true;
    return ConfirmReplace(data, fileName, target);
}

// A package that does not exist yet starts as an empty one with its description.
[[nodiscard]] TResult StartNewPackage(const std::string& fileName, const std::string& resName,
                                      TOldPackage& old) {
    std::string description =
        resName + '\n' + HelpForumAddress() + '\n' + "Created with Vesk, v" + VersionText();
    TNwnPackageData::WritePackageHeader(
        old.Head, Fit(PackageTypeFromName(fileName), 4, ' ') + PackageVersion, -1, description);
    return ReadPackageIndexIn(old.Head, old.Index, true, old.Head.Size());
}

// The sizes of the new package's resources, in key order: the written resource at the
// target's place, every other one as the old package holds it.
std::vector<std::int64_t> NewSizes(const TOldPackage& old, const TSaveTarget& target,
                                   std::int64_t resourceSize) {
    const std::int64_t count =
        static_cast<std::int64_t>(old.Index.Keys.size()) + (target.Replace ? 0 : 1);
    std::vector<std::int64_t> sizes(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        sizes[static_cast<std::size_t>(i)] =
            i == target.At ? resourceSize : old.Index.Keys[static_cast<std::size_t>(i)].Size;
    return sizes;
}

// Header, description strings, key list and resource list: small, built in memory. The
// blocks follow one another; a replaced resource keeps its stored name.
TMemoryStream BuildHead(const TOldPackage& old, const TSaveTarget& target,
                        const std::vector<std::int64_t>& sizes) {
    const TMODHeader& h = old.Index.Header;
    const auto count = static_cast<std::int64_t>(sizes.size());
    const std::int64_t keyList = PackageHeaderSize + std::int64_t(h.LocalizedStringSize);
    const std::int64_t resourceList = keyList + KeySize * count;
    TMemoryStream head;
    head.Reserve(static_cast<std::size_t>(resourceList + ResourceRecordSize * count));
    std::int32_t year, day;
    TodaysBuildDate(year, day);
    head.WriteText(Fit(h.Signature, 4, ' '));
    head.WriteText(Fit(h.Version, 4, ' '));
    head.WriteInt32(h.LanguageCount);
    head.WriteInt32(h.LocalizedStringSize);
    head.WriteInt32(static_cast<std::int32_t>(count));
    head.WriteInt32(PackageHeaderSize);
    head.WriteInt32(static_cast<std::int32_t>(keyList));
    head.WriteInt32(static_cast<std::int32_t>(resourceList));
    head.WriteInt32(year);
    head.WriteInt32(day);
    head.WriteInt32(h.DescriptionStrRef);
    for (int i = 0; i < ReservedWords; ++i)
        head.WriteInt32(0);
    head.Write(old.Head.Data() + h.LocalizedStringOffset,
               static_cast<std::size_t>(h.LocalizedStringSize));
    for (std::int64_t j = 0; j < count; ++j) {
        if (j == target.At) {
            const std::string& name =
                target.Replace ? old.Index.Keys[static_cast<std::size_t>(j)].Name : target.ResName;
            head.WriteText(Fit(name, 16, '\0'));
            head.WriteInt32(static_cast<std::int32_t>(j));
            head.WriteInt32(target.ResType);
        } else {
            const TPackageKey& k = old.Index.Keys[static_cast<std::size_t>(j)];
            head.WriteText(Fit(k.Name, 16, '\0'));
            head.WriteInt32(k.ResId);
            head.WriteInt32(k.Type);
        }
    }
    std::int64_t offset = resourceList + ResourceRecordSize * count;
    for (const std::int64_t size : sizes) {
        head.WriteInt32(static_cast<std::int32_t>(offset));
        head.WriteInt32(static_cast<std::int32_t>(size));
        offset += size;
    }
    return head;
}

// Resources are taken by their own offset and size, whatever order the old file keeps them
// in, and streamed into the temporary file; the old file is replaced only at the end.
// Neighbours that lie back to back in the old file go in one copy.
void StreamPackage(const std::string& fileName, const TOldPackage& old, const TSaveTarget& target,
                   const TMemoryStream& head, const TMemoryStream& resource, std::int64_t count) {
    TAtomicFileWriter out(fileName);
    out.ExpectUnchanged(old.Stamp);
    out.Write(head.View());
    std::int64_t runStart = 0, runSize = 0;
    auto flush = [&] {
        if (runSize > 0) out.CopyFrom(*old.Source, runStart, runSize);
        runSize = 0;
    };
    for (std::int64_t j = 0; j < count; ++j) {
        if (j == target.At) {
            flush();
            out.Write(resource.View());
            continue;
        }
        const TPackageKey& k = old.Index.Keys[static_cast<std::size_t>(j)];
        if (runSize > 0 && k.Offset != runStart + runSize) flush();
        if (runSize == 0) runStart = k.Offset;
        runSize += k.Size;
    }
    flush();
    out.Commit();
}

} // namespace

TResult TNwnPackageData::SaveIntoPackage(const std::string& fileName, std::string resName,
                                         std::int32_t resType, TBicEntry* topEntry,
                                         const std::string& signature, const std::string& version) {
    const std::string sig = signature.empty() ? Signature : signature;
    const std::string ver = version.empty() ? Version : version;
    // Held from before the old package is read until the new one is in its place, so that a
    // second save of the same file waits for this one and builds on what it wrote.
    const TFileLock lock(fileName);
    TOldPackage old;
    if (TResult r = ReadOldPackage(fileName, old); r != ResultSucceeded) return r;
    if (TargetAsRead && old.Stamp != *TargetAsRead)
        throw ETargetChanged(Format("\"%s\" was changed by another program after it was read; "
                                    "nothing was written. Open it again and repeat the save.",
                                    fileName.c_str()));
    TSaveTarget target{std::move(resName), resType};
    if (TResult r = ChooseTarget(*this, old, fileName, sig, target); r != ResultSucceeded) return r;
    if (!old.Exists)
        if (TResult r = StartNewPackage(fileName, target.ResName, old); r != ResultSucceeded)
            return r;

    TUIHourglass hourglass(UI);
    TMemoryStream resource;
    SaveToStream(&resource, topEntry, sig, ver);
    const std::vector<std::int64_t> sizes = NewSizes(old, target, resource.Size());
    const auto count = static_cast<std::int64_t>(sizes.size());
    std::int64_t total = PackageHeaderSize + old.Index.Header.LocalizedStringSize +
                         (KeySize + ResourceRecordSize) * count;
    for (const std::int64_t size : sizes)
        total += size;
    if (total > INT32_MAX) throw EStreamError("Package would exceed 2 GB: " + fileName);
    const TMemoryStream head = BuildHead(old, target, sizes);
    StreamPackage(fileName, old, target, head, resource, count);
    return ResultSucceeded;
}

// ---- Into a List of another file ----------------------------------------------------------

namespace {

// The List to copy into or the Entry to replace, as the user picks it in the list browser;
// none when the user backed out, or (Stop says which) when the browser had nothing to offer
// or closed without a node. The browser asks; what went wrong is the caller's to say.
const TLPNodeRec* PickListTarget(TNwnPackageData& target, TPickList& browser, TListStop& stop) {
    TUserInterface* ui = target.UI;
    browser.OpenMode = false;
    browser.Fill(target, ui);
    browser.ToDo = TPickList::SavePrompt;
    if (!browser.Found) {
        stop = TListStop::NoList;
        return nullptr;
    }
    const bool ok = ui && ui->PickList(browser);
    browser.CloseDialog();
    if (ui) ui->RepaintOwner();
    if (!ok) return nullptr;
    const TLPNodeRec* chosen = browser.Result.get();
    if (!chosen ||
        (chosen->Kind == "List" && !(chosen->Element && chosen->Element->Value.List())) ||
        (chosen->Kind == "Entry" && !chosen->Entry)) {
        stop = TListStop::NoNode;
        return nullptr;
    }
    return chosen;
}

} // namespace

TListSaveResult TNwnPackageData::SaveIntoList(const std::string& fileName, TBicEntry* topEntry,
                                              const std::string& signature,
                                              const std::string& version) {
    // The target is locked before it is read and until it is written back; what was read is
    // what the write checks for.
    const TFileLock lock(fileName);
    const TFileStamp asRead = FileStampOf(fileName);
    TNwnPackageData target;
    target.UI = UI;
    TResult result = target.LoadFromFile(fileName);
    if (result != ResultSucceeded) return {result};
    if (!target.Loaded) return {ResultUnknownError};

    TPickList browser;
    TListStop stop = TListStop::None;
    const TLPNodeRec* chosen = PickListTarget(target, browser, stop);
    if (!chosen) return {ResultUserCancelled, stop};
    TBicEntry* source = topEntry ? topEntry : RootEntry();
    if (!source) return {ResultUserCancelled};
    if (chosen->Kind == "List") {
        target.CopyEntryInto(source, chosen->Element->Value.List(), 0);
    } else {
        target.ReplaceEntry(chosen->Entry, source);
    }
    // A typed header belongs to the character being saved; the container keeps its own
    // signature and version (a module.ifo stays an "IFO " file).
    if (!signature.empty()) Signature = signature;
    if (!version.empty()) Version = version;
    TUIHourglass hourglass(UI);
    if (!target.ResName.empty()) {
        target.TargetAsRead = asRead;
        return {target.SaveDocument(fileName)};
    }
    TMemoryStream stream;
    target.SaveToStream(&stream);
    TAtomicFileWriter out(fileName);
    out.ExpectUnchanged(asRead);
    out.Write(stream.View());
    out.Commit();
    return {ResultSucceeded};
}

} // namespace vesk
