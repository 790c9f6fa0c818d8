// The table browser on a real SQLite file: the count, save as text, the
// editing commands, delete all, two browsers on one data set, closing with
// a pending edit, opening tables by name, and the chart.
#include <cmath>

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScatterSeries>
#include <QLineSeries>
#include <QValueAxis>

#include "BrowserFixture.h"
#include "DBControls.h"
#include "FFieldWindows.h"
#include "FTable.h"
#include "AppDirs.h"
#include "LngModule.h"
#include "PathUnit.h"

namespace {

struct TableBrowser : ::testing::Test {
    TableBrowser() {
        // The language folder and CommonPath are globals, so they are saved here and restored in
        // the destructor; otherwise the next test would inherit this test's folder and an empty
        // CommonPath.
        oldFolder_ = LngProgramFolder;
        oldCommon_ = CommonPath;
        CommonPath.clear();  // the hints then come from the program folder
        LngProgramFolder = PathUnit::fromNative(QStringLiteral(LV_DATA_DIR));
    }
    ~TableBrowser() override {
        // Browsers still listed by OpenTableForms() are deleted in the destructor body, which runs
        // before the base member is destroyed, so no listed window outlives the fixture's
        // database.
        for (TFormTable* f : OpenTableForms()) delete f;
        LngProgramFolder = oldFolder_;
        CommonPath = oldCommon_;
    }
    // DatabaseName is set before ShowTable, so a bare table name is opened in the fixture's
    // database; the tests below also pass names with a ".db" suffix and full paths through this
    // helper.
    TFormTable* Browser(const QString& table) {
        auto* f = new TFormTable;
        f->DatabaseName = base.db.DatabaseName();
        f->ShowTable(table);
        return f;
    }
    // The count label reads "---" while the data set is closed and the record count in decimal
    // while it is open.
    QString Count(TFormTable* f) { return f->LblCount->text(); }

