// genlists: writes the lookup lists file (Lists.vesk.xml) from the game's own rule tables.
//
//   genlists GAMEDATA_FOLDER OUTPUT_FILE
//
// GAMEDATA_FOLDER holds the game's 2DA tables (gender, racialtypes, classes, domains, feat,
// skills, soundset, appearance, portraits, creaturespeed, spells, baseitems) and
// nwscript_constants.nss. The tables are facts we read; only the generated file ships beside
// the program.
//
// Reading a 2DA: line 1 is "2DA V2.0"; the header row is the first non-blank line after it
// that is not a "DEFAULT:" line; every later line whose first cell is a number is a row,
// and that number is the row number written out (never a count of lines). "****" is an
// empty cell; cells in double quotes may hold blanks. Blank lines are skipped, which some
// tables (domains) are padded with.
//
// Names. The game takes its display names from a talk table we do not have, so names are
// made from the script constants where one exists for the row's number (FEAT_*, CLASS_TYPE_*,
// RACIAL_TYPE_*, GENDER_*, DOMAIN_*, SKILL_*, APPEARANCE_TYPE_*, SPELL_*), else from the table's
// Label column (or its Constant column when it has no Label). When several constants share a
// number, the one the table's own Constant column names wins, then one whose words match the
// label, then the one with most words, then the first in the file. A constant such as
// RACIAL_TYPE_HALFELF that runs words together takes the word breaks of its label
// ("HalfElf" -> "Half Elf") when both spell the same letters. Feat families that name a
// subject put it in parentheses: FEAT_IMPROVED_CRITICAL_LONG_SWORD -> "Improved Critical
// (Long Sword)", FEAT_EPIC_ENERGY_RESISTANCE_COLD_1 -> "Epic Energy Resistance (Cold) 1".
//
// Positions. The pages map a combo position to an item ordinal and read the number from
// the item's attribute, so most lists may leave rows out. They leave out rows that cannot be
// chosen: empty labels, rows labelled DELETED, sound sets without sound files and portraits
// without a picture name. The exception is Skills: a character's SkillList is indexed by
// skill number, so Skills has exactly one item per skills.2da row in row order, and an empty
// row becomes "*Unlisted Skill*". NPCPortraits opens with an item for "no portrait number"
// (65535, the game's invalid portrait), since the page treats its first item that way.
//
// Layout: one item per line, attribute values and texts free of `"`, `<`, `>` and `&`, list
// headers in the first column with nothing after `">`, every list closed, and `</lists>` as
// the last line. Spells gives each spell its level in every class column of spells.2da
// (bard="2" wiz_sorc="3"...), and SpellClasses the column each casting class learns from.
// The file is written to a temporary file in the same folder and renamed over the old one.
#include "structures/Header_NwnData.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- Text helpers ----------------------------------------------------------------------------

using vesk::LowerCase;
using vesk::UpperCase;

bool IsNumber(const std::string& s) {
    std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

bool StartsWith(const std::string& s, const std::string& p) {
    return s.rfind(p, 0) == 0;
}

// Letters and digits only, upper case: the spelling of a name without its word breaks.
std::string Letters(const std::string& s) {
    std::string r;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)))
            r += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

std::vector<std::string> SplitUnderscores(const std::string& s) {
    std::vector<std::string> words;
    std::string w;
    for (char c : s) {
        if (c == '_' || c == ' ' || c == '-') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(w);
    return words;
}

// Words of a table label: breaks at "_", between a lower-case letter and a capital, before
// the last capital of a run of capitals followed by a lower-case letter, and between
// letters and digits ("WeapProfDruid" -> Weap Prof Druid, "BarbarianRage2" -> ... Rage 2).
std::vector<std::string> SplitLabel(const std::string& label) {
    std::vector<std::string> words;
    for (const std::string& part : SplitUnderscores(label)) {
        std::string w;
        for (std::size_t i = 0; i < part.size(); ++i) {
            unsigned char c = part[i];
            if (!w.empty()) {
                unsigned char p = part[i - 1];
                bool next_lower = i + 1 < part.size() && std::islower((unsigned char)part[i + 1]);
                bool brk = (std::islower(p) && std::isupper(c)) ||
                           (std::isupper(p) && std::isupper(c) && next_lower) ||
                           (std::isalpha(p) && std::isdigit(c)) ||
                           (std::isdigit(p) && std::isalpha(c));
                if (brk) {
                    words.push_back(w);
                    w.clear();
                }
            }
            w += static_cast<char>(c);
        }
        if (!w.empty()) words.push_back(w);
    }
    return words;
}

const std::vector<std::string>& KeptUpper() {
    static const std::vector<std::string> words = {"AC", "DC",  "DM", "HP", "PC",  "NPC",  "XP",
                                                   "II", "III", "IV", "VI", "VII", "VIII", "IX"};
    return words;
}

bool IsSmallWord(const std::string& lower) {
    static const std::vector<std::string> words = {"of",   "the", "and", "to", "in",     "on",
                                                   "with", "for", "a",   "an", "versus", "vs"};
    return std::find(words.begin(), words.end(), lower) != words.end();
}

std::string TitleWord(const std::string& word, bool first) {
    std::string up = UpperCase(word);
    if (std::find(KeptUpper().begin(), KeptUpper().end(), up) != KeptUpper().end()) return up;
    std::string low = LowerCase(word);
    if (!first && IsSmallWord(low)) return low;
    if (!low.empty()) low[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(low[0])));
    return low;
}

