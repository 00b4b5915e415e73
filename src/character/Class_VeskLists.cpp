/*
 * Turns a line-based text into lookup lists and answers questions about them by scanning the list
 * again each time. SetText cuts the text into lines and BuildIndex notes where the lists start;
 * after that the object is only read. Lookups go through Walk, which finds the header, parses one
 * line after another and hands the records to a visitor that may stop it. FindItem puts comparison
 * on top of Walk, and the single-result lookups and queries rest on FindItem. The program folder
 * and the installed text are shared by the whole process and matter only while a
 * default-constructed object is being built.
 */
#include "character/Class_VeskLists.h"

#include "structures/Header_NwnData.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace vesk {

namespace {

// A function-local static is built on first use, so a setter may run during another file's static
// initialisation. The string has no lock of its own: set it before other threads read it.
std::string& ProgramFolderRef() {
    static std::string folder;
    return folder;
}

std::string& InstalledListsRef() {
    static std::string text;
    return text;
}

// substr clamps to the length of s, so a shorter s simply compares unequal. EndsWith needs its own
// size test because its subtraction would wrap around.
bool StartsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}
bool EndsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// The 14 is the 12 characters of the opening pattern plus the 2 of the closing one. BuildIndex and
// Problem cut the name out with the same numbers, so all three must change together.
bool IsHeader(const std::string& line) {
    return line.size() >= 14 && LowerCase(line.substr(0, 12)) == "<list name=\"" &&
           EndsWith(line, "\">");
}

bool IsListEnd(const std::string& line) {
    return LowerCase(TrimView(line)) == "</list>";
}

// Both tags must be on the same line; an item spread over two lines gives two stray lines, each
// taking a position.
bool IsItemLine(const std::string& line) {
    std::string t = LowerCase(TrimView(line));
    return StartsWith(t, "<item") && EndsWith(t, "</item>");
}

// The value of the leading sign and digits, 0 when there are none; clamped to 32 bits.
std::int32_t LeadingInt(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    std::int64_t v = 0;
    bool any = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        any = true;
        // Digits stop being added once v reaches 2^40. That is already far outside 32 bits, so the
        // clamp below still applies, and v cannot overflow however many digits follow.
        if (v < (std::int64_t{1} << 40)) v = v * 10 + (s[i] - '0');
    }
    if (!any) return 0;
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// A whole number (optional sign, digits only), for the ordering operators.
bool WholeNumber(std::string_view s, std::int64_t& v) {
    if (s.empty()) return false;
    const char* b = s.data();
    // from_chars takes a minus sign but no plus sign, so a plus is stepped over first.
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
    // The whole text must be used up: "12a" is no number, nor is one too large for 64 bits.
    // FindItem then compares such values as text.
    return ec == std::errc() && p == s.data() + s.size();
}

// Reads a query field as written: "." is the element text, "i" the ordinal, "@key" a key.
bool ReadField(const std::string& text, std::string& field) {
    if (text == ".") {
        field = "value";
    } else if (text == "i") {
        field = "index";
    } else if (!text.empty() && text[0] == '@') {
        field = Trim(std::string_view(text).substr(1));
    } else {
        return false;
    }
    return true;
}

} // namespace

// Objects already built keep the lines they read; only later default constructions see the new
// folder.
void SetProgramFolderPath(const std::string& folder) {
    ProgramFolderRef() = folder;
}

void SetInstalledListsText(std::string text) {
    InstalledListsRef() = std::move(text);
}

bool InstalledListsInUse() {
    return !InstalledListsRef().empty();
}

const std::string& ProgramFolderPath() {
    return ProgramFolderRef();
}

std::string ListsFilePath() {
    const std::string& folder = ProgramFolderPath();
    if (folder.empty()) return ListsFileName;
    if (folder.back() == '/' || folder.back() == '\\') return folder + ListsFileName;
    return folder + "/" + ListsFileName;
}

bool ReadListsFile(const std::string& fileName, std::string& text, std::string& error) {
    std::error_code ec;
    // On some systems a folder opens like a file and fails only on reading, so it is ruled out
    // first. The error_code form does not throw; if the check itself fails, the open below
    // decides.
    if (std::filesystem::is_directory(fileName, ec)) {
        error = fileName + " is a folder, not a lists file";
        return false;
    }
    // Cleared so that an older error is not reported as the reason for this one.
    errno = 0;
    std::ifstream in(fileName, std::ios::binary);
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in || in.bad()) {
        // Copied before the message is built, since the string work may change errno.
        const int err = errno;
        error = "cannot read " + fileName + (err ? std::string(": ") + std::strerror(err) : "");
        return false;
    }
    return true;
}

