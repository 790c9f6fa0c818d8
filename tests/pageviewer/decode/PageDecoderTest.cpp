// The page decoders on small real files of every raster type.
#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QFileInfo>

#include "PageDecoder.h"
#include "PageFiles.h"
#include "TestSupport.h"

using namespace PageFiles;
using PageDecoder::Result;

namespace {

// The colour of the middle of each quadrant.
struct Quads {
    QRgb tl, tr, bl, br;
};

Quads Sample(const QImage& img) {
    const int x1 = img.width() / 4, x2 = img.width() * 3 / 4;
    const int y1 = img.height() / 4, y2 = img.height() * 3 / 4;
    return {img.pixel(x1, y1), img.pixel(x2, y1), img.pixel(x1, y2), img.pixel(x2, y2)};
}

bool Near(QRgb a, QRgb b, int tolerance = 24) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

const QRgb Red = qRgb(255, 0, 0), Yellow = qRgb(255, 255, 0), Blue = qRgb(0, 0, 255), White = qRgb(255, 255, 255),
           Black = qRgb(0, 0, 0);

QRgb Grey(QRgb c) {
    const int g = qGray(c);
    return qRgb(g, g, g);
}

struct Kind {
    const char* name;
    const char* file;
    const char* rasterType;
    std::function<QString(const QString&, const QImage&)> write;
    QImage::Format format;
    Quads expected;
};

const Quads Colour{Red, Yellow, Blue, White};
const Quads GreyQuads{Grey(Red), Grey(Yellow), Grey(Blue), White};
// Red and blue are darker than mid-grey, yellow is lighter.
const Quads Bilevel{Black, White, Black, White};

QList<Kind> Kinds() {
    return {
        {"jpeg rgb", "p1.jpg", "JPG", [](auto f, auto i) { return WriteJpeg(f, i); }, QImage::Format_RGB888, Colour},
        {"jpeg grey", "p1.jpg", "JPG", [](auto f, auto i) { return WriteJpeg(f, i, JpegKind::Grey); },
         QImage::Format_Grayscale8, GreyQuads},
        {"jpeg cmyk", "p1.jpg", "JPG", [](auto f, auto i) { return WriteJpeg(f, i, JpegKind::Cmyk); },
         QImage::Format_RGB888, Colour},
        {"jpeg ycck", "p1.jpg", "JPG", [](auto f, auto i) { return WriteJpeg(f, i, JpegKind::Ycck); },
         QImage::Format_RGB888, Colour},
        {"png", "p1.png", "PNG", [](auto f, auto i) { return WriteQt(f, i, "PNG"); }, QImage::Format_RGB888, Colour},
        {"png grey", "p1.png", "PNG",
         [](auto f, auto i) { return WriteQt(f, i.convertToFormat(QImage::Format_Grayscale8), "PNG"); },
         QImage::Format_Grayscale8, GreyQuads},
        {"png alpha", "p1.png", "PNG",
         [](auto f, auto i) { return WriteQt(f, i.convertToFormat(QImage::Format_ARGB32), "PNG"); },
         QImage::Format_RGBA8888, Colour},
        {"tiff g4", "p1.tif", "TIF", [](auto f, auto i) { return WriteTiff(f, i, TiffKind::BilevelG4); },
         QImage::Format_Mono, Bilevel},
        {"tiff grey", "p1.tif", "TIF", [](auto f, auto i) { return WriteTiff(f, i, TiffKind::Grey8); },
         QImage::Format_Grayscale8, GreyQuads},
        {"tiff palette", "p1.tif", "TIF", [](auto f, auto i) { return WriteTiff(f, i, TiffKind::Palette8); },
         QImage::Format_Indexed8, Colour},
        {"tiff rgb", "p1.tif", "TIF", [](auto f, auto i) { return WriteTiff(f, i, TiffKind::Rgb8); },
         QImage::Format_RGB888, Colour},
        {"tiff tiled", "p1.tif", "TIF", [](auto f, auto i) { return WriteTiff(f, i, TiffKind::RgbTiled); },
         QImage::Format_RGB888, Colour},
        {"gif", "p1.gif", "GIF", [](auto f, auto i) { return WriteGif(f, i, false); }, QImage::Format_Indexed8,
         Colour},
        {"gif interlaced", "p1.gif", "GIF", [](auto f, auto i) { return WriteGif(f, i, true); },
         QImage::Format_Indexed8, Colour},
        {"bmp", "p1.bmp", "BMP", [](auto f, auto i) { return WriteQt(f, i, "BMP"); }, QImage::Format_RGB32, Colour},
        {"bmp mono", "p1.bmp", "BMP",
         [](auto f, auto i) { return WriteQt(f, i.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither), "BMP"); },
         QImage::Format_Mono, Bilevel},
    };
}

}  // namespace

