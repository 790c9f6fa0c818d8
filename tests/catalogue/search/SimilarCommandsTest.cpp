// The similarity commands of the main window: similar texts into a
// stand-in browse window, the matrix into a stand-in table browser, the
// word list actualize and Delete old Words.
#include <QAction>

#include <QCoreApplication>

#include "AppDirs.h"
#include "FTable.h"
#include "FileSetList.h"
#include "LangVer.h"
#include "LngModule.h"
#include "MainWindowFixture.h"
#include "Similarity.h"

namespace {

// One row as BrowseAddRow hands it over; the fields are declared in a different order from the
// hook's parameters (id03 and year ahead of value), so a brace-initialised row, as in the second
// test, follows this declaration.
struct BrowseRow {
    int id01, id02, id03, year;
    double value;
    QString periodical, title, name;
};

// The browse window's doors answered by a list of rows.
struct StandInBrowse {
    StandInBrowse() {
        // The flag is sticky: once any call passes true it stays true, even if a later call passes
        // false.
        MainHooks::ShowBrowse = [this](bool show) { shown = shown || show; };
        MainHooks::BrowseCount = [this] { return static_cast<int>(rows.size()); };
        MainHooks::BrowseClearAll = [this] {
            rows.clear();
            // Counting the clears lets a test tell whether its answer to the clearing question
            // reached the window.
            ++cleared;
        };
        MainHooks::BrowseAddRow = [this](int id01, int id02, double value, const QString& periodical,
                                         const QString& title, const QString& name, int year, int id03) {
            rows.append({id01, id02, id03, year, value, periodical, title, name});
        };
    }
    ~StandInBrowse() {
        MainHooks::ShowBrowse = nullptr;
        MainHooks::BrowseCount = nullptr;
        MainHooks::BrowseClearAll = nullptr;
        MainHooks::BrowseAddRow = nullptr;
    }
    // Gives the id03 of each row in the order the rows were added, which is the order the tests
    // check.
    QList<int> Ids() const {
        QList<int> ids;
        for (const BrowseRow& r : rows) ids << r.id03;
        return ids;
    }
    QList<BrowseRow> rows;
    bool shown = false;
    int cleared = 0;
};

// Document 1 (the current one) shares 10 words with document 2, 9 with
// document 3 and 1 with document 4.
struct SimilarCatalogue : MainCatalogue {
    SimilarCatalogue() {
        EXPECT_TRUE(form.NamedSelects.LoadFromFile(QStringLiteral(LV_DATA_DIR "/selects.sql")));
        Insert(QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('s')"));
        Insert(QStringLiteral("INSERT INTO t02_disk (Driver_02) VALUES ('Q:')"));
        // Each document gets set 1 and disk 1, and the year text '200%1' makes document 2 read
        // back as year 2002 with title 'Title; 2'.
        for (int i = 1; i <= 4; ++i)
            Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Name_03, Title_03, Year_03, Periodical_03, Volume_03) "
                                  "VALUES (1, 1, 'doc%1', 'Title; %1', '200%1', 'Journal', '%1')")
                       .arg(i));
        // Ranges are inclusive: document 3 gets w3 to w11, nine words, all inside document 1's w1
        // to w12, and document 4 gets only w12.
        Words(1, 1, 12);
        Words(2, 1, 10);
        Words(3, 3, 11);
        Words(4, 12, 12);
        Reload();
        // The table browser's texts come from the language files shipped
        // with the program.
        oldFolder_ = LngProgramFolder;
        oldCommon_ = CommonPath;
        LngProgramFolder = PathUnit::fromNative(QStringLiteral(LV_DATA_DIR));
        CommonPath.clear();
        oldLang_ = LanguageCode;
        LanguageCode = 409;
    }
    ~SimilarCatalogue() {
        // Table windows opened by a command are deleted here so the next test does not find one
        // left over.
        for (TFormTable* f : OpenTableForms()) delete f;
        LngProgramFolder = oldFolder_;
        CommonPath = oldCommon_;
        LanguageCode = oldLang_;
    }
    QString oldFolder_, oldCommon_;
    quint16 oldLang_ = 0;
    void Words(int id03, int from, int to) {
        for (int i = from; i <= to; ++i) Insert(QStringLiteral("INSERT INTO t07_wrds VALUES (%1, 'w%2')").arg(id03).arg(i));
    }
    StandInBrowse browse;
};

}  // namespace

TEST(SimilarTexts, RowsBelowTheThresholdReachTheBrowseWindow) {
    SimilarCatalogue c;
    c.guard.Message(Prompt::IdYes).Input(QStringLiteral("0.1"));  // Delete old table?, Maximal dissimilarity
    c.form.MenuItem(QStringLiteral("I_BrowseSimilarTexts"))->trigger();
    EXPECT_EQ(c.guard.Pending(), 0);
    // The stored table holds all three partners with their shared-word counts; the threshold
    // filters only what reaches the browse window.
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Id_03b || ':' || Cnt FROM similar ORDER BY rowid")),
              (QStringList{"2:10", "3:9", "4:1"}));
    // The current document first, without a value; 10 shared words give
    // 1/11, 9 give exactly 0.1, which is not below the threshold.
    ASSERT_EQ(c.browse.Ids(), (QList<int>{1, 2}));
    EXPECT_EQ(c.browse.rows[0].value, -9999.0);
    const BrowseRow& r = c.browse.rows[1];
    EXPECT_DOUBLE_EQ(r.value, 1.0 / 11);
    EXPECT_EQ(r.id01, 1);
    EXPECT_EQ(r.id02, 1);
    EXPECT_EQ(r.year, 2002);
    EXPECT_EQ(r.name, QStringLiteral("doc2"));
    EXPECT_EQ(r.title, QStringLiteral("Title; 2"));
    // Only containment is checked, so the periodical text may carry more than the journal name.
    EXPECT_TRUE(r.periodical.contains(QLatin1String("Journal"))) << r.periodical.toStdString();
    EXPECT_TRUE(c.browse.shown);
}

