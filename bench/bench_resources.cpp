// Opening the user's install at start-up: the resource index of a full install (43,900
// entries), a talk table of 110,000 strings, and name lookups in both. Generated into the
// temporary folder at start. Targets: index and talk table open in under 50 ms together and
// add under 30 MB; a lookup is a hash probe; no BIF is read while opening. With the game's
// tables in the override folder, the start-up as the program does it: the install opened and
// the lookup lists made from its tables and talk table.
#include "BenchSupport.h"
#include "../tests/resources/ResourceBuilders.h"
#include "character/Header_InstallLists.h"
#include "resources/Class_GameInstall.h"
#include "resources/Class_KeyIndex.h"
#include "resources/Class_TalkTable.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace vesk;
using namespace vesk::bench;
namespace fs = std::filesystem;

constexpr std::uint32_t KeyCount = 43900;
constexpr std::uint32_t BifCount = 26;
constexpr std::uint32_t StringCount = 110000;

fs::path Root() {
    return fs::temp_directory_path() / "vesk-bench-install";
}

void Write(const fs::path& file, const test::TBytes& b) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
std::string Name(std::uint32_t i) {
    return "res_" + std::to_string(i);
}

void Generate() {
    static bool done = false;
    if (done) return;
    done = true;
    // The keys spread over the BIFs in turn; the BIFs themselves are never written, as opening
    // must not read them.
    test::TKey key;
    for (std::uint32_t i = 0; i < BifCount; ++i)
        key.Bifs.push_back({"data\\bif" + std::to_string(i) + ".bif", {}});
    for (std::uint32_t i = 0; i < KeyCount; ++i)
        key.Bifs[i % BifCount].Resources.push_back(
            {Name(i), static_cast<std::uint16_t>(i % 7 == 0 ? 2017 : 3), {}});
    Write(Root() / "data" / "nwn_base.key", key.Bytes());

    test::TTlk tlk;
    tlk.Strings.reserve(StringCount);
    for (std::uint32_t i = 0; i < StringCount; ++i)
        tlk.Strings.emplace_back("String number " + std::to_string(i) + " of the talk table");
    Write(Root() / "lang" / "en" / "data" / "dialog.tlk", tlk.Bytes());

    // The game's own tables, for the lookup lists.
    std::error_code ec;
    fs::create_directories(Root() / "user" / "override", ec);
    for (fs::directory_iterator it(VESK_GAMEDATA_DIR, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".2da")
            fs::copy_file(it->path(), Root() / "user" / "override" / it->path().filename(),
                          fs::copy_options::overwrite_existing, ec);
}

std::string ShippedLists() {
    std::ifstream in(VESK_DATA_DIR "/Lists.vesk.xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Resident memory in MB.
double ResidentMB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Bytes the heap has handed out and not got back.
void BM_OpenInstall(benchmark::State& state) {
    Generate();
    const TGameFolders folders{Root().string(), (Root() / "user").string(), "en"};
    // The memory an open install keeps, measured once before the timed runs: the heap it
    // holds, and the resident memory it adds once the heap has given back what building the
    // files freed (else the open reuses those pages and seems to add nothing).
    static double added = -1, held = -1;
    if (added < 0) {
        malloc_trim(0);
        const double before = ResidentMB();
        const std::size_t heapBefore = HeapInUse();
        TGameInstall g;
        g.Open(folders);
        added = ResidentMB() - before;
        held = static_cast<double>(HeapInUse() - heapBefore) / (1024.0 * 1024.0);
    }
    for (auto _ : state) {
        auto g = std::make_unique<TGameInstall>();
        if (!g->Open(folders)) state.SkipWithError(g->Error().c_str());
        benchmark::DoNotOptimize(g->IndexCount());
    }
    state.counters["entries"] = KeyCount;
    state.counters["strings"] = StringCount;
    state.counters["added_MB"] = added;
    state.counters["heap_MB"] = held;
}
BENCHMARK(BM_OpenInstall)->Unit(benchmark::kMillisecond);

void BM_StartUpWithLists(benchmark::State& state) {
    Generate();
    const TGameFolders folders{Root().string(), (Root() / "user").string(), "en"};
    const std::string shipped = ShippedLists();
    if (shipped.empty()) state.SkipWithError("no shipped lists");
    std::size_t size = 0;
    for (auto _ : state) {
        TGameInstall g;
        if (!g.Open(folders)) state.SkipWithError(g.Error().c_str());
        size = BuildInstallLists(g, shipped).size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["lists_KB"] = static_cast<double>(size) / 1024.0;
}
BENCHMARK(BM_StartUpWithLists)->Unit(benchmark::kMillisecond);

void BM_OpenIndex(benchmark::State& state) {
    Generate();
    for (auto _ : state) {
        TKeyIndex k;
        k.Open((Root() / "data" / "nwn_base.key").string());
        benchmark::DoNotOptimize(k.Entries().size());
    }
}
BENCHMARK(BM_OpenIndex)->Unit(benchmark::kMillisecond);

void BM_OpenTalkTable(benchmark::State& state) {
    Generate();
    for (auto _ : state) {
        TTalkTable t;
        t.Open((Root() / "lang" / "en" / "data" / "dialog.tlk").string());
        benchmark::DoNotOptimize(t.Count());
    }
}
BENCHMARK(BM_OpenTalkTable)->Unit(benchmark::kMillisecond);

void BM_NameLookup(benchmark::State& state) {
    Generate();
    TKeyIndex k;
    k.Open((Root() / "data" / "nwn_base.key").string());
    // Names of the index in mixed case, each with its own type: every lookup finds its key.
    std::vector<std::pair<std::string, std::uint16_t>> names;
    for (std::uint32_t i = 0; i < 1000; ++i)
        names.push_back({"RES_" + std::to_string(i * 43),
                         static_cast<std::uint16_t>((i * 43) % 7 == 0 ? 2017 : 3)});
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const auto& [name, type] = names[i++ % names.size()];
        found += k.Find(name, type) != nullptr;
    }
    if (found != i) state.SkipWithError("a lookup missed its key");
}
BENCHMARK(BM_NameLookup);

void BM_StringLookup(benchmark::State& state) {
    Generate();
    TTalkTable t;
    t.Open((Root() / "lang" / "en" / "data" / "dialog.tlk").string());
    std::uint32_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.Text(n));
        n = (n + 7919) % StringCount;
    }
}
BENCHMARK(BM_StringLookup);

} // namespace

BENCHMARK_MAIN();
