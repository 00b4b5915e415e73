// The object model of an ITP structure: values, localised strings, Elements, Entries, Lists
// and the three tables that own them.
//
// Ownership: a structure's tables own every Entry, Element and List; Entries and Lists only
// reference Elements and Entries; an Element owns its value; a value refers to (never owns)
// the Entry of a CAPREF and the List of a LIST. Objects taken out of a table by Remove are
// kept alive by that table until its Clear, because views may still point at them.
//
// Memory: a big area or palette holds millions of Elements, so the objects are laid out
// tightly. Each table allocates its objects in chunks (no per-object heap header); a value
// keeps only its current type's field in place, its nested Entry or List included (see
// TBicVariant), so that an Element takes 40 bytes; and the texts and localised strings a load
// reads lie in a few blocks of the Element table's own (TArena), not in a heap block each.
#pragma once

#include "structures/Header_NwnData.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vesk {

class TBicEntry;
class TBicList;
class TNwnData;
struct TLoader;
struct TWriter;

/// Largest capacity any table or reference array may have.
constexpr std::int32_t MAXSIZE = 134217727;
constexpr int MaxLanguages = 256;

namespace detail {

// Chunked storage for the objects of one table. Objects never move and live until Clear,
// so pointers handed out stay valid after the object leaves the table.
template <class T> class TSlab {
public:
    TSlab() = default;
    TSlab(const TSlab&) = delete;
    TSlab& operator=(const TSlab&) = delete;
    ~TSlab() { Clear(); }

    /// A new default-constructed object.
    T* New() {
        if (Chunks.empty() || Chunks.back().Used == Chunks.back().Size) {
            // Announced objects get chunks of just their number; others chunks that double.
            const std::size_t n =
                Pending > 0 ? (Pending < MaxChunk ? Pending : MaxChunk) : NextSize;
            Pending -= Pending > n ? n : Pending;
            Grow(n);
        }
        TChunk& c = Chunks.back();
        T* p = new (c.Items + c.Used) T();
        ++c.Used;
        ++Live;
        return p;
    }
    /// Announces n more objects (a load knows its counts), so they take exactly the room
    /// they need, in chunks of at most MaxChunk the heap can reuse.
    void Reserve(std::size_t n) {
        const std::size_t room = Chunks.empty() ? 0 : Chunks.back().Size - Chunks.back().Used;
        Pending = n > room ? n - room : 0;
    }
    /// Destroys every object ever made here.
    void Clear() {
        for (TChunk& c : Chunks) {
            for (std::size_t i = 0; i < c.Used; ++i)
                c.Items[i].~T();
            ::operator delete(static_cast<void*>(c.Items), std::align_val_t(alignof(T)));
        }
        Chunks.clear();
        Live = 0;
        Pending = 0;
        NextSize = 16;
    }
    /// Objects made since the last Clear, including those taken out of the table.
    std::size_t Count() const { return Live; }
    /// Calls F with every object made since the last Clear, in the order they were made.
    template <class F> void ForEach(F&& f) const {
        for (const TChunk& c : Chunks)
            for (std::size_t i = 0; i < c.Used; ++i)
                f(c.Items + i);
    }
    /// Whether the object was made here (a look through the chunks, newest first).
    bool Owns(const T* p) const {
        for (auto c = Chunks.rbegin(); c != Chunks.rend(); ++c)
            if (p >= c->Items && p < c->Items + c->Used) return true;
        return false;
    }

private:
    struct TChunk {
        T* Items;
        std::size_t Used;
        std::size_t Size;
    };
    static constexpr std::size_t MaxChunk = 65536;
    void Grow(std::size_t n) {
        void* raw = ::operator new(sizeof(T) * n, std::align_val_t(alignof(T)));
        Chunks.push_back(TChunk{static_cast<T*>(raw), 0, n});
        if (NextSize < 8192) NextSize *= 2;
    }
    std::vector<TChunk> Chunks;
    std::size_t NextSize = 16;
    std::size_t Pending = 0;
    std::size_t Live = 0;
};

// Bump storage for the texts and localised strings a load reads: a few blocks for a whole
// file instead of a heap block per value. A value that lets go of such a text leaves its bytes
// here; they are freed all at once, with the structure's Elements.
class TArena {
public:
    TArena() = default;
    TArena(const TArena&) = delete;
    TArena& operator=(const TArena&) = delete;
    ~TArena() { Clear(); }

