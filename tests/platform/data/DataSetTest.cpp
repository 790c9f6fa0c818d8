// The data-set layer on a real SQLite file: states, append, the storage
// rule for empty values, master-detail ranges, locate, errors and events.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <QProcess>
#include <QSignalSpy>
#include <QSqlError>

#include "DataSetFixture.h"
#include "Transaction.h"
#include "ScriptedPrompts.h"

namespace {

// Wires three tables into a master-detail chain: sets drives files through dsSet on Id_01, and
// files drives kw through dsFile on Id_03, so moving a set moves its documents and, through them,
// their keywords. Each detail's index begins with its link field, so the rows of one master share
// a key prefix. The two data sources are declared after the tables and so are destroyed before
// them.
struct Tables {
    explicit Tables(SmallCatalogue& c) {
        sets.setObjectName(QStringLiteral("TableSet"));
        sets.SetDatabase(&c.db);
        // The ".db" suffix is accepted as part of the name; the last test shows SqlTableName
        // reducing "sets.db" to the SQL table sets.
        sets.SetTableName(QStringLiteral("sets.db"));
        sets.SetIndexFieldNames(QStringLiteral("Id_01"));
        dsSet.SetDataSet(&sets);
        files.setObjectName(QStringLiteral("TableFile"));
        files.SetDatabase(&c.db);
        files.SetTableName(QStringLiteral("files.db"));
        // Id_01 comes first to match the master link, and Id_03 orders the documents within one
        // set.
        files.SetIndexFieldNames(QStringLiteral("Id_01;Id_03"));
        // From here files shows only the rows whose Id_01 equals the Id_01 of dsSet's current
        // record.
        files.SetMasterSource(&dsSet, QStringLiteral("Id_01"));
        dsFile.SetDataSet(&files);
        kw.setObjectName(QStringLiteral("TableKeywords"));
        kw.SetDatabase(&c.db);
        kw.SetTableName(QStringLiteral("kw.db"));
        kw.SetIndexFieldNames(QStringLiteral("Id_03;Keyword_04"));
        // kw is limited by the current document's Id_03, so it depends on files, which itself
        // depends on sets.
        kw.SetMasterSource(&dsFile, QStringLiteral("Id_03"));
    }
    // Opens master before detail; && stops at the first table that fails, leaving the later ones
    // closed.
    bool OpenAll() { return sets.Open() && files.Open() && kw.Open(); }
    // Walks kw from First to Eof, so it moves kw's current record; it returns the keywords of the
    // current document in Keyword_04 order.
    QStringList Keywords() {
        QStringList out;
        for (kw.First(); !kw.Eof(); kw.Next()) out << kw.FieldByName(QStringLiteral("Keyword_04"))->AsString();
        return out;
    }
    TSqlTable sets, files, kw;
    TDataSource dsSet, dsFile;
};

}  // namespace

TEST(DataSet, EditPostAndCancelMoveThroughTheStates) {
    SmallCatalogue c;
    Tables t(c);
    ASSERT_TRUE(t.sets.Open());
    EXPECT_EQ(t.sets.GetState(), TDataSet::State::Browse);
    EXPECT_EQ(t.sets.RecordCount(), 3);
    TField* name = t.sets.FieldByName(QStringLiteral("SetName_01"));
    ASSERT_NE(name, nullptr);

    {
        ScriptedPrompts sp;
        // Queues the OK answer for the message box that the refused assignment shows; Texts() then
        // holds that message's text.
        sp.Message(Prompt::IdOK);  // a field cannot change while browsing
        // While the set is in Browse, the assignment returns false and nothing is buffered.
        EXPECT_FALSE(name->SetAsString(QStringLiteral("x")));
        EXPECT_TRUE(sp.Texts().value(0).contains(QStringLiteral("not in edit or insert mode")));
    }

    ASSERT_TRUE(t.sets.Edit());
    EXPECT_EQ(t.sets.GetState(), TDataSet::State::Edit);
    ASSERT_TRUE(name->SetAsString(QStringLiteral("Changed")));
    EXPECT_TRUE(t.sets.Modified());
    // Cancel drops the buffered change: the field shows the old value again and the file was never
    // written, as the query below checks.
    t.sets.Cancel();
    EXPECT_EQ(t.sets.GetState(), TDataSet::State::Browse);
    EXPECT_EQ(name->AsString(), QStringLiteral("Alpha"));
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT SetName_01 FROM sets WHERE Id_01=1")).toString(), QStringLiteral("Alpha"));

    ASSERT_TRUE(t.sets.Edit());
    ASSERT_TRUE(name->SetAsString(QStringLiteral("Renamed")));
    ASSERT_TRUE(t.sets.FieldByName(QStringLiteral("Year_01"))->SetAsInteger(1999));
    // One Post writes both fields; the concatenation query checks both at once, "Renamed" || 1999
    // giving "Renamed1999".
    ASSERT_TRUE(t.sets.Post());
    EXPECT_EQ(t.sets.GetState(), TDataSet::State::Browse);
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT SetName_01 || Year_01 FROM sets WHERE Id_01=1")).toString(),
              QStringLiteral("Renamed1999"));

    // Moving away from an edited record posts it.
    ASSERT_TRUE(t.sets.Edit());
    ASSERT_TRUE(name->SetAsString(QStringLiteral("Posted by Next")));
    // Next posts the pending edit before it moves; RecNo counts from 1, so the second record is 2.
    t.sets.Next();
    EXPECT_EQ(t.sets.RecNo(), 2);
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT SetName_01 FROM sets WHERE Id_01=1")).toString(),
              QStringLiteral("Posted by Next"));
}

