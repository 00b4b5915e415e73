// The legality audit: one level-40 character judged by the tables once they are loaded
// (target: within 5 ms), and a vault of 1,000 characters read from their files and judged in
// one run, the tables' loading included (target: within 2 s). The install is the base game's
// rule tables in a generated user folder's override folder, with a class skill and bonus feat
// table of our own so that every level's skills and feats are judged, not only noted.
#include "../tests/resources/ResourceBuilders.h"
#include "BenchSupport.h"
#include "ResultPrinter.h"
#include "character/Class_Audit.h"
#include "resources/Class_GameInstall.h"
#include "structures/Class_NwnData.h"
#include "structures/Header_NwnDataHL.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace vesk;
namespace fs = std::filesystem;

constexpr int VaultSize = 1000;

fs::path Root() {
    return fs::temp_directory_path() / "vesk-bench-rules";
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string PerLevel(const char* column, int value, int rows) {
    std::string s = std::string("2DA V2.0\n\n ") + column + "\n";
    for (int r = 0; r < rows; ++r)
        s += std::to_string(r) + " " + std::to_string(value) + "\n";
    return s;
}

// A level-40 sorcerer: the ranks each level buys, a feat every third level.
void BuildCharacter(TNwnData& d, int variant) {
    d.NewStructure("BIC ", "V3.2");
    SetElementInt(d, "IsPC", 1, false, TypeUINT8);
    SetElementInt(d, "Race", 6, false, TypeUINT8);
    for (const char* a : {"Str", "Dex", "Con", "Int", "Wis", "Cha"})
        SetElementInt(d, a, 12 + variant % 3, false, TypeUINT8);
    SetElementInt(d, "GoodEvil", 50, false, TypeUINT8);
    SetElementInt(d, "LawfulChaotic", 50, false, TypeUINT8);
    SetElementInt(d, "Experience", 780000, false, TypeUINT32);
    AddListElement(d, "ClassList");
    SetElementInt(d, "ClassList:Class", 9, true, TypeINT32);
    SetElementInt(d, "ClassList:ClassLevel[_]", 40, false, TypeINT16);
    AddListElement(d, "SkillList");
    for (int s = 0; s < 28; ++s)
        SetElementInt(d, "SkillList:Rank", 0, true, TypeUINT8);
    AddListElement(d, "FeatList");
    AddListElement(d, "LvlStatList");
    const int feats[] = {0, 10, 40, 7, 11, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    for (int k = 0; k < 40; ++k) {
        const std::string at = "[" + std::to_string(k) + "]";
        SetElementInt(d, "LvlStatList:LvlStatHitDie", 4, true, TypeUINT8);
        SetElementInt(d, "LvlStatList:LvlStatClass" + at, 9, false, TypeUINT8);
        SetElementInt(d, "LvlStatList:SkillPoints" + at, 0, false, TypeUINT16);
        TBicEntry* level = d.FindElement("LvlStatList")->Value.List()->EntryAt(k);
        AddListElement(d, "SkillList", level);
        for (int s = 0; s < 28; ++s)
            SetElementInt(d, "LvlStatList:SkillList" + at + ":Rank", s == 1 || s == 7 ? 1 : 0, true,
                          TypeUINT8);
        AddListElement(d, "FeatList", level);
        if ((k + 1) % 3 == 0)
            SetElementInt(d, "LvlStatList:FeatList" + at + ":Feat", feats[(k / 3) % 14], true,
                          TypeUINT16);
    }
}

void Generate() {
    static bool done = false;
    if (done) return;
    done = true;
    std::error_code ec;
    fs::remove_all(Root(), ec);
    test::TKey key;
    test::TBytes k = key.Bytes();
    fs::create_directories(Root() / "game" / "data");
    std::ofstream(Root() / "game" / "data" / "nwn_base.key", std::ios::binary)
        .write(reinterpret_cast<const char*>(k.data()), static_cast<std::streamsize>(k.size()));
    fs::create_directories(Root() / "user" / "override");
    for (fs::directory_iterator it(VESK_GAMEDATA_DIR, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".2da")
            fs::copy_file(it->path(), Root() / "user" / "override" / it->path().filename(),
                          fs::copy_options::overwrite_existing, ec);
    std::string skills = "2DA V2.0\n\n SkillLabel SkillIndex ClassSkill\n";
    for (int s = 1; s < 28; ++s)
        skills += std::to_string(s - 1) + " S " + std::to_string(s) + " " +
                  (s == 1 || s == 7 || s == 16 ? "1" : "0") + "\n";
    Write(Root() / "user" / "override" / "cls_skill_sorc.2da", skills);
    Write(Root() / "user" / "override" / "cls_bfeat_sorc.2da", PerLevel("Bonus", 0, 40));
    Write(Root() / "user" / "override" / "race_feat_human.2da", "2DA V2.0\n\n FeatIndex\n");
    for (int i = 0; i < VaultSize; ++i) {
        TNwnData d;
        BuildCharacter(d, i);
        TMemoryStream out;
        MustSucceed(d.WriteStructure(&out), "writing the structure");
        fs::create_directories(Root() / "vault" / ("account" + std::to_string(i % 50)));
        out.SaveToFile((Root() / "vault" / ("account" + std::to_string(i % 50)) /
                        ("pc" + std::to_string(i) + ".bic"))
                           .string());
    }
}

TGameFolders Folders() {
    return {(Root() / "game").string(), (Root() / "user").string(), "en"};
}

void BM_AuditLevel40(benchmark::State& state) {
    Generate();
    TGameInstall install;
    if (!install.Open(Folders())) state.SkipWithError(install.Error().c_str());
    TRuleTables tables(install);
    TNwnData d;
    BuildCharacter(d, 0);
    const TAuditReport first = AuditCharacter(d, tables); // the tables are loaded here
    if (!first.Judged) state.SkipWithError(first.Error.c_str());
    for (auto _ : state) {
        const TAuditReport r = AuditCharacter(d, tables);
        benchmark::DoNotOptimize(r.Findings.size());
    }
    state.counters["findings"] = static_cast<double>(first.Findings.size());
    state.counters["not_checked"] = static_cast<double>(first.NotChecked.size());
}
BENCHMARK(BM_AuditLevel40)->Unit(benchmark::kMillisecond);

void BM_AuditVault(benchmark::State& state) {
    Generate();
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(Root() / "vault"))
        if (e.is_regular_file()) files.push_back(e.path().string());
    std::size_t judged = 0;
    for (auto _ : state) {
        // The whole run: the install opened, its tables read, every file loaded and judged.
        TGameInstall install;
        install.Open(Folders());
        TRuleTables tables(install);
        judged = 0;
        for (const std::string& file : files) {
            TNwnData d;
            TMemoryStream s = TMemoryStream::LoadFromFile(file);
            if (d.LoadStructure(&s) != ResultSucceeded) continue;
            judged += AuditCharacter(d, tables).Judged ? 1 : 0;
        }
    }
    if (judged != files.size()) state.SkipWithError("a character was not judged");
    state.counters["characters"] = static_cast<double>(judged);
}
BENCHMARK(BM_AuditVault)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
