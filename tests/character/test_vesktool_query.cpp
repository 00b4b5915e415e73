// vesktool query, run as the program: an answer or "no match" exits 0; a lists file that cannot
// be read or is not a lists file exits 2 and says why.
#include "ScratchDir.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace vesk::test;

namespace {

TRun Query(const std::string& lists, const std::string& query) {
    return RunCommand(std::string(VESKTOOL) + " query --lists '" + lists + "' '" + query +
                      "' 2>&1");
}

void WriteText(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace

TEST(VeskToolQuery, AnswersAndNoMatchExitZero) {
    TScratchDir dir;
    const std::string lists = dir / "Lists.vesk.xml";
    WriteText(lists, "<lists>\r\n<list name=\"Genders\">\r\n  <item gender=\"0\">Male</item>\r\n"
                     "  <item gender=\"1\">Female</item>\r\n</list>\r\n</lists>\r\n");
    EXPECT_EQ(Query(lists, "lists/genders[@gender=1]:.").Out, "Female\n");
    const TRun none = Query(lists, "lists/genders[@gender=7]:.");
    EXPECT_EQ(none.Status, 0);
    EXPECT_EQ(none.Out, "\n");
}

TEST(VeskToolQuery, UnreadableOrMalformedListsExitTwoWithTheReason) {
    TScratchDir dir;
    struct TCase {
        const char* Name;
        const char* Text; // null: no file of that name
        const char* Reason;
    };
    const TCase cases[] = {
        {"missing.xml", nullptr, "cannot read"},
        {"empty.xml", "", "holds no list"},
        {"plain.xml", "hello\nworld\n", "holds no list"},
        {"unclosed.xml",
         "<lists>\n<list name=\"A\">\n<item a=\"1\">x</item>\n<list name=\"B\">\n"
         "<item a=\"1\">y</item>\n</list>\n</lists>\n",
         "the list \"A\" of line 2 is not closed"},
        {"binary.xml", "<lists>\n<list name=\"A\">\n<item a=\"1\">x\x01\x02</item>\n</list>\n",
         nullptr}, // control bytes are text: this one is well formed
    };
    for (const TCase& c : cases) {
        const std::string file = dir / c.Name;
        if (c.Text) WriteText(file, c.Text);
        const TRun r = Query(file, "lists/a[@a=1]:.");
        if (!c.Reason) {
            EXPECT_EQ(r.Status, 0) << c.Name << ": " << r.Out;
            continue;
        }
        EXPECT_EQ(r.Status, 2) << c.Name;
        EXPECT_NE(r.Out.find(c.Reason), std::string::npos) << c.Name << ": " << r.Out;
        EXPECT_NE(r.Out.find(c.Name), std::string::npos) << c.Name << ": " << r.Out;
    }
    // A NUL byte, and a folder in place of the file.
    const std::string nul = dir / "nul.xml";
    const char withNul[] = "<lists>\n<list name=\"A\">\n<item a=\"1\">x\0</item>\n</list>\n";
    WriteText(nul, std::string(withNul, sizeof withNul - 1));
    const TRun nulRun = Query(nul, "lists/a[@a=1]:.");
    EXPECT_EQ(nulRun.Status, 2);
    EXPECT_NE(nulRun.Out.find("not a text file (line 3"), std::string::npos) << nulRun.Out;
    const TRun folder = Query(dir.Path.string(), "lists/a[@a=1]:.");
    EXPECT_EQ(folder.Status, 2);
    EXPECT_NE(folder.Out.find("is a folder"), std::string::npos) << folder.Out;
}
