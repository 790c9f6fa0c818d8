// The pick lists over the name fields, going to a document by its ids or
// by its selection entry, and the Find file system command.
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "FSKey.h"
#include "MainWindowFixture.h"

namespace {

QStringList Entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

void Key(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Two sets; the second holds four documents, one of them with id 1234.
struct PickCatalogue : MainCatalogue {
    PickCatalogue() {
        Insert(QStringLiteral("INSERT INTO t02_disk (Driver_02) VALUES ('E:')"));
        Insert(QStringLiteral("INSERT INTO t02_disk (Driver_02) VALUES ('F:')"));
        Insert(QStringLiteral("INSERT INTO t01_set (Id_01, SetName_01) VALUES (3, 'Reports')"));
        Insert(QStringLiteral("INSERT INTO t01_set (Id_01, SetName_01) VALUES (12, 'Atlas')"));
        Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Id_03, Name_03, Year_03) VALUES (12, 1, 7, 'Map', '1999')"));
        Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Id_03, Name_03, Year_03) VALUES (12, 1, 40, 'Map', '1987')"));
        Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Id_03, Name_03, Year_03) VALUES (12, 2, 1234, 'Globe', '2003')"));
        Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Id_03, Name_03, Year_03) VALUES (3, 1, 8, 'Annual', '2010')"));
        Reload();
    }
    int Current(const char* field, TSqlTable* t) { return t->FieldByName(QLatin1String(field))->AsInteger(); }
};

}  // namespace

TEST(PickLists, TheSetListNamesEachSetWithItsIdAndChoosingMakesItCurrent) {
    PickCatalogue c;
    c.form.BtnSelectSetClick();
    QListWidget* list = c.form.SelectList;
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(c.form.SelectMode, 0);
    EXPECT_EQ(Entries(list), (QStringList{QStringLiteral("Atlas[12]"), QStringLiteral("Reports[3]")}));
    EXPECT_EQ(list->x(), c.form.DBEditSetName->mapTo(c.form.centralWidget(), QPoint()).x());
    EXPECT_EQ(list->width(), c.form.DBEditSetName->width());

    // Escape on the fresh list chooses nothing; after a move it takes the entry.
    Key(list, Qt::Key_Escape);
    EXPECT_TRUE(list->isHidden());
    EXPECT_EQ(c.Current("Id_01", c.form.TableSet), 3);
    list->show();
    list->setCurrentRow(0);
    Key(list, Qt::Key_Escape);
    EXPECT_EQ(c.Current("Id_01", c.form.TableSet), 12);
    EXPECT_EQ(Entries(list), QStringList{QStringLiteral("Reports[3]")});  // the chosen entry is gone
    EXPECT_EQ(c.form.LabelFileCount->text(), QStringLiteral("3"));
}

TEST(PickLists, TheDocumentListPadsIdsToTheLargestAndSortsByText) {
    PickCatalogue c;
    ASSERT_TRUE(c.form.TableSet->FindKey({12}));
    c.form.BtnSelectFileClick();
    QListWidget* list = c.form.SelectList;
    EXPECT_EQ(c.form.SelectMode, 1);
    EXPECT_EQ(Entries(list), (QStringList{QStringLiteral("Globe (2003) [1234]"), QStringLiteral("Map (1987) [  40]"),
                                          QStringLiteral("Map (1999) [   7]")}));
    list->setCurrentRow(2);
    Key(list, Qt::Key_Return);
    EXPECT_EQ(c.Current("Id_03", c.form.TableFile), 7);
    EXPECT_EQ(c.form.DBEditFileName->text(), QStringLiteral("Map"));

    // A document deleted after the list was built cannot be chosen.
    c.form.BtnSelectFileClick();
    c.Insert(QStringLiteral("DELETE FROM t03_files WHERE Id_03 = 40"));
    c.form.TableFile->Refresh();
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    list->setCurrentRow(1);
    c.form.SelectListChoose();
    EXPECT_EQ(sp.Texts(), QStringList{QStringLiteral("Selecting error")});
    EXPECT_EQ(c.Current("Id_03", c.form.TableFile), 7);
}

