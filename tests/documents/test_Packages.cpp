// Packages: reading a resource out of a package, refusing broken or foreign packages, the
// header of a new package, and the rebuild around one new or replaced resource.
#include "DocumentFixtures.h"
#include "ScriptedUI.h"

#include "documents/Class_NwnFile.h"
#include "structures/Header_Packages.h"
#include "documents/Header_Settings.h"
#include "structures/Header_Files.h"
#include "structures/Header_Version.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

using namespace vesk;
using namespace vesk::test;

namespace {

// The one description string of a new package, right after the header; the record of the
// first resource of a package without one, right after the header and its one key.
constexpr std::size_t Description = PackageHeader::Size;
// With a 160-byte header and a 24-byte key this is 184. It holds only for one key and no
// description, since each further key or description byte moves the resource list back.
constexpr std::size_t OneResource = PackageHeader::Size + PackageKey::Size;

// Goes through a local structure, so callers get plain bytes to put in a package. Equal first
// names must give equal bytes: tests call this again later and compare the result with what a
// package holds.
TBytes CharacterBytes(const std::string& first) {
    TNwnData d;
    MakeCharacter(d, first, "Smith");
    return GffBytes(d);
}

// Also used after a load that failed, where the tests expect an empty string and not a leftover
// name.
std::string FirstName(TNwnData& d) {
    return GetElementText(d, "FirstName");
}

// Compares with the raw fields of the C library: tm_year counts from 1900 and tm_yday from 0, so 1
// January 2024 is stored as 124 and 0. Local time is used, not UTC.
void ExpectTodaysBuildDate(const TBytes& b) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(Int32At(b, PackageHeader::BuildYear), local.tm_year);
    EXPECT_EQ(Int32At(b, PackageHeader::BuildDay), local.tm_yday);
}

// Resource data in key order right after the lists, without gaps: the layout this writer keeps.
void ExpectCompactLayout(const TBytes& b) {
    // The counts and offsets come from the package under test, so the checks follow the chain
    // header, description, keys, records, data. With a 12-byte description and one key the
    // expected offsets are 160, 172, 196, and 204 for the first data byte.
    const std::int32_t n = Int32At(b, PackageHeader::EntryCount);
    const std::int32_t keys = Int32At(b, PackageHeader::KeyListOffset);
    const std::int32_t list = Int32At(b, PackageHeader::ResourceListOffset);
    EXPECT_EQ(Int32At(b, PackageHeader::LocalizedStringOffset), 160);
    EXPECT_EQ(keys, 160 + Int32At(b, PackageHeader::LocalizedStringSize));
    EXPECT_EQ(list, keys + std::int32_t(PackageKey::Size) * n);
    // Holds where the next resource must begin. It starts right behind the last record and grows
    // by each stored length, so a gap, an overlap or data out of key order fails at the first
    // resource concerned.
    std::int32_t pos = list + std::int32_t(PackageResource::Size) * n;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::size_t record = std::size_t(list) + PackageResource::Size * std::size_t(i);
        EXPECT_EQ(Int32At(b, record + PackageResource::Offset), pos) << "resource " << i;
        pos += Int32At(b, record + PackageResource::Length);
    }
    // After the last resource the running position must be the file size, which rules out bytes
    // left over at the end.
    EXPECT_EQ(static_cast<std::size_t>(pos), b.size());
    // 29 words of 4 bytes are the 116 bytes that end the 160-byte header; a new or rebuilt package
    // has them all zero.
    for (int w = 0; w < 29; ++w)
        EXPECT_EQ(Int32At(b, PackageHeader::Reserved + 4 * std::size_t(w)), 0);
}

} // namespace

// ---- Reading --------------------------------------------------------------------------------

TEST(PackageRead, BrokenOrForeignPackagesAnswerACodeWithoutAsking) {
    const TBytes bic = CharacterBytes("Ann");
    // Takes the package by value, so each case breaks one word of its own copy while the package
    // it started from stays whole for the next case.
    auto patched = [](TBytes b, std::size_t pos, std::int32_t v) {
        PatchWord(b, pos, static_cast<std::uint32_t>(v));
        return b;
    };
    // Two resources would normally bring up the picker and one would load at once, so the cases
    // cover both ways through the load. With two, a picker count of 0 shows that the refusal came
    // before the question.
    const TBytes two = BuildPackage({{"a", 2015, bic}, {"b", 2015, bic}});
    const TBytes one = BuildPackage({{"a", 2015, bic}});
    // With two keys the key list spans bytes 160 to 208 and the resource list 208 to 224, so a cut
    // at 180 falls inside the first key.
    TBytes truncated(two.begin(), two.begin() + 180);
    TRawLayout v11;
    v11.Version = "V1.1";
    TRawLayout unknownSig;
    unknownSig.Signature = "XYZ ";
    // Each case names the exact code. 0x7FFFFFFF entries of 24 bytes need more than 32 bits for
    // their total; a resource list 4 bytes before the end has no room for its 16 bytes; a length
    // equal to the file size overruns because the data starts behind the lists. A wrong version is
    // an unknown format, while a wrong signature counts as unexpected data when loading.
    struct {
        const char* What;
        TBytes Bytes;
        TResult Result;
    } cases[] = {
        {"shorter than 56 bytes", TBytes(two.begin(), two.begin() + 50), ResultUnexpectedData},
        {"no entries", BuildPackage({}), ResultUnexpectedData},
        {"version V1.1", BuildPackage({{"a", 2015, bic}, {"b", 2015, bic}}, v11),
         ResultUnknownFormat},
        {"version V1.1, one entry", BuildPackage({{"a", 2015, bic}}, v11), ResultUnknownFormat},
        {"unknown signature", BuildPackage({{"a", 2015, bic}}, unknownSig), ResultUnexpectedData},
        {"negative entry count", patched(two, PackageHeader::EntryCount, -3), ResultUnexpectedData},
        {"huge entry count", patched(two, PackageHeader::EntryCount, 0x7FFFFFFF),
         ResultUnexpectedData},
        {"key list outside", patched(two, PackageHeader::KeyListOffset, 0x7FFFFF00),
         ResultUnexpectedData},
        {"negative key list", patched(two, PackageHeader::KeyListOffset, -24),
         ResultUnexpectedData},
        {"resource list outside",
         patched(two, PackageHeader::ResourceListOffset, static_cast<std::int32_t>(two.size()) - 4),
         ResultUnexpectedData},
        {"truncated in the lists", truncated, ResultUnexpectedData},
        {"resource past the end",
         patched(one, OneResource + PackageResource::Length, static_cast<std::int32_t>(one.size())),
         ResultUnexpectedData},
        {"negative resource offset", patched(one, OneResource + PackageResource::Offset, -100),
         ResultUnexpectedData},
        {"resource no structure", BuildPackage({{"a", 2017, TBytes(300, 'x')}}),
         ResultUnknownFormat},
    };
    TScratchDir dir;
    for (const auto& c : cases) {
        const std::string file = dir / "broken.erf";
        WriteBytes(file, c.Bytes);
        TScriptedUI ui;
        TNwnData d;
        // The loader works on the structure passed to it, so d must outlive dFile and is where the
        // result of a load is checked.
        TNwnPackageData dFile(d);
        dFile.UI = &ui;
        EXPECT_EQ(dFile.LoadFromFile(file), c.Result) << c.What;
        EXPECT_FALSE(d.Loaded) << c.What;
        EXPECT_EQ(ui.Count("PickResource"), 0) << c.What;
        // The hourglass is counted, so each one begun has to be ended on the error paths too; a
        // depth above 0 would leave the wait cursor showing.
        EXPECT_EQ(ui.HourglassDepth, 0) << c.What;
    }
    // No interface is set here: a missing file has to be answered by its code alone.
    TNwnData d;
    TNwnPackageData dFile(d);
    EXPECT_EQ(dFile.LoadFromFile(dir / "missing.erf"), ResultFileNotFound);
}

