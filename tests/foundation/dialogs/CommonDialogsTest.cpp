// The number prompt, the directory prompt and the case choice, answered
// through their components.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "DialogAnswers.h"
#include "FInput.h"
#include "FSelectCase.h"
#include "FSelectDirectory.h"
#include "TestSupport.h"

using answers::answerDirectory;
using answers::chooseCase;

// Drives InputInteger, AskDirectory, LongestExistingDirectory, SelectCase, SelectCaseEx,
// DelimitedTextItems and QuotedDelimitedText through a ScriptedPrompts script instead of a user.
// Each Modal step receives the real dialog, finds its parts by object name, types or clicks, and
// returns the dialog's result, as exec would. Message, Folder and Input steps answer the prompts
// raised from inside that dialog or after it, in the order they come. Records() then lists every
// prompt in order, the outer dialog first, so index 1 is the first nested or following prompt.
// Each case builds its own ScriptedPrompts so answers and records do not carry over.
TEST(InputInteger, AnswersAndConversionErrors) {
    struct Case {
        const char* typed;  // nullptr: left as it is
        const char* button;
        int result;
        const char* error;  // the message shown, if any
    };
    // Without typing, OK gives the default 2 and Cancel gives -1, even over typed text. " -7 "
    // shows surrounding spaces are accepted, while "99999999999" lies outside int and fails like
    // "abc" or an empty edit, giving -1 and an error box.
    const QList<Case> cases = {
        {nullptr, "BtnOK", 2, nullptr},
        {nullptr, "BtnCancel", -1, nullptr},
        {"42", "BtnOK", 42, nullptr},
        {" -7 ", "BtnOK", -7, nullptr},
        {"42", "BtnCancel", -1, nullptr},
        {"abc", "BtnOK", -1, "'abc' is not a valid integer value"},
        {"", "BtnOK", -1, "'' is not a valid integer value"},
        {"99999999999", "BtnOK", -1, "'99999999999' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        ScriptedPrompts sp;
        QString title, shown;
        // Title and text are read before anything is typed, so shown proves the default 2 is
        // placed in Edit1 as text.
        sp.Modal([&](QDialog* d) {
            title = d->windowTitle();
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            shown = edit->text();
            if (c.typed) edit->setText(QLatin1String(c.typed));
            d->findChild<QPushButton*>(QLatin1String(c.button))->click();
            return d->result();
        });
        // The error box comes after the dialog closes, so its OK is queued after the Modal step,
        // and only for the failing cases.
        if (c.error) sp.Message(Prompt::IdOK);
        EXPECT_EQ(InputInteger(QStringLiteral("Pause"), 2), c.result) << c.typed;
        EXPECT_EQ(title, QStringLiteral("Pause"));
        EXPECT_EQ(shown, QStringLiteral("2"));
        if (c.error) {
            // Two records: the input dialog itself, then the error message.
            ASSERT_EQ(sp.Records().size(), 2);
            EXPECT_EQ(sp.Records()[1].text, QLatin1String(c.error));
            EXPECT_EQ(sp.Records()[1].caption, QStringLiteral("Error"));
        }
    }
}

TEST(AskDirectory, StartsAtTheLongestExistingDirectory) {
    TestDir tmp;
    const QString base = tmp.winPath();
    // Each pair is the path given and the directory the dialog is expected to start from. A
    // missing file three levels under base walks back up to base. An empty path, or a path on a
    // drive that is not there, gives an empty start.
    const QList<QPair<QString, QString>> cases = {
        {base + QStringLiteral("no\\such\\dir\\x.txt"), base},
        {base, base},
        {base + QStringLiteral("no"), base},
        {QString(), QString()},
        {QStringLiteral("Q:\\no\\such\\dir"), QString()},  // a drive that is not there
    };
    for (const auto& c : cases) {
        ScriptedPrompts sp;
        QString started, caption;
        // Answers OK with an empty text and notes the start directory and caption the dialog was
        // given.
        sp.Modal(answerDirectory({}, false, &started, &caption));
        QString dir = QStringLiteral("old");
        AskDirectory(c.first, QStringLiteral("Search for files in directory"), dir);
        EXPECT_EQ(started, c.second) << c.first.toStdString();
        EXPECT_EQ(caption, QStringLiteral("Search for files in directory"));
    }
    // Asked directly, no part of a path on a missing drive exists, so the result is empty.
    EXPECT_EQ(LongestExistingDirectory(QStringLiteral("Q:\\a\\b\\c")), QString());
}

TEST(AskDirectory, OkGivesTheTextCancelGivesNothing) {
    TestDir tmp;
    QString dir;
    {
        ScriptedPrompts sp;
        // A directory that does not exist is given back as typed.
        sp.Modal(answerDirectory(QStringLiteral("Q:\\new\\place")));
        AskDirectory(tmp.winPath(), QStringLiteral("Common QRX directory"), dir);
        EXPECT_EQ(dir, QStringLiteral("Q:\\new\\place"));
    }
    {
        ScriptedPrompts sp;
        // The true argument cancels. dir still held "Q:\\new\\place" from the first block and
        // comes back empty, so Cancel clears it rather than keeping it.
        sp.Modal(answerDirectory(QStringLiteral("ignored"), true));
        AskDirectory(tmp.winPath(), QStringLiteral("Common QRX directory"), dir);
        EXPECT_EQ(dir, QString());
    }
}

TEST(AskDirectory, FolderButtonsReplaceTheEditOnlyWithAChoice) {
    TestDir tmp;
    ScriptedPrompts sp;
    QStringList seen;
    sp.Modal([&](QDialog* d) {
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("EditDir"));
        d->findChild<QToolButton*>(QStringLiteral("btnSelect1"))->click();
        seen << edit->text();
        d->findChild<QToolButton*>(QStringLiteral("btnSelect2"))->click();
        seen << edit->text();
        d->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
        return d->result();
    });
    // One answer per folder button, in click order. The first picker's choice replaces the edit
    // text. The second picker's empty answer leaves the edit as it was, which seen records.
    sp.Folder(QStringLiteral("Z:\\picked\\")).Folder(QString());
    QString dir;
    AskDirectory(tmp.winPath(), QStringLiteral("Pick"), dir);
    EXPECT_EQ(seen, QStringList({"Z:\\picked\\", "Z:\\picked\\"}));
    EXPECT_EQ(dir, QStringLiteral("Z:\\picked\\"));
    // Records: [0] the dialog, [1] the first picker with the dialog's caption starting at the
    // given directory, [2] the second picker with its own caption starting at the edit's current
    // text.
    ASSERT_EQ(sp.Records().size(), 3);
    EXPECT_EQ(sp.Records()[1].caption, QStringLiteral("Pick"));
    EXPECT_EQ(sp.Records()[1].text, tmp.winPath());
    EXPECT_EQ(sp.Records()[2].caption, QStringLiteral("Application data directory"));
    EXPECT_EQ(sp.Records()[2].text, QStringLiteral("Z:\\picked\\"));
}

