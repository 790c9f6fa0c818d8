// The background decode of the next page: a page asked for while others
// were started after it, superseded pages, and pages turned there.
#include <gtest/gtest.h>

#include <memory>

#include <QThread>

#include "PageDecoder.h"
#include "PageFiles.h"
#include "PagePrefetch.h"
#include "PageTransform.h"
#include "TestSupport.h"

namespace {

struct PrefetchPages {
    TestDir dir;
    QStringList tiffs;
    PrefetchPages() {
        for (int i = 0; i < 3; ++i)
            tiffs << PageFiles::WriteTiff(dir.file(QStringLiteral("p%1.tif").arg(i)),
                                          PageFiles::ScannedPage(i).scaled(900, 1270), PageFiles::TiffKind::BilevelG4);
    }
};

QImage plainDecode(const QString& file, int rotation) {
    PageDecoder::Result r = PageDecoder::DecodePage(file, QStringLiteral("TIF"), 1, rotation);
    if (rotation != 0 && !r.turned) return PageTransform::Rotate(r.image, rotation);
    return r.image;
}

}  // namespace

// Each page comes out as a plain decode gives it, however the pages were
// started and dropped before; only the last one started is kept.
TEST(PagePrefetch, SupersededPagesGiveTheLastOneAsked) {
    PrefetchPages pages;
    PagePrefetch prefetch;
    for (int round = 0; round < 20; ++round) {
        for (const QString& f : pages.tiffs) prefetch.Start(f, QStringLiteral("tif"), 1, round % 4);
        const QString last = pages.tiffs.last();
        bool turned = false;
        const PageDecoder::Result r = prefetch.Take(last, QStringLiteral("tif"), 1, round % 4, &turned);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(turned, round % 4 != 0);
        EXPECT_EQ(r.image, plainDecode(last, round % 4)) << round;
        EXPECT_FALSE(prefetch.Ready(last));  // taken: held no more
    }
    // A page other than the one started is decoded at once.
    prefetch.Start(pages.tiffs[0], QStringLiteral("tif"), 1, 0);
    const int atOnce = prefetch.decodedAtOnce;
    const PageDecoder::Result r = prefetch.Take(pages.tiffs[1], QStringLiteral("tif"), 1, 0);
    EXPECT_EQ(prefetch.decodedAtOnce, atOnce + 1);
    EXPECT_EQ(r.image, plainDecode(pages.tiffs[1], 0));
    EXPECT_FALSE(prefetch.Ready(pages.tiffs[0]));
}

// A finished page waits to be taken; a viewer closed with pages still
// being decoded for it leaves nothing behind.
TEST(PagePrefetch, FinishedPageWaitsAndClosingWhileDecodingIsSafe) {
    PrefetchPages pages;
    {
        PagePrefetch prefetch;
        prefetch.Start(pages.tiffs[2], QStringLiteral("TIF"), 1, 2);
        for (int i = 0; i < 500 && !prefetch.Ready(pages.tiffs[2]); ++i) QThread::msleep(5);
        ASSERT_TRUE(prefetch.Ready(pages.tiffs[2]));
        const int atOnce = prefetch.decodedAtOnce;
        bool turned = false;
        EXPECT_EQ(prefetch.Take(pages.tiffs[2], QStringLiteral("TIF"), 1, 2, &turned).image, plainDecode(pages.tiffs[2], 2));
        EXPECT_TRUE(turned);
        EXPECT_EQ(prefetch.decodedAtOnce, atOnce);
    }
    for (int i = 0; i < 10; ++i) {
        auto prefetch = std::make_unique<PagePrefetch>();
        prefetch->Start(pages.tiffs[i % 3], QStringLiteral("TIF"), 1, 1);
        prefetch.reset();
    }
    // The kept thread still serves a new viewer.
    PagePrefetch prefetch;
    prefetch.Start(pages.tiffs[0], QStringLiteral("TIF"), 1, 0);
    EXPECT_EQ(prefetch.Take(pages.tiffs[0], QStringLiteral("TIF"), 1, 0).image, plainDecode(pages.tiffs[0], 0));
}
