// The user's install: finding the folders, the resolution order (hak, override, index), BIFs
// left closed until asked for, the talk tables, and the haks a module names.
#include "documents/Class_NwnPackageData.h"
#include "ResourceFixtures.h"
#include "resources/Class_GameInstall.h"
#include "structures/Header_NwnDataHL.h"

#include <gtest/gtest.h>

#include <map>

using namespace vesk;
using namespace vesk::test;
namespace fs = std::filesystem;

namespace {

// Checks how a game install is found, opened and searched, using folders written under scratch
// directories. The folder tests hand FindGameFolders a made-up environment: the lookup returned
// here keeps its own copy of the map and answers an unset name with an empty string. The install
// tests open a TGameInstall on a TFixtureInstall and read through ReadText, so one string carries
// either the content or the error. The last tests take hak and talk table names out of module
// files and compare XML dumps with and without a current install.
TEnvironment Env(std::map<std::string, std::string> vars) {
    return [vars](const char* name) {
        auto it = vars.find(name);
        return it == vars.end() ? std::string() : it->second;
    };
}

// Folds content and failure into one string: a failed read comes back as "ERROR " plus the reason,
// so a mismatch shows why. On failure the label keeps its previous value, so check the text before
// the label.
std::string ReadText(TGameInstall& g, const std::string& name, std::uint16_t type,
                     std::string* label = nullptr) {
    TBytes out;
    std::string error;
    TResourceOrigin o;
    if (!g.Read(name, type, out, error, &o)) return "ERROR " + error;
    if (label) *label = o.Label;
    return ToText(out);
}

} // namespace

TEST(GameFolders, SettingThenEnvironmentThenUsualPlaces) {
    TFixtureInstall a, b;
    TScratchDir home;
    const fs::path steam = home.Path / ".local/share/Steam/steamapps/common/Neverwinter Nights";
    // An index without BIFs or resources, just the 64-byte header, is enough for this folder to
    // count as an install.
    PutFile(steam / "chitin.key", TKey{}.Bytes());

    const std::string aRoot = a.Root.string(), bRoot = b.Root.string();
    // Both variables are set, so the first two checks show the order: the setting beats NWN_ROOT,
    // and NWN_ROOT beats the Steam folder that HOME leads to.
    auto env = Env({{"HOME", home.Path.string()}, {"NWN_ROOT", bRoot}});
    EXPECT_EQ(FindGameFolders({aRoot, "", "", {}}, env).Root, aRoot);
    EXPECT_EQ(FindGameFolders({}, env).Root, bRoot);
    EXPECT_EQ(FindGameFolders({}, Env({{"HOME", home.Path.string()}})).Root, steam.string());
    // A NWN_ROOT without an index does not hide the usual places.
    EXPECT_EQ(
        FindGameFolders({}, Env({{"HOME", home.Path.string()}, {"NWN_ROOT", "/nowhere"}})).Root,
        steam.string());
    // A chosen folder without an index finds nothing rather than something else.
    EXPECT_EQ(FindGameFolders({"/nowhere", "", "", {}}, env).Root, "");
    EXPECT_EQ(FindGameFolders({}, Env({})).Root, "");
}

TEST(GameFolders, UserFolderAndLanguage) {
    // No folder is created for these names: the user folder is worked out from the text of the
    // variables.
    auto env = Env({{"HOME", "/home/u"}});
    TGameFolders f = FindGameFolders({}, env);
    EXPECT_EQ(f.User, "/home/u/.local/share/Neverwinter Nights");
    EXPECT_EQ(f.Language, "en");
    EXPECT_EQ(FindGameFolders({}, Env({{"HOME", "/home/u"}, {"NWN_HOME", "/x"}})).User, "/x");
    // The chosen user folder wins over NWN_HOME, and the language is put into lower case.
    f = FindGameFolders({"", "/chosen", "FR", {}}, Env({{"NWN_HOME", "/x"}}));
    EXPECT_EQ(f.User, "/chosen");
    EXPECT_EQ(f.Language, "fr");
}

TEST(GameFolders, FileNamesMatchInAnyCase) {
    TScratchDir dir;
    PutFile(dir.Path / "Data" / "NWN_Base.KEY", TKey{}.Bytes());
    // The answer carries the spelling found on disk, not the one asked for, so the path also opens
    // on a case-sensitive file system.
    EXPECT_EQ(FindFileNoCase(dir.Path.string(), "data/nwn_base.key"),
              (dir.Path / "Data" / "NWN_Base.KEY").string());
    EXPECT_EQ(FindFileNoCase(dir.Path.string(), "data/missing.key"), "");
    EXPECT_TRUE(IsGameFolder(dir.Path.string()));
    // The key file lies directly in Data, but the folder test looks for it one level down, under a
    // data folder.
    EXPECT_FALSE(IsGameFolder((dir.Path / "Data").string()));
}

