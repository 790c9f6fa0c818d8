// The find window of a rich-text editor and the character map.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "QtPrinters.h"
#include "DialogAnswers.h"
#include "FCharMap.h"
#include "FFind.h"
#include "LangVer.h"
#include "StringGrid.h"

namespace {

// Tests the find window TFormFind, opened on a QTextEdit by ShowFindDialog, and the single
// character map TFormCharMap held in the FormCharMap global. FindFixture sets LanguageCode to 409
// before creation, which gives the texts the first test expects. It shows a window whose editor
// holds "a word, words" and opens the find window on it. search fills EditStr, and findNext turns
// a "Find next" click into "start+length" of the editor's selection, or "-" when a prompt was
// raised instead. Each "not found" box needs a queued Message answer. The character-map tests
// cover its grid, the display, copying and insertion of the chosen character, its fonts, and how
// it is freed.
struct FindFixture : ::testing::Test {
    QWidget window;
    QTextEdit* editor = nullptr;
    // A QPointer, because the window frees itself on close or with its editor. TearDown then
    // deletes a null pointer, which does nothing.
    QPointer<TFormFind> find;
    void SetUp() override {
        LanguageCode = 409;
        editor = new QTextEdit(&window);
        editor->setPlainText(QStringLiteral("a word, words"));
        window.show();
        find = ShowFindDialog(editor);
    }
    void TearDown() override { delete find.data(); }
    template <typename T> T* part(const char* name) { return find->findChild<T*>(QLatin1String(name)); }
    void search(const QString& text) {
        part<QLineEdit>("EditStr")->setText(text);
    }
    // The selection after a click on "Find next", or "-" when the text was not found.
    QString findNext(ScriptedPrompts& sp) {
        const auto before = sp.Records().size();
        part<QPushButton>("BtnFind")->click();
        // A new record means a prompt, the "not found" message, came instead of a selection.
        if (sp.Records().size() > before) return QStringLiteral("-");
        const QTextCursor c = editor->textCursor();
        // "word" in "a word, words" first starts at 2 with length 4, giving "2+4". The next match
        // starts at 8.
        return QStringLiteral("%1+%2").arg(c.selectionStart()).arg(c.selectedText().size());
    }
};

}  // namespace

TEST_F(FindFixture, TextsComeFromTheLanguageAtCreation) {
    EXPECT_EQ(find->windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(part<QCheckBox>("CB_Word")->text(), QStringLiteral("Whole word"));
    EXPECT_EQ(part<QCheckBox>("CB_Case")->text(), QStringLiteral("Case sensitive"));
    EXPECT_EQ(part<QPushButton>("BtnFind")->text(), QStringLiteral("Find next"));
}

TEST_F(FindFixture, FindsOnwardThenStartsAgainAtTheTop) {
    ScriptedPrompts sp;
    // One OK is queued for the single "not found" box. After that box SearchStart is back at 0, so
    // the fourth click wraps to the first match.
    sp.Message(Prompt::IdOK);
    search(QStringLiteral("word"));
    EXPECT_EQ(findNext(sp), QStringLiteral("2+4"));
    EXPECT_EQ(findNext(sp), QStringLiteral("8+4"));
    EXPECT_EQ(findNext(sp), QStringLiteral("-"));
    EXPECT_EQ(sp.Records().last().text, QStringLiteral("String was not found."));
    EXPECT_EQ(find->SearchStart(), 0);
    EXPECT_EQ(findNext(sp), QStringLiteral("2+4"));
}

TEST_F(FindFixture, WholeWordAndCaseOptions) {
    ScriptedPrompts sp;
    search(QStringLiteral("word"));
    part<QCheckBox>("CB_Word")->setChecked(true);
    sp.Message(Prompt::IdOK);
    EXPECT_EQ(findNext(sp), QStringLiteral("2+4"));
    EXPECT_EQ(findNext(sp), QStringLiteral("-"));  // "words" is not the whole word
    part<QCheckBox>("CB_Word")->setChecked(false);
    part<QCheckBox>("CB_Case")->setChecked(true);
    // Case sensitive, "WORD" is not found. Because a miss restarts at the top, the case-blind
    // search that follows finds the match at 2 again.
    search(QStringLiteral("WORD"));
    sp.Message(Prompt::IdOK);
    EXPECT_EQ(findNext(sp), QStringLiteral("-"));
    part<QCheckBox>("CB_Case")->setChecked(false);
    EXPECT_EQ(findNext(sp), QStringLiteral("2+4"));
}

TEST_F(FindFixture, TextAddedAfterOpeningIsNotSearched) {
    ScriptedPrompts sp;
    // Appended after the window opened: the window reports "more" as not found.
    editor->append(QStringLiteral("more words"));
    search(QStringLiteral("more"));
    sp.Message(Prompt::IdOK);
    EXPECT_EQ(findNext(sp), QStringLiteral("-"));
}

TEST_F(FindFixture, LeavingTheSearchTextStartsAtTheTop) {
    ScriptedPrompts sp;
    auto* edit = part<QLineEdit>("EditStr");
    search(QStringLiteral("word"));
    EXPECT_EQ(findNext(sp), QStringLiteral("2+4"));
    // The start after the first match is its end, 2 + 4 = 6.
    ASSERT_EQ(find->SearchStart(), 6);
    // Focus must really enter and then leave the edit, so the window is activated and the test
    // waits on each change. Leaving the edit after its text changed resets the start to 0, so
    // "wor" is found at 2 with length 3.
    QApplication::setActiveWindow(find);
    edit->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 1000));
    search(QStringLiteral("wor"));
    part<QCheckBox>("CB_Case")->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !edit->hasFocus(); }, 1000));
    EXPECT_EQ(find->SearchStart(), 0);
    EXPECT_EQ(findNext(sp), QStringLiteral("2+3"));
}

