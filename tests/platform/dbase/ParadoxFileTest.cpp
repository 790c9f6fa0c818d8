// Paradox page tables as other programs leave them: memos held in the
// record, in a shared block and in blocks of their own of the ".mb", and
// memo pointers that lead nowhere, named rather than read or crashed on.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>

#include "ParadoxFile.h"
#include "ParadoxPages.h"
#include "TestSupport.h"

TEST(ParadoxTable, ReadsEveryFieldAndEachKindOfMemo) {
    TestDir dir;
    const QString shortNote = QStringLiteral("žák");                    // in the record
    const QString middleNote = QString(QStringLiteral("Kůň a dům. ")).repeated(12);   // a shared block
    const QString longNote = QString(QStringLiteral("Příliš žluťoučký kůň. ")).repeated(400);  // its own blocks
    ASSERT_TRUE(WriteParadoxPages(dir.path(), {{"a.jpg", 1, 1000, QStringLiteral("Plzeň"), shortNote},
                                               {"b.jpg", 2, 2000, QStringLiteral("Brno"), middleNote},
                                               {"c.jpg", 3, 3000, QString(), longNote},
                                               {"d.jpg", 4, 4000, QStringLiteral("Ústí"), QString()}}));
    QList<Dbf::FieldDef> fields;
    QVector<QVector<QVariant>> records;
    QString error;
    ASSERT_TRUE(Paradox::ReadTable(dir.file(QStringLiteral("images.db")), fields, records, &error))
        << error.toStdString();
    QStringList shape;
    for (const Dbf::FieldDef& f : fields) shape << QStringLiteral("%1 %2").arg(f.name, QChar(f.type));
    EXPECT_EQ(shape.join(u','), QStringLiteral("FILE_NAME C,FILE_DATE D,FILE_SIZE N,PLACE C,NOTE M"));
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0][0].toString(), QStringLiteral("a.jpg"));
    EXPECT_EQ(records[0][1].toDate(), QDate(2020, 3, 1));
    EXPECT_EQ(records[0][2].toLongLong(), 1000);
    EXPECT_EQ(records[0][3].toString(), QStringLiteral("Plzeň"));
    EXPECT_EQ(records[0][4].toString(), shortNote);
    EXPECT_EQ(records[1][4].toString(), middleNote);
    EXPECT_EQ(records[2][4].toString(), longNote);
    EXPECT_TRUE(records[2][3].isNull());
    EXPECT_TRUE(records[3][4].isNull());
}

// A memo pointer into a missing, cut or overwritten ".mb" names the table,
// the record and the field; a table whose memos all sit in the record
// needs no ".mb".
TEST(ParadoxTable, AMemoThatLeadsNowhereIsNamed) {
    struct Case {
        const char* what;
        QString note;
        int cutMbTo;        // -1: keep, 0: remove the file
        int overwriteAt;    // a byte of the ".mb" set to 0x55, or -1
        bool readable;
    };
    const QString middle = QString(QStringLiteral("poznámka ")).repeated(10);
    const Case cases[] = {
        {"memo in the record, no .mb", QStringLiteral("krátká"), 0, -1, true},
        {"memo in the .mb, no .mb", middle, 0, -1, false},
        {"cut .mb", middle, 4096, -1, false},
        {"block type overwritten", middle, -1, 4096, false},
        // pxlib gives a shared block's first memo its last entry.
        {"length in the blob entry overwritten", middle, -1, 4096 + 12 + 63 * 5 + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDir dir;
        ASSERT_TRUE(WriteParadoxPages(dir.path(), {{"a.jpg", 1, 10, QStringLiteral("x"), c.note}}));
        const QString mb = dir.file(QStringLiteral("images.mb"));
        if (c.cutMbTo == 0) {
            ASSERT_TRUE(QFile::remove(mb));
        } else if (c.cutMbTo > 0) {
            ASSERT_TRUE(QFile::resize(mb, c.cutMbTo));
        }
        if (c.overwriteAt >= 0) {
            QByteArray bytes = dir.read(QStringLiteral("images.mb"));
            ASSERT_GT(bytes.size(), c.overwriteAt);
            bytes[c.overwriteAt] = 0x55;
            dir.write(QStringLiteral("images.mb"), bytes);
        }
        QList<Dbf::FieldDef> fields;
        QVector<QVector<QVariant>> records;
        QString error;
        const bool read = Paradox::ReadTable(dir.file(QStringLiteral("images.db")), fields, records, &error);
        EXPECT_EQ(read, c.readable) << error.toStdString();
        if (read) {
            EXPECT_EQ(records.value(0).value(4).toString(), c.note);
        } else {
            EXPECT_TRUE(error.contains(QLatin1String("memo NOTE of record 1"))) << error.toStdString();
        }
    }
}
