// The Words dialog, the table editor and the one-line edit dialog behind a
// keyword-search window on a real catalogue, answered by scripts.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "DBControls.h"
#include "FEdit.h"
#include "FTableEd.h"
#include "FWords_v2.h"
#include "KeywordStore.h"
#include "MainWindowFixture.h"
#include "SqlTable.h"
#include "kwsearch_v2.h"

namespace {

struct KeywordDialogs : ::testing::Test {
    MainCatalogue c;
    TKW_search* kw = nullptr;

    void SetUp() override {
        KeywordDoors::Review = nullptr;
        KeywordDoors::EditTable = nullptr;
        KeywordDoors::EditLine = nullptr;
        InstallKeywordDialogs();
        c.Insert(QStringLiteral("INSERT INTO keyword (Kw) VALUES ('alpha'), ('color'), ('zeta')"));
        kw = new TKW_search(c.form.DatabaseWords, &c.form);
        kw->OnFirstActivate = nullptr;
        kw->FormActivate();
    }
    void TearDown() override { delete kw; }

    QStringList Items(QListWidget* l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
        return out;
    }
    // Replace on the selected word, typing text into the edit dialog.
    void ScriptReplace(TFormWords* w, const QString& typed) {
        c.guard.Modal([typed](QDialog* d) {
            auto* e = qobject_cast<TFormEdit*>(d);
            EXPECT_NE(e, nullptr);
            if (!e) return 0;
            e->Edit1->clear();
            QTest::keyClicks(e->Edit1, typed);
            e->BtnOK->click();
            return e->result();
        });
        w->BtnReplaceClick();
    }
};

}  // namespace

TEST_F(KeywordDialogs, WordsDialogDeletesOmitsAndReplaces) {
    c.guard.Modal([this](QDialog* d) {
        auto* w = qobject_cast<TFormWords*>(d);
        EXPECT_NE(w, nullptr);
        if (!w) return 0;
        EXPECT_EQ(Items(w->ListWords), (QStringList{"alpha", "beta", "color", "colour", "gamma"}));
        // Delete on the last word selects the new last word.
        w->ListWords->setCurrentRow(4);
        w->BtnDeleteClick();
        EXPECT_EQ(w->ListWords->currentItem()->text(), QStringLiteral("colour"));
        // Omit takes the word away and remembers it.
        w->ListWords->setCurrentRow(1);
        w->BtnOmmitClick();
        EXPECT_EQ(w->ListWords->currentItem()->text(), QStringLiteral("color"));
        // colour by color, which is listed already: colour goes.
        w->ListWords->setCurrentRow(2);
        ScriptReplace(w, QStringLiteral("color"));
        EXPECT_EQ(Items(w->ListWords), (QStringList{"alpha", "color"}));
        // A replacement typed in capitals is kept in lower case.
        w->ListWords->setCurrentRow(0);
        ScriptReplace(w, QStringLiteral("ALFA"));
        // A double click takes a word over as a keyword proposal.
        w->ListWordsDblClick(w->ListWords->item(0));
        w->BtnAccept->click();
        return w->result();
    });
    const KeywordDoors::TReview r =
        KeywordDoors::Review(kw, {"alpha", "beta", "colour", "color", "gamma"});
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.words, (QStringList{"alfa", "color"}));
    EXPECT_EQ(r.omit, QStringList{"beta"});
    EXPECT_EQ(r.replace, (QStringList{"colour;color", "alpha;alfa"}));
    EXPECT_EQ(kw->KeywordItems(), QStringList{"alfa"});
    EXPECT_TRUE(kw->ListsChanged);
}

TEST_F(KeywordDialogs, WordsDialogOnlyWordAndCancel) {
    c.guard.Modal([](QDialog* d) {
        auto* w = qobject_cast<TFormWords*>(d);
        w->ListWords->setCurrentRow(0);
        w->BtnOmmitClick();
        EXPECT_EQ(w->ListWords->count(), 0);
        w->BtnDeleteClick();  // nothing selected: nothing happens
        w->BtnCancel->click();
        return w->result();
    });
    const KeywordDoors::TReview r = KeywordDoors::Review(kw, {"only"});
    EXPECT_FALSE(r.accepted);
    EXPECT_TRUE(r.omit.isEmpty());
}

