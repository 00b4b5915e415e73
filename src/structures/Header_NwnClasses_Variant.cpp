// Element values and localised strings: fields, text conversions and the byte forms the
// loader and writer use.
#include "structures/Header_NwnClasses.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace vesk {

// ---- TBicStrRef ---------------------------------------------------------------------------

namespace {

// Bytes from the start of the block to its first pair. The Bytes field of the header counts these
// too.
constexpr std::size_t PackedHeader = 8;

// Copied with memcpy because a pair takes 9 bytes plus its text, so the words of later pairs can
// fall on any address and can't be read through an integer pointer.
std::uint32_t PackedWord(const unsigned char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

} // namespace

// A borrowed block is only forgotten, not freed. StringRef and TotalSize stay as they were, so a
// caller that wants those cleared must do it too.
void TBicStrRef::Drop() {
    if (Packed && !Packed->Borrowed) ::operator delete(static_cast<void*>(Packed));
    Packed = nullptr;
}

TBicStrRef::TPair TBicStrRef::PairAt(int i) const {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(Packed) + PackedHeader;
    for (;; --i) {
        const std::uint32_t n = PackedWord(p + 4);
        if (i == 0)
            return {static_cast<std::int32_t>(PackedWord(p)),
                    std::string_view(reinterpret_cast<const char*>(p + 8), n)};
        // Two words, the text and its NUL: a pair holding "abc" is 8 + 3 + 1 = 12 bytes long.
        p += 8 + n + 1;
    }
}

// Lays down language, length, text and NUL, and answers where the next pair would go. The caller
// must have made the room. The stored length leaves out the NUL.
unsigned char* TBicStrRef::PutPair(unsigned char* p, std::int32_t language,
                                   std::string_view text) {
    const std::uint32_t n = static_cast<std::uint32_t>(text.size());
    std::memcpy(p, &language, 4);
    std::memcpy(p + 4, &n, 4);
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (n > 0) std::memcpy(p + 8, text.data(), n);
    p[8 + n] = 0;
    return p + 8 + n + 1;
}

// The limit is tested before anything is touched, so a refused string leaves the value as it was.
// TotalSize isn't updated here; WriteTo computes it.
void TBicStrRef::AddString(std::string_view text, std::int32_t language) {
    if (Count() >= MaxLanguages)
        throw ERangeError(
            Format("Only a maximum of %d languages in any STRREF are supported.", MaxLanguages));
    // The block grows by the pair: the old bytes are copied, the new pair goes at the end.
    const std::size_t old = Packed ? Packed->Bytes : PackedHeader;
    // With no block yet, adding "abc" gives 8 + 12 = 20 bytes. There is no spare room, so each
    // added string allocates again.
    const std::size_t bytes = old + PairBytes(text);
    auto* block = static_cast<unsigned char*>(::operator new(bytes));
    if (Packed) std::memcpy(block, Packed, old);
    PutPair(block + old, language, text);
    // Count() still speaks of the old block here, as Packed hasn't been moved yet. The zero marks
    // the new block as owned, whatever the old one was.
    const TPacked header{static_cast<std::uint16_t>(Count() + 1), 0,
                         static_cast<std::uint32_t>(bytes)};
    std::memcpy(block, &header, sizeof header);
    // The old block goes only after both copies, since TEXT may itself be a view into it.
    Drop();
    Packed = reinterpret_cast<TPacked*>(block);
}

// The strings are copies, so they outlive the block. The setters rely on that: they take the pairs
// out, change one and hand the list to SetPairs, which drops the block first.
std::vector<std::pair<std::int32_t, std::string>> TBicStrRef::Pairs() const {
    std::vector<std::pair<std::int32_t, std::string>> pairs;
    pairs.reserve(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i) {
        const TPair p = PairAt(i);
        pairs.emplace_back(p.Language, std::string(p.Text));
    }
    return pairs;
}

// Rebuilds the block from nothing, in list order. An empty list leaves no block at all, which
// reads as a count of zero.
void TBicStrRef::SetPairs(const std::vector<std::pair<std::int32_t, std::string>>& pairs) {
    Drop();
    for (const auto& [language, text] : pairs)
        AddString(text, language);
}

// An index out of range gives an empty text, which looks the same as a string that is present but
// empty.
std::string TBicStrRef::TextAt(int i) const {
    return i >= 0 && i < Count() ? std::string(PairAt(i).Text) : std::string();
}

// Answers -1 when there is no such string.
std::int32_t TBicStrRef::LanguageAt(int i) const {
    return i >= 0 && i < Count() ? PairAt(i).Language : -1;
}

// The pairs lie end to end, so a text of another length would shift all that follow. Hence the
// whole list is unpacked and packed again. An index out of range is ignored.
void TBicStrRef::SetTextAt(int i, const std::string& s) {
    if (i < 0 || i >= Count()) return;
    auto pairs = Pairs();
    pairs[static_cast<std::size_t>(i)].second = s;
    SetPairs(pairs);
}

void TBicStrRef::SetLanguageAt(int i, std::int32_t id) {
    if (i < 0 || i >= Count()) return;
    auto pairs = Pairs();
    pairs[static_cast<std::size_t>(i)].first = id;
    SetPairs(pairs);
}

// The last remaining string is never removed here; Reset(true) is the way to get rid of it.
void TBicStrRef::DeleteString(int i) {
    if (i < 0 || i >= Count() || Count() == 1) return;
    auto pairs = Pairs();
    pairs.erase(pairs.begin() + i);
    SetPairs(pairs);
}

// Copies the block in one piece, as its header says how long it is and nothing inside it is a
// pointer. Assigning a value to itself must return early, or Drop would destroy the bytes about to
// be copied.
void TBicStrRef::Assign(const TBicStrRef& source) {
    if (&source == this) return;
    TotalSize = source.TotalSize;
    StringRef = source.StringRef;
    Drop();
    if (source.Packed) {
        Packed = static_cast<TPacked*>(::operator new(source.Packed->Bytes));
        std::memcpy(static_cast<void*>(Packed), source.Packed, source.Packed->Bytes);
        // The flag came along with the copied bytes. This copy has its own memory, so it must be
        // cleared or Drop would never free it.
        Packed->Borrowed = 0;
    }
}

// Puts the reference back to 0xFFFFFFFF. Without clearAll the first string survives with its
// language and the others go; a block with just one string is left untouched.
void TBicStrRef::Reset(bool clearAll) {
    StringRef = 0xFFFFFFFFu;
    TotalSize = 0;
    if (clearAll || Count() == 0) {
        Drop();
    } else if (Count() > 1) {
        const TPair first = PairAt(0);
        // PairAt's text points into the block that Drop is about to release, so it is copied
        // first.
        const std::string text(first.Text);
        Drop();
        AddString(text, first.Language);
    }
}

// The size word doesn't count itself, hence the 4 taken off: a value without strings writes 12
// bytes and a TotalSize of 8. Recording that size changes the object, which is why this method
// isn't const.
void TBicStrRef::WriteTo(TMemoryStream& stream) {
    TotalSize = static_cast<std::int32_t>(ByteSize() - 4);
    stream.WriteInt32(TotalSize);
    stream.WriteUInt32(StringRef);
    stream.WriteInt32(Count());
    // The NULs kept in the block aren't written; each length word is enough to find the next pair.
    for (int i = 0; i < Count(); ++i) {
        const TPair p = PairAt(i);
        stream.WriteInt32(p.Language);
        stream.WriteUInt32(static_cast<std::uint32_t>(p.Text.size()));
        stream.WriteText(p.Text);
    }
}

// Must agree with what WriteTo emits. With the one string "abc" the block is 20 bytes, so 12 + 20
// - 8 - 1 = 23: three words, two more for the pair and 3 characters.
std::size_t TBicStrRef::ByteSize() const {
    // The header less the count word, and per pair the block's NUL less two words.
    return Packed ? 12 + Packed->Bytes - PackedHeader - Packed->Count : 12;
}

// ---- TBicVariant: storage -------------------------------------------------------------------

struct TBicVariant::TAllFields {
    // Indexed by type code, one entry for each scalar type, so a number stored under one type
    // stays there while the value has another.
    std::uint64_t Bits[10];
    std::string Text;
    std::string ResRef;
    TBicStrRef StrRef;
    std::vector<std::uint8_t> Bytes;
    // Struct and List are plain references: Assign copies the pointers, and deleting this block
    // doesn't delete what they point to.
    TBicEntry* Struct = nullptr;
    TBicList* List = nullptr;
};

namespace {

// The creation defaults of the scalar fields, in their canonical 64-bit form: unsigned
// types zero-extended, signed types sign-extended, FLOAT as its 32 bits.
constexpr std::uint64_t DefaultBits[10] = {
    0,
    ~0ull,
    0,
    ~0ull,
    0,
    ~0ull,
    0,
    ~0ull,
    std::bit_cast<std::uint32_t>(0.1f),
    std::bit_cast<std::uint64_t>(0.1),
};

// Relies on the scalar codes coming first, up to TypeDOUBLE. The same codes index Bits and
// DefaultBits, so this test must hold before either is used.
bool IsScalar(std::uint8_t t) {
    return t <= TypeDOUBLE;
}
bool IsTextType(std::uint8_t t) {
    return t == TypeSTRING || t == TypeTEXT;
}
// Types whose lone payload is a text: STRING and *TEXT* (which share it) and RESREF.
bool HasTextSlot(std::uint8_t t) {
    return IsTextType(t) || t == TypeRESREF;
}
// The 8- to 32-bit whole numbers.
bool IsIntegerType(std::uint8_t t) {
    // Relies on the order of the codes as well: the narrower whole-number types all come before
    // TypeINT32.
    return t <= TypeINT32;
}

// The canonical form of a raw field value of type t.
std::uint64_t Canonical(std::uint8_t t, std::uint64_t raw) {
    switch (t) {
    case TypeUINT8:
        // Bits above the width are cut off: 0x1FF becomes 0xFF.
        return raw & 0xFFu;
    case TypeINT8:
        // Narrowing first and widening afterwards repeats the sign bit: 0xFF becomes -1, that is
        // 64 set bits. HasDefaultPayload compares whole words, so a value must have just one
        // stored form.
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(raw)));
    case TypeUINT16:
        return raw & 0xFFFFu;
    case TypeINT16:
        return static_cast<std::uint64_t>(
            static_cast<std::int64_t>(static_cast<std::int16_t>(raw)));
    case TypeUINT32:
        return raw & 0xFFFFFFFFu;
    case TypeINT32:
        return static_cast<std::uint64_t>(
            static_cast<std::int64_t>(static_cast<std::int32_t>(raw)));
    case TypeFLOAT:
        return raw & 0xFFFFFFFFu;
    default:
        return raw;
    }
}

} // namespace

