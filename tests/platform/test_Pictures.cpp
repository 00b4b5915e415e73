/*
 * Checks the decoding of JPEG and bitmap pictures from memory, from files and from the program's
 * resources. Most tests start from the four-coloured picture of Quarters, encode it with
 * EncodeJpeg or BitmapBytes, then cut, damage or store the bytes before decoding them.
 * CheckQuarters judges a result by the centre of each quarter, with a tolerance because JPEG is
 * lossy. Broken input must give a null image, and DecodeJpeg also gives a reason through its error
 * argument.
 */
#include "JpegWriter.h"
#include "platform/Header_Pictures.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vesk;
using vesk::test::EncodeJpeg;
using vesk::test::TJpegKind;

namespace {

// 32x32 in four 16x16 quarters (red, green / blue, white): whole chroma blocks, so each
// quarter decodes to a clean colour.
QImage Quarters() {
    QImage image(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            QRgb c = y < 16 ? (x < 16 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                            : (x < 16 ? qRgb(0, 0, 255) : qRgb(255, 255, 255));
            image.setPixel(x, y, c);
        }
    return image;
}

// Compares channel by channel and ignores alpha. With the default tolerance a red of 245 still
// passes for 255, and 244 does not.
bool Near(QRgb a, QRgb b, int tolerance = 10) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A failed check in here marks the test as failed but returns only from this helper, so the
// calling test runs on.
void CheckQuarters(const QImage& image) {
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(32, 32));
    // The centres lie far from the edges between the quarters, where JPEG blurs the colours. Their
    // order must match that of the colours below: red, green, blue, white.
    const QPoint centres[] = {{8, 8}, {24, 8}, {8, 24}, {24, 24}};
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(
            Near(image.pixel(centres[i]), colours[i]),
            qPrintable(
                QStringLiteral("quarter %1 is %2").arg(i).arg(image.pixel(centres[i]), 8, 16)));
}

QByteArray BitmapBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The file is closed when the QFile goes out of scope, so the bytes can be read back as soon as
// this returns.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Position of the frame header's height field (SOF0/SOF2 marker + 5).
int FrameSizeOffset(const QByteArray& jpeg) {
    // The search starts behind the two-byte start marker. The step of 5 skips the marker (2
    // bytes), the segment length (2) and the sample precision (1), so a marker found at 20 gives
    // 25. The loop bound keeps the four bytes of height and width inside the data.
    for (int i = 2; i + 9 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) == 0xC0 || uchar(jpeg[i + 1]) == 0xC2))
            return i + 5;
    return -1;
}

} // namespace

