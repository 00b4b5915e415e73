// Package commands: list, extract and insert resources, and list the players of a module's or
// saved game's player list.
#include "VeskTool.h"

#include "documents/Class_NwnPackageData.h"
#include "documents/Class_PickList.h"
#include "documents/Class_PickPC.h"
#include "documents/Class_PickRes.h"
#include "documents/Class_PickResInto.h"
#include "structures/Header_Packages.h"
#include "documents/TUserInterface.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vesk::tool {

namespace {

// "name.type" into its two parts at the last dot; false when there is none.
bool SplitResource(const std::string& text, std::string& name, std::string& type) {
    // The last dot counts, so "old.guard.utc" gives "old.guard" and "utc". ".utc" and "guard." are
    // refused because one part would be empty, and the two results are then left as they were.
    std::size_t dot = text.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) return false;
    name = text.substr(0, dot);
    type = text.substr(dot + 1);
    return true;
}

// Opens a package, whose lists and resources are then read a part at a time; none, with the
// reason in Error, when the file is missing or no package.
std::unique_ptr<TFileReader> OpenPackage(const std::string& fileName, std::string& error) {
    if (!FileExists(fileName)) {
        error = MissingFileText(fileName) + " " + fileName;
        return nullptr;
    }
    // The caller receives the open reader and owns it; it has to stay alive for as long as records
    // or resources are read through it.
    auto file = std::make_unique<TFileReader>(fileName);
    if (IsPackageKind(DetectFileKindOf(*file))) return file;
    error = fileName + " is not a package";
    return nullptr;
}

// Gives the position in index.Keys of the first key whose shown name and type extension both
// match, or -1. With duplicates the later ones are never reached.
int FindKey(const TPackageIndex& index, const std::string& name, const std::string& type) {
    for (std::size_t i = 0; i < index.Keys.size(); ++i)
        if (SameText(KeyDisplayName(index.Keys[i]), name) &&
            SameText(ResTypeToExt(index.Keys[i].Type), type))
            return static_cast<int>(i);
    return -1;
}

int List(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail("usage: list PKG");
    std::string error;
    const std::unique_ptr<TFileReader> package = OpenPackage(args[0], error);
    if (!package) return Fail(error);
    const TFileReader& file = *package;
    // The lines of a part of the lists at a time, written in pieces of about 64 KB.
    std::vector<char> buffer;
    std::size_t used = 0;
    // Only the first "used" bytes are text; the buffer keeps its size so that the next part can
    // fill it again.
    auto flush = [&] {
        std::fwrite(buffer.data(), 1, used, stdout);
        used = 0;
    };
    TMODHeader header;
    const TResult r = ReadPackageRecords(file, header, [&](const TPackageRecords& records) {
        // Room is reckoned at the longest possible line for each record, before anything is
        // formatted. With 60000 bytes used in a buffer of 65536, a part that may need 8000 is
        // flushed for first and then starts at 0. The flush must come before the resize test,
        // which compares the part alone with the whole buffer. On the first call both are empty,
        // so nothing is flushed and at least 65536 bytes are set up.
        if (used > 0 && used + records.Count * ListingLineMax > buffer.size()) flush();
        if (buffer.size() < records.Count * ListingLineMax)
            buffer.resize(std::max<std::size_t>(records.Count * ListingLineMax, 1 << 16));
        // The formatter returns the end of what it wrote, so the distance from the start of the
        // buffer is the new fill, earlier parts included.
        used = static_cast<std::size_t>(FormatPackageListing(records, buffer.data() + used) -
                                        buffer.data());
    });
    if (r != ResultSucceeded) return Fail(args[0] + ": " + ResultText(r));
    // The callback flushes only to make room, so the last lines are still waiting here.
    flush();
    return 0;
}

