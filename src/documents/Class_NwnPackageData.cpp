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
#include <filesystem>

namespace vesk {

std::string ReplaceResourceQuestion(const std::string& resource, const std::string& package) {
    return "Replace " + resource + " in " + package + "?";
}

std::string FailureMessage(TResult result, const std::string& errorText) {
    return errorText.empty() ? ResultMessage(result) : errorText;
}

namespace {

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
    Structure.Clear();
    FileName.clear();
    ResName.clear();
    ResTypeText.clear();
    JsonError.clear();
    ErrorText.clear();
    if (!FileExists(fileName)) return ResultFileNotFound;
    FileName = fileName;
    const TResult result = FileStep(ErrorText, [&] {
        // A package is read at its header, its lists and the chosen resource only; a loose
        // structure is read whole.
        const TFileReader file(fileName);
        const TFileKind kind = DetectFileKindOf(file);
        if (IsPackageKind(kind)) return LoadFromPackageFile(file);
        // Refused before it is read into memory.
        if (IsItpKind(kind) && file.Size() > MaxStructureSize) return ResultTooLarge;
        if (IsItpKind(kind)) {
            TMemoryStream stream;
            {
                TUIHourglass hourglass(UI);
                stream = TMemoryStream(file.ReadAt(0, static_cast<std::size_t>(file.Size())));
            }
            return LoadFromStream(stream);
        }
        if (file.Size() > 0 && LooksLikeJson(HeadText(file))) return LoadFromJson(file);
        return ResultUnexpectedData;
    });
    if (result != ResultSucceeded) {
        // A failed load leaves nothing half-built behind.
        Structure.Clear();
        ResName.clear();
        ResTypeText.clear();
    }
    return result;
}

TResult TNwnPackageData::LoadFromJson(const TFileReader& file) {
    // The JSON form modders keep modules in: read whole, its texts into the code page in use.
    std::string text;
    const TResult read = FileStep(ErrorText, [&] {
        TUIHourglass hourglass(UI);
        const auto bytes = file.ReadAt(0, static_cast<std::size_t>(file.Size()));
        text.assign(bytes.begin(), bytes.end());
        return ResultSucceeded;
    });
    if (read != ResultSucceeded) return read;
    std::string error;
    if (StructureFromJson(Structure, text, StructureCodePage(), error)) return ResultSucceeded;
    JsonError = error;
    return ResultUnexpectedData;
}

TResult TNwnPackageData::LoadFromStream(TMemoryStream& stream) {
    return FileStep(ErrorText, [&] {
        TFileKind kind = DetectFileKind(stream);
        if (IsItpKind(kind)) {
            TUIHourglass hourglass(UI);
            return Structure.LoadStructure(&stream);
        }
        if (IsPackageKind(kind)) return LoadFromPackage(stream);
        return ResultUnexpectedData;
    });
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
    return data.Structure.LoadStructure(&resource);
}

} // namespace

TResult TNwnPackageData::LoadFromPackage(TMemoryStream& stream) {
    return FileStep(ErrorText, [&] {
        TPackageIndex index;
        TResult result = ReadPackageIndexIn(stream, index, false, stream.Size());
        if (result != ResultSucceeded) return result;
        // The resource is read in place: a view over the package image, never a copy.
        return LoadChosenResource(*this, index, stream.Size(), [&](const TPackageKey& key) {
            return TMemoryStream::View(stream.View().subspan(static_cast<std::size_t>(key.Offset),
                                                             static_cast<std::size_t>(key.Size)));
        });
    });
}

TResult TNwnPackageData::LoadFromPackageFile(const TFileReader& file) {
    return FileStep(ErrorText, [&] {
        TPackageIndex index;
        TResult result = ReadPackageIndex(file, index);
        if (result != ResultSucceeded) return result;
        return LoadChosenResource(*this, index, file.Size(),
                                  [&](const TPackageKey& key) { return ReadResource(file, key); });
    });
}

// ---- Saving -------------------------------------------------------------------------------

