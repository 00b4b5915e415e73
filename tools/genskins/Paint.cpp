/*
 * Paints surfaces, ornaments and text into images and turns finished images into JPEG bytes.
 * FillTexture and Vignette write straight into the scan lines and so need a 32-bit image, while
 * the ornament and text helpers go through a caller's QPainter and put its state back. Random
 * numbers come from generators seeded by the caller, so equal arguments give equal textures.
 * Larger ornaments are built from smaller ones: Well from Bevel, Trim and Flourish from Diamond.
 * On the way out, WriteJpeg encodes in memory first and then hands the bytes to WriteFile.
 */
#include "Paint.h"

#include "structures/Header_NwnData.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <random>
#include <span>
#include <stdexcept>

#include <jpeglib.h>

namespace vesk::art {

// Cell is set first because Cols and Rows divide by it, and max keeps it at 1 or more. The two
// extra grid points cover the far side of the last cell: width 64 with cell 9 gives 7 + 2 = 9
// columns, and pixel 63 reads columns 7 and 8.
TValueNoise::TValueNoise(int width, int height, int cell, std::uint32_t seed)
    : Cell(std::max(1, cell)), Cols(width / Cell + 2), Rows(height / Cell + 2),
      Grid(static_cast<std::size_t>(Cols) * Rows) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(0.0, 1.0);
    for (auto& v : Grid)
        v = d(rng);
}

double TValueNoise::At(int x, int y) const {
    // The grid wraps, so any coordinate is valid and stretched lookups stay smooth.
    const double fx = double(x) / Cell, fy = double(y) / Cell;
    const int gx = int(std::floor(fx)), gy = int(std::floor(fy));
    double tx = fx - gx, ty = fy - gy;
    // Smoothstep keeps the grid from showing as creases.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto g = [&](int cx, int cy) {
        // The remainder of a negative number is negative in C++, so Cols is added before a second
        // remainder: with 9 columns, -1 becomes 8.
        cx = ((cx % Cols) + Cols) % Cols;
        cy = ((cy % Rows) + Rows) % Rows;
        return Grid[static_cast<std::size_t>(cy) * Cols + cx];
    };
    const double a = g(gx, gy) + (g(gx + 1, gy) - g(gx, gy)) * tx;
    const double b = g(gx, gy + 1) + (g(gx + 1, gy + 1) - g(gx, gy + 1)) * tx;
    return a + (b - a) * ty;
}

QColor Mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

void FillTexture(QImage& image, const QRect& r, const QColor& top, const QColor& bottom,
                 TGrain grain, double strength, std::uint32_t seed) {
    const QRect area = r.intersected(image.rect());
    if (area.isEmpty()) return;
    const int w = image.width(), h = image.height();
    TValueNoise coarse(w, h, grain == TGrain::Parchment ? 48 : 28, seed);
    TValueNoise mid(w, h, 9, seed * 7 + 1);
    TValueNoise streak(w, h, 5, seed * 13 + 5); // read stretched: brushed metal streaks
    std::mt19937 rng(seed * 31 + 3);
    std::normal_distribution<double> fine(0.0, 1.0);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // A one-row area would divide by zero, so it takes the top colour.
        const double t = area.height() > 1 ? double(y - area.top()) / (area.height() - 1) : 0;
        const QColor base = Mix(top, bottom, t);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            double n = 0;
            switch (grain) {
            case TGrain::Stone:
                n = (coarse.At(x, y) - 0.5) * 0.9 + (mid.At(x, y) - 0.5) * 0.6 + fine(rng) * 0.18;
                break;
            case TGrain::Parchment:
                n = (coarse.At(x, y) - 0.5) * 1.1 + (mid.At(x, y) - 0.5) * 0.25 + fine(rng) * 0.10;
                break;
            case TGrain::Iron:
                // x / 10 holds its value for ten pixels while y * 2 moves quickly, so one cell of
                // 5 covers 50 pixels across but 2.5 rows: long horizontal streaks. The doubled y
                // can run past the grid and relies on the wrap in At.
                n = (coarse.At(x, y) - 0.5) * 0.5 + (streak.At(x / 10, y * 2) - 0.5) * 0.4 +
                    (mid.At(x, y) - 0.5) * 0.2 + fine(rng) * 0.14;
                break;
            case TGrain::Leather:
                n = (coarse.At(x, y) - 0.5) * 0.6 + (mid.At(x, y) - 0.5) * 0.9 + fine(rng) * 0.12;
                break;
            }
            // One factor for the three channels changes brightness and keeps the hue. With
            // strength 0.10 and n = 0.5, k is 1.05, so 200 becomes 210 and 250 is cut from 262 to
            // 255.
            const double k = 1.0 + n * strength;
            line[x] = qRgb(std::clamp(int(base.red() * k), 0, 255),
                           std::clamp(int(base.green() * k), 0, 255),
                           std::clamp(int(base.blue() * k), 0, 255));
        }
    }
}

