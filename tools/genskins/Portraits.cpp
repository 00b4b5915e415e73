/*
 * Draws a small bust for each listed portrait name that fits a known pattern, and writes the
 * pictures with a text catalogue of categories. WritePortraits drives it: ListedPortraits reads
 * the names, Catalogue sorts them into categories with a figure and gender, Draw paints one
 * picture per distinct name, and CatalogueText lists the result. Looks are derived from the name
 * through its hash and number, so a rerun makes the same choices. Draw works back to front; its
 * helpers share the THead measurements and leave the pen and brush changed, so a new helper must
 * set its own.
 */
#include "Portraits.h"

#include "Paint.h"

#include <QDir>
#include <QFile>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

namespace vesk::art {

namespace {

const char* const SansFamily = "DejaVu Sans";

// The shape of a bust; a category may hold several (townsfolk of every race).
enum class TFigure {
    Human,
    Elf,
    Dwarf,
    Gnome,
    Halfling,
    HalfOrc,
    // The undead start here. Draw sends these four down a shorter path, where UndeadHead paints
    // the whole head.
    Skeleton,
    Zombie,
    Mummy,
    Vampire
};

struct TPortrait {
    // Lower case, as ListedPortraits returns it. It serves as the file name, the catalogue entry
    // and the source of the portrait's varied looks.
    QString Name;
    TFigure Figure = TFigure::Human;
    bool Female = false;
};

struct TCategory {
    QString Title; // display name in the catalogue
    QColor Ground; // background tint of its pictures
    std::vector<TPortrait> Portraits;
};

// ---- which names go where ---------------------------------------------------------------------

// The portrait names of the NPCPortraits list, in list order, each once.
std::vector<QString> ListedPortraits(const QString& listsFile) {
    QFile file(listsFile);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + listsFile.toStdString());
    // The file is scanned line by line rather than parsed as XML, so the list tag and its end must
    // each begin a line, and one portrait is taken per line. The trimming below also drops the
    // carriage return of CRLF files.
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression portrait(QStringLiteral("portrait=\"([^\"]+)\""));
    std::vector<QString> names;
    std::set<QString> seen;
    bool inList = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("<list name=\"NPCPortraits\">")))
            inList = true;
        else if (inList && line.startsWith(QLatin1String("</list>")))
            break;
        else if (inList) {
            const QRegularExpressionMatch m = portrait.match(line);
            // Lower case turns names that differ in case into one entry. insert reports false for
            // a repeat, so a name keeps its first place in the list.
            if (m.hasMatch() && seen.insert(m.captured(1).toLower()).second)
                names.push_back(m.captured(1).toLower());
        }
    }
    if (names.empty())
        throw std::runtime_error("no NPCPortraits list in " + listsFile.toStdString());
    return names;
}

std::vector<TCategory> Catalogue(const std::vector<QString>& names) {
    // Half-elves take the portraits of both their parents. Their category comes before Elf
    // and Human, because the browser opens on the last category that holds a name: an elf's
    // portrait should open on Elf, a human's on Human.
    std::vector<TCategory> c = {
        {"Dwarf", QColor(0x8a, 0x4a, 0x2c), {}},    {"Gnome", QColor(0x6a, 0x4a, 0x8e), {}},
        {"Halfling", QColor(0xa0, 0x7a, 0x2a), {}}, {"Half-Orc", QColor(0x4e, 0x5e, 0x2a), {}},
        {"Half-Elf", QColor(0x2e, 0x70, 0x6c), {}}, {"Elf", QColor(0x2f, 0x6e, 0x3a), {}},
        {"Human", QColor(0x34, 0x4e, 0x7e), {}},    {"Townsfolk", QColor(0x6e, 0x5a, 0x48), {}},
        {"Undead", QColor(0x3e, 0x3a, 0x48), {}}};
    // Indexes into c above: both must keep the same order, or names land in the wrong category.
    enum { Dwarf, Gnome, Halfling, HalfOrc, HalfElf, Elf, Human, Townsfolk, Undead };
    static const QRegularExpression race(QStringLiteral("^po_(dw|el|gn|ha|hu|or)_([mf])_\\d+_$"));
    static const QRegularExpression undead(
        QStringLiteral("^po_(sk_[a-z]+\\d+|zo_[a-z]+\\d+|mum_[a-z]+\\d+|skel\\d+|vampire_[mf])_$"));
    // The look-ahead shuts out names starting with po_yuan. A name that fits none of the three
    // patterns is left out of the catalogue and gets no picture.
    static const QRegularExpression folk(
        QStringLiteral("^po_(y(?!uan)[a-z]+|villager\\d|boy\\d|girl\\d)_$"));
    std::vector<TPortrait> halfElf;
    for (const QString& name : names) {
        if (const QRegularExpressionMatch m = race.match(name); m.hasMatch()) {
            const QString code = m.captured(1);
            const bool female = m.captured(2) == QLatin1String("f");
            const struct {
                const char* Code;
                int Category;
                TFigure Figure;
            } races[] = {{"dw", Dwarf, TFigure::Dwarf},       {"gn", Gnome, TFigure::Gnome},
                         {"ha", Halfling, TFigure::Halfling}, {"or", HalfOrc, TFigure::HalfOrc},
                         {"el", Elf, TFigure::Elf},           {"hu", Human, TFigure::Human}};
            for (const auto& r : races)
                if (code == QLatin1String(r.Code)) {
                    c[std::size_t(r.Category)].Portraits.push_back({name, r.Figure, female});
                    if (r.Category == Elf || r.Category == Human)
                        halfElf.push_back({name, r.Figure, female});
                }
        } else if (undead.match(name).hasMatch()) {
            TFigure figure = TFigure::Skeleton;
            if (name.startsWith(QLatin1String("po_zo_"))) figure = TFigure::Zombie;
            if (name.startsWith(QLatin1String("po_mum_"))) figure = TFigure::Mummy;
            if (name.startsWith(QLatin1String("po_vampire_"))) figure = TFigure::Vampire;
            c[Undead].Portraits.push_back({name, figure, name == QLatin1String("po_vampire_f_")});
        } else if (folk.match(name).hasMatch()) {
            // Townsfolk names carry no race code, so the figure comes from words within them and
            // stays Human without one. po_girl1_ counts as female, po_boy1_ as male.
            TFigure figure = TFigure::Human;
            if (name.contains(QLatin1String("dwarf"))) figure = TFigure::Dwarf;
            if (name.contains(QLatin1String("halfling"))) figure = TFigure::Halfling;
            if (name.contains(QLatin1String("halforc"))) figure = TFigure::HalfOrc;
            const bool female =
                name.contains(QLatin1String("fem")) || name.contains(QLatin1String("girl"));
            c[Townsfolk].Portraits.push_back({name, figure, female});
        }
    }
    // Elves first, then humans, each as the game lists them.
    std::stable_sort(halfElf.begin(), halfElf.end(), [](const TPortrait& a, const TPortrait& b) {
        // True just for an elf against a non-elf. Two elves compare as equal, which lets the
        // stable sort keep the order in which they were found.
        return a.Figure == TFigure::Elf && b.Figure != TFigure::Elf;
    });
    c[HalfElf].Portraits = halfElf;
    return c;
}

