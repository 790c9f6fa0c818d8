// The main window's batch run over the selection, and the OCR-program,
// font and Another table commands of its System menu, on a real catalogue
// with scripted answers.
#include <QFile>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <cstdlib>
#include <cstring>
extern "C" {
#include <paradox.h>
}

#include "AppDirs.h"
#include "DbfFile.h"
#include "FCharMap.h"
#include "FSKey.h"
#include "FTable.h"
#include "KeywordStore.h"
#include "LangVer.h"
#include "LngModule.h"
#include "MainWindowFixture.h"
#include "kwsearch_v2.h"

namespace {

// Fixture for batch runs. It holds a catalogue with one set, three known keywords and one phrase.
// Each test adds its own selected documents and then calls Run.
struct BatchRun : ::testing::Test {
    MainCatalogue c;
    int set = 0;
    QList<int> docs;

    // The keyword rows are 'color', 'quantum' and 'report'. The phrase row ties 'quantum' to
    // 'quantum field theory'. KeywordStore::Invalidate comes after these inserts, so it runs once
    // the rows are in the tables.
    void SetUp() override {
        set = c.Insert(QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('Set')"));
        c.Insert(QStringLiteral("INSERT INTO keyword (Kw) VALUES ('color'), ('quantum'), ('report')"));
        c.Insert(QStringLiteral("INSERT INTO phrases (Word, Phrase) VALUES ('quantum', 'quantum field theory')"));
        KeywordStore::Invalidate();
        // The batch never reviews the words.
        KeywordDoors::Review = [](TKW_search*, const QStringList& words) {
            // The batch must never open the Words dialog, so this hook records a failure if it is
            // called. It still hands the words back unchanged, so the run can finish and the later
            // checks still report.
            ADD_FAILURE() << "the Words dialog was shown";
            KeywordDoors::TReview r;
            r.words = words;
            return r;
        };
    }
    void TearDown() override {
        // The hooks and the two flags are globals shared by every test. They are reset here, which
        // also happens when a test stops at a failed ASSERT.
        KeywordDoors::Review = nullptr;
        MainHooks::RefreshReference = nullptr;
        AllowContinue = NoWordsDialog = false;
    }

    int AddSelected(const QString& title, const QString& comment) {
        // .arg(set) fills %1, and .arg(title, comment) then fills %2 and %3. Id_02 is always 0.
        // The same set, 0 and id go into the key appended to SelectionList, so every added
        // document is also selected.
        const int id = c.Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Title_03, Comment_03) "
                                               "VALUES (%1, 0, '%2', '%3')")
                                    .arg(set)
                                    .arg(title, comment));
        docs << id;
        c.form.SelectionList << MakeFSKey(set, 0, id);
        return id;
    }
    // Checks the steps and runs the batch from the Edit menu.
    void Run(const QStringList& steps) {
        // Reload comes first so the rows added since the fixture began are in place. Steps are
        // only ever checked here, never unchecked, so a step checked in one Run stays checked in
        // the next.
        c.Reload();
        for (const QString& s : steps) c.form.MenuItem(s)->setChecked(true);
        // I_EditClick sets the submenu's enabled state. With an empty selection it stays disabled,
        // as the first test shows.
        c.form.I_EditClick();
        ASSERT_TRUE(c.form.I_Runforselected->isEnabled());
        c.form.MenuItem(QStringLiteral("I_Run1"))->trigger();
    }
    QStringList Keywords(int id) {
        // Sorted by the keyword itself, so comparisons do not depend on the order of storing.
        return c.Column(QStringLiteral("SELECT Keyword_04 FROM t04_keywords WHERE Id_03=%1 ORDER BY 1").arg(id));
    }
};

