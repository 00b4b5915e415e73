// A module's worth of structure files dumped to XML: one vesktool process per file, as a
// build script calls it, against one `vesktool dump --out-dir` run on one core and on all of
// them. The files are 2,000 copies of the samples' structures (areas, creatures, dialogues,
// items, characters ...) under names of their own, made in a scratch folder.
//
// Without the samples every benchmark skips.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifndef VESK_SAMPLES_DIR
#define VESK_SAMPLES_DIR ""
#endif
#ifndef VESKTOOL_PATH
#define VESKTOOL_PATH ""
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int FileCount = 2000;

// The scratch module: made once, removed at exit.
struct TModule {
    fs::path Root;
    std::vector<fs::path> Files;
    TModule() {
        const fs::path samples = VESK_SAMPLES_DIR;
        std::vector<fs::path> sources;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(samples, ec)) {
            const std::string ext = entry.path().extension().string();
            for (const char* kind : {".are", ".git", ".gic", ".utc", ".uti", ".utp", ".dlg", ".bic",
                                     ".ifo", ".jrl", ".fac", ".itp"})
                if (ext == kind) sources.push_back(entry.path());
        }
        if (sources.empty()) return;
        char pattern[] = "/tmp/vesk-bench-batch-XXXXXX";
        if (!::mkdtemp(pattern)) return;
        Root = pattern;
        fs::create_directories(Root / "module");
        for (int i = 0; i < FileCount; ++i) {
            const fs::path& source = sources[static_cast<std::size_t>(i) % sources.size()];
            const fs::path file =
                Root / "module" / ("r" + std::to_string(i) + source.extension().string());
            fs::copy_file(source, file, ec);
            Files.push_back(file);
        }
    }
    ~TModule() {
        std::error_code ec;
        if (!Root.empty()) fs::remove_all(Root, ec);
    }
};

TModule& Module() {
    static TModule module;
    return module;
}

int Run(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Skip(benchmark::State& state, const char* why) {
    for (auto _ : state)
        state.SkipWithError(why);
}

void BM_OneProcessPerFile(benchmark::State& state) {
    TModule& m = Module();
    if (m.Files.empty() || std::string(VESKTOOL_PATH).empty()) return Skip(state, "samples absent");
    const fs::path out = m.Root / "one";
    fs::create_directories(out);
    for (auto _ : state) {
        for (const fs::path& file : m.Files) {
            const std::string target = (out / file.filename()).string() + ".xml";
            if (Run({VESKTOOL_PATH, "dump", file.string(), target}) != 0)
                state.SkipWithError("a dump failed");
        }
    }
    state.counters["files_per_s"] = benchmark::Counter(
        static_cast<double>(m.Files.size()) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_Batch(benchmark::State& state) {
    TModule& m = Module();
    if (m.Files.empty() || std::string(VESKTOOL_PATH).empty()) return Skip(state, "samples absent");
    const unsigned jobs = state.range(0) > 0 ? static_cast<unsigned>(state.range(0))
                                             : std::thread::hardware_concurrency();
    const fs::path out = m.Root / ("batch" + std::to_string(jobs));
    for (auto _ : state) {
        if (Run({VESKTOOL_PATH, "dump", "--out-dir", out.string(), "-j", std::to_string(jobs),
                 (m.Root / "module").string()}) != 0)
            state.SkipWithError("the batch failed");
    }
    state.counters["jobs"] = jobs;
    state.counters["files_per_s"] = benchmark::Counter(
        static_cast<double>(m.Files.size()) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_OneProcessPerFile)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// 0: all of the machine's cores.
BENCHMARK(BM_Batch)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