TEST_F(KeywordDialogs, NewKeywordPickedFromTheDictionaryInSelectMode) {
    c.guard.Modal([this](QDialog* d) {
        auto* e = qobject_cast<TFormEdit*>(d);
        EXPECT_NE(e, nullptr);
        if (!e) return 0;
        EXPECT_EQ(e->windowTitle(), QStringLiteral("Add to keywords"));
        EXPECT_FALSE(e->BtnTableList->isHidden());
        e->Edit1->setText(QStringLiteral("col"));
        c.guard.Modal([this](QDialog* t) {
            auto* table = qobject_cast<TFormTableEdit*>(t);
            EXPECT_EQ(table->windowTitle(), QStringLiteral("Select new keyword"));
            EXPECT_EQ(table->TableRef, kw->TableKW);
            EXPECT_TRUE(table->BtnDelAll->isHidden());
            EXPECT_FALSE(table->BtnSelect->isHidden());
            // Positioned on the row nearest to the typed text.
            EXPECT_EQ(kw->TableKW->FieldByName(QStringLiteral("Kw"))->AsString(), QStringLiteral("color"));
            table->BtnSelect->click();
            return table->result();
        });
        e->BtnTableListClick();
        EXPECT_EQ(e->Edit1->text(), QStringLiteral("color"));
        QTest::keyClicks(e->Edit1, QStringLiteral("FUL"));
        e->BtnOK->click();
        return e->result();
    });
    kw->I_kw_newClick();
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Kw FROM keyword ORDER BY Kw")),
              (QStringList{"alpha", "color", "colorful", "zeta"}));
    EXPECT_EQ(kw->KeywordItems(), QStringList{"colorful"});
}

TEST_F(KeywordDialogs, DictionaryEditorDelAll) {
    auto script = [this](int answer) {
        c.guard.Modal([this, answer](QDialog* t) {
            auto* table = qobject_cast<TFormTableEdit*>(t);
            EXPECT_EQ(table->windowTitle(), QStringLiteral("All keyword table"));
            EXPECT_TRUE(table->BtnSelect->isHidden());
            EXPECT_FALSE(table->BtnDelAll->isHidden());
            c.guard.Message(answer);
            table->BtnDelAll->click();
            table->BtnClose->click();
            return table->result();
        });
        kw->I_kw_editClick();
    };
    script(Prompt::IdNo);
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM keyword")).toInt(), 3);
    EXPECT_TRUE(c.guard.Texts().contains(QStringLiteral("Do you want to delete all records realy?")));
    script(Prompt::IdYes);
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM keyword")).toInt(), 0);
    EXPECT_EQ(kw->TableKW->RecordCount(), 0);
}

// The omitted-words editor as a user meets it: New takes the typing at once,
// a row keeps its place while the editor is open, and closing neither fails
// on an empty row nor loses the other rows over a duplicate.
TEST_F(KeywordDialogs, OmittedWordsEditorKeepsRowsAndSettlesTheLastOne) {
    c.Insert(QStringLiteral("INSERT INTO ommit (Word) VALUES ('beta'), ('delta')"));
    if (kw->TableOmmit->Active()) kw->TableOmmit->Refresh();
    const auto typeInNewRow = [](TFormTableEdit* t, const QString& word, bool enter = true) {
        t->BtnNew->click();
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : t->DBGrid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_TRUE(editor) << "New leaves no cell open for typing";
        EXPECT_EQ(t->DBGrid->CurrentRow(), t->DBGrid->Model()->rowCount() - 1);
        QTest::keyClicks(editor, word);
        if (!enter) return;
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();  // the delegate commits on its next turn
    };
    const auto shownWords = [](TFormTableEdit* t) {
        QStringList out;
        TDataSetModel* m = t->DBGrid->Model();
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 0).data().toString();
        return out;
    };

    c.guard.Modal([&](QDialog* d) {
        auto* t = qobject_cast<TFormTableEdit*>(d);
        typeInNewRow(t, QStringLiteral("alpha"));
        // Posted by the next New; it stays last, where it was typed.
        t->BtnNew->click();
        EXPECT_EQ(shownWords(t).mid(0, 3), (QStringList{"beta", "delta", "alpha"}));
        // The new row is left empty: closing drops it, with no message.
        t->BtnClose->click();
        return t->result();
    });
    kw->I_ommitClick();
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Word FROM ommit ORDER BY Word")), (QStringList{"alpha", "beta", "delta"}));

    // A duplicate typed last is named in plain words; the rest stay.
    c.guard.Modal([&](QDialog* d) {
        auto* t = qobject_cast<TFormTableEdit*>(d);
        typeInNewRow(t, QStringLiteral("gamma"));
        typeInNewRow(t, QStringLiteral("beta"), false);  // then straight to Close
        c.guard.Message(Prompt::IdOK);
        t->BtnClose->click();
        return t->result();
    });
    kw->I_ommitClick();
    EXPECT_TRUE(c.guard.Texts().contains(QStringLiteral("\"beta\" is already in the list; it was not added again.")))
        << c.guard.Texts().join(u'|').toStdString();
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Word FROM ommit ORDER BY Word")),
              (QStringList{"alpha", "beta", "delta", "gamma"}));
    // Closed, the table is in its order again.
    kw->TableOmmit->First();
    EXPECT_EQ(kw->TableOmmit->FieldByName(QStringLiteral("Word"))->AsString(), QStringLiteral("alpha"));
}

