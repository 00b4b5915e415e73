/*
 * Shows a character's abilities, saves, movement rate, gold and hit points, and writes edits back
 * to its structure. The constructor ties each box to a store action, and FillPage reads the same
 * fields into the boxes. Labels that differ between kinds of structure are looked up at the moment
 * of use, so reading and writing agree on the field whichever one is loaded. Maximum hit points
 * take a separate path through a dialog, after which the box is read again from the character.
 */
#include "ui/pages/Frame_Stats.h"

#include "character/Class_NwnPC.h"
#include "character/Class_VeskLists.h"
#include "documents/TUserInterface.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_NwnDataHL.h"
#include "ui/pages/Form_MinMax.h"

#include <QEvent>

#include <algorithm>

namespace vesk {

// std::to_string writes a minus sign but no plus, so the plus is added here for zero and above: 0
// gives "Modifier: +0".
std::string ModifierMessage(int modifier) {
    return modifier < 0 ? "Modifier: " + std::to_string(modifier)
                        : "Modifier: +" + std::to_string(modifier);
}

namespace {

/// The first of the labels the character holds; the first label when it holds none (a box
/// then creates that one).
std::string HeldLabel(std::initializer_list<const char*> labels) {
    // Order matters: when a structure holds several of the labels, the earliest in the list wins.
    // With no character loaded the first label is returned without touching any data.
    if (PageLoaded())
        for (const char* label : labels)
            if (ElementExists(PagePC().Data(), label)) return label;
    return *labels.begin();
}

} // namespace

// A character keeps its saves and movement rate under one set of labels, a creature blueprint
// under another: each box shows and writes the one the structure holds.
std::string TFrameStats::SaveLabel(int save) {
    // Any number other than 0 or 1 is treated as the will save.
    switch (save) {
    case 0:
        return HeldLabel({"RefSaveThrow", "refbonus"});
    case 1:
        return HeldLabel({"FortSaveThrow", "fortbonus"});
    default:
        return HeldLabel({"WillSaveThrow", "willbonus"});
    }
}

std::string TFrameStats::MoveRateLabel() {
    return HeldLabel({"MovementRate", "WalkRate"});
}

TNumberRange TFrameStats::CurrentHitPointsRange() {
    // The value goes into each current hit point field the character holds: it must fit each.
    TNumberRange range = IntegerRange(TypeINT16);
    if (!PageLoaded()) return range;
    for (const char* label : {"CurrentHitPoints", "PregameCurrent"})
        if (ElementExists(PagePC().Data(), label)) {
            const TNumberRange own = FieldRange(label, TypeINT16);
            // The ranges are intersected, starting from the 16-bit one: if one field allowed -128
            // to 127 and the other the full 16 bits, the result would be -128 to 127. With neither
            // field present the 16-bit range stands, matching the type StoreCurrentHitPoints
            // creates.
            range.Min = std::max(range.Min, own.Min);
            range.Max = std::min(range.Max, own.Max);
        }
    return range;
}

TFrameStats::TFrameStats(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameStats"));
    edSTR = AddEdit("edSTR", 16, 32, 49, 2);
    edDEX = AddEdit("edDEX", 16, 80, 49, 2);
    edCON = AddEdit("edCON", 16, 128, 49, 2);
    edINT = AddEdit("edINT", 16, 176, 49, 2);
    edWIS = AddEdit("edWIS", 16, 224, 49, 2);
    edCHA = AddEdit("edCHA", 16, 272, 49, 2);
    edRefSave = AddEdit("edRefSave", 112, 32, 49, 2, 0, true);
    edFortSave = AddEdit("edFortSave", 112, 80, 49, 2, 0, true);
    edWillSave = AddEdit("edWillSave", 112, 128, 49, 2, 0, true);
    cbMoveRate = AddCombo("cbMoveRate", 112, 176, 89);
    edGold = AddEdit("edGold", 112, 272, 81, 2);
    edHPCurr = AddEdit("edHPCurr", 208, 32, 49, 2);
    edHPMax = AddClickEdit("edHPMax", 272, 32, 49, 0, 0);

    const struct {
        QLineEdit* Edit;
        const char* Label;
        std::uint8_t Type;
    } boxes[] = {{edSTR, "Str", TypeUINT8},   {edDEX, "Dex", TypeUINT8}, {edCON, "Con", TypeUINT8},
                 {edINT, "Int", TypeUINT8},   {edWIS, "Wis", TypeUINT8}, {edCHA, "Cha", TypeUINT8},
                 {edGold, "Gold", TypeUINT32}};
    for (const auto& box : boxes)
        OnNumberField(box.Edit, box.Label, box.Type);
    QLineEdit* saves[] = {edRefSave, edFortSave, edWillSave};
    // The lambdas outlive this loop, so they capture the save number and box by value. They call
    // SaveLabel when they run, since the label depends on the character loaded then.
    for (int save = 0; save < 3; ++save)
        OnNumber(
            saves[save], [save] { return FieldRange(SaveLabel(save), TypeINT8); },
            [edit = saves[save], save](std::int64_t) {
                StoreEdit(edit, SaveLabel(save), TypeINT8);
            });
    // The filter catches double-clicks on these boxes, which eventFilter turns into a modifier
    // message.
    for (QLineEdit* ability : {edSTR, edDEX, edCON, edINT, edWIS, edCHA})
        ability->installEventFilter(this);
    OnChosen(cbMoveRate, [this] {
        StoreCombo(cbMoveRate, MoveRateLabel(), TypeUINT8, "MoveRates", "MoveRate");
    });
    // The range never exceeds 16 bits, so a value within it survives the cast to 32 bits.
    OnNumber(
        edHPCurr, [] { return CurrentHitPointsRange(); },
        [](std::int64_t value) { StoreCurrentHitPoints(static_cast<std::int32_t>(value)); });
    connect(edHPMax, &TClickEdit::Click, this, &TFrameStats::edHPMaxClick);
}

void TFrameStats::FillPage() {
    for (const auto& [edit, label] : {std::pair{edSTR, "Str"},
                                      {edDEX, "Dex"},
                                      {edCON, "Con"},
                                      {edINT, "Int"},
                                      {edWIS, "Wis"},
                                      {edCHA, "Cha"}})
        edit->setText(FieldNumberText(label));
    QLineEdit* saves[] = {edRefSave, edFortSave, edWillSave};
    for (int save = 0; save < 3; ++save) {
        const std::string label = SaveLabel(save);
        // The test is on the label: "RefSaveThrow" locks the box and "refbonus" leaves it open.
        // When neither is held SaveLabel falls back to "RefSaveThrow", so the box is locked too.
        saves[save]->setText(FieldNumberText(label));
        // A character's saves follow from its classes and abilities; a blueprint's bonus is
        // its own to set.
        saves[save]->setReadOnly(label.find("SaveThrow") != std::string::npos);
    }
    cbMoveRate->setCurrentIndex(FieldComboIndex(MoveRateLabel(), "Moverate", "MoveRates"));
    edGold->setText(FieldNumberText("Gold"));
    const std::int32_t current = PagePC().HitPoints();
    // A negative number is a real value when one of the fields exists, so -3 is then shown as it
    // is. Without either field a negative result leaves the box empty.
    edHPCurr->setText(current < 0 && !ElementExists(PagePC().Data(), "CurrentHitPoints") &&
                              !ElementExists(PagePC().Data(), "PregameCurrent")
                          ? QString()
                          : QString::number(current));
    edHPMax->setText(QString::number(PagePC().MaxHitPoints()));
}

bool TFrameStats::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick)
        if (auto* ability = qobject_cast<QLineEdit*>(watched)) ShowModifier(ability);
    // The event is passed on even after the message, so the box still gets its usual double-click
    // handling.
    return TFrameBase::eventFilter(watched, event);
}

