// Batch moves from a data set into table files and SQL tables: the five
// modes, what independent readers see in the files written, and that a
// cancelled or refused move leaves the destination as it was.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

#include "BatchMove.h"
#include "BatchStores.h"
#include "Cp1250.h"
#include "DbfFile.h"
#include "ParadoxFile.h"
#include "SqlDataSet.h"
#include "TestSupport.h"

namespace {

// A source table of every kind of field the stores take.
class MoveSource {
public:
    MoveSource() {
        db.SetDatabaseName(QStringLiteral("batch_src"));
        db.SetPath(dir.winPath());
        db.SetReportErrors(false);
        db.Open();
        Exec("CREATE TABLE src (Code INTEGER, Name VARCHAR(20) DEFAULT '', Price REAL, Done BOOLEAN, "
             "Day DATE, Note TEXT, LongFieldName_03 VARCHAR(5))");
        Exec("INSERT INTO src VALUES (1, 'žluťoučký', 12.5, 1, '2023-05-17', 'Příliš\r\nkůň', 'a'), "
             "(2, 'two', NULL, 0, NULL, NULL, 'b'), (3, 'three', -0.25, NULL, '1999-12-31', 'x', NULL)");
        table.SetDatabase(&db);
        table.SetTableName(QStringLiteral("src"));
        table.SetReportErrors(false);
        table.Open();
    }
    void Exec(const char* sql) {
        QSqlQuery q(db.Connection());
        if (!q.exec(QString::fromUtf8(sql))) ADD_FAILURE() << sql;
    }
    TestDir dir;
    TDatabase db;
    TSqlTable table;
};

QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

bool Move(TDataSet* source, const QString& path, TBatchMode mode, const QString& key = QString(), QString* error = nullptr) {
    auto dest = BatchStores::Open(path, error);
    if (!dest) return false;
    dest->SetIndexFieldNames(key);
    TBatchMove move;
    move.Source = source;
    move.Destination = dest.get();
    move.Mode = mode;
    const bool ok = move.Execute();
    if (error) *error = move.Error();
    return ok;
}

// The records of a dBase table, "KEY=NAME" each, deleted ones left out.
QStringList DbfRows(const QString& path) {
    QStringList out;
    Dbf::Table t;
    if (!t.Open(path, false)) return {t.Error()};
    QVector<QVariant> v;
    for (int r = 0; r < t.RecordCount(); ++r) {
        bool del = false;
        t.Read(r, v, &del);
        if (!del) out << v[0].toString() + u'=' + v[1].toString();
    }
    return out;
}

}  // namespace

TEST(BatchMove, CopyToDbaseReadsBackInDbfdumpWithMemosAndShortNames) {
    MoveSource src;
    const QString path = src.dir.file("copy.dbf");
    QString error;
    ASSERT_TRUE(Move(&src.table, path, TBatchMode::batCopy, {}, &error)) << error.toStdString();
    const QString header = RunTool(QStringLiteral("dbfdump"), {QStringLiteral("-h"), path});
    EXPECT_TRUE(header.contains(QStringLiteral("LONGFIELDN"))) << header.toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("CODE"))) << header.toStdString();
    // dbfdump shows the character and numeric fields raw, in code page 1250.
    const QString dump = RunTool(QStringLiteral("dbfdump"), {QStringLiteral("-m"), QStringLiteral("-r"), path});
    EXPECT_TRUE(dump.contains(QStringLiteral("PRICE: 12.5"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("PRICE: -0.25"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("LONGFIELDN: b"))) << dump.toStdString();
    // Dates, logical values and memos as dbfread reads them.
    const char* script =
        "import sys, dbfread\n"
        "for r in dbfread.DBF(sys.argv[1]):\n"
        "    print(r['NAME'], r['DAY'], r['DONE'], repr(r['NOTE']))\n";
    EXPECT_EQ(RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path}),
              QStringLiteral("žluťoučký 2023-05-17 True 'Příliš\\r\\nkůň'\n"
                             "two None False None\n"
                             "three 1999-12-31 None 'x'"));
}

