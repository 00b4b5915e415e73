// Small structures and raw GFF images built in code for the structure tests.
#pragma once

#include "structures/Class_NwnData.h"

#include <cstdint>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace vesk::test {

/// A GFF image described record by record; Bytes() lays it out like the game's writer
/// (header, Entries, Elements, labels, field data, multimap, lists) unless told otherwise.
struct TGff {
    struct TEntry {
        std::uint32_t Code = 0;
        std::vector<std::uint32_t> Fields;
    };
    struct TField {
        std::uint32_t Type, Label, Data;
    };
    std::string Signature = "GFF ";
    std::string Version = "V3.2";
    std::vector<TEntry> Entries;
    std::vector<TField> Fields;
    std::vector<std::string> Labels;
    std::vector<std::uint8_t> FieldData;
    std::vector<std::uint8_t> ListData;
    std::vector<std::uint8_t> Trailer; // bytes after the list block, outside every block

    /// Index of a label, added when new.
    std::uint32_t Label(const std::string& l) {
        for (std::size_t i = 0; i < Labels.size(); ++i)
            if (Labels[i] == l) return static_cast<std::uint32_t>(i);
        Labels.push_back(l);
        return static_cast<std::uint32_t>(Labels.size() - 1);
    }
    /// Appends an Element record; answers its number.
    std::uint32_t Field(std::uint32_t type, const std::string& label, std::uint32_t data) {
        Fields.push_back({type, Label(label), data});
        return static_cast<std::uint32_t>(Fields.size() - 1);
    }
    /// Appends an Entry; answers its number.
    std::uint32_t Entry(std::vector<std::uint32_t> fields, std::uint32_t code = 0) {
        Entries.push_back({code, std::move(fields)});
        return static_cast<std::uint32_t>(Entries.size() - 1);
    }
    static void Put(std::vector<std::uint8_t>& b, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    /// Appends raw bytes to the field data; answers their offset.
    std::uint32_t Data(const std::vector<std::uint8_t>& bytes) {
        const auto at = static_cast<std::uint32_t>(FieldData.size());
        FieldData.insert(FieldData.end(), bytes.begin(), bytes.end());
        return at;
    }
    /// A STRING value in the field data; answers its offset.
    std::uint32_t String(const std::string& s) {
        std::vector<std::uint8_t> b;
        Put(b, static_cast<std::uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return Data(b);
    }
    /// A list group (count + Entry numbers); answers its offset in the list block.
    std::uint32_t Group(const std::vector<std::uint32_t>& entries) {
        const auto at = static_cast<std::uint32_t>(ListData.size());
        Put(ListData, static_cast<std::uint32_t>(entries.size()));
        for (auto e : entries)
            Put(ListData, e);
        return at;
    }
    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> entries, fields, labels, mm;
        for (const auto& e : Entries) {
            Put(entries, e.Code);
            if (e.Fields.size() == 1) {
                Put(entries, e.Fields[0]);
            } else if (e.Fields.empty()) {
                Put(entries, 0xFFFFFFFFu);
            } else {
                Put(entries, static_cast<std::uint32_t>(mm.size()));
                for (auto f : e.Fields)
                    Put(mm, f);
            }
            Put(entries, static_cast<std::uint32_t>(e.Fields.size()));
        }
        for (const auto& f : Fields) {
            Put(fields, f.Type);
            Put(fields, f.Label);
            Put(fields, f.Data);
        }
        for (const auto& l : Labels)
            for (std::size_t i = 0; i < 16; ++i)
                labels.push_back(i < l.size() ? static_cast<std::uint8_t>(l[i]) : 0);
        std::vector<std::uint8_t> out;
        for (std::size_t i = 0; i < 4; ++i)
            out.push_back(i < Signature.size() ? static_cast<std::uint8_t>(Signature[i]) : 0);
        for (std::size_t i = 0; i < 4; ++i)
            out.push_back(i < Version.size() ? static_cast<std::uint8_t>(Version[i]) : 0);
        std::uint32_t at = 56;
        auto block = [&](std::size_t size, std::uint32_t count) {
            Put(out, at);
            Put(out, count);
            at += static_cast<std::uint32_t>(size);
        };
        block(entries.size(), static_cast<std::uint32_t>(Entries.size()));
        block(fields.size(), static_cast<std::uint32_t>(Fields.size()));
        block(labels.size(), static_cast<std::uint32_t>(Labels.size()));
        block(FieldData.size(), static_cast<std::uint32_t>(FieldData.size()));
        block(mm.size(), static_cast<std::uint32_t>(mm.size()));
        block(ListData.size(), static_cast<std::uint32_t>(ListData.size()));
        const std::vector<std::uint8_t>* blocks[] = {&entries,   &fields, &labels,
                                                     &FieldData, &mm,     &ListData};
        for (const auto* b : blocks)
            out.insert(out.end(), b->begin(), b->end());
        out.insert(out.end(), Trailer.begin(), Trailer.end());
        return out;
    }
};

/// Overwrites the 32-bit word at a byte offset.
inline void PatchWord(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint32_t WordAt(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

/// Loads an image; answers the result code.
inline TResult Load(TNwnData& data, const std::vector<std::uint8_t>& bytes) {
    TMemoryStream s(bytes);
    return data.LoadStructure(&s);
}

/// Writes the structure (or a subtree) and answers the bytes.
inline std::vector<std::uint8_t> Write(TNwnData& data, TBicEntry* top = nullptr,
                                       const std::string& sig = {}) {
    TMemoryStream s;
    data.WriteStructure(&s, top, sig);
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

/// An empty loaded structure with a root Entry (code 0xFFFFFFFF).
inline TBicEntry* MakeRoot(TNwnData& data, const std::string& sig = "BIC ") {
    TBicEntry templ;
    templ.Code = 0xFFFFFFFFu;
    TBicEntry* root = data.Entries.AddCopy(templ);
    data.Signature = sig;
    data.Version = "V3.2";
    data.Loaded = true;
    return root;
}

/// Adds an Element of a type to an Entry and answers it.
inline TBicElement* Add(TNwnData& data, TBicEntry* owner, const std::string& label,
                        std::uint8_t type) {
    TBicElement templ;
    templ.Type = type;
    templ.Value.SetType(type);
    templ.Label = label;
    templ.Owner = owner;
    return data.AddElement(&templ);
}
inline TBicElement* AddInt(TNwnData& data, TBicEntry* owner, const std::string& label,
                           std::int32_t n, std::uint8_t type = TypeINT32) {
    TBicElement* e = Add(data, owner, label, type);
    e->Value.SetInteger(n);
    return e;
}
inline TBicElement* AddText(TNwnData& data, TBicEntry* owner, const std::string& label,
                            const std::string& text, std::uint8_t type = TypeSTRING) {
    TBicElement* e = Add(data, owner, label, type);
    e->Value.SetText(text);
    return e;
}
/// Adds a LIST Element with its List.
inline TBicList* AddList(TNwnData& data, TBicEntry* owner, const std::string& label) {
    TBicElement* e = Add(data, owner, label, TypeLIST);
    TBicList templ;
    templ.OwnerElement = e;
    return data.AddList(&templ);
}
/// Appends an empty Entry to a List.
inline TBicEntry* AddEntry(TNwnData& data, TBicList* list, std::uint32_t code = 0) {
    TBicEntry templ;
    templ.ParentList = list;
    templ.Code = code;
    return data.AddEntry(&templ);
}
/// Adds a CAPREF Element with a fresh nested Entry; answers that Entry.
inline TBicEntry* AddStruct(TNwnData& data, TBicEntry* owner, const std::string& label,
                            std::uint32_t code = 0) {
    TBicEntry templ;
    templ.Code = code;
    TBicEntry* nested = data.Entries.AddCopy(templ);
    TBicElement* e = Add(data, owner, label, TypeCAPREF);
    e->Value.Struct = nested;
    return nested;
}

/// A folder of its own below the system's temporary folder, removed at the end.
struct TTempDir {
    std::filesystem::path Path;
    TTempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vesk-structures-XXXXXX").string();
        if (::mkdtemp(pattern.data())) Path = pattern;
    }
    ~TTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    std::string File(const std::string& name) const { return (Path / name).string(); }
};

/// The whole content of a file.
inline std::string ReadAll(const std::string& file) {
    TMemoryStream s = TMemoryStream::LoadFromFile(file);
    return std::string(reinterpret_cast<const char*>(s.Data()), static_cast<std::size_t>(s.Size()));
}

} // namespace vesk::test
