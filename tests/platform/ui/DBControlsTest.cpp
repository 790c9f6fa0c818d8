// Data-aware controls over a real SQLite file: typing edits the record,
// posting writes what was typed, grids and navigators follow the cursor.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTableView>
#include <QTest>

#include "DBControls.h"
#include "DataSetFixture.h"
#include "ScriptedPrompts.h"

namespace {

struct FilesTable {
    explicit FilesTable(SmallCatalogue& c) {
        table.SetDatabase(&c.db);
        table.SetTableName(QStringLiteral("files"));
        table.SetIndexFieldNames(QStringLiteral("Id_03"));
        source.SetDataSet(&table);
    }
    TSqlTable table;
    TDataSource source;
};

}  // namespace

TEST(DBControls, EditShowsTheFieldTypingEditsAndPostWritesIt) {
    SmallCatalogue c;
    FilesTable f(c);
    TDBEdit edit;
    edit.SetDataSource(&f.source);
    edit.SetDataField(QStringLiteral("Name_03"));
    ASSERT_TRUE(f.table.Open());
    EXPECT_EQ(edit.text(), QStringLiteral("a2"));
    EXPECT_EQ(edit.maxLength(), 40);

    edit.end(false);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    EXPECT_EQ(f.table.GetState(), TDataSet::State::Edit);
    EXPECT_EQ(edit.text(), QStringLiteral("a2x"));  // entering the edit state keeps the keystroke
    ASSERT_TRUE(f.table.Post());
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT Name_03 FROM files WHERE Id_03=1")).toString(), QStringLiteral("a2x"));

    f.table.Next();
    EXPECT_EQ(edit.text(), QStringLiteral("a1"));
    edit.end(false);
    QTest::keyClicks(&edit, QStringLiteral("zz"));
    QTest::keyClick(&edit, Qt::Key_Escape);  // Escape takes the typing back
    EXPECT_EQ(edit.text(), QStringLiteral("a1"));
    edit.end(false);
    QTest::keyClicks(&edit, QStringLiteral("q"));
    QTest::keyClick(&edit, Qt::Key_Return);  // leaving the text writes the field
    EXPECT_EQ(f.table.FieldByName(QStringLiteral("Name_03"))->AsString(), QStringLiteral("a1q"));
    f.table.Cancel();
    EXPECT_EQ(edit.text(), QStringLiteral("a1"));

    f.table.Close();
    EXPECT_TRUE(edit.text().isEmpty());
}

TEST(DBControls, ATextLongerThanItsFieldIsShownAndKeptWhole) {
    // The store does not cut texts to a field's width: an import may have
    // written a longer one, and editing it must not lose its end.
    SmallCatalogue c;
    const QString stored = QString(50, u'n');
    c.Exec(QStringLiteral("UPDATE files SET Name_03 = '%1' WHERE Id_03 = 1").arg(stored).toUtf8().constData());
    FilesTable f(c);
    TDBEdit edit;
    edit.SetDataSource(&f.source);
    edit.SetDataField(QStringLiteral("Name_03"));
    ASSERT_TRUE(f.table.Open());
    EXPECT_EQ(edit.text(), stored);
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, QStringLiteral("xy"));  // no longer than it was
    ASSERT_TRUE(f.table.Post());
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT Name_03 FROM files WHERE Id_03=1")).toString(), stored.chopped(1) + u'x');
    f.table.Next();
    EXPECT_EQ(edit.maxLength(), 40);  // other values keep the field's width
}

