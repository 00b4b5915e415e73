/*
 * Encodes a QImage as a JPEG held in memory, using libjpeg directly so that grey, CMYK and
 * progressive files can be produced as well as plain RGB ones. The picture is first brought to
 * RGB888; each row is then converted to the layout of the requested kind and handed to the
 * compressor. The kind therefore has to be treated alike in the setup and in the row loop.
 */
#include "JpegWriter.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace vesk::test {

QByteArray EncodeJpeg(const QImage& picture, TJpegKind kind, int quality) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    switch (kind) {
    case TJpegKind::Gray:
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        break;
    case TJpegKind::AdobeCmyk:
        info.input_components = 4;
        info.in_color_space = JCS_CMYK;
        break;
    default:
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
    }
    // The defaults depend on the input colour space, so that must be set first. Quality and
    // progression come after, or they would be overwritten.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (kind == TJpegKind::Progressive) jpeg_simple_progression(&info);
    if (kind == TJpegKind::AdobeCmyk) info.write_Adobe_marker = TRUE;
    jpeg_start_compress(&info, TRUE);
    // Sized for CMYK, the widest layout; grey fills one byte per pixel and RGB three.
    std::vector<unsigned char> line(static_cast<std::size_t>(rgb.width()) * 4);
    while (info.next_scanline < info.image_height) {
        // Rows are fetched one by one because QImage pads them to 4 bytes: 3 pixels take 9 bytes
        // but occupy 12.
        const uchar* in = rgb.constScanLine(static_cast<int>(info.next_scanline));
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = in[3 * x], g = in[3 * x + 1], b = in[3 * x + 2];
            switch (kind) {
            case TJpegKind::Gray:
                line[x] = static_cast<unsigned char>(qGray(r, g, b));
                break;
            case TJpegKind::AdobeCmyk: {
                // Adobe stores inverted CMYK: each byte is 255 - ink. With K at none, the
                // stored values are the RGB values themselves.
                line[4 * x] = static_cast<unsigned char>(r);
                line[4 * x + 1] = static_cast<unsigned char>(g);
                line[4 * x + 2] = static_cast<unsigned char>(b);
                line[4 * x + 3] = 255;
                break;
            }
            default:
                line[3 * x] = static_cast<unsigned char>(r);
                line[3 * x + 1] = static_cast<unsigned char>(g);
                line[3 * x + 2] = static_cast<unsigned char>(b);
            }
        }
        JSAMPROW row = line.data();
        // Advances next_scanline, which is what ends the loop.
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The library allocated the buffer with malloc and leaves it to the caller, so it is copied
    // before being freed.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return bytes;
}

} // namespace vesk::test
