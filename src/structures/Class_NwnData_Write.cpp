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
// A TWriter walks the tree once. The walk numbers what it meets, gives out the labels and fills
// each block apart, from its own start (an Entry's record, its run in the field-index block and
// a List's group get their numbers as the Elements and Entries below get theirs); then the
// header is made and the blocks are copied behind it into the target, which is made big
// enough once. So every value is written once, and a write asks for about its output's size
// again while it runs. Numbers come from the walk itself, so an Element or Entry shared by
// two parents is written correctly at both places.
//
// Elements that have no file form (types 16 and above, a CAPREF without its Entry) are left
// out, and every count and number agrees with what is written.
#include "structures/Class_NwnData.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

namespace vesk {

namespace {

// Why a write stopped before it wrote anything; WriteStructure answers it.
struct TWriteStop {
    TResult Code;
};

bool HasFileForm(const TBicElement* el) {
    return el && el->Type <= TypeLIST && (el->Type != TypeCAPREF || el->Value.Struct());
}

std::uint32_t FileFormCount(const TBicEntry* e) {
    std::uint32_t c = 0;
    for (const TBicElement* el : e->ElementList())
        c += HasFileForm(el) ? 1u : 0u;
    return c;
}

void PutWord(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Three words of a record at the end of a block (room for them is mostly reserved).
void PutRecord(std::vector<std::uint32_t>& block, std::uint32_t a, std::uint32_t b,
               std::uint32_t c) {
    block.push_back(a);
    block.push_back(b);
    block.push_back(c);
}

// Width bytes of text, cut or padded with NUL.
void PutFixed(std::uint8_t* p, std::string_view s, std::size_t width) {
    const std::size_t n = s.size() < width ? s.size() : width;
    std::memcpy(p, s.data(), n);
    std::memset(p + n, 0, width - n);
}

// The staging blocks of the last write on this thread, emptied but with their room, so that
// the next write of a big structure does not have the kernel map its blocks in afresh (at a
// few MB that costs as much as the write itself). Room beyond ScratchKeep is handed back.
struct TWriteScratch {
    std::vector<std::uint32_t> EntryWords, ElementWords, MultiMap, ListWords;
    TMemoryStream FieldData;
};
constexpr std::size_t ScratchKeep = std::size_t(64) << 20;
thread_local TWriteScratch Scratch;

// Each write gives out labels in a round of its own; a label's text notes the round in which
// it got its place, so that the Elements sharing it find that place without a look-up.
std::atomic<std::uint32_t> LastRound{0};

} // namespace

// One write: the walk that numbers, labels and fills the blocks, and the assembly of the file.
struct TWriter {
    TNwnData& Data;
    TMemoryStream& Stream;
    TBicEntry* Top;
    std::uint32_t Round;

    // The blocks, each from its own start: Entry and Element records as three words each, the
    // field data, the field-index runs and the List groups.
    std::vector<std::uint32_t> EntryWords, ElementWords, MultiMap, ListWords;
    TMemoryStream FieldData;
    std::int32_t ElementNo = 0; // every Element met, written or not
    std::unordered_map<std::string_view, std::int32_t> LabelAt;

    struct TFrame {
        TBicEntry* Entry;    // an Entry whose Elements are being written
        TBicList* List;      // or a List whose Entries are being numbered
        int Next;            // next Element or Entry
        std::size_t Slot;    // c = 1: the record's data word; c > 1: the run; List: the group
        std::uint32_t Count; // Elements written so far (Entry frames)
        std::uint32_t Total; // Elements with a file form (Entry frames)
    };
    std::vector<TFrame> Stack;
    std::size_t Limit;

    TWriter(TNwnData& data, TMemoryStream& stream, TBicEntry* top)
        : Data(data), Stream(stream), Top(top), Round(NextRound()), Limit(data.WalkLimit()) {
        // Taken, not shared: a write started while this one runs finds no room and makes its own.
        EntryWords.swap(Scratch.EntryWords);
        ElementWords.swap(Scratch.ElementWords);
        MultiMap.swap(Scratch.MultiMap);
        ListWords.swap(Scratch.ListWords);
        std::swap(FieldData, Scratch.FieldData);
        EntryWords.clear();
        ElementWords.clear();
        MultiMap.clear();
        ListWords.clear();
        FieldData.SetSize(0);
        FieldData.Seek(0);
    }
    ~TWriter() {
        const std::size_t room = 4 * (EntryWords.capacity() + ElementWords.capacity() +
                                      MultiMap.capacity() + ListWords.capacity()) +
                                 FieldData.Bytes().capacity();
        if (room > ScratchKeep) return;
        EntryWords.swap(Scratch.EntryWords);
        ElementWords.swap(Scratch.ElementWords);
        MultiMap.swap(Scratch.MultiMap);
        ListWords.swap(Scratch.ListWords);
        std::swap(FieldData, Scratch.FieldData);
    }
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    static std::uint32_t NextRound() {
        std::uint32_t r = ++LastRound;
        while (r == 0) // 0 is the round of texts never written
            r = ++LastRound;
        return r;
    }

