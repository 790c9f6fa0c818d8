// A dBase table as a data set: queries on its mirror, writes that reach
// the file before the mirror, several users of one file, rebuilds that
// leave the old table whole when they fail, and a post cut short by a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include "DbfFile.h"
#include "DbfQuery.h"
#include "DbfRebuild.h"
#include "ScriptedPrompts.h"
#include "TestSupport.h"

namespace {

using Dbf::FieldDef;

// FileColumn addresses these by position: 0 FILE_NAME, 1 FILE_SIZE, 3 NOTE, 4 YEAR, 5 PLACE.
const QList<FieldDef> kFields = {{"FILE_NAME", 'C', 12, 0}, {"FILE_SIZE", 'N', 12, 0}, {"FILE_DATE", 'D', 8, 0},
                                 {"NOTE", 'M', 10, 0},      {"YEAR", 'N', 4, 0},       {"PLACE", 'C', 10, 0}};

// A page table of names, with the given records marked deleted.
QString MakeTable(const TestDir& dir, const QStringList& names, const QList<int>& deleted = {}) {
    const QString path = dir.file("images.dbf");
    QString error;
    EXPECT_TRUE(Dbf::Table::Create(path, kFields, &error)) << error.toStdString();
    Dbf::Table t;
    EXPECT_TRUE(t.Open(path, true));
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_TRUE(t.Write(i, {names[i], qint64(1000 + i), QDate(2020, 1, 1).addDays(i),
                                i % 2 ? QVariant(QStringLiteral("memo %1").arg(i)) : QVariant(), qint64(1990 + i),
                                QStringLiteral("Brno")}));
        // Marked after writing, so a deleted record keeps its values and stays visible to
        // FileColumn with withDeleted.
        if (deleted.contains(i)) {
            EXPECT_TRUE(t.SetDeleted(i, true));
        }
    }
    return path;
}

// Reads the file itself through a fresh Table rather than any query's mirror, in file order; null
// values give empty strings, and deleted records appear only with withDeleted, prefixed with "*".
QStringList FileColumn(const QString& path, int field = 0, bool withDeleted = false) {
    Dbf::Table t;
    EXPECT_TRUE(t.Open(path, false)) << t.Error().toStdString();
    QStringList out;
    QVector<QVariant> v;
    for (int r = 0; r < t.RecordCount(); ++r) {
        bool del = false;
        EXPECT_TRUE(t.Read(r, v, &del));
        if (!del || withDeleted) out << (del ? QStringLiteral("*") : QString()) + v[field].toString();
    }
    return out;
}

// An ASSERT failure here returns only from this helper, so the calling test goes on; errors are
// checked through LastError.
void OpenQuery(TDbfQuery& q, const QString& path, const QString& tail = {}) {
    q.SetReportErrors(false);
    q.SetTable(path, path);
    q.SetSQL(QStringLiteral("select * from '%1'%2").arg(path, tail));
    ASSERT_TRUE(q.Open()) << q.LastError().toStdString();
}

QStringList Names(TDbfQuery& q) {
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) out << q.FieldByName(QStringLiteral("FILE_NAME"))->AsString();
    return out;
}

}  // namespace

