// The main window's sets, documents, files, directories and disks, made
// through its commands on a real catalogue and read back with SQL.
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSqlError>
#include <QTextCursor>
#include <QPlainTextEdit>

#include "FStandardDirs.h"
#include "LangVer.h"
#include "MainWindowFixture.h"
#include "FirstUse.h"

namespace {

const int ThisYear = QDate::currentDate().year();

}  // namespace

// Two new sets are made. Both carry this year, and the second one stays current. A set holding a
// document is refused deletion even after Yes. An empty set is deleted after Yes. The catalogue
// starts without sets, so the ids are 1 and 2.
TEST(MainWindowSets, NewSetsAreNumberedAndDatedAndOnlyAnEmptySetIsDeleted) {
    MainCatalogue c;
    c.form.I_newSetClick();
    c.form.I_newSetClick();
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Year_01 FROM t01_set ORDER BY Id_01")),
              (QStringList{QString::number(ThisYear), QString::number(ThisYear)}));
    // The set table stays on the set added last, so the current record's Id_01 is the second set's
    // id.
    const int second = c.form.TableSet->FieldByName(QStringLiteral("Id_01"))->AsInteger();
    EXPECT_EQ(second, 2);

    // The prompts are answered in the order they are queued here. The test ends by checking that
    // no queued answer is left over.
    ScriptedPrompts sp;
    // Puts one document into the current, second set. The count label shows the documents of the
    // set shown, so it reads 1.
    c.form.NewFileSystem(c.data.winPath(), QString());
    EXPECT_EQ(c.form.LabelFileCount->text(), QStringLiteral("1"));

    // A set with a document is refused; No asks nothing more.
    sp.Message(Prompt::IdYes).Message(Prompt::IdOK);
    // The first call takes the queued Yes for the question and OK for the refusal. The second call
    // takes No and stops at the question. That gives the three texts checked below.
    c.form.I_DeletesetClick();
    sp.Message(Prompt::IdNo);
    c.form.I_DeletesetClick();
    EXPECT_EQ(sp.Texts(), (QStringList{QStringLiteral("Erase Set really?"),
                                       QStringLiteral("You must delete whole content of the set firstly."),
                                       QStringLiteral("Erase Set really?")}));
    // Both sets survive: one was refused and one was declined.
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t01_set")).toInt(), 2);

    // Moving to the first set, which holds no documents, shows a count of 0. The Yes that follows
    // deletes it and leaves only set 2.
    c.form.TableSet->First();
    EXPECT_EQ(c.form.LabelFileCount->text(), QStringLiteral("0"));
    sp.Message(Prompt::IdYes);
    c.form.I_DeletesetClick();
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Id_01 FROM t01_set")), QStringList{QStringLiteral("2")});
    EXPECT_EQ(sp.Pending(), 0);
}