TResult TNwnPackageData::SaveToItpFile(const std::string& fileName, TBicEntry* topEntry,
                                       const std::string& signature, const std::string& version) {
    ErrorText.clear();
    if (fileName.empty()) return ResultFileNotFound;
    return FileStep(ErrorText, [&] {
        if (IsJsonFileName(fileName)) {
            // A .json name keeps the structure in its JSON form.
            const std::string json =
                StructureToJson(Structure, StructureCodePage(), topEntry, signature);
            SaveBytesToFile(fileName, std::span(reinterpret_cast<const std::uint8_t*>(json.data()),
                                                json.size()));
            return ResultSucceeded;
        }
        TMemoryStream stream;
        const TResult written = Structure.WriteStructure(&stream, topEntry, signature, version);
        if (written != ResultSucceeded) return written;
        stream.SaveToFile(fileName);
        return ResultSucceeded;
    });
}

TResult TNwnPackageData::SaveXml(const std::string& fileName, TBicEntry* topEntry,
                                 const std::string& signature, const std::string& version) {
    ErrorText.clear();
    if (fileName.empty()) return ResultFileNotFound;
    return FileStep(ErrorText, [&] {
        TAtomicFileWriter file(fileName); // the old file stays whole until Commit
        Structure.XmlPieces(
            [&](std::string_view piece) {
                file.Write({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()});
            },
            topEntry, signature, version);
        file.Commit();
        return ResultSucceeded;
    });
}

TResult TNwnPackageData::SaveDocument(const std::string& fileName, TBicEntry* topEntry,
                                      const std::string& signature, const std::string& version) {
    const std::string target = fileName.empty() ? FileName : fileName;
    if (!ResName.empty())
        return SaveIntoPackage(target, ResName, ExtToResType(ResTypeText), topEntry, signature,
                               version);
    return SaveToItpFile(target, topEntry, signature, version);
}

// A package save: the old package's head (Header_Packages), the target resource, which only
// here may ask the user, and the rebuilt file.
namespace {

// The user's choice would replace a resource: asked first, as only that resource is lost.
[[nodiscard]] TResult ConfirmReplace(TNwnPackageData& data, const std::string& fileName,
                                     const TPackageSlot& slot) {
    TUserInterface* ui = data.UI;
    const std::string resource = slot.ResName + "." + LowerCase(ResTypeToExt(slot.ResType));
    const std::string package = std::filesystem::path(fileName).filename().string();
    if (ui && ui->MessageDlg(ReplaceResourceQuestion(resource, package), TMsgDlgType::Warning,
                             mbYes | mbNo) == TModalResult::Yes)
        return ResultSucceeded;
    return ResultUserCancelled;
}

// The key of that name and type when a name is given; else the user picks it in the target
// resource dialog.
[[nodiscard]] TResult ChooseTarget(TNwnPackageData& data, const TPackageSource& old,
                                   const std::string& fileName, const std::string& sig,
                                   TPackageSlot& slot) {
    if (!slot.ResName.empty()) {
        FindPackageSlot(old, slot);
        return ResultSucceeded;
    }
    slot.At = static_cast<std::int64_t>(old.Index.Keys.size());
    TUserInterface* ui = data.UI;
    TPickResInto picker;
    if (old.Exists) {
        TUIHourglass hourglass(ui);
        picker.Rows = RowsOf(old.Index);
    }
    picker.Preselect(old.Exists, data.ResName, data.ResTypeText, sig,
                     FirstNameText(data.Structure));
    if (!ui || !ui->PickResourceInto(picker)) {
        if (ui) ui->ProcessMessages();
        return ResultUserCancelled;
    }
    if (picker.NewChecked) {
        slot.ResName = picker.Name;
        slot.ResType = ExtToResType(picker.TypeText());
        // A new name the package holds already replaces that resource, never a second key.
        if (FindPackageSlot(old, slot)) return ConfirmReplace(data, fileName, slot);
        return ResultSucceeded;
    }
    if (!old.Exists || picker.Row < 0 || picker.Row >= static_cast<int>(picker.Rows.size()))
        return ResultUserCancelled;
    const TResRow& row = picker.Rows[static_cast<std::size_t>(picker.Row)];
    slot.ResName = row.Name;
    slot.ResType = ExtToResType(row.Type);
    slot.At = picker.Row;
    slot.Replace = true;
    return ConfirmReplace(data, fileName, slot);
}

} // namespace

