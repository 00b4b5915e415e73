/*
 * Edits the ability scores, saving throws, movement rate, gold and hit points. Most boxes stand
 * for one field each: a table in the constructor ties box, label and type together, and FillPage
 * reads the same labels back. Hit points go their own way, because the current value is stored in
 * several fields at once and the maximum is entered in a dialog. A double click on an ability box
 * shows its modifier, which needs a loaded character.
 */
#include "ui/pages/Frame_Stats.h"

#include "character/Class_NwnPC.h"
#include "character/Class_VeskLists.h"
#include "documents/TUserInterface.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_NwnDataHL.h"
#include "ui/pages/Form_MinMax.h"

#include <QEvent>

namespace vesk {

// to_string writes the minus sign itself but no plus: -2 gives "Modifier: -2", 0 gives "Modifier:
// +0" and 3 gives "Modifier: +3".
std::string ModifierMessage(int modifier) {
    return modifier < 0 ? "Modifier: " + std::to_string(modifier)
                        : "Modifier: +" + std::to_string(modifier);
}

TFrameStats::TFrameStats(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameStats"));
    edSTR = AddEdit("edSTR", 16, 32, 49, 2, 2);
    edDEX = AddEdit("edDEX", 16, 80, 49, 2, 2);
    edCON = AddEdit("edCON", 16, 128, 49, 2, 2);
    edINT = AddEdit("edINT", 16, 176, 49, 2, 2);
    edWIS = AddEdit("edWIS", 16, 224, 49, 2, 2);
    edCHA = AddEdit("edCHA", 16, 272, 49, 2, 2);
    edRefSave = AddEdit("edRefSave", 112, 32, 49, 2, 2, true);
    edFortSave = AddEdit("edFortSave", 112, 80, 49, 2, 2, true);
    edWillSave = AddEdit("edWillSave", 112, 128, 49, 2, 2, true);
    cbMoveRate = AddCombo("cbMoveRate", 112, 176, 89);
    edGold = AddEdit("edGold", 112, 272, 81, 2, 9);
    edHPCurr = AddEdit("edHPCurr", 208, 32, 49, 2, 5);
    edHPMax = AddClickEdit("edHPMax", 272, 32, 49, 0, 5);

    // The saving throws are given a signed type, the abilities and gold unsigned ones. A label
    // changed here must be changed in FillPage too, or the box would show one field and store
    // another.
    const struct {
        QLineEdit* Edit;
        const char* Label;
        std::uint8_t Type;
    } boxes[] = {{edSTR, "Str", TypeUINT8},
                 {edDEX, "Dex", TypeUINT8},
                 {edCON, "Con", TypeUINT8},
                 {edINT, "Int", TypeUINT8},
                 {edWIS, "Wis", TypeUINT8},
                 {edCHA, "Cha", TypeUINT8},
                 {edRefSave, "RefSaveThrow", TypeINT8},
                 {edFortSave, "FortSaveThrow", TypeINT8},
                 {edWillSave, "WillSaveThrow", TypeINT8},
                 {edGold, "Gold", TypeUINT32}};
    // The handlers outlive this table, which is gone when the constructor ends, so each one copies
    // its pointer, label and type.
    for (const auto& box : boxes)
        OnEdited(box.Edit, [edit = box.Edit, label = std::string(box.Label), type = box.Type] {
            StoreEdit(edit, label, type);
        });
    // QLineEdit has no signal for a double click, so the page watches the events of these six
    // boxes.
    for (QLineEdit* ability : {edSTR, edDEX, edCON, edINT, edWIS, edCHA})
        ability->installEventFilter(this);
    OnChosen(cbMoveRate, [this] {
        StoreCombo(cbMoveRate, "MovementRate", TypeUINT8, "MoveRates", "MoveRate");
    });
    OnEdited(edHPCurr, [this] { edHPCurrChange(); });
    connect(edHPMax, &TClickEdit::Click, this, &TFrameStats::edHPMaxClick);
}

void TFrameStats::FillPage() {
    for (const auto& [edit, label] : {std::pair{edSTR, "Str"},
                                      {edDEX, "Dex"},
                                      {edCON, "Con"},
                                      {edINT, "Int"},
                                      {edWIS, "Wis"},
                                      {edCHA, "Cha"},
                                      {edRefSave, "RefSaveThrow"},
                                      {edFortSave, "FortSaveThrow"},
                                      {edWillSave, "WillSaveThrow"}})
        edit->setText(FieldNumberText(label));
    cbMoveRate->setCurrentIndex(FieldComboIndex("MovementRate", "Moverate", "MoveRates"));
    edGold->setText(FieldNumberText("Gold"));
    // Shown from one field, though an edit goes through SetHitPoints to the others as well.
    edHPCurr->setText(FieldNumberText("PregameCurrent"));
    edHPMax->setText(QString::number(PagePC().MaxHitPoints()));
}

bool TFrameStats::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on afterwards, not swallowed.
    if (event->type() == QEvent::MouseButtonDblClick)
        if (auto* ability = qobject_cast<QLineEdit*>(watched)) ShowModifier(ability);
    return TFrameBase::eventFilter(watched, event);
}

void TFrameStats::ShowModifier(QLineEdit* ability) {
    const std::optional<std::int64_t> score = WholeNumber(ability->text());
    // Text that is not a whole number is removed and no message appears.
    if (!score) {
        ability->clear();
        return;
    }
    if (!PageLoaded()) return;
    const int modifier = PagePC().AbilityModifier(static_cast<int>(*score));
    if (TUserInterface* ui = PageUI()) ui->ShowMessage(ModifierMessage(modifier));
}

void TFrameStats::edHPCurrChange() {
    // An empty box stores nothing. This also covers the clear() below, should it bring the handler
    // back here.
    if (edHPCurr->text().isEmpty()) return;
    const std::optional<std::int64_t> n = WholeNumber(edHPCurr->text());
    // The value goes into all three hit point fields: it must fit each one that exists.
    bool fits = n.has_value();
    // A field the character lacks sets no limit. Where one is stored as a 16-bit signed number,
    // 40000 is over its maximum of 32767, so the box is emptied and none of the fields change;
    // checking all of them first avoids storing the value in some only.
    for (const char* label : {"HitPoints", "CurrentHitPoints", "PregameCurrent"})
        if (fits && ElementExists(PagePC().Data(), label))
            fits = FitsIntegerType(StoredIntegerType(label, TypeINT16), *n);
    if (!fits) {
        edHPCurr->clear();
        return;
    }
    PagePC().SetHitPoints(static_cast<std::int32_t>(*n));
}

void TFrameStats::edHPMaxClick() {
    if (!PageLoaded()) return;
    TfmMinMax dialog(window());
    // The typed maximum is taken only if the dialog is accepted and the text is a whole number
    // that fits 32 bits.
    if (dialog.exec() == QDialog::Accepted)
        if (const std::optional<std::int64_t> n = WholeNumber(dialog.edMax->text());
            n && FitsIntegerType(TypeINT32, *n)) {
            PagePC().SetMaxHitPoints(static_cast<std::int32_t>(*n));
        }
    // Read back from the character in every case, so after a cancelled or refused entry the box
    // still shows the maximum in force.
    edHPMax->setText(QString::number(PagePC().MaxHitPoints()));
}

} // namespace vesk
