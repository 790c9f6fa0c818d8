// The parameters dialog and the chooser of directory macros.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>

#include "FParam.h"
#include "FStandardDirs.h"
#include "PathUnit.h"
#include "ScriptedPrompts.h"
#include "TestSupport.h"

// Each button opens a folder picker at its edit's text; an empty folder counts as a cancel and
// keeps "start". For the new-CD path, a missing folder raises a yes/no question: No leaves the
// edit as it was, and Yes creates the folder and fills it in. The Tables button takes a missing
// folder without asking.
TEST(ParamDialog, DirectoryButtons) {
    TestDir tmp;
    tmp.mkdir("have");
    const QString existing = tmp.winFile("have");
    const QString missing = tmp.winFile("new\\cd");
    struct Case {
        const char* button;
        const char* edit;
        QString folder;  // "" cancels the picker
        int answer;      // to the question whether to create it; 0 when none is asked
        QString expected;
        bool created;
    };
    const Case cases[] = {
        {"BtnTempDir", "EditTempDir", existing, 0, existing, false},
        {"BtnTempDir", "EditTempDir", "", 0, "start", false},
        {"BtnNewCDPath", "EditNewCDPath", missing, Prompt::IdNo, "start", false},
        {"BtnNewCDPath", "EditNewCDPath", missing, Prompt::IdYes, missing, true},
        {"BtnTables", "EditTables", tmp.winFile("other"), 0, tmp.winFile("other"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.folder.toStdString());
        TFormParam form;
        auto* edit = form.findChild<QLineEdit*>(c.edit);
        edit->setText("start");
        ScriptedPrompts sp;
        sp.Folder(c.folder);
        if (c.answer) sp.Message(c.answer);
        form.findChild<QPushButton*>(c.button)->click();
        EXPECT_EQ(sp.Records()[0].text, "start");  // the picker opens at the edit's text
        EXPECT_EQ(sp.Pending(), 0);
        EXPECT_EQ(edit->text(), c.expected);
        // Afterwards a directory exists only where it existed before or was created on Yes.
        EXPECT_EQ(PathUnit::directoryExists(c.folder), c.folder == existing || c.created);
    }
}

// The data path is shown only: it is read-only and skipped by Tab. The scripted click on OK
// accepts the dialog.
TEST(ParamDialog, DataPathIsShownOnly) {
    TFormParam form;
    EXPECT_TRUE(form.EditDataPath->isReadOnly());
    EXPECT_FALSE(form.EditDataPath->focusPolicy() & Qt::TabFocus);
    ScriptedPrompts sp;
    sp.ModalClick("BtnOK");
    EXPECT_EQ(Prompt::RunModal(&form), QDialog::Accepted);
}

// The list offers five macros in a fixed order. A double-click with no current row leaves the
// dialog open, while one on row 4 accepts it with that row's text as SelectedText. The same form
// then runs again, and Cancel rejects it.
TEST(StandardDirs, ChoosingAMacro) {
    TFormStandardDirs form;
    auto* list = form.findChild<QListWidget*>("ListBox1");
    ASSERT_EQ(list->count(), 5);
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    EXPECT_EQ(items, QStringList({"@WorkDir", "@TempDir", "@NewCDPath", "#\\", "#\\..\\"}));

    ScriptedPrompts sp;
    sp.Modal([](QDialog* d) {
        // Nothing chosen yet: a double-click does not close.
        static_cast<TFormStandardDirs*>(d)->ListBox1DblClick();
        EXPECT_TRUE(d->isVisible());
        auto* l = d->findChild<QListWidget*>("ListBox1");
        l->setCurrentRow(4);
        emit l->itemDoubleClicked(l->item(4));
        return d->result();
    });
    EXPECT_EQ(Prompt::RunModal(&form), QDialog::Accepted);
    EXPECT_EQ(form.SelectedText(), "#\\..\\");

    sp.ModalClick("BtnCancel");
    EXPECT_EQ(Prompt::RunModal(&form), QDialog::Rejected);
}
