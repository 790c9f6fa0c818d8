// The page table from the main window: Bitmap view, Create DB table, a
// record per page shown, the field panels, the query, the grid and packing,
// as dbfread (another dBase reader) sees the files.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>

#include "DBControls.h"
#include "DbfFile.h"
#include "DbfQuery.h"
#include "FDBTable.h"
#include "FImDBQuery.h"
#include "FImPanel.h"
#include "FImageDB.h"
#include "FImages.h"
#include "PageWidgets.h"
#include "ParadoxPages.h"
#include "StartupFixture.h"
#include "UDBItems.h"
#include "WDBFfile.h"

namespace {

// Runs python3 with the dbfread library on the table and prints the given expression, where `t` is
// the table loaded with load=True so that t.records and t.deleted are plain lists. Standard error
// is joined to standard output, so a Python failure shows up as text in the compared string
// instead of silently returning nothing.
QString Dbfread(const QString& path, const char* expr) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, dbfread\nt = dbfread.DBF(sys.argv[1], load=True)\nprint(%1)").arg(QLatin1String(expr)),
             path});
    // The exit is not checked: after 30 seconds without an end, whatever output has arrived so far
    // is returned and the comparison fails on it.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// Finds the panel of FormImageDB bound to the given field and casts it to T; null comes back both
// when no panel has that field and when it is of another kind, so
// ASSERT_TRUE(Panel<TEditItem>(...)) also checks the panel's type.
template <class T>
T* Panel(const QString& field) {
    for (TDBPanel* p : FormImageDB->FieldPanels)
        if (GetItemFieldName(p) == field) return qobject_cast<T*>(p);
    return nullptr;
}

// Each test starts from a prepared machine, three JPEG pages in their own folder, a main window
// whose new document points at that folder with raster type JPG, and the bitmap view open on it.
class PageTableFromMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        m.Prepared();
        // Pages of 300 x 200 pixels, each file a different size.
        for (const char* name : {"b.jpg", "a.jpg", "c.jpg"}) {
            QImage page(300, 200, QImage::Format_RGB32);
            // The red part comes from the first letter ('a' is 97, so 194), making the three
            // pictures, and so their JPEG files, differ.
            page.fill(QColor(name[0] * 2, 200, 40));
            page.save(pages.file(QLatin1String(name)), "JPG", 90);
        }
        // Prompts are queued before the call that shows them: this OK answers the data directory
        // dialog StartUp opens.
        sp.ModalClick(QStringLiteral("BtnOK"));
        form = m.NewWindow();
        ASSERT_TRUE(form->StartUp());
        form->show();
        form->I_newSetClick();
        form->NewFileSystem(pages.winPath(), QString());
        ASSERT_TRUE(form->TableFile->Edit());
        ASSERT_TRUE(form->TableFile->FieldByName(QStringLiteral("RastrType_03"))->SetAsString(QStringLiteral("JPG")));
        ASSERT_TRUE(form->TableFile->Post());
        // Answers the message the bitmap view shows on opening; without it the scripted prompts
        // would have nothing to give.
        sp.Message(Prompt::IdOK);
        form->I_BViewClick();
        ASSERT_TRUE(FormImages && FormImPanel);
    }
    void TearDown() override {
        // The page table is closed first, then the view if it is still there; a test may already
        // have closed it.
        ClosePageTable();
        if (FormImages) FormImages->close();
    }

    // Create DB table with a PLACE field (caption "Místo") and a NOTE memo.
    void CreateTable() {
        sp.Modal([](QDialog* d) {
            auto* dlg = qobject_cast<TFDBFfile*>(d);
            EXPECT_TRUE(dlg);
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Soubor DBF"));
            // No table exists yet, so only creating is offered.
            EXPECT_FALSE(dlg->BtnModify->isEnabled());
            dlg->BtnNewField->click();
            // The caption is set on the new definition before its name is typed; it is what
            // images.def stores in front of PLACE.
            ParamDefs.last().Name = QStringLiteral("Místo");
            dlg->EditFieldName->setText(QStringLiteral("PLACE"));
            // Called by hand, as leaving the name box would, so the typed name is taken into the
            // definition.
            dlg->EditFieldNameExit();
            dlg->CB_FType->setCurrentText(QStringLiteral("Character"));
            dlg->EditLength->setText(QStringLiteral("20"));
            dlg->BtnNewField->click();
            dlg->EditFieldName->setText(QStringLiteral("NOTE"));
            dlg->EditFieldNameExit();
            dlg->CB_FType->setCurrentText(QStringLiteral("Memo"));
            dlg->BtnCreate->click();
            // Returning the dialog's own result lets the queued modal report what the dialog
            // decided.
            return dlg->result();
        });
        FormImPanel->CreateDBtable1Click();
        // Every queued answer must have been used, or the dialog ran differently than scripted.
        ASSERT_EQ(sp.Pending(), 0);
    }

    QString Table() const { return pages.file(QStringLiteral("images.dbf")); }

    StartupMachine m;
    TestDir pages;
    ScriptedPrompts sp;
    std::unique_ptr<TFormMain> form;
};

}  // namespace

