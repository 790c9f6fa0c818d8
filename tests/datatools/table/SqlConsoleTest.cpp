// The SQL console on a real SQLite file: name references, the pickers and
// the value reader, the built statements and insertion keys, Execute,
// Show result, Show table, and saving and loading statements.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <sqlite3.h>

#include "AppDirs.h"
#include "BrowserFixture.h"
#include "FSQLcommand.h"
#include "FTable.h"
#include "FileNameViews.h"
#include "LngModule.h"
#include "PathUnit.h"
#include "TextFile.h"

namespace {

QStringList g_logged;
void Capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    g_logged << QString::fromLatin1(context.category) + u' ' + message;
}

// While it lives, the database layer's log goes to g_logged.
struct LogCapture {
    LogCapture() : previous(qInstallMessageHandler(Capture)) {
        g_logged.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("lumivardex.database=true"));
    }
    ~LogCapture() {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
    }
    const QtMessageHandler previous;
};

struct SqlConsole : ::testing::Test {
    SqlConsole() {
        oldFolder_ = LngProgramFolder;
        oldCommon_ = CommonPath;
        CommonPath.clear();  // the navigator hints then come from the program folder
        LngProgramFolder = PathUnit::fromNative(QStringLiteral(LV_DATA_DIR));
        base.Exec("INSERT INTO docs (Name_03, Year_03) VALUES ('O''Brien', 2001), ('Ostrava', 2002), "
                  "('Ostrava', 2003), ('Brno', NULL)");
        base.Exec("CREATE TABLE \"my.parts\" (Id INTEGER PRIMARY KEY, \"a.b\" TEXT)");
        form.SetDatabase(&base.db);
    }
    ~SqlConsole() override {
        for (TFormTable* f : OpenTableForms()) delete f;
        LngProgramFolder = oldFolder_;
        CommonPath = oldCommon_;
    }
    void Choose(const QString& table, const QString& field = QString()) {
        form.cbTbls->setCurrentIndex(form.cbTbls->findText(table));
        if (!field.isEmpty()) form.cbFlds->setCurrentIndex(form.cbFlds->findText(field));
    }
    void ChooseValue(const QString& value) {
        const auto items = form.ListVals->findItems(value, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << value.toStdString();
        form.ListVals->setCurrentItem(items.first());
    }
    void Key(int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::ControlModifier);
        QCoreApplication::sendEvent(form.MemoSQL, &e);
    }
    QStringList Values() {
        QStringList v;
        for (int i = 0; i < form.ListVals->count(); ++i) v << form.ListVals->item(i)->text();
        return v;
    }
    int Docs() { return base.Scalar(QStringLiteral("SELECT count(*) FROM docs")).toInt(); }
    // Execute refuses the statement with the console's error and, on the
    // next line, why (a reason that holds the word), which is logged too;
    // "Show result" opens nothing (and says that reason when asked to).
    void RefusedByBoth(const char* sql, const QString& word, bool showSays = false) {
        g_logged.clear();
        form.MemoSQL->setPlainText(QString::fromUtf8(sql));
        base.guard.Message(Prompt::IdOK);
        EXPECT_FALSE(form.btnExecuteClick());
        const QString shown = base.guard.Texts().last();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Error in the SQL command.\n"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(word, Qt::CaseInsensitive)) << shown.toStdString();
        ASSERT_EQ(g_logged.size(), 1);
        EXPECT_TRUE(g_logged[0].contains(word, Qt::CaseInsensitive)) << g_logged[0].toStdString();
        base.guard.Message(Prompt::IdOK);
        form.btnShowClick();
        EXPECT_TRUE(OpenTableForms().isEmpty());
        if (showSays) {
            EXPECT_TRUE(base.guard.Texts().last().contains(word, Qt::CaseInsensitive)) << base.guard.Texts().last().toStdString();
        }
    }

    BrowserDb base;
    TFormSQLcommand form;
    QString oldFolder_, oldCommon_;
};