    /// N bytes aligned to 8, valid until Clear.
    void* Take(std::size_t n) {
        n = (n + 7) & ~std::size_t{7};
        if (n > Room) Grow(n);
        void* p = Next;
        Next += n;
        Room -= n;
        return p;
    }
    /// The size of the blocks made from now on (a load sets it from its file's text bytes, so
    /// that what the last block leaves over stays small against the whole).
    void SetBlockSize(std::size_t n) { BlockSize = n < 4096 ? 4096 : n; }
    /// Frees every block.
    void Clear();

private:
    void Grow(std::size_t n);
    std::vector<char*> Blocks;
    char* Next = nullptr;
    std::size_t Room = 0;
    std::size_t BlockSize = 4096;
};

// An Entry's Element references or a List's Entry references: a pointer, a size and a
// capacity. A load lends each its room from an arena (one block for all of them, no heap block
// and header each); the first growth past that room moves them to a heap block of their own.
template <class T> class TRefs {
public:
    TRefs() = default;
    TRefs(const TRefs&) = delete;
    TRefs& operator=(const TRefs&) = delete;
    ~TRefs() { Release(); }

    std::size_t size() const { return Size; }
    bool empty() const { return Size == 0; }
    T* data() { return Items; }
    const T* data() const { return Items; }
    T* begin() { return Items; }
    T* end() { return Items + Size; }
    const T* begin() const { return Items; }
    const T* end() const { return Items + Size; }
    std::reverse_iterator<const T*> rbegin() const { return std::reverse_iterator<const T*>(end()); }
    std::reverse_iterator<const T*> rend() const { return std::reverse_iterator<const T*>(begin()); }
    T& operator[](std::size_t i) { return Items[i]; }
    const T& operator[](std::size_t i) const { return Items[i]; }
    void push_back(T v) {
        if (Size == Cap) Grow(Size < 4 ? 4 : std::size_t{Size} * 2);
        Items[Size++] = v;
    }
    /// Puts V at position I (at most the size), keeping the order of the rest.
    void insert(std::size_t i, T v) {
        push_back(v);
        if (i >= Size - 1) return;
        std::memmove(static_cast<void*>(Items + i + 1), Items + i, (Size - 1 - i) * sizeof(T));
        Items[i] = v;
    }
    void reserve(std::size_t n) {
        if (n > Cap) Grow(n);
    }
    /// Fewer references (a larger size is refused: nothing to fill it with).
    void resize(std::size_t n) {
        if (n < Size) Size = static_cast<std::uint32_t>(n);
    }
    void clear() { Size = 0; }
    /// Removes the reference AT points to, keeping the order of the rest.
    void erase(T* at) {
        std::memmove(static_cast<void*>(at), at + 1,
                     static_cast<std::size_t>(end() - at - 1) * sizeof(T));
        --Size;
    }
    void shrink_to_fit() {
        if (Size == 0) Release();
    }
    /// Takes room for N references from the arena; only while it holds no room.
    void Borrow(TArena& arena, std::size_t n) {
        if (Items || n == 0) {
            reserve(n);
            return;
        }
        Items = static_cast<T*>(arena.Take(n * sizeof(T)));
        Cap = static_cast<std::uint32_t>(n) & MaxCap;
        Owned = 0;
    }
    /// A copy as a vector.
    operator std::vector<T>() const { return std::vector<T>(begin(), end()); }
    friend bool operator==(const TRefs& a, const std::vector<T>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    void Grow(std::size_t n) {
        T* room = static_cast<T*>(::operator new(n * sizeof(T)));
        if (Size > 0) std::memcpy(static_cast<void*>(room), Items, Size * sizeof(T));
        Release();
        Items = room;
        Cap = static_cast<std::uint32_t>(n) & MaxCap;
        Owned = 1;
    }
    void Release() {
        if (Items && Owned) ::operator delete(static_cast<void*>(Items));
        Items = nullptr;
        Cap = 0;
        Owned = 0;
    }
    static constexpr std::uint32_t MaxCap = 0x7FFFFFFFu; // far above MAXSIZE
    T* Items = nullptr;
    std::uint32_t Size = 0;
    std::uint32_t Cap : 31 = 0;
    std::uint32_t Owned : 1 = 0;
};

} // namespace detail

// ---- Localised string -----------------------------------------------------------------
// A 32-bit string reference plus up to 256 (language id, text) pairs. Language ids are kept
// as found in the file and never interpreted.
class TBicStrRef {
public:
    TBicStrRef() = default;
    ~TBicStrRef() { Drop(); }
    TBicStrRef(const TBicStrRef&) = delete;
    TBicStrRef& operator=(const TBicStrRef&) = delete;

