// Structure throughput and memory: load, write and XML dump (as bytes and as a saved file)
// of generated structures of 10,000 to 1,000,000 Elements, path lookups on small and large
// structures, emptying a List of 100,000 Entries, and the memory an Element costs.
//
// The generated files (the tests' GFF image builder) look like the game's own: a shared label
// table, a root List of items, each item holding inline numbers, a STRING, a RESREF, a STRREF, an
// INT64, a CAPREF to a nested struct (UINT16, DOUBLE) and a LIST of one Entry (INT16): 12 Elements
// per item. Throughput is reported as bytes of GFF per second; memory as heap bytes per Element.
// "faults" counts the pages the kernel had to map in per iteration: fresh memory, which a
// large output pays for on every call when the heap hands big blocks back.
#include "BenchSupport.h"
#include "GffImage.h"
#include "ResultPrinter.h"
#include "documents/Class_NwnPackageData.h"
#include "structures/Class_NwnData.h"
#include "structures/Header_NwnDataHL.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vesk;
using namespace vesk::bench;

using test::PutWord;
using test::TGff;

// About `elements` Elements of mixed types (see the file comment).
std::vector<std::uint8_t> MixedImage(std::int64_t elements) {
    const std::uint32_t items =
        static_cast<std::uint32_t>(std::max<std::int64_t>(1, elements / 12));
    TGff g;
    // Entries: 0 the root; item i is 1 + 3i, its nested struct 2 + 3i, its list Entry 3 + 3i.
    g.EntryRun(0xFFFFFFFFu, 0, 1);
    g.Field(TypeLIST, "Items", 0);
    PutWord(g.ListData, items);
    for (std::uint32_t i = 0; i < items; ++i)
        PutWord(g.ListData, 1 + 3 * i);
    for (std::uint32_t i = 0; i < items; ++i) {
        const std::uint32_t first = 1 + 12 * i;
        g.EntryRun(i, first, 9);
        g.EntryRun(7, first + 9, 2);
        g.EntryRun(8, first + 11, 1);
        g.Field(TypeUINT8, "Byte", i & 0xFF);
        g.Field(TypeINT32, "Int", i);
        g.Field(TypeFLOAT, "Float", 0x3FC00000u);
        const std::string name = "Item number " + std::to_string(i);
        g.Field(TypeSTRING, "Name", g.DataAt());
        PutWord(g.FieldData, static_cast<std::uint32_t>(name.size()));
        g.FieldData.insert(g.FieldData.end(), name.begin(), name.end());
        const std::string res = "res" + std::to_string(i);
        g.Field(TypeRESREF, "Res", g.DataAt());
        g.FieldData.push_back(static_cast<std::uint8_t>(res.size()));
        g.FieldData.insert(g.FieldData.end(), res.begin(), res.end());
        const std::string loc = "A localised name";
        g.Field(TypeSTRREF, "Loc", g.DataAt());
        PutWord(g.FieldData, static_cast<std::uint32_t>(8 + 8 + loc.size()));
        PutWord(g.FieldData, 0xFFFFFFFFu);
        PutWord(g.FieldData, 1);
        PutWord(g.FieldData, 0);
        PutWord(g.FieldData, static_cast<std::uint32_t>(loc.size()));
        g.FieldData.insert(g.FieldData.end(), loc.begin(), loc.end());
        g.Field(TypeINT64, "Big", g.DataAt());
        PutWord(g.FieldData, i);
        PutWord(g.FieldData, 1);
        g.Field(TypeCAPREF, "Sub", 2 + 3 * i);
        const std::uint32_t group = static_cast<std::uint32_t>(g.ListData.size());
        PutWord(g.ListData, 1);
        PutWord(g.ListData, 3 + 3 * i);
        g.Field(TypeLIST, "Parts", group);
        g.Field(TypeUINT16, "Word", i & 0xFFFF);
        g.Field(TypeDOUBLE, "Double", g.DataAt());
        PutWord(g.FieldData, 0);
        PutWord(g.FieldData, 0x40040000u);
        g.Field(TypeINT16, "Short", 0xFFFFFFFFu);
    }
    return g.Bytes();
}

