// vesktool check, run as the program: a folder of characters judged by a fixture install's
// tables, one tab-separated line per finding, the exit status, JSON, and the errors.
#include "../structures/ToolRun.h"
#include "CharacterFixtures.h"
#include "ResultPrinter.h"
#include "RulesFixtures.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

TRun Tool(const std::string& args) {
    return RunCommand("env -i HOME=/nonexistent " + std::string(VESKTOOL) + " " + args);
}

std::string Q(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

// A vault: the sample characters, and in a folder of its own one whose level 4 holds one
// Concentration rank too many.
struct TVault {
    TScratchDir Dir;
    std::filesystem::path Faulty = Dir.Path / "account" / "faulty.bic";
    bool Made = true;
    TVault() {
        for (const char* name :
             {"rollnw_testsorcpc1.bic", "rollnw_daeris1.bic", "nwnlib_wellformed_gff.bic"}) {
            const std::string file = Sample(name);
            if (file.empty()) Made = false;
            if (file.empty()) return;
            std::filesystem::copy_file(file, Dir.Path / name);
        }
        TNwnData d;
        Made = LoadSample(d, "rollnw_testsorcpc1.bic");
        UpdateElementInt(d, "LvlStatList:SkillList[3]:Rank[1]", 2);
        UpdateElementInt(d, "SkillList:Rank[1]", 19);
        std::filesystem::create_directories(Faulty.parent_path());
        TMemoryStream out;
        MustSucceed(d.WriteStructure(&out), "writing the structure");
        out.SaveToFile(Faulty.string());
    }
};

} // namespace

TEST(VeskToolCheck, AFolderOfCharactersOneLinePerFinding) {
    if (!HaveGameData()) GTEST_SKIP() << "shared game tables absent";
    TVault vault;
    if (!vault.Made) GTEST_SKIP() << "samples absent";
    TRulesInstall in(TRulesInstall::BaseAndOurs);
    const std::string roots = "--root " + Q(in.Root) + " --user " + Q(in.User);

    TRun r = Tool("check " + roots + " " + Q(vault.Dir.Path));
    EXPECT_EQ(r.Status, 1) << r.Out;
    EXPECT_EQ(r.Out, vault.Faulty.string() +
                         "\t4\tskill rank\tLevel 4 (Sorcerer): Concentration rank 8 exceeds the "
                         "maximum 7 (level + 3): cls_skill_sorc row 0 class skill\n" +
                         vault.Faulty.string() +
                         "\t4\tskill points\tLevel 4 (Sorcerer): 4 skill points spent, 3 available "
                         "(3 gained: classes row 9 SkillPointBase 2)\n");

    // The legal ones alone: nothing said, exit 0; the same as JSON.
    std::filesystem::remove(vault.Faulty);
    r = Tool("check " + roots + " " + Q(vault.Dir.Path));
    EXPECT_EQ(r.Status, 0) << r.Out;
    EXPECT_EQ(r.Out, "");
    r = Tool("check --json " + roots + " " + Q(vault.Dir.Path / "rollnw_daeris1.bic"));
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(r.Out.find("\"judged\": true, \"findings\": [], \"notChecked\": [\"feat slots: "
                         "first-level feats: race_feat_dwarf.2da"),
              std::string::npos)
        << r.Out;
}

TEST(VeskToolCheck, ErrorsExitTwo) {
    TScratchDir dir;
    PutFile(dir.Path / "game" / "data" / "nwn_base.key", TKey{}.Bytes());
    const std::string sample = Sample("rollnw_testsorcpc1.bic");
    if (sample.empty()) GTEST_SKIP() << "samples absent";
    // No install anywhere, and an install without its tables.
    TRun r = Tool("check " + Q(sample) + " 2>&1");
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, "vesktool: no game tables found\n");
    r = Tool("check --root " + Q(dir.Path / "game") + " --user " + Q(dir.Path / "user") + " " +
             Q(sample) + " 2>&1");
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out.rfind("vesktool: no game tables found", 0), 0u) << r.Out;
    if (!HaveGameData()) return;
    // A file that is no player character is an error of its own; the others are still judged.
    TRulesInstall in(TRulesInstall::Base);
    r = Tool("check --root " + Q(in.Root) + " --user " + Q(in.User) + " " +
             Q(Sample("rollnw_nw_chicken.utc")) + " " + Q(sample) + " 2>&1");
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Out.find("rollnw_nw_chicken.utc: not a player character with a level history"),
              std::string::npos)
        << r.Out;
    // A character's JSON form is read like its structure file.
    r = Tool("check --root " + Q(in.Root) + " --user " + Q(in.User) + " " +
             Q(Sample("json/rollnw_testsorcpc1.bic.json")) + " 2>&1");
    EXPECT_EQ(r.Status, 0) << r.Out;
    EXPECT_EQ(r.Out, "");
}