TEST_F(FindFixture, CancelAndEscapeCloseAndFreeTheWindow) {
    // BitBtn1 and Escape both close the window, which then frees itself. The QPointer shows when
    // that has happened, and qWaitFor allows it to happen later in the event loop.
    part<QPushButton>("BitBtn1")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return find.isNull(); }, 1000));
    find = ShowFindDialog(editor);
    QTest::keyClick(find.data(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return find.isNull(); }, 1000));
}

TEST_F(FindFixture, WindowGoesWithItsEditor) {
    // The find window is freed along with its editor.
    delete editor;
    EXPECT_TRUE(QTest::qWaitFor([&] { return find.isNull(); }, 1000));
}

TEST_F(FindFixture, FreedEditorIsNeverSearched) {
    // A window whose editor is not its parent's child keeps its own life.
    auto* other = new QTextEdit;
    other->setPlainText(QStringLiteral("word"));
    QPointer<TFormFind> lone = new TFormFind;
    lone->SetEditor(other);
    lone->show();
    delete other;
    // The lone window may already be gone once its editor is freed. If not, a search reports the
    // lost editor, and either way the window ends freed.
    if (lone) {
        ScriptedPrompts sp;
        sp.Message(Prompt::IdOK);
        lone->findChild<QLineEdit*>(QStringLiteral("EditStr"))->setText(QStringLiteral("word"));
        lone->BtnFindClick();
        EXPECT_EQ(sp.Records().last().text, QStringLiteral("Error: No connection for finding"));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return lone.isNull(); }, 1000));
}

TEST(Find, WithoutEditorReportsAndCloses) {
    LanguageCode = 409;
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    // Shown with no editor, the window raises one error box captioned "Error", then frees itself.
    QPointer<TFormFind> find = new TFormFind;
    find->show();
    ASSERT_EQ(sp.Records().size(), 1);
    EXPECT_EQ(sp.Records()[0].text, QStringLiteral("Error: No connection for finding"));
    EXPECT_EQ(sp.Records()[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return find.isNull(); }, 1000));
}

// ---- character map ----

TEST(CharMap, GridHoldsTheCodePageFrom16To255) {
    // The first call creates and shows the map. A second call gives back the same window.
    ShowCharMap();
    ASSERT_NE(FormCharMap, nullptr);
    TFormCharMap* first = FormCharMap;
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Map of characters and symbols"));
    auto* grid = first->findChild<TStringGrid*>(QStringLiteral("CharGrid"));
    ASSERT_NE(grid, nullptr);
    // 16 columns by 15 rows hold the 240 codes from 16 to 255, with no fixed cells. Cell (row r,
    // col c) holds code 16 + 16r + c: row 3 col 1 is 65, 'A'; row 12 col 8 is 216, shown as
    // U+0158. Cells takes the column first.
    EXPECT_EQ(grid->ColCount(), 16);
    EXPECT_EQ(grid->RowCount(), 15);
    EXPECT_EQ(grid->FixedRows(), 0);
    EXPECT_EQ(grid->FixedCols(), 0);
    struct Cell { int row, col; QChar ch; };
    for (const Cell& c : {Cell{0, 0, QChar(16)}, Cell{3, 1, u'A'}, Cell{2, 1, u'1'}, Cell{12, 8, QChar(0x0158)},
                          Cell{7, 10, QChar(0x0160)}, Cell{14, 15, QChar(0x02D9)}})
        EXPECT_EQ(grid->Cells(c.col, c.row), QString(c.ch)) << c.row << "," << c.col;
    ShowCharMap();
    EXPECT_EQ(FormCharMap, first);
}

