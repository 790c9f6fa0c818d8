// Turning page bitmaps and cutting regions: every handled format against
// explicit pixels and against the plain pixel mapping on odd sizes.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "PageDecoder.h"
#include "PageFiles.h"
#include "PageImageBuffer.h"
#include "PageTransform.h"
#include "TestSupport.h"

namespace {

const QImage::Format Formats[] = {QImage::Format_Mono,   QImage::Format_MonoLSB, QImage::Format_Indexed8,
                                  QImage::Format_Grayscale8, QImage::Format_RGB16, QImage::Format_RGB888,
                                  QImage::Format_RGB32,  QImage::Format_ARGB32,  QImage::Format_RGBA8888};

bool bilevel(QImage::Format f) { return f == QImage::Format_Mono || f == QImage::Format_MonoLSB; }

// The value of a pixel that the format can hold exactly, for a number.
void setValue(QImage& image, int x, int y, int n) {
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: image.setPixel(x, y, uint(n & 1)); break;
    case QImage::Format_Indexed8: image.setPixel(x, y, uint(n & 0xff)); break;
    case QImage::Format_Grayscale8: image.setPixelColor(x, y, QColor(n & 0xff, n & 0xff, n & 0xff)); break;
    case QImage::Format_RGB16: image.setPixelColor(x, y, QColor((n * 8) & 0xf8, (n * 4) & 0xfc, (n * 24) & 0xf8)); break;
    default: image.setPixelColor(x, y, QColor((n * 7) & 0xff, (n * 13) & 0xff, (n * 29) & 0xff, image.hasAlphaChannel() ? 255 - (n & 0x7f) : 255));
    }
}

// What a test compares: the palette index where there is one, else the colour.
quint32 valueAt(const QImage& image, int x, int y) {
    return image.format() == QImage::Format_Indexed8 || bilevel(image.format()) ? quint32(image.pixelIndex(x, y))
                                                                                 : image.pixel(x, y);
}

QImage blank(QImage::Format format, int w, int h) {
    QImage image(w, h, format);
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i) table << qRgb(i, 255 - i, (i * 3) & 0xff);
        image.setColorTable(table);
    } else if (bilevel(format)) {
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    }
    image.fill(0);
    return image;
}

QImage numbered(QImage::Format format, int w, int h, bool random) {
    QImage image = blank(format, w, h);
    QRandomGenerator gen(uint(w * 131 + h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) setValue(image, x, y, random ? int(gen.bounded(256)) : y * w + x);
    return image;
}

QPoint target(int rotation, int x, int y, int w, int h) {
    switch (rotation) {
    case 1: return {y, w - 1 - x};
    case 2: return {h - 1 - y, x};
    case 3: return {w - 1 - x, h - 1 - y};
    default: return {x, y};
    }
}

}  // namespace

// A 3 x 2 page "a b c / d e f" turned each way, written out pixel by pixel.
TEST(PageTransform, ThreeByTwoInEveryFormat) {
    struct Case {
        int rotation;
        QSize size;
        std::vector<int> rows;  // source pixel numbers, row by row
    };
    const Case cases[] = {
        {1, {2, 3}, {2, 5, 1, 4, 0, 3}},  // top-left is the source's top-right
        {2, {2, 3}, {3, 0, 4, 1, 5, 2}},
        {3, {3, 2}, {5, 4, 3, 2, 1, 0}},
        {0, {3, 2}, {0, 1, 2, 3, 4, 5}},
    };
    for (QImage::Format format : Formats) {
        const QImage source = numbered(format, 3, 2, false);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "format " << format << " rotation " << c.rotation);
            const QImage turned = PageTransform::Rotate(source, c.rotation);
            ASSERT_EQ(turned.size(), c.size);
            EXPECT_EQ(turned.format(), format);
            EXPECT_EQ(turned.colorTable(), source.colorTable());
            for (int i = 0; i < 6; ++i) {
                const int n = c.rows[size_t(i)];
                EXPECT_EQ(valueAt(turned, i % c.size.width(), i / c.size.width()), valueAt(source, n % 3, n / 3))
                    << "pixel " << i;
            }
        }
    }
}

// The bilevel quarter turn, with and without the processor's bit-matrix
// instructions (where it has them; the plain path in any case).
std::vector<bool> bitMatrixChoices() {
    const bool present = PageTransform::UseBitMatrixInstructions(true);
    return present ? std::vector<bool>{false, true} : std::vector<bool>{false};
}

// Sizes that are not whole bytes or blocks of eight rows: every pixel lands
// where the mapping says. 531 x 77 takes eight blocks of rows at once and
// two more, sixteen bytes at once and three more.
TEST(PageTransform, OddSizesFollowThePixelMapping) {
    for (const bool bitMatrix : bitMatrixChoices())
    for (QImage::Format format : Formats)
        for (QSize size : {QSize(37, 19), QSize(8, 64), QSize(1, 13), QSize(70, 1), QSize(256, 17), QSize(531, 45),
                           QSize(531, 77)}) {
            if (bitMatrix && !bilevel(format)) continue;
            PageTransform::UseBitMatrixInstructions(bitMatrix);
            const QImage source = numbered(format, size.width(), size.height(), true);
            for (int rotation = 1; rotation <= 3; ++rotation) {
                SCOPED_TRACE(testing::Message() << "format " << format << " " << size.width() << "x" << size.height()
                                                << " rotation " << rotation << " bit matrix " << bitMatrix);
                const QImage turned = PageTransform::Rotate(source, rotation);
                ASSERT_FALSE(turned.isNull());
                int wrong = 0;
                for (int y = 0; y < size.height(); ++y)
                    for (int x = 0; x < size.width(); ++x) {
                        const QPoint t = target(rotation, x, y, size.width(), size.height());
                        if (valueAt(turned, t.x(), t.y()) != valueAt(source, x, y)) ++wrong;
                    }
                EXPECT_EQ(wrong, 0);
            }
        }
    PageTransform::UseBitMatrixInstructions(true);
}