// Structs and lists the value refers to are left alone; just its own payload goes.
TBicVariant::~TBicVariant() {
    FreePayload();
}

void TBicVariant::DropText(TTextBlock* b) const {
    if (!FArena) FreeText(b); // else its room belongs to the arena
}

// An object in the arena still needs its destructor run by hand, but its memory must not be given
// to delete.
void TBicVariant::DropStrRef() {
    if (!Slot.StrRef) return;
    if (FArena)
        Slot.StrRef->~TBicStrRef(); // its room belongs to the arena
    else
        delete Slot.StrRef;
}

// FType tells what the slot holds, so this must run before FType changes. It leaves a zero slot,
// which isn't the default of every scalar type; a caller that keeps the value must store the right
// bits afterwards.
void TBicVariant::FreePayload() {
    if (FFull) {
        delete Slot.All;
    } else if (HasTextSlot(FType)) {
        DropText(Slot.Text);
    } else if (FType == TypeSTRREF) {
        DropStrRef();
    } else if (FType == TypeDATREF) {
        delete Slot.Bytes;
    }
    // The slot's members share their storage, so zero bits also mean a null pointer for the types
    // that hold one.
    Slot.Bits = 0;
    FFull = false;
    FArena = false;
}

// Tells whether the payload can be thrown away without losing anything. The full form answers no
// even when all its fields are at their defaults, because another type's field may be in use.
bool TBicVariant::HasDefaultPayload() const {
    if (FFull) return false;
    if (IsScalar(FType)) return Slot.Bits == DefaultBits[FType];
    if (HasTextSlot(FType)) return !Slot.Text || Slot.Text->Size == 0;
    if (FType == TypeSTRREF)
        return !Slot.StrRef || (Slot.StrRef->Count() == 0 && Slot.StrRef->TotalSize == 0 &&
                                Slot.StrRef->StringRef == 0xFFFFFFFFu);
    if (FType == TypeDATREF) return !Slot.Bytes || Slot.Bytes->empty();
    // Struct and List share the slot, so testing one pointer serves both types.
    if (FType == TypeCAPREF || FType == TypeLIST) return !Slot.Struct;
    return true;
}

