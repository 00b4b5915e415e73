// The structure writer: a TNwnData (or the subtree below one Entry) as GFF V3.2 bytes.
//
// Layout: the header, then the Entry table, the Element table, the label table, the field
// data, the field-index block and the list block, each right after the one before. Entries
// and Elements are numbered in writing order: depth first, the Entry of a CAPREF and the
// Entries of a LIST each followed by their own subtrees. The label table holds one label per
// Element of the whole Element table (the written ones first), duplicates kept, so a file
// with shared labels grows.
//
// The walk is iterative and fills every block in one pass: an Entry's record, its run in the
// field-index block and a List's group are reserved when first met and their numbers filled
// in as the Elements and Entries below get theirs. Numbers come from the walk itself, so an
// Element or Entry shared by two parents is written correctly at both places.
//
// Elements that have no file form (types 16 and above, a CAPREF without its Entry) are left
// out, and every count and number agrees with what is written.
#include "structures/Class_NwnData.h"

#include <cstring>

namespace vesk {

namespace {

bool HasFileForm(const TBicElement* el) {
    return el && el->Type <= TypeLIST && (el->Type != TypeCAPREF || el->Value.Struct);
}

// A growing byte block whose words can be filled in later.
struct TBlock {
    TMemoryStream S;
    std::size_t Size() const { return static_cast<std::size_t>(S.Size()); }
    void Word(std::uint32_t v) { S.WriteUInt32(v); }
    void Grow(std::size_t n) {
        S.SetSize(S.Size() + static_cast<std::int64_t>(n));
        S.Seek(S.Size());
    }
    void Patch(std::size_t at, std::uint32_t v) {
        std::uint8_t* p = S.Bytes().data() + at;
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
        p[3] = static_cast<std::uint8_t>(v >> 24);
    }
};

void PutWord(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// 4 bytes of text, cut or padded with NUL.
void PutFixed(std::vector<std::uint8_t>& out, const std::string& s, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
}

} // namespace

void TNwnData::WriteStructure(TMemoryStream* stream, TBicEntry* topEntry,
                              const std::string& signature, const std::string& version) {
    if (!stream) return;
    TBicEntry* root = RootEntry();
    if (!topEntry) topEntry = root;
    if (!topEntry) return;

    // The walk numbers what it meets exactly as Renumber(topEntry) would, in the same pass.
    std::int32_t elementNo = 0;

    // One label per Element of the table, as RebuildLabels gives, but in writing order: the
    // written Elements first, then the rest in table order. So a file read back and written
    // again gives the same bytes even when its Element table was not in writing order.
    std::vector<std::string> labels;
    std::vector<const TBicElement*> labelOf;
    labels.reserve(static_cast<std::size_t>(Elements.Count()));
    labelOf.reserve(static_cast<std::size_t>(Elements.Count()));
    auto labelFor = [&](TBicElement* el) {
        const std::int32_t at = el->LabelIndex;
        if (at >= 0 && static_cast<std::size_t>(at) < labelOf.size() &&
            labelOf[static_cast<std::size_t>(at)] == el)
            return; // already has its label in this write
        el->LabelIndex = static_cast<std::int32_t>(labels.size());
        labels.push_back(el->Label);
        labelOf.push_back(el);
    };

    TBlock entries, elements, multimap, lists;
    TMemoryStream fieldData;
    // Room for a tree without shared parts, so the blocks rarely move while they grow.
    entries.S.Reserve(12ull * static_cast<std::size_t>(Entries.Count() + 1));
    elements.S.Reserve(12ull * static_cast<std::size_t>(Elements.Count()));
    multimap.S.Reserve(4ull * static_cast<std::size_t>(Elements.Count()));
    lists.S.Reserve(4ull * static_cast<std::size_t>(Entries.Count() + Lists.Count()));
    std::uint32_t entryCount = 0, elementCount = 0;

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

    // Numbers an Entry: its record now, its Elements when the frame runs.
    auto enter = [&](TBicEntry* e) {
        if (stack.size() > limit) {
            // A cycle made by hand: give every Element its label back, and refuse.
            RebuildLabels();
            Entries.InvalidateIndexCache();
            throw EStreamError("The structure refers back to one of its own Entries.");
        }
        e->Index = static_cast<std::int32_t>(entryCount++);
        std::uint32_t c = 0;
        for (const TBicElement* el : e->ElementList())
            c += HasFileForm(el) ? 1 : 0;
        entries.Word(e->Code);
        std::size_t slot = entries.Size();
        if (c > 1) {
            entries.Word(static_cast<std::uint32_t>(multimap.Size()));
            slot = multimap.Size();
            multimap.Grow(4ull * c);
        } else {
            entries.Word(0xFFFFFFFFu);
        }
        entries.Word(c);
        stack.push_back({e, nullptr, 0, slot, 0, c});
    };

    enter(topEntry);
    while (!stack.empty()) {
        TFrame& f = stack.back();
        if (f.List) {
            if (f.Next >= f.List->Count()) {
                stack.pop_back();
                continue;
            }
            TBicEntry* child = f.List->EntryAt(f.Next);
            lists.Patch(f.Slot + 4ull * static_cast<std::size_t>(f.Next), entryCount);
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
        el->Index = elementNo++;
        if (!HasFileForm(el)) continue;

        const std::uint32_t number = elementCount++;
        if (f.Total == 1)
            entries.Patch(f.Slot, number);
        else
            multimap.Patch(f.Slot + 4ull * f.Count, number);
        ++f.Count;

        labelFor(el);
        elements.Word(el->Type);
        elements.Word(static_cast<std::uint32_t>(el->LabelIndex));
        switch (el->Type) {
        case TypeUINT64:
        case TypeINT64:
        case TypeDOUBLE:
        case TypeSTRING:
        case TypeRESREF:
        case TypeSTRREF:
        case TypeDATREF:
            elements.Word(static_cast<std::uint32_t>(fieldData.Size()));
            el->Value.WriteValueAs(fieldData, el->Type);
            break;
        case TypeCAPREF: {
            TBicEntry* nested = el->Value.Struct;
            elements.Word(entryCount);
            enter(nested); // may move the stack; f is not used after this
            break;
        }
        case TypeLIST: {
            TBicList* list = el->Value.List;
            elements.Word(static_cast<std::uint32_t>(lists.Size()));
            const int count = list ? list->Count() : 0;
            lists.Word(static_cast<std::uint32_t>(count));
            const std::size_t group = lists.Size();
            lists.Grow(4ull * static_cast<std::size_t>(count));
            if (count > 0) stack.push_back({nullptr, list, 0, group, 0, 0});
            break;
        }
        default:
            el->Value.WriteValueAs(elements.S, el->Type);
            break;
        }
    }

    Entries.InvalidateIndexCache();
    // Elements not written (outside the subtree) still get their label, after the others.
    if (labels.size() != static_cast<std::size_t>(Elements.Count()))
        for (TBicElement* el : Elements.Items)
            labelFor(el);
    Labels = std::move(labels);
    LabelLookupValid = false;

    if (!signature.empty()) Signature = signature;
    if (!version.empty()) Version = version;
    if (Signature.empty()) Signature = "BIC ";
    if (Version.empty()) Version = "V3.2";

    const std::uint32_t labelBytes = static_cast<std::uint32_t>(Labels.size() * 16);
    const std::uint32_t entryOffset = 56;
    const std::uint32_t elementOffset = entryOffset + static_cast<std::uint32_t>(entries.Size());
    const std::uint32_t labelOffset = elementOffset + static_cast<std::uint32_t>(elements.Size());
    const std::uint32_t dataOffset = labelOffset + labelBytes;
    const std::uint32_t mmOffset = dataOffset + static_cast<std::uint32_t>(fieldData.Size());
    const std::uint32_t listOffset = mmOffset + static_cast<std::uint32_t>(multimap.Size());
    const std::size_t total = listOffset + lists.Size();

    std::vector<std::uint8_t> head;
    head.reserve(56);
    PutFixed(head, Signature, 4);
    PutFixed(head, Version, 4);
    const std::uint32_t header[12] = {entryOffset,   entryCount,
                                      elementOffset, elementCount,
                                      labelOffset,   static_cast<std::uint32_t>(Labels.size()),
                                      dataOffset,    static_cast<std::uint32_t>(fieldData.Size()),
                                      mmOffset,      static_cast<std::uint32_t>(multimap.Size()),
                                      listOffset,    static_cast<std::uint32_t>(lists.Size())};
    for (std::uint32_t v : header) {
        head.resize(head.size() + 4);
        PutWord(head.data() + head.size() - 4, v);
    }
    std::vector<std::uint8_t> labelBlock;
    labelBlock.reserve(labelBytes);
    for (const std::string& label : Labels)
        PutFixed(labelBlock, label, 16);

    // The blocks go straight to the target, which is made big enough once.
    if (stream->Position() + static_cast<std::int64_t>(total) > stream->Size())
        stream->Reserve(static_cast<std::size_t>(stream->Position()) + total);
    stream->Write(head.data(), head.size());
    for (const TMemoryStream* b : {&entries.S, &elements.S})
        stream->Write(b->Data(), static_cast<std::size_t>(b->Size()));
    stream->Write(labelBlock.data(), labelBlock.size());
    for (const TMemoryStream* b : {&fieldData, &multimap.S, &lists.S})
        stream->Write(b->Data(), static_cast<std::size_t>(b->Size()));

    // A subtree write numbered its Entries from 0; number the whole tree again so that
    // RootEntry still finds the real root.
    if (root && topEntry != root) Renumber(root);
}

} // namespace vesk
