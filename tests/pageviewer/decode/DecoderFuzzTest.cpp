// Damaged page files of every raster type, made from small real files by
// cutting them short and flipping bits with a fixed seed: each decoder must
// come back with an image or an error, never crash or hang.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include <QFile>
#include <QRandomGenerator>

#include "PageDecoder.h"
#include "PageFiles.h"
#include "TestSupport.h"

using namespace PageFiles;

namespace {

// Each entry pairs a file name and the raster type handed to DecodePage with a writer that makes a
// sound file of that kind from a picture; every damaged variant starts from that file's bytes.
struct Source {
    const char* name;
    const char* rasterType;
    std::function<QString(const QString&, const QImage&)> write;
};

QList<Source> Sources() {
    return {
        {"rgb.jpg", "JPG", [](auto f, auto i) { return WriteJpeg(f, i); }},
        {"cmyk.jpg", "JPG", [](auto f, auto i) { return WriteJpeg(f, i, JpegKind::Cmyk); }},
        {"prog.jpg", "JPG", [](auto f, auto i) { return WriteJpeg(f, i, JpegKind::Rgb, 90, true); }},
        {"p.png", "PNG", [](auto f, auto i) { return WriteQt(f, i, "PNG"); }},
        {"g4.tif", "TIF", [](auto f, auto i) { return WriteTiff(f, i, TiffKind::BilevelG4); }},
        {"pal.tif", "TIF", [](auto f, auto i) { return WriteTiff(f, i, TiffKind::Palette8); }},
        {"tiled.tif", "TIF", [](auto f, auto i) { return WriteTiff(f, i, TiffKind::RgbTiled); }},
        {"p.gif", "GIF", [](auto f, auto i) { return WriteGif(f, i, true); }},
        {"p.bmp", "BMP", [](auto f, auto i) { return WriteQt(f, i, "BMP"); }},
        {"p8.bmp", "BMP", [](auto f, auto i) { return WriteQt(f, i.convertToFormat(QImage::Format_Indexed8), "BMP"); }},
        {"p16.png", "PNG",
         [](auto f, auto i) {
             // Each 8-bit channel times 257 spreads 0..255 over 0..65535 (255 * 257 = 65535); the
             // fourth sample is alpha, x * 1000, so it changes along each row (39000 in the last
             // of 40 columns).
             std::vector<quint16> samples;
             for (int y = 0; y < i.height(); ++y)
                 for (int x = 0; x < i.width(); ++x) {
                     const QRgb c = i.pixel(x, y);
                     samples.insert(samples.end(), {quint16(qRed(c) * 257), quint16(qGreen(c) * 257),
                                                    quint16(qBlue(c) * 257), quint16(x * 1000)});
                 }
             // Depth 16 with colour type 6, RGB with alpha in PNG's numbering, interlaced; gamma 0
             // writes no gAMA chunk.
             return WritePng(f, i.width(), i.height(), 16, 6, true, 0, samples);
         }},
        {"rgb.tif", "TIF", [](auto f, auto i) { return WriteTiff(f, i, TiffKind::Rgb8); }},
    };
}

}  // namespace

TEST(DecoderFuzz, DamagedVariantsNeverCrash) {
    TestDir dir;
    // A fixed seed gives the same variants on every run, so a variant named in the trace can be
    // made again.
    QRandomGenerator random(20240611);
    for (const Source& s : Sources()) {
        const QString name = QString::fromLatin1(s.name);
        ASSERT_FALSE(s.write(dir.file(name), Quadrants(40, 24)).isEmpty()) << s.name;
        const QByteArray good = dir.read(name);
        ASSERT_GT(good.size(), 16);
        for (int variant = 0; variant < 300; ++variant) {
            QByteArray bytes = good;
            // One variant in three is only cut, to a length in [0, size). The others flip 1 to 8
            // random bits, and those with variant % 3 == 2 are cut afterwards as well; variant 5,
            // for example, is flipped and then cut.
            if (variant % 3 == 0) {
                bytes.truncate(int(random.bounded(good.size())));
            } else {
                const int flips = 1 + int(random.bounded(8));
                for (int i = 0; i < flips; ++i) {
                    const int at = int(random.bounded(bytes.size()));
                    bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
                }
                // bounded(a, b) excludes b, so the kept length is at least half and always drops
                // one byte or more.
                if (variant % 3 == 2) bytes.truncate(int(random.bounded(bytes.size() / 2, bytes.size())));
            }
            const QString file = dir.write(QStringLiteral("v_") + name, bytes);
            SCOPED_TRACE(std::string(s.name) + " variant " + std::to_string(variant));
            // 1 << (variant % 4) cycles the divisor through 1, 2, 4 and 8, so scaled decoding is
            // damaged too; variant 7 decodes at 1/8.
            const PageDecoder::Result r = PageDecoder::DecodePage(file, QString::fromLatin1(s.rasterType), 1 << (variant % 4));
            // A result is one of two shapes: no error with a non-null image of positive width, or
            // an error with a null image.
            if (r.error.isEmpty()) {
                EXPECT_FALSE(r.image.isNull());
                EXPECT_GT(r.image.width(), 0);
            } else {
                EXPECT_TRUE(r.image.isNull());
            }
        }
    }
}

