// Lookup list commands: answer a "lists/..." query on the lists file beside the program, or
// on one given with --lists FILE, exactly as the template tags of the task pages do.
#include "VeskTool.h"

#include "character/Class_VeskLists.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace vesk::tool {

namespace {

// The folder of the running executable; empty when it cannot be found (the working folder
// is then used).
std::string ExecutableFolder() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return self.parent_path().string();
}

int Query(const std::vector<std::string>& args) {
    std::string file, query;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--lists" && i + 1 < args.size()) {
            file = args[++i];
        } else if (query.empty()) {
            query = args[i];
        } else {
            return Fail("usage: query [--lists FILE] \"lists/NAME[@KEY=VALUE]:FIELD\"");
        }
    }
    if (query.empty()) return Fail("usage: query [--lists FILE] \"lists/NAME[@KEY=VALUE]:FIELD\"");
    if (file.empty()) {
        SetProgramFolderPath(ExecutableFolder());
        file = ListsFilePath();
    }
    if (!std::ifstream(file, std::ios::binary)) return Fail("cannot read " + file);
    TVeskLists lists(file);
    std::printf("%s\n", lists.EvaluateQuery(query).c_str());
    return 0;
}

const TRegister queryCommand({"query", "query [--lists FILE] \"lists/NAME[@KEY=VALUE]:FIELD\"",
                              Query});

} // namespace

} // namespace vesk::tool
