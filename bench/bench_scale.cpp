// The core on a builder's files: a real area instance file (VESK_SAMPLES_DIR, or the folder
// given by the environment variable of that name) and copies of its tree under one List (10x,
// 100x). Load, write and XML dump per Element, memory per Element, single deletes and appends
// on a List of 100,000 Entries, and the vesktool processes against their floors: `info`
// against `--version`, `list` of a 500 MB package against a `cat` of it.
//
// Without the samples every benchmark skips.
#include "BenchSupport.h"
#include "ResultPrinter.h"
#include "documents/Class_NwnPackageData.h"
#include "structures/Header_NwnDataHL.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifndef VESK_SAMPLES_DIR
#define VESK_SAMPLES_DIR ""
#endif
#ifndef VESKTOOL_PATH
#define VESKTOOL_PATH ""
#endif

namespace {

using namespace vesk;
using namespace vesk::bench;
namespace fs = std::filesystem;

std::string SamplesDir() {
    const char* env = std::getenv("VESK_SAMPLES_DIR");
    return env && *env ? env : VESK_SAMPLES_DIR;
}

std::string AreaFile() {
    return SamplesDir() + "/rollnw_test_area.git";
}

std::vector<std::uint8_t> FileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Load(TNwnData& data, const std::vector<std::uint8_t>& image) {
    TMemoryStream s = TMemoryStream::View(image);
    if (data.LoadStructure(&s) != ResultSucceeded) std::abort();
}

std::vector<std::uint8_t> Written(TNwnData& data) {
    TMemoryStream out;
    MustSucceed(data.WriteStructure(&out), "writing the structure");
    return std::vector<std::uint8_t>(out.Data(), out.Data() + out.Size());
}

// The area file itself (copies 1), or a root with one List holding that many copies of its
// tree; empty without the samples.
const std::vector<std::uint8_t>& AreaImage(int copies) {
    static std::map<int, std::vector<std::uint8_t>> cache;
    auto it = cache.find(copies);
    if (it != cache.end()) return it->second;
    std::vector<std::uint8_t> area = FileBytes(AreaFile());
    std::vector<std::uint8_t> image;
    if (!area.empty() && copies == 1) {
        image = area;
    } else if (!area.empty()) {
        TNwnData source;
        Load(source, area);
        TNwnData big;
        big.NewStructure("GIT ", "V3.2");
        AddListElement(big, "Copies");
        TBicList* list = big.FindElement("Copies")->Value.List();
        TBicEntry* root = source.RootEntry();
        for (int i = 0; i < copies; ++i) {
            root->ParentList = list;
            big.CopyEntry(root);
            root->ParentList = nullptr;
        }
        image = Written(big);
    }
    return cache.emplace(copies, std::move(image)).first->second;
}

bool Skip(benchmark::State& state, const std::vector<std::uint8_t>& image) {
    if (!image.empty()) return false;
    state.SkipWithError("samples not found (VESK_SAMPLES_DIR)");
    return true;
}

void PerElement(benchmark::State& state, int elements) {
    state.counters["Elements"] = elements;
    state.counters["ns/Element"] = TimePer(elements, 1e-9);
}

void BM_AreaLoad(benchmark::State& state) {
    const auto& image = AreaImage(static_cast<int>(state.range(0)));
    if (Skip(state, image)) return;
    int elements = 0;
    for (auto _ : state) {
        TNwnData data;
        Load(data, image);
        elements = data.Elements.Count();
        state.PauseTiming();
        data.Clear();
        state.ResumeTiming();
    }
    PerElement(state, elements);
}

void BM_AreaMemory(benchmark::State& state) {
    const auto& image = AreaImage(static_cast<int>(state.range(0)));
    if (Skip(state, image)) return;
    double perElement = 0;
    int elements = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = HeapInUse();
        TNwnData data;
        Load(data, image);
        elements = data.Elements.Count();
        perElement = static_cast<double>(HeapInUse() - before) / elements;
    }
    state.counters["Elements"] = elements;
    state.counters["bytes/Element"] = perElement;
}

