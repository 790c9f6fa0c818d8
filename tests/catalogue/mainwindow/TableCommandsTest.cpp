// Edit database tables: the catalogue's tables in the table browser, in
// the current language, through the main window's menu.
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "FTable.h"
#include "LangVer.h"
#include "AppDirs.h"
#include "LngModule.h"
#include "MainWindowFixture.h"

namespace {

// Saves the language folder, common path and language code and restores them on teardown. The
// hints are read from the data directory. One set with two documents is inserted, and Reload shows
// them in the window.
struct TableCommands : MainCatalogue, ::testing::Test {
    TableCommands() {
        oldFolder_ = LngProgramFolder;
        oldCommon_ = CommonPath;
        CommonPath.clear();  // the hints then come from the program folder
        oldLang_ = LanguageCode;
        LngProgramFolder = PathUnit::fromNative(QStringLiteral(LV_DATA_DIR));
        // Insert returns the new row's id, which both documents use as their set.
        const int set = Insert(QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('s')"));
        Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Name_03) VALUES (%1, 'first')").arg(set));
        Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Name_03) VALUES (%1, 'second')").arg(set));
        Reload();
    }
    ~TableCommands() override {
        // Table browsers still open are deleted before the language globals are restored.
        for (TFormTable* f : OpenTableForms()) delete f;
        LngProgramFolder = oldFolder_;
        CommonPath = oldCommon_;
        LanguageCode = oldLang_;
    }
    QString oldFolder_, oldCommon_;
    quint16 oldLang_;
};

// DatabasePath ends with the separator whether or not the database path was set with one.
TEST_F(TableCommands, DatabasePathEndsWithBackslash) {
    EXPECT_EQ(form.DatabasePath(), TablesDir);
    form.DatabaseWords->SetPath(TablesDir.chopped(1));
    EXPECT_EQ(form.DatabasePath(), TablesDir);
}

TEST_F(TableCommands, FileSystemItemOpensTheDocumentsInTheCurrentLanguage) {
    // With code 405, SetCaptions re-reads the menu captions, so the item must show caption 314 of
    // that language.
    LanguageCode = 405;
    form.SetCaptions();
    QAction* item = form.MenuItem(QStringLiteral("I_TBFilesystem"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), LangCaption(314));
    ASSERT_TRUE(form.MenuItem(QStringLiteral("I_EditDBtables")));
    // The file-system item is one of the I_EditDBtables submenu's actions.
    EXPECT_TRUE(form.MenuItem(QStringLiteral("I_EditDBtables"))->menu()->actions().contains(item));
    item->trigger();
    TFormTable* t = FormTable;
    ASSERT_TRUE(t);
    // The browser's title is "Table " followed by the full path of the table file.
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Table ") + TablesDir + QStringLiteral("t03_files.db"));
    // The row count matches the two documents inserted by the fixture.
    EXPECT_EQ(t->LblCount->text(), QStringLiteral("2"));
    // The export button's caption comes from the language 405 files in the data folder.
    EXPECT_EQ(t->BtnExport->text(), QStringLiteral("Uložit jako text"));
    // The browser reads the catalogue's own database and shows its edits.
    TDataSet* ds = t->DataSet();
    ASSERT_TRUE(ds->Edit());
    ASSERT_TRUE(ds->FieldByName(QStringLiteral("Name_03"))->SetAsString(QStringLiteral("renamed")));
    // Closing the browser and running its deferred deletion must leave the edit in the database.
    t->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM t03_files WHERE Name_03 = 'renamed'")).toInt(), 1);

    // Each remaining item opens a browser on its own table file, with the data set active;
    // FormTable is the last browser opened.
    const std::pair<const char*, const char*> items[] = {{"I_TBSet", "t01_set.db"}, {"I_TBDisk", "t02_disk.db"},
                                                         {"I_TBKeywords", "t04_keywords.db"},
                                                         {"I_TBPhrases", "t05_phrases.db"}};
    for (const auto& [name, table] : items) {
        form.MenuItem(QLatin1String(name))->trigger();
        ASSERT_TRUE(FormTable) << name;
        EXPECT_TRUE(FormTable->windowTitle().endsWith(QLatin1String(table))) << name;
        EXPECT_TRUE(FormTable->DataSet()->Active()) << name;
    }
}

// Delete all in the browser empties what the main window shows of that
// table at once; the other tables stay as they were.
TEST_F(TableCommands, DeleteAllInTheBrowserEmptiesTheMainWindowsDocuments) {
    LanguageCode = 409;
    ASSERT_EQ(form.TableFile->RecordCount(), 2);
    // The main window edits a row that the delete-all is about to remove.
    ASSERT_TRUE(form.TableFile->Edit());  // an edit of a row about to go
    ASSERT_TRUE(form.TableFile->FieldByName(QStringLiteral("Name_03"))->SetAsString(QStringLiteral("edited")));
    form.MenuItem(QStringLiteral("I_TBFilesystem"))->trigger();
    ASSERT_TRUE(FormTable);
    ScriptedPrompts sp;
    // Yes answers the delete-all confirmation.
    sp.Message(Prompt::IdYes);
    FormTable->BtnDelAllClick();
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM t03_files")).toInt(), 0);
    // The window's file table is emptied and leaves edit state, so no edit of a deleted row is
    // left.
    EXPECT_EQ(form.TableFile->RecordCount(), 0);
    EXPECT_FALSE(form.TableFile->IsEditing());
    EXPECT_EQ(form.TableSet->RecordCount(), 1);
}

}  // namespace
