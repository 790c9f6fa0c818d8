// Enclosing, path completion, the user's identifier and grid sorting.
#include <gtest/gtest.h>
#include <unistd.h>

#include "StringGrid.h"
#include "TestSupport.h"
#include "UCommon.h"
#include "UGridProc.h"

// Kinds outside 0 to 5, here 6 and -1, leave the text bare, and a quote inside the text, as in
// it's, is not escaped.
TEST(CommonUtils, EncloseAndAddBackslash) {
    EXPECT_EQ(EncloseStr(0, "it's"), "'it's'");
    EXPECT_EQ(EncloseStr(1, "a"), "\"a\"");
    EXPECT_EQ(EncloseStr(2, "a"), "(a)");
    EXPECT_EQ(EncloseStr(3, "wrdsList"), "[wrdsList]");
    EXPECT_EQ(EncloseStr(4, "a"), "{a}");
    EXPECT_EQ(EncloseStr(5, ""), "<>");
    EXPECT_EQ(EncloseStr(6, "a"), "a");
    EXPECT_EQ(EncloseStr(-1, "a"), "a");
    EXPECT_EQ(AddBackslash(""), "");
    EXPECT_EQ(AddBackslash("C:\\a"), "C:\\a\\");
    EXPECT_EQ(AddBackslash("C:\\a\\"), "C:\\a\\");
}

TEST(CommonUtils, SidOfTheUnixUser) {
    // The expected identifier is built from the effective user id, so a process running under
    // another effective user compares against that id.
    EXPECT_EQ(GetCurrentUserSid(), QString("S-1-22-1-%1").arg(geteuid()));
}

namespace {

// A grid with one fixed row; rows are given as "a|b|c" cell lists.
void fill(TStringGrid& g, const QList<QStringList>& rows) {
    // An empty row list still gives one column, so the heading row has a cell. Otherwise the
    // column count follows the first row only.
    g.SetColCount(rows.isEmpty() ? 1 : static_cast<int>(rows[0].size()));
    // There is one row more than the data, for the fixed heading row at index 0.
    g.SetRowCount(1 + static_cast<int>(rows.size()));
    g.SetFixedRows(1);
    g.SetFixedCols(0);
    // Headings H0, H1 and so on let the tests check that sorting leaves row 0 where it is.
    for (int c = 0; c < g.ColCount(); ++c) g.SetCells(c, 0, QString("H%1").arg(c));
    for (int r = 0; r < rows.size(); ++r) g.SetRowTexts(r + 1, rows[r]);
}

QStringList column(const TStringGrid& g, int col) {
    QStringList out;
    // Starts at FixedRows, so the heading never appears in the result.
    for (int r = g.FixedRows(); r < g.RowCount(); ++r) out << g.Cells(col, r);
    return out;
}

}  // namespace

TEST(GridSort, OrdersRowsByColumn) {
    struct Case {
        const char* what;
        QList<QStringList> rows;
        int col;
        QStringList expected;  // column 0 afterwards
    };
    // For example, column 1 holding 10, 9 and -1.5 is all numeric and sorts as -1.5, 9, 10, giving
    // rows c, b, a. Column 0 compares as text even when it holds only numbers. A single "x" makes
    // column 1 compare as text too, where "10" < "9" < "x".
    const Case cases[] = {
        {"numbers with a negative", {{"a", "10"}, {"b", "9"}, {"c", "-1.5"}}, 1, {"c", "b", "a"}},
        {"text without case", {{"1", "b"}, {"2", "A"}, {"3", "c"}}, 1, {"2", "1", "3"}},
        {"column 0 sorts as text", {{"10", "x"}, {"9", "y"}, {"100", "z"}}, 0, {"10", "100", "9"}},
        {"equal values sort as text by row", {{"b", "5"}, {"a", "5"}}, 1, {"a", "b"}},
        {"mixed column is text", {{"a", "10"}, {"b", "9"}, {"c", "x"}}, 1, {"a", "b", "c"}},
        {"wide numbers", {{"a", "12345.5"}, {"b", "2"}, {"c", "700"}}, 1, {"b", "c", "a"}},
    };
    for (const Case& c : cases) {
        TStringGrid g;
        fill(g, c.rows);
        SortGridByColumn(g, c.col);
        EXPECT_EQ(column(g, 0), c.expected) << c.what;
        EXPECT_EQ(g.Cells(0, 0), "H0") << c.what;  // the heading row stays
    }
}

TEST(GridSort, DropsEmptyRowsTrimsCellsAndSplitsAtTheSeparator) {
    TStringGrid g;
    // Only the rows starting with b and c remain. " b " and " 2" are trimmed, and "3;4" splits
    // into two cells that push "z" right. That widens the grid to four columns and pads row b with
    // an empty cell.
    fill(g, {{" b ", " 2", "x"}, {"", "1", "y"}, {"a", "", ""}, {"c", "3;4", "z"}});
    SortGridByColumn(g, 0);
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.RowTexts(1), (QStringList{"b", "2", "x", ""}));
    EXPECT_EQ(g.RowTexts(2), (QStringList{"c", "3", "4", "z"}));
}

TEST(GridSort, AColumnOutsideTheGridChangesNothing) {
    // The grid has two columns, so 2 is just past the end and only 0 and 1 are valid.
    for (int col : {-1, 2, 3}) {
        TStringGrid g;
        fill(g, {{"b", "1"}, {"a", "2"}});
        SortGridByColumn(g, col);
        EXPECT_EQ(column(g, 0), (QStringList{"b", "a"})) << col;
    }
}

TEST(GridSort, DeleteRowMovesTheRowsBelowUp) {
    TStringGrid g;
    fill(g, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    // The heading is row 0, so row 1 is the first data row.
    DeleteGridRow(g, 1);
    EXPECT_EQ(column(g, 0), (QStringList{"b", "c"}));
    DeleteGridRow(g, 2);  // the last data row is emptied and dropped
    EXPECT_EQ(column(g, 0), QStringList{"b"});
    DeleteGridRow(g, 1);  // a grid keeps one (empty) data row
    // This is the heading plus one data row of empty cells, one cell for each column.
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.RowTexts(1), (QStringList{"", ""}));
}
