/*
 * Paints the program's icon with QPainter and saves it as one PNG per size. WriteIcons loops over
 * IconSizes and calls DrawIcon afresh for each, which lays tile, sheet, writing and seal over one
 * another in that order. All shapes are given on a 256 x 256 grid and scaled down by the painter.
 */
#include "Icons.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <stdexcept>

namespace vesk::art {

namespace {

// A character sheet on a dark tile, sealed with a red wax seal that carries the V.
QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the area outside the rounded tile must be cleared
    // first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Pen widths shrink too: at size 16 the scale is 0.0625, so a pen of 10 comes out 0.625 pixels
    // wide and one of 4 only 0.25. That is why small icons take thicker pens.
    p.scale(size / 256.0, size / 256.0);
    const bool small = size <= 24; // below this, detail turns to noise

    // The tile.
    QPainterPath tile;
    tile.addRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    QLinearGradient slate(0, 8, 0, 248);
    slate.setColorAt(0, QColor(58, 74, 104));
    slate.setColorAt(1, QColor(24, 30, 48));
    p.fillPath(tile, slate);
    p.setPen(QPen(QColor(12, 16, 26), small ? 10 : 4));
    // No brush is set yet, so this adds just the outline and leaves the gradient visible.
    p.drawPath(tile);

    // The sheet, its corner folded.
    QPainterPath sheet;
    sheet.moveTo(58, 36);
    sheet.lineTo(168, 36);
    sheet.lineTo(200, 68);
    sheet.lineTo(200, 218);
    sheet.lineTo(58, 218);
    sheet.closeSubpath();
    QLinearGradient parchment(58, 36, 200, 218);
    parchment.setColorAt(0, QColor(250, 240, 214));
    parchment.setColorAt(1, QColor(222, 200, 156));
    p.setPen(QPen(QColor(120, 92, 52), small ? 8 : 4));
    p.setBrush(parchment);
    p.drawPath(sheet);
    QPainterPath fold;
    fold.moveTo(168, 36);
    fold.lineTo(168, 68);
    fold.lineTo(200, 68);
    fold.closeSubpath();
    p.setBrush(QColor(196, 170, 122));
    p.drawPath(fold);

    // Lines of writing.
    if (!small) {
        p.setPen(QPen(QColor(130, 104, 70), 7, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 5; ++i) {
            // Lines fall at y = 78, 102, 126, 150 and 174. The last two run under the seal, which
            // is drawn later and covers their ends.
            const int y = 78 + 24 * i;
            p.drawLine(QPointF(80, y), QPointF(i == 0 ? 146 : (i % 2 ? 178 : 160), y));
        }
    }

    // The seal.
    const QPointF centre(176, 190);
    const double radius = small ? 56 : 46;
    // The gradient's centre sits up and left of the seal's, which puts the highlight there.
    QRadialGradient wax(centre - QPointF(14, 14), radius * 1.4);
    wax.setColorAt(0, QColor(224, 64, 56));
    wax.setColorAt(1, QColor(128, 16, 20));
    p.setPen(QPen(QColor(80, 8, 12), small ? 8 : 4));
    p.setBrush(wax);
    p.drawEllipse(centre, radius, radius);
    QPainterPath v;
    const double w = radius * 0.62, h = radius * 0.66;
    v.moveTo(centre + QPointF(-w, -h));
    v.lineTo(centre + QPointF(0, h));
    v.lineTo(centre + QPointF(w, -h));
    // With the wax brush still set, drawPath would fill the open V as a triangle.
    p.setBrush(Qt::NoBrush);
    p.setPen(
        QPen(QColor(255, 214, 120), small ? 20 : 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(v);
    p.end();
    return image;
}

} // namespace

void WriteIcons(const QString& folder) {
    QDir().mkpath(folder);
    for (int size : IconSizes) {
        const QString file = folder + QStringLiteral("/vesk-%1.png").arg(size);
        // The .png suffix selects the format. A folder that could not be made also surfaces here,
        // and icons already written stay on disk.
        if (!DrawIcon(size).save(file))
            throw std::runtime_error("cannot write " + file.toStdString());
    }
}

} // namespace vesk::art