TEST_F(PageTableFromMainWindow, CreatePageRecordsQueryGridAndPack) {
    EXPECT_TRUE(FormImPanel->CreateDBtable1->isEnabled());
    // Packing needs a table, and none exists yet.
    EXPECT_FALSE(FormImPanel->PackDBtable1->isEnabled());
    CreateTable();
    ASSERT_TRUE(FormImageDB);
    EXPECT_EQ(FormImPanel->PageTable, pages.winPath() + QStringLiteral("images.dbf"));
    // Five fixed fields come first, then the two defined ones; the memo shows as a 10-byte field,
    // the dBase memo pointer.
    EXPECT_EQ(Dbfread(Table(), "[(f.name, f.type, f.length) for f in t.fields]"),
              QStringLiteral("[('FILE_NAME', 'C', 10), ('FILE_SIZE', 'N', 12), ('FILE_DATE', 'D', 8), "
                             "('IMAGESIZE', 'N', 12), ('COMPRESS', 'N', 3), ('PLACE', 'C', 20), ('NOTE', 'M', 10)]"));
    // One CRLF line per field, caption=name;type;length and decimals for numbers; the caption
    // Místo is written with one byte for í, and the memo without a caption gets Variable_6.
    EXPECT_EQ(pages.read(QStringLiteral("images.def")),
              QByteArray("FILE_NAME=FILE_NAME;Character;10\r\nFILE_SIZE=FILE_SIZE;Numeric;12;0\r\nFILE_DATE=FILE_DATE;Date\r\n"
                         "IMAGESIZE=IMAGESIZE;Numeric;12;0\r\nCOMPRESS=COMPRESS;Numeric;3;0\r\nM\xedsto=PLACE;Character;20\r\n"
                         "Variable_6=NOTE;Memo\r\n"));
    // Panels: the five fixed fields read-only, captions from images.def.
    ASSERT_EQ(FormImageDB->FieldPanels.size(), 7);
    EXPECT_TRUE(Panel<TInfoItem>(QStringLiteral("FILE_SIZE")));
    ASSERT_TRUE(Panel<TEditItem>(QStringLiteral("PLACE")));
    EXPECT_EQ(Panel<TEditItem>(QStringLiteral("PLACE"))->CheckBox->text(), QStringLiteral("Místo"));
    ASSERT_TRUE(Panel<TMemoItem>(QStringLiteral("NOTE")));

    // Paging adds a record per page with its file properties; showing it
    // again finds that record.
    FormImPanel->BtnFirst->click();
    // First then Next twice visits all three pages, each adding its record; going back to the
    // first finds its record again, so the count stays 3.
    for (int i = 0; i < 2; ++i) FormImPanel->BtnNext->click();
    FormImPanel->BtnFirst->click();
    TDbfQuery* q = FormImageDB->Query;
    EXPECT_EQ(q->RecordCount(), 3);
    // The page list's entry at index 1 holds the name of the first page shown.
    const QString first = FormImPanel->PageList->itemText(1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("FILE_NAME"))->AsString(), first);
    const qint64 size = QFileInfo(pages.file(first)).size();
    EXPECT_EQ(q->FieldByName(QStringLiteral("FILE_SIZE"))->AsLargeInt(), size);
    // IMAGESIZE is width times height, 300 × 200 = 60000; COMPRESS is the file size in percent of
    // three bytes per pixel, 180000, with integer division, so a 9000-byte file gives 5.
    EXPECT_EQ(q->FieldByName(QStringLiteral("IMAGESIZE"))->AsLargeInt(), 60000);
    EXPECT_EQ(q->FieldByName(QStringLiteral("COMPRESS"))->AsLargeInt(), size * 100 / 180000);
    EXPECT_EQ(q->FieldByName(QStringLiteral("FILE_DATE"))->AsDate(), QFileInfo(pages.file(first)).lastModified().date());

    // Typing into a panel and moving on writes the record.
    TEditItem* place = Panel<TEditItem>(QStringLiteral("PLACE"));
    place->DBItem->setFocus();
    place->DBItem->setText(QStringLiteral("Plzeň 'u nádraží'"));
    // QLineEdit's setText does not emit textEdited, so it is emitted by hand as typing would.
    place->DBItem->textEdited(place->DBItem->text());
    FormImPanel->PostPageTable();
    EXPECT_TRUE(PageTableChanged);
    // Only the first page's record holds the text; the other two records keep PLACE empty.
    EXPECT_EQ(Dbfread(Table(), "[r['PLACE'] for r in t.records]"), QStringLiteral("[\"Plzeň 'u nádraží'\", '', '']"));

    // The query: the ticked field's value, quotes and all, as the condition.
    place->CheckBox->setChecked(true);
    sp.Modal([&](QDialog* d) {
        auto* dlg = qobject_cast<TFormImDBQuery*>(d);
        // The condition is built from the ticked panel's value with each single quote doubled, as
        // SQL strings need.
        EXPECT_EQ(dlg->EditCond->text(), QStringLiteral("(PLACE='Plzeň ''u nádraží''')"));
        dlg->ListBoxAll->setCurrentRow(0);
        dlg->BtnAdd->click();
        // Adding the same field twice leaves one entry: a field already selected is not added
        // again.
        dlg->BtnAdd->click();
        EXPECT_EQ(dlg->ListBoxSelected->count(), 1);
        // Saving the order writes an ORDERID field, which dbfread then shows as 1 on the matching
        // record and None on the others.
        dlg->CB_SaveOrder->setChecked(true);
        dlg->BtnSQL->click();
        EXPECT_EQ(dlg->SQLmemo->toPlainText(), QStringLiteral("select * from '%1images.dbf'\nwhere (PLACE='Plzeň ''u nádraží''')\norder by FILE_NAME")
                                                   .arg(pages.winPath()));
        dlg->BtnOK->click();
        return dlg->result();
    });
    FormImageDB->BtnQueryClick();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(Dbfread(Table(), "[(r['FILE_NAME'], r['ORDERID']) for r in t.records]"),
              QStringLiteral("[('%1', 1), ('%2', None), ('%3', None)]")
                  .arg(first, FormImPanel->PageList->itemText(2), FormImPanel->PageList->itemText(3)));

    // The grid shows the same query.
    FormImageDB->BtnTableClick();
    ASSERT_TRUE(FormDBTable);
    EXPECT_EQ(FormDBTable->windowTitle(), QStringLiteral("Image DB Table"));
    EXPECT_EQ(FormDBTable->DBGrid->model()->rowCount(), 1);

    // All records again; delete one, then pack: the rest in name order.
    q->Close();
    // The query is reopened on all records so that the deleted one can be found by name.
    q->SetSQL(QStringLiteral("select * from '%1images.dbf'").arg(pages.winPath()));
    ASSERT_TRUE(q->Open());
    QApplication::processEvents();
    ASSERT_TRUE(q->Locate(QStringLiteral("FILE_NAME"), QStringLiteral("b.jpg")));
    EXPECT_EQ(q->FieldByName(QStringLiteral("FILE_NAME"))->AsString(), QStringLiteral("b.jpg"));
    // Locating the record moves the view to its page as well.
    EXPECT_EQ(FormImages->CurrentPageName(), QStringLiteral("b.jpg"));
    DeletePageRecord(QStringLiteral("b.jpg"));
    // Deleting only marks the record; dbfread lists it among the deleted.
    EXPECT_EQ(Dbfread(Table(), "len(t.deleted)"), QStringLiteral("1"));
    // Answers the report packing shows.
    sp.Message(Prompt::IdOK);
    FormImPanel->PackDBtable1Click();
    EXPECT_TRUE(sp.Records().last().text.contains(QLatin1String("Total records packed 2")));
    // Packing closes the table's form and forgets the table, so it must be shown again before
    // further use.
    EXPECT_FALSE(FormImageDB);
    EXPECT_TRUE(FormImPanel->PageTable.isEmpty());
    // After packing the two remaining records are in name order and none is left marked.
    EXPECT_EQ(Dbfread(Table(), "[r['FILE_NAME'] for r in t.records], len(t.deleted)"),
              QStringLiteral("['a.jpg', 'c.jpg'] 0"));
    FormImPanel->ShowDBtable1Click();
    ASSERT_TRUE(FormImageDB);
    EXPECT_EQ(FormImageDB->Query->RecordCount(), 2);
    // A renamed page renames its record.
    ASSERT_TRUE(FormImageDB->Query->Locate(QStringLiteral("FILE_NAME"), QStringLiteral("c.jpg")));
    // Renaming with the record current changes its FILE_NAME in the file.
    RenamePageRecord(QStringLiteral("c.jpg"), QStringLiteral("c2.jpg"));
    EXPECT_EQ(Dbfread(Table(), "[r['FILE_NAME'] for r in t.records]"), QStringLiteral("['a.jpg', 'c2.jpg']"));
}

