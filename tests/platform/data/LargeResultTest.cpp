// A table in its own order and a query result larger than what either
// keeps at once: counts, rows far apart and back, writes part-way.
#include "DataSetFixture.h"

namespace {

struct LargeResult : ::testing::Test {
    LargeResult() {
        base.Exec("CREATE TABLE big (n INTEGER, t VARCHAR(20))");
        base.Exec("CREATE INDEX big_n ON big (n)");
        // Row ids with gaps: every third id is left out.
        base.Exec("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 15000) "
                  "INSERT INTO big (rowid, n, t) SELECT i, i, 'row ' || i FROM s WHERE i % 3 <> 0");
    }
    static int Nth(int row) { return row + row / 2 + 1; }  // the n of the row'th row (0-based)
    SmallCatalogue base;
};

TEST_F(LargeResult, QueryHoldsABoundedCacheAndReadsAnyRow) {
    for (const char* sql : {"SELECT n, t FROM big ORDER BY n", "SELECT n, t FROM big ORDER BY n;"}) {
        TSqlQuery q;
        q.SetDatabase(&base.db);
        q.SetSQL(QString::fromLatin1(sql));
        ASSERT_TRUE(q.Open());
        EXPECT_EQ(q.RecordCount(), 10000);
        for (int row : {0, 9999, 5000, 17, 8191, 8192, 300, 9998})
            EXPECT_EQ(q.RowValue(row, 0).toInt(), Nth(row)) << sql << " " << row;
        q.First();
        int n = 0;
        while (!q.Eof()) {
            if (q.FieldByName(QStringLiteral("n"))->AsInteger() != Nth(n)) ADD_FAILURE() << "row " << n;
            ++n;
            q.Next();
        }
        EXPECT_EQ(n, 10000);
        EXPECT_LE(q.RowsHeld(), 4096);
        EXPECT_EQ(q.RowValue(10000, 0), QVariant());
    }
}

TEST_F(LargeResult, QueryThatCannotBeWrappedStillReadsBackwards) {
    TSqlQuery q;
    q.SetDatabase(&base.db);
    q.SetSQL(QStringLiteral("PRAGMA table_info(big)"));
    ASSERT_TRUE(q.Open());
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.RowValue(1, 1).toString(), QStringLiteral("t"));
    EXPECT_EQ(q.RowValue(0, 1).toString(), QStringLiteral("n"));
}

TEST_F(LargeResult, TableInItsOwnOrderCountsFirstAndFindsFarRows) {
    TSqlTable t;
    t.SetDatabase(&base.db);
    t.SetTableName(QStringLiteral("big.db"));
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.RecordCount(), 10000);
    EXPECT_EQ(t.RowValue(9000, 0).toInt(), Nth(9000));
    EXPECT_EQ(t.RowValue(3, 0).toInt(), Nth(3));
    t.Last();
    EXPECT_EQ(t.FieldByName(QStringLiteral("n"))->AsInteger(), Nth(9999));
    EXPECT_TRUE(t.Locate(QStringLiteral("n"), 14999));
    EXPECT_EQ(t.RecNo(), 10000);
}

TEST_F(LargeResult, TableWritesBeforeEveryIdIsRead) {
    TSqlTable t;
    t.SetDatabase(&base.db);
    t.SetTableName(QStringLiteral("big"));
    ASSERT_TRUE(t.Open());
    // A delete near the start keeps the count and the rows after it right.
    t.SetRecNo(2);
    ASSERT_TRUE(t.Delete());
    EXPECT_EQ(t.RecordCount(), 9999);
    EXPECT_EQ(t.RowValue(1, 0).toInt(), Nth(2));
    EXPECT_EQ(t.RowValue(9998, 0).toInt(), Nth(9999));

    TSqlTable fresh;
    fresh.SetDatabase(&base.db);
    fresh.SetTableName(QStringLiteral("big"));
    ASSERT_TRUE(fresh.Open());
    // A row removed elsewhere, then one appended: it takes the last place
    // in row id order.
    base.Exec("DELETE FROM big WHERE rowid = 1");
    ASSERT_TRUE(fresh.Refresh());
    EXPECT_EQ(fresh.RecordCount(), 9998);
    ASSERT_TRUE(fresh.Append());
    fresh.FieldByName(QStringLiteral("n"))->SetAsInteger(-1);
    ASSERT_TRUE(fresh.Post());
    EXPECT_EQ(fresh.RecordCount(), 9999);
    EXPECT_EQ(fresh.RecNo(), 9999);
    EXPECT_EQ(fresh.RowValue(9998, 0).toInt(), -1);
    EXPECT_EQ(fresh.RowValue(0, 0).toInt(), 4);  // ids 1 and 2 are gone, 3 never was
}

}  // namespace

