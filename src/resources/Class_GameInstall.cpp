// The user's install: finding its folders, opening its index and talk table, resolving a
// resource through haks, override and index.
#include "resources/Class_GameInstall.h"

#include "structures/Header_Packages.h"
#include "structures/Class_NwnData.h"
#include "structures/Header_Files.h"
#include "structures/Header_NwnClasses.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_NwnDataHL.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vesk {

namespace fs = std::filesystem;

namespace {

// Changes ASCII letters only and ignores the locale, so bytes of UTF-8 or code page names pass
// through unchanged. The result is used as a map key, so both sides of a lookup must go through
// it.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

bool IsDirectory(const std::string& path) {
    // The overload with an error code answers false for an unreadable path, where the other would
    // throw.
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

std::string Join(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
}

// The file name an override folder holds for a resource: "name.ext", lower case.
std::string OverrideName(const std::string& resRef, std::uint16_t type) {
    return Lower(resRef + "." + ResTypeToExt(type));
}

} // namespace

std::string ProcessEnvironment(const char* name) {
    const char* v = std::getenv(name);
    // getenv gives null for an unset variable; as an empty string it looks the same as one set to
    // nothing, and the callers treat both as absent.
    return v ? std::string(v) : std::string();
}

// The order matters: FindGameFolders takes the first of these that passes IsGameFolder.
std::vector<std::string> UsualGameFolders(const std::string& home) {
    if (home.empty()) return {};
    const char* below[] = {
        ".local/share/Steam/steamapps/common/Neverwinter Nights",
        ".steam/steam/steamapps/common/Neverwinter Nights",
        ".steam/debian-installation/steamapps/common/Neverwinter Nights",
        (".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common/Neverwinter "
         "Nights"),
        "Beamdog Library/00829",
        ".local/share/Beamdog Library/00829",
    };
    std::vector<std::string> out;
    for (const char* b : below)
        out.push_back(Join(home, b));
    return out;
}

bool IsGameFolder(const std::string& folder) {
    if (!IsDirectory(folder)) return false;
    // Either index file is enough. They are two of the three that Open looks for, so a folder that
    // passes here gives Open at least one index to try.
    return !FindFileNoCase(folder, "data/nwn_base.key").empty() ||
           !FindFileNoCase(folder, "chitin.key").empty();
}

// Follows the relative path one part at a time and returns it as spelled on disk, or empty as soon
// as a part has no match. For "data/nwn_base.key" in a folder that holds "Data", the first part is
// found by listing the folder and the search goes on inside "Data". The last part may be a folder
// too, which Open relies on for "override".
std::string FindFileNoCase(const std::string& folder, const std::string& relative) {
    std::error_code ec;
    fs::path at(folder);
    if (folder.empty() || !fs::is_directory(at, ec)) return {};
    for (const fs::path& part : fs::path(relative)) {
        if (part.empty() || part == ".") continue;
        fs::path exact = at / part;
        // An exact name is tried first: it saves listing the folder, and it wins where spellings
        // differ only in case.
        if (fs::exists(exact, ec)) {
            at = exact;
            continue;
        }
        const std::string want = Lower(part.string());
        fs::path found;
        // If several names differ only in case, the first one listed is taken, and the order of a
        // directory listing is not defined.
        for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
            if (Lower(it->path().filename().string()) == want) {
                found = it->path();
                break;
            }
        }
        if (found.empty()) return {};
        at = found;
    }
    return at.string();
}

// The environment is passed in as a function, so the result depends only on the arguments and on
// the folders found on disk.
TGameFolders FindGameFolders(const TInstallSettings& settings, const TEnvironment& env) {
    TGameFolders f;
    const std::string home = env("HOME");
    std::vector<std::string> candidates;
    if (!settings.Root.empty()) {
        // A root from the settings is the sole candidate. If it holds no index, Root stays empty
        // instead of quietly switching to another install.
        candidates.push_back(settings.Root);
    } else {
        if (!env("NWN_ROOT").empty()) candidates.push_back(env("NWN_ROOT"));
        for (const std::string& u : UsualGameFolders(home))
            candidates.push_back(u);
    }
    for (const std::string& c : candidates) {
        if (IsGameFolder(c)) {
            f.Root = c;
            break;
        }
    }
    // The user folder is not checked for existence; later lookups in a missing one simply find
    // nothing.
    if (!settings.User.empty())
        f.User = settings.User;
    else if (!env("NWN_HOME").empty())
        f.User = env("NWN_HOME");
    else if (!home.empty())
        f.User = Join(home, ".local/share/Neverwinter Nights");
    f.Language = settings.Language.empty() ? "en" : Lower(settings.Language);
    return f;
}