// The name has 16 characters and so fills the name field of the key with no NUL behind it. Reading
// on to a terminator would run into the following fields, so the name has to come back at exactly
// 16 characters.
TEST(PackageRead, OneResourceLoadsWithoutAskingAndIsRemembered) {
    TScratchDir dir;
    const std::string file = dir / "one.erf";
    WriteBytes(file, BuildPackage({{"abcdefghijklmnop", 2027, CharacterBytes("Ann")}}));
    TScriptedUI ui;
    TNwnData d;
    TNwnPackageData dFile(d);
    dFile.UI = &ui;
    ASSERT_EQ(dFile.LoadFromFile(file), ResultSucceeded);
    EXPECT_TRUE(d.Loaded);
    EXPECT_EQ(FirstName(d), "Ann");
    EXPECT_EQ(dFile.ResName, "abcdefghijklmnop");
    // The type number 2027 is remembered as its upper-case extension, the form in which the tests
    // also see types in the picker rows.
    EXPECT_EQ(dFile.ResTypeText, "UTC");
    EXPECT_EQ(dFile.FileName, file);
    EXPECT_EQ(ui.Count("PickResource"), 0);
    EXPECT_EQ(ui.HourglassDepth, 0);
}

// A loose structure file past 4 GiB (a sparse one here) is refused by its size before any of
// it is read; the same bytes in a file of ordinary size load.
TEST(PackageRead, ALooseStructurePast4GiBIsTooLargeAndNotRead) {
    TScratchDir dir;
    const std::string file = dir / "huge.bic";
    WriteBytes(file, CharacterBytes("Ann"));
    TNwnData d;
    TNwnPackageData dFile(d);
    // The load at ordinary size has to succeed first; it shows that the content is good and that
    // only the size can cause the later refusal.
    ASSERT_EQ(dFile.LoadFromFile(file), ResultSucceeded);
    std::error_code ec;
    // Growing the file leaves its first bytes as they were and adds zeros, so the start still
    // reads as a valid structure. One byte over the limit is the smallest size to be refused.
    std::filesystem::resize_file(file, MaxStructureSize + 1, ec);
    // Not every file system can hold such a file, so a failed resize skips the test rather than
    // failing it.
    if (ec) GTEST_SKIP() << "no sparse file of 4 GiB in the scratch folder: " << ec.message();
    EXPECT_EQ(dFile.LoadFromFile(file), ResultTooLarge);
    // The same structure was loaded a moment ago, so this also shows that a refused load clears
    // the earlier state.
    EXPECT_FALSE(d.Loaded);
    EXPECT_EQ(dFile.FileName, file);
}

// A package is read at its header, its two lists and the chosen resource only: with the data
// of the other resources cut off, the picker still lists them all and the chosen one loads.
TEST(PackageRead, OnlyTheIndexAndTheChosenResourceAreRead) {
    TScratchDir dir;
    const std::string file = dir / "cut.erf";
    const TBytes ann = CharacterBytes("Ann");
    WriteBytes(file, BuildPackage({{"ann", 2015, ann},
                                   {"bob", 2015, CharacterBytes("Bob")},
                                   {"cid", 2015, CharacterBytes("Cid")}}));
    // The three first names are equally long, so the structures are too. The cut takes all of the
    // last resource and the final 10 bytes of the second, and leaves the first one complete.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - ann.size() - 10);

    const TFileReader reader(file);
    EXPECT_EQ(DetectFileKindOf(reader), TFileKind::Erf);
    TPackageIndex index;
    // The index is accepted although two records point past the end of the file: their data is
    // checked when a resource is read, not when the lists are.
    ASSERT_EQ(ReadPackageIndex(reader, index), ResultSucceeded);
    ASSERT_EQ(index.Keys.size(), 3u);
    EXPECT_EQ(ReadResource(reader, index.Keys[0]).View().size(), ann.size());
    // At this level a short read is an exception; the loads below show that LoadFromFile turns the
    // same condition into a result code.
    EXPECT_THROW(ReadResource(reader, index.Keys[2]), EStreamError);

    struct TCase {
        int Row;
        TResult Result;
        const char* First;
    };
    // The rows are one whole, one partly cut and one missing resource. Each round uses a new
    // structure, so an empty first name cannot come from an earlier round.
    for (const TCase c : {TCase{0, ResultSucceeded, "Ann"}, TCase{1, ResultUnexpectedData, ""},
                          TCase{2, ResultUnexpectedData, ""}}) {
        TScriptedUI ui;
        int rows = 0;
        // Stands in for the dialog: it counts the rows on offer, sets the chosen one and returns
        // true for OK. The count is taken before the load can fail, so it is 3 for the cut
        // resources as well.
        ui.OnPickResource = [&](TPickRes& p) {
            rows = static_cast<int>(p.Rows.size());
            p.Row = c.Row;
            return true;
        };
        TNwnData d;
        TNwnPackageData dFile(d);
        dFile.UI = &ui;
        EXPECT_EQ(dFile.LoadFromFile(file), c.Result) << "row " << c.Row;
        EXPECT_EQ(rows, 3);
        EXPECT_EQ(FirstName(d), c.First);
    }
}

