// The resource index and its data files: the game's own chitin.key, small indexes and BIFs of
// our own, damaged tables and truncated data.
#include "ResourceFixtures.h"
#include "resources/Class_BifFile.h"
#include "resources/Class_KeyIndex.h"
#include "structures/Header_NwnData.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace vesk;
using namespace vesk::test;

TEST(KeyIndexSample, EveryEntryOfTheGameIndex) {
    const std::string file = Sample("nwnnim_chitin.key");
    if (file.empty()) GTEST_SKIP() << "samples absent";
    TKeyIndex k;
    ASSERT_TRUE(k.Open(file)) << k.Error();
    ASSERT_EQ(k.Bifs().size(), 26u);
    // The header's key count, and the key table filling the file to its end.
    const TBytes raw = ReadBytes(file);
    // Count and offset are taken straight from the header bytes, so the reader is checked against
    // the file and not against itself.
    const std::uint32_t keyCount = static_cast<std::uint32_t>(Int32At(raw, 12));
    const std::uint32_t keyTable = static_cast<std::uint32_t>(Int32At(raw, 20));
    EXPECT_EQ(k.Entries().size(), keyCount);
    // A key takes 22 bytes: 16 of name, 2 of type and 4 of id. The ull suffix makes the sum 64
    // bits wide, so a large count cannot wrap it into a false match.
    EXPECT_EQ(keyTable + 22ull * keyCount, raw.size());
    EXPECT_GT(k.Entries().size(), 43000u);

    std::set<std::uint32_t> bifsUsed;
    std::map<std::uint16_t, std::size_t> byType;
    for (const TKeyEntry& e : k.Entries()) {
        ASSERT_FALSE(e.ResRef.empty());
        ASSERT_LE(e.ResRef.size(), 16u);
        // Asserted before the number is collected: with every number below the BIF count, the
        // equal sizes checked further down mean that each BIF is named by at least one key.
        ASSERT_LT(e.Bif(), k.Bifs().size());
        bifsUsed.insert(e.Bif());
        ++byType[e.Type];
    }
    // Counts per type as the file holds them (models, pictures, sounds, tables...); the
    // 10 entries of type 9996 are the only ones of a type the system does not name.
    EXPECT_EQ(byType[2002], 15608u);
    EXPECT_EQ(byType[3], 10142u);
    EXPECT_EQ(byType[4], 7556u);
    EXPECT_EQ(byType[2017], 379u);
    EXPECT_EQ(byType[2027], 814u);
    for (const auto& [type, n] : byType) {
        if (type != 9996) {
            EXPECT_NE(ResTypeToExt(type), "???") << type;
        }
    }
    EXPECT_EQ(bifsUsed.size(), k.Bifs().size());
    for (const TKeyBif& b : k.Bifs()) {
        EXPECT_EQ(LowerCase(b.Name.substr(b.Name.size() - 4)), ".bif") << b.Name;
        // Index names use backslashes; BifPath must leave none, or the name would not work as a
        // path on systems that separate folders with a slash.
        EXPECT_EQ(TKeyIndex::BifPath(b).find('\\'), std::string::npos);
    }
    // The tables the lookup lists need, found by name and type in any case.
    for (const char* table : {"classes", "racialtypes", "feat", "skills", "portraits", "appearance",
                              "soundset", "gender", "domains"}) {
        const TKeyEntry* e = k.Find(table, 2017);
        ASSERT_NE(e, nullptr) << table;
        EXPECT_EQ(e->Type, 2017);
    }
    EXPECT_NE(k.Find("CLASSES", 2017), nullptr);
    EXPECT_EQ(k.Find("classes", 2027), nullptr); // same name, another type
    EXPECT_EQ(k.Find("no_such_thing", 2017), nullptr);
}

