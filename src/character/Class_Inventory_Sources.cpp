// Item blueprints to add: loose files, the blueprints of a package, the install's.
#include "character/Class_Inventory.h"

#include "structures/Header_Packages.h"
#include "resources/Class_GameInstall.h"
#include "structures/Class_NwnData.h"
#include "structures/Header_Files.h"
#include "structures/Header_NwnClasses.h"
#include "structures/Header_NwnData.h"

#include <algorithm>
#include <filesystem>

namespace vesk {

namespace {

constexpr std::uint16_t ItemBlueprintType = 2025;

// Clears the target first and again on each refusal, so a false answer leaves no half-read
// structure behind. The result code and the Loaded flag must both agree before the content counts
// as read.
bool LoadBytes(TMemoryStream& stream, TNwnData& out, std::string& error) {
    out.Clear();
    const TResult r = out.LoadStructure(&stream);
    if (r != ResultSucceeded || !out.Loaded) {
        error = "It could not be read: " + ResultText(r);
        out.Clear();
        return false;
    }
    // rfind from position 0 is a prefix test: "UTI " passes, "BIC " does not. The message is put
    // together before Clear because it quotes the signature.
    if (out.Signature.rfind("UTI", 0) != 0) {
        error = "It is no item blueprint (its signature is \"" + out.Signature + "\").";
        out.Clear();
        return false;
    }
    return true;
}

} // namespace

// If opening the file throws, LoadBytes is never reached and the target keeps what it held, so use
// it only after a true answer.
bool LoadBlueprintFile(const std::string& fileName, TNwnData& out, std::string& error) {
    try {
        TMemoryStream stream = TMemoryStream::LoadFromFile(fileName);
        if (!LoadBytes(stream, out, error)) return false;
    } catch (const EStreamError& e) {
        error = std::string("It could not be read: ") + e.what();
        return false;
    }
    return true;
}

std::vector<TBlueprintRef> PackageBlueprints(const std::string& fileName) {
    std::vector<TBlueprintRef> out;
    try {
        TFileReader reader(fileName);
        TPackageIndex index;
        // An unreadable index gives an empty list, the same answer as a package without item
        // blueprints.
        if (ReadPackageIndex(reader, index) != ResultSucceeded) return out;
        for (const TPackageKey& k : index.Keys) {
            if (k.Type != ItemBlueprintType) continue;
            TBlueprintRef r;
            r.Source = TBlueprintRef::Package;
            r.ResRef = KeyDisplayName(k);
            r.Where = fileName;
            // Place and length are kept so that LoadBlueprint can read the resource without going
            // through the index again. They fit the file as it was when listed; after the package
            // is rewritten, list it anew.
            r.Offset = k.Offset;
            r.Size = k.Size;
            out.push_back(std::move(r));
        }
    } catch (const EStreamError&) {
    }
    return out;
}

std::vector<TBlueprintRef> InstallBlueprints(TGameInstall& install) {
    std::vector<TBlueprintRef> out;
    for (auto& [resRef, origin] : install.ResourcesOfType(ItemBlueprintType)) {
        TBlueprintRef r;
        r.Source = TBlueprintRef::Install;
        // No place in a file is stored: LoadBlueprint asks the install for the resource by this
        // name.
        r.ResRef = resRef;
        r.Where = origin.Label;
        out.push_back(std::move(r));
    }
    return out;
}

bool LoadBlueprint(const TBlueprintRef& ref, TNwnData& out, std::string& error,
                   TGameInstall* install) {
    switch (ref.Source) {
    case TBlueprintRef::File:
        return LoadBlueprintFile(ref.Where, out, error);
    case TBlueprintRef::Package:
        try {
            TFileReader reader(ref.Where);
            // The key is rebuilt from the reference, with the type fixed, since PackageBlueprints
            // lists no other type.
            TPackageKey key;
            key.Name = ref.ResRef;
            key.Type = ItemBlueprintType;
            key.Offset = ref.Offset;
            key.Size = ref.Size;
            TMemoryStream stream = ReadResource(reader, key);
            if (!LoadBytes(stream, out, error)) return false;
        } catch (const EStreamError& e) {
            error = std::string("It could not be read: ") + e.what();
            return false;
        }
        break;
    case TBlueprintRef::Install: {
        // Only this source needs the install; references to files and packages load without one.
        if (!install) {
            error = "No game install is in use.";
            return false;
        }
        std::vector<std::uint8_t> bytes;
        if (!install->Read(ref.ResRef, ItemBlueprintType, bytes, error)) return false;
        TMemoryStream stream(std::move(bytes));
        if (!LoadBytes(stream, out, error)) return false;
        break;
    }
    }
    return true;
}

void DescribeBlueprints(std::vector<TBlueprintRef>& refs, const TItemRules& rules,
                        TGameInstall* install) {
    for (TBlueprintRef& r : refs) {
        // Names already set are kept, so a longer list can be passed again and only the new
        // references are read. "(unreadable)" counts as a name too, so a failed blueprint is not
        // retried.
        if (!r.Name.empty()) continue;
        TNwnData data;
        std::string error;
        if (!LoadBlueprint(r, data, error, install)) {
            r.Name = "(unreadable)";
            continue;
        }
        // The name as the item would show it in a character.
        TNwnData character;
        // Each blueprint gets a fresh, empty character, so earlier items take up no backpack
        // places and the name comes from the same code that names a character's items.
        character.NewStructure("BIC ", "V3.2");
        TInventory inventory(character, rules);
        TBicEntry* added = nullptr;
        // An empty text from AddFromBlueprint means success. A refused or nameless item leaves
        // Name empty and takes the ResRef below.
        if (inventory.AddFromBlueprint(data, &added, r.ResRef).empty() && added)
            r.Name = inventory.View(added).Name;
        if (r.Name.empty()) r.Name = r.ResRef;
    }
}

// Returns copies in their given order. Names match only once DescribeBlueprints has filled them:
// "SWO" then finds a reference named "Longsword", while before that only the ResRef is searched to
// any effect.
std::vector<TBlueprintRef> SearchBlueprints(const std::vector<TBlueprintRef>& refs,
                                            std::string_view text) {
    const std::string needle = LowerCase(text);
    std::vector<TBlueprintRef> out;
    for (const TBlueprintRef& r : refs)
        if (needle.empty() || LowerCase(r.ResRef).find(needle) != std::string::npos ||
            LowerCase(r.Name).find(needle) != std::string::npos)
            out.push_back(r);
    return out;
}

} // namespace vesk