    void Run(const std::string& signature, const std::string& version);
    void GiveLabel(TBicElement* el);
    void Enter(TBicEntry* e);
    void Walk();
    void Element(TFrame& f, TBicElement* el);
    void Assemble();
};

// Each distinct label once, in first-use order. The texts loaded from one file are shared by
// the Elements bearing them, so mostly the round's note answers; texts made apart that read
// the same are joined by the look-up.
void TWriter::GiveLabel(TBicElement* el) {
    TLabel::TText* text = el->Label.Shared;
    if (text && text->WriteRound == Round) {
        el->LabelIndex = text->WriteIndex;
        return;
    }
    const std::string& label = el->Label.str();
    const auto [it, fresh] =
        LabelAt.try_emplace(std::string_view(label), static_cast<std::int32_t>(Data.Labels.size()));
    if (fresh) Data.Labels.push_back(label);
    el->LabelIndex = it->second;
    if (text) {
        text->WriteRound = Round;
        text->WriteIndex = it->second;
    }
}

// Meets an Entry: numbers it and makes its record; its Elements follow when its frame runs.
void TWriter::Enter(TBicEntry* e) {
    if (Stack.size() > Limit) // a cycle made by hand
        throw TWriteStop{ResultSelfReference};
    const std::uint32_t number = static_cast<std::uint32_t>(EntryWords.size() / 3);
    const std::uint32_t c = FileFormCount(e);
    e->Index = static_cast<std::int32_t>(number);
    std::size_t slot;
    if (c > 1) {
        slot = MultiMap.size();
        PutRecord(EntryWords, e->Code, static_cast<std::uint32_t>(4 * slot), c);
        MultiMap.resize(slot + c);
    } else {
        slot = EntryWords.size() + 1;
        PutRecord(EntryWords, e->Code, 0xFFFFFFFFu, c);
    }
    Stack.push_back({e, nullptr, 0, slot, 0, c});
}

// Numbers, labels and records one Element of the Entry frame F. Meeting a CAPREF or a LIST
// pushes a frame, so F is not to be used after this.
void TWriter::Element(TFrame& f, TBicElement* el) {
    el->Index = ElementNo++;
    if (!HasFileForm(el)) return;
    const std::uint32_t number = static_cast<std::uint32_t>(ElementWords.size() / 3);
    (f.Total == 1 ? EntryWords[f.Slot] : MultiMap[f.Slot + f.Count]) = number;
    ++f.Count;
    GiveLabel(el);
    std::uint32_t data = 0;
    switch (el->Type) {
    case TypeUINT64:
    case TypeINT64:
    case TypeDOUBLE:
    case TypeSTRING:
    case TypeRESREF:
    case TypeSTRREF:
    case TypeDATREF:
        data = static_cast<std::uint32_t>(FieldData.Position());
        el->Value.WriteValueAs(FieldData, el->Type);
        break;
    case TypeCAPREF:
        data = static_cast<std::uint32_t>(EntryWords.size() / 3); // the number Enter gives
        break;
    case TypeLIST:
        data = static_cast<std::uint32_t>(4 * ListWords.size());
        break;
    default:
        data = el->Value.InlineWordAs(el->Type);
        break;
    }
    PutRecord(ElementWords, el->Type, static_cast<std::uint32_t>(el->LabelIndex), data);
    if (el->Type == TypeCAPREF) {
        Enter(el->Value.Struct());
    } else if (el->Type == TypeLIST) {
        TBicList* list = el->Value.List();
        const std::size_t count = list ? static_cast<std::size_t>(list->Count()) : 0;
        ListWords.push_back(static_cast<std::uint32_t>(count));
        const std::size_t group = ListWords.size();
        ListWords.resize(group + count);
        if (count > 0) Stack.push_back({nullptr, list, 0, group, 0, 0});
    }
}

// Depth first from the top Entry, in writing order.
void TWriter::Walk() {
    Enter(Top);
    while (!Stack.empty()) {
        TFrame& f = Stack.back();
        if (f.List) {
            if (f.Next >= f.List->Count()) {
                Stack.pop_back();
                continue;
            }
            TBicEntry* child = f.List->EntryAt(f.Next);
            ListWords[f.Slot + static_cast<std::size_t>(f.Next)] =
                static_cast<std::uint32_t>(EntryWords.size() / 3);
            ++f.Next;
            Enter(child);
            continue;
        }
        if (f.Next >= f.Entry->ElementCount()) {
            Stack.pop_back();
            continue;
        }
        TBicElement* el = f.Entry->ElementAt(f.Next++);
        if (el) Element(f, el);
    }
}

// The header and the blocks into the target, which is made big enough once; the header goes
// first, so a stream that cannot be written refuses before anything else is touched. At the
// end of the target (the usual case) each block is appended as it is, never zeroed first.
void TWriter::Assemble() {
    const std::vector<std::string>& labels = Data.Labels;
    const std::size_t entryCount = EntryWords.size() / 3;
    const std::size_t elementCount = ElementWords.size() / 3;
    const std::size_t dataSize = static_cast<std::size_t>(FieldData.Size());
    const std::size_t multimapSize = 4 * MultiMap.size();
    const std::size_t listSize = 4 * ListWords.size();
    const std::size_t entryOffset = 56;
    const std::size_t elementOffset = entryOffset + 12 * entryCount;
    const std::size_t labelOffset = elementOffset + 12 * elementCount;
    const std::size_t dataOffset = labelOffset + 16 * labels.size();
    const std::size_t mmOffset = dataOffset + dataSize;
    const std::size_t listOffset = mmOffset + multimapSize;
    const std::size_t total = listOffset + listSize;
    // Every offset and size is a 32-bit word: past 4 GiB they would wrap into a corrupt file.
    if (total > static_cast<std::size_t>(MaxStructureSize) || listOffset > 0xFFFFFFFFu)
        throw TWriteStop{ResultTooLarge};

    std::uint8_t head[56];
    PutFixed(head, Data.Signature, 4);
    PutFixed(head + 4, Data.Version, 4);
    const std::size_t header[12] = {entryOffset, entryCount,    elementOffset, elementCount,
                                    labelOffset, labels.size(), dataOffset,    dataSize,
                                    mmOffset,    multimapSize,  listOffset,    listSize};
    for (std::size_t i = 0; i < 12; ++i)
        PutWord(head + 8 + 4 * i, static_cast<std::uint32_t>(header[i]));
    std::vector<std::uint8_t> labelBlock(16 * labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i)
        PutFixed(labelBlock.data() + 16 * i, labels[i], 16);

    const std::size_t base = static_cast<std::size_t>(Stream.Position());
    Stream.Reserve(base + total);
    Stream.Write(head, sizeof head);
    auto words = [&](const std::vector<std::uint32_t>& block) {
        if constexpr (std::endian::native == std::endian::little) {
            Stream.Write(block.data(), 4 * block.size());
        } else {
            std::vector<std::uint8_t> bytes(4 * block.size()); // the file's byte order
            for (std::size_t i = 0; i < block.size(); ++i)
                PutWord(bytes.data() + 4 * i, block[i]);
            Stream.Write(bytes.data(), bytes.size());
        }
    };
    words(EntryWords);
    words(ElementWords);
    Stream.Write(labelBlock.data(), labelBlock.size());
    Stream.Write(FieldData.Data(), dataSize);
    words(MultiMap);
    words(ListWords);
}

void TWriter::Run(const std::string& signature, const std::string& version) {
    Data.Labels.clear(); // refilled in first-use order
    const std::size_t elements = static_cast<std::size_t>(Data.Elements.Count());
    const std::size_t entries = static_cast<std::size_t>(Data.Entries.Count());
    // Room for the whole table: a write of the whole structure asks for no more.
    ElementWords.reserve(3 * elements);
    EntryWords.reserve(3 * entries);
    MultiMap.reserve(elements);
    ListWords.reserve(entries + static_cast<std::size_t>(Data.Lists.Count()));
    FieldData.Reserve(16 * elements + 256);
    try {
        Walk();
    } catch (...) {
        // Every Element gets its label back; numbers given so far are stale.
        Data.RebuildLabels();
        Data.Entries.InvalidateIndexCache();
        throw;
    }
    Data.Entries.InvalidateIndexCache();
    // Elements not written (outside the subtree, no file form) still get their label, after
    // the others; the written ones find theirs at once.
    Data.Elements.ForEach([&](TBicElement* el) { GiveLabel(el); });
    Data.LabelLookupValid = false;

    if (!signature.empty()) Data.Signature = signature;
    if (!version.empty()) Data.Version = version;
    if (Data.Signature.empty()) Data.Signature = "BIC ";
    if (Data.Version.empty()) Data.Version = "V3.2";
    Assemble();
}

TResult TNwnData::WriteStructure(TMemoryStream* stream, TBicEntry* topEntry,
                                 const std::string& signature, const std::string& version) {
    if (!stream) return ResultUnspecifiedError;
    EnsureNumbers(); // Entries outside a written subtree show the numbers the edits left
    TBicEntry* root = RootEntry();
    if (!topEntry) topEntry = root;
    if (!topEntry) return ResultSucceeded; // a structure without Entries writes nothing
    TResult result = ResultSucceeded;
    try {
        TWriter writer(*this, *stream, topEntry);
        writer.Run(signature, version);
    } catch (const TWriteStop& stop) {
        result = stop.Code;
    } catch (const std::bad_alloc&) {
        result = ResultGeneralError;
    }
    // A subtree write numbered its Entries from 0; number the whole tree again so that
    // RootEntry still finds the real root.
    if (root && topEntry != root) Renumber(root);
    return result;
}

} // namespace vesk
