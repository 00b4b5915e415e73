// json: a structure as the JSON that modders keep modules in, and back (--to-gff); one file,
// or many at once with --out-dir.
#include "Batch.h"
#include "VeskTool.h"

#include "structures/Class_NwnData.h"
#include "structures/Header_CodePages.h"
#include "structures/Header_Files.h"
#include "structures/Header_Json.h"

#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace vesk::tool {

namespace {

// The second line repeats "vesktool" because Usage() puts that word before the first line only.
const char* const JsonUsage =
    "json [--codepage N] [--to-gff] FILE [OUT]\n"
    "  vesktool json [--codepage N] [--to-gff] --out-dir DIR [-r] [-j N] FILE|FOLDER...";

int Usage() {
    std::fprintf(stderr, "usage: vesktool %s\n", JsonUsage);
    return 2;
}

// The output of one input: JSON text, or with ToGff the structure's bytes.
std::string Convert(const std::string& input, bool toGff, std::string& out) {
    // Both objects belong to this call, so inputs of a batch share no structure here.
    TNwnData data;
    TMemoryStream stream;
    if (toGff) {
        std::string bytes;
        try {
            const TFileReader file(input);
            const auto all = file.ReadAt(0, static_cast<std::size_t>(file.Size()));
            bytes.assign(reinterpret_cast<const char*>(all.data()), all.size());
        } catch (const std::exception& e) {
            return e.what();
        }
        std::string why;
        if (!StructureFromJson(data, bytes, StructureCodePage(), why)) return input + ": " + why;
        TMemoryStream written;
        if (const TResult r = data.WriteStructure(&written); r != ResultSucceeded)
            return input + ": " + ResultText(r);
        // Copied out because the stream ends with this branch; until here a failure leaves the
        // output untouched.
        out.assign(reinterpret_cast<const char*>(written.Data()),
                   static_cast<std::size_t>(written.Size()));
        return {};
    }
    // The loader also accepts JSON, so without --to-gff a JSON input is parsed and written out
    // afresh as JSON.
    std::string why = LoadStructureFile(input, data, stream);
    if (why.empty()) out = StructureToJson(data, StructureCodePage());
    return why;
}

int Json(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    std::string error;
    // Options are taken out of the arguments step by step, so what remains at the end can be
    // counted as FILE and OUT.
    if (!TakeCodePageOption(args, error)) return Fail(error);
    bool toGff = false;
    std::vector<std::string> rest;
    for (const std::string& a : args) {
        if (a == "--to-gff")
            toGff = true;
        else
            rest.push_back(a);
    }
    args = rest;
    TBatch batch;
    if (!TakeBatchOptions(args, batch, error)) {
        std::fprintf(stderr, "vesktool: %s\n", error.c_str());
        return Usage();
    }
    if (!batch.OutDir.empty()) {
        return RunBatch(
            batch,
            toGff ? [](const std::string& name) { return IsJsonFileName(name); }
                  : IsStructureFileName,
            [toGff](const std::string& name) {
                if (!toGff) return name + ".json";
                // Five characters are the length of ".json": "guard.utc.json" becomes "guard.utc",
                // while a name without that ending, "guard", becomes "guard.gff".
                return IsJsonFileName(name) ? name.substr(0, name.size() - 5) : name + ".gff";
            },
            [toGff](const std::string& input, std::string& out) {
                return Convert(input, toGff, out);
            });
    }
    if (args.empty() || args.size() > 2) return Usage();
    // A longer word with a leading dash is an option nobody took, so it is refused; a lone "-"
    // passes as a name.
    for (const std::string& a : args)
        if (a.size() > 1 && a[0] == '-') return Usage();
    std::string out;
    error = Convert(args[0], toGff, out);
    if (!error.empty()) return Fail(error);
    if (args.size() == 2) {
        // The writer is created only after the conversion has succeeded, so a bad input never
        // reaches OUT. Commit has to follow the last Write.
        TAtomicFileWriter writer(args[1]);
        writer.Write(std::span(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()));
        writer.Commit();
    } else if (toGff) {
        return Fail("the structure's bytes need a file: give OUT");
    } else {
        // Written by length, so the text goes out exactly as converted, with no newline added.
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return 0;
}

const TRegister jsonCommand({"json", JsonUsage, Json});

} // namespace

} // namespace vesk::tool