    std::int32_t TotalSize = 0;
    std::uint32_t StringRef = 0xFFFFFFFFu;

    /// Appends a pair; the 257th raises ERangeError and adds nothing.
    void AddString(std::string_view text, std::int32_t language);
    /// Number of language strings.
    int Count() const { return Packed ? static_cast<int>(Packed->Count) : 0; }
    /// Text of pair i; empty outside the range.
    std::string TextAt(int i) const;
    /// Language id of pair i; -1 outside the range.
    std::int32_t LanguageAt(int i) const;
    /// Text of the first pair; empty when there is none.
    std::string FirstText() const { return TextAt(0); }
    /// The first pair's text without a copy; empty when there is none.
    std::string_view FirstTextView() const {
        return Count() > 0 ? PairAt(0).Text : std::string_view();
    }
    /// Replaces the first pair's text when there is one.
    void SetFirstText(const std::string& s) { SetTextAt(0, s); }
    /// Replaces pair i's text; ignored outside the range.
    void SetTextAt(int i, const std::string& s);
    /// Replaces pair i's language id; ignored outside the range.
    void SetLanguageAt(int i, std::int32_t id);
    /// Removes pair i unless out of range or the only pair.
    void DeleteString(int i);
    /// Copies TotalSize, StringRef and the pairs in order.
    void Assign(const TBicStrRef& source);
    /// StringRef none, TotalSize 0; drops all pairs, or all but the first.
    void Reset(bool clearAll);
    /// Writes the localised-string layout; sets TotalSize first.
    void WriteTo(TMemoryStream& stream);
    /// Bytes of the layout WriteTo writes.
    std::size_t ByteSize() const;

private:
    // The pairs packed in one block: a header, then per pair its language id, its length,
    // its bytes and a NUL. Most values hold one pair or none, and a big file holds many.
    struct TPacked {
        std::uint16_t Count;
        std::uint16_t Borrowed; // the block lies in a load's arena: not freed here
        std::uint32_t Bytes;    // of the whole block
    };
    struct TPair {
        std::int32_t Language;
        std::string_view Text;
    };
    TPacked* Packed = nullptr;
    TPair PairAt(int i) const; // 0 <= i < Count()
    // Bytes one pair takes in the block, and the pair written at P; answers the end.
    static std::size_t PairBytes(std::string_view text) { return 8 + text.size() + 1; }
    static unsigned char* PutPair(unsigned char* p, std::int32_t language, std::string_view text);
    std::vector<std::pair<std::int32_t, std::string>> Pairs() const;
    void SetPairs(const std::vector<std::pair<std::int32_t, std::string>>& pairs);
    void Drop();
    friend struct TBicVariantAccess;
};

// ---- Element value ----------------------------------------------------------------------
// Behaves as if it kept one field per type, all at once: a type change keeps the other
// fields' old values, and a field never set holds its creation default (INT8 -1, FLOAT 0.1,
// ...). To keep inline values small, only the current type's field is held in place until a
// type change from a non-default field needs them all; then a block with every field is made.
class TBicVariant {
    struct TAllFields; // every type's field, made when a type change needs them
    // A loaded text in one block of its own size (a std::string behind a pointer took two
    // blocks for any text of 16 bytes or more, and twice the room for a short one).
    struct TTextBlock {
        std::uint32_t Size;
        char Chars[4]; // Size bytes and a NUL; the block is made as long as that needs
    };
    // Compact: the slot holds the current type's field (scalar bits, or a pointer to its
    // text, StrRef or bytes, or the CAPREF's Entry or the LIST's List; null meaning still
    // empty). Full: the slot points at TAllFields.
    union TSlot {
        std::uint64_t Bits;
        TTextBlock* Text;
        TBicStrRef* StrRef;
        std::vector<std::uint8_t>* Bytes;
        TBicEntry* Struct;
        TBicList* List;
        TAllFields* All;
    };
    TSlot Slot{0}; // first, so that the small fields below pack at the end

public:
    TBicVariant() = default;
    ~TBicVariant();
    TBicVariant(const TBicVariant&) = delete;
    TBicVariant& operator=(const TBicVariant&) = delete;