TEST(GameInstall, ResolvesThroughHaksThenOverrideThenIndex) {
    TFixtureInstall fx;
    // The file is spelled Feat.2DA and asked for below as FEAT: override names match in any case.
    PutFile(fx.User / "override" / "Feat.2DA", ToBytes("override feat"));
    PutFile(fx.User / "override" / "classes.2da", ToBytes("override classes"));
    fx.AddHak("myhak", {{"classes", 2017, ToBytes("hak classes")}});
    fx.AddHak("other", {{"classes", 2017, ToBytes("other classes")},
                        {"po_hu_m_01_m", 3, ToBytes("hak picture")}});

    TGameInstall g;
    ASSERT_TRUE(g.Open(fx.Folders())) << g.Error();
    std::string where;
    // Both haks are already on disk and hold this table, yet the override folder answers: a hak
    // counts only once SetHaks names it.
    EXPECT_EQ(ReadText(g, "classes", 2017, &where), "override classes");
    EXPECT_EQ(where, "override");
    EXPECT_EQ(ReadText(g, "FEAT", 2017, &where), "override feat");
    EXPECT_EQ(ReadText(g, "po_hu_m_01_m", 3, &where), "TGA-BYTES");
    EXPECT_EQ(where, "index");
    // The index spells the name data\base.bif; the origin reports it with a forward slash.
    EXPECT_EQ(g.Locate("po_hu_m_01_m", 3).File, "data/base.bif");

    // The first hak of the list wins over the later ones, and haks over the override folder.
    EXPECT_EQ(g.SetHaks({"myhak", "other", "absent"}), std::vector<std::string>{"absent"});
    EXPECT_EQ(ReadText(g, "classes", 2017, &where), "hak classes");
    EXPECT_EQ(where, "hak myhak");
    // myhak holds no such picture, so the search goes on to the second hak before it falls back to
    // the index.
    EXPECT_EQ(ReadText(g, "po_hu_m_01_m", 3, &where), "hak picture");
    EXPECT_EQ(where, "hak other");
    // Each call replaces the whole list, so swapping the names swaps the winner and an empty list
    // takes the haks out again.
    g.SetHaks({"other", "myhak"});
    EXPECT_EQ(ReadText(g, "classes", 2017), "other classes");
    g.SetHaks({});
    EXPECT_EQ(ReadText(g, "po_hu_m_01_m", 3), "TGA-BYTES");

    // A module names haks by file name only: a path out of the hak folder finds nothing.
    PutFile(fx.User / "outside.hak", ToBytes(ToText(ReadBytes(fx.User / "hak" / "myhak.hak"))));
    // "../outside" leads to a real copy of myhak.hak, so only a check of the name itself can turn
    // it down. All three names come back as not found.
    EXPECT_EQ(g.SetHaks({"../outside", "..", "sub/myhak"}),
              (std::vector<std::string>{"../outside", "..", "sub/myhak"}));
    // Had the outside copy been taken, this would read "hak classes".
    EXPECT_EQ(ReadText(g, "classes", 2017), "override classes");

    EXPECT_EQ(g.Locate("nothing", 2017).Source, TResourceOrigin::None);
    EXPECT_NE(ReadText(g, "nothing", 2017).find("is in no hak, override folder or index"),
              std::string::npos);
}

TEST(GameInstall, NoBifIsReadUntilAResourceInItIsAskedFor) {
    TFixtureInstall fx;
    // The bytes are kept before the file is removed, so the same data file can be put back later.
    const TBytes bif = ReadBytes((fx.Root / "data" / "base.bif").string());
    fs::remove(fx.Root / "data" / "base.bif");
    TGameInstall g;
    ASSERT_TRUE(g.Open(fx.Folders())) << g.Error(); // the index alone opens
    EXPECT_EQ(g.IndexCount(), 3u);
    EXPECT_NE(ReadText(g, "feat", 2017).find("its data file data\\base.bif is missing"),
              std::string::npos);
    // Put back, it is opened at the next read.
    PutFile(fx.Root / "data" / "base.bif", bif);
    // The same install object succeeds without a new Open, so the earlier failure must not be
    // remembered.
    EXPECT_EQ(ReadText(g, "feat", 2017), "2DA V2.0\n\nLABEL FEAT\n0 Alertness 3\n");
    // A damaged data file is reported, not followed.
    TBytes cut = bif;
    // The header takes 20 bytes and the three entries 16 each, so the table ends at 68. Cutting at
    // 60 falls inside the third entry, while the entry for feat, at 36 to 51, is still whole.
    cut.resize(60);
    PutFile(fx.Root / "data" / "base.bif", cut);
    // A second install is used because g has already read from the undamaged file.
    TGameInstall h;
    ASSERT_TRUE(h.Open(fx.Folders()));
    EXPECT_NE(ReadText(h, "feat", 2017).find("ERROR"), std::string::npos);
}