TEST(KeyIndex, FindsByNameAndTypeAndKeepsTheFirstOfTwins) {
    TKey key;
    // "alpha" and "ALPHA" are the same name to the lookup and share type 2017, in BIF 0 and BIF 1.
    // Entries keeps all four keys; Find answers with the one listed first.
    key.Bifs = {{"data\\one.bif", {{"alpha", 2017, "a"}, {"Beta", 3, "b"}}},
                {"data\\two.bif", {{"ALPHA", 2017, "second"}, {"gamma", 2017, "g"}}}};
    TKeyIndex k;
    ASSERT_TRUE(k.OpenBytes(key.Bytes())) << k.Error();
    ASSERT_EQ(k.Entries().size(), 4u);
    EXPECT_EQ(k.Bifs()[1].Name, "data\\two.bif");
    EXPECT_EQ(TKeyIndex::BifPath(k.Bifs()[1]), "data/two.bif");
    const TKeyEntry* a = k.Find("Alpha", 2017);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Bif(), 0u);
    const TKeyEntry* g = k.Find("gamma", 2017);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Bif(), 1u);
    // An id holds both numbers, the BIF above bit 20 and the place within that BIF below it. gamma
    // is the second resource of the second file, so both are 1.
    EXPECT_EQ(g->Index(), 1u);
    EXPECT_EQ(k.Find("beta", 2017), nullptr);
    EXPECT_NE(k.Find("beta", 3), nullptr);
}

// The name field is 16 bytes wide and padded only when the name is shorter. A reader waiting for a
// zero would run on into the type that follows.
TEST(KeyIndex, SixteenCharacterNamesHaveNoTerminator) {
    TKey key;
    key.Bifs = {{"x.bif", {{"abcdefghijklmnop", 2017, ""}}}};
    TKeyIndex k;
    ASSERT_TRUE(k.OpenBytes(key.Bytes()));
    EXPECT_EQ(k.Entries()[0].ResRef, "abcdefghijklmnop");
}

// Each case gives a name, a length to cut to, an offset with the number or text to write there,
// and the expected reason. In "truncated_keys" two keys from 89 need 89 + 2 * 22 = 133 bytes and
// 100 are left. In "bif_number" 89 + 22 + 18 is the id of the second key, and 5 << 20 makes it
// name BIF 5 where only BIF 0 exists.
class KeyIndexDamaged : public ::testing::TestWithParam<TDamage> {};

TEST_P(KeyIndexDamaged, IsRefusedWithItsReason) {
    const TDamage& c = GetParam();
    TKey key;
    key.Bifs = {{"data\\one.bif", {{"alpha", 2017, "a"}, {"beta", 2017, "b"}}}};
    TBytes b = key.Bytes();
    c.Apply(b);
    TKeyIndex k;
    EXPECT_FALSE(k.OpenBytes(b));
    EXPECT_NE(k.Error().find(c.Reason), std::string::npos) << k.Error();
    // A refused index must not answer from the part it had read before the damage.
    EXPECT_EQ(k.Find("alpha", 2017), nullptr);
}

// Offsets: file table at 64 (12 bytes), name "data\one.bif" at 76 (13 bytes), keys at 89.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyIndexDamaged,
    ::testing::Values(TDamage{"signature", 0, 0, 0, "XEY ", "not a resource index"},
                      TDamage{"short", 40, 0, 0, nullptr, "too short for its header"},
                      TDamage{"version", 0, 4, 0x20203256, nullptr, "is not V1"},
                      TDamage{"bif_count", 0, 8, 0x10000000, nullptr, "file table of"},
                      TDamage{"truncated_keys", 100, 0, 0, nullptr, "key table of 2 keys"},
                      TDamage{"name_offset", 0, 64 + 4, 0xFFFFFF00, nullptr, "name of BIF 0"},
                      TDamage{"bif_number", 0, 89 + 22 + 18, 5u << 20, nullptr,
                              "names BIF 5 of 1"}),
    [](const auto& info) { return std::string(info.param.Case); });