    std::int32_t Reference = -1; // CAPREF struct number / LIST offset / field-data offset

    /// CAPREF: the nested Entry (not owned); none when there is none. Like every field it is
    /// kept through type changes.
    TBicEntry* Struct() const {
        if (!FFull) return FType == TypeCAPREF ? Slot.Struct : nullptr;
        return FullStruct();
    }
    /// LIST: the List (not owned); none when there is none.
    TBicList* List() const {
        if (!FFull) return FType == TypeLIST ? Slot.List : nullptr;
        return FullList();
    }
    /// Sets the nested Entry (whatever the type, as every field).
    void SetStruct(TBicEntry* e);
    /// Sets the List (whatever the type, as every field).
    void SetList(TBicList* l);

    /// The value's type code.
    std::uint8_t Type() const { return FType; }
    /// Sets the type code only (no conversion); the loader and value editors use it.
    void SetType(std::uint8_t t);

    /// Copies the type, Reference, every field, the StrRef, the bytes and both references.
    void Assign(const TBicVariant& source);
    /// The 8-, 16- and 32-bit types as a 32-bit number; -1 for every other type.
    std::int32_t AsInteger() const;
    /// The UINT8 field whatever the type.
    std::uint8_t AsUInt8() const;
    /// UINT64/INT64 pattern; -1 for other types.
    std::int64_t AsInt64() const;
    /// FLOAT widened / DOUBLE; 0 for other types.
    double AsFloat() const;
    /// The resref field.
    std::string ResRefText() const;
    /// The DATREF bytes field.
    const std::vector<std::uint8_t>& Bytes() const;
    /// Replaces the bytes (DATREF only).
    void SetBytes(std::vector<std::uint8_t> bytes);
    /// The localised-string field.
    TBicStrRef& StrRef();
    /// The localised-string field (an empty one when never made).
    const TBicStrRef& StrRef() const;

    /// UINT8..INT32: stores n cut to the field's width; other types unchanged.
    void SetInteger(std::int32_t n);
    /// UINT64, INT64: stores the 64-bit n; other types unchanged.
    void SetInt64(std::int64_t n);
    /// FLOAT (rounded to single) and DOUBLE; other types unchanged.
    void SetFloat(double x);
    /// STRING, RESREF (first 16 characters), STRREF (first string's text).
    void SetText(const std::string& s);

    /// The value as display text.
    std::string ToText() const;
    /// Appends ToText to Out, without a text of its own.
    void AppendText(std::string& out) const;
    /// For the types shown as numbers (8 to 64 bits, FLOAT, DOUBLE, CAPREF, LIST): writes ToText
    /// at P (at most 32 bytes) and answers its end. Null for every other type, P untouched.
    char* PutNumberText(char* p) const;
    /// Whether the display text is a stored text (STRING, *TEXT*, RESREF, STRREF) rather than
    /// one made of digits and letters.
    bool HasStoredText() const {
        return FType == TypeSTRING || FType == TypeTEXT || FType == TypeRESREF ||
               FType == TypeSTRREF;
    }
    /// The display text of a stored text without a copy; empty for the other types.
    std::string_view TextView() const;
    /// Sets the value from text; false (value unchanged) when the text is refused.
    bool FromText(const std::string& s);
    /// Converts to another type through the display text.
    void ChangeType(std::uint8_t t);

    /// A value never set (as made) takes a scalar type (0-9) and its bits from the file, as
    /// SetType and SetScalarBits would give it.
    void InitScalar(std::uint8_t t, std::uint64_t bits);
    /// Reads a value held in the data word (types 0-9); width 4 in this system.
    void ReadInline(TMemoryStream& stream, std::uint8_t type, int width);
    /// Writes the value's file form (inline word or field-data form).
    void WriteValue(TMemoryStream& stream) const;
    /// Writes the file form of the given type's field (the writer follows the Element's type).
    void WriteValueAs(TMemoryStream& stream, std::uint8_t type) const;
    /// The data word WriteValueAs writes for an inline type (types 0-5 and FLOAT).
    std::uint32_t InlineWordAs(std::uint8_t type) const {
        return static_cast<std::uint32_t>(ScalarBits(type));
    }
    /// Bytes WriteValueAs puts into the field data for the type (0 for the inline types).
    std::size_t FieldDataSizeAs(std::uint8_t type) const;

private:
    std::uint8_t FType = TypeINVALID;
    std::uint8_t FFull : 1 = 0;
    // The compact payload (a text, or a StrRef object) lies in a load's arena: not freed here.
    std::uint8_t FArena : 1 = 0;

