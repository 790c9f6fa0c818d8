// The page decoders against an independent decoder (ImageMagick's convert)
// or explicit values, pixel by pixel, on the variants that collections of
// old scans hold: deep and odd TIFF depths, TIFF orientations, alpha,
// 16-bit and interlaced PNG, composed and full-table GIF, bit-field and
// OS/2 bitmaps, and files cut short.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <png.h>

#include "PageDecoder.h"
#include "PageCompare.h"
#include "PageFiles.h"
#include "TestSupport.h"

using namespace PageFiles;
using namespace PageCompare;
using PageDecoder::Result;

namespace {

// A picture with structure and noise, different in every corner, so that a
// mirror or a turn shows.
QImage Picture(int width, int height, bool alpha = false) {
    QImage img(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QRandomGenerator random(77);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int r = (x * 255) / std::max(1, width - 1), g = (y * 255) / std::max(1, height - 1);
            const int b = int(random.bounded(256));
            img.setPixelColor(x, y, QColor(r, g, b, alpha ? int(random.bounded(256)) : 255));
        }
    return img;
}

}  // namespace

// TIFF depths that the RGBA reader refuses and other writers make, each
// read as ImageMagick reads it.
TEST(PageFormats, TiffDepthsMatchAnIndependentDecoder) {
    ASSERT_FALSE(Magick().isEmpty()) << "ImageMagick is not installed (tools/setup.sh)";
    TestDir dir;
    const QString colour = dir.file(QStringLiteral("src.png")), withAlpha = dir.file(QStringLiteral("alpha.png"));
    ASSERT_TRUE(Picture(37, 23).save(colour));
    ASSERT_TRUE(Picture(37, 23, true).save(withAlpha));
    struct Case {
        const char* name;
        bool alpha;
        const char* args;
        int tolerance;
    };
    const Case cases[] = {
        {"2-bit grey", false, "-colorspace Gray -depth 2", 0},
        {"4-bit grey", false, "-colorspace Gray -depth 4", 0},
        {"12-bit grey", false, "-colorspace Gray -depth 12", 1},
        {"16-bit grey", false, "-colorspace Gray -depth 16", 1},
        {"16-bit rgb", false, "-depth 16", 0},
        {"16-bit rgb, tiles in planes", false, "-depth 16 -interlace plane -define tiff:tile-geometry=16x16", 0},
        {"4-bit palette", false, "-colors 12 -type Palette -depth 4", 0},
        {"16-bit cmyk", false, "-colorspace CMYK -depth 16", 2},
        {"float grey", false, "-colorspace Gray -depth 32 -define quantum:format=floating-point", 1},
        {"half-float rgb", false, "-depth 16 -define quantum:format=floating-point", 1},
        {"rgba", true, "-depth 8", 0},
        {"16-bit rgba", true, "-depth 16", 0},
        {"rgba, associated alpha", true, "-depth 8 -define tiff:alpha=associated", 3},
        {"jpeg ycbcr", false, "-compress jpeg -quality 95", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.file(QStringLiteral("t.tif"));
        QFile::remove(file);
        QStringList args{c.alpha ? withAlpha : colour};
        args += QString::fromLatin1(c.args).split(u' ');
        if (!QString::fromLatin1(c.args).contains(QStringLiteral("compress"))) args += {QStringLiteral("-compress"), QStringLiteral("lzw")};
        RunMagick(args + QStringList{file});
        const Result r = PageDecoder::DecodeTiff(file);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_TRUE(r.warning.isEmpty()) << r.warning.toStdString();
        EXPECT_TRUE(SamePixels(r.image, MagickDecode(file), c.tolerance));
    }
}

// All eight orientations, the same for a bilevel, a grey, a colour and a
// tiled page; a bilevel page stays one bit per pixel when turned.
TEST(PageFormats, TiffOrientationsAsOtherViewersShowThem) {
    ASSERT_FALSE(Magick().isEmpty()) << "ImageMagick is not installed (tools/setup.sh)";
    TestDir dir;
    const QImage picture = Picture(21, 13);
    const struct {
        const char* name;
        TiffKind kind;
        QImage::Format format;
    } kinds[] = {{"bilevel", TiffKind::BilevelG4, QImage::Format_Mono},
                 {"grey", TiffKind::Grey8, QImage::Format_Grayscale8},
                 {"rgb", TiffKind::Rgb8, QImage::Format_RGB888},
                 {"tiled rgb", TiffKind::RgbTiled, QImage::Format_RGB888}};
    for (const auto& k : kinds) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(std::string(k.name) + " orientation " + std::to_string(orientation));
            const QString file = WriteTiff(dir.file(QStringLiteral("o.tif")), picture, k.kind);
            QProcess set;
            set.start(QStringLiteral("tiffset"), {QStringLiteral("-s"), QStringLiteral("274"),
                                                  QString::number(orientation), file});
            ASSERT_TRUE(set.waitForFinished(10000) && set.exitCode() == 0) << "tiffset failed";
            const Result r = PageDecoder::DecodeTiff(file);
            ASSERT_TRUE(r.ok()) << r.error.toStdString();
            EXPECT_EQ(r.image.format(), k.format);
            const QSize shown = orientation >= 5 ? QSize(13, 21) : QSize(21, 13);
            EXPECT_EQ(r.fullSize, shown);
            EXPECT_TRUE(SamePixels(r.image, MagickDecode(file, {QStringLiteral("-auto-orient")})));
        }
    }
}

