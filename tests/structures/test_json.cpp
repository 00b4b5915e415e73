// The JSON form of a structure: every sample there and back, the samples' own JSON files read
// as the same data, every type at its limits, and the reader's errors.
#include "StructureFixtures.h"
#include "structures/Header_CodePages.h"
#include "structures/Header_Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// The tables for both directions must be the same: a text goes into the JSON through this code
// page and comes back through it, so reading with another table would change or refuse the letters
// above 0x7F.
const char16_t* Cp1252() {
    return CodePageUpperHalf("windows-1252");
}

std::string Samples() {
    return VESK_SAMPLES_DIR;
}

// The structure files among the samples (by their first bytes, whatever their names).
std::vector<std::string> SampleStructures() {
    std::vector<std::string> files;
    // With an error code given, a missing folder yields an empty range instead of an exception, so
    // the list stays empty and the test that uses it skips.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Samples(), ec)) {
        if (!entry.is_regular_file()) continue;
        TMemoryStream s = TMemoryStream::LoadFromFile(entry.path().string());
        if (IsItpKind(DetectFileKind(s))) files.push_back(entry.path().string());
    }
    // A directory is walked in no fixed order; sorting makes each run visit the samples, and
    // report failures, in the same sequence.
    std::sort(files.begin(), files.end());
    return files;
}

bool LoadFile(TNwnData& data, const std::string& file) {
    // The stream ends with this function while the caller goes on using the data, so the loaded
    // structure has to stand without it.
    TMemoryStream s = TMemoryStream::LoadFromFile(file);
    return data.LoadStructure(&s) == ResultSucceeded;
}

// Two Entries hold the same data: the same code, and for every label the same type and value,
// whatever the order of their Elements. Floats compare as the 32 bits the file holds.
void ExpectSameData(TBicEntry* a, TBicEntry* b, const std::string& path) {
    // ASSERT returns from this call alone: a null Entry is reported and not followed, and the
    // callers up the tree go on with their next Element. It also requires the function to return
    // void.
    ASSERT_TRUE(a && b) << path;
    EXPECT_EQ(a->Code, b->Code) << path;
    std::map<std::string, TBicElement*> others;
    for (int i = 0; i < b->ElementCount(); ++i)
        others[LowerCase(b->ElementAt(i)->Label.str())] = b->ElementAt(i);
    // Labels that differ in case alone share one key, so "Tag" and "tag" in b count once here, and
    // an Entry a with two Elements fails against it.
    ASSERT_EQ(a->ElementCount(), static_cast<int>(others.size())) << path;
    for (int i = 0; i < a->ElementCount(); ++i) {
        TBicElement* x = a->ElementAt(i);
        const std::string at = path + "/" + x->Label.str();
        auto found = others.find(LowerCase(x->Label.str()));
        ASSERT_NE(found, others.end()) << at;
        TBicElement* y = found->second;
        ASSERT_EQ(x->Type, y->Type) << at;
        const TBicVariant &u = x->Value, &v = y->Value;
        switch (x->Type) {
        case TypeCAPREF:
            ExpectSameData(u.Struct(), v.Struct(), at);
            break;
        case TypeLIST: {
            // A LIST value without a list object counts as an empty one, so the two forms compare
            // equal.
            const int n = u.List() ? u.List()->Count() : 0;
            ASSERT_EQ(n, v.List() ? v.List()->Count() : 0) << at;
            for (int k = 0; k < n; ++k)
                ExpectSameData(u.List()->EntryAt(k), v.List()->EntryAt(k),
                               at + "[" + std::to_string(k) + "]");
            break;
        }
        case TypeSTRREF: {
            EXPECT_EQ(u.StrRef().StringRef, v.StrRef().StringRef) << at;
            ASSERT_EQ(u.StrRef().Count(), v.StrRef().Count()) << at;
            // Strings are matched by language and not by position, so the order in which the two
            // sides hold them does not matter.
            std::map<std::int32_t, std::string> texts;
            for (int k = 0; k < v.StrRef().Count(); ++k)
                texts[v.StrRef().LanguageAt(k)] = v.StrRef().TextAt(k);
            // A language missing in v comes out of the map as an empty text, so any non-empty text
            // of u fails here by a plain comparison.
            for (int k = 0; k < u.StrRef().Count(); ++k)
                EXPECT_EQ(u.StrRef().TextAt(k), texts[u.StrRef().LanguageAt(k)]) << at;
            break;
        }
        case TypeDATREF:
            EXPECT_EQ(u.Bytes(), v.Bytes()) << at;
            break;
        case TypeFLOAT:
            EXPECT_EQ(static_cast<float>(u.AsFloat()), static_cast<float>(v.AsFloat())) << at;
            break;
        default:
            // Integers, doubles, texts and RESREFs compare in printed form. The types were found
            // equal above, so the text "5" cannot pass for the number 5.
            EXPECT_EQ(u.ToText(), v.ToText()) << at;
        }
    }
}

