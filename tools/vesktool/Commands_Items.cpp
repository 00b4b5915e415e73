// Item command: the items of a character or creature blueprint, one tab-separated line each:
// "backpack" or the slot number (the equipped Entry's struct id), the base item number (for a
// blueprint's reference, the ResRef it names; empty when the Entry has none), the name.
// Names and base items come from the install when one is given, else the shipped lists.
#include "VeskTool.h"

#include "character/Class_Inventory.h"
#include "character/Class_VeskLists.h"
#include "resources/Class_GameInstall.h"
#include "structures/Class_NwnData.h"
#include "structures/Header_Files.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vesk::tool {

namespace {

const char* const ItemsUsage = "items [--root DIR] [--user DIR] [--lang LANG] [--hak NAME] FILE";

std::string ProgramFolder() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

int Items(const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    std::string error;
    if (!TakeInstallOptions(args, error)) return Fail(error);
    if (args.size() != 1) return Fail(std::string("usage: vesktool ") + ItemsUsage);
    const std::string& fileName = args[0];
    if (!FileExists(fileName)) return Fail(fileName + ": " + ResultText(ResultFileNotFound));
    TNwnData& data = UntilExit<TNwnData>();
    try {
        TMemoryStream stream = TMemoryStream::LoadFromFile(fileName);
        const TResult r = data.LoadStructure(&stream);
        if (r != ResultSucceeded || !data.Loaded) return Fail(fileName + ": " + ResultText(r));
    } catch (const EStreamError& e) {
        return Fail(fileName + ": " + e.what());
    }
    if (ProgramFolderPath().empty()) SetProgramFolderPath(ProgramFolder());
    TVeskLists lists;
    std::unique_ptr<TItemRules> rules = TItemRules::FromInstall(CurrentInstall(), lists);
    TInventory inventory(data, *rules);
    std::string out;
    for (const TItemView& item : inventory.Items()) {
        out += item.Place();
        out += '\t';
        if (item.Reference)
            out += item.ResRef;
        else if (item.BaseItem >= 0)
            out += std::to_string(item.BaseItem);
        out += '\t';
        out += item.Name;
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

const TRegister itemsCommand({"items", ItemsUsage, Items});

} // namespace

} // namespace vesk::tool
