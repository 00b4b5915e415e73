// The field-by-field comparison of two structures.
#include "structures/Header_StructureDiff.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace vesk {

namespace {

// The 64-bit FNV-1a multiplier, shared by HashBytes and by the step in HashElement that folds in
// the type.
constexpr std::uint64_t Prime = 1099511628211ull;

// FNV-1a: each byte is XORed in before the multiplication. The running hash is passed in and
// returned, so a caller can chain several pieces, as HashElement does with the label, the type and
// the value.
std::uint64_t HashBytes(std::uint64_t h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * Prime;
    return h;
}

// Folds the high bits into the low ones around a multiplication, so that hashes added together
// afterwards do not combine in a simple linear way. Zero stays zero, which is why HashEntry adds a
// constant before mixing the code.
std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return x;
}

// A value's file form for its type (numbers, texts, strings, bytes): what "the same" means.
std::vector<std::uint8_t> FileForm(const TBicVariant& v, std::uint8_t type) {
    TMemoryStream s;
    // This relies on the numeric order of the type codes: everything up to TypeDATREF is written
    // as that type, and higher codes are compared by their text. Both callers deal with TypeCAPREF
    // and TypeLIST before they come here.
    if (type <= TypeDATREF) {
        v.WriteValueAs(s, type);
    } else {
        const std::string text = v.ToText();
        s.WriteText(text);
    }
    return std::vector<std::uint8_t>(s.View().begin(), s.View().end());
}

// Declared ahead because HashElement and HashEntry call each other, one level deeper for each
// nested struct or list.
std::uint64_t HashEntry(const TBicEntry* e, int depth);

// Hashes the lower-cased label, then the type, then the value, so labels that differ only in case
// hash alike while the same bytes under another type do not. Entries matches labels by the same
// lower-casing; the two must stay in step, or Lists would line up entries by another rule than the
// one their fields are compared by.
std::uint64_t HashElement(const TBicElement* el, int depth) {
    const std::string label = LowerCase(el->Label.str());
    std::uint64_t h = HashBytes(14695981039346656037ull, label.data(), label.size());
    h = (h ^ el->Type) * Prime;
    if (el->Type == TypeCAPREF) {
        // A null struct hashes to 0 and leaves h as it was.
        h ^= HashEntry(el->Value.Struct(), depth + 1);
    } else if (el->Type == TypeLIST) {
        // Mixing after each child makes the order of list entries count, unlike the order of
        // Elements within an entry. A null list hashes like an empty one, just as Lists treats
        // both as having no entries.
        if (const TBicList* l = el->Value.List())
            for (const TBicEntry* child : l->EntryList())
                h = Mix(h + HashEntry(child, depth + 1));
    } else {
        const std::vector<std::uint8_t> form = FileForm(el->Value, el->Type);
        h = HashBytes(h, form.data(), form.size());
    }
    return Mix(h);
}

// The Elements' hashes are summed: their order does not count.
std::uint64_t HashEntry(const TBicEntry* e, int depth) {
    // The depth limit bounds the recursion; whatever lies below it adds nothing to the hash.
    // Entries stops at the same limit.
    if (!e || depth > TNwnData::MaxNestingDepth) return 0;
    // Without the added constant an entry with code 0 and no Elements would hash to 0, the value
    // kept for a null entry.
    std::uint64_t h = Mix(e->Code + 0x9e3779b97f4a7c15ull);
    // Adding rather than XORing keeps two identical Elements from cancelling each other out.
    for (const TBicElement* el : e->ElementList())
        if (el) h += HashElement(el, depth);
    return h;
}

// Puts text in quotes for display: quotes and backslashes get a backslash, control bytes become
// hex, so a line feed shows as \x0A and cannot break a line of FormatChanges. Bytes from 0x80 up
// pass through unchanged.
std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        // Where char is signed, byte 0xE9 would be -23, pass the test for control bytes and print
        // as FFFFFFE9; the cast prevents both.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Walks both trees together and appends to Out, which the caller owns and must keep alive. The
// recursion runs from Entries to Elements, and from there either straight back to Entries for a
// struct or through Lists and Pair for a list.
struct TDiff {
    std::vector<TFieldChange>& Out;

    void Add(std::string path, TFieldChangeKind kind, std::string old, std::string now) {
        Out.push_back({std::move(path), kind, std::move(old), std::move(now)});
    }

