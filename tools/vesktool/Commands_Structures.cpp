// Structure commands on loose GFF files: info (header, counts and the load log), dump (the
// XML text), get and set (an Element's value by path) and write (load and write back).
#include "Batch.h"
#include "VeskTool.h"

#include "structures/Class_NwnData.h"
#include "structures/Header_CodePages.h"
#include "structures/Header_Files.h"
#include "structures/Header_Json.h"
#include "structures/Header_NwnDataHL.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vesk::tool {

namespace {

const char* const InfoUsage = "info [--codepage N] FILE [--log-level N] [--log FILE]";
// Usage() puts "vesktool" before the first line only, so the second line carries its own.
const char* const DumpUsage =
    "dump [--root DIR] [--user DIR] [--lang LANG] [--module FILE] [--codepage N] FILE [OUT]\n"
    "  vesktool dump [install options] [--codepage N] --out-dir DIR [-r] [-j N] FILE|FOLDER...";
const char* const GetUsage = "get [--codepage N] FILE PATH";
const char* const SetUsage = "set FILE PATH VALUE -o OUT";
const char* const WriteUsage = "write FILE OUT\n"
                               "  vesktool write --out-dir DIR [-r] [-j N] FILE|FOLDER...";

// A wrong command line answers 2 and goes to stderr, so redirected output stays free of it.
int Usage(const char* usage) {
    std::fprintf(stderr, "usage: vesktool %s\n", usage);
    return 2;
}

std::string KindName(TFileKind kind) {
    // The position in this table is the kind's number: 1 is "into list", 10 is "uti", 19 is
    // "package". A name put in or taken out in the middle would shift all those after it, which is
    // why number 9 keeps its place as "not used".
    static const char* const names[] = {"not recognised",
                                        "into list",
                                        "XML",
                                        "ITP structure",
                                        "bic",
                                        "dlg",
                                        "git",
                                        "gff",
                                        "fac",
                                        "not used",
                                        "uti",
                                        "utc",
                                        "utt",
                                        "uts",
                                        "ute",
                                        "utd",
                                        "utp",
                                        "utm",
                                        "utw",
                                        "package",
                                        "sav",
                                        "hak",
                                        "erf",
                                        "nwm",
                                        "mod"};
    // A negative number becomes a very large one through the cast, so the single comparison below
    // guards both ends of the table.
    const auto n = static_cast<std::size_t>(FileKindNumber(kind));
    return n < sizeof names / sizeof names[0] ? names[n] : "not recognised";
}

// Loads a loose GFF file into the structure; an empty answer means success, else the reason.
std::string LoadGff(const std::string& fileName, TNwnData& data, TMemoryStream& stream,
                    TResult& result) {
    // Every way out leaves a result that agrees with the returned text; this value serves the
    // missing file just below.
    result = ResultFileNotFound;
    if (!FileExists(fileName)) return fileName + ": " + MissingFileText(fileName);
    {
        // One open and one read: a C++ file stream would first set up its locale, a tenth of
        // a millisecond of every command.
        const TFileReader file(fileName);
        // Beyond what the format's offsets reach: refused by its size, before it is read.
        if (file.Size() > MaxStructureSize) {
            result = ResultTooLarge;
            return fileName + ": " + ResultText(ResultTooLarge);
        }
        // The stream is filled before the contents are judged, and it stays filled when they are
        // refused. Info relies on this to show the header of a file that does not load.
        stream = TMemoryStream(file.ReadAt(0, static_cast<std::size_t>(file.Size())));
    }
    // The first 16 bytes at most are enough to tell JSON apart; the minimum keeps a file of 5
    // bytes from being read past its end.
    if (LooksLikeJson(std::string_view(
            reinterpret_cast<const char*>(stream.Data()),
            static_cast<std::size_t>(std::min<std::int64_t>(stream.Size(), 16))))) {
        // The JSON form of a structure, as modders keep it under version control.
        std::string why;
        // A view into the stream's own memory, so the text is not copied and the stream must stay
        // unchanged while it is parsed.
        const std::string_view text(reinterpret_cast<const char*>(stream.Data()),
                                    static_cast<std::size_t>(stream.Size()));
        if (!StructureFromJson(data, text, StructureCodePage(), why)) {
            result = ResultUnexpectedData;
            return fileName + ": " + why;
        }
        // The JSON way ends here: LoadStructure is not called, and the stream still holds the JSON
        // text, not GFF bytes.
        result = ResultSucceeded;
        return {};
    }
    const TFileKind kind = DetectFileKind(stream);
    // Packages are tested ahead of the general refusal so that the user learns what the file is,
    // not merely that its data is unexpected.
    if (IsPackageKind(kind)) {
        result = ResultUnknownFormat;
        return fileName + " is a package; the structure commands read loose GFF files";
    }
    if (!IsItpKind(kind)) {
        result = ResultUnexpectedData;
        return fileName + ": " + ResultText(ResultUnexpectedData);
    }
    result = data.LoadStructure(&stream);
    if (result != ResultSucceeded) return fileName + ": " + ResultText(result);
    return {};
}

// Writes the structure as a GFF file; an empty answer means success, else the reason.
std::string SaveGff(TNwnData& data, const std::string& fileName) {
    // The structure is built in memory first. If that fails, the file has not been opened and
    // whatever it held is still there.
    TMemoryStream out;
    if (const TResult r = data.WriteStructure(&out); r != ResultSucceeded)
        return fileName + ": " + ResultText(r) + " Nothing was written.";
    std::string why;
    // FileStep runs the save and puts the reason for a failure into "why", which is returned only
    // when the result says so.
    const TResult r = FileStep(why, [&] {
        out.SaveToFile(fileName);
        return ResultSucceeded;
    });
    return r == ResultSucceeded ? std::string() : why;
}

// A package's own header, under its own names; its resources are for list.
int PackageInfo(const std::string& file, TMemoryStream& head, TFileKind kind) {
    // The caller hands over just the beginning of the file, which is enough for the header fields;
    // the lists of resources are not read here.
    TMODHeader h;
    ReadPackageHeader(head, h);
    std::printf("File: %s\n", file.c_str());
    std::printf("Kind: %d (%s)\n", FileKindNumber(kind), KindName(kind).c_str());
    std::printf("Signature: \"%s\"\nVersion: \"%s\"\n", h.Signature.c_str(), h.Version.c_str());
    const std::pair<const char*, std::int32_t> numbers[] = {
        {"LanguageCount", h.LanguageCount},
        {"LocalizedStringSize", h.LocalizedStringSize},
        {"EntryCount", h.EntryCount},
        {"LocalizedStringOffset", h.LocalizedStringOffset},
        {"KeyListOffset", h.KeyListOffset},
        {"ResourceListOffset", h.ResourceListOffset},
        {"BuildYear", h.BuildYear},
        {"BuildDay", h.BuildDay},
        {"DescriptionStrRef", h.DescriptionStrRef}};
    for (const auto& [name, value] : numbers)
        std::printf("  %-21s: %d\n", name, value);
    std::printf("%s is a package: vesktool list %s shows its resources.\n", file.c_str(),
                file.c_str());
    // Being a package is an answer and not an error, so the command succeeds and points to list.
    return 0;
}

int Info(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    std::string codePageError;
    if (!TakeCodePageOption(args, codePageError)) return Fail(codePageError);
    std::string file, logFile;
    // Used when --log-level is not given; 0 to 3 can be chosen, and 0 also leaves out the log
    // section at the end.
    int level = 2;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--log-level" && i + 1 < args.size()) {
            const std::string& n = args[++i];
            // Exactly one digit from 0 to 3: "2" gives 50 - 48 = 2, "10" and "-1" fail on their
            // length, and "4" fails on the range.
            if (n.size() != 1 || n[0] < '0' || n[0] > '3') return Usage(InfoUsage);
            level = n[0] - '0';
        } else if (args[i] == "--log" && i + 1 < args.size()) {
            logFile = args[++i];
        } else if (file.empty() && !args[i].empty() && args[i][0] != '-') {
            file = args[i];
        } else {
            // A second file name, an unknown option and an option at the end without its value all
            // arrive here.
            return Usage(InfoUsage);
        }
    }
    if (file.empty()) return Usage(InfoUsage);
    if (FileExists(file)) {
        const TFileReader reader(file);
        // Only the first 160 bytes are read, so a big package is recognised without loading it.
        // The true size is passed along because the piece in memory no longer shows it. A missing
        // file skips this block and is reported by LoadGff.
        TMemoryStream head(
            reader.ReadAt(0, static_cast<std::size_t>(std::min<std::int64_t>(reader.Size(), 160))));
        const TFileKind kind = DetectFileKind(head, reader.Size());
        if (IsPackageKind(kind)) return PackageInfo(file, head, kind);
    }

    // Without --log the log stays in memory and is printed: a read-only command writes no file.
    TNwnData& data = UntilExit<TNwnData>();
    // Both settings have to be in place before LoadGff, since the log is made during the load.
    data.LogFileName = logFile;
    data.LogLevel = static_cast<std::uint8_t>(level);
    TMemoryStream stream;
    TResult result;
    // The error is kept and not returned at once: the header, the counts and the log are most
    // wanted when a load has failed. It decides the exit code at the very end.
    const std::string error = LoadGff(file, data, stream, result);

    // The stream is empty when the file was missing, too large or of no length, and then there is
    // no header to show.
    if (stream.Size() > 0) {
        TITPHeader h;
        ReadItpHeader(stream, h);
        std::printf("File: %s\n", file.c_str());
        std::printf("Kind: %d (%s)\n", FileKindNumber(h.Kind), KindName(h.Kind).c_str());
        std::printf("Signature: \"%s\"\nVersion: \"%s\"\n", h.Signature.c_str(), h.Version.c_str());
        const std::pair<const char*, std::int32_t> numbers[] = {
            {"EntryOffset", h.EntryOffset},       {"EntryCount", h.EntryCount},
            {"ElementOffset", h.ElementOffset},   {"ElementCount", h.ElementCount},
            {"VarNameOffset", h.VarNameOffset},   {"VarNameCount", h.VarNameCount},
            {"VarDataOffset", h.VarDataOffset},   {"VarDataSize", h.VarDataSize},
            {"MultiMapOffset", h.MultiMapOffset}, {"MultiMapSize", h.MultiMapSize},
            {"ListOffset", h.ListOffset},         {"ListSize", h.ListSize}};
        // A word read as -2 is printed as 4294967294, its unsigned value.
        for (const auto& [name, value] : numbers)
            // The words are unsigned in the file; -1 stands for a word the file is too short for.
            std::printf("  %-16s: %lld\n", name,
                        value == -1 ? -1LL : static_cast<long long>(static_cast<std::uint32_t>(value)));
        std::printf("Entries: %d\nElements: %d\nLists: %d\nLabels: %zu\n", data.Entries.Count(),
                    data.Elements.Count(), data.Lists.Count(), data.Labels.size());
        // Printed for a failed load too, next to the counts of what had been read by then.
        std::printf("Result: %d %s\n", static_cast<int>(result), ResultText(result).c_str());
    }
    // Without --log the text is taken from memory, with --log from the file.
    if (level > 0 && logFile.empty()) {
        std::printf("\nLoad log:\n");
        // Plain ASCII is the same in UTF-8, so only a log with other letters pays for a converted
        // copy.
        if (IsAscii(data.LoadLog)) {
            std::fwrite(data.LoadLog.data(), 1, data.LoadLog.size(), stdout);
        } else {
            const std::string log = Utf8Text(data.LoadLog);
            std::fwrite(log.data(), 1, log.size(), stdout);
        }
    } else if (level > 0 && FileExists(logFile)) {
        std::printf("\nLoad log (%s):\n", logFile.c_str());
        // The log file is read back as bytes and converted as a whole, just like the log in
        // memory, so both ways print alike.
        TMemoryStream bytes = TMemoryStream::LoadFromFile(logFile);
        const std::string log = Utf8Text(std::string_view(
            reinterpret_cast<const char*>(bytes.Data()), static_cast<std::size_t>(bytes.Size())));
        std::fwrite(log.data(), 1, log.size(), stdout);
    }
    // An error comes last, after all that could be shown, and sets the exit code.
    return error.empty() ? 0 : Fail(error);
}

