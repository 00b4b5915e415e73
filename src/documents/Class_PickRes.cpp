/*
 * Decides whether a chosen resource may be loaded: a type found in ItpFilePatterns passes at once,
 * and another one passes only after the user answers Yes. SelectPressed relies on IsItpTypeText
 * for that test.
 */
#include "documents/Class_PickRes.h"

#include "documents/TUserInterface.h"
#include "structures/Header_NwnData.h"

namespace vesk {

const char* const ItpFilePatterns = "*.itp;*.bic;*.dlg;*.git;*.gff;*.fac;*.ifo;*.gic;*.are;"
                                    "*.uti;*.utc;*.utt;*.uts;*.ute;*.utd;*.utp;*.utm;*.utw";

const char* const NotItpLoadQuestion =
    "The resource type for the resource you selected suggests this\rresource is not an ITP "
    "structure. Continue and attempt to load\rthe specified resource anyhow?";

const char* const NotItpSaveQuestion =
    "The resource type for the resource you selected suggests this\rresource is not an ITP "
    "structure. Continue and save as the\rspecified type anyhow?";

bool IsItpTypeText(const std::string& typeText) {
    // Whole items only: "*.bic" matches "bic", while "bi" or "" match nothing.
    std::string wanted = "*." + LowerCase(typeText);
    std::string_view list = ItpFilePatterns;
    std::size_t start = 0;
    // For the last pattern end becomes the list's size, so start lands one past it and the loop
    // stops.
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string_view::npos) end = list.size();
        if (list.substr(start, end - start) == wanted) return true;
        start = end + 1;
    }
    return false;
}

bool TPickRes::SelectPressed(TUserInterface* ui) {
    // Guards the indexing below; with no current row the dialog stays open.
    if (Row < 0 || Row >= static_cast<int>(Rows.size())) return false;
    if (IsItpTypeText(Rows[static_cast<std::size_t>(Row)].Type)) return true;
    // With nobody to ask, an unlisted type counts as refused.
    if (!ui) return false;
    return ui->MessageDlg(NotItpLoadQuestion, TMsgDlgType::Confirmation, mbYes | mbNo) ==
           TModalResult::Yes;
}

} // namespace vesk
