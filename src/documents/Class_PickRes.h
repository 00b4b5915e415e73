// Logic of "Select Resource", the picker that chooses which resource of a package to load.
// The dialog renders the rows as a two-column grid under a title row and calls SelectPressed
// for "&Select" and for a double-click; "&Cancel" closes without asking anything.
#pragma once

#include <string>
#include <vector>

namespace vesk {

class TUserInterface;

/// One data row of a resource grid: the trimmed resource name and its type's extension text.
struct TResRow {
    std::string Name;
    std::string Type;
};

/// The extension patterns of the ITP structures, as the open and save filters list them.
extern const char* const ItpFilePatterns;

/// Whether a type text (any case) names one of the ITP structure types of ItpFilePatterns.
bool IsItpTypeText(const std::string& typeText);

/// Question asked when a chosen resource type is no ITP structure, on loading.
extern const char* const NotItpLoadQuestion;
/// Question asked when a chosen resource type is no ITP structure, on saving.
extern const char* const NotItpSaveQuestion;

class TPickRes {
public:
    static constexpr const char* Caption = "Select Resource";
    static constexpr const char* Prompt =
        "This file contains multiple resources. Which do you wish to load?";
    static constexpr const char* NameTitle = "Resource Name"; // column 0, 192 pixels
    static constexpr const char* TypeTitle = "Type";          // column 1, 58 pixels
    static constexpr int NameWidth = 192;
    static constexpr int TypeWidth = 58;
    static constexpr int RowHeight = 20;

    TPickRes() = default;
    TPickRes(const TPickRes&) = delete;
    TPickRes& operator=(const TPickRes&) = delete;

    /// Data rows in key order (grid row i + 1 shows Rows[i]).
    std::vector<TResRow> Rows;
    /// Current data row, counted from 0; -1 when none. Set by the dialog as the user moves.
    int Row = 0;

    /// "&Select" (and double-click): answers whether the dialog closes with OK. A type that is
    /// no ITP structure is confirmed first through the interface; No keeps the dialog open.
    bool SelectPressed(TUserInterface* ui);
};

} // namespace vesk
