// TGameInstall: the user's own copy of the game, the place every name the game shows comes
// from: its resource index and data files, its talk table, the user folder's override folder
// and haks.
//
// Finding the folders. The game folder is, in this order: the one given (Options, --root),
// the NWN_ROOT environment variable, then the usual places of Linux installs (the Steam
// library below the home folder, the flatpak Steam, the Beamdog library). A folder counts when
// it holds a resource index (data/nwn_base.key or chitin.key). The user folder is the one
// given, NWN_HOME, or ~/.local/share/Neverwinter Nights. The language (default "en") picks
// lang/LANG/data/dialog.tlk, or dialog.tlk in the game folder for older installs.
//
// Resolving a resource, as the game does: the haks of the module (the first hak of its list
// wins), then the override folder of the user folder (and of the game folder, when they
// differ), then the index (the language's own index, data/nwn_base.key, chitin.key, first
// hit wins). File names on disk match without regard to letter case.
//
// Opening reads the index files and the talk table's entry table only; hak key lists are read
// when the haks are set, the override folder is listed at the first lookup, and a BIF is opened
// when a resource in it is first read, and then kept open.
#pragma once

#include "resources/Class_BifFile.h"
#include "resources/Class_KeyIndex.h"
#include "resources/Class_TalkTable.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk {

class TNwnData;
class TBicVariant;

/// What the user chose; empty fields are found as described above.
struct TInstallSettings {
    std::string Root;              // game folder
    std::string User;              // user folder
    std::string Language;          // "en", "fr", "de"...
    std::vector<std::string> Haks; // extra haks for a loose character, without ".hak"
};

/// The folders in use.
struct TGameFolders {
    std::string Root; // empty when no install was found
    std::string User;
    std::string Language; // never empty
};

/// Reads an environment variable; empty when unset.
using TEnvironment = std::function<std::string(const char* name)>;
/// The process environment.
std::string ProcessEnvironment(const char* name);

/// The folders the settings, the environment and the usual places give.
TGameFolders FindGameFolders(const TInstallSettings& settings,
                             const TEnvironment& env = ProcessEnvironment);
/// The usual places of Linux installs below a home folder, in the order they are tried.
std::vector<std::string> UsualGameFolders(const std::string& home);
/// Whether a folder holds a resource index of the game.
bool IsGameFolder(const std::string& folder);
/// A path below a folder whose parts match without regard to letter case; empty when missing.
std::string FindFileNoCase(const std::string& folder, const std::string& relative);

/// Where a resource was found.
struct TResourceOrigin {
    enum TSource { None, Hak, Override, Index };
    TSource Source = None;
    std::string File;  // the hak, the override file, or the BIF (as the index names it)
    std::string Label; // "hak NAME", "override", "index"
};

/// The hak list and custom talk table of a module information structure (Mod_HakList with
/// its Mod_Hak entries, or the older single Mod_Hak; Mod_CustomTlk).
void ModuleContent(TNwnData& ifo, std::vector<std::string>& haks, std::string& customTlk);
/// The same for a module or saved game package file (its module.ifo); false when the file is
/// no package or holds none.
bool ModuleContentOfPackage(const std::string& fileName, std::vector<std::string>& haks,
                            std::string& customTlk);

class TGameInstall {
public:
    TGameInstall();
    ~TGameInstall();
    TGameInstall(const TGameInstall&) = delete;
    TGameInstall& operator=(const TGameInstall&) = delete;

    /// Opens the install in these folders; false with Error() telling why (no game folder, no
    /// readable index). A missing talk table is no failure; TalkTableError() tells.
    bool Open(const TGameFolders& folders);
    /// Whether an install is open.
    bool IsValid() const { return Valid; }
    /// Why Open failed.
    const std::string& Error() const { return Reason; }
    /// The folders in use.
    const TGameFolders& Folders() const { return Paths; }

    /// Sets the haks searched first, first of the list winning; answers the names not found.
    std::vector<std::string> SetHaks(const std::vector<std::string>& names);
    /// The haks in use, as given.
    const std::vector<std::string>& Haks() const { return HakNames; }
    /// Opens the module's own talk table by name (tlk/NAME.tlk); empty closes it. Whether
    /// it opened.
    bool SetCustomTalkTable(const std::string& name);
    /// The module's talk table as last set, whether it opened or not; empty for none.
    const std::string& CustomTalkTableName() const { return CustomTlkName; }

    /// Where a resource would be read from.
    TResourceOrigin Locate(const std::string& resRef, std::uint16_t type) const;
    /// Every resource of a type the install can resolve, each name once (lower case), with
    /// where it would be read from, in name order.
    std::vector<std::pair<std::string, TResourceOrigin>> ResourcesOfType(std::uint16_t type) const;
    /// Reads a resource through the resolution order; false with `error` telling why.
    bool Read(const std::string& resRef, std::uint16_t type, std::vector<std::uint8_t>& out,
              std::string& error, TResourceOrigin* origin = nullptr);

    /// The game's and the module's talk tables.
    const TTalkTables& Talk() const { return Tables; }
    /// Why the game's talk table did not open; empty when it did.
    const std::string& TalkTableError() const { return TalkReason; }
    /// The text of a string reference (custom numbers to the module's table), as stored.
    std::string StrRefText(std::uint32_t strRef) const { return Tables.Text(strRef); }
    /// Number of resources the index files name.
    std::size_t IndexCount() const;
    /// One line naming the install: folder, language and size.
    std::string Describe() const;

private:
    struct THak {
        std::string Name;
        std::string File;
        std::unordered_map<std::string, std::pair<std::int64_t, std::int64_t>> Resources;
    };
    struct TKeyFile {
        std::string File;
        TKeyIndex Index;
        std::map<std::uint32_t, std::unique_ptr<TBifFile>> Open; // by BIF number
    };
    void ListOverride() const;

    TGameFolders Paths;
    std::vector<std::unique_ptr<TKeyFile>> Keys;
    std::vector<THak> HakFiles;
    std::vector<std::string> HakNames;
    std::string CustomTlkName;
    std::vector<std::string> OverrideFolders;
    mutable bool OverrideListed = false;
    mutable std::unordered_map<std::string, std::string> OverrideFiles; // "name.ext" -> path
    TTalkTables Tables;
    std::string TalkReason;
    std::string Reason;
    bool Valid = false;
};

/// The install the program uses; none until one is set (no install: the program works from
/// its shipped lists and pictures alone).
TGameInstall* CurrentInstall();
/// Makes an install the program's; none goes back to no install.
void SetCurrentInstall(std::unique_ptr<TGameInstall> install);
/// The talk table's text for a STRREF value with no text of its own, in the system's 8-bit
/// form; empty when the value has text, names no string, or no install is in use.
std::string TalkTableTextOf(const TBicVariant& value);

} // namespace vesk