TEST(DataSet, AppendLetsTheTableNumberTheIdAndMakesTheRecordCurrent) {
    SmallCatalogue c;
    TSqlTable files;
    files.SetDatabase(&c.db);
    files.SetTableName(QStringLiteral("files"));
    // Ordering by name, so where the appended row lands depends on its name, not on its id.
    files.SetIndexFieldNames(QStringLiteral("Name_03"));
    ASSERT_TRUE(files.Open());
    // Counts newRecord emissions; the test expects exactly one for one Append.
    QSignalSpy newRecord(&files, &TDataSet::newRecord);

    ASSERT_TRUE(files.Append());
    EXPECT_EQ(files.GetState(), TDataSet::State::Insert);
    EXPECT_EQ(newRecord.count(), 1);
    // Id_03 starts null; the table gives it a value when the row is posted.
    EXPECT_TRUE(files.FieldByName(QStringLiteral("Id_03"))->IsNull());
    ASSERT_TRUE(files.FieldByName(QStringLiteral("Id_01"))->SetAsInteger(2));
    ASSERT_TRUE(files.FieldByName(QStringLiteral("Name_03"))->SetAsString(QStringLiteral("a15")));
    ASSERT_TRUE(files.Post());

    EXPECT_EQ(files.GetState(), TDataSet::State::Browse);
    // The test expects the fixture to hold ids 1 to 3, so the new row gets 4.
    EXPECT_EQ(files.FieldByName(QStringLiteral("Id_03"))->AsInteger(), 4);
    EXPECT_EQ(files.FieldByName(QStringLiteral("Name_03"))->AsString(), QStringLiteral("a15"));
    // Compared as text, "a1" is a prefix of "a15" and sorts first, and '1' < '2' puts "a15" before
    // "a2", so the new row is second.
    EXPECT_EQ(files.RecNo(), 2);  // a1, a15, a2, b1 in name order
    EXPECT_EQ(files.RecordCount(), 4);

    // A deleted id is never given again.
    ASSERT_TRUE(files.Delete());
    ASSERT_TRUE(files.Append());
    ASSERT_TRUE(files.FieldByName(QStringLiteral("Id_01"))->SetAsInteger(2));
    ASSERT_TRUE(files.FieldByName(QStringLiteral("Name_03"))->SetAsString(QStringLiteral("zz")));
    ASSERT_TRUE(files.Post());
    EXPECT_EQ(files.FieldByName(QStringLiteral("Id_03"))->AsInteger(), 5);
    // "zz" sorts after a1, a2 and b1, so it is the fourth and last of four rows.
    EXPECT_EQ(files.RecNo(), 4);
    EXPECT_TRUE(files.Eof() || files.RecNo() == files.RecordCount());

    // Cancelling an append returns to the record that was current.
    files.First();
    // Append after First, then Cancel: the record that was current before the append, record 1, is
    // current again and no row was added.
    ASSERT_TRUE(files.Append());
    files.Cancel();
    EXPECT_EQ(files.RecNo(), 1);
    EXPECT_EQ(files.RecordCount(), 4);
}

TEST(DataSet, AppendedRowsTakeTheirPlaceInALongTableWithoutRereadingIt) {
    // More rows than a short list holds: rows are placed and found by
    // halving the ordered rows. Empty values, equal keys and a range.
    SmallCatalogue c;
    c.Exec("CREATE TABLE words (w VARCHAR(20), n INTEGER, tag INTEGER)");
    // Fills words with 300 rows: every 50th gets a NULL w, the rest 'w' || (i % 97), so many rows
    // share a w; n = i % 7 and tag = i identifies each row.
    c.Exec("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 300) "
           "INSERT INTO words SELECT CASE WHEN i % 50 = 0 THEN NULL ELSE 'w' || (i % 97) END, i % 7, i FROM k");
    TSqlTable t;
    t.SetDatabase(&c.db);
    t.SetTableName(QStringLiteral("words.db"));
    // A two-field key, so rows with equal w are ordered by n.
    t.SetIndexFieldNames(QStringLiteral("w;n"));
    ASSERT_TRUE(t.Open());
    // What a table read anew holds, in order.
    auto stored = [&c](const QString& where) {
        QStringList out;
        QSqlQuery q(c.db.Connection());
        q.exec(QStringLiteral("SELECT tag FROM words %1 ORDER BY w, n, rowid").arg(where));
        while (q.next()) out << q.value(0).toString();
        return out;
    };
    auto held = [&t] {
        QStringList out;
        // Column 2 is tag, the third field; rows are read by index, 0 to RecordCount - 1.
        for (int r = 0; r < t.RecordCount(); ++r) out << t.RowValue(r, 2).toString();
        return out;
    };
    // Keys chosen for edge cases: a NULL w, an empty w, a NULL n, the same key (w5, 5) twice, a
    // key before every w ("a"), one after all ("zz") and both parts NULL.
    const struct {
        QVariant w, n;
    } rows[] = {{QVariant(), 3}, {QStringLiteral(""), 1}, {QStringLiteral("w5"), QVariant()}, {QStringLiteral("w5"), 5},
                {QStringLiteral("w5"), 5}, {QStringLiteral("a"), 0},  {QStringLiteral("zz"), 9},  {QVariant(), QVariant()}};
    int tag = 1000;
    for (const auto& r : rows) {
        ASSERT_TRUE(t.Append());
        t.FieldByName(QStringLiteral("w"))->SetValue(r.w);
        t.FieldByName(QStringLiteral("n"))->SetValue(r.n);
        t.FieldByName(QStringLiteral("tag"))->SetAsInteger(++tag);
        ASSERT_TRUE(t.Post());
        EXPECT_EQ(t.FieldByName(QStringLiteral("tag"))->AsInteger(), tag);
        // The 1-based RecNo after each post must equal the row's 0-based place in a fresh read
        // plus 1, so the row was put where a reread would put it; the second (w5, 5) must land
        // after the first. The streamed tag names the failing row.
        EXPECT_EQ(t.RecNo(), stored(QString()).indexOf(QString::number(tag)) + 1) << tag;
    }
    // After all eight appends, the whole order held matches the file's order.
    EXPECT_EQ(held(), stored(QString()));
    // Tag 1004 is the fourth appended row, the first of the two (w5, 5) rows, so Locate must pick
    // it out from its twin.
    ASSERT_TRUE(t.Locate(QStringLiteral("tag"), 1004));
    EXPECT_EQ(t.RecNo(), stored(QString()).indexOf(QStringLiteral("1004")) + 1);
    // The bookmark survives moving to First and brings back that same row, not its twin with the
    // equal key.
    const QVariant mark = t.Bookmark();
    t.First();
    ASSERT_TRUE(t.GotoBookmark(mark));
    EXPECT_EQ(t.FieldByName(QStringLiteral("tag"))->AsInteger(), 1004);

    // A row appended outside the range stays out of the rows held.
    ASSERT_TRUE(t.SetRange({QStringLiteral("w1")}, {QStringLiteral("w5")}));
    const QString range = QStringLiteral("WHERE w >= 'w1' AND w <= 'w5'");
    // "w3" falls inside the range and "x" sorts after "w5", outside it.
    for (const char* w : {"w3", "x"}) {
        ASSERT_TRUE(t.Append());
        t.FieldByName(QStringLiteral("w"))->SetAsString(QLatin1String(w));
        t.FieldByName(QStringLiteral("tag"))->SetAsInteger(++tag);
        ASSERT_TRUE(t.Post());
    }
    // The row with the last tag, "x", was written to the file but is not among the rows held.
    EXPECT_EQ(held(), stored(range));
    EXPECT_FALSE(held().contains(QString::number(tag)));
}

