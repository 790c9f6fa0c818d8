// What a query may open, and tables read under their file names.
#include <gtest/gtest.h>

#include "DataSetFixture.h"
#include "FileNameViews.h"
#include "ScriptedPrompts.h"

namespace {

// Each test gets its own catalogue, and the fixture inherits it, so db, Exec and Scalar are
// members. Judging by the counts checked below, files, sets and kw start with three rows each.
class QueryStatement : public ::testing::Test, public SmallCatalogue {};

TEST_F(QueryStatement, OpenRefusesStatementsThatChangeDataBeforeTheyRun) {
    // One statement of each kind that writes: a delete, an update, an insert and a drop. Open must
    // turn every one of them down with the same message.
    const char* writes[] = {"DELETE FROM files", "UPDATE files SET Name_03 = 'x'",
                            "INSERT INTO sets (SetName_01) VALUES ('New')", "DROP TABLE kw"};
    for (const char* sql : writes) {
        SCOPED_TRACE(sql);
        TSqlQuery q;
        q.SetDatabase(&db);
        // With error reporting off, the failure is read back through LastError instead.
        q.SetReportErrors(false);
        q.SetSQL(QString::fromUtf8(sql));
        EXPECT_FALSE(q.Open());
        EXPECT_EQ(q.LastError(), QStringLiteral("Use Execute for statements that change data."));
    }
    // The counts are unchanged, so none of the refused statements ran before Open turned it down.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM files")).toInt(), 3);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sets")).toInt(), 3);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM kw")).toInt(), 3);

    // Reading statements still open; a broken one gives the engine's reason.
    TSqlQuery q;
    q.SetDatabase(&db);
    q.SetReportErrors(false);
    q.SetSQL(QStringLiteral("SELECT Name_03 FROM files ORDER BY Name_03"));
    ASSERT_TRUE(q.Open());
    EXPECT_EQ(q.RecordCount(), 3);
    // The same query object is closed before its SQL changes, then opened again.
    q.Close();
    q.SetSQL(QStringLiteral("SELECT Missing_99 FROM files"));
    EXPECT_FALSE(q.Open());
    // Only part of the message is checked, since the full text comes from the database engine.
    EXPECT_TRUE(q.LastError().contains(QStringLiteral("no such column"))) << q.LastError().toStdString();
}

TEST_F(QueryStatement, TablesReadUnderTheirFileNamesAcrossSchemaChanges) {
    // The views that let a table be named by its file name, such as 'files.db', must be installed
    // before any query uses those names.
    FileNameViews::Install();
    TSqlQuery q;
    q.SetDatabase(&db);
    q.SetReportErrors(false);
    // The alias and the quoted file name must both resolve. Id_01 = 1 matches two rows, and
    // ordering by the first column puts a1 first.
    q.SetSQL(QStringLiteral("select a.Name_03 from 'files.db' a where a.Id_01 = 1 order by 1"));
    ASSERT_TRUE(q.Open()) << q.LastError().toStdString();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.Value(QStringLiteral("Name_03")).toString(), QStringLiteral("a1"));
    q.Close();

    // Made anew with other columns: the view follows the table.
    Exec("DROP TABLE kw");
    // The new kw has three columns. FieldCount must show three, so the view was rebuilt against
    // the new table.
    Exec("CREATE TABLE kw (Id_03 INTEGER, Keyword_04 TEXT, Weight REAL)");
    Exec("INSERT INTO kw VALUES (7, 'w', 0.5)");
    q.SetSQL(QStringLiteral("select * from 'kw.db'"));
    ASSERT_TRUE(q.Open()) << q.LastError().toStdString();
    EXPECT_EQ(q.FieldCount(), 3);
    EXPECT_EQ(q.Value(QStringLiteral("Weight")).toDouble(), 0.5);
    q.Close();

    // A table made after the connection opened gets its view too, and an
    // update through ExecSQL reaches the table behind it.
    Exec("CREATE TABLE later (x INTEGER)");
    // A second query does the write, because Open refuses inserts and only ExecSQL runs them.
    TSqlQuery u;
    u.SetDatabase(&db);
    u.SetReportErrors(false);
    u.SetSQL(QStringLiteral("insert into later select Id_03 from 'files.db'"));
    ASSERT_TRUE(u.ExecSQL()) << u.LastError().toStdString();
    q.SetSQL(QStringLiteral("select count(*) from 'later.db'"));
    ASSERT_TRUE(q.Open());
    // All three Id_03 values from files reached the new table through its view.
    EXPECT_EQ(q.Field(0)->AsInteger(), 3);
    q.Close();
    // The views live only on the connection: the file holds none.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type='view'")).toInt(), 0);
}

}  // namespace

