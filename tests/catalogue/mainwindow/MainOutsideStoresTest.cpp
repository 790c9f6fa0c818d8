// The main window's doors to the outside stores, offscreen: both items of
// the MS SQL server menu, and the MS Access export that the page table's
// record form reaches through the main program.
#include <QDialog>
#include <QFile>
#include <QSqlQuery>

#include "AppDirs.h"
#include "FImageDB.h"
#include "MainWindowFixture.h"
#include "UMSSql.h"

TEST(MainOutsideStores, MSSqlItemsOpenTheSettingsAndAskForTheTable) {
    MainCatalogue c;
    TestDir common;
    const QString old = CommonPath;
    CommonPath = common.winPath();
    ScriptedPrompts sp;
    // No settings file: the table command says so.
    sp.Message(Prompt::IdOK);
    c.form.MenuItem(QStringLiteral("I_MSSQLshowTable"))->trigger();
    EXPECT_EQ(sp.Texts().last(), QStringLiteral("File ") + common.winPath() + QStringLiteral("MSSqlODBC.ini with MS SQL ODBC settings does not exist!"));

    // The shipped file: the server's database is asked for (Cancel ends).
    ASSERT_TRUE(QFile::copy(QStringLiteral(LV_DATA_DIR "/MSSqlODBC.ini"), common.file(QStringLiteral("MSSqlODBC.ini"))));
    sp.InputCancel();
    c.form.MenuItem(QStringLiteral("I_MSSQLshowTable"))->trigger();
    EXPECT_EQ(sp.Records().last().caption, QStringLiteral("Select database of MS SQL server"));
    EXPECT_TRUE(MSSqlDatabase.isNull());

    QString shown;
    sp.Modal([&](QDialog* d) {
        shown = d->objectName();
        return 0;
    });
    c.form.MenuItem(QStringLiteral("I_MSSQLsetting"))->trigger();
    EXPECT_EQ(shown, QStringLiteral("FormMSSql"));
    EXPECT_EQ(sp.Pending(), 0);
    CommonPath = old;
}

TEST(MainOutsideStores, PageTableExportReachesTheAccessExport) {
    MainCatalogue c;
    ASSERT_TRUE(PageTableHooks::ExportToMSAccess);
    TestDir common, out;
    const QString old = CommonPath;
    for (const char* f : {"MSAccessODBC.ini", "NewEmptyDB.mdb"})
        QFile::copy(QStringLiteral(LV_DATA_DIR "/") + QLatin1String(f), common.file(QLatin1String(f)));
    CommonPath = common.winPath();
    TSqlTable sets;
    sets.SetDatabase(c.form.DatabaseWords);
    sets.SetTableName(QStringLiteral("t01_set.db"));
    ASSERT_TRUE(sets.Open());
    TDatabase access;
    access.SetDatabaseName(QStringLiteral("dbAccess"));
    c.guard.Modal([](QDialog* d) {
        d->reject();
        return d->result();
    });
    c.guard.Input(QStringLiteral("Sets")).Message(Prompt::IdOK);
    EXPECT_TRUE(PageTableHooks::ExportToMSAccess(&sets, out.winFile(QStringLiteral("p.mdb")), &access, nullptr));
    EXPECT_EQ(c.guard.Texts().last(), QStringLiteral("MS Access table was exported successfully."));
    CommonPath = old;
}
