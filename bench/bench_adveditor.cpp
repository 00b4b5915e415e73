// The Advanced Editor on large structures: opening a file of 1,000,000 Elements with the tree
// shown, against loading the same file alone; expanding a List of 100,000 Entries and scrolling
// a page through it; the tree's memory against the structure's; deleting 1,000 and 10,000
// Entries of a 100,000-Entry List one after another through the editor's own command, and
// adding 1,000 Entries to it the same way; a value edited in it.
//
// The files are generated: a root Entry whose only Element is a LIST of N Entries, each Entry
// holding K inline numbers. The tree's memory counts its node records and child slots; the
// structure's is its objects (Elements, Entries) at their in-memory size.
#include "BenchSupport.h"
#include "GffImage.h"
#include "documents/Class_NwnPackageData.h"
#include "documents/TUserInterface.h"
#include "ui/adveditor/Form_AdvEdit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vesk;
using namespace vesk::bench;

// GFF bytes: root -> LIST "ItemList" -> N Entries of K INT32 Elements.
std::vector<std::uint8_t> ListFile(std::uint32_t n, std::uint32_t k) {
    test::TGff g;
    g.EntryRun(0xFFFFFFFFu, 0, 1); // root: its one field is the LIST
    g.Field(TypeLIST, "ItemList", 0);
    std::vector<std::uint32_t> items(n);
    for (std::uint32_t i = 0; i < n; ++i)
        items[i] = i + 1;
    g.Group(items);
    for (std::uint32_t i = 0; i < n; ++i) {
        g.EntryRun(0, 1 + i * k, k);
        for (std::uint32_t j = 0; j < k; ++j)
            g.Field(TypeINT32, "Value" + std::to_string(j), i * 10 + j);
    }
    return g.Bytes();
}

// Answers Yes to every question and shows nothing.
class TYesUI : public TUserInterface {
public:
    TModalResult MessageDlg(const std::string&, TMsgDlgType, unsigned) override {
        return TModalResult::Yes;
    }
    void ShowMessage(const std::string&) override {}
    bool OpenFileDialog(TFileDialogState&) override { return false; }
    bool SaveFileDialog(TFileDialogState&) override { return false; }
    bool PickResource(TPickRes&) override { return false; }
    bool PickResourceInto(TPickResInto&) override { return false; }
    bool PickPlayer(TPickPC&) override { return false; }
    bool PickList(TPickList&) override { return false; }
    void EditHeader(TEditHeader&) override {}
    void BeginHourglass() override {}
    void EndHourglass() override {}
    void RepaintOwner() override {}
    void ProcessMessages() override {}
};

struct TFile {
    QTemporaryDir Dir;
    std::string Name;
    TFile(std::uint32_t n, std::uint32_t k) {
        Name = Dir.filePath(QStringLiteral("big.gff")).toStdString();
        const auto bytes = ListFile(n, k);
        SaveBytesToFile(Name, bytes);
    }
};

std::unique_ptr<TfmAdvEdit> ShowEditor(TUserInterface& ui, const std::string& file) {
    auto f = std::make_unique<TfmAdvEdit>(&ui, QStringLiteral("/nonexistent/"), file);
    f->resize(570, 420);
    f->show();
    f->VT->viewport()->repaint(); // the tree drawn, not just scheduled
    QApplication::processEvents();
    return f;
}

TAENodeRec* ListNode(TfmAdvEdit& f) {
    return f.Model->Child(f.Model->TopNode(), 0);
}

void BM_LoadAlone(benchmark::State& state) {
    TFile file(static_cast<std::uint32_t>(state.range(0)), 10);
    for (auto _ : state) {
        auto data = std::make_unique<TNwnData>();
        TNwnPackageData dataFile(*data);
        benchmark::DoNotOptimize(dataFile.LoadFromFile(file.Name));
        state.PauseTiming(); // freeing is not loading (nor is it timed for the editor)
        data.reset();
        state.ResumeTiming();
    }
    state.counters["Elements"] = static_cast<double>(state.range(0) * 10);
}

