// Logic of "Target Resource", the picker that chooses where in a package a structure is saved:
// as a new resource (name box and type list) or over an existing one (grid of the package's
// resources). The dialog renders this object, forwards the user's moves to the event methods
// and closes with OK exactly when OKPressed answers true.
#pragma once

#include "documents/Class_PickRes.h"

#include <string>
#include <vector>

namespace vesk {

class TUserInterface;

class TPickResInto {
public:
    static constexpr const char* Caption = "Target Resource";
    static constexpr const char* Headline = "Create as a new resource or replace existing?";
    static constexpr const char* NewCaption = "New resource named:";
    static constexpr const char* TypeCaption = "Type:";
    static constexpr const char* ReplaceCaption = "Overwrite this existing resource:";
    static constexpr const char* NoNameMessage = "Please enter a name for the new resource.";
    static constexpr const char* LongNameMessage =
        "Resource name cannot be longer than 16 characters. Please re-enter.";
    static constexpr int MaxNameLength = 16;
    /// Before the reason a typed name cannot be a resource name.
    static constexpr const char* BadNameMessage = "This name cannot be used for a resource: ";

    /// Which control has the focus when the dialog opens.
    enum class TFocus { Name, Grid };

    /// Fills the type list with the 70 extension texts and selects "BIC".
    TPickResInto();
    TPickResInto(const TPickResInto&) = delete;
    TPickResInto& operator=(const TPickResInto&) = delete;

    /// Data rows of the grid (grid row i + 1 shows Rows[i]).
    std::vector<TResRow> Rows;
    /// Current data row, counted from 0; -1 when none.
    int Row = -1;
    /// radNew checked; otherwise radReplace is checked.
    bool NewChecked = true;
    /// radReplace can be chosen (false when the package does not exist yet).
    bool ReplaceEnabled = true;
    /// The grid is usable; false: emptied, disabled and painted in the button-face colour.
    bool GridEnabled = true;
    /// edNew.
    std::string Name;
    /// cbType's items and its selected index (-1: none).
    std::vector<std::string> Types;
    int TypeIndex = -1;
    TFocus Focus = TFocus::Name;

    /// The selected type text; empty when none is selected.
    std::string TypeText() const;
    /// Selects the item equal to Text (case ignored); none when it is not in the list.
    void SelectType(const std::string& text);

    /// Presets the dialog for a save. OldFile: the package exists and Rows holds its keys.
    /// ResName and ResTypeText are the structure's own; Signature is used when ResTypeText is
    /// empty; FirstName is the structure's "FirstName" text (empty when it has none).
    void Preselect(bool oldFile, const std::string& resName, const std::string& resTypeText,
                   const std::string& signature, const std::string& firstName);

    /// The user entered the name box.
    void NameEntered();
    /// The user chose another type.
    void TypeChanged(int index);
    /// The user clicked a grid row (data row from 0).
    void GridClicked(int row);
    /// "&OK" (and a double-click on the grid): answers whether the dialog closes with OK.
    /// Refusals and confirmations go through the interface.
    bool OKPressed(TUserInterface* ui);
};

} // namespace vesk
