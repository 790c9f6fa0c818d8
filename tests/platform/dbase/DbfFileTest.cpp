// dBase tables: what we write is what another dBase reader (dbfread) sees,
// memos go to new blocks, damaged files are named and never written.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QProcess>

#include "DbfFile.h"
#include "TestSupport.h"

namespace {

using Dbf::FieldDef;

QList<FieldDef> PageFields() {
    return {{"FILE_NAME", 'C', 20, 0}, {"FILE_SIZE", 'N', 12, 0}, {"FILE_DATE", 'D', 8, 0},
            {"PRICE", 'N', 8, 2},      {"NOTE", 'M', 10, 0},      {"DONE", 'L', 1, 0}};
}

// dbfread's view of a table: one line per record (deleted ones marked),
// fields as name=repr(value).
QString ReadBack(const QString& path) {
    // load=True fills both t.records and t.deleted, so live records print first as R lines and
    // deleted ones after them as D lines; %r prints Python reprs, which is why strings come back
    // quoted and dates as datetime.date(...).
    const char* script =
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], load=True)\n"
        "print('VERSION', hex(t.header.dbversion), t.encoding)\n"
        "for tag, rows in (('R', t.records), ('D', t.deleted)):\n"
        "    for r in rows:\n"
        "        print(tag, ' '.join('%s=%r' % (k, v) for k, v in r.items()))\n";
    QProcess p;
    // The table path reaches the script as sys.argv[1]; if python3 or dbfread is missing, the
    // traceback or empty output becomes the compared text, so the expectation fails showing why.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    p.waitForFinished(30000);
    // Standard error is appended so a Python failure shows up in the comparison; trimming drops
    // the last newline, so expected texts end without one.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

}  // namespace

TEST(DbfFile, DbfreadReadsTypesCzechTextMemosAndDeletedRecords) {
    TestDir dir;
    const QString path = dir.file("images.dbf");
    QString error;
    ASSERT_TRUE(Dbf::Table::Create(path, PageFields(), &error)) << error.toStdString();
    // Create leaves no .cpg file beside the table, so the encoding dbfread reports below comes
    // from the .dbf alone.
    EXPECT_FALSE(QFile::exists(dir.file("images.cpg")));
    Dbf::Table t;
    ASSERT_TRUE(t.Open(path, true)) << t.Error().toStdString();
    // Record 0 sets every field: the Czech letters must survive the table's encoding, and the
    // memo's CR LF must come back unchanged, which dbfread shows as \r\n in its repr.
    ASSERT_TRUE(t.Write(0, {QStringLiteral("žluťoučký.jpg"), qint64(300000), QDate(2023, 5, 17), 12.5,
                            QStringLiteral("Příliš\r\nkůň"), true}));
    ASSERT_TRUE(t.Write(1, {QStringLiteral("b.jpg"), QVariant(), QVariant(), QVariant(), QVariant(), false}));
    // A null logical reads as None while false above reads as False, so the two are stored
    // differently.
    ASSERT_TRUE(t.Write(2, {QStringLiteral("gone.jpg"), qint64(1), QVariant(), QVariant(), QStringLiteral("x"), QVariant()}));
    // Marked after writing, so its values stay readable: dbfread lists it under deleted with
    // FILE_SIZE=1 and NOTE='x'.
    ASSERT_TRUE(t.SetDeleted(2, true));
    t.Close();

    const QString out = ReadBack(path);
    EXPECT_EQ(out,
              QStringLiteral(
                  "VERSION 0x83 cp1250\n"
                  "R FILE_NAME='žluťoučký.jpg' FILE_SIZE=300000 FILE_DATE=datetime.date(2023, 5, 17) PRICE=12.5 "
                  "NOTE='Příliš\\r\\nkůň' DONE=True\n"
                  "R FILE_NAME='b.jpg' FILE_SIZE=None FILE_DATE=None PRICE=None NOTE=None DONE=False\n"
                  "D FILE_NAME='gone.jpg' FILE_SIZE=1 FILE_DATE=None PRICE=None NOTE='x' DONE=None"))
        << out.toStdString();

    // And we read back what we wrote.
    ASSERT_TRUE(t.Open(path, false));
    QVector<QVariant> v;
    bool deleted = false;
    ASSERT_TRUE(t.Read(0, v, &deleted));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(v[0].toString(), QStringLiteral("žluťoučký.jpg"));
    EXPECT_EQ(v[1].toLongLong(), 300000);
    EXPECT_EQ(v[2].toDate(), QDate(2023, 5, 17));
    EXPECT_DOUBLE_EQ(v[3].toDouble(), 12.5);
    EXPECT_EQ(v[4].toString(), QStringLiteral("Příliš\r\nkůň"));
    ASSERT_TRUE(t.Read(2, v, &deleted));
    EXPECT_TRUE(deleted);
}