// Turns the compact form, which holds just the field of the current type, into one with a field
// for every type. The held value moves to its own field and the others get their defaults. Calling
// it again returns the same block; the value stays full until FreePayload.
TBicVariant::TAllFields& TBicVariant::Full() {
    if (FFull) return *Slot.All;
    auto* all = new TAllFields();
    // The same defaults that ScalarBits reports for a compact value, so going full doesn't alter
    // what any other type reads.
    for (int i = 0; i < 10; ++i)
        all->Bits[i] = DefaultBits[i];
    if (IsScalar(FType)) {
        all->Bits[FType] = Slot.Bits;
    } else if (IsTextType(FType) && Slot.Text) {
        all->Text.assign(Slot.Text->Chars, Slot.Text->Size);
        DropText(Slot.Text);
    } else if (FType == TypeRESREF && Slot.Text) {
        all->ResRef.assign(Slot.Text->Chars, Slot.Text->Size);
        DropText(Slot.Text);
    } else if (FType == TypeSTRREF && Slot.StrRef) {
        all->StrRef.Assign(*Slot.StrRef);
        DropStrRef();
    } else if (FType == TypeDATREF && Slot.Bytes) {
        all->Bytes = std::move(*Slot.Bytes);
        delete Slot.Bytes;
    } else if (FType == TypeCAPREF) {
        all->Struct = Slot.Struct;
    } else if (FType == TypeLIST) {
        all->List = Slot.List;
    }
    Slot.All = all;
    FFull = true;
    // Cleared only here, since DropText and DropStrRef above still had to know where the old
    // payload lived. The new block comes from the heap.
    FArena = false;
    return *all;
}

// Changes the type without converting, and keeps what was held under the old one. An INT32 of 5
// made a STRING goes full: its text is empty, and switching back finds the 5 again. An INT32 at
// its default stays compact, as the default comes back by itself.
void TBicVariant::SwitchType(std::uint8_t t) {
    if (t == FType) return;
    if (FFull) {
        FType = t;
        return;
    }
    if (IsTextType(FType) && IsTextType(t)) { // STRING and *TEXT* share the text field
        FType = t;
        return;
    }
    if (HasDefaultPayload()) {
        // FreePayload reads the old FType, so the new one is set after it.
        FreePayload();
        FType = t;
        Slot.Bits = IsScalar(t) ? DefaultBits[t] : 0;
        return;
    }
    // Full must see the old type too, or it would file the slot under the wrong field.
    Full();
    FType = t;
}

// Carries no text over to the new type; ChangeType is the one that converts.
void TBicVariant::SetType(std::uint8_t t) {
    SwitchType(t);
}

// Valid only in the full form. It reads Slot.All without checking FFull, and in the compact form
// those bits are something else.
TBicEntry* TBicVariant::FullStruct() const {
    return Slot.All->Struct;
}

TBicList* TBicVariant::FullList() const {
    return Slot.All->List;
}

// Stores the pointer without taking ownership, and leaves FType alone. A struct given to a value
// of another type forces the full form.
void TBicVariant::SetStruct(TBicEntry* e) {
    if (!FFull && FType == TypeCAPREF)
        Slot.Struct = e;
    else if (FFull || e) // a compact value of another type holds none already
        Full().Struct = e;
}

void TBicVariant::SetList(TBicList* l) {
    if (!FFull && FType == TypeLIST)
        Slot.List = l;
    else if (FFull || l)
        Full().List = l;
}

// T must be a scalar type. Asking a compact value for a type it doesn't have gives that type's
// creation default, not a conversion of what it holds.
std::uint64_t TBicVariant::ScalarBits(std::uint8_t t) const {
    if (FFull) return Slot.All->Bits[t];
    if (t == FType) return Slot.Bits;
    return DefaultBits[t];
}

