// The template expander against small characters built in code, with the shipped lists.
#include "templates/Header_VeskParser.h"

#include "StructureFixtures.h"
#include "character/Class_VeskLists.h"
#include "documents/Header_Settings.h"
#include "structures/Header_NwnDataHL.h"
#include "structures/Header_Version.h"

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// The markers handed to ExpandTemplate by each Expand call; in the texts below a tag opens with %{
// and closes with }%.
const std::string M = TemplateMarkers;

/// A character with names, alignment, a STRREF with two language strings and two classes.
class Expander : public ::testing::Test {
protected:
    // Builds the character anew for each test, so writes by one test do not reach another. Many
    // expectations rest on these values: Race 6 reads Human, Gender 1 Female, classes 4 and 10
    // Fighter and Wizard.
    void SetUp() override {
        // Read before the folder is redirected, since TearDown puts this value back; the folder is
        // a setting of the whole program.
        ListsBefore = ProgramFolderPath();
        SetProgramFolderPath(VESK_DATA_DIR);
        TBicEntry* root = MakeRoot(D);
        AddText(D, root, "FirstName", "Aribeth");
        AddText(D, root, "LastName", "de Tylmarande");
        AddInt(D, root, "Race", 6, TypeUINT8);
        AddInt(D, root, "Gender", 1, TypeUINT8);
        AddInt(D, root, "LawfulChaotic", 85, TypeUINT8);
        AddInt(D, root, "GoodEvil", 90, TypeUINT8);
        AddInt(D, root, "Str", 16, TypeUINT8);
        AddInt(D, root, "Gold", 100, TypeUINT32);
        AddInt(D, root, "Experience", 5, TypeINT16);
        Add(D, root, "Age64", TypeINT64)->Value.SetInt64(7);
        Add(D, root, "ChallengeRating", TypeFLOAT)->Value.SetFloat(1.0);
        Add(D, root, "Weight", TypeDOUBLE)->Value.SetFloat(2.0);
        AddText(D, root, "Deity", "Tyr");
        AddText(D, root, "Conversation", "nw_talk", TypeRESREF);
        TBicStrRef& desc = Add(D, root, "Description", TypeSTRREF)->Value.StrRef();
        // The languages are 0 and 2 while the positions are 0 and 1, so a test can tell a lookup
        // by position from one by language.
        desc.AddString("english", 0);
        desc.AddString("french", 2);
        TBicList* classes = AddList(D, root, "ClassList");
        TBicEntry* fighter = AddEntry(D, classes, 2);
        AddInt(D, fighter, "Class", 4);
        AddInt(D, fighter, "ClassLevel", 3, TypeINT16);
        TBicEntry* wizard = AddEntry(D, classes, 2);
        AddInt(D, wizard, "Class", 10);
        AddInt(D, wizard, "ClassLevel", 2, TypeINT16);
    }
    // Runs before D is destroyed, so the current structure is cleared while D still exists.
    void TearDown() override {
        SetCurrentStructure(nullptr);
        SetProgramFolderPath(ListsBefore);
    }
    std::string Expand(const std::string& text, TValueEscape escape = TValueEscape::None) {
        return ExpandTemplate(D, text, M, escape);
    }
    // Reads the stored field without going through the expander, to check what a block really
    // wrote. A path that does not exist gives an empty text.
    std::string Text(const std::string& path) { return GetElementText(D, path); }

    TNwnData D;
    std::string ListsBefore;
};

TEST_F(Expander, PathsCountsAndNamesFillTheirTags) {
    EXPECT_EQ(Expand("Hi %{FirstName}% %{lastname}%!"), "Hi Aribeth de Tylmarande!");
    // A count of a list the character lacks is 0, not an error text.
    EXPECT_EQ(Expand("%{ClassList#}% classes, %{FeatList#}% feats"), "2 classes, 0 feats");
    EXPECT_EQ(Expand("[%{NoSuchField}%]"), "[]");
    EXPECT_EQ(Expand("%{vesk:race}%/%{vesk:gender}%/%{vesk:class[0]}%/%{vesk:class[1]}%/"
                     "%{vesk:class[2]}%"),
              "Human/Female/Fighter/Wizard/");
    // Picks the entry of the shipped class list by its class number instead of by a position in
    // the character; 10 is the number of the second class, hence the same name as class[1] above.
    EXPECT_EQ(Expand("%{vesk:lists/classes[@class=10]:.}%"), "Wizard");
    EXPECT_EQ(Expand(""), "");
}