    // The index of a list entry follows the field's label, not the list's: field Tag in entry 2 of
    // ItemList becomes "ItemList:Tag[2]". A negative index means the entry is not in a list and
    // adds no brackets.
    static std::string PathOf(const std::string& prefix, const TBicElement* el, int index) {
        std::string p = prefix + el->Label.str();
        if (index >= 0) { // in steps: g++ 12 at -O3 warns of an overlap in "[" + text
            p += '[';
            p += std::to_string(index);
            p += ']';
        }
        return p;
    }

    // The Elements of B that stand for those of A: same label, same occurrence.
    void Entries(const TBicEntry* a, const TBicEntry* b, const std::string& prefix, int index,
                 int depth) {
        if (depth > TNwnData::MaxNestingDepth) return;
        std::unordered_map<std::string, std::vector<const TBicElement*>> inB;
        // The map has no order of its own, so the labels are kept here as B first shows them;
        // added fields are then reported in a stable order.
        std::vector<std::string> orderB;
        if (b)
            for (const TBicElement* el : b->ElementList()) {
                if (!el) continue;
                auto& slot = inB[LowerCase(el->Label.str())];
                // Must come before the push: the slot is empty only at a label's first occurrence,
                // so each label enters orderB once.
                if (slot.empty()) orderB.push_back(LowerCase(el->Label.str()));
                slot.push_back(el);
            }
        std::unordered_map<std::string, std::size_t> seen;
        if (a)
            for (const TBicElement* el : a->ElementList()) {
                if (!el) continue;
                const std::string key = LowerCase(el->Label.str());
                // Counts the occurrences of a label so far: the second "Tag" of A is compared with
                // the second "Tag" of B, and is reported as removed if B has only one.
                const std::size_t n = seen[key]++;
                const auto it = inB.find(key);
                const TBicElement* other =
                    it != inB.end() && n < it->second.size() ? it->second[n] : nullptr;
                if (other)
                    Elements(el, other, prefix, index, depth);
                else
                    Add(PathOf(prefix, el, index), TFieldChangeKind::Removed, ShowValue(*el), {});
            }
        // After the pass over A, seen holds how many of each label A had, so what B has beyond
        // that number is new. With two in A and three in B, only index 2 is added; a label A lacks
        // starts at 0.
        for (const std::string& key : orderB) {
            const std::vector<const TBicElement*>& list = inB[key];
            for (std::size_t n = seen[key]; n < list.size(); ++n)
                Add(PathOf(prefix, list[n], index), TFieldChangeKind::Added, {},
                    ShowValue(*list[n]));
        }
    }

    void Elements(const TBicElement* a, const TBicElement* b, const std::string& prefix, int index,
                  int depth) {
        const std::string path = PathOf(prefix, a, index);
        // Values of different types are not compared any further: one change shows both sides,
        // even if one of them is a struct or list with fields of its own.
        if (a->Type != b->Type) {
            Add(path, TFieldChangeKind::Changed, ShowValue(*a), ShowValue(*b));
            return;
        }
        if (a->Type == TypeCAPREF) {
            const TBicEntry* sa = a->Value.Struct();
            const TBicEntry* sb = b->Value.Struct();
            // Needs both structs. If only one is there, Entries gets a null for the other and
            // reports the fields as added or removed instead.
            if (sa && sb && sa->Code != sb->Code)
                Add(path, TFieldChangeKind::Changed, ShowValue(*a), ShowValue(*b));
            Entries(sa, sb, path + ":", -1, depth + 1);
            return;
        }
        if (a->Type == TypeLIST) {
            Lists(a->Value.List(), b->Value.List(), path, depth);
            return;
        }
        // From here on both types are equal, so a's type serves for both values.
        if (FileForm(a->Value, a->Type) != FileForm(b->Value, b->Type))
            Add(path, TFieldChangeKind::Changed, ShowValue(*a), ShowValue(*b));
    }

    static std::string EntryText(const TBicEntry* e) {
        return "Entry code " + std::to_string(e ? e->Code : 0) + ", " +
               std::to_string(e ? e->ElementCount() : 0) + " Elements";
    }

    // Entry I of A against Entry J of B: a changed code, then the Elements.
    // Entry A of the first against its place J in the second: a changed code, then the
    // Elements, named by the second's place.
    void Pair(const TBicEntry* a, const TBicEntry* b, const std::string& path, int j, int depth) {
        if (a && b && a->Code != b->Code)
            Add(path + " Entry " + std::to_string(j), TFieldChangeKind::Changed, EntryText(a),
                EntryText(b));
        Entries(a, b, path + ":", j, depth + 1);
    }