// Bitmap headers claiming any size, down to the extremes of their fields:
// the length check before Qt's reader must hold for every one.
TEST(DecoderFuzz, BitmapHeadersOfAnySize) {
    TestDir dir;
    // Zero, negative and both ends of qint32 as width and height, and a depth of 65535, far past
    // any real one.
    const qint32 sizes[] = {0, 1, -1, 65536, std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min()};
    const quint16 depths[] = {1, 24, 32, 65535};
    // Writes v little-endian, low byte first, over `bytes` bytes.
    const auto put = [](QByteArray& b, int at, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + i] = char(v >> (8 * i));
    };
    for (const qint32 width : sizes)
        for (const qint32 height : sizes)
            for (const quint16 depth : depths) {
                // A 14-byte file header and a 40-byte info header, then 16 zero bytes of pixels:
                // offset 10 points at the pixels, 18 and 22 hold width and height, 26 the planes
                // and 28 the bits per pixel.
                QByteArray bmp(54 + 16, '\0');
                bmp[0] = 'B';
                bmp[1] = 'M';
                put(bmp, 2, quint32(bmp.size()), 4);
                put(bmp, 10, 54, 4);
                put(bmp, 14, 40, 4);
                put(bmp, 18, quint32(width), 4);
                put(bmp, 22, quint32(height), 4);
                put(bmp, 26, 1, 2);
                put(bmp, 28, depth, 2);
                const QString file = dir.write(QStringLiteral("h.bmp"), bmp);
                SCOPED_TRACE(QStringLiteral("%1 x %2 x %3").arg(width).arg(height).arg(depth).toStdString());
                const PageDecoder::Result r = PageDecoder::DecodeBmp(file);
                // Only agreement is checked, so the decoder may refuse or accept each header as
                // long as ok() and an empty error say the same.
                EXPECT_EQ(r.ok(), r.error.isEmpty());
            }
}

namespace {

// VmSize in /proc/self/status is the process's virtual memory in kB, a line such as "VmSize:
// 123456 kB"; -1 when the file cannot be opened or has no such line.
qint64 AddressSpaceKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

}  // namespace

// A bitmap Qt wrote, its header then claiming a size the file cannot hold:
// refused before pixel memory is taken, so opening it again and again
// takes nothing (each open once held on to 258 or 514 MB).
TEST(DecoderFuzz, BitmapHeadersTheFileCannotHoldTakeNoMemory) {
    TestDir dir;
    ASSERT_FALSE(WriteQt(dir.file(QStringLiteral("q.bmp")), Quadrants(40, 24).convertToFormat(QImage::Format_Mono), "BMP")
                     .isEmpty());
    const QByteArray good = dir.read(QStringLiteral("q.bmp"));
    ASSERT_EQ(good.mid(28, 2), QByteArray("\x01\x00", 2));  // one bit a pixel
    const auto put = [](QByteArray& b, int at, qint32 v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char(quint32(v) >> (8 * i));
    };
    const struct {
        qint32 width, height;
    } sizes[] = {{65536, 65536}, {2147483647, -1}, {40, 24 * 17}};
    ASSERT_GT(AddressSpaceKb(), 0);
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        QByteArray bytes = good;
        put(bytes, 18, s.width);
        put(bytes, 22, s.height);
        const QString file = dir.write(QStringLiteral("h.bmp"), bytes);
        const qint64 before = AddressSpaceKb();
        // Three opens must together grow the address space by less than 64 MB (64 * 1024 kB),
        // which a kept allocation of hundreds of MB breaks.
        for (int open = 0; open < 3; ++open) {
            const PageDecoder::Result r = PageDecoder::DecodeBmp(file);
            EXPECT_TRUE(r.image.isNull());
            EXPECT_FALSE(r.error.isEmpty());
        }
        EXPECT_LT(AddressSpaceKb() - before, 64 * 1024);
    }
    // Cut to a sixteenth of its rows, the real size is still shown.
    const qint64 rowBytes = 8;
    // 40 one-bit pixels take 5 bytes, padded to 8 a row; 24 - 24/16 - 1 = 22 rows, 176 bytes, are
    // cut from the end, leaving the headers, the palette and two rows, which must decode with a
    // warning.
    const PageDecoder::Result cut = PageDecoder::DecodeBmp(
        dir.write(QStringLiteral("c.bmp"), good.left(good.size() - rowBytes * (24 - 24 / 16 - 1))));
    EXPECT_TRUE(cut.ok()) << cut.error.toStdString();
    EXPECT_FALSE(cut.warning.isEmpty());
}
