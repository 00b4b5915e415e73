// Picture loading for skins, portraits, previews, backgrounds and the wizards' side pictures.
//
// Two formats reach the program: JPEG and Windows bitmaps. JPEG goes through libjpeg's
// decompression interface with an error manager that jumps back out of the library, so a file
// that exists but does not decode (empty, truncated, damaged) is a failed load: a null QImage,
// never a crash and never an exit() inside the library. A file that ends early is a failure too,
// although libjpeg itself would only warn and pad the rest of the picture with grey: a skin must
// not come up half painted. Bitmaps, and anything else Qt reads, go through Qt's own readers.
//
// The program's own pictures (the stand-in for resources compiled into the program file) are Qt
// resources; they are found by the start of their name, anywhere in the resource tree, and come
// back sorted by name.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace vesk {

/// Decodes JPEG bytes into an RGB888, Grayscale8 or RGB32 (CMYK input) image; null on failure.
/// When Error is given it receives the decoder's reason for a failure.
QImage DecodeJpeg(const QByteArray& bytes, QString* error = nullptr);
/// True when the bytes begin like a JPEG file (FF D8).
bool LooksLikeJpeg(const QByteArray& bytes);
/// True when the bytes begin like a Windows bitmap ("BM").
bool LooksLikeBitmap(const QByteArray& bytes);
/// Decodes picture bytes, chosen by content first and by the name's extension second; null on
/// failure.
QImage DecodePicture(const QByteArray& bytes, const QString& nameHint = QString());
/// Reads and decodes a picture file (also a ":/" resource path); null when it is missing or
/// does not decode.
QImage LoadPicture(const QString& path);

/// Paths of the program's own resources whose file name begins with Prefix (exact case), from
/// every folder of the resource tree, sorted by name.
QStringList ProgramResourceNames(const QString& prefix);
/// The pictures of ProgramResourceNames(Prefix) in that order; ones that do not decode are left
/// out.
QList<QImage> LoadProgramPictures(const QString& prefix);

} // namespace vesk
