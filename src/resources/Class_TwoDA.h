// TTwoDA: one of the game's rule tables (2DA V2.0 text).
//
// Layout, line by line: "2DA V2.0" first; then, optionally, a blank line or a default line
// ("DEFAULT: text"); then the header row of column names; then one row per line, starting with
// its row label. Cells are separated by blanks or tabs; a cell in double quotes may hold blanks;
// "****" is an empty cell.
//
// Quirks real tables show, and the reader therefore allows:
// - the blank second line is missing in some tables (creaturespeed.2da goes straight to the
//   header), and blank lines are sprinkled among the rows of others (domains.2da);
// - the game finds a row by its position, not by its label; the labels are written in order
//   by the game's own tools but are only a comment, so Row(n) is the n-th row line;
// - rows may be short: a missing cell reads as the default text (empty without a default
//   line), as does any cell of a row or column past the end; extra cells are ignored;
// - a quoted cell without its closing quote runs to the end of the line;
// - lines end in CR LF or LF, and column names compare without regard to case.
// A table without the "2DA V2.0" line or without a header row is refused with a reason, as is
// one beyond the limits below (the game's own widest tables have under a hundred columns and a
// few thousand rows); memory follows the cells a table holds, never its width times its rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

class TTwoDA {
public:
    /// The largest table read: columns, rows and cells held in all.
    struct TLimits {
        std::size_t Columns = 4096;
        std::size_t Rows = 1u << 20;
        std::size_t Cells = 1u << 22;
    };
    TLimits Limits;

    /// Reads a 2DA file; false with Error() telling why.
    bool Open(const std::string& fileName);
    /// Reads 2DA text held in memory; false with Error() telling why.
    bool Parse(std::string_view text);

    /// Whether a table is loaded.
    bool IsValid() const { return Valid; }
    /// Why the last read failed (with the line number); empty after a sound read.
    const std::string& Error() const { return Reason; }

    /// The column names, in order.
    const std::vector<std::string>& Columns() const { return ColumnNames; }
    /// Position of a column (case ignored), or -1.
    int ColumnIndex(std::string_view name) const;
    /// Number of rows.
    int RowCount() const { return static_cast<int>(Rows.size()); }
    /// The label the row line starts with (its number as written).
    const std::string& RowLabel(int row) const;
    /// The text of a cell; empty for "****"; the default text outside the table.
    const std::string& Cell(int row, int column) const;
    /// The text of a cell by column name.
    const std::string& Cell(int row, std::string_view column) const;
    /// A cell as a whole number; `fallback` when empty or not a number.
    std::int64_t Int(int row, std::string_view column, std::int64_t fallback = -1) const;
    /// The default line's text (empty when there is none).
    const std::string& Default() const { return DefaultText; }

    /// Splits one line into cells as the table does (quotes removed, "****" kept).
    static std::vector<std::string> Tokens(std::string_view line);

private:
    bool Fail(const std::string& why);
    struct TRow {
        std::string Label;
        std::vector<std::string> Cells; // "****" stored as empty
    };
    std::vector<std::string> ColumnNames;
    std::vector<TRow> Rows;
    std::string DefaultText;
    std::string Reason;
    bool Valid = false;
};

} // namespace vesk
