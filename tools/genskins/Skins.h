// The skins: a palette and mood per skin, and the painter that draws all of a skin's pictures
// from it, so every skin has the same set of pictures with the same layout.
#pragma once

#include "Paint.h"

#include <QColor>
#include <QImage>
#include <QString>

namespace vesk::art {

struct TSkinStyle {
    QString Name;      // folder name under Skins/
    QString AboutText; // About.txt
    bool Dark = false; // light ink on dark ground
    std::uint32_t Seed = 1;
    // Window body.
    QColor BodyTop, BodyBottom;
    TGrain BodyGrain = TGrain::Stone;
    double BodyNoise = 0.2;
    QColor BandTop, BandBottom, BandInk; // the title band
    // Metal trim.
    QColor TrimLine, TrimShade, TrimLight;
    bool Rivets = false;
    // Bevel colours of recesses.
    QColor WellLight, WellDark;
    // The page sheet.
    QColor SheetTop, SheetBottom;
    TGrain SheetGrain = TGrain::Parchment;
    double SheetNoise = 0.15;
    QColor Ink, InkRelief, HintInk, Watermark;
    // Page buttons.
    QColor ButtonTop, ButtonBottom, ButtonInk, ButtonRelief;
    QColor LitTop, LitBottom, LitInk, LitRelief, Glow, Gem;
    // Alignment plaques: law, true neutral, chaos, good, neutral, evil tints.
    QColor Lawful, Balanced, Chaotic, Good, Evil;
};

/// The light stone-and-gold skin that every other skin falls back to.
TSkinStyle DefaultStyle();
/// The dark iron-and-ember skin.
TSkinStyle IronholdStyle();

/// Draws every picture of a skin into Folder (created when missing). When DebugFolder is not
/// empty, also writes the page frames with the control rectangles overlaid there; when
/// ManualFolder is not empty, writes there a picture of the window on page ManualPage
/// (0 = Vitals) for the manual.
void WriteSkin(const TSkinStyle& style, const QString& folder, const QString& debugFolder,
               const QString& manualFolder = {}, int manualPage = 0);

/// The emblem drawn on the blank page, the splash and the banner: a shield with a V.
void Emblem(QPainter& p, QPointF centre, double height, const QColor& metal, const QColor& shade,
            const QColor& field, const QColor& letter);

} // namespace vesk::art