TEST(DataSet, EmptyTextIsStoredAsEmptyStringAndEmptyMemoAsNull) {
    SmallCatalogue c;
    TSqlTable files;
    files.SetDatabase(&c.db);
    files.SetTableName(QStringLiteral("files"));
    ASSERT_TRUE(files.Open());
    ASSERT_TRUE(files.Append());
    ASSERT_TRUE(files.FieldByName(QStringLiteral("Id_01"))->SetAsInteger(1));
    // Title_03 is cleared and Name_03 never assigned; the query expects Name_03 stored as text and
    // Title_03 as NULL.
    ASSERT_TRUE(files.FieldByName(QStringLiteral("Title_03"))->SetAsString(QString()));
    ASSERT_TRUE(files.Post());
    const QString id = files.FieldByName(QStringLiteral("Id_03"))->AsString();
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT typeof(Name_03) || '/' || typeof(Title_03) FROM files WHERE Id_03=") + id)
                  .toString(),
              QStringLiteral("text/null"));
    // The text column holds exactly '', not NULL.
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT count(*) FROM files WHERE Name_03 = '' AND Id_03=") + id).toInt(), 1);

    // Clearing a memo stores NULL; clearing a text stores ''.
    ASSERT_TRUE(files.Locate(QStringLiteral("Name_03"), QStringLiteral("a1")));
    ASSERT_TRUE(files.Edit());
    ASSERT_TRUE(files.FieldByName(QStringLiteral("Title_03"))->SetAsString(QString()));
    // Clear on a text field stores '' as well, so typeof still reports text.
    ASSERT_TRUE(files.FieldByName(QStringLiteral("Name_03"))->Clear());
    ASSERT_TRUE(files.Post());
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT typeof(Name_03) || '/' || typeof(Title_03) FROM files WHERE Id_03=2"))
                  .toString(),
              QStringLiteral("text/null"));

    // Booleans and dates keep their values across a reread.
    ASSERT_TRUE(files.Edit());
    ASSERT_TRUE(files.FieldByName(QStringLiteral("IsEditor_03"))->SetAsBoolean(true));
    ASSERT_TRUE(files.FieldByName(QStringLiteral("Date_03"))->SetAsDate(QDate(2023, 4, 5)));
    ASSERT_TRUE(files.Post());
    // Refresh rereads from the file, so the checks below see stored values, not the edit buffer;
    // the date is kept as ISO text, as the last query shows.
    ASSERT_TRUE(files.Refresh());
    EXPECT_TRUE(files.FieldByName(QStringLiteral("IsEditor_03"))->AsBoolean());
    EXPECT_EQ(files.FieldByName(QStringLiteral("Date_03"))->AsDate(), QDate(2023, 4, 5));
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT Date_03 FROM files WHERE Id_03=2")).toString(), QStringLiteral("2023-04-05"));
}