void TFrameStats::ShowModifier(QLineEdit* ability) {
    // The score comes from the box and not from the structure, so the modifier is that of the
    // number on display. Text that is no whole number empties the box and shows no message.
    const std::optional<std::int64_t> score = WholeNumber(ability->text());
    if (!score) {
        ability->clear();
        return;
    }
    if (!PageLoaded()) return;
    const int modifier = PagePC().AbilityModifier(static_cast<int>(*score));
    if (TUserInterface* ui = PageUI()) ui->ShowMessage(ModifierMessage(modifier));
}

// Creates "CurrentHitPoints" as a 16-bit field when the structure has neither field; otherwise
// SetHitPoints does the work, and is skipped when the character already reports this value.
void TFrameStats::StoreCurrentHitPoints(std::int32_t value) {
    if (!PageLoaded()) return;
    TNwnPC& pc = PagePC();
    // The current hit points only: "HitPoints" is the sum of the level rolls and changes with
    // them alone. A structure without either field gets the current one.
    if (!ElementExists(pc.Data(), "CurrentHitPoints") &&
        !ElementExists(pc.Data(), "PregameCurrent"))
        SetElementInt(pc.Data(), "CurrentHitPoints", value, false, TypeINT16);
    else if (pc.HitPoints() != value)
        pc.SetHitPoints(value);
}

void TFrameStats::edHPMaxClick() {
    if (!PageLoaded()) return;
    TfmMinMax dialog(window());
    // A cancelled dialog, text that is no whole number, or a number beyond 32 bits leaves the
    // maximum unchanged. The range test must come before the cast, which would otherwise cut the
    // number short.
    if (dialog.exec() == QDialog::Accepted)
        if (const std::optional<std::int64_t> n = WholeNumber(dialog.edMax->text());
            n && FitsIntegerType(TypeINT32, *n)) {
            PagePC().SetMaxHitPoints(static_cast<std::int32_t>(*n));
        }
    // Read back from the character instead of copied from the dialog, so the box shows the maximum
    // it now reports, also after a cancel.
    edHPMax->setText(QString::number(PagePC().MaxHitPoints()));
}

} // namespace vesk