// The key list is read a part at a time: a list longer than a part gives the same keys, in
// order, as the whole index; names keep a NUL inside them and lose only the trailing ones.
TEST(PackageRead, KeysReadPartByPartAreTheWholeIndex) {
    // 5000 keys of 24 bytes make a key list of 120,000 bytes. The data sizes run from 0 to 6, so
    // empty resources occur throughout the list.
    TScratchDir dir;
    const std::string file = dir / "many.hak";
    std::vector<TRawResource> res;
    for (int i = 0; i < 5000; ++i)
        res.push_back({"r" + std::to_string(i), i % 3 ? 2015 : 2027, TBytes(i % 7, 0x41)});
    // These rows get the names at the edges: 16 characters with no room for a NUL, a NUL in the
    // middle, exactly half the field, and none at all.
    res[1].Name = "abcdefghijklmnop";
    // The explicit length of 5 is needed, as a string made from the literal alone would end at the
    // NUL and be just "ab".
    res[2].Name = std::string("ab\0cd", 5);
    res[3].Name = "abcdefgh";
    res[4].Name = "";
    const TBytes bytes = BuildPackage(res);
    WriteBytes(file, bytes);

    // The same bytes read from memory as a whole index are the reference for the keys that the
    // file reader hands out one at a time.
    TMemoryStream stream(bytes);
    TPackageIndex whole;
    ASSERT_EQ(ReadPackageIndex(stream, whole), ResultSucceeded);
    ASSERT_EQ(whole.Keys.size(), res.size());
    EXPECT_EQ(whole.Keys[2].Name, res[2].Name);
    EXPECT_EQ(whole.Keys[3].Name, "abcdefgh");
    EXPECT_EQ(whole.Keys[4].Name, "");

    const TFileReader reader(file);
    TMODHeader header;
    std::vector<TPackageKey> seen;
    ASSERT_EQ(ReadPackageKeys(reader, header, [&](const TPackageKey& k) { seen.push_back(k); }),
              ResultSucceeded);
    EXPECT_EQ(header.EntryCount, 5000);
    // Asserted before the loop, because the loop indexes both lists with the same number.
    ASSERT_EQ(seen.size(), whole.Keys.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].Name, whole.Keys[i].Name) << i;
        EXPECT_EQ(seen[i].Type, whole.Keys[i].Type) << i;
        EXPECT_EQ(seen[i].Offset, whole.Keys[i].Offset) << i;
        EXPECT_EQ(seen[i].Size, whole.Keys[i].Size) << i;
    }

    // A resource list that runs past the end is refused before any key is handed out.
    WriteBytes(file, TBytes(bytes.begin(), bytes.end() - 5000 * 7));
    // The data is 14,995 bytes (714 rounds of 0 to 6, then 0 and 1), so cutting 35,000 also takes
    // 20,005 bytes of the 40,000-byte resource list. The key list itself is still complete, and
    // yet no key may be handed out.
    const TFileReader cut(file);
    int handed = 0;
    EXPECT_EQ(ReadPackageKeys(cut, header, [&](const TPackageKey&) { ++handed; }),
              ResultUnexpectedData);
    EXPECT_EQ(handed, 0);
}

// The listing's lines are put together by hand, whole fields at a time: every kind of name
// (blanks around it, a NUL inside, 8, 9 and 16 bytes, none, bytes above 127), unknown types
// and sizes of every width, also across the parts the lists are read in, give the lines of
// "%-16s %-4s %10lld" (with a NUL inside a name kept as a byte of its field).
TEST(PackageRead, ListingLinesAreThoseOfTheFormat) {
    TScratchDir dir;
    const std::string file = dir / "names.erf";
    // The name with a NUL inside is built with its length, like the others in this test file, so
    // that the NUL and the text behind it reach the package.
    const std::vector<std::string> names = {"plain",    "abcdefghijklmnop",
                                            "abcdefgh", "abcdefghi",
                                            "",         " lead",
                                            "  ",       "trail \t",
                                            "a b",      std::string("ab\0cd", 5),
                                            "\x01x",    "caf\xc3\xa9",
                                            "\x7f",     "!"};
    // Known and unknown types are mixed, so the extension column is filled both from real
    // extensions and from the text used for a type without one.
    const std::vector<std::int32_t> types = {2015, 10, 12345, -1, 2017};
    // The smallest 32-bit value is written as a subtraction because 2147483648 by itself does not
    // fit an int. With its sign it has 11 characters, one more than the column, and so makes the
    // longest line.
    const std::vector<std::int32_t> sizes = {
        0, 7, 10, 99, 100, 1000, 65536, 999999999, 2147483647, -1, -2147483647 - 1};
    std::vector<TRawResource> res;
    // There are 14 names, 5 types and 11 sizes, with no common factor between any two of these
    // counts. Every combination therefore comes up once in 770 rows, and 2100 rows hold each at
    // least twice.
    for (std::size_t i = 0; i < 2100; ++i)
        res.push_back({names[i % names.size()], types[i % types.size()], TBytes(1, 0x41)});
    TBytes bytes = BuildPackage(res);
    // The sizes are the resource list's words, whatever data there is: a listing reads no data.
    const std::size_t resourceList = WordAt(bytes, 28);
    for (std::size_t i = 0; i < res.size(); ++i)
        PatchWord(bytes, resourceList + 8 * i + 4,
                  static_cast<std::uint32_t>(sizes[i % sizes.size()]));
    WriteBytes(file, bytes);

    const TFileReader reader(file);
    TPackageIndex index;
    // Succeeds with negative sizes and with sizes far beyond the file, so whoever goes on to read
    // a resource's data has to check its size at that point.
    ASSERT_EQ(ReadPackageIndex(reader, index), ResultSucceeded);
    std::string want;
    for (const TPackageKey& k : index.Keys) {
        // The name is cut and padded by hand because %s would stop at a NUL inside it; the rest of
        // the line holds no such byte and can go through snprintf.
        std::string name = KeyDisplayName(k).substr(0, 16);
        name.resize(16, ' ');
        // The longest rest is a blank, 4 characters of type, a blank, 11 of size and a line feed,
        // 18 in all, so 64 leaves ample room.
        char rest[64];
        std::snprintf(rest, sizeof rest, " %-4s %10lld\n", ResTypeToExt(k.Type).c_str(),
                      static_cast<long long>(k.Size));
        want += name + rest;
    }
    std::string got;
    TMODHeader header;
    // The callback gets the records in parts and appends each part's lines, so joining them also
    // shows that no line is lost or doubled at the border of two parts.
    ASSERT_EQ(ReadPackageRecords(reader, header,
                                 [&](const TPackageRecords& records) {
                                     // The caller provides the room: ListingLineMax bytes for each
                                     // record of the part. The question marks make a byte that the
                                     // formatter skipped stand out in the comparison.
                                     std::string part(records.Count * ListingLineMax, '?');
                                     const char* end = FormatPackageListing(records, part.data());
                                     // Lines can be shorter than the maximum, so only the bytes up
                                     // to the returned end belong to the listing.
                                     got.append(part.data(),
                                                static_cast<std::size_t>(end - part.data()));
                                 }),
              ResultSucceeded);
    EXPECT_EQ(header.EntryCount, 2100);
    // Has to hold before the slices below are taken, since substr throws when it starts beyond the
    // end of a string.
    ASSERT_EQ(got.size(), want.size());
    // Compares slices of 34 characters at equal places, 60 at most, so a mismatch shows a short
    // piece of text near the first difference. The slices are not whole lines: a usual line is 16
    // + 1 + 4 + 1 + 10 + 1 = 33 characters. The full comparison follows.
    for (std::size_t line = 0; line * 34 < want.size() && line < 60; ++line)
        EXPECT_EQ(got.substr(line * 34, 34), want.substr(line * 34, 34)) << line;
    EXPECT_EQ(got, want);
}

