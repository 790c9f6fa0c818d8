// Paradox page tables as other programs leave them: memos held in the
// record, in a shared block and in blocks of their own of the ".mb", and
// memo pointers that lead nowhere, named rather than read or crashed on;
// tables the copies write, what their writing costs and a full disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <functional>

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

// pxlib ends the ".mb" with the last blob's bytes rather than a whole
// block of 4 kB: a memo in a block of its own at the end still reads.
TEST(ParadoxTable, AMemoInAShortLastBlockReads) {
    TestDir dir;
    const QString note = QString(QStringLiteral("Kůň v poli. ")).repeated(200);
    ASSERT_TRUE(WriteParadoxPages(dir.path(), {{"a.jpg", 1, 10, QStringLiteral("x"), note}}));
    ASSERT_NE(dir.read(QStringLiteral("images.mb")).size() % 4096, 0);
    QList<Dbf::FieldDef> fields;
    QVector<QVector<QVariant>> records;
    QString error;
    ASSERT_TRUE(Paradox::ReadTable(dir.file(QStringLiteral("images.db")), fields, records, &error)) << error.toStdString();
    EXPECT_EQ(records.value(0).value(4).toString(), note);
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

namespace {

void PutLe16(QByteArray& bytes, int at, int value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

int Le16(const QByteArray& bytes, int at) {
    return int(static_cast<unsigned char>(bytes[at])) | int(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

}  // namespace

// Tables pxlib wrote, then cut or overwritten the way a broken copy or a
// crashed writer leaves them. Each is named as damaged before pxlib sees
// it: pxlib would smash its stack on an oversized number field, walk a
// looping block chain for ever, or read records past their buffer.
TEST(ParadoxTable, ADamagedTableIsNamedBeforePxlibReadsIt) {
    // Field descriptors of a version 7 table follow the two headers.
    constexpr int kFields = 0x78;
    struct Case {
        const char* what;
        bool numbers;  // the table with a number field, else the page table
        std::function<void(QByteArray&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"block chain back to itself", false, [](QByteArray& b) { PutLe16(b, Le16(b, 2), 1); },
         "chain of data blocks comes back to block 1"},
        {"176 bytes: header cut, its block inside it and back to itself", false,
         [](QByteArray& b) {
             b.truncate(176);
             PutLe16(b, 2, 170);
             PutLe16(b, 170, 1);
         },
         "field descriptors run past its header"},
        {"number field of 200 bytes, record length to match", true,
         [](QByteArray& b) {
             b[kFields + 1] = char(200);
             PutLe16(b, 0, Le16(b, 0) + 192);
         },
         "field 1 has the type 0x06 with the size 200"},
        {"alpha field longer than the record", false, [](QByteArray& b) { b[kFields + 1] = char(255); },
         "record length 70 does not match its fields (313)"},
        {"memo field longer than the record", false, [](QByteArray& b) { b[kFields + 9] = char(250); },
         "record length 70 does not match its fields (300)"},
        {"record count at the edge of int", false, [](QByteArray& b) { PutLe16(b, 6, 0xFFFF), PutLe16(b, 8, 0x7FFF); },
         "its header counts 2147483647 records, its data blocks hold 2"},
        {"next block beyond the file", false, [](QByteArray& b) { PutLe16(b, Le16(b, 2), 9); },
         "data block 9 is beyond its 1 blocks"},
        {"last block cut", false, [](QByteArray& b) { b.truncate(Le16(b, 2) + 6 + 70); },
         "data block 1 is cut short"},
        {"no end to the table name", false, [](QByteArray& b) { b.replace(kFields + 5 * 6 + 4, 261, QByteArray(261, 'T')); },
         "table name is not terminated"},
        {"unknown field type", false, [](QByteArray& b) { b[kFields + 2] = char(0x30); },
         "field 2 has the type 0x30"},
        {"an index, not a table", false, [](QByteArray& b) { b[4] = 1; }, "file type 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDir dir;
        const QString table = dir.file(QStringLiteral("images.db"));
        if (c.numbers) {
            QString error;
            ASSERT_TRUE(Paradox::ReplaceTable(table, {{QStringLiteral("PRICE"), 'N', 20, 4}},
                                              {{-1.5}, {-2.25}, {QVariant()}}, &error))
                << error.toStdString();
        } else {
            ASSERT_TRUE(WriteParadoxPages(dir.path(), {{"a.jpg", 1, 10, QStringLiteral("Plzeň"), QStringLiteral("x")},
                                                       {"b.jpg", 2, 20, QStringLiteral("Brno"), QString()}}));
        }
        QList<Dbf::FieldDef> fields;
        QVector<QVector<QVariant>> records;
        QString error;
        ASSERT_TRUE(Paradox::ReadTable(table, fields, records, &error)) << error.toStdString();
        QByteArray bytes = dir.read(QStringLiteral("images.db"));
        c.damage(bytes);
        dir.write(QStringLiteral("images.db"), bytes);
        EXPECT_FALSE(Paradox::ReadTable(table, fields, records, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("The table %1 is damaged: ").arg(table))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

// A key in the header (or bytes overwritten where it lies) is refused
// before pxlib tries it: a wrong key decrypts any chain of blocks.
TEST(ParadoxTable, AnEncryptedTableIsRefused) {
    TestDir dir;
    ASSERT_TRUE(WriteParadoxPages(dir.path(), {{"a.jpg", 1, 10, QStringLiteral("x"), QStringLiteral("y")}}));
    for (const int at : {0x25, 0x5C}) {
        QByteArray bytes = dir.read(QStringLiteral("images.db"));
        bytes[at] = char(bytes[at] ^ 0x01);
        const QString table = dir.write(QStringLiteral("locked.db"), bytes);
        QList<Dbf::FieldDef> fields;
        QVector<QVector<QVariant>> records;
        QString error;
        EXPECT_FALSE(Paradox::ReadTable(table, fields, records, &error));
        EXPECT_EQ(error, QStringLiteral("The Paradox table %1 is protected by a password and cannot be read").arg(table)) << at;
    }
}

namespace {

// The read and write system calls this thread has made, as the kernel counts them.
qint64 ThreadReadsAndWrites() {
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    qint64 calls = 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("syscr:") || line.startsWith("syscw:")) calls += line.mid(6).trimmed().toLongLong();
    return calls;
}

}  // namespace

// pxlib seeks, reads back and rewrites headers for every record it puts;
// a table written by the copy goes to the disk whole, so its reads and
// writes do not grow with its records beyond reading it back. pxlib and
// the checks of the table's structure read the table written.
TEST(ParadoxTable, AWrittenTableCostsNoSystemCallsPerRecord) {
    TestDir dir;
    const QString table = dir.file(QStringLiteral("copy.db"));
    const QList<Dbf::FieldDef> fields{{QStringLiteral("ID"), 'I', 4, 0},
                                      {QStringLiteral("NAME"), 'C', 40, 0},
                                      {QStringLiteral("PRICE"), 'N', 20, 4},
                                      {QStringLiteral("DAY"), 'D', 8, 0},
                                      {QStringLiteral("DONE"), 'L', 1, 0}};
    constexpr int kRecords = 3000;
    QVector<QVector<QVariant>> records;
    for (int r = 0; r < kRecords; ++r)
        records << QVector<QVariant>{qint64(r + 1), QStringLiteral("Kůň č. %1").arg(r), r * 0.25, QDate(2020, 1, 1).addDays(r),
                                     r % 2 == 0};
    const qint64 before = ThreadReadsAndWrites();
    ASSERT_GE(before, 0);
    QString error;
    ASSERT_TRUE(Paradox::ReplaceTable(table, fields, records, &error)) << error.toStdString();
    const qint64 calls = ThreadReadsAndWrites() - before;
    EXPECT_LT(calls, kRecords / 5) << calls << " reads and writes for " << kRecords << " records";

    const QStringList read = ReadParadoxTable(table);
    ASSERT_EQ(read.size(), kRecords + 1);
    EXPECT_EQ(read[0], QStringLiteral("ID|NAME|PRICE|DAY|DONE"));
    EXPECT_EQ(read[1].section(u'|', 0, 2), QStringLiteral("1|Kůň č. 0|0"));
    EXPECT_EQ(read[kRecords].section(u'|', 0, 2), QStringLiteral("3000|Kůň č. 2999|749.75"));
    QList<Dbf::FieldDef> back;
    QVector<QVector<QVariant>> rows;
    ASSERT_TRUE(Paradox::ReadTable(table, back, rows, &error)) << error.toStdString();
    ASSERT_EQ(rows.size(), kRecords);
    EXPECT_EQ(rows[kRecords - 1][3].toDate(), QDate(2020, 1, 1).addDays(kRecords - 1));
    EXPECT_EQ(rows[kRecords - 2][4].toBool(), true);
    EXPECT_EQ(rows[kRecords - 1][4].toBool(), false);
}

// Every byte of the new table is checked as it is written: a disk that
// fills up keeps the old table whole and leaves no file of the copy, and a
// user's file under the name the copy would take first is left alone.
TEST(ParadoxTable, AFullDiskKeepsTheOldTable) {
    TestDir dir;
    const QString table = dir.file(QStringLiteral("copy.db"));
    const QList<Dbf::FieldDef> fields{{QStringLiteral("ID"), 'I', 4, 0}, {QStringLiteral("NAME"), 'C', 200, 0}};
    QString error;
    ASSERT_TRUE(Paradox::ReplaceTable(table, fields, {{qint64(1), QStringLiteral("old")}}, &error)) << error.toStdString();
    const QByteArray before = dir.read(QStringLiteral("copy.db"));
    // The new table another run is writing at the first name this one
    // would take: it holds it, so it is neither swept nor taken.
    const QString lookAlike = QStringLiteral(".lv-px-") + QString::number(static_cast<quint32>(::getpid()) * 7919u, 36);
    dir.write(lookAlike, "a user's file");
    const int other = ::open(QFile::encodeName(dir.file(lookAlike)).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    QVector<QVector<QVariant>> records;
    for (int r = 0; r < 500; ++r) records << QVector<QVariant>{qint64(r), QString(150, u'x')};
    for (const long room : {0L, 4096L, 50000L}) {
        SCOPED_TRACE(room);
        bool ok = false;
        {
            DiskFull full(room);
            ok = Paradox::ReplaceTable(table, fields, records, &error);
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(QLatin1String("cannot be written"))) << error.toStdString();
        EXPECT_EQ(dir.read(QStringLiteral("copy.db")), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{lookAlike, QStringLiteral("copy.db")}));
        EXPECT_EQ(dir.read(lookAlike), "a user's file");
    }
    ::close(other);
}