// A page without a record of its own (its name is longer than FILE_NAME)
// leaves another page's record current: rename and delete do not touch it.
TEST_F(PageTableFromMainWindow, TheRecordOfAnotherPageIsNeitherRenamedNorDeleted) {
    CreateTable();
    TDbfQuery* q = FormImageDB->Query;
    FormImPanel->BtnFirst->click();
    ASSERT_EQ(q->FieldByName(QStringLiteral("FILE_NAME"))->AsString(), QStringLiteral("a.jpg"));
    ASSERT_TRUE(q->Edit());
    ASSERT_TRUE(q->FieldByName(QStringLiteral("PLACE"))->SetAsString(QStringLiteral("Plzeň")));
    ASSERT_TRUE(q->Post());

    // A page named as a scanner names them.
    const QString scanned = QStringLiteral("scan_20240101_0001.jpg");
    ASSERT_TRUE(QFile::copy(pages.file(QStringLiteral("a.jpg")), pages.file(scanned)));
    FormImPanel->Actualizelist1Click(FormImPanel->Actualizelist1);
    // Answers the warning shown when the long-named page is displayed.
    sp.Message(Prompt::IdOK);
    FormImages->GoToPage(scanned);
    ASSERT_EQ(FormImages->CurrentPageName(), scanned);
    EXPECT_EQ(sp.Records().last().text, QStringLiteral("File name length is higher than FILE_NAME field size"));
    EXPECT_FALSE(FormImageDB->PanelsVisible);  // a.jpg's record is not offered for it

    // Renaming the long-named page must not reach a.jpg's record, still the query's current one.
    ASSERT_TRUE(FormImPanel->RenamePage(QStringLiteral("d.jpg")));
    EXPECT_TRUE(QFile::exists(pages.file(QStringLiteral("d.jpg"))));
    const char* records = "[(r['FILE_NAME'], r['PLACE']) for r in t.records], [r['FILE_NAME'] for r in t.deleted]";
    EXPECT_EQ(Dbfread(Table(), records), QStringLiteral("[('a.jpg', 'Plzeň')] []"));
    sp.Message(Prompt::IdYes);
    // Deleting the page likewise leaves a.jpg's record in place and unmarked.
    FormImPanel->PageDelete1Click();
    EXPECT_FALSE(QFile::exists(pages.file(QStringLiteral("d.jpg"))));
    EXPECT_EQ(Dbfread(Table(), records), QStringLiteral("[('a.jpg', 'Plzeň')] []"));
    EXPECT_EQ(sp.Pending(), 0);
}

