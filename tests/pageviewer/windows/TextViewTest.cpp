// The page text window: reading and saving page texts in their encodings,
// the questions of a save and what the control panel hears of it, the
// editing commands, the insert buttons and "MemoPanel.ini".
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTextCursor>
#include <memory>

#include "AppDirs.h"
#include "Cp1250.h"
#include "FTextView.h"
#include "PathUnit.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "TestSupport.h"

namespace {

// The control panel as a log of what the window told it.
class RecordingPanel : public ITextViewPanel {
public:
    void DeleteInSession(const QString& FileName) override { calls << QStringLiteral("delete ") + FileName; }
    void UploadToSession(const QString& FileName) override { calls << QStringLiteral("upload ") + FileName; }
    bool PanelVisible() const override { return visible; }
    void FocusPanel() override { calls << QStringLiteral("focus"); }
    QStringList calls;
    bool visible = true;
};

QByteArray Cp(const char16_t* text) { return Cp1250::encode(QString::fromUtf16(text)); }
QByteArray U8(const char16_t* text) { return QString::fromUtf16(text).toUtf8(); }

class TextView : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    // A test that leaves a changed text behind has looked at it already.
    void TearDown() override {
        if (view) view->Memo1->document()->setModified(false);
    }
    void Open() {
        view = std::make_unique<TFormTextView>();
        view->SetPanel(&panel);
    }
    // The text of a page shown in the window.
    QString Show(const QString& name) {
        view->ShowPageText(10, 10, dir.winFile(name));
        return Text();
    }
    // The memo's text as it is saved (toPlainText would make a no-break
    // space a blank).
    QString Text() const { return view->PageText().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    void Type(const QString& text) {
        QTextCursor c = view->Memo1->textCursor();
        c.movePosition(QTextCursor::End);
        c.insertText(text);
    }
    void Select(int from, int to) {
        QTextCursor c = view->Memo1->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        view->Memo1->setTextCursor(c);
    }
    QString Question(int id, const QString& name) const {
        return QString::fromLatin1(id == 400 ? "Delete the text file " : "Save changes in the text file ") +
               dir.winFile(name) + u'?';
    }

    TestDir dir;
    RecordingPanel panel;
    ScriptedPrompts sp;
    std::unique_ptr<TFormTextView> view;
};

}  // namespace

// Each file is read by the one rule and saved in the encoding it was read
// in; a text code page 1250 cannot hold goes to UTF-8, never to "?".
TEST_F(TextView, EditedTextsKeepTheirEncoding) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char16_t* shown;
        const char16_t* typed;
        QByteArray saved;
    } cases[] = {
        {"code page 1250", Cp(u"P\u0159\u00EDli\u0161\r\n"), u"P\u0159\u00EDli\u0161", u" \u010D",
         Cp(u"P\u0159\u00EDli\u0161 \u010D\r\n")},
        {"UTF-8 without a mark", U8(u"\u0158\r\n"), u"\u0158", u"\u010D", U8(u"\u0158\u010D\r\n")},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + U8(u"\u0158\r\nb\r\n"), u"\u0158\nb", u"\u010D",
         "\xEF\xBB\xBF" + U8(u"\u0158\r\nb\u010D\r\n")},
        {"a letter beyond code page 1250", Cp(u"a\r\n"), u"a", u"\u0416", U8(u"a\u0416\r\n")},
        {"a no-break space stays", Cp(u"a\u00A0b\r\n"), u"a\u00A0b", u"!", Cp(u"a\u00A0b!\r\n")},
        {"LF ends become CR LF", "a\nb", u"a\nb", u"", "a\r\nb\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(QStringLiteral("p1.txt"), c.bytes);
        EXPECT_EQ(Show(QStringLiteral("p1.txt")), QString::fromUtf16(c.shown));
        Type(QString::fromUtf16(c.typed));
        view->Memo1->document()->setModified(true);
        sp.Message(Prompt::IdYes);
        view->CloseText();
        EXPECT_EQ(dir.read(QStringLiteral("p1.txt")), c.saved);
        EXPECT_TRUE(view->Memo1->toPlainText().isEmpty());
        EXPECT_FALSE(view->HasPageText());
    }
}