TEST_F(Expander, WithoutALoadedStructureTagsSayWhy) {
    D.Loaded = false;
    EXPECT_EQ(Expand("%{FirstName}%"), "<!-- No ITP loaded, cannot process: firstname -->");
    EXPECT_EQ(Expand("%{vesk:Race}%"), "<!-- No ITP loaded, cannot process: race -->");
    EXPECT_EQ(Expand("%{itp:FirstName}%Bob%{/itp}%"), "");
    // Loaded again before the check, which shows that the block above was removed without writing
    // Bob.
    D.Loaded = true;
    EXPECT_EQ(Text("FirstName"), "Aribeth");
}

TEST_F(Expander, BuiltInValuesComeFromTheProgram) {
    SetVersionSource([] { return TFileVersion{0, 3, 1, 65}; });
    EXPECT_EQ(Expand("%{vesk:version}%"), "0.3.1.65");
    // The fixture does not restore the version source, so the test resets it itself; otherwise the
    // made-up version would stay set for later tests.
    SetVersionSource(nullptr);
    EXPECT_EQ(Expand("%{vesk:www}%|%{vesk:forums}%|%{vesk:author}%"),
              HomePageAddress() + "|" + HelpForumAddress() + "|" + AuthorContactAddress());
    EXPECT_FALSE(Expand("%{vesk:date}%").empty());
    EXPECT_EQ(Expand("%{vesk:Nonsense}%"), "<!-- Unknown macro: nonsense -->");
}

struct TAlignmentCase {
    int LawfulChaotic, GoodEvil;
    const char *LawAxis, *GoodAxis;
};
// Expander already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class Alignment : public Expander, public ::testing::WithParamInterface<TAlignmentCase> {};

// Both axes use the same bounds: up to 30 is the low word, from 70 the high word, and 31 to 69 is
// neutral. The pair 31 and 69 tries the inner edges, 30 and 70 the outer ones. A neutral law axis
// reads "True" when the other axis is neutral too, and "Neutral" otherwise, so 50/50 gives "True
// Neutral" and 50/85 "Neutral Good".
TEST_P(Alignment, WordsFollowTheThresholds) {
    const TAlignmentCase& c = GetParam();
    UpdateElementInt(D, "LawfulChaotic", c.LawfulChaotic);
    UpdateElementInt(D, "GoodEvil", c.GoodEvil);
    EXPECT_EQ(Expand("%{vesk:lawfulchaotic}% %{vesk:goodevil}%"),
              std::string(c.LawAxis) + " " + c.GoodAxis);
}
INSTANTIATE_TEST_SUITE_P(Table, Alignment,
                         ::testing::Values(TAlignmentCase{50, 85, "Neutral", "Good"},
                                           TAlignmentCase{50, 50, "True", "Neutral"},
                                           TAlignmentCase{50, 30, "Neutral", "Evil"},
                                           TAlignmentCase{30, 50, "Chaotic", "Neutral"},
                                           TAlignmentCase{31, 69, "True", "Neutral"},
                                           TAlignmentCase{70, 70, "Lawful", "Good"}));

TEST_F(Expander, MissingAlignmentAndDomainsReadAsAbsent) {
    // Without the fields both axes fall to the low side, as a value of 30 or less would.
    DeleteElementByPath(D, "LawfulChaotic");
    DeleteElementByPath(D, "GoodEvil");
    EXPECT_EQ(Expand("%{vesk:lawfulchaotic}% %{vesk:goodevil}%"), "Chaotic Evil");
    EXPECT_EQ(Expand("[%{vesk:domain1}%][%{vesk:domain2}%]"), "[][]");
    // The last class with a domain wins.
    SetElementInt(D, "ClassList:Domain1[0]", 0);
    SetElementInt(D, "ClassList:Domain1[1]", 9);
    // Only the first class gets a second domain. The second class, which has none, must not blank
    // it: Domain1 comes from class 1 and Domain2 from class 0.
    SetElementInt(D, "ClassList:Domain2[0]", 5);
    EXPECT_EQ(Expand("[%{vesk:domain1}%][%{vesk:domain2}%]"), "[Healing][Earth]");
}

