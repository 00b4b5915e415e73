// Talk tables, resource indexes, data files and haks built in code, record by record, for
// the resource tests and the windows' tests on a fixture install. Every builder writes the
// layout the game's tools write; tests break single fields afterwards.
#pragma once

#include "LittleEndian.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace vesk::test {

/// Appends text, NUL-padded to a width (0: as it is).
inline void PutText(TBytes& b, const std::string& s, std::size_t width = 0) {
    b.insert(b.end(), s.begin(), s.end());
    for (std::size_t i = s.size(); i < width; ++i)
        b.push_back(0);
}

/// One way to damage a file for the refusal tests: four bytes of text or a word written over
/// it, then cut short; Reason is a part of the error the reader must give.
struct TDamage {
    const char* Case;
    std::size_t CutTo;   // 0: keep the whole file
    std::size_t PatchAt; // with Value, or with Text when set
    std::uint32_t Value;
    const char* Text;
    const char* Reason;

    void Apply(TBytes& b) const {
        if (Text)
            std::memcpy(&b[PatchAt], Text, 4);
        else if (PatchAt)
            PatchWord(b, PatchAt, Value);
        if (CutTo) b.resize(CutTo);
    }
};
/// The case's name in the test names.
inline void PrintTo(const TDamage& c, std::ostream* os) {
    *os << c.Case;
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
        PutWord(b, Language);
        PutWord(b, static_cast<std::uint32_t>(Strings.size()));
        PutWord(b, static_cast<std::uint32_t>(20 + 40 * Strings.size()));
        std::uint32_t offset = 0;
        for (const TString& s : Strings) {
            PutWord(b, (s.Present ? 1u : 0u) | (s.Sound.empty() ? 0u : 2u));
            PutText(b, s.Sound, 16);
            PutWord(b, 0);
            PutWord(b, 0);
            PutWord(b, offset);
            PutWord(b, static_cast<std::uint32_t>(s.Text.size()));
            PutWord(b, 0);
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
    PutWord(b, static_cast<std::uint32_t>(res.size()));
    PutWord(b, 0);
    PutWord(b, 20);
    std::uint32_t offset = static_cast<std::uint32_t>(20 + 16 * res.size());
    for (std::size_t i = 0; i < res.size(); ++i) {
        PutWord(b, static_cast<std::uint32_t>(i));
        PutWord(b, offset);
        PutWord(b, static_cast<std::uint32_t>(res[i].Data.size()));
        PutWord(b, res[i].Type);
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
        PutWord(b, static_cast<std::uint32_t>(Bifs.size()));
        PutWord(b, keyCount);
        PutWord(b, fileTable);
        PutWord(b, keyTable);
        PutWord(b, 126);
        PutWord(b, 1);
        PutText(b, "", 32);
        for (std::size_t i = 0; i < Bifs.size(); ++i) {
            PutWord(b, 1000);
            PutWord(b, nameAt[i]);
            PutHalf(b, static_cast<std::uint16_t>(Bifs[i].Name.size() + 1));
            PutHalf(b, 1);
        }
        b.insert(b.end(), names.begin(), names.end());
        for (std::size_t i = 0; i < Bifs.size(); ++i) {
            for (std::size_t r = 0; r < Bifs[i].Resources.size(); ++r) {
                PutText(b, Bifs[i].Resources[r].ResRef, 16);
                PutHalf(b, Bifs[i].Resources[r].Type);
                PutWord(b, static_cast<std::uint32_t>(i << 20 | r));
            }
        }
        return b;
    }
};

/// One resource of a hak.
struct THakResource {
    std::string ResRef;
    std::uint16_t Type;
    std::string Data;
};

/// A hak (ERF V1.0 "HAK ") of the resources, laid out one block after another.
inline TBytes HakBytes(const std::vector<THakResource>& res) {
    TBytes b;
    const auto n = static_cast<std::uint32_t>(res.size());
    PutText(b, "HAK V1.0");
    PutWord(b, 0);
    PutWord(b, 0);
    PutWord(b, n);
    PutWord(b, 160);
    PutWord(b, 160);
    PutWord(b, 160 + 24 * n);
    PutWord(b, 126);
    PutWord(b, 1);
    PutWord(b, 0xFFFFFFFF);
    b.resize(160, 0);
    for (std::uint32_t i = 0; i < n; ++i) {
        PutText(b, res[i].ResRef, 16);
        PutWord(b, i);
        PutHalf(b, res[i].Type);
        PutHalf(b, 0);
    }
    std::uint32_t offset = 160 + 32 * n;
    for (const THakResource& r : res) {
        PutWord(b, offset);
        PutWord(b, static_cast<std::uint32_t>(r.Data.size()));
        offset += static_cast<std::uint32_t>(r.Data.size());
    }
    for (const THakResource& r : res)
        PutText(b, r.Data);
    return b;
}

/// An uncompressed 24-bit TGA picture, rows stored bottom-up as the game's portraits are.
inline std::string TgaBytes(int width, int height, std::uint32_t (*colour)(int x, int y)) {
    TBytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutHalf(b, static_cast<std::uint16_t>(width));
    PutHalf(b, static_cast<std::uint16_t>(height));
    b.push_back(24);
    b.push_back(0);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = colour(x, y);
            b.push_back(static_cast<std::uint8_t>(rgb));
            b.push_back(static_cast<std::uint8_t>(rgb >> 8));
            b.push_back(static_cast<std::uint8_t>(rgb >> 16));
        }
    return std::string(b.begin(), b.end());
}

} // namespace vesk::test