TEST(DataSet, MasterDetailRangesFollowTheMasterRecord) {
    SmallCatalogue c;
    Tables t(c);
    // The window's handler runs after the details have moved.
    QStringList seenByHandler;
    QObject::connect(&t.dsFile, &TDataSource::DataChange, [&](TField* f) {
        if (!f && t.kw.Active()) seenByHandler = QStringList{QString::number(t.kw.RecordCount())};
    });
    ASSERT_TRUE(t.OpenAll());

    // The detail range for set 1 holds two documents, the first in Id_03 order being 1.
    EXPECT_EQ(t.files.RecordCount(), 2);  // set 1 holds two documents
    EXPECT_EQ(t.files.FieldByName(QStringLiteral("Id_03"))->AsInteger(), 1);
    EXPECT_EQ(t.Keywords(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));

    // Document 2 has no keywords: kw is empty, so Eof and Bof are both true.
    t.files.Next();  // document 2 has no keywords
    EXPECT_EQ(t.kw.RecordCount(), 0);
    EXPECT_TRUE(t.kw.Eof() && t.kw.Bof());
    EXPECT_EQ(seenByHandler, QStringList{QStringLiteral("0")});

    // Moving the master moves files to set 2's only document, b1, and kw to its keyword, z; the
    // handler saw a count of 1.
    t.sets.Next();  // set 2: its one document and that document's keyword
    EXPECT_EQ(t.files.RecordCount(), 1);
    EXPECT_EQ(t.files.FieldByName(QStringLiteral("Name_03"))->AsString(), QStringLiteral("b1"));
    EXPECT_EQ(t.Keywords(), QStringList{QStringLiteral("z")});
    EXPECT_EQ(seenByHandler, QStringList{QStringLiteral("1")});

    // Set 3 has no documents, so both detail levels are empty.
    t.sets.Next();  // the empty set
    EXPECT_EQ(t.files.RecordCount(), 0);
    EXPECT_EQ(t.kw.RecordCount(), 0);

    // A detail appended under a master gets the master's key.
    t.sets.First();
    // kw takes Id_03 from dsFile's current record, document 1 again after First; "w" sorts before
    // x and y.
    ASSERT_TRUE(t.kw.Append());
    ASSERT_TRUE(t.kw.FieldByName(QStringLiteral("Keyword_04"))->SetAsString(QStringLiteral("w")));
    ASSERT_TRUE(t.kw.Post());
    EXPECT_EQ(t.Keywords(), (QStringList{QStringLiteral("w"), QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT Id_03 FROM kw WHERE Keyword_04='w'")).toInt(), 1);

    // A new master record has no details until it is posted with its id.
    ASSERT_TRUE(t.sets.Append());
    EXPECT_EQ(t.files.RecordCount(), 0);
    ASSERT_TRUE(t.sets.Post());
    const int newSet = t.sets.FieldByName(QStringLiteral("Id_01"))->AsInteger();
    // With ids 1 to 3 in the fixture, the new set gets 4.
    EXPECT_EQ(newSet, 4);
    // The appended detail takes Id_01 from the new master's record.
    ASSERT_TRUE(t.files.Append());
    EXPECT_EQ(t.files.FieldByName(QStringLiteral("Id_01"))->AsInteger(), newSet);
    ASSERT_TRUE(t.files.Post());
    EXPECT_EQ(t.files.RecordCount(), 1);
    EXPECT_EQ(t.kw.RecordCount(), 0);
}

TEST(DataSet, LocateFindsByIndexAndOtherFieldsAndStaysWhenNothingMatches) {
    SmallCatalogue c;
    TSqlTable files;
    files.SetDatabase(&c.db);
    files.SetTableName(QStringLiteral("files"));
    files.SetIndexFieldNames(QStringLiteral("Id_01;Id_03"));
    ASSERT_TRUE(files.Open());
    // id is the Id_03 expected at the match; 0 means no match, and then the record must not move.
    struct Case {
        const char* fields;
        QVariantList values;
        int options;
        int id;  // expected Id_03, 0: not found
    } cases[] = {
        {"Id_03", {3}, 0, 3},
        {"Id_01;Id_03", {1, 2}, 0, 2},
        {"Name_03", {QStringLiteral("a2")}, 0, 1},
        {"Name_03", {QStringLiteral("A2")}, 0, 0},
        {"Name_03", {QStringLiteral("A2")}, TDataSet::loCaseInsensitive, 1},
        {"Name_03", {QStringLiteral("b")}, TDataSet::loPartialKey, 3},
        {"Id_03", {QStringLiteral("2")}, 0, 2},  // text converted to the field's type
        {"Id_01;Id_03", {2, 1}, 0, 0},
    };
    // Each case starts from Last, so a match has to move the cursor and a miss can be checked
    // against the unchanged RecNo. "b" as a partial key matches "b1", and (2, 1) names no row.
    for (const Case& k : cases) {
        files.Last();
        const int before = files.RecNo();
        const bool found = files.Locate(QLatin1String(k.fields), k.values, k.options);
        // Names the fields in any failure message from this case.
        SCOPED_TRACE(k.fields);
        EXPECT_EQ(found, k.id != 0);
        if (k.id)
            EXPECT_EQ(files.FieldByName(QStringLiteral("Id_03"))->AsInteger(), k.id);
        else
            EXPECT_EQ(files.RecNo(), before);
    }

    // FindKey searches the index Id_01;Id_03 with only its first field: Id_01 = 2 finds b1.
    EXPECT_TRUE(files.FindKey({2}));
    EXPECT_EQ(files.FieldByName(QStringLiteral("Name_03"))->AsString(), QStringLiteral("b1"));
    // An exact key (1, 2) is found by FindNearest as well.
    files.FindNearest({1, 2});
    EXPECT_EQ(files.FieldByName(QStringLiteral("Id_03"))->AsInteger(), 2);
    // A key beyond every row leaves the last record current.
    files.FindNearest({9});  // nothing after it: the last record
    EXPECT_EQ(files.RecNo(), files.RecordCount());
}

// A column may take the name "rowid" (or "_rowid_", "oid") and hide the row
// id behind it, a generated column (virtual or stored) as well as a stored
// one. The rows are still told apart, in the table's own order and in an
// index's: each read once, found, edited, deleted and appended on its own,
// as another process reads the file afterwards. A table whose columns take
// all three names is refused rather than one row taken for another.
TEST(DataSet, AColumnNamedRowidDoesNotHideTheRowIds) {
    // hidden lists the columns to overwrite with 5; order is n as read: 0 7 3 in insertion order,
    // 0 3 7 when indexed on n.
    struct Case {
        const char* columns;
        const char* hidden;  // the columns that take a row id's name
        const char* index;
        const char* order;  // of n as the table reads it
    } cases[] = {
        {"rowid INTEGER, n INTEGER", "rowid", "", "0 7 3"},
        {"rowid INTEGER, n INTEGER", "rowid", "n", "0 3 7"},
        {"ROWID TEXT, _Rowid_ INTEGER, n INTEGER", "ROWID _Rowid_", "", "0 7 3"},
        {"n INTEGER, oid INTEGER", "oid", "n", "0 3 7"},
        {"n INTEGER", "", "", "0 7 3"},
        {"n INTEGER, rowid INTEGER GENERATED ALWAYS AS (5) VIRTUAL", "", "", "0 7 3"},
        {"n INTEGER, RowId INTEGER GENERATED ALWAYS AS (5) STORED", "", "n", "0 3 7"},
        {"n INTEGER, ROWID AS (5), _rowid_ INTEGER AS (n * 0 + 5) STORED", "", "", "0 7 3"},
        {"n INTEGER, oid INTEGER AS (5) VIRTUAL, rowid INTEGER", "rowid", "n", "0 3 7"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.columns);
        SmallCatalogue c;
        c.Exec(QStringLiteral("CREATE TABLE t (%1)").arg(QLatin1String(k.columns)).toUtf8());
        c.Exec("INSERT INTO t (n) VALUES (0), (7), (3)");
        // Gives every row the same value in each listed column, so if the data set took such a
        // column for the row id, all three rows would look alike. The cases with generated columns
        // list none.
        for (const QString& h : QString::fromLatin1(k.hidden).split(u' ', Qt::SkipEmptyParts))
            c.Exec(QStringLiteral("UPDATE t SET %1 = 5").arg(h).toUtf8());
        TSqlTable t;
        // Errors are then read from LastError, as the stream after each assertion does.
        t.SetReportErrors(false);
        t.SetDatabase(&c.db);
        t.SetTableName(QStringLiteral("t"));
        t.SetIndexFieldNames(QString::fromLatin1(k.index));
        ASSERT_TRUE(t.Open()) << t.LastError().toStdString();
        // Walks First to Eof and joins n values with spaces.
        auto read = [&t] {
            QStringList n;
            for (t.First(); !t.Eof(); t.Next()) n << t.FieldByName(QStringLiteral("n"))->AsString();
            return n.join(u' ');
        };
        EXPECT_EQ(read(), QLatin1String(k.order));
        // Edit the row with n 7 to 8, delete the row with n 0, then append n 9; each must touch
        // only its own row.
        ASSERT_TRUE(t.Locate(QStringLiteral("n"), 7));
        EXPECT_EQ(t.FieldByName(QStringLiteral("n"))->AsString(), QStringLiteral("7"));
        ASSERT_TRUE(t.Edit());
        ASSERT_TRUE(t.FieldByName(QStringLiteral("n"))->SetValue(8));
        ASSERT_TRUE(t.Post()) << t.LastError().toStdString();
        ASSERT_TRUE(t.Locate(QStringLiteral("n"), 0));
        ASSERT_TRUE(t.Delete()) << t.LastError().toStdString();
        ASSERT_TRUE(t.Append());
        ASSERT_TRUE(t.FieldByName(QStringLiteral("n"))->SetValue(9));
        ASSERT_TRUE(t.Post()) << t.LastError().toStdString();
        // A separate sqlite3 process reads the file, so the check does not go through this
        // connection; it is given up to 20000 ms.
        QProcess reader;
        reader.start(QStringLiteral("sqlite3"), {c.dir.file(TDatabase::DatabaseFileName), QStringLiteral("SELECT n FROM t ORDER BY n")});
        ASSERT_TRUE(reader.waitForFinished(20000));
        EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts), (QStringList{"3", "8", "9"}));
        // Sorted because the appended 9 need not be where the table's own order puts it.
        t.Refresh();
        QStringList now = read().split(u' ');
        now.sort();
        EXPECT_EQ(now, (QStringList{"3", "8", "9"}));
    }
    // Every name a row id goes by is taken, by stored or generated columns; Open must fail and
    // give the reason.
    for (const char* columns : {"rowid INTEGER, _rowid_ INTEGER, OID INTEGER, n INTEGER",
                                "rowid INTEGER, _rowid_ AS (5) VIRTUAL, OID AS (6) STORED, n INTEGER"}) {
        SCOPED_TRACE(columns);
        SmallCatalogue c;
        c.Exec(QStringLiteral("CREATE TABLE t (%1)").arg(QLatin1String(columns)).toUtf8());
        TSqlTable t;
        t.SetReportErrors(false);
        t.SetDatabase(&c.db);
        t.SetTableName(QStringLiteral("t"));
        EXPECT_FALSE(t.Open());
        EXPECT_TRUE(t.LastError().contains(QStringLiteral("rowid, _rowid_ and oid"))) << t.LastError().toStdString();
    }
}

TEST(DataSet, AnEmptyTextFindsRowsStoredWithEmptyOrNullText) {
    SmallCatalogue c;
    // A set named '' in 2010 and a document whose Title_03 is NULL; the test expects it to be
    // document 4.
    c.Exec("INSERT INTO sets (SetName_01, Year_01) VALUES ('', 2010)");
    c.Exec("INSERT INTO files (Id_01, Name_03, Title_03) VALUES (3, 'c1', NULL)");
    TSqlTable sets;
    sets.SetDatabase(&c.db);
    sets.SetTableName(QStringLiteral("sets"));
    ASSERT_TRUE(sets.Open());
    TSqlQuery files;
    files.SetDatabase(&c.db);
    files.SQL() << QStringLiteral("SELECT Id_03, Title_03 FROM files ORDER BY Id_03");
    ASSERT_TRUE(files.Open());
    // Both a null QString and an empty one must match rows stored with '' and with NULL.
    for (const QVariant& empty : {QVariant(QString()), QVariant(QStringLiteral(""))}) {
        sets.First();
        ASSERT_TRUE(sets.Locate(QStringLiteral("SetName_01"), empty));
        EXPECT_EQ(sets.FieldByName(QStringLiteral("Year_01"))->AsInteger(), 2010);
        files.First();
        ASSERT_TRUE(files.Locate(QStringLiteral("Title_03"), empty));  // a memo stored as NULL
        EXPECT_EQ(files.FieldByName(QStringLiteral("Id_03"))->AsInteger(), 4);
    }
}

TEST(DataSet, DeleteKeepsThePlaceAndTheLoopFlagsEndWalks) {
    SmallCatalogue c;
    TSqlTable sets;
    sets.SetDatabase(&c.db);
    sets.SetTableName(QStringLiteral("sets"));
    sets.SetIndexFieldNames(QStringLiteral("Id_01"));
    ASSERT_TRUE(sets.Open());
    // Bof holds right after Open, before any move.
    EXPECT_TRUE(sets.Bof());
    int walked = 0;
    // Each walk, forward to Eof and back to Bof, visits all three records once.
    for (sets.First(); !sets.Eof(); sets.Next()) ++walked;
    EXPECT_EQ(walked, 3);
    walked = 0;
    for (sets.Last(); !sets.Bof(); sets.Prior()) ++walked;
    EXPECT_EQ(walked, 3);

    // Deleting record 2 makes the record after it current, the one named "Empty".
    ASSERT_TRUE(sets.SetRecNo(2));
    QSignalSpy afterDelete(&sets, &TDataSet::afterDelete);
    ASSERT_TRUE(sets.Delete());
    EXPECT_EQ(afterDelete.count(), 1);
    EXPECT_EQ(sets.RecordCount(), 2);
    EXPECT_EQ(sets.FieldByName(QStringLiteral("SetName_01"))->AsString(), QStringLiteral("Empty"));
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT count(*) FROM sets")).toInt(), 2);
    // The two remaining rows go, after which both loop flags hold.
    ASSERT_TRUE(sets.Delete());
    ASSERT_TRUE(sets.Delete());
    EXPECT_TRUE(sets.IsEmpty());
    EXPECT_TRUE(sets.Bof() && sets.Eof());
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    // Deleting from an empty set returns false and shows a message.
    EXPECT_FALSE(sets.Delete());
    EXPECT_TRUE(sp.Texts().value(0).contains(QStringLiteral("empty dataset")));
}

TEST(DataSet, StoreErrorsAreShownAndLeaveTheRecordBeingEdited) {
    SmallCatalogue c;
    TSqlTable kw;
    kw.setObjectName(QStringLiteral("TableKeywords"));
    kw.SetDatabase(&c.db);
    kw.SetTableName(QStringLiteral("kw"));
    kw.SetIndexFieldNames(QStringLiteral("Id_03;Keyword_04"));
    ASSERT_TRUE(kw.Open());
    ScriptedPrompts sp;
    // One answer for the UNIQUE failure, one for the bad integer text.
    sp.Message(Prompt::IdOK).Message(Prompt::IdOK);

    ASSERT_TRUE(kw.Append());
    ASSERT_TRUE(kw.FieldByName(QStringLiteral("Id_03"))->SetAsInteger(1));
    ASSERT_TRUE(kw.FieldByName(QStringLiteral("Keyword_04"))->SetAsString(QStringLiteral("x")));
    // The fixture already holds the key (1, x); the failed post leaves the set in Insert with its
    // values intact.
    EXPECT_FALSE(kw.Post());  // the key (1, x) exists
    EXPECT_TRUE(kw.LastError().contains(QStringLiteral("UNIQUE"))) << kw.LastError().toStdString();
    EXPECT_EQ(kw.GetState(), TDataSet::State::Insert);
    EXPECT_EQ(kw.FieldByName(QStringLiteral("Keyword_04"))->AsString(), QStringLiteral("x"));

    // The text is refused before any write; its message is the second prompt.
    EXPECT_FALSE(kw.FieldByName(QStringLiteral("Id_03"))->SetAsString(QStringLiteral("12a")));
    EXPECT_EQ(sp.Texts().value(1), QStringLiteral("'12a' is not a valid integer value"));
    // Cancel drops the insert, so neither the set nor the file gains a row.
    kw.Cancel();
    EXPECT_EQ(kw.RecordCount(), 3);
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT count(*) FROM kw")).toInt(), 3);

    // Callers that report in their own words keep the engine quiet.
    ASSERT_TRUE(kw.Append());
    kw.FieldByName(QStringLiteral("Id_03"))->SetAsInteger(1);
    kw.FieldByName(QStringLiteral("Keyword_04"))->SetAsString(QStringLiteral("y"));
    {
        // Scoped guard: while it lives, the failing Post shows no message.
        TDataSet::QuietErrors quiet(&kw);
        EXPECT_FALSE(kw.Post());
    }
    kw.Cancel();
    // Both queued answers have been consumed by the two earlier messages.
    EXPECT_EQ(sp.Pending(), 0);
}

TEST(DataSet, EventsReachHandlersAndBeforePostCanStopThePost) {
    SmallCatalogue c;
    TSqlTable sets;
    sets.SetDatabase(&c.db);
    sets.SetTableName(QStringLiteral("sets"));
    sets.SetIndexFieldNames(QStringLiteral("Id_01"));
    TDataSource ds;
    ds.SetDataSet(&sets);
    QList<TField*> changes;
    // Records the field passed with each DataChange; null marks a record change.
    QObject::connect(&ds, &TDataSource::DataChange, [&](TField* f) { changes << f; });
    QSignalSpy scroll(&sets, &TDataSet::afterScroll);
    QSignalSpy update(&ds, &TDataSource::UpdateData);
    ASSERT_TRUE(sets.Open());
    // Cleared after Open so that only Next's notification is counted: one, with a null field.
    changes.clear();
    sets.Next();
    EXPECT_EQ(changes, QList<TField*>{nullptr});
    // One afterScroll for Open and one for Next.
    EXPECT_EQ(scroll.count(), 2);  // open, next

    bool stop = true;
    // With sets as the context object, Qt drops this connection when sets is destroyed; while stop
    // is true the handler aborts every post.
    QObject::connect(&sets, &TDataSet::beforePost, &sets, [&] {
        if (stop) sets.AbortPost();
    });
    ASSERT_TRUE(sets.Edit());
    changes.clear();
    TField* name = sets.FieldByName(QStringLiteral("SetName_01"));
    name->SetAsString(QStringLiteral("Held"));
    // Changing a field notifies with that field itself.
    EXPECT_EQ(changes, QList<TField*>{name});
    // The aborted post returns false and keeps the Edit state; UpdateData fired once for this
    // attempt.
    EXPECT_FALSE(sets.Post());
    EXPECT_EQ(update.count(), 1);
    EXPECT_EQ(sets.GetState(), TDataSet::State::Edit);
    stop = false;
    EXPECT_TRUE(sets.Post());
    // Next had made record 2 current, so its row now holds the name.
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT SetName_01 FROM sets WHERE Id_01=2")).toString(), QStringLiteral("Held"));
}

TEST(DataSet, DisabledControlsHoldTheDetailsUntilEnabled) {
    SmallCatalogue c;
    Tables t(c);
    ASSERT_TRUE(t.OpenAll());
    int handlerCalls = 0;
    QObject::connect(&t.dsSet, &TDataSource::DataChange, [&] { ++handlerCalls; });
    // While disabled, two moves reach set 3 with no DataChange, and files stays on set 1's
    // documents.
    t.sets.DisableControls();
    t.sets.Next();
    t.sets.Next();
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_EQ(t.files.FieldByName(QStringLiteral("Id_01"))->AsInteger(), 1);  // still set 1's documents
    // Enabling sends one DataChange and the details catch up to set 3, which is empty.
    t.sets.EnableControls();
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(t.files.RecordCount(), 0);  // set 3 is empty
}

TEST(DataSet, RowsChangedElsewhereAreSeenAfterRefreshAndADeletedRowIsNotEdited) {
    SmallCatalogue c;
    TSqlTable files;
    files.SetDatabase(&c.db);
    files.SetTableName(QStringLiteral("files"));
    files.SetIndexFieldNames(QStringLiteral("Id_03"));
    ASSERT_TRUE(files.Open());
    // Written through another path, these changes are not seen until Refresh: the count stays 3.
    c.Exec("INSERT INTO files (Id_01, Name_03) VALUES (2, 'b2')");
    c.Exec("UPDATE files SET Name_03 = 'changed' WHERE Id_03 = 1");
    EXPECT_EQ(files.RecordCount(), 3);
    // After Refresh the current record stays the first and shows its new name.
    ASSERT_TRUE(files.Refresh());
    EXPECT_EQ(files.RecordCount(), 4);
    EXPECT_EQ(files.RecNo(), 1);
    EXPECT_EQ(files.FieldByName(QStringLiteral("Name_03"))->AsString(), QStringLiteral("changed"));

    // Editing starts from what the store holds now.
    c.Exec("UPDATE files SET Name_03 = 'newer' WHERE Id_03 = 1");
    // Edit rereads the row, so it starts from the value written after the refresh.
    ASSERT_TRUE(files.Edit());
    EXPECT_EQ(files.FieldByName(QStringLiteral("Name_03"))->AsString(), QStringLiteral("newer"));
    files.Cancel();

    ScriptedPrompts sp;
    // One answer for the refused Edit and one for the failed Post.
    sp.Message(Prompt::IdOK).Message(Prompt::IdOK);
    // A record deleted elsewhere is not edited; the rows are read again.
    ASSERT_TRUE(files.SetRecNo(4));
    c.Exec("DELETE FROM files WHERE Id_03 = 4");
    EXPECT_FALSE(files.Edit());
    EXPECT_EQ(files.GetState(), TDataSet::State::Browse);
    EXPECT_EQ(files.RecordCount(), 3);
    EXPECT_EQ(files.FieldByName(QStringLiteral("Id_03"))->AsInteger(), 3);

    // Nor is one deleted while it was being edited: the post fails.
    files.First();
    ASSERT_TRUE(files.Edit());
    files.FieldByName(QStringLiteral("Name_03"))->SetAsString(QStringLiteral("gone"));
    c.Exec("DELETE FROM files WHERE Id_03 = 1");
    // The row was deleted during the edit, so Post fails; both messages mention the deletion.
    EXPECT_FALSE(files.Post());
    EXPECT_EQ(sp.Texts().size(), 2);
    for (const QString& t : sp.Texts()) EXPECT_TRUE(t.contains(QStringLiteral("deleted"))) << t.toStdString();
    files.Cancel();
}

TEST(DataSet, TwoProgramsEditingOneRowNeverOverwriteEachOtherSilently) {
    SmallCatalogue c;
    // A second program: its own connection to the same file.
    TDatabase otherDb;
    // Its own name and connection on the same directory, standing for a second program.
    otherDb.SetDatabaseName(QStringLiteral("other_db"));
    otherDb.SetPath(c.dir.winPath());
    ASSERT_TRUE(otherDb.Open());
    TSqlTable mine, theirs;
    // An ASSERT inside the loop ends the whole test if either table fails to open.
    for (auto [t, db] : {std::pair{&mine, &c.db}, std::pair{&theirs, &otherDb}}) {
        t->SetDatabase(db);
        t->SetTableName(QStringLiteral("files"));
        t->SetIndexFieldNames(QStringLiteral("Id_03"));
        ASSERT_TRUE(t->Open());
    }
    // Both edit the title; theirs is stored first, so mine must fail.
    ASSERT_TRUE(mine.Edit());
    ASSERT_TRUE(theirs.Edit());
    mine.FieldByName(QStringLiteral("Title_03"))->SetAsString(QStringLiteral("mine"));
    theirs.FieldByName(QStringLiteral("Title_03"))->SetAsString(QStringLiteral("theirs"));
    // Both read the same title; theirs is written first, so mine must be refused rather than
    // overwrite it, and the file keeps "theirs".
    ASSERT_TRUE(theirs.Post());
    {
        ScriptedPrompts sp;
        sp.Message(Prompt::IdOK);
        EXPECT_FALSE(mine.Post());
        EXPECT_TRUE(sp.Texts().value(0).contains(QStringLiteral("another user changed the record"))) << sp.Texts().value(0).toStdString();
    }
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT Title_03 FROM files WHERE Id_03 = 1")).toString(), QStringLiteral("theirs"));
    mine.Cancel();

    // Changes to different fields of the row both stay.
    ASSERT_TRUE(mine.Edit());
    ASSERT_TRUE(theirs.Edit());
    // Mine changes only Name_03 and theirs only Title_03; both posts succeed and the row keeps
    // both values.
    mine.FieldByName(QStringLiteral("Name_03"))->SetAsString(QStringLiteral("renamed"));
    theirs.FieldByName(QStringLiteral("Title_03"))->SetAsString(QStringLiteral("retitled"));
    ASSERT_TRUE(theirs.Post());
    EXPECT_TRUE(mine.Post());
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT Name_03 || '/' || Title_03 FROM files WHERE Id_03 = 1")).toString(),
              QStringLiteral("renamed/retitled"));
    theirs.Close();
    otherDb.Close();
}