TEST(CharMap, SelectedCharacterIsShownCopiedAndInserted) {
    ShowCharMap();
    TFormCharMap* map = FormCharMap;
    auto* grid = map->findChild<TStringGrid*>(QStringLiteral("CharGrid"));
    auto* insert = map->findChild<QToolButton*>(QStringLiteral("btnInsertInEdit"));
    // Insert stays disabled while there is no target.
    EXPECT_FALSE(insert->isEnabled());
    // Row 12, column 8: code 16 + 192 + 8 = 216, which LabelAlt shows in parentheses.
    grid->setCurrentCell(12, 8);  // Ř
    EXPECT_EQ(map->findChild<QLabel*>(QStringLiteral("LabelPom"))->text(), QStringLiteral("Ř"));
    EXPECT_EQ(map->findChild<QLabel*>(QStringLiteral("LabelAlt"))->text(), QStringLiteral("(216)"));
    map->findChild<QToolButton*>(QStringLiteral("btnCopy"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Ř"));

    QLineEdit line;
    line.setText(QStringLiteral("abcd"));
    // Selects "bc", which the insertion replaces, giving "aŘd".
    line.setSelection(1, 2);
    map->SetTargetControl(&line);
    EXPECT_TRUE(insert->isEnabled());
    // Bound fields learn of the change as of typing.
    int edited = 0;
    QObject::connect(&line, &QLineEdit::textEdited, [&] { ++edited; });
    insert->click();
    EXPECT_EQ(line.text(), QStringLiteral("aŘd"));
    // Exactly one textEdited signal for one insertion.
    EXPECT_EQ(edited, 1);

    QTextEdit memo;
    memo.setPlainText(QStringLiteral("xy"));
    QTextCursor c = memo.textCursor();
    c.setPosition(1);
    memo.setTextCursor(c);
    map->SetTargetControl(&memo);
    // A double click on the grid inserts at a QTextEdit's cursor too: "xy" with the cursor at 1
    // becomes "xŘy".
    map->CharGridDblClick();
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("xŘy"));

    QPushButton notAnEdit;
    // A button is no edit, so insert is disabled, as it is for a null target.
    map->SetTargetControl(&notAnEdit);
    EXPECT_FALSE(insert->isEnabled());
    map->SetTargetControl(nullptr);
    EXPECT_FALSE(insert->isEnabled());

    // A target that is freed is never written to.
    auto* gone = new QLineEdit;
    map->SetTargetControl(gone);
    delete gone;
    // Insert after the target was freed writes nothing, and the target then reads as null.
    map->btnInsertInEditClick();
    EXPECT_EQ(map->TargetControl(), nullptr);
}

TEST(CharMap, FontOfTheGridAndTheLargeCharacter) {
    ShowCharMap();
    QFont f(QStringLiteral("Sans"));
    f.setPointSize(11);
    // The grid takes the 11-point font, while the large character label ends up at 15 points.
    FormCharMap->SetCharFont(f);
    EXPECT_EQ(FormCharMap->findChild<TStringGrid*>(QStringLiteral("CharGrid"))->font().pointSize(), 11);
    EXPECT_EQ(FormCharMap->findChild<QLabel*>(QStringLiteral("LabelPom"))->font().pointSize(), 15);
}

TEST(CharMap, ClosingFreesTheWindowAndEmptiesItsGlobal) {
    ShowCharMap();
    QPointer<TFormCharMap> first = FormCharMap;
    ASSERT_TRUE(first);
    // Closing frees the window, and FormCharMap reads null. ShowCharMap then creates a fresh one,
    // closed again at the end.
    first->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 1000));
    EXPECT_TRUE(FormCharMap.isNull());
    ShowCharMap();
    EXPECT_TRUE(FormCharMap);
    FormCharMap->close();
}
