// Lookup list commands: answer a "lists/..." query on the lists file beside the program, or
// on one given with --lists FILE, exactly as the template tags of the task pages do.
#include "VeskTool.h"

#include "character/Class_VeskLists.h"

#include <cstdio>
#include <filesystem>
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

const char* const QueryUsage = "query [--lists FILE] \"lists/NAME[@KEY=VALUE]:FIELD\"";

// A lists file that cannot be read or is not one answers 2 with the reason, never an empty
// answer that would look like "no match".
int Refuse(const std::string& reason) {
    std::fprintf(stderr, "vesktool: %s\n", reason.c_str());
    return 2;
}

int Query(const std::vector<std::string>& args) {
    std::string file, query;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--lists" && i + 1 < args.size()) {
            file = args[++i];
        } else if (query.empty()) {
            query = args[i];
        } else {
            return Refuse(std::string("usage: ") + QueryUsage);
        }
    }
    if (query.empty()) return Refuse(std::string("usage: ") + QueryUsage);
    if (file.empty()) {
        SetProgramFolderPath(ExecutableFolder());
        file = ListsFilePath();
    }
    std::string text, error;
    if (!ReadListsFile(file, text, error)) return Refuse(error);
    const auto lists = TVeskLists::FromText(text);
    if (const std::string problem = lists->Problem(); !problem.empty())
        return Refuse(file + " is not a usable lists file: " + problem);
    std::printf("%s\n", lists->EvaluateQuery(query).c_str());
    return 0;
}

const TRegister queryCommand({"query", QueryUsage, Query});

} // namespace

} // namespace vesk::tool
