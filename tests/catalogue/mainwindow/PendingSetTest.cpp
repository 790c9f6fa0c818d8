// A new set typed but not yet stored is the set on screen: commands that
// put documents into the current set store it first and use it, instead of
// going past it with a word that the catalogue has no set.
#include <QTest>

#include "DBControls.h"
#include "MainWindowFixture.h"

namespace {

struct PendingSet : MainCatalogue {
    PendingSet() {
        PathUnit::setDrive(u'Q', files.path());
        files.write(QStringLiteral("A/x.txt"), "x");
        Insert(QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('s')"));
        TempDir = files.winPath();
        Reload();
        form.DBNavigatorSet->BtnClick(TDBNavigator::nbInsert);
        QTest::keyClicks(form.DBEditSetName, QStringLiteral("Imports"));
    }
    ~PendingSet() {
        PathUnit::removeDrive(u'Q');
        TempDir.clear();
    }
    QStringList SetsOfDocuments() {
        return Column(QStringLiteral("SELECT s.SetName_01 FROM t03_files f JOIN t01_set s ON s.Id_01 = f.Id_01"));
    }
    TestDir files;
};

}  // namespace

TEST(PendingSet, ImportsGoIntoTheSetOnScreen) {
    {
        PendingSet c;
        c.guard.Folder(c.files.winPath()).Message(Prompt::IdOK);
        const QString ris = c.files.write(QStringLiteral("in.ris"), "TY  - JOUR\r\nT1  - a\r\nER  - \r\n");
        EXPECT_EQ(c.form.ImportRISFile(PathUnit::fromNative(ris)), 1);
        EXPECT_EQ(c.guard.Texts().last(), QStringLiteral("1 files were imported from RIS format."));
        EXPECT_EQ(c.Column(QStringLiteral("SELECT SetName_01 FROM t01_set ORDER BY Id_01")),
                  (QStringList{QStringLiteral("s"), QStringLiteral("Imports")}));
        EXPECT_EQ(c.SetsOfDocuments(), QStringList{QStringLiteral("Imports")});
    }
    {
        PendingSet c;
        const QString list = c.files.write(QStringLiteral("list.txt"), "Q:\\A\\x.txt\r\n");
        c.guard.Message(Prompt::IdOK);
        EXPECT_EQ(c.form.ImportFileList(PathUnit::fromNative(list)), 1);
        EXPECT_EQ(c.SetsOfDocuments(), QStringList{QStringLiteral("Imports")});
    }
}