// Replaces both outputs. The haks keep the order of the module's list, which SetHaks and Locate
// then use as their priority.
void ModuleContent(TNwnData& ifo, std::vector<std::string>& haks, std::string& customTlk) {
    haks.clear();
    const int n = GetListCount(ifo, "Mod_HakList");
    for (int i = 0; i < n; ++i) {
        std::string name =
            Trim(GetElementText(ifo, "Mod_HakList:Mod_Hak[" + std::to_string(i) + "]"));
        // Blank entries are dropped, so the result can be shorter than n, and a list of blanks
        // counts as empty for the fallback below.
        if (!name.empty()) haks.push_back(name);
    }
    // Modules of the first releases name one hak only.
    if (haks.empty()) {
        std::string one = Trim(GetElementText(ifo, "Mod_Hak"));
        if (!one.empty()) haks.push_back(one);
    }
    customTlk = Trim(GetElementText(ifo, "Mod_CustomTlk"));
}

bool ModuleContentOfPackage(const std::string& fileName, std::vector<std::string>& haks,
                            std::string& customTlk) {
    // Cleared before anything can fail, so a package that cannot be read does not leave the names
    // of an earlier module behind.
    haks.clear();
    customTlk.clear();
    // A stream error while reading ends in the false at the bottom, just like a package that holds
    // no module information.
    try {
        TFileReader file(fileName);
        TPackageIndex index;
        if (ReadPackageIndex(file, index) != ResultSucceeded) return false;
        for (const TPackageKey& key : index.Keys) {
            // A package can hold other resources of this type or name; both must match, and the
            // first that does settles the answer.
            if (key.Type != ExtToResType("IFO") || LowerCase(KeyDisplayName(key)) != "module")
                continue;
            TMemoryStream stream = ReadResource(file, key);
            TNwnData ifo;
            if (ifo.LoadStructure(&stream) != ResultSucceeded) return false;
            ModuleContent(ifo, haks, customTlk);
            return true;
        }
    } catch (const EStreamError&) {
    }
    return false;
}

TGameInstall::TGameInstall() = default;
TGameInstall::~TGameInstall() = default;

// Drops the state of the earlier install, then opens the indexes, the talk table and the override
// folders in that order. Only the indexes are essential: a talk table that is missing or damaged
// is noted in TalkReason and the open still succeeds. The haks are cleared as well, so SetHaks
// must be called after this.
bool TGameInstall::Open(const TGameFolders& folders) {
    // Set back to true only at the very end, so after a failed open Locate finds nothing and Read
    // reports Reason.
    Valid = false;
    Keys.clear();
    HakFiles.clear();
    HakNames.clear();
    OverrideFolders.clear();
    OverrideFiles.clear();
    // Without this, ListOverride would take its work as done and the new folders would never be
    // listed.
    OverrideListed = false;
    Tables.Dialog.Close();
    Paths = folders;
    if (Paths.Language.empty()) Paths.Language = "en";
    if (!IsGameFolder(Paths.Root)) {
        Reason = Paths.Root.empty() ? "no game folder found" : "no resource index in " + Paths.Root;
        return false;
    }
    const std::string lang = Paths.Language;
    // This order is the priority in Locate and Read. With the language "de", a resource in
    // lang/de/data/nwn_base_loc.key hides the one of the same name and type in data/nwn_base.key.
    for (const std::string& rel : {"lang/" + lang + "/data/nwn_base_loc.key",
                                   std::string("data/nwn_base.key"), std::string("chitin.key")}) {
        std::string file = FindFileNoCase(Paths.Root, rel);
        if (file.empty()) continue;
        auto key = std::make_unique<TKeyFile>();
        key->File = file;
        // An absent index is skipped, but one that exists and does not open fails the whole
        // install, since its resources would silently be missing.
        if (!key->Index.Open(file)) {
            Reason = file + ": " + key->Index.Error();
            Keys.clear();
            return false;
        }
        Keys.push_back(std::move(key));
    }
    if (Keys.empty()) {
        Reason = "no resource index in " + Paths.Root;
        return false;
    }
    std::string tlk = FindFileNoCase(Paths.Root, "lang/" + lang + "/data/dialog.tlk");
    if (tlk.empty()) tlk = FindFileNoCase(Paths.Root, "dialog.tlk");
    TalkReason.clear();
    if (tlk.empty())
        TalkReason = "no dialog.tlk for the language \"" + lang + "\"";
    else if (!Tables.Dialog.Open(tlk))
        TalkReason = tlk + ": " + Tables.Dialog.Error();
    // The user's folder comes before the game's, and ListOverride keeps the first file of a name,
    // so the user's copy wins.
    for (const std::string& base : {Paths.User, Paths.Root}) {
        std::string o = FindFileNoCase(base, "override");
        if (!o.empty() && IsDirectory(o) &&
            (OverrideFolders.empty() || OverrideFolders.front() != o))
            OverrideFolders.push_back(o);
    }
    Reason.clear();
    Valid = true;
    return true;
}

