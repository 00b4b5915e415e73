// The JSON form of a structure: the writer, and the reader with its own small parser (the
// structure library stands on the standard library alone). See Header_Json.h for the layout.
#include "structures/Header_Json.h"

#include "structures/Class_NwnData.h"
#include "structures/Header_CodePages.h"
#include "structures/Header_NwnData.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace vesk {

namespace {

// ---- shared --------------------------------------------------------------------------------

const char* const TypeNames[] = {
    "byte",  "char",   "word",       "short",  "dword",         "int",  "dword64", "int64",
    "float", "double", "cexostring", "resref", "cexolocstring", "void", "struct",  "list"};
// The structure code of a top-level entry. The writer leaves "__struct_id" out when the root has
// this code, and the reader starts its root from the same value, so both directions must keep
// using one constant.
constexpr std::uint32_t RootCode = 0xFFFFFFFFu;
// Counted in bytes. The reader refuses longer labels, and its error message spells the 16 out by
// hand, so change both together.
constexpr std::size_t MaxLabel = 16;
constexpr int MaxDepth = TNwnData::MaxNestingDepth;

// A digit's position is its 6-bit value. The writer indexes the table and the reader searches it
// with strchr, so the order matters and the terminating zero must stay.
const char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// ---- writer ----------------------------------------------------------------------------------

class TJsonWriter {
public:
    // Only the pointer is kept, so what it points to must outlive the writer.
    TJsonWriter(const char16_t* upper) : Upper(upper) {}
    // Each method appends to this one buffer and nothing is taken back, so text appears in call
    // order. StructureToJson moves it out at the end.
    std::string Out;

    // Writes the outermost object. The data type goes first, then the structure code if it is
    // unusual, then the fields one level in.
    void Root(const std::string& signature, TBicEntry* top) {
        Out += "{\n";
        Indent(1);
        Out += "\"__data_type\": ";
        String(Trimmed(signature));
        // An ordinary root has nothing written here and the reader supplies 0xFFFFFFFF again. A
        // root with code 5, for example, gets "__struct_id": 5.
        if (top->Code != RootCode) {
            Out += ",\n";
            Indent(1);
            Out += "\"__struct_id\": ";
            Number(top->Code);
        }
        // "__data_type" is already out, so even the first field must begin with a comma.
        Fields(top, 1, true);
        Out += "\n}\n";
    }

private:
    const char16_t* Upper;

