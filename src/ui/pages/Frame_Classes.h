// TFrameClasses: the three class slots with their levels, experience, alignment and domains.
// Classes and levels are changed only by the Classes and Levels Wizard, which a click on any
// class or level box opens. Alignment is two numbers from 0 to 100, each shown beside a small
// picture of the skin that names it.
#pragma once

#include "ui/pages/Header_Frames.h"

#include <array>

namespace vesk {

/// Seven slots of the alignment scale pictures, filled from the skin.
enum : int {
    AlignLcChaotic = 0,
    AlignLcTrue = 1,
    AlignLcNeutral = 2,
    AlignLcLawful = 3,
    AlignGeEvil = 4,
    AlignGeNeutral = 5,
    AlignGeGood = 6,
};

/// The numbers an alignment box takes.
inline constexpr TNumberRange AlignmentRange{0, 100};

/// The law-chaos picture slot for the two values.
int LawChaosPicture(int lawChaos, int goodEvil);
/// The good-evil picture slot for the value.
int GoodEvilPicture(int goodEvil);

class TFrameClasses : public TFrameBase {
    Q_OBJECT
public:
    /// Builds the page's controls at their places over the picture.
    explicit TFrameClasses(QWidget* parent = nullptr);

    TClickEdit *edClass1, *edClass2, *edClass3;
    TClickEdit *edLevel1, *edLevel2, *edLevel3;
    QLineEdit* edExp;
    TImage32* img32LC;
    QLineEdit* edLC;
    TImage32* img32GE;
    QLineEdit* edGE;
    QComboBox *cbDomain1, *cbDomain2;
    /// The alignment pictures, by the slot numbers above.
    std::array<QImage, 7> bmp32List;

    /// The last accepted law-chaos and good-evil values (a value out of 0..100 is refused).
    int LawChaos = 0;
    int GoodEvil = 0;

protected:
    void FillPage() override;
    void ClearControls() override;

private:
    /// Both pictures for the last accepted values.
    void ShowAlignmentPictures();
    void cbDomainChange(QComboBox* combo);
};

} // namespace vesk