namespace {

// Hak and talk table names come from the files opened: a name is one file of its folder,
// never a path that leads elsewhere.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

} // namespace

// Reads the index of each hak into memory and returns the names that could not be used. Their
// order is kept, because the first hak holding a resource wins. Paths must be set by Open
// beforehand.
std::vector<std::string> TGameInstall::SetHaks(const std::vector<std::string>& names) {
    HakFiles.clear();
    HakNames = names;
    std::vector<std::string> missing;
    for (const std::string& name : names) {
        std::string file;
        for (const std::string& base : {Paths.User, Paths.Root}) {
            // Such a name leaves file empty and so ends up in the missing list, without the disk
            // being searched.
            if (!IsPlainName(name)) break;
            file = FindFileNoCase(base, "hak/" + name + ".hak");
            if (!file.empty()) break;
        }
        THak hak;
        hak.Name = name;
        hak.File = file;
        // Becomes true only once the whole index is stored; an error part way through leaves the
        // hak out rather than half listed.
        bool read = false;
        if (!file.empty()) {
            try {
                TFileReader reader(file);
                TPackageIndex index;
                if (ReadPackageIndex(reader, index) == ResultSucceeded) {
                    for (const TPackageKey& k : index.Keys) {
                        // The first key of a name and type wins, as in the index.
                        hak.Resources.emplace(
                            ResourceHashKey(KeyDisplayName(k), static_cast<std::uint16_t>(k.Type)),
                            std::make_pair(k.Offset, k.Size));
                    }
                    read = true;
                }
            } catch (const EStreamError&) {
            }
        }
        if (!read)
            missing.push_back(name);
        else
            HakFiles.push_back(std::move(hak));
    }
    return missing;
}

bool TGameInstall::SetCustomTalkTable(const std::string& name) {
    // The old table goes first, so after a failure no strings of the previous module remain.
    Tables.Custom.Close();
    CustomTlkName = name;
    if (!IsPlainName(name)) return false;
    for (const std::string& base : {Paths.User, Paths.Root}) {
        std::string file = FindFileNoCase(base, "tlk/" + name + ".tlk");
        // The first file found decides: if the user's copy does not open, the game's copy is not
        // tried.
        if (!file.empty()) return Tables.Custom.Open(file);
    }
    return false;
}

// Runs at the first lookup that needs it and then once per Open. Files added to an override folder
// later are not seen until the next Open.
void TGameInstall::ListOverride() const {
    if (OverrideListed) return;
    OverrideListed = true;
    std::error_code ec;
    for (const std::string& folder : OverrideFolders) {
        // An error ends the listing of this folder only; the iterator for the next folder starts
        // with the error code reset.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            // The key is lower case to match OverrideName, while the value keeps the real spelling
            // needed to open the file. emplace leaves an earlier folder's entry in place.
            OverrideFiles.emplace(Lower(it->path().filename().string()), it->path().string());
        }
    }
}

