// Type names, resource types, result texts, the stream readers, file kinds, the package
// header and the version text.
#include "PackageLayout.h"
#include "StructureFixtures.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_Version.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

// Codes 0 to 19 have names of their own, the last four in stars. Past either end the answer is
// UNLISTED: 20 is the first code after the table, 255 the highest byte, and -1 the case that an
// upper bound check alone would let through.
TEST(Codes, TypeNamesCoverTheTableAndNothingElse) {
    EXPECT_EQ(TypeName(0), "UINT8");
    EXPECT_EQ(TypeName(12), "STRREF");
    EXPECT_EQ(TypeName(15), "LIST");
    EXPECT_EQ(TypeName(16), "*TEXT*");
    EXPECT_EQ(TypeName(17), "*UNSPECIFIED*");
    EXPECT_EQ(TypeName(18), "*VARIANT*");
    EXPECT_EQ(TypeName(19), "*INVALID*");
    EXPECT_EQ(TypeName(20), "UNLISTED");
    EXPECT_EQ(TypeName(255), "UNLISTED");
    EXPECT_EQ(TypeName(-1), "UNLISTED");
}

// A code without a text of its own falls back to the general message, so 19 and the far larger 200
// read the same and a caller can print whatever number it holds.
TEST(Codes, ResultTexts) {
    EXPECT_EQ(ResultText(4), "Succeeded.");
    EXPECT_EQ(ResultText(8), "Bad offset. File corrupt, or an unrecognised type / structure.");
    EXPECT_EQ(ResultText(14), "No obvious Entries for a player character were found.");
    EXPECT_EQ(ResultText(15),
              "The file is too large for the format: a structure file holds at most 4 GiB.");
    EXPECT_EQ(ResultText(16), "The file could not be read or written.");
    EXPECT_EQ(ResultText(18), "The structure refers back to one of its own Entries.");
    EXPECT_EQ(ResultText(19), "Unspecified error.");
    EXPECT_EQ(ResultText(200), "Unspecified error.");
}

// The numbers are pinned because the texts are looked up by number: inserting an enumerator in the
// middle would shift the later ones and pair them with the wrong message.
TEST(Codes, ResultsKeepTheirValuesAndPrintByName) {
    EXPECT_EQ(static_cast<int>(ResultSucceeded), 4);
    EXPECT_EQ(static_cast<int>(ResultNoPlayerFound), 14);
    EXPECT_EQ(ResultText(ResultBadOffset), ResultText(8));
    // What a failing comparison of two results shows.
    EXPECT_EQ(::testing::PrintToString(ResultBadOffset), "ResultBadOffset");
    EXPECT_EQ(::testing::PrintToString(ResultUnknownError), "ResultUnknownError");
    EXPECT_EQ(::testing::PrintToString(ResultNoPlayerFound), "ResultNoPlayerFound");
    EXPECT_EQ(::testing::PrintToString(ResultTooLarge), "ResultTooLarge");
    EXPECT_EQ(::testing::PrintToString(ResultTargetChanged), "ResultTargetChanged");
    // A value without an enumerator prints as its number, so a failing comparison stays readable
    // even then.
    EXPECT_EQ(::testing::PrintToString(static_cast<TResult>(19)), "TResult(19)");
}

TEST(Codes, ResourceTypesAgreeBothWays) {
    EXPECT_EQ(ExtToResType("  bic "), 2015);
    EXPECT_EQ(ExtToResType("bmu"), 8);
    EXPECT_EQ(ExtToResType("Utc"), 2027);
    EXPECT_EQ(ExtToResType("xyz"), -1);
    EXPECT_EQ(ExtToResType(""), -1);
    EXPECT_EQ(ResTypeToExt(5), "???");
    EXPECT_EQ(ResTypeToExt(2037), "GFF");
    EXPECT_EQ(ResTypeToExt(9999), "KEY");
    const auto& exts = ResTypeExtensions();
    ASSERT_EQ(exts.size(), 70u);
    EXPECT_EQ(exts.front(), "RES");
    EXPECT_EQ(exts.back(), "KEY");
    // The round trip fails if two extensions share one code, since the way back can answer just
    // one of them.
    for (const auto& ext : exts)
        EXPECT_EQ(ResTypeToExt(ExtToResType(ext)), ext) << ext;
    // These codes are gaps between used ones and must not borrow the name of a neighbour.
    for (int code : {5, 2004, 2006, 2019, 2020, 2021, 2028, 2034})
        EXPECT_EQ(ResTypeToExt(code), "???") << code;
}

// The lowest byte comes first: FE FF FF FF is 0xFFFFFFFE, which is -2 as a signed number. A
// refused read also answers -1, a value that a file may really hold, so the unmoved position is
// what tells the two apart.
TEST(Readers, ReadInt32IsLittleEndianAndRefusesShortReads) {
    TMemoryStream s(std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x02, 0x03});
    EXPECT_EQ(ReadInt32(s), -2);
    EXPECT_EQ(s.Position(), 4);
    EXPECT_EQ(ReadInt32(s), -1); // three bytes left
    EXPECT_EQ(s.Position(), 4);
}