// About `elements` inline Elements, 32 to an item Entry.
std::vector<std::uint8_t> InlineImage(std::int64_t elements) {
    const std::uint32_t items =
        static_cast<std::uint32_t>(std::max<std::int64_t>(1, elements / 32));
    TGff g;
    g.EntryRun(0xFFFFFFFFu, 0, 1);
    g.Field(TypeLIST, "Items", 0);
    PutWord(g.ListData, items);
    for (std::uint32_t i = 0; i < items; ++i)
        PutWord(g.ListData, 1 + i);
    const std::uint32_t types[] = {TypeUINT8,  TypeINT8,  TypeUINT16, TypeINT16,
                                   TypeUINT32, TypeINT32, TypeFLOAT};
    for (std::uint32_t i = 0; i < items; ++i) {
        g.EntryRun(i, 1 + 32 * i, 32);
        for (std::uint32_t k = 0; k < 32; ++k)
            g.Field(types[k % 7], "Field" + std::to_string(k), i + k);
    }
    return g.Bytes();
}

void Load(TNwnData& data, const std::vector<std::uint8_t>& image) {
    TMemoryStream s = TMemoryStream::View(image);
    if (data.LoadStructure(&s) != ResultSucceeded) std::abort();
}

const std::vector<std::uint8_t>& CachedMixed(std::int64_t n) {
    static std::map<std::int64_t, std::vector<std::uint8_t>> cache;
    auto it = cache.find(n);
    if (it == cache.end()) it = cache.emplace(n, MixedImage(n)).first;
    return it->second;
}

