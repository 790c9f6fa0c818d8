// The authors field: one delimited line over the author rows of the
// current document, edited in the main window and written back as rows.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <QApplication>
#include <QSqlDriver>
#include <QToolButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <functional>

#include "MainWindowFixture.h"
#include "StartupFixture.h"

namespace {

// A set with two documents; the first has the authors given.
struct AuthorsCatalogue : MainCatalogue {
    // The authors of the first document get positions 0, 1, 2 and so on. The second document
    // always has the one row 'Other', so each test can check that a write touched no other
    // document.
    explicit AuthorsCatalogue(const QStringList& authors) {
        set = Insert(QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('s')"));
        doc = Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Name_03) VALUES (%1, 'first')").arg(set));
        other = Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Name_03) VALUES (%1, 'second')").arg(set));
        for (int i = 0; i < authors.size(); ++i)
            Insert(QStringLiteral("INSERT INTO t06_author VALUES (%1, %2, '%3')").arg(doc).arg(i).arg(authors[i]));
        Insert(QStringLiteral("INSERT INTO t06_author VALUES (%1, 0, 'Other')").arg(other));
        Reload();
    }
    // Position and name of each author row of a document.
    QStringList Rows(int id03) {
        // Each row reads as "position:name" in position order, e.g. {"0:A", "1:B"}.
        return Column(
            QStringLiteral("SELECT Id_06 || ':' || Author_06 FROM t06_author WHERE Id_03 = %1 ORDER BY Id_06").arg(id03));
    }
    // The user types a new line and leaves the field.
    void TypeAndLeave(const QString& text) {
        TDBdelimEdit* e = form.DBEditFileName_;
        e->setText(text);
        e->SetModifiedState(true);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &out);
    }
    // Ids returned by Insert: the set, the document with the given authors, and the document
    // holding 'Other'.
    int set = 0, doc = 0, other = 0;
};

}  // namespace

