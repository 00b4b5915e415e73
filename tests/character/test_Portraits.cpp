// The portrait catalogue: its line rules, the browser's name collection and its preselection,
// on small catalogues written here, and the catalogue that ships beside the program.
#include "character/Header_Portraits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>

#include <unistd.h>

using namespace vesk;

namespace {

using TNames = std::vector<std::string>;

std::string Join(std::initializer_list<const char*> lines, const char* eol = "\n") {
    std::string text;
    for (const char* l : lines)
        text += std::string(l) + eol;
    return text;
}

// Three categories, one of them declared but never given a section, and a name listed in two.
const TPortraitCatalogue& Races() {
    static const TPortraitCatalogue catalogue = ParsePortraitCatalogue(Join({
        "[categories]",
        "Dwarf",
        "Elf",
        "Gnome",
        "[dwarf]",
        "po_dw_m_01_|0",
        "po_dw_f_01_|1",
        "po_dw_m_02_|0",
        "[ELF]",
        "po_el_f_01_|1",
        "po_el_m_01_|0",
        "po_shared_|1",
        "[gnome]",
        "po_shared_|0",
    }));
    return catalogue;
}

} // namespace

TEST(PortraitCatalogue, CategoriesKeepOrderAndDisplayNames) {
    const TPortraitCatalogue c = ParsePortraitCatalogue(Join(
        {"# our portraits", "[Categories]", "Half-Orc", "  Spaced Name ", "Dwarf", "", "[half-orc]",
         "po_or_m_01_|0", "[  spaced name ]", "po_x_|1", "[DWARF]", "po_dw_f_01_|1"},
        "\r\n"));
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].Name, "Half-Orc");
    EXPECT_EQ(c[1].Name, "  Spaced Name "); // as written, blanks included
    EXPECT_EQ(c[2].Name, "Dwarf");
    EXPECT_EQ(c[0].All, TNames{"po_or_m_01_"});
    EXPECT_EQ(c[1].Female, TNames{"po_x_"}); // header blanks kept, letters compared caseless
    EXPECT_EQ(c[2].Female, TNames{"po_dw_f_01_"});
}

TEST(PortraitCatalogue, NamesGoToAllAndTheirGenderInFileOrder) {
    const TPortraitCategory& dwarf = Races()[0];
    EXPECT_EQ(dwarf.All, (TNames{"po_dw_m_01_", "po_dw_f_01_", "po_dw_m_02_"}));
    EXPECT_EQ(dwarf.Male, (TNames{"po_dw_m_01_", "po_dw_m_02_"}));
    EXPECT_EQ(dwarf.Female, (TNames{"po_dw_f_01_"}));
    EXPECT_EQ(Races()[1].All, (TNames{"po_el_f_01_", "po_el_m_01_", "po_shared_"}));
}

// One category line each, and where its name lands.
struct TLineCase {
    const char* Line;
    const char* Name; // nullptr: the line is ignored
    bool Female;
};

void PrintTo(const TLineCase& t, std::ostream* os) {
    *os << '"' << t.Line << '"';
}

class PortraitLine : public ::testing::TestWithParam<TLineCase> {};

TEST_P(PortraitLine, GenderFromTheLeadingDigits) {
    const TLineCase& t = GetParam();
    const TPortraitCatalogue c =
        ParsePortraitCatalogue(Join({"[categories]", "Elf", "[elf]", t.Line}));
    ASSERT_EQ(c.size(), 1u);
    if (!t.Name) {
        EXPECT_TRUE(c[0].All.empty());
        return;
    }
    EXPECT_EQ(c[0].All, TNames{t.Name});
    EXPECT_EQ(c[0].Female, t.Female ? TNames{t.Name} : TNames{});
    EXPECT_EQ(c[0].Male, t.Female ? TNames{} : TNames{t.Name});
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PortraitLine,
    ::testing::Values(TLineCase{"po_a_|0", "po_a_", false}, TLineCase{"po_a_|1", "po_a_", true},
                      TLineCase{"po_a_|01", "po_a_", true},  // the number, not the text
                      TLineCase{"po_a_|1x", "po_a_", true},  // leading digits only
                      TLineCase{"po_a_|1|0", "po_a_", true}, // split at the first "|"
                      TLineCase{"po_a_|2", "po_a_", false},  // other values count as male
                      TLineCase{"po_a_|11", "po_a_", false}, //
                      TLineCase{"po_a_|", "po_a_", false},   // no digits
                      TLineCase{"po_a_| 1", "po_a_", false}, // a blank is no digit
                      TLineCase{"po_a_|-1", "po_a_", false}, //
                      TLineCase{"po_a_|99999999999999999999", "po_a_", false},
                      TLineCase{"po a b|1", "po a b", true},   // the name as written
                      TLineCase{"po_a_", nullptr, false},      // no "|"
                      TLineCase{"#po_a_|1", nullptr, false},   // a comment
                      TLineCase{"[po_a_|1", nullptr, false})); // a header (undeclared)

TEST(PortraitCatalogue, SectionsOfUndeclaredCategoriesAreSkipped) {
    const TPortraitCatalogue c = ParsePortraitCatalogue(Join({
        "po_before_|0", // before any header
        "[elf]",        // not yet declared: ignored though Elf is declared below
        "po_early_|1",
        "[categories]",
        "Elf",
        "[orc]", // never declared
        "po_or_m_01_|0",
        "[elf]",
        "po_el_f_01_|1",
        "[]", // empty name: no category
        "po_lost_|0",
        "[", // a lone bracket too
        "po_lost_|1",
        "[categories]", // declarations again: they add categories
        "Orc",
        "[orc]",
        "po_or_m_02_|0",
    }));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].All, TNames{"po_el_f_01_"});
    EXPECT_EQ(c[1].Name, "Orc");
    EXPECT_EQ(c[1].All, TNames{"po_or_m_02_"});
}

