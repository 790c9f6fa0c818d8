// The condition search dialog on a real catalogue: the pickers and the
// value edit, the row buttons, Find and its count, OK, Cancel and the close
// box, the field-value picker on F3, and the whole road from the main
// window's Ctrl+F to the selection walked with F11, in English and Czech.
#include <QAction>
#include <functional>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>

#include "FFieldList.h"
#include "FFindFS.h"
#include "FSKey.h"
#include "LangVer.h"
#include "MainWindowFixture.h"
#include "StringGrid.h"
#include "TestSupport.h"
#include "XSession.h"

namespace {

// Two sets; keywords, a phrase and authors on four documents.
struct FindCatalogue : MainCatalogue {
    FindCatalogue() {
        LanguageCode = 409;
        Insert(QStringLiteral("INSERT INTO t02_disk (Id_02, Driver_02) VALUES (1, 'E:')"));
        Insert(QStringLiteral("INSERT INTO t01_set (Id_01, SetName_01) VALUES (1, 'Physics'), (2, 'Optics')"));
        Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Id_03, Name_03, Year_03) VALUES "
                              "(1, 1, 1, 'Einstein', '1905'), (2, 1, 2, 'Newton', '1704'), "
                              "(1, 1, 3, 'Bohr', '1913'), (2, 1, 4, 'Huygens', '1690')"));
        Insert(QStringLiteral("INSERT INTO t04_keywords VALUES (1, 'light'), (2, 'light'), (3, 'atom'), (4, 'light')"));
        Insert(QStringLiteral("INSERT INTO keyword VALUES ('light'), ('atom'), ('Zeta'), ('beta')"));
        Insert(QStringLiteral("INSERT INTO phrases VALUES ('wave', 'wave theory'), ('theory', 'wave theory')"));
        Insert(QStringLiteral("INSERT INTO t06_author VALUES (1, 1, 'Einstein, A.'), (4, 1, 'Huygens, C.'), "
                              "(2, 1, 'Newton, I.')"));
        Reload();
    }
    ~FindCatalogue() { LanguageCode = 409; }
    int Shown() { return form.TableFile->FieldByName(QStringLiteral("Id_03"))->AsInteger(); }
};

QStringList Items(QListView* list) { return qobject_cast<QStringListModel*>(list->model())->stringList(); }

// A click on a cell of the grid, as the user makes it.
void ClickCell(TFormFindFS& d, int row, int col) {
    d.GridCond->setCurrentCell(row, col);
    d.GridCondClick();
}

// A click on the picker's entry of that text.
void Pick(QListView* list, const QString& text) {
    ASSERT_TRUE(list->isVisible()) << list->objectName().toStdString();
    const int row = static_cast<int>(Items(list).indexOf(text));
    ASSERT_GE(row, 0) << text.toStdString();
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    list->setCurrentIndex(index);
    emit list->clicked(index);
}

void Type(TFormFindFS& d, int row, const QString& value) {
    ClickCell(d, row, 2);
    ASSERT_TRUE(d.EditCond->isVisible());
    d.EditCond->setText(value);
    QTest::keyClick(d.EditCond, Qt::Key_Return);
}

// One condition row filled through the pickers and the edit.
void Condition(TFormFindFS& d, int row, const QString& connective, int field, const QString& value) {
    ClickCell(d, row, 0);
    Pick(d.CondList, connective);
    ClickCell(d, row, 1);
    Pick(d.CondCase, CondSearch::FieldText(field));
    if (field == CondSearch::Keyword) {
        ClickCell(d, row, 2);
        Pick(d.KWList, value);
    } else if (field == CondSearch::Author) {
        ClickCell(d, row, 2);
        Pick(d.AuthorList, value);
    } else {
        Type(d, row, value);
    }
}

struct Dialog {
    explicit Dialog(FindCatalogue& c) : d(c.form.DatabaseWords) {
        d.FormActivate();
        d.show();
    }
    TFormFindFS d;
};

