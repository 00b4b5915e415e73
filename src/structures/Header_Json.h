// The JSON form of a structure, as modders keep modules under version control.
//
// A top-level object holds "__data_type" (the signature, 4 characters) and every field of the
// root Entry as "Label": {"type": T, "value": V}, T one of byte, char, word, short, dword, int,
// dword64, int64, float, double, cexostring, resref, cexolocstring, void, struct, list. An
// Entry is an object with "__struct_id" (the root's only when it is not 0xFFFFFFFF); a CAPREF
// is {"__struct_id": N, "type": "struct", "value": {...}}; a LIST's value is an array of
// Entries; a localised string is {"id": STRREF, "0": "text", ...} (its keys are the stored
// language ids, language x 2 + gender; "id" only when a number is set); a void's bytes are
// base64 under "value64" instead of "value". Texts are UTF-8 in JSON and code-page bytes in
// the structure, converted both ways with the code page given.
//
// The writer keeps the structure's own field order; the reader takes fields in any order (the
// other tools write them sorted by label), 64-bit values exactly and floats by their
// round-trip digits. A reader error names the line and column and what was wrong, and leaves
// the structure empty.
#pragma once

#include <string>
#include <string_view>

namespace vesk {

class TNwnData;
class TBicEntry;

/// The JSON text of the structure (or of the subtree below Top), its texts converted from the
/// code page whose upper half is Upper (CodePageUpperHalf); a given Signature replaces the
/// structure's own in "__data_type".
std::string StructureToJson(TNwnData& data, const char16_t* upper, TBicEntry* top = nullptr,
                            const std::string& signature = {});

/// True when the first bytes of a file are those of a JSON document: "{" after blanks and a
/// byte-order mark (a GFF file starts with its signature's letters).
bool LooksLikeJson(std::string_view head);
/// True for a file name that ends in ".json", in any case.
bool IsJsonFileName(std::string_view fileName);

/// Fills the (cleared) structure from JSON text; false with the reason ("line 3, column 7:
/// ...") in Error, the structure then left empty.
bool StructureFromJson(TNwnData& data, std::string_view json, const char16_t* upper,
                       std::string& error);

} // namespace vesk
