// The text a grid shows for a table's value, made straight from the row
// the table holds, against the field's own text of the same value, for
// every field type and the forms SQLite may hold in its columns.
#include "DataSetFixture.h"

TEST(RowText, IsTheFieldsTextOfTheValueForEveryFormAColumnHolds) {
    SmallCatalogue base;
    base.Exec("CREATE TABLE forms (i INTEGER, s VARCHAR(20), m TEXT, b BOOLEAN, d DATE, dt DATETIME, f REAL, "
              "x BLOB, u)");
    const char* rows[] = {
        "5, 'text', 'line 1' || char(10) || 'line 2', 1, '2023-01-02', '2023-01-02 10:11:12', 2.5, x'0102', 'u'",
        "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL",
        "'abc', 12, 'ü ß €', 'T', '2023-02-30', 'junk', 3, x'', 7",
        "2.5, '', '', 0, '2023-1-2', '2024-02-29T08:00:00', 1e300, '', 1.5",
        "-9223372036854775808, ' x ', 'a', 2, '0000-01-01', '', -0.1, 'text', x'41'",
        "0, '0', '0', 0.5, '2023-01-02 10:00', NULL, 0, NULL, ''",
        "1, '1', '1', 'no', '2023-01-021', NULL, 1, NULL, NULL",
        "2, '2', '2', NULL, '9999-12-31', NULL, 2, NULL, NULL",
        "3, '3', '3', NULL, '2024-02-29', NULL, 3, NULL, NULL",
        "4, '4', '4', NULL, 20230102, NULL, 4, NULL, NULL",
        "5, '5', '5', NULL, '2023/01/02', NULL, 5, NULL, NULL",
    };
    for (const char* r : rows) base.Exec(QStringLiteral("INSERT INTO forms VALUES (%1)").arg(QString::fromUtf8(r)).toUtf8().constData());

    TSqlTable t;
    t.SetDatabase(&base.db);
    t.SetTableName(QStringLiteral("forms"));
    ASSERT_TRUE(t.Open());
    ASSERT_EQ(t.RecordCount(), static_cast<int>(std::size(rows)));
    // Twice: first while the rows are read, then from the rows held.
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 0; r < t.RecordCount(); ++r)
            for (int f = 0; f < t.FieldCount(); ++f) {
                const QString want = t.Field(f)->ValueToText(t.RowValue(r, f));
                const QString got = t.RowText(r, f);
                EXPECT_EQ(got, want) << "row " << r << " field " << f;
                EXPECT_EQ(got.isNull(), want.isNull()) << "row " << r << " field " << f;
            }
    // The forms a table mostly holds, spelled out.
    EXPECT_EQ(t.RowText(0, 0), QStringLiteral("5"));
    EXPECT_EQ(t.RowText(0, 2), QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(t.RowText(0, 3), QStringLiteral("True"));
    EXPECT_EQ(t.RowText(0, 4), QStringLiteral("2023-01-02"));
    EXPECT_EQ(t.RowText(0, 6), QStringLiteral("2.5"));
    EXPECT_EQ(t.RowText(2, 2), QStringLiteral("ü ß €"));
    EXPECT_EQ(t.RowText(2, 4), QString());  // no such date
    EXPECT_EQ(t.RowText(5, 4), QStringLiteral("2023-01-02"));
    EXPECT_TRUE(t.RowText(1, 1).isNull());
    EXPECT_FALSE(t.RowText(3, 1).isNull());
    EXPECT_EQ(t.RowText(99, 0), QString());
    EXPECT_EQ(t.RowText(0, 99), QString());

    // The record being edited shows its pending value; the others what is stored.
    ASSERT_TRUE(t.SetRecNo(2));
    ASSERT_TRUE(t.Edit());
    ASSERT_TRUE(t.FieldByName(QStringLiteral("s"))->SetAsString(QStringLiteral("pending")));
    EXPECT_EQ(t.RowText(1, 1), QStringLiteral("pending"));
    EXPECT_EQ(t.RowText(0, 1), QStringLiteral("text"));
    t.Cancel();
    EXPECT_TRUE(t.RowText(1, 1).isNull());
}
