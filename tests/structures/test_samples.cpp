// Every GFF sample loads, writes back to the same tree, and writes again to the same bytes.
#include "StructureFixtures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <sstream>

using namespace vesk;
using namespace vesk::test;

namespace {

// The tree as text: labels, types and values in order, Entries with their codes.
std::string Describe(TNwnData& d) {
    std::ostringstream out;
    struct TItem {
        TBicEntry* Entry;
        int Depth;
    };
    std::vector<TItem> todo{{d.RootEntry(), 0}};
    while (!todo.empty()) {
        const TItem item = todo.back();
        todo.pop_back();
        out << std::string(static_cast<std::size_t>(item.Depth), ' ') << "{" << item.Entry->Code
            << "\n";
        std::vector<TItem> children;
        for (TBicElement* el : item.Entry->ElementList()) {
            out << std::string(static_cast<std::size_t>(item.Depth) + 1, ' ') << el->Label << ":"
                << TypeName(el->Type) << "=" << el->Value.ToText();
            if (el->Type == TypeSTRREF) {
                const TBicStrRef& r = el->Value.StrRef();
                out << " ref " << r.StringRef;
                for (int i = 0; i < r.Count(); ++i)
                    out << " [" << r.LanguageAt(i) << "]" << r.TextAt(i);
            }
            if (el->Type == TypeCAPREF) children.push_back({el->Value.Struct, item.Depth + 1});
            if (el->Type == TypeLIST)
                for (TBicEntry* e : el->Value.List->EntryList())
                    children.push_back({e, item.Depth + 1});
            out << "\n";
        }
        // Depth first in order: push the children reversed.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            todo.push_back(*it);
    }
    return out.str();
}

// LIST and CAPREF values show the offsets they were read with; those change on a rewrite.
std::string WithoutReferences(std::string s) {
    for (const char* marker : {":LIST=", ":CAPREF="}) {
        std::size_t at = 0;
        while ((at = s.find(marker, at)) != std::string::npos) {
            at += std::strlen(marker);
            const std::size_t end = s.find_first_of("\n", at);
            s.erase(at, end - at);
        }
    }
    return s;
}

const char* const GffSamples[] = {
    "nwnlib_wellformed_gff.bic", "orphan_lists_area100.git",  "rollnw_Repute.fac",
    "rollnw_alue_ranger.dlg",    "rollnw_arrowcorpse001.utp", "rollnw_cloth028.uti",
    "rollnw_creaturepalstd.itp", "rollnw_daeris1.bic",        "rollnw_module.ifo",
    "rollnw_module.jrl",         "rollnw_nw_chicken.utc",     "rollnw_test_area.are",
    "rollnw_test_area.gic",      "rollnw_test_area.git",      "rollnw_testsorcpc1.bic",
    "rollnw_wizard_pm.utc",
};

class GffSample : public testing::TestWithParam<const char*> {};

} // namespace

TEST_P(GffSample, LoadsWritesAndWritesAgainIdentically) {
    const std::string file = std::string(VESK_SAMPLES_DIR) + "/" + GetParam();
    if (!FileExists(file)) GTEST_SKIP() << "samples absent";
    TMemoryStream original = TMemoryStream::LoadFromFile(file);
    EXPECT_TRUE(IsItpKind(DetectFileKind(original)));
    TNwnData first;
    ASSERT_EQ(first.LoadStructure(&original), ResultSucceeded);
    const std::string tree = Describe(first);
    const auto written = Write(first);

    TNwnData second;
    ASSERT_EQ(Load(second, written), ResultSucceeded);
    EXPECT_EQ(WithoutReferences(Describe(second)), WithoutReferences(tree));
    EXPECT_EQ(second.Signature, first.Signature);
    EXPECT_EQ(Write(second), written);

    // Lists read at their data words: for a file whose groups follow the LIST Elements in
    // order, that is exactly where a reading one after another would have found them.
    TITPHeader h;
    ReadItpHeader(original, h);
    std::int64_t expected = 0;
    bool sequential = true;
    for (int i = 0; i < first.Lists.Count(); ++i) {
        const TBicList* l = first.Lists.At(i);
        sequential = sequential && l->OwnerElement->Value.Reference == expected;
        expected += 4 + 4 * l->Count();
    }
    if (std::string(GetParam()) != "orphan_lists_area100.git") {
        EXPECT_TRUE(sequential) << "groups out of order";
        EXPECT_EQ(expected, h.ListSize);
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, GffSample, testing::ValuesIn(GffSamples),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
