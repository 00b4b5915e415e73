// Data of "Select Player", the picker of a player out of a module's player list. It has no
// logic of its own: "&Select" and a double-click close it with OK, "&Cancel" with Cancel.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vesk {

class TPickPC {
public:
    static constexpr const char* Caption = "Select Player";
    static constexpr const char* Prompt = "The following player characters were found in the "
                                          "resource loaded. Which do you wish to load?";
    static constexpr std::array<const char*, 3> Titles = {"Player Name", "PC First Name",
                                                          "PC Last Name"};
    static constexpr int ColumnWidth = 83;
    static constexpr int RowHeight = 20;

    TPickPC() = default;
    TPickPC(const TPickPC&) = delete;
    TPickPC& operator=(const TPickPC&) = delete;

    /// Data rows: player name, first name, last name (grid row i + 1 shows Rows[i]).
    std::vector<std::array<std::string, 3>> Rows;
    /// Current data row, counted from 0; -1 when none.
    int Row = 0;
};

} // namespace vesk