// A directory typed or pasted the Linux way is handed on as its address,
// and the folder buttons start from it.
TEST(AskDirectory, ALinuxPathTypedIsAnAddress) {
    TestDir tmp;
    tmp.mkdir(QStringLiteral("scans/data"));
    // The expected result is the same directory in Windows form, with a trailing backslash where
    // the typed one had a slash.
    const QString typed = tmp.file(QStringLiteral("scans/data")) + u'/';
    QString dir;
    {
        ScriptedPrompts sp;
        sp.Modal(answerDirectory(typed));
        AskDirectory(tmp.winPath(), QStringLiteral("Search for files in directory"), dir);
        EXPECT_EQ(dir, tmp.winFile(QStringLiteral("scans/data")) + u'\\');
    }
    {
        ScriptedPrompts sp;
        sp.Modal([&](QDialog* d) {
            // The spaces around the Linux path are trimmed. The path maps to "Z:\\srv\\scans",
            // where the picker starts, and the picker's empty answer leaves it in the edit for OK
            // to give back.
            d->findChild<QLineEdit*>(QStringLiteral("EditDir"))->setText(QStringLiteral(" /srv/scans "));
            d->findChild<QToolButton*>(QStringLiteral("btnSelect1"))->click();
            d->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
            return d->result();
        });
        sp.Folder(QString());
        AskDirectory(tmp.winPath(), QStringLiteral("Pick"), dir);
        // value(1) gives an empty record instead of failing when fewer than two prompts were
        // raised.
        EXPECT_EQ(sp.Records().value(1).text, QStringLiteral("Z:\\srv\\scans"));
        EXPECT_EQ(dir, QStringLiteral("Z:\\srv\\scans"));
    }
}