int Extract(const std::vector<std::string>& args) {
    if (args.size() != 3) return Fail("usage: extract PKG NAME.TYPE OUT");
    std::string name, type;
    if (!SplitResource(args[1], name, type)) return Fail("resource must be given as NAME.TYPE");
    std::string error;
    const std::unique_ptr<TFileReader> package = OpenPackage(args[0], error);
    if (!package) return Fail(error);
    const TFileReader& file = *package;
    // The first key of that name and type, looked for in each part of the lists as it is read:
    // the index of a big package is never held whole.
    TPackageKey key;
    bool found = false;
    // The remembered type and its answer are set up as a pair, so the answer is right even if the
    // first record has type -1.
    std::int32_t lastType = -1;
    bool typeMatches = SameText(ResTypeToExt(lastType), type);
    TMODHeader header;
    const TResult r = ReadPackageRecords(file, header, [&](const TPackageRecords& records) {
        // Once a key is found, the remaining records and later parts pass through without being
        // compared, so the first match stays.
        for (std::size_t i = 0; i < records.Count && !found; ++i) {
            // The extension is looked up again only when the type changes; a run of records of one
            // type costs a single lookup.
            if (const std::int32_t t = records.Type(i); t != lastType) {
                lastType = t;
                typeMatches = SameText(ResTypeToExt(t), type);
            }
            if (typeMatches && SameText(TrimView(records.Name(i)), name)) {
                // The key is declared outside the callback because ReadResource needs it after the
                // whole pass has ended.
                records.KeyInto(i, key);
                found = true;
            }
        }
    });
    if (r != ResultSucceeded) return Fail(args[0] + ": " + ResultText(r));
    if (!found) return Fail("no resource " + args[1] + " in " + args[0]);
    const TMemoryStream resource = ReadResource(file, key);
    // The output name is the user's own; the resource name never becomes part of a path.
    SaveBytesToFile(args[2], resource.View());
    return 0;
}

// Answers the resource picker with one named resource; every other question is declined.
class TChooseResource : public TUserInterface {
public:
    // The caller fills these before the load starts; PickResource compares them with the rows it
    // is offered.
    std::string Name, Type;
    bool Asked = false;
    TModalResult MessageDlg(const std::string&, TMsgDlgType, unsigned) override {
        return TModalResult::No;
    }
    void ShowMessage(const std::string& text) override {
        // Messages go to stderr, which keeps them out of the tab-separated lines on stdout.
        std::fprintf(stderr, "vesktool: %s\n", text.c_str());
    }
    bool OpenFileDialog(TFileDialogState&) override { return false; }
    bool SaveFileDialog(TFileDialogState&) override { return false; }
    bool PickResource(TPickRes& picker) override {
        Asked = true;
        // The answer is the row number of the first match, stored in the picker. Without a match
        // Row is left alone and false declines the choice.
        for (std::size_t i = 0; i < picker.Rows.size(); ++i)
            if (SameText(picker.Rows[i].Name, Name) && SameText(picker.Rows[i].Type, Type)) {
                picker.Row = static_cast<int>(i);
                return true;
            }
        return false;
    }
    bool PickResourceInto(TPickResInto&) override { return false; }
    bool PickPlayer(TPickPC&) override { return false; }
    bool PickList(TPickList& browser) override {
        // The browser is closed before the refusal is returned, so it is not left open with nobody
        // to answer it.
        browser.CloseDialog();
        return false;
    }
    void EditHeader(TEditHeader&) override {}
    void BeginHourglass() override {}
    void EndHourglass() override {}
    void RepaintOwner() override {}
    void ProcessMessages() override {}
};

int Insert(const std::vector<std::string>& args) {
    if (args.size() != 2 && args.size() != 3) return Fail("usage: insert PKG FILE [NAME.TYPE]");
    const std::string& package = args[0];
    const std::string& file = args[1];
    std::string name, type;
    if (args.size() == 3) {
        if (!SplitResource(args[2], name, type)) return Fail("resource must be given as NAME.TYPE");
    } else {
        // Both kinds of slash end a folder name, so "C:\mods\guard.utc" and "mods/guard.utc" both
        // yield "guard.utc", which is then split into name and type.
        std::size_t slash = file.find_last_of("\\/");
        std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
        if (!SplitResource(base, name, type))
            return Fail("cannot take a resource name from " + file + "; give NAME.TYPE");
    }
    // Only a name the game can look up is stored, in the case it looks up.
    if (const std::string problem = ResRefProblem(name); !problem.empty())
        return Fail("cannot insert \"" + name + "\": " + problem + "; nothing was written");
    name = ResRefOf(name);
    // A negative number means that the extension has no resource type. This is settled before any
    // file is opened.
    std::int32_t resType = ExtToResType(type);
    if (resType < 0) return Fail("unknown resource type \"" + type + "\"; nothing was written");

    TNwnData& structure = UntilExit<TNwnData>();
    TNwnPackageData data(structure);
    if (!FileExists(file)) return Fail(file + ": " + MissingFileText(file));
    // A package that is merely not there passes this test, and SaveIntoPackage deals with it. When
    // MissingFileText gives another reason, the command stops with that reason before FILE is
    // loaded.
    if (const std::string text = MissingFileText(package);
        !FileExists(package) && text != ResultText(ResultFileNotFound))
        return Fail(package + ": " + text);
    // The same object loads FILE and then stores it, so a FILE that fails to load ends the command
    // before the package is touched.
    TResult r = data.LoadFromFile(file);
    if (r != ResultSucceeded) return Fail(file + ": " + ResultWords(r, data.ErrorText));
    r = data.SaveIntoPackage(package, name, resType);
    if (r != ResultSucceeded) return Fail(package + ": " + ResultWords(r, data.ErrorText));
    return 0;
}