// The data lies in the opposite order to the keys, so a loader that took the second block of data
// instead of following the record of key 1 could still get the outer resources wrong. Three blocks
// over one file cover a choice, a cancel and a row of unknown type.
TEST(PackageRead, SeveralResourcesAskAndLoadTheChosenOne) {
    TScratchDir dir;
    const std::string file = dir / "several.sav";
    TRawLayout layout;
    layout.Signature = "SAV ";
    layout.ReverseData = true; // the data of the keys in reverse order
    layout.ToolsetGap = true;
    WriteBytes(file, BuildPackage({{"first", 2015, CharacterBytes("Ann")},
                                   {"abcdefghijklmnop", 2027, CharacterBytes("Bob")},
                                   {"odd", 5, TBytes(200, 'z')}},
                                  layout));
    {
        TScriptedUI ui;
        std::vector<TResRow> shown;
        // Copies the rows so they can be checked after the load, then calls the ready-made handler
        // for row 1 on the same dialog data.
        ui.OnPickResource = [&](TPickRes& p) {
            shown = p.Rows;
            return ui.SelectResource(1)(p);
        };
        TNwnData d;
        TNwnPackageData dFile(d);
        dFile.UI = &ui;
        ASSERT_EQ(dFile.LoadFromFile(file), ResultSucceeded);
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[0].Name, "first");
        EXPECT_EQ(shown[0].Type, "BIC");
        EXPECT_EQ(shown[1].Name, "abcdefghijklmnop");
        EXPECT_EQ(shown[1].Type, "UTC");
        EXPECT_EQ(shown[2].Type, "???");
        EXPECT_EQ(FirstName(d), "Bob");
        EXPECT_EQ(dFile.ResName, "abcdefghijklmnop");
        EXPECT_EQ(dFile.ResTypeText, "UTC");
        EXPECT_GT(ui.HourglassCount, 0);
        EXPECT_EQ(ui.HourglassDepth, 0);
    }
    {
        // With no handler set, the scripted interface answers the picker as a cancel.
        TScriptedUI ui; // cancelled
        TNwnData d;
        TNwnPackageData dFile(d);
        dFile.UI = &ui;
        EXPECT_EQ(dFile.LoadFromFile(file), ResultUserCancelled);
        EXPECT_FALSE(d.Loaded);
        TNwnData headless;
        TNwnPackageData headlessFile(headless); // no interface answers as a cancel
        EXPECT_EQ(headlessFile.LoadFromFile(file), ResultUserCancelled);
    }
    {
        TScriptedUI ui; // a "???" row, confirmed: examined, and no structure
        // The answer is queued for the one question that such a row raises. Confirming it does not
        // make the resource loadable: it is then examined like the rest and fails on its content.
        ui.Answers = {TModalResult::Yes};
        ui.OnPickResource = ui.SelectResource(2);
        TNwnData d;
        TNwnPackageData dFile(d);
        dFile.UI = &ui;
        EXPECT_EQ(dFile.LoadFromFile(file), ResultUnknownFormat);
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{NotItpLoadQuestion});
    }
}

// ---- Writing --------------------------------------------------------------------------------

TEST(PackageWrite, HeaderOfANewPackage) {
    TMemoryStream s;
    // The type text is fitted to the 8 bytes at the start of the header: the longer one loses
    // "XYZ" here, and "ERF" is filled up with blanks further down.
    WritePackageHeader(s, "HAK V1.0XYZ", 1234, "desc");
    TBytes b(s.View().begin(), s.View().end());
    ASSERT_EQ(b.size(), 160u + 8 + 4);
    EXPECT_EQ(TextAt(b, 0, 8), "HAK V1.0");
    // The description block is two words and 4 characters, 12 bytes, so the key list belongs at
    // 160 + 12 = 172. With no entries it takes no room and the resource list has the same offset.
    const std::int32_t words[] = {1, 12, 0, 160, 172, 172}; // language count to resource list
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Int32At(b, PackageHeader::LanguageCount + 4 * i), words[i]) << i;
    EXPECT_EQ(Int32At(b, PackageHeader::DescriptionStrRef), 1234);
    ExpectTodaysBuildDate(b);
    EXPECT_EQ(Int32At(b, Description + PackageString::Language), 0);
    EXPECT_EQ(Int32At(b, Description + PackageString::Length), 4);
    EXPECT_EQ(TextAt(b, Description + PackageString::Text, 4), "desc");

    TMemoryStream shortType;
    WritePackageHeader(shortType, "ERF", -1, "");
    EXPECT_EQ(TextAt(TBytes(shortType.View().begin(), shortType.View().end()), 0, 8), "ERF     ");
}

TEST(PackageWrite, SavingIntoAMissingPackageCreatesIt) {
    // The version goes into the description of a new package, so it is pinned to make the expected
    // text the same in every build.
    SetVersionSource([] { return TFileVersion{0, 3, 1, 65}; });
    TScratchDir dir;
    for (const char* ext : {"erf", "mod"}) {
        const std::string file = dir / (std::string("new.") + ext);
        TNwnData d;
        TNwnPackageData dFile(d);
        MakeCharacter(d, "Ann", "Smith");
        ASSERT_EQ(dFile.SaveIntoPackage(file, "hero", 2015), ResultSucceeded);
        const TBytes b = ReadBytes(file);
        ASSERT_GT(b.size(), 160u);
        // The description is the resource name, the help address and the version line, parted by
        // line feeds.
        const std::string desc = "hero\n" + HelpForumAddress() + "\nCreated with Vesk, v0.3.1.65";
        // The signature follows from the extension of the file name, so "new.mod" starts with "MOD
        // V1.0".
        EXPECT_EQ(TextAt(b, 0, 8), UpperCase(ext) + " V1.0");
        EXPECT_EQ(Int32At(b, PackageHeader::LanguageCount), 1);
        // The 8 bytes on top are the language and length words in front of the text; together with
        // the 160-byte header they give the 168 used for the key list below.
        EXPECT_EQ(Int32At(b, PackageHeader::LocalizedStringSize),
                  static_cast<std::int32_t>(desc.size()) + 8);
        EXPECT_EQ(Int32At(b, PackageHeader::EntryCount), 1);
        EXPECT_EQ(Int32At(b, PackageHeader::KeyListOffset),
                  168 + static_cast<std::int32_t>(desc.size()));
        EXPECT_EQ(Int32At(b, PackageHeader::DescriptionStrRef), -1);
        EXPECT_EQ(Int32At(b, Description + PackageString::Language), 0);
        EXPECT_EQ(TextAt(b, Description + PackageString::Text, desc.size()), desc);
        ExpectCompactLayout(b);
        ExpectTodaysBuildDate(b);
        auto res = ReadResources(b);
        ASSERT_EQ(res.size(), 1u);
        EXPECT_EQ(res[0].Name, "hero");
        EXPECT_EQ(res[0].ResId, 0);
        EXPECT_EQ(res[0].Type, 2015);
        EXPECT_EQ(res[0].Data, GffBytes(d));

        // Loads the new package into a second structure and compares entry by entry, so the loader
        // must accept what the writer made, and with a single resource it does so without an
        // interface.
        TNwnData back;
        TNwnPackageData backFile(back);
        ASSERT_EQ(backFile.LoadFromFile(file), ResultSucceeded);
        ExpectSameEntry(d.RootEntry(), back.RootEntry(), "root");
        EXPECT_EQ(backFile.ResName, "hero");
        EXPECT_EQ(backFile.ResTypeText, "BIC");
    }
    // The listing covers the whole scratch folder, so a temporary file left by either save would
    // show up here.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"new.erf", "new.mod"}));
}

