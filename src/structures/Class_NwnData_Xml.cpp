// The XML dump: a readable text of a structure, never loaded back.
//
// One <entry> line per Entry (a CAPREF's nested Entry has none: its Elements stand directly
// inside the CAPREF's <element>), one <element> per Element with its index, label, type name
// and display text. Tabs indent by depth; lines end with CR LF. Texts are the structure's
// 8-bit bytes, so the declaration names windows-1252, and attribute values are escaped.
// Bytes that XML 1.0 cannot carry at all (control characters other than tab, line feed and
// carriage return, and the five codes windows-1252 leaves undefined) are written as "?".
//
// The text is made in one walk. As bytes it is made in one buffer sized from the Element count;
// as a file (or to any other sink, such as standard output) it goes out in pieces of about a
// megabyte, so a dump of millions of Elements never holds its whole text, and no buffer has to
// grow and be copied on the way. Values are appended in place (no text per value), and only
// stored texts are looked at for bytes to escape.
//
// With a game install in use, a STRREF that holds only a talk-table number carries the talk
// table's text as a further attribute, talk="...": the dump then says what the game shows.
#include "structures/Class_NwnData.h"

#include <charconv>
#include <cstring>
#include <functional>
#include <string_view>

namespace vesk {

namespace {

TXmlTalkText TalkTextSource = nullptr;

// What each byte becomes in an attribute value: 0 itself, 1 "?", 2 an entity.
struct TEscapes {
    std::uint8_t Kind[256] = {};
    constexpr TEscapes() {
        for (int c = 0; c < 0x20; ++c)
            Kind[c] = 1;
        for (int c : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
            Kind[c] = 1;
        for (int c : {'&', '<', '>', '"', '\t', '\n', '\r'})
            Kind[c] = 2;
    }
};
constexpr TEscapes EscapeTable;

// Runs of plain bytes are appended whole; most values have no byte to escape at all.
void Escaped(std::string& out, std::string_view s) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        const char* run = p;
        while (p < end && EscapeTable.Kind[static_cast<unsigned char>(*p)] == 0)
            ++p;
        out.append(run, static_cast<std::size_t>(p - run));
        if (p == end) break;
        switch (*p) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += '?';
        }
        ++p;
    }
}

// Escaped as by Escaped, into P, which has room for six bytes per byte of S; answers the end.
char* EscapedInto(char* p, std::string_view s) {
    const char* q = s.data();
    const char* const end = q + s.size();
    while (q < end) {
        // A run of plain bytes (most labels and values are one) is copied whole.
        const char* run = q;
        while (q < end && EscapeTable.Kind[static_cast<unsigned char>(*q)] == 0)
            ++q;
        std::memcpy(p, run, static_cast<std::size_t>(q - run));
        p += q - run;
        if (q == end) break;
        const char c = *q++;
        switch (EscapeTable.Kind[static_cast<unsigned char>(c)]) {
        case 1:
            *p++ = '?';
            break;
        default: {
            std::string_view entity;
            switch (c) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            case '\t':
                entity = "&#9;";
                break;
            case '\n':
                entity = "&#10;";
                break;
            default:
                entity = "&#13;";
                break;
            }
            std::memcpy(p, entity.data(), entity.size());
            p += entity.size();
        }
        }
    }
    return p;
}