// After a query a page outside its result is looked up in the whole table:
// it keeps its one record, and its rename and delete reach that record.
TEST_F(PageTableFromMainWindow, APageOutsideAQueryKeepsItsOneRecord) {
    CreateTable();
    TDbfQuery* q = FormImageDB->Query;
    FormImPanel->BtnFirst->click();
    ASSERT_TRUE(q->Edit());
    ASSERT_TRUE(q->FieldByName(QStringLiteral("PLACE"))->SetAsString(QStringLiteral("Plzeň")));
    ASSERT_TRUE(q->Post());
    FormImPanel->BtnNext->click();
    ASSERT_EQ(q->FieldByName(QStringLiteral("FILE_NAME"))->AsString(), QStringLiteral("b.jpg"));

    q->Close();
    // The query keeps only a.jpg's record, so b.jpg lies outside its result.
    q->SetSQL(QStringLiteral("select * from '%1images.dbf'\nwhere (PLACE='Plzeň')").arg(pages.winPath()));
    ASSERT_TRUE(q->Open());
    ASSERT_EQ(q->RecordCount(), 1);
    FormImages->GoToPage(QStringLiteral("b.jpg"));
    const char* records = "[(r['FILE_NAME'], r['PLACE']) for r in t.records], [r['FILE_NAME'] for r in t.deleted]";
    // Showing b.jpg finds its existing record in the whole table instead of adding a second one.
    EXPECT_EQ(Dbfread(Table(), records), QStringLiteral("[('a.jpg', 'Plzeň'), ('b.jpg', '')] []"));
    EXPECT_FALSE(FormImageDB->PanelsVisible);

    // The rename reaches b.jpg's record although the query does not hold it.
    ASSERT_TRUE(FormImPanel->RenamePage(QStringLiteral("b2.jpg")));
    EXPECT_EQ(Dbfread(Table(), records), QStringLiteral("[('a.jpg', 'Plzeň'), ('b2.jpg', '')] []"));
    sp.Message(Prompt::IdYes);
    FormImPanel->PageDelete1Click();
    // The page shown next, c.jpg, has no record anywhere: it gets one.
    EXPECT_EQ(Dbfread(Table(), records), QStringLiteral("[('a.jpg', 'Plzeň'), ('c.jpg', '')] ['b2.jpg']"));
    EXPECT_EQ(sp.Pending(), 0);
}