void Vignette(QImage& image, const QRect& r, double strength, int reach) {
    const QRect area = r.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const int d =
                std::min({x - area.left(), area.right() - x, y - area.top(), area.bottom() - y});
            // This also handles a reach of zero or less: no pixel then gets as far as the division
            // below.
            if (d >= reach) continue;
            // Squared falloff: with strength 0.4 and reach 10 a border pixel is scaled by 0.6, one
            // 5 pixels in by 0.9, and from 10 pixels inwards nothing changes.
            const double f = 1.0 - strength * std::pow(1.0 - double(d) / reach, 2.0);
            const QRgb c = line[x];
            line[x] = qRgb(int(qRed(c) * f), int(qGreen(c) * f), int(qBlue(c) * f));
        }
    }
}

void Bevel(QPainter& p, const QRect& r, const QColor& light, const QColor& dark, int width,
           bool sunken) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor& tl = sunken ? dark : light;
    const QColor& br = sunken ? light : dark;
    for (int i = 0; i < width; ++i) {
        QColor a = tl, b = br;
        // Rings get fainter inwards, by factors 1, 0.65 and 0.30. A fourth ring would go below
        // zero, so the formula suits widths up to 3.
        a.setAlphaF(a.alphaF() * float(1.0 - 0.35 * i));
        b.setAlphaF(b.alphaF() * float(1.0 - 0.35 * i));
        const int l = r.left() + i, t = r.top() + i, rr = r.right() - i, bb = r.bottom() - i;
        p.setPen(a);
        // The first two lines stop a pixel short, leaving the top right and bottom left corners to
        // the second colour.
        p.drawLine(l, t, rr - 1, t);
        p.drawLine(l, t, l, bb - 1);
        p.setPen(b);
        p.drawLine(l, bb, rr, bb);
        p.drawLine(rr, t, rr, bb);
    }
    p.restore();
}

void Well(QPainter& p, const QRect& control, const QColor& light, const QColor& dark) {
    // Growing by 2 and drawing 2 rings fills just the margin: a control starting at x = 10 gets
    // lines at 8 and 9 and is not painted over.
    Bevel(p, control.adjusted(-2, -2, 2, 2), light, dark, 2, true);
}

void Diamond(QPainter& p, QPointF c, double radius, const QColor& fill, const QColor& edge) {
    QPainterPath d;
    d.moveTo(c.x(), c.y() - radius);
    d.lineTo(c.x() + radius, c.y());
    d.lineTo(c.x(), c.y() + radius);
    d.lineTo(c.x() - radius, c.y());
    d.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(edge, 1.0));
    p.setBrush(fill);
    p.drawPath(d);
    p.restore();
}

void Rivet(QPainter& p, QPointF c, double radius, const QColor& base) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(c - QPointF(radius * 0.35, radius * 0.35), radius * 1.3);
    g.setColorAt(0, base.lighter(190));
    g.setColorAt(0.45, base);
    g.setColorAt(1, base.darker(260));
    p.setPen(QPen(base.darker(320), 0.8));
    p.setBrush(g);
    p.drawEllipse(c, radius, radius);
    p.restore();
}

void Trim(QPainter& p, const QRectF& r, const QColor& line, const QColor& shade,
          double cornerSize) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // Shade first, offset by one pixel, so the trim reads as a raised inlay.
    for (int pass = 0; pass < 2; ++pass) {
        const QPointF off = pass == 0 ? QPointF(1, 1) : QPointF(0, 0);
        p.setPen(QPen(pass == 0 ? shade : line, 1.0));
        p.drawRect(r.translated(off));
        p.drawRect(r.adjusted(3, 3, -3, -3).translated(off));
    }
    const double s = cornerSize;
    // Corners and directions are matched by index. Each direction points into the rectangle, so
    // one set of offsets draws four mirrored brackets.
    const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    const QPointF dirs[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        const QPointF c = corners[i], d = dirs[i];
        // A corner bracket: a square plate with a quarter circle cut and a diamond stud.
        QPainterPath path;
        path.moveTo(c + QPointF(d.x() * s, 0));
        path.lineTo(c);
        path.lineTo(c + QPointF(0, d.y() * s));
        path.quadTo(c + QPointF(d.x() * s * 0.55, d.y() * s * 0.55), c + QPointF(d.x() * s, 0));
        p.setPen(QPen(shade, 1.0));
        p.setBrush(shade);
        p.drawPath(path.translated(1, 1));
        p.setPen(QPen(line.darker(130), 1.0));
        p.setBrush(line);
        p.drawPath(path);
        Diamond(p, c + QPointF(d.x() * s * 0.3, d.y() * s * 0.3), s * 0.16, line.lighter(135),
                shade);
    }
    p.restore();
}

