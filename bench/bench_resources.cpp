// Opening the user's install at start-up: the resource index of a full install (43,900
// entries), a talk table of 110,000 strings, and name lookups in both. Generated into the
// temporary folder at start. Targets: index and talk table open in under 50 ms together and
// add under 30 MB; a lookup is a hash probe; no BIF is read while opening. With the game's
// tables in the override folder, the start-up as the program does it: the install opened and
// the lookup lists made from its tables and talk table.
#include "character/Header_InstallLists.h"
#include "resources/Class_GameInstall.h"
#include "resources/Class_KeyIndex.h"
#include "resources/Class_TalkTable.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace vesk;
namespace fs = std::filesystem;

constexpr std::uint32_t KeyCount = 43900;
constexpr std::uint32_t BifCount = 26;
constexpr std::uint32_t StringCount = 110000;

fs::path Root() {
    return fs::temp_directory_path() / "vesk-bench-install";
}

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Write(const fs::path& file, const std::vector<std::uint8_t>& b) {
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
    std::vector<std::uint8_t> k;
    const std::uint32_t namesAt = 64 + 12 * BifCount;
    std::vector<std::uint8_t> names;
    std::vector<std::uint32_t> nameAt;
    for (std::uint32_t i = 0; i < BifCount; ++i) {
        nameAt.push_back(namesAt + static_cast<std::uint32_t>(names.size()));
        std::string n = "data\\bif" + std::to_string(i) + ".bif";
        names.insert(names.end(), n.begin(), n.end());
        names.push_back(0);
    }
    const std::uint32_t keyTable = namesAt + static_cast<std::uint32_t>(names.size());
    for (char c : std::string("KEY V1  "))
        k.push_back(static_cast<std::uint8_t>(c));
    Put32(k, BifCount);
    Put32(k, KeyCount);
    Put32(k, 64);
    Put32(k, keyTable);
    Put32(k, 126);
    Put32(k, 1);
    k.resize(64, 0);
    for (std::uint32_t i = 0; i < BifCount; ++i) {
        Put32(k, 1 << 20);
        Put32(k, nameAt[i]);
        Put16(k, 16);
        Put16(k, 1);
    }
    k.insert(k.end(), names.begin(), names.end());
    for (std::uint32_t i = 0; i < KeyCount; ++i) {
        std::string n = Name(i);
        n.resize(16, '\0');
        k.insert(k.end(), n.begin(), n.end());
        Put16(k, static_cast<std::uint16_t>(i % 7 == 0 ? 2017 : 3));
        Put32(k, (i % BifCount) << 20 | (i / BifCount));
    }
    Write(Root() / "data" / "nwn_base.key", k);

    std::vector<std::uint8_t> t;
    for (char c : std::string("TLK V3.0"))
        t.push_back(static_cast<std::uint8_t>(c));
    Put32(t, 0);
    Put32(t, StringCount);
    Put32(t, 20 + 40 * StringCount);
    std::string texts;
    for (std::uint32_t i = 0; i < StringCount; ++i) {
        const std::string s = "String number " + std::to_string(i) + " of the talk table";
        Put32(t, 1);
        t.resize(t.size() + 24, 0);
        Put32(t, static_cast<std::uint32_t>(texts.size()));
        Put32(t, static_cast<std::uint32_t>(s.size()));
        Put32(t, 0);
        texts += s;
    }
    t.insert(t.end(), texts.begin(), texts.end());
    Write(Root() / "lang" / "en" / "data" / "dialog.tlk", t);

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

void BM_OpenInstall(benchmark::State& state) {
    Generate();
    const TGameFolders folders{Root().string(), (Root() / "user").string(), "en"};
    // The memory an open install keeps, measured once on a fresh heap before the timed runs
    // (later runs reuse what the earlier ones freed).
    static double added = -1;
    if (added < 0) {
        const double before = ResidentMB();
        TGameInstall g;
        g.Open(folders);
        added = ResidentMB() - before;
    }
    for (auto _ : state) {
        auto g = std::make_unique<TGameInstall>();
        if (!g->Open(folders)) state.SkipWithError(g->Error().c_str());
        benchmark::DoNotOptimize(g->IndexCount());
    }
    state.counters["entries"] = KeyCount;
    state.counters["strings"] = StringCount;
    state.counters["added_MB"] = added;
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
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < 1000; ++i)
        names.push_back(Name(i * 43));
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const std::string& n = names[i++ % names.size()];
        found += k.Find(n, (i * 43) % 7 == 0 ? 2017 : 3) != nullptr;
    }
    benchmark::DoNotOptimize(found);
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