TEST(GameInstall, TalkTablesGameAndCustom) {
    TFixtureInstall fx;
    TTlk custom;
    custom.Strings = {{"Prestige Knight"}, {"Clucker"}};
    PutFile(fx.User / "tlk" / "mymod.tlk", custom.Bytes());
    TGameInstall g;
    ASSERT_TRUE(g.Open(fx.Folders()));
    EXPECT_TRUE(g.TalkTableError().empty());
    EXPECT_EQ(g.StrRefText(2), "Bard");
    // Without a custom table the number answers empty; it must not fall back to string 1 of the
    // game's table, "Barbarian".
    EXPECT_EQ(g.StrRefText(CustomTalkTableBit | 1), "");
    EXPECT_TRUE(g.SetCustomTalkTable("mymod"));
    // The bit picks the table and the rest of the number the string: bit plus 1 is string 1 of
    // mymod, while plain 1 stays "Barbarian".
    EXPECT_EQ(g.StrRefText(CustomTalkTableBit | 1), "Clucker");
    EXPECT_EQ(g.StrRefText(1), "Barbarian");
    // A failed call also drops the table set before, so no texts of the previous module linger.
    EXPECT_FALSE(g.SetCustomTalkTable("absent"));
    EXPECT_EQ(g.StrRefText(CustomTalkTableBit | 1), "");
    // A name that leads out of the tlk folder opens nothing.
    PutFile(fx.User / "outside.tlk", custom.Bytes());
    EXPECT_FALSE(g.SetCustomTalkTable("../outside"));
    EXPECT_EQ(g.StrRefText(CustomTalkTableBit | 1), "");
    EXPECT_NE(g.Describe().find(fx.Root.string()), std::string::npos);
    EXPECT_NE(g.Describe().find("4 strings"), std::string::npos);

    // Another language without its table still opens the index.
    TGameInstall fr;
    // The index does not depend on the language: Open succeeds, the talk table's error is kept
    // apart, and its strings read as empty.
    ASSERT_TRUE(fr.Open({fx.Root.string(), fx.User.string(), "fr"}));
    EXPECT_NE(fr.TalkTableError().find("\"fr\""), std::string::npos);
    EXPECT_EQ(fr.StrRefText(1), "");
}

TEST(GameInstall, RefusesFoldersWithoutAUsableIndex) {
    TGameInstall g;
    EXPECT_FALSE(g.Open({"", "", "en"}));
    EXPECT_EQ(g.Error(), "no game folder found");
    EXPECT_FALSE(g.IsValid());
    EXPECT_EQ(g.Describe(), "No game install in use");
    TBytes out;
    std::string error;
    // A read on an install that did not open fails with the reason Open gave.
    EXPECT_FALSE(g.Read("classes", 2017, out, error));
    EXPECT_EQ(error, "no game folder found");

    TScratchDir dir;
    TBytes key = TKey{}.Bytes();
    // Turns "KEY V1" into "KEY X1": the signature still matches and only the version is wrong.
    key[4] = 'X';
    PutFile(dir.Path / "chitin.key", key);
    // The same object is opened again, so its error must now be the new one.
    EXPECT_FALSE(g.Open({dir.Path.string(), "", "en"}));
    EXPECT_NE(g.Error().find("is not V1"), std::string::npos) << g.Error();
}