TEST(DBControls, MemoKeepsStoredLineBreaksAndCheckAndComboWriteAtOnce) {
    SmallCatalogue c;
    c.Exec("UPDATE files SET Title_03 = 'line 1' || char(13) || char(10) || 'line 2' WHERE Id_03 = 1");
    FilesTable f(c);
    TDBMemo memo;
    memo.SetDataSource(&f.source);
    memo.SetDataField(QStringLiteral("Title_03"));
    TDBCheckBox check;
    check.SetDataSource(&f.source);
    check.SetDataField(QStringLiteral("IsEditor_03"));
    TDBComboBox combo;
    combo.SetStyle(TDBComboBox::Style::DropDownList);
    combo.SetItems({QString(), QStringLiteral("a1"), QStringLiteral("a2")});
    combo.SetDataSource(&f.source);
    combo.SetDataField(QStringLiteral("Name_03"));
    ASSERT_TRUE(f.table.Open());
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("a2"));
    EXPECT_FALSE(check.isChecked());

    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, QStringLiteral("!"));
    EXPECT_EQ(f.table.GetState(), TDataSet::State::Edit);
    check.click();
    EXPECT_TRUE(f.table.FieldByName(QStringLiteral("IsEditor_03"))->AsBoolean());
    combo.setCurrentIndex(1);
    emit combo.activated(1);
    EXPECT_EQ(f.table.FieldByName(QStringLiteral("Name_03"))->AsString(), QStringLiteral("a1"));
    ASSERT_TRUE(f.table.Post());
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT Title_03 || '|' || IsEditor_03 || '|' || Name_03 FROM files WHERE Id_03=1"))
                  .toString(),
              QStringLiteral("line 1\r\nline 2!|1|a1"));
}

TEST(DBControls, PausedMemoShowsItsFieldOnceWhenThePauseEndsOrItIsPainted) {
    SmallCatalogue c;
    c.Exec("UPDATE files SET Title_03 = 'line 1' || char(13) || char(10) || 'line 2' WHERE Id_03 = 2");
    FilesTable f(c);
    TDBMemo memo;
    memo.SetDataSource(&f.source);
    memo.SetDataField(QStringLiteral("Title_03"));
    ASSERT_TRUE(f.table.Open());
    int shown = 0;
    QObject::connect(&memo, &QPlainTextEdit::textChanged, [&shown] { ++shown; });
    {
        const TDBMemo::LayoutPause pause;
        f.table.Next();
        EXPECT_TRUE(memo.IsPending());
        EXPECT_EQ(memo.toPlainText(), QStringLiteral("Second"));  // the old text stays on screen
        EXPECT_EQ(memo.Text(), QStringLiteral("line 1\nline 2"));  // what it would show
        {
            const TDBMemo::LayoutPause inner;
        }
        EXPECT_TRUE(memo.IsPending());  // only the last pause to go shows it
        f.table.Next();
        EXPECT_EQ(shown, 0);
    }
    EXPECT_FALSE(memo.IsPending());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(memo.toPlainText(), f.table.FieldByName(QStringLiteral("Title_03"))->AsString());

    // Painted while paused, it shows its field first; then typing edits that.
    const TDBMemo::LayoutPause pause;
    f.table.First();
    memo.resize(200, 80);
    memo.grab();
    EXPECT_FALSE(memo.IsPending());
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("Second"));
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, QStringLiteral("!"));
    EXPECT_EQ(f.table.GetState(), TDataSet::State::Edit);
    ASSERT_TRUE(f.table.Post());
    f.table.Next();
    f.table.Prior();
    EXPECT_EQ(memo.Text(), QStringLiteral("Second!"));
}

TEST(DBControls, GridShowsTheRowsAndFollowsTheCursorBothWays) {
    SmallCatalogue c;
    FilesTable f(c);
    TDBGrid grid;
    grid.SetDataSource(&f.source);
    grid.SetColumns({QStringLiteral("Id_03"), QStringLiteral("Name_03")});
    ASSERT_TRUE(f.table.Open());
    TDataSetModel* m = grid.Model();
    EXPECT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Name_03"));
    EXPECT_EQ(m->data(m->index(2, 1), Qt::DisplayRole).toString(), QStringLiteral("b1"));
    EXPECT_EQ(f.table.RecNo(), 1);  // reading rows does not move the cursor

    ASSERT_TRUE(grid.SetCurrentCell(2, 0));
    EXPECT_EQ(f.table.RecNo(), 3);
    f.table.First();
    EXPECT_EQ(grid.CurrentRow(), 0);

    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);  // the numbered id
    ASSERT_TRUE(m->setData(m->index(1, 1), QStringLiteral("edited"), Qt::EditRole));
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT Name_03 FROM files WHERE Id_03=2")).toString(), QStringLiteral("edited"));

    ASSERT_TRUE(f.table.Append());
    EXPECT_EQ(m->rowCount(), 4);
    f.table.Cancel();
    EXPECT_EQ(m->rowCount(), 3);
}

