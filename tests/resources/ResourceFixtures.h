// Small talk tables, resource indexes, data files and install folders built in code, record
// by record, for the resource tests. Every builder writes the layout the game's tools write
// unless a field is set to break it.
#pragma once

#include "../documents/DocumentFixtures.h"
#include "resources/Class_GameInstall.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace vesk::test {

inline void Put32(TBytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void Put16(TBytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutText(TBytes& b, const std::string& s, std::size_t width = 0) {
    b.insert(b.end(), s.begin(), s.end());
    for (std::size_t i = s.size(); i < width; ++i)
        b.push_back(0);
}
inline void Set32(TBytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

/// A talk table: one text per string; an empty optional-like flag leaves "text present" off.
struct TTlk {
    struct TString {
        TString(std::string text, bool present = true, std::string sound = {})
            : Text(std::move(text)), Present(present), Sound(std::move(sound)) {}
        std::string Text;
        bool Present;
        std::string Sound;
    };
    std::uint32_t Language = 0;
    std::vector<TString> Strings;

    TBytes Bytes() const {
        TBytes b;
        PutText(b, "TLK V3.0");
        Put32(b, Language);
        Put32(b, static_cast<std::uint32_t>(Strings.size()));
        Put32(b, static_cast<std::uint32_t>(20 + 40 * Strings.size()));
        std::uint32_t offset = 0;
        for (const TString& s : Strings) {
            Put32(b, (s.Present ? 1u : 0u) | (s.Sound.empty() ? 0u : 2u));
            PutText(b, s.Sound, 16);
            Put32(b, 0);
            Put32(b, 0);
            Put32(b, offset);
            Put32(b, static_cast<std::uint32_t>(s.Text.size()));
            Put32(b, 0);
            offset += static_cast<std::uint32_t>(s.Text.size());
        }
        for (const TString& s : Strings)
            PutText(b, s.Text);
        return b;
    }
};

/// One resource of a data file.
struct TBifResource {
    std::string ResRef;
    std::uint16_t Type = 2017;
    std::string Data;
};

/// A BIF V1 file of the resources, in order (place n = resource n).
inline TBytes BifBytes(const std::vector<TBifResource>& res) {
    TBytes b;
    PutText(b, "BIFFV1  ");
    Put32(b, static_cast<std::uint32_t>(res.size()));
    Put32(b, 0);
    Put32(b, 20);
    std::uint32_t offset = static_cast<std::uint32_t>(20 + 16 * res.size());
    for (std::size_t i = 0; i < res.size(); ++i) {
        Put32(b, static_cast<std::uint32_t>(i));
        Put32(b, offset);
        Put32(b, static_cast<std::uint32_t>(res[i].Data.size()));
        Put32(b, res[i].Type);
        offset += static_cast<std::uint32_t>(res[i].Data.size());
    }
    for (const TBifResource& r : res)
        PutText(b, r.Data);
    return b;
}

/// A KEY V1 index naming the BIFs (folder-relative names, backslashes) and their resources.
struct TKey {
    struct TBif {
        std::string Name;
        std::vector<TBifResource> Resources;
    };
    std::vector<TBif> Bifs;

    TBytes Bytes() const {
        TBytes names;
        std::vector<std::uint32_t> nameAt;
        std::uint32_t keyCount = 0;
        for (const TBif& f : Bifs)
            keyCount += static_cast<std::uint32_t>(f.Resources.size());
        const std::uint32_t fileTable = 64;
        const std::uint32_t namesAt = fileTable + 12 * static_cast<std::uint32_t>(Bifs.size());
        for (const TBif& f : Bifs) {
            nameAt.push_back(namesAt + static_cast<std::uint32_t>(names.size()));
            PutText(names, f.Name);
            names.push_back(0);
        }
        const std::uint32_t keyTable = namesAt + static_cast<std::uint32_t>(names.size());
        TBytes b;
        PutText(b, "KEY V1  ");
        Put32(b, static_cast<std::uint32_t>(Bifs.size()));
        Put32(b, keyCount);
        Put32(b, fileTable);
        Put32(b, keyTable);
        Put32(b, 126);
        Put32(b, 1);
        PutText(b, "", 32);
        for (std::size_t i = 0; i < Bifs.size(); ++i) {
            Put32(b, 1000);
            Put32(b, nameAt[i]);
            Put16(b, static_cast<std::uint16_t>(Bifs[i].Name.size() + 1));
            Put16(b, 1);
        }
        b.insert(b.end(), names.begin(), names.end());
        for (std::size_t i = 0; i < Bifs.size(); ++i) {
            for (std::size_t r = 0; r < Bifs[i].Resources.size(); ++r) {
                PutText(b, Bifs[i].Resources[r].ResRef, 16);
                Put16(b, Bifs[i].Resources[r].Type);
                Put32(b, static_cast<std::uint32_t>(i << 20 | r));
            }
        }
        return b;
    }
};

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