// Yes to "New File system?" makes one document from the chosen file. Each Yes to "Add another
// file?" adds one more file to it. The directory is taken from the first file. A file chosen twice
// is stored once.
TEST(MainWindowDocuments, AddFileWithYesMakesADocumentOnTheFilesDiskAndMoreFilesJoinIt) {
    MainCatalogue c;
    c.form.I_newSetClick();
    const QString a = c.data.winPath() + QStringLiteral("scans\\doc1\\a.pdf");
    const QString b = c.data.winPath() + QStringLiteral("scans\\doc1\\b.txt");
    ScriptedPrompts sp;
    sp.Message(Prompt::IdYes).OpenFile(a).Message(Prompt::IdYes).OpenFile(b).Message(Prompt::IdYes).OpenFile(a).Message(
        Prompt::IdNo);
    // Trace of the script: Yes, a.pdf; Yes, b.txt; Yes, a.pdf again; No ends it. The file choices
    // sit between the message answers.
    c.form.I_addFileClick(true);
    EXPECT_EQ(sp.Texts().value(0), QStringLiteral("New File system?"));
    EXPECT_EQ(sp.Texts().value(2), QStringLiteral("Add another file?"));

    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t03_files")).toInt(), 1);
    EXPECT_EQ(c.FileInt("Id_01"), 1);
    EXPECT_EQ(c.form.TableFile->FieldByName(QStringLiteral("Date_03"))->AsDate(), QDate::currentDate());
    EXPECT_EQ(c.FileText("Directory_03"), c.data.winPath() + QStringLiteral("scans\\doc1\\"));
    // FullName_03 holds the document's files joined by CRLF, in the order added: a, then b.
    EXPECT_EQ(c.FileText("FullName_03"), a + QStringLiteral("\r\n") + b);  // the repeated file once
    EXPECT_EQ(c.form.ListFiles->count(), 2);
    EXPECT_EQ(c.form.LabelFileCount->text(), QStringLiteral("1"));
    const QString disk = QStringLiteral("SELECT Driver_02 || '|' || Label_02 FROM t02_disk");
    // The data directory lies on Z:, so one disk row holds that drive and its current volume
    // label. The document points at that row.
    EXPECT_EQ(c.Column(disk), QStringList{QStringLiteral("Z:|") + GetVolumeLabel(u'Z')});
    EXPECT_EQ(c.FileInt("Id_02"), c.form.TableDisk->FieldByName(QStringLiteral("Id_02"))->AsInteger());

    // The file list's Add file adds to the same document without asking.
    sp.OpenFile(c.data.winPath() + QStringLiteral("c.rtf")).Message(Prompt::IdNo);
    // Asks no "New File system?" question, only for a file and then "Add another file?". The file
    // joins the current document, so the document count stays 1 and the list grows to 3.
    c.form.Addfile1Click();
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t03_files")).toInt(), 1);
    EXPECT_EQ(c.form.ListFiles->count(), 3);

    // A second document on the same volume reuses its disk.
    c.form.NewFileSystem(c.data.winPath() + QStringLiteral("scans\\doc2\\"), QString());
    // The second document is on the same volume. It reuses the one disk row, so every document
    // shares a single Id_02.
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t02_disk")).toInt(), 1);
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(DISTINCT Id_02) FROM t03_files")).toInt(), 1);
    EXPECT_EQ(c.form.LabelFileCount->text(), QStringLiteral("2"));
    EXPECT_EQ(sp.Pending(), 0);
}

// Cancel to the first question ends at once. Yes followed by a cancelled file dialog also makes
// nothing. Neither path leaves a document.
TEST(MainWindowDocuments, CancelAndNoAnswersOfAddFile) {
    MainCatalogue c;
    c.form.I_newSetClick();
    ScriptedPrompts sp;
    sp.Message(Prompt::IdCancel);
    c.form.I_addFileClick(true);
    sp.Message(Prompt::IdYes).FileCancel(ScriptedPrompts::Kind::OpenFile);
    c.form.I_addFileClick(true);
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t03_files")).toInt(), 0);
    EXPECT_EQ(sp.Pending(), 0);
}

