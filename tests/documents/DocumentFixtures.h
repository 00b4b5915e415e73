// Small fixtures built in code for the package and document tests: a scratch folder, GFF
// structures (a character, a module information file with a player list), raw packages laid out
// at will (data out of key order, gaps, other versions, broken lists) and a tree comparison.
#pragma once

#include "LittleEndian.h"
#include "PackageLayout.h"
#include "PlayerList.h"
#include "ResultPrinter.h"
#include "ScratchDir.h"
#include "documents/Class_NwnPackageData.h"
#include "structures/Header_NwnDataHL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vesk::test {

inline TBytes ReadBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& fileName, const TBytes& bytes) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::string TextAt(const TBytes& b, std::size_t pos, std::size_t n) {
    if (pos + n > b.size()) return {};
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(pos),
                       b.begin() + static_cast<std::ptrdiff_t>(pos + n));
}

/// The GFF bytes of a structure.
inline TBytes GffBytes(TNwnData& data) {
    TMemoryStream s;
    MustSucceed(data.WriteStructure(&s), "writing the structure");
    return TBytes(s.View().begin(), s.View().end());
}

/// A small character: FirstName, LastName, Tag and a level-free class list.
inline void MakeCharacter(TNwnData& d, const std::string& first, const std::string& last) {
    d.NewStructure("BIC ", "V3.2");
    SetElementText(d, "FirstName", first);
    SetElementText(d, "LastName", last);
    SetElementText(d, "Tag", "tag_" + first);
    SetElementInt(d, "Str", 14, false, TypeUINT8);
    AddListElement(d, "ClassList");
    SetElementInt(d, "ClassList:Class", 10, false, TypeINT32);
    SetElementInt(d, "ClassList:ClassLevel[0]", 3, false, TypeINT16);
}

/// One resource of a raw package.
struct TRawResource {
    std::string Name;
    std::int32_t Type = 2015;
    TBytes Data;
    std::int32_t ResId = -1; // -1: its index
};

/// How a raw package is laid out.
struct TRawLayout {
    std::string Signature = "ERF ";
    std::string Version = "V1.0";
    std::string Description;  // none when empty
    bool ReverseData = false; // resource data in reverse key order
    bool ToolsetGap = false;  // 8 zero bytes per entry between key and resource lists
};

/// Bytes of a package holding Resources, laid out as Layout says.
inline TBytes BuildPackage(const std::vector<TRawResource>& res, const TRawLayout& layout = {}) {
    TMemoryStream s;
    const auto n = static_cast<std::int32_t>(res.size());
    const std::int32_t locSize =
        layout.Description.empty() ? 0 : 8 + static_cast<std::int32_t>(layout.Description.size());
    const std::int32_t keyList = 160 + locSize;
    const std::int32_t resList = keyList + 24 * n + (layout.ToolsetGap ? 8 * n : 0);
    std::string sig = layout.Signature, ver = layout.Version;
    sig.resize(4, ' ');
    ver.resize(4, ' ');
    s.WriteText(sig);
    s.WriteText(ver);
    s.WriteInt32(layout.Description.empty() ? 0 : 1);
    s.WriteInt32(locSize);
    s.WriteInt32(n);
    s.WriteInt32(160);
    s.WriteInt32(keyList);
    s.WriteInt32(resList);
    s.WriteInt32(120);
    s.WriteInt32(5);
    s.WriteInt32(-1);
    for (int i = 0; i < 29; ++i)
        s.WriteInt32(0);
    if (!layout.Description.empty()) {
        s.WriteInt32(0);
        s.WriteInt32(static_cast<std::int32_t>(layout.Description.size()));
        s.WriteText(layout.Description);
    }
    for (std::int32_t i = 0; i < n; ++i) {
        std::string name = res[i].Name;
        name.resize(16, '\0');
        s.WriteText(name);
        s.WriteInt32(res[i].ResId < 0 ? i : res[i].ResId);
        s.WriteInt32(res[i].Type);
    }
    if (layout.ToolsetGap)
        for (std::int32_t i = 0; i < 2 * n; ++i)
            s.WriteInt32(0);
    std::vector<std::int32_t> offsets(res.size());
    std::int32_t pos = resList + 8 * n;
    for (std::int32_t k = 0; k < n; ++k) {
        std::int32_t i = layout.ReverseData ? n - 1 - k : k;
        offsets[i] = pos;
        pos += static_cast<std::int32_t>(res[i].Data.size());
    }
    for (std::int32_t i = 0; i < n; ++i) {
        s.WriteInt32(offsets[i]);
        s.WriteInt32(static_cast<std::int32_t>(res[i].Data.size()));
    }
    for (std::int32_t k = 0; k < n; ++k) {
        std::int32_t i = layout.ReverseData ? n - 1 - k : k;
        s.Write(res[i].Data.data(), res[i].Data.size());
    }
    return TBytes(s.View().begin(), s.View().end());
}