// The XML dump with its texts as UTF-8, handed to Sink in pieces; the declaration says so.
void Utf8Xml(TNwnData& data, const std::function<void(std::string_view)>& sink) {
    // Most pieces hold no letter beyond ASCII: those go out as they are, without a copy.
    data.XmlPieces([&](std::string_view piece) {
        // A converted piece is a temporary that ends when the sink returns, so a sink must use or
        // copy the text at once and never keep the view.
        if (IsAscii(piece))
            sink(piece);
        else
            sink(Utf8Text(piece));
    });
}

int Dump(const std::vector<std::string>& arguments) {
    // With an install, a STRREF of a number alone carries the talk table's text as well.
    std::vector<std::string> args = arguments;
    std::string error;
    // Each call takes its own options out of the arguments; the second runs only if the first
    // succeeded, so the error text belongs to the one that failed.
    if (!TakeInstallOptions(args, error) || !TakeCodePageOption(args, error)) return Fail(error);
    TBatch batch;
    if (!TakeBatchOptions(args, batch, error)) {
        std::fprintf(stderr, "vesktool: %s\n", error.c_str());
        return Usage(DumpUsage);
    }
    // Set once, ahead of both the batch and the single file, so that the declared encoding agrees
    // with the UTF-8 pieces that Utf8Xml hands out.
    SetXmlDeclaredEncoding("UTF-8");
    if (!batch.OutDir.empty()) {
        return RunBatch(
            batch, IsStructureFileName, [](const std::string& name) { return name + ".xml"; },
            [](const std::string& input, std::string& out) {
                // Each input gets its own structure and stream, so nothing from one file can show
                // up in the dump of the next.
                TNwnData data;
                TMemoryStream stream;
                std::string why = LoadStructureFile(input, data, stream);
                // Pieces are collected only after a successful load; a failed input hands back its
                // reason and an empty addition.
                if (why.empty()) Utf8Xml(data, [&](std::string_view piece) { out += piece; });
                return why;
            });
    }
    if (args.empty() || args.size() > 2) return Usage(DumpUsage);
    TNwnData& data = UntilExit<TNwnData>();
    TMemoryStream stream;
    // The load comes before the writer is created, so an input that cannot be read leaves OUT
    // alone.
    error = LoadStructureFile(args[0], data, stream);
    if (!error.empty()) return Fail(error);
    if (args.size() == 2) {
        // Pieces go to the writer as they are produced, so the whole XML text is never held here.
        // Commit must wait for the last of them.
        TAtomicFileWriter writer(args[1]);
        Utf8Xml(data, [&](std::string_view piece) {
            writer.Write(
                std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
        });
        writer.Commit();
    } else {
        Utf8Xml(data,
                [](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
    }
    return 0;
}

int Get(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    std::string codePageError;
    if (!TakeCodePageOption(args, codePageError)) return Fail(codePageError);
    if (args.size() != 2) return Usage(GetUsage);
    TNwnData& data = UntilExit<TNwnData>();
    TMemoryStream stream;
    TResult result;
    const std::string error = LoadGff(args[0], data, stream, result);
    if (!error.empty()) return Fail(error);
    const TBicElement* e = data.FindElement(args[1]);
    // A path that leads nowhere still gives a pointer that can be used; IsValid tells whether an
    // Element was found.
    if (!e->IsValid()) return Fail("no Element found at " + args[1]);
    // The stored text is converted to UTF-8 for printing, as the dump does with its pieces.
    std::printf("%s\n", Utf8Text(e->Value.ToText()).c_str());
    return 0;
}

int Set(const std::vector<std::string>& args) {
    std::vector<std::string> plain;
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // "-o OUT" may stand anywhere, and the last one wins. Other words stay as they are, so a
        // VALUE of "-5" is not mistaken for an option. A final "-o" without a name counts as a
        // plain word and fails the count below.
        if (args[i] == "-o" && i + 1 < args.size())
            out = args[++i];
        else
            plain.push_back(args[i]);
    }
    if (plain.size() != 3 || out.empty()) return Usage(SetUsage);
    TNwnData& data = UntilExit<TNwnData>();
    TMemoryStream stream;
    TResult result;
    const std::string error = LoadGff(plain[0], data, stream, result);
    if (!error.empty()) return Fail(error);
    TBicElement* e = data.FindElement(plain[1]);
    if (!e->IsValid()) return Fail("no Element found at " + plain[1]);
    // Refused by type before the text is tried, so the user reads the real cause. The last
    // comparison relies on the order of the type numbers: everything numbered above TypeLIST is
    // refused along with it.
    if (e->Type == TypeCAPREF || e->Type == TypeLIST || e->Type > TypeLIST)
        return Fail(plain[1] + " is a " + TypeName(e->Type) +
                    ": it holds no value that a text can set; nothing was written");
    // The change is made in memory only. A text that does not fit the type ends the command here,
    // ahead of SaveGff, so OUT is not touched.
    if (!SetElementFromText(data, plain[1], plain[2]))
        return Fail("the text \"" + plain[2] + "\" is not accepted as a " + TypeName(e->Type) +
                    " value for " + plain[1] + "; nothing was written");
    // The input was read whole and its reader closed inside LoadGff, before OUT is opened.
    if (const std::string why = SaveGff(data, out); !why.empty()) return Fail(why);
    return 0;
}

int Write(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    std::string error;
    TBatch batch;
    // The code page is taken first, for the batch and the single file alike; "error" holds the
    // reason of whichever call failed.
    if (!TakeCodePageOption(args, error) || !TakeBatchOptions(args, batch, error)) {
        std::fprintf(stderr, "vesktool: %s\n", error.c_str());
        return Usage(WriteUsage);
    }
    if (!batch.OutDir.empty()) {
        // Outputs keep the names of their inputs, since the format does not change; dump, by
        // contrast, appends ".xml".
        return RunBatch(
            batch, IsStructureFileName, [](const std::string& name) { return name; },
            [](const std::string& input, std::string& out) {
                TNwnData data;
                TMemoryStream stream;
                std::string why = LoadStructureFile(input, data, stream);
                if (!why.empty()) return why;
                TMemoryStream written;
                // The batch takes bytes and not a file, so the structure is written to memory
                // here, where the single form goes through SaveGff.
                if (const TResult r = data.WriteStructure(&written); r != ResultSucceeded)
                    return input + ": " + ResultText(r);
                // Copied because the stream ends with the call. "why" is empty by now, which
                // reports success.
                out.assign(reinterpret_cast<const char*>(written.Data()),
                           static_cast<std::size_t>(written.Size()));
                return why;
            });
    }
    if (args.size() != 2) return Usage(WriteUsage);
    TNwnData& data = UntilExit<TNwnData>();
    TMemoryStream stream;
    // JSON is accepted here as well, so this command also turns a JSON structure into a GFF file.
    error = LoadStructureFile(args[0], data, stream);
    if (!error.empty()) return Fail(error);
    if (const std::string why = SaveGff(data, args[1]); !why.empty()) return Fail(why);
    return 0;
}

} // namespace

// Stands outside the unnamed namespace so that other commands, json among them, can load files by
// the same rules. It drops the result code, which only info prints; the returned text alone tells
// success, by being empty.
std::string LoadStructureFile(const std::string& fileName, TNwnData& data, TMemoryStream& stream) {
    TResult result;
    return LoadGff(fileName, data, stream, result);
}

namespace {

// The functions must be declared above this point, as each object takes the address of one.
const TRegister infoCommand({"info", InfoUsage, Info});
const TRegister dumpCommand({"dump", DumpUsage, Dump});
const TRegister getCommand({"get", GetUsage, Get});
const TRegister setCommand({"set", SetUsage, Set});
const TRegister writeCommand({"write", WriteUsage, Write});

} // namespace

} // namespace vesk::tool