    static std::string Trimmed(const std::string& signature) {
        // The signature as the file holds it, four characters ("UTI ").
        std::string s = signature.substr(0, 4);
        // A short signature such as "UTI" is padded to "UTI ", because the reader accepts exactly
        // four bytes.
        while (s.size() < 4)
            s += ' ';
        return s;
    }
    void Indent(int depth) { Out.append(static_cast<std::size_t>(depth) * 2, ' '); }
    // std::to_chars ignores the locale. The longest 64-bit integer takes 20 characters, so the
    // buffer cannot run out and the result code needs no check.
    template <class N> void Number(N n) {
        char buffer[32];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, n);
        Out.append(buffer, r.ptr);
    }
    // The type F decides the digits: 0.1 held as a float prints "0.1", while the same value
    // widened to double would print "0.10000000149011612". Callers must therefore narrow a float
    // before calling.
    template <class F> void Real(F x) {
        if (std::isnan(x)) {
            // Standard JSON has no word for this or for the infinities. The parser below accepts
            // the same three spellings, so such values survive a round trip, though a NaN loses
            // its sign and payload.
            Out += "NaN";
            return;
        }
        if (std::isinf(x)) {
            Out += x < 0 ? "-Infinity" : "Infinity";
            return;
        }
        char buffer[64];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, x); // shortest round trip
        const std::string_view digits(buffer, static_cast<std::size_t>(r.ptr - buffer));
        Out += digits;
        // Marks a whole value as a real: 1 becomes "1.0", while "1e+20" already has an exponent
        // and stays as it is. The reader goes by the "type" member and does not depend on this.
        if (digits.find_first_of(".eE") == std::string_view::npos) Out += ".0";
    }
    // Quotes and escapes a text. Values are first converted from the code page to UTF-8; with
    // codePage false the bytes go out unconverted, which is how labels are written.
    void String(std::string_view bytes, bool codePage = true) {
        const std::string text = codePage ? CodePageToUtf8(bytes, Upper) : std::string(bytes);
        Out += '"';
        for (const char ch : text) {
            // Without the cast, a platform with signed char would see UTF-8 bytes from 0x80 up as
            // negative, and they would fall into the control character branch below.
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
            case '"':
                Out += "\\\"";
                break;
            case '\\':
                Out += "\\\\";
                break;
            case '\n':
                Out += "\\n";
                break;
            case '\r':
                Out += "\\r";
                break;
            case '\t':
                Out += "\\t";
                break;
            case '\b':
                Out += "\\b";
                break;
            case '\f':
                Out += "\\f";
                break;
            default:
                if (c < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    Out += "\\u00";
                    Out += hex[c >> 4];
                    Out += hex[c & 15];
                } else {
                    Out += ch;
                }
            }
        }
        Out += '"';
    }
    // Packs three bytes into 24 bits and cuts them into four 6-bit digits, highest first. Bytes 01
    // 02 03 give the values 0, 16, 8, 3 and so "AQID". Empty input gives an empty string.
    void Base64(const std::vector<std::uint8_t>& bytes) {
        Out += '"';
        std::size_t i = 0;
        // Written as i + 3 rather than size() - 3, which would wrap round for fewer than three
        // bytes.
        for (; i + 3 <= bytes.size(); i += 3) {
            const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) |
                                    bytes[i + 2];
            for (int s = 18; s >= 0; s -= 6)
                Out += Base64Digits[(v >> s) & 63];
        }
        // One byte left over fills two digits, the last four bits being zero: FF gives 63 and 48,
        // written "/w==".
        if (bytes.size() - i == 1) {
            const std::uint32_t v = std::uint32_t{bytes[i]} << 16;
            Out += Base64Digits[(v >> 18) & 63];
            Out += Base64Digits[(v >> 12) & 63];
            Out += "==";
        } else if (bytes.size() - i == 2) {
            // Two bytes left over fill three digits, the last two bits being zero: FF FF gives 63,
            // 63 and 60, written "//8=".
            const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
            Out += Base64Digits[(v >> 18) & 63];
            Out += Base64Digits[(v >> 12) & 63];
            Out += Base64Digits[(v >> 6) & 63];
            Out += '=';
        }
        Out += '"';
    }

    // The Elements of an Entry as members of the object already open at Depth; First says
    // whether a member was written before them.
    void Fields(TBicEntry* entry, int depth, bool afterOther) {
        bool first = !afterOther;
        for (int i = 0; i < entry->ElementCount(); ++i) {
            TBicElement* e = entry->ElementAt(i);
            // Skipped before the separator is written, so a missing element leaves no stray comma
            // and does not use up the first place.
            if (!e) continue;
            Out += first ? "\n" : ",\n";
            first = false;
            Indent(depth);
            String(e->Label.str(), false);
            Out += ": ";
            Element(e, depth);
        }
    }
    // Starts at the current position and ends right after the brace, with no line break. The
    // caller indents before it and separates after it; depth is the level of the closing brace.
    void Entry(TBicEntry* entry, int depth) {
        Out += "{\n";
        Indent(depth + 1);
        Out += "\"__struct_id\": ";
        Number(entry->Code);
        Fields(entry, depth + 1, true);
        Out += '\n';
        Indent(depth);
        Out += '}';
    }
    // Writes one field as an object with "type" and "value". Structs and lists lead back through
    // Entry and Fields to this method, so the recursion is as deep as the structure.
    void Element(TBicElement* e, int depth) {
        // TypeTEXT goes out under the name of TypeSTRING, so a field of that type comes back as
        // TypeSTRING after a round trip.
        const std::uint8_t type =
            e->Type == TypeTEXT ? static_cast<std::uint8_t>(TypeSTRING) : e->Type;
        const TBicVariant& v = e->Value;
        Out += "{\n";
        // A struct's code is written here beside the type and again inside the value by Entry. The
        // reader prefers the inner one. A null struct gets code 0 and the value "{}", which reads
        // back as an empty struct with code 0.
        if (type == TypeCAPREF) {
            const std::uint32_t code = v.Struct() ? v.Struct()->Code : 0;
            Indent(depth + 1);
            Out += "\"__struct_id\": ";
            Number(code);
            Out += ",\n";
        }
        Indent(depth + 1);
        Out += "\"type\": \"";
        // The type number is the index into TypeNames. A number past TypeLIST gets a name the
        // reader rejects, so such a file does not load again.
        Out += type <= TypeLIST ? TypeNames[type] : "invalid";
        Out += "\",\n";
        Indent(depth + 1);
        // Binary data has its own key, and the reader looks for exactly this key for that type.
        Out += type == TypeDATREF ? "\"value64\": " : "\"value\": ";
        switch (type) {
        case TypeUINT8:
        case TypeUINT16:
        case TypeUINT32:
            // The cast shows the stored bits as unsigned: a dword held as -1 is written
            // 4294967295. The reader casts the other way.
            Number(static_cast<std::uint32_t>(v.AsInteger()));
            break;
        case TypeINT8:
        case TypeINT16:
        case TypeINT32:
            Number(v.AsInteger());
            break;
        case TypeUINT64:
            Number(static_cast<std::uint64_t>(v.AsInt64()));
            break;
        case TypeINT64:
            Number(v.AsInt64());
            break;
        case TypeFLOAT:
            // Narrowing to float selects the float version of Real and with it the short digits.
            Real(static_cast<float>(v.AsFloat()));
            break;
        case TypeDOUBLE:
            Real(v.AsFloat());
            break;
        case TypeSTRING:
            String(v.TextView());
            break;
        case TypeRESREF:
            String(v.ResRefText());
            break;
        case TypeSTRREF:
            LocalisedString(v.StrRef(), depth + 1);
            break;
        case TypeDATREF:
            Base64(v.Bytes());
            break;
        case TypeCAPREF:
            if (v.Struct()) {
                Entry(v.Struct(), depth + 1);
            } else {
                Out += "{}";
            }
            break;
        case TypeLIST:
            List(v.List(), depth + 1);
            break;
        default:
            Out += "null";
        }
        Out += '\n';
        Indent(depth);
        Out += '}';
    }
    // Writes an object with an optional "id" and one member per language. A string reference of
    // 0xFFFFFFFF means there is none and is never written; with no texts either, the object is
    // just "{}".
    void LocalisedString(const TBicStrRef& strings, int depth) {
        if (strings.StringRef == 0xFFFFFFFFu && strings.Count() == 0) {
            Out += "{}";
            return;
        }
        Out += "{";
        bool first = true;
        // Begins each member with the right separator, so "id" and the languages can follow each
        // other whether or not "id" is there.
        auto member = [&] {
            Out += first ? "\n" : ",\n";
            first = false;
            Indent(depth + 1);
        };
        if (strings.StringRef != 0xFFFFFFFFu) {
            member();
            Out += "\"id\": ";
            Number(strings.StringRef);
        }
        for (int i = 0; i < strings.Count(); ++i) {
            member();
            // JSON names must be strings, so the language number is put in quotes. It goes through
            // Number alone because digits need no escaping.
            Out += '"';
            Number(strings.LanguageAt(i));
            Out += "\": ";
            String(strings.TextAt(i));
        }
        Out += '\n';
        Indent(depth);
        Out += '}';
    }
    void List(TBicList* list, int depth) {
        // A null list and an empty one look the same in the file, and both read back as an empty
        // list.
        if (!list || list->Count() == 0) {
            Out += "[]";
            return;
        }
        Out += "[\n";
        for (int i = 0; i < list->Count(); ++i) {
            if (i) Out += ",\n";
            Indent(depth + 1);
            Entry(list->EntryAt(i), depth + 1);
        }
        Out += '\n';
        Indent(depth);
        Out += ']';
    }
};

