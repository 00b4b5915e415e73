// Commands on the user's install: a talk table string, the resource index, a resource
// resolved through haks, override and index, and a 2DA table, cell or row. Every command
// takes --root and --user (as NWN_ROOT and NWN_HOME), --lang, and for the resolution --hak
// NAME (repeatable) or --module FILE (the haks and talk table that module names).
#include "VeskTool.h"

#include "resources/Class_GameInstall.h"
#include "resources/Class_KeyIndex.h"
#include "resources/Class_TalkTable.h"
#include "resources/Class_TwoDA.h"
#include "structures/Header_NwnData.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace vesk::tool {

namespace {

// The options every command shares, and the words left after them.
struct TOptions {
    TInstallSettings Settings;
    std::string Module;
    std::string Out;
    // Everything that is no known option, in the order given; each command checks the count and
    // meaning itself.
    std::vector<std::string> Words;
    // Empty when parsing succeeded; callers test it before using the other fields.
    std::string Error;
};

// An unknown option is not refused here but becomes a word: "--rot /x a.uti" leaves three words,
// which Res then rejects because it wants one. When an option other than --hak is repeated, its
// last value stands.
TOptions ParseOptions(const std::vector<std::string>& args) {
    TOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The loop index is captured by reference, so taking a value also moves the loop past it.
        // The next argument is taken whatever it looks like: "--root --user" makes "--user" the
        // root. A value can be missing only at the last argument.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                o.Error = a + " needs a value";
                return;
            }
            into = args[++i];
        };
        if (a == "--root") {
            value(o.Settings.Root);
        } else if (a == "--user") {
            value(o.Settings.User);
        } else if (a == "--lang") {
            value(o.Settings.Language);
        } else if (a == "--hak") {
            std::string hak;
            value(hak);
            // After a missing value this adds an empty name, which is never used because the error
            // stops every caller.
            o.Settings.Haks.push_back(hak);
        } else if (a == "--module") {
            value(o.Module);
        } else if (a == "-o") {
            value(o.Out);
        } else {
            o.Words.push_back(a);
        }
    }
    return o;
}

bool IsFile(const std::string& path) {
    // With an error code passed, a path that cannot be examined gives false instead of an
    // exception; a folder gives false too.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool ParseNumber(const std::string& s, std::uint32_t& n) {
    // The whole word must be a decimal number that fits 32 bits: "12" passes, while "", "-1",
    // "12x", "0x10" and "4294967296" fail. After a failure such as "12x" n may already hold 12, so
    // it counts only when the result is true.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && p == s.data() + s.size();
}

// Opens the install the options name, with the module's or the given haks.
bool OpenInstall(const TOptions& o, TGameInstall& g, std::string& error) {
    if (!g.Open(FindGameFolders(o.Settings))) {
        error = g.Error() + " (give --root or set NWN_ROOT)";
        return false;
    }
    // A copy, because the module's haks may be put into it while the options stay const.
    std::vector<std::string> haks = o.Settings.Haks;
    if (!o.Module.empty()) {
        std::string tlk;
        if (!ModuleContentOfPackage(o.Module, haks, tlk)) {
            error = "cannot read the module information of " + o.Module;
            return false;
        }
        g.SetCustomTalkTable(tlk);
        // The names given with --hak go in after those the module names, so both options can be
        // combined.
        for (const std::string& h : o.Settings.Haks)
            haks.push_back(h);
    }
    // A missing hak is only a warning on stderr; the command goes on without it.
    for (const std::string& missing : g.SetHaks(haks))
        std::fprintf(stderr, "vesktool: hak \"%s\" not found\n", missing.c_str());
    return true;
}

// "name.ext" into its parts; false when the extension names no resource type.
bool SplitResource(const std::string& word, std::string& name, std::uint16_t& type) {
    const std::size_t dot = word.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::int32_t code = ExtToResType(word.substr(dot + 1));
    // The sign is tested before the narrowing below, which would turn -1 into the plausible type
    // 65535.
    if (code < 0) return false;
    name = word.substr(0, dot);
    type = static_cast<std::uint16_t>(code);
    // The length is tested last, so a name of 17 characters gives false although name and type are
    // already set; they count only on true.
    return name.size() <= 16;
}

const char* TlkUsage =
    "tlk [--root DIR] [--user DIR] [--lang LANG] [--module FILE] FILE|dialog NUMBER";

