// What the undo history costs: a one-field edit, its undo and the unsaved check on a structure
// of a million Elements; a deletion of one Entry of a List of 100,000 and its undo; and the
// work of a Classes and Levels Wizard's Finish (a level added, the totals rebuilt from the
// levels) against the same Finish with its undo; and what a step costs once the history is
// full, when each new step drops the oldest (a value edit, and a deletion whose dropped
// Entries let go of their values), against a history without a limit.
#include "ResultPrinter.h"
#include "character/Class_NwnPC.h"
#include "character/Header_NwnDataHL_Rules.h"
#include "documents/Class_NwnFile.h"
#include "structures/Class_ChangeJournal.h"
#include "structures/Header_NwnDataHL.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace vesk;

const std::string Character = VESK_SAMPLES_DIR "/rollnw_testsorcpc1.bic";

// A character-like document whose ItemList holds Entries of ten Elements each; built with the
// history off, then opened as a document would be (history on, nothing to undo, saved).
void FillLarge(TNwnFile& doc, int entries) {
    TNwnData& d = doc.Data;
    d.KeepHistory(false);
    d.NewStructure("BIC ", "V3.2");
    SetElementText(d, "FirstName", "Large");
    AddListElement(d, "ItemList");
    TBicList* list = d.FindElement("ItemList")->Value.List();
    static const char* const labels[10] = {"Tag",        "StackSize", "Cost", "TemplateResRef",
                                           "Identified", "Charges",   "Plot", "Stolen",
                                           "Cursed",     "AddCost"};
    for (int i = 0; i < entries; ++i) {
        TBicEntry templ;
        templ.ParentList = list;
        TBicEntry* entry = d.AddEntry(&templ);
        for (int k = 0; k < 10; ++k) {
            TBicElement e;
            e.Type = TypeINT32;
            e.Value.SetType(TypeINT32);
            e.Value.SetInteger(i + k);
            e.Label = labels[k];
            e.Owner = entry;
            d.AddElement(&e);
        }
    }
    d.KeepHistory(true);
    doc.Loaded = true;
    doc.MarkUnchanged();
}

void BM_EditUndoAndUnsavedCheck(benchmark::State& state) {
    TNwnFile doc;
    FillLarge(doc, static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        SetElementInt(doc.Data, "ItemList:Cost[5000]", ++n);
        doc.Undo();
        benchmark::DoNotOptimize(doc.Modified());
    }
    state.counters["Elements"] = doc.Data.Elements.Count();
    if (doc.Modified()) state.SkipWithError("the undo left the document changed");
}

// Range 1 is the limit (0: none). A full history first, so that every step timed drops one.
void BM_EditPastTheLimit(benchmark::State& state) {
    TNwnFile doc;
    FillLarge(doc, static_cast<int>(state.range(0)));
    const auto limit = static_cast<std::size_t>(state.range(1));
    doc.Data.LimitHistory(limit);
    // Two fields by turns: one after the other would join into one step.
    const std::string paths[2] = {"ItemList:Cost[5000]", "ItemList:Charges[5000]"};
    int n = 0;
    for (std::size_t i = 0; i < limit; ++i, ++n)
        SetElementInt(doc.Data, paths[n & 1], n);
    for (auto _ : state) {
        SetElementInt(doc.Data, paths[n & 1], n);
        ++n;
    }
    const TChangeJournal& h = *doc.Data.History();
    state.counters["Steps"] = static_cast<double>(h.UndoCount());
    if (limit > 0 && h.UndoCount() != limit) state.SkipWithError("the limit was not kept");
}

void BM_DeleteEntryPastTheLimit(benchmark::State& state) {
    TNwnFile doc;
    FillLarge(doc, static_cast<int>(state.range(0)));
    const auto limit = static_cast<std::size_t>(state.range(1));
    doc.Data.LimitHistory(limit);
    TBicList* list = doc.Data.FindElement("ItemList")->Value.List();
    for (std::size_t i = 0; i < limit; ++i)
        doc.Data.DeleteEntry(list->EntryAt(0));
    for (auto _ : state)
        doc.Data.DeleteEntry(list->EntryAt(0));
    const TChangeJournal& h = *doc.Data.History();
    state.counters["Steps"] = static_cast<double>(h.UndoCount());
    state.counters["Records"] = static_cast<double>(h.RecordCount());
}

void BM_DeleteEntryAndUndo(benchmark::State& state) {
    TNwnFile doc;
    FillLarge(doc, static_cast<int>(state.range(0)));
    TBicList* list = doc.Data.FindElement("ItemList")->Value.List();
    const int count = list->Count();
    doc.Data.DeleteEntry(list->EntryAt(5000));
    if (list->Count() != count - 1) state.SkipWithError("nothing was deleted");
    doc.Undo();
    for (auto _ : state) {
        doc.Data.DeleteEntry(list->EntryAt(5000));
        doc.Undo();
        benchmark::DoNotOptimize(doc.Modified());
    }
    state.counters["Elements"] = doc.Data.Elements.Count();
}

// The Finish of a level added: its Entry, and the totals moved by what it changed.
void Finish(TNwnData& data) {
    TStructureSnapshot before(data);
    const TLevelHistory history = ReadLevelHistory(data);
    AddLevel(data, GetElementInt(data, "ClassList:Class[0]"), false);
    RebuildFromLevels(data, history);
}

void FinishBench(benchmark::State& state, bool undo) {
    TNwnFile doc;
    if (!doc.Open(Character, false)) {
        state.SkipWithError("samples folder absent");
        return;
    }
    // Both with the history the program keeps; the Finish alone has the character read again
    // outside the time.
    TMemoryStream bytes;
    MustSucceed(doc.Data.WriteStructure(&bytes), "writing the structure");
    const int levels = GetListCount(doc.Data, "LvlStatList");
    {
        Finish(doc.Data);
        if (GetListCount(doc.Data, "LvlStatList") != levels + 1) state.SkipWithError("no level");
        doc.Undo();
    }
    for (auto _ : state) {
        Finish(doc.Data);
        if (undo) doc.Undo();
        state.PauseTiming();
        if (!undo) {
            bytes.Seek(0);
            doc.Data.Clear();
            (void)doc.Package.LoadFromStream(bytes);
        }
        state.ResumeTiming();
    }
    if (GetListCount(doc.Data, "LvlStatList") != levels) state.SkipWithError("not back as opened");
}

void BM_WizardFinish(benchmark::State& state) {
    FinishBench(state, false);
}

void BM_WizardFinishAndUndo(benchmark::State& state) {
    FinishBench(state, true);
}

} // namespace

BENCHMARK(BM_EditUndoAndUnsavedCheck)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteEntryAndUndo)->Arg(100000)->Unit(benchmark::kMicrosecond);
// As many steps timed with and without the limit; the deletions must not empty the List.
BENCHMARK(BM_EditPastTheLimit)
    ->Args({100000, 1000})
    ->Args({100000, 0})
    ->Iterations(50000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteEntryPastTheLimit)
    ->Args({100000, 1000})
    ->Args({100000, 0})
    ->Iterations(50000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WizardFinish)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WizardFinishAndUndo)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