QString CatalogueText(const std::vector<TCategory>& categories) {
    QString t;
    t += "# Portraits.vesk.txt: the categories of the portrait browser.\r\n"
         "#\r\n"
         "# [categories] declares the categories, one display name a line, in the order the\r\n"
         "# browser lists them. Each category then has a section named after it, [name], whose\r\n"
         "# lines are  portrait name|gender  with gender 0 for male and 1 for female. A section\r\n"
         "# must come after [categories]. The picture of a portrait is NAME.jpg in this folder,\r\n"
         "# 64 x 100 pixels. A name may stand in several categories; the browser opens on the\r\n"
         "# last one that holds the current portrait.\r\n"
         "#\r\n"
         "# Drawn by genskins from the NPCPortraits list of Lists.vesk.xml. Add your own lines\r\n"
         "# at the end of a section (or a category of your own) and keep a copy: the next\r\n"
         "# installation of Vesk replaces this file.\r\n"
         "\r\n[categories]\r\n";
    for (const TCategory& c : categories)
        t += c.Title + "\r\n";
    // The section header is the title in lower case: Half-Elf is declared as it stands and its
    // section opens as [half-elf]. A line for a woman reads po_el_f_07_|1.
    for (const TCategory& c : categories) {
        t += "\r\n[" + c.Title.toLower() + "]\r\n";
        for (const TPortrait& p : c.Portraits)
            t += p.Name + (p.Female ? "|1\r\n" : "|0\r\n");
    }
    return t;
}

// ---- drawing ----------------------------------------------------------------------------------

constexpr int Width = 64, Height = 100;

// Skin, hair and garment choices, picked by the portrait's number.
const QColor SkinTones[] = {QColor(0xf1, 0xc9, 0xa5), QColor(0xe0, 0xac, 0x82),
                            QColor(0xc6, 0x8e, 0x62), QColor(0x9a, 0x66, 0x42),
                            QColor(0x6e, 0x46, 0x2e), QColor(0xf6, 0xdc, 0xc4)};
const QColor OrcTones[] = {QColor(0x8e, 0x9e, 0x6a), QColor(0x7a, 0x8c, 0x62),
                           QColor(0x9c, 0x9a, 0x78), QColor(0x6c, 0x7a, 0x58)};
// Draw addresses entries 0 and 7 directly as the dark hair of half-orcs, so those two must keep
// their places.
const QColor HairColours[] = {QColor(0x2a, 0x1e, 0x16), QColor(0x5a, 0x36, 0x1e),
                              QColor(0x8e, 0x5a, 0x2a), QColor(0xc8, 0x9a, 0x52),
                              QColor(0xe6, 0xd2, 0x96), QColor(0x9a, 0x32, 0x1e),
                              QColor(0xb8, 0xb4, 0xac), QColor(0x14, 0x14, 0x18)};