TEST(DbfQuery, QueriesTheMirrorAndWritesTheFileFirst) {
    TestDir dir;
    const QString path = MakeTable(dir, {"c.jpg", "a.jpg", "b.jpg"}, {2});
    TDbfQuery q;
    // Dates run c 01-01, a 01-02, b 01-03: a matches by date, c by YEAR 1990, and b would match by
    // date but is deleted.
    OpenQuery(q, path, QStringLiteral(" where FILE_DATE >= '2020-01-02' or YEAR = 1990 order by FILE_NAME"));
    EXPECT_EQ(Names(q), (QStringList{"a.jpg", "c.jpg"}));  // the deleted record is not there
    EXPECT_FALSE(q.FieldNames().contains(TDbfQuery::RecordColumn));
    EXPECT_EQ(q.FindField(QStringLiteral("FILE_DATE"))->DataType(), TFieldType::Date);
    EXPECT_EQ(q.FindField(QStringLiteral("NOTE"))->DataType(), TFieldType::Memo);
    EXPECT_TRUE(q.CanModify());

    // First is a.jpg, file record 1; the file's live records are c then a, so PLACE reads Brno,
    // Plzeň, and a's memo "memo 1" is replaced while c, with even i, has none.
    q.First();
    ASSERT_TRUE(q.Edit());
    q.FieldByName(QStringLiteral("PLACE"))->SetAsString(QStringLiteral("Plzeň"));
    q.FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("nová poznámka"));
    ASSERT_TRUE(q.Post()) << q.LastError().toStdString();
    EXPECT_EQ(FileColumn(path, 5), (QStringList{"Brno", "Plzeň"}));
    EXPECT_EQ(FileColumn(path, 3), (QStringList{"", "nová poznámka"}));

    ASSERT_TRUE(q.Append());
    q.FieldByName(QStringLiteral("FILE_NAME"))->SetAsString(QStringLiteral("d.jpg"));
    q.FieldByName(QStringLiteral("FILE_DATE"))->SetAsDate(QDate(1999, 12, 31));
    ASSERT_TRUE(q.Post());
    // The append becomes file record 3; deleted b stays at 2, so the live records read c, a, d.
    EXPECT_EQ(FileColumn(path), (QStringList{"c.jpg", "a.jpg", "d.jpg"}));

    ASSERT_TRUE(q.Locate(QStringLiteral("FILE_NAME"), QStringLiteral("c.jpg")));
    ASSERT_TRUE(q.Delete());
    // Delete marks c in the file, and all four records appear in file order.
    EXPECT_EQ(FileColumn(path, 0, true), (QStringList{"*c.jpg", "a.jpg", "*b.jpg", "d.jpg"}));

    // A value the field cannot hold changes neither the file nor the mirror.
    const QByteArray before = dir.read("images.dbf");
    q.First();
    ASSERT_TRUE(q.Edit());
    q.FieldByName(QStringLiteral("YEAR"))->SetAsInteger(123456);
    // YEAR is 4 wide, so 123456 cannot be stored: Post fails and the file keeps its bytes.
    EXPECT_FALSE(q.Post());
    EXPECT_TRUE(q.LastError().contains(QLatin1String("does not fit"))) << q.LastError().toStdString();
    q.Cancel();
    EXPECT_EQ(dir.read("images.dbf"), before);
    q.Close();
    // Reopening reads the file afresh, so an empty result shows the value never reached it.
    OpenQuery(q, path, QStringLiteral(" where YEAR = 123456"));
    EXPECT_TRUE(q.IsEmpty());
}

TEST(DbfQuery, AResultWithoutRecordNumbersIsReadOnlyAndOnlyOneSelectRuns) {
    TestDir dir;
    const QString path = MakeTable(dir, {"a.jpg"});
    TDbfQuery q;
    OpenQuery(q, path);
    q.Close();
    // A computed column leaves the result read-only even though FILE_NAME comes straight from the
    // file.
    q.SetSQL(QStringLiteral("select FILE_NAME, YEAR + 1 as NEXT from '%1'").arg(path));
    ASSERT_TRUE(q.Open());
    EXPECT_FALSE(q.CanModify());
    // Each is refused at Open: a delete, two statements at once, an update and a misspelled
    // select; arg is applied only where the text has %1.
    for (const char* bad : {"delete from '%1'", "select 1; select 2", "update '%1' set YEAR = 1", "selec * from '%1'"}) {
        q.Close();
        const QString text = QString::fromLatin1(bad);
        q.SetSQL(text.contains(QLatin1String("%1")) ? text.arg(path) : text);
        EXPECT_FALSE(q.Open()) << bad;
    }
    // YEAR still 1990 shows neither the delete nor the update ran.
    EXPECT_EQ(FileColumn(path, 4), QStringList{"1990"});
}