// Each scalar write goes through Canonical, which keeps the stored form unique. Writing under a
// type other than the current one makes the value full but doesn't change its type.
void TBicVariant::SetScalarBits(std::uint8_t t, std::uint64_t bits) {
    bits = Canonical(t, bits);
    if (FFull)
        Slot.All->Bits[t] = bits;
    else if (t == FType)
        Slot.Bits = bits;
    else
        Full().Bits[t] = bits;
}

TBicVariant::TTextBlock* TBicVariant::NewText(std::string_view s) {
    if (s.empty()) return nullptr; // an empty text holds no block
    return PutText(::operator new(TextBytes(s)), s);
}

// RAW must have room for TextBytes(s). Size leaves out the NUL that closes the characters.
TBicVariant::TTextBlock* TBicVariant::PutText(void* raw, std::string_view s) {
    auto* b = static_cast<TTextBlock*>(raw);
    b->Size = static_cast<std::uint32_t>(s.size());
    char* chars = b->Chars; // the block runs past the declared array
    std::memcpy(chars, s.data(), s.size());
    chars[s.size()] = 0;
    return b;
}

void TBicVariant::FreeText(TTextBlock* b) {
    ::operator delete(static_cast<void*>(b));
}

// Any T but RESREF means the field that STRING and *TEXT* share. The view points into the stored
// text and holds only until that text is replaced or freed.
std::string_view TBicVariant::TextField(std::uint8_t t) const {
    const bool resref = t == TypeRESREF;
    if (FFull) return resref ? Slot.All->ResRef : Slot.All->Text;
    const bool mine = resref ? FType == TypeRESREF : IsTextType(FType);
    return mine && Slot.Text ? std::string_view(Slot.Text->Chars, Slot.Text->Size)
                             : std::string_view();
}

void TBicVariant::SetTextField(std::uint8_t t, std::string_view s) {
    const bool resref = t == TypeRESREF;
    if (!FFull) {
        const bool mine = resref ? FType == TypeRESREF : IsTextType(FType);
        if (mine) {
            TTextBlock* old = Slot.Text;
            Slot.Text = NewText(s); // made before the old goes: S may lie in it
            DropText(old);
            // The new block is from the heap. The flag is cleared after DropText, which needed it
            // to judge the old block, and before the next drop, which must free this one.
            FArena = false;
            return;
        }
    }
    TAllFields& all = Full();
    (resref ? all.ResRef : all.Text).assign(s);
}

// Creates the object on first use, and a compact value of another type goes full. Code that merely
// reads should use the const form, which allocates nothing.
TBicStrRef& TBicVariant::StrRef() {
    if (!FFull && FType == TypeSTRREF) {
        if (!Slot.StrRef) Slot.StrRef = new TBicStrRef();
        return *Slot.StrRef;
    }
    return Full().StrRef;
}

const TBicStrRef& TBicVariant::StrRef() const {
    // One shared empty object stands in for every value that has none.
    static const TBicStrRef empty;
    if (FFull) return Slot.All->StrRef;
    if (FType == TypeSTRREF && Slot.StrRef) return *Slot.StrRef;
    return empty;
}

const std::vector<std::uint8_t>& TBicVariant::Bytes() const {
    static const std::vector<std::uint8_t> empty;
    if (FFull) return Slot.All->Bytes;
    if (FType == TypeDATREF && Slot.Bytes) return *Slot.Bytes;
    return empty;
}

// Ignored unless the type is DATREF. Giving an empty vector to a value without one allocates
// nothing, so the payload stays default.
void TBicVariant::SetBytes(std::vector<std::uint8_t> bytes) {
    if (FType != TypeDATREF) return;
    if (FFull) {
        Slot.All->Bytes = std::move(bytes);
    } else if (Slot.Bytes) {
        *Slot.Bytes = std::move(bytes);
    } else if (!bytes.empty()) {
        Slot.Bytes = new std::vector<std::uint8_t>(std::move(bytes));
    }
}

// Texts, StrRefs and bytes are copied deeply, while Struct and List end up pointing to the same
// objects as the source. The result owns heap memory even when the source lies in an arena,
// because FreePayload has cleared FArena.
void TBicVariant::Assign(const TBicVariant& source) {
    if (&source == this) return;
    Reference = source.Reference;
    FreePayload();
    FType = source.FType;
    if (source.FFull) {
        const TAllFields& s = *source.Slot.All;
        auto* all = new TAllFields();
        for (int i = 0; i < 10; ++i)
            all->Bits[i] = s.Bits[i];
        all->Text = s.Text;
        all->ResRef = s.ResRef;
        all->StrRef.Assign(s.StrRef);
        all->Bytes = s.Bytes;
        all->Struct = s.Struct;
        all->List = s.List;
        Slot.All = all;
        FFull = true;
        return;
    }
    // A source with a null slot matches none of the later branches, and the zero left by
    // FreePayload stands.
    if (IsScalar(FType) || FType == TypeCAPREF || FType == TypeLIST) { // bits or a reference
        Slot.Bits = source.Slot.Bits;
    } else if (HasTextSlot(FType) && source.Slot.Text) {
        Slot.Text = NewText(source.TextField(FType));
    } else if (FType == TypeSTRREF && source.Slot.StrRef) {
        Slot.StrRef = new TBicStrRef();
        Slot.StrRef->Assign(*source.Slot.StrRef);
    } else if (FType == TypeDATREF && source.Slot.Bytes) {
        Slot.Bytes = new std::vector<std::uint8_t>(*source.Slot.Bytes);
    }
}