TEST(SelectCase, DelimitedCaseLists) {
    // Quoted items may hold semicolons and doubled quotes. Outside quotes a space splits like ';',
    // so "a b;c" gives three items. A trailing ';' adds an empty last item, empty input gives
    // none, and an unclosed quote still yields its text.
    const QList<QPair<QString, QStringList>> cases = {
        {"\"Create\";\"Select\";\"Application terminate\"", {"Create", "Select", "Application terminate"}},
        {"a b;c", {"a", "b", "c"}},
        {"\"x;y\";\"say \"\"hi\"\"\"", {"x;y", "say \"hi\""}},
        {" a ; b ", {"a", "b"}},
        {"a;", {"a", ""}},
        {"a;;b", {"a", "", "b"}},
        {"", {}},
        {"\"open", {"open"}},
    };
    for (const auto& c : cases) EXPECT_EQ(DelimitedTextItems(c.first), c.second) << c.first.toStdString();
    const QStringList odd = {"C:\\a b\\", "say \"x\"", "p;q"};
    // Items holding a space and backslashes, quotes, or a semicolon survive quoting and parsing
    // unchanged.
    EXPECT_EQ(DelimitedTextItems(QuotedDelimitedText(odd)), odd);
}

TEST(SelectCase, OkGivesTheChoiceCancelTheDefault) {
    const QString ab = QStringLiteral("\"A\";\"B\"");
    struct Case {
        int def, pick;
        bool cancel;
        int result;
    };
    // Fields: def, pick, cancel, result. Cancel gives back def (1, or -1), OK after picking 0
    // gives 0, and OK with no pick keeps def 0. A def of 5, beyond the two items, preselects
    // nothing and OK then gives -1.
    for (const Case& c : {Case{1, 0, true, 1}, Case{1, 0, false, 0}, Case{0, -1, false, 0}, Case{-1, -1, false, -1},
                          Case{5, -1, false, -1}, Case{-1, -1, true, -1}}) {
        ScriptedPrompts sp;
        QStringList items;
        QString title;
        int preselected = -2;
        sp.Modal([&](QDialog* d) {
            // Read before chooseCase acts, so this is the preselection. Plain SelectCase keeps
            // btnAdd hidden.
            preselected = answers::checkedCase(d);
            EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("btnAdd"))->isVisible());
            return chooseCase(c.pick, c.cancel, &items, &title)(d);
        });
        EXPECT_EQ(SelectCase(nullptr, QStringLiteral("Choice"), QStringLiteral("Pick one"), ab, c.def), c.result)
            << c.def << " " << c.pick << " " << c.cancel;
        EXPECT_EQ(items, QStringList({"A", "B"}));
        EXPECT_EQ(title, QStringLiteral("Pick one"));
        // For two items only a def of 0 or 1 is preselected. Any other def leaves nothing checked
        // (-1).
        EXPECT_EQ(preselected, c.def >= 0 && c.def < 2 ? c.def : -1);
        EXPECT_EQ(sp.Records()[0].caption, QStringLiteral("Choice"));
    }
}