// The questions of a save, and the panel told of it so that a mirrored
// directory follows: an emptied text asks to delete the file, any other to
// save; only No to the delete keeps the session's copy.
TEST_F(TextView, SaveAsksAndTellsThePanel) {
    const QString p1 = dir.winFile(QStringLiteral("p1.txt"));
    struct Case {
        const char* name;
        bool empty;
        int answer;
        QByteArray after;  // "" when the file is gone
        QString call;
    } cases[] = {
        {"400 Yes", true, Prompt::IdYes, "", QStringLiteral("delete ") + p1},
        {"400 No", true, Prompt::IdNo, "old\r\n", QString()},
        {"1440 Yes", false, Prompt::IdYes, "new\r\n", QStringLiteral("upload ") + p1},
        {"1440 No", false, Prompt::IdNo, "old\r\n", QStringLiteral("upload ") + p1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel.calls.clear();
        dir.write(QStringLiteral("p1.txt"), "old\r\n");
        Show(QStringLiteral("p1.txt"));
        view->Memo1->setPlainText(c.empty ? QString() : QStringLiteral("new"));
        view->Memo1->document()->setModified(true);
        sp.Message(c.answer);
        view->CloseText();
        EXPECT_EQ(sp.Texts().last(), Question(c.empty ? 400 : 1440, QStringLiteral("p1.txt")));
        EXPECT_EQ(QFile::exists(dir.file(QStringLiteral("p1.txt"))), !c.after.isEmpty());
        if (!c.after.isEmpty()) {
            EXPECT_EQ(dir.read(QStringLiteral("p1.txt")), c.after);
        }
        EXPECT_EQ(panel.calls, c.call.isEmpty() ? QStringList() : QStringList{c.call});
        EXPECT_FALSE(view->Modified());
    }
    // An emptied text whose file is not there asks nothing.
    Show(QStringLiteral("p9.txt"));
    view->Memo1->document()->setModified(true);
    panel.calls.clear();
    view->CloseText();
    EXPECT_EQ(panel.calls, QStringList{QStringLiteral("delete ") + dir.winFile(QStringLiteral("p9.txt"))});
}

// A write that fails (a full disk) says why, keeps the old file whole and
// the text in the window, still modified; the next page asks again, and No
// lets the text go.
TEST_F(TextView, AFailedSaveKeepsTheTextAndTheOldFile) {
    dir.write(QStringLiteral("p1.txt"), "old text\r\n");
    dir.write(QStringLiteral("p2.txt"), "page two\r\n");
    Show(QStringLiteral("p1.txt"));
    Type(QStringLiteral(" and more"));
    {
        DiskFull full;
        sp.Message(Prompt::IdYes).Message(Prompt::IdOK);
        view->CloseText();
    }
    EXPECT_TRUE(sp.Texts().last().startsWith(QStringLiteral("Cannot save file \"") + dir.winFile(QStringLiteral("p1.txt"))));
    EXPECT_EQ(dir.read(QStringLiteral("p1.txt")), QByteArray("old text\r\n"));
    EXPECT_EQ(view->Memo1->toPlainText(), QStringLiteral("old text and more"));
    EXPECT_TRUE(view->Modified());
    EXPECT_EQ(view->PageTextFile(), dir.winFile(QStringLiteral("p1.txt")));
    EXPECT_TRUE(panel.calls.isEmpty());

    {
        DiskFull full;
        sp.Message(Prompt::IdYes).Message(Prompt::IdOK);
        Show(QStringLiteral("p2.txt"));  // fails again: the text stays
    }
    EXPECT_EQ(view->Memo1->toPlainText(), QStringLiteral("old text and more"));
    sp.Message(Prompt::IdNo);
    EXPECT_EQ(Show(QStringLiteral("p2.txt")), QStringLiteral("page two"));
    EXPECT_EQ(dir.read(QStringLiteral("p1.txt")), QByteArray("old text\r\n"));
    EXPECT_EQ(sp.Pending(), 0);
}

// A page without a text starts empty, so that an unchanged text of the
// page before is never saved into it; typing and saving makes the file.
TEST_F(TextView, APageWithoutTextStartsEmpty) {
    dir.write(QStringLiteral("p1.txt"), "first page\r\n");
    EXPECT_EQ(Show(QStringLiteral("p1.txt")), QStringLiteral("first page"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Text [p1.txt]"));
    EXPECT_EQ(Show(QStringLiteral("p2.txt")), QString());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Text [p2.txt]"));
    Type(QStringLiteral("second"));
    sp.Message(Prompt::IdYes);
    view->CloseText();
    EXPECT_EQ(dir.read(QStringLiteral("p2.txt")), QByteArray("second\r\n"));
    EXPECT_EQ(dir.read(QStringLiteral("p1.txt")), QByteArray("first page\r\n"));
    // Closed, the window has no file: nothing can be typed that would be lost.
    EXPECT_TRUE(view->Memo1->isReadOnly());
    EXPECT_EQ(Show(QStringLiteral("p1.txt")), QStringLiteral("first page"));
    EXPECT_FALSE(view->Memo1->isReadOnly());
}

// Esc saves a changed text after asking, hides the window and gives the
// visible panel the focus.
TEST_F(TextView, EscSavesHidesAndFocusesThePanel) {
    dir.write(QStringLiteral("p1.txt"), "a\r\n");
    Show(QStringLiteral("p1.txt"));
    Type(QStringLiteral("b"));
    sp.Message(Prompt::IdYes);
    QTest::keyClick(view->Memo1, Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(dir.read(QStringLiteral("p1.txt")), QByteArray("ab\r\n"));
    EXPECT_EQ(panel.calls, (QStringList{QStringLiteral("upload ") + dir.winFile(QStringLiteral("p1.txt")),
                                        QStringLiteral("focus")}));
    EXPECT_EQ(view->PageText(), QStringLiteral("ab"));
}

TEST(TextViewSimplify, LineBreaksAndBlanks) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"a \r\nb", u"a b"},        {u"a\r\nb", u"a b"},           {u"a\r\n\r\nb", u"a b"},
        {u"a\u2029b", u"a b"},       {u"a\u2029\u2029b", u"a b"},   {u"a \u2029 b", u"a b"},
        {u"a  b   c", u"a b c"},     {u"abc", u"abc"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TextView::Simplify(QString::fromUtf16(in)), QString::fromUtf16(out)) << QString::fromUtf16(in).toStdString();
}

// In the memo: a selection across lines joins them, fewer than 3 selected
// characters are left alone, and the case commands keep the lines.
TEST_F(TextView, SelectionCommands) {
    dir.write(QStringLiteral("p1.txt"), "ab\r\ncd\r\nef\r\n");
    Show(QStringLiteral("p1.txt"));
    Select(1, 3);  // "b" and the break
    view->Simplify1->trigger();
    EXPECT_EQ(view->Memo1->toPlainText(), QStringLiteral("ab\ncd\nef"));
    Select(0, 5);
    view->BtnSimplify->click();
    EXPECT_EQ(view->Memo1->toPlainText(), QStringLiteral("ab cd\nef"));
    Select(3, 8);  // "cd", the break and "ef"
    view->Uppercase1->trigger();
    EXPECT_EQ(view->Memo1->toPlainText(), QStringLiteral("ab CD\nEF"));
    view->Memo1->setPlainText(QString::fromUtf16(u"\u0160\u00C1rka"));
    Select(0, 5);
    view->Lowercase1->trigger();
    EXPECT_EQ(view->Memo1->toPlainText(), QString::fromUtf16(u"\u0161\u00E1rka"));
}

TEST(TextViewInsert, CodesBecomeCodePageCharacters) {
    const std::pair<const char*, const char16_t*> cases[] = {
        {"#169;", u"\u00A9"}, {"x#65;y#66;", u"xAyB"}, {"#150;", u"\u2013"},
        {"#321;", u"A"},      {"#35;#65;", u"#A"},     {"plain", u"plain"},
    };
    for (const auto& [text, expected] : cases) {
        QString decoded, error;
        EXPECT_TRUE(TextView::DecodeInsertText(QLatin1String(text), decoded, &error)) << text;
        EXPECT_EQ(decoded, QString::fromUtf16(expected)) << text;
    }
    for (const char* bad : {"#x;", "a#12", "#;"}) {
        QString decoded, error;
        EXPECT_FALSE(TextView::DecodeInsertText(QLatin1String(bad), decoded, &error)) << bad;
        EXPECT_TRUE(error.endsWith(QStringLiteral("is not a valid integer value"))) << bad;
    }
}

// Insert buttons sit 2 pixels right of the last control; short texts are
// their own caption, longer ones "+" and the row's count; a click inserts
// (an error inserts nothing); a right press removes the button.
TEST_F(TextView, InsertButtons) {
    EXPECT_EQ(view->FixedButtonCount(), 6);
    EXPECT_EQ(view->ControlCount(), 6);
    const QList<QWidget*> fixed = view->BtnPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const int firstLeft = fixed.last()->x() + fixed.last()->width() + 2;
    const std::pair<const char*, const char*> cases[] = {
        {"#150;", "+7"}, {"ab", "ab"}, {"&", "&&"}, {"#x;", "+10"},
    };
    for (const auto& [text, caption] : cases) view->AddInsertButton(QLatin1String(text));
    const QList<TInsertButton*> buttons = view->InsertButtons();
    ASSERT_EQ(buttons.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buttons[i]->text(), QLatin1String(cases[i].second));
        EXPECT_EQ(buttons[i]->x(), firstLeft + i * 24);
        EXPECT_EQ(buttons[i]->size(), QSize(22, 22));
    }
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("#150;"));
    EXPECT_TRUE(buttons[1]->toolTip().isEmpty());

    dir.write(QStringLiteral("p1.txt"), "ab\r\n");
    Show(QStringLiteral("p1.txt"));
    Select(1, 2);
    buttons[0]->click();
    EXPECT_EQ(view->Memo1->toPlainText(), QString::fromUtf16(u"a\u2013"));
    sp.Message(Prompt::IdOK);
    buttons[3]->click();
    EXPECT_EQ(sp.Texts().last(), QStringLiteral("'x' is not a valid integer value"));
    EXPECT_EQ(view->Memo1->toPlainText(), QString::fromUtf16(u"a\u2013"));

    QTest::mousePress(buttons[3], Qt::RightButton);
    EXPECT_EQ(view->ControlCount(), 9);
    view->AddInsertButton(QStringLiteral("xyz"));
    EXPECT_EQ(view->InsertButtons().last()->text(), QStringLiteral("+10"));
    EXPECT_EQ(view->InsertButtons().last()->x(), firstLeft + 3 * 24);

    // The menu's new button, and the row shown and hidden by its item.
    sp.Input(QStringLiteral("#65;"));
    view->NewInsetButton1->trigger();
    EXPECT_EQ(view->InsertButtons().last()->InsertText(), QStringLiteral("#65;"));
    sp.Input(QString());
    view->NewInsetButton1->trigger();
    EXPECT_EQ(view->ControlCount(), 11);
    EXPECT_TRUE(view->BtnPanel->isHidden());
    view->Showbuttonpanel1->trigger();
    EXPECT_FALSE(view->BtnPanel->isHidden());
    EXPECT_TRUE(view->Showbuttonpanel1->isChecked());
    view->Showbuttonpanel1Click();
    EXPECT_TRUE(view->BtnPanel->isHidden());
}

