/*
 * Paints the program's built-in pictures and writes them as JPEG files, along with a Qt resource
 * list that names them. WriteBuiltin drives the work: it collects finished images in one list, and
 * the files, the resource list and the optional debug sheets are all made from that list.
 * Landscapes come from Scene, which lays down a sky, then ridges from far to near, then trees or a
 * keep, so later coats cover earlier ones. Random engines with fixed seeds place the shapes, so a
 * picture keeps its layout between runs, and an added or moved random draw changes what follows
 * it.
 */
#include "Builtin.h"

#include "Paint.h"
#include "Skins.h"

#include <QDir>
#include <QPainterPath>

#include <cmath>
#include <random>
#include <stdexcept>

namespace vesk::art {

namespace {

// Qt substitutes another family when this one is not installed, which would change the lettering
// in the pictures, so the font has to be present where they are made.
const char* const SerifFamily = "DejaVu Serif";

// ---- landscape scenes -------------------------------------------------------------------------

enum class TSceneKind { Peaks, Keep, Forest, Crest };

// The sky functions below fill this by position, so a field added, removed or moved here needs the
// same change in each of them. The light's place and size are fractions, which lets one sky serve
// pictures of different shapes.
struct TSky {
    QColor Top, Middle, Horizon;
    bool Night = false;
    QColor Light;      // sun or moon
    QPointF LightAt;   // relative to the picture, 0..1
    double LightSize;  // relative to the height
    QColor Land, Haze; // nearest ridge and the colour distant ridges fade to
};

TSky Dawn() {
    return {QColor(0x1d, 0x2a, 0x4f),
            QColor(0x8c, 0x4f, 0x6a),
            QColor(0xf2, 0xa9, 0x5c),
            false,
            QColor(0xff, 0xe6, 0xa8),
            {0.14, 0.47},
            0.10,
            QColor(0x1a, 0x16, 0x22),
            QColor(0xc0, 0x7a, 0x78)};
}
// The only one of the four skies with Night set. The flag does more than add stars: it thins the
// halo, clouds and mist, lights the keep's windows and selects the dark style for a crest.
TSky Moonlight() {
    return {QColor(0x05, 0x08, 0x16),
            QColor(0x12, 0x1e, 0x3e),
            QColor(0x2f, 0x45, 0x6e),
            true,
            QColor(0xf4, 0xf1, 0xdf),
            {0.89, 0.17},
            0.08,
            QColor(0x06, 0x08, 0x10),
            QColor(0x3a, 0x4c, 0x70)};
}
TSky Dusk() {
    return {QColor(0x24, 0x16, 0x3a),
            QColor(0x7a, 0x3a, 0x52),
            QColor(0xe8, 0x7a, 0x3c),
            false,
            QColor(0xff, 0xc0, 0x70),
            {0.30, 0.66},
            0.13,
            QColor(0x10, 0x0c, 0x10),
            QColor(0x8a, 0x46, 0x52)};
}
TSky Overcast() {
    return {QColor(0x3a, 0x45, 0x52),
            QColor(0x7a, 0x85, 0x8c),
            QColor(0xc8, 0xc4, 0xb0),
            false,
            QColor(0xfa, 0xf4, 0xdc),
            {0.11, 0.20},
            0.07,
            QColor(0x1c, 0x24, 0x26),
            QColor(0x8e, 0x98, 0x98)};
}

// Paints back to front: gradient, stars, halo, disc, clouds, so a cloud band can cross the sun or
// moon. Stars draw from the same engine before the clouds do, so changing the number of stars also
// moves the clouds of a night sky.
void PaintSky(QImage& img, const TSky& sky, std::uint32_t seed) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = img.width(), h = img.height();
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, sky.Top);
    g.setColorAt(0.45, sky.Middle);
    g.setColorAt(0.78, sky.Horizon);
    g.setColorAt(1, sky.Horizon);
    p.fillRect(img.rect(), g);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    if (sky.Night) {
        // One star for every 180 square pixels: 300 x 200 gives 333, 140 x 235 gives 182.
        for (int i = 0; i < int(w * h / 180); ++i) {
            const double x = u(rng) * w, y = u(rng) * h * 0.7;
            const double b = u(rng);
            QColor c(255, 250, 235);
            // Squaring b keeps most stars faint, and the last factor dims them towards the
            // horizon. Alpha stays within 0.25 to 1; for b = 0.5 at the top edge it is 0.25 + 0.75
            // * 0.25, about 0.44.
            c.setAlphaF(float(0.25 + 0.75 * b * b * (1 - y / h)));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QPointF(x, y), 0.35 + b * 0.6, 0.35 + b * 0.6);
        }
    }
    // On a 300 x 200 picture Dawn's light lands at (42, 94) with a radius of 20, and its halo
    // reaches out to 100.
    const QPointF at(sky.LightAt.x() * w, sky.LightAt.y() * h);
    const double r = sky.LightSize * h;
    QRadialGradient halo(at, r * 5);
    QColor hc = sky.Light;
    hc.setAlphaF(sky.Night ? 0.28f : 0.55f);
    halo.setColorAt(0, hc);
    // Ending on the same colour at alpha 0 lets the halo fade out without a rim.
    hc.setAlphaF(0);
    halo.setColorAt(1, hc);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(at, r * 5, r * 5);
    p.setBrush(sky.Light);
    p.drawEllipse(at, r, r);
    if (sky.Night) {
        // Faint maria on the moon.
        QColor m = sky.Light.darker(118);
        m.setAlphaF(0.6f);
        p.setBrush(m);
        p.drawEllipse(at + QPointF(-r * 0.3, -r * 0.2), r * 0.28, r * 0.22);
        p.drawEllipse(at + QPointF(r * 0.25, r * 0.3), r * 0.2, r * 0.16);
    }
    // Thin cloud bands.
    for (int i = 0; i < 5; ++i) {
        const double y = h * (0.15 + 0.5 * u(rng));
        // x is the middle of the band, not its left end, so a band may run past either side of the
        // picture.
        const double x = w * u(rng), len = w * (0.3 + 0.5 * u(rng));
        QLinearGradient cg(x - len / 2, 0, x + len / 2, 0);
        QColor c = Mix(sky.Middle, sky.Light, 0.35);
        c.setAlphaF(0);
        cg.setColorAt(0, c);
        c.setAlphaF(sky.Night ? 0.12f : 0.28f);
        cg.setColorAt(0.5, c);
        c.setAlphaF(0);
        cg.setColorAt(1, c);
        p.setBrush(cg);
        p.drawRoundedRect(QRectF(x - len / 2, y, len, h * 0.018 + 2), 2, 2);
    }
}