TEST_F(BatchRun, SearchTextFieldsStoresKeywordsOfEverySelectedDocumentWithoutADialog) {
    // Nothing to run over: the submenu stays disabled.
    c.form.I_EditClick();
    // No document is selected yet, so there is nothing to run over.
    EXPECT_FALSE(c.form.I_Runforselected->isEnabled());

    const int a = AddSelected(QStringLiteral("Quantum colour report"), QStringLiteral("on quantum field theory"));
    const int b = AddSelected(QStringLiteral("A color study"), QString());
    const int d = AddSelected(QStringLiteral("Nothing known"), QStringLiteral("report"));
    bool flagsDuringRun = false;
    // The hook samples both flags while the run is still going. Both must be set during the run
    // and both cleared once it ends.
    MainHooks::RefreshReference = [&] { flagsDuringRun = AllowContinue && NoWordsDialog; };
    // Any prompt fails the test: the guard has nothing scripted.
    Run({QStringLiteral("SearchTextFields2")});

    EXPECT_TRUE(flagsDuringRun);
    // No kw_replace row exists in this test, so 'colour' is not a keyword. a's title and comment
    // therefore give only 'quantum' and 'report'.
    EXPECT_EQ(Keywords(a), (QStringList{"quantum", "report"}));
    EXPECT_EQ(Keywords(b), QStringList{"color"});
    EXPECT_EQ(Keywords(d), QStringList{"report"});
    // Only a's comment holds the whole phrase 'quantum field theory', so only a gets a phrase row.
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Phrase_05 FROM t05_phrases WHERE Id_03=%1").arg(a)),
              QStringList{"quantum field theory"});
    EXPECT_FALSE(AllowContinue);
    EXPECT_FALSE(NoWordsDialog);
    // No prompt was scripted, and none was recorded.
    EXPECT_EQ(c.guard.Records().size(), 0);
}

// Each document is searched afresh in the run's one window (nothing of the
// one before stays with it), with the review's dictionaries applied; the
// main window shows the last document's lists when the run ends.
TEST_F(BatchRun, EveryDocumentIsSearchedAfreshAndTheListsShowTheLast) {
    // The replacement maps 'colour' to 'color'. a then gets color, quantum and report, and b gets
    // color.
    c.Insert(QStringLiteral("INSERT INTO kw_replace (Word, Kw) VALUES ('colour', 'color')"));
    const int a = AddSelected(QStringLiteral("Colour report"), QStringLiteral("quantum field theory"));
    const int b = AddSelected(QStringLiteral("On colour"), QString());
    const int d = AddSelected(QStringLiteral("Quantum"), QStringLiteral("report"));
    Run({QStringLiteral("SearchTextFields2")});

    EXPECT_EQ(Keywords(a), (QStringList{"color", "quantum", "report"}));
    EXPECT_EQ(Keywords(b), QStringList{"color"});
    EXPECT_EQ(Keywords(d), (QStringList{"quantum", "report"}));
    // d also holds the word 'quantum' but not the phrase's text, so a's is the only phrase row.
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Id_03 FROM t05_phrases")), QStringList{QString::number(a)});
    EXPECT_EQ(c.guard.Records().size(), 0);
    QStringList shown;
    // The list's order is not checked. It is sorted and compared with d's stored keywords; the
    // count label reads "2".
    for (int i = 0; i < c.form.ListKeywords->count(); ++i) shown << c.form.ListKeywords->item(i)->text();
    shown.sort();
    EXPECT_EQ(shown, Keywords(d));
    EXPECT_EQ(c.form.LabelKWcount->text(), QStringLiteral("2"));
    EXPECT_EQ(c.form.ListPhrases->count(), 0);
    // Both stay clear after the run, so no search window is left behind.
    EXPECT_EQ(KW_search, nullptr);
    EXPECT_FALSE(KWSearchActive);
}

