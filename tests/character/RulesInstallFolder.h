// A fixture install for the window tests of the rules, without the unit test framework: the
// base game's rule tables from the shared game data in a user folder's override folder, and a
// sorcerer's skill and bonus feat tables and the elf's feat table of our own (the shared base
// tables lack them).
#pragma once

#include "../resources/ResourceBuilders.h"
#include "resources/Class_GameInstall.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace vesk::test {

/// Makes the install below Root and opens it; false when the shared tables are absent.
inline bool MakeRulesInstall(const std::filesystem::path& root, TGameInstall& install) {
    namespace fs = std::filesystem;
    const fs::path data = fs::path(VESK_SAMPLES_DIR) / ".." / "gamedata";
    if (!fs::exists(data / "classes.2da")) return false;
    auto put = [](const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    };
    const TBytes key = TKey{}.Bytes();
    put(root / "game" / "data" / "nwn_base.key", std::string(key.begin(), key.end()));
    const fs::path override = root / "user" / "override";
    fs::create_directories(override);
    for (const char* t : {"classes", "racialtypes", "feat", "skills", "domains", "cls_feat_sorc",
                          "cls_pres_blkgrd", "cls_skill_blkgrd", "cls_feat_blkgrd"})
        fs::copy_file(data / (std::string(t) + ".2da"), override / (std::string(t) + ".2da"),
                      fs::copy_options::overwrite_existing);
    std::string skills = "2DA V2.0\n\n SkillLabel SkillIndex ClassSkill\n";
    for (int s = 1; s < 28; ++s)
        skills += std::to_string(s - 1) + " S " + std::to_string(s) + " " +
                  (s == 1 || s == 7 || s == 16 ? "1" : "0") + "\n";
    put(override / "cls_skill_sorc.2da", skills);
    std::string bonus = "2DA V2.0\n\n Bonus\n";
    for (int r = 0; r < 40; ++r)
        bonus += std::to_string(r) + " 0\n";
    put(override / "cls_bfeat_sorc.2da", bonus);
    put(override / "race_feat_elf.2da", "2DA V2.0\n\n FeatIndex\n0 235\n1 236\n2 237\n3 238\n4 "
                                        "239\n5 240\n6 256\n7 354\n");
    return install.Open({(root / "game").string(), (root / "user").string(), "en"});
}

} // namespace vesk::test