// A table of 12,003 records in a grid of a few lines: the view holds the
// lines on screen, its scroll bar runs over every record, and the keys,
// the scroll bar and the cursor keep to the same record.
struct LongGrid {
    explicit LongGrid(SmallCatalogue& c) : f(c) {
        c.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
               "INSERT INTO files (Id_01, Name_03) SELECT 1, 'n' || i FROM n");
        grid.SetDataSource(&f.source);
        grid.SetColumns({QStringLiteral("Id_03"), QStringLiteral("Name_03")});
        grid.resize(300, 12 * grid.verticalHeader()->defaultSectionSize());
        grid.show();
        EXPECT_TRUE(f.table.Open());
        QCoreApplication::processEvents();
    }
    QString Line(int line, int column = 1) const { return grid.model()->index(line, column).data().toString(); }
    QString Record(int row, int column = 1) const { return grid.Model()->index(row, column).data().toString(); }
    int Lines() const { return grid.model()->rowCount(); }
    int Label(int line) const { return grid.model()->headerData(line, Qt::Vertical, Qt::DisplayRole).toInt(); }
    FilesTable f;
    TDBGrid grid;
};

TEST(DBControls, GridHoldsTheLinesOnScreenAndScrollsOverEveryRecord) {
    SmallCatalogue c;
    LongGrid g(c);
    const int total = 12003, lines = g.Lines();
    ASSERT_EQ(g.grid.Model()->rowCount(), total);
    ASSERT_GT(lines, 3);
    ASSERT_LT(lines, 12);
    QScrollBar* bar = g.grid.verticalScrollBar();
    EXPECT_EQ(bar->maximum(), total - lines);
    EXPECT_EQ(bar->pageStep(), lines);
    EXPECT_EQ(g.Line(0), QStringLiteral("a2"));
    EXPECT_EQ(g.grid.CurrentRow(), 0);

    // Scrolling shows other records and leaves the cursor where it was.
    bar->setValue(bar->maximum());
    EXPECT_EQ(g.grid.TopRow(), total - lines);
    EXPECT_EQ(g.Line(lines - 1), g.Record(total - 1));
    EXPECT_EQ(g.Line(lines - 1), QStringLiteral("n12000"));
    EXPECT_EQ(g.Label(0), total - lines + 1);
    EXPECT_EQ(g.Label(lines - 1), total);
    EXPECT_EQ(g.f.table.RecNo(), 1);
    EXPECT_EQ(g.grid.CurrentRow(), -1);
    EXPECT_FALSE(g.grid.selectionModel()->hasSelection());
    QWheelEvent wheel(QPointF(10, 10), g.grid.mapToGlobal(QPoint(10, 10)), {}, QPoint(0, 120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(g.grid.viewport(), &wheel);
    EXPECT_LT(g.grid.TopRow(), total - lines);
    EXPECT_EQ(g.Line(0), g.Record(g.grid.TopRow()));

    // A key moves from the cursor's record, brought back on screen.
    QTest::keyClick(&g.grid, Qt::Key_Down);
    EXPECT_EQ(g.f.table.RecNo(), 2);
    EXPECT_EQ(g.grid.TopRow(), 0);
    EXPECT_EQ(g.grid.CurrentRow(), 1);

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int record;  // the cursor's after the key, from 1
    };
    for (const Key& k : {Key{Qt::Key_End, Qt::ControlModifier, total}, Key{Qt::Key_Up, {}, total - 1},
                         Key{Qt::Key_PageUp, {}, total - 1 - lines}, Key{Qt::Key_PageDown, {}, total - 1},
                         Key{Qt::Key_Down, {}, total}, Key{Qt::Key_Down, {}, total},
                         Key{Qt::Key_Home, Qt::ControlModifier, 1}, Key{Qt::Key_PageDown, {}, 1 + lines},
                         Key{Qt::Key_Tab, {}, 1 + lines}, Key{Qt::Key_Tab, {}, 2 + lines},
                         Key{Qt::Key_Backtab, {}, 1 + lines}}) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
        QTest::keyClick(&g.grid, k.key, k.modifiers);
        EXPECT_EQ(g.f.table.RecNo(), k.record);
        EXPECT_EQ(g.grid.CurrentRow(), k.record - 1);
        EXPECT_GE(k.record - 1, g.grid.TopRow());
        EXPECT_LT(k.record - 1, g.grid.TopRow() + lines);
        EXPECT_EQ(g.Line(g.grid.CurrentRow() - g.grid.TopRow(), 0), g.f.table.FieldByName(QStringLiteral("Id_03"))->AsString());
    }

    // The cursor moved elsewhere brings its record on screen; a click moves the cursor.
    ASSERT_TRUE(g.f.table.SetRecNo(6000));
    EXPECT_EQ(g.grid.CurrentRow(), 5999);
    EXPECT_EQ(g.Line(5999 - g.grid.TopRow()), g.f.table.FieldByName(QStringLiteral("Name_03"))->AsString());
    QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, g.grid.visualRect(g.grid.model()->index(0, 1)).center());
    EXPECT_EQ(g.f.table.RecNo(), g.grid.TopRow() + 1);

    // More lines as the grid grows, at the end of the records too.
    bar->setValue(bar->maximum());
    g.grid.resize(300, 24 * g.grid.verticalHeader()->defaultSectionSize());
    QCoreApplication::processEvents();
    EXPECT_GT(g.Lines(), lines);
    EXPECT_EQ(g.grid.TopRow(), total - g.Lines());
    EXPECT_EQ(bar->maximum(), total - g.Lines());
    EXPECT_EQ(g.Line(g.Lines() - 1), QStringLiteral("n12000"));
}