namespace {

std::vector<quint16> Ramp(int count, int channels, quint16 top) {
    std::vector<quint16> v(std::size_t(count) * std::size_t(channels));
    QRandomGenerator random(5);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = quint16(random.bounded(int(top) + 1));
    return v;
}

}  // namespace

// 16-bit PNGs come out unscrambled when interlaced and untouched by gamma
// when the file names none: each sample is the file's, scaled to 8 bits.
TEST(PageFormats, PngSixteenBitAndGamma) {
    TestDir dir;
    const int w = 13, h = 11;
    struct Case {
        const char* name;
        int colourType, channels;
        bool interlaced;
    };
    const Case cases[] = {
        {"rgb interlaced", PNG_COLOR_TYPE_RGB, 3, true},
        {"rgb", PNG_COLOR_TYPE_RGB, 3, false},
        {"grey", PNG_COLOR_TYPE_GRAY, 1, false},
        {"grey interlaced", PNG_COLOR_TYPE_GRAY, 1, true},
        {"rgba interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<quint16> samples = Ramp(w * h, c.channels, 65535);
        samples[0] = 4 * 257;  // dark grey, shown as 4 and not lightened
        const QString file =
            WritePng(dir.file(QStringLiteral("p.png")), w, h, 16, c.colourType, c.interlaced, 0, samples);
        ASSERT_FALSE(file.isEmpty());
        const Result r = PageDecoder::DecodePng(file);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        QImage want(w, h, QImage::Format_RGBA8888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const quint16* s = samples.data() + std::size_t((y * w + x) * c.channels);
                const auto level = [](quint16 v) { return (int(v) * 255 + 32767) / 65535; };
                const int red = level(s[0]), green = level(s[c.channels >= 3 ? 1 : 0]),
                          blue = level(s[c.channels >= 3 ? 2 : 0]);
                want.setPixelColor(x, y, QColor(red, green, blue, c.channels == 4 ? level(s[3]) : 255));
            }
        EXPECT_TRUE(SamePixels(r.image, want));
        EXPECT_EQ(QColor(r.image.pixel(0, 0)).red(), 4);
    }

    // A file that declares linear light is corrected for the screen.
    std::vector<quint16> grey{0, 32, 64, 128, 192, 255};
    const QString linear = WritePng(dir.file(QStringLiteral("g.png")), 6, 1, 8, PNG_COLOR_TYPE_GRAY, false, 1.0, grey);
    const Result g = PageDecoder::DecodePng(linear);
    ASSERT_TRUE(g.ok()) << g.error.toStdString();
    for (int x = 0; x < 6; ++x)
        EXPECT_NEAR(qGray(g.image.pixel(x, 0)), std::lround(255 * std::pow(grey[std::size_t(x)] / 255.0, 1 / 2.2)), 1)
            << x;
}

// Small depths, palettes with transparency and grey with alpha, as
// ImageMagick reads them.
TEST(PageFormats, PngVariantsMatchAnIndependentDecoder) {
    ASSERT_FALSE(Magick().isEmpty()) << "ImageMagick is not installed (tools/setup.sh)";
    TestDir dir;
    const int w = 19, h = 7;
    struct Case {
        const char* name;
        int depth, colourType, channels;
        quint16 top;
    };
    const Case cases[] = {
        {"1-bit grey", 1, PNG_COLOR_TYPE_GRAY, 1, 1},
        {"2-bit grey interlaced", 2, PNG_COLOR_TYPE_GRAY, 1, 3},
        {"4-bit grey", 4, PNG_COLOR_TYPE_GRAY, 1, 15},
        {"grey and alpha", 8, PNG_COLOR_TYPE_GRAY_ALPHA, 2, 255},
        {"16-bit grey and alpha", 16, PNG_COLOR_TYPE_GRAY_ALPHA, 2, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = WritePng(dir.file(QStringLiteral("v.png")), w, h, c.depth, c.colourType,
                                      QByteArray(c.name).contains("interlaced"), 0, Ramp(w * h, c.channels, c.top));
        const Result r = PageDecoder::DecodePng(file);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        // ImageMagick takes 16-bit grey through its own grey scale: one off at most.
        EXPECT_TRUE(SamePixels(r.image, MagickDecode(file), c.depth == 16 ? 1 : 0));
    }
    // A palette with transparent entries, written by ImageMagick.
    const QString palette = dir.file(QStringLiteral("pal.png"));
    const QString source = dir.file(QStringLiteral("src.png"));
    ASSERT_TRUE(Picture(w, h, true).save(source));
    RunMagick({source, QStringLiteral("-colors"), QStringLiteral("16"), QStringLiteral("PNG8:") + palette});
    const Result r = PageDecoder::DecodePng(palette);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(SamePixels(r.image, MagickDecode(palette)));
}

// A code stream that fills the table and keeps using it.
TEST(PageFormats, GifFullCodeTable) {
    TestDir dir;
    // 4,096 codes and on without a clear, one block on a grey table.
    const int bw = 300, bh = 200;
    std::vector<uchar> noise(std::size_t(bw * bh));
    QRandomGenerator random(3);
    for (uchar& p : noise) p = uchar(random.bounded(6) * 40);
    GifWriter full;
    full.screen(bw, bh, Greys());
    full.image(0, 0, bw, bh, noise, {}, false);
    full.end();
    const Result f = PageDecoder::DecodeGif(dir.write(QStringLiteral("full.gif"), full.bytes));
    ASSERT_TRUE(f.ok()) << f.error.toStdString();
    EXPECT_TRUE(f.warning.isEmpty()) << f.warning.toStdString();
    EXPECT_EQ(f.image.format(), QImage::Format_Indexed8);
    QImage noiseImage(bw, bh, QImage::Format_RGB32);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            const int v = noise[std::size_t(y * bw + x)];
            noiseImage.setPixel(x, y, qRgb(v, v, v));
        }
    EXPECT_TRUE(SamePixels(f.image, noiseImage));
}

// Damage inside the first image keeps its rows before it; damage after it
// keeps all of it. Either way the page says it is damaged.
TEST(PageFormats, DamagedGifKeepsWhatCameBefore) {
    TestDir dir;
    // The first image's codes take two sub-blocks.
    const int w = 16, h = 40;
    std::vector<uchar> left(std::size_t(8 * h)), right(std::size_t(8 * h));
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = uchar(10 + i % 200), right[i] = uchar(200 - i % 200);
    GifWriter g;
    g.screen(w, h, Greys(), 255);
    const qsizetype firstAt = g.bytes.size();
    g.image(0, 0, 8, h, left);
    const qsizetype secondAt = g.bytes.size();
    g.image(8, 0, 8, h, right);
    g.end();
    const Result whole = PageDecoder::DecodeGif(dir.write(QStringLiteral("w.gif"), g.bytes));
    ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
    EXPECT_TRUE(whole.warning.isEmpty()) << whole.warning.toStdString();

    struct Case {
        const char* name;
        QByteArray bytes;
        QRect kept;  // drawn as in the whole file; none when the damage is at the start
    };
    const qsizetype codesAt = firstAt + 10 + 1;  // the first sub-block's length byte
    ASSERT_EQ(uchar(g.bytes[codesAt]), 255);
    QByteArray badCode = g.bytes;
    badCode[codesAt + 1] = badCode[codesAt + 2] = char(0xff);  // the first codes lie past the table
    QByteArray badSize = g.bytes;
    badSize[secondAt + 10] = char(12);  // LZW code size beyond 8 bits
    const Case cases[] = {
        {"cut in the first image's second sub-block", g.bytes.left(codesAt + 256 + 10), QRect(0, 0, 8, 20)},
        {"bad code in the first image", badCode, QRect(0, 0, w, 0)},
        {"cut in the second image", g.bytes.left(secondAt + 14), QRect(0, 0, w, h)},
        {"bad code size in the second image", badSize, QRect(0, 0, w, h)},
        {"cut before the trailer", g.bytes.chopped(1), QRect(0, 0, w, h)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = PageDecoder::DecodeGif(dir.write(QStringLiteral("d.gif"), c.bytes));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_TRUE(r.warning.contains(QStringLiteral("damaged"))) << r.warning.toStdString();
        ASSERT_EQ(r.image.size(), whole.image.size());
        if (!c.kept.isEmpty()) {
            EXPECT_TRUE(SamePixels(r.image.copy(c.kept), whole.image.copy(c.kept)));
        }
    }
}

namespace {

// A Windows bitmap with a 40-byte header and bit-field masks after it.
QByteArray FieldBitmap(int w, int h, int bits, const quint32 masks[3], const std::function<quint32(int, int)>& pixel) {
    QByteArray b("BM");
    const int rowBytes = (w * bits + 31) / 32 * 4, off = 14 + 40 + 12;
    Put(b, 10, quint32(off), 4);
    Put(b, 14, 40, 4);
    Put(b, 18, quint32(w), 4);
    Put(b, 22, quint32(h), 4);
    Put(b, 26, 1, 2);
    Put(b, 28, quint32(bits), 2);
    Put(b, 30, 3, 4);
    for (int i = 0; i < 3; ++i) Put(b, 54 + 4 * i, masks[i], 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Put(b, off + (h - 1 - y) * rowBytes + x * bits / 8, pixel(x, y), bits / 8);
    b.resize(off + h * rowBytes, '\0');
    Put(b, 2, quint32(b.size()), 4);
    return b;
}

int Widen(quint32 v, int bits) { return int((v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1)); }

}  // namespace

// Channels of 5, 6 and 10 bits reach full intensity; an OS/2 bitmap whose
// palette is shorter than its depth allows takes only the entries it has.
TEST(PageFormats, BitmapChannelsAndPalettes) {
    TestDir dir;
    const int w = 33, h = 5;
    const quint32 m565[3] = {0xf800, 0x07e0, 0x001f}, m10[3] = {0x3ff00000, 0x000ffc00, 0x000003ff};
    const auto p565 = [](int x, int y) { return quint32((x * 977 + y * 131) & 0xffff); };
    const auto p10 = [](int x, int y) { return quint32(x * 33554393u + y * 7919u) & 0x3fffffffu; };
    struct Case {
        const char* name;
        QByteArray bytes;
        std::function<QRgb(int, int)> want;
    };
    const Case cases[] = {
        {"565", FieldBitmap(w, h, 16, m565, p565),
         [&](int x, int y) {
             const quint32 v = p565(x, y);
             return qRgb(Widen(v >> 11, 5), Widen((v >> 5) & 63, 6), Widen(v & 31, 5));
         }},
        {"10-10-10", FieldBitmap(w, h, 32, m10, p10),
         [&](int x, int y) {
             const quint32 v = p10(x, y);
             return qRgb(Widen(v >> 20, 10), Widen((v >> 10) & 1023, 10), Widen(v & 1023, 10));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = PageDecoder::DecodeBmp(dir.write(QStringLiteral("f.bmp"), c.bytes));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        QImage want(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) want.setPixel(x, y, c.want(x, y));
        EXPECT_TRUE(SamePixels(r.image, want));
        EXPECT_EQ(r.image.pixel(0, 0) | 0xff000000u, r.image.pixel(0, 0));
    }
    // Full-intensity 565 white is 255, not 248.
    const quint32 white = 0xffff;
    const Result r = PageDecoder::DecodeBmp(
        dir.write(QStringLiteral("w.bmp"), FieldBitmap(2, 1, 16, m565, [&](int, int) { return white; })));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.image.pixel(1, 0), qRgb(255, 255, 255));

    // OS/2 1.x: a 12-byte header, 8 bits, a palette of three entries only.
    QByteArray os2("BM");
    Put(os2, 10, 14 + 12 + 9, 4);
    Put(os2, 14, 12, 4);
    Put(os2, 18, 4, 2);
    Put(os2, 20, 2, 2);
    Put(os2, 22, 1, 2);
    Put(os2, 24, 8, 2);
    const uchar colours[9] = {0, 0, 255, 0, 255, 0, 255, 0, 0};  // red, green, blue as B, G, R
    for (int i = 0; i < 9; ++i) os2.append(char(colours[i]));
    const uchar pixels[8] = {2, 1, 0, 2, 0, 1, 2, 0};  // bottom row first
    for (uchar p : pixels) os2.append(char(p));
    const Result o = PageDecoder::DecodeBmp(dir.write(QStringLiteral("os2.bmp"), os2));
    ASSERT_TRUE(o.ok()) << o.error.toStdString();
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    const QRgb rows[2][4] = {{red, green, blue, red}, {blue, green, red, blue}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(o.image.pixel(x, y), rows[y][x]) << x << "," << y;
}

// Run-length data: runs that reach past the row's end are cut there with no
// word, as common writers fill a row's last run up to a multiple of four
// pixels; data that ends before the bitmap or its end mark says the file is
// damaged, unless the header's data size shows the writer left the mark out.
TEST(PageFormats, BitmapRunLengthData) {
    TestDir dir;
    // Bottom row: 3 x 10, then literal 20 30 40; top row: 6 x 50; end.
    const QByteArray good("\x03\x0a\x00\x03\x14\x1e\x28\x00\x00\x00\x06\x32\x00\x01", 14);
    const int want[2][6] = {{50, 50, 50, 50, 50, 50}, {10, 10, 10, 20, 30, 40}};
    // The same rows in runs of 8 and a literal run of 8.
    const QByteArray padded("\x00\x08\x0a\x0a\x0a\x14\x1e\x28\x00\x00\x00\x00\x08\x32\x00\x01", 16);
    QByteArray sized = RleBitmap(6, 2, good.chopped(2));
    Put(sized, 34, quint32(good.size() - 2), 4);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool whole;     // every pixel as in `want`
        bool damaged;
    };
    const Case cases[] = {
        {"sound", RleBitmap(6, 2, good), true, false},
        {"runs to a multiple of four", RleBitmap(6, 2, padded), true, false},
        {"a run of 9 in a row of 6", RleBitmap(6, 2, QByteArray("\x09\x0a\x00\x00\x06\x32\x00\x01", 8)), false, false},
        {"no end mark, data size given", sized, true, false},
        {"no end mark", RleBitmap(6, 2, good.chopped(2)), true, true},
        {"half an end mark", RleBitmap(6, 2, good.chopped(1)), true, true},
        {"cut in the second row", RleBitmap(6, 2, good.left(8)), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = PageDecoder::DecodeBmp(dir.write(QStringLiteral("r.bmp"), c.bytes));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.warning.contains(QStringLiteral("the file is damaged")), c.damaged) << r.warning.toStdString();
        EXPECT_EQ(qGray(r.image.pixel(0, 1)), 10);
        for (int y = 0; y < 2 && c.whole; ++y)
            for (int x = 0; x < 6; ++x) EXPECT_EQ(qGray(r.image.pixel(x, y)), want[y][x]) << x << "," << y;
    }
}

namespace {

quint32 Get(const QByteArray& b, qsizetype at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uchar(b[at + i]);
    return v;
}

// libtiff writes the directory after the pixels, so a cut file has none;
// many scanners write it first. The same file with its directory (and the
// directory's own data) moved to the front, as those write it, and without
// the byte that kept the directory at an even offset, so that the file ends
// with its last strip.
QByteArray DirectoryFirst(const QByteArray& tiff) {
    const quint32 dir = Get(tiff, 4, 4);
    const qsizetype tail = tiff.size() - dir;
    QByteArray out = tiff.left(8) + tiff.mid(dir) + tiff.mid(8, dir - 8);
    const auto moved = [&](quint32 offset) { return offset >= dir ? offset - dir + 8 : offset + quint32(tail); };
    Put(out, 4, 8, 4);
    const int count = int(Get(out, 8, 2));
    qsizetype offsets = -1, byteCounts = -1, striles = 0;
    int offsetSize = 4, countSize = 4;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 10 + 12 * i;
        const int tag = int(Get(out, entry, 2)), type = int(Get(out, entry + 2, 2));
        const quint32 n = Get(out, entry + 4, 4);
        const int size = type == 3 ? 2 : type == 4 ? 4 : type == 5 ? 8 : 1;
        qsizetype values = entry + 8;
        if (qint64(n) * size > 4) {
            Put(out, entry + 8, moved(Get(out, entry + 8, 4)), 4);
            values = Get(out, entry + 8, 4);
        }
        if (tag == 273 || tag == 324) {  // strip or tile offsets: into the pixels
            for (quint32 k = 0; k < n; ++k)
                Put(out, values + k * size, Get(out, values + k * size, size) + quint32(tail), size);
            offsets = values, offsetSize = size, striles = n;
        }
        if (tag == 279 || tag == 325) byteCounts = values, countSize = size;
    }
    qsizetype end = 0;
    for (qsizetype k = 0; k < striles && offsets >= 0 && byteCounts >= 0; ++k)
        end = std::max<qsizetype>(end, Get(out, offsets + k * offsetSize, offsetSize) +
                                           Get(out, byteCounts + k * countSize, countSize));
    if (end > 0 && end < out.size()) out.truncate(end);
    return out;
}

}  // namespace

// A file of each kind cut at a third shows the part that was in it, as an
// uncut file shows it, and says the file is damaged; TIFF files here have
// their directory first, as scanners write them.
TEST(PageFormats, FilesCutAtAThirdShowWhatSurvived) {
    TestDir dir;
    const QImage picture = Picture(120, 90);
    struct Case {
        const char* name;
        const char* file;
        std::function<QString(const QString&)> write;
        bool bottomUp;  // the file holds the bottom rows first
        int tolerance;
    };
    const Case cases[] = {
        {"tiff strips", "c.tif", [&](const QString& f) { return WriteTiff(f, picture, TiffKind::Rgb8); }, false, 0},
        {"tiff one g4 strip", "c.tif", [&](const QString& f) { return WriteTiff(f, picture, TiffKind::BilevelG4); },
         false, 0},
        {"tiff tiles", "c.tif", [&](const QString& f) { return WriteTiff(f, picture, TiffKind::RgbTiled); }, false, 0},
        {"png", "c.png", [&](const QString& f) { return WriteQt(f, picture, "PNG"); }, false, 0},
        {"gif", "c.gif", [&](const QString& f) { return WriteGif(f, picture, false); }, false, 0},
        {"bmp", "c.bmp", [&](const QString& f) { return WriteQt(f, picture, "BMP"); }, true, 0},
        {"jpeg", "c.jpg", [&](const QString& f) { return WriteJpeg(f, picture); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = c.write(dir.file(QLatin1String(c.file)));
        ASSERT_FALSE(file.isEmpty());
        if (file.endsWith(QLatin1String(".tif"))) dir.write(QLatin1String(c.file), DirectoryFirst(dir.read(QLatin1String(c.file))));
        const QString type = QString::fromLatin1(c.file).section(u'.', 1);
        const Result whole = PageDecoder::DecodePage(file, type);
        ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
        EXPECT_TRUE(whole.warning.isEmpty()) << whole.warning.toStdString();
        // Cut shorter or by its last bytes only, the file still says so.
        ExpectCutsSayDamaged(dir, dir.read(QLatin1String(c.file)), type.toUpper());
        Truncate(file, 1.0 / 3);
        const Result cut = PageDecoder::DecodePage(file, type);
        ASSERT_TRUE(cut.ok()) << cut.error.toStdString();
        EXPECT_FALSE(cut.warning.isEmpty());
        EXPECT_TRUE(cut.warning.contains(QStringLiteral("damaged"))) << cut.warning.toStdString();
        ASSERT_EQ(cut.image.size(), whole.image.size());
        // A sixth of the rows lies safely inside the third that is left.
        const int rows = whole.image.height() / 6;
        const QRect part(0, c.bottomUp ? whole.image.height() - rows : 0, whole.image.width(), rows);
        EXPECT_TRUE(SamePixels(cut.image.copy(part), whole.image.copy(part), c.tolerance));
    }
}

// A JPEG variant the library cannot decode is named in the message.
TEST(PageFormats, UnreadableJpegVariantsAreNamed) {
    TestDir dir;
    ASSERT_FALSE(WriteJpeg(dir.file(QStringLiteral("j.jpg")), Picture(16, 16)).isEmpty());
    const QByteArray jpeg = dir.read(QStringLiteral("j.jpg"));
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    QByteArray lossless = jpeg, twelve = jpeg;
    lossless[sof + 1] = char(0xc3);
    twelve[sof + 4] = 12;
    const Result a = PageDecoder::DecodeJpeg(dir.write(QStringLiteral("l.jpg"), lossless));
    EXPECT_TRUE(a.error.contains(QStringLiteral("lossless JPEG"))) << a.error.toStdString();
    const Result b = PageDecoder::DecodeJpeg(dir.write(QStringLiteral("t.jpg"), twelve));
    EXPECT_TRUE(b.error.contains(QStringLiteral("12-bit JPEG"))) << b.error.toStdString();
}