// ---- parser ------------------------------------------------------------------------------------

struct TJson {
    enum TKind : std::uint8_t { Null, Bool, Number, String, Object, Array } Kind = Null;
    // Where the value starts, counted from 1. TBuilder reports its errors with these, long after
    // the parser has moved on.
    int Line = 0, Column = 0;
    std::string Text; // a string's UTF-8 text, a number's literal, "true"/"false"
    // An object's members in their order: names and values side by side (a vector of pairs
    // would hold the type before it is complete).
    std::vector<std::string> Names;
    // Values[i] belongs to Names[i]; the two vectors must grow together.
    std::vector<TJson> Values;
    std::vector<TJson> Items;

    // A linear search that returns the first match, or null. If a name occurs twice the later one
    // is not seen here, whereas TBuilder::Fields walks through both. The pointer leads into Values
    // and lasts only while this object is unchanged.
    const TJson* Find(std::string_view key) const {
        for (std::size_t i = 0; i < Names.size(); ++i)
            if (Names[i] == key) return &Values[i];
        return nullptr;
    }
};

// Thrown by both the parser and the builder. It does not derive from std::exception, so
// StructureFromJson needs a separate catch for it.
struct TJsonError {
    int Line, Column;
    std::string What;
};

// A recursive descent parser that goes through the text once and builds the whole TJson tree. Pos
// is the next byte to read, and an error is thrown from any depth, so no method returns a failure.
class TParser {
public:
    explicit TParser(std::string_view text) : Text(text) {}

    // Exactly one value is allowed, with blanks around it. Any kind of value passes here; that it
    // must be an object is checked by TBuilder::Root.
    TJson Document() {
        SkipBlanks();
        TJson value = Value(0);
        SkipBlanks();
        if (Pos < Text.size()) Fail("text after the end of the document");
        return value;
    }

private:
    // A view without a copy: the caller's text must stay alive while parsing. The tree holds its
    // own strings and does not need it afterwards.
    std::string_view Text;
    std::size_t Pos = 0;
    int Line = 1;
    // Line and LineStart are updated in SkipBlanks alone. That is enough because a raw line break
    // is accepted nowhere else; inside a string it is an error.
    std::size_t LineStart = 0;