TEST(Json, EverySampleGoesThereAndBackUnchanged) {
    const auto files = SampleStructures();
    if (files.empty()) GTEST_SKIP() << "samples absent";
    for (const std::string& file : files) {
        TNwnData original;
        ASSERT_TRUE(LoadFile(original, file)) << file;
        const std::string json = StructureToJson(original, Cp1252());
        TNwnData again;
        std::string error;
        ASSERT_TRUE(StructureFromJson(again, json, Cp1252(), error)) << file << ": " << error;
        // Field order, struct ids, every value: written again, the same bytes.
        EXPECT_TRUE(Write(again) == Write(original)) << file;
        // The bytes above compare the data; this compares the JSON text itself, which has to come
        // out the same for the same structure. As a truth check it names the file on failure,
        // where EXPECT_EQ would print both documents.
        EXPECT_TRUE(StructureToJson(again, Cp1252()) == json) << file;
    }
}

TEST(Json, TheSamplesJsonFilesHoldTheSameDataAsTheirStructures) {
    std::error_code ec;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(Samples() + "/json", ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".json") continue;
        // Dropping the 5 characters of ".json" gives the structure's name one folder up:
        // json/a.utc.json belongs to a.utc.
        const std::string gff = Samples() + "/" + name.substr(0, name.size() - 5);
        TNwnData fromGff, fromJson;
        // A JSON file whose structure is missing or does not load fails the test; it is not
        // skipped.
        ASSERT_TRUE(LoadFile(fromGff, gff)) << gff;
        std::string error;
        ASSERT_TRUE(StructureFromJson(fromJson, ReadAll(entry.path().string()), Cp1252(), error))
            << name << ": " << error;
        // The signature belongs to the structure and not to an Entry, so the walk from the root
        // below would not notice a difference.
        EXPECT_EQ(fromJson.Signature, fromGff.Signature) << name;
        ExpectSameData(fromGff.RootEntry(), fromJson.RootEntry(), name);
        // Ours, read back, is the same data too.
        TNwnData ours;
        // The third structure has gone from the file through our own JSON and back. It is held
        // against the sample's JSON, which ties our writer to JSON it did not write itself.
        ASSERT_TRUE(StructureFromJson(ours, StructureToJson(fromGff, Cp1252()), Cp1252(), error));
        ExpectSameData(fromJson.RootEntry(), ours.RootEntry(), name);
        ++compared;
    }
    // Compared pairs are counted because a missing folder makes the loop run zero times, which
    // would otherwise look like a pass.
    if (compared == 0) GTEST_SKIP() << "samples absent";
}