TEST(FindDialog, PickersFillTheGridAndTheEditHoldsTheButtons) {
    FindCatalogue c;
    Dialog w(c);
    TFormFindFS& d = w.d;
    EXPECT_EQ(d.BtnOK->text(), QStringLiteral("OK (0)"));
    EXPECT_EQ(d.GridCond->RowCount(), 2);
    EXPECT_EQ(d.GridCond->RowTexts(1), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(Items(d.KWList), (QStringList{QStringLiteral("atom"), QStringLiteral("beta"), QStringLiteral("light"),
                                            QStringLiteral("Zeta")}));
    EXPECT_EQ(Items(d.PHList), QStringList{QStringLiteral("wave theory")});
    EXPECT_EQ(Items(d.AuthorList).size(), 3);

    Condition(d, 1, QStringLiteral("OR"), CondSearch::Keyword, QStringLiteral("light"));
    EXPECT_EQ(d.GridCond->RowTexts(1), (QStringList{QStringLiteral("OR"), QStringLiteral("Keyword"), QStringLiteral("light")}));
    EXPECT_FALSE(d.KWList->isVisible());

    // A click while a picker is open only closes it.
    ClickCell(d, 1, 0);
    EXPECT_TRUE(d.CondList->isVisible());
    ClickCell(d, 1, 1);
    EXPECT_FALSE(d.CondList->isVisible());
    EXPECT_FALSE(d.CondCase->isVisible());

    // The value edit: the buttons wait for it; a click away drops what was
    // typed and gives them back.
    d.BtnAddClick();
    ClickCell(d, 2, 1);
    Pick(d.CondCase, QStringLiteral("Year"));
    ClickCell(d, 2, 2);
    EXPECT_TRUE(d.EditCond->isVisible());
    EXPECT_EQ(d.EditCond->toolTip(), QStringLiteral("ENTER to confirm, F3 for list"));
    EXPECT_FALSE(d.BtnOK->isEnabled() || d.BtnCancel->isEnabled() || d.BtnFind->isEnabled());
    d.EditCond->setText(QStringLiteral("17"));
    ClickCell(d, 2, 2);
    EXPECT_FALSE(d.EditCond->isVisible());
    EXPECT_TRUE(d.BtnOK->isEnabled() && d.BtnCancel->isEnabled() && d.BtnFind->isEnabled());
    EXPECT_EQ(d.GridCond->Cells(2, 2), QString());
    Type(d, 2, QStringLiteral("17"));
    EXPECT_EQ(d.GridCond->Cells(2, 2), QStringLiteral("17"));
    EXPECT_TRUE(d.BtnFind->isEnabled());
    ClickCell(d, 2, 0);
    Pick(d.CondList, QStringLiteral("AND"));

    d.BtnFindClick();
    EXPECT_EQ(d.BtnOK->text(), QStringLiteral("OK (1)"));
    EXPECT_EQ(d.FoundKeys, QStringList{MakeFSKey(2, 1, 2)});
}

TEST(FindDialog, RowButtonsAndKeys) {
    FindCatalogue c;
    Dialog w(c);
    TFormFindFS& d = w.d;
    d.GridCond->SetCells(2, 1, QStringLiteral("first"));
    d.GridCond->setCurrentCell(1, 2);
    QTest::keyClick(d.GridCond, Qt::Key_Insert, Qt::AltModifier);
    d.BtnAddClick();  // below the current row, which is still the first
    EXPECT_EQ(d.GridCond->RowCount(), 4);
    d.GridCond->SetCells(2, 3, QStringLiteral("last"));
    {
        ScriptedPrompts sp;
        sp.Message(Prompt::IdNo).Message(Prompt::IdYes);
        d.GridCond->setCurrentCell(3, 2);
        d.BtnDelClick();
        EXPECT_EQ(d.GridCond->RowCount(), 4);
        QTest::keyClick(d.GridCond, Qt::Key_Delete, Qt::AltModifier);
        EXPECT_EQ(sp.Texts().value(0), QStringLiteral("Delete selected row?"));
    }
    EXPECT_EQ(d.GridCond->RowCount(), 3);
    EXPECT_EQ(d.GridCond->Cells(2, 1), QStringLiteral("first"));
    {
        // With one condition row left nothing is removed.
        ScriptedPrompts sp;
        sp.Message(Prompt::IdYes).Message(Prompt::IdYes);
        d.GridCond->setCurrentCell(2, 2);
        d.BtnDelClick();
        d.BtnDelClick();
        EXPECT_EQ(d.GridCond->RowCount(), 2);
    }
    d.BtnAddClick();
    d.BtnClearClick();
    EXPECT_EQ(d.GridCond->RowCount(), 2);
    EXPECT_EQ(d.GridCond->RowTexts(1), (QStringList{QStringLiteral("OR"), QString(), QString()}));

    // No condition rows: Find leaves the count as it was.
    d.GridCond->SetRowCount(1);
    d.BtnFindClick();
    EXPECT_EQ(d.BtnOK->text(), QStringLiteral("OK (0)"));
}

TEST(FindDialog, OkCancelAndTheCloseBox) {
    FindCatalogue c;
    {
        Dialog w(c);
        ScriptedPrompts sp;
        sp.Message(Prompt::IdOK);
        w.d.BtnOKClick();  // nothing found: said, and closed all the same
        EXPECT_EQ(sp.Texts(), QStringList{QStringLiteral("No item was selected")});
        EXPECT_EQ(w.d.result(), QDialog::Accepted);
    }
    for (int way = 0; way < 2; ++way) {
        Dialog w(c);
        Condition(w.d, 1, QStringLiteral("OR"), CondSearch::Keyword, QStringLiteral("light"));
        w.d.BtnFindClick();
        ASSERT_EQ(w.d.FoundKeys.size(), 3);
        if (way == 0)
            w.d.BtnCancel->click();
        else
            w.d.close();
        EXPECT_TRUE(w.d.FoundKeys.isEmpty());
    }
}

TEST(FindDialog, F3OffersTheFieldsValues) {
    FindCatalogue c;
    Dialog w(c);
    TFormFindFS& d = w.d;
    d.GridCond->SetCells(1, 1, QStringLiteral("Name"));
    ClickCell(d, 1, 2);
    ScriptedPrompts sp;
    QStringList offered;
    sp.Modal([&offered](QDialog* dialog) {
        auto* picker = qobject_cast<TFormFieldList*>(dialog);
        offered = picker->Values();
        picker->show();
        picker->ListFieldVals->setCurrentIndex(picker->ListFieldVals->model()->index(2, 0));
        picker->BitBtn1->click();
        return picker->result();
    });
    QTest::keyClick(d.EditCond, Qt::Key_F3);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Bohr"), QStringLiteral("Einstein"), QStringLiteral("Huygens"),
                                    QStringLiteral("Newton")}));
    EXPECT_EQ(d.EditCond->text(), QStringLiteral("Huygens"));
    QTest::keyClick(d.EditCond, Qt::Key_Return);
    EXPECT_EQ(d.GridCond->Cells(2, 1), QStringLiteral("Huygens"));
}