void BM_OpenInEditor(benchmark::State& state) {
    TFile file(static_cast<std::uint32_t>(state.range(0)), 10);
    TYesUI ui;
    double treeBytes = 0, dataBytes = 0;
    for (auto _ : state) {
        auto f = ShowEditor(ui, file.Name);
        state.PauseTiming();
        const TNwnData& d = f->Document->Data;
        treeBytes = static_cast<double>(f->Model->MemoryBytes());
        dataBytes = static_cast<double>(d.Elements.Count()) * sizeof(TBicElement) +
                    static_cast<double>(d.Entries.Count()) * sizeof(TBicEntry);
        f.reset();
        state.ResumeTiming();
    }
    state.counters["TreeBytes"] = treeBytes;
    state.counters["StructureBytes"] = dataBytes;
}

void BM_ExpandList(benchmark::State& state) {
    TFile file(100000, 1);
    TYesUI ui;
    auto f = ShowEditor(ui, file.Name);
    const QModelIndex list = f->Model->IndexOf(ListNode(*f));
    for (auto _ : state) {
        f->VT->expand(list);
        f->VT->viewport()->repaint();
        state.PauseTiming();
        f->VT->collapse(list);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    f->VT->expand(list);
    f->VT->viewport()->repaint();
    state.counters["Records"] = static_cast<double>(f->Model->RecordCount());
    state.counters["TreeBytes"] = static_cast<double>(f->Model->MemoryBytes());
}

void BM_ScrollPage(benchmark::State& state) {
    TFile file(100000, 1);
    TYesUI ui;
    auto f = ShowEditor(ui, file.Name);
    f->VT->expand(f->Model->IndexOf(ListNode(*f)));
    f->VT->viewport()->repaint();
    QScrollBar* bar = f->VT->verticalScrollBar();
    for (auto _ : state) {
        int next = bar->value() + bar->pageStep();
        if (next >= bar->maximum()) next = 0;
        bar->setValue(next);
        f->VT->viewport()->repaint();
    }
    state.counters["Records"] = static_cast<double>(f->Model->RecordCount());
}

// Runs a command Count times (the benchmark's argument) on a fresh editor with the
// 100,000-Entry List expanded, timing the commands alone; each command changes the List's
// count by Change.
void RepeatOnList(benchmark::State& state, const char* counter, int change,
                  const std::function<void(TfmAdvEdit&, TAENodeRec*)>& command) {
    const int count = static_cast<int>(state.range(0));
    TYesUI ui;
    for (auto _ : state) {
        state.PauseTiming();
        TFile file(100000, 1);
        auto f = ShowEditor(ui, file.Name);
        TAENodeRec* list = ListNode(*f);
        f->VT->expand(f->Model->IndexOf(list));
        state.ResumeTiming();
        for (int i = 0; i < count; ++i)
            command(*f, list);
        state.PauseTiming();
        if (list->Element->Value.List()->Count() != 100000 + change * count)
            state.SkipWithError("the List did not change by one Entry a command");
        f.reset();
        state.ResumeTiming();
    }
    state.counters[counter] = TimePer(count);
}

void BM_DeleteEntries(benchmark::State& state) {
    RepeatOnList(state, "PerDelete_us", -1, [](TfmAdvEdit& f, TAENodeRec* list) {
        f.SelectNode(f.Model->Child(list, 0));
        f.actDelEntryExecute();
    });
}

// New Entry on the expanded List: an insert costs what a delete does.
void BM_NewEntries(benchmark::State& state) {
    RepeatOnList(state, "PerInsert_us", 1, [](TfmAdvEdit& f, TAENodeRec* list) {
        f.SelectNode(list);
        f.actNewEntryExecute();
    });
}

// A value typed into an Element of an Entry deep in the expanded List, over and over: an edit
// touches its row only.
void BM_EditValues(benchmark::State& state) {
    TFile file(100000, 1);
    TYesUI ui;
    auto f = ShowEditor(ui, file.Name);
    TAENodeRec* list = ListNode(*f);
    f->VT->expand(f->Model->IndexOf(list));
    TAENodeRec* entry = f->Model->Child(list, 50000);
    f->VT->expand(f->Model->IndexOf(entry));
    TAENodeRec* value = f->Model->Child(entry, 0);
    f->SelectNode(value);
    f->VT->viewport()->repaint();
    int n = 0;
    for (auto _ : state)
        f->ApplyEdit(value, 2, QString::number(++n));
    if (value->Element->Value.AsInteger() != n) state.SkipWithError("the value was not set");
}

} // namespace

BENCHMARK(BM_LoadAlone)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenInEditor)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteEntries)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewEntries)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditValues)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