namespace {

// This fixture is the same catalogue, used for results that can be edited.
class LiveResult : public ::testing::Test, public SmallCatalogue {};

TEST_F(LiveResult, EditableOnlyThroughTheKeyOfOneTable) {
    struct Case {
        const char* sql;
        bool editable;
    } cases[] = {
        {"select Id_03, Name_03 from files where Id_01 = 1", true},
        {"select Name_03 from files", false},                               // no key
        {"select f.Id_03, s.SetName_01 from files f join sets s using (Id_01)", false},
        {"select Id_03, upper(Name_03) from files", false},                 // an expression
        {"select Keyword_04, Id_03 from kw", true},                         // a key of two columns
        {"select Id_03 from kw", false},                                    // half of it
        {"select a.Id_03, b.Name_03 from files a join files b on b.Id_03 = a.Id_03 + 1", false},
        {"select Id_03, Name_03 from files where Id_03 in (select max(Id_03) from files)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        TSqlQuery q;
        q.SetDatabase(&db);
        // Live mode must be requested before Open. Even then, CanModify is true only when the
        // selected columns hold the whole key of a single table, with no expression, join or
        // subquery.
        q.SetRequestLive(true);
        q.SetSQL(QString::fromUtf8(c.sql));
        ASSERT_TRUE(q.Open());
        EXPECT_EQ(q.CanModify(), c.editable);
    }
    // Without the live request, a select that has the key is still read-only.
    TSqlQuery plain;
    plain.SetDatabase(&db);
    plain.SetSQL(QStringLiteral("select Id_03, Name_03 from files"));
    ASSERT_TRUE(plain.Open());
    EXPECT_FALSE(plain.CanModify());
}

TEST_F(LiveResult, ChangesAndDeletesReachTheTable) {
    TSqlQuery q;
    q.SetDatabase(&db);
    q.SetRequestLive(true);
    q.SetSQL(QStringLiteral("select Id_03, Name_03, Title_03 from files order by Name_03"));
    // The first row in name order comes before a2, so a single Next lands on the row with Id 1.
    ASSERT_TRUE(q.Open());
    ASSERT_TRUE(q.CanModify());
    EXPECT_EQ(q.Field(1)->Size(), 40);
    q.Next();  // a2 (Id 1)
    ASSERT_EQ(q.Value(QStringLiteral("Name_03")).toString(), QStringLiteral("a2"));
    ASSERT_TRUE(q.Edit());
    // The apostrophe must survive the post, and the stored value is checked directly below.
    q.FieldByName(QStringLiteral("Title_03"))->SetAsString(QStringLiteral("It's new"));
    ASSERT_TRUE(q.Post()) << q.LastError().toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Title_03 FROM files WHERE Id_03 = 1")).toString(), QStringLiteral("It's new"));
    // The row the query holds shows the posted value as well.
    EXPECT_EQ(q.Value(QStringLiteral("Title_03")).toString(), QStringLiteral("It's new"));

    // Changed meanwhile by someone else: refused, nothing overwritten.
    Exec("UPDATE files SET Title_03 = 'theirs' WHERE Id_03 = 1");
    q.SetReportErrors(false);
    ASSERT_TRUE(q.Edit());
    q.FieldByName(QStringLiteral("Title_03"))->SetAsString(QStringLiteral("mine"));
    // The stored title no longer matches the one this row was read with, so the post is refused.
    EXPECT_FALSE(q.Post());
    // Cancel leaves edit mode, so the Delete below starts from browsing.
    q.Cancel();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Title_03 FROM files WHERE Id_03 = 1")).toString(), QStringLiteral("theirs"));

    // The delete goes through even though the row changed elsewhere. The current row then moves to
    // the next name, b1.
    ASSERT_TRUE(q.Delete());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM files WHERE Id_03 = 1")).toInt(), 0);
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.Value(QStringLiteral("Name_03")).toString(), QStringLiteral("b1"));
}

}  // namespace

namespace {

class FileNameViewsInTransactions : public ::testing::Test, public SmallCatalogue {};

// Views are made for every table, including ones added later. The ones rebuilt inside a
// transaction are lost on rollback and must be made again afterwards.
TEST_F(FileNameViewsInTransactions, ViewsMadeInARolledBackTransactionAreMadeAgain) {
    FileNameViews::Install();
    TSqlQuery q;
    q.SetDatabase(&db);
    q.SetReportErrors(false);
    q.SetSQL(QStringLiteral("select count(*) from 'sets.db'"));
    ASSERT_TRUE(q.Open());
    q.Close();
    Exec("CREATE TABLE extra (x)");
    Exec("INSERT INTO extra VALUES (1), (2), (3)");
    ASSERT_TRUE(db.StartTransaction());
    // The extra table was created after the first open, so its view is first made here, inside the
    // transaction.
    ASSERT_TRUE(q.Open()) << q.LastError().toStdString();  // the views are remade inside the transaction
    q.Close();
    ASSERT_TRUE(db.Rollback());
    q.SetSQL(QStringLiteral("select count(*) from 'extra.db'"));
    // After the rollback, extra.db still resolves and counts its three rows.
    ASSERT_TRUE(q.Open()) << q.LastError().toStdString();
    EXPECT_EQ(q.Field(0)->AsInteger(), 3);
}

}  // namespace