// The write into one output emptied each time (as the structure bench does), and, with
// range(1), into a fresh output each time, which pays for mapping in its pages.
void BM_AreaWrite(benchmark::State& state) {
    const auto& image = AreaImage(static_cast<int>(state.range(0)));
    if (Skip(state, image)) return;
    const bool fresh = state.range(1) != 0;
    TNwnData data;
    Load(data, image);
    std::size_t bytes = 0;
    TMemoryStream reused;
    MustSucceed(data.WriteStructure(&reused), "writing the structure");
    for (auto _ : state) {
        TMemoryStream freshOut;
        TMemoryStream& out = fresh ? freshOut : reused;
        out.SetSize(0);
        MustSucceed(data.WriteStructure(&out), "writing the structure");
        bytes = static_cast<std::size_t>(out.Size());
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetLabel(fresh ? "fresh output" : "output reused");
    state.counters["out_KB"] = static_cast<double>(bytes) / 1024.0;
    state.counters["in_KB"] = static_cast<double>(image.size()) / 1024.0;
    PerElement(state, data.Elements.Count());
}

void BM_AreaXmlText(benchmark::State& state) {
    const auto& image = AreaImage(static_cast<int>(state.range(0)));
    if (Skip(state, image)) return;
    TNwnData data;
    Load(data, image);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = data.XmlText();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["xml_KB"] = static_cast<double>(bytes) / 1024.0;
    PerElement(state, data.Elements.Count());
}

// A root List of `entries` Entries (copies of a small item of four Elements).
const std::vector<std::uint8_t>& ListImage(int entries) {
    static std::map<int, std::vector<std::uint8_t>> cache;
    std::vector<std::uint8_t>& image = cache[entries];
    if (!image.empty()) return image;
    TNwnData item;
    item.NewStructure("UTI ", "V3.2");
    SetElementInt(item, "BaseItem", 7, false, TypeINT32);
    SetElementText(item, "Tag", "item", false, TypeSTRING);
    SetElementInt(item, "StackSize", 1, false, TypeUINT16);
    SetElementInt(item, "Charges", 0, false, TypeUINT8);
    TNwnData d;
    d.NewStructure("UTI ", "V3.2");
    AddListElement(d, "ItemList");
    TBicEntry* root = item.RootEntry();
    root->ParentList = d.FindElement("ItemList")->Value.List();
    for (int i = 0; i < entries; ++i)
        d.CopyEntry(root);
    root->ParentList = nullptr;
    image = Written(d);
    return image;
}

// `range(0)` single DeleteEntry calls on a List of `range(1)` Entries, each on the Entry in
// the middle of the List.
void BM_DeleteEntries(benchmark::State& state) {
    const int calls = static_cast<int>(state.range(0));
    const int entries = static_cast<int>(state.range(1));
    const auto& image = ListImage(entries);
    for (auto _ : state) {
        state.PauseTiming();
        TNwnData data;
        Load(data, image);
        TBicList* list = data.FindElement("ItemList")->Value.List();
        state.ResumeTiming();
        for (int i = 0; i < calls; ++i)
            data.DeleteEntry(list->EntryAt(list->Count() / 2));
        state.PauseTiming();
        const bool right = list->Count() == entries - calls;
        data.Clear();
        state.ResumeTiming();
        if (!right) {
            state.SkipWithError("wrong count");
            break;
        }
    }
    state.counters["us/call"] = TimePer(calls, 1e-6);
}

// `range(0)` appends of a new Entry with one Element (a path write with ForceNew) to a List
// of `range(1)` Entries.
void BM_AppendEntries(benchmark::State& state) {
    const int calls = static_cast<int>(state.range(0));
    const auto& image = ListImage(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        TNwnData data;
        Load(data, image);
        state.ResumeTiming();
        for (int i = 0; i < calls; ++i)
            SetElementInt(data, "ItemList:BaseItem", i, true, TypeINT32);
        state.PauseTiming();
        data.Clear();
        state.ResumeTiming();
    }
    state.counters["us/call"] = TimePer(calls, 1e-6);
}

// `range(0)` DeleteElement calls (no renumbering asked), each on the first Element of the
// middle Entry of a List of `range(1)` Entries.
void BM_DeleteElements(benchmark::State& state) {
    const int calls = static_cast<int>(state.range(0));
    const auto& image = ListImage(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        TNwnData data;
        Load(data, image);
        TBicList* list = data.FindElement("ItemList")->Value.List();
        state.ResumeTiming();
        for (int i = 0; i < calls; ++i)
            data.DeleteElement(list->EntryAt(list->Count() / 2)->ElementAt(0), false, true);
        state.PauseTiming();
        data.Clear();
        state.ResumeTiming();
    }
    state.counters["us/call"] = TimePer(calls, 1e-6);
}

// ---- Processes ----------------------------------------------------------------------------

// Seconds of one run of the command (output to /dev/null); the best of `runs`.
double RunSeconds(const std::string& command, int runs) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const int rc = std::system((command + " >/dev/null 2>&1").c_str());
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (rc != 0) return -1;
        best = std::min(best, s);
    }
    return best;
}

// Peak memory of one run, in MB, as /usr/bin/time reports it (a child forked from this big
// process would count this process's memory too); -1 without /usr/bin/time.
double PeakMB(const std::string& command) {
    if (!fs::exists("/usr/bin/time")) return -1;
    const std::string report = (fs::temp_directory_path() / "vesk-bench-peak.txt").string();
    if (std::system(
            ("/usr/bin/time -f %M -o " + report + " " + command + " >/dev/null 2>&1").c_str()) != 0)
        return -1;
    double kb = -1;
    std::ifstream(report) >> kb;
    std::error_code ec;
    fs::remove(report, ec);
    return kb / 1024.0;
}

