// Memo windows, the field chooser and the character-code window on a real
// SQLite table.
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "BrowserFixture.h"
#include "DBControls.h"
#include "FFieldWindows.h"

namespace {

// Each test gets a filled database, the table "docs.db" opened on it and a data source bound to
// that table; the source is bound only after Open succeeds, so the windows see a table with a
// current record.
struct FieldWindows : ::testing::Test {
    FieldWindows() {
        base.Fill();
        table.SetDatabase(&base.db);
        table.SetTableName(QStringLiteral("docs.db"));
        EXPECT_TRUE(table.Open());
        source.SetDataSet(&table);
    }
    BrowserDb base;
    TSqlTable table;
    TDataSource source;
};

// Each character becomes its code right-aligned in four columns, so "A b" gives "  65  32  98"; an
// empty text gives an empty line.
TEST(TextFieldCodes, CodeLines) {
    struct Case {
        QString text, codes;
    } cases[] = {
        {QStringLiteral("A b"), QStringLiteral("  65  32  98")},
        {QStringLiteral("č"), QStringLiteral(" 232")},
        {QStringLiteral("Žž§"), QStringLiteral(" 142 158 167")},
        {QString(), QString()},
    };
    // The input text is printed with a failure so the failing case can be told apart.
    for (const Case& c : cases) EXPECT_EQ(TFormTextFieldAnalyze::CodeLine(c.text), c.codes) << c.text.toStdString();
}

TEST_F(FieldWindows, CodeWindowFollowsRecordAndSelection) {
    TFormTextFieldAnalyze* w = ShowTextFieldAnalyze(&source, table.FieldByName(QStringLiteral("Name_03")), QPoint(30, 40));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Text field analyze [Name_03]"));
    // The first record's Name_03 holds a tab between "a" and "b", so its codes are 97, 9 and 98.
    EXPECT_EQ(w->Memo->toPlainText(), QStringLiteral("  97   9  98"));
    table.Next();
    // Moving to the next record rebuilds the code line from that record's text.
    EXPECT_EQ(w->Memo->toPlainText(), TFormTextFieldAnalyze::CodeLine(QStringLiteral("žluť")));
    // Two characters from the third select code characters 9 to 16.
    w->DBEdit->setSelection(2, 2);
    w->FollowSelection();
    // Every character takes four columns, so characters 2 and 3 map to columns 2*4=8 up to
    // (2+2)*4=16.
    EXPECT_EQ(w->Memo->textCursor().selectionStart(), 8);
    EXPECT_EQ(w->Memo->textCursor().selectionEnd(), 16);
    // No selection: the code of the character after the caret.
    w->DBEdit->setCursorPosition(1);
    w->FollowSelection();
    // With the caret at 1, the selection covers columns 1*4=4 to 8.
    EXPECT_EQ(w->Memo->textCursor().selectionStart(), 4);
    EXPECT_EQ(w->Memo->textCursor().selectionEnd(), 8);
    // A key released in the edit moves the selection too.
    w->DBEdit->setCursorPosition(0);
    QTest::keyClick(w->DBEdit, Qt::Key_Right, Qt::ShiftModifier);
    // Shift+Right from position 0 selects the first character of the second record, whose four
    // columns are " 158".
    EXPECT_EQ(w->Memo->textCursor().selectedText(), QStringLiteral(" 158"));
    // Each call opens another window.
    TFormTextFieldAnalyze* second = ShowTextFieldAnalyze(&source, table.FieldByName(QStringLiteral("Name_03")), QPoint());
    // These windows are not shared, and the caller deletes each one itself.
    EXPECT_NE(second, w);
    delete second;
    delete w;
}

TEST_F(FieldWindows, MemoWindowsOnePerSourceAndField) {
    // A second table over the same data, with its own data source, is used to check that memo
    // windows are keyed by the source as well as the field.
    TSqlTable other;
    other.SetDatabase(&base.db);
    other.SetTableName(QStringLiteral("docs"));
    ASSERT_TRUE(other.Open());
    TDataSource otherSource;
    otherSource.SetDataSet(&other);

    ShowMemoField(&source, table.FieldByName(QStringLiteral("Title_03")));
    // QPointer becomes null when the window is deleted, which the later checks rely on.
    QPointer<TFormMemoField> first = FormMemoField;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("[Title_03]"));
    EXPECT_EQ(first->DBMemo->toPlainText(), QStringLiteral("First\nline"));
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    // The same field asked for again: the same window.
    ShowMemoField(&source, table.FieldByName(QStringLiteral("TITLE_03")));
    EXPECT_EQ(MemoWindowCount(), 1);
    EXPECT_EQ(FormMemoField, first);
    ShowMemoField(&otherSource, other.FieldByName(QStringLiteral("Title_03")));
    EXPECT_EQ(MemoWindowCount(), 2);
    QPointer<TFormMemoField> second = FormMemoField;
    EXPECT_NE(second, first);