// A grid reads many rows while a record is being edited; the rows held
// are let go to keep memory bounded, but never the one being edited: its
// write is checked against what was read when the edit began.
TEST(DataSet, AnEditOutlivesTheRowsAGridReadsMeanwhile) {
    SmallCatalogue c;
    // Adds 6000 documents under set 1, so the table outgrows a small window of rows.
    c.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
           "INSERT INTO files (Id_01, Name_03) SELECT 1, 'n' || i FROM n");
    TDatabase otherDb;
    otherDb.SetDatabaseName(QStringLiteral("other_db"));
    otherDb.SetPath(c.dir.winPath());
    ASSERT_TRUE(otherDb.Open());
    TSqlTable mine;
    mine.SetDatabase(&c.db);
    mine.SetTableName(QStringLiteral("files"));  // its own order: rows read by id ranges
    ASSERT_TRUE(mine.Open());
    const int rows = mine.RecordCount();
    // More than 6000: the fixture's rows plus the 6000 added.
    ASSERT_GT(rows, 6000);
    ASSERT_TRUE(mine.Edit());
    mine.FieldByName(QStringLiteral("Title_03"))->SetAsString(QStringLiteral("mine"));
    // Set after Edit began; the loop then reads every seventh row from the end down, forcing many
    // windows to be read and let go while the edit is pending.
    mine.SetWindowRows(40);
    for (int row = rows - 1; row > 0; row -= 7) ASSERT_TRUE(mine.RowValue(row, 0).isValid()) << row;
    // The other connection changes the title of document 1, the row being edited, so mine's post
    // must be refused.
    ASSERT_TRUE(otherDb.ExecSQL(QStringLiteral("UPDATE files SET Title_03 = 'theirs' WHERE Id_03 = 1")));
    {
        ScriptedPrompts sp;
        sp.Message(Prompt::IdOK);
        EXPECT_FALSE(mine.Post());
        EXPECT_TRUE(sp.Texts().value(0).contains(QStringLiteral("another user changed the record")));
    }
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT Title_03 FROM files WHERE Id_03 = 1")).toString(), QStringLiteral("theirs"));
    mine.Cancel();
    otherDb.Close();
}

