// DB Copy from a table browser opened by the main window: the button and
// its choice of store (right mouse button) copy the documents' table.
#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include "AppDirs.h"
#include "DbfFile.h"
#include "FTable.h"
#include "LangVer.h"
#include "LngModule.h"
#include "MainWindowFixture.h"

namespace {

// Fixture for the browser's DB Copy. The constructor saves the language folder, the common path
// and the language code, then points them at the test data. It fills one set with two documents:
// one with a date, one with a non-ASCII periodical. The destructor deletes every table browser
// still open and puts the three globals back.
struct DBCopyMain : MainCatalogue, ::testing::Test {
    DBCopyMain() {
        oldFolder_ = LngProgramFolder;
        oldCommon_ = CommonPath;
        CommonPath.clear();
        oldLang_ = LanguageCode;
        LanguageCode = 409;
        LngProgramFolder = PathUnit::fromNative(QStringLiteral(LV_DATA_DIR));
        // Insert's result is the new set's id, given to both documents as Id_01; Reload makes the
        // main window show them.
        const int set = Insert(QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('s')"));
        Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Name_03, Date_03) VALUES (%1, 'first', '2020-01-02')").arg(set));
        Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Name_03, Periodical_03) VALUES (%1, 'second', 'Příroda')").arg(set));
        Reload();
    }
    ~DBCopyMain() override {
        for (TFormTable* f : OpenTableForms()) delete f;
        LngProgramFolder = oldFolder_;
        CommonPath = oldCommon_;
        LanguageCode = oldLang_;
    }
    QString oldFolder_, oldCommon_;
    quint16 oldLang_;
};

// Builds the modal script for the choice-of-store dialog. It collects the text of RadioItem0,
// RadioItem1 and so on, up to the first index with no button, then clicks the button at index and
// OK. The list behind seen must outlive the script, which holds only the pointer.
ScriptedPrompts::ModalScript PickCase(int index, QStringList* seen) {
    return [=](QDialog* d) {
        for (int i = 0;; ++i) {
            auto* b = d->findChild<QRadioButton*>(QStringLiteral("RadioItem%1").arg(i));
            if (!b) break;
            *seen << b->text();
        }
        d->findChild<QRadioButton*>(QStringLiteral("RadioItem%1").arg(index))->click();
        d->findChild<QAbstractButton*>(QStringLiteral("BtnOK"))->click();
        return d->result();
    };
}

TEST_F(DBCopyMain, TheBrowsersCopyAndItsChoiceOfStore) {
    form.MenuItem(QStringLiteral("I_TBFilesystem"))->trigger();
    ASSERT_TRUE(FormTable);
    TFormTable* t = FormTable;
    ScriptedPrompts sp;
    // The save dialog's answer is queued before the click; Pending() of 0 afterwards shows that
    // every queued answer was used.
    sp.SaveFile(data.winFile(QStringLiteral("files.dbf")));
    t->BtnDBcopy->click();
    EXPECT_EQ(sp.Pending(), 0);
    Dbf::Table dbf;
    ASSERT_TRUE(dbf.Open(data.file(QStringLiteral("files.dbf")), false)) << dbf.Error().toStdString();
    EXPECT_EQ(dbf.RecordCount(), 2);
    QVector<QVariant> v;
    // Record 1 is the second document: its periodical shows the non-ASCII text reads back from the
    // DBF unchanged.
    ASSERT_TRUE(dbf.Read(1, v));
    EXPECT_EQ(v[dbf.FieldIndex(QStringLiteral("PERIODICAL"))].toString(), QStringLiteral("Příroda"));
    ASSERT_TRUE(dbf.Read(0, v));
    EXPECT_EQ(v[dbf.FieldIndex(QStringLiteral("DATE_03"))].toDate(), QDate(2020, 1, 2));
    dbf.Close();

    QStringList seen;
    // Right click: index 1 is the second radio button, which by the list checked below is the
    // single-table store. The file name and the OK to the closing message are answered in that
    // order.
    sp.Modal(PickCase(1, &seen)).SaveFile(data.winFile(QStringLiteral("files.xlsx"))).Message(Prompt::IdOK);
    emit t->BtnDBcopy->customContextMenuRequested(QPoint(2, 2));
    EXPECT_EQ(seen, (QStringList{"Cancel", "Single table (DB,DBF,TXT,XLS)", "MS Access (MDB)", "MS SQL database"}));
    EXPECT_EQ(sp.Pending(), 0);
    QProcess p;
    // openpyxl reads the workbook back: 3 rows are the header and the two documents, D1 holds the
    // column name and D3 the second document's name.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                            "print(ws.max_row, ws['D1'].value, ws['D3'].value)"),
             data.file(QStringLiteral("files.xlsx"))});
    p.waitForFinished(60000);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("3 Name_03 second"))
        << p.readAllStandardError().toStdString();
}

}  // namespace