TEST(DbfFile, AChangedMemoGoesToNewBlocksAndAnUnchangedOneKeepsItsBlocks) {
    TestDir dir;
    const QString path = dir.file("t.dbf");
    ASSERT_TRUE(Dbf::Table::Create(path, {{"A", 'C', 5, 0}, {"NOTE", 'M', 10, 0}}, nullptr));
    Dbf::Table t;
    ASSERT_TRUE(t.Open(path, true));
    const QString long600 = QString(600, u'x');
    ASSERT_TRUE(t.Write(0, {QStringLiteral("a"), long600}));
    const QByteArray memo1 = dir.read("t.dbt");
    // 600 characters plus two 0x1A terminators make 602 bytes, which need blocks 1 and 2 after
    // header block 0: 3 × 512 = 1536 bytes.
    EXPECT_EQ(memo1.size(), 3 * 512);  // block 0, then 602 bytes in two blocks
    EXPECT_EQ(memo1.mid(512 + 600, 2), QByteArray("\x1a\x1a"));
    // Only the low byte of the next free block is checked: blocks 0 to 2 are taken, so it is 3.
    EXPECT_EQ(static_cast<unsigned char>(memo1[0]), 3);  // next free block

    ASSERT_TRUE(t.Write(0, {QStringLiteral("b"), long600}));  // memo unchanged
    // The same 600 characters beside a changed A leave the memo file byte for byte the same: an
    // unchanged memo gets no new blocks and keeps its pointer.
    EXPECT_EQ(dir.read("t.dbt"), memo1);
    ASSERT_TRUE(t.Write(0, {QStringLiteral("b"), QStringLiteral("short")}));
    const QByteArray memo2 = dir.read("t.dbt");
    // The memo "short" would fit in blocks 1 and 2, yet they are left as they were and it is
    // appended as block 3.
    EXPECT_EQ(memo2.left(512 * 3).mid(512), memo1.mid(512));  // old blocks untouched
    EXPECT_EQ(memo2.size(), 4 * 512);
    QVector<QVariant> v;
    ASSERT_TRUE(t.Read(0, v));
    EXPECT_EQ(v[1].toString(), QStringLiteral("short"));
    ASSERT_TRUE(t.Write(0, {QStringLiteral("b"), QString()}));
    ASSERT_TRUE(t.Read(0, v));
    EXPECT_TRUE(v[1].isNull());
}