TEST(BatchMove, FiveModesOnAnExistingDbaseTableMatchKeysInMemory) {
    struct Case {
        TBatchMode mode;
        QString key;
        QStringList expected;
    };
    // The destination holds 1=old1, 2=old2, 9=nine; the source 1, 2, 3.
    const QList<Case> cases{
        {TBatchMode::batAppend, {}, {"1=old1", "2=old2", "9=nine", "1=žluťoučký", "2=two", "3=three"}},
        {TBatchMode::batUpdate, "CODE", {"1=žluťoučký", "2=two", "9=nine"}},
        {TBatchMode::batAppendUpdate, "CODE", {"1=žluťoučký", "2=two", "9=nine", "3=three"}},
        {TBatchMode::batCopy, {}, {"1=žluťoučký", "2=two", "3=three"}},
        {TBatchMode::batDelete, "CODE", {"9=nine"}},
    };
    for (const Case& c : cases) {
        MoveSource src;
        const QString path = src.dir.file("dest.dbf");
        QString error;
        ASSERT_TRUE(Dbf::Table::Create(path, {{"CODE", 'N', 11, 0}, {"NAME", 'C', 20, 0}, {"EXTRA", 'C', 5, 0}}, &error));
        {
            Dbf::Table t;
            ASSERT_TRUE(t.Open(path, true));
            t.Write(0, {qint64(1), QStringLiteral("old1"), QStringLiteral("keep")});
            t.Write(1, {qint64(2), QStringLiteral("old2"), QStringLiteral("keep")});
            t.Write(2, {qint64(9), QStringLiteral("nine"), QStringLiteral("keep")});
        }
        ASSERT_TRUE(Move(&src.table, path, c.mode, c.key, &error)) << static_cast<int>(c.mode) << error.toStdString();
        EXPECT_EQ(DbfRows(path), c.expected) << static_cast<int>(c.mode);
        if (c.mode == TBatchMode::batUpdate) {
            // Fields the source lacks keep their values.
            Dbf::Table t;
            ASSERT_TRUE(t.Open(path, false));
            QVector<QVariant> v;
            t.Read(0, v);
            EXPECT_EQ(v[2].toString(), QStringLiteral("keep"));
        }
    }
}

TEST(BatchMove, UpdateWithoutKeyFieldsFailsAndLeavesTheFile) {
    MoveSource src;
    const QString path = src.dir.file("dest.dbf");
    ASSERT_TRUE(Move(&src.table, path, TBatchMode::batCopy));
    const QByteArray before = src.dir.read("dest.dbf");
    QString error;
    EXPECT_FALSE(Move(&src.table, path, TBatchMode::batUpdate, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(src.dir.read("dest.dbf"), before);
}

TEST(BatchMove, CancelLeavesAnExistingFileAndCreatesNoNewOne) {
    MoveSource src;
    for (const char* name : {"t.dbf", "t.db", "t.txt", "t.sqlite"}) {
        const QString path = src.dir.file(QString::fromLatin1(name));
        ASSERT_TRUE(Move(&src.table, path, TBatchMode::batCopy)) << name;
        const QByteArray before = src.dir.read(QString::fromLatin1(name));
        const QStringList filesBefore = QDir(src.dir.path()).entryList(QDir::Files | QDir::Hidden);
        for (TBatchMode mode : {TBatchMode::batCopy, TBatchMode::batAppend}) {
            auto dest = BatchStores::Open(path, nullptr);
            TBatchMove move;
            move.Source = &src.table;
            move.Destination = dest.get();
            move.Mode = mode;
            move.OnProgress = [](int, int) { return false; };
            EXPECT_FALSE(move.Execute()) << name;
            EXPECT_TRUE(move.Cancelled());
        }
        EXPECT_EQ(src.dir.read(QString::fromLatin1(name)), before) << name;
        EXPECT_EQ(QDir(src.dir.path()).entryList(QDir::Files | QDir::Hidden), filesBefore) << name;

        const QString fresh = src.dir.file(QStringLiteral("new_") + QString::fromLatin1(name));
        auto dest = BatchStores::Open(fresh, nullptr);
        TBatchMove move;
        move.Source = &src.table;
        move.Destination = dest.get();
        move.Mode = TBatchMode::batCopy;
        move.OnProgress = [](int, int) { return false; };
        EXPECT_FALSE(move.Execute());
        EXPECT_FALSE(QFile::exists(fresh)) << name;
    }
}

TEST(BatchMove, ParadoxCopyReadsBackThroughPxlib) {
    MoveSource src;
    const QString path = src.dir.file("copy.db");
    QString error;
    ASSERT_TRUE(Move(&src.table, path, TBatchMode::batCopy, {}, &error)) << error.toStdString();
    QList<Dbf::FieldDef> fields;
    QVector<QVector<QVariant>> rows;
    ASSERT_TRUE(Paradox::ReadTable(path, fields, rows, &error)) << error.toStdString();
    ASSERT_EQ(fields.size(), 7);
    EXPECT_EQ(fields[6].name, QStringLiteral("LONGFIELDNAME_03"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][0].toLongLong(), 1);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("žluťoučký"));
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 12.5);
    EXPECT_EQ(rows[0][3].toBool(), true);
    EXPECT_EQ(rows[0][4].toDate(), QDate(2023, 5, 17));
    EXPECT_EQ(rows[0][5].toString(), QStringLiteral("Příliš\r\nkůň"));
    EXPECT_TRUE(rows[1][2].isNull());
    // Appending and matching work on the written table too.
    ASSERT_TRUE(Move(&src.table, path, TBatchMode::batAppendUpdate, QStringLiteral("Code"), &error)) << error.toStdString();
    ASSERT_TRUE(Paradox::ReadTable(path, fields, rows, &error));
    EXPECT_EQ(rows.size(), 3);
}