TEST_F(PageTableFromMainWindow, ModifyWidensAFieldAndKeepsItsValues) {
    CreateTable();
    // Only the page Next brings up gets a record, so the table holds one row, the one given a
    // PLACE here.
    FormImPanel->BtnNext->click();
    ASSERT_TRUE(FormImageDB->Query->Edit());
    FormImageDB->Query->FieldByName(QStringLiteral("PLACE"))->SetAsString(QStringLiteral("Olomouc"));
    PostPageRecord();
    sp.Modal([](QDialog* d) {
        auto* dlg = qobject_cast<TFDBFfile*>(d);
        EXPECT_TRUE(dlg->BtnModify->isEnabled());
        EXPECT_FALSE(dlg->BtnCreate->isEnabled());
        // The definitions list follows the order of ParamDefs, so the row of PLACE is picked by
        // its index there.
        for (int i = 0; i < ParamDefs.size(); ++i)
            if (ParamDefs[i].FieldName == QLatin1String("PLACE")) dlg->ListBoxDefs->setCurrentRow(i);
        dlg->EditLength->setText(QStringLiteral("40"));
        dlg->BtnModify->click();
        return dlg->result();
    });
    FormImPanel->ModifyDBtable1Click();
    ASSERT_TRUE(FormImageDB);
    // The table is rebuilt with PLACE 40 wide and the value written before survives.
    EXPECT_EQ(Dbfread(Table(), "[(f.name, f.length) for f in t.fields if f.name == 'PLACE'], [r['PLACE'] for r in t.records]"),
              QStringLiteral("[('PLACE', 40)] ['Olomouc']"));
    EXPECT_TRUE(pages.read(QStringLiteral("images.def")).contains("=PLACE;Character;40"));
}