std::string Join(const std::vector<std::string>& words, std::size_t from, std::size_t to,
                 bool firstIsStart) {
    std::string r;
    for (std::size_t i = from; i < to; ++i) {
        if (!r.empty()) r += ' ';
        r += TitleWord(words[i], firstIsStart && i == from);
    }
    return r;
}

// Only what the reader cannot carry is dropped: quotes, angle brackets and ampersands.
std::string Clean(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c != '"' && c != '<' && c != '>' && c != '&' && static_cast<unsigned char>(c) >= 32)
            r += c;
    return r;
}

// ---- 2DA tables --------------------------------------------------------------------------------

struct TRow {
    int Number = 0;
    std::map<std::string, std::string> Cells; // upper-case column name -> cell ("" for ****)
    std::string Cell(const std::string& column) const {
        auto it = Cells.find(UpperCase(column));
        return it == Cells.end() ? std::string() : it->second;
    }
};

struct TTable {
    std::vector<std::string> Columns;
    std::vector<TRow> Rows;
    bool HasColumn(const std::string& c) const {
        return std::find(Columns.begin(), Columns.end(), UpperCase(c)) != Columns.end();
    }
};

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i >= line.size()) break;
        std::string t;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"')
                t += line[i++];
            if (i < line.size()) ++i;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                t += line[i++];
        }
        out.push_back(t);
    }
    return out;
}

std::optional<TTable> ReadTable(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    TTable table;
    std::string line;
    bool first = true, haveHeader = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            first = false;
            if (!StartsWith(line, "2DA")) return std::nullopt;
            continue;
        }
        std::vector<std::string> t = Tokens(line);
        if (t.empty()) continue;
        if (!haveHeader) {
            if (StartsWith(UpperCase(t[0]), "DEFAULT:")) continue;
            for (const std::string& c : t)
                table.Columns.push_back(UpperCase(c));
            haveHeader = true;
            continue;
        }
        if (!IsNumber(t[0])) continue;
        TRow row;
        row.Number = std::stoi(t[0]);
        for (std::size_t c = 0; c < table.Columns.size(); ++c) {
            std::string v = c + 1 < t.size() ? t[c + 1] : std::string("****");
            row.Cells[table.Columns[c]] = v == "****" ? std::string() : v;
        }
        table.Rows.push_back(std::move(row));
    }
    if (!haveHeader) return std::nullopt;
    return table;
}

// ---- Script constants
// ----------------------------------------------------------------------------

struct TConstants {
    // constant name -> value, and per value the names in file order
    std::map<int, std::vector<std::string>> ByValue;
};

bool ReadConstants(const std::filesystem::path& file, TConstants& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> t = Tokens(line);
        // int NAME = VALUE;   (the blanks around "=" vary; "=1;" may be glued together)
        std::string joined;
        for (const std::string& s : t)
            joined += s + ' ';
        std::istringstream ss(joined);
        std::string kind, name;
        ss >> kind >> name;
        if (kind != "int" || name.empty()) continue;
        std::size_t eq = joined.find('=');
        std::size_t semi = joined.find(';', eq == std::string::npos ? 0 : eq);
        if (eq == std::string::npos || semi == std::string::npos) continue;
        std::string value;
        for (char c : joined.substr(eq + 1, semi - eq - 1))
            if (!std::isspace(static_cast<unsigned char>(c))) value += c;
        if (!IsNumber(value) || value.size() > 10) continue;
        long long number = std::stoll(value);
        if (number < INT32_MIN || number > INT32_MAX) continue; // not a table row anyway
        if (name.find('=') != std::string::npos) name = name.substr(0, name.find('='));
        out.ByValue[static_cast<int>(number)].push_back(name);
    }
    return true;
}