TEST(BatchMove, TextTableWithItsSchemaReadsBackAndAppends) {
    MoveSource src;
    const QString path = src.dir.file("copy.txt");
    QString error;
    ASSERT_TRUE(Move(&src.table, path, TBatchMode::batCopy, {}, &error)) << error.toStdString();
    const QString sch = QString::fromLatin1(src.dir.read("copy.sch"));
    EXPECT_TRUE(sch.startsWith(QStringLiteral("[COPY]\r\nFILETYPE=VARYING"))) << sch.toStdString();
    EXPECT_TRUE(sch.contains(QStringLiteral("Field1=Code,LONGINT,11,00,00"))) << sch.toStdString();
    EXPECT_TRUE(sch.contains(QStringLiteral("Field2=Name,CHAR,20,00,00"))) << sch.toStdString();
    const QByteArray body = src.dir.read("copy.txt");
    EXPECT_TRUE(body.startsWith(Cp1250::encode(QStringLiteral("1,\"žluťoučký\",12.5,T,2023-05-17,\"Příliš\r\nkůň\",\"a\"\r\n"))))
        << body.toStdString();
    ASSERT_TRUE(Move(&src.table, path, TBatchMode::batAppendUpdate, QStringLiteral("Code"), &error)) << error.toStdString();
    EXPECT_EQ(src.dir.read("copy.txt"), body);
    ASSERT_TRUE(Move(&src.table, path, TBatchMode::batAppend, {}, &error)) << error.toStdString();
    EXPECT_EQ(src.dir.read("copy.txt"), body + body);
}

