// Batch moves from a data set into table files and SQL tables: the five
// modes, what independent readers see in the files written, and that a
// cancelled or refused move leaves the destination as it was.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <algorithm>
#include <memory>

#include "BatchMove.h"
#include "BatchStores.h"
#include "Cp1250.h"
#include "DbfFile.h"
#include "ParadoxFile.h"
#include "ParadoxPages.h"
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

// An SQLite table whose column takes the name "rowid", a generated column
// (virtual or stored) as well as a stored one: each row found by the key is
// updated or deleted alone.
TEST(BatchMove, SqliteStoreFindsRowsByKeyWhereAColumnIsNamedRowid) {
    struct Case {
        const char* table;
        const char* rows;
    } cases[] = {
        {"CREATE TABLE keyed (rowid INTEGER, Code INTEGER, Name TEXT)", "INSERT INTO keyed VALUES (5, 1, 'x'), (5, 2, 'y'), (5, 9, 'z')"},
        {"CREATE TABLE keyed (Code INTEGER, Name TEXT, rowid INTEGER GENERATED ALWAYS AS (5) VIRTUAL)",
         "INSERT INTO keyed VALUES (1, 'x'), (2, 'y'), (9, 'z')"},
        {"CREATE TABLE keyed (Code INTEGER, Name TEXT, ROWID INTEGER GENERATED ALWAYS AS (5) STORED)",
         "INSERT INTO keyed VALUES (1, 'x'), (2, 'y'), (9, 'z')"},
        {"CREATE TABLE keyed (Code INTEGER, Name TEXT, Oid AS (5) STORED, _Rowid_ AS (Code * 0 + 5))",
         "INSERT INTO keyed VALUES (1, 'x'), (2, 'y'), (9, 'z')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        MoveSource src;
        const QString path = src.dir.file("keyed.sqlite");
        RunTool(QStringLiteral("sqlite3"), {path, QString::fromLatin1(c.table) + u';' + QString::fromLatin1(c.rows)});
        QString error;
        ASSERT_TRUE(Move(&src.table, path, TBatchMode::batUpdate, QStringLiteral("Code"), &error)) << error.toStdString();
        const QString rows = QStringLiteral("SELECT group_concat(Code || ':' || Name) FROM (SELECT * FROM keyed ORDER BY Code)");
        EXPECT_EQ(RunTool(QStringLiteral("sqlite3"), {path, rows}), QStringLiteral("1:žluťoučký,2:two,9:z"));
        ASSERT_TRUE(Move(&src.table, path, TBatchMode::batDelete, QStringLiteral("Code"), &error)) << error.toStdString();
        EXPECT_EQ(RunTool(QStringLiteral("sqlite3"), {path, rows}), QStringLiteral("9:z"));
    }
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

namespace {

// A table of the move source's database with these columns (Id INTEGER,
// the others VARCHAR(8)) and one row of these values, opened.
std::unique_ptr<TSqlTable> SourceOf(MoveSource& src, const QString& name, const QStringList& columns,
                                    const QStringList& values) {
    QStringList defs, literals;
    for (int i = 0; i < columns.size(); ++i) {
        const bool id = columns[i].compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0;
        defs << columns[i] + (id ? QStringLiteral(" INTEGER") : QStringLiteral(" VARCHAR(8)"));
        literals << (id ? values.value(i) : u'\'' + values.value(i) + u'\'');
    }
    src.Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, defs.join(u',')).toUtf8());
    if (!values.isEmpty()) src.Exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(name, literals.join(u',')).toUtf8());
    auto t = std::make_unique<TSqlTable>();
    t->SetReportErrors(false);
    t->SetDatabase(&src.db);
    t->SetTableName(name);
    EXPECT_TRUE(t->Open()) << name.toStdString();
    return t;
}

// The groups of fields whose names cannot say which is whose: the source
// fields, ">", the table's fields they could be; groups joined by ";".
QString UnclearText(const TUnmatchedFields& fields) {
    QStringList groups;
    for (const TUnmatchedFields::Unclear& u : fields.unclear) groups << u.fields.join(u',') + u'>' + u.candidates.join(u',');
    return groups.join(u';');
}