TEST(DbfQuery, TwoUsersOfOneFileSeeEachOthersWrites) {
    TestDir dir;
    const QString path = MakeTable(dir, {"a.jpg", "b.jpg"});
    TDbfQuery q1, q2;
    OpenQuery(q1, path);
    OpenQuery(q2, path);
    q1.First();
    ASSERT_TRUE(q1.Edit());
    q1.FieldByName(QStringLiteral("PLACE"))->SetAsString(QStringLiteral("one"));
    ASSERT_TRUE(q1.Post());
    // q2 edits the other record on its stale mirror: both changes stay.
    q2.Last();
    ASSERT_TRUE(q2.Edit());
    q2.FieldByName(QStringLiteral("YEAR"))->SetAsInteger(2000);
    // q2's mirror still holds record 0 with the old PLACE; q1's change survives, so q2's post did
    // not write record 0 from that mirror.
    ASSERT_TRUE(q2.Post()) << q2.LastError().toStdString();
    EXPECT_EQ(FileColumn(path, 5), (QStringList{"one", "Brno"}));
    EXPECT_EQ(FileColumn(path, 4), (QStringList{"1990", "2000"}));
    ASSERT_TRUE(q1.Refresh());
    q1.Last();
    EXPECT_EQ(q1.FieldByName(QStringLiteral("YEAR"))->AsInteger(), 2000);
    // A record one user deleted cannot be posted by the other.
    q1.First();
    ASSERT_TRUE(q1.Delete());
    q2.First();
    ASSERT_TRUE(q2.Edit());
    q2.FieldByName(QStringLiteral("YEAR"))->SetAsInteger(1);
    // q2's mirror still lists a.jpg, but the file marks it deleted, so the post is refused.
    EXPECT_FALSE(q2.Post());
    q2.Cancel();
    EXPECT_EQ(FileColumn(path), QStringList{"b.jpg"});
}

TEST(DbfQuery, TheProductionIndexIsLetGoOnceAtTheFirstWrite) {
    // The index is set aside as images.mdx.bak; a backup the user keeps
    // under that name stays, and the index takes the next free name.
    for (const bool userBackup : {false, true}) {
        SCOPED_TRACE(userBackup);
        TestDir dir;
        const QString path = MakeTable(dir, {"a.jpg"});
        QByteArray bytes = dir.read("images.dbf");
        // The header byte at 28 is set here and must be 0 after the first write, when the .mdx is
        // moved aside.
        bytes[28] = 1;
        dir.write("images.dbf", bytes);
        dir.write("images.mdx", "index");
        if (userBackup) dir.write("images.mdx.bak", "the user's backup");
        TDbfQuery q;
        OpenQuery(q, path);
        ScriptedPrompts sp;
        // One scripted OK; two posts but one recorded message show the index is let go only once.
        sp.Message(Prompt::IdOK);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(q.Edit());
            q.FieldByName(QStringLiteral("YEAR"))->SetAsInteger(2001 + i);
            ASSERT_TRUE(q.Post());
        }
        // A user's images.mdx.bak is kept, so the index takes images.mdx.bak2.
        const QString aside = userBackup ? QStringLiteral("images.mdx.bak2") : QStringLiteral("images.mdx.bak");
        ASSERT_EQ(sp.Records().size(), 1);
        EXPECT_TRUE(sp.Records()[0].text.endsWith(aside + u'.')) << sp.Records()[0].text.toStdString();
        EXPECT_EQ(dir.read("images.dbf")[28], 0);
        EXPECT_FALSE(QFile::exists(dir.file("images.mdx")));
        EXPECT_EQ(dir.read(aside), QByteArray("index"));
        if (userBackup) {
            EXPECT_EQ(dir.read("images.mdx.bak"), QByteArray("the user's backup"));
        }
    }
}

TEST(DbfRebuild, PackKeepsTheLiveRecordsInNameOrder) {
    TestDir dir;
    QStringList names;
    // Names run p12 down to p01, so deleted records 0 and 5 are p12 and p07, and ten remain.
    for (int i = 12; i >= 1; --i) names << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    const QString path = MakeTable(dir, names, {0, 5});
    dir.write("tmp.dbf", "a user's own file");
    dir.write("tmp.jpg", "a page");
    int copied = 0;
    QString error;
    Dbf::RebuildOptions pack;
    pack.orderBy = QStringLiteral("FILE_NAME");
    pack.dropDeleted = true;
    ASSERT_TRUE(Dbf::RebuildTable(path, Dbf::SameColumns(kFields), pack, &copied, &error)) << error.toStdString();
    EXPECT_EQ(copied, 10);
    EXPECT_EQ(FileColumn(path, 0, true), (QStringList{"p01.jpg", "p02.jpg", "p03.jpg", "p04.jpg", "p05.jpg", "p06.jpg",
                                                      "p08.jpg", "p09.jpg", "p10.jpg", "p11.jpg"}));
    // Of the ten, those from odd i (1, 3, 7, 9, 11) keep their memos; the five from even i have
    // none.
    EXPECT_EQ(FileColumn(path, 3).count(QString()), 5);  // memos came along
    EXPECT_EQ(dir.read("tmp.dbf"), QByteArray("a user's own file"));
    EXPECT_EQ(dir.read("tmp.jpg"), QByteArray("a page"));
    // Exactly four files: the user's tmp files stay and the rebuild leaves no temporary or backup
    // file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);  // images.dbf, .dbt, tmp.*
}

