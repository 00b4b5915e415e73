// TNwnPackageData: the package side of a structure, the part of loading and saving that knows
// files, packages and the dialogs. The structure (TNwnData) reads and writes GFF bytes and
// knows no file; this type, made over one structure, adds where the bytes come from and go
// to: a loose file, a resource chosen in a package, a new or replaced resource of a package,
// an Entry in a List of another file. The package format itself (reading, rebuilding) is the
// structures' Header_Packages; what is added here are the pickers those steps ask through UI.
// Without a UI every picker answers as cancelled.
//
// Loads and saves answer a TResult, raise nothing, and show nothing themselves except the
// pickers they ask: the caller (the open and save flows of TNwnFile, a wizard, vesktool) turns
// a result into its message (FailureMessage), so that a failed save is never taken for one
// that worked.
#pragma once

#include "structures/Class_NwnData.h"
#include "structures/Header_Files.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vesk {

/// Asked before a save into a package replaces one of its resources ("Replace nw_x.utc in
/// module.mod?"); adding a resource asks nothing.
std::string ReplaceResourceQuestion(const std::string& resource, const std::string& package);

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

class TNwnPackageData {
public:
    /// The package side of Structure, which it loads into and saves from; Structure outlives it.
    explicit TNwnPackageData(TNwnData& structure) : Structure(structure) {}
    TNwnPackageData(const TNwnPackageData&) = delete;
    TNwnPackageData& operator=(const TNwnPackageData&) = delete;

    TNwnData& Structure;
    /// The dialogs of the package side (resource pickers, list browser); none answers as a
    /// cancel.
    TUserInterface* UI = nullptr;
    /// "NAME.TYPE" of the resource a package load takes without asking (none, or no such
    /// resource: the picker asks as usual).
    std::string WantedResource;
    /// When set, a save into a package requires the file to be still what was read then (a
    /// List's target, read before the user chose where the Entry goes); else
    /// ResultTargetChanged.
    std::optional<TFileStamp> TargetAsRead;

    /// Where the last load took the structure from: the file, and for a package the resource
    /// chosen (name and type's extension; empty for a loose file). A save into a package
    /// proposes them; a package load sets them as it picks.
    std::string FileName;
    std::string ResName;
    std::string ResTypeText;

    /// Why the last load or save failed beyond what its result's text says: the system's words
    /// for a file it could not read or write (ResultFileError, ResultTargetChanged); empty
    /// otherwise.
    std::string ErrorText;
    /// Why the last JSON file did not load ("line 3, column 7: ...").
    std::string JsonError;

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

    // ---- Saving ----
    // Every save answers its result and raises nothing: a file the system could not write is
    // ResultFileError with the system's words in ErrorText, and the old file stays whole.
    /// The structure (from TopEntry) as a loose file (its JSON form for a .json name),
    /// replaced atomically.
    [[nodiscard]] TResult SaveToItpFile(const std::string& fileName, TBicEntry* topEntry = nullptr,
                                        const std::string& signature = {},
                                        const std::string& version = {});
    /// The readable XML dump as a file, replaced atomically; nothing for an empty name.
    [[nodiscard]] TResult SaveXml(const std::string& fileName, TBicEntry* topEntry = nullptr,
                                  const std::string& signature = {},
                                  const std::string& version = {});
    /// Back where the last load took the structure from (none: FileName): into its package
    /// resource when it has one, else as a loose file.
    [[nodiscard]] TResult SaveDocument(const std::string& fileName, TBicEntry* topEntry = nullptr,
                                       const std::string& signature = {},
                                       const std::string& version = {});
    /// Creates or rebuilds the package so that it holds the structure as ResName of ResType
    /// (no name: the user picks the target resource). 4 written, 3 the user cancelled the
    /// target resource dialog, 6 the existing file is no V1.0 package, 7 it is a corrupt
    /// package. Nothing is written unless the result is 4.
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
    /// Writes the structure back where the last load of FileName took it from (its package
    /// resource, else the loose file), only when the file is still as it was read (AsRead,
    /// taken under the caller's lock), else ResultTargetChanged: a List's file changed in.
    [[nodiscard]] TResult SaveBackAsRead(const std::string& fileName, const TFileStamp& asRead);
};

/// The message a failed load or save shows: the system's words when there are some, else
/// the result's text with where to ask for help.
std::string FailureMessage(TResult result, const std::string& errorText);

} // namespace vesk