// Each kind read back through a Windows-form path whose case differs from
// the file's, as a collection copied from Windows is addressed.
TEST(PageDecoder, ReadsEveryRasterType) {
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        TestDir dir;
        ASSERT_FALSE(k.write(dir.file(k.file), Quadrants(64, 40)).isEmpty());
        const QString upper = dir.winPath() + QString::fromLatin1(k.file).toUpper();
        const Result r = PageDecoder::DecodePage(upper, QString::fromLatin1(k.rasterType).toLower());
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_TRUE(r.warning.isEmpty()) << r.warning.toStdString();
        EXPECT_EQ(r.image.size(), QSize(64, 40));
        EXPECT_EQ(r.fullSize, QSize(64, 40));
        EXPECT_EQ(r.image.format(), k.format);
        const Quads q = Sample(r.image);
        EXPECT_TRUE(Near(q.tl, k.expected.tl)) << std::hex << q.tl;
        EXPECT_TRUE(Near(q.tr, k.expected.tr)) << std::hex << q.tr;
        EXPECT_TRUE(Near(q.bl, k.expected.bl)) << std::hex << q.bl;
        EXPECT_TRUE(Near(q.br, k.expected.br)) << std::hex << q.br;
    }
}

// The library scales while decoding; sizes round up as libjpeg's do, and the
// full size stays the file's.
TEST(PageDecoder, JpegDecodesAtEachScale) {
    struct Case {
        JpegKind kind;
        int divisor;
        QSize size;
    };
    const Case cases[] = {
        {JpegKind::Rgb, 1, {100, 60}},  {JpegKind::Rgb, 2, {50, 30}},  {JpegKind::Rgb, 4, {25, 15}},
        {JpegKind::Rgb, 8, {13, 8}},    {JpegKind::Grey, 4, {25, 15}}, {JpegKind::Cmyk, 8, {13, 8}},
        {JpegKind::Rgb, 3, {100, 60}},  // not a libjpeg scale: full size
    };
    TestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divisor);
        const QString file = WriteJpeg(dir.file(QStringLiteral("page%1.jpg").arg(int(c.kind))), Quadrants(100, 60),
                                       c.kind);
        const Result r = PageDecoder::DecodeJpeg(file, c.divisor);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.image.size(), c.size);
        EXPECT_EQ(r.fullSize, QSize(100, 60));
        const Quads q = Sample(r.image);
        const bool grey = c.kind == JpegKind::Grey;
        EXPECT_TRUE(Near(q.tl, grey ? Grey(Red) : Red, 40)) << std::hex << q.tl;
        EXPECT_TRUE(Near(q.br, White, 40)) << std::hex << q.br;
    }
}

// Damaged files, files of another kind and missing files give an error
// naming the file and no image; nothing is printed or ended.
TEST(PageDecoder, DamagedFilesGiveAnError) {
    enum Damage { Garbage, Truncated, OtherKind, Missing, Empty };
    struct Case {
        const char* name;
        const char* rasterType;
        Damage damage;
    };
    // Files cut short show what survived (see PageFormatsTest); a JPEG cut
    // before its scan has nothing to show.
    const Case cases[] = {
        {"JPG", "JPG", Garbage},  {"JPG", "JPG", Truncated}, {"JPG", "JPG", OtherKind},
        {"JPG", "JPG", Missing},  {"JPG", "JPG", Empty},     {"PNG", "PNG", Garbage},
        {"PNG", "PNG", OtherKind}, {"PNG", "PNG", Missing},  {"PNG", "PNG", Empty},
        {"TIF", "TIF", Garbage},  {"TIF", "TIF", OtherKind}, {"TIF", "TIF", Missing},
        {"TIF", "TIF", Empty},    {"GIF", "GIF", Garbage},   {"GIF", "GIF", OtherKind},
        {"GIF", "GIF", Missing},  {"GIF", "GIF", Empty},     {"BMP", "BMP", Garbage},
        {"BMP", "BMP", OtherKind}, {"BMP", "BMP", Missing},  {"BMP", "BMP", Empty},
    };
    // A picture large enough that a cut file lacks real image data.
    const QImage picture = Quadrants(200, 160);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " damage " + std::to_string(int(c.damage)));
        TestDir dir;
        const QString type = QString::fromLatin1(c.rasterType);
        const QString file = dir.file(QStringLiteral("bad.") + type.toLower());
        switch (c.damage) {
        case Garbage:
            dir.write(QStringLiteral("bad.") + type.toLower(), QByteArray("this is no page image at all, only text"));
            break;
        case Empty:
            dir.write(QStringLiteral("bad.") + type.toLower(), QByteArray());
            break;
        case Missing:
            break;
        case OtherKind:
            // A real picture of another kind under this name.
            if (type == QLatin1String("JPG")) WriteQt(file, picture, "PNG");
            else WriteJpeg(file, picture);
            break;
        case Truncated:
            if (type == QLatin1String("JPG")) WriteJpeg(file, picture);
            if (type == QLatin1String("PNG")) WriteQt(file, picture, "PNG");
            if (type == QLatin1String("TIF")) WriteTiff(file, picture, TiffKind::Rgb8);
            if (type == QLatin1String("GIF")) WriteGif(file, picture, false);
            if (type == QLatin1String("BMP")) WriteQt(file, picture, "BMP");
            if (type == QLatin1String("JPG")) {
                // The header alone, cut before the scan.
                const QByteArray bytes = dir.read(QStringLiteral("bad.jpg"));
                dir.write(QStringLiteral("bad.jpg"), bytes.left(bytes.indexOf(QByteArray("\xFF\xDA", 2))));
            } else {
                Truncate(file, 0.5);
            }
            break;
        }
        const Result r = PageDecoder::DecodePage(file, type, 2);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.image.isNull());
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_TRUE(r.error.contains(QStringLiteral("bad."))) << r.error.toStdString();
    }
}