TEST(GameInstall, HaksOfAModulePackage) {
    TNwnData ifo;
    MakeModuleInfo(ifo, {});
    AddListElement(ifo, "Mod_HakList");
    TBicList* list = ifo.FindElement("Mod_HakList")->Value.List();
    for (const char* hak : {"cep_top", "cep_base"}) {
        // AddEntry learns from ParentList which list the new entry belongs to.
        TBicEntry templ;
        templ.ParentList = list;
        ifo.AddEntry(&templ);
        // Count() - 1 is the place of the entry just added: [0] for cep_top, then [1] for
        // cep_base.
        SetElementText(ifo, "Mod_HakList:Mod_Hak[" + std::to_string(list->Count() - 1) + "]", hak);
    }
    SetElementText(ifo, "Mod_CustomTlk", "cep_tlk");
    TScratchDir dir;
    TRawLayout mod;
    mod.Signature = "MOD ";
    WriteBytes(dir / "test.mod",
               BuildPackage({{"module", 2014, GffBytes(ifo)}, {"area", 2012, {1, 2}}}, mod));
    std::vector<std::string> haks;
    std::string tlk;
    ASSERT_TRUE(ModuleContentOfPackage(dir / "test.mod", haks, tlk));
    // The order must survive, since the first hak of a list wins when resources are resolved.
    EXPECT_EQ(haks, (std::vector<std::string>{"cep_top", "cep_base"}));
    EXPECT_EQ(tlk, "cep_tlk");

    // The single hak of the first releases.
    TNwnData old;
    MakeModuleInfo(old, {});
    SetElementText(old, "Mod_Hak", "oldhak");
    // haks and tlk still hold the values of the package above, so this also shows that old content
    // is replaced, not added to.
    ModuleContent(old, haks, tlk);
    EXPECT_EQ(haks, std::vector<std::string>{"oldhak"});
    EXPECT_EQ(tlk, "");

    WriteBytes(dir / "none.mod", BuildPackage({{"area", 2012, {1}}}, mod));
    EXPECT_FALSE(ModuleContentOfPackage(dir / "none.mod", haks, tlk));
    EXPECT_FALSE(ModuleContentOfPackage(dir / "missing.mod", haks, tlk));
}

TEST(GameInstallSample, RealModuleHasNoHaks) {
    const std::string file = Sample("rollnw_test_module.mod");
    if (file.empty()) GTEST_SKIP() << "samples absent";
    // Stale values go in to show that a module without haks clears both results.
    std::vector<std::string> haks{"stale"};
    std::string tlk = "stale";
    EXPECT_TRUE(ModuleContentOfPackage(file, haks, tlk));
    EXPECT_TRUE(haks.empty());
    EXPECT_EQ(tlk, "");
}

TEST(GameInstallSample, XmlDumpCarriesTalkTextsOnlyWithAnInstall) {
    const std::string file = Sample("rollnw_nw_chicken.utc");
    if (file.empty()) GTEST_SKIP() << "samples absent";
    TNwnData data;
    TNwnPackageData dataFile(data);
    ASSERT_EQ(dataFile.LoadFromFile(file), ResultSucceeded);
    const std::string plain = data.XmlText();

    TFixtureInstall fx;
    TTlk tlk;
    // The table must reach number 12416, so it gets 12417 strings, all without text except the two
    // set below.
    tlk.Strings.assign(12417, {"", false});
    tlk.Strings[12415] = {"A bird & its \"egg\""};
    tlk.Strings[12416] = {"Chicken"};
    PutFile(fx.Root / "lang" / "en" / "data" / "dialog.tlk", tlk.Bytes());
    auto install = std::make_unique<TGameInstall>();
    ASSERT_TRUE(install->Open(fx.Folders()));
    // XmlText takes no install as an argument; it uses the current one, whose ownership passes
    // over here.
    SetCurrentInstall(std::move(install));
    const std::string told = data.XmlText();
    // Cleared before the checks, since a failing ASSERT leaves the test early and would leave the
    // install set for later tests.
    SetCurrentInstall(nullptr);

    // The same dump with the texts added to the numbers alone, escaped as every value is.
    std::string expected = plain;
    for (const auto& [label, talk] : {std::pair<std::string, std::string>{"FirstName", "Chicken"},
                                      {"Description", "A bird &amp; its &quot;egg&quot;"}}) {
        const std::string line = "name=\"" + label + "\" type=\"STRREF\" value=\"\"";
        const std::size_t at = expected.find(line);
        ASSERT_NE(at, std::string::npos) << label;
        // The attribute goes directly after the value, and comparing the whole dump shows that
        // nothing else changed.
        expected.insert(at + line.size(), " talk=\"" + talk + "\"");
    }
    EXPECT_EQ(told, expected);
    // LastName names no string of the table: no attribute.
    EXPECT_NE(told.find("name=\"LastName\" type=\"STRREF\" value=\"\"/>"), std::string::npos);
    // Without an install again, byte for byte what it was.
    EXPECT_EQ(data.XmlText(), plain);
}
