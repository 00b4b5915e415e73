// Talk tables: the real game tables, damaged headers and entries, the custom-table bit and
// the 8-bit form of UTF-8 text.
#include "ResourceFixtures.h"
#include "resources/Class_TalkTable.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

TEST(TalkTableSample, GameTableStringsAndLanguage) {
    const std::string file = Sample("nwnlibd_dialog.tlk");
    if (file.empty()) GTEST_SKIP() << "samples absent";
    TTalkTable t;
    ASSERT_TRUE(t.Open(file)) << t.Error();
    EXPECT_EQ(t.Language(), 1u); // French
    EXPECT_EQ(t.Count(), 55u);
    EXPECT_EQ(t.Text(0), "Bad Strref");
    // Every string of the table reads, and none past its end.
    for (std::uint32_t n = 0; n < t.Count(); ++n) {
        if (t.HasText(n)) {
            EXPECT_FALSE(t.Text(n).empty()) << n;
        }
    }
    EXPECT_FALSE(t.HasText(55));
    EXPECT_EQ(t.Text(55), "");
    EXPECT_EQ(t.Text(0xFFFFFF), "");
}

TEST(TalkTableSample, UserTableHoldsUtf8) {
    const std::string file = Sample("nwnlibd_user.tlk");
    if (file.empty()) GTEST_SKIP() << "samples absent";
    TTalkTable t;
    ASSERT_TRUE(t.Open(file)) << t.Error();
    EXPECT_EQ(t.Count(), 2u);
    EXPECT_EQ(t.Text(0), "Hello world");
    EXPECT_EQ(t.Text(1), "Caf\xC3\xA9 li\xC3\xA9geois");
    EXPECT_EQ(ToCodePage(t.Text(1)), "Caf\xE9 li\xE9geois");
    EXPECT_EQ(t.Text(2), "");

    // As a module's own table: numbers with bit 24 go there, the rest to the game's.
    TTalkTables both;
    ASSERT_TRUE(both.Custom.Open(file));
    TTlk game;
    game.Strings = {{"Bad Strref"}, {"Chicken"}};
    ASSERT_TRUE(both.Dialog.OpenBytes(game.Bytes()));
    EXPECT_EQ(both.Text(1), "Chicken");
    EXPECT_EQ(both.Text(CustomTalkTableBit | 1), "Caf\xC3\xA9 li\xC3\xA9geois");
    EXPECT_EQ(both.Text(CustomTalkTableBit | 7), "");
    EXPECT_EQ(both.Text(NoStrRef), "");
}

TEST(TalkTable, EntriesWithoutTextOrWithDamagedTextAnswerEmpty) {
    TTlk tlk;
    tlk.Strings = {{"zero"}, {"hidden", false}, {"two", true, "vs_chicken"}, {"three"}};
    TBytes b = tlk.Bytes();
    // Entry 3 claims far more text than the file holds.
    PatchWord(b, 20 + 40 * 3 + 32, 100000);
    TTalkTable t;
    ASSERT_TRUE(t.OpenBytes(b)) << t.Error();
    EXPECT_EQ(t.Text(0), "zero");
    EXPECT_FALSE(t.HasText(1));
    EXPECT_EQ(t.Text(1), "");
    EXPECT_EQ(t.Text(2), "two");
    EXPECT_EQ(t.SoundResRef(2), "vs_chicken");
    EXPECT_EQ(t.Text(3), "");
    EXPECT_EQ(t.Count(), 4u); // numbers after a damaged entry keep their places
}

class TalkTableDamaged : public ::testing::TestWithParam<TDamage> {};

TEST_P(TalkTableDamaged, IsRefusedWithItsReason) {
    const TDamage& c = GetParam();
    TTlk tlk;
    tlk.Strings = {{"one"}, {"two"}};
    TBytes b = tlk.Bytes();
    c.Apply(b);
    TTalkTable t;
    EXPECT_FALSE(t.OpenBytes(b));
    EXPECT_FALSE(t.IsValid());
    EXPECT_NE(t.Error().find(c.Reason), std::string::npos) << t.Error();
    EXPECT_EQ(t.Text(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TalkTableDamaged,
    ::testing::Values(TDamage{"short", 12, 0, 0, nullptr, "too short for its header"},
                      TDamage{"signature", 0, 0, 0, "TLX ", "not a talk table"},
                      TDamage{"version", 0, 4, 0, "V4.0", "\"V4.0\" is not V3.0"},
                      TDamage{"count", 0, 12, 0x7FFFFFFF, nullptr, "past the end of the file"},
                      TDamage{"truncated_table", 70, 0, 0, nullptr, "past the end of the file"},
                      TDamage{"text_offset", 0, 16, 5, nullptr,
                              "string data offset 5 lies outside"}),
    [](const auto& info) { return std::string(info.param.Case); });

TEST(TalkTable, MissingFileIsRefused) {
    TTalkTable t;
    EXPECT_FALSE(t.Open("/nonexistent/dialog.tlk"));
    EXPECT_FALSE(t.Error().empty());
}

TEST(TalkTable, CodePageForm) {
    EXPECT_EQ(ToCodePage("plain"), "plain");
    EXPECT_EQ(ToCodePage("\xE2\x82\xAC 5"), "\x80 5"); // euro sign
    EXPECT_EQ(ToCodePage("\xE4\xB8\xAD"), "?");        // no such character
    EXPECT_EQ(ToCodePage("Caf\xE9"), "Caf\xE9");       // already 8-bit
    EXPECT_EQ(ToCodePage("\xC3"), "\xC3");             // cut sequence: not UTF-8
    EXPECT_EQ(ToCodePage("\xC0\xAE"), "\xC0\xAE");     // overlong: not UTF-8
}
