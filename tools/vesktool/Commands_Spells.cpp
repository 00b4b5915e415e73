// The spell book of a character or blueprint: one tab-separated line per stored spell, with
// the class number, "known" or "memorized", the spell level, the spell number and its name.
// Names come from the install given (--root etc., or NWN_ROOT), else from the lists file
// beside the program (or --lists FILE). A "Spell" that is no number is printed as stored.
#include "VeskTool.h"

#include "character/Class_Spells.h"
#include "character/Class_VeskLists.h"
#include "structures/Class_NwnData.h"
#include "structures/Header_Files.h"
#include "structures/Header_NwnData.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vesk::tool {

namespace {

const char* const SpellsUsage =
    "spells [--root DIR] [--user DIR] [--lang LANG] [--hak NAME]... [--module FILE] "
    "[--lists FILE] FILE";

std::string ProgramFolder() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

int Spells(const std::vector<std::string>& arguments) {
    std::vector<std::string> args;
    std::string listsFile;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--lists" && i + 1 < arguments.size())
            listsFile = arguments[++i];
        else
            args.push_back(arguments[i]);
    }
    std::string installError;
    if (!TakeInstallOptions(args, installError)) return Fail(installError);
    if (args.size() != 1) return Fail(std::string("usage: ") + SpellsUsage);
    const std::string& file = args[0];
    if (!FileExists(file)) return Fail(file + ": " + ResultText(TResult::ResultFileNotFound));

    TNwnData data;
    TMemoryStream stream;
    {
        const TFileReader reader(file);
        stream = TMemoryStream(reader.ReadAt(0, static_cast<std::size_t>(reader.Size())));
    }
    const TFileKind kind = DetectFileKind(stream);
    if (IsPackageKind(kind)) return Fail(file + " is a package; spells reads loose GFF files");
    if (!IsItpKind(kind)) return Fail(file + ": " + ResultText(TResult::ResultUnexpectedData));
    const TResult result = data.LoadStructure(&stream);
    if (result != TResult::ResultSucceeded) return Fail(file + ": " + ResultText(result));

    if (listsFile.empty()) {
        SetProgramFolderPath(ProgramFolder());
        listsFile = ListsFilePath();
    }
    const TVeskLists lists(listsFile);
    const TSpellRules rules = TSpellRules::Current(lists);

    std::string out;
    for (const TSpellClass& c : SpellClasses(data)) {
        for (const TStoredSpell& s : StoredSpells(data, c.Index)) {
            out += std::to_string(c.ClassId);
            out += s.List == TSpellList::Known ? "\tknown\t" : "\tmemorized\t";
            out += std::to_string(s.Level) + "\t";
            out += (s.HasNumber ? std::to_string(s.Spell) : s.Stored) + "\t";
            out += StoredSpellName(rules, s.HasNumber, s.Spell, s.Stored) + "\n";
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

const TRegister spellsCommand({"spells", SpellsUsage, Spells});

} // namespace

} // namespace vesk::tool
