#include "templates/Header_VeskParser.h"

#include "character/Class_VeskLists.h"
#include "documents/Header_Settings.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_NwnDataHL.h"
#include "structures/Header_Version.h"

#include <charconv>
#include <cstdint>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

namespace vesk {

namespace {

// Not owned, and still set after an expansion ends, so the structure must outlive its use here or
// be replaced through SetCurrentStructure.
TNwnData* Current = nullptr;

// Bytes of the passes. Kept tags sit between KeepOpen and KeepClose; a value sits between
// ValueOpen and ValueClose, its kind byte first, and its special bytes as Escape plus two
// nibble bytes (0x10 + nibble), so that no marker and no byte of the passes appears in it.
constexpr char Escape = '\x01';
constexpr char KeepOpen = '\x02';
constexpr char KeepClose = '\x03';
constexpr char ValueOpen = '\x0E';
constexpr char ValueClose = '\x0F';
constexpr char KindText = '\x10';
constexpr char KindMarkup = '\x11';

// The range also covers KindText and KindMarkup. Position tells them apart: a kind byte follows
// ValueOpen, nibble bytes follow Escape.
bool IsNibble(char c) {
    return c >= '\x10' && c <= '\x1F';
}

/// A tag's value: markup around a text that came from the structure, the lists or a setting.
struct TValue {
    std::string Before; // markup
    std::string Text;
    std::string After; // markup
    std::string Plain() const { return Before + Text + After; }
};

// The name goes into Text, not into the markup, so in Html mode a tag name holding "-->" turns
// into "--&gt;" and cannot end the comment early.
TValue Comment(const std::string& lead, const std::string& name) {
    return {"<!-- " + lead + ": ", name, " -->"};
}

/// The encoder of one expansion: which bytes a value must not carry as they are.
class TCoder {
public:
    TCoder(const std::string& open, const std::string& close) {
        for (char c : {Escape, KeepOpen, KeepClose, ValueOpen, ValueClose})
            Special[static_cast<unsigned char>(c)] = true;
        // The bytes of both markers count one by one, so no part of a marker can survive in a
        // value and join with neighbouring text to form a whole one.
        for (char c : open + close)
            Special[static_cast<unsigned char>(c)] = true;
    }

    /// The value in its encoded form.
    std::string Wrap(const TValue& v) const {
        // An empty part yields no region at all, so an ordinary value becomes a single text region
        // and an empty value simply removes its tag.
        return Region(v.Before, KindMarkup) + Region(v.Text, KindText) +
               Region(v.After, KindMarkup);
    }

private:
    bool Special[256] = {};