const QColor Garments[] = {QColor(0x7a, 0x22, 0x22), QColor(0x23, 0x3e, 0x6e),
                           QColor(0x2e, 0x5a, 0x32), QColor(0x5e, 0x4a, 0x2a),
                           QColor(0x4a, 0x2e, 0x5e), QColor(0x6e, 0x6e, 0x72),
                           QColor(0x8a, 0x6a, 0x22), QColor(0x2a, 0x2a, 0x2e)};

template <typename T, std::size_t N> const T& Pick(const T (&items)[N], std::uint32_t n) {
    // The remainder makes any n valid: with 8 items, 10 gives item 2. Adding an item therefore
    // changes what existing portraits pick.
    return items[n % N];
}

std::uint32_t NameSeed(const QString& name) {
    // FNV-1a over the UTF-16 units. Unsigned overflow wraps by definition and is part of the
    // mixing. The result is the same from run to run, which a randomly seeded hash would not give.
    std::uint32_t h = 2166136261u;
    for (QChar ch : name)
        h = (h ^ ch.unicode()) * 16777619u;
    return h;
}

QString NumberOf(const QString& name) {
    static const QRegularExpression digits(QStringLiteral("(\\d+)_?$"));
    const QRegularExpressionMatch m = digits.match(name);
    // Going through an integer drops leading zeros: po_el_f_07_ gives 7. A name without digits at
    // its end, such as po_vampire_f_, gives an empty string.
    return m.hasMatch() ? QString::number(m.captured(1).toInt()) : QString();
}

// Measurements in pixels of the 64 x 100 picture, y growing downwards. Centre, Rx and Ry describe
// the ellipse of the head. Face, hair and beard are placed relative to it, so changing a figure's
// values moves its features along.
struct THead {
    QPointF Centre;
    double Rx, Ry;
    double ShoulderHalf; // half the width of the shoulders at the bottom edge
    double NeckTop;      // where the shoulders start
};

THead HeadOf(TFigure f) {
    switch (f) {
    case TFigure::Dwarf:
        // Values follow the member order: centre, Rx, Ry, ShoulderHalf, NeckTop. A dwarf's head
        // runs from y = 33 to 61 and the shoulders from x = 1 to 63, nearly the full width.
        return {{32, 47}, 13.5, 14.0, 31, 66};
    case TFigure::Gnome:
        return {{32, 50}, 12.5, 13.0, 22, 70};
    case TFigure::Halfling:
        return {{32, 50}, 12.0, 13.5, 22, 71};
    case TFigure::HalfOrc:
        return {{32, 43}, 13.5, 15.5, 31, 65};
    case TFigure::Elf:
        return {{32, 42}, 10.5, 15.0, 24, 66};
    default:
        return {{32, 42}, 11.5, 15.0, 27, 66};
    }
}