namespace {

QStringList& EditorWarnings() {
    static QStringList warnings;
    return warnings;
}

void KeepEditorWarnings(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.contains(QLatin1String("editor"))) EditorWarnings() << message;
}

}  // namespace

// A row whose word stays empty or blank is dropped however it is posted
// (New again with the mouse, Return, another row, Close), a word cleared
// in a stored row keeps the stored word, and nothing reaches the engine's
// refusal of a second empty word.
TEST_F(KeywordDialogs, OmittedWordsEditorNeverStoresAnEmptyWord) {
    c.Insert(QStringLiteral("INSERT INTO ommit (Word) VALUES ('beta'), ('delta')"));
    if (kw->TableOmmit->Active()) kw->TableOmmit->Refresh();
    const auto openCell = [](TFormTableEdit* t) -> QLineEdit* {
        for (QLineEdit* e : t->DBGrid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    };
    // New as a user clicks it: the open cell loses the focus and commits its text.
    const auto clickNew = [&](TFormTableEdit* t) {
        QTest::mouseClick(t->BtnNew, Qt::LeftButton);
        QApplication::processEvents();
    };
    const auto enter = [&](TFormTableEdit* t, const QString& typed) {
        QLineEdit* e = openCell(t);
        if (!e) return;
        QTest::keyClicks(e, typed);
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
    };
    const std::pair<const char*, std::function<void(TFormTableEdit*)>> ways[] = {
        {"New twice, then Close", [&](TFormTableEdit* t) { clickNew(t); clickNew(t); }},
        {"New three times", [&](TFormTableEdit* t) { clickNew(t); clickNew(t); clickNew(t); }},
        {"an empty word entered", [&](TFormTableEdit* t) { clickNew(t); enter(t, QString()); clickNew(t); }},
        {"a blank word entered", [&](TFormTableEdit* t) { clickNew(t); enter(t, QStringLiteral("   ")); clickNew(t); }},
        {"an empty row left for a word typed next",
         [&](TFormTableEdit* t) {
             clickNew(t);
             clickNew(t);
             enter(t, QStringLiteral("gamma"));
         }},
        {"a stored word cleared",
         [&](TFormTableEdit* t) {
             t->DBGrid->setFocus();
             t->DBGrid->EditCell(0, 0);
             QLineEdit* e = openCell(t);
             if (!e) return;
             e->selectAll();
             QTest::keyClick(e, Qt::Key_Delete);
             QTest::keyClick(e, Qt::Key_Return);
             QApplication::processEvents();
         }},
    };
    const QtMessageHandler previous = qInstallMessageHandler(KeepEditorWarnings);
    for (const auto& [way, act] : ways) {
        SCOPED_TRACE(way);
        EditorWarnings().clear();
        c.guard.Modal([&](QDialog* d) {
            auto* t = qobject_cast<TFormTableEdit*>(d);
            EXPECT_NE(t, nullptr);
            if (!t) return 0;
            act(t);
            QTest::mouseClick(t->BtnClose, Qt::LeftButton);
            QApplication::processEvents();
            return t->result();
        });
        kw->I_ommitClick();
        QApplication::processEvents();
        EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM ommit WHERE trim(Word) = ''")).toInt(), 0);
        EXPECT_TRUE(c.Column(QStringLiteral("SELECT Word FROM ommit")).contains(QStringLiteral("beta")));
        EXPECT_TRUE(EditorWarnings().isEmpty()) << EditorWarnings().join(u'|').toStdString();
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Word FROM ommit ORDER BY Word")),
              (QStringList{"beta", "delta", "gamma"}));
}

// A duplicate typed and entered, then New and Close as a user goes on: the
// duplicate is named once in plain words, dropped, and the editor closes.
TEST_F(KeywordDialogs, OmittedWordsEditorDropsAnEnteredDuplicateOnce) {
    c.Insert(QStringLiteral("INSERT INTO ommit (Word) VALUES ('beta'), ('delta')"));
    if (kw->TableOmmit->Active()) kw->TableOmmit->Refresh();
    bool closed = false;
    c.guard.Modal([&](QDialog* d) {
        auto* t = qobject_cast<TFormTableEdit*>(d);
        t->BtnNew->click();
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : t->DBGrid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        EXPECT_TRUE(editor);
        if (!editor) return 0;
        QTest::keyClicks(editor, QStringLiteral("beta"));
        c.guard.Message(Prompt::IdOK);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        t->BtnNew->click();
        t->BtnNew->click();
        t->BtnClose->click();
        closed = !t->isVisible() || t->result() == QDialog::Accepted;
        return t->result();
    });
    kw->I_ommitClick();
    const QStringList texts = c.guard.Texts().mid(1);  // after the editor's caption
    EXPECT_EQ(texts, (QStringList{QStringLiteral("\"beta\" is already in the list; it was not added again.")}))
        << texts.join(u'|').toStdString();
    EXPECT_TRUE(closed);
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Word FROM ommit ORDER BY Word")), (QStringList{"beta", "delta"}));
}
