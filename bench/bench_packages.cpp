// Rebuilding a large package around one replaced resource, against copying the same file.
// A package of about 500 MB with 10,000 resources is generated into the temporary folder at
// start; the replace must stay within 3 times the copy and within 1.5 times the package size
// of peak memory.
#include "LittleEndian.h"
#include "documents/Class_NwnPackageData.h"
#include "structures/Header_Packages.h"
#include "structures/Header_NwnDataHL.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace vesk;
namespace fs = std::filesystem;

constexpr int ResourceCount = 10000;
constexpr std::size_t ResourceSize = 50 * 1024; // 10,000 x 50 KB: about 500 MB

fs::path Folder() {
    return fs::temp_directory_path() / "vesk-bench-packages";
}
fs::path PackageName() {
    return Folder() / "big.erf";
}

void Put32(std::FILE* f, std::int32_t v) {
    test::TBytes b;
    test::PutWord(b, static_cast<std::uint32_t>(v));
    std::fwrite(b.data(), 1, b.size(), f);
}

// Writes the package straight to disk, piece by piece, so that generating it costs no memory.
void Generate(const fs::path& file) {
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    if (!f) std::abort();
    const std::int32_t keyList = 160, resList = keyList + 24 * ResourceCount;
    std::fwrite("ERF V1.0", 1, 8, f);
    for (std::int32_t v : {0, 0, ResourceCount, 160, keyList, resList, 124, 0, -1})
        Put32(f, v);
    for (int i = 0; i < 29; ++i)
        Put32(f, 0);
    for (int i = 0; i < ResourceCount; ++i) {
        char name[17] = {};
        std::snprintf(name, sizeof name, "res%05d", i);
        std::fwrite(name, 1, 16, f);
        Put32(f, i);
        Put32(f, i % 2 ? 2027 : 10);
    }
    std::int64_t offset = resList + 8 * ResourceCount;
    for (int i = 0; i < ResourceCount; ++i) {
        Put32(f, static_cast<std::int32_t>(offset));
        Put32(f, static_cast<std::int32_t>(ResourceSize));
        offset += ResourceSize;
    }
    std::vector<std::uint8_t> data(ResourceSize);
    for (int i = 0; i < ResourceCount; ++i) {
        for (std::size_t k = 0; k < data.size(); ++k)
            data[k] = std::uint8_t(i * 31 + k * 7);
        std::fwrite(data.data(), 1, data.size(), f);
    }
    std::fclose(f);
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

template <class F> double Seconds(F&& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReplaceOneResourceOfA500MBPackage(benchmark::State& state) {
    fs::create_directories(Folder());
    const fs::path package = PackageName();
    const fs::path copy = Folder() / "copy.erf";
    if (!fs::exists(package)) Generate(package);
    const double packageMB = fs::file_size(package) / (1024.0 * 1024.0);

    TNwnData data;
    TNwnPackageData dataFile(data);
    data.NewStructure("UTC ", "V3.2");
    SetElementText(data, "FirstName", "Bench");
    SetElementText(data, "Tag", "bench_creature");

    // Each timed step starts with nothing left to write back, so that neither pays for the
    // other's dirty pages. The replace makes its file durable before it renames it; cp does
    // not, so a durable copy (cp, then sync) is measured too, for comparison.
    double copySeconds = 0, durableCopySeconds = 0, replaceSeconds = 0;
    int rounds = 0;
    const std::string command = "cp -f '" + package.string() + "' '" + copy.string() + "'";
    for (auto _ : state) {
        ::sync();
        copySeconds += Seconds([&] {
            if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
        });
        ::sync();
        durableCopySeconds += Seconds([&] {
            if (std::system((command + " && sync '" + copy.string() + "'").c_str()) != 0)
                state.SkipWithError("cp failed");
        });
        ::sync();
        replaceSeconds += Seconds([&] {
            if (dataFile.SaveIntoPackage(package.string(), "res04242", 2027) != ResultSucceeded)
                state.SkipWithError("replace failed");
        });
        ++rounds;
    }
    state.counters["package_MB"] = packageMB;
    state.counters["cp_s"] = copySeconds / rounds;
    state.counters["cp_sync_s"] = durableCopySeconds / rounds;
    state.counters["replace_s"] = replaceSeconds / rounds;
    state.counters["ratio"] = replaceSeconds / copySeconds;
    state.counters["ratio_to_durable_cp"] = replaceSeconds / durableCopySeconds;
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["peak_per_package"] = PeakMegabytes() / packageMB;
    std::error_code ec;
    fs::remove_all(Folder(), ec);
}

BENCHMARK(BM_ReplaceOneResourceOfA500MBPackage)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