void Ground(QImage& img, QColor tint, bool female, std::uint32_t seed) {
    // Women's pictures sit on a warmer, lighter ground of the same race colour.
    if (female) tint = Mix(tint, QColor(0xd8, 0x8a, 0x7a), 0.28);
    // The texture writes pixels directly, so it is finished before a painter opens on the image.
    // The painter below ends with this function, and Draw opens its own afterwards, since an image
    // takes one painter at a time.
    FillTexture(img, img.rect(), tint.lighter(150), tint.darker(135), TGrain::Parchment, 0.10,
                seed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient halo(QPointF(32, 40), 34);
    // Both ends of the halo use the same colour and differ in alpha alone, so it fades into the
    // ground without a dark rim.
    QColor c = tint.lighter(190);
    c.setAlphaF(0.55f);
    halo.setColorAt(0, c);
    c.setAlphaF(0);
    halo.setColorAt(1, c);
    p.fillRect(img.rect(), halo);
    // A faint emblem ring behind the head: our mark, and a frame for the silhouette.
    QColor ring = tint.lighter(170);
    ring.setAlphaF(0.35f);
    p.setPen(QPen(ring, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(32, 42), 25, 25);
}

void Shoulders(QPainter& p, const THead& h, const QColor& garment, bool female, TFigure f) {
    QPainterPath body;
    const double top = h.NeckTop, s = h.ShoulderHalf;
    // Starts at 101, below the picture, so no lower edge shows. For a human, s = 27 gives
    // shoulders from x = 5 to 59 with their top at y = 66.
    body.moveTo(32 - s, 101);
    body.cubicTo(32 - s, top + 8, 32 - s * 0.55, top, 32, top);
    body.cubicTo(32 + s * 0.55, top, 32 + s, top + 8, 32 + s, 101);
    body.closeSubpath();
    QLinearGradient g(0, top, 0, 100);
    g.setColorAt(0, garment.lighter(125));
    g.setColorAt(1, garment.darker(140));
    p.fillPath(body, g);
    // Neckline: a V for women, a collar band for men; mail for dwarves and half-orcs.
    QPen trim(garment.lighter(165), 1.2);
    p.setPen(trim);
    p.setBrush(Qt::NoBrush);
    if (female) {
        QPainterPath v;
        v.moveTo(32 - 7, top + 1);
        v.lineTo(32, top + 11);
        v.lineTo(32 + 7, top + 1);
        p.drawPath(v);
    } else {
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: 200 to
        // 340 degrees is the lower part of the ellipse.
        p.drawArc(QRectF(32 - 11, top - 5, 22, 12), 200 * 16, 140 * 16);
    }
    if (f == TFigure::Dwarf || f == TFigure::HalfOrc) {
        QColor mail = garment.lighter(150);
        mail.setAlphaF(0.5f);
        p.setPen(QPen(mail, 0.8));
        for (double y = top + 12; y < 100; y += 4)
            for (double x = 32 - s + 4 + (int(y) % 8 ? 2 : 0); x < 32 + s - 3; x += 4)
                p.drawArc(QRectF(x - 2, y - 2, 4, 4), 180 * 16, 180 * 16);
    }
}

void Neck(QPainter& p, const THead& h, const QColor& skin) {
    p.setPen(Qt::NoPen);
    p.setBrush(skin.darker(112));
    // The rectangle starts inside the head and ends 3 pixels below NeckTop, for a human from y =
    // 51 to 69, so it overlaps both neighbours without a gap. Shoulders must be painted before it
    // and the head after.
    p.drawRect(QRectF(32 - h.Rx * 0.42, h.Centre.y() + h.Ry * 0.6, h.Rx * 0.84,
                      h.NeckTop - h.Centre.y() - h.Ry * 0.6 + 3));
}

void LongHairBehind(QPainter& p, const THead& h, const QColor& hair) {
    QPainterPath back;
    const QPointF c = h.Centre;
    // A closed curtain, mirrored left and right, that reaches just below the shoulder line.
    // Painted before shoulders and face, it shows where they leave it free. The darker tone sets
    // it apart from the cap of HairOnTop.
    back.moveTo(c.x() - h.Rx - 2, c.y() - 2);
    back.cubicTo(c.x() - h.Rx - 5, c.y() + h.Ry + 8, c.x() - h.Rx - 3, h.NeckTop + 10,
                 c.x() - h.Rx * 0.3, h.NeckTop + 8);
    back.lineTo(c.x() + h.Rx * 0.3, h.NeckTop + 8);
    back.cubicTo(c.x() + h.Rx + 3, h.NeckTop + 10, c.x() + h.Rx + 5, c.y() + h.Ry + 8,
                 c.x() + h.Rx + 2, c.y() - 2);
    back.closeSubpath();
    p.fillPath(back, hair.darker(115));
}

void Ears(QPainter& p, const THead& h, const QColor& skin, TFigure f) {
    p.setPen(Qt::NoPen);
    p.setBrush(skin.darker(108));
    const QPointF c = h.Centre;
    for (int side : {-1, 1}) {
        // Set slightly inside the edge of the head, so that Face, painted later, covers the inner
        // end of the ear.
        const double x = c.x() + side * h.Rx * 0.92;
        if (f == TFigure::Elf || f == TFigure::HalfOrc) {
            // Pointed ears: long and swept up for elves, short for half-orcs.
            const double reach = f == TFigure::Elf ? 9 : 5;
            QPainterPath ear;
            ear.moveTo(x, c.y() - 1);
            ear.lineTo(x + side * reach, c.y() - reach * 0.9);
            ear.lineTo(x + side * 1.5, c.y() + 6);
            ear.closeSubpath();
            p.drawPath(ear);
        } else {
            p.drawEllipse(QPointF(x, c.y() + 1), 3.0, 4.5);
        }
    }
}

void Face(QPainter& p, const THead& h, const QColor& skin, TFigure f, bool female) {
    const QPointF c = h.Centre;
    QRadialGradient g(c + QPointF(-h.Rx * 0.3, -h.Ry * 0.3), h.Ry * 1.4);
    g.setColorAt(0, skin.lighter(108));
    g.setColorAt(1, skin.darker(118));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    if (f == TFigure::HalfOrc) {
        // A heavy jaw.
        QPainterPath skull, jaw;
        skull.addEllipse(c, h.Rx, h.Ry);
        // The jaw covers the lower half of the ellipse at full width. Uniting both paths gives one
        // shape under one gradient, without a seam.
        jaw.addRoundedRect(QRectF(c.x() - h.Rx, c.y(), h.Rx * 2, h.Ry), 6, 6);
        p.drawPath(skull.united(jaw));
    } else {
        p.drawEllipse(c, h.Rx, h.Ry);
    }
    // Eyes and brows: a few strokes, no detail.
    const QColor ink = skin.darker(260);
    const double ey = c.y() - h.Ry * 0.05, ex = h.Rx * 0.42;
    p.setBrush(ink);
    for (int side : {-1, 1})
        p.drawEllipse(QPointF(c.x() + side * ex, ey), 1.3, female ? 1.4 : 1.1);
    p.setPen(QPen(ink, f == TFigure::HalfOrc || f == TFigure::Dwarf ? 1.6 : 1.0));
    // Brows rise outwards, by 0.4 pixels normally and by 1.2 for elves, whose brows go from 4.0
    // above the eye to 5.2.
    for (int side : {-1, 1})
        p.drawLine(QPointF(c.x() + side * (ex - 2.5), ey - 3.2 - (f == TFigure::Elf ? 0.8 : 0)),
                   QPointF(c.x() + side * (ex + 2.5), ey - 3.6 - (f == TFigure::Elf ? 1.6 : 0)));
    // Nose: large and round for gnomes.
    p.setPen(QPen(skin.darker(150), 1.0));
    if (f == TFigure::Gnome) {
        p.setBrush(skin.darker(106));
        p.drawEllipse(QPointF(c.x(), c.y() + h.Ry * 0.2), 3.4, 3.0);
    } else {
        p.drawLine(QPointF(c.x(), ey + 1.5), QPointF(c.x() - 1, c.y() + h.Ry * 0.3));
    }
    // Mouth.
    p.setPen(QPen(female ? QColor(0xa0, 0x44, 0x44) : skin.darker(170), 1.1));
    p.drawLine(QPointF(c.x() - 3, c.y() + h.Ry * 0.5), QPointF(c.x() + 3, c.y() + h.Ry * 0.5));
    if (f == TFigure::HalfOrc) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf2, 0xec, 0xd8));
        for (int side : {-1, 1}) {
            QPainterPath tusk;
            // Painted after the mouth, so the tusks stand over it: the base lies just below the
            // mouth line and the tip 4.5 pixels higher.
            const double x = c.x() + side * 4.2, y = c.y() + h.Ry * 0.55;
            tusk.moveTo(x - 1.3, y);
            tusk.lineTo(x + 1.3, y);
            tusk.lineTo(x + side * 0.6, y - 4.5);
            tusk.closeSubpath();
            p.drawPath(tusk);
        }
    }
}