// ---- TBicVariant: numbers -----------------------------------------------------------------------

std::int32_t TBicVariant::AsInteger() const {
    // -1 is the answer for other types, 64-bit ones included, so it can't be told apart from a
    // stored -1.
    if (!IsIntegerType(FType)) return -1;
    // Takes the low 32 bits as signed: a UINT32 of 4294967295 comes out as -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ScalarBits(FType)));
}

// Doesn't look at FType: a compact value of another type answers with the UINT8 default.
std::uint8_t TBicVariant::AsUInt8() const {
    return static_cast<std::uint8_t>(ScalarBits(TypeUINT8));
}

// A UINT64 above 9223372036854775807 comes out negative, with its bits unchanged.
std::int64_t TBicVariant::AsInt64() const {
    if (FType == TypeUINT64 || FType == TypeINT64)
        return static_cast<std::int64_t>(ScalarBits(FType));
    return -1;
}

// A FLOAT is widened exactly, which shows in its text: 0.1f reads as 0.100000001490116.
double TBicVariant::AsFloat() const {
    if (FType == TypeFLOAT)
        return std::bit_cast<float>(static_cast<std::uint32_t>(ScalarBits(TypeFLOAT)));
    if (FType == TypeDOUBLE) return std::bit_cast<double>(ScalarBits(TypeDOUBLE));
    return 0;
}

std::string TBicVariant::ResRefText() const {
    return std::string(TextField(TypeRESREF));
}

// No range check, unlike FromText: Canonical cuts the number to the width, so 300 in a UINT8 is
// stored as 44 and -1 in a UINT16 as 65535. Other types ignore the call.
void TBicVariant::SetInteger(std::int32_t n) {
    if (IsIntegerType(FType))
        SetScalarBits(FType, static_cast<std::uint64_t>(static_cast<std::int64_t>(n)));
}

void TBicVariant::SetInt64(std::int64_t n) {
    if (FType == TypeUINT64 || FType == TypeINT64)
        SetScalarBits(FType, static_cast<std::uint64_t>(n));
}

// The bits are stored, not a rounded number. A FLOAT loses precision here, in the cast.
void TBicVariant::SetFloat(double x) {
    if (FType == TypeFLOAT)
        SetScalarBits(TypeFLOAT, std::bit_cast<std::uint32_t>(static_cast<float>(x)));
    else if (FType == TypeDOUBLE)
        SetScalarBits(TypeDOUBLE, std::bit_cast<std::uint64_t>(x));
}

// A RESREF longer than 16 characters is cut here, whereas FromText refuses it. A StrRef without
// strings takes nothing, and neither do the remaining types.
void TBicVariant::SetText(const std::string& s) {
    if (FType == TypeSTRING)
        SetTextField(TypeSTRING, s);
    else if (FType == TypeRESREF)
        SetTextField(TypeRESREF, std::string_view(s).substr(0, 16));
    else if (FType == TypeSTRREF && StrRef().Count() > 0)
        StrRef().SetFirstText(s);
}

// ---- TBicVariant: text ------------------------------------------------------------------------

namespace {

// Room PutFloat needs: a sign, 15 digits, "0.0000" or "." and an exponent.
constexpr std::size_t MaxFloatText = 32;

// Writes V at OUT in the general floating format with 15 significant digits and answers the
// end: fixed notation for at most 15 integer digits and a magnitude of at least 0.00001,
// otherwise scientific with "E". The digits are those of printf's "%.14e" (to_chars rounds
// the same way, correctly), without its cost.
char* PutFloat(char* out, double v) {
    if (std::isnan(v)) {
        std::memcpy(out, "NAN", 3);
        return out + 3;
    }
    if (std::isinf(v)) {
        const std::string_view inf = v > 0 ? "INF" : "-INF";
        std::memcpy(out, inf.data(), inf.size());
        return out + inf.size();
    }
    // Negative zero lands here too and loses its sign.
    if (v == 0) {
        *out = '0';
        return out + 1;
    }
    // Below 1e15 a whole number has at most 15 digits and fits in 64 bits, so nothing needs
    // rounding: -250.0 gives "-250".
    if (v == std::trunc(v) && std::fabs(v) < 1e15) { // a whole number: its digits, as below
        return std::to_chars(out, out + 24, static_cast<std::int64_t>(v)).ptr;
    }
    // The shortest digits that read back as V, when there are at most 15 of them, are the
    // 15-digit rounding as well (a normal double's spacing is under a tenth of that grid's),
    // and much cheaper to find.
    char buf[64];
    const char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr;
    // Counts the mantissa digits only; the loop stops before the exponent.
    int significant = 0;
    for (const char* q = buf; q < end && *q != 'e'; ++q)
        significant += *q >= '0' && *q <= '9';
    // One digit before the point and 14 after make 15. Subnormal numbers come here as well, since
    // the reasoning above holds for normal ones.
    if (significant > 15 || !std::isnormal(v))
        end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14).ptr;
    const char* p = buf;
    if (*p == '-') {
        *out++ = '-';
        ++p;
    }
    // The mantissa without its point. Together with exp it stands for d.ddd times ten to the power
    // exp, and the layouts below put the point back where it belongs.
    char digits[24];
    std::size_t n = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') digits[n++] = *p;
    int exp = 0;
    if (p < end) {
        ++p;
        // to_chars writes a "+" before a positive exponent, but from_chars doesn't accept one.
        if (p < end && *p == '+') ++p;
        std::from_chars(p, end, exp);
    }
    // The 14-place form pads with zeros: 2.50000000000000 shrinks to the digits "25". One digit is
    // always kept.
    while (n > 1 && digits[n - 1] == '0')
        --n;