TEST(DbfFile, ReadsAndContinuesADbaseIVMemoFile) {
    TestDir dir;
    // A dBase IV table built by hand: version 0x8B, one memo field, memo
    // blocks of 512 bytes with their FF FF 08 00 + length header.
    QByteArray dbf(32 + 2 * 32 + 1, '\0');
    dbf[0] = char(0x8B);
    dbf[4] = 1;                                      // one record
    // 32 bytes of table header, two 32-byte field descriptors and the 0x0D terminator make 97,
    // which fits in the low byte, so byte 9 stays 0.
    dbf[8] = char(dbf.size());                       // header length
    dbf[10] = 1 + 4 + 10;                            // record length
    dbf[29] = char(200);
    // A descriptor holds its name from its first byte, zero-padded because the array starts
    // zero-filled, its type at 11 and its length at 16.
    auto field = [&](int at, const char* name, char type, int len) {
        memcpy(dbf.data() + at, name, strlen(name));
        dbf[at + 11] = type;
        dbf[at + 16] = char(len);
    };
    field(32, "NAME", 'C', 4);
    field(64, "NOTE", 'M', 10);
    dbf[96] = 0x0D;
    // The record: a space as the live flag, "p1  " for NAME, the memo pointer to block 1 as ten
    // right-aligned characters, then 0x1A ending the data.
    dbf += QByteArray(" p1  ") + QByteArray("         1") + QByteArray("\x1a");
    QByteArray dbt(512, '\0');
    dbt[0] = 2;
    dbt[20] = 0, dbt[21] = 2;  // block size 512
    // The length is passed because the literal holds a NUL; without it the array would end after
    // FF FF 08.
    QByteArray memo("\xff\xff\x08\x00", 4);
    const QByteArray text = "Star\xe1 pozn\xe1mka";  // Stará poznámka
    // The stored length counts the 8 header bytes: 14 bytes of text give 22, held in the low byte
    // of a four-byte field.
    memo += char(text.size() + 8) + QByteArray(3, '\0') + text;
    dbt += memo + QByteArray(512 - memo.size(), '\0');
    dir.write("iv.dbf", dbf);
    dir.write("iv.dbt", dbt);

    Dbf::Table t;
    ASSERT_TRUE(t.Open(dir.file("iv.dbf"), true)) << t.Error().toStdString();
    QVector<QVariant> v;
    ASSERT_TRUE(t.Read(0, v));
    EXPECT_EQ(v[0].toString(), QStringLiteral("p1"));
    EXPECT_EQ(v[1].toString(), QStringLiteral("Stará poznámka"));
    ASSERT_TRUE(t.Write(0, {QStringLiteral("p1"), QStringLiteral("Nová")}));
    ASSERT_TRUE(t.Read(0, v));
    EXPECT_EQ(v[1].toString(), QStringLiteral("Nová"));
    t.Close();
    // The new memo took block 2, the free block named in the header, at 2 × 512 = 1024, and it
    // carries the same FF FF 08 00 header as the memo that was there.
    EXPECT_EQ(dir.read("iv.dbt").mid(1024, 4), QByteArray("\xff\xff\x08\x00", 4));  // its own form
    EXPECT_EQ(static_cast<unsigned char>(dir.read("iv.dbf")[0]), 0x8B);
}

TEST(DbfFile, DamagedFilesAreNamedWithTheirFaultAndLeftAsTheyWere) {
    TestDir dir;
    const QString good = dir.file("good.dbf");
    ASSERT_TRUE(Dbf::Table::Create(good, {{"A", 'C', 5, 0}, {"NOTE", 'M', 10, 0}}, nullptr));
    {
        Dbf::Table t;
        ASSERT_TRUE(t.Open(good, true));
        ASSERT_TRUE(t.Write(0, {QStringLiteral("a"), QStringLiteral("memo")}));
    }
    const QByteArray base = dir.read("good.dbf");
    const QByteArray memo = dir.read("good.dbt");
    struct Case {
        const char* what;
        std::function<void(QByteArray&, QByteArray&)> damage;
        const char* fault;
    };
    // Each case damages one place in copies of a good table; fault is text the error must hold
    // besides "damaged". In "count" the file holds one record but claims 9; in "memo pointer" size
    // − 11 is where the last record's ten pointer characters start, just before the trailing 0x1A.
    const Case cases[] = {
        {"version", [](QByteArray& d, QByteArray&) { d[0] = 0x42; }, "version byte"},
        {"header length", [](QByteArray& d, QByteArray&) { d[8] = 40, d[9] = 0; }, "header length"},
        {"record length", [](QByteArray& d, QByteArray&) { d[10] = 7; }, "record length"},
        {"count", [](QByteArray& d, QByteArray&) { d[4] = 9; }, "shorter than its 9 records"},
        {"type", [](QByteArray& d, QByteArray&) { d[32 + 11] = 'X'; }, "unknown type"},
        {"terminator", [](QByteArray& d, QByteArray&) { d[96] = 'Z'; }, "not terminated"},
        {"truncated", [](QByteArray& d, QByteArray&) { d.truncate(20); }, "shorter than a dBase header"},
        {"memo file", [](QByteArray&, QByteArray& m) { m.clear(); }, "memo file"},
        {"memo pointer", [](QByteArray& d, QByteArray&) { d.replace(d.size() - 11, 10, "        77"); }, "beyond its memo file"},
    };
    for (const Case& c : cases) {
        QByteArray d = base, m = memo;
        c.damage(d, m);
        dir.write("bad.dbf", d);
        // A bad.dbt left by an earlier case would otherwise still be there for the case that
        // empties the memo file.
        QFile::remove(dir.file("bad.dbt"));
        if (!m.isEmpty()) dir.write("bad.dbt", m);
        Dbf::Table t;
        // The fault may surface at Open, at Read or only at Write; ok stays true only if all three
        // succeed.
        bool ok = t.Open(dir.file("bad.dbf"), true);
        if (ok) {
            QVector<QVariant> v;
            ok = t.Read(0, v) && t.Write(0, {QStringLiteral("b"), QStringLiteral("new")});
        }
        t.Close();
        EXPECT_FALSE(ok) << c.what;
        EXPECT_TRUE(t.Error().contains(QLatin1String("damaged")) && t.Error().contains(QLatin1String(c.fault)))
            << c.what << ": " << t.Error().toStdString();
        // Both files must stay exactly as damaged: a refused table gets no write at all, not even
        // to its header.
        EXPECT_EQ(dir.read("bad.dbf"), d) << c.what;
        if (!m.isEmpty()) {
            EXPECT_EQ(dir.read("bad.dbt"), m) << c.what;
        }
    }
}