TEST(PackageWrite, ReplacingKeepsEveryOtherResourceWhateverTheDataOrder) {
    TScratchDir dir;
    const std::string file = dir / "game.sav";
    TRawLayout layout;
    layout.Signature = "SAV ";
    layout.Description = "my saved game";
    layout.ReverseData = true;
    layout.ToolsetGap = true;
    // The fourth value is the stored resource id. The ids 7, 3, 9 and 1 differ from the key
    // positions, so a rebuild that renumbered every key would be noticed; the empty resource
    // checks that a length of 0 survives.
    const std::vector<TRawResource> old = {{"module", 2014, CharacterBytes("Mod"), 7},
                                           {"hero", 2015, CharacterBytes("Ann"), 3},
                                           {"empty", 10, {}, 9},
                                           {"abcdefghijklmnop", 2017, TBytes(333, 'q'), 1}};
    WriteBytes(file, BuildPackage(old, layout));

    TNwnData d;
    TNwnPackageData dFile(d);
    MakeCharacter(d, "Bea", "Jones");
    ASSERT_EQ(dFile.SaveIntoPackage(file, "hero", 2015), ResultSucceeded);
    const TBytes b = ReadBytes(file);
    EXPECT_EQ(TextAt(b, 0, 8), "SAV V1.0");
    EXPECT_EQ(TextAt(b, Description + PackageString::Text, 13), "my saved game");
    // The source had its data in reverse, and still the rebuilt file must be in key order without
    // gaps: a save normalises the layout while it keeps the contents.
    ExpectCompactLayout(b);
    ExpectTodaysBuildDate(b);
    auto res = ReadResources(b);
    ASSERT_EQ(res.size(), old.size());
    for (std::size_t i = 0; i < old.size(); ++i) {
        EXPECT_EQ(res[i].Name, old[i].Name) << i;
        EXPECT_EQ(res[i].Type, old[i].Type) << i;
        // Only the replaced key is renumbered: hero stood at index 1 with id 3 and now has id 1.
        // The others keep ids that do not match their positions.
        if (i == 1) {
            EXPECT_EQ(res[i].ResId, 1) << "the replaced key takes its index";
            EXPECT_EQ(res[i].Data, GffBytes(d));
        } else {
            EXPECT_EQ(res[i].ResId, old[i].ResId) << i;
            EXPECT_EQ(res[i].Data, old[i].Data) << i;
        }
    }

    // A second save into the rebuilt file replaces the same key again.
    SetElementText(d, "FirstName", "Cid");
    // This time the source is a file laid out by the writer itself, so reading and rebuilding its
    // own output is covered as well.
    ASSERT_EQ(dFile.SaveIntoPackage(file, "hero", 2015), ResultSucceeded);
    auto again = ReadResources(ReadBytes(file));
    ASSERT_EQ(again.size(), old.size());
    EXPECT_EQ(again[1].Data, GffBytes(d));
    EXPECT_EQ(again[3].Data, old[3].Data);
}

// The three saves build on each other: the first leaves one key, the second makes it two and the
// third three. Name and type together identify a resource, with the case of the name ignored.
TEST(PackageWrite, NamesAndTypesOfTheTargetKey) {
    TScratchDir dir;
    const std::string file = dir / "a.erf";
    WriteBytes(file, BuildPackage({{"hero", 2015, CharacterBytes("Ann")}}));
    TNwnData d;
    TNwnPackageData dFile(d);
    MakeCharacter(d, "Bea", "Jones");
    ASSERT_EQ(dFile.SaveIntoPackage(file, "HERO", 2015),
              ResultSucceeded); // case differs: the same key
    ASSERT_EQ(dFile.SaveIntoPackage(file, "hero", 2027),
              ResultSucceeded); // type differs: a new key
    ASSERT_EQ(dFile.SaveIntoPackage(file, "abcdefghijklmnopqrs", -1),
              ResultSucceeded); // cut to 16, type -1
    const TBytes b = ReadBytes(file);
    auto res = ReadResources(b);
    ASSERT_EQ(res.size(), 3u);
    EXPECT_EQ(res[0].Name, "hero") << "a replaced resource keeps its stored name";
    EXPECT_EQ(res[1].Type, 2027);
    EXPECT_EQ(res[2].Name, "abcdefghijklmnop");
    EXPECT_EQ(res[2].ResId, 2);
    // Keys are 24 bytes apart, so the third one starts 48 bytes into the key list. The raw bytes
    // are read here because a decoded name would not show whether a NUL was stored.
    const std::size_t key2 =
        static_cast<std::size_t>(Int32At(b, PackageHeader::KeyListOffset)) + PackageKey::Size * 2;
    EXPECT_EQ(TextAt(b, key2 + PackageKey::Name, 16), "abcdefghijklmnop")
        << "16 characters, no NUL";
    // A type of -1 has all bits set, and the 4 bytes from the type field onwards have to hold just
    // that.
    EXPECT_EQ(TextAt(b, key2 + PackageKey::Type, 4), std::string(4, '\xFF'));
}

// Every save that names its resource finds the existing key without regard to case, as the
// game does, and keeps the stored name: a second key of the same name would never be read.
TEST(PackageWrite, ANamedSaveReplacesTheKeyWhateverItsCase) {
    TScratchDir dir;
    const std::string file = dir / "m.mod";
    WriteBytes(file, BuildPackage({{"module", 2014, CharacterBytes("Old")},
                                   {"Hero", 2015, CharacterBytes("Ann")}}));
    struct TCase {
        const char* Name;
        std::int32_t Type;
        std::size_t Replaced;
        const char* Stored;
    };
    const TCase cases[] = {
        {"Module", 2014, 0, "module"}, {"MODULE", 2014, 0, "module"}, {"hero", 2015, 1, "Hero"}};
    // All cases run on the same file, each on the result of the one before. A save that added a
    // key instead of replacing one would raise the count of 2 at once.
    for (const TCase& c : cases) {
        TNwnData d;
        TNwnPackageData dFile(d);
        // The character is named after the case, so the stored data tells which save wrote it.
        MakeCharacter(d, c.Name, "Smith");
        ASSERT_EQ(dFile.SaveIntoPackage(file, c.Name, c.Type), ResultSucceeded) << c.Name;
        const auto res = ReadResources(ReadBytes(file));
        ASSERT_EQ(res.size(), 2u) << c.Name << ": no second key";
        EXPECT_EQ(res[c.Replaced].Name, c.Stored);
        EXPECT_EQ(res[c.Replaced].ResId, static_cast<std::int32_t>(c.Replaced));
        EXPECT_EQ(res[c.Replaced].Data, CharacterBytes(c.Name));
    }
    // A structure loaded from the package goes back into its own resource.
    TScriptedUI ui;
    ui.OnPickResource = ui.SelectResource(0);
    TNwnData d;
    TNwnPackageData dFile(d);
    dFile.UI = &ui;
    ASSERT_EQ(dFile.LoadFromFile(file), ResultSucceeded);
    // Changes only the case of the remembered name between load and save. The empty file name then
    // sends the save back to where the structure came from, and it must still find "module".
    dFile.ResName = "MoDuLe";
    SetElementText(d, "FirstName", "Back");
    ASSERT_EQ(dFile.SaveDocument(""), ResultSucceeded);
    const auto res = ReadResources(ReadBytes(file));
    ASSERT_EQ(res.size(), 2u);
    EXPECT_EQ(res[0].Name, "module");
    EXPECT_EQ(res[0].Data, GffBytes(d));
}