TEST_F(SqlConsole, NameReferencesAndQuotedValues) {
    struct Case {
        bool brackets;
        const char* name;
        const char* field;
        const char* table;
    } cases[] = {
        {false, " Name_03 ", "Name_03", "Name_03"},
        {true, "Name_03", "[Name_03]", "[Name_03]"},
        {true, "my.parts", "[my].[parts]", "[my.parts]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.cbBrackets->setChecked(c.brackets);
        EXPECT_EQ(form.FieldRef(QString::fromUtf8(c.name)), QString::fromUtf8(c.field));
        EXPECT_EQ(form.TableRef(QString::fromUtf8(c.name)), QString::fromUtf8(c.table));
    }
    EXPECT_EQ(TFormSQLcommand::Quoted(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(TFormSQLcommand::Quoted(QString()), QStringLiteral("''"));
}

TEST_F(SqlConsole, SetUpPickersAndTheValueReader) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("SQL Command [") + base.dir.winPath() + u']');
    EXPECT_EQ(form.TableDir(), base.dir.winPath());
    ASSERT_EQ(form.cbTbls->count(), 2);
    EXPECT_EQ(form.cbTbls->currentIndex(), -1);
    EXPECT_TRUE(form.btnTable->isHidden());
    EXPECT_FALSE(form.btnReadValues->isEnabled());

    Choose(QStringLiteral("docs"), QStringLiteral("Name_03"));
    EXPECT_FALSE(form.btnTable->isHidden());
    EXPECT_TRUE(form.cbFlds->findText(QStringLiteral("Year_03")) >= 0);
    EXPECT_TRUE(form.btnReadValues->isEnabled());

    // A prefix with an apostrophe is a value, not a piece of the statement;
    // an empty one lists every distinct value; Cancel gives the empty one.
    struct Case {
        const char* prefix;  // null: Cancel
        QStringList values;
    } cases[] = {
        {"O'", {QStringLiteral("O'Brien")}},
        {"x", {}},
        {"Os", {QStringLiteral("Ostrava")}},
        {"", {QStringLiteral("Brno"), QStringLiteral("O'Brien"), QStringLiteral("Ostrava")}},
        {nullptr, {QStringLiteral("Brno"), QStringLiteral("O'Brien"), QStringLiteral("Ostrava")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix ? c.prefix : "cancel");
        c.prefix ? base.guard.Input(QString::fromUtf8(c.prefix)) : base.guard.InputCancel();
        form.btnReadValuesClick();
        EXPECT_EQ(Values(), c.values);
        EXPECT_EQ(base.guard.Records().last().caption, QStringLiteral("Field Name_03"));
        EXPECT_EQ(base.guard.Records().last().text, QStringLiteral("Start with"));
    }
    // Another field empties the values; no table, no fields.
    ChooseValue(QStringLiteral("Ostrava"));
    form.cbFlds->setCurrentIndex(form.cbFlds->findText(QStringLiteral("Year_03")));
    EXPECT_EQ(form.ListVals->count(), 0);
    form.cbTbls->setCurrentIndex(-1);
    EXPECT_EQ(form.cbFlds->count(), 0);
    EXPECT_TRUE(form.btnTable->isHidden());
    EXPECT_FALSE(form.btnReadValues->isEnabled());
}

TEST_F(SqlConsole, BuiltStatementsAndInsertionKeys) {
    Choose(QStringLiteral("docs"), QStringLiteral("Name_03"));
    form.I_UpdateClick();  // no value chosen: no condition
    EXPECT_EQ(form.MemoSQL->toPlainText(), QStringLiteral("update docs set Name_03=''"));
    form.I_QueryClick();
    EXPECT_EQ(form.MemoSQL->toPlainText(), QStringLiteral("select * from docs"));

    base.guard.Input(QString());
    form.btnReadValuesClick();
    ChooseValue(QStringLiteral("O'Brien"));
    form.cbBrackets->setChecked(true);
    form.I_QueryClick();
    EXPECT_EQ(form.MemoSQL->toPlainText(), QStringLiteral("select * from [docs]\nwhere [Name_03]='O''Brien'"));
    form.I_UpdateClick();
    EXPECT_EQ(form.MemoSQL->toPlainText(), QStringLiteral("update [docs] set [Name_03]=''\nwhere [Name_03]='O''Brien'"));
    // The built statement runs and finds the row with the apostrophe.
    form.MemoSQL->setPlainText(QStringLiteral("update [docs] set [Year_03]=1999\nwhere [Name_03]='O''Brien'"));
    base.guard.Message(Prompt::IdOK);
    EXPECT_TRUE(form.btnExecuteClick());
    EXPECT_EQ(base.Scalar(QStringLiteral("SELECT Year_03 FROM docs WHERE Name_03 = 'O''Brien'")).toInt(), 1999);

    // Ctrl+T, Ctrl+I and Ctrl+L replace the selection; Quotted wraps it.
    form.cbBrackets->setChecked(false);
    form.MemoSQL->setPlainText(QStringLiteral("X"));
    form.MemoSQL->selectAll();
    Key(Qt::Key_T);
    Key(Qt::Key_I);
    Key(Qt::Key_L);
    EXPECT_EQ(form.MemoSQL->toPlainText(), QStringLiteral("docsName_03O'Brien"));
    form.ListVals->clearSelection();
    form.ListVals->setCurrentRow(-1);
    Key(Qt::Key_L);  // nothing chosen: nothing inserted
    EXPECT_EQ(form.MemoSQL->toPlainText(), QStringLiteral("docsName_03O'Brien"));
    QTextCursor c = form.MemoSQL->textCursor();
    c.setPosition(11);
    c.setPosition(18, QTextCursor::KeepAnchor);
    form.MemoSQL->setTextCursor(c);
    form.I_QuottedClick();
    EXPECT_EQ(form.MemoSQL->toPlainText(), QStringLiteral("docsName_03'O''Brien'"));
}

// The engine's text of a failed statement is only logged; the console's
// own refusals are shown after the console's error as well.
TEST_F(SqlConsole, ExecuteRunsOneStatementAndHidesTheEngineText) {
    const LogCapture log;
    struct Case {
        const char* sql;
        bool ok;
        const char* logged;  // a part of the logged reason
        const char* shown;   // the message when it fails
    } cases[] = {
        {"delete from docs where Name_03 = 'Brno'", true, nullptr, nullptr},
        {"delete from docs where Nme = 1", false, "no such column: Nme", "Error in the SQL command."},
        {"delete from docs; delete from sets", false, "more than one statement",
         "Error in the SQL command.\nMore than one statement: delete from sets"},
        {"delete from docs;\n  -- done\n", true, nullptr, nullptr},  // a comment after it is no statement
        {"insert into docs (Id_03) values (1)", false, "UNIQUE constraint failed", "Error in the SQL command."},
        {"   ", false, "no statement", "Error in the SQL command.\nNo statement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        base.Exec("INSERT OR IGNORE INTO docs (Id_03, Name_03) VALUES (1, 'kept')");
        const int before = Docs();
        g_logged.clear();
        form.MemoSQL->setPlainText(QString::fromUtf8(c.sql));
        base.guard.Message(Prompt::IdOK);
        EXPECT_EQ(form.btnExecuteClick(), c.ok);
        EXPECT_EQ(base.guard.Texts().last(), c.ok ? QStringLiteral("Executed successfully.") : QString::fromUtf8(c.shown));
        if (c.ok) {
            EXPECT_LT(Docs(), before);
        } else {
            EXPECT_EQ(Docs(), before);
            ASSERT_EQ(g_logged.size(), 1);
            EXPECT_TRUE(g_logged[0].startsWith(QStringLiteral("lumivardex.database")));
            EXPECT_TRUE(g_logged[0].contains(QString::fromUtf8(c.logged))) << g_logged[0].toStdString();
        }
    }
}

// The console shares the program's connection: no statement of the user's
// leaves it inside a transaction (or ends one), so a write of the program
// that follows is in the file at once, as another reader sees it.
TEST_F(SqlConsole, TransactionStatementsAreRefusedAndNoneIsLeftOpen) {
    const LogCapture log;
    const char* statements[] = {"BEGIN",   "begin transaction;", "  -- first\n BEGIN IMMEDIATE", "/* s */ savepoint s1",
                                "SAVEPOINT \"a b\"", "COMMIT", "end transaction", "ROLLBACK", "release s1"};
    int n = 0;
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        RefusedByBoth(sql, QStringLiteral("transaction"));
        EXPECT_NE(sqlite3_get_autocommit(base.db.Handle()), 0);
        base.Exec(QStringLiteral("INSERT INTO docs (Name_03) VALUES ('after %1')").arg(++n));
        EXPECT_EQ(base.Sqlite3(QStringLiteral("SELECT count(*) FROM docs WHERE Name_03 LIKE 'after %'")), QString::number(n));
    }
}

// The settings of the shared connection as it reads them itself, and how
// it compares texts with LIKE (a setting with no reading form).
QString ConnectionState(sqlite3* h) {
    QStringList state;
    for (const char* p : {"locking_mode", "journal_mode", "query_only", "synchronous", "foreign_keys", "recursive_triggers",
                          "temp_store", "cache_size", "temp.cache_size", "busy_timeout", "writable_schema",
                          "ignore_check_constraints", "defer_foreign_keys", "count_changes", "automatic_index",
                          "secure_delete", "schema_version", "read_uncommitted", "trusted_schema", "wal_autocheckpoint"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, (QByteArray("PRAGMA ") + p).constData(), -1, &st, nullptr);
        state << QString::fromLatin1(p) + u'=' +
                     (st && sqlite3_step(st) == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                                                           : QStringLiteral("?"));
        sqlite3_finalize(st);
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT 'a' LIKE 'A'", -1, &st, nullptr);
    state << QStringLiteral("like=") + QString::number(st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1);
    sqlite3_finalize(st);
    return state.join(u' ');
}

// A PRAGMA that sets the connection would set it for every later command
// of the program (and many do as soon as the engine prepares them): none
// runs from the console in any of the forms users write it, and the
// program's writes that follow are in the file for another process at
// once. PRAGMAs that read run as before.
TEST_F(SqlConsole, PragmasThatSetTheConnectionAreRefusedAndReadingOnesRun) {
    const LogCapture log;
    const QString before = ConnectionState(base.db.Handle());
    const char* refused[] = {
        "PRAGMA locking_mode=EXCLUSIVE", "pragma  Locking_Mode = exclusive;", "PRAGMA main.journal_mode=OFF",
        "PRAGMA \"journal_mode\" = 'wal'", "-- quicker\n/* for now */ PRAGMA synchronous(OFF)", "PRAGMA query_only=1",
        "EXPLAIN PRAGMA query_only = true", "select 1; PRAGMA query_only=1", "PRAGMA foreign_keys=ON",
        "PRAGMA recursive_triggers=1", "PRAGMA temp_store=MEMORY", "PRAGMA temp.cache_size=10", "PRAGMA cache_size=-100",
        "PRAGMA busy_timeout=0", "PRAGMA writable_schema=ON", "PRAGMA ignore_check_constraints=1",
        "PRAGMA defer_foreign_keys=1", "PRAGMA case_sensitive_like=1", "PRAGMA count_changes=1",
        "PRAGMA schema_version=99", "PRAGMA automatic_index=0", "PRAGMA read_uncommitted=1",
        "PRAGMA auto_vacuum=FULL", "pragma Auto_Vacuum = 1", "PRAGMA main.auto_vacuum(2)", "PRAGMA auto_vacuum='incremental'",
        "PRAGMA auto_vacuum=0"};
    int n = 0;
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        RefusedByBoth(sql, QStringLiteral("PRAGMA"));
        EXPECT_EQ(ConnectionState(base.db.Handle()), before);
        // The program's own write goes on and is in the file.
        base.Exec(QStringLiteral("UPDATE docs SET Year_03 = %1 WHERE Name_03 = 'Brno'").arg(++n));
        EXPECT_EQ(base.Sqlite3(QStringLiteral("SELECT Year_03 FROM docs WHERE Name_03 = 'Brno'")), QString::number(n));
        EXPECT_EQ(base.Sqlite3(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
    }
    // The reading forms, and values the file keeps as data.
    struct Shown {
        const char* sql;
        int rows;
        const char* first;
    } shown[] = {{"pragma main.table_info('docs')", 8, "0"}, {"PRAGMA integrity_check", 1, "ok"},
                 {"PRAGMA journal_mode", 1, "delete"},           {"pragma main.Journal_Mode;", 1, "delete"},
                 {"PRAGMA auto_vacuum", 1, "0"},                 {"PRAGMA locking_mode", 1, "normal"}};
    for (const Shown& c : shown) {
        SCOPED_TRACE(c.sql);
        form.MemoSQL->setPlainText(QString::fromUtf8(c.sql));
        form.btnShowClick();
        ASSERT_TRUE(FormTable);
        TDataSet* ds = FormTable->DataSet();
        EXPECT_EQ(ds->RecordCount(), c.rows);
        ds->First();
        EXPECT_EQ(ds->Field(0)->AsString(), QString::fromUtf8(c.first));
        FormTable->close();
    }
    for (const char* sql : {"PRAGMA journal_mode", "  PRAGMA Locking_Mode;", "PRAGMA main.index_list('docs')",
                            "PRAGMA user_version = 5", "PRAGMA optimize"}) {
        SCOPED_TRACE(sql);
        form.MemoSQL->setPlainText(QString::fromUtf8(sql));
        base.guard.Message(Prompt::IdOK);
        EXPECT_TRUE(form.btnExecuteClick());
    }
    EXPECT_EQ(base.Sqlite3(QStringLiteral("PRAGMA user_version")), QStringLiteral("5"));
    EXPECT_EQ(ConnectionState(base.db.Handle()), before);
    // A VACUUM the user runs keeps the file's own way of freeing pages.
    form.MemoSQL->setPlainText(QStringLiteral("VACUUM"));
    base.guard.Message(Prompt::IdOK);
    EXPECT_TRUE(form.btnExecuteClick());
    EXPECT_EQ(base.Sqlite3(QStringLiteral("PRAGMA auto_vacuum")), QStringLiteral("0"));
}

// A temporary table, view or trigger stays on the connection the console
// shares with the program and stands before the database's own tables in
// every later statement of the program's: none is made or dropped from the
// console, whatever it is named and however the statement is written, and
// nothing is attached. The tables, views and triggers of the database
// file itself are the user's to make, and the file-name views keep
// serving the user's statements.
TEST_F(SqlConsole, TemporaryObjectsAndAttachedDatabasesAreRefused) {
    const LogCapture log;
    FileNameViews::Install();
    const QString attached = base.dir.file(QStringLiteral("other.sqlite"));
    const std::string attach = "ATTACH DATABASE '" + attached.toStdString() + "' AS other";
    const char* refused[] = {
        "CREATE TEMP TABLE docs AS SELECT * FROM main.docs",
        "create temporary table \"my.parts\" (Id INTEGER PRIMARY KEY, \"a.b\" TEXT)",
        "CREATE TABLE temp.docs (Id_03 INTEGER)",
        "CREATE TABLE \"TEMP\".scratch AS SELECT 1 AS a",
        "CREATE TEMP TABLE IF NOT EXISTS scratch (a)",
        "CREATE TEMP VIEW docs AS SELECT * FROM main.docs WHERE 0",
        "create temp view \"docs.db2\" as select 1",
        "CREATE VIEW temp.docs AS SELECT 1",
        "CREATE TEMP TRIGGER docs AFTER INSERT ON main.docs BEGIN DELETE FROM docs WHERE Id_03 = new.Id_03; END",
        "CREATE TRIGGER temp.t AFTER UPDATE ON docs BEGIN SELECT 1; END",
        // A trigger on a temporary view is temporary without saying so.
        "CREATE TRIGGER t INSTEAD OF INSERT ON \"docs.db\" BEGIN SELECT 1; END",
        "CREATE VIRTUAL TABLE temp.docs USING fts5(Name_03)",
        "DROP VIEW \"docs.db\"",
        "drop view temp.\"my.parts.db\"",
        "DROP VIEW IF EXISTS \"docs.db\"",
        "ATTACH ':memory:' AS aux",
        attach.c_str(),
    };
    int n = 0;
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        const bool attaching = QByteArray(sql).startsWith("ATTACH");
        RefusedByBoth(sql, attaching ? QStringLiteral("ATTACH") : QStringLiteral("temporary"), true);
        EXPECT_EQ(base.Scalar(QStringLiteral("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_temp_master "
                                             "ORDER BY name)")).toString(),
                  QStringLiteral("docs.db my.parts.db"));
        EXPECT_EQ(base.Scalar(QStringLiteral("SELECT count(*) FROM pragma_database_list")).toInt(), 2);  // main, temp
        // The program's own write lands in the table of the file.
        base.Exec(QStringLiteral("INSERT INTO docs (Name_03) VALUES ('after %1')").arg(++n));
        EXPECT_EQ(base.Sqlite3(QStringLiteral("SELECT count(*) FROM docs WHERE Name_03 LIKE 'after %'")), QString::number(n));
    }
    EXPECT_FALSE(QFileInfo::exists(attached));

    // The file's own schema is the user's: made and dropped as before, and
    // the file-name view follows the table it stands for.
    for (const char* sql : {"CREATE TABLE scratch AS SELECT Name_03 FROM docs", "CREATE VIEW names AS SELECT Name_03 FROM docs",
                            "CREATE TRIGGER keep AFTER DELETE ON scratch BEGIN SELECT 1; END",
                            "CREATE INDEX scratch_name ON scratch (Name_03)", "DROP VIEW names",
                            "DELETE FROM scratch WHERE Name_03 = 'after 1'"}) {
        SCOPED_TRACE(sql);
        form.MemoSQL->setPlainText(QString::fromUtf8(sql));
        base.guard.Message(Prompt::IdOK);
        EXPECT_TRUE(form.btnExecuteClick());
    }
    EXPECT_EQ(base.Sqlite3(QStringLiteral("SELECT count(*) FROM scratch; SELECT name FROM sqlite_master WHERE type='trigger'")),
              QStringLiteral("%1\nkeep").arg(Docs() - 1));
    form.MemoSQL->setPlainText(QStringLiteral("select Name_03 from 'scratch.db' where Name_03 like 'after %'"));
    form.btnShowClick();
    ASSERT_TRUE(FormTable);
    EXPECT_EQ(FormTable->DataSet()->RecordCount(), n - 1);
}

TEST_F(SqlConsole, ShowResultOpensABrowserAndRefusesWrites) {
    // A DELETE opened as a result runs nowhere.
    form.MemoSQL->setPlainText(QStringLiteral("delete from docs"));
    base.guard.Message(Prompt::IdOK);
    form.btnShowClick();
    EXPECT_EQ(base.guard.Texts().last(), QStringLiteral("Use Execute for statements that change data."));
    EXPECT_EQ(Docs(), 4);
    EXPECT_TRUE(OpenTableForms().isEmpty());

    // The file-name form of the table, editable through the key when asked.
    FileNameViews::Install();
    form.MemoSQL->setPlainText(QStringLiteral("select a.Id_03, a.Name_03 from 'docs.db' a where a.Name_03 like 'O%'"));
    for (bool live : {false, true}) {
        SCOPED_TRACE(live);
        form.cbRequestLive->setChecked(live);
        form.btnShowClick();
        TFormTable* f = FormTable;
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->windowTitle().startsWith(QStringLiteral("Result of the query (")));
        EXPECT_EQ(f->LblCount->text(), QStringLiteral("3"));
        EXPECT_EQ(f->BtnFill->isVisibleTo(f), live);
        EXPECT_EQ(f->BtnExport->text(), QStringLiteral("Save as text"));  // English texts
        f->close();
    }
    // A join stays read-only even when asked.
    form.MemoSQL->setPlainText(QStringLiteral("select a.Id_03, b.Name_03 from docs a join docs b using (Id_03)"));
    form.btnShowClick();
    ASSERT_TRUE(FormTable);
    EXPECT_FALSE(FormTable->DataSet()->CanModify());
}

TEST_F(SqlConsole, ShowTableFollowsTheChosenTable) {
    Choose(QStringLiteral("docs"));
    form.btnTableClick();
    TFormTable* f = FormTable;
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Table [docs]"));
    EXPECT_EQ(f->LblCount->text(), QStringLiteral("4"));
    Choose(QStringLiteral("my.parts"));
    EXPECT_EQ(f->LblCount->text(), QStringLiteral("0"));
}

TEST_F(SqlConsole, SaveAndLoadKeepEveryCharacter) {
    const QString text = QStringLiteral("select * from docs\nwhere Name_03 = 'Čapek'\n\n  -- č");
    form.MemoSQL->setPlainText(text);
    const QString file = base.dir.winFile(QStringLiteral("query.sql"));
    base.guard.SaveFile(file);
    form.I_SaveClick();
    EXPECT_EQ(base.dir.read(QStringLiteral("query.sql")),
              QByteArray("select * from docs\r\nwhere Name_03 = '\xC8" "apek'\r\n\r\n  -- \xE8\r\n"));
    form.MemoSQL->setPlainText(QStringLiteral("Ω and 你"));
    base.guard.SaveFile(base.dir.winFile(QStringLiteral("wide.sql")));
    form.I_SaveClick();

    form.btnClearClick();
    EXPECT_TRUE(form.MemoSQL->toPlainText().isEmpty());
    base.guard.OpenFile(file);
    form.I_LoadClick();
    EXPECT_EQ(form.MemoSQL->toPlainText(), text);
    base.guard.OpenFile(base.dir.winFile(QStringLiteral("wide.sql")));
    form.I_LoadClick();
    EXPECT_EQ(form.MemoSQL->toPlainText(), QStringLiteral("Ω and 你"));
}

TEST(SqlConsoleStart, ADatabaseNotConnectedGivesAWarningOnly) {
    ScriptedPrompts guard;
    TDatabase db;
    guard.Message(Prompt::IdOK);
    ShowSQLCommand(&db);
    EXPECT_EQ(guard.Texts(), QStringList{QStringLiteral("Database is not connected!")});
    EXPECT_FALSE(FormSQLcommand);
}

}  // namespace