/// A resource of a package file as its lists describe it.
struct TReadResource {
    std::string Name;
    std::int32_t ResId, Type;
    TBytes Data;
};

/// The resources of a package image, read straight from its lists (independent of the code
/// under test).
inline std::vector<TReadResource> ReadResources(const TBytes& b) {
    std::vector<TReadResource> out;
    const std::int32_t n = Int32At(b, PackageHeader::EntryCount);
    const auto keys = static_cast<std::size_t>(Int32At(b, PackageHeader::KeyListOffset));
    const auto list = static_cast<std::size_t>(Int32At(b, PackageHeader::ResourceListOffset));
    for (std::int32_t i = 0; i < n; ++i) {
        const std::size_t key = keys + PackageKey::Size * std::size_t(i);
        const std::size_t record = list + PackageResource::Size * std::size_t(i);
        TReadResource r;
        r.Name = TextAt(b, key + PackageKey::Name, 16);
        r.Name.erase(r.Name.find_last_not_of('\0') + 1);
        r.ResId = Int32At(b, key + PackageKey::ResId);
        r.Type = Int32At(b, key + PackageKey::Type);
        const std::int32_t off = Int32At(b, record + PackageResource::Offset);
        const std::int32_t size = Int32At(b, record + PackageResource::Length);
        if (off >= 0 && size >= 0 && std::size_t(off) + size <= b.size())
            r.Data.assign(b.begin() + off, b.begin() + off + size);
        out.push_back(std::move(r));
    }
    return out;
}

/// Compares two Entries deeply: labels, types, values as text and order, nested Entries and
/// Lists included.
inline void ExpectSameEntry(const TBicEntry* a, const TBicEntry* b, const std::string& where) {
    ASSERT_TRUE(a && b) << where;
    ASSERT_EQ(a->ElementCount(), b->ElementCount()) << where;
    for (int i = 0; i < a->ElementCount(); ++i) {
        const TBicElement* x = a->ElementAt(i);
        const TBicElement* y = b->ElementAt(i);
        const std::string at = where + "/" + x->Label;
        EXPECT_EQ(x->Label, y->Label) << at;
        ASSERT_EQ(x->Type, y->Type) << at;
        if (x->Type == TypeLIST) {
            ASSERT_TRUE(x->Value.List() && y->Value.List()) << at;
            ASSERT_EQ(x->Value.List()->Count(), y->Value.List()->Count()) << at;
            for (int k = 0; k < x->Value.List()->Count(); ++k)
                ExpectSameEntry(x->Value.List()->EntryAt(k), y->Value.List()->EntryAt(k),
                                at + "[" + std::to_string(k) + "]");
        } else if (x->Type == TypeCAPREF) {
            ExpectSameEntry(x->Value.Struct(), y->Value.Struct(), at);
        } else {
            EXPECT_EQ(x->Value.ToText(), y->Value.ToText()) << at;
        }
    }
}

} // namespace vesk::test