    TBicEntry* FullStruct() const;
    TBicList* FullList() const;
    std::uint64_t ScalarBits(std::uint8_t t) const;
    void SetScalarBits(std::uint8_t t, std::uint64_t bits);
    std::string_view TextField(std::uint8_t t) const; // STRING/TEXT or RESREF
    void SetTextField(std::uint8_t t, std::string_view s);
    static TTextBlock* NewText(std::string_view s);
    // Bytes of the block that holds S, and the block written into RAW of that size.
    static std::size_t TextBytes(std::string_view s) {
        return offsetof(TTextBlock, Chars) + s.size() + 1;
    }
    static TTextBlock* PutText(void* raw, std::string_view s);
    static void FreeText(TTextBlock* b);
    TAllFields& Full();
    void FreePayload();
    // Let go of the compact text or StrRef: freed, unless it lies in an arena.
    void DropText(TTextBlock* b) const;
    void DropStrRef();
    void SwitchType(std::uint8_t t);
    bool HasDefaultPayload() const;
    friend struct TBicVariantAccess;
};

// ---- Label ------------------------------------------------------------------------------
// An Element's label. Elements loaded from one file share one text per label of the file (a
// big area bears a few hundred labels on a million Elements), so an Element holds a pointer,
// not a text of its own; giving an Element another label changes that Element only. The
// counts are plain, not atomic: a structure and its labels belong to one thread at a time.
class TLabel {
public:
    TLabel() = default;
    TLabel(std::string_view text);
    TLabel(const std::string& text) : TLabel(std::string_view(text)) {}
    TLabel(const char* text) : TLabel(std::string_view(text)) {}
    TLabel(const TLabel& other) noexcept : Shared(other.Shared) {
        if (Shared) ++Shared->Users;
    }
    TLabel& operator=(const TLabel& other) noexcept {
        if (other.Shared) ++other.Shared->Users;
        Release();
        Shared = other.Shared;
        return *this;
    }
    TLabel& operator=(std::string_view text) { return *this = TLabel(text); }
    TLabel& operator=(const std::string& text) { return *this = TLabel(text); }
    TLabel& operator=(const char* text) { return *this = TLabel(text); }
    ~TLabel() { Release(); }
    /// Trades texts with Other (no count changes).
    friend void swap(TLabel& a, TLabel& b) noexcept { std::swap(a.Shared, b.Shared); }