    // The column counts bytes, not characters, starting at 1: with LineStart 10 and Pos 12 it is
    // 3.
    [[noreturn]] void Fail(const std::string& what) const {
        throw TJsonError{Line, static_cast<int>(Pos - LineStart) + 1, what};
    }
    // Only "\n" starts a new line. "\r" is an ordinary blank, so a line ending of "\r\n" counts
    // once.
    void SkipBlanks() {
        while (Pos < Text.size()) {
            const char c = Text[Pos];
            if (c == '\n') {
                ++Line;
                LineStart = ++Pos;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++Pos;
            } else {
                break;
            }
        }
    }
    bool Take(char c) {
        if (Pos < Text.size() && Text[Pos] == c) {
            ++Pos;
            return true;
        }
        return false;
    }
    // Moves on only after a full match. What follows the word is not looked at: in "truex" the
    // "true" is taken and the "x" then fails in the caller.
    bool TakeWord(std::string_view word) {
        if (Text.substr(Pos, word.size()) != word) return false;
        Pos += word.size();
        return true;
    }
    // Parses the value at Pos, which must not be a blank, or the recorded position would be wrong.
    // Depth counts JSON levels, not structures: the document is 0, a field's object 1 and that
    // field's value 2.
    TJson Value(int depth) {
        // Checked before anything is read, so deeply nested input ends in an error instead of
        // using up the stack.
        if (depth > MaxDepth) Fail("nested too deeply");
        TJson v;
        v.Line = Line;
        v.Column = static_cast<int>(Pos - LineStart) + 1;
        if (Pos >= Text.size()) Fail("the document ends where a value was expected");
        const char c = Text[Pos];
        if (c == '{') {
            ++Pos;
            v.Kind = TJson::Object;
            SkipBlanks();
            // The empty object must be handled before the loop, since after a comma the loop
            // insists on another name. That is also why a trailing comma is refused.
            if (Take('}')) return v;
            for (;;) {
                SkipBlanks();
                if (Pos >= Text.size() || Text[Pos] != '"')
                    Fail("a member name in quotes expected");
                std::string key = StringBody();
                SkipBlanks();
                if (!Take(':')) Fail("':' expected after the member name");
                SkipBlanks();
                v.Names.push_back(std::move(key));
                // The name is already stored and its value joins it only when the nested call
                // returns. If that call throws, the half-filled object is dropped with it.
                v.Values.push_back(Value(depth + 1));
                SkipBlanks();
                if (Take('}')) return v;
                if (!Take(',')) Fail("',' or '}' expected");
            }
        }
        if (c == '[') {
            ++Pos;
            v.Kind = TJson::Array;
            SkipBlanks();
            if (Take(']')) return v;
            for (;;) {
                SkipBlanks();
                v.Items.push_back(Value(depth + 1));
                SkipBlanks();
                if (Take(']')) return v;
                if (!Take(',')) Fail("',' or ']' expected");
            }
        }
        if (c == '"') {
            v.Kind = TJson::String;
            v.Text = StringBody();
            return v;
        }
        for (const std::string_view word : {"true", "false"}) {
            if (TakeWord(word)) {
                v.Kind = TJson::Bool;
                v.Text = std::string(word);
                return v;
            }
        }
        // Kind is Null from the start, so there is nothing to set.
        if (TakeWord("null")) return v;
        // Must come before the number branch: that branch takes the minus of "-Infinity" and then
        // demands a digit.
        for (const std::string_view word : {"NaN", "Infinity", "-Infinity"}) {
            if (TakeWord(word)) {
                v.Kind = TJson::Number;
                v.Text = std::string(word);
                return v;
            }
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            const std::size_t start = Pos;
            Take('-');
            if (Pos >= Text.size() || !(Text[Pos] >= '0' && Text[Pos] <= '9'))
                Fail("a digit expected");
            // A loose scan that only finds where the literal ends, so "1.2.3" passes. Integer and
            // Real refuse it later, because they require the conversion to use every character.
            // Keeping the text also spares 64-bit integers a rounding through double.
            while (Pos < Text.size() &&
                   ((Text[Pos] >= '0' && Text[Pos] <= '9') || Text[Pos] == '.' ||
                    Text[Pos] == 'e' || Text[Pos] == 'E' || Text[Pos] == '+' || Text[Pos] == '-'))
                ++Pos;
            v.Kind = TJson::Number;
            v.Text = std::string(Text.substr(start, Pos - start));
            return v;
        }
        Fail(std::string("unexpected character '") + c + "'");
    }
    // Appends one code point as one to four bytes. 0x20AC, for example, falls in the third range
    // and becomes E2 82 AC. The surrogate check in StringBody keeps halves of pairs out, and the
    // largest pair gives 0x10FFFF.
    static void PutUtf8(std::string& out, std::uint32_t c) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    // Reads four digits in either case and moves past them. Pos never exceeds the text's size, so
    // the subtraction in the length check cannot wrap.
    std::uint32_t Hex4() {
        if (Text.size() - Pos < 4) Fail("four hex digits expected after \\u");
        std::uint32_t n = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = Text[Pos++];
            n <<= 4;
            if (h >= '0' && h <= '9')
                n |= static_cast<std::uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f')
                n |= static_cast<std::uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                n |= static_cast<std::uint32_t>(h - 'A' + 10);
            else
                Fail("a hex digit expected after \\u");
        }
        return n;
    }
    // Expects Pos on the opening quote and leaves it after the closing one. Used for member names
    // and string values alike; bytes from 0x80 up are copied as they are.
    std::string StringBody() {
        ++Pos; // the opening quote
        std::string out;
        for (;;) {
            if (Pos >= Text.size()) Fail("the string is not closed");
            const char c = Text[Pos];
            if (c == '"') {
                ++Pos;
                return out;
            }
            if (static_cast<unsigned char>(c) < 0x20) Fail("a control character inside a string");
            if (c != '\\') {
                out.push_back(c);
                ++Pos;
                continue;
            }
            ++Pos;
            if (Pos >= Text.size()) Fail("the string is not closed");
            const char e = Text[Pos++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                std::uint32_t code = Hex4();
                // Characters above 0xFFFF come as two escapes, a high half and a low half, each
                // carrying 10 bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A
                // half on its own has no UTF-8 form and is refused.
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (!(TakeWord("\\u"))) Fail("a lone surrogate in \\u");
                    const std::uint32_t low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF) Fail("a lone surrogate in \\u");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    Fail("a lone surrogate in \\u");
                }
                PutUtf8(out, code);
                break;
            }
            default:
                Fail(std::string("unknown escape \\") + e);
            }
        }
    }
};