TEST_F(PageTableFromMainWindow, ADamagedTableIsNamedAndLeftUnchanged) {
    CreateTable();
    ClosePageTable();
    QByteArray bytes = pages.read(QStringLiteral("images.dbf"));
    // Bytes 10 and 11 of a dBase header give the record length; 3 cannot match the fields defined.
    bytes[10] = 3;  // record length
    pages.write(QStringLiteral("images.dbf"), bytes);
    sp.Message(Prompt::IdOK);
    FormImPanel->ShowDBtable1Click();
    // Opening the table is refused with a message that names the damage.
    EXPECT_TRUE(sp.Records().last().text.contains(QLatin1String("damaged")));
    FormImPanel->BtnNext->click();
    // Paging with the table refused writes nothing: the file keeps the damaged bytes.
    EXPECT_EQ(pages.read(QStringLiteral("images.dbf")), bytes);
}

// A Paradox page table left by another program: the Bitmap view opens it,
// paging shows each page's record, the query and the grid read it, and
// nothing writes it.
TEST_F(PageTableFromMainWindow, AParadoxTableIsShownAndQueriedButNeverWritten) {
    // Longer than ten characters, so this note is held in the .mb file, while "krátká" fits in the
    // record.
    const QString longNote = QStringLiteral("Žluťoučký kůň, strana s poznámkou delší než deset znaků");
    ASSERT_TRUE(WriteParadoxPages(pages.path(), {{"c.jpg", 3, 3000, QStringLiteral("Brno"), QStringLiteral("krátká")},
                                                 {"a.jpg", 1, 1000, QStringLiteral("Plzeň"), longNote},
                                                 {"x.jpg", 9, 9000, QStringLiteral("Plzeň"), QString()}}));
    // Both files are kept to prove at the end that nothing wrote them.
    const QByteArray db = pages.read(QStringLiteral("images.db")), mb = pages.read(QStringLiteral("images.mb"));
    sp.Message(Prompt::IdOK);
    form->I_BViewClick();
    EXPECT_EQ(FormImPanel->PageTable, pages.winPath() + QStringLiteral("images.db"));
    // A table is there already, so creating one is not offered.
    EXPECT_FALSE(FormImPanel->CreateDBtable1->isEnabled());
    EXPECT_TRUE(FormImPanel->ShowDBtable1->isEnabled());
    ASSERT_TRUE(FormImageDB);
    TDbfQuery* q = FormImageDB->Query;
    EXPECT_TRUE(q->IsParadox());
    EXPECT_EQ(q->RecordCount(), 3);
    // A Paradox table is opened for reading only.
    EXPECT_FALSE(q->CanModify());

    // The page shown brings its record: Czech text, a memo from the .mb and
    // one held in the record, the date and the number.
    FormImPanel->BtnFirst->click();
    ASSERT_EQ(FormImages->CurrentPageName(), QStringLiteral("a.jpg"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("FILE_NAME"))->AsString(), QStringLiteral("a.jpg"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("PLACE"))->AsString(), QStringLiteral("Plzeň"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("NOTE"))->AsString(), longNote);
    EXPECT_EQ(q->FieldByName(QStringLiteral("FILE_DATE"))->AsDate(), QDate(2020, 3, 1));
    EXPECT_EQ(q->FieldByName(QStringLiteral("FILE_SIZE"))->AsLargeInt(), 1000);
    ASSERT_TRUE(Panel<TMemoItem>(QStringLiteral("NOTE")));
    EXPECT_EQ(Panel<TMemoItem>(QStringLiteral("NOTE"))->DBItem->toPlainText(), longNote);
    // A page without a record adds none to a table that can only be read.
    FormImPanel->BtnNext->click();
    // b.jpg has no record, and none is added, as the count below shows.
    EXPECT_EQ(FormImages->CurrentPageName(), QStringLiteral("b.jpg"));
    FormImPanel->BtnNext->click();
    EXPECT_EQ(q->FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("krátká"));
    EXPECT_EQ(q->RecordCount(), 3);

    // A change is refused with the reason.
    FormImPanel->BtnFirst->click();
    // Answers the refusal message that the attempted change brings.
    sp.Message(Prompt::IdOK);
    const bool posted = q->Edit() && q->FieldByName(QStringLiteral("PLACE"))->SetAsString(QStringLiteral("Praha")) &&
                        q->Post();
    EXPECT_FALSE(posted);
    // The query is left out of editing whether Edit failed or Post did.
    if (q->IsEditing()) q->Cancel();
    EXPECT_TRUE(sp.Texts().last().contains(QLatin1String("read-only"))) << sp.Texts().last().toStdString();

    // The query of the ticked field's value, ordered by name.
    TEditItem* place = Panel<TEditItem>(QStringLiteral("PLACE"));
    ASSERT_TRUE(place);
    place->CheckBox->setChecked(true);
    sp.Modal([&](QDialog* d) {
        auto* dlg = qobject_cast<TFormImDBQuery*>(d);
        EXPECT_EQ(dlg->EditCond->text(), QStringLiteral("(PLACE='Plzeň')"));
        dlg->ListBoxAll->setCurrentRow(0);
        dlg->BtnAdd->click();
        dlg->BtnSQL->click();
        EXPECT_EQ(dlg->SQLmemo->toPlainText(),
                  QStringLiteral("select * from '%1images.db'\nwhere (PLACE='Plzeň')\norder by FILE_NAME").arg(pages.winPath()));
        dlg->BtnOK->click();
        return dlg->result();
    });
    FormImageDB->BtnQueryClick();
    // Two records match: a.jpg and x.jpg, whose page does not exist.
    ASSERT_EQ(q->RecordCount(), 2);
    q->First();
    EXPECT_EQ(q->FieldByName(QStringLiteral("FILE_NAME"))->AsString(), QStringLiteral("a.jpg"));
    // A record whose page is gone: the form says so as it follows it.
    sp.Message(Prompt::IdOK);
    q->Next();
    EXPECT_EQ(q->FieldByName(QStringLiteral("FILE_NAME"))->AsString(), QStringLiteral("x.jpg"));
    EXPECT_EQ(sp.Texts().last(), QStringLiteral("File x.jpg is not available"));
    FormImageDB->BtnTableClick();
    ASSERT_TRUE(FormDBTable);
    EXPECT_EQ(FormDBTable->DBGrid->model()->rowCount(), 2);

    // Packing handles the dBase form only, and says so.
    sp.Message(Prompt::IdOK).Message(Prompt::IdOK);
    FormImPanel->PackDBtable1Click();
    ASSERT_GE(sp.Records().size(), 2);
    EXPECT_EQ(sp.Texts()[sp.Records().size() - 2],
              QStringLiteral("File ") + pages.winPath() + QStringLiteral("images.dbf does not exist!"));
    // The Paradox files are byte for byte as written and no .dbf was made in their place.
    EXPECT_EQ(pages.read(QStringLiteral("images.db")), db);
    EXPECT_EQ(pages.read(QStringLiteral("images.mb")), mb);
    EXPECT_FALSE(QFileInfo::exists(Table()));
}
