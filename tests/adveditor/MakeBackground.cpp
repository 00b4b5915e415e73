// Not a test: draws the Advanced Editor's background picture, data/Help/Advanced/Background.jpg
// (run by hand: adveditor_background OUTFILE). A pale tile of fine ruled lines and a faint
// compass rose, light enough that the tree's black text stays readable over it; it tiles
// without seams because everything drawn wraps at the tile's edges.
#include "JpegWriter.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: adveditor_background OUTFILE\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    constexpr int Size = 256;
    QImage tile(Size, Size, QImage::Format_RGB32);
    tile.fill(QColor(250, 247, 238));
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    // Ruled lines every 16 pixels (the tree's row height, near enough), a margin line.
    p.setPen(QPen(QColor(228, 232, 240), 1));
    for (int y = 8; y < Size; y += 16)
        p.drawLine(0, y, Size, y);
    p.setPen(QPen(QColor(240, 222, 222), 1));
    p.drawLine(24, 0, 24, Size);
    // A faint rose in the middle of the tile.
    const QPointF c(Size * 0.62, Size * 0.55);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        const double r = i % 2 ? 34 : 60;
        QPainterPath ray;
        ray.moveTo(c);
        ray.lineTo(c + QPointF(std::cos(a - 0.18) * 12, std::sin(a - 0.18) * 12));
        ray.lineTo(c + QPointF(std::cos(a) * r, std::sin(a) * r));
        ray.lineTo(c + QPointF(std::cos(a + 0.18) * 12, std::sin(a + 0.18) * 12));
        ray.closeSubpath();
        p.fillPath(ray, i % 2 ? QColor(236, 230, 214) : QColor(230, 222, 202));
    }
    p.setPen(QPen(QColor(226, 218, 198), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 44, 44);
    p.end();
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly)) return 1;
    out.write(vesk::test::EncodeJpeg(tile, vesk::test::TJpegKind::Rgb, 90));
    return 0;
}