    // 1234.5 has digits "12345" and exp 3, so four go before the point. 0.00012 has digits "12"
    // and exp -4, so "0." is followed by three zeros and then "12".
    if (exp < 15 && exp >= -5) {
        if (exp >= 0) {
            const std::size_t intDigits = static_cast<std::size_t>(exp) + 1;
            // Rounding can leave no fraction: 123456789012345.6 becomes 123456789012346, which
            // must not end in a point.
            if (n <= intDigits) {
                out = std::copy(digits, digits + n, out);
                out = std::fill_n(out, intDigits - n, '0');
            } else {
                out = std::copy(digits, digits + intDigits, out);
                *out++ = '.';
                out = std::copy(digits + intDigits, digits + n, out);
            }
        } else {
            *out++ = '0';
            *out++ = '.';
            out = std::fill_n(out, static_cast<std::size_t>(-exp - 1), '0');
            out = std::copy(digits, digits + n, out);
        }
        return out;
    }
    *out++ = digits[0];
    // No point after a lone digit: 1e20 gives "1E20".
    if (n > 1) {
        *out++ = '.';
        out = std::copy(digits + 1, digits + n, out);
    }
    *out++ = 'E';
    // The exponent has no "+" and no leading zeros, as in "1.5E-7".
    return std::to_chars(out, out + 8, exp).ptr;
}

// The longest 64-bit number takes 20 characters with its sign, so the buffer is always large
// enough.
template <class T> void AppendNumber(std::string& out, T n) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

// Whole numbers as the runtime reads them: leading blanks, an optional sign, decimal digits
// or "$"/"0x" hexadecimal; the whole text must be consumed. Hexadecimal gives a bit pattern
// of the target width.
bool ParseInteger(const std::string& s, int bits, std::int64_t& out) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A text that is empty, or ends after the blanks, sign or hexadecimal prefix, isn't a number.
    if (i >= s.size()) return false;
    std::uint64_t v = 0;
    const std::uint64_t hexLimit = bits == 64 ? ~0ull : 0xFFFFFFFFull;
    // The negative side reaches one further, so "-2147483648" is accepted and "2147483648" isn't.
    const std::uint64_t decLimit =
        bits == 64 ? (negative ? 9223372036854775808ull : 9223372036854775807ull)
                   : (negative ? 2147483648ull : 2147483647ull);
    for (; i < s.size(); ++i) {
        const char c = s[i];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        if (hex) {
            // Tested before the shift, so no set bit can be pushed out. Leading zeros don't count
            // towards the limit.
            if (v > (hexLimit >> 4)) return false;
            v = (v << 4) | d;
        } else {
            // Tested before multiplying, so V can't wrap. With 214748364 read and a limit of
            // 2147483647, a 7 gives (limit - 7) / 10 = 214748364 and passes; an 8 gives 214748363
            // and is refused.
            if (v > (decLimit - d) / 10) return false;
            v = v * 10 + d;
        }
    }
    if (hex) {
        // "$FFFFFFFF" is -1 at 32 bits but 4294967295 at 64.
        std::int64_t r = bits == 64 ? static_cast<std::int64_t>(v)
                                    : static_cast<std::int64_t>(static_cast<std::int32_t>(v));
        out = negative ? -r : r;
        // Negating the lowest 32-bit number gives 2147483648, which is brought back into 32 bits
        // here.
        if (bits == 32) out = static_cast<std::int32_t>(out);
        return true;
    }
    // Subtracted while unsigned, because V may be 9223372036854775808, which has no positive
    // signed form.
    out = negative ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
    return true;
}

// Floating numbers: blanks around, an optional sign, digits with an optional "." part and
// an optional exponent; the separator is always ".".
bool ParseFloat(const std::string& text, double& out) {
    // Blanks are allowed on both sides here, while ParseInteger takes them only in front.
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ')
        ++b;
    while (e > b && text[e - 1] == ' ')
        --e;
    std::string s = text.substr(b, e - b);
    bool negative = false;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    // Counts digits on both sides of the point, so "5." and ".5" pass but "." alone doesn't.
    std::size_t mantissa = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++mantissa;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++mantissa;
    }
    if (mantissa == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    // Anything left over refuses the text. Words such as "inf" and "nan" have failed already for
    // want of digits.
    if (i != s.size()) return false;
    // from_chars does not take a "+" in the exponent's place before digits only when the
    // mantissa starts with "."; normalise that one case.
    std::string body = s.substr(start);
    // At least one digit was found, so the body isn't empty. The sign was left out because
    // from_chars takes no leading "+"; it is applied at the end.
    if (body[0] == '.') body.insert(body.begin(), '0');
    double v = 0;
    const auto r = std::from_chars(body.data(), body.data() + body.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is refused by the range checks of the callers.
        const double probe = std::strtod(body.c_str(), nullptr);
        if (std::isinf(probe)) return false;
        v = probe;
    } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
        return false;
    }
    out = negative ? -v : v;
    return true;
}

} // namespace

std::string TBicVariant::ToText() const {
    std::string s;
    AppendText(s);
    return s;
}

// Gives the text without copying it, so the view lasts only as long as the stored text. Types that
// aren't text give an empty view, even where ToText would have something to show.
std::string_view TBicVariant::TextView() const {
    switch (FType) {
    case TypeSTRING:
    case TypeTEXT:
    case TypeRESREF:
        return TextField(FType);
    case TypeSTRREF:
        return StrRef().FirstTextView();
    default:
        return {};
    }
}