// Gender is 1, so the inner tag turns the outer path into class[1], the wizard, whose level is 2.
// The last case shows that tags are taken from the end backwards: FirstName is already replaced
// when the empty tag is met, while Deity before it is still untouched.
TEST_F(Expander, NestedAndRepeatedTags) {
    // The inner tag gives the index of the outer path.
    EXPECT_EQ(Expand("%{vesk:class[%{Gender}%]}%"), "Wizard");
    EXPECT_EQ(Expand("%{ClassList:ClassLevel[%{Gender}%]}%"), "2");
    EXPECT_EQ(Expand("%{Deity}%, %{DEITY}% and %{Deity}%"), "Tyr, Tyr and Tyr");
    // An empty tag ends the first pass; tags before it stay.
    EXPECT_EQ(Expand("%{Deity}% %{}% %{FirstName}%"), "%{Deity}% %{}% Aribeth");
}

// A start marker with no end after it is text from there on; the tags before it are expanded
// and nothing after it is lost or taken for a tag.
TEST_F(Expander, AnUnterminatedTagIsTextFromThere) {
    const struct {
        const char* Text;
        const char* Expanded;
    } cases[] = {
        {"%{Deity}% %{Deity", "Tyr %{Deity"},
        {"Hello %{FirstName and the rest </p>", "Hello %{FirstName and the rest </p>"},
        {"%{FirstName}% %{a %{b", "Aribeth %{a %{b"},
        {"%{Deity}% ends with %{", "Tyr ends with %{"},
        {"%{itp:FirstName}%Bob%{/itp}% %{itp:Deity", " %{itp:Deity"},
    };
    // The cases share one character and run in order. The last one writes Bob, so it has to come
    // after the case that expects Aribeth.
    for (const auto& c : cases)
        EXPECT_EQ(Expand(c.Text), c.Expanded) << c.Text;
    EXPECT_EQ(Text("FirstName"), "Bob");
    EXPECT_EQ(Text("Deity"), "Tyr") << "an unterminated block writes nothing";
}

TEST_F(Expander, BlockWritesAndLastShowsTheNewValue) {
    // Plain tags are filled in before any block writes, so FirstName shows the old value even
    // though it stands after the block. A last: tag waits until the writes are done. The block
    // itself leaves no text behind.
    EXPECT_EQ(Expand("<%{itp:FirstName}%Bob%{/itp}%> %{FirstName}% %{last:FirstName}%"),
              "<> Aribeth Bob");
    EXPECT_EQ(Text("FirstName"), "Bob");
    // The prefix may be in capitals and a bare slash closes the block. The blanks around Helm are
    // stored, which is why the next write, built from Deity, has two blanks before "the".
    EXPECT_EQ(Expand("%{ITP:Deity}% Helm %{/}%|%{last:Deity}%"), "| Helm ");
    // The value may come from other tags; the write sees them expanded.
    EXPECT_EQ(Expand("%{itp:LastName}%%{Deity}% the %{vesk:race}%%{/itp}%%{last:lastname}%"),
              " Helm  the Human");
}

struct TWriteCase {
    const char* Path;
    const char* Value;
    const char* Expected; // the field's text afterwards
};
class Writes : public Expander, public ::testing::WithParamInterface<TWriteCase> {};