// With no description the lists move up against the header. Adding a second resource gives keys at
// 160, records at 160 + 48 = 208 and data from 224.
TEST(PackageWrite, DescriptionlessPackageGetsItsKeyListAt160) {
    TScratchDir dir;
    const std::string file = dir / "bare.hak";
    TRawLayout layout;
    layout.Signature = "HAK ";
    WriteBytes(file, BuildPackage({{"x", 2015, CharacterBytes("Ann")}}, layout));
    TNwnData d;
    TNwnPackageData dFile(d);
    MakeCharacter(d, "Bea", "Jones");
    ASSERT_EQ(dFile.SaveIntoPackage(file, "y", 2015), ResultSucceeded);
    const TBytes b = ReadBytes(file);
    EXPECT_EQ(Int32At(b, PackageHeader::LanguageCount), 0);
    EXPECT_EQ(Int32At(b, PackageHeader::LocalizedStringSize), 0);
    EXPECT_EQ(Int32At(b, PackageHeader::KeyListOffset), 160);
    ExpectCompactLayout(b);
    EXPECT_EQ(ReadResources(b).size(), 2u);
}

// The blocks share one structure, one file object and mostly one package, so their order matters:
// cancel, replace, replace through a new name, add, and last a package that does not exist yet.
// Each block sets its own interface, as the one before ends with its block.
TEST(PackageWrite, TargetResourceDialogChoosesWhereToSave) {
    TScratchDir dir;
    const std::string file = dir / "a.erf";
    const std::vector<TRawResource> old = {{"module", 2014, CharacterBytes("Mod")},
                                           {"hero", 2015, CharacterBytes("Ann")}};
    WriteBytes(file, BuildPackage(old));
    const TBytes before = ReadBytes(file);

    TNwnData d;
    TNwnPackageData dFile(d);
    MakeCharacter(d, "Bea", "Jones");
    // The remembered name and type decide which row is preset. The lower-case "bic" must match the
    // row shown as "BIC".
    dFile.ResName = "hero";
    dFile.ResTypeText = "bic";
    {
        TScriptedUI ui; // the dialog is preset on the structure's own key; cancelled
        dFile.UI = &ui;
        // Kept only to tell whether the dialog was opened; it is not followed once the call is
        // over, so the values to check are copied inside the handler.
        TPickResInto* seen = nullptr;
        std::vector<TResRow> rows;
        bool newChecked = true;
        int row = -1;
        ui.OnPickResourceInto = [&](TPickResInto& p) {
            seen = &p;
            rows = p.Rows;
            newChecked = p.NewChecked;
            row = p.Row;
            return false;
        };
        EXPECT_EQ(dFile.SaveIntoPackage(file, "", -1), ResultUserCancelled);
        ASSERT_TRUE(seen);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].Name, "hero");
        EXPECT_EQ(rows[1].Type, "BIC");
        EXPECT_FALSE(newChecked);
        EXPECT_EQ(row, 1);
        EXPECT_EQ(ReadBytes(file), before) << "cancelled: nothing written";
        EXPECT_TRUE(ui.Asked.empty());
        EXPECT_EQ(ui.Count("ProcessMessages"), 1);
    }
    {
        TScriptedUI ui; // replace the preset row: asked first, No writes nothing
        dFile.UI = &ui;
        // Runs the dialog's own OK step and returns its answer. That step asks the replace
        // question through the interface, so a No there ends the save as a cancel.
        ui.OnPickResourceInto = [&](TPickResInto& p) { return p.OKPressed(&ui); };
        ui.Answers = {TModalResult::No};
        EXPECT_EQ(dFile.SaveIntoPackage(file, "", -1), ResultUserCancelled);
        ASSERT_EQ(ReadResources(ReadBytes(file)).size(), 2u);
        EXPECT_EQ(ReadResources(ReadBytes(file))[1].Data, old[1].Data);
        // The handler stays set and only the answer changes. The recorded questions add up over
        // both saves, which is why two equal texts are expected.
        ui.Answers = {TModalResult::Yes};
        ASSERT_EQ(dFile.SaveIntoPackage(file, "", -1), ResultSucceeded);
        EXPECT_EQ(ui.Texts(),
                  (std::vector<std::string>{ReplaceResourceQuestion("hero.bic", "a.erf"),
                                            ReplaceResourceQuestion("hero.bic", "a.erf")}));
        auto res = ReadResources(ReadBytes(file));
        ASSERT_EQ(res.size(), 2u);
        EXPECT_EQ(res[1].Data, GffBytes(d));
        EXPECT_EQ(res[0].Data, old[0].Data);
    }
    {
        // A new resource with the name and type of an existing key replaces it (never a second
        // key of that name), after the same question; another name is added without one.
        TScriptedUI ui;
        dFile.UI = &ui;
        // The question names the stored key, "hero.bic", and not the "HERO" typed for the new
        // resource, so the user sees what would be replaced.
        ui.OnPickResourceInto = ui.NewResource("HERO", "BIC");
        ui.Answers = {TModalResult::Yes};
        ASSERT_EQ(dFile.SaveIntoPackage(file, "", -1), ResultSucceeded);
        EXPECT_EQ(ui.Texts(),
                  std::vector<std::string>{ReplaceResourceQuestion("hero.bic", "a.erf")});
        auto res = ReadResources(ReadBytes(file));
        ASSERT_EQ(res.size(), 2u);
        EXPECT_EQ(res[1].Name, "hero");
        EXPECT_EQ(res[1].Data, GffBytes(d));
        // Clears the question of the save before, so the check below speaks for the added resource
        // alone.
        ui.Asked.clear();
        ui.OnPickResourceInto = ui.NewResource("hero2", "BIC");
        ASSERT_EQ(dFile.SaveIntoPackage(file, "", -1), ResultSucceeded);
        EXPECT_TRUE(ui.Asked.empty());
        res = ReadResources(ReadBytes(file));
        ASSERT_EQ(res.size(), 3u);
        EXPECT_EQ(res[2].Name, "hero2");
        EXPECT_EQ(res[2].Type, 2015);
    }
    {
        TScriptedUI ui; // no package yet: a new one named after FirstName
        dFile.UI = &ui;
        // With neither name nor type remembered, the dialog has to propose both from the structure
        // itself.
        dFile.ResName.clear();
        dFile.ResTypeText.clear();
        std::string name;
        bool replaceEnabled = true;
        ui.OnPickResourceInto = [&](TPickResInto& p) {
            name = p.Name;
            replaceEnabled = p.ReplaceEnabled;
            return p.OKPressed(&ui);
        };
        const std::string fresh = dir / "fresh.erf";
        ASSERT_EQ(dFile.SaveIntoPackage(fresh, "", -1), ResultSucceeded);
        EXPECT_EQ(name, "Bea");
        // There is no package yet and hence no row to replace, so only a new resource can be
        // chosen.
        EXPECT_FALSE(replaceEnabled);
        auto res = ReadResources(ReadBytes(fresh));
        ASSERT_EQ(res.size(), 1u);
        EXPECT_EQ(res[0].Name, "bea") << "stored in the lower case the game looks up";
        EXPECT_EQ(res[0].Type, 2015) << "type from the signature BIC";
    }
}