// A ridge line by midpoint displacement, closed down to the bottom edge.
QPainterPath Ridge(double w, double h, double base, double rough, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    // Must be a power of two, or the halving below would not land on every index. It gives 64
    // segments and 65 points.
    const int n = 64;
    std::vector<double> y(n + 1, base);
    y[0] = base + u(rng) * rough * 0.5;
    y[n] = base + u(rng) * rough * 0.5;
    // Each pass sets the midpoints between points that earlier passes have set, so the widest step
    // has to come first. The shift shrinks with the step: step 64 moves point 32 by up to the full
    // rough, step 32 moves points 16 and 48 by up to half of it, and step 2 moves the odd points
    // by up to 1/32.
    for (int step = n; step > 1; step /= 2) {
        for (int i = 0; i < n; i += step) {
            const int m = i + step / 2;
            y[std::size_t(m)] =
                (y[std::size_t(i)] + y[std::size_t(i + step)]) / 2 + u(rng) * rough * step / n;
        }
    }
    QPainterPath path;
    // Starting and ending in the bottom corners makes the fill cover all that lies below the line,
    // which is how a nearer ridge hides the foot of a farther one.
    path.moveTo(0, h);
    for (int i = 0; i <= n; ++i)
        path.lineTo(w * i / n, y[std::size_t(i)]);
    path.lineTo(w, h);
    path.closeSubpath();
    return path;
}

