// 2DA tables: the game's own tables and the rules they bend (missing blank line, blank lines
// among rows, quoted cells, "****", the default line, short rows), and refused text.
#include "ResourceFixtures.h"
#include "resources/Class_TwoDA.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// Checks the 2DA reader on the game's own tables and on short texts written in the tests.
// GameTable gives the path of a real table, or an empty string when it is absent, which the
// callers use to skip. The other tests parse text directly and then ask for cells by row position
// and column. Refused text must leave a reason in Error() and no rows behind.
std::string GameTable(const std::string& name) {
    std::filesystem::path p = std::filesystem::path(VESK_SAMPLES_DIR) / ".." / "gamedata" / name;
    return std::filesystem::exists(p) ? p.string() : std::string();
}

} // namespace

TEST(TwoDAGameTables, EveryTableReadsWithRowsInOrder) {
    for (const char* name :
         {"appearance.2da", "classes.2da", "creaturespeed.2da", "domains.2da", "feat.2da",
          "gender.2da", "portraits.2da", "racialtypes.2da", "skills.2da", "soundset.2da"}) {
        const std::string file = GameTable(name);
        // The skip ends the whole test at the first absent table, so the names after it are not
        // tried.
        if (file.empty()) GTEST_SKIP() << "game tables absent";
        TTwoDA t;
        ASSERT_TRUE(t.Open(file)) << name << ": " << t.Error();
        ASSERT_GT(t.RowCount(), 0) << name;
        ASSERT_FALSE(t.Columns().empty()) << name;
        // Cells are found by position, so this shows that in these tables the position equals the
        // printed row number.
        for (int r = 0; r < t.RowCount(); ++r)
            ASSERT_EQ(t.RowLabel(r), std::to_string(r)) << name << " row " << r;
    }
}

TEST(TwoDAGameTables, KnownCells) {
    const std::string classes = GameTable("classes.2da");
    if (classes.empty()) GTEST_SKIP() << "game tables absent";
    TTwoDA t;
    ASSERT_TRUE(t.Open(classes));
    EXPECT_EQ(t.Cell(0, "Label"), "Barbarian");
    EXPECT_EQ(t.Int(0, "Name"), 5213);
    EXPECT_EQ(t.Int(0, "HitDie"), 12);
    EXPECT_EQ(t.Cell(1, "label"), "Bard"); // column names in any case
    EXPECT_EQ(t.Int(0, "PlayerClass"), 1);

    // No blank line between the version and the header row.
    TTwoDA speed;
    ASSERT_TRUE(speed.Open(GameTable("creaturespeed.2da")));
    // The row numbers have no heading of their own, so the first column is Label.
    EXPECT_EQ(speed.Columns().front(), "Label");
    EXPECT_EQ(speed.Cell(0, "Label"), "PC_Movement");
    EXPECT_EQ(speed.Cell(0, "Name"), ""); // "****"
    EXPECT_EQ(speed.Cell(0, "WALKRATE"), "2.00");
}

TEST(TwoDA, QuotedCellsEmptyCellsDefaultAndShortRows) {
    TTwoDA t;
    // The lines end in CRLF, and the DEFAULT line stands where the blank line would be.
    ASSERT_TRUE(t.Parse("2DA V2.0\r\nDEFAULT: -1\r\n  Label  Name   Text\r\n"
                        "0  one    ****   \"two words\"\r\n"
                        "\r\n"
                        "1  \"x y\"  12\r\n"
                        "2  three  7      \"unterminated text\r\n"
                        "3  four   8      extra  cells ignored\r\n"))
        << t.Error();
    EXPECT_EQ(t.Default(), "-1");
    ASSERT_EQ(t.RowCount(), 4); // the blank line is no row
    // "****" is a cell that is present but empty, so it does not take the default of -1.
    EXPECT_EQ(t.Cell(0, "Name"), "");
    EXPECT_EQ(t.Cell(0, "Text"), "two words");
    // The quotes keep "x y" in one cell; split at the space, y would land under Name instead of
    // 12.
    EXPECT_EQ(t.Cell(1, "Label"), "x y");
    EXPECT_EQ(t.Cell(1, "Text"), "-1"); // short row: the default
    // A quote that is never closed runs to the end of its line and does not swallow the next row.
    EXPECT_EQ(t.Cell(2, "Text"), "unterminated text");
    // The row has five cells for three columns: the third goes to Text and the last two are
    // dropped.
    EXPECT_EQ(t.Cell(3, "Text"), "extra");
    EXPECT_EQ(t.Cell(9, "Label"), "-1"); // past the last row
    EXPECT_EQ(t.Cell(0, "NoSuchColumn"), "-1");
    EXPECT_EQ(t.Int(1, "Name"), 12);
    // An empty cell gives the caller's fallback, not the table's default of -1.
    EXPECT_EQ(t.Int(0, "Name", 99), 99);
    EXPECT_EQ(t.Int(0, "Label", 99), 99); // not a number
}