TEST(PortraitCatalogue, LineEndsOfEveryKind) {
    const TPortraitCatalogue c =
        ParsePortraitCatalogue("[categories]\rElf\r\n[elf]\npo_a_|1\r\rpo_b_|0");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].Name, "Elf");
    EXPECT_EQ(c[0].All, (TNames{"po_a_", "po_b_"}));
    EXPECT_TRUE(ParsePortraitCatalogue("").empty());
}

TEST(PortraitCatalogue, ReadsAFileAndReportsAMissingOne) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vesk_portraits_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / PortraitCatalogueName).string();
    {
        std::ofstream out(path, std::ios::binary);
        out << "[categories]\r\nGnome\r\n[gnome]\r\npo_gn_f_01_|1\r\n";
    }
    TPortraitCatalogue c{{"stale", {}, {}, {}}};
    ASSERT_TRUE(ReadPortraitCatalogue(path, c));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].Female, TNames{"po_gn_f_01_"});

    EXPECT_FALSE(ReadPortraitCatalogue((dir / "missing.txt").string(), c));
    EXPECT_TRUE(c.empty());
    std::filesystem::remove_all(dir);
}

// The browser's two combos and the names they show.
struct TCollectCase {
    int Category;
    TPortraitGender Gender;
    TNames Names;
};

void PrintTo(const TCollectCase& t, std::ostream* os) {
    *os << "category " << t.Category << ", gender " << static_cast<int>(t.Gender);
}

class PortraitCollect : public ::testing::TestWithParam<TCollectCase> {};

TEST_P(PortraitCollect, CombosPickTheLists) {
    EXPECT_EQ(CollectPortraitNames(Races(), GetParam().Category, GetParam().Gender),
              GetParam().Names);
}

INSTANTIATE_TEST_SUITE_P(
    Combos, PortraitCollect,
    ::testing::Values(
        TCollectCase{-1,
                     TPortraitGender::All,
                     {"po_dw_m_01_", "po_dw_f_01_", "po_dw_m_02_", "po_el_f_01_", "po_el_m_01_",
                      "po_shared_", "po_shared_"}},
        TCollectCase{
            -1, TPortraitGender::Male, {"po_dw_m_01_", "po_dw_m_02_", "po_el_m_01_", "po_shared_"}},
        TCollectCase{-1, TPortraitGender::Female, {"po_dw_f_01_", "po_el_f_01_", "po_shared_"}},
        TCollectCase{1, TPortraitGender::All, {"po_el_f_01_", "po_el_m_01_", "po_shared_"}},
        TCollectCase{1, TPortraitGender::Female, {"po_el_f_01_", "po_shared_"}},
        TCollectCase{2, TPortraitGender::Female, {}},
        TCollectCase{3, TPortraitGender::All, {}})); // past the last category

TEST(PortraitPreselection, LaterCategoryWinsAndCaseIsIgnored) {
    struct {
        const char* Name;
        int Category;
        TPortraitGender Gender;
    } cases[] = {
        {"po_dw_f_01_", 0, TPortraitGender::Female}, {"PO_DW_M_02_", 0, TPortraitGender::Male},
        {"po_shared_", 2, TPortraitGender::Male}, // female in Elf, male in the later Gnome
        {"po_unknown_", -1, TPortraitGender::All},   {"", -1, TPortraitGender::All},
    };
    for (const auto& t : cases) {
        const TPortraitPreselection p = PreselectPortrait(Races(), t.Name);
        EXPECT_EQ(p.Category, t.Category) << t.Name;
        EXPECT_EQ(p.Gender, t.Gender) << t.Name;
    }
    // Within one category the male list is asked first.
    const TPortraitCatalogue both =
        ParsePortraitCatalogue(Join({"[categories]", "Elf", "[elf]", "po_a_|1", "po_a_|0"}));
    EXPECT_EQ(PreselectPortrait(both, "po_a_").Gender, TPortraitGender::Male);
}

TEST(PortraitPreselection, FindsTheFirstEqualName) {
    const TNames names{"po_a_", "po_B_", "po_b_"};
    EXPECT_EQ(FindPortraitName(names, "po_b_"), 1);
    EXPECT_EQ(FindPortraitName(names, "PO_A_"), 0);
    EXPECT_EQ(FindPortraitName(names, "po_a"), -1);
    EXPECT_EQ(FindPortraitName({}, ""), -1);
}

// What ships: every category has a section, names are unique within a category, and every
// name has its picture beside the catalogue.
TEST(PortraitCatalogue, ShippedCatalogueHasAPictureForEveryName) {
    const std::filesystem::path folder = std::filesystem::path(VESK_DATA_DIR) / "Portraits";
    TPortraitCatalogue c;
    ASSERT_TRUE(ReadPortraitCatalogue((folder / PortraitCatalogueName).string(), c));
    ASSERT_GE(c.size(), 7u);
    std::set<std::string> all;
    for (const TPortraitCategory& category : c) {
        EXPECT_FALSE(category.All.empty()) << category.Name;
        EXPECT_EQ(category.All.size(), category.Male.size() + category.Female.size());
        std::set<std::string> seen;
        for (const std::string& name : category.All) {
            EXPECT_TRUE(seen.insert(name).second) << name << " twice in " << category.Name;
            EXPECT_TRUE(std::filesystem::is_regular_file(folder / (name + ".jpg"))) << name;
            all.insert(name);
        }
    }
    EXPECT_GE(all.size(), 60u);
}