// ---- Names
// ------------------------------------------------------------------------------------------

const std::vector<std::string>& FeatFamilies() {
    // Longest first, so that EPIC_WEAPON_FOCUS wins over WEAPON_FOCUS.
    static const std::vector<std::string> families = [] {
        std::vector<std::string> f = {"IMPROVED_CRITICAL",
                                      "WEAPON_FOCUS",
                                      "WEAPON_SPECIALIZATION",
                                      "EPIC_WEAPON_FOCUS",
                                      "EPIC_WEAPON_SPECIALIZATION",
                                      "EPIC_OVERWHELMING_CRITICAL",
                                      "EPIC_DEVASTATING_CRITICAL",
                                      "WEAPON_OF_CHOICE",
                                      "SKILL_FOCUS",
                                      "EPIC_SKILL_FOCUS",
                                      "SPELL_FOCUS",
                                      "GREATER_SPELL_FOCUS",
                                      "EPIC_SPELL_FOCUS",
                                      "FAVORED_ENEMY",
                                      "WEAPON_PROFICIENCY",
                                      "ARMOR_PROFICIENCY",
                                      "EPIC_ENERGY_RESISTANCE",
                                      "ARCANE_DEFENSE",
                                      "RESIST_ENERGY",
                                      "SKILL_AFFINITY",
                                      "GREATER_SPELL_PENETRATION"};
        std::sort(f.begin(), f.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        return f;
    }();
    return families;
}

// Readable name of a constant's words (prefix removed). Families put their subject in
// parentheses, keeping a trailing number outside.
std::string NameFromWords(const std::vector<std::string>& words, bool feat) {
    if (feat) {
        std::string all;
        for (std::size_t i = 0; i < words.size(); ++i)
            all += (i ? "_" : "") + UpperCase(words[i]);
        for (const std::string& family : FeatFamilies()) {
            if (!StartsWith(all, family + "_")) continue;
            std::size_t n = SplitUnderscores(family).size();
            std::size_t end = words.size();
            if (end > n && IsNumber(words[end - 1])) --end;
            if (end <= n) break; // only a number follows: no subject
            std::string name = Join(words, 0, n, true) + " (" + Join(words, n, end, true) + ")";
            if (end < words.size()) name += " " + words.back();
            return name;
        }
    }
    return Join(words, 0, words.size(), true);
}

struct TNamer {
    const TConstants* Constants;
    std::string Prefix; // "FEAT_", "" for tables without constants
    bool Feat = false;

    std::string LabelOf(const TTable& table, const TRow& row) const {
        if (table.HasColumn("Label")) return row.Cell("Label");
        if (table.HasColumn("Constant")) {
            std::string c = row.Cell("Constant");
            if (!Prefix.empty() && StartsWith(c, Prefix)) c = c.substr(Prefix.size());
            return c;
        }
        return {};
    }

    std::string Name(const TTable& table, const TRow& row) const {
        std::string label = LabelOf(table, row);
        std::vector<std::string> labelWords = SplitLabel(label);
        std::vector<std::string> candidates;
        if (!Prefix.empty()) {
            auto it = Constants->ByValue.find(row.Number);
            if (it != Constants->ByValue.end())
                for (const std::string& name : it->second)
                    if (StartsWith(name, Prefix) && name.size() > Prefix.size())
                        candidates.push_back(name);
        }
        if (candidates.empty()) {
            // A label that is itself a constant name ("FEAT_EPIC_PLANAR_TURNING").
            if (!Prefix.empty() && StartsWith(UpperCase(label), Prefix))
                return NameFromWords(SplitUnderscores(label.substr(Prefix.size())), Feat);
            return Join(labelWords, 0, labelWords.size(), true);
        }
        std::string chosen;
        std::string own = row.Cell("Constant");
        for (const std::string& c : candidates)
            if (c == own) chosen = c;
        if (chosen.empty())
            for (const std::string& c : candidates)
                if (Letters(c.substr(Prefix.size())) == Letters(label)) chosen = c;
        if (chosen.empty())
            for (const std::string& c : candidates)
                if (!Letters(label).empty() &&
                    Letters(label).find(Letters(c.substr(Prefix.size()))) != std::string::npos)
                    chosen = c;
        if (chosen.empty()) {
            std::size_t best = 0;
            for (const std::string& c : candidates) {
                std::size_t words = SplitUnderscores(c).size();
                if (words > best) {
                    best = words;
                    chosen = c;
                }
            }
        }
        std::vector<std::string> words = SplitUnderscores(chosen.substr(Prefix.size()));
        // Run-together constants borrow the label's word breaks.
        if (Letters(chosen.substr(Prefix.size())) == Letters(label) &&
            labelWords.size() > words.size())
            words = labelWords;
        return NameFromWords(words, Feat);
    }
};

bool Deleted(const std::string& label) {
    return label.empty() || UpperCase(label) == "DELETED";
}

// ---- Output
// ---------------------------------------------------------------------------------------

struct TWriter {
    std::ostringstream Out;
    void Line(const std::string& s) { Out << s << '\n'; }
    void Begin(const std::string& name) { Line("<list name=\"" + name + "\">"); }
    void End() { Line("</list>"); }
    void Item(const std::vector<std::pair<std::string, std::string>>& attrs,
              const std::string& text) {
        std::string s = "  <item";
        for (const auto& [k, v] : attrs) {
            std::string value = Clean(v);
            if (value.empty()) continue; // an empty value would end the attributes
            s += " " + k + "=\"" + value + "\"";
        }
        s += ">" + Clean(text) + "</item>";
        Line(s);
    }
};

bool WriteAtomically(const std::filesystem::path& file, const std::string& text) {
    try {
        vesk::SaveBytesToFile(
            file.string(),
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        return true;
    } catch (const vesk::EStreamError&) {
        return false;
    }
}

int Fail(const std::string& message) {
    std::cerr << "genlists: " << message << "\n";
    return 1;
}

// ---- Spells
// ------------------------------------------------------------------------------------------

// The spells.2da columns that give the level a class learns a spell at, and Innate.
const std::vector<std::string>& SpellLevelColumns() {
    static const std::vector<std::string> columns = {"Bard",   "Cleric",   "Druid", "Paladin",
                                                     "Ranger", "Wiz_Sorc", "Innate"};
    return columns;
}

// The spells.2da column a class learns from, for a classes.2da row with a spell gain table:
// its SpellTableColumn, else the one the gain table is named after, else its label's.
std::string SpellColumnOf(const TRow& row) {
    std::string column = row.Cell("SpellTableColumn");
    if (!column.empty()) return column;
    static const std::vector<std::pair<std::string, std::string>> bySuffix = {
        {"wiz", "Wiz_Sorc"}, {"sorc", "Wiz_Sorc"}, {"bard", "Bard"},  {"cler", "Cleric"},
        {"dru", "Druid"},    {"pal", "Paladin"},   {"rang", "Ranger"}};
    const std::string gain = LowerCase(row.Cell("SpellGainTable"));
    for (const auto& [suffix, name] : bySuffix)
        if (gain == "cls_spgn_" + suffix) return name;
    const std::string label = LowerCase(row.Cell("Label"));
    if (label == "wizard" || label == "sorcerer") return "Wiz_Sorc";
    for (const std::string& name : SpellLevelColumns())
        if (label == LowerCase(name)) return name;
    return {};
}

// "Spells": every named row of spells.2da by number and label, with the level of each column
// that has one (keys in lower case); "SpellClasses": the classes with a spell table and the
// column they learn from.
void WriteSpellLists(TWriter& w, const TConstants& constants, const TTable& spells,
                     const TTable& classes) {
    TNamer namer{&constants, "SPELL_"};
    w.Begin("Spells");
    for (const TRow& row : spells.Rows) {
        if (Deleted(namer.LabelOf(spells, row))) continue;
        // The label lets an install's table tell its own rows from the base game's.
        std::vector<std::pair<std::string, std::string>> attrs{
            {"spell", std::to_string(row.Number)}, {"label", row.Cell("Label")}};
        for (const std::string& column : SpellLevelColumns())
            if (IsNumber(row.Cell(column))) attrs.push_back({LowerCase(column), row.Cell(column)});
        w.Item(attrs, namer.Name(spells, row));
    }
    w.End();

    TNamer classNamer{&constants, "CLASS_TYPE_"};
    w.Begin("SpellClasses");
    for (const TRow& row : classes.Rows) {
        if (Deleted(classNamer.LabelOf(classes, row)) || row.Cell("SpellGainTable").empty())
            continue;
        const std::string column = SpellColumnOf(row);
        if (column.empty()) continue;
        w.Item({{"class", std::to_string(row.Number)}, {"column", column}},
               classNamer.Name(classes, row));
    }
    w.End();
}

// Base item constants run their words together (BASE_ITEM_HEAVYCROSSBOW, and the labels do
// too): a word that is wholly made of these words is written with its breaks ("Heavy
// Crossbow"); any other word stays as it is.
std::string BreakCompound(const std::string& word) {
    static const std::vector<std::string> words = {
        "battle",   "bastard",  "bladed", "bow",     "box",     "comp",    "craft",
        "creature", "crossbow", "dire",   "double",  "dwarven", "axe",     "flail",
        "great",    "hammer",   "hand",   "healers", "heavy",   "item",    "kit",
        "large",    "light",    "long",   "mace",    "magic",   "medium",  "misc",
        "morning",  "quarter",  "rod",    "scroll",  "shield",  "short",   "small",
        "spear",    "spell",    "staff",  "star",    "sword",   "thieves", "thin",
        "throwing", "tools",    "tower",  "trap",    "two",     "wand",    "war"};
    const std::string lower = LowerCase(word);
    // Breaks found from the left, the longest word first, going back when the rest fails.
    std::function<bool(std::size_t, std::vector<std::string>&)> split =
        [&](std::size_t at, std::vector<std::string>& parts) {
            if (at == lower.size()) return true;
            std::vector<std::string> fits;
            for (const std::string& w : words)
                if (lower.compare(at, w.size(), w) == 0) fits.push_back(w);
            std::sort(fits.begin(), fits.end(), [](const std::string& a, const std::string& b) {
                return a.size() > b.size();
            });
            for (const std::string& w : fits) {
                parts.push_back(w);
                if (split(at + w.size(), parts)) return true;
                parts.pop_back();
            }
            return false;
        };
    std::vector<std::string> parts;
    if (!split(0, parts) || parts.size() < 2) return word;
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : " ") + TitleWord(p, out.empty());
    return out;
}

std::string BaseItemName(const std::string& name) {
    std::string out, word;
    std::istringstream in(name);
    while (in >> word)
        out += (out.empty() ? "" : " ") + BreakCompound(word);
    return out;
}

// Base items: the inventory's sizes, slots and stack limits of every named row, so that a
// character's items read without an install. Rows without a name number (padding, requests
// of the expansions) are no items; deleted rows are left out as elsewhere.
void WriteBaseItems(TWriter& w, const TTable& t, const TConstants& constants) {
    TNamer namer{&constants, "BASE_ITEM_"};
    w.Begin("BaseItems");
    for (const TRow& row : t.Rows) {
        if (Deleted(namer.LabelOf(t, row)) || row.Cell("Name").empty()) continue;
        auto number = [&](const char* column, const char* fallback) {
            std::string v = row.Cell(column);
            if (v.empty()) return std::string(fallback);
            return std::to_string(std::stoll(v, nullptr, 0)); // "0x1C030" as a decimal
        };
        w.Item({{"baseitem", std::to_string(row.Number)},
                {"slots", number("EquipableSlots", "0")},
                {"stacking", number("Stacking", "1")},
                {"width", number("InvSlotWidth", "1")},
                {"height", number("InvSlotHeight", "1")},
                {"container", number("Container", "0")}},
               BaseItemName(namer.Name(t, row)));
    }
    w.End();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: genlists GAMEDATA_FOLDER OUTPUT_FILE\n";
        return 2;
    }
    std::filesystem::path folder = argv[1];
    TConstants constants;
    if (!ReadConstants(folder / "nwscript_constants.nss", constants))
        return Fail("cannot read nwscript_constants.nss");

    std::map<std::string, TTable> tables;
    for (const char* name :
         {"gender", "racialtypes", "classes", "domains", "feat", "skills", "soundset", "appearance",
          "portraits", "creaturespeed", "spells", "baseitems"}) {
        std::optional<TTable> t = ReadTable(folder / (std::string(name) + ".2da"));
        if (!t) return Fail(std::string("cannot read ") + name + ".2da");
        tables[name] = std::move(*t);
    }

    TWriter w;
    w.Line("<?xml version=\"1.0\" encoding=\"windows-1252\"?>");
    w.Line("<!-- Lookup lists, generated by genlists from the game's tables; do not edit. -->");
    w.Line("<lists>");

    // A list of every named row: key = row number, text = readable name.
    auto simple = [&](const char* list, const char* table, const char* key, const char* prefix,
                      bool feat = false) {
        TNamer namer{&constants, prefix, feat};
        const TTable& t = tables[table];
        w.Begin(list);
        for (const TRow& row : t.Rows) {
            if (Deleted(namer.LabelOf(t, row))) continue;
            w.Item({{key, std::to_string(row.Number)}}, namer.Name(t, row));
        }
        w.End();
    };

    simple("Genders", "gender", "gender", "GENDER_");
    simple("Races", "racialtypes", "race", "RACIAL_TYPE_");

    {
        TNamer namer{&constants, "CLASS_TYPE_"};
        const TTable& t = tables["classes"];
        w.Begin("Classes");
        for (const TRow& row : t.Rows) {
            if (Deleted(namer.LabelOf(t, row))) continue;
            std::string elc = row.Cell("PlayerClass") == "1" ? "true" : "false";
            // The table names no domains column: the game gives domains to the class whose
            // constant is CLASS_TYPE_CLERIC.
            std::string domains = row.Cell("Constant") == "CLASS_TYPE_CLERIC" ? "true" : "false";
            std::vector<std::pair<std::string, std::string>> attrs{
                {"class", std::to_string(row.Number)}, {"elc", elc}};
            if (const std::string die = row.Cell("HitDie"); !die.empty())
                attrs.emplace_back("hitdie", die);
            if (const std::string points = row.Cell("SkillPointBase"); !points.empty())
                attrs.emplace_back("skillpoints", points);
            attrs.emplace_back("domains", domains);
            w.Item(attrs, namer.Name(t, row));
        }
        w.End();
    }

    simple("Domains", "domains", "domain", "DOMAIN_");
    simple("Feats", "feat", "feat", "FEAT_", true);

    {
        // One item per row, in row order: position n is skill n of a character's SkillList.
        TNamer namer{&constants, "SKILL_"};
        const TTable& t = tables["skills"];
        w.Begin("Skills");
        int expected = 0;
        for (const TRow& row : t.Rows) {
            if (row.Number != expected)
                return Fail("skills.2da rows are not numbered in order at row " +
                            std::to_string(row.Number));
            ++expected;
            std::string label = namer.LabelOf(t, row);
            std::string name = Deleted(label) ? "*Unlisted Skill*" : namer.Name(t, row);
            w.Item({{"skill", std::to_string(row.Number)}}, name);
        }
        w.End();
    }

    {
        TNamer namer{&constants, ""};
        const TTable& t = tables["soundset"];
        w.Begin("Soundsets");
        for (const TRow& row : t.Rows) {
            if (Deleted(namer.LabelOf(t, row)) || row.Cell("RESREF").empty()) continue;
            w.Item({{"soundset", std::to_string(row.Number)}}, namer.Name(t, row));
        }
        w.End();
    }

    simple("Appearances", "appearance", "appearance", "APPEARANCE_TYPE_");

    {
        const TTable& t = tables["portraits"];
        w.Begin("NPCPortraits");
        w.Item({{"portraitid", "65535"}}, "(no portrait number)");
        for (const TRow& row : t.Rows) {
            std::string base = row.Cell("BaseResRef");
            if (base.empty()) continue;
            std::string name = "po_" + LowerCase(base);
            w.Item({{"portraitid", std::to_string(row.Number)}, {"portrait", name}}, name);
        }
        w.End();
    }

    simple("MoveRates", "creaturespeed", "moverate", "");
    WriteSpellLists(w, constants, tables["spells"], tables["classes"]);
    WriteBaseItems(w, tables["baseitems"], constants);

    w.Line("</lists>");
    if (!WriteAtomically(argv[2], w.Out.str())) return Fail(std::string("cannot write ") + argv[2]);
    return 0;
}
