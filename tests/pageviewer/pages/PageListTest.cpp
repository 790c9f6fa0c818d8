// Keys, orders and titles of the page list, without widgets.
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "PageList.h"

using namespace PageList;

TEST(PageList, TenCharacterNumbers) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "0000000000"},          {3000, "0000003000"},        {-123, "000000-123"},
        {2147483647, "2147483647"}, {-2147483648LL, "9999999999"},  // 11 characters
        {12345678901LL, "9999999999"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(TenCharNumber(n), QLatin1String(text)) << n;
}

TEST(PageList, SortKeys) {
    PageFile big{QStringLiteral("p.jpg"), (qint64(1) << 32) + 5, {}};   // only the low 32 bits count
    PageFile huge{QStringLiteral("q.jpg"), 0xFFFFFFF0LL, {}};            // negative when signed
    EXPECT_EQ(SortKey(big, BySize, 1), QStringLiteral("0000000005"));
    EXPECT_EQ(SortKey(huge, BySize, 1), QStringLiteral("0000000-16"));
    const PageFile spaced{QStringLiteral("x y.jpg"), 0, {}};
    EXPECT_EQ(SortKey(spaced, ByIndex, 2), QStringLiteral("_y.jpg____"));
    EXPECT_EQ(SortKey(spaced, ByIndex, 12), QStringLiteral("__________"));
    EXPECT_EQ(SortKey({QStringLiteral("abcdefghijklmno.jpg"), 0, {}}, ByIndex, 3), QStringLiteral("cdefghijkl"));
    // 17 May 2023 13:45:31 local: the DOS stamp keeps two-second steps.
    const QDateTime t(QDate(2023, 5, 17), QTime(13, 45, 31));
    EXPECT_EQ(PackedDateTime(t), qint32((43u << 25) | (5u << 21) | (17u << 16) | (13u << 11) | (45u << 5) | 15u));
    EXPECT_EQ(SortKey({QStringLiteral("d.jpg"), 0, t}, ByDate, 1), TenCharNumber(PackedDateTime(t)));
    // From 2044 on the stamp is negative as a signed number.
    EXPECT_LT(PackedDateTime(QDateTime(QDate(2045, 1, 1), QTime(0, 0))), 0);
}

// Equal keys fall back to the names, without regard to case.
TEST(PageList, KeyedOrderFallsBackToNames) {
    const QList<PageFile> files = {
        {QStringLiteral("b.jpg"), 3000, {}},
        {QStringLiteral("A.jpg"), 3000, {}},
        {QStringLiteral("c.jpg"), 20, {}},
    };
    EXPECT_EQ(SortKeyed(files, BySize, 1),
              (QStringList{QStringLiteral("c.jpg"), QStringLiteral("A.jpg"), QStringLiteral("b.jpg")}));
}

// One character decides; a name too short for the position comes first.
TEST(PageList, OrderByCharacterAt) {
    const QStringList names = {QStringLiteral("xa.jpg"), QStringLiteral("x y.jpg"), QStringLiteral("z"),
                               QStringLiteral("x.jpg"), QStringLiteral("wA.jpg")};
    EXPECT_EQ(SortByCharAt(names, 2), (QStringList{QStringLiteral("z"), QStringLiteral("x y.jpg"),
                                                    QStringLiteral("x.jpg"), QStringLiteral("wA.jpg"),
                                                    QStringLiteral("xa.jpg")}));
}

TEST(PageList, TitlesAndCompanionFiles) {
    EXPECT_EQ(ShortTitle(QStringLiteral("C:\\abcdefghij\\klmnopqrstuvwxyz\\")),
              QStringLiteral("C:\\...defghij\\klmnopqrstuvwxyz\\"));
    const QString d25 = QStringLiteral("C:\\abcdefghij\\klmnopqrst\\");
    ASSERT_EQ(d25.size(), 25);
    EXPECT_EQ(ShortTitle(d25), d25);
    EXPECT_EQ(CompanionFile(QStringLiteral("E:\\p\\p001.jpg"), QStringLiteral("scr")), QStringLiteral("E:\\p\\p001.scr"));
    EXPECT_EQ(CompanionFile(QStringLiteral("E:\\p.d\\page"), QStringLiteral("txt")), QStringLiteral("E:\\p.d\\page.txt"));
}

// Names are looked up without regard to case, but where two pages differ in
// case only (a Linux directory can hold both) the exact one is found.
TEST(PageList, IndexOfTextPrefersTheExactName) {
    const QStringList items = {QString(), QStringLiteral("P1.jpg"), QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg")};
    const std::pair<const char*, int> cases[] = {
        {"p1.jpg", 2}, {"P1.jpg", 1}, {"P1.JPG", 1}, {"P2.JPG", 3}, {"p3.jpg", -1}, {"", 0},
    };
    for (const auto& [name, index] : cases) EXPECT_EQ(IndexOfText(items, QLatin1String(name)), index) << name;
}
