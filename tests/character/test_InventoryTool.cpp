// vesktool items, run as the program: the lines of a character, of a blueprint's references,
// names from a fixture install's talk table, and a file it cannot read.
#include "../resources/ResourceFixtures.h"
#include "../structures/ToolRun.h"
#include "CharacterFixtures.h"
#include "ResultPrinter.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

TRun Tool(const std::string& args) {
    return RunCommand("env -i HOME=/nonexistent " + std::string(VESKTOOL) + " items " + args +
                      " 2>&1");
}

std::string Q(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

} // namespace

TEST(VeskToolItems, PrintsPlaceBaseItemOrResRefAndName) {
    const std::string character = Sample("nwnlib_wellformed_gff.bic");
    const std::string blueprint = Sample("rollnw_wizard_pm.utc");
    if (character.empty()) GTEST_SKIP() << "samples absent";
    // Names from the shipped base items beside the program, where an item has no text.
    TRun r = Tool(Q(character));
    ASSERT_EQ(r.Status, 0) << r.Out;
    EXPECT_EQ(r.Out, "backpack\t49\tPotions\nbackpack\t49\tPotions\nbackpack\t49\tPotions\n"
                     "backpack\t15\tTorch\nbackpack\t16\tArmor\nbackpack\t38\tHand Axe\n"
                     "2\t16\tArmor\n16\t92\tLance\n131072\t73\tPC Properties\n");
    r = Tool(Q(blueprint));
    ASSERT_EQ(r.Status, 0) << r.Out;
    EXPECT_EQ(r.Out.substr(0, r.Out.find('\n')), "backpack\tnw_wbwxl001\tnw_wbwxl001");
    EXPECT_NE(r.Out.find("\n8192\tnw_wambo001\tnw_wambo001\n"), std::string::npos) << r.Out;
}

TEST(VeskToolItems, TakesNamesFromTheInstallAndReportsWhatItCannotRead) {
    TFixtureInstall fx;
    // Base item 1 is named by the talk table (string 2), base item 0 has no name number.
    fx.AddHak("items", {{"baseitems", 2017,
                         ToBytes("2DA V2.0\n\n Name label InvSlotWidth InvSlotHeight\n"
                                 "0 **** a 1 1\n"
                                 "1 2 b 1 1\n")}});
    // A character with three items: one named by string 3 of the talk table, one by its base
    // item, one with a base item the tables do not know.
    TNwnData d;
    Build(d, {});
    AddListElement(d, "ItemList");
    const struct {
        int Base;
        std::uint32_t StrRef;
    } items[] = {{0, 3}, {1, 0xFFFFFFFFu}, {7, 0xFFFFFFFFu}};
    for (int i = 0; i < 3; ++i) {
        SetElementInt(d, "ItemList:BaseItem", items[i].Base, true, TypeINT32);
        SetElementText(d, Path("ItemList:LocalizedName", i), "", false, TypeSTRREF);
        TBicStrRef& name = d.FindElement(Path("ItemList:LocalizedName", i))->Value.StrRef();
        name.Reset(true);
        name.StringRef = items[i].StrRef;
    }
    TMemoryStream s;
    MustSucceed(d.WriteStructure(&s), "writing the structure");
    const std::filesystem::path file = fx.Dir.Path / "items.bic";
    PutFile(file, TBytes(s.View().begin(), s.View().end()));

    TRun r = Tool("--root " + Q(fx.Root) + " --user " + Q(fx.User) + " --hak items " + Q(file));
    ASSERT_EQ(r.Status, 0) << r.Out;
    EXPECT_EQ(r.Out, "backpack\t0\tAlertness\nbackpack\t1\tBard\nbackpack\t7\t\n");

    r = Tool(Q(fx.Dir.Path / "missing.bic"));
    EXPECT_NE(r.Status, 0);
    EXPECT_NE(r.Out.find("missing.bic"), std::string::npos) << r.Out;
    r = Tool("");
    EXPECT_NE(r.Status, 0);
}