TEST(TwoDA, RowsArePositionsNotLabels) {
    TTwoDA t;
    ASSERT_TRUE(t.Parse("2DA V2.0\n\nLabel\n0 zero\n5 one\n2 two\n"));
    // The second row is labelled 5 and the third 2, so position 1 finds "one" whatever the labels
    // say.
    EXPECT_EQ(t.Cell(1, "Label"), "one");
    EXPECT_EQ(t.RowLabel(1), "5");
}

TEST(TwoDA, HexadecimalCells) {
    TTwoDA t;
    ASSERT_TRUE(t.Parse("2DA V2.0\n\nMask\n0 0x1F\n"));
    // 0x1F is 16 + 15 = 31.
    EXPECT_EQ(t.Int(0, "Mask"), 31);
}

TEST(TwoDA, RefusedText) {
    struct TCase {
        const char* Text;
        const char* Reason;
    } cases[] = {
        {"", "is not \"2DA V2.0\""},
        {"2DA V1.0\n\nLabel\n", "\"2DA V1.0\" is not \"2DA V2.0\""},
        {"GFF V3.2 binary", "is not \"2DA V2.0\""},
        {"2DA V2.0\n\n\n", "no header row"},
        {"2DA V2.0\nDEFAULT: 0\n", "no header row"},
    };
    for (const TCase& c : cases) {
        TTwoDA t;
        EXPECT_FALSE(t.Parse(c.Text)) << c.Text;
        EXPECT_NE(t.Error().find(c.Reason), std::string::npos) << c.Text << ": " << t.Error();
        // A refused table holds no rows, so callers that loop over RowCount() do nothing.
        EXPECT_EQ(t.RowCount(), 0);
    }
    TTwoDA t;
    EXPECT_FALSE(t.Open("/nonexistent/classes.2da"));
}

// A table costs the cells it holds, not its width times its rows; one beyond the limits is
// refused with the limit it passed.
TEST(TwoDA, WideTablesCostTheirCellsAndLimitsAreRefusedWithReasons) {
    auto table = [](std::size_t columns, std::size_t rows, std::size_t cellsPerRow) {
        std::string text = "2DA V2.0\n\n";
        for (std::size_t c = 0; c < columns; ++c)
            text += " C" + std::to_string(c);
        text += '\n';
        for (std::size_t r = 0; r < rows; ++r) {
            text += std::to_string(r);
            for (std::size_t c = 0; c < cellsPerRow; ++c)
                text += " v" + std::to_string(c);
            text += '\n';
        }
        return text;
    };
    TTwoDA wide;
    // Filled to full width this would be 12,000,000 cells; the rows hold only 3000 * 2 = 6000.
    ASSERT_TRUE(wide.Parse(table(4000, 3000, 2))) << wide.Error();
    EXPECT_EQ(wide.RowCount(), 3000);
    EXPECT_EQ(wide.Cell(2999, 1), "v1");
    EXPECT_EQ(wide.Cell(2999, 3999), "") << "a cell the short row does not hold";

    const struct {
        const char* What;
        std::string Text;
        const char* Reason;
    } refused[] = {
        {"20,000 columns", table(20000, 3, 1), "line 3: 20000 columns, more than the 4096"},
        {"too many rows", table(2, 11, 1), "line 14: more than the 10 rows"},
        {"too many cells", table(4, 5, 4), "line 7: more than the 12 cells"},
    };
    for (const auto& c : refused) {
        TTwoDA t;
        // The limits must be set before Parse. The row case holds 11 cells, under the limit of 12,
        // so it is the row limit that stops it.
        t.Limits.Rows = 10;
        t.Limits.Cells = 12;
        EXPECT_FALSE(t.Parse(c.Text)) << c.What;
        EXPECT_FALSE(t.IsValid()) << c.What;
        EXPECT_EQ(t.RowCount(), 0) << c.What;
        EXPECT_NE(t.Error().find(c.Reason), std::string::npos) << c.What << ": " << t.Error();
    }
}