// The dump's lines, put together on the stack and appended to the dump some kilobytes at a
// time: appending the dozen pieces of a line one by one was most of the dump's time. Long
// texts, deep tabs and the values shown by AppendText go to the dump directly, after the
// lines so far.
class TElementLine {
public:
    explicit TElementLine(std::string& out) : Out(out) {}
    TElementLine(const TElementLine&) = delete;
    TElementLine& operator=(const TElementLine&) = delete;
    /// Room for one more line of the most a line takes in itself.
    void Room() {
        if (P - Buffer > static_cast<std::ptrdiff_t>(sizeof Buffer - LineRoom)) Flush();
    }
    /// Bytes put together and not yet in the dump.
    std::size_t Pending() const { return static_cast<std::size_t>(P - Buffer); }
    template <std::size_t N> void Put(const char (&text)[N]) {
        std::memcpy(P, text, N - 1);
        P += N - 1;
    }
    void Put(std::string_view s) { // at most Short bytes
        std::memcpy(P, s.data(), s.size());
        P += s.size();
    }
    void Tabs(int n) {
        if (n <= 16 && n >= 0) { // one block of tabs, most lines have a few
            std::memcpy(P, "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t", 16);
            P += n;
        } else if (n <= Short) {
            std::memset(P, '\t', static_cast<std::size_t>(n));
            P += n;
        } else {
            Flush();
            Out.append(static_cast<std::size_t>(n), '\t');
        }
    }
    void Number(std::int64_t n) { P = std::to_chars(P, P + 24, n).ptr; }
    void Escaped(std::string_view s) {
        if (s.size() <= Short) {
            P = EscapedInto(P, s);
        } else {
            Flush();
            vesk::Escaped(Out, s);
        }
    }
    // A label: most are a short run with nothing to escape, copied as one block of 16 bytes
    // (a text of at most 16 bytes always has that many in its storage).
    void Label(const TLabel& label) {
        const std::string& s = label.str();
        if (label.Plain() && s.size() <= 16 && s.capacity() >= 15) {
            std::memcpy(P, s.data(), 16);
            P += s.size();
            return;
        }
        if (s.size() <= 16) {
            char* p = P;
            for (const char c : s) {
                if (EscapeTable.Kind[static_cast<unsigned char>(c)] != 0) {
                    P = EscapedInto(P, s);
                    return;
                }
                *p++ = c;
            }
            P = p;
            return;
        }
        Escaped(s);
    }
    // A piece of at most 32 bytes padded to 32, copied as one block.
    void PutPadded(const char* piece, std::size_t size) {
        std::memcpy(P, piece, 32);
        P += size;
    }
    void Value(const TBicVariant& v) {
        if (v.HasStoredText()) {
            Escaped(v.TextView());
        } else if (char* end = v.PutNumberText(P)) {
            P = end; // numbers and list offsets have nothing to escape
        } else {
            Flush();
            v.AppendText(Out);
        }
    }
    // Whatever is put together goes to the dump.
    void Flush() {
        Out.append(Buffer, static_cast<std::size_t>(P - Buffer));
        P = Buffer;
    }

private:
    static constexpr int Short = 64; // bytes of text (or tabs) the line takes in itself
    // The most a line takes in itself: tabs, a label and a value of Short bytes escaped
    // six-fold, the rest.
    static constexpr std::size_t LineRoom = 1024;
    std::string& Out;
    char Buffer[16 * LineRoom];
    char* P = Buffer;
};

// The type names as constants: they need no escaping and no text of their own.
std::string_view TypeNameView(std::uint8_t type) {
    static const std::string names[] = {TypeName(0),  TypeName(1),  TypeName(2),  TypeName(3),
                                        TypeName(4),  TypeName(5),  TypeName(6),  TypeName(7),
                                        TypeName(8),  TypeName(9),  TypeName(10), TypeName(11),
                                        TypeName(12), TypeName(13), TypeName(14), TypeName(15),
                                        TypeName(16), TypeName(17), TypeName(18), TypeName(19)};
    static const std::string unlisted = TypeName(255);
    return type < 20 ? std::string_view(names[type]) : std::string_view(unlisted);
}

// "\" type=\"NAME\" value=\"" of every type code, padded to 32 bytes (20 for the unlisted ones).
struct TTypePieces {
    char Text[21][32] = {};
    std::uint8_t Size[21] = {};
    TTypePieces() {
        for (int t = 0; t < 21; ++t) {
            const std::string piece =
                "\" type=\"" + std::string(TypeNameView(static_cast<std::uint8_t>(t == 20 ? 255 : t))) +
                "\" value=\"";
            std::memcpy(Text[t], piece.data(), piece.size()); // the longest is 31 bytes
            Size[t] = static_cast<std::uint8_t>(piece.size());
        }
    }
};

// Size of the pieces a dump goes to its file in.
constexpr std::size_t XmlPiece = 1u << 20;