TEST(GoToDocument, ByIdsAndBySelectionEntry) {
    PickCatalogue c;
    EXPECT_TRUE(c.form.GoToFileSystem(12, 2, 1234));
    EXPECT_EQ(c.Current("Id_03", c.form.TableFile), 1234);
    EXPECT_FALSE(c.form.GoToFileSystem(99, 1, 7));
    EXPECT_FALSE(c.form.GoToFileSystem(12, 1, 8));  // the document lies in another set

    // The second entry's document was deleted: going there drops it.
    c.form.SelectionList = QStringList{MakeFSKey(12, 1, 7), MakeFSKey(12, 9, 999), MakeFSKey(3, 1, 8)};
    EXPECT_TRUE(c.form.GoToSelectionItem(2));
    EXPECT_EQ(c.form.SelectionIndex, 2);
    EXPECT_EQ(c.Current("Id_01", c.form.TableSet), 3);
    EXPECT_TRUE(c.form.CB_Selected->isChecked());
    EXPECT_FALSE(c.form.GoToSelectionItem(1));
    EXPECT_EQ(c.form.SelectionList, (QStringList{MakeFSKey(12, 1, 7), MakeFSKey(3, 1, 8)}));
    // Its set was shown, with its first document, which is entry 0.
    EXPECT_EQ(c.Current("Id_03", c.form.TableFile), 7);
    EXPECT_EQ(c.form.SelectionIndex, 0);
    EXPECT_FALSE(c.form.GoToSelectionItem(2));  // beyond the list: nothing changes
    EXPECT_EQ(c.form.SelectionList.size(), 2);

    // The document shown while a dropped entry before it goes keeps its place.
    ASSERT_TRUE(c.form.GoToFileSystem(3, 1, 8));
    c.form.SelectionList = QStringList{MakeFSKey(12, 9, 999), MakeFSKey(12, 1, 7)};
    EXPECT_FALSE(c.form.GoToSelectionItem(0));
    EXPECT_EQ(c.form.SelectionIndex, 0);
    EXPECT_EQ(c.form.SelectionList, QStringList{MakeFSKey(12, 1, 7)});
    // A missing set: nothing is shown anew and no entry is current.
    c.form.SelectionList = QStringList{MakeFSKey(77, 1, 7)};
    EXPECT_FALSE(c.form.GoToSelectionItem(0));
    EXPECT_EQ(c.form.SelectionIndex, -1);
    EXPECT_TRUE(c.form.SelectionList.isEmpty());

    // Entries far beyond 65535 are reached.
    QStringList many;
    many.reserve(70001);
    for (int i = 0; i < 70000; ++i) many << MakeFSKey(12, 1, 7);
    many << MakeFSKey(12, 2, 1234);
    c.form.SelectionList = many;
    EXPECT_TRUE(c.form.GoToSelectionItem(70000));
    EXPECT_EQ(c.form.SelectionIndex, 70000);
    EXPECT_EQ(c.Current("Id_03", c.form.TableFile), 1234);
}

TEST(GoToDocument, OnlyTheDocumentGoneToIsShown) {
    PickCatalogue c;
    // The set's first document names a disk that is gone; going past it to
    // the second one must not show the first on the way.
    c.Insert(QStringLiteral("INSERT INTO t02_disk (Id_02, Driver_02) VALUES (3, 'G:')"));
    c.Insert(QStringLiteral("INSERT INTO t02_disk (Id_02, Driver_02) VALUES (4, 'H:')"));
    c.Insert(QStringLiteral("INSERT INTO t01_set (Id_01, SetName_01) VALUES (20, 'Loose')"));
    c.Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Id_03, Name_03) VALUES (20, 3, 50, 'first')"));
    c.Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Id_03, Name_03) VALUES (20, 4, 60, 'second')"));
    c.Insert(QStringLiteral("DELETE FROM t02_disk WHERE Id_02 = 3"));
    c.Reload();
    int shown = 0;
    MainHooks::RefreshReference = [&shown] { ++shown; };
    EXPECT_TRUE(c.form.GoToFileSystem(20, 4, 60));  // no prompt is scripted: a warning fails the test
    MainHooks::RefreshReference = nullptr;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(c.Current("Id_03", c.form.TableFile), 60);
    EXPECT_EQ(c.Current("Id_02", c.form.TableDisk), 4);
    EXPECT_EQ(c.form.DBEditFileName->text(), QStringLiteral("second"));
}