class TPicturesTest : public QObject {
    Q_OBJECT
private slots:
    void decodesJpegKinds_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("baseline") << int(TJpegKind::Rgb);
        QTest::newRow("progressive") << int(TJpegKind::Progressive);
        QTest::newRow("adobe cmyk") << int(TJpegKind::AdobeCmyk);
    }
    void decodesJpegKinds() {
        QFETCH(int, kind);
        QString error;
        // The kind travels through the data table as an int and is cast back here. The error text
        // is kept so that a failed row says why.
        const QImage image = DecodeJpeg(EncodeJpeg(Quarters(), TJpegKind(kind)), &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        CheckQuarters(image);
    }

    void decodesGrayJpeg() {
        const QImage image = DecodeJpeg(EncodeJpeg(Quarters(), TJpegKind::Gray));
        QVERIFY(!image.isNull());
        QCOMPARE(image.format(), QImage::Format_Grayscale8);
        QCOMPARE(image.size(), QSize(32, 32));
        QVERIFY(qAbs(qGray(image.pixel(24, 24)) - 255) <= 6);
        // qGray weighs blue with 5/32, so pure blue becomes 1275 / 32 = 39, and 33 to 45 passes.
        QVERIFY(qAbs(qGray(image.pixel(8, 24)) - qGray(0, 0, 255)) <= 6);
    }

    // Every way a file can fail to be a whole JPEG ends as a null picture with a reason.
    void rejectsBrokenJpeg_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = EncodeJpeg(Quarters());
        QByteArray zeroedHeader = good;
        // The two bytes of the start marker stay, so the data still begins like a JPEG and has to
        // fail on what follows.
        for (int i = 2; i < 40; ++i)
            zeroedHeader[i] = 0;
        // The height field lies 5 bytes behind the marker, so 25 bytes are kept from the marker
        // on. A frame header with three components takes 19 of them: the size is known, but no
        // image data follows.
        QByteArray noImageData = good.left(FrameSizeOffset(good) + 20);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("start marker only") << good.left(2);
        QTest::newRow("cut in the header") << good.left(30);
        QTest::newRow("cut after the frame header") << noImageData;
        QTest::newRow("cut in the middle") << good.left(good.size() / 2);
        // Far more than the end marker is lost here, unlike in missingEndMarkerStillDecodes, where
        // only two bytes go and the picture must load.
        QTest::newRow("cut before the last rows") << good.left(good.size() - 40);
        QTest::newRow("zeroed header") << zeroedHeader;
        QTest::newRow("text") << QByteArray("this is not a picture");
    }
    void rejectsBrokenJpeg() {
        QFETCH(QByteArray, bytes);
        QString error;
        QVERIFY(DecodeJpeg(bytes, &error).isNull());
        QVERIFY(!error.isEmpty());
        QVERIFY(DecodePicture(bytes, QStringLiteral("x.jpg")).isNull());
    }

    // A file cut at any length fails, or (cut only in its last bytes of padding and end
    // marker) gives exactly the whole picture: never a picture padded with grey.
    void cutAnywhereIsNeverHalfAPicture() {
        const QByteArray good = EncodeJpeg(Quarters(), TJpegKind::Rgb, 80);
        const QImage whole = DecodeJpeg(good);
        QVERIFY(!whole.isNull());
        int decoded = 0;
        // The full length is left out, so each round decodes a file that is really cut. A result
        // that is not null must equal the whole picture pixel for pixel, without tolerance.
        for (int length = 0; length < good.size(); ++length) {
            const QImage image = DecodeJpeg(good.left(length));
            if (image.isNull()) continue;
            ++decoded;
            QVERIFY2(image == whole,
                     qPrintable(QStringLiteral("cut at %1 of %2").arg(length).arg(good.size())));
        }
        // Bounds how many of the cut lengths may still decode, so a decoder that accepts files
        // with rows missing fails here as well.
        QVERIFY(decoded <= 4);
    }

    void progressiveCutIsRejected() {
        const QByteArray good = EncodeJpeg(Quarters(), TJpegKind::Progressive);
        // A progressive file refines the whole picture scan by scan, so a cut one could pass as a
        // complete but coarse picture. It must be refused all the same.
        QVERIFY(DecodeJpeg(good.left(good.size() * 2 / 3)).isNull());
    }

    void missingEndMarkerStillDecodes() {
        // All rows are there; only the final FF D9 is gone, as some writers leave it.
        const QByteArray good = EncodeJpeg(Quarters());
        // Makes sure that the two bytes cut off next are the end marker and not image data.
        QCOMPARE(good.right(2), QByteArray("\xFF\xD9", 2));
        CheckQuarters(DecodeJpeg(good.left(good.size() - 2)));
    }

    void refusesHugeFrame() {
        QByteArray bytes = EncodeJpeg(Quarters());
        const int at = FrameSizeOffset(bytes);
        QVERIFY(at > 0);
        // Overwrites height and width, two bytes each with the high byte first: 0xEAEA is 60138.
        // That asks for about 3.6 billion pixels, which must be refused with a reason of its own.
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(0xEA); // 60138 x 60138
        QString error;
        QVERIFY(DecodeJpeg(bytes, &error).isNull());
        QVERIFY2(error.contains(QLatin1String("too large")), qPrintable(error));
    }

    // Damage anywhere in the file never crashes: the result is a failure or a whole picture.
    void survivesDamageAnywhere() {
        const QByteArray good = EncodeJpeg(Quarters(), TJpegKind::Rgb, 80);
        int failed = 0;
        // The damage is 8 bytes long and moves on by 3, so neighbouring runs overlap and no byte
        // of the file is left out. XOR with a value other than zero changes each byte it touches.
        for (int at = 0; at < good.size(); at += 3) {
            QByteArray bad = good;
            for (int i = at; i < qMin(at + 8, bad.size()); ++i)
                bad[i] = char(bad[i] ^ 0x5A);
            const QImage image = DecodeJpeg(bad);
            if (image.isNull())
                ++failed;
            else
                QVERIFY(image.width() > 0 && image.height() > 0);
        }
        // Guards the test itself: if no damage ever led to a failure, the loop would have proved
        // nothing.
        QVERIFY(failed > 0);
    }

    void decodesBitmap() {
        const QImage source = Quarters();
        const QImage image = DecodePicture(BitmapBytes(source));
        QVERIFY(!image.isNull());
        // A bitmap loses nothing, so the comparison is exact. Images of different formats do not
        // compare equal, hence the conversion first.
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), source);
    }

    void rejectsShortBitmap() {
        const QByteArray whole = BitmapBytes(Quarters());
        // The cuts run from no data at all to a file that lacks only its last byte.
        for (int length : {0, 2, 20, 54, 100, int(whole.size() / 2), int(whole.size() - 1)})
            QVERIFY2(DecodePicture(whole.left(length)).isNull(),
                     qPrintable(QString::number(length)));
        // Bottom-up and top-down, 24 and 8 bits: all whole ones load.
        const QImage indexed = Quarters().convertToFormat(QImage::Format_Indexed8);
        QVERIFY(!DecodePicture(BitmapBytes(indexed)).isNull());
        QVERIFY(!DecodePicture(BitmapBytes(Quarters().convertToFormat(QImage::Format_RGB888)))
                     .isNull());
    }

    // Files: chosen by content first, the extension only when the content says nothing.
    void loadsFiles() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString jpg = dir.filePath(QStringLiteral("form.jpg"));
        const QString bmp = dir.filePath(QStringLiteral("form.bmp"));
        // The name and the content disagree on purpose: bitmap bytes under a .jpg name must still
        // load as a bitmap.
        const QString bitmapNamedJpg = dir.filePath(QStringLiteral("bitmap.jpg"));
        const QString jpegNoExtension = dir.filePath(QStringLiteral("VESK_IMG_CLW_1"));
        const QString empty = dir.filePath(QStringLiteral("empty.jpg"));
        const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
        const QByteArray jpegBytes = EncodeJpeg(Quarters());
        WriteFile(jpg, jpegBytes);
        WriteFile(bmp, BitmapBytes(Quarters()));
        WriteFile(bitmapNamedJpg, BitmapBytes(Quarters()));
        WriteFile(jpegNoExtension, jpegBytes);
        WriteFile(empty, QByteArray());
        WriteFile(cut, jpegBytes.left(jpegBytes.size() / 2));

        CheckQuarters(LoadPicture(jpg));
        CheckQuarters(LoadPicture(bmp));
        CheckQuarters(LoadPicture(bitmapNamedJpg));
        CheckQuarters(LoadPicture(jpegNoExtension));
        QVERIFY(LoadPicture(empty).isNull());
        QVERIFY(LoadPicture(cut).isNull());
        QVERIFY(LoadPicture(dir.filePath(QStringLiteral("missing.jpg"))).isNull());
        QVERIFY(LoadPicture(dir.path()).isNull()); // a folder
    }

    // The program's own pictures: matched by the start of the name, exact case, from every
    // folder, in name order; a resource that does not decode is left out of the pictures.
    void findsProgramResources() {
        // The expected list is ordered by the full path, so "deeper" comes before "rcdata". All
        // four names are listed, also the one that does not decode.
        const QStringList names = ProgramResourceNames(QStringLiteral("VESK_IMG_TST_"));
        const QStringList expected = {
            QStringLiteral(":/deeper/inside/VESK_IMG_TST_1"),
            QStringLiteral(":/rcdata/VESK_IMG_TST_2"),
            QStringLiteral(":/rcdata/VESK_IMG_TST_3"),
            QStringLiteral(":/rcdata/VESK_IMG_TST_4"),
        };
        QCOMPARE(names, expected);
        const QList<QImage> pictures = LoadProgramPictures(QStringLiteral("VESK_IMG_TST_"));
        // Leaving out _3 moves the later pictures up, so an index into the pictures is not an
        // index into the names: pictures[2] belongs to _4.
        QCOMPARE(pictures.size(), 3);                       // _3 is not a picture
        QCOMPARE(pictures[0].pixel(0, 0), qRgb(0, 0, 255)); // the bitmap, _1
        QVERIFY(Near(pictures[1].pixel(4, 4), qRgb(255, 0, 0)));
        QVERIFY(ProgramResourceNames(QStringLiteral("VESK_IMG_NONE_")).isEmpty());
    }
};

// Needs no display: a QImage can be decoded and read without a GUI application.
QTEST_GUILESS_MAIN(TPicturesTest)
#include "test_Pictures.moc"