int Players(const std::vector<std::string>& args) {
    std::string file, res;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--res" && i + 1 < args.size())
            res = args[++i];
        else if (file.empty())
            file = args[i];
        else
            return Fail("usage: players FILE [--res NAME.TYPE]");
    }
    if (file.empty()) return Fail("usage: players FILE [--res NAME.TYPE]");
    if (!FileExists(file)) return Fail(MissingFileText(file) + " " + file);

    // Declared before dataFile, which keeps a pointer to it, so it is destroyed after dataFile.
    TChooseResource ui;
    const TFileReader reader(file);
    // For a package, the resource is settled before the load, because the picker can only say yes
    // or no. A loose file skips all this, and --res then has no effect.
    if (IsPackageKind(DetectFileKindOf(reader))) {
        TPackageIndex index;
        TResult r = ReadPackageIndex(reader, index);
        if (r != ResultSucceeded) return Fail(file + ": " + ResultText(r));
        if (!res.empty()) {
            if (!SplitResource(res, ui.Name, ui.Type))
                return Fail("resource must be given as NAME.TYPE");
        } else {
            // The name kept is that of the last IFO seen, which is used only if it was the only
            // one. None or two end in the message with the count, so nothing is chosen by chance.
            int found = 0;
            for (const TPackageKey& k : index.Keys)
                if (ResTypeToExt(k.Type) == "IFO") {
                    ++found;
                    ui.Name = KeyDisplayName(k);
                    ui.Type = "IFO";
                }
            if (found != 1)
                return Fail(file + " holds " + std::to_string(found) +
                            " IFO resources; choose one with --res NAME.TYPE");
        }
        // Checked here so that a wrong name is reported by name and not as a declined choice.
        if (FindKey(index, ui.Name, ui.Type) < 0)
            return Fail("no resource " + ui.Name + "." + ui.Type + " in " + file);
    }

    TNwnData& data = UntilExit<TNwnData>();
    TNwnPackageData dataFile(data);
    // Set before LoadFromFile, so that a question about which resource to load reaches the
    // prepared answer.
    dataFile.UI = &ui;
    TResult r = dataFile.LoadFromFile(file);
    if (r != ResultSucceeded) return Fail(file + ": " + ResultWords(r, dataFile.ErrorText));
    TBicElement* list = data.FindElement(PlayerListLabel);
    // A failed search is told by IsValid. The type and the list pointer are tested as well,
    // because the loop below goes straight through that pointer. An empty list is no error: it
    // prints nothing and returns 0.
    if (!list->IsValid() || list->Type != TypeLIST || !list->Value.List())
        return Fail(std::string("no player list (") + PlayerListLabel + ") in " + file);
    for (const TBicEntry* entry : list->Value.List()->EntryList()) {
        const TPlayerNames names = PlayerNames(entry);
        std::printf("%s\t%s\t%s\n", names.Player.c_str(), names.First.c_str(), names.Last.c_str());
    }
    return 0;
}

// Constructing these objects is what makes the commands known; nothing else here calls the
// functions.
const TRegister registerList({"list", "list PKG", List});
const TRegister registerExtract({"extract", "extract PKG NAME.TYPE OUT", Extract});
const TRegister registerInsert({"insert", "insert PKG FILE [NAME.TYPE]", Insert});
const TRegister registerPlayers({"players", "players FILE [--res NAME.TYPE]", Players});

} // namespace

} // namespace vesk::tool
