// The catalogue's recorded drives as the drive map reads them: from the
// disk table of a real catalogue file.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "CatalogueDB.h"
#include "DriveMapping.h"
#include "FDiskMapping.h"
#include "ScriptedPrompts.h"
#include "TestSupport.h"

namespace {

// The catalogue database with a disk table in a temporary SQLite file.
class Catalogue {
public:
    Catalogue(const TestDir& dir, const QStringList& drives) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", CatalogueDB::DatabaseName);
        db.setDatabaseName(dir.file("catalogue.sqlite"));
        db.open();
        CatalogueDB::ServeDriveMap();
        QSqlQuery q(db);
        if (drives.isEmpty()) return;
        q.exec("create table t02_disk (Id_02 integer primary key autoincrement, Driver_02 varchar(2), "
               "Label_02 varchar(20))");
        for (const QString& d : drives) {
            q.prepare("insert into t02_disk (Driver_02, Label_02) values (?, 'L')");
            q.addBindValue(d);
            q.exec();
        }
    }
    ~Catalogue() {
        SetRecordedDrivesReader(nullptr);
        QSqlDatabase::database(CatalogueDB::DatabaseName).close();
        QSqlDatabase::removeDatabase(CatalogueDB::DatabaseName);
    }
};

}  // namespace

TEST(RecordedDrives, FillOriginalDrivesReadsTheDiskTable) {
    TestDir dir;
    Catalogue cat(dir, {"E:", "F:", "E:", "D:"});
    TDriveMap map;
    map.Rows = {{"Z", "Y"}};
    ASSERT_TRUE(map.FillOriginalDrives());
    EXPECT_EQ(map.MapFileLines(), QStringList({"D;", "E;", "F;"}));
}

TEST(RecordedDrives, FillOriginalDrivesReportsAMissingTable) {
    TestDir dir;
    Catalogue cat(dir, {});
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    TFormDiskMapping form;
    DriveMap.Rows = {{"Z", "Y"}};
    form.FillOriginalDrives();
    ASSERT_EQ(sp.Records().size(), 1);
    EXPECT_TRUE(sp.Records()[0].text.contains("t02_disk")) << sp.Records()[0].text.toStdString();
    EXPECT_EQ(DriveMap.MapFileLines(), QStringList({"Z;Y"}));
}

// A catalogue that is not open has no drives to give.
TEST(RecordedDrives, AClosedCatalogueIsReported) {
    CatalogueDB::ServeDriveMap();
    TDriveMap map;
    QString error;
    EXPECT_FALSE(map.FillOriginalDrives(&error));
    EXPECT_EQ(error, "The database is not open.");
    SetRecordedDrivesReader(nullptr);
}
