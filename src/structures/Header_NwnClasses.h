// The object model of an ITP structure: values, localised strings, Elements, Entries, Lists
// and the three tables that own them.
//
// Ownership: a structure's tables own every Entry, Element and List; Entries and Lists only
// reference Elements and Entries; an Element owns its value; a value refers to (never owns)
// the Entry of a CAPREF and the List of a LIST. Objects taken out of a table by Remove are
// kept in the structure's holding area until Clear, because views may still point at them.
#pragma once

#include "structures/Header_NwnData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vesk {

class TBicEntry;
class TBicList;
class TNwnData;

/// Largest capacity any table or reference array may have.
constexpr std::int32_t MAXSIZE = 134217727;
constexpr int MaxLanguages = 256;

// ---- Localised string -----------------------------------------------------------------
class TBicStrRef {
public:
    std::int32_t TotalSize = 0;
    std::uint32_t StringRef = 0xFFFFFFFFu;

    /// Appends a pair; the 257th raises ERangeError and adds nothing.
    void AddString(const std::string& text, std::int32_t language);
    int Count() const { return static_cast<int>(Strings.size()); }
    std::string TextAt(int i) const;     // empty outside the range
    std::int32_t LanguageAt(int i) const; // -1 outside the range
    std::string FirstText() const { return TextAt(0); }
    void SetFirstText(const std::string& s) { SetTextAt(0, s); }
    void SetTextAt(int i, const std::string& s);
    void SetLanguageAt(int i, std::int32_t id);
    /// Removes pair i unless out of range or the only pair.
    void DeleteString(int i);
    void Assign(const TBicStrRef& source);
    void Reset(bool clearAll);
    /// Writes the localised-string layout; sets TotalSize first.
    void WriteTo(TMemoryStream& stream);

private:
    std::vector<std::pair<std::int32_t, std::string>> Strings;
};

// ---- Element value ----------------------------------------------------------------------
// Behaves as if it kept one field per type, all at once (a type change keeps the other
// fields' old values). To keep inline values small, only the current type's value is held
// until a type change needs the rest.
class TBicVariant {
public:
    TBicVariant();
    ~TBicVariant();
    TBicVariant(const TBicVariant&) = delete;
    TBicVariant& operator=(const TBicVariant&) = delete;

    std::uint8_t Type() const { return FType; }
    /// Sets the type code only (no conversion); the loader and value editors use it.
    void SetType(std::uint8_t t);

    std::int32_t Reference = -1; // CAPREF struct number / LIST offset / field-data offset
    TBicEntry* Struct = nullptr; // CAPREF: nested Entry (not owned)
    TBicList* List = nullptr;    // LIST: the List (not owned)

    void Assign(const TBicVariant& source);
    std::int32_t AsInteger() const;
    std::uint8_t AsUInt8() const;
    std::int64_t AsInt64() const;   // UINT64/INT64 pattern; -1 for other types
    double AsFloat() const;         // FLOAT widened / DOUBLE; 0 for other types
    std::string ResRefText() const;
    const std::vector<std::uint8_t>& Bytes() const;
    void SetBytes(std::vector<std::uint8_t> bytes); // DATREF only
    TBicStrRef& StrRef();
    const TBicStrRef& StrRef() const;

    void SetInteger(std::int32_t n);
    void SetInt64(std::int64_t n);
    void SetFloat(double x);
    void SetText(const std::string& s);

    std::string ToText() const;
    bool FromText(const std::string& s);
    void ChangeType(std::uint8_t t);

    /// Reads a value held in the data word (types 0-9); width 4 in this system.
    void ReadInline(TMemoryStream& stream, std::uint8_t type, int width);
    /// Writes the value's file form (inline word or field-data form).
    void WriteValue(TMemoryStream& stream) const;

private:
    struct TAllFields; // every type's field, created when a type change needs them
    std::uint8_t FType = TypeINVALID;
    union {
        std::uint64_t U64;
        std::int64_t I64;
        double D;
        float F;
        std::uint32_t U32;
        std::int32_t I32;
    } Scalar{};
    std::unique_ptr<TAllFields> All; // texts, bytes, StrRef and the other types' fields
    TAllFields& Fields();
    friend struct TBicVariantAccess;
};

// ---- Element ----------------------------------------------------------------------------
class TBicElement {
public:
    TBicElement() = default;
    TBicElement(const TBicElement&) = delete;
    TBicElement& operator=(const TBicElement&) = delete;

    std::uint8_t Type = TypeINVALID;
    std::int32_t LabelIndex = -1;
    std::int32_t Index = -1;
    TBicEntry* Owner = nullptr;
    std::string Label;
    TBicVariant Value;

    /// Copies Type, LabelIndex, Label, Index, Owner and the value.
    void Assign(const TBicElement& source);
    bool IsValid() const {
        return Type != TypeINVALID && Value.Type() != TypeINVALID && !Label.empty();
    }
};