TEST(TextViewPlace, TheWindowNeverSticksOutRightOrBelow) {
    const QRect screen(0, 30, 1000, 770);  // a panel above
    const QSize size(300, 200);
    const std::pair<QPoint, QPoint> cases[] = {
        {{100, 100}, {100, 100}}, {{700, 600}, {700, 600}}, {{701, 100}, {0, 100}},
        {{100, 601}, {100, 30}},  {{900, 700}, {0, 30}},
    };
    for (const auto& [at, expected] : cases)
        EXPECT_EQ(TextView::PlaceOnScreen(screen, size, at), expected) << at.x() << "," << at.y();
}

// On the screen: the window goes where asked, or to the edge of the
// available area; the size the user gave it holds for the run.
TEST_F(TextView, PlacedOnTheScreenUnderThePointWithTheRememberedSize) {
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    view->ShowPageText(avail.x() + 5, avail.y() + 5, dir.winFile(QStringLiteral("p1.txt")));
    EXPECT_EQ(view->pos(), QPoint(avail.x() + 5, avail.y() + 5));
    view->resize(333, 222);
    view->ShowPageText(avail.right() - 10, avail.bottom() - 10, dir.winFile(QStringLiteral("p1.txt")));
    EXPECT_EQ(view->pos(), avail.topLeft());
    view.reset();
    Open();
    view->ShowPageText(avail.x(), avail.y(), dir.winFile(QStringLiteral("p1.txt")));
    EXPECT_EQ(view->size(), QSize(333, 222));
}