// Appends to OUT and leaves what is there, so a caller can build a longer text without
// temporaries.
void TBicVariant::AppendText(std::string& out) const {
    switch (FType) {
    case TypeUINT8:
    case TypeUINT16:
    case TypeUINT32:
        AppendNumber(out, ScalarBits(FType));
        return;
    case TypeINT8:
    case TypeINT16:
    case TypeINT32:
    case TypeUINT64:
    case TypeINT64:
        // UINT64 is shown as signed too: with all bits set it prints "-1". FromText reads that
        // back to the same bits.
        AppendNumber(out, static_cast<std::int64_t>(ScalarBits(FType)));
        return;
    case TypeFLOAT:
    case TypeDOUBLE: {
        char buf[MaxFloatText];
        out.append(buf, PutFloat(buf, AsFloat()));
        return;
    }
    case TypeSTRING:
    case TypeTEXT:
    case TypeRESREF:
    case TypeSTRREF:
        out += TextView();
        return;
    case TypeDATREF: {
        static const char hex[] = "0123456789ABCDEF";
        const auto& bytes = Bytes();
        // Each byte takes two digits and a blank, the last one included: 0A and FF give "0A FF ".
        // FromText doesn't read this form.
        out.reserve(out.size() + bytes.size() * 3);
        for (std::uint8_t b : bytes) {
            out += hex[b >> 4];
            out += hex[b & 15];
            out += ' ';
        }
        return;
    }
    case TypeCAPREF:
    case TypeLIST:
        // Structs and lists show their Reference number, not their contents.
        AppendNumber(out, Reference);
        return;
    default:
        return;
    }
}

// Writes no NUL and answers the end, or null for a type that has no number form. The caller must
// provide at least MaxFloatText characters for the floating types and 20 for the others.
char* TBicVariant::PutNumberText(char* p) const {
    // In step with AppendText.
    switch (FType) {
    case TypeUINT8:
    case TypeUINT16:
    case TypeUINT32:
        return std::to_chars(p, p + 20, ScalarBits(FType)).ptr;
    case TypeINT8:
    case TypeINT16:
    case TypeINT32:
    case TypeUINT64:
    case TypeINT64:
        return std::to_chars(p, p + 20, static_cast<std::int64_t>(ScalarBits(FType))).ptr;
    case TypeCAPREF:
    case TypeLIST:
        return std::to_chars(p, p + 20, Reference).ptr;
    case TypeFLOAT:
    case TypeDOUBLE:
        return PutFloat(p, AsFloat());
    default:
        return nullptr;
    }
}

// Reads S as the current type. When it answers false the value is unchanged. True doesn't prove
// that S was stored: *TEXT*, structs and lists accept anything and ignore it.
bool TBicVariant::FromText(const std::string& s) {
    std::int64_t n = 0;
    double x = 0;
    switch (FType) {
    case TypeUINT8:
    case TypeUINT16: {
        if (!ParseInteger(s, 64, n)) return false;
        // A negative number turns into a large one here, so "-1" becomes 4294967295 and fails the
        // range test.
        const std::uint32_t low = static_cast<std::uint32_t>(n);
        if (low > (FType == TypeUINT8 ? 255u : 65535u)) return false;
        SetScalarBits(FType, low);
        return true;
    }
    case TypeUINT32:
        if (!ParseInteger(s, 64, n)) return false;
        // Keeps the low 32 bits, so "-1" is stored as 4294967295.
        SetScalarBits(FType, static_cast<std::uint32_t>(n));
        return true;
    case TypeINT8:
    case TypeINT16:
    case TypeINT32: {
        // Hexadecimal is read as a 32-bit pattern whatever the type: for an INT8, "$FFFFFFFF" is
        // -1, but "$FF" is 255 and is refused.
        if (!ParseInteger(s, 32, n)) return false;
        const std::int64_t lo = FType == TypeINT8 ? -128 : FType == TypeINT16 ? -32768 : INT32_MIN;
        const std::int64_t hi = FType == TypeINT8 ? 127 : FType == TypeINT16 ? 32767 : INT32_MAX;
        if (n < lo || n > hi) return false;
        SetScalarBits(FType, static_cast<std::uint64_t>(n));
        return true;
    }
    case TypeUINT64:
    case TypeINT64:
        // Decimal texts stop at the signed limit for both types; the upper half of UINT64 is
        // reached through hexadecimal or a negative number.
        if (!ParseInteger(s, 64, n)) return false;
        SetScalarBits(FType, static_cast<std::uint64_t>(n));
        return true;
    case TypeFLOAT:
        // The bound lies just under the largest float, so the cast in SetFloat can't give
        // infinity.
        if (!ParseFloat(s, x) || x < -3.4e38 || x > 3.4e38) return false;
        SetFloat(x);
        return true;
    case TypeDOUBLE:
        if (!ParseFloat(s, x) || x < -1.7e308 || x > 1.7e308) return false;
        SetFloat(x);
        return true;
    case TypeSTRING:
        SetTextField(TypeSTRING, s);
        return true;
    case TypeRESREF:
        if (s.size() > 16) return false;
        SetTextField(TypeRESREF, s);
        return true;
    case TypeSTRREF:
        // Replaces the first string alone. A StrRef without strings ignores the text and still
        // counts as success.
        if (StrRef().Count() > 0) StrRef().SetFirstText(s);
        return true;
    case TypeDATREF:
        return false;
    default:
        return true;
    }
}