    // Lines up two lists by the hashes of their entries, so that one inserted entry does not make
    // all later ones look changed. Entries with equal hashes count as the same and are not
    // descended into; the others are paired between the matches or reported as added or removed.
    void Lists(const TBicList* la, const TBicList* lb, const std::string& path, int depth) {
        std::vector<const TBicEntry*> a, b;
        if (la)
            for (const TBicEntry* e : la->EntryList())
                a.push_back(e);
        if (lb)
            for (const TBicEntry* e : lb->EntryList())
                b.push_back(e);
        std::vector<std::uint64_t> ha(a.size()), hb(b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            ha[i] = HashEntry(a[i], depth + 1);
        for (std::size_t j = 0; j < b.size(); ++j)
            hb[j] = HashEntry(b[j], depth + 1);
        // The equal runs at both ends, then the middle lined up by content where it is small
        // enough, else place by place.
        std::size_t head = 0;
        // With a = X Y Z and b = X Q Y Z, head becomes 1 and tail 2, which leaves n = 0 and m = 1:
        // only Q, reported as added at Entry 1.
        while (head < a.size() && head < b.size() && ha[head] == hb[head])
            ++head;
        std::size_t tail = 0;
        // Both bounds subtract head so that the two runs cannot overlap. For a = X X and b = X,
        // head takes the only X of b, tail stays 0 and the second X of a is removed.
        while (tail < a.size() - head && tail < b.size() - head &&
               ha[a.size() - 1 - tail] == hb[b.size() - 1 - tail])
            ++tail;
        const std::size_t n = a.size() - head - tail, m = b.size() - head - tail;
        // Matches of the middle as (i, j) pairs, in order.
        std::vector<std::pair<std::size_t, std::size_t>> matches;
        // The table takes four bytes per cell, so the limit keeps it near 16 MB: 2000 by 2000 is
        // still lined up by content. Beyond it, matches gets only the closing pair and the whole
        // middle is paired by place.
        if (n > 0 && m > 0 && n * m <= 4000000) {
            std::vector<std::vector<std::uint32_t>> len(n + 1, std::vector<std::uint32_t>(m + 1));
            // Each cell holds the length of the longest common subsequence of what remains of both
            // lists from i and j on. It is filled from the end because a cell needs its right and
            // lower neighbours; the extra row and column of zeros are the base.
            for (std::size_t i = n; i-- > 0;)
                for (std::size_t j = m; j-- > 0;)
                    len[i][j] = ha[head + i] == hb[head + j]
                                    ? len[i + 1][j + 1] + 1
                                    : std::max(len[i + 1][j], len[i][j + 1]);
            // Follows the table forwards. For a middle of P Q against Q R, the cell after skipping
            // P holds 1 and the one after skipping Q holds 0, so P is skipped and Q matches Q; P
            // is then reported as removed and R as added.
            for (std::size_t i = 0, j = 0; i < n && j < m;) {
                if (ha[head + i] == hb[head + j]) {
                    matches.emplace_back(head + i, head + j);
                    ++i;
                    ++j;
                } else if (len[i + 1][j] >= len[i][j + 1]) {
                    ++i;
                } else {
                    ++j;
                }
            }
        }
        // A closing pair at the start of the equal tail, so that the loop below also handles what
        // follows the last real match.
        matches.emplace_back(a.size() - tail, b.size() - tail);
        // Between two matches: Entries paired place by place are changed, the rest added or
        // removed.
        std::size_t i = head, j = head;
        // Removed entries are named by their place in the old list, changed and added ones by
        // their place in the new.
        for (const auto& [mi, mj] : matches) {
            while (i < mi && j < mj) {
                Pair(a[i], b[j], path, static_cast<int>(j), depth);
                ++i;
                ++j;
            }
            for (; i < mi; ++i)
                Add(path + " Entry " + std::to_string(i), TFieldChangeKind::Removed,
                    EntryText(a[i]), {});
            for (; j < mj; ++j)
                Add(path + " Entry " + std::to_string(j), TFieldChangeKind::Added, {},
                    EntryText(b[j]));
            // Steps over the matched pair itself, which is equal and gives no change.
            i = mi + 1;
            j = mj + 1;
        }
    }
};

std::string JsonText(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7F) {
            // Texts are the game's 8-bit bytes: each stands as the code point of its value.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* KindWord(TFieldChangeKind k) {
    switch (k) {
    case TFieldChangeKind::Added:
        return "added";
    case TFieldChangeKind::Removed:
        return "removed";
    default:
        return "changed";
    }
}

} // namespace

