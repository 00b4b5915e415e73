/*
 * Collects the records of a GFF image in vectors and writes them out as one byte string. Each
 * adder answers the number or byte offset of what it appended, which the caller passes on to the
 * next record: a String offset goes into a Field, Field numbers into an Entry, Entry numbers into
 * a Group. Nothing checks these numbers, so an image may hold references that lead nowhere. Bytes
 * lays the blocks out afresh on each call and leaves the records as they were.
 */
#include "GffImage.h"

namespace vesk::test {

std::uint32_t TGff::Label(const std::string& l) {
    // Labels may also be pushed by hand: the index only remembers what it has seen.
    if (LabelIndex.size() != Labels.size()) {
        LabelIndex.clear();
        // emplace keeps the first number of a repeated label: after {A, A, B} by hand, A is 0 and
        // B is 2. The index then stays shorter than Labels, so the next call builds it again.
        for (std::size_t i = 0; i < Labels.size(); ++i)
            LabelIndex.emplace(Labels[i], static_cast<std::uint32_t>(i));
    }
    // The number offered is the size before the push, which is the place a new label gets; for a
    // known label emplace changes nothing and gives back the old number.
    auto [it, fresh] = LabelIndex.emplace(l, static_cast<std::uint32_t>(Labels.size()));
    if (fresh) Labels.push_back(l);
    return it->second;
}

std::uint32_t TGff::Field(std::uint32_t type, const std::string& label, std::uint32_t data) {
    Fields.push_back({type, Label(label), data});
    return static_cast<std::uint32_t>(Fields.size() - 1);
}

std::uint32_t TGff::Entry(std::vector<std::uint32_t> fields, std::uint32_t code) {
    Entries.push_back({code, std::move(fields)});
    return static_cast<std::uint32_t>(Entries.size() - 1);
}

std::uint32_t TGff::EntryRun(std::uint32_t code, std::uint32_t first, std::uint32_t count) {
    std::vector<std::uint32_t> fields(count);
    for (std::uint32_t i = 0; i < count; ++i)
        fields[i] = first + i;
    return Entry(std::move(fields), code);
}

std::uint32_t TGff::Data(const TBytes& bytes) {
    // Taken before the insert, since the insert moves the end of the block.
    const std::uint32_t at = DataAt();
    FieldData.insert(FieldData.end(), bytes.begin(), bytes.end());
    return at;
}

std::uint32_t TGff::String(const std::string& s) {
    TBytes b;
    PutWord(b, static_cast<std::uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return Data(b);
}

std::uint32_t TGff::Group(const std::vector<std::uint32_t>& entries) {
    const auto at = static_cast<std::uint32_t>(ListData.size());
    PutWord(ListData, static_cast<std::uint32_t>(entries.size()));
    for (auto e : entries)
        PutWord(ListData, e);
    return at;
}

TBytes TGff::Bytes() const {
    TBytes entries, fields, labels, mm;
    entries.reserve(Entries.size() * GffEntry::Size);
    fields.reserve(Fields.size() * GffElement::Size);
    for (const auto& e : Entries) {
        PutWord(entries, e.Code);
        if (e.Fields.size() == 1) {
            PutWord(entries, e.Fields[0]);
        } else if (e.Fields.empty()) {
            PutWord(entries, 0xFFFFFFFFu);
        } else {
            // Several Elements are reached through a byte offset, not an index: Entries with 2 and
            // then 3 Elements get 0 and 8, and the multimap ends at 20 bytes.
            PutWord(entries, static_cast<std::uint32_t>(mm.size()));
            for (auto f : e.Fields)
                PutWord(mm, f);
        }
        PutWord(entries, static_cast<std::uint32_t>(e.Fields.size()));
    }
    for (const auto& f : Fields) {
        PutWord(fields, f.Type);
        PutWord(fields, f.Label);
        PutWord(fields, f.Data);
    }
    // A longer label is cut to 16 bytes, and one of exactly 16 has no NUL after it.
    for (const auto& l : Labels)
        for (std::size_t i = 0; i < GffLabelSize; ++i)
            labels.push_back(i < l.size() ? static_cast<std::uint8_t>(l[i]) : 0);
    TBytes out;
    for (std::size_t i = 0; i < 4; ++i)
        out.push_back(i < Signature.size() ? static_cast<std::uint8_t>(Signature[i]) : 0);
    for (std::size_t i = 0; i < 4; ++i)
        out.push_back(i < Version.size() ? static_cast<std::uint8_t>(Version[i]) : 0);
    auto at = static_cast<std::uint32_t>(GffHeader::Size);
    // Calls must follow the order of the blocks array below, because each offset is the sum of the
    // sizes before it: one Entry and two Elements give the offsets 56, 68 and 92.
    auto block = [&](std::size_t size, std::uint32_t count) {
        PutWord(out, at);
        PutWord(out, count);
        at += static_cast<std::uint32_t>(size);
    };
    block(entries.size(), static_cast<std::uint32_t>(Entries.size()));
    block(fields.size(), static_cast<std::uint32_t>(Fields.size()));
    block(labels.size(), static_cast<std::uint32_t>(Labels.size()));
    block(FieldData.size(), static_cast<std::uint32_t>(FieldData.size()));
    block(mm.size(), static_cast<std::uint32_t>(mm.size()));
    block(ListData.size(), static_cast<std::uint32_t>(ListData.size()));
    out.reserve(at + Trailer.size());
    const TBytes* blocks[] = {&entries, &fields, &labels, &FieldData, &mm, &ListData};
    for (const TBytes* b : blocks)
        out.insert(out.end(), b->begin(), b->end());
    out.insert(out.end(), Trailer.begin(), Trailer.end());
    return out;
}

} // namespace vesk::test
