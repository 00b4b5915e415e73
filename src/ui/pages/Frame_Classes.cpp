/*
 * Moves class names, levels, experience, alignment and domains between the character and the
 * page's boxes. FillPage reads the character into the controls, and the handlers set up in the
 * constructor carry the user's edits of experience, alignment and domains the other way. Both
 * directions leave the two alignment values in LawChaos and GoodEvil, from which
 * ShowAlignmentPictures picks its pictures.
 */
#include "ui/pages/Frame_Classes.h"

#include "character/Class_NwnPC.h"
#include "character/Class_VeskLists.h"
#include "platform/Header_CodePage.h"
#include "structures/Header_NwnData.h"

#include <algorithm>

namespace vesk {

// The outer bands depend on law-chaos alone: 30 gives chaotic, 70 gives lawful. Between them the
// other axis decides: 50 with good-evil 50 gives AlignLcTrue, 50 with good-evil 80 gives
// AlignLcNeutral.
int LawChaosPicture(int lawChaos, int goodEvil) {
    if (lawChaos <= 30) return AlignLcChaotic;
    if (lawChaos > 69) return AlignLcLawful;
    return goodEvil >= 31 && goodEvil <= 69 ? AlignLcTrue : AlignLcNeutral;
}

int GoodEvilPicture(int goodEvil) {
    if (goodEvil <= 30) return AlignGeEvil;
    if (goodEvil > 69) return AlignGeGood;
    return AlignGeNeutral;
}

TFrameClasses::TFrameClasses(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameClasses"));
    edClass1 = AddClickEdit("edClass1", 16, 32, 137, 1, 0);
    edClass2 = AddClickEdit("edClass2", 16, 80, 137, 2, 0);
    edClass3 = AddClickEdit("edClass3", 16, 128, 137, 3, 0);
    edLevel1 = AddClickEdit("edLevel1", 168, 32, 49, 11, 2);
    edLevel2 = AddClickEdit("edLevel2", 168, 80, 49, 12, 2);
    edLevel3 = AddClickEdit("edLevel3", 168, 128, 49, 13, 2);
    edExp = AddEdit("edExp", 16, 192, 81, 2);
    img32LC = AddPicture("img32LC", 136, 176, 80, 16);
    edLC = AddEdit("edLC", 136, 192, 49, 2);
    img32GE = AddPicture("img32GE", 217, 176, 80, 16);
    edGE = AddEdit("edGE", 217, 192, 49, 2);
    // The last argument is the tag by which cbDomainChange tells the two boxes apart.
    cbDomain1 = AddCombo("cbDomain1", 16, 240, 81, 1);
    cbDomain2 = AddCombo("cbDomain2", 112, 240, 81, 2);

    OnNumberField(edExp, "Experience", TypeUINT32);
    OnNumber(
        edLC, [] { return AlignmentRange; },
        [this](std::int64_t value) {
            LawChaos = static_cast<int>(value);
            PagePC().SetLawfulChaotic(LawChaos);
            ShowAlignmentPictures();
        });
    // Both pictures are redrawn, because good-evil also chooses between two law-chaos pictures
    // while LawChaos is 31 to 69.
    OnNumber(
        edGE, [] { return AlignmentRange; },
        [this](std::int64_t value) {
            GoodEvil = static_cast<int>(value);
            PagePC().SetGoodEvil(GoodEvil);
            ShowAlignmentPictures();
        });
    OnChosen(cbDomain1, [this] { cbDomainChange(cbDomain1); });
    OnChosen(cbDomain2, [this] { cbDomainChange(cbDomain2); });
}

void TFrameClasses::FillPage() {
    TNwnPC& pc = PagePC();
    TClickEdit* classes[] = {edClass1, edClass2, edClass3};
    TClickEdit* levels[] = {edLevel1, edLevel2, edLevel3};
    for (int i = 0; i < 3; ++i)
        classes[i]->setText(ToQt(pc.ClassName(i)));
    for (int i = 0; i < 3; ++i) {
        const std::int32_t level = pc.ClassLevel(i);
        levels[i]->setText(level > 0 ? QString::number(level) : QString());
    }
    edExp->setText(FieldNumberText("Experience"));
    edLC->setText(FieldNumberText("LawfulChaotic"));
    edGE->setText(FieldNumberText("GoodEvil"));
    // The pictures follow the shown values; filling writes nothing back.
    for (auto [box, value] : {std::pair{edLC, &LawChaos}, {edGE, &GoodEvil}}) {
        // The text is checked against the whole INT32 range, not AlignmentRange, so a stored 120
        // still shows as 120 in the box while the picture uses 100.
        const TNumberCheck shown = CheckNumberText(box->text(), IntegerRange(TypeINT32));
        if (shown.Verdict == TNumberVerdict::Accepted)
            *value = static_cast<int>(std::clamp<std::int64_t>(shown.Value, 0, 100));
    }
    ShowAlignmentPictures();
    const TVeskLists& lists = PageLists();
    // The lookup turns the stored domain number into a row of the box; cbDomainChange makes the
    // reverse lookup.
    cbDomain1->setCurrentIndex(lists.LookupInt("Domains", "index", pc.Domain1(), "domain"));
    cbDomain2->setCurrentIndex(lists.LookupInt("Domains", "index", pc.Domain2(), "domain"));
}

void TFrameClasses::ClearControls() {
    TFrameBase::ClearControls();
    img32LC->Clear();
    img32GE->Clear();
}

void TFrameClasses::ShowAlignmentPictures() {
    img32LC->SetPicture(bmp32List[LawChaosPicture(LawChaos, GoodEvil)]);
    img32GE->SetPicture(bmp32List[GoodEvilPicture(GoodEvil)]);
}

void TFrameClasses::cbDomainChange(QComboBox* combo) {
    // An index of -1 means that nothing is chosen, so there is no domain to write.
    if (combo->currentIndex() < 0) return;
    const std::int32_t domain =
        PageLists().LookupInt("Domains", "domain", combo->currentIndex(), "index");
    if (ControlTag(combo) == 1)
        PagePC().SetDomain1(domain);
    else if (ControlTag(combo) == 2)
        PagePC().SetDomain2(domain);
}

} // namespace vesk