// ---- TItemRecord ---------------------------------------------------------------------------

void TItemRecord::Add(std::string key, std::string value) {
    Items.emplace_back(std::move(key), std::move(value));
}

bool TItemRecord::Has(std::string_view key) const {
    for (const auto& [k, v] : Items)
        if (SameText(k, key)) return true;
    return false;
}

// Empty text can mean a missing key or an empty value. Callers that must tell them apart ask Has
// first, as FindItem does so that "!=" does not match items lacking the key.
std::string TItemRecord::Get(std::string_view key) const {
    for (const auto& [k, v] : Items)
        if (SameText(k, key)) return v;
    return {};
}

// ---- TVeskLists ----------------------------------------------------------------------------

TVeskLists::TVeskLists() {
    const std::string& installed = InstalledListsRef();
    // Installed text replaces the file completely; the two are not merged. The lines are copied,
    // so a later SetInstalledListsText does not reach this object.
    if (!installed.empty()) {
        SetText(installed);
        return;
    }
    std::ifstream in(ListsFilePath(), std::ios::binary);
    if (!in) return;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SetText(text);
}

TVeskLists::TVeskLists(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SetText(text);
}

TVeskLists::TVeskLists(TTextTag, std::string_view text) {
    SetText(text);
}

std::unique_ptr<TVeskLists> TVeskLists::FromText(std::string_view text) {
    // make_unique cannot call the private constructor, hence the plain new. The tag keeps that
    // constructor apart from the one taking a file name.
    return std::unique_ptr<TVeskLists>(new TVeskLists(TTextTag{}, text));
}

void TVeskLists::SetText(std::string_view text) {
    // Lines end in CR LF, LF or a lone CR; a final line break adds no empty line.
    Lines.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        Lines.emplace_back(text.substr(start, i - start));
        // Skips the LF of a CR LF pair, which would otherwise add an empty line and shift the item
        // positions. "a\r\n\nb" gives "a", "" and "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) Lines.emplace_back(text.substr(start));
    BuildIndex();
}

void TVeskLists::BuildIndex() {
    Headers.clear();
    for (int i = 0; i < LineCount(); ++i) {
        const std::string& line = Lines[static_cast<std::size_t>(i)];
        // For <list name="Races"> the length is 19, so 19 - 14 = 5 characters from offset 12 give
        // "races". Headers stay in file order, which FindList needs to return the first of equal
        // names and Problem to compare neighbours.
        if (IsHeader(line)) Headers.push_back({LowerCase(line.substr(12, line.size() - 14)), i});
    }
}

std::string TVeskLists::Problem() const {
    for (std::size_t i = 0; i < Lines.size(); ++i)
        if (Lines[i].find('\0') != std::string::npos)
            return "not a text file (line " + std::to_string(i + 1) + " holds a NUL byte)";
    if (Headers.empty()) return "holds no list (no line of the form <list name=\"NAME\">)";
    // Walk stops at a closing line but not at a header, so an unclosed list would run on into the
    // next. The last list is not tested here, as no header follows it.
    for (std::size_t h = 0; h + 1 < Headers.size(); ++h) {
        const int from = Headers[h].Line, next = Headers[h + 1].Line;
        bool closed = false;
        for (int line = from + 1; line < next && !closed; ++line)
            closed = IsListEnd(Lines[static_cast<std::size_t>(line)]);
        if (!closed)
            return "the list \"" +
                   Lines[static_cast<std::size_t>(from)].substr(
                       12, Lines[static_cast<std::size_t>(from)].size() - 14) +
                   "\" of line " + std::to_string(from + 1) +
                   " is not closed (no </list> before the list of line " +
                   std::to_string(next + 1) + ")";
    }
    return {};
}

int TVeskLists::FindList(const std::string& name) const {
    std::string wanted = LowerCase(name);
    for (const TListHeader& h : Headers)
        if (h.Name == wanted) return h.Line;
    return -1;
}