// Save as UTF-8 writes no mark; Re-load as UTF-8 shows a file's bytes as
// UTF-8 whatever the rule made of them.
TEST_F(TextView, Utf8Buttons) {
    sp.Message(Prompt::IdOK);
    view->btnUTF8->click();  // no file yet
    EXPECT_EQ(sp.Texts().last(), QStringLiteral("Cannot save file!"));

    dir.write(QStringLiteral("p1.txt"), Cp(u"\u010Dau\r\n"));
    Show(QStringLiteral("p1.txt"));
    view->btnUTF8->click();
    EXPECT_EQ(dir.read(QStringLiteral("p1.txt")), U8(u"\u010Dau\r\n"));
    EXPECT_FALSE(view->Modified());

    // UTF-8 with one stray code page byte reads as code page 1250 by the rule.
    dir.write(QStringLiteral("p2.txt"), U8(u"\u0158") + "\x9A\r\n");
    Show(QStringLiteral("p2.txt"));
    EXPECT_EQ(view->TextEncoding(), TextFile::Encoding::Cp1250);
    view->btnReloadAsUTF8->click();
    EXPECT_EQ(view->Memo1->toPlainText(), QString::fromUtf16(u"\u0158\uFFFD"));
    EXPECT_EQ(view->TextEncoding(), TextFile::Encoding::Utf8);
    EXPECT_FALSE(view->Modified());
}