// Adding a file to a catalogue with no set first creates a set with Id 1. The document made
// directly afterwards joins the same set, so the count shows 2.
TEST(MainWindowDocuments, ADocumentMadeOnACatalogueWithoutSetsGetsASet) {
    MainCatalogue c;
    ASSERT_TRUE(c.form.TableSet->IsEmpty());
    ScriptedPrompts sp;
    sp.Message(Prompt::IdYes).OpenFile(c.data.winPath() + QStringLiteral("a.txt")).Message(Prompt::IdNo);
    c.form.I_addFileClick(true);
    c.form.NewFileSystem(c.data.winPath(), QString());
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t01_set")).toInt(), 1);
    EXPECT_EQ(c.Column(QStringLiteral("SELECT DISTINCT f.Id_01 FROM t03_files f JOIN t01_set s ON s.Id_01 = f.Id_01")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(c.form.LabelFileCount->text(), QStringLiteral("2"));
}

// The cases show the extension's case is ignored: "tif" gives TIF and "JPG" stays JPG. Both "jpeg"
// and "txt" give no type.
TEST(MainWindowDocuments, ANewDocumentTakesItsRasterTypeFromItsFile) {
    struct Case {
        const char* file;
        const char* type;
    } cases[] = {{"scan.JPG", "JPG"}, {"page.tif", "TIF"}, {"x.jpeg", ""}, {"notes.txt", ""}, {"book.pdf", "PDF"}};
    MainCatalogue c;
    c.form.I_newSetClick();
    for (const Case& k : cases) {
        // Each call makes a new document and makes it current, so FileText reads the newest one.
        c.form.NewFileSystem(c.data.winPath(), c.data.winPath() + QLatin1String(k.file));
        EXPECT_EQ(c.FileText("RastrType_03"), QLatin1String(k.type)) << k.file;
        EXPECT_EQ(c.FileText("FullName_03"), c.data.winPath() + QLatin1String(k.file));
    }
}

// A chosen directory is stored with a trailing backslash, and its drive is registered as a disk. A
// chosen standard-directory macro is stored as written. The disk registered for it is the one the
// macro's directory lies on. A cancelled or empty choice leaves the record untouched.
TEST(MainWindowDocuments, DirectoryButtonsSetTheDirectoryAndItsDisk) {
    MainCatalogue c;
    TestDir other;
    // Maps Q: to a temporary directory labelled SCANS7, so the disk row can be checked. The
    // mapping is removed at the end.
    PathUnit::setDrive(u'Q', other.path(), QStringLiteral("SCANS7"));
    ScriptedPrompts sp;
    sp.Folder(QStringLiteral("Q:\\doc1"));
    c.form.I_internalClick();  // asks the directory
    EXPECT_EQ(c.Value(QStringLiteral("SELECT Directory_03 FROM t03_files")).toString(), QStringLiteral("Q:\\doc1\\"));
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Driver_02 || '|' || Label_02 FROM t02_disk")),
              QStringList{QStringLiteral("Q:|SCANS7")});

    // Gives @WorkDir a directory on Z:, which decides the disk row checked below.
    WorkDir = c.data.winPath() + QStringLiteral("WorkDir\\");
    // Creates the dialog the button shows. The test deletes it at the end.
    MadeOnFirstUse(FormStandardDirs, &c.form);
    sp.Modal([](QDialog* d) {
        auto* f = static_cast<TFormStandardDirs*>(d);
        f->ListBox1->setCurrentRow(0);  // @WorkDir
        return int(QDialog::Accepted);
    });
    c.form.BtnStdDirSelectClick();
    // The button leaves the record in edit. Post writes it so that SQL can read it back.
    ASSERT_TRUE(c.form.TableFile->Post());
    EXPECT_EQ(c.Value(QStringLiteral("SELECT Directory_03 FROM t03_files")).toString(), QStringLiteral("@WorkDir"));
    // The work directory lies on "Z:": its disk is registered too.
    EXPECT_EQ(c.Value(QStringLiteral("SELECT Driver_02 FROM t02_disk d JOIN t03_files f ON f.Id_02 = d.Id_02")),
              QStringLiteral("Z:"));

    // An empty folder answer stands for a cancelled choice.
    sp.Folder(QString());  // cancelled: nothing changes
    c.form.BtnDirSelectClick();
    EXPECT_FALSE(c.form.TableFile->IsEditing());
    // OK with no macro chosen changes nothing either.
    sp.Modal([](QDialog* d) {
        // Row -1 means no macro is selected.
        static_cast<TFormStandardDirs*>(d)->ListBox1->setCurrentRow(-1);
        return int(QDialog::Accepted);
    });
    c.form.BtnStdDirSelectClick();
    EXPECT_FALSE(c.form.TableFile->IsEditing());
    EXPECT_EQ(c.Value(QStringLiteral("SELECT Directory_03 FROM t03_files")).toString(), QStringLiteral("@WorkDir"));
    EXPECT_EQ(sp.Pending(), 0);
    // Restores the shared drive mapping, dialog and WorkDir, so later tests start as before.
    PathUnit::removeDrive(u'Q');
    delete FormStandardDirs;
    WorkDir.clear();
}

// A pending edit of the set is written before the directory is asked for, even when that choice is
// cancelled. A later successful choice makes a document with a date and a disk.
TEST(MainWindowDocuments, NewFileSystemStoresAPendingSetEditAndACancelledChoiceMakesNoDocument) {
    MainCatalogue c;
    c.form.I_newSetClick();
    ASSERT_TRUE(c.form.TableSet->Edit());
    c.form.TableSet->FieldByName(QStringLiteral("SetName_01"))->SetAsString(QStringLiteral("edited"));
    ScriptedPrompts sp;
    sp.Folder(QString());  // the directory choice is cancelled
    c.form.I_internalClick();
    // The renamed set is in the database, though the test never posted it.
    EXPECT_EQ(c.Value(QStringLiteral("SELECT SetName_01 FROM t01_set")).toString(), QStringLiteral("edited"));
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t03_files")).toInt(), 0);
    EXPECT_FALSE(c.form.TableFile->IsEditing());

    sp.Folder(c.data.winPath());
    c.form.I_internalClick();
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t03_files WHERE Date_03 IS NOT NULL AND Id_02 IS NOT NULL")).toInt(), 1);
    EXPECT_EQ(sp.Pending(), 0);
}

// While the document and disk tables are empty, keys typed into their bound fields make no record,
// even once focus leaves the field. Only a document made by its command takes typed text.
TEST(MainWindowDocuments, TypingIntoAnEmptyDocumentOrDiskPageMakesNoRecord) {
    MainCatalogue c;
    c.form.show();
    c.form.I_newSetClick();
    ASSERT_EQ(c.form.TableFile->RecordCount(), 0);
    ASSERT_EQ(c.form.TableDisk->RecordCount(), 0);
    // Each field gets "1999" and then loses focus to DBEditFileName. The event loop runs so the
    // focus change is handled before the checks.
    QWidget* fields[] = {c.form.DBEdit2, c.form.DBMemo2, c.form.DBEditFileName_, c.form.DBEditDgroup};
    for (QWidget* field : fields) {
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("1999"));
        c.form.DBEditFileName->setFocus();  // leaving the field posts what it holds
        QApplication::processEvents();
        EXPECT_FALSE(c.form.TableFile->IsEditing()) << field->objectName().toStdString();
        EXPECT_FALSE(c.form.TableDisk->IsEditing()) << field->objectName().toStdString();
    }
    // Closing the tables would post any open edit. The zero counts, the author table's included,
    // show nothing was stored.
    EXPECT_TRUE(c.form.PostAndCloseTables());
    for (const char* table : {"t03_files", "t02_disk", "t06_author"})
        EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt(), 0) << table;

    // A document made by its command takes what is typed.
    EXPECT_TRUE(c.form.OpenCatalogueTables());
    ScriptedPrompts sp;
    sp.Folder(c.data.winPath());
    // The tables are reopened and a document is made by command. Typing into DBEdit2 now puts the
    // table in edit. Closing stores Year_03 as 1999.
    c.form.I_internalClick();
    ASSERT_EQ(c.form.TableFile->RecordCount(), 1);
    c.form.DBEdit2->setFocus();
    QTest::keyClicks(c.form.DBEdit2, QStringLiteral("1999"));
    EXPECT_TRUE(c.form.TableFile->IsEditing());
    EXPECT_TRUE(c.form.PostAndCloseTables());
    EXPECT_EQ(c.Value(QStringLiteral("SELECT Year_03 FROM t03_files")).toString(), QStringLiteral("1999"));
    EXPECT_EQ(sp.Pending(), 0);
}