// ---- building the structure --------------------------------------------------------------------

class TBuilder {
public:
    // Works directly on the caller's data, so an error part way leaves it partly filled;
    // StructureFromJson clears it then.
    TBuilder(TNwnData& data, const char16_t* upper) : Data(data), Upper(upper) {}

    void Root(const TJson& doc) {
        if (doc.Kind != TJson::Object) Fail(doc, "the document is not an object");
        const TJson* type = doc.Find("__data_type");
        if (!type) Fail(doc, "\"__data_type\" is missing");
        // The length is in UTF-8 bytes and a trailing space counts, so "UTI " passes and "UTI"
        // does not.
        if (type->Kind != TJson::String || type->Text.size() != 4)
            Fail(*type, "\"__data_type\" must be a text of 4 characters");
        Data.Signature = type->Text;
        // The version is not part of the JSON, so a structure read from it gets this fixed one.
        Data.Version = "V3.2";
        TBicEntry templ;
        templ.Code = RootCode;
        if (const TJson* id = doc.Find("__struct_id")) templ.Code = StructId(*id);
        // The local entry is only a pattern. From here on the work goes on the stored entry that
        // AddCopy returns.
        TBicEntry* root = Data.Entries.AddCopy(templ);
        Fields(doc, root, 0);
        // Set last, once every field has gone in without an error.
        Data.Loaded = true;
    }

private:
    TNwnData& Data;
    const char16_t* Upper;