TEST(Json, EveryTypeKeepsItsValueAtItsLimits) {
    TNwnData d;
    TBicEntry* root = MakeRoot(d, "UTC ");
    AddInt(d, root, "Byte", 255, TypeUINT8);
    AddInt(d, root, "Char", -128, TypeINT8);
    AddInt(d, root, "Word", 65535, TypeUINT16);
    AddInt(d, root, "Short", -32768, TypeINT16);
    // The helper is handed a signed word, so the highest unsigned value goes in as -1. The JSON
    // must still show 4294967295, which proves that the type decides how the bits are printed.
    AddInt(d, root, "Dword", static_cast<std::int32_t>(0xFFFFFFFFu), TypeUINT32);
    AddInt(d, root, "Int", std::numeric_limits<std::int32_t>::min(), TypeINT32);
    Add(d, root, "Dword64", TypeUINT64)->Value.SetInt64(-1); // 18446744073709551615
    Add(d, root, "Int64", TypeINT64)->Value.SetInt64(std::numeric_limits<std::int64_t>::min());
    // As 32 bits this is not exactly 0.1, yet the JSON has to show the short form. The piece
    // searched for below ends in a line break, so 0.10000000149 would not match.
    Add(d, root, "Float", TypeFLOAT)->Value.SetFloat(0.1);
    Add(d, root, "Double", TypeDOUBLE)->Value.SetFloat(1.0 / 3.0);
    AddText(d, root, "Text", "Tr\xE4ume \"quoted\"\\\n\t\x01");
    AddText(d, root, "Res", "nw_chicken", TypeRESREF);
    TBicElement* name = Add(d, root, "Name", TypeSTRREF);
    name->Value.StrRef().StringRef = 12928;
    name->Value.StrRef().AddString("Hen", 0);
    name->Value.StrRef().AddString("Poule", 5);
    // Five bytes make the last base64 group incomplete: 0, 1, 2 give "AAEC", and FE FF give "/v8="
    // with one padding sign.
    Add(d, root, "Blob", TypeDATREF)->Value.SetBytes({0, 1, 2, 0xFE, 0xFF});
    AddInt(d, AddStruct(d, root, "Nested", 7), "Inner", 3);
    TBicList* list = AddList(d, root, "Items");
    AddInt(d, AddEntry(d, list, 0), "Slot", 1);
    // An Entry with a struct id but no Elements, and below it a List with no Entries: both must
    // survive although they hold nothing.
    AddEntry(d, list, 4);
    AddList(d, root, "Empty");

    const std::string json = StructureToJson(d, Cp1252());
    for (const char* piece :
         {"\"value\": 18446744073709551615", "\"value\": -9223372036854775808",
          "\"value\": 4294967295", "\"value\": 0.1\n", "\"value\": 0.3333333333333333",
          "\"Tr\xC3\xA4ume \\\"quoted\\\"\\\\\\n\\t\\u0001\"", "\"id\": 12928", "\"5\": \"Poule\"",
          "\"value64\": \"AAEC/v8=\"", "\"__struct_id\": 7", "\"value\": []"})
        EXPECT_NE(json.find(piece), std::string::npos) << piece << "\n" << json;
    TNwnData back;
    std::string error;
    ASSERT_TRUE(StructureFromJson(back, json, Cp1252(), error)) << error;
    // Equal bytes cover what single lookups would miss, such as the order of the Elements, the
    // types and the struct ids.
    EXPECT_TRUE(Write(back) == Write(d));
    EXPECT_EQ(StructureToJson(back, Cp1252()), json);
}

TEST(Json, TextsFollowTheCodePage) {
    const char16_t* cp1251 = CodePageUpperHalf("1251");
    // A page may be named by its bare number too. The check comes first because the table is
    // handed to both directions below.
    ASSERT_NE(cp1251, nullptr);
    TNwnData d;
    AddText(d, MakeRoot(d), "FirstName", "\xCC\xE8\xF0"); // Мир in windows-1251
    const std::string json = StructureToJson(d, cp1251);
    EXPECT_NE(json.find("\"\xD0\x9C\xD0\xB8\xD1\x80\""), std::string::npos) << json;
    TNwnData back;
    std::string error;
    ASSERT_TRUE(StructureFromJson(back, json, cp1251, error)) << error;
    // Three letters, six bytes of UTF-8 in the JSON, three bytes again in the structure.
    EXPECT_EQ(back.FindElement("FirstName")->Value.TextView(), "\xCC\xE8\xF0");
    // The same letters have no place in windows-1252: refused, not written as "?".
    EXPECT_FALSE(StructureFromJson(back, json, Cp1252(), error));
    EXPECT_NE(error.find("code page lacks"), std::string::npos) << error;
}