// Showing a document fills the file list from FullName_03 and the keyword list from its table. It
// also sets the counts, the matching disk and the raster type. A document whose disk id has no row
// is warned about and falls back to the first disk.
TEST(MainWindowDocuments, TheDocumentShownFillsItsListsDiskAndRasterType) {
    MainCatalogue c;
    const int set = c.Insert(QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('s')"));
    const int disk = c.Insert(QStringLiteral("INSERT INTO t02_disk (Driver_02, Label_02) VALUES ('E:', 'X')"));
    c.Insert(QStringLiteral("INSERT INTO t02_disk (Driver_02, Label_02) VALUES ('F:', 'Y')"));
    // The Id_02 of 2 picks the second disk inserted, F:. The CRLF-joined names are out of order
    // and mixed in case.
    const int doc = c.Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Name_03, RastrType_03, FullName_03) "
                                            "VALUES (%1, 2, 'first', 'JPG', 'E:\\b.txt\r\nE:\\a.txt\r\nE:\\C.txt')")
                                 .arg(set));
    // Disk id 99 has no row in t02_disk.
    c.Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Name_03, RastrType_03) VALUES (%1, 99, 'second', 'PDF')")
                 .arg(set));
    for (const char* kw : {"beta", "Gamma", "alpha"})
        c.Insert(QStringLiteral("INSERT INTO t04_keywords (Id_03, Keyword_04) VALUES (%1, '%2')").arg(doc).arg(kw));
    c.Insert(QStringLiteral("INSERT INTO t05_phrases (Id_03, Phrase_05) VALUES (%1, 'a phrase')").arg(doc));
    // Re-reads the tables so the window shows the rows inserted with SQL.
    c.Reload();

    // The lists sort without regard to case, as the platform's lists do.
    auto texts = [](QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    };
    // The order a, b, C shows a case-blind sort. A plain code-point sort would put C first.
    EXPECT_EQ(texts(c.form.ListFiles), (QStringList{"E:\\a.txt", "E:\\b.txt", "E:\\C.txt"}));
    EXPECT_EQ(texts(c.form.ListKeywords), (QStringList{"alpha", "beta", "Gamma"}));
    EXPECT_EQ(c.form.LabelKWcount->text(), QStringLiteral("3"));
    EXPECT_EQ(c.form.LabelPHcount->text(), QStringLiteral("1"));
    // The disk table has followed the document's Id_02 of 2.
    EXPECT_EQ(c.form.TableDisk->FieldByName(QStringLiteral("Id_02"))->AsInteger(), 2);
    EXPECT_EQ(c.form.CB_RastrType->currentText(), QStringLiteral("JPG"));
    EXPECT_TRUE(c.form.I_BView->isEnabled());

    // A document on a disk that is not registered: warned, first disk.
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    // Moving to 'second' shows the warning, answered by the queued OK. The disk falls back to the
    // first row, E:. The lists empty because 'second' has no keywords or file names.
    c.form.TableFile->Next();
    EXPECT_EQ(sp.Texts(), QStringList{QStringLiteral("There is no disk of ID= 99")});
    EXPECT_EQ(c.form.TableDisk->FieldByName(QStringLiteral("Id_02"))->AsInteger(), disk);
    EXPECT_FALSE(c.form.I_BView->isEnabled());
    EXPECT_EQ(c.form.ListKeywords->count(), 0);
    EXPECT_EQ(c.form.ListFiles->count(), 0);

    // Choosing a raster type stores it at once and enables the bitmap view;
    // the document shown again still has no disk.
    sp.Message(Prompt::IdOK);
    // Setting the index in code is followed by a direct call of the handler. The queued OK answers
    // the disk warning shown again when the stored record is redisplayed.
    c.form.CB_RastrType->setCurrentIndex(c.form.CB_RastrType->findText(QStringLiteral("PNG")));
    c.form.CB_RastrTypeChange();
    EXPECT_TRUE(c.form.I_BView->isEnabled());
    EXPECT_FALSE(c.form.TableFile->IsEditing());
    EXPECT_EQ(c.Value(QStringLiteral("SELECT RastrType_03 FROM t03_files WHERE Name_03 = 'second'")).toString(),
              QStringLiteral("PNG"));
}