// Unticking "Continue" in the search window, or Cancel in the progress
// dialog, while the first document is searched: the run ends before the
// next one, and the flags are cleared.
TEST_F(BatchRun, ContinueUntickedOrCancelStopsBeforeTheNextDocument) {
    for (const bool cancel : {false, true}) {
        // Each pass selects only its own three new documents. Rows from the earlier pass stay in
        // the table but are not selected.
        docs.clear();
        c.form.SelectionList.clear();
        for (int i = 0; i < 3; ++i) AddSelected(QStringLiteral("report %1").arg(i), QString());
        int searched = 0;
        // The reference is refreshed on moves too; a search's save is
        // the one that comes while the search window exists.
        MainHooks::RefreshReference = [&] {
            // Calls that come while no search window exists are ignored. Only the first call made
            // during a search acts.
            if (!KW_search || ++searched != 1) return;
            if (cancel) {
                // The progress dialog is found by its object name among the main form's children.
                auto* progress = c.form.findChild<QProgressDialog*>(QStringLiteral("BatchProgress"));
                ASSERT_NE(progress, nullptr);
                // Modal, so that once shown each step forward lets a click through.
                EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
                progress->cancel();
            } else {
                ASSERT_TRUE(KW_search->I_allowContinue->isVisible());
                ASSERT_TRUE(KW_search->I_allowContinue->isChecked());
                // The action is checked at this point, so triggering it unticks "Continue".
                KW_search->I_allowContinue->trigger();
            }
        };
        Run({QStringLiteral("SearchTextFields2")});
        // Worked case: the titles are "report 0", "report 1" and "report 2". Only the first is
        // searched and gets 'report'; the other two stay empty.
        EXPECT_EQ(searched, 1) << cancel;
        EXPECT_EQ(Keywords(docs[0]), QStringList{"report"}) << cancel;
        EXPECT_TRUE(Keywords(docs[1]).isEmpty()) << cancel;
        EXPECT_TRUE(Keywords(docs[2]).isEmpty()) << cancel;
        EXPECT_FALSE(AllowContinue);
        EXPECT_FALSE(NoWordsDialog);
    }
}