// Each case starts from the values of SetUp, and a value the type cannot take leaves them as they
// were: "eighteen" keeps Str at 16, and 99999999999, too large for an INT16, keeps Experience at
// 5. 4000000000 is beyond a signed 32-bit number but fits the UINT32 of Gold. Numbers may have
// blanks around them, while texts keep theirs. A path that does not exist is not created.
TEST_P(Writes, EachTypeTakesItsKindOfValue) {
    const TWriteCase& c = GetParam();
    EXPECT_EQ(Expand(std::string("%{itp:") + c.Path + "}%" + c.Value + "%{/itp}%"), "");
    EXPECT_EQ(Text(c.Path), c.Expected) << c.Path << " <- '" << c.Value << "'";
}
INSTANTIATE_TEST_SUITE_P(
    Table, Writes,
    ::testing::Values(
        TWriteCase{"Str", " 18 ", "18"}, TWriteCase{"Str", "eighteen", "16"},
        TWriteCase{"Str", "", "16"}, TWriteCase{"Experience", "-7", "-7"},
        TWriteCase{"Experience", "99999999999", "5"},
        TWriteCase{"Gold", "4000000000", "4000000000"}, TWriteCase{"Gold", "1.5", "100"},
        TWriteCase{"Age64", "123456789012", "123456789012"}, TWriteCase{"Age64", "x", "7"},
        TWriteCase{"Weight", " 2.25", "2.25"}, TWriteCase{"Weight", "2,25", "2"},
        TWriteCase{"ChallengeRating", "0.5", "0.5"}, TWriteCase{"Deity", "  Helm ", "  Helm "},
        TWriteCase{"Conversation", "nw_bye", "nw_bye"}, TWriteCase{"NoSuchField", "3", ""}));

TEST_F(Expander, LocalisedStringsAreWrittenByLanguagePosition) {
    auto strings = [&] {
        const TBicStrRef& s = D.FindElement("Description")->Value.StrRef();
        return s.TextAt(0) + "|" + s.TextAt(1);
    };
    // Position 1 is the French string, although its language number is 2.
    Expand("%{itp:Description, langspec=1}%Bonjour%{/itp}%");
    EXPECT_EQ(strings(), "english|Bonjour");
    // With two strings, position 2 is out of range, and y is no number; neither block writes. The
    // second also shows that a blank can stand in place of the comma.
    Expand("%{itp:Description,langspec=2}%x%{/itp}%%{itp:Description langspec=y}%x%{/itp}%");
    EXPECT_EQ(strings(), "english|Bonjour");
    // Without a langspec the string at position 0 is written.
    Expand("%{itp:Description}%Hello%{/itp}%");
    EXPECT_EQ(strings(), "Hello|Bonjour");
}

TEST_F(Expander, MacrosAndUnclosedBlocks) {
    // Tags with these two prefixes are dropped and write nothing, and the text between them stays,
    // so the result is "abc".
    EXPECT_EQ(Expand("a%{itp-macro:FirstName}%b%{itp-marco:Deity}%c"), "abc");
    EXPECT_EQ(Text("FirstName"), "Aribeth");
    EXPECT_EQ(Text("Deity"), "Tyr");
    // An opening tag without its closing tag writes the empty text; what follows stays.
    EXPECT_EQ(Expand("x%{itp:Deity}%Helm"), "xHelm");
    EXPECT_EQ(Text("Deity"), "");
    // Control bytes in the argument separate words like blanks.
    Expand(std::string("%{itp:Deity\0\x01,x}%Helm%{/itp}%", 29));
    // The length 29 given above counts the embedded NUL: 11 for the opening up to Deity, 2 control
    // bytes, 2 for ",x", 2 for the marker, 4 for Helm and 8 for the closing tag. Without it the
    // string would end at the NUL.
    EXPECT_EQ(Text("Deity"), "Helm");
}

TEST_F(Expander, ValuesFromTheStructureAreNeverTags) {
    // A value that reproduces its own tag ends the expansion and shows as it is.
    D.FindElement("FirstName")->Value.SetText("%{FirstName}%");
    EXPECT_EQ(Expand("%{FirstName}%"), "%{FirstName}%");
    // A field holding a block, in marker or in kept form, writes nothing when shown.
    D.FindElement("Deity")->Value.SetText("%{itp:LastName}%Evil%{/itp}%");
    D.FindElement("Description")->Value.StrRef().SetTextAt(0, "\x02itp:LastName\x03X\x02/\x03");
    EXPECT_EQ(Expand("%{Deity}%%{Description}%%{last:Deity}%"),
              "%{itp:LastName}%Evil%{/itp}%\x02itp:LastName\x03X\x02/\x03"
              "%{itp:LastName}%Evil%{/itp}%");
    // Three values holding a block for LastName were shown, one of them through last:, and the
    // field still has its first text. This fails if expanded values are searched for tags again.
    EXPECT_EQ(Text("LastName"), "de Tylmarande");
    // Nor can a value complete an enclosing tag into a write.
    D.FindElement("FirstName")->Value.SetText("p:LastName");
    EXPECT_EQ(Expand("%{it%{FirstName}%}%Evil%{/itp}%"), "Evil");
    // Put together, the pieces read as an opening tag for LastName. The tag is dropped instead,
    // and Evil remains as plain text.
    EXPECT_EQ(Text("LastName"), "de Tylmarande");
    // The source's own control bytes survive the passes.
    EXPECT_EQ(Expand("\x01\x0E\x10\x0F"), "\x01\x0E\x10\x0F");
}

