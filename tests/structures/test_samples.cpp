// Every GFF sample loads, writes back to the same tree, and writes again to the same bytes.
#include "StructureFixtures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <set>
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
            if (el->Type == TypeCAPREF) children.push_back({el->Value.Struct(), item.Depth + 1});
            if (el->Type == TypeLIST)
                for (TBicEntry* e : el->Value.List()->EntryList())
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

// The Entries reachable from the root.
std::set<const TBicEntry*> TreeEntries(TNwnData& d) {
    std::set<const TBicEntry*> seen;
    std::vector<TBicEntry*> todo{d.RootEntry()};
    while (!todo.empty()) {
        TBicEntry* e = todo.back();
        todo.pop_back();
        if (!e || !seen.insert(e).second) continue;
        for (TBicElement* el : e->ElementList()) {
            if (el->Type == TypeCAPREF) todo.push_back(el->Value.Struct());
            if (el->Type == TypeLIST && el->Value.List())
                for (TBicEntry* c : el->Value.List()->EntryList())
                    todo.push_back(c);
        }
    }
    return seen;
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

// Labels shared in first-use order are what the game's own tools write: these samples, read
// and written again, give their own bytes back.
TEST(GffSamples, WrittenAgainTheGamesFilesKeepTheirBytes) {
    const char* const same[] = {
        "nwnlib_wellformed_gff.bic", "rollnw_alue_ranger.dlg", "rollnw_arrowcorpse001.utp",
        "rollnw_cloth028.uti",       "rollnw_daeris1.bic",     "rollnw_module.ifo",
        "rollnw_module.jrl",         "rollnw_nw_chicken.utc",  "rollnw_test_area.are",
        "rollnw_test_area.gic",      "rollnw_testsorcpc1.bic", "rollnw_wizard_pm.utc"};
    for (const char* name : same) {
        const std::string file = std::string(VESK_SAMPLES_DIR) + "/" + name;
        if (!FileExists(file)) GTEST_SKIP() << "samples absent";
        const TMemoryStream bytes = TMemoryStream::LoadFromFile(file);
        const std::vector<std::uint8_t> image(bytes.Data(), bytes.Data() + bytes.Size());
        TNwnData d;
        ASSERT_EQ(Load(d, image), ResultSucceeded) << name;
        EXPECT_EQ(Write(d), image) << name;
    }
}

// The edits renumber once, when the numbers are next needed, instead of at every call. On every
// sample the same edits give the same structure as when every edit renumbers at once: the same
// tables in the same order, the same numbers, the same dump and the same written bytes.
TEST_P(GffSample, EditsGiveTheSameStructureWhenTheyRenumberLater) {
    const std::string file = std::string(VESK_SAMPLES_DIR) + "/" + GetParam();
    if (!FileExists(file)) GTEST_SKIP() << "samples absent";
    const TMemoryStream bytes = TMemoryStream::LoadFromFile(file);
    const std::vector<std::uint8_t> image(bytes.Data(), bytes.Data() + bytes.Size());
    TNwnData eager, lazy;
    ASSERT_EQ(Load(eager, image), ResultSucceeded);
    ASSERT_EQ(Load(lazy, image), ResultSucceeded);

    // One edit on both structures; the eager one asks for its numbers right after it.
    auto both = [&](const std::function<void(TNwnData&)>& edit) {
        edit(eager);
        eager.EnsureNumbers();
        edit(lazy);
    };
    const int lists = eager.Lists.Count();
    for (int i = 0; i < lists; ++i) {
        const int n = eager.Lists.At(i)->Count();
        if (n == 0) continue;
        both([&](TNwnData& d) { d.DeleteEntry(d.Lists.At(i)->EntryAt(n / 2)); });
        if (n >= 3) both([&](TNwnData& d) { d.RemoveEntry(d.Lists.At(i)->EntryAt(0)); });
        both([&](TNwnData& d) {
            TBicEntry templ;
            templ.ParentList = d.Lists.At(i);
            TBicElement el;
            el.Type = TypeUINT16;
            el.Value.SetType(TypeUINT16);
            el.Label = "Added";
            el.Owner = d.AddEntry(&templ);
            d.AddElement(&el);
        });
        TBicEntry* last = eager.Lists.At(i)->EntryAt(eager.Lists.At(i)->Count() - 1);
        if (last && last->ElementCount() > 0)
            both([&](TNwnData& d) {
                TBicList* l = d.Lists.At(i);
                d.DeleteElement(l->EntryAt(l->Count() - 1)->ElementAt(0), false, true);
            });
    }
    both([](TNwnData& d) {
        if (TBicEntry* root = d.RootEntry(); root && root->ElementCount() > 1)
            d.DeleteElement(root->ElementAt(1), true, true);
    });

    EXPECT_TRUE(lazy.NumbersPending() || lists == 0);
    EXPECT_EQ(lazy.RootEntry(), lazy.Entries.At(0));
    lazy.EnsureNumbers();
    // Objects a RemoveEntry left outside the tree keep the numbers of the last renumbering,
    // which is now an earlier one; everything in the tree is numbered alike.
    const std::set<const TBicEntry*> inTree = TreeEntries(eager), lazyTree = TreeEntries(lazy);
    ASSERT_EQ(lazy.Entries.Count(), eager.Entries.Count());
    ASSERT_EQ(lazy.Elements.Count(), eager.Elements.Count());
    for (int i = 0; i < eager.Entries.Count(); ++i) {
        const TBicEntry *a = lazy.Entries.At(i), *b = eager.Entries.At(i);
        ASSERT_EQ(lazyTree.count(a), inTree.count(b)) << "Entry " << i;
        if (inTree.count(b)) {
            EXPECT_EQ(a->Index, b->Index) << "Entry " << i;
        }
        EXPECT_EQ(a->ElementCount(), b->ElementCount()) << "Entry " << i;
        EXPECT_EQ(a->Code, b->Code) << "Entry " << i;
    }
    for (int i = 0; i < eager.Elements.Count(); ++i) {
        const TBicElement *a = lazy.Elements.At(i), *b = eager.Elements.At(i);
        if (inTree.count(b->Owner)) {
            EXPECT_EQ(a->Index, b->Index) << "Element " << i;
        }
        EXPECT_EQ(a->Label, b->Label) << "Element " << i;
        EXPECT_EQ(a->Value.ToText(), b->Value.ToText()) << "Element " << i;
    }
    EXPECT_EQ(lazy.Entries.IndexOf(lazy.RootEntry()), eager.Entries.IndexOf(eager.RootEntry()));
    EXPECT_EQ(lazy.XmlText(), eager.XmlText());
    EXPECT_EQ(Write(lazy), Write(eager));
}

INSTANTIATE_TEST_SUITE_P(Samples, GffSample, testing::ValuesIn(GffSamples),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