    std::string Region(const std::string& s, char kind) const {
        if (s.empty()) return {};
        std::string out{ValueOpen, kind};
        for (char c : s) {
            const auto b = static_cast<unsigned char>(c);
            if (!Special[b]) {
                out += c;
                continue;
            }
            // Example: '%' is 0x25, so with '%' in a marker it is written as Escape, 0x12, 0x15.
            out += Escape;
            out += static_cast<char>(0x10 + (b >> 4));
            out += static_cast<char>(0x10 + (b & 15));
        }
        out += ValueClose;
        return out;
    }
};

/// The source text's own bytes that the encoded form gives a meaning to.
std::string ProtectSource(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Uses the same three-byte form as TCoder, so Decode restores it. Left alone, a source
        // byte 1 before two nibble bytes would be read as an escape, and a ValueOpen before a kind
        // byte would open a region and be dropped.
        if (c == Escape || c == ValueOpen || c == ValueClose) {
            const auto b = static_cast<unsigned char>(c);
            out += Escape;
            out += static_cast<char>(0x10 + (b >> 4));
            out += static_cast<char>(0x10 + (b & 15));
        } else {
            out += c;
        }
    }
    return out;
}

void AppendEscaped(std::string& out, char c, bool html) {
    if (!html) {
        out += c;
        return;
    }
    switch (c) {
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
    case '\'':
        out += "&#39;";
        break;
    default:
        out += c;
    }
}

/// The text as it reads: values decoded, text values HTML-escaped when asked.
std::string Decode(const std::string& s, bool html = false) {
    std::string out;
    out.reserve(s.size());
    // Text outside a region is the template's own and is copied without HTML escaping; escapeHere
    // is set just inside text regions.
    bool inValue = false, escapeHere = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == Escape && i + 2 < s.size() && IsNibble(s[i + 1]) && IsNibble(s[i + 2])) {
            // Reverses the nibble split: 0x12, 0x15 gives (2 << 4) | 5 = 0x25, the '%'.
            const char b = static_cast<char>(((s[i + 1] - 0x10) << 4) | (s[i + 2] - 0x10));
            // Escaping is applied to the restored byte, so a '<' that had to be encoded because it
            // belongs to a marker still becomes an entity.
            AppendEscaped(out, b, escapeHere);
            i += 2;
        } else if (!inValue && c == ValueOpen && i + 1 < s.size() &&
                   (s[i + 1] == KindText || s[i + 1] == KindMarkup)) {
            inValue = true;
            escapeHere = html && s[i + 1] == KindText;
            ++i;
        } else if (inValue && c == ValueClose) {
            inValue = escapeHere = false;
        } else {
            AppendEscaped(out, c, escapeHere);
        }
    }
    return out;
}

bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           SameText(std::string_view(s).substr(0, prefix.size()), prefix);
}

/// Replaces every non-overlapping From, left to right.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // Building a second string keeps the inserted text from being searched again. From must not be
    // empty: an empty one would match at the same position forever.
    std::string out;
    std::size_t at = 0;
    for (std::size_t hit; (hit = s.find(from, at)) != std::string::npos; at = hit + from.size()) {
        out.append(s, at, hit - at);
        out += to;
    }
    out.append(s, at, std::string::npos);
    s.swap(out);
}

bool StructureLoaded() {
    return Current && Current->Loaded;
}

// ---- numbers as the writes read them --------------------------------------------------