// What is typed in a cell belongs to its record: scrolling the record off
// screen writes it there first, never to the record the line shows next.
TEST(DBControls, GridWritesAnOpenEditToItsOwnRecordBeforeScrolling) {
    SmallCatalogue c;
    LongGrid g(c);
    g.grid.EditCell(2, 1);
    auto* editor = g.grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("typed"));
    // More lines with the same first record leave the editor open.
    g.grid.resize(300, 14 * g.grid.verticalHeader()->defaultSectionSize());
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(g.grid.CurrentRow(), 2);
    g.grid.verticalScrollBar()->setValue(1000);
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT Name_03 FROM files WHERE Id_03=3")).toString(), QStringLiteral("typed"));
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM files WHERE Name_03='typed'")).toInt(), 1);
    EXPECT_EQ(g.Line(2), g.Record(1002));
    EXPECT_NE(g.Line(2), QStringLiteral("typed"));
    EXPECT_FALSE(editor->isVisible());  // closed; deleted later
}

// The grid measures only the first and last row numbers; the column must be as
// wide as the stock header makes it, which measures 200 of them.
TEST(DBControls, GridRowNumbersAreAsWideAsTheStockHeaderMakesThem) {
    SmallCatalogue c;
    FilesTable f(c);
    TDBGrid grid;
    grid.SetDataSource(&f.source);
    QTableView stock;
    stock.setModel(grid.Model());
    for (int rows : {3, 12003}) {
        SCOPED_TRACE(rows);
        if (rows > 3)
            c.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
                    "INSERT INTO files (Id_01, Name_03) SELECT 1, 'n' || i FROM n");
        f.table.Close();
        ASSERT_TRUE(f.table.Open());
        ASSERT_EQ(grid.Model()->rowCount(), rows);
        EXPECT_EQ(grid.verticalHeader()->sizeHint().width(), stock.verticalHeader()->sizeHint().width());
        EXPECT_GE(grid.verticalHeader()->sizeHint().width(),
                  grid.verticalHeader()->fontMetrics().horizontalAdvance(QString::number(rows)));
    }
}