TEST(PackageWrite, RefusedTargetsStayUntouchedAndSaySo) {
    const TBytes bic = CharacterBytes("Ann");
    TRawLayout v11;
    v11.Version = "V1.1";
    TRawLayout unknownSig;
    unknownSig.Signature = "XYZ ";
    // Two resources put the lists at 160 to 208 and 208 to 224.
    TBytes outside = BuildPackage({{"a", 2015, bic}, {"b", 2015, bic}});
    // 160 + 48 + 8 is the second record, and byte 7 of it is the top byte of the little-endian
    // size word. 0x7F there makes the size at least 0x7F000000, over two thousand million bytes.
    outside[160 + 48 + 8 + 7] = 0x7F; // size of resource 1 far beyond the end
    TBytes negative = BuildPackage({{"a", 2015, bic}});
    // Bytes 16 to 19 are the entry count. FE FF FF FF, lowest byte first, is -2.
    negative[16] = 0xFE;
    negative[17] = negative[18] = negative[19] = 0xFF;
    // When saving, another signature is an unknown format, whereas loading the same kind of file
    // answers unexpected data. The cut at 200 falls inside the second key, before the patched
    // size, so that case fails on its lists.
    struct {
        const char* What;
        TBytes Bytes;
        TResult Result;
    } cases[] = {
        {"a plain structure", bic, ResultUnknownFormat},
        {"a V1.1 package", BuildPackage({{"a", 2015, bic}}, v11), ResultUnknownFormat},
        {"a package of another signature", BuildPackage({{"a", 2015, bic}}, unknownSig),
         ResultUnknownFormat},
        {"a resource outside the file", outside, ResultUnexpectedData},
        {"a negative entry count", negative, ResultUnexpectedData},
        {"a truncated package", TBytes(outside.begin(), outside.begin() + 200),
         ResultUnexpectedData},
    };
    for (const auto& c : cases) {
        TScratchDir dir;
        const std::string file = dir / "target.erf";
        WriteBytes(file, c.Bytes);
        TScriptedUI ui;
        TNwnData d;
        TNwnPackageData dFile(d);
        dFile.UI = &ui;
        MakeCharacter(d, "Bea", "Jones");
        EXPECT_EQ(dFile.SaveIntoPackage(file, "b", 2015), c.Result) << c.What;
        EXPECT_TRUE(ui.Asked.empty()) << c.What; // the save only answers; its caller tells
        // The save flow shows the refusal, once; a package is never asked about as a whole.
        TNwnFile doc(&ui);
        MakeCharacter(doc.Data, "Bea", "Jones");
        // Any question would be answered with Yes, that is in favour of writing, so an unchanged
        // target shows that the refusal did not depend on the user.
        ui.DefaultAnswer = TModalResult::Yes;
        // Returns true although nothing is written, so the outcome has to be read from the message
        // and the untouched file, not from this value.
        EXPECT_TRUE(doc.SaveAs(false, nullptr, {}, {}, TSaveTarget::Package, file)) << c.What;
        EXPECT_EQ(ReadBytes(file), c.Bytes) << c.What;
        EXPECT_EQ(dir.Files(), std::vector<std::string>{"target.erf"}) << c.What;
        // The interface is the one used for the direct save above, so a single text in total means
        // that only the save flow spoke.
        EXPECT_EQ(ui.Texts(), (std::vector<std::string>{ResultMessage(c.Result)})) << c.What;
        EXPECT_EQ(ui.Count("PickResourceInto"), 0) << c.What;
    }
}

// Another program (one that takes no lock) rewrites the target while the user is still choosing
// where the save goes: the save fails with its reason and the other program's file stays.
TEST(PackageWrite, ATargetChangedWhileTheUserChoosesIsNotOverwritten) {
    TNwnData module;
    MakeModuleInfo(module, {{"Pat", "Ann", "Smith"}});
    const TBytes ifo = GffBytes(module);
    const TBytes bic = CharacterBytes("Ann");
    // A valid package, so the refusal must come from the change itself and not from a format that
    // cannot be written to.
    const TBytes theirs = BuildPackage({{"theirs", 2015, bic}});
    // IntoList picks the save to run. The first case stops at the resource dialog and the other
    // two at the list dialog, so both flows are held to the same rule.
    const struct {
        const char* What;
        const char* File;
        TBytes Before;
        bool IntoList;
    } cases[] = {
        {"into a package, choosing the resource", "target.erf", BuildPackage({{"a", 2015, bic}}),
         false},
        {"into the list of a loose file", "module.ifo", ifo, true},
        {"into the list of a package", "game.sav", BuildPackage({{"module", 2014, ifo}}), true},
    };
    for (const auto& c : cases) {
        TScratchDir dir;
        const std::string file = dir / c.File;
        WriteBytes(file, c.Before);
        TScriptedUI ui;
        ui.DefaultAnswer = TModalResult::Yes; // "Replace a.bic in target.erf?"
        // Called from inside the dialog handlers, which places the foreign write after the save
        // has read the target for its choices and before it writes.
        auto meanwhile = [&] { WriteBytes(file, theirs); };
        ui.OnPickResourceInto = [&](TPickResInto& p) {
            meanwhile();
            return ui.ReplaceRow(0)(p);
        };
        ui.OnPickList = [&](TPickList& b) {
            meanwhile();
            return ui.ChooseNode("(Pat) Ann Smith")(b);
        };
        TNwnData d;
        TNwnPackageData dFile(d);
        dFile.UI = &ui;
        MakeCharacter(d, "Bea", "Jones");
        const TResult r =
            c.IntoList ? dFile.SaveIntoList(file).Result : dFile.SaveIntoPackage(file, "", -1);
        EXPECT_EQ(r, ResultTargetChanged) << c.What << ": saved over the other program's file";
        // The code alone is not enough: the text for the user has to name the reason too.
        EXPECT_NE(dFile.ErrorText.find("changed by another program"), std::string::npos)
            << c.What << ": " << dFile.ErrorText;
        EXPECT_EQ(ReadBytes(file), theirs) << c.What;
        // The scratch folder holds just the target, so the abandoned save has removed whatever it
        // had prepared.
        EXPECT_EQ(dir.Files(), std::vector<std::string>{c.File}) << c.What << ": nothing left";
    }
}