TEST(BatchMove, SqliteStoreRewritesInOneTransactionAndDefinesAnIndex) {
    MoveSource src;
    const QString path = src.dir.file("store.sqlite");
    QString error;
    ASSERT_TRUE(Move(&src.table, path, TBatchMode::batCopy, {}, &error)) << error.toStdString();
    ASSERT_TRUE(Move(&src.table, path, TBatchMode::batCopy, {}, &error)) << error.toStdString();
    auto dest = BatchStores::Open(path, nullptr);
    ASSERT_TRUE(dest->Exists());
    ASSERT_TRUE(dest->DefineIndex(QStringLiteral("Code")));
    const QString out = RunTool(QStringLiteral("sqlite3"), {path, QStringLiteral("SELECT count(*), group_concat(Name) FROM store; "
                                                                             "SELECT name FROM sqlite_master WHERE type='index'")});
    EXPECT_EQ(out, QStringLiteral("3|žluťoučký,two,three\nIX_store_Code"));
    // A row the table refuses ends the move with nothing written.
    RunTool(QStringLiteral("sqlite3"), {path, QStringLiteral("CREATE UNIQUE INDEX u ON store (Name)")});
    EXPECT_FALSE(Move(&src.table, path, TBatchMode::batAppend, {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Record 1"))) << error.toStdString();
    EXPECT_EQ(RunTool(QStringLiteral("sqlite3"), {path, QStringLiteral("SELECT count(*) FROM store")}), QStringLiteral("3"));
}

TEST(BatchMove, ProblemsAreCountedWhenTheMoveGoesOn) {
    MoveSource src;
    const QString path = src.dir.file("narrow.dbf");
    QString error;
    ASSERT_TRUE(Dbf::Table::Create(path, {{"CODE", 'N', 11, 0}, {"NAME", 'C', 4, 0}}, &error));
    for (bool abort : {true, false}) {
        auto dest = BatchStores::Open(path, nullptr);
        TBatchMove move;
        move.Source = &src.table;
        move.Destination = dest.get();
        move.Mode = TBatchMode::batAppend;
        move.AbortOnProblem = abort;
        EXPECT_EQ(move.Execute(), !abort);
        if (abort) {
            EXPECT_TRUE(move.Error().startsWith(QStringLiteral("Record 1"))) << move.Error().toStdString();
            EXPECT_EQ(DbfRows(path), QStringList());
        } else {
            EXPECT_EQ(move.ProblemCount(), 2);
            EXPECT_TRUE(move.FirstProblem().startsWith(QStringLiteral("Record 1"))) << move.FirstProblem().toStdString();
            EXPECT_EQ(DbfRows(path), QStringList{QStringLiteral("2=two")});
        }
    }
}

TEST(BatchMove, DataSetDestinationRunsInOneTransactionOfItsDatabase) {
    MoveSource src;
    src.Exec("CREATE TABLE dst (Code INTEGER PRIMARY KEY, Name VARCHAR(20))");
    src.Exec("INSERT INTO dst VALUES (2, 'old'), (7, 'seven')");
    TSqlTable dst;
    dst.SetDatabase(&src.db);
    dst.SetTableName(QStringLiteral("dst"));
    dst.SetReportErrors(false);
    ASSERT_TRUE(dst.Open());
    TDataSetDestination dest(&dst, &src.db);
    dest.SetIndexFieldNames(QStringLiteral("Code"));
    TBatchMove move;
    move.Source = &src.table;
    move.Destination = &dest;
    move.Mode = TBatchMode::batAppendUpdate;
    ASSERT_TRUE(move.Execute()) << move.Error().toStdString();
    EXPECT_EQ(move.ChangedCount(), 3);
    dst.Refresh();
    EXPECT_EQ(dst.RecordCount(), 4);
    ASSERT_TRUE(dst.Locate(QStringLiteral("Code"), 2));
    EXPECT_EQ(dst.Value(QStringLiteral("Name")).toString(), QStringLiteral("two"));
    // Appending the same keys again fails on the first row: all rolled back.
    move.Mode = TBatchMode::batAppend;
    EXPECT_FALSE(move.Execute());
    dst.Refresh();
    EXPECT_EQ(dst.RecordCount(), 4);
    EXPECT_FALSE(src.db.InTransaction());
}

TEST(BatchMove, EmptySourceMakesAnEmptyTable) {
    MoveSource src;
    src.Exec("DELETE FROM src");
    src.table.Refresh();
    const QString path = src.dir.file("empty.dbf");
    QString error;
    ASSERT_TRUE(Move(&src.table, path, TBatchMode::batCopy, {}, &error)) << error.toStdString();
    Dbf::Table t;
    ASSERT_TRUE(t.Open(path, false));
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_EQ(t.Fields().size(), 7);
}

// Long names that fit to the same short name are numbered when a copy makes
// the table; appending and updating the same source later find each value's
// own field again, in dBase (10 characters) and Paradox (25).
TEST(BatchMove, FittedAndNumberedNamesAreFoundAgainByLaterMoves) {
    struct Case {
        const char* file;
        const char* source;  // the two long names are this and a number
        const char* first;
        const char* second;
    };
    for (const Case& c : {Case{"fit.dbf", "LongFieldName", "LONGFIELDN", "LONGFIELD1"},
                          Case{"fit.db", "LongFieldNameThatIsLonger_", "LONGFIELDNAMETHATISLONGER", "LONGFIELDNAMETHATISLONGE1"}}) {
        SCOPED_TRACE(c.file);
        MoveSource src;
        const QString name = QString::fromLatin1(c.source);
        src.Exec(QStringLiteral("CREATE TABLE wide (Code INTEGER, %1 VARCHAR(8), %2 VARCHAR(8))").arg(name + u'1', name + u'2').toUtf8());
        src.Exec("INSERT INTO wide VALUES (1, 'one-a', 'one-b'), (2, 'two-a', 'two-b')");
        TSqlTable wide;
        wide.SetReportErrors(false);
        wide.SetDatabase(&src.db);
        wide.SetTableName(QStringLiteral("wide"));
        ASSERT_TRUE(wide.Open());
        const QString path = src.dir.file(c.file);
        QString error;
        ASSERT_TRUE(Move(&wide, path, TBatchMode::batCopy, {}, &error)) << error.toStdString();
        src.Exec(QStringLiteral("UPDATE wide SET %1 = 'new-b' WHERE Code = 2").arg(name + u'2').toUtf8());
        wide.Refresh();
        ASSERT_TRUE(Move(&wide, path, TBatchMode::batUpdate, QStringLiteral("CODE"), &error)) << error.toStdString();
        ASSERT_TRUE(Move(&wide, path, TBatchMode::batAppend, {}, &error)) << error.toStdString();
        QStringList rows;
        if (QLatin1String(c.file).endsWith(QLatin1String(".dbf"))) {
            const char* script =
                "import sys, dbfread\n"
                "for r in dbfread.DBF(sys.argv[1]):\n"
                "    print(r['CODE'], r[sys.argv[2]], r[sys.argv[3]])\n";
            rows = RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path,
                                                                QString::fromLatin1(c.first), QString::fromLatin1(c.second)})
                       .split(u'\n');
        } else {
            QList<Dbf::FieldDef> fields;
            QVector<QVector<QVariant>> read;
            ASSERT_TRUE(Paradox::ReadTable(path, fields, read, &error)) << error.toStdString();
            ASSERT_EQ(fields.size(), 3);
            EXPECT_EQ(fields[1].name, QLatin1String(c.first));
            EXPECT_EQ(fields[2].name, QLatin1String(c.second));
            for (const auto& r : read) rows << r[0].toString() + u' ' + r[1].toString() + u' ' + r[2].toString();
        }
        EXPECT_EQ(rows, (QStringList{"1 one-a one-b", "2 two-a new-b", "1 one-a one-b", "2 two-a new-b"}));
    }
}

// A source field that finds no field in an existing table is named before
// anything is written; declining leaves the file as it was.
TEST(BatchMove, SourceFieldsWithoutADestinationFieldAreToldFirst) {
    MoveSource src;
    const QString path = src.dir.file("other.dbf");
    QString error;
    ASSERT_TRUE(Dbf::Table::Create(path, {{"CODE", 'N', 11, 0}, {"LONGFIELDN", 'C', 5, 0}, {"NAME", 'C', 20, 0},
                                          {"PRICE", 'N', 12, 3}, {"DONE", 'L', 1, 0}, {"DAY", 'D', 8, 0}},
                                   &error));
    const QByteArray before = src.dir.read("other.dbf");
    for (TBatchMode mode : {TBatchMode::batAppend, TBatchMode::batUpdate, TBatchMode::batAppendUpdate}) {
        auto dest = BatchStores::Open(path, nullptr);
        dest->SetIndexFieldNames(QStringLiteral("CODE"));
        TBatchMove move;
        move.Source = &src.table;
        move.Destination = dest.get();
        move.Mode = mode;
        QStringList told;
        move.OnUnmatchedFields = [&told](const QStringList& fields) {
            told = fields;
            return false;
        };
        EXPECT_FALSE(move.Execute());
        EXPECT_TRUE(move.Cancelled());
        EXPECT_EQ(told, QStringList{QStringLiteral("Note")});
        EXPECT_EQ(src.dir.read("other.dbf"), before);
    }
}