// The grid lays out one column title for the height of its titles; they
// must stand as tall as the stock header makes them, which lays out every
// one: in another font, and with a title of two lines.
TEST(DBControls, GridTitlesAreAsTallAsTheStockHeaderMakesThem) {
    SmallCatalogue c;
    c.Exec("CREATE TABLE two (Id INTEGER PRIMARY KEY, \"Name\nand place\" VARCHAR(20), Note VARCHAR(20))");
    c.Exec("INSERT INTO two (Id) VALUES (1)");
    for (const char* table : {"files", "two"}) {
        SCOPED_TRACE(table);
        TSqlTable t;
        t.SetDatabase(&c.db);
        t.SetTableName(QLatin1String(table));
        TDataSource source;
        source.SetDataSet(&t);
        TDBGrid grid;
        grid.SetDataSource(&source);
        ASSERT_TRUE(t.Open());
        QTableView stock;
        stock.setModel(grid.Model());
        EXPECT_EQ(grid.horizontalHeader()->sizeHint().height(), stock.horizontalHeader()->sizeHint().height());
        QFont big = grid.horizontalHeader()->font();
        big.setPointSizeF(big.pointSizeF() * 2);
        grid.horizontalHeader()->setFont(big);
        stock.horizontalHeader()->setFont(big);
        EXPECT_EQ(grid.horizontalHeader()->sizeHint().height(), stock.horizontalHeader()->sizeHint().height());
        EXPECT_GT(grid.horizontalHeader()->sizeHint().height(), grid.horizontalHeader()->fontMetrics().height());
    }
}

TEST(DBControls, NavigatorButtonsFollowTheStateAndDeleteAsksFirst) {
    SmallCatalogue c;
    FilesTable f(c);
    TDBNavigator nav;
    nav.SetDataSource(&f.source);
    ASSERT_TRUE(f.table.Open());
    auto enabled = [&](TDBNavigator::Button b) { return nav.ButtonOf(b)->isEnabled(); };
    EXPECT_FALSE(enabled(TDBNavigator::nbFirst));
    EXPECT_TRUE(enabled(TDBNavigator::nbNext));
    EXPECT_FALSE(enabled(TDBNavigator::nbPost));
    nav.ButtonOf(TDBNavigator::nbLast)->click();
    EXPECT_EQ(f.table.RecNo(), 3);
    EXPECT_TRUE(enabled(TDBNavigator::nbPrior));
    EXPECT_FALSE(enabled(TDBNavigator::nbNext));
    nav.ButtonOf(TDBNavigator::nbEdit)->click();
    EXPECT_TRUE(enabled(TDBNavigator::nbPost));
    EXPECT_FALSE(enabled(TDBNavigator::nbEdit));
    nav.ButtonOf(TDBNavigator::nbCancel)->click();

    ScriptedPrompts sp;
    sp.Message(Prompt::IdCancel).Message(Prompt::IdOK);
    nav.ButtonOf(TDBNavigator::nbDelete)->click();
    EXPECT_EQ(f.table.RecordCount(), 3);
    nav.ButtonOf(TDBNavigator::nbDelete)->click();
    EXPECT_EQ(f.table.RecordCount(), 2);
    EXPECT_EQ(sp.Texts(), (QStringList{QStringLiteral("Delete record?"), QStringLiteral("Delete record?")}));
}