// y is the middle of the band, where alpha peaks, and height is its reach to each side, so the
// band is 2 * height tall.
void Mist(QPainter& p, double w, double y, double height, const QColor& colour, double alpha) {
    QLinearGradient g(0, y - height, 0, y + height);
    QColor c = colour;
    c.setAlphaF(0);
    g.setColorAt(0, c);
    c.setAlphaF(float(alpha));
    g.setColorAt(0.5, c);
    c.setAlphaF(0);
    g.setColorAt(1, c);
    p.fillRect(QRectF(0, y - height, w, 2 * height), g);
}

// baseY is the foot of the trunk. Each tier starts 0.2 of the height below the one before and is
// 0.38 tall, so the fourth ends at 0.6 + 0.38 = 0.98 of the way down and leaves the last 0.02 to
// the trunk alone.
void Pine(QPainter& p, double x, double baseY, double height, const QColor& c) {
    QPainterPath t;
    const double w = height * 0.38;
    for (int tier = 0; tier < 4; ++tier) {
        const double top = baseY - height + tier * height * 0.2;
        const double bottom = top + height * 0.38;
        const double half = w * (0.45 + tier * 0.18);
        t.moveTo(x, top);
        t.lineTo(x + half, bottom);
        t.lineTo(x - half, bottom);
        t.closeSubpath();
    }
    t.addRect(QRectF(x - height * 0.03, baseY - height * 0.2, height * 0.06, height * 0.2));
    p.fillPath(t, c);
}

// s is the unit for the whole building: widths, heights and offsets are multiples of it, measured
// sideways from cx and upwards from baseY.
void Keep(QPainter& p, double cx, double baseY, double s, const QColor& c, const QColor& window) {
    QPainterPath k;
    auto tower = [&](double x, double w, double h) {
        k.addRect(QRectF(x - w / 2, baseY - h, w, h));
        // A fifth of the width, so that three merlons and the two gaps between them fill the top
        // of the tower exactly.
        const double merlon = w / 5;
        for (int i = 0; i < 3; ++i)
            k.addRect(QRectF(x - w / 2 + i * 2 * merlon, baseY - h - merlon, merlon, merlon));
    };
    tower(cx, s * 0.9, s * 0.75);            // hall
    tower(cx - s * 0.55, s * 0.28, s * 1.1); // left tower
    tower(cx + s * 0.6, s * 0.3, s * 1.35);  // keep
    tower(cx + s * 0.15, s * 0.22, s * 0.95);
    // A pointed roof on the tallest tower.
    k.moveTo(cx + s * 0.6 - s * 0.19, baseY - s * 1.35 - s * 0.06);
    // The roof's foot repeats the numbers of the tower at cx + 0.6 s: 1.35 s is its height and
    // 0.06 s its merlon height (0.3 s / 5). Half the roof's width is 0.19 s against the tower's
    // 0.15 s, which makes the eaves. Change them together.
    k.lineTo(cx + s * 0.6, baseY - s * 1.75);
    k.lineTo(cx + s * 0.6 + s * 0.19, baseY - s * 1.35 - s * 0.06);
    k.closeSubpath();
    p.fillPath(k.simplified(), c);
    p.setPen(Qt::NoPen);
    p.setBrush(window);
    for (QPointF w :
         {QPointF(cx + s * 0.6, baseY - s * 1.05), QPointF(cx - s * 0.55, baseY - s * 0.8),
          QPointF(cx - s * 0.1, baseY - s * 0.45), QPointF(cx + s * 0.2, baseY - s * 0.5)})
        p.drawRect(QRectF(w.x() - s * 0.025, w.y(), s * 0.05, s * 0.09));
}

