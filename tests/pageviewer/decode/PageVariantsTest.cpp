// Page files that other viewers show one way and a decoder easily shows
// another: GIF images beside or beyond their logical screen, GIF files of
// several images, TIFF samples of 24 bits and planes of odd depths, and
// files of every kind that lost their last bytes, which must never pass for
// whole.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include "PageCompare.h"
#include "PageDecoder.h"
#include "PageFiles.h"
#include "TestSupport.h"

using namespace PageCompare;
using PageDecoder::Result;

namespace {

// A grey page of these levels, row by row; a negative level is that red.
QImage GreyPage(int w, int h, const std::vector<int>& levels) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = levels[std::size_t(y * w + x)];
            img.setPixel(x, y, v < 0 ? qRgb(-v, 0, 0) : qRgb(v, v, v));
        }
    return img;
}

}  // namespace

// A page is the file's first image on the logical screen: clipped to the
// screen, which grows only when it has no size or no image reaches it; the
// images after the first are not drawn, whether the file is an animation or
// a set of stills; images of no size are passed over wherever they lie.
TEST(PageVariants, GifPageIsTheFirstImageOnItsScreen) {
    TestDir dir;
    const int bg = 7;  // the screen's background: grey 7 in the global table
    const std::vector<uchar> a{1, 2, 3, 4}, b{5, 6, 7, 8};
    struct Case {
        const char* name;
        std::function<void(GifWriter&)> write;
        int w, h;
        std::vector<int> want;
    };
    const Case cases[] = {
        {"an image reaching past the screen is clipped",
         [&](GifWriter& g) {
             g.screen(2, 2, Greys(), bg);
             g.image(1, 1, 2, 2, a);
         },
         2, 2, {bg, bg, bg, 1}},
        {"the background comes from the global table, not the image's own",
         [&](GifWriter& g) {
             g.screen(2, 2, Greys(), bg);
             g.image(1, 0, 1, 2, {1, 2}, Reds(), true, 2);  // eight reds of its own
         },
         2, 2, {bg, -1, bg, -2}},
        {"a screen of no size takes the image's extent",
         [&](GifWriter& g) {
             g.screen(0, 0, Greys(), bg);
             g.image(1, 1, 2, 2, a);
         },
         3, 3, {bg, bg, bg, bg, 1, 2, bg, 3, 4}},
        {"a screen that no image reaches grows",
         [&](GifWriter& g) {
             g.screen(2, 1, Greys(), bg);
             g.image(3, 0, 2, 2, a);
         },
         5, 2, {bg, bg, bg, 1, 2, bg, bg, bg, 3, 4}},
        {"an image outside the screen that a later one reaches is not seen",
         [&](GifWriter& g) {
             g.screen(2, 2, Greys(), bg);
             g.image(4, 4, 2, 2, a);
             g.image(0, 0, 2, 2, b);
         },
         2, 2, {bg, bg, bg, bg}},
        {"stills: the first image",
         [&](GifWriter& g) {
             g.screen(4, 2, Greys(), bg);
             g.image(0, 0, 2, 2, a);
             g.image(2, 0, 2, 2, b);
         },
         4, 2, {1, 2, bg, bg, 3, 4, bg, bg}},
        {"an animation: its first frame",
         [&](GifWriter& g) {
             g.screen(4, 2, Greys(), bg);
             g.loop();
             g.control(10, -1);
             g.image(0, 0, 2, 2, a);
             g.control(10, -1);
             g.image(2, 0, 2, 2, b);
         },
         4, 2, {1, 2, bg, bg, 3, 4, bg, bg}},
        {"images of no size before and after",
         [&](GifWriter& g) {
             g.screen(2, 2, Greys(), bg);
             g.control(0, 2);  // taken by the empty image, not by the next one
             g.image(0, 0, 0, 0, {});
             g.image(0, 0, 2, 0, {});
             g.image(0, 0, 2, 2, a);
             g.image(0, 0, 0, 2, {});
             g.image(1, 1, 0, 0, {});
         },
         2, 2, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifWriter g;
        c.write(g);
        g.end();
        const Result r = PageDecoder::DecodeGif(dir.write(QStringLiteral("s.gif"), g.bytes));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_TRUE(r.warning.isEmpty()) << r.warning.toStdString();
        EXPECT_EQ(r.fullSize, QSize(c.w, c.h));
        EXPECT_TRUE(SamePixels(r.image, GreyPage(c.w, c.h, c.want)));
        ExpectCutsSayDamaged(dir, g.bytes, QStringLiteral("GIF"));
    }

    // Nothing but images of no size: the page says so.
    GifWriter empty;
    empty.screen(2, 2, Greys());
    empty.image(0, 0, 0, 2, {});
    empty.image(0, 0, 2, 0, {});
    empty.end();
    const Result r = PageDecoder::DecodeGif(dir.write(QStringLiteral("e.gif"), empty.bytes));
    EXPECT_TRUE(r.image.isNull());
    EXPECT_TRUE(r.error.endsWith(QStringLiteral("the file holds no image"))) << r.error.toStdString();

    // An 11-bit code size, which giflib does not decode, is refused by name,
    // after any number of images of no size.
    GifWriter wide;
    wide.screen(2, 2, Greys());
    wide.image(0, 0, 0, 2, {});
    const qsizetype at = wide.bytes.size();
    wide.image(0, 0, 2, 2, a);
    wide.end();
    wide.bytes[at + 10] = char(11);
    const Result w = PageDecoder::DecodeGif(dir.write(QStringLiteral("w.gif"), wide.bytes));
    EXPECT_TRUE(w.image.isNull());
    EXPECT_TRUE(w.error.endsWith(QStringLiteral("bad LZW code size 11"))) << w.error.toStdString();
}

// Depths that libtiff reads strip by strip though its RGBA reader does not,
// in both byte orders, each as ImageMagick reads the same picture written at
// 8 bits (its own reading of 24-bit samples goes wrong), or at its own depth
// where it reads that (one level off at most: it rounds through 16 bits).
TEST(PageVariants, TiffDeepAndPlanarSamplesMatchAnIndependentDecoder) {
    ASSERT_FALSE(Magick().isEmpty()) << "ImageMagick is not installed (tools/setup.sh)";
    TestDir dir;
    QImage picture(29, 17, QImage::Format_RGBA8888);
    QRandomGenerator random(11);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x * 255 / 28, y * 255 / 16, int(random.bounded(256)), int(random.bounded(256))));
    const QString withAlpha = dir.file(QStringLiteral("a.png")), opaque = dir.file(QStringLiteral("o.png"));
    ASSERT_TRUE(picture.save(withAlpha));
    ASSERT_TRUE(picture.convertToFormat(QImage::Format_RGB888).save(opaque));
    struct Case {
        const char* name;
        bool alpha;
        const char* args;
        int tolerance = 0;
    };
    const Case cases[] = {
        {"24-bit grey", false, "-colorspace Gray -depth 24", 1},
        {"24-bit grey and alpha", true, "-colorspace Gray -depth 24", 1},
        {"24-bit rgb", false, "-depth 24"},
        {"24-bit rgba", true, "-depth 24"},
        {"2-bit planes", false, "-depth 2 -interlace plane"},
        {"4-bit planes", false, "-depth 4 -interlace plane"},
        {"10-bit planes", false, "-depth 10 -interlace plane", 1},
        {"12-bit planes", false, "-depth 12 -interlace plane", 1},
        {"14-bit planes", false, "-depth 14 -interlace plane", 1},
        {"12-bit planes of rgba", true, "-depth 12 -interlace plane", 1},
        {"24-bit planes", false, "-depth 24 -interlace plane"},
        {"12-bit planes in tiles", false, "-depth 12 -interlace plane -define tiff:tile-geometry=16x16", 1},
    };
    for (const Case& c : cases) {
        for (const char* endian : {"LSB", "MSB"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + endian);
            const QString args = QString::fromLatin1(c.args);
            const auto write = [&](const QString& depthArgs, const QString& file) {
                QFile::remove(file);
                RunMagick(QStringList{c.alpha ? withAlpha : opaque} + depthArgs.split(u' ') +
                          QStringList{QStringLiteral("-define"), QStringLiteral("tiff:endian=") + QLatin1String(endian),
                                      QStringLiteral("-compress"), QStringLiteral("lzw"), file});
                return file;
            };
            const QString file = write(args, dir.file(QStringLiteral("d.tif")));
            const bool deep = args.contains(QStringLiteral("depth 24"));
            const QString reference =
                deep ? write(QString(args).replace(QStringLiteral("depth 24"), QStringLiteral("depth 8")),
                             dir.file(QStringLiteral("r.tif")))
                     : file;
            const Result r = PageDecoder::DecodeTiff(file);
            ASSERT_TRUE(r.ok()) << r.error.toStdString();
            EXPECT_TRUE(r.warning.isEmpty()) << r.warning.toStdString();
            EXPECT_TRUE(SamePixels(r.image, MagickDecode(reference), c.tolerance));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            ExpectCutsSayDamaged(dir, f.readAll(), QStringLiteral("TIF"));
        }
    }
}