    table.Next();
    EXPECT_EQ(first->DBMemo->toPlainText(), QStringLiteral("Second"));

    // Only the windows of this source are closed; they are deleted later, so posted deferred
    // deletes must be run before checking the pointers.
    CloseMemoWindows(&source);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(MemoWindowCount(), 1);
    // Closed by the user: the pair leaves the list.
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);
    EXPECT_EQ(MemoWindowCount(), 0);
}

TEST_F(FieldWindows, ChooserOffersTheKindsAsked) {
    TFieldKinds kinds;
    kinds.types = {TFieldType::String, TFieldType::Integer, TFieldType::Float, TFieldType::Boolean, TFieldType::Date,
                   TFieldType::DateTime};
    TFormSelectField f;
    f.Setup(QStringLiteral("Fields"), &table, kinds);
    QStringList offered;
    for (int i = 0; i < f.ListBox->count(); ++i) offered << f.ListBox->item(i)->text();
    // No memo, blob or auto-increment field.
    EXPECT_EQ(offered, QStringList({QStringLiteral("Name_03"), QStringLiteral("Year_03"), QStringLiteral("Score"),
                                    QStringLiteral("Done"), QStringLiteral("Day")}));
    // OK stays disabled until at least one item is selected.
    EXPECT_FALSE(f.BtnOK->isEnabled());
    f.ListBox->setSelectionMode(QAbstractItemView::MultiSelection);
    f.ListBox->item(1)->setSelected(true);
    EXPECT_TRUE(f.BtnOK->isEnabled());
    f.BtnClearClick();
    EXPECT_FALSE(f.BtnOK->isEnabled());
    f.BtnSelAllClick();
    EXPECT_EQ(f.Selected().size(), 5);

    TFieldKinds all;
    all.types = {TFieldType::Unknown};
    // The Unknown kind offers every field, and calling Setup again clears the earlier choice.
    f.Setup(QStringLiteral("All"), &table, all);
    EXPECT_EQ(f.ListBox->count(), table.FieldCount());
    EXPECT_FALSE(f.BtnOK->isEnabled());
}

TEST_F(FieldWindows, SelectFieldsGivesChoiceInListOrderOrNothing) {
    // This table has only an auto-increment key, a memo and a blob, so nothing of the String or
    // Integer kinds is offered.
    base.Exec("CREATE TABLE memos (Id INTEGER PRIMARY KEY AUTOINCREMENT, Note TEXT, Data BLOB)");
    TSqlTable memos;
    memos.SetDatabase(&base.db);
    memos.SetTableName(QStringLiteral("memos"));
    ASSERT_TRUE(memos.Open());
    TFieldKinds kinds;
    kinds.types = {TFieldType::String, TFieldType::Integer};

    // The guard runs this callback on the modal dialog and passes on the result it returns.
    base.guard.Modal([](QDialog* d) {
        auto* f = qobject_cast<TFormSelectField*>(d);
        EXPECT_EQ(f->ListBox->count(), 0);
        EXPECT_FALSE(f->BtnOK->isEnabled());
        EXPECT_FALSE(f->BtnSelAll->isHidden());
        f->BtnCancel->click();
        return d->result();
    });
    // Cancel makes SelectFields return no value.
    EXPECT_FALSE(SelectFields(QStringLiteral("Memo only"), &memos, kinds));

    base.guard.Modal([](QDialog* d) {
        auto* f = qobject_cast<TFormSelectField*>(d);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Pick"));
        // Items are selected in reverse order, yet the result follows list order.
        f->ListBox->item(1)->setSelected(true);
        f->ListBox->item(0)->setSelected(true);
        f->BtnOK->click();
        return d->result();
    });
    auto chosen = SelectFields(QStringLiteral("Pick"), &table, kinds);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, QStringList({QStringLiteral("Name_03"), QStringLiteral("Year_03")}));
    // The global dialog pointer is cleared once the dialog has closed.
    EXPECT_FALSE(FormSelectField);

    base.guard.ModalClick(QStringLiteral("BtnCancel"));
    EXPECT_FALSE(SelectFields(QStringLiteral("Pick"), &table, kinds));
}

}  // namespace