// Decides which copy of a resource counts: haks in their order, then override, then the indexes.
// It reads no resource data, so a place it names can still fail in Read.
TResourceOrigin TGameInstall::Locate(const std::string& resRef, std::uint16_t type) const {
    TResourceOrigin o;
    if (!Valid) return o;
    const std::string key = ResourceHashKey(resRef, type);
    for (const THak& hak : HakFiles) {
        if (hak.Resources.count(key)) {
            o.Source = TResourceOrigin::Hak;
            o.File = hak.File;
            o.Label = "hak " + hak.Name;
            return o;
        }
    }
    ListOverride();
    auto it = OverrideFiles.find(OverrideName(resRef, type));
    if (it != OverrideFiles.end()) {
        o.Source = TResourceOrigin::Override;
        o.File = it->second;
        o.Label = "override";
        return o;
    }
    for (const auto& k : Keys) {
        if (const TKeyEntry* e = k->Index.Find(resRef, type)) {
            o.Source = TResourceOrigin::Index;
            // This is the path as the index gives it, relative to the game folder; Read resolves
            // it against Root without regard to case.
            o.File = TKeyIndex::BifPath(k->Index.Bifs()[e->Bif()]);
            o.Label = "index";
            return o;
        }
    }
    return o;
}

// Gathers the names from all three kinds of place and lets Locate choose the origin of each, so
// the list agrees with what Read would fetch. The map gives the result sorted by lower-case name.
std::vector<std::pair<std::string, TResourceOrigin>>
TGameInstall::ResourcesOfType(std::uint16_t type) const {
    std::map<std::string, TResourceOrigin> found; // the first place in the order wins
    if (!Valid) return {};
    auto offer = [&](const std::string& name) {
        const std::string lower = Lower(name);
        // A name seen before is skipped, which saves a second Locate that would give the same
        // answer.
        if (!lower.empty() && !found.count(lower)) found.emplace(lower, Locate(lower, type));
    };
    for (const THak& hak : HakFiles)
        for (const auto& resource : hak.Resources) {
            const std::string& key = resource.first; // resref, NUL, two bytes of type
            // A key this short cannot hold the NUL and the two type bytes, and the subtraction
            // below would wrap round.
            if (key.size() < 3) continue;
            // The type is stored low byte first: the bytes E1 07 give 0xE1 + 0x07 * 256 = 225 +
            // 1792 = 2017. The casts to unsigned char keep E1 from being widened as a negative
            // number.
            const auto t =
                static_cast<std::uint16_t>(static_cast<unsigned char>(key[key.size() - 2]) |
                                           static_cast<unsigned char>(key[key.size() - 1]) << 8);
            if (t == type) offer(key.substr(0, key.size() - 3));
        }
    ListOverride();
    const std::string ext = "." + Lower(ResTypeToExt(type));
    for (const auto& file : OverrideFiles) {
        const std::string& name = file.first;
        // "appearance.2da" has 14 characters and ".2da" has 4, so the compare starts at 10 and
        // "appearance" is offered. The strict ">" leaves out a file that is nothing but the
        // extension.
        if (name.size() > ext.size() &&
            name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
            offer(name.substr(0, name.size() - ext.size()));
    }
    for (const auto& k : Keys)
        for (const TKeyEntry& e : k->Index.Entries())
            if (e.Type == type) offer(e.ResRef);
    return {found.begin(), found.end()};
}

// Lets Locate choose the place, then fetches the bytes from there. Origin is filled in even when
// the read fails, so a caller can tell where the damaged copy lies. A copy that fails is not
// replaced by one from a lower place.
bool TGameInstall::Read(const std::string& resRef, std::uint16_t type,
                        std::vector<std::uint8_t>& out, std::string& error,
                        TResourceOrigin* origin) {
    out.clear();
    error.clear();
    TResourceOrigin o = Locate(resRef, type);
    if (origin) *origin = o;
    const std::string what = resRef + "." + LowerCase(ResTypeToExt(type));
    try {
        switch (o.Source) {
        case TResourceOrigin::None:
            // Without a valid install the cause is the failed Open, so its reason is given instead
            // of "not found".
            error = Valid ? what + " is in no hak, override folder or index" : Reason;
            return false;
        case TResourceOrigin::Hak: {
            const std::string key = ResourceHashKey(resRef, type);
            // Goes through the haks in the same order as Locate, so it stops at the same one.
            for (const THak& hak : HakFiles) {
                auto it = hak.Resources.find(key);
                if (it == hak.Resources.end()) continue;
                // The hak is opened anew for each read, and the stored offset and size limit it to
                // this resource's bytes.
                TFileReader reader(hak.File);
                out = reader.ReadAt(it->second.first, static_cast<std::size_t>(it->second.second));
                return true;
            }
            break;
        }
        case TResourceOrigin::Override: {
            TFileReader reader(o.File);
            out = reader.ReadAt(0, static_cast<std::size_t>(reader.Size()));
            return true;
        }
        case TResourceOrigin::Index:
            for (auto& k : Keys) {
                const TKeyEntry* e = k->Index.Find(resRef, type);
                if (!e) continue;
                // Looking up the slot creates an empty one on first use. Every way out that leaves
                // it without an open BIF must erase it, and the reference must not be used after
                // that. A filled slot stays, so later reads share the open file.
                auto& bif = k->Open[e->Bif()];
                if (!bif) {
                    const TKeyBif& b = k->Index.Bifs()[e->Bif()];
                    std::string file = FindFileNoCase(Paths.Root, TKeyIndex::BifPath(b));
                    if (file.empty()) {
                        error = what + ": its data file " + b.Name + " is missing";
                        k->Open.erase(e->Bif());
                        return false;
                    }
                    bif = std::make_unique<TBifFile>();
                    if (!bif->Open(file)) {
                        // The text has to be copied before the erase, which destroys the BIF that
                        // owns it.
                        error = bif->Error();
                        k->Open.erase(e->Bif());
                        return false;
                    }
                }
                // The entry's type goes along so that the BIF can check it against its own table.
                // A failed read does not close the BIF, so its other resources stay available.
                if (!bif->Read(e->Index(), e->Type, out)) {
                    error = bif->Error();
                    return false;
                }
                return true;
            }
            break;
        }
    } catch (const EStreamError& e) {
        error = what + ": " + e.what();
        return false;
    }
    // Reached only when the source was known but its loop above found no matching entry.
    error = what + " could not be read";
    return false;
}

std::size_t TGameInstall::IndexCount() const {
    // Adds up the entries of all open indexes, so a resource named in two of them counts twice.
    std::size_t n = 0;
    for (const auto& k : Keys)
        n += k->Index.Entries().size();
    return n;
}

std::string TGameInstall::Describe() const {
    // A valid install reads like "Game: /games/nwn (en, 1000 resources, 500 strings)"; the strings
    // are left out when no talk table is open.
    if (!Valid) return "No game install in use";
    std::string s = "Game: " + Paths.Root + " (" + Paths.Language + ", " +
                    std::to_string(IndexCount()) + " resources";
    if (Tables.Dialog.IsValid()) s += ", " + std::to_string(Tables.Dialog.Count()) + " strings";
    return s + ")";
}

namespace {

std::unique_ptr<TGameInstall>& CurrentInstallRef() {
    // Created on first use and owned here until the program ends or another install takes its
    // place.
    static std::unique_ptr<TGameInstall> install;
    return install;
}

} // namespace

// The pointer is borrowed: the next SetCurrentInstall destroys the install behind it, so it should
// not be kept across that call.
TGameInstall* CurrentInstall() {
    return CurrentInstallRef().get();
}

void SetCurrentInstall(std::unique_ptr<TGameInstall> install) {
    CurrentInstallRef() = std::move(install);
    // The XML side gets its text function only while an install is set; null takes it away again.
    SetXmlTalkText(CurrentInstallRef() ? &TalkTableTextOf : nullptr);
}

std::string TalkTableTextOf(const TBicVariant& value) {
    const TGameInstall* install = CurrentInstall();
    // The type is checked before StrRef() is asked for, so a value of another type is never read
    // as a string reference.
    if (!install || value.Type() != TypeSTRREF) return {};
    const TBicStrRef& s = value.StrRef();
    // Only a bare reference is looked up; a value with entries of its own, or with NoStrRef, gives
    // an empty text.
    if (s.Count() > 0 || s.StringRef == NoStrRef) return {};
    return ToCodePage(install->StrRefText(s.StringRef));
}

} // namespace vesk