// A table file as an independent reader sees it: the field names joined
// by "|" (in capitals: both stores ignore their case), then each record's
// values (dbfread for dBase, pxlib for Paradox).
QStringList TableAsRead(const QString& path) {
    if (!path.endsWith(QLatin1String(".dbf"))) {
        QStringList rows = ReadParadoxTable(path);
        if (!rows.isEmpty()) rows[0] = rows[0].toUpper();
        return rows;
    }
    const char* script =
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1])\n"
        "print('|'.join(t.field_names))\n"
        "for r in t:\n"
        "    print('|'.join('' if v is None else str(v) for v in r.values()))\n";
    return RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path}).split(u'\n');
}

}  // namespace

// A copy fits long names to the store's length and numbers those that fit
// alike, in the order of its source; a later move cannot tell which numbered
// field was whose. So an existing table takes a value by the field's own
// name, or by the one field fitted from it that no other source field fits
// too; the others are named before anything is written, whatever the order
// of the source's fields, and never land in another field.
TEST(BatchMove, AnExistingTableTakesValuesByNameWhateverTheSourceOrder) {
    struct Store {
        const char* file;
        // The long names (two fitting alike, a third fitting alike too, and
        // one fitting alone), and the name of the numbered field in other case.
        const char *l1, *l2, *l0, *title, *numbered;
        const char* header;
        const char *c0, *c1;  // the table's fields made from l1 and l2
    };
    struct Case {
        const char* what;
        QStringList columns;  // "L0", "L1", "L2", "Title", "N1" stand for the store's names
        QStringList values;
        TBatchMode mode;
        bool answer;
        QStringList asked;
        QString unclear;   // the source fields, then the table's fields they could be
        QStringList rows;  // the table afterwards
    };
    const QStringList before{"1|one-1|one-2|t1", "2|two-1|two-2|t2"};
    const QList<Case> cases{
        {"the source it was made from", {"Id", "L1", "L2", "Title"}, {"3", "a", "b", "t3"}, TBatchMode::batAppend, true,
         {"L1", "L2"}, "L1,L2>C0,C1", before + QStringList{"3|||t3"}},
        {"reordered", {"Title", "L2", "Id", "L1"}, {"t3", "b", "3", "a"}, TBatchMode::batAppend, true, {"L2", "L1"},
         "L2,L1>C0,C1", before + QStringList{"3|||t3"}},
        {"reordered, by key", {"Id", "L2", "L1", "Title"}, {"2", "new-2", "new-1", "T2"}, TBatchMode::batUpdate, true,
         {"L2", "L1"}, "L2,L1>C0,C1", {"1|one-1|one-2|t1", "2|two-1|two-2|T2"}},
        {"fewer, declined", {"Id", "L2"}, {"3", "b"}, TBatchMode::batAppend, false, {"L2"}, "L2>C0,C1", before},
        {"an extra field first, declined", {"L0", "Id", "L1", "L2", "Title"}, {"z", "3", "a", "b", "t3"},
         TBatchMode::batAppend, false, {"L0", "L1", "L2"}, "L0,L1,L2>C0,C1", before},
        {"an extra field first, by key", {"L0", "Id", "Title"}, {"z", "1", "T1"}, TBatchMode::batAppendUpdate, true,
         {"L0"}, "L0>C0,C1", {"1|one-1|one-2|T1", "2|two-1|two-2|t2"}},
        {"an exact name first", {"N1", "Id", "L1"}, {"a", "4", "b"}, TBatchMode::batAppend, true, {}, "",
         before + QStringList{"4|b|a|"}},
        {"a name fitted alone, in small letters", {"Id", "title"}, {"5", "t5"}, TBatchMode::batAppend, true, {}, "",
         before + QStringList{"5|||t5"}},
        // Without key fields a delete matches on every field it moves.
        {"deleting by every field, declined", {"Id", "L1", "L2", "Title"}, {"1", "one-1", "one-2", "t1"},
         TBatchMode::batDelete, false, {"L1", "L2"}, "L1,L2>C0,C1", before},
    };
    for (const Store& st : {Store{"fit.dbf", "LongFieldName1", "LongFieldName2", "LongFieldName0", "DocumentTitle",
                                  "longfield1", "ID|LONGFIELDN|LONGFIELD1|DOCUMENTTI", "LONGFIELDN", "LONGFIELD1"},
                            Store{"fit.db", "LongFieldNameThatIsLonger_1", "LongFieldNameThatIsLonger_2",
                                  "LongFieldNameThatIsLonger_0", "DocumentTitleOfTheScannedPage",
                                  "longfieldnamethatislonge1",
                                  "ID|LONGFIELDNAMETHATISLONGER|LONGFIELDNAMETHATISLONGE1|DOCUMENTTITLEOFTHESCANNED",
                                  "LONGFIELDNAMETHATISLONGER", "LONGFIELDNAMETHATISLONGE1"}}) {
        SCOPED_TRACE(st.file);
        MoveSource src;
        auto name = [&](const QString& logical) -> QString {
            if (logical == QLatin1String("L0")) return QString::fromLatin1(st.l0);
            if (logical == QLatin1String("L1")) return QString::fromLatin1(st.l1);
            if (logical == QLatin1String("L2")) return QString::fromLatin1(st.l2);
            if (logical == QLatin1String("Title")) return QString::fromLatin1(st.title);
            if (logical == QLatin1String("title")) return QString::fromLatin1(st.title).toLower();
            if (logical == QLatin1String("N1")) return QString::fromLatin1(st.numbered);
            if (logical == QLatin1String("C0")) return QString::fromLatin1(st.c0);
            if (logical == QLatin1String("C1")) return QString::fromLatin1(st.c1);
            return logical;
        };
        auto names = [&](const QStringList& logical) {
            QStringList out;
            for (const QString& l : logical) out << name(l);
            return out;
        };
        const QString path = src.dir.file(st.file);
        QString error;
        auto made = SourceOf(src, QStringLiteral("made"), names({"Id", "L1", "L2", "Title"}), {});
        src.Exec("INSERT INTO made VALUES (1, 'one-1', 'one-2', 't1'), (2, 'two-1', 'two-2', 't2')");
        made->Refresh();
        ASSERT_TRUE(Move(made.get(), path, TBatchMode::batCopy, {}, &error)) << error.toStdString();
        ASSERT_EQ(TableAsRead(path), QStringList{st.header} + before);
        const QByteArray original = src.dir.read(st.file);
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            src.dir.write(st.file, original);
            auto source = SourceOf(src, QStringLiteral("s%1").arg(++n), names(c.columns), c.values);
            auto dest = BatchStores::Open(path, nullptr);
            dest->SetIndexFieldNames(c.mode == TBatchMode::batDelete ? QString() : QStringLiteral("ID"));
            TBatchMove move;
            move.Source = source.get();
            move.Destination = dest.get();
            move.Mode = c.mode;
            QStringList asked;
            QString unclear;
            move.OnUnmatchedFields = [&](const TUnmatchedFields& fields) {
                asked = fields.fields;
                unclear = UnclearText(fields);
                EXPECT_TRUE(fields.missing.isEmpty());
                return c.answer;
            };
            EXPECT_EQ(move.Execute(), c.answer) << move.Error().toStdString();
            EXPECT_EQ(asked, names(c.asked));
            QStringList expectedUnclear;
            for (const QString& side : c.unclear.split(u'>', Qt::SkipEmptyParts))
                expectedUnclear << names(side.split(u',')).join(u',');
            EXPECT_EQ(unclear, expectedUnclear.join(u'>'));
            EXPECT_EQ(TableAsRead(path), QStringList{st.header} + c.rows);
            if (!c.answer) {
                EXPECT_EQ(src.dir.read(st.file), original);
            }
        }
        // Every order of the fields the table was made from is taken alike.
        src.dir.write(st.file, original);
        QStringList order{"Id", "L1", "L2", "Title"};
        QStringList expected = before;
        int id = 100;
        do {
            SCOPED_TRACE(order.join(u',').toStdString());
            QStringList values;
            for (const QString& f : order) values << (f == QLatin1String("Id") ? QString::number(id) : f.toLower());
            auto source = SourceOf(src, QStringLiteral("p%1").arg(id), names(order), values);
            auto dest = BatchStores::Open(path, nullptr);
            TBatchMove move;
            move.Source = source.get();
            move.Destination = dest.get();
            QStringList asked;
            QString unclear;
            move.OnUnmatchedFields = [&](const TUnmatchedFields& fields) {
                asked = fields.fields;
                unclear = UnclearText(fields);
                return true;
            };
            ASSERT_TRUE(move.Execute()) << move.Error().toStdString();
            EXPECT_EQ(unclear, asked.join(u',') + u'>' + names({"C0", "C1"}).join(u','));
            asked.sort();
            EXPECT_EQ(asked, names({"L1", "L2"}));
            expected << QStringLiteral("%1|||title").arg(id++);
        } while (std::next_permutation(order.begin(), order.end()));
        EXPECT_EQ(TableAsRead(path), QStringList{st.header} + expected);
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
        TUnmatchedFields told;
        move.OnUnmatchedFields = [&told](const TUnmatchedFields& fields) {
            told = fields;
            return false;
        };
        EXPECT_FALSE(move.Execute());
        EXPECT_TRUE(move.Cancelled());
        EXPECT_EQ(told.fields, QStringList{QStringLiteral("Note")});
        EXPECT_EQ(told.missing, QStringList{QStringLiteral("Note")});
        EXPECT_TRUE(told.unclear.isEmpty());
        EXPECT_EQ(src.dir.read("other.dbf"), before);
    }
}

