/*
 * Decides where in a package a structure is saved, as a new resource or over an existing row.
 * Preselect sets the opening state from the structure's own name and type; for an existing
 * package, Rows must be filled before it. The event methods then keep NewChecked in step with the
 * control last used. OKPressed validates only the side that NewChecked selects.
 */
#include "documents/Class_PickResInto.h"

#include "documents/TUserInterface.h"
#include "structures/Header_NwnData.h"

namespace vesk {

TPickResInto::TPickResInto() : Types(ResTypeExtensions()) {
    SelectType("BIC");
}

std::string TPickResInto::TypeText() const {
    if (TypeIndex < 0 || TypeIndex >= static_cast<int>(Types.size())) return {};
    return Types[static_cast<std::size_t>(TypeIndex)];
}

void TPickResInto::SelectType(const std::string& text) {
    // Cleared first, so an unknown text leaves no type selected, which OKPressed refuses for a new
    // resource.
    TypeIndex = -1;
    for (std::size_t i = 0; i < Types.size(); ++i)
        if (SameText(Types[i], text)) {
            TypeIndex = static_cast<int>(i);
            return;
        }
}

void TPickResInto::Preselect(bool oldFile, const std::string& resName,
                             const std::string& resTypeText, const std::string& signature,
                             const std::string& firstName) {
    auto presetNew = [&](const std::string& name) {
        Name = name;
        // The structure's own type wins; otherwise the signature serves, with "utc " becoming
        // "UTC".
        SelectType(resTypeText.empty() ? UpperCase(Trim(signature)) : resTypeText);
        NewChecked = true;
        Focus = TFocus::Name;
    };
    if (!oldFile) {
        ReplaceEnabled = false;
        GridEnabled = false;
        Rows.clear();
        Row = -1;
        presetNew(resName.empty() ? firstName : resName);
        return;
    }
    ReplaceEnabled = true;
    GridEnabled = true;
    // If the package already holds this resource, replacing that row is the preset. Names must
    // match exactly, types in any case.
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].Name == resName && SameText(Rows[i].Type, resTypeText)) {
            Row = static_cast<int>(i);
            NewChecked = false;
            Focus = TFocus::Grid;
            return;
        }
    // Here firstName is not used: an empty resName leaves the name box empty.
    presetNew(resName);
}

void TPickResInto::NameEntered() {
    NewChecked = true;
}

void TPickResInto::TypeChanged(int index) {
    TypeIndex = index >= 0 && index < static_cast<int>(Types.size()) ? index : -1;
    NewChecked = true;
}

void TPickResInto::GridClicked(int row) {
    if (!GridEnabled || !ReplaceEnabled) return;
    // A row out of range keeps the previous Row but still switches to replacing.
    if (row >= 0 && row < static_cast<int>(Rows.size())) Row = row;
    NewChecked = false;
}

static bool ConfirmType(TUserInterface* ui, const std::string& typeText) {
    if (IsItpTypeText(typeText)) return true;
    // With nobody to ask, a type that is no ITP structure counts as declined.
    if (!ui) return false;
    return ui->MessageDlg(NotItpSaveQuestion, TMsgDlgType::Confirmation, mbYes | mbNo) ==
           TModalResult::Yes;
}

bool TPickResInto::OKPressed(TUserInterface* ui) {
    if (NewChecked) {
        if (Name.empty()) {
            if (ui) ui->ShowMessage(NoNameMessage);
            return false;
        }
        // 16 characters pass, 17 are refused.
        if (Name.size() > static_cast<std::size_t>(MaxNameLength)) {
            if (ui) ui->ShowMessage(LongNameMessage);
            return false;
        }
        // The game finds a resource only by a name of a-z, 0-9 and "_": anything else is
        // refused, and upper case is stored as the lower case the game looks up.
        if (const std::string problem = ResRefProblem(Name); !problem.empty()) {
            if (ui) ui->ShowMessage(BadNameMessage + problem + ".");
            return false;
        }
        // Refused without a message: no type is selected, or its text maps to no resource type.
        if (TypeText().empty() || ExtToResType(TypeText()) < 0) return false;
        if (!ConfirmType(ui, TypeText())) return false;
        // Stored only after the type is confirmed, so answering No leaves the typed name as it
        // was.
        Name = ResRefOf(Name);
        return true;
    }
    // Replacing needs a current row; without one the dialog stays open.
    if (Row < 0 || Row >= static_cast<int>(Rows.size())) return false;
    return ConfirmType(ui, Rows[static_cast<std::size_t>(Row)].Type);
}

} // namespace vesk