TResult TNwnPackageData::SaveIntoPackage(const std::string& fileName, std::string resName,
                                         std::int32_t resType, TBicEntry* topEntry,
                                         const std::string& signature, const std::string& version) {
    ErrorText.clear();
    return FileStep(ErrorText, [&] {
        const std::string sig = signature.empty() ? Structure.Signature : signature;
        const std::string ver = version.empty() ? Structure.Version : version;
        // Held from before the old package is read until the new one is in its place, so
        // that a second save of the same file waits for this one and builds on what it wrote.
        const TFileLock lock(fileName);
        TPackageSource old;
        if (TResult r = ReadPackageSource(fileName, old, ErrorText); r != ResultSucceeded) return r;
        if (TargetAsRead && old.Stamp != *TargetAsRead) {
            ErrorText = Format("\"%s\" was changed by another program after it was read; "
                               "nothing was written. Open it again and repeat the save.",
                               fileName.c_str());
            return ResultTargetChanged;
        }
        TPackageSlot slot{std::move(resName), resType};
        if (TResult r = ChooseTarget(*this, old, fileName, sig, slot); r != ResultSucceeded)
            return r;
        if (!old.Exists) {
            const std::string description = slot.ResName + '\n' + HelpForumAddress() + '\n' +
                                            "Created with Vesk, v" + VersionText();
            if (TResult r = StartPackage(fileName, description, old); r != ResultSucceeded)
                return r;
        }
        TUIHourglass hourglass(UI);
        TMemoryStream resource;
        if (TResult r = Structure.WriteStructure(&resource, topEntry, sig, ver);
            r != ResultSucceeded)
            return r;
        return WritePackage(fileName, old, slot, resource.View(), ErrorText);
    });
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
    ErrorText.clear();
    TListStop stop = TListStop::None;
    const TResult result = FileStep(ErrorText, [&] {
        // The target is locked before it is read and until it is written back; what was read
        // is what the write checks for.
        const TFileLock lock(fileName);
        const TFileStamp asRead = FileStampOf(fileName);
        TNwnData targetData;
        TNwnPackageData target(targetData);
        target.UI = UI;
        TResult r = target.LoadFromFile(fileName);
        if (r != ResultSucceeded) {
            ErrorText = target.ErrorText;
            return r;
        }
        if (!targetData.Loaded) return ResultUnknownError;

        TPickList browser;
        const TLPNodeRec* chosen = PickListTarget(target, browser, stop);
        if (!chosen) return ResultUserCancelled;
        TBicEntry* source = topEntry ? topEntry : Structure.RootEntry();
        if (!source) return ResultUserCancelled;
        if (chosen->Kind == "List") {
            targetData.CopyEntryInto(source, chosen->Element->Value.List(), 0);
        } else {
            targetData.ReplaceEntry(chosen->Entry, source);
        }
        // A typed header belongs to the character being saved; the container keeps its own
        // signature and version (a module.ifo stays an "IFO " file).
        if (!signature.empty()) Structure.Signature = signature;
        if (!version.empty()) Structure.Version = version;
        TUIHourglass hourglass(UI);
        r = target.SaveBackAsRead(fileName, asRead);
        ErrorText = target.ErrorText;
        return r;
    });
    return {result, result == ResultUserCancelled ? stop : TListStop::None};
}

TResult TNwnPackageData::SaveBackAsRead(const std::string& fileName, const TFileStamp& asRead) {
    ErrorText.clear();
    if (!ResName.empty()) {
        TargetAsRead = asRead;
        return SaveDocument(fileName);
    }
    return FileStep(ErrorText, [&] {
        TMemoryStream stream;
        if (TResult r = Structure.WriteStructure(&stream); r != ResultSucceeded) return r;
        TAtomicFileWriter out(fileName);
        out.ExpectUnchanged(asRead);
        out.Write(stream.View());
        out.Commit();
        return ResultSucceeded;
    });
}

} // namespace vesk
