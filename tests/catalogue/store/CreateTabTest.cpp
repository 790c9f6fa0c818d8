// The table creator on real temporary databases: the script's section
// rules, creating all or the missing tables, the questions about existing
// tables, and the shipped script's tables and indexes.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "CreateTab.h"
#include "ScriptedPrompts.h"

namespace {

QStringList Columns(TDatabase& db, const QString& table) {
    QStringList out;
    QSqlQuery q(db.Connection());
    q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (q.next()) out << q.value(1).toString();
    return out;
}

// The column lists of every index of a table, e.g. "Id_03;Keyword_04".
QStringList Indexes(TDatabase& db, const QString& table) {
    QStringList names, out;
    QSqlQuery q(db.Connection());
    // Value 1 of index_list is the index name; the indexes SQLite makes for UNIQUE and primary
    // keys are listed too, so keys count as indexes here.
    q.exec(QStringLiteral("PRAGMA index_list(%1)").arg(table));
    while (q.next()) names << q.value(1).toString();
    for (const QString& n : names) {
        QStringList cols;
        QSqlQuery c(db.Connection());
        c.exec(QStringLiteral("PRAGMA index_info(\"%1\")").arg(n));
        while (c.next()) cols << c.value(2).toString();
        out << cols.join(u';');
    }
    // The row id is the key of a table numbered by itself.
    for (const QString& col : Columns(db, table))
        if (Scalar(db, QStringLiteral("SELECT pk FROM pragma_table_info('%1') WHERE name='%2'").arg(table, col)).toInt() == 1 &&
            Scalar(db, QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE pk > 0").arg(table)).toInt() == 1 &&
            Scalar(db, QStringLiteral("SELECT type FROM pragma_table_info('%1') WHERE name='%2'").arg(table, col)).toString() == QLatin1String("INTEGER"))
            out << col;
    return out;
}

// A match is the whole column list or its leading part up to a ';', so "Id_03" matches
// "Id_03;Keyword_04" but not "Id_01;Id_02;Id_03" nor "Id_03x".
bool HasIndexLeadingWith(const QStringList& indexes, const QString& fields) {
    for (const QString& i : indexes)
        if (i == fields || i.startsWith(fields + u';')) return true;
    return false;
}

}  // namespace

TEST(CreateTables, SectionsAreCutByHeadersEmptyLinesAndBracketLines) {
    TablesDirDb t;
    const QString script = t.Script(
        "-- lines before the first header belong to no section\n"
        "[a.db]\n"
        "CREATE TABLE a (x INTEGER)\n"
        "[b.db] a remark after the header\n"
        "CREATE TABLE b (\n"
        "  y INTEGER)\n"
        "[not a header: it only ends the statement above\n"
        "CREATE TABLE never (z INTEGER)\n"
        "[c.db]\n"
        "CREATE TABLE c (x INTEGER)\n"
        "\n"
        "CREATE TABLE after_empty_line (x INTEGER)\n"
        "[a.db]\n"
        "CREATE TABLE a (duplicate INTEGER)\n"
        "[]\n"
        "CREATE TABLE unnamed (x INTEGER)\n");
    TCreateTables ct(&t.db, script, nullptr);
    ASSERT_TRUE(ct.IsLoaded());
    EXPECT_EQ(ct.SectionNames, (QStringList{"a.db", "b.db", "c.db", "a.db", ""}));
    EXPECT_EQ(ct.SectionStarts, (QVector<qint32>{1, 3, 8, 12, 14}));
    EXPECT_EQ(ct.SectionStatement(1), (QStringList{"CREATE TABLE b (", "  y INTEGER)"}));
    EXPECT_EQ(ct.SectionStatement(2), QStringList{"CREATE TABLE c (x INTEGER)"});

    // Table a is made from the first a.db section, with the column x.
    EXPECT_EQ(ct.CreateAll(t.dir.winPath()), 4);  // the second "a.db" does not count
    EXPECT_EQ(t.db.TableNames(), (QStringList{"a", "b", "c", "unnamed"}));
    EXPECT_EQ(Columns(t.db, QStringLiteral("a")), QStringList{"x"});
}

TEST(CreateTables, AStatementCutByAnEmptyLineFailsWithTheEnginesMessage) {
    TablesDirDb t;
    // The empty line cuts the statement to "CREATE TABLE a (", which the engine rejects as
    // incomplete.
    const QString script = t.Script("[a.db]\nCREATE TABLE a (\n\n  x INTEGER)\n[b.db]\nCREATE TABLE b (y)\n");
    TCreateTables ct(&t.db, script, nullptr);
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    EXPECT_EQ(ct.CreateAll(t.dir.winPath()), -1);
    EXPECT_EQ(sp.Texts().value(0), QStringLiteral("incomplete input"));
    EXPECT_TRUE(t.db.TableNames().isEmpty());  // the operation stopped there
}

TEST(CreateTables, ASectionThatFailsTakesBackEveryTableDroppedOrMadeBeforeIt) {
    TablesDirDb t;
    // t01_set is dropped after Yes and new is made, then bad fails; all of it must be undone.
    const QString script = t.Script("[t01_set.db]\nCREATE TABLE t01_set (Id_01 INTEGER PRIMARY KEY, SetName_01 VARCHAR(128))\n"
                                    "[new.db]\nCREATE TABLE new (x INTEGER)\n"
                                    "[bad.db]\nCREATE TABLE bad (\n");
    Exec(t.db, QStringLiteral("CREATE TABLE t01_set (Id_01 INTEGER PRIMARY KEY, Old INTEGER)"));
    Exec(t.db, QStringLiteral("INSERT INTO t01_set VALUES (1, 7)"));
    ScriptedPrompts sp;
    sp.Message(Prompt::IdYes).Message(Prompt::IdOK);
    TCreateTables ct(&t.db, script, nullptr);
    EXPECT_EQ(ct.CreateAll(t.dir.winPath()), -1);
    EXPECT_EQ(t.db.TableNames(), QStringList{QStringLiteral("t01_set")});
    // The old t01_set with its value 7 is back.
    EXPECT_EQ(Scalar(t.db, QStringLiteral("SELECT Old FROM t01_set")).toInt(), 7);
    EXPECT_FALSE(t.db.InTransaction());
}

TEST(CreateTables, ExistingTablesAreDroppedOnlyWhenTheUserSaysYes) {
    TablesDirDb t;
    const QString script = t.Script("[t01_set.db]\nCREATE TABLE t01_set (Id_01 INTEGER PRIMARY KEY AUTOINCREMENT, SetName_01 VARCHAR(128))\n");
    Exec(t.db, QStringLiteral("CREATE TABLE t01_set (Id_01 INTEGER PRIMARY KEY, Old INTEGER)"));
    Exec(t.db, QStringLiteral("INSERT INTO t01_set VALUES (1, 1)"));
    // The question names the table file in the given directory.
    const QString question = QStringLiteral("Delete old table ") + t.dir.winPath() + QStringLiteral("t01_set.db?");

    {
        ScriptedPrompts sp;
        // No keeps the table, so the CREATE fails and its error follows.
        sp.Message(Prompt::IdNo).Message(Prompt::IdOK);
        TCreateTables ct(&t.db, script, nullptr);
        EXPECT_FALSE(ct.CreateTable(t.dir.winPath(), QStringLiteral("t01_set.db")));
        EXPECT_EQ(sp.Texts().value(0), question);
        EXPECT_TRUE(sp.Texts().value(1).contains(QStringLiteral("already exists")));
        EXPECT_EQ(Scalar(t.db, QStringLiteral("SELECT count(*) FROM t01_set")).toInt(), 1);
    }
    {
        ScriptedPrompts sp;
        sp.Message(Prompt::IdYes);
        TCreateTables ct(&t.db, script, nullptr);
        // A name with another directory and other case still finds the t01_set.db section, and the
        // question still names the given directory in lower case.
        EXPECT_TRUE(ct.CreateTable(t.dir.winPath(), QStringLiteral("E:\\elsewhere\\T01_SET.DB")));
        EXPECT_EQ(sp.Texts(), QStringList{question});
        EXPECT_EQ(Columns(t.db, QStringLiteral("t01_set")), (QStringList{"Id_01", "SetName_01"}));
    }
    {
        ScriptedPrompts sp;
        sp.Message(Prompt::IdOK);
        TCreateTables ct(&t.db, script, nullptr);
        // sel.db has no section in this script.
        EXPECT_FALSE(ct.CreateTable(t.dir.winPath(), QStringLiteral("sel.db")));
        EXPECT_EQ(sp.Texts(), QStringList{QStringLiteral("Table definition for sel.db does not exist!")});
        // DropTable takes the file name and removes the table t01_set.
        EXPECT_TRUE(ct.DropTable(QStringLiteral("t01_set.db")));
        EXPECT_TRUE(t.db.TableNames().isEmpty());
    }
}

TEST(CreateTables, MissingTablesAreCreatedWithoutQuestionsAndASecondStartCreatesNothing) {
    TablesDirDb t;
    const QString script = t.Script(ShippedScript());
    Exec(t.db, QStringLiteral("CREATE TABLE t01_set (Id_01 INTEGER PRIMARY KEY AUTOINCREMENT, SetName_01 VARCHAR(128))"));
    // The upper-case T03_FILES must count as the existing t03_files.
    Exec(t.db, QStringLiteral("CREATE TABLE T03_FILES (Id_01 INTEGER, Id_03 INTEGER PRIMARY KEY AUTOINCREMENT)"));
    Exec(t.db, QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('kept')"));

    // No prompt is scripted: any question or error fails the test.
    ScriptedPrompts sp;
    {
        TCreateTables ct(&t.db, script, nullptr);
        EXPECT_TRUE(ct.CreateMissing(t.dir.winPath()));
    }
    // 14 is one table per section of the shipped script.
    EXPECT_EQ(t.db.TableNames().size(), 14);
    EXPECT_EQ(Scalar(t.db, QStringLiteral("SELECT SetName_01 FROM t01_set")).toString(), QStringLiteral("kept"));
    EXPECT_EQ(Columns(t.db, QStringLiteral("t03_files")).size(), 2);  // an existing table is left as it is
    // The schema text is kept to show the second run changes nothing.
    const QString schema = Scalar(t.db, QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")).toString();
    {
        TCreateTables ct(&t.db, script, nullptr);
        EXPECT_TRUE(ct.CreateMissing(t.dir.winPath()));
    }
    EXPECT_EQ(Scalar(t.db, QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")).toString(), schema);
    EXPECT_TRUE(sp.Records().isEmpty());
}

TEST(CreateTables, TheShippedScriptDefinesEveryTableWithItsKeysAndSearchIndexes) {
    TablesDirDb t;
    TCreateTables ct(&t.db, t.Script(ShippedScript()), nullptr);
    // Every one of the 14 sections creates its table.
    EXPECT_EQ(ct.CreateAll(t.dir.winPath()), 14);
    EXPECT_EQ(ct.SectionNames,
              (QStringList{"t01_set.db", "t02_disk.db", "t03_files.db", "t04_keywords.db", "t05_phrases.db",
                           "t06_author.db", "t07_wrds.db", "keyword.db", "phrases.db", "kw_replace.db", "ommit.db",
                           "similar.db", "sel.db", "wrds.db"}));

    struct Need {
        const char* table;
        QStringList fields;
        QStringList indexes;  // each must lead an index
    } needs[] = {
        {"t01_set", {"Id_01", "SetName_01", "Year_01", "Comment_01"}, {"Id_01"}},
        {"t02_disk", {"Id_02", "Driver_02", "Label_02", "ExtInt_02", "SaveGr_02", "SavePr_02"}, {"Id_02"}},
        {"t03_files",
         {"Id_01", "Id_02", "Id_03", "Name_03", "Periodical_03", "Year_03", "Volume_03", "Issue_03", "StartPage_03",
          "EndPage_03", "Title_03", "Publisher_03", "Directory_03", "RastrType_03", "RastrDPI_03", "IsEditor_03",
          "DOI_03", "Lng_03", "CommLng_03", "Comment_03", "FullName_03", "Date_03"},
         {"Id_03", "Id_01;Id_02;Id_03", "Name_03"}},
        {"t04_keywords", {"Id_03", "Keyword_04"}, {"Id_03;Keyword_04", "Keyword_04"}},
        {"t05_phrases", {"Id_03", "Phrase_05"}, {"Id_03;Phrase_05", "Phrase_05"}},
        {"t06_author", {"Id_03", "Id_06", "Author_06"}, {"Id_03;Id_06", "Author_06"}},
        {"t07_wrds", {"Id_03", "Wrd_07"}, {"Id_03;Wrd_07", "Wrd_07"}},
        {"keyword", {"Kw"}, {"Kw"}},
        {"phrases", {"Word", "Phrase"}, {"Word;Phrase"}},
        {"kw_replace", {"Word", "Kw"}, {"Word"}},
        {"ommit", {"Word"}, {"Word"}},
        {"similar", {"Id_03a", "Id_03b", "Cnt"}, {}},
        {"sel", {"Id_01", "Id_02", "Id_03"}, {}},
        {"wrds", {"wrd", "cnt", "weight", "actualized"}, {"wrd"}},
    };
    for (const Need& n : needs) {
        const QString table = QLatin1String(n.table);
        // SCOPED_TRACE adds the table name to each failure message below.
        SCOPED_TRACE(n.table);
        EXPECT_EQ(Columns(t.db, table), n.fields);
        const QStringList idx = Indexes(t.db, table);
        for (const QString& i : n.indexes) EXPECT_TRUE(HasIndexLeadingWith(idx, i)) << i.toStdString() << " in " << idx.join(u' ').toStdString();
    }

    // Ids are numbered by the tables and a deleted id is never given again.
    Exec(t.db, QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('a'), ('b')"));
    Exec(t.db, QStringLiteral("DELETE FROM t01_set WHERE Id_01 = 2"));
    Exec(t.db, QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('c')"));
    EXPECT_EQ(Scalar(t.db, QStringLiteral("SELECT max(Id_01) FROM t01_set")).toInt(), 3);
    // Keys refuse a second equal keyword of one document, and ids stay below 1,000,000.
    Exec(t.db, QStringLiteral("INSERT INTO t04_keywords VALUES (1, 'k')"));
    QSqlQuery q(t.db.Connection());
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO t04_keywords VALUES (1, 'k')")));
    // 1,000,000 is the first id out of range.
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO t03_files (Id_01, Id_03) VALUES (1, 1000000)")));
    // A searched column is looked up through its index, not a scan.
    q.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT Id_03 FROM t07_wrds WHERE Wrd_07 = 'w'"));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(3).toString().contains(QStringLiteral("USING COVERING INDEX"))) << q.value(3).toString().toStdString();
}

TEST(CreateTables, AMissingScriptIsReportedWithTheFileError) {
    TablesDirDb t;
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    EXPECT_EQ(TCreateTables::Create(&t.db, t.dir.winFile(QStringLiteral("none.sql")), nullptr), nullptr);
    // The message begins with the missing file's name in quotes.
    EXPECT_TRUE(sp.Texts().value(0).startsWith(QStringLiteral("Cannot open file \""))) << sp.Texts().value(0).toStdString();
}

TEST(CreateTables, TheCreatorOutlivesTheWindowThatOwnedIt) {
    TablesDirDb t;
    const QString script = t.Script("[a.db]\nCREATE TABLE a (x INTEGER)\n");
    // The creator is given a parent object that is deleted before the creator is used.
    auto* owner = new QObject;
    auto ct = std::make_unique<TCreateTables>(&t.db, script, owner);
    delete owner;
    // The creator still works after its owner is gone, and reset deletes it only once.
    EXPECT_EQ(ct->CreateAll(t.dir.winPath()), 1);
    ct.reset();
    // TableExists takes the file-style name a.db for table a.
    EXPECT_TRUE(t.db.TableExists(QStringLiteral("a.db")));
}
