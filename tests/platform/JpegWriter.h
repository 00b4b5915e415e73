// Builds JPEG files in memory for the picture tests, through libjpeg's compressor, so that each
// test states the picture it decodes.
#pragma once

#include <QByteArray>
#include <QImage>

namespace vesk::test {

enum class TJpegKind { Rgb, Gray, Progressive, AdobeCmyk };

/// Encodes the picture (any format; taken as RGB or gray) at the given quality.
QByteArray EncodeJpeg(const QImage& picture, TJpegKind kind = TJpegKind::Rgb, int quality = 95);

} // namespace vesk::test