// The five bytes a, 0, b, 0, 0 lose the last two and keep the inner nul, giving three characters.
// A short read changes neither the text nor the position, so the caller's old value survives.
TEST(Readers, ReadFixedTextDropsTrailingNulsOnly) {
    TMemoryStream s(std::vector<std::uint8_t>{'a', 0, 'b', 0, 0, 'x'});
    std::string text = "old";
    ReadFixedText(s, 5, text);
    EXPECT_EQ(text, std::string("a\0b", 3));
    ReadFixedText(s, 2, text); // one byte left: nothing read
    EXPECT_EQ(text, std::string("a\0b", 3));
    EXPECT_EQ(s.Position(), 5);
}

namespace {

// Puts the signature at byte 0 and the version at byte 4, cut to four bytes each, and leaves the
// rest zero. The tests rely on those zeros for header words they don't patch. The size must be at
// least 8 when both texts are full, as the writes are not checked against it.
std::vector<std::uint8_t> Image(const std::string& sig, const std::string& version,
                                std::size_t size) {
    std::vector<std::uint8_t> b(size, 0);
    for (std::size_t i = 0; i < sig.size() && i < 4; ++i)
        b[i] = static_cast<std::uint8_t>(sig[i]);
    for (std::size_t i = 0; i < version.size() && i < 4; ++i)
        b[4 + i] = static_cast<std::uint8_t>(version[i]);
    return b;
}

// Takes the bytes by value, so a test can pass an image, change it and pass it again.
TFileKind Kind(std::vector<std::uint8_t> b) {
    TMemoryStream s(std::move(b));
    return DetectFileKind(s);
}

} // namespace

TEST(FileKinds, SignaturesDecideRegardlessOfCaseAndBlanks) {
    // The nul-padded signature is built with an explicit length because a plain literal would end
    // at the nul.
    const struct {
        std::string Sig;
        TFileKind Kind;
    } cases[] = {{"BIC ", TFileKind::Bic}, {"bic ", TFileKind::Bic}, {std::string("BIC\0", 4), TFileKind::Bic},
                 {"ITP ", TFileKind::Itp}, {"DLG ", TFileKind::Dlg}, {"GIT ", TFileKind::Git},
                 {"GFF ", TFileKind::Gff}, {"FAC ", TFileKind::Fac}, {"UTI ", TFileKind::Uti},
                 {"UTC ", TFileKind::Utc}, {"UTT ", TFileKind::Utt}, {"UTS ", TFileKind::Uts},
                 {"UTE ", TFileKind::Ute}, {"UTD ", TFileKind::Utd}, {"UTP ", TFileKind::Utp},
                 {"UTM ", TFileKind::Utm}, {"UTW ", TFileKind::Utw}, {"SAV ", TFileKind::Sav},
                 {"HAK ", TFileKind::Hak}, {"ERF ", TFileKind::Erf}, {"NWM ", TFileKind::Nwm},
                 {"MOD ", TFileKind::Mod}, {" mod", TFileKind::Mod}};
    for (const auto& c : cases)
        EXPECT_EQ(Kind(Image(c.Sig, "XXXX", 200)), c.Kind) << c.Sig;
    // The version counts only for unknown signatures.
    EXPECT_EQ(Kind(Image("BIC ", "oops", 56)), TFileKind::Bic);
    // With the line above this marks the limit: 56 bytes are enough for a known signature, 55 are
    // not.
    EXPECT_EQ(Kind(Image("BIC ", "V3.2", 55)), TFileKind::Unknown); // too short
}

TEST(FileKinds, UnknownSignaturesByLayoutOrPackageHeader) {
    // Layout: list offset + list size equals the size.
    auto ifo = Image("IFO ", "V3.2", 100);
    // 90 + 10 = 100, exactly the image's size. One byte more breaks the equation, and so does a
    // version that starts with a small v.
    PatchWord(ifo, GffHeader::ListOffset, 90);
    PatchWord(ifo, GffHeader::ListSize, 10);
    EXPECT_EQ(Kind(ifo), TFileKind::Itp);
    auto longer = ifo;
    longer.push_back(0);
    EXPECT_EQ(Kind(longer), TFileKind::Unknown);
    auto noV = ifo;
    noV[4] = 'v';
    EXPECT_EQ(Kind(noV), TFileKind::Unknown);

    // A package of unknown signature: 29 reserved words from offset 44 are all zero.
    auto package = Image("ABC ", "V1.0", 160);
    // 44 + 29 * 4 = 160, so this is the smallest image that holds all the reserved words. Its list
    // offset and size are both zero, which keeps the layout rule from matching first.
    EXPECT_EQ(Kind(package), TFileKind::Package);
    auto reserved = package;
    // Byte 150 lies inside the reserved word that starts at 148; one bit set there is enough to
    // refuse the image.
    reserved[150] = 1;
    EXPECT_EQ(Kind(reserved), TFileKind::Unknown);
    EXPECT_EQ(Kind(Image("ABC ", "V1.0", 159)), TFileKind::Unknown); // a reserved word is missing
}

