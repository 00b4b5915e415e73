// The structure writer: a TNwnData (or the subtree below one Entry) as GFF V3.2 bytes.
//
// Layout: the header, then the Entry table, the Element table, the label table, the field
// data, the field-index block and the list block, each right after the one before. Entries
// and Elements are numbered in writing order: depth first, the Entry of a CAPREF and the
// Entries of a LIST each followed by their own subtrees. The label table holds each distinct
// label once, in the order of first use (the written Elements first, then the rest of the
// Element table), as the game's own files do; Elements keep their own labels in memory, so a
// rename still changes one Element.
//
// The tree is walked twice, the same way. The first walk numbers what it meets, gives out the
// labels and measures every block, so each block's place in the file is known before a byte
// is written. The second walk fills the blocks in place in the target, which is made big
// enough once: no block is built apart and copied, and a large write asks for no memory
// beyond its output and the label bookkeeping. An Entry's record, its run in the field-index
// block and a List's group get their numbers as the Elements and Entries below get theirs.
// Numbers come from the walk itself, so an Element or Entry shared by two parents is written
// correctly at both places.
//
// Elements that have no file form (types 16 and above, a CAPREF without its Entry) are left
// out, and every count and number agrees with what is written.
#include "structures/Class_NwnData.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace vesk {