void HairOnTop(QPainter& p, const THead& h, const QColor& hair, bool female, TFigure f,
               std::uint32_t seed) {
    const QPointF c = h.Centre;
    p.setPen(Qt::NoPen);
    p.setBrush(hair);
    if (f == TFigure::Halfling) {
        // Curls.
        for (int i = 0; i < 9; ++i) {
            // Nine curls from 0.95 to 2.05 pi. With y growing downwards this arc passes over the
            // crown: i = 4 gives 1.5 pi, the top of the head.
            const double a = M_PI * (0.95 + 1.1 * i / 8.0);
            p.drawEllipse(
                QPointF(c.x() + std::cos(a) * h.Rx * 0.92, c.y() + std::sin(a) * h.Ry * 0.85), 3.6,
                3.6);
        }
        return;
    }
    // This return skips the gnome's hood too: for a man with seed 9 the seed is odd, but 9 % 5 is
    // 4, so he stays bareheaded.
    if (seed % 5 == 4 && !female && f != TFigure::Dwarf) return; // bald
    QPainterPath cap;
    // Where the hair ends at the sides, as a fraction of Ry from the centre, positive being lower.
    // Women get 0.15, for a human y = 44.25; men get -0.15, -0.05 or 0.05 by seed.
    const double depth = female ? 0.15 : -0.15 + 0.1 * (seed % 3);
    cap.moveTo(c.x() - h.Rx - 1, c.y() + h.Ry * depth);
    cap.cubicTo(c.x() - h.Rx - 1, c.y() - h.Ry * 1.25, c.x() + h.Rx + 1, c.y() - h.Ry * 1.25,
                c.x() + h.Rx + 1, c.y() + h.Ry * depth);
    cap.cubicTo(c.x() + h.Rx * 0.6, c.y() - h.Ry * 0.55, c.x() - h.Rx * 0.2, c.y() - h.Ry * 0.75,
                c.x() - h.Rx - 1, c.y() + h.Ry * depth);
    cap.closeSubpath();
    p.drawPath(cap);
    if (f == TFigure::Gnome && seed % 2) {
        // A pointed hood.
        QPainterPath hat;
        hat.moveTo(c.x() - h.Rx - 2, c.y() - h.Ry * 0.45);
        // Both curves meet at the tip, which hangs over to the right, at x = 53.5, y = 30.5 for a
        // gnome. The hood goes on after the cap and covers part of it.
        hat.quadTo(c.x() + 2, c.y() - h.Ry * 2.6, c.x() + h.Rx + 9, c.y() - h.Ry * 1.5);
        hat.quadTo(c.x() + h.Rx * 0.5, c.y() - h.Ry * 0.9, c.x() + h.Rx + 2, c.y() - h.Ry * 0.45);
        hat.closeSubpath();
        p.setBrush(Pick(Garments, seed / 7).lighter(130));
        p.drawPath(hat);
    }
}