TEST(MainWindowDocuments, KeywordsAndPhrasesAreDeletedOneByOneOrAll) {
    MainCatalogue c;
    const int set = c.Insert(QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('s')"));
    const int doc = c.Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Name_03) VALUES (%1, 'a')").arg(set));
    const int other = c.Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Name_03) VALUES (%1, 'b')").arg(set));
    // Both documents get three keywords and three phrases. This lets the checks show that
    // deletions touch only the current document.
    for (int d : {doc, other})
        for (const char* kw : {"alpha", "beta", "gamma"}) {
            // These inserts have no column list. They rely on each table having just the document
            // id and the text, in that order.
            c.Insert(QStringLiteral("INSERT INTO t04_keywords VALUES (%1, '%2')").arg(d).arg(kw));
            c.Insert(QStringLiteral("INSERT INTO t05_phrases VALUES (%1, '%2 phrase')").arg(d).arg(kw));
        }
    c.Reload();
    ScriptedPrompts sp;

    // A right press on the selected keyword asks; No keeps it, Yes deletes it.
    c.form.ListKeywords->setCurrentRow(1);  // beta
    // The first press is answered No and the second Yes. Both show the same question, and only the
    // current row, beta, is removed.
    sp.Message(Prompt::IdNo).Message(Prompt::IdYes);
    for (int i = 0; i < 2; ++i) {
        // A right press is sent straight to the list's viewport. It is built anew on each pass.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(c.form.ListKeywords->viewport(), &press);
    }
    EXPECT_EQ(sp.Texts(), (QStringList{QStringLiteral("Delete selected keyword from the list?"),
                                       QStringLiteral("Delete selected keyword from the list?")}));
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Keyword_04 FROM t04_keywords WHERE Id_03 = %1").arg(doc)),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("gamma")}));
    EXPECT_EQ(c.form.LabelKWcount->text(), QStringLiteral("2"));

    sp.Message(Prompt::IdYes);
    c.form.ListPhrases->setCurrentRow(0);
    // Calls the phrase handler directly with the right button. Yes removes one of the three
    // phrases.
    c.form.ListPhrasesMouseDown(Qt::RightButton);
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t05_phrases WHERE Id_03 = %1").arg(doc)).toInt(), 2);

    // Answers in order: No to the first keyword-list delete, Yes to the second, Yes to the
    // phrase-list delete.
    sp.Message(Prompt::IdNo).Message(Prompt::IdYes).Message(Prompt::IdYes);
    c.form.I_KWDeleteClick();
    c.form.I_KWDeleteClick();
    c.form.I_PHDeleteClick();
    // The first three texts are the single-item questions asked above.
    EXPECT_EQ(sp.Texts().mid(3), (QStringList{QStringLiteral("Delete whole keyword list?"),
                                              QStringLiteral("Delete whole keyword list?"),
                                              QStringLiteral("Delete whole phrase list?")}));
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t04_keywords WHERE Id_03 = %1").arg(doc)).toInt(), 0);
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t05_phrases WHERE Id_03 = %1").arg(doc)).toInt(), 0);
    // The other document keeps all three of its keywords.
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t04_keywords WHERE Id_03 = %1").arg(other)).toInt(), 3);
    EXPECT_EQ(c.form.ListKeywords->count(), 0);
    EXPECT_EQ(c.form.LabelPHcount->text(), QStringLiteral("0"));
}

