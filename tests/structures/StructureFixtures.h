// Small structures and raw GFF images built in code for the structure tests.
#pragma once

#include "GffImage.h"
#include "LittleEndian.h"
#include "ResultPrinter.h"
#include "ScratchDir.h"
#include "structures/Class_NwnData.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace vesk::test {

/// Loads an image; answers the result code.
inline TResult Load(TNwnData& data, const std::vector<std::uint8_t>& bytes) {
    TMemoryStream s(bytes);
    return data.LoadStructure(&s);
}

/// Writes the structure (or a subtree) and answers the bytes.
inline std::vector<std::uint8_t> Write(TNwnData& data, TBicEntry* top = nullptr,
                                       const std::string& sig = {}) {
    TMemoryStream s;
    MustSucceed(data.WriteStructure(&s, top, sig), "writing the structure");
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

/// An empty loaded structure with a root Entry (code 0xFFFFFFFF).
inline TBicEntry* MakeRoot(TNwnData& data, const std::string& sig = "BIC ") {
    data.NewStructure(sig, "V3.2");
    return data.RootEntry();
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
    e->Value.SetStruct(nested);
    return nested;
}

/// The whole content of a file.
inline std::string ReadAll(const std::string& file) {
    TMemoryStream s = TMemoryStream::LoadFromFile(file);
    return std::string(reinterpret_cast<const char*>(s.Data()), static_cast<std::size_t>(s.Size()));
}

/// Replaces a file with the text's bytes.
inline void SaveText(const std::string& file, std::string_view text) {
    SaveBytesToFile(file,
                    std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace vesk::test
