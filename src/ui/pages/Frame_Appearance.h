// TFrameAppearance: the portrait (by name or by portrait number), the sound set and the
// appearance type. The picture comes from the program's Portraits folder (NAME.jpg); the
// browse button opens the portrait browser over the same folder.
#pragma once

#include "ui/pages/Header_Frames.h"

namespace vesk {

class TFrameAppearance : public TFrameBase {
    Q_OBJECT
public:
    /// Builds the page's controls at their places over the picture.
    explicit TFrameAppearance(QWidget* parent = nullptr);

    TImage32* img32Portrait;
    QLineEdit* edPortrait;
    TImage32* imgBrowse;
    QComboBox *cbPortraitId, *cbSoundSet, *cbAppearance;

    /// The program folder's "Portraits/", set by the fill.
    QString PortraitsFolder;

    /// The picture file of a portrait name; empty when there is none.
    QString PortraitFile(const QString& name) const;
    /// Shows the picture that the portrait number or, without one, the portrait name gives.
    void UpdatePicture();
    /// The browse button: the portrait browser, its choice into the portrait name.
    void imgBrowseClick();

protected:
    void FillPage() override;
    void ClearControls() override;

private:
    void cbPortraitIdChange();
    void edPortraitChange();
};

/// The picture shown when a portrait has none (64 x 100).
QImage PortraitPlaceholder();

} // namespace vesk