void BM_InfoAgainstVersion(benchmark::State& state) {
    const std::string tool = VESKTOOL_PATH;
    if (tool.empty() || AreaImage(1).empty()) {
        state.SkipWithError("vesktool or samples missing");
        return;
    }
    // The tree ten times over: about the size of a large area instance file (0.7 MB).
    const std::string file = (fs::temp_directory_path() / "vesk-bench-area10.git").string();
    {
        const auto& image = AreaImage(10);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
    }
    double info = 0, version = 0, dump = 0;
    for (auto _ : state) {
        version = RunSeconds(tool + " --version", 20);
        info = RunSeconds(tool + " info " + file, 20);
        dump = RunSeconds(tool + " dump " + file, 20);
    }
    std::error_code ec;
    fs::remove(file, ec);
    state.counters["version_ms"] = version * 1e3;
    state.counters["info_ms"] = info * 1e3;
    state.counters["dump_ms"] = dump * 1e3;
    state.counters["info/version"] = info / version;
}

// A package of 50,000 resources, 500 MB in all (the area file and filler), made afresh.
std::string BigPackage() {
    std::string name;
    const std::string file = (fs::temp_directory_path() / "vesk-bench-500mb.mod").string();
    const std::int32_t n = 50000;
    const std::int32_t each = 10000; // bytes of every resource
    const std::vector<std::uint8_t>& area = AreaImage(1);
    std::ofstream out(file, std::ios::binary);
    auto word = [&](std::int32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    out.write("MOD V1.0", 8);
    word(0);            // languages
    word(0);            // localised-string size
    word(n);            // entries
    word(160);          // localised strings
    word(160);          // keys
    word(160 + 24 * n); // resources
    word(100);          // year
    word(0);            // day
    word(-1);           // description
    for (int i = 0; i < 29; ++i)
        word(0);
    for (std::int32_t i = 0; i < n; ++i) {
        char key[16] = {};
        std::snprintf(key, sizeof key, "res%05d", i);
        out.write(key, 16);
        word(i);
        word(i == 0 ? 2023 : 10); // git, txt
    }
    const std::int64_t dataStart = 160 + 32ll * n;
    const std::int32_t first = static_cast<std::int32_t>(area.size());
    for (std::int32_t i = 0; i < n; ++i) {
        word(static_cast<std::int32_t>(dataStart +
                                       (i == 0 ? 0 : first + std::int64_t(each) * (i - 1))));
        word(i == 0 ? first : each);
    }
    out.write(reinterpret_cast<const char*>(area.data()),
              static_cast<std::streamsize>(area.size()));
    std::vector<char> filler(each, 'x');
    for (std::int32_t i = 1; i < n; ++i)
        out.write(filler.data(), each);
    out.close();
    name = file;
    return name;
}

void BM_ListAgainstCat(benchmark::State& state) {
    const std::string tool = VESKTOOL_PATH;
    if (tool.empty() || AreaImage(1).empty()) {
        state.SkipWithError("vesktool or samples missing");
        return;
    }
    const std::string pkg = BigPackage();
    double list = 0, cat = 0, extract = 0, listPeak = 0, extractPeak = 0;
    const std::string out = (fs::temp_directory_path() / "vesk-bench-extract.git").string();
    for (auto _ : state) {
        cat = RunSeconds("cat " + pkg, 5);
        list = RunSeconds(tool + " list " + pkg, 5);
        extract = RunSeconds(tool + " extract " + pkg + " res00000.git " + out, 5);
        listPeak = PeakMB(tool + " list " + pkg);
        extractPeak = PeakMB(tool + " extract " + pkg + " res00000.git " + out);
    }
    state.counters["package_MB"] = static_cast<double>(fs::file_size(pkg)) / 1048576.0;
    state.counters["cat_ms"] = cat * 1e3;
    state.counters["list_ms"] = list * 1e3;
    state.counters["extract_ms"] = extract * 1e3;
    state.counters["list/cat"] = list / cat;
    state.counters["list_peak_MB"] = listPeak;
    state.counters["extract_peak_MB"] = extractPeak;
    std::error_code ec;
    fs::remove(out, ec);
    fs::remove(pkg, ec);
}

} // namespace

BENCHMARK(BM_AreaLoad)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaMemory)->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaWrite)
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaXmlText)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteEntries)
    ->Args({1000, 100000})
    ->Args({10000, 100000})
    ->Args({1000, 300000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteElements)
    ->Args({1000, 100000})
    ->Args({10000, 100000})
    ->Args({1000, 300000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendEntries)
    ->Args({1000, 100000})
    ->Args({10000, 100000})
    ->Args({1000, 300000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InfoAgainstVersion)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAgainstCat)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