// Lowercase acts on the field in PopupField, lowers its whole text, and clears PopupField
// afterwards. The title-case button with a selection in the title memo upper-cases only the
// selected word.
TEST(MainWindowDocuments, LowerCaseAndTitleCaseButtonsChangeTheFieldText) {
    MainCatalogue c;
    c.Insert(QStringLiteral("INSERT INTO t01_set (SetName_01, Comment_01) VALUES ('s', 'Mixed CASE Comment')"));
    c.Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Title_03) VALUES (1, 'granite of the border')"));
    c.Reload();
    // PopupField is set directly here, rather than by opening a context menu.
    c.form.PopupField = c.form.DBMemo1;
    c.form.Lowercase1Click();
    EXPECT_EQ(c.form.PopupField, nullptr);
    ASSERT_TRUE(c.form.TableSet->Post());
    EXPECT_EQ(c.Value(QStringLiteral("SELECT Comment_01 FROM t01_set")).toString(), QStringLiteral("mixed case comment"));

    QTextCursor cursor = c.form.DBMemo2->textCursor();
    cursor.setPosition(0);
    // Selects positions 0 to 7, which is "granite".
    cursor.setPosition(7, QTextCursor::KeepAnchor);  // "granite"
    c.form.DBMemo2->setTextCursor(cursor);
    c.form.btnTtlUpperClick();
    EXPECT_EQ(c.form.DBMemo2->textCursor().selectedText(), QStringLiteral("GRANITE"));
    // Focus leaves the memo before Post, as the other tests do, so the changed title is stored.
    c.form.DBMemo2->clearFocus();
    ASSERT_TRUE(c.form.TableFile->Post());
    EXPECT_EQ(c.Value(QStringLiteral("SELECT Title_03 FROM t03_files")).toString(), QStringLiteral("GRANITE of the border"));
}

// With no selection, the buttons change the whole title. The letters with diacritics change too:
// Úž becomes ÚŽ, then úž.
TEST(MainWindowDocuments, TitleCaseButtonsWithoutASelectionChangeTheWholeTitle) {
    MainCatalogue c;
    c.Insert(QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('s')"));
    c.Insert(QString::fromUtf8("INSERT INTO t03_files (Id_01, Title_03) VALUES (1, 'Úžina u Gibraltaru')"));
    c.Reload();
    // Leaves the memo, posts the document and returns the stored title.
    const auto stored = [&c] {
        c.form.DBMemo2->clearFocus();
        EXPECT_TRUE(c.form.TableFile->Post());
        return c.Value(QStringLiteral("SELECT Title_03 FROM t03_files")).toString();
    };
    QTextCursor cursor = c.form.DBMemo2->textCursor();
    // Clears any selection so the button applies to the whole title.
    cursor.clearSelection();
    c.form.DBMemo2->setTextCursor(cursor);
    c.form.btnTtlUpperClick();
    EXPECT_EQ(stored(), QString::fromUtf8("ÚŽINA U GIBRALTARU"));
    c.form.btnTtlLowerClick();
    EXPECT_EQ(stored(), QString::fromUtf8("úžina u gibraltaru"));
}
