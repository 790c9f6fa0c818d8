// The page decoders on small real files of every raster type.
#include <gtest/gtest.h>

#include <functional>

#include "PageDecoder.h"
#include "PageFiles.h"
#include "TestSupport.h"

using namespace PageFiles;
using PageDecoder::Result;

namespace {

// The colour of the middle of each quadrant.
struct Quads {
    // Top-left, top-right, bottom-left and bottom-right, in the order Sample fills them.
    QRgb tl, tr, bl, br;
};

// Samples at a quarter and three quarters of each side, so each point sits mid-quadrant of a
// Quadrants picture, away from the colour edges. For 64x40 the points are x 16 and 48, y 10 and
// 30, while the edges lie at x 32 and y 20.
Quads Sample(const QImage& img) {
    const int x1 = img.width() / 4, x2 = img.width() * 3 / 4;
    const int y1 = img.height() / 4, y2 = img.height() * 3 / 4;
    return {img.pixel(x1, y1), img.pixel(x2, y1), img.pixel(x1, y2), img.pixel(x2, y2)};
}

// Compares red, green and blue, each within the tolerance; alpha is not compared, so an RGBA
// result is judged by colour alone.
bool Near(QRgb a, QRgb b, int tolerance = 24) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The four colours Quadrants paints, top left to bottom right, plus Black for the bilevel kinds.
const QRgb Red = qRgb(255, 0, 0), Yellow = qRgb(255, 255, 0), Blue = qRgb(0, 0, 255), White = qRgb(255, 255, 255),
           Black = qRgb(0, 0, 0);

// The grey that qGray gives, weighting red, green and blue as 11, 16 and 5 in 32. Pure red gives
// 255 * 11 / 32 = 87 and yellow gives 215.
QRgb Grey(QRgb c) {
    const int g = qGray(c);
    return qRgb(g, g, g);
}

// One case: the file name, the raster type handed to the decoder, and a writer that returns the
// written path, or an empty string when writing fails. Then the QImage format the decoder must
// return and the expected quadrant colours.
struct Kind {
    const char* name;
    const char* file;
    const char* rasterType;
    std::function<QString(const QString&, const QImage&)> write;
    QImage::Format format;
    Quads expected;
};

const Quads Colour{Red, Yellow, Blue, White};
// White stays White because qGray of white is 255.
const Quads Greys{Grey(Red), Grey(Yellow), Grey(Blue), White};
// Red and blue are darker than mid-grey, yellow is lighter.
const Quads Bilevel{Black, White, Black, White};

// Several kinds share a file name and raster type and differ only in how the file is written. The
// expected format follows the file's layout: grey, palette and bilevel files stay compact, a tiled
// RGB TIFF comes back as RGBA8888, and a stripped one as RGB888.
QList<Kind> Kinds() {
    return {
        {"jpeg rgb", "p1.jpg", "JPG", [](auto f, auto i) { return WriteJpeg(f, i); }, QImage::Format_RGB888, Colour},
        {"jpeg grey", "p1.jpg", "JPG", [](auto f, auto i) { return WriteJpeg(f, i, JpegKind::Grey); },
         QImage::Format_Grayscale8, Greys},
        {"jpeg cmyk", "p1.jpg", "JPG", [](auto f, auto i) { return WriteJpeg(f, i, JpegKind::Cmyk); },
         QImage::Format_RGB888, Colour},
        {"jpeg ycck", "p1.jpg", "JPG", [](auto f, auto i) { return WriteJpeg(f, i, JpegKind::Ycck); },
         QImage::Format_RGB888, Colour},
        {"png", "p1.png", "PNG", [](auto f, auto i) { return WriteQt(f, i, "PNG"); }, QImage::Format_RGB888, Colour},
        {"png grey", "p1.png", "PNG",
         [](auto f, auto i) { return WriteQt(f, i.convertToFormat(QImage::Format_Grayscale8), "PNG"); },
         QImage::Format_Grayscale8, Greys},
        {"png alpha", "p1.png", "PNG",
         [](auto f, auto i) { return WriteQt(f, i.convertToFormat(QImage::Format_ARGB32), "PNG"); },
         QImage::Format_RGBA8888, Colour},
        {"tiff g4", "p1.tif", "TIF", [](auto f, auto i) { return WriteTiff(f, i, TiffKind::BilevelG4); },
         QImage::Format_Mono, Bilevel},
        {"tiff grey", "p1.tif", "TIF", [](auto f, auto i) { return WriteTiff(f, i, TiffKind::Grey8); },
         QImage::Format_Grayscale8, Greys},
        {"tiff palette", "p1.tif", "TIF", [](auto f, auto i) { return WriteTiff(f, i, TiffKind::Palette8); },
         QImage::Format_Indexed8, Colour},
        {"tiff rgb", "p1.tif", "TIF", [](auto f, auto i) { return WriteTiff(f, i, TiffKind::Rgb8); },
         QImage::Format_RGB888, Colour},
        {"tiff tiled", "p1.tif", "TIF", [](auto f, auto i) { return WriteTiff(f, i, TiffKind::RgbTiled); },
         QImage::Format_RGBA8888, Colour},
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
    // Each kind gets its own TestDir, so files of one kind never meet another's.
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        TestDir dir;
        // ASSERT returns from the whole test body, so one failed writer stops every later kind
        // too.
        ASSERT_FALSE(k.write(dir.file(k.file), Quadrants(64, 40)).isEmpty());
        // The file is stored as p1.jpg but asked for as P1.JPG, and the raster type is lower-cased
        // too. On a case-sensitive file system the decoder must match both without regard to case.
        const QString upper = dir.winPath() + QString::fromLatin1(k.file).toUpper();
        const Result r = PageDecoder::DecodePage(upper, QString::fromLatin1(k.rasterType).toLower());
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        // A whole file must decode without any warning; only cut files may warn.
        EXPECT_TRUE(r.warning.isEmpty()) << r.warning.toStdString();
        EXPECT_EQ(r.image.size(), QSize(64, 40));
        // At the default scale the decoded size and the file's full size agree.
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
    // libjpeg scales by 1/1, 1/2, 1/4 and 1/8, rounding up. At 1/8, 100 / 8 = 12.5 becomes 13 and
    // 60 / 8 = 7.5 becomes 8. A divisor outside that set, such as 3, decodes at the full 100x60.
    const Case cases[] = {
        {JpegKind::Rgb, 1, {100, 60}},  {JpegKind::Rgb, 2, {50, 30}},  {JpegKind::Rgb, 4, {25, 15}},
        {JpegKind::Rgb, 8, {13, 8}},    {JpegKind::Grey, 4, {25, 15}}, {JpegKind::Cmyk, 8, {13, 8}},
        {JpegKind::Rgb, 3, {100, 60}},  // not a libjpeg scale: full size
    };
    TestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divisor);
        // The file is named by kind, so a later case of the same kind rewrites it.
        const QString file = WriteJpeg(dir.file(QStringLiteral("page%1.jpg").arg(int(c.kind))), Quadrants(100, 60),
                                       c.kind);
        const Result r = PageDecoder::DecodeJpeg(file, c.divisor);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.image.size(), c.size);
        EXPECT_EQ(r.fullSize, QSize(100, 60));
        const Quads q = Sample(r.image);
        const bool grey = c.kind == JpegKind::Grey;
        // The wider tolerance of 40 allows for the small scaled images. At 13x8 the samples fall
        // at (3, 2) and (9, 6), only a few pixels from the quadrant edges. Only the top-left and
        // bottom-right corners are checked.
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
    // Empty is tried for JPG alone; the other types cover the remaining damages.
    const Case cases[] = {
        {"JPG", "JPG", Garbage},  {"JPG", "JPG", Truncated}, {"JPG", "JPG", OtherKind},
        {"JPG", "JPG", Missing},  {"JPG", "JPG", Empty},     {"PNG", "PNG", Garbage},
        {"PNG", "PNG", Truncated}, {"PNG", "PNG", OtherKind}, {"PNG", "PNG", Missing},
        {"TIF", "TIF", Garbage},  {"TIF", "TIF", Truncated}, {"TIF", "TIF", OtherKind},
        {"TIF", "TIF", Missing},  {"GIF", "GIF", Garbage},   {"GIF", "GIF", Truncated},
        {"GIF", "GIF", OtherKind}, {"GIF", "GIF", Missing},  {"BMP", "BMP", Garbage},
        {"BMP", "BMP", Truncated}, {"BMP", "BMP", OtherKind}, {"BMP", "BMP", Missing},
    };
    // A picture large enough that a cut file lacks real image data.
    const QImage picture = Quadrants(200, 160);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " damage " + std::to_string(int(c.damage)));
        TestDir dir;
        const QString type = QString::fromLatin1(c.rasterType);
        // The path is built even for Missing, which writes nothing there.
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
        // JPG names receive a PNG, and every other type receives a JPEG.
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
            // A JPEG cut inside its scan decodes with a warning, as JpegCutInItsScanWarns shows.
            // So the JPEG is cut at the first 0xFF 0xDA start-of-scan marker, leaving only
            // headers, which must fail.
            if (type == QLatin1String("JPG")) {
                // The header alone, cut before the scan.
                const QByteArray bytes = dir.read(QStringLiteral("bad.jpg"));
                dir.write(QStringLiteral("bad.jpg"), bytes.left(bytes.indexOf(QByteArray("\xFF\xDA", 2))));
            } else {
                // The other types are cut to half their bytes, which must be refused outright.
                Truncate(file, 0.5);
            }
            break;
        }
        const Result r = PageDecoder::DecodePage(file, type, 2);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.image.isNull());
        EXPECT_FALSE(r.error.isEmpty());
        // Every file name here begins with "bad.", so this checks that the error names the file.
        EXPECT_TRUE(r.error.contains(QStringLiteral("bad."))) << r.error.toStdString();
    }
}

