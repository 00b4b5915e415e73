// What the document's everyday safety costs: the unsaved-changes check (the undo history's
// saved mark) on a real character and on a large generated structure, a save that keeps three
// backups against one that keeps none, and a package save in a full folder.
#include "ResultPrinter.h"
#include "documents/Class_NwnFile.h"
#include "structures/Header_Files.h"
#include "structures/Header_NwnDataHL.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace vesk;

const std::string Character = VESK_SAMPLES_DIR "/rollnw_testsorcpc1.bic";

// The process id keeps two runs at the same time off each other's files. Within one run the same
// name gives the same path, so every size of the large structure is written to one file, which the
// caller removes.
std::string Scratch(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("vesk-bench-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// A character with a List of N Entries of six Elements each, written to a file.
std::string LargeStructure(int entries) {
    const std::string file = Scratch("large.bic");
    TNwnData d;
    TNwnPackageData dFile(d);
    d.NewStructure("BIC ", "V3.2");
    SetElementText(d, "FirstName", "Large");
    AddListElement(d, "ItemList");
    TBicList* list = d.FindElement("ItemList")->Value.List();
    for (int i = 0; i < entries; ++i) {
        TBicEntry templ;
        templ.ParentList = list;
        TBicEntry* entry = d.AddEntry(&templ);
        (void)entry;
        const std::string n = "[" + std::to_string(i) + "]";
        SetElementText(d, "ItemList:Tag" + n, "item_" + std::to_string(i), false, TypeSTRING);
        SetElementInt(d, "ItemList:StackSize" + n, i % 50, false, TypeUINT16);
        SetElementInt(d, "ItemList:Cost" + n, i * 3, false, TypeINT32);
        SetElementText(d, "ItemList:TemplateResRef" + n, "nw_it_" + std::to_string(i % 999), false,
                       TypeRESREF);
        SetElementInt(d, "ItemList:Identified" + n, 1, false, TypeUINT8);
        SetElementInt(d, "ItemList:Charges" + n, 0, false, TypeUINT8);
    }
    MustSucceed(dFile.SaveToItpFile(file), "saving the file");
    return file;
}

// Opening is left out of the timing; only the repeated Modified() calls count. The rate is based
// on the file's size on disk, so the file must still exist when the loop ends.
void Check(benchmark::State& state, const std::string& file) {
    TNwnFile doc;
    if (!doc.Open(file, false)) {
        state.SkipWithError(("cannot open " + file).c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.Modified());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

void BM_UnsavedCheckCharacter(benchmark::State& state) {
    if (!std::filesystem::exists(Character)) {
        state.SkipWithError("samples folder absent");
        return;
    }
    Check(state, Character);
}

void BM_UnsavedCheckLarge(benchmark::State& state) {
    const std::string file = LargeStructure(static_cast<int>(state.range(0)));
    Check(state, file);
    // Check returns normally even when it cannot open the file, so the removal is reached then
    // too.
    std::filesystem::remove(file);
}

// Replacing a file of Arg(1) MB with Arg(0) backups kept.
void BM_SaveKeepingBackups(benchmark::State& state) {
    const std::string file = Scratch("save.sav");
    // Shifting by 20 turns MB into bytes: 64 becomes 67,108,864. The cast comes first so that the
    // shift is done in size_t.
    const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(state.range(1)) << 20, 7);
    // Written before the timing, so that the first timed save already replaces an existing file.
    SaveBytesToFile(file, bytes);
    {
        TBackupScope backups(static_cast<int>(state.range(0)));
        for (auto _ : state)
            SaveBytesToFile(file, bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
    std::filesystem::remove(file);
    // Backups are numbered from 1, and with none kept the loop does not run. Removing a file that
    // does not exist is no error here.
    for (int n = 1; n <= state.range(0); ++n)
        std::filesystem::remove(BackupName(file, n));
}

// A named save into a small package (the lock beside it, the look for stale temporary files
// and the rebuild) in a folder that holds Arg(0) other files, as a saves or vault folder may.
void BM_SaveIntoPackageBesideOtherFiles(benchmark::State& state) {
    const std::filesystem::path folder = Scratch("folder");
    std::filesystem::create_directories(folder);
    for (int i = 0; i < state.range(0); ++i)
        std::fclose(std::fopen((folder / ("other" + std::to_string(i) + ".bic")).c_str(), "wb"));
    const std::string package = (folder / "module.mod").string();
    TNwnData d;
    TNwnPackageData dFile(d);
    d.NewStructure("BIC ", "V3.2");
    SetElementText(d, "FirstName", "Bench");
    for (const char* name : {"a", "b", "c", "d"})
        (void)dFile.SaveIntoPackage(package, name, 2015);
    for (auto _ : state)
        benchmark::DoNotOptimize(dFile.SaveIntoPackage(package, "b", 2015));
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_SaveIntoPackageBesideOtherFiles)
    ->Arg(0)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
BENCHMARK(BM_UnsavedCheckCharacter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnsavedCheckLarge)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveKeepingBackups)
    ->Args({0, 64})
    ->Args({3, 64})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

BENCHMARK_MAIN();