    /// The text.
    const std::string& str() const { return Shared ? Shared->Text : Empty(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    const char* c_str() const { return str().c_str(); }
    const char* data() const { return str().data(); }
    std::size_t size() const { return str().size(); }
    bool empty() const { return !Shared || Shared->Text.empty(); }
    /// Whether every byte is printable ASCII other than & < > and ": the label stands in any
    /// text (an XML attribute, say) as it is.
    bool Plain() const { return !Shared || Shared->Plain; }

    friend bool operator==(const TLabel& a, const TLabel& b) {
        return a.Shared == b.Shared || a.str() == b.str();
    }
    friend bool operator==(const TLabel& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const TLabel& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const TLabel& a, const char* b) { return a.str() == b; }
    friend std::string operator+(const std::string& a, const TLabel& b) { return a + b.str(); }
    friend std::string operator+(const TLabel& a, const std::string& b) { return a.str() + b; }
    friend std::ostream& operator<<(std::ostream& out, const TLabel& label);

private:
    struct TText {
        std::string Text;
        bool Plain = true;
        std::uint32_t Users = 1;
        // The writer's note of where the text stands in the label table it is building.
        std::uint32_t WriteRound = 0;
        std::int32_t WriteIndex = -1;
    };
    TText* Shared = nullptr; // none: the empty label
    void Release() noexcept {
        if (Shared && --Shared->Users == 0) delete Shared;
    }
    static const std::string& Empty();
    friend struct TWriter;
};

// ---- Element ----------------------------------------------------------------------------
class TBicElement {
public:
    TBicElement() = default;
    TBicElement(const TBicElement&) = delete;
    TBicElement& operator=(const TBicElement&) = delete;

    TBicEntry* Owner = nullptr;
    TLabel Label;
    // The value's tail padding holds Type: an inline Element stays within 56 bytes.
    [[no_unique_address]] TBicVariant Value;
    std::uint8_t Type = TypeINVALID;

private:
    std::uint8_t Removed = 0; // taken out of its table, which drops it at its next compaction

public:
    std::int32_t LabelIndex = -1;
    std::int32_t Index = -1;

    /// Copies Type, LabelIndex, Label, Index, Owner and the value.
    void Assign(const TBicElement& source);
    /// A proper type on both the Element and its value, and a label.
    bool IsValid() const {
        return Type != TypeINVALID && Value.Type() != TypeINVALID && !Label.empty();
    }

private:
    friend class TBicElementList;
    friend class TNwnData;
};

// ---- Entry (struct) -----------------------------------------------------------------------
class TBicEntry {
public:
    TBicEntry() = default;
    TBicEntry(const TBicEntry&) = delete;
    TBicEntry& operator=(const TBicEntry&) = delete;

    std::uint32_t Code = 0;
    std::int32_t FileDataField = -1;
    std::int32_t FileFieldCount = 0;
    std::int32_t Index = -1;
    TBicList* ParentList = nullptr;

    /// Appends an Element reference (the capacity grows in steps of 64).
    void AppendElement(TBicElement* e);
    /// Removes the first reference to the Element, keeping the order of the rest; answers the
    /// place it had, -1 when it had none.
    int DetachElement(TBicElement* e);
    /// Puts an Element reference at place I (out of range: at the end).
    void InsertElement(int i, TBicElement* e);
    /// Number of Element references.
    int ElementCount() const { return static_cast<int>(Elements.size()); }
    /// The i-th Element; none outside the range.
    TBicElement* ElementAt(int i) const {
        return i >= 0 && i < ElementCount() ? Elements[static_cast<std::size_t>(i)] : nullptr;
    }
    /// Copies the fields and appends the source's Element references (shared).
    void Assign(const TBicEntry& source);
    /// Drops all references; capacity 0.
    void ClearElements();
    /// Sets the capacity; above MAXSIZE raises ERangeError.
    void SetCapacity(std::int64_t n);
    /// The capacity (64 at creation, steps of 64).
    std::int64_t Capacity() const { return FCapacity; }
    /// The Element references in order.
    const detail::TRefs<TBicElement*>& ElementList() const { return Elements; }

private:
    detail::TRefs<TBicElement*> Elements;
    std::int32_t FCapacity = 64;
    std::uint32_t Mark : 31 = 0;   // deletion marks of the structure (fits the padding)
    std::uint32_t Removed : 1 = 0; // taken out of the table, dropped at its next compaction
    friend class TNwnData;
    friend class TBicEntryList;
    friend struct TLoader;
};

// ---- List ------------------------------------------------------------------------------------
class TBicList {
public:
    TBicList() = default;
    TBicList(const TBicList&) = delete;
    TBicList& operator=(const TBicList&) = delete;

    TBicElement* OwnerElement = nullptr;

    /// Appends an Entry reference (the capacity grows in steps of 64).
    void AppendEntry(TBicEntry* e);
    /// Removes a reference to the Entry, keeping the order of the rest: the one at the position
    /// last asked for by EntryAt when it is there, else the first. Answers the place it had,
    /// -1 when it had none.
    int DetachEntry(TBicEntry* e);
    /// Puts an Entry reference at place I (out of range: at the end); an insert where the
    /// last removal was moves nothing.
    void InsertEntry(int i, TBicEntry* e);
    /// Number of Entries.
    int Count() const { return static_cast<int>(Entries.size() - GapLength); }
    /// The i-th Entry; none outside the range.
    TBicEntry* EntryAt(int i) const {
        if (i < 0 || i >= Count()) return nullptr;
        Hint = static_cast<std::uint32_t>(i);
        return Entries[Physical(Hint)];
    }
    /// Copies FileCount and OwnerElement and appends the source's Entry references.
    void Assign(const TBicList& source);
    /// Drops all references; capacity 0.
    void Clear();
    /// Sets the capacity; above MAXSIZE raises ERangeError.
    void SetCapacity(std::int64_t n);
    /// The capacity (64 at creation, steps of 64).
    std::int64_t Capacity() const { return FCapacity; }
    /// The Entry references in order.
    const detail::TRefs<TBicEntry*>& EntryList() const {
        CloseGap();
        return Entries;
    }

private:
    // The references with a gap of removed ones at GapStart: removing Entries one by one near
    // the same place (a user deleting rows) moves only the references between two removals,
    // not the rest of a List of 100,000. The gap closes when the whole run is asked for.
    mutable detail::TRefs<TBicEntry*> Entries;
    mutable std::uint32_t GapStart = 0;
    mutable std::uint32_t GapLength = 0;
    mutable std::uint32_t Hint = 0; // the position EntryAt last answered

public:
    std::int32_t FileCount = 0; // declared here, where it packs with the fields around it

private:
    std::int32_t FCapacity = 64;
    std::uint32_t Mark = 0;
    std::size_t Physical(std::uint32_t i) const { return i < GapStart ? i : i + GapLength; }
    void CloseGap() const;
    void RemoveAt(std::uint32_t i);
    void DropAll(); // every reference, the capacity kept
    friend class TNwnData;
    friend struct TLoader;
};

// ---- Tables ---------------------------------------------------------------------------------
// Capacities follow the table rules (start 5120, steps of 5120, at most MAXSIZE); the storage
// underneath grows geometrically, so appends stay cheap.
class TBicElementList {
public:
    explicit TBicElementList(TNwnData* holder = nullptr) : Holder(holder) {}
    TBicElementList(const TBicElementList&) = delete;
    TBicElementList& operator=(const TBicElementList&) = delete;
    ~TBicElementList();

    /// Appends a copy of the template (Index = its table position) and answers it.
    TBicElement* AddCopy(const TBicElement& templ);
    /// Detaches from its Owner and takes it out of the table (kept alive until Clear).
    void Remove(TBicElement* e);
    /// Destroys all Elements, also those taken out; capacity 0.
    void Clear();
    /// Number of Elements in the table.
    int Count() const { return static_cast<int>(Live()); }
    /// The i-th Element; none outside the range.
    TBicElement* At(int i) const;
    /// Table position of the Element; -1 when absent.
    int IndexOf(const TBicElement* e) const;
    /// Sets the capacity; above MAXSIZE raises ERangeError.
    void SetCapacity(std::int64_t n);
    /// The capacity.
    std::int64_t Capacity() const { return FCapacity; }

    /// Calls F with every Element of the table, in table order.
    template <class F> void ForEach(F&& f) const {
        Store.ForEach([&](TBicElement* e) {
            if (!e->Removed) f(e);
        });
    }

private:
    TBicElement* NewItem(); // an empty Element appended to the table
    void Grow();
    // Removal only marks the Element; the table closes its gaps once, when a position is
    // next asked for, so that deleting one Element costs what it touches.
    void MarkRemoved(TBicElement* e);
    void Compact() const;
    // Back in the table after MarkRemoved, at its place in the order of making; STAMP is
    // Compactions when it was marked.
    void Restore(TBicElement* e, std::uint32_t stamp);
    std::size_t Live() const { return Store.Count() - RemovedCount; }
    mutable std::uint32_t Compactions = 0; // times Items dropped marked Elements or was made
    TNwnData* Holder;
    // The table's order is the order the Elements were made in, less those removed, so the
    // list of positions is made only when a position is asked for: a loaded structure does
    // without its 8 bytes per Element.
    mutable std::vector<TBicElement*> Items;
    mutable bool ItemsMade = false;
    mutable std::size_t Dead = 0; // removed but still in Items
    std::size_t RemovedCount = 0; // removed but still in Store
    std::int64_t FCapacity = 5120;
    // Before Store: the Elements' loaded texts must outlive them.
    detail::TArena Texts;
    detail::TSlab<TBicElement> Store;
    friend class TNwnData;
    friend struct TLoader;
    friend struct TWriter;
};

class TBicEntryList {
public:
    explicit TBicEntryList(TNwnData* holder = nullptr) : Holder(holder) {}
    TBicEntryList(const TBicEntryList&) = delete;
    TBicEntryList& operator=(const TBicEntryList&) = delete;
    ~TBicEntryList();

    /// Running sum of the element counts of Entries added by AddCopy, less those removed.
    std::int32_t ElementTotal = 0;

    /// Appends a copy of the template (sharing its Elements; Index = table position).
    TBicEntry* AddCopy(const TBicEntry& templ);
    /// AddCopy of the root and, depth first in writing order, of every Entry below it.
    TBicEntry* AddTree(TBicEntry* root);
    /// An empty table followed by AddTree of the root.
    void CreateFromTree(TBicEntry* root);
    /// Detaches from its List, unowns its Elements and takes it out of the table; answers its
    /// place in the List, -1 when it had none.
    int Remove(TBicEntry* e);
    /// The last Entry in table order whose Index equals n; none when there is none.
    TBicEntry* FindByIndex(std::int32_t n);
    /// Destroys all Entries, also those taken out; capacity 0.
    void Clear();
    /// Number of Entries in the table.
    int Count() const { return static_cast<int>(Live()); }
    /// The i-th Entry; none outside the range.
    TBicEntry* At(int i) const;
    /// Replaces the reference at a valid position; others are ignored.
    void Put(int i, TBicEntry* e);
    /// Table position of the Entry; -1 when absent.
    int IndexOf(const TBicEntry* e) const;
    /// Sets the capacity; above MAXSIZE raises ERangeError.
    void SetCapacity(std::int64_t n);
    /// The capacity.
    std::int64_t Capacity() const { return FCapacity; }
    /// Marks the Index lookup stale; whoever sets an Entry's Index by hand calls it.
    void InvalidateIndexCache() { CacheValid = false; }
    /// Rebuilds the Index lookup from the table.
    void RebuildIndexCache();

private:
    TBicEntry* NewItem(); // an empty Entry appended to the table
    void Grow();
    void CacheAdd(TBicEntry* e);
    TBicEntry* CacheFind(std::int32_t n) const;
    // As for Elements: removal marks, the gaps close at the next positional question.
    void MarkRemoved(TBicEntry* e);
    void Compact() const;
    // Back in the table after MarkRemoved; STAMP is Compactions when it was marked (an Entry
    // its compaction dropped comes back at the end: only the first Entry's place counts).
    void Restore(TBicEntry* e, std::uint32_t stamp);
    mutable std::uint32_t Compactions = 0; // times Items dropped marked Entries
    // Whether the Entry is in the table, without looking for its place.
    bool Holds(const TBicEntry* e) const { return e && !e->Removed && Store.Owns(e); }
    std::size_t Live() const { return Items.size() - Dead; }
    TNwnData* Holder;
    mutable std::vector<TBicEntry*> Items;
    mutable std::size_t Dead = 0;
    std::int64_t FCapacity = 5120;
    // Before Store: the room a load lends the Entries' Element references outlives them.
    detail::TArena Refs;
    detail::TSlab<TBicEntry> Store;
    // Index -> last Entry in table order with that Index: dense for 0..n, a map for the rest.
    bool CacheValid = false;
    std::vector<TBicEntry*> CacheDense;
    std::unordered_map<std::int32_t, TBicEntry*> CacheSparse;
    friend class TNwnData;
    friend struct TLoader;
};

class TBicListList {
public:
    explicit TBicListList(TNwnData* holder = nullptr) : Holder(holder) {}
    TBicListList(const TBicListList&) = delete;
    TBicListList& operator=(const TBicListList&) = delete;
    ~TBicListList();

    /// Appends a copy of the template and answers it.
    TBicList* AddCopy(const TBicList& templ);
    /// Destroys all Lists; capacity 0.
    void Clear();
    /// Number of Lists.
    int Count() const { return static_cast<int>(Items.size()); }
    /// The i-th List; none outside the range.
    TBicList* At(int i) const;
    /// Replaces the reference at a valid position; others are ignored.
    void Put(int i, TBicList* l);
    /// Sets the capacity; above MAXSIZE raises ERangeError.
    void SetCapacity(std::int64_t n);
    /// The capacity.
    std::int64_t Capacity() const { return FCapacity; }

private:
    TBicList* NewItem();
    TNwnData* Holder;
    std::vector<TBicList*> Items;
    std::int64_t FCapacity = 5120;
    // Before Store: the room a load lends the Lists' Entry references outlives them.
    detail::TArena Refs;
    detail::TSlab<TBicList> Store;
    friend class TNwnData;
    friend struct TLoader;
};

} // namespace vesk