TEST_F(BatchRun, FailingStepEndsTheRunAndClearsTheFlags) {
    // Both titles hold a CR LF pair, which gives TitleSimplify2 something to change.
    const int a = AddSelected(QStringLiteral("report on\r\ntwo lines"), QString());
    const int b = AddSelected(QStringLiteral("second\r\nreport"), QString());
    // The trigger aborts every update of t03_files with its own message. The first step's save
    // therefore fails before any search is done.
    c.Insert(QStringLiteral("CREATE TRIGGER batch_fail BEFORE UPDATE ON t03_files "
                            "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    // One OK answer is scripted for the error message that is expected.
    c.guard.Message(Prompt::IdOK);
    Run({QStringLiteral("TitleSimplify2"), QStringLiteral("SearchTextFields2")});

    ASSERT_EQ(c.guard.Records().size(), 1);
    EXPECT_TRUE(c.guard.Records()[0].text.contains(QStringLiteral("the disk is full")))
        << c.guard.Records()[0].text.toStdString();
    EXPECT_FALSE(AllowContinue);
    EXPECT_FALSE(NoWordsDialog);
    EXPECT_TRUE(Keywords(a).isEmpty());
    EXPECT_TRUE(Keywords(b).isEmpty());
    // The edit left pending by the failed save is cancelled before the trigger is dropped.
    c.form.TableFile->Cancel();
    c.Insert(QStringLiteral("DROP TRIGGER batch_fail"));

    // Without the fault the same run joins both titles and searches them.
    Run({});
    // Run({}) checks nothing new, yet both steps are still checked from the run before.
    // "second\r\nreport" becomes "second report".
    EXPECT_EQ(c.Value(QStringLiteral("SELECT Title_03 FROM t03_files WHERE Id_03=%1").arg(b)).toString(),
              QStringLiteral("second report"));
    EXPECT_EQ(Keywords(a), QStringList{"report"});
    EXPECT_EQ(Keywords(b), QStringList{"report"});
}

// ------------------------------------------------------------------ OCR program

struct OcrSetting : ::testing::Test {
    MainCatalogue c;
    TestDir dir;
    // OCRProgram is a global, so it is cleared for the tests that follow.
    void TearDown() override { OCRProgram.clear(); }
    void Preset(const QString& program) {
        // The global, the stored setting and the menu mark are set to agree, as they would after a
        // real choice.
        OCRProgram = program;
        c.form.SetIniValue(QStringLiteral("OCR"), program);
        c.form.I_OCR->setChecked(!program.isEmpty());
    }
};

TEST_F(OcrSetting, CancelClearsTheSettingAndItsMark) {
    const QString old = dir.winFile(QStringLiteral("tools/ocr"));
    Preset(old);
    // The next open-file dialog is answered with Cancel.
    c.guard.FileCancel(ScriptedPrompts::Kind::OpenFile);
    c.form.I_OCR->trigger();
    ASSERT_EQ(c.guard.Records().size(), 1);
    EXPECT_EQ(c.guard.Records()[0].caption, QStringLiteral("Select OCR programme"));
    // The dialog starts in the old program's folder, given in native form with a trailing
    // backslash.
    EXPECT_EQ(c.guard.Records()[0].text, dir.winPath() + QStringLiteral("tools\\"));  // the program's folder
    EXPECT_TRUE(OCRProgram.isEmpty());
    EXPECT_FALSE(c.form.I_OCR->isChecked());
    EXPECT_TRUE(c.form.IniValue(QStringLiteral("OCR")).isEmpty());
}

TEST_F(OcrSetting, OnlyAnExecutableFileBecomesTheProgram) {
    // The tool gets the owner's execute bit below; the text file never does.
    const QString tool = dir.write(QStringLiteral("ocr tool"), "#!/bin/sh\n");
    const QString text = dir.write(QStringLiteral("notes.txt"), "text");
    ASSERT_TRUE(QFile::setPermissions(tool, QFile::permissions(tool) | QFile::ExeOwner));

    // A file that cannot run is refused; the setting stays as it was.
    Preset(QString());
    // An OK answer is scripted for the refusal message.
    c.guard.OpenFile(PathUnit::fromNative(text)).Message(Prompt::IdOK);
    c.form.I_OCR->trigger();
    EXPECT_TRUE(OCRProgram.isEmpty());
    EXPECT_FALSE(c.form.I_OCR->isChecked());
    EXPECT_TRUE(c.guard.Texts().last().contains(QStringLiteral("not an executable program")));

    c.guard.OpenFile(PathUnit::fromNative(tool));
    c.form.I_OCR->trigger();
    // The stored program is the chosen path as fromNative gives it.
    EXPECT_EQ(OCRProgram, PathUnit::fromNative(tool));
    EXPECT_TRUE(c.form.I_OCR->isChecked());
    EXPECT_EQ(c.form.IniValue(QStringLiteral("OCR")), OCRProgram);
}

// ------------------------------------------------------------------ font

TEST(MainFont, ChosenFontReachesEveryEditAndMemoAndTheCharacterMap) {
    MainCatalogue c;
    // The character map is opened first, so its grid is open when the font is chosen.
    ShowCharMap();
    ASSERT_TRUE(FormCharMap);
    QFont chosen = c.form.DBMemo1->font();
    chosen.setPointSize(chosen.pointSize() + 7);
    chosen.setItalic(true);
    const QFont labelFont = c.form.LabelNam->font();
    // The handler sets the chosen font and accepts, returning 1. If the modal dialog is not a font
    // dialog, it fails and returns 0.
    c.guard.Modal([&chosen](QDialog* d) {
        auto* dialog = qobject_cast<QFontDialog*>(d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return 0;
        dialog->setCurrentFont(chosen);
        dialog->accept();
        return 1;
    });
    c.form.MenuItem(QStringLiteral("I_Font"))->trigger();

    int edits = 0;
    // Only widgets in the form's own window are counted. Line edits whose parent is a combo box
    // are skipped.
    for (QWidget* w : c.form.findChildren<QWidget*>()) {
        if (w->window() != &c.form) continue;
        const bool memo = qobject_cast<QPlainTextEdit*>(w) != nullptr;
        const bool edit = qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget());
        if (!memo && !edit) continue;
        ++edits;
        EXPECT_EQ(w->font().pointSize(), chosen.pointSize()) << w->objectName().toStdString();
        EXPECT_TRUE(w->font().italic()) << w->objectName().toStdString();
    }
    EXPECT_GE(edits, 20);
    EXPECT_TRUE(c.form.DBEditFileName_->font().italic());
    EXPECT_EQ(c.form.DBEditFileName_->Canvas()->font().pointSize(), chosen.pointSize());
    // Labels keep their font; the chosen font goes only to edits and memos.
    EXPECT_EQ(c.form.LabelNam->font(), labelFont);
    EXPECT_EQ(FormCharMap->findChild<QWidget*>(QStringLiteral("CharGrid"))->font().pointSize(), chosen.pointSize());
    // The character map form is global and is deleted here, so it does not carry into later tests.
    delete FormCharMap.data();

    // Cancel changes nothing.
    c.guard.Modal([](QDialog* d) {
        // The handler picks a 5-point font and then rejects, so nothing may change.
        static_cast<QFontDialog*>(d)->setCurrentFont(QFont(QStringLiteral("Monospace"), 5));
        d->reject();
        return 0;
    });
    c.form.I_FontClick();
    EXPECT_EQ(c.form.DBMemo2->font().pointSize(), chosen.pointSize());
}

// ------------------------------------------------------------------ Another table

// A Paradox table of two fields and rows, written with pxlib.
bool WriteParadox(const QString& path, const QList<std::pair<QByteArray, short>>& rows) {
    // NAME is a 20-byte alpha field and PAGES a 2-byte short. One record is therefore 22 bytes,
    // which is the buffer size used below.
    pxdoc_t* doc = PX_new();
    if (!doc) return false;
    auto* fields = static_cast<pxfield_t*>(std::malloc(2 * sizeof(pxfield_t)));
    fields[0] = {strdup("NAME"), pxfAlpha, 20, 0};
    fields[1] = {strdup("PAGES"), pxfShort, 2, 0};
    // If the file cannot be created, the document is deleted and no rows are written.
    if (PX_create_file(doc, fields, 2, QFile::encodeName(path).constData(), pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc);
        return false;
    }
    for (const auto& [name, pages] : rows) {
        // Each row starts from a zeroed buffer. The name is copied because PX_put_data_alpha takes
        // a non-const pointer. PAGES goes at offset 20, right after the alpha field.
        char data[22] = {};
        QByteArray n = name;
        PX_put_data_alpha(doc, data, 20, n.data());
        PX_put_data_short(doc, data + 20, 2, pages);
        PX_put_record(doc, data);
    }
    PX_close(doc);
    PX_delete(doc);
    return true;
}

struct AnotherTable : ::testing::Test {
    MainCatalogue c;
    TestDir dir;
    // The three language globals are saved when the fixture is built and put back in TearDown.
    QString oldFolder = LngProgramFolder, oldCommon = CommonPath;
    quint16 oldLanguage = LanguageCode;
    void SetUp() override {
        // The browser's texts come from the shipped language files.
        LanguageCode = 409;
        CommonPath.clear();
        LngProgramFolder = PathUnit::fromNative(QStringLiteral(LV_DATA_DIR));
    }
    void TearDown() override {
        // Every table browser left open is deleted before the globals are restored.
        for (TFormTable* f : OpenTableForms()) delete f;
        LngProgramFolder = oldFolder;
        CommonPath = oldCommon;
        LanguageCode = oldLanguage;
    }
    // Chooses the file in the open dialog of the menu item; the browser it opened.
    TFormTable* Open(const QString& nativeFile) {
        // The browser returned is the last one opened, or null when the menu item opened none.
        c.guard.OpenFile(PathUnit::fromNative(nativeFile));
        const int before = static_cast<int>(OpenedTableForms().size());
        c.form.MenuItem(QStringLiteral("I_AnotherTable"))->trigger();
        EXPECT_EQ(c.guard.Records().last().text, BaseDir);  // the dialog starts in the data directory
        return OpenedTableForms().size() > before ? OpenedTableForms().last() : nullptr;
    }
    static QStringList Column(TDataSet* ds, const char* field) {
        QStringList out;
        // Walks the dataset from First to Eof and returns one field as strings.
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QLatin1String(field))->AsString();
        return out;
    }
};

TEST_F(AnotherTable, OpensADbaseTableForEditing) {
    const QString file = dir.file(QStringLiteral("pages.dbf"));
    QString error;
    ASSERT_TRUE(Dbf::Table::Create(file, {{QStringLiteral("FILE_NAME"), 'C', 20, 0}, {QStringLiteral("PAGES"), 'N', 5, 0}},
                                   &error))
        << error.toStdString();
    {
        // This scope ends the writer's life before the browser opens the same file.
        Dbf::Table t;
        ASSERT_TRUE(t.Open(file, true));
        ASSERT_TRUE(t.Write(0, {QStringLiteral("p001.jpg"), qint64(3)}));
        ASSERT_TRUE(t.Write(1, {QStringLiteral("p002.jpg"), qint64(4)}));
    }
    TFormTable* form = Open(file);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->DataSet()->Active());
    EXPECT_EQ(Column(form->DataSet(), "FILE_NAME"), (QStringList{"p001.jpg", "p002.jpg"}));
    EXPECT_TRUE(form->DataSet()->CanModify());
    EXPECT_EQ(form->LblCount->text(), QStringLiteral("2"));

    // An edit in the browser reaches the file.
    TDataSet* ds = form->DataSet();
    // The first row's PAGES becomes 9. The file is then read back through a separate Dbf::Table,
    // so the change is seen in the file itself.
    ds->First();
    ASSERT_TRUE(ds->Edit());
    ASSERT_TRUE(ds->FieldByName(QStringLiteral("PAGES"))->SetAsString(QStringLiteral("9")));
    ASSERT_TRUE(ds->Post());
    Dbf::Table t;
    ASSERT_TRUE(t.Open(file, false));
    QVector<QVariant> values;
    ASSERT_TRUE(t.Read(0, values));
    EXPECT_EQ(values.value(1).toLongLong(), 9);
}