TEST(FileKinds, RealSamples) {
    const std::string dir = VESK_SAMPLES_DIR;
    // The samples are optional: without their folder the test is reported as skipped, not failed.
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "samples absent";
    const struct {
        const char* File;
        TFileKind Kind;
    } cases[] = {{"rollnw_module.ifo", TFileKind::Itp},
                 {"rollnw_test_area.are", TFileKind::Itp},
                 {"rollnw_testsorcpc1.bic", TFileKind::Bic},
                 {"rollnw_test_module.mod", TFileKind::Mod},
                 {"rollnw_hak_with_description.hak", TFileKind::Hak}};
    for (const auto& c : cases) {
        auto s = TMemoryStream::LoadFromFile(dir + "/" + c.File);
        EXPECT_EQ(DetectFileKind(s), c.Kind) << c.File;
    }
}

TEST(PackageHeader, ReadsTheNineNumbersAndTheYear) {
    auto b = Image("MOD ", "V1.0", 160);
    // The nine words from the language count to the description's string reference.
    const std::uint32_t words[] = {1, 20, 3, 160, 180, 252, 125, 44, 0xFFFFFFFFu};
    // The words lie side by side, four bytes each, so the order of the array is the order of the
    // header.
    for (std::size_t i = 0; i < 9; ++i)
        PatchWord(b, PackageHeader::LanguageCount + 4 * i, words[i]);
    TMemoryStream s(b);
    TMODHeader h;
    ReadPackageHeader(s, h);
    EXPECT_EQ(h.Kind, TFileKind::Mod);
    EXPECT_EQ(h.Signature, "MOD ");
    EXPECT_EQ(h.Version, "V1.0");
    EXPECT_EQ(h.LanguageCount, 1);
    EXPECT_EQ(h.LocalizedStringSize, 20);
    EXPECT_EQ(h.EntryCount, 3);
    EXPECT_EQ(h.LocalizedStringOffset, 160);
    EXPECT_EQ(h.KeyListOffset, 180);
    EXPECT_EQ(h.ResourceListOffset, 252);
    // The year is stored as a count from 1900: 125 + 1900 = 2025.
    EXPECT_EQ(h.BuildYear, 2025);
    EXPECT_EQ(h.BuildDay, 44);
    EXPECT_EQ(h.DescriptionStrRef, -1);

    // Twenty bytes end just after the entry count, which therefore reads as 0, while the offset
    // that follows is missing and reads as -1. The missing year stays -1 and does not become 1899.
    TMemoryStream shortStream(Image("ERF ", "V1.0", 20));
    TMODHeader partial;
    ReadPackageHeader(shortStream, partial);
    EXPECT_EQ(partial.Signature, "ERF ");
    EXPECT_EQ(partial.EntryCount, 0);
    EXPECT_EQ(partial.LocalizedStringOffset, -1);
    EXPECT_EQ(partial.BuildYear, -1);
    EXPECT_EQ(partial.Kind, TFileKind::Unknown); // shorter than any header
}

// The source is shared by the whole program, so the last step sets it back to null; that both
// checks the all-zero fallback and keeps the fake numbers out of later tests.
TEST(Version, TextJoinsTheFourNumbersUnpadded) {
    SetVersionSource([] { return TFileVersion{0, 3, 1, 65}; });
    EXPECT_EQ(VersionText(), "0.3.1.65");
    SetVersionSource([] { return TFileVersion{65535, 2, 3, 65535}; });
    EXPECT_EQ(VersionText(), "65535.2.3.65535");
    SetVersionSource(nullptr);
    EXPECT_EQ(VersionText(), "0.0.0.0");
}

TEST(TextHelpers, CaseFoldingIsAsciiOnly) {
    EXPECT_EQ(LowerCase("AbC\xC4"), "abc\xC4");
    EXPECT_EQ(UpperCase("aBc\xE4"), "ABC\xE4");
    EXPECT_TRUE(SameText("ClassList", "CLASSLIST"));
    EXPECT_FALSE(SameText("Class", "Classes"));
    // The length of 7 is given so that the closing nul belongs to the text and has to be trimmed
    // as well.
    EXPECT_EQ(Trim(std::string("\t bic \0", 7)), "bic");
    // The view variant cuts the same codes (8-bit bytes above 32 stay) without a copy.
    const std::string padded = " \x01\xA0name\xA0 \x1F";
    EXPECT_EQ(TrimView(padded), "\xA0name\xA0");
    // The view starts two bytes into the original, past the blank and the 0x01, which shows that
    // it points into that string and is valid only as long as the string is.
    EXPECT_EQ(TrimView(padded).data(), padded.data() + 2);
    EXPECT_EQ(TrimView(" \t\r\n"), "");
    EXPECT_EQ(Format("%-6s|%4d", "ab", 7), "ab    |   7");
}