    [[noreturn]] static void Fail(const TJson& at, const std::string& what) {
        throw TJsonError{at.Line, at.Column, what};
    }
    // Turns a type name into its number by its place in TypeNames ("word" is 2). The order of that
    // table must therefore match the type constants up to TypeLIST.
    static std::uint8_t TypeOf(const TJson& name) {
        if (name.Kind == TJson::String)
            for (std::uint8_t t = 0; t <= TypeLIST; ++t)
                if (name.Text == TypeNames[t]) return t;
        Fail(name, "unknown type \"" + name.Text + "\"");
    }
    // Converts the literal and keeps two errors apart. "300" for a byte converts but lies outside
    // low to high, so it is out of range. "1.5" and "1e3" stop before the end and are not whole
    // numbers. The limits are compared only when the whole text was used.
    template <class N> static N Integer(const TJson& v, N low, N high, const char* type) {
        N n{};
        const char* first = v.Text.data();
        const char* last = first + v.Text.size();
        if (v.Kind != TJson::Number) Fail(v, std::string("a number expected for ") + type);
        const auto r = std::from_chars(first, last, n);
        if (r.ec == std::errc::result_out_of_range ||
            (r.ec == std::errc() && r.ptr == last && (n < low || n > high)))
            Fail(v, v.Text + " is out of range for " + type);
        if (r.ec != std::errc() || r.ptr != last)
            Fail(v, v.Text + " is not a whole number for " + type);
        return n;
    }
    static std::uint32_t StructId(const TJson& v) {
        return Integer<std::uint32_t>(v, 0, 0xFFFFFFFFu, "__struct_id");
    }
    // Accepts the writer's three special words and any decimal, with or without a point. The
    // result is a double even for a float field; single only adds the range check.
    static double Real(const TJson& v, bool single) {
        if (v.Kind != TJson::Number) Fail(v, "a number expected for a float");
        if (v.Text == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (v.Text == "Infinity") return std::numeric_limits<double>::infinity();
        if (v.Text == "-Infinity") return -std::numeric_limits<double>::infinity();
        double x = 0;
        const auto r = std::from_chars(v.Text.data(), v.Text.data() + v.Text.size(), x);
        if (r.ec != std::errc() || r.ptr != v.Text.data() + v.Text.size())
            Fail(v, v.Text + " is not a number");
        // 1e39 fits a double but not a float and is refused here instead of turning into infinity
        // later. The infinities themselves have already returned above.
        if (single && std::isfinite(x) && std::fabs(x) > std::numeric_limits<float>::max())
            Fail(v, v.Text + " is out of range for float");
        return x;
    }
    // Converts to the code page, in which the structure keeps its texts. A character that cannot
    // be converted is an error, not a silent replacement. The byte in the message counts from 1
    // within the decoded text, not within the file.
    std::string CodePageText(const TJson& v) const {
        if (v.Kind != TJson::String) Fail(v, "a text expected");
        std::string out;
        std::size_t bad = 0;
        if (!Utf8ToCodePage(v.Text, Upper, out, &bad))
            Fail(v, "the text holds a character the code page lacks, at byte " +
                        std::to_string(bad + 1));
        return out;
    }
    // Collects 6 bits per digit and puts out three bytes after every fourth. Padding may be left
    // out, but no digit may follow it; blanks and line breaks are refused.
    static std::vector<std::uint8_t> Base64(const TJson& v) {
        if (v.Kind != TJson::String) Fail(v, "base64 text expected in \"value64\"");
        std::vector<std::uint8_t> out;
        std::uint32_t bits = 0;
        int count = 0;
        std::size_t padding = 0;
        for (const char c : v.Text) {
            if (c == '=') {
                ++padding;
                continue;
            }
            const char* at = std::strchr(Base64Digits, c);
            if (!at || c == '\0' || padding) Fail(v, "not base64 text");
            bits = (bits << 6) | static_cast<std::uint32_t>(at - Base64Digits);
            if (++count == 4) {
                out.push_back(static_cast<std::uint8_t>(bits >> 16));
                out.push_back(static_cast<std::uint8_t>(bits >> 8));
                out.push_back(static_cast<std::uint8_t>(bits));
                bits = 0;
                count = 0;
            }
        }
        // A single digit left over holds only 6 bits, too few for a byte.
        if (count == 1 || padding > 2) Fail(v, "not base64 text");
        // Two digits hold 12 bits, of which the low four are filler: "/w" gives 0xFF0, shifted to
        // FF.
        if (count == 2) out.push_back(static_cast<std::uint8_t>(bits >> 4));
        // Three digits hold 18 bits, of which the low two are filler: "//8" gives 0x3FFFC, and the
        // shifts by 10 and 2 yield FF and FF.
        if (count == 3) {
            out.push_back(static_cast<std::uint8_t>(bits >> 10));
            out.push_back(static_cast<std::uint8_t>(bits >> 2));
        }
        return out;
    }

    // Passes the members on to Element in document order. Here depth counts nested structures,
    // with the root at 0.
    void Fields(const TJson& object, TBicEntry* entry, int depth) {
        if (depth > MaxDepth) Fail(object, "nested too deeply");
        for (std::size_t m = 0; m < object.Names.size(); ++m) {
            const std::string& label = object.Names[m];
            const TJson& field = object.Values[m];
            // These two names belong to the format and were already read by the caller, so no
            // field can have them as its label.
            if (label == "__data_type" || label == "__struct_id") continue;
            if (label.empty() || label.size() > MaxLabel)
                Fail(field, "the label \"" + label + "\" must have 1 to 16 characters");
            for (const char c : label)
                if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80)
                    Fail(field, "the label \"" + label + "\" must be plain ASCII");
            if (field.Kind != TJson::Object)
                Fail(field, "the field \"" + label + "\" is not an object");
            const TJson* type = field.Find("type");
            if (!type) Fail(field, "the field \"" + label + "\" has no \"type\"");
            Element(label, field, TypeOf(*type), entry, depth);
        }
    }
    // Returns a reference into the parsed document, which must outlive its use. A missing key is
    // reported at the position of the field, as there is no value to point to.
    const TJson& ValueOf(const TJson& field, const std::string& label, const char* key) {
        const TJson* v = field.Find(key);
        if (!v) Fail(field, "the field \"" + label + "\" has no \"" + key + "\"");
        return *v;
    }
    // Adds an element that has its type but no value yet, then fills it in place. Structs and
    // lists call Fields again for their contents.
    void Element(const std::string& label, const TJson& field, std::uint8_t type, TBicEntry* owner,
                 int depth) {
        TBicElement templ;
        templ.Type = type;
        templ.Value.SetType(type);
        templ.Label = label;
        templ.Owner = owner;
        // The returned address is used while further elements are added below, so it has to stay
        // valid when the structure grows.
        TBicElement* e = Data.AddElement(&templ);
        TBicVariant& v = e->Value;
        const char* name = TypeNames[type];
        switch (type) {
        case TypeUINT8:
            // Read as a 64-bit number so that -1 or 256 is reported as out of range rather than
            // wrapped. The other small types below do the same.
            v.SetInteger(Integer<std::int64_t>(ValueOf(field, label, "value"), 0, 255, name) &
                         0xFF);
            break;
        case TypeINT8:
            v.SetInteger(static_cast<std::int32_t>(
                Integer<std::int64_t>(ValueOf(field, label, "value"), -128, 127, name)));
            break;
        case TypeUINT16:
            v.SetInteger(static_cast<std::int32_t>(
                Integer<std::int64_t>(ValueOf(field, label, "value"), 0, 65535, name)));
            break;
        case TypeINT16:
            v.SetInteger(static_cast<std::int32_t>(
                Integer<std::int64_t>(ValueOf(field, label, "value"), -32768, 32767, name)));
            break;
        case TypeUINT32:
            // Values above 2147483647 are stored as the same 32 bits in a signed integer:
            // 4294967295 becomes -1. The writer reverses this.
            v.SetInteger(static_cast<std::int32_t>(static_cast<std::uint32_t>(
                Integer<std::int64_t>(ValueOf(field, label, "value"), 0, 0xFFFFFFFFll, name))));
            break;
        case TypeINT32:
            v.SetInteger(static_cast<std::int32_t>(Integer<std::int64_t>(
                ValueOf(field, label, "value"), std::numeric_limits<std::int32_t>::min(),
                std::numeric_limits<std::int32_t>::max(), name)));
            break;
        case TypeUINT64:
            // Must be read as unsigned, since the upper half of the range does not fit a signed
            // 64-bit integer. The cast keeps the bits.
            v.SetInt64(static_cast<std::int64_t>(
                Integer<std::uint64_t>(ValueOf(field, label, "value"), 0,
                                       std::numeric_limits<std::uint64_t>::max(), name)));
            break;
        case TypeINT64:
            v.SetInt64(Integer<std::int64_t>(ValueOf(field, label, "value"),
                                             std::numeric_limits<std::int64_t>::min(),
                                             std::numeric_limits<std::int64_t>::max(), name));
            break;
        case TypeFLOAT:
            v.SetFloat(Real(ValueOf(field, label, "value"), true));
            break;
        case TypeDOUBLE:
            v.SetFloat(Real(ValueOf(field, label, "value"), false));
            break;
        case TypeSTRING:
            v.SetText(CodePageText(ValueOf(field, label, "value")));
            break;
        case TypeRESREF: {
            const TJson& value = ValueOf(field, label, "value");
            const std::string text = CodePageText(value);
            // Measured after the conversion, so the limit applies to the stored bytes and not to
            // the UTF-8 bytes in the file.
            if (text.size() > 16)
                Fail(value, "the resref \"" + value.Text + "\" is longer than 16");
            v.SetText(text);
            break;
        }
        case TypeSTRREF:
            LocalisedString(ValueOf(field, label, "value"), v.StrRef());
            break;
        case TypeDATREF:
            v.SetBytes(Base64(ValueOf(field, label, "value64")));
            break;
        case TypeCAPREF: {
            const TJson& value = ValueOf(field, label, "value");
            if (value.Kind != TJson::Object) Fail(value, "a struct's value must be an object");
            TBicEntry nested;
            nested.Code = 0;
            // The code inside the value wins, then the one beside "type"; with neither it stays 0.
            // The writer puts out both, so after editing by hand the inner one counts.
            if (const TJson* id = value.Find("__struct_id"))
                nested.Code = StructId(*id);
            else if (const TJson* outer = field.Find("__struct_id"))
                nested.Code = StructId(*outer);
            TBicEntry* entry = Data.Entries.AddCopy(nested);
            e->Value.SetStruct(entry);
            Fields(value, entry, depth + 1);
            break;
        }
        case TypeLIST: {
            const TJson& value = ValueOf(field, label, "value");
            if (value.Kind != TJson::Array) Fail(value, "a list's value must be an array");
            TBicList list;
            list.OwnerElement = e;
            // The stored list, not the local one, must be the parent of the entries. It stays in
            // use over the whole loop, while nested fields may add more lists.
            TBicList* made = Data.AddList(&list);
            for (const TJson& item : value.Items) {
                if (item.Kind != TJson::Object) Fail(item, "a list holds objects only");
                TBicEntry entry;
                entry.ParentList = made;
                entry.Code = 0;
                if (const TJson* id = item.Find("__struct_id")) entry.Code = StructId(*id);
                // The entry is stored first and then filled, so its fields get the stored entry as
                // their owner.
                Fields(item, Data.AddEntry(&entry), depth + 1);
            }
            break;
        }
        default:
            break;
        }
    }
    // Every name other than "id" must be a language number. Reset comes first so that the texts go
    // into a cleared value.
    void LocalisedString(const TJson& value, TBicStrRef& strings) const {
        if (value.Kind != TJson::Object) Fail(value, "a cexolocstring's value must be an object");
        strings.Reset(true);
        for (std::size_t m = 0; m < value.Names.size(); ++m) {
            const std::string& key = value.Names[m];
            const TJson& text = value.Values[m];
            if (key == "id") {
                strings.StringRef = Integer<std::uint32_t>(text, 0, 0xFFFFFFFFu, "id");
                continue;
            }
            std::int32_t language = -1;
            const auto r = std::from_chars(key.data(), key.data() + key.size(), language);
            // from_chars takes no leading blank or plus sign, and the pointer check refuses
            // trailing text, so "0" passes while "+1", "1a" and "-1" do not.
            if (r.ec != std::errc() || r.ptr != key.data() + key.size() || language < 0)
                Fail(text, "\"" + key + "\" is not a language number");
            strings.AddString(CodePageText(text), language);
        }
    }
};

} // namespace