TEST(Json, ErrorsNameTheirPlaceAndLeaveNothing) {
    // Error is a part of the message, not the whole. In the first case columns count from 1: in
    // the third line the quote that opens "value" is the 24th character, the place where the comma
    // was expected.
    const struct {
        const char* Json;
        const char* Error;
    } cases[] = {
        {"{\n  \"__data_type\": \"UTC \",\n  \"A\": {\"type\": \"byte\" \"value\": 1}\n}",
         "line 3, column 24: ',' or '}' expected"},
        {"{\"A\": {\"type\": \"byte\", \"value\": 1}}", "\"__data_type\" is missing"},
        {"{\"__data_type\": \"UTCX5\"}", "4 characters"},
        {"{\"__data_type\": \"UTC \", \"A\": {\"type\": \"nibble\", \"value\": 1}}",
         "unknown type \"nibble\""},
        {"{\"__data_type\": \"UTC \", \"A\": {\"type\": \"byte\", \"value\": 256}}",
         "256 is out of range for byte"},
        {"{\"__data_type\": \"UTC \", \"A\": {\"type\": \"dword64\", \"value\": "
         "18446744073709551616}}",
         "out of range for dword64"},
        {"{\"__data_type\": \"UTC \", \"A\": {\"type\": \"int\", \"value\": 1.5}}",
         "not a whole number"},
        {"{\"__data_type\": \"UTC \", \"SeventeenLetters_\": {\"type\": \"byte\", \"value\": 1}}",
         "1 to 16 characters"},
        {"{\"__data_type\": \"UTC \", \"R\": {\"type\": \"resref\", \"value\": "
         "\"abcdefghijklmnopq\"}}",
         "longer than 16"},
        {"{\"__data_type\": \"UTC \", \"V\": {\"type\": \"void\", \"value64\": \"A\"}}",
         "not base64"},
        {"{\"__data_type\": \"UTC \", \"S\": {\"type\": \"cexostring\"}}", "has no \"value\""},
        {"{\"__data_type\": \"UTC \", \"S\": {\"type\": \"cexostring\", \"value\": \"open",
         "not closed"},
        {"{\"__data_type\": \"UTC \", \"S\": {\"type\": \"cexostring\", \"value\": \"\\ud800\"}}",
         "lone surrogate"},
        {"{\"__data_type\": \"UTC \"} trailing", "text after the end"},
        {"", "line 1, column 1: the document ends"},
    };
    for (const auto& c : cases) {
        TNwnData d;
        std::string error;
        EXPECT_FALSE(StructureFromJson(d, c.Json, Cp1252(), error)) << c.Json;
        EXPECT_NE(error.find(c.Error), std::string::npos) << c.Json << "\n -> " << error;
        // Nothing may stay behind even when the fault comes late: in the case with trailing text a
        // whole valid object has been read before the error.
        EXPECT_EQ(d.Elements.Count(), 0) << c.Json;
        EXPECT_EQ(d.Entries.Count(), 0) << c.Json;
    }
    // Too deep a nesting is refused, not a crash.
    std::string deep = "{\"__data_type\": \"UTC \", \"L\": ";
    // The brackets are never closed, so the depth limit has to answer on the way down, before the
    // reader meets the end of the document and reports that instead.
    for (int i = 0; i < 5000; ++i)
        deep += "[";
    TNwnData d;
    std::string error;
    EXPECT_FALSE(StructureFromJson(d, deep, Cp1252(), error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

} // namespace
} // namespace vesk::test