std::string ShowValue(const TBicElement& e) {
    const std::string type = TypeName(e.Type);
    const TBicVariant& v = e.Value;
    switch (e.Type) {
    case TypeSTRING:
    case TypeTEXT:
    case TypeRESREF:
        return type + " " + Quote(v.TextView());
    case TypeSTRREF: {
        const TBicStrRef& s = v.StrRef();
        // All bits set is printed as the signed -1. Each text held with the reference follows with
        // its language number in brackets.
        std::string out =
            type + " " +
            (s.StringRef == 0xFFFFFFFFu ? std::string("-1") : std::to_string(s.StringRef));
        for (int i = 0; i < s.Count(); ++i)
            out += " [" + std::to_string(s.LanguageAt(i)) + "] " + Quote(s.TextAt(i));
        return out;
    }
    case TypeDATREF:
        // Only the length is shown, so a change of content alone can give the same text on both
        // sides.
        return type + " " + std::to_string(v.Bytes().size()) + " bytes";
    case TypeCAPREF: {
        const TBicEntry* s = v.Struct();
        return type + " Entry code " + std::to_string(s ? s->Code : 0) + ", " +
               std::to_string(s ? s->ElementCount() : 0) + " Elements";
    }
    case TypeLIST:
        return type + " " + std::to_string(v.List() ? v.List()->Count() : 0) + " Entries";
    default:
        return type + " " + v.ToText();
    }
}

// Either entry may be null: its fields then all count as missing, and those of the other are
// reported as added or removed.
std::vector<TFieldChange> DiffEntries(const TBicEntry* a, const TBicEntry* b) {
    std::vector<TFieldChange> out;
    TDiff diff{out};
    diff.Entries(a, b, std::string(), -1, 0);
    return out;
}

std::vector<TFieldChange> DiffStructures(TNwnData& a, TNwnData& b) {
    std::vector<TFieldChange> out;
    // Signature and version belong to no field, so their changes come first, under names in
    // parentheses.
    if (a.Signature != b.Signature)
        out.push_back(
            {"(signature)", TFieldChangeKind::Changed, Quote(a.Signature), Quote(b.Signature)});
    if (a.Version != b.Version)
        out.push_back({"(version)", TFieldChangeKind::Changed, Quote(a.Version), Quote(b.Version)});
    std::vector<TFieldChange> tree = DiffEntries(a.RootEntry(), b.RootEntry());
    out.insert(out.end(), std::make_move_iterator(tree.begin()),
               std::make_move_iterator(tree.end()));
    return out;
}

// One line per change: "path: + new", "path: - old" or "path: old -> new". No changes give an
// empty string.
std::string FormatChanges(const std::vector<TFieldChange>& changes) {
    std::string out;
    for (const TFieldChange& c : changes) {
        out += c.Path;
        switch (c.Kind) {
        case TFieldChangeKind::Added:
            out += ": + " + c.New;
            break;
        case TFieldChangeKind::Removed:
            out += ": - " + c.Old;
            break;
        default:
            out += ": " + c.Old + " -> " + c.New;
            break;
        }
        out += '\n';
    }
    return out;
}

std::string ChangesJson(const std::vector<TFieldChange>& changes) {
    std::string out = "[";
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const TFieldChange& c = changes[i];
        out += i ? ",\n " : "\n ";
        out += "{\"path\": " + JsonText(c.Path) + ", \"change\": \"" + KindWord(c.Kind) + "\"";
        // An added field has no old value and a removed one no new value; the key is left out
        // rather than written empty.
        if (c.Kind != TFieldChangeKind::Added) out += ", \"old\": " + JsonText(c.Old);
        if (c.Kind != TFieldChangeKind::Removed) out += ", \"new\": " + JsonText(c.New);
        out += "}";
    }
    // An empty list gives "[]" on one line, since no line break was written after the opening
    // bracket.
    return out + (changes.empty() ? "]\n" : "\n]\n");
}

} // namespace vesk
