// Small talk tables, resource indexes, data files and install folders built in code, record
// by record, for the resource tests. Every builder writes the layout the game's tools write
// unless a field is set to break it.
#pragma once

#include "../documents/DocumentFixtures.h"
#include "ResourceBuilders.h"
#include "resources/Class_GameInstall.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace vesk::test {

inline std::string ToText(const TBytes& b) {
    return std::string(b.begin(), b.end());
}
inline TBytes ToBytes(const std::string& s) {
    return TBytes(s.begin(), s.end());
}

/// Writes a file below a folder, creating the folders on the way.
inline void PutFile(const std::filesystem::path& file, const TBytes& bytes) {
    std::filesystem::create_directories(file.parent_path());
    WriteBytes(file.string(), bytes);
}

/// The path of a sample file; empty when the samples are absent.
inline std::string Sample(const std::string& name) {
    std::filesystem::path p = std::filesystem::path(VESK_SAMPLES_DIR) / name;
    return std::filesystem::exists(p) ? p.string() : std::string();
}

/// A game folder and a user folder with a small install in them: data/base.bif holding
/// classes.2da, feat.2da and a picture; lang/en/data/dialog.tlk; the user's override
/// folder and one hak, "myhak", with its own classes.2da.
struct TFixtureInstall {
    TScratchDir Dir;
    std::filesystem::path Root = Dir.Path / "game";
    std::filesystem::path User = Dir.Path / "user";

    static std::string Classes(const std::string& extra) {
        return "2DA V2.0\n\n   Label     Name   PlayerClass\n"
               "0  Barbarian 1      1\n"
               "1  Bard      2      1\n" +
               extra;
    }

    TFixtureInstall() {
        TKey key;
        key.Bifs.push_back({"data\\base.bif",
                            {{"classes", 2017, Classes("")},
                             {"feat", 2017, "2DA V2.0\n\nLABEL FEAT\n0 Alertness 3\n"},
                             {"po_hu_m_01_m", 3, "TGA-BYTES"}}});
        PutFile(Root / "data" / "nwn_base.key", key.Bytes());
        PutFile(Root / "data" / "base.bif", BifBytes(key.Bifs[0].Resources));
        TTlk tlk;
        tlk.Strings = {{"Bad Strref"}, {"Barbarian"}, {"Bard"}, {"Alertness"}};
        PutFile(Root / "lang" / "en" / "data" / "dialog.tlk", tlk.Bytes());
    }
    /// Puts a hak of these resources into the user folder's hak folder.
    void AddHak(const std::string& name, const std::vector<TRawResource>& res) {
        TRawLayout layout;
        layout.Signature = "HAK ";
        PutFile(User / "hak" / (name + ".hak"), BuildPackage(res, layout));
    }
    TGameFolders Folders() const { return {Root.string(), User.string(), "en"}; }
};

} // namespace vesk::test