// A wide table in its own order read forward as a grid reads it, with
// ids close together and far apart.
TEST(WideTableInItsOwnOrder, ReadsEveryRowOnceWhateverTheGapsBetweenIds) {
    SmallCatalogue base;
    base.Exec("CREATE TABLE wide (a INTEGER, b VARCHAR(9), c INTEGER, d INTEGER, e INTEGER, f INTEGER, g INTEGER, "
              "h INTEGER, i INTEGER, j VARCHAR(9))");
    // Ids 1..300 with every fourth left out, then ids 10000 apart, then a dense run again.
    base.Exec("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 300) "
              "INSERT INTO wide (rowid, a, j) SELECT i, i, 'j' || i FROM s WHERE i % 4 <> 0");
    base.Exec("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 50) "
              "INSERT INTO wide (rowid, a, j) SELECT 10000 * i, 10000 * i, 'j' || (10000 * i) FROM s");
    base.Exec("WITH RECURSIVE s(i) AS (SELECT 600001 UNION ALL SELECT i + 1 FROM s WHERE i < 600100) "
              "INSERT INTO wide (rowid, a, j) SELECT i, i, 'j' || i FROM s");
    QVector<qint64> ids;
    for (int i = 1; i <= 300; ++i)
        if (i % 4 != 0) ids << i;
    for (int i = 1; i <= 50; ++i) ids << 10000 * i;
    for (int i = 600001; i <= 600100; ++i) ids << i;

    TSqlTable t;
    t.SetDatabase(&base.db);
    t.SetTableName(QStringLiteral("wide"));
    ASSERT_TRUE(t.Open());
    ASSERT_EQ(t.RecordCount(), ids.size());
    t.SetWindowRows(20);
    for (int row = 0; row < ids.size(); ++row) {
        const QVariant a = t.RowValue(row, 0), j = t.RowValue(row, 9);
        if (a.toLongLong() != ids[row] || j.toString() != QStringLiteral("j%1").arg(ids[row]))
            ADD_FAILURE() << "row " << row << ": " << a.toLongLong() << " " << j.toString().toStdString();
    }
}

// Ids that run without a gap place every row by its id; a gap made
// elsewhere, in the middle or at the start, places the rows after it again.
TEST(TableInItsOwnOrder, FindsFarRowsWithAndWithoutGapsInTheIds) {
    SmallCatalogue base;
    base.Exec("CREATE TABLE run (n INTEGER)");
    base.Exec("WITH RECURSIVE s(i) AS (SELECT 7 UNION ALL SELECT i + 1 FROM s WHERE i < 5006) "
              "INSERT INTO run (rowid, n) SELECT i, i FROM s");
    TSqlTable t;
    t.SetDatabase(&base.db);
    t.SetTableName(QStringLiteral("run"));
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.RecordCount(), 5000);
    EXPECT_EQ(t.RowValue(4999, 0).toInt(), 5006);
    EXPECT_EQ(t.RowValue(1000, 0).toInt(), 1007);

    struct Case {
        const char* remove;
        int count;
        QList<QPair<int, int>> rowAndId;
    };
    const Case cases[] = {
        {"DELETE FROM run WHERE rowid = 2000", 4999, {{4998, 5006}, {1993, 2001}, {1992, 1999}, {0, 7}}},
        {"DELETE FROM run WHERE rowid = 7", 4998, {{4997, 5006}, {0, 8}, {1991, 1999}, {1992, 2001}}},
    };
    for (const Case& c : cases) {
        base.Exec(c.remove);
        ASSERT_TRUE(t.Refresh());
        EXPECT_EQ(t.RecordCount(), c.count) << c.remove;
        for (const auto& [row, id] : c.rowAndId) EXPECT_EQ(t.RowValue(row, 0).toInt(), id) << c.remove << " row " << row;
    }
    // Without the gap at the start the ids run on again.
    base.Exec("DELETE FROM run WHERE rowid < 2001");
    ASSERT_TRUE(t.Refresh());
    EXPECT_EQ(t.RecordCount(), 3006);
    EXPECT_EQ(t.RowValue(3005, 0).toInt(), 5006);
    EXPECT_EQ(t.RowValue(0, 0).toInt(), 2001);
}
