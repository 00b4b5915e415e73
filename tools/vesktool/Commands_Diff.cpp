// diff: what differs between two structures, loose files or resources of packages, field by
// field; two packages are compared resource by resource. Exit status 0 when they are the
// same, 1 when they differ, 2 on an error.
#include "VeskTool.h"

#include "documents/Class_NwnPackageData.h"
#include "structures/Header_Packages.h"
#include "structures/Header_Files.h"
#include "structures/Header_StructureDiff.h"

#include <cstdio>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk::tool {

namespace {

const char* const DiffUsage = "diff [--json] A B (each FILE, or PKG:NAME.TYPE)";

int Error(const std::string& message) {
    std::fprintf(stderr, "vesktool: %s\n", message.c_str());
    return 2;
}

// One side: a file, and the resource of it when the file is a package.
struct TSide {
    std::string File;
    std::string Resource; // "NAME.TYPE", or empty
};

TSide SideOf(const std::string& text) {
    // "PKG:NAME.TYPE" when the part before the last colon is a file (a colon may belong to the
    // file's own name).
    const std::size_t colon = text.find_last_of(':');
    if (colon != std::string::npos && colon > 0 && !FileExists(text) &&
        FileExists(text.substr(0, colon)))
        return {text.substr(0, colon), text.substr(colon + 1)};
    return {text, {}};
}

bool IsPackageFile(const std::string& fileName) {
    const TFileReader file(fileName);
    return IsPackageKind(DetectFileKindOf(file));
}

std::string ResourceKey(const TPackageKey& key) {
    return LowerCase(KeyDisplayName(key) + "." + ResTypeToExt(key.Type));
}

// Loads one side as a structure; an empty answer means success, else the reason.
std::string LoadSide(const TSide& side, TNwnPackageData& data) {
    if (!FileExists(side.File)) return ResultText(ResultFileNotFound) + " " + side.File;
    data.WantedResource = side.Resource;
    const TResult r = data.LoadFromFile(side.File);
    if (!side.Resource.empty() &&
        (data.ResName.empty() || !SameText(data.ResName + "." + data.ResTypeText, side.Resource)))
        return side.File + " holds no resource " + side.Resource;
    if (r == ResultUserCancelled)
        return side.File + " is a package: name a resource (" + side.File +
               ":NAME.TYPE) or compare it with another package";
    if (r != ResultSucceeded) return side.File + ": " + ResultWords(r, data.ErrorText);
    return {};
}

// The changes of two GFF resources' bytes, their paths behind PREFIX; false when one of them
// is no structure (the caller then compares bytes).
bool DiffResourceBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                       const std::string& prefix, std::vector<TFieldChange>& out) {
    TMemoryStream sa(a), sb(b);
    if (!IsItpKind(DetectFileKind(sa)) || !IsItpKind(DetectFileKind(sb))) return false;
    TNwnData da, db;
    if (da.LoadStructure(&sa) != ResultSucceeded || db.LoadStructure(&sb) != ResultSucceeded)
        return false;
    da.Loaded = db.Loaded = true;
    for (TFieldChange& c : DiffStructures(da, db)) {
        c.Path = prefix + ":" + c.Path;
        out.push_back(std::move(c));
    }
    return true;
}

std::string SizeText(std::int64_t n) {
    return std::to_string(n) + " bytes";
}

// Two packages, resource by resource: by name and type, whatever their order.
std::string DiffPackages(const std::string& fileA, const std::string& fileB,
                         std::vector<TFieldChange>& out) {
    const TFileReader a(fileA), b(fileB);
    TPackageIndex ia, ib;
    if (TResult r = ReadPackageIndex(a, ia); r != ResultSucceeded)
        return fileA + ": " + ResultText(r);
    if (TResult r = ReadPackageIndex(b, ib); r != ResultSucceeded)
        return fileB + ": " + ResultText(r);
    std::unordered_map<std::string, std::size_t> inB;
    for (std::size_t j = 0; j < ib.Keys.size(); ++j)
        inB.emplace(ResourceKey(ib.Keys[j]), j);
    std::vector<bool> matched(ib.Keys.size());
    for (const TPackageKey& ka : ia.Keys) {
        const std::string name = KeyDisplayName(ka) + "." + LowerCase(ResTypeToExt(ka.Type));
        const auto it = inB.find(ResourceKey(ka));
        if (it == inB.end()) {
            out.push_back({name, TFieldChangeKind::Removed, "resource, " + SizeText(ka.Size), {}});
            continue;
        }
        matched[it->second] = true;
        const TPackageKey& kb = ib.Keys[it->second];
        const std::vector<std::uint8_t> da = a.ReadAt(ka.Offset, static_cast<std::size_t>(ka.Size));
        const std::vector<std::uint8_t> db = b.ReadAt(kb.Offset, static_cast<std::size_t>(kb.Size));
        if (da == db) continue;
        if (!DiffResourceBytes(da, db, name, out))
            out.push_back({name, TFieldChangeKind::Changed, SizeText(ka.Size), SizeText(kb.Size)});
    }
    for (std::size_t j = 0; j < ib.Keys.size(); ++j)
        if (!matched[j])
            out.push_back(
                {KeyDisplayName(ib.Keys[j]) + "." + LowerCase(ResTypeToExt(ib.Keys[j].Type)),
                 TFieldChangeKind::Added,
                 {},
                 "resource, " + SizeText(ib.Keys[j].Size)});
    return {};
}

int Diff(const std::vector<std::string>& arguments) {
    std::vector<std::string> args;
    bool json = false;
    for (const std::string& a : arguments) {
        if (a == "--json")
            json = true;
        else
            args.push_back(a);
    }
    if (args.size() != 2) return Error(std::string("usage: vesktool ") + DiffUsage);
    try {
        const TSide a = SideOf(args[0]), b = SideOf(args[1]);
        std::vector<TFieldChange> changes;
        for (const TSide* side : {&a, &b})
            if (!FileExists(side->File))
                return Error(ResultText(ResultFileNotFound) + " " + side->File);
        if (a.Resource.empty() && b.Resource.empty() && IsPackageFile(a.File) &&
            IsPackageFile(b.File)) {
            if (std::string error = DiffPackages(a.File, b.File, changes); !error.empty())
                return Error(error);
        } else {
            TNwnData da, db;
            TNwnPackageData daFile(da), dbFile(db);
            if (std::string error = LoadSide(a, daFile); !error.empty()) return Error(error);
            if (std::string error = LoadSide(b, dbFile); !error.empty()) return Error(error);
            changes = DiffStructures(da, db);
        }
        const std::string text = json ? ChangesJson(changes) : FormatChanges(changes);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return changes.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        return Error(e.what());
    }
}

const TRegister diffCommand({"diff", DiffUsage, Diff});

} // namespace

} // namespace vesk::tool