// "MemoPanel.ini" in the application data directory of Lumivardex.
class MemoPanel : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(PathUnit::toNative(FindAppDataDirectory(QStringLiteral("Lumivardex"))));
        file = PathUnit::toNative(TextView::MemoPanelFile());
    }
    void Write(const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Read() const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList Texts(const TFormTextView& v) const {
        QStringList texts;
        for (const TInsertButton* b : v.InsertButtons()) texts << b->InsertText();
        return texts;
    }
    QString file;
    ScriptedPrompts sp;
};

// The main program reads the row and writes it back line for line, its
// changes included, in the file's code page.
TEST_F(MemoPanel, MainProgramRewritesTheRow) {
    Write(Cp(u"visible=1\r\nbtncount=8\r\nbtn1=#169;\r\nbtn2=ab\r\n"));
    {
        TFormTextView v;
        EXPECT_FALSE(v.BtnPanel->isHidden());
        EXPECT_TRUE(v.Showbuttonpanel1->isChecked());
        EXPECT_EQ(Texts(v), (QStringList{QStringLiteral("#169;"), QStringLiteral("ab")}));
        EXPECT_EQ(v.InsertButtons().value(0)->text(), QStringLiteral("+7"));
        v.AddInsertButton(QString::fromUtf16(u"\u010D"));
    }
    EXPECT_EQ(Read(), Cp(u"visible=1\r\nbtncount=9\r\nbtn1=#169;\r\nbtn2=ab\r\nbtn3=\u010D\r\n"));
    {
        TFormTextView v;
        v.Showbuttonpanel1Click();
    }
    EXPECT_EQ(Read(), Cp(u"visible=0\r\nbtncount=9\r\nbtn1=#169;\r\nbtn2=ab\r\nbtn3=\u010D\r\n"));
}