// For <item class="4">Abc</item> the attribute part is class="4": eq is 5, end is 8, and the pair
// is "class" and "4". "value" then gets "Abc".
TItemRecord TVeskLists::ParseItem(const std::string& line) {
    TItemRecord record;
    std::string_view t = TrimView(line);
    std::size_t close = t.find('>');
    // Attributes: from just after "<item" up to the first ">".
    std::size_t from = t.size() < 5 ? t.size() : 5;
    // A ">" within the first five characters would make to smaller than from, and the unsigned
    // length would wrap; the range is made empty instead.
    std::size_t to = close == std::string_view::npos ? t.size() : (close < from ? from : close);
    std::string_view attrs = TrimView(t.substr(from, to - from));
    while (true) {
        std::size_t eq = attrs.find("=\"");
        if (eq == std::string_view::npos) break;
        std::size_t end = attrs.find('"', eq + 2);
        if (end == std::string_view::npos) break;
        std::string_view value = attrs.substr(eq + 2, end - eq - 2);
        if (value.empty()) break;
        record.Add(std::string(attrs.substr(0, eq)), std::string(value));
        // The key is everything before the next =", so the blank between two attributes must go
        // before the next round.
        attrs = TrimView(attrs.substr(end + 1));
    }
    // The element text runs from the first ">" to the next "</".
    std::string text;
    if (close != std::string_view::npos) {
        std::size_t stop = t.find("</", close + 1);
        text = std::string(t.substr(
            close + 1, stop == std::string_view::npos ? std::string_view::npos : stop - close - 1));
    }
    // Added last and even when empty, so a parsed item always has "value". An attribute of that
    // name comes earlier and therefore wins in Get.
    record.Add("value", std::move(text));
    return record;
}

// Each record is made afresh for its line, so a visitor may move it away, as ListItems and
// FindItem do.
template <class TVisitor>
bool TVeskLists::Walk(const std::string& list, bool withIndex, TVisitor&& visit) const {
    int header = FindList(list);
    if (header < 0) return false;
    int last = LineCount() - 1;
    int ordinal = 0;
    // The ordinal grows with every line, stray or not: with the header at index 10, the line at
    // index 13 has ordinal 2. The bound leaves out the final line of the text.
    for (int line = header + 1; line < last; ++line, ++ordinal) {
        const std::string& text = Lines[static_cast<std::size_t>(line)];
        if (IsListEnd(text)) break;
        // A stray line keeps its position with no attributes and no text.
        TItemRecord record = IsItemLine(text) ? ParseItem(text) : TItemRecord();
        if (withIndex) record.Add("index", std::to_string(ordinal));
        if (visit(record)) break;
    }
    return true;
}

std::vector<TItemRecord> TVeskLists::ListItems(const std::string& list) const {
    std::vector<TItemRecord> out;
    Walk(list, true, [&](TItemRecord& record) {
        out.push_back(std::move(record));
        return false;
    });
    return out;
}

// Leaves found untouched when nothing matches. An operator outside the six handled here matches no
// item.
bool TVeskLists::FindItem(const std::string& list, const std::string& matchKey,
                          const std::string& op, const std::string& matchValue,
                          TItemRecord& found) const {
    std::string wanted = LowerCase(matchValue);
    std::int64_t wantedNumber = 0;
    bool wantedIsNumber = WholeNumber(wanted, wantedNumber);
    bool hit = false;
    Walk(list, true, [&](TItemRecord& record) {
        // An item without the key never matches.
        if (!record.Has(matchKey)) return false;
        std::string have = LowerCase(record.Get(matchKey));
        bool ok;
        if (op == "=") {
            // Equality compares folded text even for numbers: "05" does not equal "5", though "<="
            // and ">=" treat them as equal. The lookups taking an integer search for its plain
            // decimal form, so the lists must write numbers that way.
            ok = have == wanted;
        } else if (op == "!=") {
            ok = have != wanted;
        } else {
            // Ordering compares numbers when both sides are whole numbers, else texts.
            int cmp;
            std::int64_t haveNumber = 0;
            // As numbers 10 is greater than 9; as text "10" would sort before "9".
            if (wantedIsNumber && WholeNumber(have, haveNumber))
                cmp = haveNumber < wantedNumber ? -1 : (haveNumber > wantedNumber ? 1 : 0);
            else
                cmp = have.compare(wanted) < 0 ? -1 : (have == wanted ? 0 : 1);
            ok = (op == "<" && cmp < 0) || (op == "<=" && cmp <= 0) || (op == ">" && cmp > 0) ||
                 (op == ">=" && cmp >= 0);
        }
        if (ok) {
            found = std::move(record);
            hit = true;
        }
        return ok;
    });
    return hit;
}

std::int32_t TVeskLists::LookupInt(const std::string& list, const std::string& resultKey,
                                   const std::string& matchValue,
                                   const std::string& matchKey) const {
    TItemRecord item;
    // A stored -1 gives the same answer as no match.
    if (!FindItem(list, matchKey, "=", matchValue, item)) return -1;
    return LeadingInt(item.Get(resultKey));
}

std::int32_t TVeskLists::LookupInt(const std::string& list, const std::string& resultKey,
                                   std::int32_t matchValue, const std::string& matchKey) const {
    return LookupInt(list, resultKey, std::to_string(matchValue), matchKey);
}