// ---- Entry (struct) -----------------------------------------------------------------------
class TBicEntry {
public:
    TBicEntry() { Elements.reserve(0); }
    TBicEntry(const TBicEntry&) = delete;
    TBicEntry& operator=(const TBicEntry&) = delete;

    std::uint32_t Code = 0;
    std::int32_t FileDataField = -1;
    std::int32_t FileFieldCount = 0;
    std::int32_t Index = -1;
    TBicList* ParentList = nullptr;

    void AppendElement(TBicElement* e);
    void DetachElement(TBicElement* e);
    int ElementCount() const { return static_cast<int>(Elements.size()); }
    TBicElement* ElementAt(int i) const;
    /// Copies the fields and appends the source's Element references (shared).
    void Assign(const TBicEntry& source);
    void ClearElements();
    void SetCapacity(std::int64_t n);
    const std::vector<TBicElement*>& ElementList() const { return Elements; }

private:
    std::vector<TBicElement*> Elements;
};

// ---- List ------------------------------------------------------------------------------------
class TBicList {
public:
    TBicList() = default;
    TBicList(const TBicList&) = delete;
    TBicList& operator=(const TBicList&) = delete;

    std::int32_t FileCount = 0;
    TBicElement* OwnerElement = nullptr;

    void AppendEntry(TBicEntry* e);
    void DetachEntry(TBicEntry* e);
    int Count() const { return static_cast<int>(Entries.size()); }
    TBicEntry* EntryAt(int i) const;
    void Assign(const TBicList& source);
    void Clear();
    void SetCapacity(std::int64_t n);
    const std::vector<TBicEntry*>& EntryList() const { return Entries; }

private:
    std::vector<TBicEntry*> Entries;
};

// ---- Tables ---------------------------------------------------------------------------------
class TBicElementList {
public:
    explicit TBicElementList(TNwnData* holder = nullptr) : Holder(holder) {}
    TBicElementList(const TBicElementList&) = delete;
    TBicElementList& operator=(const TBicElementList&) = delete;
    ~TBicElementList();

    TBicElement* AddCopy(const TBicElement& templ);
    /// Detaches from its Owner and takes it out of the table (kept alive until Clear).
    void Remove(TBicElement* e);
    void Clear();
    int Count() const { return static_cast<int>(Items.size()); }
    TBicElement* At(int i) const;
    int IndexOf(const TBicElement* e) const;
    void SetCapacity(std::int64_t n);
    std::int64_t Capacity() const;

private:
    TNwnData* Holder;
    std::vector<TBicElement*> Items;
    friend class TNwnData;
};

class TBicEntryList {
public:
    explicit TBicEntryList(TNwnData* holder = nullptr) : Holder(holder) {}
    TBicEntryList(const TBicEntryList&) = delete;
    TBicEntryList& operator=(const TBicEntryList&) = delete;
    ~TBicEntryList();

    std::int32_t ElementTotal = 0;

    TBicEntry* AddCopy(const TBicEntry& templ);
    TBicEntry* AddTree(TBicEntry* root);
    void CreateFromTree(TBicEntry* root);
    void Remove(TBicEntry* e);
    /// The last Entry in table order whose Index equals n; none when there is none.
    TBicEntry* FindByIndex(std::int32_t n);
    void Clear();
    int Count() const { return static_cast<int>(Items.size()); }
    TBicEntry* At(int i) const;
    void Put(int i, TBicEntry* e);
    int IndexOf(const TBicEntry* e) const;
    void SetCapacity(std::int64_t n);
    std::int64_t Capacity() const;
    /// Marks the Index lookup stale; called by whatever changes an Entry's Index.
    void InvalidateIndexCache() { CacheValid = false; }
    void RebuildIndexCache();

private:
    TNwnData* Holder;
    std::vector<TBicEntry*> Items;
    bool Owning = true; // the writer's scratch list shares Entries it does not own
    bool CacheValid = false;
    std::vector<std::int32_t> IndexCache;
    friend class TNwnData;
};

class TBicListList {
public:
    explicit TBicListList(TNwnData* holder = nullptr) : Holder(holder) {}
    TBicListList(const TBicListList&) = delete;
    TBicListList& operator=(const TBicListList&) = delete;
    ~TBicListList();

    TBicList* AddCopy(const TBicList& templ);
    void Clear();
    int Count() const { return static_cast<int>(Items.size()); }
    TBicList* At(int i) const;
    void Put(int i, TBicList* l);
    void SetCapacity(std::int64_t n);
    std::int64_t Capacity() const;

private:
    TNwnData* Holder;
    std::vector<TBicList*> Items;
    friend class TNwnData;
};

} // namespace vesk