namespace {

bool HasFileForm(const TBicElement* el) {
    return el && el->Type <= TypeLIST && (el->Type != TypeCAPREF || el->Value.Struct);
}

std::uint32_t FileFormCount(const TBicEntry* e) {
    std::uint32_t c = 0;
    for (const TBicElement* el : e->ElementList())
        c += HasFileForm(el) ? 1 : 0;
    return c;
}

void PutWord(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Width bytes of text, cut or padded with NUL.
void PutFixed(std::uint8_t* p, const std::string& s, std::size_t width) {
    const std::size_t n = s.size() < width ? s.size() : width;
    std::memcpy(p, s.data(), n);
    std::memset(p + n, 0, width - n);
}

// Labels are short (at most 16 bytes reach a file): a plain loop beats a call to memcmp.
bool SameLabel(const std::string& a, const std::string& b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

} // namespace

void TNwnData::WriteStructure(TMemoryStream* stream, TBicEntry* topEntry,
                              const std::string& signature, const std::string& version) {
    if (!stream) return;
    EnsureNumbers(); // Entries outside a written subtree show the numbers the edits left
    TBicEntry* root = RootEntry();
    if (!topEntry) topEntry = root;
    if (!topEntry) return;

    // Each distinct label once, in first-use order. An Element's LabelIndex from the last load
    // or write is tried first: when that place of the new table already holds its label, it is
    // the shared one (labels are never repeated), so a write after a write looks nothing up.
    Labels.clear(); // refilled in first-use order; the capacity is kept for the new labels
    Labels.reserve(static_cast<std::size_t>(Elements.Count()));
    std::unordered_map<std::string_view, std::int32_t> labelAt;
    auto labelFor = [&](TBicElement* el) {
        const std::int32_t hint = el->LabelIndex;
        if (hint >= 0 && static_cast<std::size_t>(hint) < Labels.size() &&
            SameLabel(Labels[static_cast<std::size_t>(hint)], el->Label))
            return;
        const auto [it, fresh] = labelAt.try_emplace(std::string_view(el->Label),
                                                     static_cast<std::int32_t>(Labels.size()));
        if (fresh) Labels.push_back(el->Label);
        el->LabelIndex = it->second;
    };

    // First walk: the counts and sizes of the blocks. Second walk: where each block starts in
    // the target and how far it is filled.
    bool emit = false;
    std::uint32_t entryCount = 0, elementCount = 0;
    std::size_t multimapSize = 0, listSize = 0, dataSize = 0;
    std::size_t entryAt = 0, elementAt = 0, dataAt = 0, multimapAt = 0, listAt = 0;
    std::size_t multimapRun = 0, listRun = 0, dataRun = 0;
    auto put = [&](std::size_t at, std::size_t v) {
        PutWord(stream->Bytes().data() + at, static_cast<std::uint32_t>(v));
    };

    struct TFrame {
        TBicEntry* Entry;    // an Entry whose Elements are being written
        TBicList* List;      // or a List whose Entries are being numbered
        int Next;            // next Element or Entry
        std::size_t Slot;    // c = 1: the record's data word; c > 1: the run; List: the group
        std::uint32_t Count; // Elements written so far (Entry frames)
        std::uint32_t Total; // Elements with a file form (Entry frames)
    };
    std::vector<TFrame> stack;
    const std::size_t limit = WalkLimit();

    // Meets an Entry: the first walk numbers it, the second writes its record; its Elements
    // follow when its frame runs.
    auto enter = [&](TBicEntry* e) {
        if (stack.size() > limit) // a cycle made by hand
            throw EStreamError("The structure refers back to one of its own Entries.");
        const std::uint32_t number = entryCount++;
        const std::uint32_t c = FileFormCount(e);
        std::size_t slot = 0;
        if (!emit) {
            e->Index = static_cast<std::int32_t>(number);
            if (c > 1) multimapSize += 4ull * c;
        } else {
            const std::size_t record = entryAt + 12ull * number;
            put(record, e->Code);
            if (c > 1) {
                put(record + 4, multimapRun);
                slot = multimapAt + multimapRun;
                multimapRun += 4ull * c;
            } else {
                put(record + 4, 0xFFFFFFFFu);
                slot = record + 4;
            }
            put(record + 8, c);
        }
        stack.push_back({e, nullptr, 0, slot, 0, c});
    };

    auto walk = [&] {
        entryCount = elementCount = 0;
        std::int32_t elementNo = 0;
        enter(topEntry);
        while (!stack.empty()) {
            TFrame& f = stack.back();
            if (f.List) {
                if (f.Next >= f.List->Count()) {
                    stack.pop_back();
                    continue;
                }
                TBicEntry* child = f.List->EntryAt(f.Next);
                if (emit) put(f.Slot + 4ull * static_cast<std::size_t>(f.Next), entryCount);
                ++f.Next;
                enter(child);
                continue;
            }
            if (f.Next >= f.Entry->ElementCount()) {
                stack.pop_back();
                continue;
            }
            TBicElement* el = f.Entry->ElementAt(f.Next++);
            if (!el) continue;
            if (!emit) el->Index = elementNo++;
            if (!HasFileForm(el)) continue;

            const std::uint32_t number = elementCount++;
            const std::size_t record = elementAt + 12ull * number;
            if (emit) {
                put(f.Total == 1 ? f.Slot : f.Slot + 4ull * f.Count, number);
                put(record, el->Type);
                put(record + 4, static_cast<std::uint32_t>(el->LabelIndex));
            } else {
                labelFor(el);
            }
            ++f.Count;

            switch (el->Type) {
            case TypeUINT64:
            case TypeINT64:
            case TypeDOUBLE:
            case TypeSTRING:
            case TypeRESREF:
            case TypeSTRREF:
            case TypeDATREF:
                if (emit) {
                    put(record + 8, dataRun);
                    stream->Seek(static_cast<std::int64_t>(dataAt + dataRun));
                    el->Value.WriteValueAs(*stream, el->Type);
                    dataRun = static_cast<std::size_t>(stream->Position()) - dataAt;
                } else {
                    dataSize += el->Value.FieldDataSizeAs(el->Type);
                }
                break;
            case TypeCAPREF:
                if (emit) put(record + 8, entryCount);
                enter(el->Value.Struct); // may move the stack; f is not used after this
                break;
            case TypeLIST: {
                TBicList* list = el->Value.List;
                const std::size_t count = list ? static_cast<std::size_t>(list->Count()) : 0;
                std::size_t group = 0;
                if (emit) {
                    put(record + 8, listRun);
                    put(listAt + listRun, count);
                    group = listAt + listRun + 4;
                    listRun += 4 + 4 * count;
                } else {
                    listSize += 4 + 4 * count;
                }
                if (count > 0) stack.push_back({nullptr, list, 0, group, 0, 0});
                break;
            }
            default:
                if (emit) {
                    stream->Seek(static_cast<std::int64_t>(record + 8));
                    el->Value.WriteValueAs(*stream, el->Type);
                }
                break;
            }
        }
    };

    try {
        walk();
    } catch (...) {
        // Every Element gets its label back; numbers given so far are stale.
        RebuildLabels();
        Entries.InvalidateIndexCache();
        throw;
    }
    Entries.InvalidateIndexCache();
    // Elements not written (outside the subtree, no file form) still get their label, after
    // the others; the written ones find theirs at once.
    Elements.Compact();
    for (TBicElement* el : Elements.Items)
        labelFor(el);
    LabelLookupValid = false;

    if (!signature.empty()) Signature = signature;
    if (!version.empty()) Version = version;
    if (Signature.empty()) Signature = "BIC ";
    if (Version.empty()) Version = "V3.2";

    const std::size_t labelBytes = Labels.size() * 16;
    const std::size_t entryOffset = 56;
    const std::size_t elementOffset = entryOffset + 12ull * entryCount;
    const std::size_t labelOffset = elementOffset + 12ull * elementCount;
    const std::size_t dataOffset = labelOffset + labelBytes;
    const std::size_t mmOffset = dataOffset + dataSize;
    const std::size_t listOffset = mmOffset + multimapSize;
    const std::size_t total = listOffset + listSize;

    std::uint8_t head[56];
    PutFixed(head, Signature, 4);
    PutFixed(head + 4, Version, 4);
    const std::size_t header[12] = {entryOffset, entryCount,    elementOffset, elementCount,
                                    labelOffset, Labels.size(), dataOffset,    dataSize,
                                    mmOffset,    multimapSize,  listOffset,    listSize};
    for (std::size_t i = 0; i < 12; ++i)
        PutWord(head + 8 + 4 * i, static_cast<std::uint32_t>(header[i]));

    // The target is made big enough once; the header goes first, so a stream that cannot be
    // written refuses before anything else is touched.
    const std::size_t base = static_cast<std::size_t>(stream->Position());
    if (static_cast<std::int64_t>(base + total) > stream->Size()) {
        stream->Reserve(base + total);
        stream->SetSize(static_cast<std::int64_t>(base + total));
    }
    stream->Seek(static_cast<std::int64_t>(base));
    stream->Write(head, sizeof head);

    emit = true;
    entryAt = base + entryOffset;
    elementAt = base + elementOffset;
    dataAt = base + dataOffset;
    multimapAt = base + mmOffset;
    listAt = base + listOffset;
    walk();
    std::uint8_t* labelBlock = stream->Bytes().data() + base + labelOffset;
    for (const std::string& label : Labels) {
        PutFixed(labelBlock, label, 16);
        labelBlock += 16;
    }
    stream->Seek(static_cast<std::int64_t>(base + total));

    // A subtree write numbered its Entries from 0; number the whole tree again so that
    // RootEntry still finds the real root.
    if (root && topEntry != root) Renumber(root);
}

} // namespace vesk