// The sky uses the seed itself, ridge i uses seed * 17 + i and the trees seed * 5 + 1, so that the
// parts do not repeat each other's numbers. Seed 23 with three ridges gives 23, 391 to 393, and
// 116.
QImage Scene(int w, int h, TSceneKind kind, const TSky& sky, std::uint32_t seed) {
    QImage img(w, h, QImage::Format_RGB32);
    if (kind == TSceneKind::Crest) {
        // Night crests are drawn in the dark skin's colours, day crests in the light one's.
        const TSkinStyle s = sky.Night ? IronholdStyle() : DefaultStyle();
        FillTexture(img, img.rect(), s.SheetTop, s.SheetBottom, s.SheetGrain, s.SheetNoise, seed);
        Vignette(img, img.rect(), 0.35, std::min(w, h) / 3);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Limited by both sides so the emblem fits narrow pictures: 140 x 235 gives min(117.5, 77)
        // = 77.
        const double eh = std::min(h * 0.5, w * 0.55);
        Emblem(p, QPointF(w / 2.0, h * 0.56), eh, s.TrimLine, s.TrimShade,
               Mix(s.BandTop, s.BandBottom, 0.5), s.TrimLight);
        Trim(p, QRectF(5.5, 5.5, w - 12, h - 12), s.TrimLine, s.TrimShade, 12);
        return img;
    }
    // Tall side pictures have room for the sun or moon high in the middle.
    TSky placed = sky;
    if (h > w) placed.LightAt = QPointF(0.6, 0.2);
    PaintSky(img, placed, seed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int layers = kind == TSceneKind::Peaks ? 5 : 3;
    for (int i = 0; i < layers; ++i) {
        // The max keeps the division valid if a kind ever has a single layer. Five layers give 0,
        // 0.25, 0.5, 0.75 and 1.
        const double depth = double(i) / std::max(1, layers - 1); // 0 far, 1 near
        const double base = h * (0.55 + 0.09 * i);
        // Far peaks are the most jagged: the factor falls from 0.42 to 0.14 over the five layers
        // while the base line sinks from 0.55 to 0.91 of the height.
        const double rough = h * (kind == TSceneKind::Peaks ? 0.42 - 0.07 * i : 0.16);
        const QColor c = Mix(sky.Haze, sky.Land, 0.25 + 0.75 * depth);
        p.fillPath(Ridge(w, h, base, rough, seed * 17 + std::uint32_t(i)), c);
        // Painted between two ridges, so the next one stands in front of the mist. The nearest
        // ridge gets none.
        if (i < layers - 1) Mist(p, w, base + h * 0.1, h * 0.12, sky.Haze, sky.Night ? 0.10 : 0.16);
    }
    std::mt19937 rng(seed * 5 + 1);
    std::uniform_real_distribution<double> u(0, 1);
    if (kind == TSceneKind::Keep) {
        const double s = h * 0.2;
        const double cx = w * 0.36, baseY = h * 0.74;
        QPainterPath hill;
        hill.moveTo(cx - w * 0.45, h);
        hill.quadTo(cx, baseY - h * 0.05, cx + w * 0.5, h);
        hill.closeSubpath();
        p.fillPath(hill, sky.Land);
        // By day the windows are painted in the land colour, so only a night keep looks lit.
        Keep(p, cx, baseY + 2, s, sky.Land, sky.Night ? QColor(0xff, 0xc8, 0x6a) : sky.Land);
        Mist(p, w, h * 0.9, h * 0.07, sky.Haze, 0.35);
    }
    if (kind == TSceneKind::Forest || kind == TSceneKind::Keep) {
        for (int row = 0; row < 2; ++row) {
            const QColor c = row == 0 ? Mix(sky.Haze, sky.Land, 0.7) : sky.Land;
            const double baseY = h * (row == 0 ? 0.86 : 1.0);
            // Starts left of the picture and runs past its right side so that trees are cut by the
            // edges and leave no bare margin. The step is redrawn each time: 10.5 to 19.5 pixels
            // at a width of 300.
            for (double x = -4; x < w + 8; x += w * (0.035 + 0.03 * u(rng))) {
                const double height = h * (row == 0 ? 0.16 : 0.28) * (0.75 + 0.5 * u(rng));
                // Tested after the height is drawn, so skipping a tree uses up the same random
                // numbers and the other trees keep their places and sizes. At a width of 300 the
                // gap runs from x = 30 to 210.
                if (kind == TSceneKind::Keep && row == 0 && x > w * 0.1 && x < w * 0.7)
                    continue; // leave the keep's hill clear
                Pine(p, x, baseY + 2, height, c);
            }
        }
    }
    return img;
}

// Paints over a finished scene. Only the centring follows the picture's width; the vertical places
// are fixed pixels down to the flourish at 84, so this does not suit a much lower picture.
void Title(QImage& img, const QString& subtitle) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = img.width();
    p.setFont(Font(SerifFamily, 40, true, 10.0));
    GlowText(p, QRectF(5, 14, w, 52), Qt::AlignCenter, QStringLiteral("VESK"),
             QColor(0xf6, 0xdc, 0x8c), QColor(0x10, 0x08, 0x02, 200), 3);
    p.setFont(Font(SerifFamily, 11, false, 2.4, true));
    GlowText(p, QRectF(0, 62, w, 18), Qt::AlignCenter, subtitle, QColor(0xf8, 0xee, 0xd4),
             QColor(0x10, 0x08, 0x02, 180), 2);
    Flourish(p, QPointF(w / 2, 84), 70, QColor(0xe8, 0xc8, 0x70));
}