int Tlk(const std::vector<std::string>& args) {
    TOptions o = ParseOptions(args);
    std::uint32_t n = 0;
    if (!o.Error.empty()) return Fail(o.Error);
    if (o.Words.size() != 2 || !ParseNumber(o.Words[1], n))
        return Fail(std::string("usage: ") + TlkUsage);
    std::string text;
    // An existing file wins over the keyword: with a file called "dialog" in the working folder,
    // that file is read and no install is opened.
    if (IsFile(o.Words[0])) {
        TTalkTable t;
        if (!t.Open(o.Words[0])) return Fail(o.Words[0] + ": " + t.Error());
        // A single table is numbered from its own start, so the custom flag is removed: the flag
        // plus 5 and plain 5 both read string 5.
        const std::uint32_t at = n & ~CustomTalkTableBit;
        if (!t.HasText(at))
            return Fail("no string " + std::to_string(at) + " in " + o.Words[0] + " (" +
                        std::to_string(t.Count()) + " strings)");
        text = t.Text(at);
    } else if (o.Words[0] == "dialog") {
        TGameInstall g;
        std::string error;
        if (!OpenInstall(o, g, error)) return Fail(error);
        // An install can open although its talk table did not, so that failure is asked for
        // separately and reported with its own reason.
        if (!g.TalkTableError().empty()) return Fail(g.TalkTableError());
        // The number goes in with its custom flag intact, unlike above, so the install can tell
        // the module's table from the main one. An empty text counts as no string.
        if (g.StrRefText(n).empty()) return Fail("no string " + std::to_string(n));
        text = g.StrRefText(n);
    } else {
        return Fail("cannot read " + o.Words[0]);
    }
    std::printf("%s\n", text.c_str());
    return 0;
}

const char* KeyUsage = "key [--root DIR] [FILE]";

int Key(const std::vector<std::string>& args) {
    TOptions o = ParseOptions(args);
    if (!o.Error.empty()) return Fail(o.Error);
    if (o.Words.size() > 1) return Fail(std::string("usage: ") + KeyUsage);
    std::string file;
    if (o.Words.size() == 1) {
        file = o.Words[0];
    } else {
        // Only the folders are looked up, without opening the install, so listing the index needs
        // no haks or talk table.
        TGameFolders f = FindGameFolders(o.Settings);
        file = FindFileNoCase(f.Root, "data/nwn_base.key");
        // The second name is tried only when the first is not found, so a root that has both lists
        // data/nwn_base.key.
        if (file.empty()) file = FindFileNoCase(f.Root, "chitin.key");
        if (file.empty()) return Fail("no resource index found (give FILE, --root or NWN_ROOT)");
    }
    TKeyIndex k;
    if (!k.Open(file)) return Fail(file + ": " + k.Error());
    // One tab-separated row per entry; an entry knows its archive only by position, which is
    // looked up in the index's own archive list to print a name.
    for (const TKeyEntry& e : k.Entries())
        std::printf("%s.%s\t%s\t%u\n", e.ResRef.c_str(), LowerCase(ResTypeToExt(e.Type)).c_str(),
                    k.Bifs()[e.Bif()].Name.c_str(), e.Index());
    return 0;
}

const char* ResUsage =
    "res [--root DIR] [--user DIR] [--hak NAME]... [--module FILE] NAME.TYPE [-o OUT]";

int Res(const std::vector<std::string>& args) {
    TOptions o = ParseOptions(args);
    if (!o.Error.empty()) return Fail(o.Error);
    std::string name;
    std::uint16_t type = 0;
    if (o.Words.size() != 1 || !SplitResource(o.Words[0], name, type))
        return Fail(std::string("usage: ") + ResUsage);
    TGameInstall g;
    std::string error;
    if (!OpenInstall(o, g, error)) return Fail(error);
    std::vector<std::uint8_t> bytes;
    TResourceOrigin origin;
    if (!g.Read(name, type, bytes, error, &origin)) return Fail(error);
    // Without -o the command tells where the resource was found and how big it is; the content
    // itself is never printed.
    if (o.Out.empty()) {
        std::printf("%s\t%s\t%s\t%zu bytes\n", o.Words[0].c_str(), origin.Label.c_str(),
                    origin.File.c_str(), bytes.size());
        return 0;
    }
    // Writing reports failure by an exception, turned here into the same message and exit path as
    // the other errors.
    try {
        SaveBytesToFile(o.Out, bytes);
    } catch (const EStreamError& e) {
        return Fail(e.what());
    }
    return 0;
}