// The dump into Out; with a Sink, every full piece is handed to it and Out emptied.
void DumpXml(TNwnData& data, std::size_t limit, TBicEntry* topEntry, const std::string& signature,
             const std::string& version, std::string& out,
             const std::function<void(std::string_view)>* sink) {
    if (!topEntry) topEntry = data.RootEntry();
    // Index attributes show the whole structure's writing order. Dumping from the first Entry,
    // the dump's own walk meets everything in that order and numbers as it goes.
    TBicEntry* first = data.Entries.At(0);
    const bool numberAsWeGo = topEntry && topEntry == first;
    if (!numberAsWeGo) data.Renumber(first);
    std::int32_t entryNo = 0, elementNo = 0;
    // Numbers given as we go leave the Index lookup stale, also when a piece cannot be written.
    struct TStaleIndex {
        TNwnData& Data;
        bool Stale;
        ~TStaleIndex() {
            if (Stale) Data.Entries.InvalidateIndexCache();
        }
    } staleIndex{data, numberAsWeGo};

    out += "<?xml version=\"1.0\" encoding=\"";
    out += XmlDeclaredEncoding();
    out += "\"?>\r\n";
    out += "<BIC>\r\n";
    out += "\t<signature value=\"";
    Escaped(out, signature.empty() ? data.Signature : signature);
    out += "\"/>\r\n";
    out += "\t<version value=\"";
    Escaped(out, version.empty() ? data.Version : version);
    out += "\"/>\r\n";

    struct TFrame {
        TBicEntry* Entry; // Elements being dumped
        TBicList* List;   // or Entries of a LIST
        int Next;
        int Depth;   // the Entry's depth, or the LIST Element's Entry depth
        bool Nested; // a CAPREF's Entry: no entry line; closes its CAPREF's element
    };
    std::vector<TFrame> stack;
    static const TTypePieces TypePieces;
    TElementLine line(out); // every line below goes through it
    auto enter = [&](TBicEntry* e, int depth, bool nested) {
        if (stack.size() > limit) { // a cycle made by hand is not followed
            if (nested) {
                line.Room();
                line.Tabs(depth);
                line.Put("</element>\r\n");
            }
            return;
        }
        if (numberAsWeGo) e->Index = entryNo++;
        if (!nested) {
            line.Room();
            line.Tabs(depth + 1);
            line.Put("<entry index=\"");
            line.Number(e->Index);
            line.Put("\" code=\"");
            line.Number(static_cast<std::int32_t>(e->Code));
            line.Put("\" count=\"");
            line.Number(e->ElementCount());
            line.Put("\" >\r\n");
        }
        stack.push_back({e, nullptr, 0, depth, nested});
    };
    if (topEntry) enter(topEntry, 0, false);
    while (!stack.empty()) {
        if (sink && out.size() + line.Pending() >= XmlPiece) {
            line.Flush();
            (*sink)(out);
            out.clear();
        }
        TFrame& f = stack.back();
        if (f.List) {
            if (f.Next < f.List->Count()) {
                TBicEntry* child = f.List->EntryAt(f.Next++);
                const int depth = f.Depth + 2;
                if (child) enter(child, depth, false);
            } else {
                line.Room();
                line.Tabs(f.Depth + 2);
                line.Put("</element>\r\n");
                stack.pop_back();
            }
            continue;
        }
        if (f.Next >= f.Entry->ElementCount()) {
            const TFrame done = f;
            stack.pop_back();
            if (!done.Nested) {
                line.Room();
                line.Tabs(done.Depth + 1);
                line.Put("</entry>\r\n");
            } else {
                line.Room();
                line.Tabs(done.Depth); // the CAPREF Element's own depth + 2
                line.Put("</element>\r\n");
            }
            continue;
        }
        TBicElement* el = f.Entry->ElementAt(f.Next++);
        if (!el) continue;
        if (numberAsWeGo) el->Index = elementNo++;
        const int depth = f.Depth;
        line.Room();
        line.Tabs(depth + 2);
        line.Put("<element index=\"");
        line.Number(el->Index);
        line.Put("\" name=\"");
        line.Label(el->Label);
        const int piece = el->Type < 20 ? el->Type : 20;
        line.PutPadded(TypePieces.Text[piece], TypePieces.Size[piece]);
        line.Value(el->Value);
        if (TalkTextSource && el->Type == TypeSTRREF) {
            const std::string talk = TalkTextSource(el->Value);
            if (!talk.empty()) {
                line.Flush(); // the talk text may be long: it goes to the dump directly
                out += "\" talk=\"";
                Escaped(out, talk); // the line's end closes the attribute
            }
        }
        if (el->Type == TypeLIST || el->Type == TypeCAPREF)
            line.Put("\">\r\n");
        else
            line.Put("\"/>\r\n");
        if (el->Type == TypeLIST) {
            if (el->Value.List()) {
                stack.push_back({nullptr, el->Value.List(), 0, depth, false});
            } else {
                line.Room();
                line.Tabs(depth + 2);
                line.Put("</element>\r\n");
            }
        } else if (el->Type == TypeCAPREF) {
            if (el->Value.Struct()) {
                enter(el->Value.Struct(), depth + 2, true);
            } else {
                line.Room();
                line.Tabs(depth + 2);
                line.Put("</element>\r\n");
            }
        }
    }
    line.Flush();
    out += "</BIC>\r\n";
}

} // namespace

namespace {

std::string& DeclaredEncoding() {
    static std::string name = "windows-1252";
    return name;
}

} // namespace

void SetXmlDeclaredEncoding(const std::string& name) {
    DeclaredEncoding() = name.empty() ? std::string("windows-1252") : name;
}

const std::string& XmlDeclaredEncoding() {
    return DeclaredEncoding();
}

void SetXmlTalkText(TXmlTalkText source) {
    TalkTextSource = source;
}

std::string TNwnData::XmlText(TBicEntry* topEntry, const std::string& signature,
                              const std::string& version) {
    std::string out;
    out.reserve(static_cast<std::size_t>(Elements.Count()) * 96 + 256);
    DumpXml(*this, WalkLimit(), topEntry, signature, version, out, nullptr);
    return out;
}

void TNwnData::XmlPieces(const std::function<void(std::string_view)>& sink, TBicEntry* topEntry,
                         const std::string& signature, const std::string& version) {
    std::string piece;
    piece.reserve(XmlPiece + 4096);
    DumpXml(*this, WalkLimit(), topEntry, signature, version, piece, &sink);
    if (!piece.empty()) sink(piece);
}

} // namespace vesk
