/*
 * Draws the whole picture set of a skin from one style's colours, grains, seeds and flags, and
 * writes it to a folder, mostly as JPEG. The window body is painted first, and the page and small
 * buttons are cropped from it at the places they will occupy, so that their margins carry on the
 * texture around them. The browse button and the alignment plaques are cropped from finished page
 * sheets in the same way. Page order from the layouts is the shared index that ties buttons,
 * sheets and forms together. The finished pieces are then assembled into whole-window composites
 * for the preview, the manual and the debug output.
 */
#include "Skins.h"

#include "Layouts.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <stdexcept>

namespace vesk::art {

namespace {

const char* const SerifFamily = "DejaVu Serif";
const char* const SansFamily = "DejaVu Sans";

// Shared by DrawCaption and DebugOverlay, so the caption widths measured for the overlay are those
// of the lettering on the sheet.
QFont CaptionFont() {
    QFont f = Font(SerifFamily, 11, true);
    f.setStretch(QFont::SemiCondensed);
    return f;
}
QFont HintFont() {
    QFont f = Font(SerifFamily, 10, false, 0, true);
    f.setStretch(QFont::SemiCondensed);
    return f;
}

// A QImage of a given size starts with uninitialised pixels, so it is filled before anything
// blends onto it. RGB32 carries no transparency; translucent colours are mixed into the pixels as
// they are drawn.
QImage NewImage(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

// QImage::copy makes a separate image, so a button painted on the crop leaves the body or sheet it
// came from unchanged for the next crop.
QImage Crop(const QImage& img, const QRect& r) {
    return img.copy(r);
}

// ---- window body ----------------------------------------------------------------------------

QImage Body(const TSkinStyle& s) {
    // The order matters: the vignette darkens the whole body, and the title band is filled
    // afterwards so that its own colours are not darkened with it.
    QImage img = NewImage(FormWidth, FormHeight);
    FillTexture(img, img.rect(), s.BodyTop, s.BodyBottom, s.BodyGrain, s.BodyNoise, s.Seed);
    Vignette(img, img.rect(), 0.35, 60);
    // The title band, a darker strip the window is dragged by.
    FillTexture(img, QRect(1, 1, FormWidth - 2, 19), s.BandTop, s.BandBottom, s.BodyGrain,
                s.BodyNoise * 0.8, s.Seed + 11);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(s.TrimShade);
    // The band fills rows 1 to 19, so these three lines at rows 20, 21 and 22 close it off without
    // a gap: shade, bright trim, then a blend of the two.
    p.drawLine(1, 20, FormWidth - 2, 20);
    p.setPen(s.TrimLine);
    p.drawLine(1, 21, FormWidth - 2, 21);
    p.setPen(Mix(s.TrimLine, s.TrimShade, 0.5));
    p.drawLine(1, 22, FormWidth - 2, 22);
    // Outer edge.
    Bevel(p, img.rect(), s.TrimLight, s.TrimShade, 1, false);
    p.setPen(s.TrimLine);
    p.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect reaches one pixel beyond the given width and height. Starting
    // at 1 with FormWidth - 3 therefore puts the right edge on column FormWidth - 2, just inside
    // the outer bevel.
    p.drawRect(QRect(1, 1, FormWidth - 3, FormHeight - 3));
    // The column of page buttons and the page panel sit in recesses.
    const int buttons = int(PageLayouts().size());
    // The recess leaves 4 pixels around the stack of buttons, hence the 8 added to width and
    // height. The height is a plain multiple of the button height, so it holds only while
    // PageButtonRect stacks the buttons without gaps.
    const QRect column(PageButtonRect(0).left() - 4, PageButtonRect(0).top() - 4,
                       PageButtonWidth + 8, buttons * PageButtonHeight + 8);
    Bevel(p, column, s.WellLight, s.WellDark, 2, true);
    const QRect panel = FramePanelRect().adjusted(-4, -4, 4, 4);
    Bevel(p, panel, s.WellLight, s.WellDark, 2, true);
    p.setPen(s.TrimLine);
    // The bevel takes the outer 2 of the 4 margin pixels and this line the third. The right and
    // bottom use -3 rather than -2 because drawRect's outline reaches one pixel further on those
    // sides.
    p.drawRect(panel.adjusted(2, 2, -3, -3));
    p.setPen(s.TrimLine);
    p.drawRect(column.adjusted(2, 2, -3, -3));
    // Emblem under the buttons while there is room for it, flourish under the panel.
    if (column.bottom() + 34 < FormHeight)
        Emblem(p, QPointF(column.center().x() + 1, column.bottom() + 18), 30, s.TrimLine,
               s.TrimShade, Mix(s.BandTop, s.BandBottom, 0.5), s.TrimLight);
    Flourish(p, QPointF(panel.center().x(), 363), 90, s.TrimLine);
    if (s.Rivets) {
        for (QPointF c : {QPointF(7, 363), QPointF(FormWidth - 8, 363), QPointF(7, 30),
                          QPointF(FormWidth - 8, 30), QPointF(column.left() + 3, column.bottom() + 8),
                          QPointF(column.right() - 3, column.bottom() + 8)})
            Rivet(p, c, 2.6, s.TrimLine);
    }
    return img;
}

// An empty page name gives the bare program name, which is what the general form picture uses. The
// text box covers the same rows as the band and is inset by 60 on both sides, so the title stays
// centred in the window.
void DrawTitle(QPainter& p, const TSkinStyle& s, const QString& page) {
    const QString text =
        page.isEmpty() ? QStringLiteral("VESK") : QStringLiteral("VESK  \u00b7  ") + page.toUpper();
    p.setFont(Font(SerifFamily, 11, true, 2.2));
    ReliefText(p, QRectF(60, 1, FormWidth - 120, 19), Qt::AlignCenter, text, s.BandInk, s.TrimShade,
               QPointF(1, 1));
}

// ---- buttons ----------------------------------------------------------------------------------

void Plate(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom,
           const TSkinStyle& s, double radius) {
    // The pen, brush and antialiasing changed here are put back at the end, so callers must choose
    // their own pen after this call if they need one, as SmallButton does for its glyph.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // The two stops close to the middle make the colour move from 42 to 58 percent of the blend
    // within 4 percent of the height. That short jump reads as a sheen line across the plate.
    g.setColorAt(0, top);
    g.setColorAt(0.48, Mix(top, bottom, 0.42));
    g.setColorAt(0.52, Mix(top, bottom, 0.58));
    g.setColorAt(1, bottom);
    p.setPen(QPen(s.TrimShade, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    QColor hi = Qt::white;
    hi.setAlphaF(s.Dark ? 0.16f : 0.45f);
    p.setPen(QPen(hi, 1));
    p.setBrush(Qt::NoBrush);
    // The glint runs one pixel below the top edge and stops radius + 1 short of both ends, so it
    // does not cross the rounded corners. With a radius of 4 it starts 5 pixels in.
    p.drawLine(r.topLeft() + QPointF(radius + 1, 1), r.topRight() + QPointF(-radius - 1, 1));
    p.restore();
}

// One face for all page buttons, the largest in which the longest page name fits; long
// names get tighter lettering before a smaller size.
QFont ButtonFont(double width) {
    // Spacing shrinks first, in steps of 0.2 from 1.6, while the size stays at 12. Once it no
    // longer exceeds 0.2 the size drops one pixel at a time, and the tight spacing is kept for the
    // smaller sizes.
    double spacing = 1.6;
    int size = 12;
    for (;;) {
        const QFont f = Font(SerifFamily, size, true, spacing);
        double widest = 0;
        // Measures the upper-case title because PageButton draws it that way. Taking the widest of
        // all pages makes the result the same for every button, whichever title is being drawn.
        for (const TPageLayout& page : PageLayouts())
            widest = std::max(widest, QFontMetricsF(f).horizontalAdvance(page.Title.toUpper()));
        // The second condition ends the search at size 9 even when the longest title is still too
        // wide, so the loop always finishes but the fit is not guaranteed for very long titles.
        if (widest <= width || (spacing <= 0.2 && size <= 9)) return f;
        if (spacing > 0.2)
            spacing -= 0.2;
        else
            --size;
    }
}

QImage PageButton(const TSkinStyle& s, const QImage& body, int index, const QString& title,
                  bool lit) {
    QImage img = Crop(body, PageButtonRect(index));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2.5 pixel margin leaves space for the halo, and the half pixel centres the one-pixel
    // outline on whole pixels so that it stays sharp under antialiasing.
    const QRectF plate(2.5, 2.5, PageButtonWidth - 5, PageButtonHeight - 5);
    if (lit) {
        // A soft halo around the plate of the current page.
        for (int i = 3; i >= 1; --i) {
            QColor g = s.Glow;
            // Wide and faint strokes come first, narrow and strong ones last: widths 6, 4 and 2
            // with alphas of about 0.07, 0.11 and 0.22. They overlap near the plate, so the light
            // fades outwards. The plate must be drawn afterwards, as it covers the inner half of
            // the strokes.
            g.setAlphaF(0.22f / float(i));
            p.setPen(QPen(g, 2.0 * i));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(plate, 4, 4);
        }
    }
    Plate(p, plate, lit ? s.LitTop : s.ButtonTop, lit ? s.LitBottom : s.ButtonBottom, s, 4);
    QColor inner = lit ? s.TrimLight : s.TrimLine;
    inner.setAlphaF(0.75f);
    p.setPen(QPen(inner, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(plate.adjusted(3, 3, -3, -3), 2, 2);
    const double cy = plate.center().y();
    if (lit) {
        for (double x : {plate.left() + 12, plate.right() - 12}) {
            // The highlight centre sits one pixel up and left of the stone, so the gem looks lit
            // from the same corner as the metal in Emblem.
            QRadialGradient g(QPointF(x - 1, cy - 1), 5);
            g.setColorAt(0, s.Gem.lighter(170));
            g.setColorAt(0.5, s.Gem);
            g.setColorAt(1, s.Gem.darker(220));
            p.setPen(QPen(s.TrimShade, 0.8));
            p.setBrush(g);
            p.drawEllipse(QPointF(x, cy), 3.6, 3.6);
        }
    } else {
        for (double x : {plate.left() + 12, plate.right() - 12})
            Diamond(p, QPointF(x, cy), 3, s.TrimLine, s.TrimShade);
    }
    // The ornaments are centred 12 pixels in and the larger one has a radius of 3.6, so it ends at
    // 15.6. An inset of 17 keeps the lettering clear of it, and ButtonFont must be given this
    // reduced width.
    const QRectF textRect = plate.adjusted(17, 0, -17, 0);
    p.setFont(ButtonFont(textRect.width()));
    // The glow lettering needs a dark ground to show. On light skins the lit title uses relief
    // instead, and the glow colour appears only in the halo.
    if (lit && s.Dark)
        GlowText(p, textRect, Qt::AlignCenter, title.toUpper(), s.LitInk, s.Glow, 2);
    else
        ReliefText(p, textRect, Qt::AlignCenter, title.toUpper(), lit ? s.LitInk : s.ButtonInk,
                   lit ? s.LitRelief : s.ButtonRelief);
    return img;
}

// The glyph number picks the sign: 0 writes MENU, 1 draws a bar, and any other value draws a
// cross. Bar and cross use fixed coordinates centred on x = 5.5, so they do not follow a change in
// the button's size.
QImage SmallButton(const TSkinStyle& s, const QImage& body, const QRect& where, int glyph) {
    QImage img = Crop(body, where);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, where.width() - 1, where.height() - 1);
    Plate(p, r, s.ButtonTop, s.ButtonBottom, s, 2);
    QPen pen(s.ButtonInk, 1.3);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    if (glyph == 0) {
        p.setFont(Font(SansFamily, 8, true, 1.0));
        p.drawText(r.translated(0.5, 0), Qt::AlignCenter, QStringLiteral("MENU"));
    } else if (glyph == 1) {
        p.drawLine(QPointF(3, 6.5), QPointF(8, 6.5));
    } else {
        p.drawLine(QPointF(3.2, 2.7), QPointF(7.8, 7.3));
        p.drawLine(QPointF(7.8, 2.7), QPointF(3.2, 7.3));
    }
    return img;
}

// ---- page sheets -----------------------------------------------------------------------------

QImage Sheet(const TSkinStyle& s, std::uint32_t seed) {
    // The seed is a parameter rather than the style's own, so that pages of one skin can have
    // different grain while a repeated run gives the same picture.
    QImage img = NewImage(FrameWidth, FrameHeight);
    FillTexture(img, img.rect(), s.SheetTop, s.SheetBottom, s.SheetGrain, s.SheetNoise, seed);
    Vignette(img, img.rect(), s.Dark ? 0.45 : 0.22, 46);
    QPainter p(&img);
    // Passing the shade as both the light and the dark colour turns the bevel into a plain
    // one-pixel border.
    Bevel(p, img.rect(), s.TrimShade, s.TrimShade, 1, false);
    QColor line = s.TrimLine;
    line.setAlphaF(0.85f);
    Trim(p, QRectF(3.5, 3.5, FrameWidth - 8, FrameHeight - 8), line, s.TrimShade, 11);
    return img;
}

// The box ends 3 pixels above the control, 18 up and 15 high. Its width is fixed at 120 whatever
// the control's width, so a caption may run past a narrow control.
QRectF CaptionRect(const TControl& c) {
    return QRectF(c.Rect.left(), c.Rect.top() - 18, 120, 15);
}

// Paints the surroundings that belong to the sheet, not the control itself. PageFrame calls it for
// all controls before any caption is drawn, so a frame reaching outside its control cannot cover a
// neighbour's caption.
void DrawControlBed(QPainter& p, const TSkinStyle& s, const TControl& c) {
    switch (c.Kind) {
    case TControlKind::Field:
        Well(p, c.Rect, s.WellLight, s.WellDark);
        break;
    case TControlKind::Picture: {
        // A small picture frame around the portrait.
        const QRect outer = c.Rect.adjusted(-5, -5, 5, 5);
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(outer, Mix(s.TrimLine, s.TrimShade, 0.35));
        Bevel(p, outer, s.TrimLight, s.TrimShade, 2, false);
        Bevel(p, c.Rect.adjusted(-2, -2, 2, 2), s.TrimLight, s.TrimShade, 2, true);
        p.fillRect(c.Rect, s.WellDark);
        p.restore();
        break;
    }
    case TControlKind::Button:
    case TControlKind::Plaque:
        Bevel(p, c.Rect.adjusted(-1, -1, 1, 1), s.WellLight, s.WellDark, 1, true);
        break;
    }
}

void DrawCaption(QPainter& p, const TSkinStyle& s, const TControl& c) {
    if (c.Caption.isEmpty() || c.At == TCaptionAt::None) return;
    const QPointF relief = s.Dark ? QPointF(1, 1) : QPointF(0, 1);
    if (c.At == TCaptionAt::Above) {
        p.setFont(CaptionFont());
        ReliefText(p, CaptionRect(c), Qt::AlignLeft | Qt::AlignBottom, c.Caption, s.Ink,
                   s.InkRelief, relief);
        return;
    }
    // Upright in the right margin, reading downwards, centred on the control.
    const double left = c.Rect.right() + 4, right = FrameWidth - 8;
    p.save();
    // After the quarter turn the x axis runs down the sheet, so the text box takes the control's
    // height as its width. The origin is the middle of the margin beside the control, which lets
    // both ends be drawn by mirroring x.
    p.translate((left + right) / 2, c.Rect.center().y());
    p.rotate(90);
    p.setFont(Font(SerifFamily, 13, true, 3.0));
    const QRectF r(-c.Rect.height() / 2.0, -10, c.Rect.height(), 20);
    ReliefText(p, r, Qt::AlignCenter, c.Caption.toUpper(), s.Ink, s.InkRelief, relief);
    const QFontMetricsF fm(p.font());
    // Half the lettering plus a gap of 10. The side lines run from here to 8 pixels short of the
    // control's end, so they have a positive length only if the control is more than 36 pixels
    // taller than the caption is long.
    const double half = fm.horizontalAdvance(c.Caption.toUpper()) / 2 + 10;
    for (int side : {-1, 1}) {
        QColor ink = s.TrimLine;
        p.setPen(QPen(ink, 1));
        p.drawLine(QPointF(side * half, 0), QPointF(side * (c.Rect.height() / 2.0 - 8), 0));
        Diamond(p, QPointF(side * (c.Rect.height() / 2.0 - 6), 0), 2.5, s.TrimLine, s.TrimShade);
    }
    p.restore();
}

// Lays the paragraphs out from top to bottom and raises an error if they overrun the box. A hint
// that is too long therefore stops the run instead of shipping cut off. Without paragraphs or with
// an empty rectangle nothing is drawn, not even the tinted box.
void DrawHint(QPainter& p, const TSkinStyle& s, const QStringList& paragraphs, const QRect& r) {
    if (paragraphs.isEmpty() || r.isEmpty()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = s.Dark ? QColor(0, 0, 0) : QColor(120, 80, 30);
    tint.setAlphaF(s.Dark ? 0.22f : 0.07f);
    QColor edge = s.TrimLine;
    edge.setAlphaF(0.55f);
    p.setPen(QPen(edge, 1));
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setFont(HintFont());
    p.setPen(s.HintInk);
    const QFontMetricsF fm(p.font());
    double y = r.top() + 7;
    const QRectF inner = QRectF(r).adjusted(9, 0, -9, 0);
    for (const QString& para : paragraphs) {
        const QRectF box(inner.left(), y, inner.width(), r.bottom() - y);
        // Measured with the same box, flags and font as the drawing below; otherwise the wrapping
        // could differ and the next paragraph would start at the wrong height.
        const QRectF used = fm.boundingRect(box, Qt::TextWordWrap | Qt::AlignLeft, para);
        p.drawText(box, Qt::TextWordWrap | Qt::AlignLeft, para);
        y += used.height() + 5;
    }
    // The gap after the last paragraph is taken off, and one pixel of overrun is allowed. For a
    // box with top 100 and bottom 159, two paragraphs of 24 give y = 107, 136, 165, and 160 just
    // passes. One pixel more raises the error.
    if (y - 5 > r.bottom() + 1)
        throw std::runtime_error("hint does not fit: " + paragraphs.join(' ').toStdString());
    p.restore();
}

QImage PageFrame(const TSkinStyle& s, const TPageLayout& page, int index) {
    // Gives each page its own grain. With the style seed 1201, page 0 uses 120103 and page 1 uses
    // 120110, while BlankFrame takes 120101.
    QImage img = Sheet(s, s.Seed * 100 + std::uint32_t(index) * 7 + 3);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (page.Name == "vitals") Flourish(p, QPointF(172, 166), 70, s.TrimLine);
    // A faint crest in the larger empty corners keeps those pages from looking unfinished.
    auto watermark = [&](QPointF at, double height) {
        // All four emblem colours are derived from the watermark and sheet colours, so the crest
        // stays close to the ground and does not compete with the controls.
        const QColor mark = s.Watermark;
        Emblem(p, at, height, mark, mark.darker(112), Mix(s.SheetTop, mark, 0.2), mark.darker(120));
    };
    if (page.Name == "stats") watermark(QPointF(276, 254), 80);
    if (page.Name == "classes") watermark(QPointF(276, 262), 70);
    for (const TControl& c : page.Controls)
        DrawControlBed(p, s, c);
    for (const TControl& c : page.Controls)
        DrawCaption(p, s, c);
    DrawHint(p, s, page.Hint, page.HintRect);
    return img;
}

// The sheet for when no character is open. It has no control beds, so the emblem, name and message
// can use the middle of the sheet.
QImage BlankFrame(const TSkinStyle& s) {
    QImage img = Sheet(s, s.Seed * 100 + 1);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Emblem(p, QPointF(175, 104), 112, s.TrimLine, s.TrimShade, Mix(s.BandTop, s.BandBottom, 0.5),
           s.TrimLight);
    p.setFont(Font(SerifFamily, 30, true, 8.0));
    // Letter spacing is also added after the last letter, which would push the visible word 4
    // pixels to the left. Making the box 8 pixels wider moves its centre right by the same 4.
    ReliefText(p, QRectF(0, 170, FrameWidth + 8, 40), Qt::AlignCenter, QStringLiteral("VESK"),
               s.Ink, s.InkRelief);
    Flourish(p, QPointF(175, 216), 96, s.TrimLine);
    p.setFont(HintFont());
    p.setPen(s.HintInk);
    p.drawText(QRectF(40, 230, 270, 60), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("No character is open. Press any page button, or choose "
                              "File\u00a0\u203a\u00a0Open... from the menu."));
    return img;
}

QImage BrowseButton(const TSkinStyle& s, const QImage& appearance) {
    // These are sheet coordinates, so the picture passed in must be the sheet on which the button
    // sits. The rectangle is written out here and has to agree with that page's layout. The three
    // dots below are centred on its middle, 16.5 by 10.5.
    const QRect where(280, 32, 33, 21);
    QImage img = Crop(appearance, where);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Plate(p, QRectF(0.5, 0.5, where.width() - 1, where.height() - 1), s.ButtonTop, s.ButtonBottom,
          s, 3);
    for (int i = -1; i <= 1; ++i)
        Diamond(p, QPointF(16.5 + i * 7, 10.5), 2.2, s.ButtonInk, s.ButtonInk);
    return img;
}

QImage AlignPlaque(const TSkinStyle& s, const QImage& classes, const QRect& where,
                   const QString& word, const QColor& tint) {
    QImage img = Crop(classes, where);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Tints the skin's own button colours rather than using the tint alone, so the plaques still
    // belong to the skin. The bottom takes more of the tint than the top, which deepens the
    // gradient.
    const QColor top = Mix(s.ButtonTop, tint, s.Dark ? 0.55 : 0.45);
    const QColor bottom = Mix(s.ButtonBottom, tint, s.Dark ? 0.7 : 0.6);
    Plate(p, QRectF(0.5, 0.5, where.width() - 1, where.height() - 1), top, bottom, s, 3);
    // Chooses the lettering from the mixed ground instead of the skin's Dark flag, since the tint
    // shifts the brightness. The Default skin's Evil plaque comes to about 0.53 and keeps dark
    // letters; Ironhold's Good comes to about 0.42 and gets light ones.
    const bool darkGround = Mix(top, bottom, 0.5).lightnessF() < 0.5;
    p.setFont(Font(SerifFamily, 11, true, 1.2));
    ReliefText(p, QRectF(0, 0, where.width(), where.height() - 0.5), Qt::AlignCenter,
               word.toUpper(), darkGround ? QColor(250, 240, 215) : QColor(40, 26, 10),
               darkGround ? QColor(0, 0, 0, 160) : QColor(255, 255, 255, 140));
    return img;
}

// ---- composites ------------------------------------------------------------------------------

struct TSkinSet {
    // The vectors run parallel in the order of PageLayouts, one entry per page. Forms can be
    // filled only after Normal is complete, because the normal buttons are painted into them.
    QImage Menu, Min, Done, Browse;
    std::vector<QImage> Normal, Lit, Frames, Forms;
    QImage AlignLC, AlignGE; // shown in composites only
};

// The window as the user sees it on one page, with plain stand-ins for the page's controls.
QImage Composite(const TSkinSet& set, const std::vector<TPageLayout>& pages, int index,
                 const std::vector<QString>& texts) {
    // Works on a copy, as the stored form is still to be written out. The form already holds the
    // normal buttons; drawing the row again puts the lit one over the current page's.
    QImage big = set.Forms[std::size_t(index)].copy();
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(MenuButtonRect().topLeft(), set.Menu);
    p.drawImage(MinButtonRect().topLeft(), set.Min);
    p.drawImage(DoneButtonRect().topLeft(), set.Done);
    for (int i = 0; i < int(set.Normal.size()); ++i)
        p.drawImage(PageButtonRect(i).topLeft(),
                    i == index ? set.Lit[std::size_t(i)] : set.Normal[std::size_t(i)]);
    p.drawImage(FramePanelRect().topLeft(), set.Frames[std::size_t(index)]);
    // Control rectangles are relative to the page sheet, so the origin moves to the panel for the
    // rest of the drawing. Anything placed in window coordinates must come before this.
    p.translate(FramePanelRect().topLeft());
    p.setFont(Font(SansFamily, 11, false));
    std::size_t next = 0;
    for (const TControl& c : pages[std::size_t(index)].Controls) {
        const QRectF r = QRectF(c.Rect).adjusted(0.5, 0.5, -0.5, -0.5);
        switch (c.Kind) {
        case TControlKind::Field: {
            p.setPen(QColor(120, 120, 120));
            p.setBrush(QColor(252, 252, 250));
            p.drawRect(r);
            // Texts are handed out to the Field controls in layout order, and other kinds use none
            // up. When the list runs short the remaining fields stay empty, which is why an empty
            // list is a valid argument.
            const QString text = next < texts.size() ? texts[next] : QString();
            ++next;
            p.setPen(QColor(20, 20, 20));
            // Fields taller than 30 pixels are treated as multi-line and wrap from the top; lower
            // ones centre a single line.
            if (c.Rect.height() > 30)
                p.drawText(QRectF(c.Rect).adjusted(5, 4, -8, -4),
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
            else
                p.drawText(QRectF(c.Rect).adjusted(5, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                           text);
            break;
        }
        case TControlKind::Picture:
            p.fillRect(c.Rect, QColor(90, 90, 96));
            break;
        case TControlKind::Button:
            p.drawImage(c.Rect.topLeft(), set.Browse);
            break;
        case TControlKind::Plaque:
            // The two plaques are told apart by position alone. WriteSkin crops them at left edges
            // 136 and 217, so the limit of 200 falls between them; moving a plaque across it would
            // swap the pictures.
            p.drawImage(c.Rect.topLeft(), c.Rect.left() < 200 ? set.AlignLC : set.AlignGE);
            break;
        }
    }
    return big;
}

// Paints the ground for the task pad. The seed offset of 500 gives it a different grain from the
// window body, and the browser area is filled flat with the sheet colour instead of a texture.
QImage Wayboard(const TSkinStyle& s) {
    QImage img = NewImage(WayboardWidth, WayboardHeight);
    FillTexture(img, img.rect(), s.BodyTop, s.BodyBottom, s.BodyGrain, s.BodyNoise, s.Seed + 500);
    Vignette(img, img.rect(), 0.35, 50);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect web = WayboardBrowserRect();
    const QRect bed = web.adjusted(-4, -4, 4, 4);
    Bevel(p, bed, s.WellLight, s.WellDark, 2, true);
    p.setPen(s.TrimLine);
    p.setBrush(Qt::NoBrush);
    p.drawRect(bed.adjusted(2, 2, -3, -3));
    p.fillRect(web, s.SheetTop);
    Flourish(p, QPointF(WayboardWidth / 2.0, 11), 110, s.TrimLine);
    Flourish(p, QPointF(WayboardWidth / 2.0, WayboardHeight - 11), 110, s.TrimLine);
    if (s.Rivets) {
        for (QPointF c :
             {QPointF(7, 8), QPointF(WayboardWidth - 8, 8), QPointF(7, WayboardHeight - 9),
              QPointF(WayboardWidth - 8, WayboardHeight - 9)})
            Rivet(p, c, 2.6, s.TrimLine);
    } else {
        for (QPointF c :
             {QPointF(8, 9), QPointF(WayboardWidth - 9, 9), QPointF(8, WayboardHeight - 10),
              QPointF(WayboardWidth - 9, WayboardHeight - 10)})
            Diamond(p, c, 3.5, s.TrimLine, s.TrimShade);
    }
    return img;
}

// Marks the layout on a copy of the sheet: controls in red, captions above them in blue, the hint
// box in dashed green. Upright captions are not marked.
QImage DebugOverlay(const QImage& frame, const TPageLayout& page) {
    QImage img = frame.convertToFormat(QImage::Format_ARGB32);
    QPainter p(&img);
    for (const TControl& c : page.Controls) {
        p.setPen(QPen(QColor(255, 0, 0), 1));
        p.setBrush(QColor(255, 0, 0, 60));
        p.drawRect(QRectF(c.Rect).adjusted(0, 0, -1, -1));
        if (c.At == TCaptionAt::Above && !c.Caption.isEmpty()) {
            p.setFont(CaptionFont());
            const QFontMetricsF fm(p.font());
            QRectF t = CaptionRect(c);
            // Replaces the fixed width of 120 with the measured one, so the blue box shows how far
            // the caption really reaches and whether it runs into a neighbour.
            t.setWidth(fm.horizontalAdvance(c.Caption));
            p.setPen(QPen(QColor(0, 90, 255), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(t);
        }
    }
    if (!page.HintRect.isEmpty()) {
        p.setPen(QPen(QColor(0, 160, 0), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(page.HintRect);
    }
    return img;
}

void Save(const QString& folder, const QString& name, const QImage& img) {
    WriteJpeg(folder + "/" + name + ".jpg", img);
}

} // namespace

void Emblem(QPainter& p, QPointF c, double h, const QColor& metal, const QColor& shade,
            const QColor& field, const QColor& letter) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = h * 0.78;
    // Builds the outline for a given inset, so that rim, field and fine line are nested versions
    // of one shape. The bottom moves in by 1.4 times the inset because the sides meet there in a
    // point, where an equal shift would leave the rim looking thinner.
    auto shield = [&](double inset) {
        const double l = c.x() - w / 2 + inset, r = c.x() + w / 2 - inset;
        const double t = c.y() - h / 2 + inset, b = c.y() + h / 2 - inset * 1.4;
        QPainterPath s;
        s.moveTo(l, t + h * 0.06);
        s.quadTo(c.x() - w * 0.25, t + h * 0.02, c.x(), t - h * 0.02 + inset * 0.3);
        s.quadTo(c.x() + w * 0.25, t + h * 0.02, r, t + h * 0.06);
        s.lineTo(r, t + h * 0.42);
        s.cubicTo(r, t + h * 0.72, c.x() + w * 0.2, b - h * 0.1, c.x(), b);
        s.cubicTo(c.x() - w * 0.2, b - h * 0.1, l, t + h * 0.72, l, t + h * 0.42);
        s.closeSubpath();
        return s;
    };
    // The rim grows with the height but never falls below 1.5 pixels. At a height of 112 it is
    // about 6.2, at 30 it is 1.65, and the lower limit takes over below roughly 27.
    const double edge = std::max(1.5, h * 0.055);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    // The layers go from back to front: a shifted shadow, the metal shape, the inset field that
    // leaves the metal visible as a rim, then the fine line. Each covers part of the one before,
    // so the order cannot change.
    p.drawPath(shield(0).translated(1, 1.5));
    QLinearGradient mg(c.x() - w / 2, c.y() - h / 2, c.x() + w / 2, c.y() + h / 2);
    mg.setColorAt(0, metal.lighter(135));
    mg.setColorAt(0.5, metal);
    mg.setColorAt(1, metal.darker(150));
    p.setBrush(mg);
    p.drawPath(shield(0));
    QLinearGradient fg(c.x(), c.y() - h / 2, c.x(), c.y() + h / 2);
    fg.setColorAt(0, field.lighter(125));
    fg.setColorAt(1, field.darker(140));
    p.setBrush(fg);
    p.setPen(QPen(shade, std::max(0.8, h * 0.012)));
    p.drawPath(shield(edge));
    p.setBrush(Qt::NoBrush);
    QColor fine = metal;
    fine.setAlphaF(0.7f);
    p.setPen(QPen(fine, std::max(0.6, h * 0.01)));
    p.drawPath(shield(edge * 1.9));
    QFont f = Font(SerifFamily, std::max(6, int(h * 0.5)), true);
    p.setFont(f);
    // The box is centred 5 percent of the height above the emblem's middle, because the shield
    // narrows downwards and its visual centre lies higher.
    const QRectF box(c.x() - w / 2, c.y() - h * 0.36, w, h * 0.62);
    ReliefText(p, box, Qt::AlignCenter, QStringLiteral("V"), letter, shade, QPointF(1, 1));
    // The small diamonds would blur at low heights. The emblem of 30 under the page buttons goes
    // without them, while the sheet crests of 70 and 80 and the blank page's 112 have them.
    if (h >= 60) {
        Diamond(p, QPointF(c.x(), c.y() - h * 0.34), h * 0.04, letter, shade);
        Diamond(p, QPointF(c.x(), c.y() + h * 0.33), h * 0.035, letter, shade);
    }
    p.restore();
}

TSkinStyle DefaultStyle() {
    TSkinStyle s;
    s.Name = "Default";
    // The flag does more than describe the colours: it sets the strength of the sheet vignette,
    // the button glint and the hint tint, the caption relief offset, and whether the lit title
    // glows. It has to agree with the palette below.
    s.Dark = false;
    // Further seeds are derived from this one by adding 11 and 500 and by multiplying by 100, so
    // changing it changes the grain of all the skin's textures.
    s.Seed = 1201;
    s.BodyTop = QColor(0xcb, 0xc3, 0xb2);
    s.BodyBottom = QColor(0xa2, 0x98, 0x85);
    s.BodyGrain = TGrain::Stone;
    s.BodyNoise = 0.20;
    s.BandTop = QColor(0x5b, 0x44, 0x2b);
    s.BandBottom = QColor(0x3b, 0x2b, 0x1a);
    s.BandInk = QColor(0xf0, 0xd0, 0x7a);
    s.TrimLine = QColor(0xc2, 0x9a, 0x45);
    s.TrimShade = QColor(0x4e, 0x3a, 0x14);
    s.TrimLight = QColor(0xf6, 0xe0, 0x96);
    s.WellLight = QColor(0xf2, 0xec, 0xdc);
    s.WellDark = QColor(0x55, 0x4b, 0x3a);
    s.SheetTop = QColor(0xf3, 0xe9, 0xcd);
    s.SheetBottom = QColor(0xe4, 0xd3, 0xa9);
    s.SheetGrain = TGrain::Parchment;
    s.SheetNoise = 0.13;
    s.Ink = QColor(0x4c, 0x22, 0x0e);
    s.InkRelief = QColor(0xff, 0xf8, 0xe2);
    s.HintInk = QColor(0x62, 0x48, 0x2c);
    s.Watermark = QColor(0xd8, 0xc4, 0x94);
    s.ButtonTop = QColor(0xef, 0xe6, 0xcf);
    s.ButtonBottom = QColor(0xc6, 0xb6, 0x90);
    s.ButtonInk = QColor(0x3f, 0x2b, 0x15);
    s.ButtonRelief = QColor(0xff, 0xf9, 0xe8);
    s.LitTop = QColor(0xfb, 0xe8, 0xa8);
    s.LitBottom = QColor(0xcf, 0xa2, 0x44);
    s.LitInk = QColor(0x3a, 0x12, 0x08);
    s.LitRelief = QColor(0xff, 0xf1, 0xc0);
    s.Glow = QColor(0xff, 0xd8, 0x6a);
    s.Gem = QColor(0xa8, 0x1c, 0x1c);
    s.Lawful = QColor(0x4a, 0x6c, 0xa8);
    s.Balanced = QColor(0x8a, 0x8a, 0x6c);
    s.Chaotic = QColor(0xb4, 0x4a, 0x2a);
    s.Good = QColor(0xe8, 0xc8, 0x58);
    s.Evil = QColor(0x5c, 0x24, 0x4a);
    s.AboutText =
        "Default\n"
        "\n"
        "Warm stone and gilded trim around a page of fresh parchment: the skin Vesk starts "
        "with, and the one it falls back to when another skin is incomplete.\n"
        "\n"
        "Every picture is drawn by the genskins tool of the Vesk sources; lettering in "
        "DejaVu Serif.\n";
    return s;
}

// The dark counterpart to DefaultStyle. Relief colours are darker than the ink here, where the
// light skin has them brighter, so the lettering looks raised instead of engraved.
TSkinStyle IronholdStyle() {
    TSkinStyle s;
    s.Name = "Ironhold";
    s.Dark = true;
    s.Seed = 4409;
    s.BodyTop = QColor(0x44, 0x47, 0x4d);
    s.BodyBottom = QColor(0x24, 0x26, 0x2b);
    s.BodyGrain = TGrain::Iron;
    s.BodyNoise = 0.30;
    // Adds rivets to the window body and replaces the corner diamonds of the task pad picture with
    // them.
    s.Rivets = true;
    s.BandTop = QColor(0x1c, 0x1d, 0x21);
    s.BandBottom = QColor(0x0f, 0x10, 0x12);
    s.BandInk = QColor(0xe2, 0xcf, 0xa2);
    s.TrimLine = QColor(0x9c, 0xa3, 0xac);
    s.TrimShade = QColor(0x08, 0x08, 0x0a);
    s.TrimLight = QColor(0xdc, 0xe0, 0xe6);
    s.WellLight = QColor(0x6a, 0x6e, 0x76);
    s.WellDark = QColor(0x05, 0x05, 0x06);
    s.SheetTop = QColor(0x45, 0x3a, 0x2d);
    s.SheetBottom = QColor(0x2d, 0x26, 0x1e);
    s.SheetGrain = TGrain::Leather;
    s.SheetNoise = 0.22;
    s.Ink = QColor(0xee, 0xdc, 0xae);
    s.InkRelief = QColor(0x0a, 0x07, 0x04);
    s.HintInk = QColor(0xc4, 0xb0, 0x88);
    s.Watermark = QColor(0x5a, 0x4c, 0x3b);
    s.ButtonTop = QColor(0x5a, 0x5e, 0x66);
    s.ButtonBottom = QColor(0x2c, 0x2e, 0x33);
    s.ButtonInk = QColor(0xdd, 0xd4, 0xc0);
    s.ButtonRelief = QColor(0x05, 0x05, 0x06);
    s.LitTop = QColor(0x8c, 0x3a, 0x16);
    s.LitBottom = QColor(0x45, 0x18, 0x08);
    s.LitInk = QColor(0xff, 0xec, 0xc4);
    s.LitRelief = QColor(0x1a, 0x06, 0x02);
    s.Glow = QColor(0xff, 0x86, 0x30);
    s.Gem = QColor(0xff, 0x9a, 0x3a);
    s.Lawful = QColor(0x3a, 0x5a, 0x90);
    s.Balanced = QColor(0x6a, 0x6e, 0x5a);
    s.Chaotic = QColor(0xa0, 0x38, 0x1c);
    s.Good = QColor(0xb8, 0x98, 0x40);
    s.Evil = QColor(0x5a, 0x1a, 0x40);
    s.AboutText =
        "Ironhold\n"
        "\n"
        "Dark forged iron, riveted and worn, with ember light on the page you are reading and "
        "the sheet itself on aged brown vellum. Easy on the eyes at night.\n"
        "\n"
        "Every picture is drawn by the genskins tool of the Vesk sources; lettering in "
        "DejaVu Serif.\n";
    return s;
}

// Builds all the parts in memory and then writes them. A folder that cannot be created raises an
// error, and files written before a later failure stay in place. An empty manual or debug folder
// skips that output. The manual page is used as an index without a check, so it must be a valid
// position in PageLayouts.
void WriteSkin(const TSkinStyle& s, const QString& folder, const QString& debugFolder,
               const QString& manualFolder, int manualPage) {
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create " + folder.toStdString());
    const std::vector<TPageLayout> pages = PageLayouts();
    const QImage body = Body(s);

    TSkinSet set;
    set.Menu = SmallButton(s, body, MenuButtonRect(), 0);
    set.Min = SmallButton(s, body, MinButtonRect(), 1);
    set.Done = SmallButton(s, body, DoneButtonRect(), 2);
    for (int i = 0; i < int(pages.size()); ++i) {
        const TPageLayout& page = pages[std::size_t(i)];
        set.Normal.push_back(PageButton(s, body, i, page.Title, false));
        set.Lit.push_back(PageButton(s, body, i, page.Title, true));
        set.Frames.push_back(PageFrame(s, page, i));
    }
    // Every form carries the normal buttons too, so it looks whole wherever it shows.
    auto formFor = [&](const QString& title) {
        // Each form starts from a fresh copy of the body, so one page's title never ends up on
        // another's picture.
        QImage img = body.copy();
        QPainter p(&img);
        DrawTitle(p, s, title);
        for (int i = 0; i < int(set.Normal.size()); ++i)
            p.drawImage(PageButtonRect(i).topLeft(), set.Normal[std::size_t(i)]);
        return img;
    };
    for (const TPageLayout& page : pages)
        set.Forms.push_back(formFor(page.Title));
    // The sheet positions 1 and 3 are fixed here and below, so reordering the pages in PageLayouts
    // would crop the browse button and the plaques from the wrong sheets.
    set.Browse = BrowseButton(s, set.Frames[1]);
    const QRect lc(136, 176, 80, 16), ge(217, 176, 80, 16);
    // A reference into the vector, which stays valid because no sheets are added after this point.
    const QImage& classes = set.Frames[3];

    // Required pictures, in the order the program loads them.
    Save(folder, "form", formFor({}));
    Save(folder, "btn_menu", set.Menu);
    Save(folder, "btn_min", set.Min);
    Save(folder, "btn_done", set.Done);
    Save(folder, "btn_pbrowse", set.Browse);
    for (int i = 0; i < int(pages.size()); ++i)
        Save(folder, "btn_" + pages[std::size_t(i)].Name, set.Normal[std::size_t(i)]);
    Save(folder, "frame", BlankFrame(s));
    // The first entry of each row becomes the file name and the third the lettering. Both plaque
    // positions have a Neutral, so the names carry lc or ge to keep the files apart.
    const struct {
        const char* Name;
        QRect Where;
        const char* Word;
        QColor Tint;
    } plaques[] = {{"align_lc_lawful", lc, "Lawful", s.Lawful},
                   {"align_lc_neutral", lc, "Neutral", s.Balanced},
                   {"align_lc_true", lc, "True", s.Balanced},
                   {"align_lc_chaotic", lc, "Chaotic", s.Chaotic},
                   {"align_ge_good", ge, "Good", s.Good},
                   {"align_ge_neutral", ge, "Neutral", s.Balanced},
                   {"align_ge_evil", ge, "Evil", s.Evil}};
    std::vector<QImage> aligned;
    for (const auto& a : plaques) {
        aligned.push_back(AlignPlaque(s, classes, a.Where, a.Word, a.Tint));
        Save(folder, a.Name, aligned.back());
    }
    // Both picks go by row number in the table above: 2 is True at the left position and 5 is
    // Neutral at the right. Inserting or moving a row means adjusting them.
    set.AlignLC = aligned[2]; // true neutral, as the composites show 50 and 50
    set.AlignGE = aligned[5];

    // Optional pictures, three per page.
    for (int i = 0; i < int(pages.size()); ++i) {
        const QString& name = pages[std::size_t(i)].Name;
        Save(folder, "btnh_" + name, set.Lit[std::size_t(i)]);
        Save(folder, "frame_" + name, set.Frames[std::size_t(i)]);
        Save(folder, "form_" + name, set.Forms[std::size_t(i)]);
    }

    // What the skin chooser and the task pad show.
    const std::vector<QString> vitals = {
        "Maerith",
        "Dunmore",
        "Female",
        "Half-Elf",
        "27",
        "",
        "The Wanderer",
        "Raised on the salt roads of the northern coast, she keeps a ledger of every debt "
        "owed to her."};
    const QImage preview =
        Composite(set, pages, 0, vitals)
            .scaled(PreviewWidth, PreviewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    WriteJpeg(folder + "/Preview.jpg", preview, 92);
    WriteFile(folder + "/About.txt", s.AboutText.toUtf8());
    WriteJpeg(folder + "/Wayboard.jpg", Wayboard(s), 92);

    if (!manualFolder.isEmpty()) {
        if (!QDir().mkpath(manualFolder))
            throw std::runtime_error("cannot create " + manualFolder.toStdString());
        // Two sets of sample texts exist: page 0 reuses the one above, and any other page gets the
        // class values, so a new manual page may need its own list.
        const std::vector<QString> texts =
            manualPage == 0 ? vitals : std::vector<QString>{"Fighter", "Rogue", "",   "4", "2", "",
                                                            "15000",   "50",    "50", "",  ""};
        WriteJpeg(manualFolder + "/" + s.Name + ".jpg", Composite(set, pages, manualPage, texts),
                  90);
    }

    if (!debugFolder.isEmpty()) {
        // The debug pictures are saved as PNG, which is lossless, so the thin marker lines stay
        // free of JPEG artefacts.
        QDir().mkpath(debugFolder);
        for (int i = 0; i < int(pages.size()); ++i) {
            const TPageLayout& page = pages[std::size_t(i)];
            DebugOverlay(set.Frames[std::size_t(i)], page)
                .save(debugFolder + "/" + s.Name + "_" + page.Name + ".png");
            Composite(set, pages, i, i == 0 ? vitals : std::vector<QString>{})
                .save(debugFolder + "/" + s.Name + "_window_" + page.Name + ".png");
        }
        BlankFrame(s).save(debugFolder + "/" + s.Name + "_blank.png");
        // The small pictures, enlarged four times, to judge their lettering.
        QImage zoom(4 * 180, 4 * 92, QImage::Format_RGB32);
        zoom.fill(Qt::gray);
        QPainter z(&zoom);
        z.scale(4, 4);
        z.drawImage(2, 2, set.Menu);
        z.drawImage(46, 2, set.Min);
        z.drawImage(60, 2, set.Done);
        z.drawImage(76, 2, set.Browse);
        for (int i = 0; i < int(aligned.size()); ++i)
            z.drawImage(2 + (i % 2) * 84, 20 + (i / 2) * 18, aligned[std::size_t(i)]);
        // Ends painting explicitly, so that all drawing is finished before the image is saved
        // while the painter is still in scope.
        z.end();
        zoom.save(debugFolder + "/" + s.Name + "_small.png");
    }
}

} // namespace vesk::art