// A JPEG cut in its scan still shows what was decoded, with a warning.
TEST(PageDecoder, JpegCutInItsScanWarns) {
    TestDir dir;
    const QString file = WriteJpeg(dir.file(QStringLiteral("cut.jpg")), Quadrants(256, 256));
    Truncate(file, 0.6);
    const Result r = PageDecoder::DecodeJpeg(file, 1);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.image.size(), QSize(256, 256));
    EXPECT_FALSE(r.warning.isEmpty());
    EXPECT_TRUE(Near(Sample(r.image).tl, Red, 40));
}

// An unknown raster type leaves the page empty without an error.
TEST(PageDecoder, UnknownRasterTypeGivesNothing) {
    TestDir dir;
    const QString file = WriteJpeg(dir.file(QStringLiteral("p.xyz")), Quadrants(16, 16));
    const Result r = PageDecoder::DecodePage(file, QStringLiteral("XYZ"));
    EXPECT_TRUE(r.image.isNull());
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_FALSE(r.ok());
}

// Paging through large pages reuses the last page's pixel memory; the next
// page is decoded whole into it and a smaller page fits in it too.
TEST(PageDecoder, LargePagesReuseReleasedMemory) {
    PageDecoder::ReleaseCachedMemory();
    TestDir dir;
    QImage second = Quadrants(3000, 2000).mirrored(true, true);  // white top left ... red bottom right
    const QString a = WriteJpeg(dir.file(QStringLiteral("a.jpg")), Quadrants(3000, 2000));
    const QString b = WriteJpeg(dir.file(QStringLiteral("b.jpg")), second);
    const QString c = WriteJpeg(dir.file(QStringLiteral("c.jpg")), Quadrants(2900, 1950));
    const uchar* firstBits = nullptr;
    {
        const Result r = PageDecoder::DecodeJpeg(a, 1);
        ASSERT_TRUE(r.ok());
        firstBits = r.image.constBits();
    }
    {
        Result r = PageDecoder::DecodeJpeg(b, 1);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.image.constBits(), firstBits);
        EXPECT_EQ(r.image.bits(), firstBits);  // writable without a copy
        const Quads q = Sample(r.image);
        EXPECT_TRUE(Near(q.tl, White)) << std::hex << q.tl;
        EXPECT_TRUE(Near(q.br, Red)) << std::hex << q.br;
    }
    const Result r = PageDecoder::DecodeJpeg(c, 1);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.image.constBits(), firstBits);
    EXPECT_EQ(r.image.size(), QSize(2900, 1950));
    EXPECT_TRUE(Near(Sample(r.image).tl, Red));
    PageDecoder::ReleaseCachedMemory();
}