TEST(DataSet, RangesLimitATableToKeysBetweenTwoValues) {
    SmallCatalogue c;
    TSqlTable files;
    files.SetDatabase(&c.db);
    files.SetTableName(QStringLiteral("files"));
    files.SetIndexFieldNames(QStringLiteral("Name_03"));
    ASSERT_TRUE(files.Open());
    // Inclusive range on Name_03 from "a1" to "a9" keeps a1 and a2; the current record is a1.
    ASSERT_TRUE(files.SetRange({QStringLiteral("a1")}, {QStringLiteral("a9")}));
    EXPECT_EQ(files.RecordCount(), 2);
    EXPECT_EQ(files.FieldByName(QStringLiteral("Name_03"))->AsString(), QStringLiteral("a1"));
    ASSERT_TRUE(files.CancelRange());
    EXPECT_EQ(files.RecordCount(), 3);
}

TEST(DataSet, QueriesBindParametersCountRowsAndRefuseEdits) {
    SmallCatalogue c;
    // Adds 5000 keywords, w1 to w5000, under Id_03 10.
    c.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
           "INSERT INTO kw SELECT 10, 'w' || i FROM n");
    TSqlQuery q;
    q.setObjectName(QStringLiteral("Query1"));
    q.SetDatabase(&c.db);
    // The two lines form one statement; SetParam binds the positional ? at index 0.
    q.SQL() << QStringLiteral("SELECT Keyword_04, Id_03 FROM kw") << QStringLiteral("WHERE Id_03 = ? ORDER BY Keyword_04");
    q.SetParam(0, 10);
    ASSERT_TRUE(q.Open());
    EXPECT_EQ(q.RecordCount(), 5000);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Keyword_04"))->AsString(), QStringLiteral("w1"));
    q.Last();
    // Ordered as text, "w999" sorts after "w5000" and comes last.
    EXPECT_EQ(q.FieldByName(QStringLiteral("Keyword_04"))->AsString(), QStringLiteral("w999"));
    EXPECT_TRUE(q.Locate(QStringLiteral("Keyword_04"), QStringLiteral("w10")));
    // "w10" sorts right after "w1", so it is record 2.
    EXPECT_EQ(q.RecNo(), 2);
    {
        ScriptedPrompts sp;
        sp.Message(Prompt::IdOK);
        // A query's rows cannot be edited; Edit returns false with a message.
        EXPECT_FALSE(q.Edit());
        EXPECT_TRUE(sp.Texts().value(0).contains(QStringLiteral("read-only")));
    }
    q.Close();

    // SQL and parameters are both cleared before the query is reused, here with a named parameter.
    q.SQL().clear();
    q.ClearParams();
    q.SQL() << QStringLiteral("DELETE FROM kw WHERE Id_03 = :doc");
    q.SetParamByName(QStringLiteral("doc"), 10);
    ASSERT_TRUE(q.ExecSQL());
    EXPECT_EQ(q.RowsAffected(), 5000);

    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    // Assigning replaces every line of SQL; opening a missing table fails with SQLite's message.
    q.SQL() = QStringList{QStringLiteral("SELECT a FROM nowhere")};
    EXPECT_FALSE(q.Open());
    EXPECT_TRUE(sp.Texts().value(0).contains(QStringLiteral("no such table")));
}