    BrowserDb base;
    QString oldFolder_, oldCommon_;
};

TEST_F(TableBrowser, CountFollowsTheDataSet) {
    TSqlTable docs;
    docs.SetDatabase(&base.db);
    docs.SetTableName(QStringLiteral("docs"));
    auto* f = new TFormTable;
    f->ShowDataSet(QStringLiteral("Docs"), &docs);
    // Before Open there is nothing to count, so the label shows "---"; the window title is the
    // caption passed to ShowDataSet.
    EXPECT_EQ(Count(f), QStringLiteral("---"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Docs"));
    ASSERT_TRUE(docs.Open());
    // No refresh is called between these steps: the label follows Open, Post, Delete and Close of
    // the data set on its own.
    EXPECT_EQ(Count(f), QStringLiteral("0"));
    ASSERT_TRUE(docs.Append());
    docs.FieldByName(QStringLiteral("Name_03"))->SetAsString(QStringLiteral("n"));
    ASSERT_TRUE(docs.Post());
    EXPECT_EQ(Count(f), QStringLiteral("1"));
    ASSERT_TRUE(docs.Delete());
    EXPECT_EQ(Count(f), QStringLiteral("0"));
    docs.Close();
    EXPECT_EQ(Count(f), QStringLiteral("---"));
    f->close();
}

TEST_F(TableBrowser, TextsFromTheLanguageModule) {
    auto* f = new TFormTable;
    // The expected texts come from the language module that the fixture points at the test data
    // folder; calling SetLanguage again on the same form replaces texts that were already shown.
    f->SetLanguage(405);
    EXPECT_EQ(f->BtnExport->text(), QStringLiteral("Uložit jako text"));
    EXPECT_EQ(f->LblCountTitle->text(), QStringLiteral("Počet"));
    EXPECT_EQ(f->DBNavigator->ButtonOf(TDBNavigator::nbFirst)->toolTip(), QStringLiteral("První záznam"));
    f->SetLanguage(409);
    EXPECT_EQ(f->BtnDBcopy->text(), QStringLiteral("DB Copy"));
    EXPECT_EQ(f->BtnDelAll->toolTip(), QStringLiteral("Delete all records"));
    EXPECT_EQ(f->DBNavigator->ButtonOf(TDBNavigator::nbRefresh)->toolTip(), QStringLiteral("Refresh data"));
    delete f;
}

TEST_F(TableBrowser, EditingCommandsOnlyWhenModifiable) {
    base.Fill();
    // The ".db" suffix is dropped when the table is looked up, because the three rows of docs are
    // counted, but the window title keeps the name as given.
    TFormTable* t = Browser(QStringLiteral("docs.db"));
    // A browser that opens its table by name owns the data set and is listed in OpenedTableForms;
    // the query browser below is not listed and hides the four modifying commands.
    EXPECT_TRUE(t->OwnsDataSet());
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Table docs.db"));
    EXPECT_EQ(Count(t), QStringLiteral("3"));
    for (QWidget* w : {static_cast<QWidget*>(t->BtnDelAll), static_cast<QWidget*>(t->BtnFill),
                       static_cast<QWidget*>(t->BtnImport), static_cast<QWidget*>(t->DBNavigator->ButtonOf(TDBNavigator::nbDelete))})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    // Even on an owned table, only delete remains among the navigator's editing buttons; insert,
    // edit, post and cancel stay hidden.
    for (auto b : {TDBNavigator::nbInsert, TDBNavigator::nbEdit, TDBNavigator::nbPost, TDBNavigator::nbCancel})
        EXPECT_TRUE(t->DBNavigator->ButtonOf(b)->isHidden());
    EXPECT_TRUE(OpenedTableForms().contains(t));

    TSqlQuery q;
    q.SetDatabase(&base.db);
    q.SetSQL(QStringLiteral("SELECT Name_03 FROM docs"));
    ASSERT_TRUE(q.Open());
    auto* r = new TFormTable;
    r->ShowDataSet(QStringLiteral("Query"), &q);
    EXPECT_FALSE(OpenedTableForms().contains(r));
    for (QWidget* w : {static_cast<QWidget*>(r->BtnDelAll), static_cast<QWidget*>(r->BtnFill),
                       static_cast<QWidget*>(r->BtnImport), static_cast<QWidget*>(r->DBNavigator->ButtonOf(TDBNavigator::nbDelete))})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    // The commands of other units say plainly that they are not here yet.
    base.guard.Message(Prompt::IdOK);
    t->BtnDBcopy->click();
    EXPECT_TRUE(base.guard.Records().last().text.contains(QStringLiteral("not present")));
    r->close();
    t->close();
}

TEST_F(TableBrowser, SaveAsTextByteForByte) {
    base.Fill();
    TFormTable* t = Browser(QStringLiteral("docs"));
    const QString file = base.dir.file(QStringLiteral("out.txt"));
    // The file is filled with 5000 bytes first, so the exact comparison below proves the old file
    // is truncated and not just overwritten at its start.
    base.dir.write(QStringLiteral("out.txt"), QByteArray(5000, 'x'));
    ASSERT_TRUE(t->SaveAsText(file, {QStringLiteral("Name_03"), QStringLiteral("Year_03"), QStringLiteral("Score"),
                                     QStringLiteral("Done"), QStringLiteral("Day")}));
    // Rows are numbered from 1 in a "line" column, with tabs between fields and CRLF at each line
    // end; booleans come out as True or False and dates as ISO text; in the third row the NULL
    // year, flag and day are empty while the score prints as 0; this file has no byte-order mark.
    const QByteArray want = QByteArray("line\tName_03\tYear_03\tScore\tDone\tDay\r\n"
                                       "1\ta b\t2001\t1.5\tTrue\t2001-02-03\r\n"
                                       "2\t\x9elu\x9d\t2002\t2.5\tFalse\t2002-03-04\r\n"
                                       "3\tc\t\t0\t\t\r\n");
    EXPECT_EQ(base.dir.read(QStringLiteral("out.txt")), want);
    // SaveAsText walks the data set and leaves the cursor on the last record, unlike AddSeries,
    // which restores it.
    EXPECT_EQ(t->DataSet()->RecNo(), 3);  // left on the last record

    // Through the window: the save picker, then the chooser.
    base.guard.SaveFile(base.dir.winFile(QStringLiteral("second.txt")));
    base.guard.Modal([](QDialog* d) {
        auto* f = qobject_cast<TFormSelectField*>(d);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Fields to save as text"));
        f->ListBox->item(0)->setSelected(true);
        f->BtnOK->click();
        return d->result();
    });
    t->SetLanguage(409);
    t->BtnExportClick();
    EXPECT_EQ(base.dir.read(QStringLiteral("second.txt")), QByteArray("line\tName_03\r\n1\ta b\r\n2\t\x9elu\x9d\r\n3\tc\r\n"));
    // Cancel in the chooser writes nothing.
    base.guard.SaveFile(base.dir.winFile(QStringLiteral("third.txt"))).ModalClick(QStringLiteral("BtnCancel"));
    t->BtnExportClick();
    EXPECT_FALSE(QFileInfo::exists(base.dir.file(QStringLiteral("third.txt"))));
    t->close();
}

TEST_F(TableBrowser, SaveAsTextOfAnEmptySetAndOfTextBeyondCodePage1250) {
    TFormTable* t = Browser(QStringLiteral("docs"));
    const QString file = base.dir.file(QStringLiteral("empty.txt"));
    // On an empty table only the header line is written.
    ASSERT_TRUE(t->SaveAsText(file, {QStringLiteral("Name_03")}));
    EXPECT_EQ(base.dir.read(QStringLiteral("empty.txt")), QByteArray("line\tName_03\r\n"));
    // One value outside the narrow encoding turns the whole file into UTF-8 with a byte-order
    // mark, header included.
    base.Exec("INSERT INTO docs (Name_03) VALUES ('日本')");
    // The row is inserted with plain SQL, bypassing the data set, so the data set must be
    // refreshed before it sees the row.
    t->DataSet()->Refresh();
    ASSERT_TRUE(t->SaveAsText(file, {QStringLiteral("Name_03")}));
    EXPECT_EQ(base.dir.read(QStringLiteral("empty.txt")), QByteArray("\xEF\xBB\xBFline\tName_03\r\n1\t日本\r\n"));
    t->close();
}

TEST_F(TableBrowser, SaveAsTextFailureKeepsTheOldFile) {
    base.Fill();
    TFormTable* t = Browser(QStringLiteral("docs"));
    base.dir.write(QStringLiteral("keep.txt"), "old");
    // A failed save shows a message, so an OK answer is queued for it.
    base.guard.Message(Prompt::IdOK);
    {
        DiskFull full(10);
        // Writes fail while the DiskFull object is in scope; SaveAsText then returns false, and
        // the check after the block shows keep.txt still holds "old".
        EXPECT_FALSE(t->SaveAsText(base.dir.file(QStringLiteral("keep.txt")), {QStringLiteral("Name_03")}));
    }
    EXPECT_EQ(base.dir.read(QStringLiteral("keep.txt")), QByteArray("old"));
    t->close();
}

TEST_F(TableBrowser, DeleteAllAsksAndRunsInOneTransaction) {
    base.Fill();
    TFormTable* t = Browser(QStringLiteral("docs"));
    t->SetLanguage(409);
    // Answering No to the confirmation deletes nothing.
    base.guard.Message(Prompt::IdNo);
    t->BtnDelAllClick();
    EXPECT_EQ(base.guard.Records().last().text, QStringLiteral("Delete all records?"));
    EXPECT_EQ(base.Scalar(QStringLiteral("SELECT COUNT(*) FROM docs")).toInt(), 3);

    // An engine error on the last row: nothing is deleted, the rows are read again.
    base.Exec("CREATE TRIGGER keep BEFORE DELETE ON docs WHEN old.Name_03 = 'c' "
              "BEGIN SELECT RAISE(ABORT, 'c stays'); END");
    // Yes confirms the delete and OK dismisses the engine's error message.
    base.guard.Message(Prompt::IdYes).Message(Prompt::IdOK);
    t->BtnDelAllClick();
    // The message is the engine's own text. All three rows remain in the file, in the label and in
    // the data set, so the two earlier deletes were rolled back with the failing one and the rows
    // were read again.
    EXPECT_EQ(base.guard.Records().last().text, QStringLiteral("c stays"));
    EXPECT_EQ(base.Scalar(QStringLiteral("SELECT COUNT(*) FROM docs")).toInt(), 3);
    EXPECT_EQ(Count(t), QStringLiteral("3"));
    EXPECT_EQ(t->DataSet()->RecordCount(), 3);

    base.Exec("DROP TRIGGER keep");
    base.guard.Message(Prompt::IdYes);
    t->BtnDelAllClick();
    EXPECT_EQ(base.Scalar(QStringLiteral("SELECT COUNT(*) FROM docs")).toInt(), 0);
    EXPECT_EQ(Count(t), QStringLiteral("0"));
    t->close();
}

TEST_F(TableBrowser, TwoBrowsersOnOneDataSetCloseInEitherOrder) {
    base.Fill();
    // Both closing orders are run, so neither the first nor the second browser may leave a
    // connection to the shared data set behind once it is gone.
    for (bool creationOrder : {true, false}) {
        TSqlTable docs;
        docs.SetDatabase(&base.db);
        docs.SetTableName(QStringLiteral("docs"));
        ASSERT_TRUE(docs.Open());
        int ownerCalls = 0;
        QObject owner;
        // This handler stands for the data set's own owner; after each delete it must run exactly
        // once, whatever the browsers connect or disconnect.
        QObject::connect(&docs, &TDataSet::afterDelete, &owner, [&] { ++ownerCalls; });
        QPointer<TFormTable> a = new TFormTable, b = new TFormTable;
        a->ShowDataSet(QStringLiteral("A"), &docs);
        b->ShowDataSet(QStringLiteral("B"), &docs);
        (creationOrder ? a : b)->close();
        // close() only schedules the deletion; posting the deferred deletes runs it, so the
        // QPointer can then show the browser is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(creationOrder ? !a : !b);
        TFormTable* left = creationOrder ? b : a;
        docs.First();
        ASSERT_TRUE(docs.Delete());
        EXPECT_EQ(ownerCalls, 1);
        // The remaining browser still updates its count after the other one has been deleted.
        EXPECT_EQ(Count(left), QString::number(docs.RecordCount()));
        left->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(a);
        EXPECT_FALSE(b);
        ASSERT_TRUE(docs.Append());
        docs.FieldByName(QStringLiteral("Name_03"))->SetAsString(QStringLiteral("back"));
        ASSERT_TRUE(docs.Post());
        docs.First();
        // With both browsers deleted, Delete still succeeds and only the owner's handler runs,
        // which brings the count to 2.
        ASSERT_TRUE(docs.Delete());  // no browser left to call
        EXPECT_EQ(ownerCalls, 2);
        // The global FormTable pointer must be null again once both browsers are gone.
        EXPECT_FALSE(FormTable);
    }
}

TEST_F(TableBrowser, ClosingPostsAPendingEditOfItsOwnTable) {
    base.Fill();
    TFormTable* t = Browser(QStringLiteral("docs"));
    TDataSet* ds = t->DataSet();
    ASSERT_TRUE(ds->Edit());
    // The edit is left pending on purpose: nothing posts it before the window is closed.
    ASSERT_TRUE(ds->FieldByName(QStringLiteral("Name_03"))->SetAsString(QStringLiteral("edited")));
    QPointer<TFormTable> guard = t;
    t->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    // Closing the browser posted the pending edit to the SQLite file before the form was deleted.
    EXPECT_EQ(base.Scalar(QStringLiteral("SELECT Name_03 FROM docs WHERE Id_03 = 1")).toString(), QStringLiteral("edited"));
}

TEST_F(TableBrowser, OpeningResetsTheGridOnce) {
    // Every reset makes the view ask for the row count and lay out its
    // headers again: on a large table each one is a pass over the rows.
    base.Fill();
    const int rows = base.Scalar(QStringLiteral("SELECT COUNT(*) FROM docs")).toInt();
    for (const bool byName : {true, false}) {
        auto* f = new TFormTable;
        f->DatabaseName = base.db.DatabaseName();
        int resets = 0;
        // Each modelReset of the grid's model is counted; opening by name and showing an already
        // open data set must each reset it exactly once.
        QObject::connect(f->DBGrid->Model(), &QAbstractItemModel::modelReset, f, [&] { ++resets; });
        TSqlTable docs;
        if (byName) {
            ASSERT_TRUE(f->ShowTable(QStringLiteral("docs")));
        } else {
            docs.SetDatabase(&base.db);
            docs.SetTableName(QStringLiteral("docs"));
            ASSERT_TRUE(docs.Open());
            f->ShowDataSet(QStringLiteral("Docs"), &docs);
        }
        EXPECT_EQ(resets, 1) << (byName ? "by name" : "data set");
        EXPECT_EQ(f->DBGrid->Model()->rowCount(), rows);
        delete f;
    }
}

TEST_F(TableBrowser, TablesByNameOrPathNeverCreateOrInject) {
    base.Exec("CREATE TABLE \"odd'name\" (x INTEGER)");
    base.Exec("INSERT INTO \"odd'name\" VALUES (1), (2)");
    // A table name containing a quote opens, and with the ".db" suffix dropped both of its rows
    // are counted.
    TFormTable* odd = Browser(QStringLiteral("odd'name.db"));
    EXPECT_EQ(Count(odd), QStringLiteral("2"));

    // A missing table: the engine's message, nothing created.
    base.guard.Message(Prompt::IdOK);
    // The whole string is treated as one table name: the engine reports no such table, no table is
    // created, and docs still exists.
    TFormTable* missing = Browser(QStringLiteral("x\"; DROP TABLE docs; --.db"));
    EXPECT_TRUE(base.guard.Records().last().text.startsWith(QStringLiteral("no such table")));
    EXPECT_EQ(Count(missing), QStringLiteral("---"));
    EXPECT_EQ(base.Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'docs'")).toInt(), 1);

    // A path: that directory's database, the open one when it is the same directory.
    base.Fill();
    // A native path into the fixture's directory opens the database that is already open there, so
    // the three rows of docs are shown.
    TFormTable* byPath = Browser(base.dir.winFile(QStringLiteral("docs.db")));
    EXPECT_EQ(Count(byPath), QStringLiteral("3"));
    TestDir other;
    base.guard.Message(Prompt::IdOK);
    // A path into another directory only gives the engine's error; that directory stays empty, so
    // no database file was created there.
    Browser(other.winFile(QStringLiteral("docs.db")));
    EXPECT_TRUE(base.guard.Records().last().text.startsWith(QStringLiteral("no such table")));
    EXPECT_TRUE(QDir(other.path()).isEmpty());
}

// Years kept as text, as the catalogue keeps them, tick on whole numbers on
// either axis; a text column holding fractions does not.
TEST_F(TableBrowser, ChartTicksYearsKeptAsTextOnWholeNumbers) {
    // Years are stored as text, with an empty default; Share holds text fractions plus one value
    // that is not a number.
    base.Exec("CREATE TABLE pubs (Id INTEGER PRIMARY KEY, Year_03 VARCHAR(20) DEFAULT '', Share VARCHAR(20))");
    base.Exec("INSERT INTO pubs (Year_03, Share) VALUES ('2004', '0.5'), ('2012', '1.25'), ('2019', '2'), ('', 'x')");
    TFormTable* t = Browser(QStringLiteral("pubs"));
    t->BtnGraphClick();
    // The helper picks the two fields, adds a line series, reads the first value axis of the given
    // orientation, then removes the series again; it returns true only for dynamic ticks whose
    // interval and anchor are both whole numbers.
    const auto axisOf = [&](const char* x, const char* y, Qt::Orientation o) {
        t->CB_X->setCurrentText(QString::fromLatin1(x));
        t->CB_Y->setCurrentText(QString::fromLatin1(y));
        EXPECT_TRUE(t->AddSeries(true));
        auto* axis = qobject_cast<QValueAxis*>(t->DBChart->chart()->axes(o).value(0));
        EXPECT_TRUE(axis);
        // A missing axis falls back to fixed ticks, so the helper returns false instead of
        // dereferencing null.
        const QValueAxis::TickType type = axis ? axis->tickType() : QValueAxis::TicksFixed;
        const bool wholeSteps = axis && axis->tickInterval() == std::floor(axis->tickInterval()) &&
                                axis->tickAnchor() == std::floor(axis->tickAnchor());
        t->RemoveSeriesClick();
        return type == QValueAxis::TicksDynamic && wholeSteps;
    };
    EXPECT_TRUE(axisOf("Id", "Year_03", Qt::Vertical));
    EXPECT_TRUE(axisOf("Year_03", "Id", Qt::Horizontal));
    // Share holds fractions, so its axis must not get whole-number ticks even though the column is
    // text like Year_03.
    EXPECT_FALSE(axisOf("Id", "Share", Qt::Vertical));
}

TEST_F(TableBrowser, ChartWarnsAndDrawsTheRowsThatConvert) {
    base.Fill();
    TFormTable* t = Browser(QStringLiteral("docs"));
    t->BtnGraphClick();
    EXPECT_FALSE(t->PanelGraph->isHidden());
    // The X combo lists every field plus one empty entry at the top, which is the one selected
    // when the chart opens.
    ASSERT_EQ(t->CB_X->count(), t->DataSet()->FieldCount() + 1);
    EXPECT_EQ(t->CB_X->itemText(0), QString());

    // Two OK answers are queued because both calls fail with a message: the first has no X field,
    // the second no Y field.
    base.guard.Message(Prompt::IdOK).Message(Prompt::IdOK);
    EXPECT_FALSE(t->AddSeries(true));
    t->CB_X->setCurrentText(QStringLiteral("Year_03"));
    EXPECT_FALSE(t->AddSeries(true));
    ASSERT_EQ(base.guard.Records().size(), 2);
    EXPECT_EQ(base.guard.Records()[0].text, QStringLiteral("X field cannot be empty"));
    EXPECT_EQ(base.guard.Records()[1].text, QStringLiteral("Y field cannot be empty"));
    EXPECT_TRUE(t->DBChart->chart()->series().isEmpty());

    // The third row's year is NULL and its score no number: left out.
    t->CB_Y->setCurrentText(QStringLiteral("Score"));
    ASSERT_TRUE(t->AddSeries(true));
    auto* line = qobject_cast<QLineSeries*>(t->DBChart->chart()->series().value(0));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->name(), QStringLiteral("Score"));
    // Only the first two rows become points: the third row has a NULL year and a score that does
    // not convert.
    EXPECT_EQ(line->points(), QList<QPointF>({QPointF(2001, 1.5), QPointF(2002, 2.5)}));
    // No component name as the title; whole years tick on whole numbers;
    // the end points stand inside the axes, not on their edges.
    EXPECT_TRUE(t->DBChart->chart()->title().isEmpty());
    auto* years = qobject_cast<QValueAxis*>(t->DBChart->chart()->axes(Qt::Horizontal).value(0));
    auto* scores = qobject_cast<QValueAxis*>(t->DBChart->chart()->axes(Qt::Vertical).value(0));
    ASSERT_TRUE(years && scores);
    EXPECT_EQ(years->tickType(), QValueAxis::TicksDynamic);
    // The years are whole numbers, so the axis ticks dynamically at a step of 1 from a whole
    // anchor.
    EXPECT_EQ(years->tickInterval(), 1.0);
    EXPECT_EQ(years->tickAnchor(), std::floor(years->tickAnchor()));
    // The axis ranges are widened past the data, so 2001 and 2002 on X and 1.5 and 2.5 on Y sit
    // inside the axes rather than on their edges.
    EXPECT_LT(years->min(), 2001.0);
    EXPECT_GT(years->max(), 2002.0);
    EXPECT_EQ(scores->tickType(), QValueAxis::TicksFixed);
    EXPECT_LT(scores->min(), 1.5);
    EXPECT_GT(scores->max(), 2.5);

    t->CB_X->setCurrentText(QStringLiteral("Day"));
    // With the date box checked, each X value is the day's local midnight in milliseconds since
    // the epoch; the third row has no day and is left out, which leaves two points.
    t->CB_date->setChecked(true);
    t->CB_Y->setCurrentText(QStringLiteral("Id_03"));
    // AddSeries(false) adds a scatter series instead of a line, placed after the line series as
    // series 1.
    ASSERT_TRUE(t->AddSeries(false));
    auto* points = qobject_cast<QScatterSeries*>(t->DBChart->chart()->series().value(1));
    ASSERT_TRUE(points);
    ASSERT_EQ(points->count(), 2);
    EXPECT_EQ(points->at(0).x(), double(QDate(2001, 2, 3).startOfDay().toMSecsSinceEpoch()));
    EXPECT_EQ(t->DataSet()->RecNo(), 1);  // the cursor stays where it was

    // Removing one series leaves a single series on the chart.
    t->RemoveSeriesClick();
    EXPECT_EQ(t->DBChart->chart()->series().size(), 1);
    t->close();
}

// A browser larger than a small screen, or placed at its edge, is shown
// within the area windows may use.
TEST_F(TableBrowser, OpensWithinTheAvailableScreenArea) {
    base.Fill();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto* f = new TFormTable;
    f->DatabaseName = base.db.DatabaseName();
    // The window is made larger than the available area and placed near its bottom, so ShowTable
    // must both shrink it and move it before it is shown.
    f->resize(area.width() + 300, area.height() + 200);
    f->move(area.left() + 50, area.bottom() - 100);
    f->ShowTable(QStringLiteral("docs"));
    const QRect frame = f->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    f->close();
}

TEST_F(TableBrowser, GridClicksOpenFieldWindows) {
    base.Fill();
    TFormTable* t = Browser(QStringLiteral("docs"));
    TDataSetModel* m = t->DBGrid->Model();
    // Columns are given by index, so the header check confirms that column 2 really is Title_03
    // before it is clicked.
    const int title = 2, name = 1;
    ASSERT_EQ(m->headerData(title, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Title_03"));
    // A single click on a Title_03 cell opens one memo window; a click on Name_03 opens none.
    t->DBGridCellClick(m->index(0, title));
    EXPECT_EQ(MemoWindowCount(), 1);
    t->DBGridCellClick(m->index(0, name));
    EXPECT_EQ(MemoWindowCount(), 1);
    QPointer<TFormTextFieldAnalyze> codes;
    // A double click on Name_03 opens the text field analysis window, which is read from the
    // global FormTextFieldAnalyze.
    t->DBGridDblClick(m->index(0, name));
    codes = FormTextFieldAnalyze;
    ASSERT_TRUE(codes);
    EXPECT_EQ(codes->windowTitle(), QStringLiteral("Text field analyze [Name_03]"));
    t->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The memo windows close together with the browser; the analysis window does not, so it is
    // deleted here.
    EXPECT_EQ(MemoWindowCount(), 0);  // the browser's memo windows went with it
    delete codes;
}

}  // namespace