std::string TVeskLists::LookupText(const std::string& list, const std::string& resultKey,
                                   const std::string& matchValue,
                                   const std::string& matchKey) const {
    TItemRecord item;
    if (!FindItem(list, matchKey, "=", matchValue, item)) return {};
    return item.Get(resultKey);
}

std::string TVeskLists::LookupText(const std::string& list, const std::string& resultKey,
                                   std::int32_t matchValue, const std::string& matchKey) const {
    return LookupText(list, resultKey, std::to_string(matchValue), matchKey);
}

std::vector<std::string> TVeskLists::ListValues(const std::string& list) const {
    std::vector<std::string> values;
    Walk(list, false, [&](TItemRecord& record) {
        // A stray line adds empty text here, which keeps the later values at their ordinals.
        values.push_back(record.Get("value"));
        return false;
    });
    return values;
}

// Matches like "=" in FindItem but collects every hit. Results are packed together, so their
// positions are not item ordinals; a match without the result key adds empty text.
std::vector<std::string> TVeskLists::FilterValues(const std::string& list,
                                                  const std::string& resultKey,
                                                  const std::string& matchValue,
                                                  const std::string& matchKey) const {
    std::vector<std::string> values;
    std::string wanted = LowerCase(matchValue);
    Walk(list, false, [&](TItemRecord& record) {
        if (record.Has(matchKey) && LowerCase(record.Get(matchKey)) == wanted)
            values.push_back(record.Get(resultKey));
        return false;
    });
    return values;
}

// For lists/Races[@race="6"]:. the list is "races", the field "race", the operator "=", the wanted
// text 6 and the output "value". Folding the query costs nothing, as names, keys and values are
// compared without case; the answer keeps its stored case.
std::string TVeskLists::EvaluateQuery(const std::string& query) const {
    std::string q = LowerCase(query);
    if (StartsWith(q, "lists/")) q.erase(0, 6);

    std::size_t open = q.find('[');
    if (open == std::string::npos) return {};
    std::string list = q.substr(0, open);
    if (FindList(list) < 0) return {};

    std::size_t close = q.find(']', open + 1);
    if (close == std::string::npos) return {};
    std::string condition = Trim(std::string_view(q).substr(open + 1, close - open - 1));
    if (condition.empty()) return {};

    // Two-character operators come first; otherwise "<=5" would be split at "<" and leave "=5" as
    // the value.
    static const char* const operators[] = {"!=", "<=", ">=", "<", ">", "="};
    std::string op;
    std::size_t at = std::string::npos;
    for (const char* candidate : operators) {
        at = condition.find(candidate);
        if (at != std::string::npos) {
            op = candidate;
            break;
        }
    }
    if (op.empty()) return {};

    std::string field;
    if (!ReadField(condition.substr(0, at), field)) return {};

    std::string wanted = Trim(std::string_view(condition).substr(at + op.size()));
    // Trimming comes before the quotes are removed, so blanks inside the quotes stay part of the
    // value.
    std::erase(wanted, '"');

    std::size_t colon = q.rfind(':');
    if (colon == std::string::npos) return {};
    std::string output;
    if (!ReadField(q.substr(colon + 1), output)) return {};

    TItemRecord item;
    if (!FindItem(list, field, op, wanted, item)) return {};
    return item.Get(output);
}

// This and the lookups below fix the list and the key. An unknown number gives empty text, so a
// caller wanting a placeholder must supply it; each call scans the list from its start.
std::string TVeskLists::NameOfAppearance(std::int32_t n) const {
    return LookupText("Appearances", "value", n, "appearance");
}
std::string TVeskLists::NameOfClass(std::int32_t n) const {
    return LookupText("Classes", "value", n, "class");
}
std::string TVeskLists::NameOfDomain(std::int32_t n) const {
    return LookupText("Domains", "value", n, "domain");
}
std::string TVeskLists::NameOfGender(std::int32_t n) const {
    return LookupText("Genders", "value", n, "gender");
}
std::string TVeskLists::NameOfMoveRate(std::int32_t n) const {
    return LookupText("MoveRates", "value", n, "moverate");
}
std::string TVeskLists::NameOfNPCPortrait(std::int32_t n) const {
    return LookupText("NPCPortraits", "value", n, "portraitid");
}
std::string TVeskLists::NameOfRace(std::int32_t n) const {
    return LookupText("Races", "value", n, "race");
}
std::string TVeskLists::NameOfSoundset(std::int32_t n) const {
    return LookupText("Soundsets", "value", n, "soundset");
}

} // namespace vesk