// Converts by way of text: an INT32 of 7 made a STRING becomes "7". The text has to be taken
// first, because the steps after it empty or re-file the old payload.
void TBicVariant::ChangeType(std::uint8_t t) {
    const std::string text = ToText();
    // The test on the slot keeps StrRef() from creating an object just to reset it. Emptied bytes
    // count as a default payload, so a compact DATREF can change type without going full.
    if (FType == TypeSTRREF && (FFull || Slot.StrRef))
        StrRef().Reset(false);
    else if (FType == TypeDATREF)
        SetBytes({});
    // The text is parsed under the new type, so this comes first. If it is refused the field keeps
    // what it has: an INT32 of 300 made a UINT8 goes full and shows the UINT8 default.
    SwitchType(t);
    (void)FromText(text);
}

// ---- TBicVariant: byte forms -----------------------------------------------------------------

void TBicVariant::InitScalar(std::uint8_t t, std::uint64_t bits) {
    // The short way below is only for a value that holds nothing; otherwise it would overwrite a
    // payload without freeing it.
    if (FType != TypeINVALID || FFull || Slot.Bits != 0 || !IsScalar(t)) {
        SwitchType(t);
        SetScalarBits(t, bits);
        return;
    }
    FType = t; // nothing held yet: no payload to free, the slot takes the bits
    Slot.Bits = Canonical(t, bits);
}

// TypeVARIANT means the value keeps the type it has. With a bad width or too few bytes left,
// nothing is read and the type isn't changed either.
void TBicVariant::ReadInline(TMemoryStream& stream, std::uint8_t type, int width) {
    if (width < 1 || width > 8 || stream.Remaining() < width) return;
    const std::uint8_t t = type == TypeVARIANT ? FType : type;
    SwitchType(t);
    // The type has been switched by now, but no bytes are taken from the stream.
    if (!IsScalar(t)) return;
    std::uint8_t b[8] = {};
    stream.Read(b, static_cast<std::size_t>(width));
    std::uint64_t raw = 0;
    // The lowest byte comes first in the stream, whatever the machine's own order: 2C 01 gives
    // 0x012C, which is 300. Bytes beyond the type's width are cut off by SetScalarBits.
    for (int i = width - 1; i >= 0; --i)
        raw = (raw << 8) | b[i];
    SetScalarBits(t, raw);
}

void TBicVariant::WriteValue(TMemoryStream& stream) const {
    WriteValueAs(stream, FType);
}

// TYPE may differ from the value's own. Nothing is converted then: a compact value writes the
// default or empty form of TYPE, a full one writes the field it keeps for it.
void TBicVariant::WriteValueAs(TMemoryStream& stream, std::uint8_t type) const {
    if (IsInlineType(type)) {
        stream.WriteUInt32(InlineWordAs(type));
        return;
    }
    switch (type) {
    case TypeUINT64:
    case TypeINT64:
    case TypeDOUBLE: {
        const std::uint64_t v = ScalarBits(type);
        // The low word goes first.
        stream.WriteUInt32(static_cast<std::uint32_t>(v));
        stream.WriteUInt32(static_cast<std::uint32_t>(v >> 32));
        break;
    }
    case TypeSTRING: {
        const std::string_view s = TextField(TypeSTRING);
        stream.WriteUInt32(static_cast<std::uint32_t>(s.size()));
        stream.WriteText(s);
        break;
    }
    case TypeRESREF: {
        const std::string_view s = TextField(TypeRESREF);
        // The text is cut to the same length, so the length byte always matches what follows it.
        const std::size_t n = s.size() > 255 ? 255 : s.size(); // an 8-bit length
        stream.WriteByte(static_cast<std::uint8_t>(n));
        stream.WriteText(s.substr(0, n));
        break;
    }
    case TypeSTRREF: {
        // The StrRef is held behind a pointer, so the write can record its TotalSize.
        TBicStrRef* ref = FFull ? &Slot.All->StrRef : FType == TypeSTRREF ? Slot.StrRef : nullptr;
        if (ref) {
            ref->WriteTo(stream);
        } else {
            // The same 12 bytes an empty StrRef would write: size 8, no reference, no strings.
            stream.WriteInt32(8);
            stream.WriteUInt32(0xFFFFFFFFu);
            stream.WriteInt32(0);
        }
        break;
    }
    case TypeDATREF: {
        const auto& bytes = Bytes();
        stream.WriteUInt32(static_cast<std::uint32_t>(bytes.size()));
        stream.Write(bytes.data(), bytes.size());
        break;
    }
    default:
        break;
    }
}

// Kept in step with WriteValueAs, case by case.
std::size_t TBicVariant::FieldDataSizeAs(std::uint8_t type) const {
    // Inline types fall to the default and count as 0, although WriteValueAs writes a word for
    // them. A STRING of "abc" counts 4 + 3 = 7.
    switch (type) {
    case TypeUINT64:
    case TypeINT64:
    case TypeDOUBLE:
        return 8;
    case TypeSTRING:
        return 4 + TextField(TypeSTRING).size();
    case TypeRESREF: {
        const std::size_t n = TextField(TypeRESREF).size();
        return 1 + (n > 255 ? 255 : n);
    }
    case TypeSTRREF: {
        const TBicStrRef* ref = FFull                 ? &Slot.All->StrRef
                                : FType == TypeSTRREF ? Slot.StrRef
                                                      : nullptr;
        // Without an object the size is that of the three words written in its place.
        return ref ? ref->ByteSize() : 12;
    }
    case TypeDATREF:
        return 4 + Bytes().size();
    default:
        return 0;
    }
}

} // namespace vesk
