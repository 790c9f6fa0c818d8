// Where a page's picture goes on a sheet, and how the line and text writers
// lay text out, on sheets that measure every character 10 pixels wide ("W"
// 100) and every line 10 pixels high.
#include <gtest/gtest.h>

#include <QStringList>

#include "PrintLayout.h"
#include "QtPrinters.h"

namespace {

class FakeSheets : public PrintLayout::Sheets {
public:
    double TextWidth(const QString& text) const override {
        double w = 0;
        for (QChar c : text) w += c == u'W' ? 100 : 10;
        return w;
    }
    double TextHeight(const QString&) const override { return 10; }
    void DrawText(int x, int y, const QString& text) override {
        log << QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(text);
    }
    void NewSheet() override { log << QStringLiteral("sheet"); }
    QStringList log;
};

}  // namespace

TEST(PrintLayout, PicturePlaces) {
    const QSizeF page(4800, 6600);
    const PrintLayout::Area a = PrintLayout::AreaOf(page, 10);
    EXPECT_DOUBLE_EQ(a.BX, 480);
    EXPECT_DOUBLE_EQ(a.BY, 660);
    EXPECT_DOUBLE_EQ(a.AW, 3840);
    EXPECT_DOUBLE_EQ(a.AH, 5280);

    struct Case {
        const char* what;
        bool fit;
        int size;
        QSizeF picture;
        double textEnd;
        double scale;
        QRectF place;
    };
    const Case cases[] = {
        {"a small upright picture is enlarged to the free height", true, 100, {100, 200}, 660, 1, {1080, 660, 2640, 5280}},
        {"a small wide picture is enlarged to the width", true, 100, {200, 100}, 660, 1, {480, 2340, 3840, 1920}},
        {"a large picture is cut down to the width", true, 100, {10000, 10000}, 660, 1, {480, 1380, 3840, 3840}},
        {"half size of a wide picture", false, 50, {4000, 2000}, 660, 0.48, {1440, 2820, 1920, 960}},
        {"below a page text, centred in the space left", true, 100, {100, 200}, 2000, 1, {1415, 2000, 1970, 3940}},
        // Cut to the height left below the text, it keeps its left edge.
        {"size mode cut to the height below a text", false, 100, {1000, 4000}, 2000, 1.32, {1740, 2000, 985, 3940}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintLayout::Conditions conditions;
        conditions.fit = c.fit;
        conditions.size = c.size;
        const double scale = PrintLayout::ScaleOf(page, c.picture, conditions);
        EXPECT_DOUBLE_EQ(scale, c.scale);
        const QRectF place = PrintLayout::PicturePlace(page, c.picture, conditions, scale, c.textEnd);
        EXPECT_NEAR(place.x(), c.place.x(), 1e-9);
        EXPECT_NEAR(place.y(), c.place.y(), 1e-9);
        EXPECT_NEAR(place.width(), c.place.width(), 1e-9);
        EXPECT_NEAR(place.height(), c.place.height(), 1e-9);
    }

    // The later pages of a job keep the first page's scale.
    PrintLayout::Conditions half;
    half.fit = false;
    half.size = 50;
    EXPECT_EQ(PrintLayout::PicturePlace(page, {1000, 1000}, half, 0.48, 660), QRectF(2160, 3060, 480, 480));
    // No border: the whole page.
    const PrintLayout::Area none = PrintLayout::AreaOf(page, 0);
    EXPECT_EQ(QRectF(none.BX, none.BY, none.AW, none.AH), QRectF(0, 0, 4800, 6600));
    // Corners are truncated, not the width.
    EXPECT_EQ(PrintLayout::Drawn({10.7, 20.2, 100.6, 50.9}), QRect(10, 20, 101, 51));
    EXPECT_TRUE(PrintLayout::PicturePlace(page, {}, {}, 1, 660).isEmpty());
}

TEST(PrintLayout, LineWriterSplits) {
    struct Case {
        const char* what;
        QString line;
        double limit;
        QStringList lines;
    };
    const Case cases[] = {
        {"fits", "aaa bbb", 70, {"aaa bbb"}},
        {"at the last blank that fits", "aaa bbb ccc", 75, {"aaa ", "bbb ccc"}},
        {"at a blank before a last word too long", "aaa bbbbbbbb", 75, {"aaa ", "bbbbbbb", "b"}},
        {"a first word too wide by characters", "abcdefghij klm", 35, {"abc", "def", "ghi", "j ", "klm"}},
        {"by characters up to the limit itself", "abcd", 30, {"abc", "d"}},
        {"a leading blank by characters", "  abcd", 30, {"  a", "bcd"}},
        {"one character wider than the limit as it is", "W", 50, {"W"}},
        {"a wide character first", "Wab", 50, {"W", "ab"}},
        {"a wide character after a blank", "ab W", 50, {"ab ", "W"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSheets sheets;
        PrintLayout::Writer w(sheets, 5, 0, 0);
        w.WriteLine(c.line, c.limit, 1000);
        QStringList expected;
        for (int i = 0; i < c.lines.size(); ++i) expected << QStringLiteral("5,%1 %2").arg(i * 12).arg(c.lines[i]);
        EXPECT_EQ(sheets.log, expected);
        EXPECT_DOUBLE_EQ(w.Y, 12.0 * c.lines.size());
    }
}

TEST(PrintLayout, WritersStartSheets) {
    FakeSheets sheets;
    PrintLayout::Writer w(sheets, 0, 0, 7);
    // Lines end at CR; a LF after it and the blanks opening the next line go,
    // and the rest after the last CR (empty here) is a line too.
    w.WriteText(QStringLiteral("one\r\n  two\rthree\r\n"), 1000, 30);
    EXPECT_EQ(sheets.log, (QStringList{"0,0 one", "0,12 two", "0,24 three", "sheet", "0,7 "}));
    EXPECT_DOUBLE_EQ(w.Y, 19);
    // A bottom limit of 0 ends the sheet after the line.
    sheets.log.clear();
    w.WriteLine(QStringLiteral("[next page]"), 1000, 0);
    EXPECT_EQ(sheets.log, (QStringList{"0,19 [next page]", "sheet"}));
    EXPECT_DOUBLE_EQ(w.Y, 7);
}