void Flourish(QPainter& p, QPointF centre, double halfWidth, const QColor& ink) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int side : {-1, 1}) {
        QPainterPath path;
        path.moveTo(centre + QPointF(side * 5.0, -1.2));
        path.lineTo(centre + QPointF(side * halfWidth, 0));
        path.lineTo(centre + QPointF(side * 5.0, 1.2));
        path.closeSubpath();
        p.setBrush(ink);
        p.drawPath(path);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 0.9));
        p.drawEllipse(centre + QPointF(side * halfWidth * 0.55, 0), 1.6, 1.6);
        // Back to no pen, or the wedge of the second side would get an outline.
        p.setPen(Qt::NoPen);
    }
    Diamond(p, centre, 3.5, ink, ink.darker(150));
    p.restore();
}

QFont Font(const QString& family, int pixelSize, bool bold, double letterSpacing, bool italic) {
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferVerticalHinting);
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

void ReliefText(QPainter& p, const QRectF& r, int flags, const QString& text, const QColor& ink,
                const QColor& relief, QPointF reliefOffset) {
    p.save();
    p.setPen(relief);
    p.drawText(r.translated(reliefOffset), flags, text);
    p.setPen(ink);
    p.drawText(r, flags, text);
    p.restore();
}

void GlowText(QPainter& p, const QRectF& r, int flags, const QString& text, const QColor& ink,
              const QColor& glow, int radius) {
    p.save();
    QColor g = glow;
    // The passes overlap and add up, so a single one is made fainter: radius 2 means 13 offsets at
    // a third of the alpha. Radius 0 leaves one pass at full alpha under the ink.
    g.setAlphaF(glow.alphaF() / float(radius + 1));
    p.setPen(g);
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius) p.drawText(r.translated(dx, dy), flags, text);
    p.setPen(ink);
    p.drawText(r, flags, text);
    p.restore();
}

namespace {
// Mgr must stay the first member: libjpeg hands back a pointer to it, and error_exit casts that to
// the whole struct.
struct TJpegError {
    jpeg_error_mgr Mgr;
    std::jmp_buf Jump;
    char Text[JMSG_LENGTH_MAX];
};
} // namespace

QByteArray EncodeJpeg(const QImage& source, int quality) {
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    TJpegError err{};
    info.err = jpeg_std_error(&err.Mgr);
    // libjpeg is C: leave it by longjmp, never by an exception through its frames.
    err.Mgr.error_exit = [](j_common_ptr c) {
        auto* e = reinterpret_cast<TJpegError*>(c->err);
        (*c->err->format_message)(c, e->Text);
        std::longjmp(e->Jump, 1);
    };
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // setjmp returns 0 at first; a libjpeg error jumps back here with 1. It must come before the
    // first libjpeg call that can fail. Throwing works at this point because the C frames have
    // already been left.
    if (setjmp(err.Jump)) {
        jpeg_destroy_compress(&info);
        free(out);
        throw std::runtime_error(std::string("JPEG: ") + err.Text);
    }
    jpeg_create_compress(&info);
    // libjpeg allocates the buffer and may replace it as the data grows, so out and outSize are
    // final after jpeg_finish_compress, and the buffer is ours to free.
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Reads in_color_space, so that must be set before. Quality and sampling come after, or the
    // defaults would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Full chroma: the small buttons carry one-pixel lines that 4:2:0 would smear.
    for (int i = 0; i < info.num_components; ++i) {
        info.comp_info[i].h_samp_factor = 1;
        info.comp_info[i].v_samp_factor = 1;
    }
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // QByteArray copies the data, so the buffer can be freed right after.
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    jpeg_destroy_compress(&info);
    free(out);
    return bytes;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    vesk::SaveBytesToFile(
        path.toStdString(),
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      std::size_t(bytes.size())));
}

void WriteJpeg(const QString& path, const QImage& image, int quality) {
    // The encoder runs first, so a failed encoding throws before the file is touched.
    WriteFile(path, EncodeJpeg(image, quality));
}

} // namespace vesk::art