// With adding allowed, btnAdd is shown. Its click raises an input prompt, with the box's caption
// and the text "Add item", answered "C" here. The new case becomes index 2, is checked, and Add is
// hidden. FormSelectCase outlives the closed box, so CaseText can still be read, and gives empty
// for indices outside 0..2.
TEST(SelectCase, AddedCaseIsChosenAndReadableAfterwards) {
    ScriptedPrompts sp;
    bool addHiddenAfter = false;
    int selectedAfterAdd = -2;
    sp.Modal([&](QDialog* d) {
        auto* add = d->findChild<QPushButton*>(QStringLiteral("btnAdd"));
        EXPECT_TRUE(add->isVisible());
        add->click();
        addHiddenAfter = !add->isVisible();
        selectedAfterAdd = answers::checkedCase(d);
        d->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
        return d->result();
    });
    sp.Input(QStringLiteral("C"));
    EXPECT_EQ(SelectCaseEx(nullptr, QStringLiteral("Export"), QStringLiteral("Select table"),
                           QStringLiteral("\"A\";\"B\""), -1, true),
              2);
    EXPECT_EQ(sp.Records()[1].caption, QStringLiteral("Export"));
    EXPECT_EQ(sp.Records()[1].text, QStringLiteral("Add item"));
    EXPECT_TRUE(addHiddenAfter);
    EXPECT_EQ(selectedAfterAdd, 2);
    ASSERT_NE(FormSelectCase, nullptr);
    EXPECT_EQ(FormSelectCase->CaseText(2), QStringLiteral("C"));
    EXPECT_EQ(FormSelectCase->CaseText(0), QStringLiteral("A"));
    EXPECT_EQ(FormSelectCase->CaseText(-1), QString());
    EXPECT_EQ(FormSelectCase->CaseText(3), QString());

    // An empty addition adds nothing and leaves "Add" offered.
    ScriptedPrompts again;
    again.Modal([&](QDialog* d) {
        auto* add = d->findChild<QPushButton*>(QStringLiteral("btnAdd"));
        add->click();
        EXPECT_TRUE(add->isVisible());
        EXPECT_EQ(answers::caseItems(d).size(), 1);
        d->findChild<QPushButton*>(QStringLiteral("BtnCancel"))->click();
        return d->result();
    });
    // The add prompt is cancelled, so one case remains. BtnCancel then returns the default 0.
    again.InputCancel();
    EXPECT_EQ(SelectCaseEx(nullptr, QStringLiteral("X"), {}, QStringLiteral("\" padded \""), 0, true), 0);
    // Cases are kept trimmed.
    EXPECT_EQ(FormSelectCase->CaseText(0), QStringLiteral("padded"));
}

// The prompt service centres the box over the window it belongs to while
// it asks (the session test of prompt places shows where it opens): the
// parent when it is shown, else none, and then the middle of the screen.
TEST(SelectCase, SizedByItsCasesAndLentToItsShownParent) {
    // Eight cases. The checks are lower bounds: at least 223 wide and 8 * 21 + 77 = 245 high.
    QWidget parent;
    parent.setGeometry(100, 100, 800, 600);
    QStringList many;
    for (int i = 0; i < 8; ++i) many << QStringLiteral("case %1").arg(i);
    ScriptedPrompts sp;
    QRect shown;
    QWidget* owner = nullptr;
    auto cancel = [&](QDialog* d) {
        shown = d->frameGeometry();
        owner = d->parentWidget();
        d->findChild<QPushButton*>(QStringLiteral("BtnCancel"))->click();
        return d->result();
    };
    sp.Modal(cancel);
    SelectCase(&parent, QStringLiteral("C"), QStringLiteral("T"), QuotedDelimitedText(many), 0);
    EXPECT_GE(shown.width(), 223);
    EXPECT_GE(shown.height(), 8 * 21 + 77);
    // The first run has the parent not yet shown, so the box runs without an owner.
    EXPECT_EQ(owner, nullptr) << "a parent not shown yet";

    parent.show();
    sp.Modal(cancel);
    SelectCase(&parent, QStringLiteral("C"), QStringLiteral("T"), QuotedDelimitedText(many), 0);
    EXPECT_EQ(owner, &parent);
    ASSERT_TRUE(FormSelectCase);
    // While asking the second time the shown parent owns the box. Afterwards the box is detached
    // again, so deleting parent does not free FormSelectCase.
    EXPECT_EQ(FormSelectCase->parentWidget(), nullptr) << "kept for the next box, not freed with the parent";
}
