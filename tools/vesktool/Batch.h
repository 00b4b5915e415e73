// Many files in one run: the structure commands that read one file (dump, json, write) take
// --out-dir DIR and any number of files and folders, and convert them on all the machine's
// cores. Each output is written whole beside its final name and renamed into place, without a
// sync of its own; the folder is synced once when all are written. One line per failed file
// goes to standard error, the others are still done.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vesk::tool {

struct TBatch {
    std::string OutDir;
    bool Recursive = false;
    unsigned Jobs = 0; // 0: every core
    std::vector<std::string> Inputs;
};

/// Takes --out-dir DIR, -r and -j N out of Args. Answers false with Error on a wrong option;
/// Batch.OutDir stays empty when the command is not a batch.
bool TakeBatchOptions(std::vector<std::string>& args, TBatch& batch, std::string& error);

/// Turns one input file into the bytes of its output; empty answer on success, else why not.
using TConvert = std::function<std::string(const std::string& input, std::string& output)>;

/// Converts every input (a folder: each file in it whose name Wanted accepts; -r: in its
/// subfolders too, mirrored below OutDir) into OutDir/OutputName(NAME). Exit status: 0 when
/// every file succeeded, 1 when one failed.
int RunBatch(const TBatch& batch, const std::function<bool(const std::string& name)>& wanted,
             const std::function<std::string(const std::string& name)>& outputName,
             const TConvert& convert);

/// True for the names of the structure files a folder is searched for (by extension).
bool IsStructureFileName(const std::string& name);

} // namespace vesk::tool