TEST(DbfFile, RefusesWhatADbaseEngineRefusesWithoutWriting) {
    const struct {
        FieldDef field;
        bool ok;
    } defs[] = {
        {{"__SLO_ST", 'C', 10, 0}, true}, {{"NOTE", 'C', 254, 0}, true},  {{"NOTE", 'C', 255, 0}, false},
        {{"NOTE", 'C', 0, 0}, false},     {{"YEAR", 'N', 20, 0}, true},   {{"YEAR", 'N', 21, 0}, false},
        {{"A=B", 'C', 5, 0}, false},      {{"A;B", 'C', 5, 0}, false},    {{"ELEVENCHARS", 'C', 5, 0}, false},
        {{"lower", 'C', 5, 0}, false},    {{"ČÍSLO", 'C', 5, 0}, false},  {{"", 'C', 5, 0}, false},
        {{"X", 'Q', 5, 0}, false},        {{"P", 'N', 8, 2}, true},       {{"P", 'N', 3, 2}, false},
    };
    // Character width 254 passes and 255 or 0 fail, numeric width 20 passes and 21 fails; names
    // with = or ;, over ten characters, lower case, non-ASCII or empty fail; type Q fails; two
    // decimals fit width 8 but not 3.
    for (const auto& d : defs)
        EXPECT_EQ(Dbf::CheckField(d.field).isEmpty(), d.ok) << d.field.name.toStdString() << " " << d.field.length;

    TestDir dir;
    const QString path = dir.file("t.dbf");
    ASSERT_TRUE(Dbf::Table::Create(path, {{"NAME", 'C', 5, 0}, {"YEAR", 'N', 4, 0}, {"NOTE", 'M', 10, 0}}, nullptr));
    Dbf::Table t;
    ASSERT_TRUE(t.Open(path, true));
    ASSERT_TRUE(t.Write(0, {QStringLiteral("ok"), qint64(1999), QVariant()}));
    const QByteArray before = dir.read("t.dbf"), memoBefore = dir.read("t.dbt");
    // Each row breaks one rule: seven characters in a NAME of width 5, non-Latin letters, 12345 in
    // a YEAR of width 4 beside a memo, text in a number field, and a memo of non-Latin letters.
    const QVector<QVariant> refused[] = {
        {QStringLiteral("toolong"), qint64(1), QVariant()},
        {QStringLiteral("日本"), qint64(1), QVariant()},
        {QStringLiteral("a"), qint64(12345), QStringLiteral("memo that must not be written")},
        {QStringLiteral("a"), QStringLiteral("x"), QVariant()},
        {QStringLiteral("a"), qint64(1), QStringLiteral("ё日本")},
    };
    // Each row is tried over record 0 and as a new record 1; unchanged files afterwards show that
    // neither a record, an appended record nor a memo block was written, not even for the row
    // whose only fault is YEAR.
    for (const auto& values : refused) {
        EXPECT_FALSE(t.Write(0, values));
        EXPECT_FALSE(t.Write(1, values));
    }
    t.Close();
    EXPECT_EQ(dir.read("t.dbf"), before);
    EXPECT_EQ(dir.read("t.dbt"), memoBefore);
}