namespace {

// The rows of a text table as another program reads them by its schema:
// the CHARSET says how its bytes are decoded (UTF8, else code page 1250),
// SEPARATOR and DELIMITER how they are split. Each row's values joined by "|".
QString ReadBySchema(const QString& txt, const QString& sch) {
    const char* script =
        "import sys, csv, io\n"
        "raw = open(sys.argv[2], 'rb').read()\n"
        "sch = raw[3:].decode('utf-8') if raw.startswith(b'\\xef\\xbb\\xbf') else raw.decode('cp1250')\n"
        "keys = {}\n"
        "for line in sch.splitlines():\n"
        "    k, eq, v = line.partition('=')\n"
        "    if eq: keys[k.strip().upper()] = v\n"
        "charset = keys.get('CHARSET', 'ANSIINTL').strip().upper()\n"
        "text = open(sys.argv[1], 'rb').read().decode('utf-8-sig' if charset == 'UTF8' else 'cp1250', 'replace')\n"
        "for row in csv.reader(io.StringIO(text, newline=''), delimiter=keys.get('SEPARATOR', ','),\n"
        "                      quotechar=keys.get('DELIMITER', '\"')):\n"
        "    print('|'.join(row))\n";
    return RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), txt, sch});
}

}  // namespace

// A row that code page 1250 cannot hold turns a text table into UTF-8, and
// deleting it turns the table back: the schema's CHARSET says so each time,
// so that a reader that goes by the schema reads what was written. The
// schema's other lines stay as they stand, and the one found under another
// spelling of its name is the one changed.
TEST(BatchMove, TextTableSchemaSaysTheEncodingOfItsBytes) {
    MoveSource src;
    auto made = SourceOf(src, QStringLiteral("made"), {"Id", "Name"}, {"1", "žluť"});
    auto japanese = SourceOf(src, QStringLiteral("jp"), {"Id", "Name"}, {"2", "日本語"});
    QString error;
    const QString path = src.dir.file("t.txt");
    ASSERT_TRUE(Move(made.get(), path, TBatchMode::batCopy, {}, &error)) << error.toStdString();
    EXPECT_TRUE(src.dir.read("t.sch").contains("\r\nCHARSET=ANSIINTL\r\n"));
    ASSERT_TRUE(Move(japanese.get(), path, TBatchMode::batAppend, {}, &error)) << error.toStdString();
    EXPECT_TRUE(src.dir.read("t.txt").startsWith("\xef\xbb\xbf"));
    EXPECT_TRUE(src.dir.read("t.sch").contains("\r\nCHARSET=UTF8\r\n")) << src.dir.read("t.sch").toStdString();
    EXPECT_EQ(ReadBySchema(path, src.dir.file("t.sch")), QStringLiteral("1|žluť\n2|日本語"));
    ASSERT_TRUE(Move(japanese.get(), path, TBatchMode::batDelete, QStringLiteral("Id"), &error)) << error.toStdString();
    EXPECT_EQ(src.dir.read("t.txt"), Cp1250::encode(QStringLiteral("1,\"žluť\"\r\n")));
    EXPECT_TRUE(src.dir.read("t.sch").contains("\r\nCHARSET=ANSIINTL\r\n")) << src.dir.read("t.sch").toStdString();
    EXPECT_EQ(ReadBySchema(path, src.dir.file("t.sch")), QStringLiteral("1|žluť"));

    // A table of another program: a schema in capitals, with line feeds,
    // no CHARSET (code page 1250 then) and lines of its own.
    const QByteArray schema = "[OTHER]\nFILETYPE=VARYING\nSEPARATOR=;\nDELIMITER='\nField1=Id,LONGINT,11,00,00\n"
                              "Field2=Name,CHAR,20,00,00\nDATEFORMAT=dd.mm.yyyy\n";
    src.dir.write("OTHER.SCH", schema);
    src.dir.write("other.txt", Cp1250::encode(QStringLiteral("1;'žluť'\r\n")));
    const QString other = src.dir.file("other.txt");
    ASSERT_TRUE(Move(japanese.get(), other, TBatchMode::batAppend, {}, &error)) << error.toStdString();
    EXPECT_EQ(QString::fromUtf8(src.dir.read("OTHER.SCH")),
              QStringLiteral("[OTHER]\r\nFILETYPE=VARYING\r\nCHARSET=UTF8\r\nSEPARATOR=;\r\nDELIMITER='\r\n"
                             "Field1=Id,LONGINT,11,00,00\r\nField2=Name,CHAR,20,00,00\r\nDATEFORMAT=dd.mm.yyyy\r\n"));
    EXPECT_FALSE(QFile::exists(src.dir.file("other.sch")));
    EXPECT_EQ(ReadBySchema(other, src.dir.file("OTHER.SCH")), QStringLiteral("1|žluť\n2|日本語"));
    // Made anew, the table's schema is still the one under that spelling.
    ASSERT_TRUE(Move(japanese.get(), other, TBatchMode::batCopy, {}, &error)) << error.toStdString();
    EXPECT_TRUE(src.dir.read("OTHER.SCH").startsWith("[OTHER]\r\nFILETYPE=VARYING\r\nCHARSET=UTF8\r\n"));
    EXPECT_EQ(ReadBySchema(other, src.dir.file("OTHER.SCH")), QStringLiteral("2|日本語"));
    EXPECT_EQ(QDir(src.dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"catalogue.sqlite", "OTHER.SCH", "other.txt", "t.sch", "t.txt"}));
}