// Minor page faults of the process so far.
long PageFaults() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void SetCounters(benchmark::State& state, std::size_t bytes, int elements, long faults) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes));
    state.counters["Elements"] = elements;
    state.counters["ns/Element"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * elements,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

void BM_Load(benchmark::State& state) {
    const auto& image = CachedMixed(state.range(0));
    int elements = 0;
    const long faults = PageFaults();
    for (auto _ : state) {
        auto data = std::make_unique<TNwnData>();
        Load(*data, image);
        elements = data->Elements.Count();
        state.PauseTiming(); // freeing is not loading
        data.reset();
        state.ResumeTiming();
    }
    SetCounters(state, image.size(), elements, PageFaults() - faults);
}

void BM_Write(benchmark::State& state) {
    const auto& image = CachedMixed(state.range(0));
    TNwnData data;
    Load(data, image);
    std::size_t size = 0;
    // One output buffer, filled once before and emptied each time: the write is what is timed.
    TMemoryStream out;
    MustSucceed(data.WriteStructure(&out), "writing the structure");
    const long faults = PageFaults();
    for (auto _ : state) {
        out.SetSize(0);
        MustSucceed(data.WriteStructure(&out), "writing the structure");
        size = static_cast<std::size_t>(out.Size());
        benchmark::DoNotOptimize(out.Data());
    }
    SetCounters(state, size, data.Elements.Count(), PageFaults() - faults);
}

void BM_XmlDump(benchmark::State& state) {
    const auto& image = CachedMixed(state.range(0));
    TNwnData data;
    Load(data, image);
    std::size_t size = 0;
    const long faults = PageFaults();
    for (auto _ : state) {
        const std::string text = data.XmlText(); // a fresh result each time, as callers get it
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    SetCounters(state, size, data.Elements.Count(),
                PageFaults() - faults); // bytes of XML per second
}

// The dump as the program saves it: in pieces to a file that is replaced each time, on a
// memory file system where there is one, so that the disk is not what is timed.
void BM_SaveXml(benchmark::State& state) {
    namespace fs = std::filesystem;
    const auto& image = CachedMixed(state.range(0));
    TNwnData data;
    Load(data, image);
    std::error_code ec;
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path folder = base / ("vesk-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string file = (folder / "dump.xml").string();
    TNwnPackageData dataFile(data);
    if (dataFile.SaveXml(file) != ResultSucceeded) state.SkipWithError(dataFile.ErrorText.c_str());
    const long faults = PageFaults();
    for (auto _ : state)
        benchmark::DoNotOptimize(dataFile.SaveXml(file));
    SetCounters(state, static_cast<std::size_t>(fs::file_size(file, ec)), data.Elements.Count(),
                PageFaults() - faults); // bytes of XML per second
    state.SetLabel(base.string());
    fs::remove_all(folder, ec);
}

void BM_PathLookup(benchmark::State& state) {
    const auto& image = CachedMixed(state.range(0));
    TNwnData data;
    Load(data, image);
    const int middle = GetListCount(data, "Items") / 2;
    const std::string path = "Items:Sub[" + std::to_string(middle) + "]:Double";
    const std::string last = "ItemS:Parts[_]:Short";
    for (auto _ : state) {
        benchmark::DoNotOptimize(data.FindElement(path));
        benchmark::DoNotOptimize(data.FindElement(last));
        benchmark::DoNotOptimize(data.FindElement("Items:Missing"));
        benchmark::DoNotOptimize(GetElementInt(data, "Items:Int"));
    }
    if (!data.FindElement(path)->IsValid()) state.SkipWithError("path not found");
    state.counters["Elements"] = data.Elements.Count();
}

// Empties the root List of the mixed structure: 100,000 item Entries at 1,200,000 Elements
// (10,000 at 120,000, to show the cost grows linearly).
void BM_ClearList(benchmark::State& state) {
    const auto& image = CachedMixed(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TNwnData data;
        Load(data, image);
        TBicList* items = data.FindElement("Items")->Value.List();
        state.ResumeTiming();
        data.ClearList(items);
        state.PauseTiming();
        if (data.Entries.Count() != 1) state.SkipWithError("not emptied");
        data.Clear(); // not timed
        state.ResumeTiming();
    }
    state.counters["ListEntries"] = static_cast<double>(state.range(0) / 12);
}

// Deletes the LIST Element itself, with everything below it.
void BM_DeleteListElement(benchmark::State& state) {
    const auto& image = CachedMixed(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TNwnData data;
        Load(data, image);
        TBicElement* items = data.FindElement("Items");
        state.ResumeTiming();
        data.DeleteElement(items, true, true);
        state.PauseTiming();
        data.Clear();
        state.ResumeTiming();
    }
}

// Heap bytes per Element after a load (the input image excluded) and the process's peak.
void BM_MemoryPerElement(benchmark::State& state) {
    const bool inlineOnly = state.range(1) != 0;
    const auto image = inlineOnly ? InlineImage(state.range(0)) : MixedImage(state.range(0));
    double perElement = 0;
    int elements = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = HeapInUse();
        {
            TNwnData data;
            Load(data, image);
            elements = data.Elements.Count();
            perElement = static_cast<double>(HeapInUse() - before) / elements;
            benchmark::DoNotOptimize(data.Elements.Count());
        }
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["Elements"] = elements;
    state.counters["bytes/Element"] = perElement;
    state.counters["peakRSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetLabel(inlineOnly ? "inline values" : "mixed values");
}

} // namespace

BENCHMARK(BM_Load)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlDump)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveXml)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathLookup)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_ClearList)
    ->Arg(120000)
    ->Arg(600000)
    ->Arg(1200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_DeleteListElement)
    ->Arg(120000)
    ->Arg(600000)
    ->Arg(1200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_MemoryPerElement)
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Freed memory is kept for the next iteration at every size (the heap's defaults would hand
// big blocks back to the system and fault them in again, which only the big sizes pay), so
// that sizes compare like for like. Blocks of 32 MB and more would still be mapped afresh on
// every call (no threshold of the heap goes higher), so room for them is made on the heap
// once; it is not touched, so it costs no memory until used. Pass --cold to keep the
// defaults.
int main(int argc, char** argv) {
    bool cold = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--cold") {
            cold = true;
            for (int k = i; k + 1 < argc; ++k)
                argv[k] = argv[k + 1];
            --argc;
            break;
        }
    if (!cold) {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_MAX, 0);
        void* room = malloc(512u << 20);
        benchmark::DoNotOptimize(room); // the pair must not be left out
        free(room);
        mallopt(M_MMAP_MAX, 65536);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
