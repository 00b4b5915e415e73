// Building the installed lookup lists, table by table, in the shipped file's layout.
#include "character/Header_InstallLists.h"

#include "character/Class_VeskLists.h"
#include "resources/Class_GameInstall.h"
#include "resources/Class_TwoDA.h"
#include "structures/Header_NwnData.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <unordered_map>

namespace vesk {

namespace {

// Text fit for an item line: no quotes or angle brackets (they end attributes and texts),
// no line breaks, blanks trimmed.
std::string Clean(const std::string& s) {
    // TVeskLists decodes no entities, so these characters are dropped rather than escaped: "A&B"
    // becomes "AB". Line breaks and tabs become blanks, since a break inside a text would split
    // the item and shift the ordinals after it.
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '<' || c == '>' || c == '&') continue;
        out.push_back(c == '\r' || c == '\n' || c == '\t' ? ' ' : c);
    }
    return Trim(out);
}

// An empty label counts as deleted too. Make uses this to drop the row, or for Skills to give it a
// placeholder name.
bool Deleted(const std::string& label) {
    return label.empty() || UpperCase(label) == "DELETED";
}

// Tables without a Label column are judged by their Constant column, so their rows are not all
// taken for deleted.
std::string LabelOf(const TTwoDA& t, int row) {
    if (t.ColumnIndex("Label") >= 0) return t.Cell(row, "Label");
    return t.Cell(row, "Constant");
}

struct TAttr {
    std::string Key, Value;
};

// Makes one line that IsItemLine and ParseItem read back: key race with 6 and the text Human give
// <item race="6">Human</item>, indented by two blanks that the reader trims.
std::string Item(const std::vector<TAttr>& attrs, const std::string& text) {
    std::string s = "  <item";
    for (const TAttr& a : attrs) {
        const std::string v = Clean(a.Value);
        if (v.empty()) continue; // an empty value would end the attributes
        s += " " + a.Key + "=\"" + v + "\"";
    }
    return s + ">" + Clean(text) + "</item>";
}

// One list to make: its name, table, the key its numbers go under and the column of its
// name number.
struct TListSpec {
    // Make compares this name with literals to pick the special cases, and its lower-case form is
    // the key for merging, so a rename here has to be made there as well.
    const char* List;
    const char* Table;
    const char* Key;
    const char* NameColumn;
};

// Each key must be the attribute that the lookups search by, as NameOfRace does with race.
// NPCPortraits has no name column because Make builds its texts from BaseResRef. The order here is
// also the order in which lists absent from the shipped text are added.
const TListSpec Specs[] = {
    {"Genders", "gender", "gender", "NAME"},
    {"Races", "racialtypes", "race", "Name"},
    {"Classes", "classes", "class", "Name"},
    {"Domains", "domains", "domain", "Name"},
    {"Feats", "feat", "feat", "FEAT"},
    {"Skills", "skills", "skill", "Name"},
    {"Soundsets", "soundset", "soundset", "STRREF"},
    {"Appearances", "appearance", "appearance", "STRING_REF"},
    {"NPCPortraits", "portraits", "portraitid", ""},
    {"MoveRates", "creaturespeed", "moverate", "Name"},
};

class TBuilder {
public:
    // Both arguments are kept as references and must outlive the builder.
    TBuilder(TGameInstall& install, const TVeskLists& shipped)
        : Install(install), Shipped(shipped) {}