TEST(FindDialog, AnEngineErrorIsShown) {
    FindCatalogue c;
    Dialog w(c);
    TFormFindFS& d = w.d;
    Condition(d, 1, QStringLiteral("OR"), CondSearch::Name, QStringLiteral("e"));
    d.BtnAddClick();
    d.GridCond->SetRowTexts(2, {QStringLiteral("AND"), QStringLiteral("Keyword"), QStringLiteral("light")});
    ASSERT_TRUE(c.form.PostAndCloseTables());
    c.Insert(QStringLiteral("DROP TABLE t04_keywords"));
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    d.BtnFindClick();
    EXPECT_EQ(sp.Records().value(0).caption, QStringLiteral("Error"));
    EXPECT_EQ(d.BtnOK->text(), QStringLiteral("OK (3)"));  // as the first row left it
}

// Ctrl+F on the main window, the conditions, Find and OK; the first
// document found is shown and F11 goes on. In Czech as in English.
TEST(FindDialog, FromTheMainWindowThroughTheSelection) {
    for (const quint16 language : {quint16(409), quint16(405)}) {
        FindCatalogue c;
        LanguageCode = language;
        c.form.SetCaptions();
        InstallFindFileSystems(c.form.DatabaseWords);
        c.form.show();
        c.form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&c.form));
        ScriptedPrompts sp;
        sp.Modal([&](QDialog* dialog) {
            auto& d = *qobject_cast<TFormFindFS*>(dialog);
            d.show();
            EXPECT_EQ(d.windowTitle(), LangMessage(782, lfUpperFirst));
            Condition(d, 1, QStringLiteral("OR"), CondSearch::Keyword, QStringLiteral("light"));
            d.BtnAddClick();
            Condition(d, 2, QStringLiteral("NOT"), CondSearch::Author, QStringLiteral("Newton, I."));
            d.BtnFind->click();
            const QString shot = qEnvironmentVariable("LV_SCREENSHOT_FINDFS");
            if (!shot.isEmpty() && language == 409) {
                ClickCell(d, 2, 2);
                QApplication::processEvents();
                d.grab().save(shot);
                ClickCell(d, 2, 2);
            }
            d.BtnOK->click();
            return d.result();
        });
        QTest::keyClick(&c.form, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(sp.Pending(), 0);
        EXPECT_EQ(c.form.SelectionList, (QStringList{MakeFSKey(1, 1, 1), MakeFSKey(2, 1, 4)}));
        EXPECT_EQ(c.Shown(), 1);
        c.form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&c.form));
        QTest::keyClick(&c.form, Qt::Key_F11);
        EXPECT_EQ(c.Shown(), 4);
        EXPECT_EQ(c.form.SelectionIndex, 1);
    }
}

}  // namespace