template <class TInt> bool ParseInteger(std::string_view text, TInt& n) {
    text = TrimView(text);
    // from_chars does not accept a leading plus sign, so it is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text has to be used up: "12x" is refused, and so is a number outside the range of
    // TInt. N may be used only after a true result.
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseFloat(std::string_view text, double& x) {
    text = TrimView(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    // from_chars ignores the locale, so the decimal sign is a point: "1.5" is read, "1,5" is
    // refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
    return error == std::errc() && end == text.data() + text.size();
}

/// Words of a comma text: commas and blanks separate, a single quote encloses a word that
/// holds them (a doubled quote inside stands for one).
std::vector<std::string> SplitCommaText(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto blank = [&](std::size_t k) { return k < n && static_cast<unsigned char>(text[k]) <= ' '; };
    while (blank(i))
        ++i;
    while (i < n) {
        std::string word;
        if (text[i] == '\'') {
            ++i;
            while (i < n) {
                if (text[i] == '\'') {
                    if (i + 1 < n && text[i + 1] == '\'') {
                        word += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                word += text[i++];
            }
        } else {
            // Stops at once on a comma and leaves the word empty, so "a,,b" gives "a", "" and "b".
            // The comma is consumed further down, which keeps the outer loop moving.
            while (i<n&& static_cast<unsigned char>(text[i])> ' ' && text[i] != ',')
                word += text[i++];
        }
        words.push_back(word);
        while (blank(i))
            ++i;
        if (i < n && text[i] == ',') {
            // A comma as the last byte has no text after it to start another round, so its empty
            // word is added here: "a," gives "a" and "".
            if (i + 1 == n) words.emplace_back();
            do
                ++i;
            while (blank(i));
        }
    }
    return words;
}

/// The write of one "itp" block: Value into the Element the first word names.
void WriteBlock(const std::vector<std::string>& words, const std::string& value) {
    TBicElement* e = Current->FindElement(words[0]);
    if (!e->IsValid()) return;
    Current->WillChange(e);
    TBicVariant& v = e->Value;
    switch (e->Type) {
    case TypeUINT8:
    case TypeINT8:
    case TypeUINT16:
    case TypeINT16:
    case TypeINT32: {
        std::int32_t n;
        if (ParseInteger(value, n)) v.SetInteger(n);
        break;
    }
    case TypeUINT32: {
        std::int64_t n;
        if (ParseInteger(value, n))
            v.SetInteger(static_cast<std::int32_t>(static_cast<std::uint32_t>(n)));
        break;
    }
    case TypeUINT64:
    case TypeINT64: {
        std::int64_t n;
        if (ParseInteger(value, n)) v.SetInt64(n);
        break;
    }
    case TypeFLOAT:
    case TypeDOUBLE: {
        double x;
        if (ParseFloat(value, x)) v.SetFloat(x);
        break;
    }
    case TypeSTRING:
    case TypeRESREF:
        v.SetText(value);
        break;
    case TypeSTRREF: {
        for (std::size_t w = 1; w < words.size(); ++w) {
            const std::size_t eq = words[w].find('=');
            if (eq == std::string::npos || words[w].substr(0, eq) != "langspec") continue;
            int k;
            if (ParseInteger(std::string_view(words[w]).substr(eq + 1), k) && k >= 0 &&
                k < v.StrRef().Count())
                v.StrRef().SetTextAt(k, value);
            return;
        }
        v.SetText(value);
        break;
    }
    default:
        break;
    }
}

// The limits 30 and 70 belong to the outer bands. The law axis also looks at the other one, so
// that the two names read well together: 50/50 gives "True" and "Neutral", 50/80 gives "Neutral"
// and "Good".
std::string NameOfAlignment(std::int32_t lawfulChaotic, std::int32_t goodEvil, bool lawAxis) {
    if (!lawAxis) return goodEvil <= 30 ? "Evil" : goodEvil >= 70 ? "Good" : "Neutral";
    if (lawfulChaotic <= 30) return "Chaotic";
    if (lawfulChaotic >= 70) return "Lawful";
    return goodEvil <= 30 || goodEvil >= 70 ? "Neutral" : "True";
}

std::string DateTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[128];
    // The format follows the C locale in force. A result that does not fit the buffer makes
    // strftime return 0, which gives an empty text.
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%x %X", &local);
    return std::string(buffer, n);
}

TValue EvaluateBuiltIn(const std::string& n) {
    if (n == "www") return {{}, HomePageAddress(), {}};
    if (n == "forums") return {{}, HelpForumAddress(), {}};
    if (n == "author") return {{}, AuthorContactAddress(), {}};
    if (n == "version") return {{}, VersionText(), {}};
    if (n == "date") return {{}, DateTimeText(), {}};
    // The names above need no structure and work without one; every name below reads from it. N
    // arrives in lower case from Evaluate.
    if (!StructureLoaded()) return Comment("No ITP loaded, cannot process", n);

    TNwnData& d = *Current;
    TVeskLists lists;
    auto text = [](std::string s) { return TValue{{}, std::move(s), {}}; };
    if (n == "gender") return text(lists.NameOfGender(GetElementInt(d, "Gender")));
    if (n == "race") return text(lists.NameOfRace(GetElementInt(d, "Race")));
    if (n == "portrait") {
        const std::int32_t id = GetElementInt(d, "PortraitId");
        // -1 is what GetElementInt gives when there is no usable PortraitId; the portrait is then
        // named by the text Element.
        if (id == -1) return text(GetElementText(d, "Portrait"));
        return text(lists.LookupText("NPCPortraits", "portrait", id, "portraitid"));
    }
    if (n == "npcportrait") return text(lists.NameOfNPCPortrait(GetElementInt(d, "PortraitId")));
    if (n == "soundset") return text(lists.NameOfSoundset(GetElementInt(d, "SoundsetFile")));
    if (n == "appearance") return text(lists.NameOfAppearance(GetElementInt(d, "Appearance_Type")));
    if (n == "moverate") return text(lists.NameOfMoveRate(GetElementInt(d, "MovementRate")));
    // Indexes 0 to 2 are known; "class[3]" matches nothing and ends as the unknown macro comment.
    for (int c = 0; c < 3; ++c)
        if (n == "class[" + std::to_string(c) + "]")
            return text(
                lists.NameOfClass(GetElementInt(d, "ClassList:Class[" + std::to_string(c) + "]")));
    if (n == "lawfulchaotic" || n == "goodevil")
        return text(NameOfAlignment(GetElementInt(d, "LawfulChaotic"), GetElementInt(d, "GoodEvil"),
                                    n == "lawfulchaotic"));
    if (n == "domain1" || n == "domain2") {
        const std::string field = n == "domain1" ? "Domain1" : "Domain2";
        std::string name;
        const int count = GetListCount(d, "ClassList");
        for (int c = 0; c < count; ++c) {
            // Classes without this field give -1 and are skipped. When several have one, the last
            // wins: domains at entries 0 and 2 show that of entry 2.
            const std::int32_t domain =
                GetElementInt(d, "ClassList:" + field + "[" + std::to_string(c) + "]");
            if (domain != -1) name = lists.NameOfDomain(domain);
        }
        return text(name);
    }
    if (n.starts_with("lists/")) return text(lists.EvaluateQuery(n));
    return Comment("Unknown macro", n);
}

TValue Evaluate(const std::string& tag) {
    const std::string t = LowerCase(tag);
    if (t.starts_with("vesk:")) return EvaluateBuiltIn(t.substr(5));
    if (!StructureLoaded()) return Comment("No ITP loaded, cannot process", t);
    // The "#" can stay on the path because GetListCount drops it. A path that names no List gives
    // "0".
    if (!t.empty() && t.back() == '#') return {{}, std::to_string(GetListCount(*Current, t)), {}};
    return {{}, GetElementText(*Current, t), {}};
}

} // namespace

void SetCurrentStructure(TNwnData* data) {
    Current = data;
}

TNwnData* CurrentStructure() {
    return Current;
}

std::string EvaluateTag(const std::string& tag) {
    // Joined as plain text, neither encoded nor HTML-escaped, so the result must not be put into a
    // string the passes are still working on.
    return Evaluate(tag).Plain();
}

std::string FindLastTag(const std::string& text, const std::string& open,
                        const std::string& close) {
    if (open.empty() || close.empty() || text.size() < 2) return {};
    // Taking the last start marker finds the innermost tag first: with markers ( and ), the text
    // (a(b)) gives b, whose value then becomes part of the outer tag. The size check above keeps
    // the subtraction from wrapping around.
    const std::size_t start = text.rfind(open, text.size() - 2);
    if (start == std::string::npos) return {};
    const std::size_t from = start + open.size();
    if (from >= text.size()) return {};
    const std::size_t end = text.find(close, from);
    if (end == std::string::npos) return {};
    return text.substr(from, end - from);
}

std::string TakeItpBlock(const std::string& text) {
    // Positions found in the lower-case copy are used to cut the original, so both must have the
    // same length. The original is needed because the value keeps its case.
    const std::string lower = LowerCase(text);
    const std::size_t at = lower.find(std::string{KeepOpen} + "itp");
    if (at == std::string::npos) return {};
    const std::string s = text.substr(at);
    const std::string sl = lower.substr(at);

    const std::size_t colon = s.find(':');
    // Skips the KeepOpen byte and stops before the colon. Without a colon the whole rest is taken.
    std::string kind = Trim(Decode(sl.substr(1, colon == std::string::npos ? colon : colon - 1)));
    if (kind == "itp-marco") kind = "itp-macro";

    const std::size_t openEnd = s.find(KeepClose);
    const std::size_t openLength = openEnd == std::string::npos ? s.size() : openEnd + 1;
    std::size_t blockLength = openLength;
    std::size_t closeAt = std::string::npos;
    // A macro has no closing tag, so its block is the opening tag alone. For the other kinds the
    // long closer is looked for first and wins even when a short one stands earlier.
    if (kind != "itp-macro") {
        const std::string closers[] = {std::string{KeepOpen} + "/itp" + KeepClose,
                                       std::string{KeepOpen} + "/" + KeepClose};
        for (const std::string& closer : closers) {
            closeAt = sl.find(closer);
            if (closeAt == std::string::npos) continue;
            blockLength = closeAt + closer.size();
            break;
        }
    }
    const std::string block = s.substr(0, blockLength);

    // A block that fails this test is still returned, and so removed from the text, but writes
    // nothing.
    if (kind == "itp" && StructureLoaded() && colon != std::string::npos && colon < openLength) {
        // The length leaves out the KeepClose byte. For "itp:Tag" between its two bytes, colon is
        // 4 and openLength 9, so 3 characters from position 5 are taken: "Tag".
        const std::string argument =
            LowerCase(Trim(Decode(s.substr(colon + 1, openLength - 1 - (colon + 1)))));
        const std::vector<std::string> words = SplitCommaText(argument);
        if (!words.empty()) {
            std::string value;
            if (closeAt != std::string::npos) {
                // The value ends at the next kept tag of any sort. A KeepOpen byte inside an
                // inserted value cannot cut it short, as it is still encoded; Decode then restores
                // the real text for the write.
                const std::size_t next = s.find(KeepOpen, openLength);
                value = Decode(s.substr(openLength, next - openLength));
            }
            WriteBlock(words, value);
        }
    }
    return block;
}

std::string ExpandTemplate(TNwnData& data, const std::string& text, const std::string& markers,
                           TValueEscape escape) {
    if (text.empty()) return text;
    Current = &data;
    TEditStep step(data); // every write of one page is one undo step
    const std::size_t space = markers.find(' ');
    const std::string open = markers.substr(0, space);
    const std::string close =
        space == std::string::npos ? std::string() : markers.substr(space + 1);
    if (open.empty() || close.empty()) return text;
    for (char c : open + close)
        if (static_cast<unsigned char>(c) < ' ') return text;

    // A start marker with no end marker after it is no tag: from there on the text stays as
    // it is, and the tags before it are expanded.
    const std::size_t lastClose = text.rfind(close);
    const std::size_t tail =
        text.find(open, lastClose == std::string::npos ? 0 : lastClose + close.size());
    if (tail != std::string::npos)
        return (tail > 0 ? ExpandTemplate(data, text.substr(0, tail), markers, escape)
                         : std::string()) +
               text.substr(tail);

    const TCoder coder(open, close);
    std::string result = ProtectSource(text);

    // Each round replaces the last start marker's tag by text without a start marker (a kept
    // tag, or an encoded value), so the rounds end after at most one per start marker.
    for (std::string tag; !(tag = FindLastTag(result, open, close)).empty();) {
        std::string to;
        if (StartsWithNoCase(tag, "itp") || tag.front() == '/')
            to = KeepOpen + tag + KeepClose;
        else if (StartsWithNoCase(tag, "last:"))
            to = KeepOpen + tag.substr(5) + KeepClose;
        else
            to = coder.Wrap(Evaluate(Decode(tag)));
        ReplaceAll(result, open + tag + close, to);
    }

    for (std::string block; !(block = TakeItpBlock(result)).empty();)
        result.erase(result.find(block), block.size());

    const std::string keepOpen{KeepOpen}, keepClose{KeepClose};
    for (std::string tag; !(tag = FindLastTag(result, keepOpen, keepClose)).empty();)
        ReplaceAll(result, keepOpen + tag + keepClose, coder.Wrap(Evaluate(Decode(tag))));

    return Decode(result, escape == TValueEscape::Html);
}

} // namespace vesk