TEST_F(AnotherTable, OpensAParadoxTableReadOnly) {
    const QString file = dir.file(QStringLiteral("Pages.db"));
    ASSERT_TRUE(WriteParadox(file, {{"first page", 3}, {"second page", 12}}));
    TFormTable* form = Open(file);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->DataSet()->Active());
    EXPECT_EQ(Column(form->DataSet(), "NAME"), (QStringList{"first page", "second page"}));
    // The short field's values come back as the strings "3" and "12".
    EXPECT_EQ(Column(form->DataSet(), "PAGES"), (QStringList{"3", "12"}));
    EXPECT_FALSE(form->DataSet()->CanModify());
}

TEST_F(AnotherTable, AnotherFileGetsTheStoresErrorAndCancelOpensNothing) {
    const QByteArray words = "this is no table at all, only a few words of text";
    const QString file = dir.write(QStringLiteral("notes.txt"), words);
    c.guard.OpenFile(PathUnit::fromNative(file)).Message(Prompt::IdOK);
    // The text file still gets a browser, but its dataset is not active. The last prompt is a
    // message that mentions damage, and the file's bytes are unchanged.
    c.form.I_AnotherTableClick();
    ASSERT_FALSE(OpenedTableForms().isEmpty());
    TFormTable* form = OpenedTableForms().last();
    EXPECT_FALSE(form->DataSet() && form->DataSet()->Active());
    EXPECT_EQ(c.guard.Records().last().kind, ScriptedPrompts::Kind::Message);
    EXPECT_TRUE(c.guard.Texts().last().contains(QStringLiteral("damaged"))) << c.guard.Texts().last().toStdString();
    EXPECT_EQ(dir.read(QStringLiteral("notes.txt")), words);  // nothing written to it

    const int before = static_cast<int>(OpenedTableForms().size());
    // Cancelling the open dialog adds no browser.
    c.guard.FileCancel(ScriptedPrompts::Kind::OpenFile);
    c.form.I_AnotherTableClick();
    EXPECT_EQ(OpenedTableForms().size(), before);

    // A catalogue table by its path is still the catalogue's.
    form = nullptr;
    // The set table opened from the catalogue becomes active, which a failed open of a foreign
    // file does not prevent.
    c.form.I_TBSetClick();
    ASSERT_GT(OpenedTableForms().size(), before);
    EXPECT_TRUE(OpenedTableForms().last()->DataSet()->Active());
}

}  // namespace