void Beard(QPainter& p, const THead& h, const QColor& hair, TFigure f, std::uint32_t seed) {
    const QPointF c = h.Centre;
    p.setPen(Qt::NoPen);
    p.setBrush(hair);
    if (f == TFigure::Dwarf) {
        // The dwarf's great beard, forked on some.
        QPainterPath b;
        b.moveTo(c.x() - h.Rx, c.y() + 1);
        // The tip hangs 24 pixels below the chin, at y = 85 for a dwarf, just clear of the number
        // band that starts at 88.
        b.cubicTo(c.x() - h.Rx - 2, c.y() + h.Ry + 14, c.x() - 6, c.y() + h.Ry + 22, c.x(),
                  c.y() + h.Ry + 24);
        b.cubicTo(c.x() + 6, c.y() + h.Ry + 22, c.x() + h.Rx + 2, c.y() + h.Ry + 14, c.x() + h.Rx,
                  c.y() + 1);
        b.cubicTo(c.x() + h.Rx * 0.5, c.y() + h.Ry * 0.35, c.x() - h.Rx * 0.5, c.y() + h.Ry * 0.35,
                  c.x() - h.Rx, c.y() + 1);
        p.drawPath(b);
        p.setPen(QPen(hair.lighter(135), 0.8));
        for (int i = -2; i <= 2; ++i)
            p.drawLine(QPointF(c.x() + i * 3.5, c.y() + h.Ry * 0.8),
                       QPointF(c.x() + i * 2.5, c.y() + h.Ry + 18 - std::abs(i) * 3));
        if (seed % 2) {
            p.setPen(Qt::NoPen);
            p.setBrush(Pick(Garments, seed / 3).lighter(110));
            p.drawRect(QRectF(c.x() - 3, c.y() + h.Ry + 10, 6, 3)); // a beard ring
        }
        return;
    }
    // Humans and gnomes get this beard when the seed divides by 3. Elves, halflings and half-orcs
    // get none.
    if (seed % 3 == 0 && (f == TFigure::Human || f == TFigure::Gnome)) {
        // Jaw and chin below the mouth, and a moustache over it.
        QPainterPath jaw, upper, mouth;
        jaw.addEllipse(QPointF(c.x(), c.y() + h.Ry * 0.3), h.Rx * 1.02, h.Ry * 0.82);
        // Removes the part of the ellipse higher than 0.3 Ry below the centre. The small ellipse
        // after it leaves open the mouth that Face drew at 0.5 Ry, which is why Beard must run
        // after Face.
        upper.addRect(QRectF(c.x() - h.Rx - 2, c.y() - h.Ry - 2, h.Rx * 2 + 4, h.Ry * 1.3 + 2));
        mouth.addEllipse(QPointF(c.x(), c.y() + h.Ry * 0.52), 3.2, 1.4);
        p.drawPath(jaw.subtracted(upper).subtracted(mouth));
        QPainterPath moustache;
        moustache.moveTo(c.x() - 5, c.y() + h.Ry * 0.5);
        moustache.quadTo(c.x(), c.y() + h.Ry * 0.2, c.x() + 5, c.y() + h.Ry * 0.5);
        moustache.quadTo(c.x(), c.y() + h.Ry * 0.36, c.x() - 5, c.y() + h.Ry * 0.5);
        p.drawPath(moustache);
    }
}

void Braids(QPainter& p, const THead& h, const QColor& hair) {
    p.setPen(QPen(hair.darker(125), 0.8));
    p.setBrush(hair);
    // Four beads a side, 5.2 pixels apart but 6 high, so they overlap into a plait. Draw adds them
    // after the other parts of the bust, so they lie over hair and shoulders.
    for (int side : {-1, 1})
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QPointF(h.Centre.x() + side * (h.Rx + 1.5), h.Centre.y() + 5 + i * 5.2),
                          2.6, 3.0);
}