// A value that is not a number is reported once and takes its default
// (row hidden, no buttons); the window still opens, and a row left as it
// was read leaves the damaged file for the user to mend.
TEST_F(MemoPanel, DamagedValuesFallBackToTheDefaults) {
    struct Case {
        const char* name;
        QByteArray file;
        bool shown;
        int buttons;
        const char* error;
    } cases[] = {
        {"visible", "visible=yes\r\nbtncount=7\r\nbtn1=q\r\n", false, 1, "'yes' is not a valid integer value"},
        {"btncount", "visible=1\r\nbtncount=seven\r\nbtn1=q\r\n", true, 0, "'seven' is not a valid integer value"},
        {"both", "visible=x\r\nbtncount=y\r\n", false, 0, "'x' is not a valid integer value"},
        {"a count beyond the file", "visible=0\r\nbtncount=99999999\r\nbtn1=q\r\n", false, 3, nullptr},
        {"the least integer", "visible=0\r\nbtncount=-2147483648\r\nbtn1=q\r\n", false, 0,
         "'-2147483648' is not a valid integer value"},
        {"past the integers", "visible=0\r\nbtncount=2147483648\r\n", false, 0,
         "'2147483648' is not a valid integer value"},
        {"an exponent", "visible=0\r\nbtncount=1e9\r\n", false, 0, "'1e9' is not a valid integer value"},
        {"digits and letters", "visible=0\r\nbtncount=12abc\r\n", false, 0, "'12abc' is not a valid integer value"},
        {"no buttons at all", "visible=-1\r\nbtncount=-1\r\nbtn1=q\r\n", false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.file);
        if (c.error) sp.Message(Prompt::IdOK);
        {
            TFormTextView v;
            EXPECT_EQ(!v.BtnPanel->isHidden(), c.shown);
            EXPECT_EQ(v.InsertButtons().size(), c.buttons);
            if (c.error) {
                EXPECT_EQ(sp.Texts().last(), TextView::MemoPanelFile() + u'\n' + QLatin1String(c.error));
            }
        }
        if (c.error) {
            EXPECT_EQ(Read(), c.file);
        }
        EXPECT_EQ(sp.Pending(), 0);
    }
}

// A row wider than any screen, as a file that grew by generated lines has
// it (mixed-case names, a repeated line): the first buttons are shown, a
// note says so once, and rewriting the file drops none of the others.
TEST_F(MemoPanel, ARowWiderThanAnyScreenIsCutWithANoteAndKeptWhole) {
    const int buttons = 2500;
    QByteArray bytes = "Visible=1\r\nBtnCount=" + QByteArray::number(6 + buttons) + "\r\n";
    for (int i = 1; i <= buttons; ++i) bytes += "Btn" + QByteArray::number(i) + "=#" + QByteArray::number(i) + ";\r\n";
    bytes += "btn1=a later line of the same name\r\n";
    Write(bytes);
    sp.Message(Prompt::IdOK);
    {
        TFormTextView v;
        ASSERT_EQ(v.InsertButtons().size(), TextView::MaxInsertButtons);
        EXPECT_EQ(v.InsertButtons().first()->InsertText(), QStringLiteral("#1;"));
        EXPECT_EQ(v.InsertButtons().last()->InsertText(), QStringLiteral("#%1;").arg(TextView::MaxInsertButtons));
        EXPECT_EQ(v.ControlCount(), 6 + TextView::MaxInsertButtons);
        // The row's buttons stand side by side, the last one right of the others.
        const QWidget* last = v.InsertButtons().last();
        EXPECT_EQ(last->x(), v.InsertButtons().first()->x() + (TextView::MaxInsertButtons - 1) * (last->width() + 2));
        ASSERT_EQ(sp.Records().size(), 1);
        EXPECT_EQ(sp.Records()[0].kind, ScriptedPrompts::Kind::Message);
        EXPECT_EQ(sp.Texts()[0], TextView::MemoPanelFile() +
                                     QStringLiteral("\nThe row holds 2500 insert buttons, more than a screen can show: "
                                                    "the first 1000 are shown, the others are kept in the file."));
        v.AddInsertButton(QStringLiteral("x"));
    }
    // The row with its new button, then the buttons it did not show.
    QStringList expected{QStringLiteral("visible=1"), QStringLiteral("btncount=%1").arg(6 + buttons + 1)};
    for (int i = 1; i <= TextView::MaxInsertButtons; ++i) expected << QStringLiteral("btn%1=#%1;").arg(i);
    expected << QStringLiteral("btn%1=x").arg(TextView::MaxInsertButtons + 1);
    for (int i = TextView::MaxInsertButtons + 1; i <= buttons; ++i)
        expected << QStringLiteral("btn%1=#%2;").arg(i + 1).arg(i);
    EXPECT_EQ(QString::fromLatin1(Read()), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_EQ(sp.Pending(), 0);
}