// The table and its schema are written as a pair: when either cannot be
// written the old pair stays as it was, and only the files the move made
// go. A user's files under the names the move would take, a link and a
// FIFO among them, are left alone, and a table that is a link stays one.
TEST(BatchMove, TextTableAndSchemaStayAPairWhenAWriteFails) {
    MoveSource src;
    auto made = SourceOf(src, QStringLiteral("made"), {"Id", "Name"}, {"1", "žluť"});
    auto japanese = SourceOf(src, QStringLiteral("jp"), {"Id", "Name"}, {"2", "日本語"});
    QString error;
    src.dir.mkdir("real");
    const QString real = src.dir.file("real/t.txt");
    ASSERT_TRUE(Move(made.get(), real, TBatchMode::batCopy, {}, &error)) << error.toStdString();
    ASSERT_TRUE(QFile::link(real, src.dir.file("t.txt")));
    ASSERT_TRUE(QFile::rename(src.dir.file("real/t.sch"), src.dir.file("t.sch")));
    const QString path = src.dir.file("t.txt");
    // The names the move's own files would take first.
    const QString n = QString::number(static_cast<quint32>(::getpid()) * 7919u, 36);
    for (const QString& dir : {QString(), QStringLiteral("real/")}) {
        src.dir.write(dir + ".lv-txt-" + n, "a user's file");
        ASSERT_TRUE(QFile::link(path, src.dir.file(dir + ".lv-sch-" + n)));
        ASSERT_EQ(::mkfifo(QFile::encodeName(src.dir.file(dir + ".lv-old-" + n)).constData(), 0600), 0);
    }
    const auto files = [&] {
        return QDir(src.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) +
               QDir(src.dir.file("real")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList filesBefore = files();
    const QByteArray txtBefore = src.dir.read("real/t.txt"), schBefore = src.dir.read("t.sch");
    // No room at all, then room for the table but not for its schema.
    for (const long room : {0L, 40L}) {
        SCOPED_TRACE(room);
        bool ok = true;
        {
            DiskFull full(room);
            ok = Move(japanese.get(), path, TBatchMode::batAppend, {}, &error);
        }
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(src.dir.read("real/t.txt"), txtBefore);
        EXPECT_EQ(src.dir.read("t.sch"), schBefore);
        EXPECT_EQ(files(), filesBefore);
    }
    ASSERT_TRUE(Move(japanese.get(), path, TBatchMode::batAppend, {}, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(ReadBySchema(path, src.dir.file("t.sch")), QStringLiteral("1|žluť\n2|日本語"));
    EXPECT_EQ(files(), filesBefore);
    EXPECT_EQ(src.dir.read(".lv-txt-" + n), "a user's file");
    EXPECT_EQ(src.dir.read("real/.lv-txt-" + n), "a user's file");
}