TEST(DbfRebuild, AFailureAtAnyStepLeavesTheOldTableWhole) {
    TestDir dir;
    const QString path = MakeTable(dir, {"b.jpg", "a.jpg"}, {1});
    const QByteArray table = dir.read("images.dbf"), memo = dir.read("images.dbt");
    const QStringList steps = {"create", "copy", "verify", "backup memo", "backup table", "switch memo", "switch table"};
    QList<Dbf::Column> modified = Dbf::SameColumns(kFields);
    modified[5].field.length = 20;
    modified << Dbf::Column{{"ORDERID", 'N', 6, 0}, -1};
    for (const QString& failing : steps) {
        for (int op = 0; op < 3; ++op) {
            // The predicate refuses only the named step. Every operation must fail at every step,
            // so even CreateTable passes through copy, verify and both backups.
            Dbf::SetRebuildFault([&](const QString& step) { return step != failing; });
            QString error;
            bool ok = false;
            if (op == 0) ok = Dbf::CreateTable(path, kFields, &error);
            if (op == 1) ok = Dbf::RebuildTable(path, modified, {}, nullptr, &error);
            if (op == 2) {
                Dbf::RebuildOptions pack;
                pack.dropDeleted = true;
                ok = Dbf::RebuildTable(path, Dbf::SameColumns(kFields), pack, nullptr, &error);
            }
            // Cleared before the checks so the rebuilds after the loop run without a fault.
            Dbf::SetRebuildFault({});
            EXPECT_FALSE(ok) << failing.toStdString() << " " << op;
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(dir.read("images.dbf"), table) << failing.toStdString() << " " << op;
            EXPECT_EQ(dir.read("images.dbt"), memo) << failing.toStdString() << " " << op;
            // Only the two table files remain after each failure: nothing half-made is left.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"images.dbf", "images.dbt"}));
        }
    }
    // Without a fault each goes through.
    QString error;
    ASSERT_TRUE(Dbf::RebuildTable(path, modified, {}, nullptr, &error)) << error.toStdString();
    // Without dropDeleted the modify keeps deleted a.jpg with its mark, in file order.
    EXPECT_EQ(FileColumn(path, 0, true), (QStringList{"b.jpg", "*a.jpg"}));
    ASSERT_TRUE(Dbf::CreateTable(path, kFields, &error));
    EXPECT_TRUE(FileColumn(path).isEmpty());
}