const char* TwoDAUsage = "2da [--root DIR] [--user DIR] [--hak NAME]... FILE|NAME [ROW [COLUMN]]";

int TwoDA(const std::vector<std::string>& args) {
    TOptions o = ParseOptions(args);
    if (!o.Error.empty()) return Fail(o.Error);
    if (o.Words.empty() || o.Words.size() > 3) return Fail(std::string("usage: ") + TwoDAUsage);
    TTwoDA t;
    const std::string& source = o.Words[0];
    if (IsFile(source)) {
        if (!t.Open(source)) return Fail(source + ": " + t.Error());
    } else {
        std::string name = source;
        // The ending is optional and its case does not matter: "classes.2DA" and "classes" ask for
        // the same table. The length test keeps a bare ".2da" from becoming an empty name.
        if (name.size() > 4 && LowerCase(name.substr(name.size() - 4)) == ".2da")
            name.resize(name.size() - 4);
        TGameInstall g;
        std::string error;
        if (!OpenInstall(o, g, error)) return Fail(error);
        std::vector<std::uint8_t> bytes;
        if (!g.Read(name, 2017, bytes, error)) return Fail(error);
        if (!t.Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
            return Fail(name + ".2da: " + t.Error());
    }
    // Rows count from 0, so a table of 10 rows takes 0 to 9 and refuses 10. The row is checked
    // here once for both the single cell and the whole row.
    std::uint32_t row = 0;
    if (o.Words.size() >= 2 &&
        (!ParseNumber(o.Words[1], row) || row >= static_cast<std::uint32_t>(t.RowCount())))
        return Fail("no row " + o.Words[1] + " (" + std::to_string(t.RowCount()) + " rows)");
    // Blank cells are printed as the 2DA format writes them, so a blank stays visible and is not
    // mistaken for missing output.
    auto cell = [](const std::string& s) { return s.empty() ? std::string("****") : s; };
    if (o.Words.size() == 3) {
        // Tested before the cell is fetched, so a misspelt column ends in an error instead of
        // output that could pass for a blank cell.
        if (t.ColumnIndex(o.Words[2]) < 0) return Fail("no column " + o.Words[2]);
        std::printf("%s\n", cell(t.Cell(static_cast<int>(row), o.Words[2])).c_str());
    } else if (o.Words.size() == 2) {
        for (std::size_t c = 0; c < t.Columns().size(); ++c)
            std::printf("%s=%s\n", t.Columns()[c].c_str(),
                        cell(t.Cell(static_cast<int>(row), static_cast<int>(c))).c_str());
    } else {
        std::printf("row");
        for (const std::string& c : t.Columns())
            std::printf("\t%s", c.c_str());
        std::printf("\n");
        for (int r = 0; r < t.RowCount(); ++r) {
            // The row's position is printed, the same number that the ROW argument takes.
            std::printf("%d", r);
            for (std::size_t c = 0; c < t.Columns().size(); ++c)
                std::printf("\t%s", cell(t.Cell(r, static_cast<int>(c))).c_str());
            std::printf("\n");
        }
    }
    return 0;
}

// Each usage text is one constant shared by the registration and the error message, so the two
// cannot drift apart.
const TRegister tlkCommand({"tlk", TlkUsage, Tlk});
const TRegister keyCommand({"key", KeyUsage, Key});
const TRegister resCommand({"res", ResUsage, Res});
const TRegister twoDACommand({"2da", TwoDAUsage, TwoDA});

} // namespace

// Lets other commands accept the install options: args goes in with them and comes out with only
// the plain words. When an option lacks its value, args is left as it was.
bool TakeInstallOptions(std::vector<std::string>& args, std::string& error) {
    TOptions o = ParseOptions(args);
    if (!o.Error.empty()) {
        error = o.Error;
        return false;
    }
    args = o.Words;
    // The output name returns as the last plain word: "in.utc -o out.txt" becomes "in.utc
    // out.txt", so the caller finds it by position.
    if (!o.Out.empty()) args.push_back(o.Out);
    // Only an install asked for: a dump stays the same on every machine unless told.
    if (o.Settings.Root.empty() && ProcessEnvironment("NWN_ROOT").empty()) return true;
    // Held by a unique_ptr because ownership passes on below. If opening fails the object is
    // destroyed here and the current install is not replaced, though args has already been
    // rewritten.
    auto install = std::make_unique<TGameInstall>();
    if (!OpenInstall(o, *install, error)) return false;
    SetCurrentInstall(std::move(install));
    return true;
}

} // namespace vesk::tool