TEST(PackageRead, ALabelPastTheLabelTableIsAResultWithTheTablesEmpty) {
    TBytes b = CharacterBytes("Ann");
    // Word 16 of a structure's header is the offset of its element records. Each record is three
    // words with the label index second, so +4 patches the label of the first element. Index 500
    // is beyond the labels a character has.
    const std::int32_t elements = Int32At(b, 16);
    PatchWord(b, static_cast<std::size_t>(elements) + 4, 500);
    TScratchDir dir;
    WriteBytes(dir / "pc.bic", b);
    TNwnData d;
    TNwnPackageData dFile(d);
    EXPECT_EQ(dFile.LoadFromFile(dir / "pc.bic"), ResultBadOffset);
    EXPECT_FALSE(d.Loaded);
    // The fault turns up while the tables are being filled, so this checks that nothing half read
    // stays in the structure after the failed load.
    EXPECT_EQ(d.Entries.Count(), 0);
    EXPECT_EQ(d.Elements.Count(), 0);
    EXPECT_TRUE(d.Labels.empty());
}

TEST(PackageWrite, AtomicWriterLeavesTheOldFileUnlessCommitted) {
    TScratchDir dir;
    const std::string file = dir / "keep.erf";
    WriteBytes(file, TBytes{1, 2, 3});
    {
        // The inner block is essential: the writer gives up its work when it goes out of scope
        // without Commit, and the old bytes can be checked only after that.
        TAtomicFileWriter w(file);
        w.Write(TBytes{9, 9});
    } // no Commit: an error path
    EXPECT_EQ(ReadBytes(file), (TBytes{1, 2, 3}));
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"keep.erf"});
    {
        TAtomicFileWriter w(file);
        // Successive writes are appended in order, so 4, 5 and then 6 become one file of three
        // bytes that replaces the old three.
        w.Write(TBytes{4, 5});
        w.Write(TBytes{6});
        w.Commit();
    }
    EXPECT_EQ(ReadBytes(file), (TBytes{4, 5, 6}));
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"keep.erf"});
    // An unusable target is reported when the writer is made, before a caller has produced any
    // data for it.
    EXPECT_THROW(TAtomicFileWriter(dir / "no-such-folder/x.erf"), EStreamError);

    // A source that ends early fails the copy; the target stays as it was.
    WriteBytes(dir / "source.bin", TBytes(100, 7));
    {
        TFileReader source(dir / "source.bin");
        TAtomicFileWriter w(file);
        // The arguments are offset and length. The first copy fits and has already put 50 bytes in
        // the writer when 90 + 20 = 110 runs past the 100 bytes of the source, so the target must
        // survive a writer that is partly filled.
        w.CopyFrom(source, 10, 50);
        EXPECT_THROW(w.CopyFrom(source, 90, 20), EStreamError);
    }
    EXPECT_EQ(ReadBytes(file), (TBytes{4, 5, 6}));
    {
        TFileReader source(dir / "source.bin");
        TAtomicFileWriter w(file);
        w.CopyFrom(source, 10, 50);
        w.Commit();
    }
    EXPECT_EQ(ReadBytes(file), TBytes(50, 7));
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"keep.erf", "source.bin"}));
}

// ---- Real packages ------------------------------------------------------------------------

class SamplePackages : public ::testing::TestWithParam<const char*> {};

TEST_P(SamplePackages, ListLoadAndReplaceOneResource) {
    // VESK_SAMPLES_DIR has to be a string literal, since the "/" is joined to it by the compiler.
    const std::string sample = std::string(VESK_SAMPLES_DIR "/") + GetParam();
    // Without the sample files there is nothing to test, so the test is skipped and does not fail.
    if (!FileExists(sample)) GTEST_SKIP() << "samples folder absent";
    TMemoryStream stream = TMemoryStream::LoadFromFile(sample);
    TPackageIndex index;
    ASSERT_EQ(ReadPackageIndex(stream, index), ResultSucceeded);
    ASSERT_FALSE(index.Keys.empty());

    // Every ITP resource loads through the picker.
    int itp = -1;
    for (std::size_t i = 0; i < index.Keys.size(); ++i) {
        // Resources of other types are passed over, because choosing one of them would not give a
        // structure.
        if (!IsItpTypeText(ResTypeToExt(index.Keys[i].Type))) continue;
        TScriptedUI ui;
        ui.OnPickResource = ui.SelectResource(static_cast<int>(i));
        TNwnData d;
        TNwnPackageData dFile(d);
        dFile.UI = &ui;
        EXPECT_EQ(dFile.LoadFromFile(sample), ResultSucceeded) << index.Keys[i].Name;
        EXPECT_EQ(dFile.ResName, KeyDisplayName(index.Keys[i]));
        // Remembers the first match only, as the resource to be replaced below; -1 means that the
        // package has none.
        if (itp < 0) itp = static_cast<int>(i);
    }

    // Replace one resource (or add one, when the package holds no structure) and reopen.
    TScratchDir dir;
    const std::string file = dir / GetParam();
    // The save rewrites its target, so it works on a copy. The copy keeps the file name and with
    // it the extension.
    std::filesystem::copy_file(sample, file);
    const auto before = ReadResources(ReadBytes(file));
    TNwnData d;
    TNwnPackageData dFile(d);
    MakeCharacter(d, "Sample", "Writer");
    const std::string name = itp >= 0 ? KeyDisplayName(index.Keys[itp]) : "added";
    const std::int32_t type = itp >= 0 ? index.Keys[itp].Type : 2015;
    ASSERT_EQ(dFile.SaveIntoPackage(file, name, type), ResultSucceeded);
    const TBytes b = ReadBytes(file);
    ExpectCompactLayout(b);
    const auto after = ReadResources(b);
    // For an added resource the target is the index just past the old ones. The loop below then
    // skips nothing and compares every old resource, and after[target] is the new last one.
    const std::size_t target = itp >= 0 ? static_cast<std::size_t>(itp) : before.size();
    ASSERT_EQ(after.size(), before.size() + (itp >= 0 ? 0 : 1));
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i == target) continue;
        EXPECT_EQ(after[i].Name, before[i].Name) << i;
        EXPECT_EQ(after[i].ResId, before[i].ResId) << i;
        EXPECT_EQ(after[i].Type, before[i].Type) << i;
        EXPECT_EQ(after[i].Data, before[i].Data) << "resource " << i << " changed";
    }
    EXPECT_EQ(after[target].Data, GffBytes(d));
    // The description block is carried over unchanged.
    const TBytes old = ReadBytes(sample);
    // The rebuilt file has its description right after the header, while in the sample the offset
    // is read from the header, as another program may have put it elsewhere. Each text uses its
    // own stored size, so a changed length fails too.
    EXPECT_EQ(TextAt(b, PackageHeader::Size,
                     static_cast<std::size_t>(Int32At(b, PackageHeader::LocalizedStringSize))),
              TextAt(old,
                     static_cast<std::size_t>(Int32At(old, PackageHeader::LocalizedStringOffset)),
                     static_cast<std::size_t>(Int32At(old, PackageHeader::LocalizedStringSize))));
}

INSTANTIATE_TEST_SUITE_P(Samples, SamplePackages,
                         ::testing::Values("rollnw_test_module.mod",
                                           "rollnw_hak_with_description.hak"),
                         [](const auto& info) {
                             // Test names may not contain a dot, so the extension is dropped
                             // together with the 7-character prefix: "rollnw_test_module.mod" has
                             // its dot at 18, and 18 - 7 = 11 characters give "test_module". A new
                             // sample needs a prefix of the same length.
                             std::string n = info.param;
                             return n.substr(7, n.find('.') - 7);
                         });