// A JPEG cut in its scan still shows what was decoded, with a warning.
TEST(PageDecoder, JpegCutInItsScanWarns) {
    TestDir dir;
    const QString file = WriteJpeg(dir.file(QStringLiteral("cut.jpg")), Quadrants(256, 256));
    // Keeps the first 60% of the bytes. The test expects the decoded part to reach the top-left
    // sample at (64, 64).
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
    // The file is a real JPEG; only the unknown type "XYZ" keeps it from being decoded.
    const Result r = PageDecoder::DecodePage(file, QStringLiteral("XYZ"));
    EXPECT_TRUE(r.image.isNull());
    EXPECT_TRUE(r.error.isEmpty());
    // ok() is false even though no error is set: an empty page does not count as success.
    EXPECT_FALSE(r.ok());
}

// Paging through large pages reuses the last page's pixel memory; the next
// page is decoded whole into it and a smaller page fits in it too.
TEST(PageDecoder, LargePagesReuseReleasedMemory) {
    // Clears any buffer cached by an earlier test, so the reused address can only come from page
    // a.
    PageDecoder::ReleaseCachedMemory();
    TestDir dir;
    QImage second = Quadrants(3000, 2000).mirrored(true, true);  // white top left ... red bottom right
    const QString a = WriteJpeg(dir.file(QStringLiteral("a.jpg")), Quadrants(3000, 2000));
    const QString b = WriteJpeg(dir.file(QStringLiteral("b.jpg")), second);
    const QString c = WriteJpeg(dir.file(QStringLiteral("c.jpg")), Quadrants(2900, 1950));
    const uchar* firstBits = nullptr;
    {
        // The result goes out of scope at the end of this block, which releases its pixels for the
        // next decode to reuse.
        const Result r = PageDecoder::DecodeJpeg(a, 1);
        ASSERT_TRUE(r.ok());
        // The address is kept only for comparison; it is never read through.
        firstBits = r.image.constBits();
    }
    {
        Result r = PageDecoder::DecodeJpeg(b, 1);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.image.constBits(), firstBits);
        // bits() copies the pixels when they are shared. Getting the same address back shows the
        // returned image holds the only reference.
        EXPECT_EQ(r.image.bits(), firstBits);  // writable without a copy
        const Quads q = Sample(r.image);
        EXPECT_TRUE(Near(q.tl, White)) << std::hex << q.tl;
        EXPECT_TRUE(Near(q.br, Red)) << std::hex << q.br;
    }
    // 2900x1950 has fewer pixels than 3000x2000, so page c must fit in the same buffer.
    const Result r = PageDecoder::DecodeJpeg(c, 1);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.image.constBits(), firstBits);
    EXPECT_EQ(r.image.size(), QSize(2900, 1950));
    // Page b left white at the top left, so red there shows page c was decoded afresh over it.
    EXPECT_TRUE(Near(Sample(r.image).tl, Red));
    PageDecoder::ReleaseCachedMemory();
}
