// TNwnPackageData: a structure together with its package side, the part of loading and saving
// that knows files, packages and the dialogs. The structure layer reads and writes GFF bytes
// and nothing else; this type adds where the bytes come from and go to: a loose file, a
// resource chosen in a package, a new or replaced resource of a package, an Entry in a List of
// another file. The pickers those steps need are asked through UI; without one every picker
// answers as cancelled.
//
// Loads and saves answer a TResult and show nothing themselves, except for the pickers they
// ask: the caller (the open and save flows of TNwnFile, a wizard, vesktool) turns a result
// into its message, so that a failed save is never taken for one that worked.
#pragma once

#include "structures/Class_NwnData.h"
#include "structures/Header_Files.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vesk {

class TUserInterface; // documents/TUserInterface.h

/// Why a save into a List found no target in the list browser, beyond a cancel.
enum class TListStop : std::uint8_t {
    None,   ///< it did not stop at the browser, or the user backed out there
    NoList, ///< the target holds no player or associate List under its first Entry
    NoNode, ///< the browser closed with OK but without a List or an Entry
};

/// What a save into a List answers: the result, and when the browser gave no target (the
/// result is then 3), why, so that the flow that talks to the user can say so.
struct [[nodiscard]] TListSaveResult {
    TResult Result = ResultSucceeded;
    TListStop Stop = TListStop::None;
};

class TNwnPackageData : public TNwnData {
public:
    /// The dialogs of the package side (resource pickers, list browser); none answers as a
    /// cancel.
    TUserInterface* UI = nullptr;
    /// "NAME.TYPE" of the resource a package load takes without asking (none, or no such
    /// resource: the picker asks as usual).
    std::string WantedResource;
    /// When set, a save into a package requires the file to be still what was read then (a
    /// List's target, read before the user chose where the Entry goes); else ETargetChanged.
    std::optional<TFileStamp> TargetAsRead;

    // ---- Loading ----
    /// Reads a loose structure whole, or a package at its header, its lists and the one
    /// resource chosen (asked when there are several). A failed load leaves the tables empty.
    [[nodiscard]] TResult LoadFromFile(const std::string& fileName);
    /// A structure or a package held in memory.
    [[nodiscard]] TResult LoadFromStream(TMemoryStream& stream);
    /// A package held in memory; the resource is read in place.
    [[nodiscard]] TResult LoadFromPackage(TMemoryStream& stream);
    /// LoadFromPackage of a package file, read at its header, its lists and the chosen
    /// resource only.
    [[nodiscard]] TResult LoadFromPackageFile(const TFileReader& file);
    /// Reads a structure's JSON form; on a fault ResultUnexpectedData, the reason in JsonError.
    [[nodiscard]] TResult LoadFromJson(const TFileReader& file);
    /// Why the last JSON file did not load ("line 3, column 7: ...").
    std::string JsonError;

    // ---- Saving ----
    /// WriteStructure into the stream; a given signature or version is stored first.
    void SaveToStream(TMemoryStream* stream, TBicEntry* topEntry = nullptr,
                      const std::string& signature = {}, const std::string& version = {});
    /// The structure as a loose file, replaced atomically; raises EStreamError on failure.
    void SaveToItpFile(const std::string& fileName, TBicEntry* topEntry = nullptr,
                       const std::string& signature = {}, const std::string& version = {});
    /// Back where the structure came from (none: its own FileName): into its package
    /// resource when it has one, else as a loose file.
    [[nodiscard]] TResult SaveDocument(const std::string& fileName, TBicEntry* topEntry = nullptr,
                                       const std::string& signature = {},
                                       const std::string& version = {});
    /// Creates or rebuilds the package so that it holds the structure as ResName of ResType
    /// (no name: the user picks the target resource). 4 written, 3 the user cancelled the
    /// target resource dialog, 6 the existing file is no V1.0 package, 7 it is a corrupt
    /// package. Nothing is written unless the result is 4; file system errors raise
    /// EStreamError, leaving the old file whole.
    [[nodiscard]] TResult SaveIntoPackage(const std::string& fileName, std::string resName,
                                          std::int32_t resType, TBicEntry* topEntry = nullptr,
                                          const std::string& signature = {},
                                          const std::string& version = {});
    /// Saves TopEntry (none: the first Entry) into a List of another file, asking the user
    /// for the List or the Entry to replace. Answers the target's load result when it did
    /// not load, the result of saving the target, or 3 when the list browser gave no target:
    /// cancelled, or (Stop says which) it found no List or closed without a chosen node.
    [[nodiscard]] TListSaveResult SaveIntoList(const std::string& fileName,
                                               TBicEntry* topEntry = nullptr,
                                               const std::string& signature = {},
                                               const std::string& version = {});
    /// The header and the one description string of a new, empty package.
    static void WritePackageHeader(TMemoryStream& stream, const std::string& typeAndVersion,
                                   std::int32_t descriptionStrRef, const std::string& description);
    /// Clear, the given signature and version, one empty root Entry; counts as loaded.
    void NewStructure(const std::string& signature, const std::string& version);
};

} // namespace vesk