namespace {

void PutBig16(QByteArray& b, qsizetype at, int v) {
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

void PutLittle(QByteArray& b, qsizetype at, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = char(v >> (8 * i));
}

// The frame header's height and width.
QByteArray JpegSized(QByteArray b, int width, int height) {
    qsizetype sof = b.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0) sof = b.indexOf(QByteArray("\xFF\xC2", 2));
    PutBig16(b, sof + 5, height);
    PutBig16(b, sof + 7, width);
    return b;
}

// The logical screen.
QByteArray GifScreen(QByteArray b, int width, int height) {
    PutLittle(b, 6, quint32(width), 2);
    PutLittle(b, 8, quint32(height), 2);
    return b;
}

// ImageWidth and ImageLength of the first directory, as LONG values.
QByteArray TiffSized(QByteArray b, quint32 width, quint32 height) {
    const auto* d = reinterpret_cast<const uchar*>(b.constData());
    const quint32 ifd = d[4] | d[5] << 8 | d[6] << 16 | quint32(d[7]) << 24;
    const int count = d[ifd] | d[ifd + 1] << 8;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = ifd + 2 + 12 * i;
        const int tag = d[entry] | d[entry + 1] << 8;
        if (tag != 256 && tag != 257) continue;
        PutLittle(b, entry + 2, 4, 2);
        PutLittle(b, entry + 4, 1, 4);
        PutLittle(b, entry + 8, tag == 256 ? width : height, 4);
    }
    return b;
}

}  // namespace

// A small file that claims a huge picture is refused before its pixels are
// allocated, also where the library would first build the whole picture's
// coefficients to show it at 1/8.
TEST(PageDecoder, OversizedImagesAreRefused) {
    TestDir dir;
    const QImage small = Quadrants(48, 32);
    WriteJpeg(dir.file(QStringLiteral("s.jpg")), small);
    WriteJpeg(dir.file(QStringLiteral("sp.jpg")), small, JpegKind::Rgb, 90, true);
    WriteGif(dir.file(QStringLiteral("s.gif")), small, false);
    WriteTiff(dir.file(QStringLiteral("s.tif")), small, TiffKind::BilevelG4);
    const QByteArray jpeg = dir.read(QStringLiteral("s.jpg")), progressive = dir.read(QStringLiteral("sp.jpg")),
                     gif = dir.read(QStringLiteral("s.gif")), tiff = dir.read(QStringLiteral("s.tif"));
    struct Case {
        const char* what;
        const char* file;
        QByteArray bytes;
        int divisor;
    };
    const Case cases[] = {
        {"jpeg 30000 x 20000", "big.jpg", JpegSized(jpeg, 30000, 20000), 1},
        {"progressive jpeg at 1/8", "big.jpg", JpegSized(progressive, 30000, 30000), 8},
        {"gif screen 40000 x 40000", "big.gif", GifScreen(gif, 40000, 40000), 1},
        {"bilevel tiff 100000 x 100000", "big.tif", TiffSized(tiff, 100000, 100000), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.write(QLatin1String(c.file), c.bytes);
        const QString type = QFileInfo(file).suffix().toUpper();
        const Result r = PageDecoder::DecodePage(file, type, c.divisor);
        EXPECT_TRUE(r.image.isNull());
        EXPECT_TRUE(r.error.contains(QStringLiteral("too large"))) << r.error.toStdString();
    }
}

namespace {

// A 24-bit bitmap of that size whose pixels are all black (the file is
// lengthened without writing them).
QString BlackBitmap(const TestDir& dir, const QString& name, int width, int height) {
    QByteArray header(54, '\0');
    const qint64 rowBytes = (qint64(width) * 3 + 3) / 4 * 4;
    const auto put = [&](int at, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i) header[at + i] = char(v >> (8 * i));
    };
    header[0] = 'B';
    header[1] = 'M';
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, quint32(width), 4);
    put(22, quint32(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    const QString file = dir.write(name, header);
    QFile(file).resize(54 + rowBytes * height);
    return file;
}

}  // namespace

// A colour bitmap as large as an A4 page scanned at 600 dpi is shown; one
// above what any page may take is refused with that reason.
TEST(PageDecoder, LargeBitmapPages) {
    TestDir dir;
    const Result a4 = PageDecoder::DecodeBmp(BlackBitmap(dir, QStringLiteral("a4.bmp"), 4960, 7016));
    ASSERT_TRUE(a4.ok()) << a4.error.toStdString();
    EXPECT_EQ(a4.image.size(), QSize(4960, 7016));
    EXPECT_EQ(a4.image.pixel(2480, 3508), qRgb(0, 0, 0));

    const Result huge = PageDecoder::DecodeBmp(BlackBitmap(dir, QStringLiteral("huge.bmp"), 20000, 20000));
    EXPECT_TRUE(huge.image.isNull());
    EXPECT_TRUE(huge.error.contains(QStringLiteral("too large"))) << huge.error.toStdString();
}