    // The lines of a list made from the install; false when its table cannot be used.
    bool Make(const TListSpec& spec, std::vector<std::string>& lines, std::string& note) {
        TTwoDA t;
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!Install.Read(spec.Table, 2017, bytes, error)) {
            note = error;
            return false;
        }
        if (!t.Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
            note = std::string(spec.Table) + ".2da: " + t.Error();
            return false;
        }
        const std::string list = spec.List;
        for (int row = 0; row < t.RowCount(); ++row) {
            const std::string label = LabelOf(t, row);
            const std::string number = std::to_string(row);
            if (list == "NPCPortraits") {
                if (row == 0)
                    lines.push_back(Item({{"portraitid", "65535"}}, "(no portrait number)"));
                const std::string base = t.Cell(row, "BaseResRef");
                if (base.empty()) continue;
                const std::string name = "po_" + LowerCase(base);
                lines.push_back(Item({{"portraitid", number}, {"portrait", name}}, name));
                continue;
            }
            if (list == "Skills") {
                lines.push_back(Item({{"skill", number}}, Deleted(label)
                                                              ? std::string("*Unlisted Skill*")
                                                              : Name(t, spec, row, label)));
                continue;
            }
            if (Deleted(label)) continue;
            if (list == "Soundsets" && t.Cell(row, "RESREF").empty()) continue;
            std::vector<TAttr> attrs{{spec.Key, number}};
            if (list == "Classes") {
                attrs.push_back({"elc", t.Cell(row, "PlayerClass") == "1" ? "true" : "false"});
                // The rules cap a level's roll at its class's hit die.
                if (const std::string die = t.Cell(row, "HitDie"); !die.empty())
                    attrs.push_back({"hitdie", die});
                if (const std::string points = t.Cell(row, "SkillPointBase"); !points.empty())
                    attrs.push_back({"skillpoints", points});
                // No column names domains: the game gives them to the cleric's constant.
                attrs.push_back(
                    {"domains", t.Cell(row, "Constant") == "CLASS_TYPE_CLERIC" ? "true" : "false"});
            }
            lines.push_back(Item(attrs, Name(t, spec, row, label)));
        }
        if (list == "NPCPortraits" && t.RowCount() == 0)
            lines.push_back(Item({{"portraitid", "65535"}}, "(no portrait number)"));
        return true;
    }

private:
    // The talk table's name of a row, else the shipped list's name of its number, else its
    // label.
    std::string Name(const TTwoDA& t, const TListSpec& spec, int row, const std::string& label) {
        // The default of -1 sends a row without a usable number on to the shipped name. The range
        // test keeps the cast to 32 bits from changing the value.
        const std::int64_t strRef = t.Int(row, spec.NameColumn, -1);
        if (strRef >= 0 && strRef <= 0xFFFFFFFF) {
            const std::string text =
                Clean(ToCodePage(Install.StrRefText(static_cast<std::uint32_t>(strRef))));
            // The test follows Clean, so a text made up only of dropped characters also falls
            // through to the shipped name.
            if (!text.empty()) return text;
        }
        const std::string& shipped = ShippedName(spec, row);
        if (!shipped.empty()) return shipped;
        return label;
    }

    // The shipped list's name of a number, as LookupText finds it (the first item whose key
    // reads the same); each list is read once, not once per row.
    const std::string& ShippedName(const TListSpec& spec, int row) {
        // added is true only on the first request for a list, which fills its map; a list the
        // shipped text lacks is remembered as an empty map. The inner try_emplace keeps the first
        // of equal keys.
        auto [at, added] = ShippedNames.try_emplace(spec.List);
        if (added)
            for (const TItemRecord& item : Shipped.ListItems(spec.List))
                if (item.Has(spec.Key))
                    at->second.try_emplace(LowerCase(item.Get(spec.Key)), item.Get("value"));
        // The method returns a reference, so a miss needs an empty string that outlives the call.
        static const std::string none;
        auto found = at->second.find(std::to_string(row));
        return found == at->second.end() ? none : found->second;
    }

    TGameInstall& Install;
    const TVeskLists& Shipped;
    std::map<std::string, std::unordered_map<std::string, std::string>> ShippedNames;
};

// Must accept the same lines as the header test in TVeskLists. A header seen only by the reader
// would keep its shipped items, and the list made from the install would be added later, where
// FindList never reaches it.
bool IsHeaderLine(const std::string& line) {
    return line.size() >= 14 && LowerCase(line.substr(0, 12)) == "<list name=\"" &&
           line.substr(line.size() - 2) == "\">";
}

} // namespace