TEST(DataSet, ClosingTheDatabaseClosesItsDataSetsAndTablesAreFoundByDirectory) {
    SmallCatalogue c;
    Tables t(c);
    ASSERT_TRUE(t.OpenAll());
    // Closing the database closes every data set on it.
    c.db.Close();
    EXPECT_FALSE(t.sets.Active());
    EXPECT_FALSE(t.kw.Active());
    EXPECT_TRUE(TDatabase::DirectoryHasTable(c.dir.winPath(), QStringLiteral("files.db")));
    // Table names are matched without regard to case; "t03_files.db" names no table there.
    EXPECT_TRUE(TDatabase::DirectoryHasTable(c.dir.winPath(), QStringLiteral("FILES.DB")));
    EXPECT_FALSE(TDatabase::DirectoryHasTable(c.dir.winPath(), QStringLiteral("t03_files.db")));
    TestDir empty;
    EXPECT_FALSE(TDatabase::DirectoryHasTable(empty.winPath(), QStringLiteral("files.db")));
    // Asking about an empty directory creates no database file in it.
    EXPECT_FALSE(QFile::exists(empty.file(TDatabase::DatabaseFileName)));  // asking creates nothing

    // Reconnecting and reopening comes back to the same rows.
    ASSERT_TRUE(c.db.Open());
    ASSERT_TRUE(t.OpenAll());
    EXPECT_EQ(t.Keywords(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));

    // Quotes, a directory and the ".db" suffix are dropped; a name without a suffix stays as it
    // is.
    for (const auto& [file, sql] : {std::pair{"t03_files.db", "t03_files"}, {"'t03_files.db'", "t03_files"},
                                     {"E:\\tab\\sel.db", "sel"}, {"wrds", "wrds"}})
        EXPECT_EQ(TDatabase::SqlTableName(QLatin1String(file)), QLatin1String(sql));
}