// As wide as a splash scene, since it sits directly below one.
QImage VersionStrip() {
    QImage img(300, 20, QImage::Format_RGB32);
    const TSkinStyle s = DefaultStyle();
    FillTexture(img, img.rect(), QColor(0xfb, 0xf6, 0xe8), QColor(0xee, 0xe4, 0xcc),
                TGrain::Parchment, 0.06, 77);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(s.TrimLine);
    // Half-pixel positions put a one-pixel line on a single row; on a whole number, antialiasing
    // would smear it over two.
    p.drawLine(QPointF(0, 0.5), QPointF(300, 0.5));
    p.setPen(Mix(s.TrimLine, QColor(Qt::white), 0.5));
    p.drawLine(QPointF(0, 1.5), QPointF(300, 1.5));
    // The version label is drawn over the right-hand part; keep it plain and light there.
    Flourish(p, QPointF(96, 11), 80, s.TrimLine);
    return img;
}

QImage AboutBanner() {
    QImage img(220, 49, QImage::Format_RGB32);
    const TSkinStyle s = DefaultStyle();
    FillTexture(img, img.rect(), s.BandTop, s.BandBottom, TGrain::Leather, 0.18, 91);
    Vignette(img, img.rect(), 0.4, 14);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(s.TrimLine);
    p.drawLine(QPointF(0, 46.5), QPointF(220, 46.5));
    p.setPen(s.TrimShade);
    p.drawLine(QPointF(0, 47.5), QPointF(220, 47.5));
    Emblem(p, QPointF(26, 23), 38, s.TrimLine, s.TrimShade, Mix(s.BandTop, s.BandBottom, 0.3),
           s.TrimLight);
    p.setFont(Font(SerifFamily, 24, true, 6.0));
    ReliefText(p, QRectF(50, 1, 170, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VESK"),
               s.BandInk, s.TrimShade, QPointF(1, 1));
    p.setFont(Font(SerifFamily, 10, false, 1.0, true));
    p.setPen(Mix(s.BandInk, QColor(Qt::white), 0.35));
    p.drawText(QRectF(52, 28, 168, 15), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Character & data editor"));
    return img;
}

// Shown on the Appearance page when a portrait has no picture: a plain head and shoulders.
QImage PortraitPlaceholder() {
    QImage img(64, 100, QImage::Format_RGB32);
    FillTexture(img, img.rect(), QColor(0x5a, 0x56, 0x52), QColor(0x32, 0x30, 0x2e),
                TGrain::Leather, 0.12, 55);
    Vignette(img, img.rect(), 0.45, 22);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor figure(0x8a, 0x84, 0x7c);
    // The figure mirrors about x = 32, the middle of the picture. The head and the question mark's
    // box share the centre (32, 45), so move them together.
    QPainterPath body;
    body.moveTo(6, 100);
    body.cubicTo(8, 74, 20, 68, 32, 68);
    body.cubicTo(44, 68, 56, 74, 58, 100);
    body.closeSubpath();
    p.fillPath(body, figure);
    p.setPen(Qt::NoPen);
    p.setBrush(figure);
    p.drawEllipse(QPointF(32, 45), 12.5, 15.5);
    p.setFont(Font(SerifFamily, 20, true));
    p.setPen(QColor(0x3a, 0x37, 0x34));
    p.drawText(QRectF(20, 29, 24, 32), Qt::AlignCenter, QStringLiteral("?"));
    return img;
}

// File and Alias differ for the wizard pictures: clw_1.jpg is reached as :/builtin/VESK_IMG_CLW_1,
// without an extension.
struct TBuiltinPicture {
    QString File;  // in data/builtin/
    QString Alias; // resource path below the prefix
    QImage Image;
};

// Names go in without XML escaping, so they must not hold &, < or quotes. File paths are relative
// to the list, which therefore has to lie in the same folder as the pictures.
QString QrcText(const std::vector<TBuiltinPicture>& pictures) {
    QString text = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/builtin\">\n";
    for (const TBuiltinPicture& pic : pictures)
        text += "    <file alias=\"" + pic.Alias + "\">" + pic.File + "</file>\n";
    text += "</qresource>\n</RCC>\n";
    return text;
}

} // namespace

// Throws when the folder cannot be made; one that already exists is fine. All pictures are painted
// before the first is written. An empty debugFolder skips the debug sheets.
void WriteBuiltin(const QString& folder, const QString& debugFolder) {
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create " + folder.toStdString());
    // The order matters to the debug code, which takes pictures by number: 0 to 3 are the splash
    // scenes, 4 the version strip, 5 the about banner and 6 the placeholder. Add new pictures
    // after these.
    std::vector<TBuiltinPicture> pictures;
    // Splash scenes for the cross-fade; the title sits in the same place on each so only
    // the landscape changes.
    const QString subtitle = QStringLiteral("Character & data editor");
    const struct {
        TSceneKind Kind;
        TSky Sky;
        std::uint32_t Seed;
    } splash[] = {{TSceneKind::Peaks, Dawn(), 11},
                  {TSceneKind::Keep, Moonlight(), 23},
                  {TSceneKind::Forest, Dusk(), 37},
                  {TSceneKind::Peaks, Overcast(), 41}};
    int n = 0;
    for (const auto& sc : splash) {
        QImage img = Scene(300, 200, sc.Kind, sc.Sky, sc.Seed);
        Title(img, subtitle);
        ++n;
        pictures.push_back({QString("splash_%1.jpg").arg(n), QString("splash_%1.jpg").arg(n), img});
    }
    pictures.push_back({"version_strip.jpg", "version_strip.jpg", VersionStrip()});
    pictures.push_back({"about_banner.jpg", "about_banner.jpg", AboutBanner()});
    pictures.push_back(
        {"portrait_placeholder.jpg", "portrait_placeholder.jpg", PortraitPlaceholder()});

    // Side pictures of the two wizards (about 140 x 235), found by their name prefix.
    const TSky skies[] = {Dawn(), Moonlight(), Dusk(), Overcast()};
    const TSceneKind kinds[] = {TSceneKind::Peaks, TSceneKind::Keep, TSceneKind::Forest,
                                TSceneKind::Crest};
    for (int i = 0; i < 8; ++i) {
        const TSceneKind kind = kinds[i % 4];
        // The second round of four shifts the skies by one so that no pairing repeats: Peaks gets
        // Dawn at i = 0 and Moonlight at i = 4. Crests take skies[0] and skies[1], Dawn and
        // Moonlight, which gives one light crest and one dark.
        const TSky& sky = kind == TSceneKind::Crest ? skies[i / 4] : skies[(i + i / 4) % 4];
        pictures.push_back({QString("clw_%1.jpg").arg(i + 1), QString("VESK_IMG_CLW_%1").arg(i + 1),
                            Scene(140, 235, kind, sky, 100 + std::uint32_t(i) * 13)});
    }
    // The offsets differ from the loop above to give other pairings: Keep with Dusk, Forest with
    // Overcast, Crest with Dawn, Peaks with Moonlight.
    for (int i = 0; i < 4; ++i) {
        const TSceneKind kind = kinds[(i + 1) % 4];
        const TSky& sky = skies[(i + 2) % 4];
        pictures.push_back({QString("ccw_%1.jpg").arg(i + 1), QString("VESK_IMG_CCW_%1").arg(i + 1),
                            Scene(140, 235, kind, sky, 300 + std::uint32_t(i) * 19)});
    }

    for (const TBuiltinPicture& pic : pictures)
        WriteJpeg(folder + "/" + pic.File, pic.Image, 92);
    WriteFile(folder + "/builtin.qrc", QrcText(pictures).toUtf8());

    if (!debugFolder.isEmpty()) {
        // The splash window (300 x 220) and the about box's top, as they will show.
        QDir().mkpath(debugFolder);
        QImage splashWindow(300, 220, QImage::Format_RGB32);
        splashWindow.fill(Qt::white);
        QPainter p(&splashWindow);
        p.drawImage(0, 0, pictures[0].Image);
        p.drawImage(0, 200, pictures[4].Image);
        p.setFont(Font("DejaVu Sans", 11, true));
        p.setPen(Qt::black);
        p.drawText(QPointF(200, 216), QStringLiteral("Version 0.3.1.65"));
        p.end();
        splashWindow.save(debugFolder + "/splash_window.png");
        // Two columns of 305 and two rows of 205 hold the scenes with 5-pixel gaps; the extra 55
        // rows take the 49-pixel banner at y = 415.
        QImage scenes(2 * 305, 2 * 205 + 55, QImage::Format_RGB32);
        scenes.fill(Qt::gray);
        QPainter r(&scenes);
        for (int i = 0; i < 4; ++i)
            r.drawImage(5 + (i % 2) * 305, 5 + (i / 2) * 205, pictures[std::size_t(i)].Image);
        r.drawImage(5, 415, pictures[5].Image);
        r.drawImage(240, 360, pictures[6].Image);
        r.end();
        scenes.save(debugFolder + "/splash_sheet.png");
        // Searched for, not numbered, so pictures may be added before the set. The loop has no end
        // test and relies on the eight pictures having been added above, one after another.
        std::size_t firstClw = 0;
        while (!pictures[firstClw].Alias.startsWith("VESK_IMG_CLW_"))
            ++firstClw;
        // Cells of 150 x 245 leave 5 pixels around each 140 x 235 picture.
        QImage sheet(4 * 150, 2 * 245, QImage::Format_RGB32);
        sheet.fill(Qt::gray);
        QPainter q(&sheet);
        for (int i = 0; i < 8; ++i)
            q.drawImage(5 + (i % 4) * 150, 5 + (i / 4) * 245,
                        pictures[firstClw + std::size_t(i)].Image);
        q.end();
        sheet.save(debugFolder + "/clw_sheet.png");
    }
}

} // namespace vesk::art