// Works in two passes: first every table is turned into items, then these are merged into the
// shipped text. A table that fails is missing from made, so its shipped list is copied unchanged
// and the reason goes into notes when the caller gave any.
std::string BuildInstallLists(TGameInstall& install, const std::string& shippedText,
                              std::vector<std::string>* notes) {
    std::unique_ptr<TVeskLists> shipped = TVeskLists::FromText(shippedText);
    TBuilder builder(install, *shipped);
    std::map<std::string, std::vector<std::string>> made; // lower-case list name -> items
    for (const TListSpec& spec : Specs) {
        std::vector<std::string> lines;
        std::string note;
        if (builder.Make(spec, lines, note))
            made[LowerCase(spec.List)] = std::move(lines);
        else if (notes)
            notes->push_back(std::string(spec.List) + ": " + note);
    }

    // The shipped text line by line, each made list in place of the shipped one; lists the
    // shipped text lacks go before its last line.
    std::vector<std::string> lines;
    // A final line break adds no empty line, so the last entry is the text's real last line,
    // before which the missing lists are inserted.
    for (std::size_t start = 0; start < shippedText.size();) {
        std::size_t end = shippedText.find('\n', start);
        if (end == std::string::npos) end = shippedText.size();
        std::string line = shippedText.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    std::string out;
    std::map<std::string, bool> written;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (IsHeaderLine(line)) {
            const std::string name = LowerCase(line.substr(12, line.size() - 14));
            auto it = made.find(name);
            // Only the first list of a name is replaced. A repeated one is copied as it is, which
            // has no effect on lookups because FindList returns the first.
            if (it != made.end() && !written[name]) {
                written[name] = true;
                out += line + "\n";
                for (const std::string& item : it->second)
                    out += item + "\n";
                // Skip the shipped items up to the list's end, which is kept.
                while (i + 1 < lines.size() && LowerCase(Trim(lines[i + 1])) != "</list>")
                    ++i;
                continue;
            }
        }
        // The reader never takes the last line as an item, so lists are inserted ahead of it and
        // the line itself is written afterwards.
        if (i + 1 == lines.size()) {
            // Before the last line (the closing root element): the lists the shipped text lacks.
            for (const TListSpec& spec : Specs) {
                const std::string name = LowerCase(spec.List);
                auto it = made.find(name);
                if (it == made.end() || written[name]) continue;
                written[name] = true;
                out += std::string("<list name=\"") + spec.List + "\">\n";
                for (const std::string& item : it->second)
                    out += item + "\n";
                out += "</list>\n";
            }
        }
        out += line + "\n";
    }
    // Without shipped text the loop above did nothing, so a complete text is built here. Even when
    // no table could be used it holds the root element, so the result is never empty.
    if (lines.empty()) {
        out = "<lists>\n";
        for (const TListSpec& spec : Specs) {
            auto it = made.find(LowerCase(spec.List));
            if (it == made.end()) continue;
            out += std::string("<list name=\"") + spec.List + "\">\n";
            for (const std::string& item : it->second)
                out += item + "\n";
            out += "</list>\n";
        }
        out += "</lists>\n";
    }
    return out;
}

// A table that cannot be read or parsed gives a category with its name and no portraits; the error
// text is not passed on.
TPortraitCategory InstallPortraitCategory(TGameInstall& install, const std::string& name) {
    TPortraitCategory category;
    category.Name = name;
    std::vector<std::uint8_t> bytes;
    std::string error;
    TTwoDA t;
    if (!install.Read("portraits", 2017, bytes, error) ||
        !t.Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return category;
    std::unordered_map<std::string, bool> seen;
    for (int row = 0; row < t.RowCount(); ++row) {
        const std::string base = Clean(t.Cell(row, "BaseResRef"));
        // Names are compared in lower case, so rows differing only in case yield one portrait, and
        // the first such row also decides between Female and Male. A Sex other than 1, or none,
        // counts as Male.
        if (base.empty() || !seen.emplace("po_" + LowerCase(base), true).second) continue;
        const std::string portrait = "po_" + LowerCase(base);
        category.All.push_back(portrait);
        (t.Int(row, "Sex", 0) == 1 ? category.Female : category.Male).push_back(portrait);
    }
    return category;
}

bool UseInstallLists(std::vector<std::string>* notes) {
    // Cleared first, so that without a valid install the next default-built TVeskLists reads the
    // file again.
    SetInstalledListsText({});
    TGameInstall* install = CurrentInstall();
    if (!install || !install->IsValid()) return false;
    std::string shipped;
    if (std::ifstream in(ListsFilePath(), std::ios::binary); in)
        shipped.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Lists already loaded keep their old lines until they are made anew, which for a TNwnPC means
    // calling ReloadLists. As the built text is never empty, the answer is true for any valid
    // install; failed tables show only in notes.
    SetInstalledListsText(BuildInstallLists(*install, shipped, notes));
    return InstalledListsInUse();
}

} // namespace vesk