TEST(DataSet, AProgramKilledInAMultiRowWriteLeavesTheOldOrTheNewRows) {
    SmallCatalogue c;
    // Four delays so the kill lands at different points of the child's work.
    for (int delayUs : {1000, 4000, 12000, 30000}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never leaves this loop; it runs until killed.
        if (child == 0) {
            // The other program: rewrites one document's keywords again and
            // again, each time all of them in one transaction.
            TDatabase db;
            db.SetDatabaseName(QStringLiteral("writer"));
            db.SetPath(c.dir.winPath());
            db.SetReportErrors(false);
            for (int round = 0;; ++round) {
                TTransaction tr(&db);
                // A round whose transaction did not begin is tried again.
                if (!tr.Begun()) continue;
                bool ok = db.ExecSQL(QStringLiteral("DELETE FROM kw WHERE Id_03 = 1"));
                // Forty keywords per round, "a0".."a39" on odd rounds and "b0".."b39" on even
                // ones; a round with any failed statement is not committed.
                for (int i = 0; ok && i < 40; ++i)
                    ok = db.ExecSQL(QStringLiteral("INSERT INTO kw VALUES (1, ?)"),
                                    {QStringLiteral("%1%2").arg(QLatin1String(round % 2 ? "a" : "b")).arg(i)});
                if (ok) tr.Commit();
            }
        }
        usleep(static_cast<useconds_t>(delayUs));
        // SIGKILL, so no clean-up in the child runs; waitpid collects it before the file is read.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // Joins the first letter of each of document 1's keywords: the fixture's x and y give "xy"
        // or "yx", a whole round 40 a's or 40 b's, and anything else would be a partial write.
        const QString words =
            c.Scalar(QStringLiteral("SELECT group_concat(substr(Keyword_04, 1, 1), '') FROM kw WHERE Id_03 = 1")).toString();
        const bool old = words == QStringLiteral("yx") || words == QStringLiteral("xy");
        const bool whole = words.size() == 40 && (words == QString(40, u'a') || words == QString(40, u'b'));
        EXPECT_TRUE(old || whole) << delayUs << " us: " << words.toStdString();
    }
}
