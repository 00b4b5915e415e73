// Element values and localised strings: fields, text conversions, type changes, byte forms.
#include "StructureFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vesk;
using namespace vesk::test;

namespace {

// Copies the whole content from the start, whatever the stream's position, so it can be used right
// after a write.
std::vector<std::uint8_t> Bytes(const TMemoryStream& s) {
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

} // namespace

TEST(Variant, CreationDefaultsOfEveryField) {
    TBicVariant v;
    EXPECT_EQ(v.Type(), TypeINVALID);
    EXPECT_EQ(v.Reference, -1);
    EXPECT_EQ(v.Struct(), nullptr);
    EXPECT_EQ(v.List(), nullptr);
    EXPECT_EQ(v.ToText(), "");
    // Signed integers start at -1 and unsigned ones at 0. CAPREF and LIST show their Reference,
    // which starts at -1. FLOAT and DOUBLE both start at 0.1, but the FLOAT is held in single
    // precision, and the nearest such value prints as 0.100000001490116 with 15 significant
    // digits.
    const struct {
        std::uint8_t Type;
        const char* Text;
    } defaults[] = {{TypeUINT8, "0"},    {TypeINT8, "-1"},  {TypeUINT16, "0"},
                    {TypeINT16, "-1"},   {TypeUINT32, "0"}, {TypeINT32, "-1"},
                    {TypeUINT64, "0"},   {TypeINT64, "-1"}, {TypeFLOAT, "0.100000001490116"},
                    {TypeDOUBLE, "0.1"}, {TypeSTRING, ""},  {TypeRESREF, ""},
                    {TypeSTRREF, ""},    {TypeDATREF, ""},  {TypeCAPREF, "-1"},
                    {TypeLIST, "-1"},    {TypeTEXT, ""},    {TypeUNSPECIFIED, ""}};
    for (const auto& d : defaults) {
        TBicVariant fresh;
        fresh.SetType(d.Type);
        EXPECT_EQ(fresh.ToText(), d.Text) << TypeName(d.Type);
    }
}

TEST(Variant, OtherFieldsKeepTheirValuesAcrossTypeChanges) {
    TBicVariant v;
    v.SetType(TypeINT32);
    v.SetInteger(77);
    v.SetType(TypeSTRING);
    v.SetText("hello");
    v.SetType(TypeUINT8);
    EXPECT_EQ(v.ToText(), "0"); // never set: the creation default
    v.SetInteger(300);
    EXPECT_EQ(v.AsInteger(), 44); // cut to 8 bits
    v.SetType(TypeINT32);
    // The write of 300 went to the UINT8 field, so the INT32 field still holds its own 77.
    EXPECT_EQ(v.AsInteger(), 77);
    v.SetType(TypeSTRING);
    EXPECT_EQ(v.ToText(), "hello");
    v.SetType(TypeFLOAT);
    EXPECT_EQ(v.AsUInt8(), 44); // the UINT8 field whatever the type
}

// The nested Entry and the List share the value's slot with the other fields, yet each is
// kept like any field: through type changes and whatever the type it was set under.
TEST(Variant, NestedEntryAndListAreKeptLikeEveryField) {
    // Both objects live on the stack and are compared by address: the variants below point at them
    // and must not free them.
    TBicEntry entry;
    TBicList list;
    TBicVariant v;
    v.SetType(TypeCAPREF);
    v.SetStruct(&entry);
    v.SetType(TypeINT32); // the Entry must not be taken for the INT32's bits
    EXPECT_EQ(v.AsInteger(), -1);
    // The integer write must not disturb the Entry kept from before, nor may the Entry show up in
    // the integer.
    v.SetInteger(5);
    EXPECT_EQ(v.Struct(), &entry);
    v.SetList(&list); // set under another type
    v.SetType(TypeLIST);
    EXPECT_EQ(v.List(), &list);
    EXPECT_EQ(v.Struct(), &entry);
    v.SetType(TypeINT32);
    EXPECT_EQ(v.AsInteger(), 5);

    TBicVariant fresh; // a fresh CAPREF and LIST hold none, and a LIST keeps its own
    fresh.SetType(TypeCAPREF);
    EXPECT_EQ(fresh.Struct(), nullptr);
    fresh.SetType(TypeLIST);
    EXPECT_EQ(fresh.List(), nullptr);
    fresh.SetList(&list);
    EXPECT_EQ(fresh.Struct(), nullptr);
    // Assign copies the pointer, not the List behind it. Clearing the original afterwards
    // therefore leaves the copy pointing at the same List.
    TBicVariant copy;
    copy.Assign(fresh);
    EXPECT_EQ(copy.List(), &list);
    fresh.SetList(nullptr);
    EXPECT_EQ(fresh.List(), nullptr);
    EXPECT_EQ(copy.List(), &list);
}

TEST(Variant, AsIntegerBySize) {
    // SetInteger keeps the low bits that fit the type, and AsInteger widens them again by the
    // type's sign: 200 in an INT8 is 200 - 256 = -56, and -1 in a UINT16 is 65535. A UINT32 has no
    // room for its upper half in the signed 32-bit result, so -5 comes back as -5.
    const struct {
        std::uint8_t Type;
        std::int32_t Set, Get;
    } cases[] = {{TypeUINT8, 255, 255},
                 {TypeINT8, -1, -1},
                 {TypeINT8, 200, -56},
                 {TypeUINT16, -1, 65535},
                 {TypeINT16, -2, -2},
                 {TypeUINT32, -5, -5},
                 {TypeINT32, INT32_MIN, INT32_MIN}};
    for (const auto& c : cases) {
        TBicVariant v;
        v.SetType(c.Type);
        v.SetInteger(c.Set);
        EXPECT_EQ(v.AsInteger(), c.Get) << TypeName(c.Type);
    }
    // The same bits read as text are unsigned: -1 becomes 2^32 - 1.
    TBicVariant big;
    big.SetType(TypeUINT32);
    big.SetInteger(-1);
    EXPECT_EQ(big.ToText(), "4294967295");
    for (std::uint8_t t : {TypeUINT64, TypeFLOAT, TypeSTRING, TypeLIST}) {
        TBicVariant other;
        other.SetType(t);
        other.SetInteger(5); // not an 8-32 bit type: unchanged
        EXPECT_EQ(other.AsInteger(), -1) << TypeName(t);
    }
}

TEST(Variant, FromTextTable) {
    // A refused text leaves the value as it was, here the creation default. Integers are
    // range-checked after parsing: INT32 takes 2147483647 but not one more. UINT32 takes "-1" as
    // its 32-bit pattern, while UINT8 refuses it. FLOAT refuses 3.5e38 because the largest single
    // is about 3.4e38. Numbers print with at most 15 significant digits, switching to an exponent
    // from 1E15 upwards and at 1E-6. CAPREF, LIST and TEXT answer true yet change nothing, so true
    // does not prove that something was stored.
    const struct {
        std::uint8_t Type;
        const char* Text;
        bool Accepted;
        const char* After; // ToText afterwards
    } cases[] = {
        {TypeUINT8, "255", true, "255"},
        {TypeUINT8, "256", false, "0"},
        {TypeUINT8, "-1", false, "0"},
        {TypeUINT8, "4294967296", true, "0"}, // low 32 bits are 0
        {TypeUINT8, " 12", true, "12"},
        {TypeUINT8, "12 ", false, "0"},
        {TypeUINT8, "$FF", true, "255"},
        {TypeUINT16, "65535", true, "65535"},
        {TypeUINT16, "65536", false, "0"},
        {TypeUINT32, "-1", true, "4294967295"},
        {TypeUINT32, "abc", false, "0"},
        {TypeINT8, "-128", true, "-128"},
        {TypeINT8, "128", false, "-1"},
        {TypeINT16, "-32769", false, "-1"},
        {TypeINT32, "2147483647", true, "2147483647"},
        {TypeINT32, "2147483648", false, "-1"},
        {TypeINT32, "", false, "-1"},
        {TypeINT32, "+5", true, "5"},
        {TypeINT64, "-9223372036854775808", true, "-9223372036854775808"},
        {TypeINT64, "9223372036854775808", false, "-1"},
        {TypeUINT64, "-1", true, "-1"},
        {TypeFLOAT, "0", true, "0"},
        {TypeFLOAT, "-2.5", true, "-2.5"},
        {TypeFLOAT, "1,5", false, "0.100000001490116"},
        {TypeFLOAT, "3.5e38", false, "0.100000001490116"},
        {TypeFLOAT, "1e30", true, "1.00000001504747E30"},
        {TypeDOUBLE, "1.7e308", true, "1.7E308"},
        {TypeDOUBLE, "1.8e308", false, "0.1"},
        {TypeDOUBLE, "nan", false, "0.1"},
        {TypeDOUBLE, "0.00001", true, "0.00001"},
        {TypeDOUBLE, "0.000001", true, "1E-6"},
        {TypeDOUBLE, "123456789012345", true, "123456789012345"},
        {TypeDOUBLE, "1234567890123456", true, "1.23456789012346E15"},
        {TypeDOUBLE, "1e15", true, "1E15"},
        {TypeDOUBLE, "-999999999999999", true, "-999999999999999"},
        {TypeDOUBLE, "0.3", true, "0.3"},
        {TypeDOUBLE, "0.1234567890123456", true, "0.123456789012346"},
        {TypeDOUBLE, "5e-324", true, "4.94065645841247E-324"}, // below the normal range
        {TypeFLOAT, "1.5", true, "1.5"},
        {TypeFLOAT, "-90", true, "-90"},
        {TypeSTRING, "any, text", true, "any, text"},
        {TypeRESREF, "sixteen_chars_16", true, "sixteen_chars_16"},
        {TypeRESREF, "seventeen_chars17", false, ""},
        {TypeDATREF, "00", false, ""},
        {TypeCAPREF, "12", true, "-1"},
        {TypeLIST, "12", true, "-1"},
        {TypeTEXT, "x", true, ""},
    };
    for (const auto& c : cases) {
        // A new variant for each row keeps one row's accepted value from hiding another row's
        // refusal.
        TBicVariant v;
        v.SetType(c.Type);
        EXPECT_EQ(v.FromText(c.Text), c.Accepted) << TypeName(c.Type) << " " << c.Text;
        EXPECT_EQ(v.ToText(), c.After) << TypeName(c.Type) << " " << c.Text;
    }
}

TEST(Variant, SetTextCutsResRefsAndReachesTheFirstLanguageString) {
    TBicVariant r;
    r.SetType(TypeRESREF);
    // SetText cuts the 17 characters to 16, whereas FromText refuses the same text outright.
    r.SetText("seventeen_chars17");
    EXPECT_EQ(r.ResRefText(), "seventeen_chars1");
    TBicVariant s;
    s.SetType(TypeSTRREF);
    // With no string present, SetText has nothing to replace and adds none. Callers that need one
    // must add it first.
    s.SetText("nothing to replace");
    EXPECT_EQ(s.StrRef().Count(), 0);
    s.StrRef().AddString("old", 0);
    s.StrRef().AddString("second", 2);
    // The replacement goes to the string at index 0. The other strings keep their text, as the
    // last check shows.
    s.SetText("new");
    EXPECT_EQ(s.ToText(), "new");
    EXPECT_TRUE(s.FromText("newer"));
    EXPECT_EQ(s.StrRef().TextAt(0), "newer");
    EXPECT_EQ(s.StrRef().TextAt(1), "second");
}

TEST(Variant, DatrefText) {
    TBicVariant v;
    v.SetType(TypeDATREF);
    // Bytes print as two uppercase hex digits and a space, the last one included: 171 is AB, and
    // 10 is padded to 0A.
    v.SetBytes({1, 171});
    EXPECT_EQ(v.ToText(), "01 AB ");
    v.SetBytes({10, 255});
    EXPECT_EQ(v.ToText(), "0A FF ");
    v.SetBytes({});
    EXPECT_EQ(v.ToText(), "");
}

TEST(Variant, ChangeTypeGoesThroughTheText) {
    TBicVariant v;
    v.SetType(TypeINT32);
    v.SetInteger(5);
    // Unlike SetType, which switches to the target type's own stored field, ChangeType carries the
    // current text over: 5 becomes "5".
    v.ChangeType(TypeSTRING);
    EXPECT_EQ(v.Type(), TypeSTRING);
    EXPECT_EQ(v.ToText(), "5");

    TBicVariant w;
    w.SetType(TypeINT32);
    w.SetInteger(9);
    w.SetType(TypeSTRING);
    w.SetText("x");
    w.ChangeType(TypeINT32); // "x" is refused: the INT32 field keeps 9
    EXPECT_EQ(w.AsInteger(), 9);

    TBicVariant fresh;
    fresh.SetType(TypeSTRING);
    fresh.SetText("letters");
    fresh.ChangeType(TypeINT8);
    EXPECT_EQ(fresh.AsInteger(), -1); // the creation default

    TBicVariant loc;
    loc.SetType(TypeSTRREF);
    loc.StrRef().StringRef = 12;
    loc.StrRef().AddString("first", 0);
    loc.StrRef().AddString("second", 1);
    // The text of a STRREF is its first string, so that is what the new type receives. The second
    // string is lost in the change.
    loc.ChangeType(TypeSTRING);
    EXPECT_EQ(loc.ToText(), "first");
    loc.SetType(TypeSTRREF); // the StrRef was reset to its first string
    EXPECT_EQ(loc.StrRef().Count(), 1);
    // The talk-table number 12 is gone as well: the field is back at the value a new StrRef has.
    EXPECT_EQ(loc.StrRef().StringRef, 0xFFFFFFFFu);

    TBicVariant bytes;
    bytes.SetType(TypeDATREF);
    bytes.SetBytes({1, 2});
    // The bytes pass on as their hex text, and the DATREF field is emptied, so switching back does
    // not restore them.
    bytes.ChangeType(TypeSTRING);
    EXPECT_EQ(bytes.ToText(), "01 02 ");
    bytes.SetType(TypeDATREF);
    EXPECT_TRUE(bytes.Bytes().empty());
}

TEST(Variant, AssignCopiesEverything) {
    TBicVariant a;
    a.SetType(TypeINT16);
    a.SetInteger(-7);
    a.SetType(TypeSTRREF);
    a.StrRef().AddString("t", 3);
    a.Reference = 42;
    TBicEntry entry;
    // Set while the type is STRREF, to show that Assign also copies fields the current type does
    // not use.
    a.SetStruct(&entry);
    TBicVariant b;
    b.Assign(a);
    EXPECT_EQ(b.Type(), TypeSTRREF);
    EXPECT_EQ(b.ToText(), "t");
    EXPECT_EQ(b.Reference, 42);
    EXPECT_EQ(b.Struct(), &entry);
    b.SetType(TypeINT16);
    EXPECT_EQ(b.AsInteger(), -7);
    b.SetType(TypeSTRREF);
    b.StrRef().SetTextAt(0, "changed");
    EXPECT_EQ(a.ToText(), "t"); // a copy, not shared

    TBicVariant c;
    c.SetType(TypeDATREF);
    c.SetBytes({9});
    TBicVariant d;
    d.Assign(c);
    // The source changes after the copy. The copy keeps its 9, so the two do not share the byte
    // buffer.
    c.SetBytes({1});
    EXPECT_EQ(d.Bytes(), std::vector<std::uint8_t>{9});
}

TEST(Variant, ReadInlineTakesTheLowBytes) {
    // Read low byte first, the word is 0x1234FFFE, or 305463294. One byte gives 0xFE, which is 254
    // or -2 by sign, and two bytes give 0xFFFE, which is 65534 or -2. UINT64 gets the same four
    // bytes with zeros above them.
    const std::vector<std::uint8_t> word{0xFE, 0xFF, 0x34, 0x12};
    const struct {
        std::uint8_t Type;
        const char* Text;
    } cases[] = {{TypeUINT8, "254"},       {TypeINT8, "-2"},          {TypeUINT16, "65534"},
                 {TypeINT16, "-2"},        {TypeUINT32, "305463294"}, {TypeINT32, "305463294"},
                 {TypeUINT64, "305463294"}};
    for (const auto& c : cases) {
        TMemoryStream s(word);
        TBicVariant v;
        v.ReadInline(s, c.Type, 4);
        EXPECT_EQ(v.Type(), c.Type);
        EXPECT_EQ(v.ToText(), c.Text) << TypeName(c.Type);
        // The narrow types still use up the whole four-byte word, so the next read starts after
        // it.
        EXPECT_EQ(s.Position(), 4);
    }
    TMemoryStream shortStream(std::vector<std::uint8_t>{1, 2, 3});
    TBicVariant v;
    // Three bytes cannot fill the word. The read changes neither the type nor the position.
    v.ReadInline(shortStream, TypeINT32, 4);
    EXPECT_EQ(v.Type(), TypeINVALID);
    EXPECT_EQ(shortStream.Position(), 0);

    TMemoryStream keep(word);
    TBicVariant k;
    k.SetType(TypeUINT16);
    k.ReadInline(keep, TypeVARIANT, 4); // keeps the current type
    EXPECT_EQ(k.Type(), TypeUINT16);
    EXPECT_EQ(k.AsInteger(), 65534);

    TMemoryStream text(word);
    TBicVariant t;
    t.ReadInline(text, TypeSTRING, 4); // sets the type, reads nothing
    EXPECT_EQ(t.Type(), TypeSTRING);
    EXPECT_EQ(text.Position(), 0);
}

TEST(Variant, WriteValueForms) {
    // Writes one value into an empty stream and returns its bytes. The type is set before the
    // callback runs, because SetInteger and SetText act on the field of the current type.
    auto written = [](std::uint8_t type, auto set) {
        TBicVariant v;
        v.SetType(type);
        set(v);
        TMemoryStream s;
        v.WriteValue(s);
        return Bytes(s);
    };
    using B = std::vector<std::uint8_t>;
    // Small integers are written as a full four-byte word. A signed type fills the upper bytes
    // with its sign, and an unsigned one with zeros: the same -2 ends in FF FF here and in 0 0 for
    // UINT16.
    EXPECT_EQ(written(TypeINT16, [](TBicVariant& v) { v.SetInteger(-2); }),
              (B{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(written(TypeUINT16, [](TBicVariant& v) { v.SetInteger(-2); }), (B{0xFE, 0xFF, 0, 0}));
    EXPECT_EQ(written(TypeINT8, [](TBicVariant&) {}), (B{0xFF, 0xFF, 0xFF, 0xFF}));
    // 1.0 in single precision is 0x3F800000, written low byte first.
    EXPECT_EQ(written(TypeFLOAT, [](TBicVariant& v) { v.SetFloat(1.0); }), (B{0, 0, 0x80, 0x3F}));
    EXPECT_EQ(written(TypeINT64, [](TBicVariant& v) { v.SetInt64(-2); }),
              (B{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // A four-byte length comes before the characters, and an empty string still writes that
    // length.
    EXPECT_EQ(written(TypeSTRING, [](TBicVariant& v) { v.SetText("ab"); }),
              (B{2, 0, 0, 0, 'a', 'b'}));
    EXPECT_EQ(written(TypeSTRING, [](TBicVariant&) {}), (B{0, 0, 0, 0}));
    // A RESREF has a one-byte length instead, so 16 characters take 17 bytes.
    EXPECT_EQ(written(TypeRESREF, [](TBicVariant& v) { v.SetText("abcdefghijklmnop"); }).size(),
              17u);
    EXPECT_EQ(written(TypeDATREF, [](TBicVariant& v) { v.SetBytes({7}); }), (B{1, 0, 0, 0, 7}));
    // LIST and TEXT have no value bytes here, so nothing is written and no error is raised.
    EXPECT_EQ(written(TypeLIST, [](TBicVariant&) {}), B{});
    EXPECT_EQ(written(TypeTEXT, [](TBicVariant&) {}), B{});
}

TEST(StrRef, StringsAndLimits) {
    TBicStrRef r;
    // Reading outside the strings gives an empty text or language -1 instead of throwing.
    EXPECT_EQ(r.TextAt(0), "");
    EXPECT_EQ(r.LanguageAt(-1), -1);
    // Fills the StrRef to its limit of 256 strings, so the next add must throw and leave the count
    // alone.
    for (int i = 0; i < 256; ++i)
        r.AddString("s" + std::to_string(i), i);
    try {
        r.AddString("too many", 0);
        FAIL() << "no range error";
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "Only a maximum of 256 languages in any STRREF are supported.");
    }
    EXPECT_EQ(r.Count(), 256);
    r.DeleteString(255);
    EXPECT_EQ(r.Count(), 255);
    // Reset(false) keeps the first string and drops the others, while Reset(true) further down
    // removes that one too.
    r.Reset(false);
    EXPECT_EQ(r.Count(), 1);
    EXPECT_EQ(r.FirstText(), "s0");
    r.DeleteString(0); // the only string stays
    EXPECT_EQ(r.Count(), 1);
    r.SetLanguageAt(0, 4);
    // There is no string at index 3, so this write is dropped and adds nothing.
    r.SetTextAt(3, "ignored");
    EXPECT_EQ(r.LanguageAt(0), 4);
    r.Reset(true);
    EXPECT_EQ(r.Count(), 0);
}

TEST(StrRef, WriteToComputesTheTotalSize) {
    TBicStrRef empty;
    TMemoryStream s;
    empty.WriteTo(s);
    // The leading size does not count its own four bytes: 8 covers the StringRef and the string
    // count. An unset StringRef is written as four FF bytes.
    EXPECT_EQ(Bytes(s),
              (std::vector<std::uint8_t>{8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    TBicStrRef r;
    r.StringRef = 5;
    r.AddString("abc", 2);
    TMemoryStream t;
    r.WriteTo(t);
    // WriteTo also stores the size in TotalSize: 8 for the two fixed words, 4 for the language, 4
    // for the length and 3 for "abc" make 19.
    EXPECT_EQ(r.TotalSize, 19);
    EXPECT_EQ(t.Size(), 4 + 19);
    // Size, StringRef and count take the first 12 bytes, so the language sits at offset 12 and the
    // text length at 16.
    EXPECT_EQ(WordAt(Bytes(t), 12), 2u);
    EXPECT_EQ(WordAt(Bytes(t), 16), 3u);
}