// The value pickers take typed letters as desktop lists do: the entry that
// begins with them becomes current, whatever their case and however slowly
// they come, and Return takes it. A letter typed on the value cell opens its
// list. Real clicks and keys, through the X server.
SESSION_TEST(FindDialogSession, PickersGoToTheEntryThatBeginsWithTheTypedLetters) {
    FindCatalogue c;
    Dialog w(c);
    TFormFindFS& d = w.d;
    d.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    const auto xdotool = [](const QStringList& args) { QProcess::execute(QStringLiteral("xdotool"), args); };
    // Real events arrive when the X server and the window manager are done.
    const auto waitFor = [](const std::function<bool()>& done) { return SettleUntil(30000, done); };
    const struct {
        int field;
        QListView* list;
        const char* typed;
        int delayMs;
        bool click;
        const char* found;
    } cases[] = {
        {CondSearch::Keyword, d.KWList, "li", 50, true, "light"},
        {CondSearch::Keyword, d.KWList, "Z", 50, true, "Zeta"},
        {CondSearch::Keyword, d.KWList, "be", 700, true, "beta"},  // a slow typist
        {CondSearch::Phrase, d.PHList, "wave", 50, true, "wave theory"},
        {CondSearch::Author, d.AuthorList, "new", 50, true, "Newton, I."},
        {CondSearch::Author, d.AuthorList, "hu", 50, false, "Huygens, C."},  // typed on the cell
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        ClickCell(d, 1, 1);
        Pick(d.CondCase, CondSearch::FieldText(k.field));
        const QRect cell = d.GridCond->visualRect(d.GridCond->model()->index(1, 2));
        const QPoint at = d.GridCond->viewport()->mapToGlobal(cell.center());
        if (k.click) {
            QTest::qWait(QApplication::doubleClickInterval() + 100);  // a click, not a double click
            xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                     QStringLiteral("1")});
            ASSERT_TRUE(waitFor([&] { return k.list->isVisible() && k.list->hasFocus(); }));
        } else {
            d.GridCond->setCurrentCell(1, 2);
            d.GridCond->setFocus();
            ASSERT_TRUE(waitFor([&] { return d.isActiveWindow() && d.GridCond->hasFocus(); }));
            // The X server's input focus follows: typed letters go there.
            ASSERT_TRUE(waitFor([&] {
                QProcess focus;
                focus.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")});
                focus.waitForFinished(5000);
                return focus.readAllStandardOutput().trimmed().toULongLong() == d.winId();
            }));
        }
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(k.delayMs), QString::fromLatin1(k.typed)});
        const QString found = QString::fromUtf8(k.found);
        EXPECT_TRUE(waitFor([&] { return k.list->isVisible() && k.list->currentIndex().data().toString() == found; }))
            << k.list->currentIndex().data().toString().toStdString();
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        EXPECT_TRUE(waitFor([&] { return d.GridCond->Cells(2, 1) == found && !k.list->isVisible(); }));
    }
}

TEST(FindDialog, PickersTakeTypedLettersUnderAWindowManager) {
    if (XSession::InChild()) GTEST_SKIP() << "the session itself";
    XSession x(true);
    if (!x.Failure().isEmpty()) GTEST_SKIP() << x.Failure().toStdString();
    QString out;
    EXPECT_TRUE(x.RunTests(QStringLiteral("FindDialogSession.*"), &out)) << out.toStdString();
}
