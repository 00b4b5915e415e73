// Telling the second game's structures (UTF-8 texts, tint Entries) from the first game's
// (code-page texts).
#include "StructureFixtures.h"
#include "structures/Header_TextKind.h"

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// Checks the verdict from the bottom up: a byte-level UTF-8 test, then the kind found over a
// structure's texts, then the field labels that decide when those texts are plain ASCII.
// WrittenBySecondGame needs either a text kind of Utf8 or a tint label; ASCII alone proves
// nothing. Structures are built in memory, with a fresh TNwnData for each case.
TEST(TextKind, Utf8IsCheckedSequenceBySequence) {
    // Well-formed lead and continuation bits are not enough: F4 90 80 80 decodes to 0x110000, one
    // past the last code point, and C0 AF to 0x2F, which fits in one byte.
    const struct {
        std::string Text;
        bool Valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"Tr\xC3\xA4ume", true},            // ä
        {"\xD0\x9C\xD0\xB8\xD1\x80", true}, // Мир
        {"\xE2\x82\xAC", true},             // €
        {"\xF0\x9F\x90\x89", true},         // a dragon, past the BMP
        {"Tr\xE4ume", false},               // windows-1252 ä
        {"\xCC\xE8\xF0", false},            // windows-1251 Мир
        {"\xC3", false},                    // cut short
        {"\x80", false},                    // a continuation alone
        {"\xC0\xAF", false},                // overlong "/"
        {"\xE0\x80\xAF", false},            // overlong, three bytes
        {"\xED\xA0\x80", false},            // a surrogate
        {"\xF4\x90\x80\x80", false},        // past U+10FFFF
        {"\xC3\xA4\xE4", false},            // good, then a code-page byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.Text), c.Valid) << c.Text;
}

// One malformed text outweighs valid ones: in the last case E4 opens a three-byte sequence but "u"
// follows, so the kind is SingleByte despite the valid FirstName.
TEST(TextKind, EveryTextOfTheStructureCounts) {
    const struct {
        const char* Name;
        std::string Text;      // a STRING
        std::string Localised; // the second string of a STRREF
        TTextKind Kind;
    } cases[] = {
        {"ascii only", "Ann", "Smith", TTextKind::Ascii},
        {"utf-8 string", "J\xC3\xBCrgen", "Smith", TTextKind::Utf8},
        {"utf-8 in a localised string", "Ann", "Tr\xC3\xA4ume", TTextKind::Utf8},
        {"code page", "J\xFCrgen", "Smith", TTextKind::SingleByte},
        {"code page wins over utf-8", "J\xC3\xBCrgen", "Tr\xE4ume", TTextKind::SingleByte},
    };
    for (const auto& c : cases) {
        TNwnData data;
        TBicEntry* root = MakeRoot(data);
        AddText(data, root, "FirstName", c.Text);
        TBicElement* description = Add(data, root, "Description", TypeSTRREF);
        // With ASCII in front, a scan stopping at the first string would call the third case
        // Ascii.
        description->Value.StrRef().AddString("Plain", 0);
        description->Value.StrRef().AddString(c.Localised, 2);
        AddText(data, root, "TemplateResRef", "nw_ann", TypeRESREF);
        EXPECT_EQ(TextKindOf(data), c.Kind) << c.Name;
        EXPECT_EQ(WrittenBySecondGame(data), c.Kind == TTextKind::Utf8) << c.Name;
    }
}

// The texts stay ASCII, so the label alone must carry the verdict, in either letter case and
// without an underscore.
TEST(TextKind, TintEntriesAreTheSecondGames) {
    for (const char* label : {"Tintable", "Tint_Hair", "tint_head"}) {
        TNwnData data;
        TBicEntry* root = MakeRoot(data, "UTC ");
        AddText(data, root, "FirstName", "Ann");
        AddStruct(data, root, label, 0);
        EXPECT_TRUE(HasSecondGameFields(data)) << label;
        EXPECT_TRUE(WrittenBySecondGame(data)) << label;
        EXPECT_EQ(TextKindOf(data), TTextKind::Ascii) << label;
    }
    // The counter-case: a colour field without the tint prefix leaves both answers false.
    TNwnData first;
    TBicEntry* root = MakeRoot(first, "UTC ");
    AddText(first, root, "FirstName", "Ann");
    AddInt(first, root, "Color_Hair", 3, TypeUINT8);
    EXPECT_FALSE(HasSecondGameFields(first));
    EXPECT_FALSE(WrittenBySecondGame(first));
}

} // namespace
} // namespace vesk::test
