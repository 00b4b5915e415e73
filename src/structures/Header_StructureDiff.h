// What differs between two structures, field by field, by meaning: the same Element is the one
// of the same label (letter case aside; the n-th of a label repeated in one Entry is the n-th
// one of the other), wherever it stands in its Entry and whichever label table the file has.
// A List's Entries are lined up by content, so that an Entry added or removed is one change
// and not a shift of every Entry after it. Each change is one line, named by the path that
// vesktool get takes.
#pragma once

#include "structures/Class_NwnData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vesk {

enum class TFieldChangeKind : std::uint8_t {
    Changed, ///< the Element is in both, with another type or value
    Added,   ///< the Element (or the List's Entry) is only in the second
    Removed, ///< the Element (or the List's Entry) is only in the first
};

/// One changed Element, or one Entry added to or removed from a List.
struct TFieldChange {
    /// "Label", "List:Label[2]", "Struct:Label"; a List's Entry itself is "List Entry 2" (its
    /// place in the first structure for a removal, in the second for an addition).
    std::string Path;
    TFieldChangeKind Kind = TFieldChangeKind::Changed;
    /// The value as shown (ShowValue); empty on the side that has none.
    std::string Old;
    std::string New;
};

/// The changes that turn the tree below A into the tree below B (either none: no changes
/// from an absent side but additions or removals). Signature and version are not compared.
std::vector<TFieldChange> DiffEntries(const TBicEntry* a, const TBicEntry* b);
/// The changes between two structures' first Entries, and their headers ("(signature)",
/// "(version)").
std::vector<TFieldChange> DiffStructures(TNwnData& a, TNwnData& b);

/// An Element's value as a change shows it: its type and value, texts quoted, a localised
/// string by its reference and each language's text, bytes by their count, an Entry by its
/// code and Element count.
std::string ShowValue(const TBicElement& e);
/// One line per change: "PATH: OLD -> NEW", "PATH: + NEW", "PATH: - OLD".
std::string FormatChanges(const std::vector<TFieldChange>& changes);
/// The changes as a JSON array of {"path", "change", "old", "new"} objects.
std::string ChangesJson(const std::vector<TFieldChange>& changes);

} // namespace vesk
