// Fixture installs for the rules: the base game's tables from the shared game data in the user's
// override folder, optionally a server's custom rule set in a hak over them (haks win, as in
// the game), and a few small tables of our own for the rules the shared base tables cannot
// judge (their class skill, bonus feat and race feat tables and the experience table are not
// among them), and the server's table of a sorcerer's spells known.
#pragma once

#include "../resources/ResourceFixtures.h"
#include "character/Class_Audit.h"
#include "resources/Class_GameInstall.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace vesk::test {

inline std::filesystem::path GameDataDir() {
    return std::filesystem::path(VESK_SAMPLES_DIR) / ".." / "gamedata";
}

inline bool HaveGameData() {
    return std::filesystem::exists(GameDataDir() / "classes.2da") &&
           std::filesystem::exists(GameDataDir() / "server-ruleset" / "classes.2da");
}

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The rule tables of a folder: the ones the rules read, not the models and sounds.
inline bool IsRuleTable(const std::filesystem::path& p) {
    const std::string n = LowerCase(p.filename().string());
    if (p.extension() != ".2da") return false;
    for (const char* prefix :
         {"classes", "racialtypes", "feat.", "skills", "domains", "exptable", "cls_", "race_feat_"})
        if (n.rfind(prefix, 0) == 0) return true;
    return false;
}

/// A small table of our own: the sorcerer's class skills (Concentration, Lore, Spellcraft and
/// the crafts), every other skill open to all cross-class.
inline std::string SorcererSkills() {
    std::string s = "2DA V2.0\n\n SkillLabel SkillIndex ClassSkill\n";
    const int classSkills[] = {1, 7, 16, 22, 25, 26};
    int row = 0;
    for (int skill = 1; skill < 28; ++skill) {
        bool cls = false;
        for (int c : classSkills)
            cls = cls || c == skill;
        s += std::to_string(row++) + " S" + std::to_string(skill) + " " + std::to_string(skill) +
             " " + (cls ? "1" : "0") + "\n";
    }
    return s;
}

/// A per-level table with one column, "0" on each of 40 rows (the sorcerer's bonus feats).
inline std::string NoBonusFeats() {
    std::string s = "2DA V2.0\n\n Bonus\n";
    for (int r = 0; r < 40; ++r)
        s += std::to_string(r) + " 0\n";
    return s;
}

/// The experience table: level n needs 1000 x n(n-1)/2.
inline std::string Experience() {
    std::string s = "2DA V2.0\n\n Level XP\n";
    for (int l = 1; l <= 40; ++l)
        s += std::to_string(l - 1) + " " + std::to_string(l) + " " +
             std::to_string(500 * l * (l - 1)) + "\n";
    return s;
}

/// The elf's first-level feats.
inline std::string ElfFeats() {
    std::string s = "2DA V2.0\n\n FeatLabel FeatIndex\n";
    int row = 0;
    for (int f : {235, 236, 237, 238, 239, 240, 256, 354})
        s += std::to_string(row++) + " F" + std::to_string(f) + " " + std::to_string(f) + "\n";
    return s;
}

struct TRulesInstall {
    enum TKind { Base, BaseAndOurs, Server };
    TScratchDir Dir;
    std::filesystem::path Root = Dir.Path / "game";
    std::filesystem::path User = Dir.Path / "user";
    TGameInstall Install;

    explicit TRulesInstall(TKind kind) {
        PutFile(Root / "data" / "nwn_base.key", TKey{}.Bytes());
        for (const auto& e : std::filesystem::directory_iterator(GameDataDir()))
            if (IsRuleTable(e.path()))
                PutFile(User / "override" / e.path().filename(), ToBytes(ReadText(e.path())));
        if (kind == BaseAndOurs) {
            Put("cls_skill_sorc", SorcererSkills());
            Put("cls_bfeat_sorc", NoBonusFeats());
            Put("race_feat_elf", ElfFeats());
            Put("exptable", Experience());
            // The server's copy of the sorcerer's spells known, which the base tables lack.
            Put("cls_spkn_sorc", ReadText(GameDataDir() / "server-ruleset" / "cls_spkn_sorc.2da"));
        }
        if (kind == Server) {
            std::vector<THakResource> res;
            for (const auto& e :
                 std::filesystem::directory_iterator(GameDataDir() / "server-ruleset"))
                if (IsRuleTable(e.path()))
                    res.push_back({LowerCase(e.path().stem().string()), 2017, ReadText(e.path())});
            PutFile(User / "hak" / "ruleset.hak", HakBytes(res));
        }
        EXPECT_TRUE(Install.Open({Root.string(), User.string(), "en"})) << Install.Error();
        if (kind == Server) {
            EXPECT_TRUE(Install.SetHaks({"ruleset"}).empty());
        }
    }
    void Put(const std::string& name, const std::string& text) {
        PutFile(User / "override" / (name + ".2da"), ToBytes(text));
    }
};

/// Whether a report has a finding of this rule; its messages for the failure's text.
inline bool HasRule(const TAuditReport& r, const std::string& rule) {
    for (const TFinding& f : r.Findings)
        if (f.Rule == rule) return true;
    return false;
}
inline std::string Describe(const TAuditReport& r) {
    std::string s;
    for (const TFinding& f : r.Findings)
        s += "  [" + f.Rule + "] " + f.Message + "\n";
    for (const std::string& n : r.NotChecked)
        s += "  not checked: " + n + "\n";
    return s;
}

/// A class's number by its label in the install's classes table; -1 when none.
inline int ClassByLabel(TRuleTables& t, const std::string& label) {
    for (int i = 0; i < 256; ++i)
        if (const TClassRules* c = t.Class(i); c && LowerCase(c->Label) == LowerCase(label))
            return i;
    return -1;
}

/// A feat's number by its constant; -1 when none.
inline int FeatByConstant(TRuleTables& t, const std::string& constant) {
    const auto& v = t.FeatsWithConstant(constant, false);
    return v.empty() ? -1 : v.front();
}

} // namespace vesk::test