TEST_F(Expander, HtmlEscapesValuesButKeepsItsOwnComments) {
    D.FindElement("FirstName")->Value.SetText("<script>alert('x')</script> & \"co\"");
    const std::string page = "<b>%{FirstName}%</b>%{vesk:nope}%";
    // The same page is expanded twice to show what the escape covers: the field's value changes,
    // while the page's own <b> and the comment made by the expander stay markup.
    EXPECT_EQ(Expand(page, TValueEscape::Html),
              "<b>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;co&quot;</b>"
              "<!-- Unknown macro: nope -->");
    EXPECT_EQ(Expand(page), "<b><script>alert('x')</script> & \"co\"</b>"
                            "<!-- Unknown macro: nope -->");
    // A value cannot end the comment that names it.
    D.FindElement("FirstName")->Value.SetText("x --><script>");
    // The value becomes part of the unknown macro's name. Its --> is escaped, or it would close
    // the comment early and leave the script tag live in the page.
    EXPECT_EQ(Expand("%{vesk:%{FirstName}%}%", TValueEscape::Html),
              "<!-- Unknown macro: x --&gt;&lt;script&gt; -->");
    // Text written by a block is the value as it reads, not its escaped form.
    Expand("%{itp:Deity}%%{FirstName}%%{/itp}%", TValueEscape::Html);
    // The escape belongs to the page, not to the character: storing the escaped form would put
    // &gt; into the field and escape it again when next shown.
    EXPECT_EQ(Text("Deity"), "x --><script>");
}

struct TFindCase {
    const char* Text;
    const char* Tag;
};
class FindLast : public ::testing::TestWithParam<TFindCase> {};

// The search fixes the last start marker first, so "%{a %{b}% c}%" gives the inner b and the end
// marker before the start in "}% %{a}%" is passed over. If that last start has no end the answer
// is empty, even with a complete tag earlier, as in "%{a}% %{". An empty tag gives the same answer
// as no tag.
TEST_P(FindLast, TakesTheLastStartAndTheFirstEndAfterIt) {
    EXPECT_EQ(FindLastTag(GetParam().Text, "%{", "}%"), GetParam().Tag) << GetParam().Text;
}
INSTANTIATE_TEST_SUITE_P(Table, FindLast,
                         ::testing::Values(TFindCase{"a %{b}% c %{d}% e", "d"},
                                           TFindCase{"}% %{a}%", "a"},
                                           TFindCase{"%{a %{b}% c}%", "b"},
                                           TFindCase{"%{a}% %{", ""}, TFindCase{"%{ab", ""},
                                           TFindCase{"%{}%", ""}, TFindCase{"", ""},
                                           TFindCase{"no tags", ""}));

// Here the markers are in their kept form, the bytes 0x02 and 0x03. A closed itp block is answered
// whole, whatever the case of its closing tag. For a macro tag or a block without an end only the
// opening tag is answered, so the text after it survives, and a tag of another kind gives an empty
// answer.
TEST(TakeItpBlock, AnswersTheBlockToRemove) {
    // With no current structure there is no field to write to, so the test looks at the answered
    // text alone.
    SetCurrentStructure(nullptr);
    EXPECT_EQ(TakeItpBlock("a\x02itp:X\x03v\x02/ITP\x03 b"), "\x02itp:X\x03v\x02/ITP\x03");
    EXPECT_EQ(TakeItpBlock("\x02itp-macro:X\x03v\x02/itp\x03"), "\x02itp-macro:X\x03");
    EXPECT_EQ(TakeItpBlock("\x02itp:X\x03v"), "\x02itp:X\x03");
    EXPECT_EQ(TakeItpBlock("\x02last\x03"), "");
}

} // namespace
} // namespace vesk::test