TEST(GoToDocument, IsSelectedFollowsTheSelection) {
    PickCatalogue c;
    c.form.SelectionIndex = 5;
    EXPECT_FALSE(c.form.IsSelected(12, 1, 7));
    EXPECT_EQ(c.form.SelectionIndex, 5);  // an empty selection leaves it
    c.form.SelectionList = QStringList{MakeFSKey(3, 1, 8), MakeFSKey(12, 1, 7)};
    EXPECT_TRUE(c.form.IsSelected(12, 1, 7));
    EXPECT_EQ(c.form.SelectionIndex, 1);
    EXPECT_FALSE(c.form.IsSelected(12, 1, 40));
    EXPECT_EQ(c.form.SelectionIndex, -1);
}

TEST(GoToDocument, FindFileSystemReplacesTheSelectionAndShowsTheFirst) {
    PickCatalogue c;
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    c.form.I_findFileClick();  // no search dialog in this build
    EXPECT_EQ(sp.Records().value(0).kind, ScriptedPrompts::Kind::Message);

    c.form.SelectionList = QStringList{MakeFSKey(3, 1, 8)};
    MainHooks::FindFileSystems = [](QWidget*) { return QStringList{MakeFSKey(12, 2, 1234), MakeFSKey(12, 1, 7)}; };
    c.form.I_findFileClick();
    EXPECT_EQ(c.form.SelectionList, (QStringList{MakeFSKey(12, 2, 1234), MakeFSKey(12, 1, 7)}));
    EXPECT_EQ(c.form.SelectionIndex, 0);
    EXPECT_EQ(c.Current("Id_03", c.form.TableFile), 1234);

    MainHooks::FindFileSystems = [](QWidget*) { return QStringList(); };  // cancelled
    c.form.I_findFileClick();
    EXPECT_EQ(c.form.SelectionList.size(), 2);
}

TEST(DocumentKey, MakeAndSplit) {
    EXPECT_EQ(MakeFSKey(1, 2, 3), QStringLiteral("000001000002000003 "));
    EXPECT_EQ(MakeFSKey(5, 12, 3071).size(), 19);
    int a = 0, b = 0, d = 0;
    EXPECT_TRUE(SplitFSKey(QStringLiteral("000005000012003071+"), a, b, d));
    EXPECT_EQ(QList<int>({a, b, d}), QList<int>({5, 12, 3071}));
    EXPECT_FALSE(SplitFSKey(QStringLiteral("00000x000012003071 "), a, b, d));
    EXPECT_EQ(a, 5);
}

// A second run of the program on the same catalogue adds a set and a
// document after this run read its rows: both are found when chosen from a
// freshly built pick list or gone to from the selection, not reported gone.
TEST(GoToDocument, RowsAnotherRunAddedAreFound) {
    PickCatalogue c;
    {
        const QString name = QStringLiteral("other-run");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(c.form.DatabaseWords->Connection().databaseName());
            ASSERT_TRUE(other.open());
            QSqlQuery q(other);
            for (const char* sql : {"INSERT INTO t01_set (Id_01, SetName_01) VALUES (20, 'Later')",
                                    "INSERT INTO t03_files (Id_01, Id_02, Id_03, Name_03) VALUES (20, 1, 2000, 'New')",
                                    "INSERT INTO t03_files (Id_01, Id_02, Id_03, Name_03) VALUES (3, 1, 2001, 'Added')"})
                EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
            other.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    ScriptedPrompts sp;  // no message is expected
    c.form.BtnSelectSetClick();
    QListWidget* list = c.form.SelectList;
    const int later = static_cast<int>(Entries(list).indexOf(QStringLiteral("Later[20]")));
    ASSERT_GE(later, 0);
    list->setCurrentRow(later);
    Key(list, Qt::Key_Return);
    EXPECT_EQ(c.Current("Id_01", c.form.TableSet), 20);
    EXPECT_EQ(c.Current("Id_03", c.form.TableFile), 2000);

    c.form.SelectionList = QStringList{MakeFSKey(3, 1, 2001), MakeFSKey(3, 1, 8)};
    EXPECT_TRUE(c.form.GoToSelectionItem(0));
    EXPECT_EQ(c.Current("Id_03", c.form.TableFile), 2001);
    EXPECT_EQ(c.form.SelectionList.size(), 2);
    EXPECT_TRUE(sp.Texts().isEmpty()) << sp.Texts().join(u'|').toStdString();
}
