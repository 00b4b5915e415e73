// Painting helpers shared by the skin and built-in pictures: textures from noise, bevels,
// trims, ornaments and text, and the JPEG writer.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace vesk::art {

/// Smooth value noise in 0..1 over a grid of the given cell size, seeded for repeatable output.
class TValueNoise {
public:
    TValueNoise(int width, int height, int cell, std::uint32_t seed);
    TValueNoise(const TValueNoise&) = delete;
    TValueNoise& operator=(const TValueNoise&) = delete;
    /// The noise value at a pixel.
    double At(int x, int y) const;

private:
    int Cell, Cols, Rows;
    std::vector<double> Grid;
};

/// How a surface is grained.
enum class TGrain { Stone, Parchment, Iron, Leather };

/// Fills a rectangle with a vertical gradient roughened by fine and coarse noise.
void FillTexture(QImage& image, const QRect& r, const QColor& top, const QColor& bottom,
                 TGrain grain, double strength, std::uint32_t seed);
/// Darkens the edges of a rectangle towards its border (a soft vignette).
void Vignette(QImage& image, const QRect& r, double strength, int reach);

/// Draws a raised (or sunken) bevel of the given width just inside the rectangle.
void Bevel(QPainter& p, const QRect& r, const QColor& light, const QColor& dark, int width,
           bool sunken);
/// Draws an engraved groove around a control's rectangle, just outside it.
void Well(QPainter& p, const QRect& control, const QColor& light, const QColor& dark);
/// Draws a double trim line with small ornaments in the four corners.
void Trim(QPainter& p, const QRectF& r, const QColor& line, const QColor& shade, double cornerSize);
/// Draws a diamond centred at a point.
void Diamond(QPainter& p, QPointF c, double radius, const QColor& fill, const QColor& edge);
/// Draws a round rivet with a highlight.
void Rivet(QPainter& p, QPointF c, double radius, const QColor& base);
/// Draws a horizontal flourish: two tapering lines with a diamond in the middle.
void Flourish(QPainter& p, QPointF centre, double halfWidth, const QColor& ink);

/// A font from the installed families by pixel size.
QFont Font(const QString& family, int pixelSize, bool bold, double letterSpacing = 0,
           bool italic = false);
/// Draws text aligned in a rectangle with a one-pixel relief (shade under or above the ink).
void ReliefText(QPainter& p, const QRectF& r, int flags, const QString& text, const QColor& ink,
                const QColor& relief, QPointF reliefOffset = QPointF(0, 1));
/// Draws text with a soft glow (several blurred passes of the glow colour).
void GlowText(QPainter& p, const QRectF& r, int flags, const QString& text, const QColor& ink,
              const QColor& glow, int radius);

/// Linear blend of two colours (t = 0 gives a).
QColor Mix(const QColor& a, const QColor& b, double t);

/// Encodes a picture as baseline JPEG with full chroma resolution (small glyphs stay crisp).
QByteArray EncodeJpeg(const QImage& image, int quality);
/// Writes bytes as a file, replacing it atomically; raises on failure.
void WriteFile(const QString& path, const QByteArray& bytes);
/// Writes a picture as a JPEG file.
void WriteJpeg(const QString& path, const QImage& image, int quality = 94);

} // namespace vesk::art