TEST(BifFile, ReadsOneResourceByPlaceAndChecksIt) {
    TScratchDir dir;
    const std::vector<TBifResource> res = {{"a", 2017, "first"}, {"b", 3, "second!"}};
    WriteBytes(dir / "x.bif", BifBytes(res));
    TBifFile bif;
    ASSERT_TRUE(bif.Open(dir / "x.bif")) << bif.Error();
    EXPECT_EQ(bif.Count(), 2u);
    TBytes out;
    ASSERT_TRUE(bif.Read(1, 3, out)) << bif.Error();
    EXPECT_EQ(ToText(out), "second!");
    ASSERT_TRUE(bif.Read(0, 2017, out));
    EXPECT_EQ(ToText(out), "first");
    // The type passed in comes from the index and is compared with the one in the BIF's own table,
    // so an index that does not fit its data file gives an error and not the wrong bytes.
    EXPECT_FALSE(bif.Read(0, 3, out)); // the index says another type
    EXPECT_NE(bif.Error().find("is of type 2017"), std::string::npos) << bif.Error();
    // Places count from 0, so with two resources 2 is the first one outside.
    EXPECT_FALSE(bif.Read(2, 2017, out));
    EXPECT_NE(bif.Error().find("resource 2 of 2"), std::string::npos) << bif.Error();
}

TEST(BifFile, DamagedTablesAndTruncatedData) {
    TScratchDir dir;
    // Every case below damages its own copy of these bytes, so each refusal has a single cause.
    TBytes good = BifBytes({{"a", 2017, "first"}, {"b", 2017, "second"}});

    TBytes wrongId = good;
    PatchWord(wrongId, 20 + 16, 7); // entry 1 carries id 7
    WriteBytes(dir / "id.bif", wrongId);
    TBifFile bif;
    // Opening succeeds in spite of the wrong id, because entries are checked one at a time when
    // they are read.
    ASSERT_TRUE(bif.Open(dir / "id.bif"));
    TBytes out;
    EXPECT_FALSE(bif.Read(1, 2017, out));
    EXPECT_NE(bif.Error().find("carries id 7"), std::string::npos) << bif.Error();

    TBytes cut = good;
    cut.resize(cut.size() - 3); // the last resource loses its end
    WriteBytes(dir / "cut.bif", cut);
    // The header and table are whole, so the file opens and resource 0 still reads; only the
    // resource that lost its end fails.
    ASSERT_TRUE(bif.Open(dir / "cut.bif"));
    EXPECT_TRUE(bif.Read(0, 2017, out));
    EXPECT_FALSE(bif.Read(1, 2017, out));
    EXPECT_NE(bif.Error().find("runs past the end"), std::string::npos) << bif.Error();
    // out held "first" from the read before. A failed read has to empty it, or the caller could
    // take old bytes for the result.
    EXPECT_TRUE(out.empty());

    TBytes table = good;
    // The word at 8 is the entry count. A table of 1000 entries needs 16000 bytes, so Open itself
    // refuses the file, before any read.
    PatchWord(table, 8, 1000); // more entries than the file holds
    WriteBytes(dir / "table.bif", table);
    EXPECT_FALSE(bif.Open(dir / "table.bif"));
    EXPECT_NE(bif.Error().find("resource table of 1000"), std::string::npos) << bif.Error();

    TBytes sig = good;
    sig[0] = 'X';
    WriteBytes(dir / "sig.bif", sig);
    EXPECT_FALSE(bif.Open(dir / "sig.bif"));
    EXPECT_NE(bif.Error().find("not a BIF V1"), std::string::npos);

    // Two bytes are less than the header, so the length has to be checked before any header field
    // is read.
    WriteBytes(dir / "tiny.bif", TBytes{'B', 'I'});
    EXPECT_FALSE(bif.Open(dir / "tiny.bif"));
    EXPECT_NE(bif.Error().find("too short"), std::string::npos);
}