void UndeadHead(QPainter& p, const THead& h, TFigure f, std::uint32_t seed) {
    const QPointF c = h.Centre;
    QColor bone = f == TFigure::Zombie    ? QColor(0x9a, 0xa8, 0x88)
                  : f == TFigure::Mummy   ? QColor(0xc8, 0xb8, 0x94)
                  : f == TFigure::Vampire ? QColor(0xe4, 0xe0, 0xe6)
                                          : QColor(0xe6, 0xe0, 0xcc);
    p.setPen(Qt::NoPen);
    p.setBrush(bone);
    p.drawEllipse(c, h.Rx, h.Ry);
    if (f == TFigure::Skeleton) p.drawRoundedRect(QRectF(c.x() - 6, c.y() + 6, 12, 11), 3, 3);
    const QColor hollow(0x1a, 0x12, 0x16);
    p.setBrush(hollow);
    // Vampires have a face of their own and return before the hollow eyes and nose of the others.
    if (f == TFigure::Vampire) {
        p.setBrush(QColor(0xc0, 0x18, 0x20));
        for (int side : {-1, 1})
            p.drawEllipse(QPointF(c.x() + side * 4.6, c.y() - 1), 1.6, 1.2);
        p.setBrush(QColor(0x18, 0x12, 0x1a));
        QPainterPath peak; // the widow's peak
        peak.moveTo(c.x() - h.Rx - 1, c.y());
        peak.cubicTo(c.x() - h.Rx, c.y() - h.Ry * 1.3, c.x() + h.Rx, c.y() - h.Ry * 1.3,
                     c.x() + h.Rx + 1, c.y());
        peak.quadTo(c.x() + h.Rx * 0.5, c.y() - h.Ry * 0.7, c.x(), c.y() - h.Ry * 0.45);
        peak.quadTo(c.x() - h.Rx * 0.5, c.y() - h.Ry * 0.7, c.x() - h.Rx - 1, c.y());
        p.drawPath(peak);
        p.setBrush(Qt::white);
        for (int side : {-1, 1}) {
            QPainterPath fang;
            fang.moveTo(c.x() + side * 2.5, c.y() + 7);
            fang.lineTo(c.x() + side * 1.0, c.y() + 7);
            fang.lineTo(c.x() + side * 1.8, c.y() + 10.5);
            fang.closeSubpath();
            p.drawPath(fang);
        }
        return;
    }
    for (int side : {-1, 1})
        p.drawEllipse(QPointF(c.x() + side * 4.6, c.y() - 1), 3.4, 3.8);
    QPainterPath nose;
    nose.moveTo(c.x(), c.y() + 3);
    nose.lineTo(c.x() - 1.8, c.y() + 7);
    nose.lineTo(c.x() + 1.8, c.y() + 7);
    nose.closeSubpath();
    p.drawPath(nose);
    if (f == TFigure::Skeleton) {
        p.setPen(QPen(hollow, 0.9));
        for (int i = -2; i <= 2; ++i)
            p.drawLine(QPointF(c.x() + i * 2.2, c.y() + 10), QPointF(c.x() + i * 2.2, c.y() + 15));
    }
    if (f == TFigure::Mummy) {
        p.setPen(QPen(bone.darker(135), 1.0));
        for (int i = 0; i < 6; ++i) {
            const double y = c.y() - h.Ry + 4 + i * 4.8;
            // (seed + i) % 3 lowers the left end by 0 to 2 pixels, so the wrappings run unevenly
            // and can differ between mummies.
            p.drawLine(QPointF(c.x() - h.Rx, y + (seed + i) % 3), QPointF(c.x() + h.Rx, y - 1.5));
        }
    }
    if (f == TFigure::Zombie) {
        p.setPen(QPen(hollow, 1.1));
        p.drawLine(QPointF(c.x() - 4, c.y() + 11), QPointF(c.x() + 4, c.y() + 12.5));
    }
}

void NumberPlate(QPainter& p, const QString& number, const QColor& ground) {
    // A dark band at the foot with the portrait's number, as a label, not a likeness.
    QColor band = ground.darker(320);
    band.setAlphaF(0.78f);
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRect(QRectF(0, 88, Width, 12));
    p.setPen(QPen(ground.lighter(160), 0.8));
    // The half pixel centres the thin line on one pixel row; at 88 antialiasing would spread it
    // over two.
    p.drawLine(QPointF(0, 88.5), QPointF(Width, 88.5));
    if (number.isEmpty()) {
        Diamond(p, QPointF(32, 94.5), 3, ground.lighter(180), ground.darker(200));
        return;
    }
    p.setFont(Font(SansFamily, 9, true, 0.5));
    p.setPen(QColor(0xf4, 0xec, 0xd8));
    p.drawText(QRectF(0, 88, Width, 12), Qt::AlignCenter, number);
}

QImage Draw(const TPortrait& portrait, const QColor& ground) {
    const std::uint32_t seed = NameSeed(portrait.Name);
    // With the number alone, portrait 7 of two races would pick the same garment. Adding seed % 7
    // shifts it by 0 to 6, so po_el_f_07_ lands somewhere from 7 to 13.
    const std::uint32_t n = NumberOf(portrait.Name).toUInt() + seed % 7;
    QImage img(Width, Height, QImage::Format_RGB32);
    Ground(img, ground, portrait.Female, seed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const TFigure f = portrait.Figure;
    const THead h = HeadOf(f);
    const bool undead = f == TFigure::Skeleton || f == TFigure::Zombie || f == TFigure::Mummy ||
                        f == TFigure::Vampire;
    const QColor garment =
        undead ? (f == TFigure::Vampire ? QColor(0x2a, 0x10, 0x18) : QColor(0x4a, 0x44, 0x3a))
               : Pick(Garments, n * 3 + 1);
    if (undead) {
        Shoulders(p, h, garment, portrait.Female, f);
        if (f == TFigure::Vampire) {
            // The high collar of the cloak.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x8a, 0x12, 0x1e));
            QPainterPath collar;
            collar.moveTo(32 - 20, h.NeckTop + 6);
            collar.lineTo(32 - 17, h.NeckTop - 16);
            collar.lineTo(32 - 8, h.NeckTop + 2);
            collar.closeSubpath();
            p.drawPath(collar);
            // The matrix maps x to 64 - x, mirroring the left half of the collar about the middle
            // of the picture: 12 becomes 52.
            p.drawPath(collar.translated(0, 0) * QTransform(-1, 0, 0, 1, 64, 0));
        }
        Neck(p, h, QColor(0xb0, 0xa8, 0x98));
        UndeadHead(p, h, f, seed);
        NumberPlate(p, NumberOf(portrait.Name), ground);
        return img;
    }
    // The factors 3 for garments and 5 for skin share no divisor with the table sizes 8 and 6, so
    // as n counts up both run through their whole table before repeating.
    const QColor skin = f == TFigure::HalfOrc ? Pick(OrcTones, n) : Pick(SkinTones, n * 5 + 2);
    QColor hair = Pick(HairColours, n * 7 + seed % 3);
    if (f == TFigure::Elf && seed % 2) hair = Mix(hair, QColor(0xf0, 0xe6, 0xc0), 0.5);
    if (f == TFigure::HalfOrc) hair = Pick(HairColours, seed % 2 ? 0 : 7);
    const bool longHair = portrait.Female && f != TFigure::Halfling;
    // Back to front from here: hair curtain, body, neck over the body, ears, face over the inner
    // ends of the ears, beard over the jaw, then the hair on top.
    if (longHair) LongHairBehind(p, h, hair);
    Shoulders(p, h, garment, portrait.Female, f);
    Neck(p, h, skin);
    Ears(p, h, skin, f);
    Face(p, h, skin, f, portrait.Female);
    if (!portrait.Female) Beard(p, h, hair, f, seed);
    HairOnTop(p, h, hair, portrait.Female, f, seed);
    if (portrait.Female && f == TFigure::Dwarf) Braids(p, h, hair);
    NumberPlate(p, NumberOf(portrait.Name), ground);
    return img;
}

} // namespace

