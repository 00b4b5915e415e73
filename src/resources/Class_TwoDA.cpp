// The 2DA reader: the whole table into memory as cells.
#include "resources/Class_TwoDA.h"

#include "resources/Header_ResourceBytes.h"
#include "structures/Header_Files.h"
#include "structures/Header_NwnData.h"

#include <algorithm>
#include <charconv>

namespace vesk {

namespace {

// Turns 2DA text into rows of string cells and answers lookups by row and column. Open reads the
// whole file and hands it to Parse, which clears the old table, cuts the text into lines and uses
// Tokens to split the default line, the header and each row. Valid is set only once the last row
// is in, and a refusal goes through Fail, which empties the table. The lookups by name go through
// ColumnIndex to the positional Cell, which answers the default text for a place the table does
// not hold.
bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// RowLabel returns a reference, so the empty answer needs a string that outlives the call.
const std::string& Empty() {
    static const std::string e;
    return e;
}

} // namespace

// A quote opens a cell only at its start: 5 "a b" c"d gives 5, a b and c"d. An empty pair of
// quotes still counts as a cell, so later cells keep their columns.
std::vector<std::string> TTwoDA::Tokens(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && Blank(line[i]))
            ++i;
        if (i >= line.size()) break;
        if (line[i] == '"') {
            std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) close = line.size();
            out.emplace_back(line.substr(i + 1, close - i - 1));
            // After an unclosed quote this is one past the line's end, which the loop tests with <
            // and so stops.
            i = close + 1;
        } else {
            std::size_t start = i;
            while (i < line.size() && !Blank(line[i]))
                ++i;
            out.emplace_back(line.substr(start, i - start));
        }
    }
    return out;
}

// Also the reset at the start of Parse, with an empty reason; Limits keep their values.
bool TTwoDA::Fail(const std::string& why) {
    ColumnNames.clear();
    Rows.clear();
    DefaultText.clear();
    Valid = false;
    Reason = why;
    return false;
}

bool TTwoDA::Open(const std::string& fileName) {
    std::vector<std::uint8_t> bytes;
    if (std::string error; !ReadWholeFile(fileName, bytes, error)) return Fail(error);
    return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool TTwoDA::Parse(std::string_view text) {
    Fail({});
    std::vector<std::string_view> lines;
    // The <= lets empty text yield one empty line, so the signature check below has a line to
    // quote.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.empty() || TrimView(lines[0]) != "2DA V2.0") {
        std::string first(lines.empty() ? std::string_view{} : TrimView(lines[0]).substr(0, 20));
        return Fail("line 1: \"" + first + "\" is not \"2DA V2.0\"");
    }
    std::size_t n = 1;
    // The optional second line: blank or a default.
    for (; n < lines.size(); ++n) {
        std::string_view t = TrimView(lines[n]);
        if (t.empty()) continue;
        if (t.size() >= 8 && SameText(t.substr(0, 8), "DEFAULT:")) {
            std::vector<std::string> cells = Tokens(t.substr(8));
            // Only the first token counts, and a later default line replaces an earlier one.
            DefaultText = cells.empty() || cells[0] == "****" ? std::string{} : cells[0];
            continue;
        }
        break;
    }
    if (n >= lines.size()) return Fail("line " + std::to_string(n + 1) + ": no header row");
    ColumnNames = Tokens(lines[n]);
    if (ColumnNames.size() > Limits.Columns)
        return Fail("line " + std::to_string(n + 1) + ": " + std::to_string(ColumnNames.size()) +
                    " columns, more than the " + std::to_string(Limits.Columns) +
                    " a table may have");
    std::size_t cellsHeld = 0;
    for (++n; n < lines.size(); ++n) {
        std::vector<std::string> cells = Tokens(lines[n]);
        if (cells.empty()) continue;
        if (Rows.size() >= Limits.Rows)
            return Fail("line " + std::to_string(n + 1) + ": more than the " +
                        std::to_string(Limits.Rows) + " rows a table may have");
        // A row holds the cells it has: a short row of a wide table costs what it holds.
        const std::size_t used = std::min(cells.size() - 1, ColumnNames.size());
        // With 3 columns, a label and 5 cells count as 3, and a label and 1 cell count as 1.
        cellsHeld += used;
        if (cellsHeld > Limits.Cells)
            return Fail("line " + std::to_string(n + 1) + ": more than the " +
                        std::to_string(Limits.Cells) + " cells a table may have");
        TRow row;
        // Cells are owned strings, so the table does not depend on the caller's text after Parse
        // returns.
        row.Label = std::move(cells[0]);
        row.Cells.reserve(used);
        for (std::size_t c = 1; c <= used; ++c)
            row.Cells.push_back(cells[c] == "****" ? std::string{} : std::move(cells[c]));
        Rows.push_back(std::move(row));
    }
    Valid = true;
    return true;
}

int TTwoDA::ColumnIndex(std::string_view name) const {
    for (std::size_t i = 0; i < ColumnNames.size(); ++i)
        if (SameText(ColumnNames[i], name)) return static_cast<int>(i);
    return -1;
}

const std::string& TTwoDA::RowLabel(int row) const {
    if (row < 0 || row >= RowCount()) return Empty();
    return Rows[static_cast<std::size_t>(row)].Label;
}

// A stored "****" answers empty text, not the default; only a cell the row lacks gets the default.
const std::string& TTwoDA::Cell(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0) return DefaultText;
    const TRow& r = Rows[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(column) >= r.Cells.size()) return DefaultText;
    return r.Cells[static_cast<std::size_t>(column)];
}

const std::string& TTwoDA::Cell(int row, std::string_view column) const {
    return Cell(row, ColumnIndex(column));
}

// The default text comes before the fallback: with "DEFAULT: 0", an unknown column gives 0.
std::int64_t TTwoDA::Int(int row, std::string_view column, std::int64_t fallback) const {
    const std::string& s = Cell(row, column);
    if (s.empty()) return fallback;
    std::int64_t v = 0;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // The game's tables write a few numbers in hexadecimal ("0x1F").
    int base = 10;
    // from_chars takes no "0x" prefix, so it is skipped here: "0x1F" gives 31.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        first += 2;
        base = 16;
    }
    auto [p, ec] = std::from_chars(first, last, v, base);
    // The whole cell must be a number in range; "12a" stops early and gives the fallback.
    if (ec != std::errc() || p != last) return fallback;
    return v;
}

} // namespace vesk
