#include "platform/Header_Pictures.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace vesk {

namespace {

// A damaged header can claim a picture of gigabytes; no skin or portrait comes near this.
constexpr qint64 MaxDecodedBytes = qint64(256) * 1024 * 1024;

// Everything the decoder touches after setjmp lives here, reached through a pointer, so that
// nothing in the jumping frame has to survive the longjmp in a register.
struct TJpegJob;

// The library only knows the error manager; the job is found from it.
struct TJpegErrors {
    jpeg_error_mgr Manager{};
    TJpegJob* Job = nullptr;
};

struct TJpegJob {
    jpeg_decompress_struct Info{};
    TJpegErrors Errors;
    std::jmp_buf Escape;
    char Message[JMSG_LENGTH_MAX] = {};
    std::vector<unsigned char> Row; // one CMYK line before conversion
    QImage Image;
};

TJpegJob* JobOf(j_common_ptr info) {
    return reinterpret_cast<TJpegErrors*>(info->err)->Job;
}

[[noreturn]] void OnJpegError(j_common_ptr info) {
    TJpegJob* job = JobOf(info);
    (*info->err->format_message)(info, job->Message);
    std::longjmp(job->Escape, 1);
}

// Warnings that mean picture data is missing or damaged: the library would go on and fill the
// rest with grey, and a half picture counts as a failed load. The end of the file alone
// (JWRN_JPEG_EOF) is not one of them: the decoder reads ahead, so a file that lacks only its
// end marker warns so too, yet is whole; a real cut is followed by the warning for missing bits.
bool IsFatalWarning(int code) {
    return code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE;
}

void OnJpegMessage(j_common_ptr info, int level) {
    if (level < 0 && IsFatalWarning(info->err->msg_code)) OnJpegError(info);
    // Trace messages and harmless warnings (extra bytes between markers) are not shown.
}

void OnJpegOutput(j_common_ptr) {}

// Runs the library; answers false when it jumped out. No C++ object with a destructor
// lives in this frame across the library calls.
bool RunJpegJob(TJpegJob* job, const unsigned char* data, unsigned long size) {
    job->Errors.Job = job;
    job->Info.err = jpeg_std_error(&job->Errors.Manager);
    job->Errors.Manager.error_exit = OnJpegError;
    job->Errors.Manager.emit_message = OnJpegMessage;
    job->Errors.Manager.output_message = OnJpegOutput;
    if (setjmp(job->Escape)) {
        jpeg_destroy_decompress(&job->Info);
        return false;
    }
    jpeg_create_decompress(&job->Info);
    jpeg_mem_src(&job->Info, data, size);
    jpeg_read_header(&job->Info, TRUE);

    const J_COLOR_SPACE source = job->Info.jpeg_color_space;
    QImage::Format format = QImage::Format_RGB888;
    if (source == JCS_GRAYSCALE) {
        job->Info.out_color_space = JCS_GRAYSCALE;
        format = QImage::Format_Grayscale8;
    } else if (source == JCS_CMYK || source == JCS_YCCK) {
        job->Info.out_color_space = JCS_CMYK;
        format = QImage::Format_RGB32;
    } else {
        job->Info.out_color_space = JCS_RGB;
    }
    jpeg_calc_output_dimensions(&job->Info);
    const qint64 width = job->Info.output_width;
    const qint64 height = job->Info.output_height;
    if (width * height * 4 > MaxDecodedBytes) {
        std::snprintf(job->Message, sizeof job->Message, "Picture too large (%lldx%lld)",
                      static_cast<long long>(width), static_cast<long long>(height));
        jpeg_destroy_decompress(&job->Info);
        return false;
    }
    job->Image = QImage(static_cast<int>(width), static_cast<int>(height), format);
    if (job->Image.isNull()) {
        std::snprintf(job->Message, sizeof job->Message, "Out of memory");
        jpeg_destroy_decompress(&job->Info);
        return false;
    }

    jpeg_start_decompress(&job->Info);
    const bool cmyk = job->Info.out_color_space == JCS_CMYK;
    // Adobe writes CMYK inverted; files from elsewhere are taken as stored.
    const bool inverted = cmyk && job->Info.saw_Adobe_marker;
    if (cmyk) job->Row.resize(static_cast<std::size_t>(width) * 4);
    while (job->Info.output_scanline < job->Info.output_height) {
        const int y = static_cast<int>(job->Info.output_scanline);
        JSAMPROW row = cmyk ? job->Row.data() : job->Image.scanLine(y);
        if (jpeg_read_scanlines(&job->Info, &row, 1) != 1) break;
        if (cmyk) {
            auto* out = reinterpret_cast<QRgb*>(job->Image.scanLine(y));
            const unsigned char* in = job->Row.data();
            for (qint64 x = 0; x < width; ++x, in += 4) {
                int c = in[0], m = in[1], yl = in[2], k = in[3];
                if (!inverted) c = 255 - c, m = 255 - m, yl = 255 - yl, k = 255 - k;
                out[x] = qRgb(c * k / 255, m * k / 255, yl * k / 255);
            }
        }
    }
    if (job->Info.output_scanline < job->Info.output_height) {
        std::snprintf(job->Message, sizeof job->Message, "Picture data ends early");
        jpeg_destroy_decompress(&job->Info);
        return false;
    }
    jpeg_finish_decompress(&job->Info);
    jpeg_destroy_decompress(&job->Info);
    return true;
}

quint32 LittleEndian(const QByteArray& bytes, int at, int size) {
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Qt reads a bitmap whose pixel rows are cut short and leaves the missing rows unset; the rows
// an uncompressed bitmap needs follow from its header, so a short one is refused here.
bool BitmapIsWhole(const QByteArray& bytes) {
    if (bytes.size() < 26) return false;
    const qint64 pixelsAt = LittleEndian(bytes, 10, 4);
    const quint32 headerSize = LittleEndian(bytes, 14, 4);
    qint64 width = 0, height = 0, bits = 0, compression = 0;
    if (headerSize == 12) { // the old OS/2 header
        width = LittleEndian(bytes, 18, 2);
        height = LittleEndian(bytes, 20, 2);
        bits = LittleEndian(bytes, 24, 2);
    } else {
        if (bytes.size() < 34) return false;
        width = static_cast<qint32>(LittleEndian(bytes, 18, 4));
        height = static_cast<qint32>(LittleEndian(bytes, 22, 4));
        bits = LittleEndian(bytes, 28, 2);
        compression = LittleEndian(bytes, 30, 4);
    }
    if (compression != 0 && compression != 3) return true; // run-length data: Qt decides
    const qint64 rowBytes = (qAbs(width) * bits + 31) / 32 * 4;
    return pixelsAt + rowBytes * qAbs(height) <= bytes.size();
}

QImage DecodeBitmap(const QByteArray& bytes) {
    if (!BitmapIsWhole(bytes)) return QImage();
    return QImage::fromData(bytes, "BMP");
}

} // namespace

bool LooksLikeJpeg(const QByteArray& bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8;
}

bool LooksLikeBitmap(const QByteArray& bytes) {
    return bytes.startsWith("BM");
}

QImage DecodeJpeg(const QByteArray& bytes, QString* error) {
    if (bytes.isEmpty()) {
        if (error) *error = QStringLiteral("Empty picture file");
        return QImage();
    }
    auto job = std::make_unique<TJpegJob>();
    const bool ok = RunJpegJob(job.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                               static_cast<unsigned long>(bytes.size()));
    if (!ok) {
        if (error) *error = QString::fromLatin1(job->Message);
        return QImage();
    }
    return std::move(job->Image);
}

QImage DecodePicture(const QByteArray& bytes, const QString& nameHint) {
    if (bytes.isEmpty()) return QImage();
    if (LooksLikeJpeg(bytes)) return DecodeJpeg(bytes);
    if (LooksLikeBitmap(bytes)) return DecodeBitmap(bytes);
    const QString ext = QFileInfo(nameHint).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return DecodeJpeg(bytes);
    // Anything else Qt can read by its own detection (never its JPEG reader: see above).
    return QImage::fromData(bytes);
}

QImage LoadPicture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QImage();
    return DecodePicture(file.readAll(), path);
}

QStringList ProgramResourceNames(const QString& prefix) {
    QList<std::pair<QString, QString>> found; // name, path
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        if (name.startsWith(prefix, Qt::CaseSensitive)) found.append({name, path});
    }
    std::sort(found.begin(), found.end());
    QStringList paths;
    for (const auto& entry : found)
        paths.append(entry.second);
    return paths;
}

QList<QImage> LoadProgramPictures(const QString& prefix) {
    QList<QImage> pictures;
    for (const QString& path : ProgramResourceNames(prefix)) {
        QImage image = LoadPicture(path);
        if (!image.isNull()) pictures.append(std::move(image));
    }
    return pictures;
}

} // namespace vesk