void WritePortraits(const QString& dataFolder, const QString& debugFolder) {
    // dataFolder must hold Lists.vesk.xml; the pictures and the catalogue go into its Portraits
    // subfolder. Drawing text needs a QGuiApplication to exist. An empty debugFolder skips the two
    // overview sheets at the end.
    const QString folder = dataFolder + QStringLiteral("/Portraits");
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create " + folder.toStdString());
    const std::vector<TCategory> categories =
        Catalogue(ListedPortraits(dataFolder + QStringLiteral("/Lists.vesk.xml")));

    // A name is drawn once, in the colours of its own race: Half-Elf only borrows.
    std::map<QString, QImage> drawn;
    // First the categories that own their names, then Half-Elf. Its names also stand in Elf or
    // Human, so the second round finds them drawn already and they keep that ground colour.
    for (bool borrowed : {false, true})
        for (const TCategory& c : categories)
            if ((c.Title == QLatin1String("Half-Elf")) == borrowed)
                for (const TPortrait& portrait : c.Portraits)
                    if (!drawn.count(portrait.Name))
                        drawn[portrait.Name] = Draw(portrait, c.Ground);
    for (const auto& [name, image] : drawn)
        WriteJpeg(folder + "/" + name + ".jpg", image, 85);
    // Written after the pictures: if one fails to encode, the exception comes first and an
    // existing catalogue stays as it was.
    WriteFile(folder + "/Portraits.vesk.txt", CatalogueText(categories).toLatin1());

    if (!debugFolder.isEmpty()) {
        QDir().mkpath(debugFolder);
        const int columns = 16;
        // Rounds up: 17 pictures need (17 + 15) / 16 = 2 rows. The loop below skips Half-Elf, so
        // it places as many pictures as drawn holds.
        const int rows = int((drawn.size() + columns - 1) / columns);
        QImage sheet(columns * (Width + 4) + 4, rows * (Height + 4) + 4, QImage::Format_RGB32);
        sheet.fill(Qt::gray);
        QPainter p(&sheet);
        int i = 0;
        for (const TCategory& c : categories)
            for (const TPortrait& portrait : c.Portraits) {
                if (c.Title == QLatin1String("Half-Elf")) continue; // shown under Elf and Human
                p.drawImage(4 + (i % columns) * (Width + 4), 4 + (i / columns) * (Height + 4),
                            drawn[portrait.Name]);
                ++i;
            }
        p.end();
        sheet.save(debugFolder + "/portraits_sheet.png");
        // Two of every category at three times the size, for the details.
        const int perRow = 6, count = int(categories.size()) * 2;
        QImage zoom(perRow * (Width + 2), (count + perRow - 1) / perRow * (Height + 2),
                    QImage::Format_RGB32);
        zoom.fill(Qt::gray);
        QPainter z(&zoom);
        int k = 0;
        // j * (size - 1) gives index 0 and then the last one, so a category shows its first and
        // last portrait. With a single portrait the loop stops after it; with none, k does not
        // move and no gap is left.
        for (const TCategory& c : categories)
            for (std::size_t j = 0; j < c.Portraits.size() && j < 2; ++j, ++k)
                z.drawImage((k % perRow) * (Width + 2), (k / perRow) * (Height + 2),
                            drawn[c.Portraits[j * (c.Portraits.size() - 1)].Name]);
        z.end();
        // Scaling without smoothing, the default in Qt, shows each pixel as a plain 3 x 3 block.
        zoom.scaled(zoom.size() * 3).save(debugFolder + "/portraits_zoom.png");
    }
}

} // namespace vesk::art