// After Reload the first document is current; its rows are joined with "; ", and the field's
// master value is that document's id.
TEST(AuthorsField, ShowsTheRowsOfTheCurrentDocumentAsOneLine) {
    AuthorsCatalogue c({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    TDBdelimEdit* e = c.form.DBEditFileName_;
    EXPECT_EQ(e->text(), QStringLiteral("A; B; C"));
    EXPECT_FALSE(e->IsModifiedState());
    EXPECT_EQ(e->MasterValue(), c.doc);
    c.form.TableFile->Next();
    EXPECT_EQ(e->text(), QStringLiteral("Other"));

    // A document without authors: empty and not modified.
    c.form.NewFileSystem(c.data.winPath(), QString());
    EXPECT_EQ(e->text(), QString());
    EXPECT_FALSE(e->IsModifiedState());
    EXPECT_FALSE(e->isReadOnly());
}

TEST(AuthorsField, EditedLinesAreWrittenBackAsRows) {
    // Each case starts from its own catalogue. E.g. "A; C" over A, B, C rewrites position 1 to C
    // and deletes position 2. An empty line leaves one row with an empty name, matching SplitItems
    // of an empty string.
    struct Case {
        const char* name;
        QStringList before;
        QString typed;
        QStringList after;
    } cases[] = {
        {"a shorter list rewrites and deletes", {"A", "B", "C"}, "A; C", {"0:A", "1:C"}},
        {"a longer list appends with the next position", {"A", "B"}, "A; B; C", {"0:A", "1:B", "2:C"}},
        {"an empty line keeps one empty name", {"A", "B", "C"}, "", {"0:"}},
        {"blanks around the delimiters are trimmed", {}, "A ;  B", {"0:A", "1:B"}},
        {"a closing delimiter adds no empty name", {"A"}, "A; B;", {"0:A", "1:B"}},
    };
    for (const Case& k : cases) {
        AuthorsCatalogue c(k.before);
        c.TypeAndLeave(k.typed);
        EXPECT_EQ(c.Rows(c.doc), k.after) << k.name;
        EXPECT_EQ(c.Rows(c.other), QStringList{QStringLiteral("0:Other")}) << k.name;
        // A successful write clears the modified state.
        EXPECT_FALSE(c.form.DBEditFileName_->IsModifiedState()) << k.name;
    }
}

// The trigger refuses only the third new name, so two rows are already written when the write
// fails.
TEST(AuthorsField, AnErrorPartWayLeavesTheOldNamesWhole) {
    AuthorsCatalogue c({QStringLiteral("X"), QStringLiteral("Y")});
    // The engine refuses the third name, after two rows were written.
    c.Insert(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON t06_author WHEN NEW.Author_06 = 'Gamma C.' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ScriptedPrompts sp;
    // The OK answers the error box that reports the engine's message.
    sp.Message(Prompt::IdOK);
    c.TypeAndLeave(QStringLiteral("Alpha A.; Beta B.; Gamma C."));
    // The two rows written before the failure are undone: the old names stay whole.
    EXPECT_EQ(c.Rows(c.doc), (QStringList{"0:X", "1:Y"}));
    EXPECT_TRUE(sp.Texts().join(u'\n').contains(QStringLiteral("refused")));
    TDBdelimEdit* e = c.form.DBEditFileName_;
    // The field keeps the typed line and stays modified, so the same text can be posted again.
    EXPECT_TRUE(e->IsModifiedState());
    EXPECT_EQ(e->text(), QStringLiteral("Alpha A.; Beta B.; Gamma C."));
    // Once the engine takes it, the same text is written whole.
    c.Insert(QStringLiteral("DROP TRIGGER refuse"));
    // Post writes the field straight away, with no focus change.
    EXPECT_TRUE(e->Post());
    EXPECT_EQ(c.Rows(c.doc), (QStringList{"0:Alpha A.", "1:Beta B.", "2:Gamma C."}));
}

// The window has read three names; the rows are then replaced behind it by four.
TEST(AuthorsField, AChangeByAnotherProgramIsNeverMixedWithThisOne) {
    AuthorsCatalogue c({QStringLiteral("X1"), QStringLiteral("X2"), QStringLiteral("X3")});
    // Another program writes four names after this window read three.
    c.Insert(QStringLiteral("DELETE FROM t06_author WHERE Id_03 = %1").arg(c.doc));
    for (int i = 0; i < 4; ++i)
        c.Insert(QStringLiteral("INSERT INTO t06_author VALUES (%1, %2, 'A%3')").arg(c.doc).arg(i).arg(i + 1));
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    // The write is refused because the stored rows differ from the ones the window read. One box
    // names the reason, the stored rows stay, and the field reloads them unmodified.
    c.TypeAndLeave(QStringLiteral("B1; B2"));
    EXPECT_EQ(c.Rows(c.doc), (QStringList{"0:A1", "1:A2", "2:A3", "3:A4"}));
    ASSERT_EQ(sp.Texts().size(), 1);
    EXPECT_TRUE(sp.Texts()[0].contains(QStringLiteral("another user changed the record"))) << sp.Texts()[0].toStdString();
    TDBdelimEdit* e = c.form.DBEditFileName_;
    EXPECT_EQ(e->text(), QStringLiteral("A1; A2; A3; A4"));
    EXPECT_FALSE(e->IsModifiedState());
    // Typed again over what is stored now, it is written.
    c.TypeAndLeave(QStringLiteral("B1; B2"));
    EXPECT_EQ(c.Rows(c.doc), (QStringList{"0:B1", "1:B2"}));
    c.TypeAndLeave(QStringLiteral("C1"));
    EXPECT_EQ(c.Rows(c.doc), (QStringList{"0:C1"}));
}

// Positions 0, 1 and 5 show as three names in order. Names appended go on from the highest
// position: 6 and 7.
TEST(AuthorsField, RowsWhosePositionsHaveGapsLoseNoName) {
    // Rows written by other commands may leave gaps in the positions.
    AuthorsCatalogue c({});
    for (const auto& [pos, name] : {std::pair{0, "A"}, {1, "B"}, {5, "C"}})
        c.Insert(QStringLiteral("INSERT INTO t06_author VALUES (%1, %2, '%3')").arg(c.doc).arg(pos).arg(name));
    c.Reload();
    ASSERT_EQ(c.form.DBEditFileName_->text(), QStringLiteral("A; B; C"));
    c.TypeAndLeave(QStringLiteral("A; B; C; D; E"));
    EXPECT_EQ(c.Rows(c.doc), (QStringList{"0:A", "1:B", "5:C", "6:D", "7:E"}));
    c.Reload();
    EXPECT_EQ(c.form.DBEditFileName_->text(), QStringLiteral("A; B; C; D; E"));
}

// The field is modified but never left; posting the document record writes its rows too.
TEST(AuthorsField, ChangedAuthorsArePostedWithTheDocumentRecord) {
    AuthorsCatalogue c({QStringLiteral("A")});
    TDBdelimEdit* e = c.form.DBEditFileName_;
    e->setText(QStringLiteral("A; Novak"));
    e->SetModifiedState(true);
    ASSERT_TRUE(c.form.TableFile->Edit());
    c.form.TableFile->FieldByName(QStringLiteral("Name_03"))->SetAsString(QStringLiteral("renamed"));
    ASSERT_TRUE(c.form.TableFile->Post());
    EXPECT_EQ(c.Rows(c.doc), (QStringList{QStringLiteral("0:A"), QStringLiteral("1:Novak")}));
}

// Each case changes the field without leaving it, then clicks Next, which must write the change
// before the next document is shown.
TEST(AuthorsField, ChangedAuthorsAreWrittenWhenTheNavigatorMovesOn) {
    // The navigator's buttons take no focus: the field is never left.
    struct Case {
        const char* name;
        std::function<void(TFormMain&)> change;
        QStringList after;
    } cases[] = {
        {"typed",
         [](TFormMain& f) {
             // end(false) puts the cursor after the last name, so the keys append a third one.
             f.DBEditFileName_->end(false);
             QTest::keyClicks(f.DBEditFileName_, QStringLiteral("; Novak"));
         },
         {"0:A", "1:Brown", "2:Novak"}},
        {"lower case command",
         [](TFormMain& f) {
             // The lower-case command acts on the field named by PopupField.
             f.PopupField = f.DBEditFileName_;
             f.Lowercase1Click();
         },
         {"0:a", "1:brown"}},
        {"overlay opened by a double click",
         [](TFormMain& f) {
             f.show();
             // At 20 pixels wide the line no longer fits, and the double click opens the overlay;
             // Escape puts its text back into the field.
             f.DBEditFileName_->setFixedWidth(20);
             QApplication::processEvents();
             QTest::mouseDClick(f.DBEditFileName_, Qt::LeftButton);
             QPlainTextEdit* memo = f.DBEditFileName_->Overlay();
             ASSERT_NE(memo, nullptr);
             memo->setPlainText(QStringLiteral("A; Brown; Novak"));
             QTest::keyClick(memo, Qt::Key_Escape);
         },
         {"0:A", "1:Brown", "2:Novak"}},
    };
    for (const Case& k : cases) {
        AuthorsCatalogue c({QStringLiteral("A"), QStringLiteral("Brown")});
        k.change(c.form);
        c.form.DBNavigatorFS->ButtonOf(TDBNavigator::nbNext)->click();
        EXPECT_EQ(c.form.DBEditFileName_->text(), QStringLiteral("Other")) << k.name;
        EXPECT_EQ(c.Rows(c.doc), k.after) << k.name;
        EXPECT_EQ(c.Rows(c.other), QStringList{QStringLiteral("0:Other")}) << k.name;
    }
}

TEST(AuthorsField, InASetWithoutDocumentsItIsEmptyAndWritesNothing) {
    AuthorsCatalogue c({QStringLiteral("A"), QStringLiteral("B")});
    // With an empty set current, the field is empty and read-only.
    c.form.I_newSetClick();  // an empty set becomes current
    TDBdelimEdit* e = c.form.DBEditFileName_;
    EXPECT_EQ(e->text(), QString());
    EXPECT_TRUE(e->isReadOnly());
    // Keys are refused by the read-only field. TypeAndLeave goes round that with setText, yet
    // nothing is written.
    QTest::keyClicks(e, QStringLiteral("Stranger"));
    c.TypeAndLeave(QStringLiteral("Stranger"));
    EXPECT_EQ(c.Rows(c.doc), (QStringList{QStringLiteral("0:A"), QStringLiteral("1:B")}));
    EXPECT_EQ(c.Value(QStringLiteral("SELECT count(*) FROM t06_author WHERE Author_06 = 'Stranger'")).toInt(), 0);

    // Back in the set with documents the field is editable again.
    c.form.TableSet->First();
    EXPECT_FALSE(e->isReadOnly());
    EXPECT_EQ(e->text(), QStringLiteral("A; B"));
}

// With a limit of 3, four names give the first name and the suffix; with a limit of 4 they are
// joined whole.
TEST(AuthorsField, ItemsTextShortensLongLists) {
    AuthorsCatalogue c({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    EXPECT_EQ(c.form.DBEditFileName_->ItemsText(3, QStringLiteral(" et al.")), QStringLiteral("A et al."));
    EXPECT_EQ(c.form.DBEditFileName_->ItemsText(4, QStringLiteral(" et al.")), QStringLiteral("A; B; C; D"));
}

TEST(AuthorsField, ALongLineOpensTheOverlayAndEscapeBringsItsTextBack) {
    AuthorsCatalogue c({QStringLiteral("A")});
    TDBdelimEdit* e = c.form.DBEditFileName_;
    c.form.show();
    e->setFixedWidth(120);
    QApplication::processEvents();
    const QString line = QStringLiteral("Novak, Jan; Svoboda, Petr; Dvorak, Karel; Cerny, Josef");
    e->setText(line.chopped(1));
    // The typed key lengthens the line past the field's width, which opens the overlay over it.
    QTest::keyClick(e, Qt::Key_F);  // typed: the line no longer fits
    QPlainTextEdit* memo = e->Overlay();
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isVisible());
    // The number of lines is the text width over 120, rounded up: e.g. 300 pixels give (300 + 119)
    // / 120 = 3. The overlay's height is that many lines plus the field's own height.
    const int lines = (c.form.fontMetrics().horizontalAdvance(e->text()) + 119) / 120;
    EXPECT_GT(lines, 1);
    EXPECT_EQ(memo->height(), c.form.fontMetrics().height() * lines + e->height());
    EXPECT_EQ(memo->width(), 120);

    memo->setPlainText(line + QStringLiteral("; Bily, Adam"));
    // Escape hides the overlay and copies its text into the field, which becomes modified and
    // takes the base colour checked below.
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_FALSE(memo->isVisible());
    EXPECT_EQ(e->text(), line + QStringLiteral("; Bily, Adam"));
    EXPECT_TRUE(e->IsModifiedState());
    EXPECT_EQ(e->palette().color(QPalette::Base), QColor(255, 151, 255));
}

TEST(AuthorsField, SplittingAndJoining) {
    // An empty string gives one empty item. Blanks and tabs around items are trimmed, an empty
    // item between two delimiters is kept, and a closing delimiter adds none.
    EXPECT_EQ(TDBdelimEdit::SplitItems(QString(), u';'), QStringList{QString()});
    EXPECT_EQ(TDBdelimEdit::SplitItems(QStringLiteral("A;;\tB ;"), u';'),
              (QStringList{QStringLiteral("A"), QString(), QStringLiteral("B")}));
    // Items are joined with the delimiter and a space; no items give an empty string.
    EXPECT_EQ(TDBdelimEdit::JoinItems({QStringLiteral("A"), QStringLiteral("B")}, u';'), QStringLiteral("A; B"));
    EXPECT_EQ(TDBdelimEdit::JoinItems({}, u';'), QString());
}

TEST(AuthorsField, TheDocumentShownAfterTheStartUpShowsItsAuthors) {
    StartupMachine m;
    const QString dir = m.Prepared();
    {
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("prepare"));
        db.SetPath(dir);
        ASSERT_TRUE(db.Open());
        Exec(db, QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('s')"));
        Exec(db, QStringLiteral("INSERT INTO t03_files (Id_01, Name_03) VALUES (1, 'first')"));
        Exec(db, QStringLiteral("INSERT INTO t06_author VALUES (1, 0, 'A'), (1, 1, 'B')"));
        db.Close();
    }
    ScriptedPrompts sp;
    // The OK answers the dialog the start-up shows.
    sp.ModalClick(QStringLiteral("BtnOK"));
    auto form = m.NewWindow();
    ASSERT_TRUE(form->StartUp());
    EXPECT_EQ(form->DBEditFileName_->text(), QStringLiteral("A; B"));
    EXPECT_EQ(form->DBEditFileName_->MasterValue(), 1);
    EXPECT_FALSE(form->DBEditFileName_->isReadOnly());
    StartupMachine::CloseBox(form);
}

namespace {

// The engine's own handle of a catalogue connection.
sqlite3* EngineOf(TDatabase* db) {
    // The driver's handle is cast only when its type name is "sqlite3*"; otherwise there is no
    // handle.
    const QVariant v = db->Connection().driver()->handle();
    return v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(v.constData())
                                                                  : nullptr;
}

// Kills this process with SIGKILL at the n-th row the engine changes or
// the n-th commit it begins, whichever comes first.
int killCountdown = 0;
// One countdown is shared by both hooks, so the n-th row change or commit, whichever comes first,
// kills the process. The lambdas capture nothing, so they convert to the C function pointers the
// hooks take. The commit hook returns 0, which lets the commit go on.
void KillAtPoint(sqlite3* engine, int n) {
    killCountdown = n;
    sqlite3_update_hook(
        engine,
        [](void*, int, const char*, const char*, sqlite3_int64) {
            if (--killCountdown == 0) raise(SIGKILL);
        },
        nullptr);
    sqlite3_commit_hook(
        engine,
        [](void*) {
            if (--killCountdown == 0) raise(SIGKILL);
            return 0;
        },
        nullptr);
}

}  // namespace

// A program killed (kill -9) at any row of an authors change, or as it
// commits, leaves the document with its old authors or its new ones.
TEST(AuthorsField, AProgramKilledAtAnyPointOfAChangeLeavesTheOldOrTheNewAuthors) {
    AuthorsCatalogue c({QStringLiteral("Alpha A."), QStringLiteral("Beta B."), QStringLiteral("Gamma C.")});
    const QStringList oldRows = c.Rows(c.doc);
    const QStringList newRows = {QStringLiteral("0:Delta D."), QStringLiteral("1:Beta B."), QStringLiteral("2:Eta E."),
                                 QStringLiteral("3:Theta T."), QStringLiteral("4:Iota I.")};
    // The parent closes its tables and connection before each fork, so that each child opens its
    // own. The parent reopens only to read the rows once the child is gone.
    ASSERT_TRUE(c.form.PostAndCloseTables());
    c.form.DatabaseWords->Close();
    int point = 1, old = 0;
    for (; point < 40; ++point) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The program: opens the catalogue and changes the authors.
            if (!c.form.DatabaseWords->Open() || !c.form.OpenCatalogueTables()) _exit(2);
            sqlite3* engine = EngineOf(c.form.DatabaseWords);
            if (!engine) _exit(3);
            KillAtPoint(engine, point);
            c.TypeAndLeave(QStringLiteral("Delta D.; Beta B.; Eta E.; Theta T.; Iota I."));
            // Exit 0 only if the write cleared the modified state.
            _exit(c.form.DBEditFileName_->IsModifiedState() ? 4 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(c.form.DatabaseWords->Open());
        const QStringList rows = c.Rows(c.doc);
        c.form.DatabaseWords->Close();
        // A normal exit means the point lay beyond every row change and commit, so the change ran
        // whole and the sweep ends.
        if (WIFEXITED(status)) {
            // The change ran whole before this point.
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(rows, newRows);
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "point " << point;
        // Later points lie in what follows the authors' commit.
        EXPECT_TRUE(rows == oldRows || rows == newRows) << "killed at point " << point << ": "
                                                        << rows.join(u',').toStdString();
        // Kills that leave the old rows fell before the commit took effect.
        if (rows == oldRows) ++old;
    }
    // The kills fell on the rows of the change and on its commit.
    EXPECT_GE(old, 4);
    ASSERT_TRUE(c.form.DatabaseWords->Open());
}
