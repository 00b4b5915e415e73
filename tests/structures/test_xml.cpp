// The XML dump: layout, indentation, escaping and the declared encoding.
#include "StructureFixtures.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// Splits a dump at each CR LF and drops the terminators. The loop stops once start reaches the
// size, so a closing CR LF adds no empty last line: "a\r\nb\r\n" gives a and b, with start going
// 0, 3, 6.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        // The failure is not fatal, so the caller still compares the lines found so far. The break
        // is needed: npos + 2 wraps round to 1 and the loop would start over near the beginning.
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF";
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace

TEST(Xml, AnEmptyRootGivesSevenLines) {
    TNwnData d;
    MakeRoot(d, "BIC ");
    // The signature keeps its trailing blank in the attribute, while the root tag is named without
    // it.
    const std::vector<std::string> expected = {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
                                               "<BIC>",
                                               "\t<signature value=\"BIC \"/>",
                                               "\t<version value=\"V3.2\"/>",
                                               "\t<entry index=\"0\" code=\"-1\" count=\"0\" >",
                                               "\t</entry>",
                                               "</BIC>"};
    EXPECT_EQ(Lines(d.XmlText()), expected);
    // A structure without a root still gives the frame: the seven lines above less the two of the
    // entry.
    TNwnData none;
    EXPECT_EQ(Lines(none.XmlText(nullptr, "UTC ", "V3.2")).size(), 5u);
}

TEST(Xml, NestingAndValues) {
    TNwnData d;
    TBicEntry* root = MakeRoot(d);
    TBicElement* name = Add(d, root, "Name", TypeSTRREF);
    name->Value.StrRef().AddString("Aribeth", 0);
    Add(d, root, "Raw", TypeDATREF)->Value.SetBytes({1, 171});
    TBicList* list = AddList(d, root, "ClassList");
    AddInt(d, AddEntry(d, list, 2), "Class", 4);
    TBicEntry* sub = AddStruct(d, root, "Sub", 3);
    AddInt(d, sub, "Inner", 5, TypeUINT8);
    // Element and entry numbers run separately, each in dump order: Class is element 3 inside
    // entry 1. The root's count is 4 because Class and Inner belong to deeper entries. A CAPREF
    // prints no entry line of its own, so the code 3 of Sub does not appear, yet Inner still
    // stands two tabs deeper. Bytes are two hex digits and a blank each, so 171 reads "AB ".
    const std::vector<std::string> expected = {
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
        "<BIC>",
        "\t<signature value=\"BIC \"/>",
        "\t<version value=\"V3.2\"/>",
        "\t<entry index=\"0\" code=\"-1\" count=\"4\" >",
        "\t\t<element index=\"0\" name=\"Name\" type=\"STRREF\" value=\"Aribeth\"/>",
        "\t\t<element index=\"1\" name=\"Raw\" type=\"DATREF\" value=\"01 AB \"/>",
        "\t\t<element index=\"2\" name=\"ClassList\" type=\"LIST\" value=\"-1\">",
        "\t\t\t<entry index=\"1\" code=\"2\" count=\"1\" >",
        "\t\t\t\t<element index=\"3\" name=\"Class\" type=\"INT32\" value=\"4\"/>",
        "\t\t\t</entry>",
        "\t\t</element>",
        "\t\t<element index=\"4\" name=\"Sub\" type=\"CAPREF\" value=\"-1\">",
        "\t\t\t\t<element index=\"5\" name=\"Inner\" type=\"UINT8\" value=\"5\"/>",
        "\t\t</element>",
        "\t</entry>",
        "</BIC>"};
    EXPECT_EQ(Lines(d.XmlText()), expected);
}

TEST(Xml, AttributeValuesAreEscaped) {
    TNwnData d;
    TBicEntry* root = MakeRoot(d);
    AddText(d, root, "Say\"", "<b>&'\tx\x01\x81\xE9");
    const auto lines = Lines(d.XmlText(nullptr, "A&B "));
    EXPECT_EQ(lines[2], "\t<signature value=\"A&amp;B \"/>");
    EXPECT_EQ(lines[5], "\t\t<element index=\"0\" name=\"Say&quot;\" type=\"STRING\" "
                        "value=\"&lt;b&gt;&amp;'&#9;x??\xE9\"/>");
}

// Short texts are escaped into the line as it is put together, long ones straight into the
// dump: on both sides of that length, and past a deep nesting, the line reads the same.
TEST(Xml, LongTextsAndDeepNestingAreEscapedAlike) {
    // Covers just the three special characters that this test's labels and texts contain.
    auto escaped = [](const std::string& s) {
        std::string out;
        for (const char c : s)
            out += c == '&'    ? "&amp;"
                   : c == '"'  ? "&quot;"
                   : c == '\n' ? "&#10;"
                               : std::string(1, c);
        return out;
    };
    for (const std::size_t n : {1u, 63u, 64u, 65u, 300u}) {
        TNwnData d;
        TBicEntry* e = MakeRoot(d);
        // Label and text are both n bytes long before escaping, with the special character last in
        // one and first in the other, so that both ends of a text are tried.
        const std::string label = std::string(n - 1, 'L') + "&";
        const std::string text = "\"" + std::string(n - 1, 'v');
        for (int depth = 0; depth < 40; ++depth) // each CAPREF nests two tabs deeper
            e = AddStruct(d, e, "S", depth);
        AddText(d, e, label, text);
        AddInt(d, e, "N\n", -7);
        const auto lines = Lines(d.XmlText());
        ASSERT_GE(lines.size(), 47u);
        // Elements of the root stand at two tabs and each of the 40 levels adds two: 2 + 2 * 40 =
        // 82.
        const std::string tabs(82, '\t');
        EXPECT_EQ(lines[45], tabs + "<element index=\"40\" name=\"" + escaped(label) +
                                 "\" type=\"STRING\" value=\"" + escaped(text) + "\"/>")
            << n;
        EXPECT_EQ(lines[46], tabs + "<element index=\"41\" name=\"N&#10;\" type=\"INT32\" "
                                    "value=\"-7\"/>")
            << n;
    }
}

TEST(Xml, ASubtreeDumpNumbersTheWholeStructure) {
    TNwnData d;
    TBicEntry* root = MakeRoot(d);
    TBicList* list = AddList(d, root, "L");
    AddEntry(d, list);
    TBicEntry* second = AddEntry(d, list);
    AddInt(d, second, "X", 1);
    const auto lines = Lines(d.XmlText(second));
    // The indent starts again at one tab as for a root, but the numbers are those of the full
    // dump: the root is entry 0 and the first list entry is 1, so this one is 2. Element 0 is the
    // list L, which makes X element 1.
    EXPECT_EQ(lines[4], "\t<entry index=\"2\" code=\"0\" count=\"1\" >");
    EXPECT_EQ(lines[5], "\t\t<element index=\"1\" name=\"X\" type=\"INT32\" value=\"1\"/>");
}