// Writes the whole structure, or only the part under top if one is given. An empty signature means
// the structure's own is used.
std::string StructureToJson(TNwnData& data, const char16_t* upper, TBicEntry* top,
                            const std::string& signature) {
    data.EnsureNumbers();
    TBicEntry* root = top ? top : data.RootEntry();
    const std::string& sig = signature.empty() ? data.Signature : signature;
    TJsonWriter writer(upper);
    if (!root) return "{\n  \"__data_type\": \"" + sig.substr(0, 4) + "\"\n}\n";
    writer.Root(sig, root);
    // Out is a member of a local object, not a local itself, so without the move the whole text
    // would be copied.
    return std::move(writer.Out);
}

// A quick guess from the first byte that is not blank; the rest is not checked. Only "{" counts,
// since the reader needs an object, so an array gives false. Text made of blanks alone gives false
// too.
bool LooksLikeJson(std::string_view head) {
    std::size_t i = 0;
    if (head.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < head.size() &&
           (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return i < head.size() && head[i] == '{';
}

bool IsJsonFileName(std::string_view fileName) {
    // The length test comes first because the subtraction would wrap for shorter names. It also
    // means that ".json" with nothing before it does not count.
    return fileName.size() > 5 &&
           LowerCase(std::string(fileName.substr(fileName.size() - 5))) == ".json";
}

// Replaces the contents of data with the parsed document. On failure it returns false with the
// reason in error; on success error is left untouched.
bool StructureFromJson(TNwnData& data, std::string_view json, const char16_t* upper,
                       std::string& error) {
    // The old contents go before parsing begins, so they are lost even if the text turns out to be
    // unreadable.
    data.Clear();
    try {
        TParser parser(json);
        // The whole text is parsed before anything is built, so a syntax error is found while data
        // is still empty.
        const TJson doc = parser.Document();
        TBuilder(data, upper).Root(doc);
        data.EnsureNumbers();
        return true;
    } catch (const TJsonError& e) {
        // Removes whatever the builder had added before the error, so that no partial structure is
        // left behind.
        data.Clear();
        data.Loaded = false;
        error = "line " + std::to_string(e.Line) + ", column " + std::to_string(e.Column) + ": " +
                e.What;
        return false;
    } catch (const std::exception& e) {
        // Errors from the standard library, such as running out of memory, end here. They have no
        // position in the text, so only their message is passed on.
        data.Clear();
        data.Loaded = false;
        error = e.what();
        return false;
    }
}

} // namespace vesk