TEST(DbfRebuild, ModifyKeepsValuesThatConvertAndAsksBeforeLosingAny) {
    TestDir dir;
    const QString path = MakeTable(dir, {"a.jpg", "b.jpg", "c.jpg"});
    {
        Dbf::Table t;
        ASSERT_TRUE(t.Open(path, true));
        ASSERT_TRUE(t.Write(2, {QStringLiteral("c.jpg"), qint64(5), QVariant(), QVariant(), qint64(1992),
                                QStringLiteral("Olomouc")}));
    }
    const QByteArray before = dir.read("images.dbf");
    // PLACE narrowed to 5 loses "Olomouc"; YEAR to text keeps all; FILE_SIZE to
    // a date loses all three.
    QList<Dbf::Column> cols = Dbf::SameColumns(kFields);
    // PLACE at 5 cuts Olomouc but not Brno, YEAR as text keeps 1990 to 1992, and FILE_SIZE as a
    // date loses all three; losses come in field order.
    cols[5].field.length = 5;
    cols[4].field = {"YEAR", 'C', 4, 0};
    cols[1].field = {"FILE_SIZE", 'D', 8, 0};
    QList<Dbf::Loss> asked;
    Dbf::RebuildOptions o;
    o.acceptLoss = [&](const QList<Dbf::Loss>& l) {
        asked = l;
        return false;
    };
    QString error = QStringLiteral("x");
    // Declining the losses returns false with error emptied from "x": a refusal is not an error,
    // and the file is unchanged.
    EXPECT_FALSE(Dbf::RebuildTable(path, cols, o, nullptr, &error));
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].field, QStringLiteral("FILE_SIZE"));
    EXPECT_EQ(asked[0].count, 3);
    EXPECT_EQ(asked[1].field, QStringLiteral("PLACE"));
    EXPECT_EQ(asked[1].count, 1);
    EXPECT_EQ(dir.read("images.dbf"), before);

    cols[1].field = {"FILE_SIZE", 'N', 20, 0};  // widening keeps every value
    o.acceptLoss = [](const QList<Dbf::Loss>&) { return true; };
    ASSERT_TRUE(Dbf::RebuildTable(path, cols, o, nullptr, &error)) << error.toStdString();
    // Widened to 20 every size stays, and only PLACE's accepted loss is cut to "Olomo".
    EXPECT_EQ(FileColumn(path, 1), (QStringList{"1000", "1001", "5"}));
    EXPECT_EQ(FileColumn(path, 4), (QStringList{"1990", "1991", "1992"}));
    EXPECT_EQ(FileColumn(path, 5), (QStringList{"Brno", "Brno", "Olomo"}));
    // Record 2 was rewritten with a null memo, so only record 1 keeps "memo 1".
    EXPECT_EQ(FileColumn(path, 3), (QStringList{"", "memo 1", ""}));
}

TEST(DbfQuery, AKilledPostLeavesTheOldRecordOrTheNewOne) {
    TestDir dir;
    const QString path = MakeTable(dir, {"a.jpg", "b.jpg"});
    for (int round = 0; round < 6; ++round) {
        // The child edits record 0 until killed; each round starts from what the previous child
        // left.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TDbfQuery q;
            q.SetReportErrors(false);
            q.SetTable(path, path);
            q.SetSQL(QStringLiteral("select * from '%1'").arg(path));
            // _exit with distinct codes (2, 3, 4) keeps the child from running the test runner's
            // exit handlers, and the code tells which call failed.
            if (!q.Open()) _exit(2);
            for (int i = 0;; ++i) {
                q.First();
                q.Edit();
                const QString v = QStringLiteral("v%1").arg(i);
                q.FieldByName(QStringLiteral("PLACE"))->SetAsString(v);
                // 700 dots make the memo longer than one 512-byte block.
                q.FieldByName(QStringLiteral("NOTE"))->SetAsString(v + QString(700, u'.'));
                if (!q.Post()) _exit(3);
                if (i % 3 == 0) {
                    q.Append();
                    q.FieldByName(QStringLiteral("FILE_NAME"))->SetAsString(v);
                    if (!q.Post()) _exit(4);
                }
            }
        }
        // The kill lands between 20 and 80 ms after the fork, at a random point in the loop.
        usleep(20000 + QRandomGenerator::global()->bounded(60000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // The child must have been killed; ending with a code means one of its calls failed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself: " << WEXITSTATUS(status);
        EXPECT_TRUE(Dbf::Table::CheckFile(path).isEmpty()) << Dbf::Table::CheckFile(path).toStdString();
        Dbf::Table t;
        ASSERT_TRUE(t.Open(path, false)) << t.Error().toStdString();
        QVector<QVariant> v;
        for (int r = 0; r < t.RecordCount(); ++r) {
            ASSERT_TRUE(t.Read(r, v)) << t.Error().toStdString();
            // Record 1 is never written; records from 2 on are appends named v<i>.
            if (r == 0) {
                // PLACE and NOTE were written in one record: they agree.
                const QString place = v[5].toString();
                EXPECT_TRUE(place == QLatin1String("Brno") || v[3].toString() == place + QString(700, u'.'))
                    << place.toStdString();
            } else if (r >= 2) {
                EXPECT_TRUE(v[0].toString().startsWith(u'v')) << r;
            }
        }
    }
}