// Files of every kind whose last bytes are gone: the end chunk of a PNG, the
// last directory of a TIFF or the offset of its next one, the trailer of a
// GIF, the end mark of run-length data. Whole, each is shown as ImageMagick
// shows it, with no warning.
TEST(PageVariants, FilesThatLostTheirEndSayTheyAreDamaged) {
    ASSERT_FALSE(Magick().isEmpty()) << "ImageMagick is not installed (tools/setup.sh)";
    TestDir dir;
    QImage picture(41, 23, QImage::Format_RGB888);
    QRandomGenerator random(13);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x * 6, y * 11, int(random.bounded(4)) * 60));
    const QString source = dir.file(QStringLiteral("src.png"));
    ASSERT_TRUE(picture.save(source));
    const auto magick = [&](const QStringList& args, const QString& out, const QString& prefix = {}) {
        RunMagick(QStringList{source} + args + QStringList{prefix + out});
        return out;
    };
    const auto tiffcp = [&](const QStringList& args, const QString& out) {
        QProcess p;
        p.start(QStringLiteral("tiffcp"), args + QStringList{out});
        EXPECT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0) << "tiffcp failed";
        return out;
    };
    using namespace PageFiles;
    struct Case {
        const char* name;
        const char* file;
        std::function<QString(const QString&)> write;
        int tolerance;
    };
    const Case cases[] = {
        {"png", "c.png", [&](const QString& f) { return WriteQt(f, picture, "PNG"); }, 0},
        {"png, interlaced", "c.png", [&](const QString& f) { return magick({QStringLiteral("-interlace"), QStringLiteral("PNG")}, f); }, 0},
        {"tiff strips", "c.tif", [&](const QString& f) { return WriteTiff(f, picture, TiffKind::Rgb8); }, 0},
        {"tiff g4", "c.tif", [&](const QString& f) { return WriteTiff(f, picture, TiffKind::BilevelG4); }, 0},
        {"tiff tiles", "c.tif", [&](const QString& f) { return WriteTiff(f, picture, TiffKind::RgbTiled); }, 0},
        {"tiff through the RGBA reader", "c.tif",
         [&](const QString& f) {
             return magick({QStringLiteral("-compress"), QStringLiteral("jpeg"), QStringLiteral("-quality"), QStringLiteral("95")}, f);
         },
         6},
        {"tiff of two pages", "c.tif",
         [&](const QString& f) {
             const QString one = WriteTiff(dir.file(QStringLiteral("1.tif")), picture, TiffKind::Rgb8);
             const QString two = WriteTiff(dir.file(QStringLiteral("2.tif")), picture, TiffKind::Grey8);
             return tiffcp({one, two}, f);
         },
         0},
        {"gif", "c.gif", [&](const QString& f) { return WriteGif(f, picture, true); }, 0},
        {"bmp, 8-bit runs by ImageMagick", "c.bmp",
         [&](const QString& f) {
             return magick({QStringLiteral("-type"), QStringLiteral("Palette"), QStringLiteral("-compress"), QStringLiteral("RLE")}, f,
                           QStringLiteral("BMP3:"));
         },
         0},
        {"bmp, 4-bit runs by ImageMagick", "c.bmp",
         [&](const QString& f) {
             return magick({QStringLiteral("-colors"), QStringLiteral("16"), QStringLiteral("-compress"), QStringLiteral("RLE")}, f,
                           QStringLiteral("BMP3:"));
         },
         0},
        {"bmp", "c.bmp", [&](const QString& f) { return WriteQt(f, picture, "BMP"); }, 0},
        {"jpeg", "c.jpg", [&](const QString& f) { return WriteJpeg(f, picture); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.file(QLatin1String(c.file));
        QFile::remove(file);
        ASSERT_FALSE(c.write(file).isEmpty());
        const QString type = QString::fromLatin1(c.file).section(u'.', 1);
        const Result whole = PageDecoder::DecodePage(file, type);
        ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
        EXPECT_TRUE(whole.warning.isEmpty()) << whole.warning.toStdString();
        if (type != QLatin1String("jpg")) {
            EXPECT_TRUE(SamePixels(whole.image, MagickDecode(file), c.tolerance));
        }
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ExpectCutsSayDamaged(dir, f.readAll(), type.toUpper());
    }
}