TEST(PageTransform, OtherFormatsAreRefused) {
    for (QImage::Format format : {QImage::Format_RGB555, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB444}) {
        QImage image(4, 4, format);
        image.fill(0);
        QString error;
        EXPECT_FALSE(PageTransform::Supported(format));
        EXPECT_TRUE(PageTransform::Rotate(image, 1, &error).isNull());
        EXPECT_EQ(error, QStringLiteral("this file is not possible to rotate"));
        EXPECT_TRUE(PageTransform::Region(image, {0, 0}, {1, 1}).isNull());
    }
}

// A region of a byte page and of a bilevel one starting inside a byte;
// a region reaching past the page is cut to it.
TEST(PageTransform, Regions) {
    for (QImage::Format format : {QImage::Format_RGB888, QImage::Format_Mono, QImage::Format_MonoLSB,
                                  QImage::Format_Indexed8}) {
        SCOPED_TRACE(format);
        const QImage page = numbered(format, 29, 11, true);
        const QImage region = PageTransform::Region(page, {3, 2}, {20, 9});
        ASSERT_EQ(region.size(), QSize(18, 8));
        EXPECT_EQ(region.format(), format);
        EXPECT_EQ(region.colorTable(), page.colorTable());
        int wrong = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 18; ++x) wrong += valueAt(region, x, y) != valueAt(page, x + 3, y + 2);
        EXPECT_EQ(wrong, 0);
        const QImage edge = PageTransform::Region(page, {25, 9}, {40, 20});
        ASSERT_EQ(edge.size(), QSize(4, 2));
        EXPECT_EQ(valueAt(edge, 3, 1), valueAt(page, 28, 10));
        EXPECT_TRUE(PageTransform::Region(page, {30, 0}, {40, 5}).isNull());
    }
}

// Turning a large page needs two pages of memory at once; both are kept
// when released, so the next page turned takes no fresh memory.
TEST(PageTransform, TurningReusesTheMemoryOfThePageBefore) {
    PageDecoder::ReleaseCachedMemory();
    QString error;
    const auto page = [&] {
        QImage image = PageDecoder::NewPageImage(2600, 3000, QImage::Format_RGB888, &error);
        image.fill(0);
        return image;
    };
    const uchar *decoded = nullptr, *turned = nullptr;
    {
        const QImage a = page();
        const QImage b = PageTransform::Rotate(a, 2);
        decoded = a.constBits();
        turned = b.constBits();
    }
    const QImage a = page();
    const QImage b = PageTransform::Rotate(a, 2);
    EXPECT_TRUE(a.constBits() == decoded || a.constBits() == turned);
    EXPECT_TRUE(b.constBits() == decoded || b.constBits() == turned);
    EXPECT_NE(a.constBits(), b.constBits());
    PageDecoder::ReleaseCachedMemory();
}

// A bilevel TIFF scan is turned while it is decoded, in bands of rows: the
// turned page holds the upright page's pixels where the mapping says, over
// band and byte edges (301 rows: one band, short; 1,100 rows: three, the
// first short when turned clockwise; 531 columns: whole and part bytes).
// A grey page is left for the viewer to turn.
TEST(PageTransform, BilevelTiffTurnedWhileDecoded) {
    TestDir dir;
    for (const QSize size : {QSize(531, 301), QSize(531, 1100)}) {
        const int w = size.width(), h = size.height();
        const QString file = PageFiles::WriteTiff(dir.file(QStringLiteral("scan%1.tif").arg(h)),
                                                  numbered(QImage::Format_Mono, w, h, true), PageFiles::TiffKind::BilevelG4);
        const PageDecoder::Result upright = PageDecoder::DecodeTiff(file);
        ASSERT_TRUE(upright.ok());
        ASSERT_EQ(upright.image.format(), QImage::Format_Mono);
        EXPECT_FALSE(upright.turned);
        for (const bool bitMatrix : bitMatrixChoices())
            for (int rotation = 1; rotation <= 3; ++rotation) {
                SCOPED_TRACE(testing::Message() << h << " rows, rotation " << rotation << " bit matrix " << bitMatrix);
                PageTransform::UseBitMatrixInstructions(bitMatrix);
                const PageDecoder::Result r = PageDecoder::DecodeTiff(file, rotation);
                ASSERT_TRUE(r.ok());
                EXPECT_TRUE(r.turned);
                EXPECT_EQ(r.fullSize, QSize(w, h));
                EXPECT_EQ(r.image.colorTable(), upright.image.colorTable());
                ASSERT_EQ(r.image.size(), rotation == 3 ? QSize(w, h) : QSize(h, w));
                int wrong = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const QPoint t = target(rotation, x, y, w, h);
                        if (valueAt(r.image, t.x(), t.y()) != valueAt(upright.image, x, y)) ++wrong;
                    }
                EXPECT_EQ(wrong, 0);
            }
    }
    PageTransform::UseBitMatrixInstructions(true);
    const QString grey = PageFiles::WriteTiff(dir.file(QStringLiteral("grey.tif")), PageFiles::Quadrants(40, 30),
                                              PageFiles::TiffKind::Grey8);
    const PageDecoder::Result g = PageDecoder::DecodeTiff(grey, 2);
    ASSERT_TRUE(g.ok());
    EXPECT_FALSE(g.turned);
    EXPECT_EQ(g.image.size(), QSize(40, 30));
}