TEST(SimilarTexts, ThresholdOneListsEveryRowAndClearingIsAsked) {
    SimilarCatalogue c;
    // A row already in the window makes the count nonzero, which is what brings the question about
    // clearing.
    c.browse.rows.append({9, 9, 9, 0, 0.5, {}, {}, {}});
    // Yes to deleting the old table, Yes to clearing, and threshold 1.
    c.guard.Message(Prompt::IdYes).Message(Prompt::IdYes).Input(QStringLiteral("1"));
    c.form.I_BrowseSimilarTextsClick();
    EXPECT_EQ(c.guard.Texts()[1], QStringLiteral("Clear all items in the browse window?"));
    EXPECT_EQ(c.browse.cleared, 1);
    // With threshold 1 every partner's value is below the threshold, so all three follow the
    // current document.
    EXPECT_EQ(c.browse.Ids(), (QList<int>{1, 2, 3, 4}));

    // No keeps the rows; a threshold that is no number adds nothing.
    c.guard.Message(Prompt::IdYes).Message(Prompt::IdNo).Input(QStringLiteral("abc")).Message(Prompt::IdOK);
    c.form.I_BrowseSimilarTextsClick();
    EXPECT_EQ(c.guard.Texts().last(), QStringLiteral("'abc' is not a valid floating point value"));
    // The four rows of the first run stay: the window was not cleared again and nothing was added.
    EXPECT_EQ(c.browse.rows.size(), 4);
}

TEST(SimilarTexts, WithoutTheBrowseWindowTheTableIsStoredAndTheUserTold) {
    SimilarCatalogue c;
    // Clearing only ShowBrowse stands for an absent browse window; the other hooks stay installed.
    MainHooks::ShowBrowse = nullptr;
    c.guard.Message(Prompt::IdYes).Message(Prompt::IdOK);
    c.form.I_BrowseSimilarTextsClick();
    EXPECT_TRUE(c.guard.Texts().last().contains(QLatin1String("not present")));
    // The three partners are still stored in similar although nothing is shown.
    EXPECT_EQ(c.Value(QStringLiteral("SELECT COUNT(*) FROM similar")).toInt(), 3);
}

TEST(SimilarityMatrix, TheStoredSelectionsPairsReachTheTableBrowser) {
    SimilarCatalogue c;
    // Selecting documents 1, 2 and 4 gives the pairs 1-2 and 1-4; documents 2 (w1 to w10) and 4
    // (w12) share no word, so no 2-4 row appears.
    for (int id : {1, 2, 4}) c.form.AddToSelection(1, 1, id);
    c.guard.Message(Prompt::IdYes).Message(Prompt::IdYes);  // Store selected?, Replace existing table?
    c.form.MenuItem(QStringLiteral("I_SimilarityMatrix"))->trigger();
    ASSERT_TRUE(FormTable);
    EXPECT_EQ(FormTable->windowTitle(), QStringLiteral("Similarity matrix"));
    TDataSet* shown = FormTable->DataSet();
    ASSERT_NE(shown, nullptr);
    QStringList pairs;
    for (shown->First(); !shown->Eof(); shown->Next())
        pairs << shown->FieldByName(QStringLiteral("Id_03a"))->AsString() + u'-' +
                     shown->FieldByName(QStringLiteral("Id_03b"))->AsString() + u':' +
                     shown->FieldByName(QStringLiteral("cnt"))->AsString();
    EXPECT_EQ(pairs, (QStringList{"1-2:10", "1-4:1"}));
    // The matrix goes with its window.
    QPointer<TDataSet> matrix(shown);
    FormTable->close();
    // Closing defers the window's deletion; sending the pending deferred-delete events carries it
    // out before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(matrix.isNull());
}

TEST(WordListCommands, ActualizeShowsTheWordTableAndDeleteOldWordsEmptiesTheLists) {
    SimilarCatalogue c;
    c.form.MenuItem(QStringLiteral("I_WordListActualize"))->trigger();
    ASSERT_TRUE(FormTable);
    // The window title names the word list's file under TablesDir.
    EXPECT_EQ(FormTable->windowTitle(), QStringLiteral("Table ") + TablesDir + QStringLiteral("wrds.db"));
    EXPECT_EQ(c.Value(QStringLiteral("SELECT COUNT(*) FROM wrds")).toInt(), 12);
    // w12 is listed for documents 1 and 4, so its weight is that of a word in two of the four
    // documents.
    EXPECT_EQ(c.Value(QStringLiteral("SELECT weight FROM wrds WHERE wrd = 'w12'")).toDouble(), WordWeight(2, 4));

    c.form.MenuItem(QStringLiteral("I_DeleteWords"))->trigger();
    EXPECT_EQ(c.Value(QStringLiteral("SELECT COUNT(*) FROM t07_wrds")).toInt(), 0);
    EXPECT_TRUE(c.form.TableWords->Active());
    // The table is whole again: a new word list can be stored.
    c.Insert(QStringLiteral("INSERT INTO t07_wrds VALUES (1, 'again')"));
}
