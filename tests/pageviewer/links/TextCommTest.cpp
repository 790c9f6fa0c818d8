// Link commands followed in a rich edit, with a real image window.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

#include "Cp1250.h"
#include "LangVer.h"
#include "RichEdit.h"
#include "Rtf.h"
#include "ScriptedPrompts.h"
#include "Shell.h"
#include "TextComm.h"
#include "UAddress.h"
#include "ViewerFixture.h"

namespace {

// Fixture for following link statements in a TRichEdit. SetUp sets the values the link code reads,
// so each test starts from the same state, and it installs a recorder that appends every Shell
// call to calls.
class LinkTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        LanguageCode = 409;
        // Addresses that start with "#\" resolve against this directory. For example, '#\pages\'
        // becomes dir.winPath() followed by pages\, as the expected paths below show.
        RelativeBaseDir = dir.winPath();
        // Cleared so that no test starts with a document name or a permission to change protected
        // text.
        CurrentDocumentName.clear();
        AllowProtectChange = false;
        UseLinkProtection(&edit);
        // Returning true reports each call as handled. MissingFolderAndUnopenedFileAreNamed
        // installs a recorder that returns false, to reach the no-program message.
        Shell::SetRecorder([this](const Shell::Call& call) {
            calls << call;
            return true;
        });
    }
    void TearDown() override {
        // The recorder's lambda captures this, so it is removed before the fixture's own teardown.
        Shell::SetRecorder({});
        ViewerTest::TearDown();
    }
    // The text with every bracketed statement protected, as inserted.
    void Put(const QString& text) {
        edit.clear();
        QTextCursor c(edit.document());
        // The pattern takes an opening bracket and everything up to the first closing one, so an
        // unclosed "[z" stays plain. For "go [x]", "go " is inserted with an empty format and
        // "[x]" with the protected property.
        static const QRegularExpression statement(QStringLiteral("\\[[^\\]]*\\]"));
        qsizetype at = 0;
        for (auto it = statement.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            c.insertText(text.mid(at, m.capturedStart() - at), QTextCharFormat());
            QTextCharFormat p;
            p.setProperty(Rtf::ProtectedProperty, true);
            c.insertText(m.captured(), p);
            at = m.capturedEnd();
        }
        c.insertText(text.mid(at), QTextCharFormat());
        // The inserts mark the edit as modified. Clearing the flag lets a fresh Put count as an
        // unchanged document, which decides whether following a text link asks to save.
        edit.SetModified(false);
    }
    void Follow(int caret, bool quiet = true) {
        // A zero-length selection at the caret, which has to lie within a statement. Follow(4) on
        // "go [Open ..." sits just after the opening bracket.
        edit.SetSel(caret, 0);
        FollowLink(&edit, quiet, nullptr);
    }
    TRichEdit edit;
    QList<Shell::Call> calls;
};

}  // namespace

TEST_F(LinkTest, OpenShowsTheDirectoryWithItsRasterType) {
    dir.mkdir(QStringLiteral("pages"));
    Jpeg(QStringLiteral("pages/p001.jpg"));
    Jpeg(QStringLiteral("pages/p002.jpg"));
    // The command words differ only in case. An unquoted raster type counts as none, like a
    // missing one. The last case gives the folder as an absolute Linux path instead of a "#\"
    // address.
    const struct Case {
        QString statement;
        QString raster;
    } cases[] = {
        {QStringLiteral("[Open · '#\\pages\\','JPG']"), QStringLiteral("JPG")},
        {QStringLiteral("[OPEN · '#\\pages\\','TIF']"), QStringLiteral("TIF")},
        {QStringLiteral("[open · '#\\pages\\']"), QString()},
        {QStringLiteral("[open · '#\\pages\\',JPG]"), QString()},
        // A folder written the Linux way.
        {QStringLiteral("[open · '") + dir.file(QStringLiteral("pages")) + QStringLiteral("','JPG']"), QStringLiteral("JPG")},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.statement.toStdString());
        Put(QStringLiteral("go ") + tc.statement);
        ScriptedPrompts sp;
        // Without a raster type the control panel asks for one.
        if (tc.raster.isEmpty()) sp.Modal([](QDialog*) { return int(Prompt::IdCancel); });
        Follow(4);
        // Zero pending shows that the scripted Cancel was used when no raster type was given.
        EXPECT_EQ(sp.Pending(), 0);
        if (!tc.raster.isEmpty()) {
            EXPECT_EQ(panel->RasterType, tc.raster);
        }
        // Both sides are lowercased. Every form of the folder, the Linux one included, ends as the
        // Windows path with a trailing backslash.
        EXPECT_EQ(panel->PageDirectory.toLower(), (dir.winPath() + QStringLiteral("pages\\")).toLower());
    }
    Put(QStringLiteral("[open · '#\\pages\\','JPG']"));
    Follow(1);
    EXPECT_EQ(Items(), (QStringList{QString(), "p001.jpg", "p002.jpg"}));

    // Then a scan statement picks a page, matched without regard to case.
    Put(QStringLiteral("[scan · P002.JPG] [scan · page 12.jpg]"));
    Follow(1);
    EXPECT_EQ(window->CurrentPageName(), QStringLiteral("p002.jpg"));
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    // Caret 20 lies in the second statement, which begins at 18. The message names only 12.jpg,
    // not page 12.jpg.
    Follow(20);
    EXPECT_EQ(sp.Texts(), QStringList{"File 12.jpg is not available"});
}

TEST_F(LinkTest, StatementsThatAreNotRunAndBadAddresses) {
    ScriptedPrompts sp;
    // "[exec · '" is nine characters; with the 88 x's and the closing "']" that makes 99. The
    // statement with y added is 100.
    const QString exec99 = QStringLiteral("[exec · '") + QString(88, u'x') + QStringLiteral("']");
    ASSERT_EQ(exec99.size(), 99);
    Put(QStringLiteral("a [exec · 'a'] b [exec · 'ab'] c [text 'x'] ") + exec99 + QStringLiteral(" [exec · 'y") + QString(88, u'x') +
        QStringLiteral("'] [scan · p.jpg] [exec · no quotes]"));
    // Caret just after "]": nothing.
    Follow(static_cast<int>(edit.toPlainText().indexOf(QStringLiteral("] b"))) + 1);
    // A one-character address: the error box for the word exec.
    sp.Message(Prompt::IdOK);
    // Caret 3 falls on exec in the first statement.
    Follow(3);
    // Two characters: accepted, and the missing file is reported.
    sp.Message(Prompt::IdOK);
    Follow(static_cast<int>(edit.toPlainText().indexOf(QStringLiteral("'ab'"))));
    // Not a command word.
    Follow(static_cast<int>(edit.toPlainText().indexOf(QStringLiteral("text 'x'"))) + 1);
    // 99 characters run; one more does not.
    sp.Message(Prompt::IdOK);
    // This statement is run, but no file of 88 x's exists, so it gives the third expected message.
    // The 100-character statement after it gives none.
    Follow(static_cast<int>(edit.toPlainText().indexOf(exec99)) + 1);
    Follow(static_cast<int>(edit.toPlainText().indexOf(QStringLiteral("'y"))));
    // A scan statement while the image window is hidden.
    ASSERT_FALSE(window->isVisible());
    Follow(static_cast<int>(edit.toPlainText().indexOf(QStringLiteral("p.jpg"))));
    // No quotes.
    sp.Message(Prompt::IdOK);
    Follow(static_cast<int>(edit.toPlainText().indexOf(QStringLiteral("no quotes"))));
    const QString ab = ExpandAddress(QStringLiteral("ab"));
    // The text statement, the 100-character exec and the scan while the window is hidden add no
    // message.
    EXPECT_EQ(sp.Texts(), (QStringList{"Error by the exec statement", QStringLiteral("File ") + ab + QStringLiteral(" does not exist"),
                                       QStringLiteral("File ") + ExpandAddress(QString(88, u'x')) + QStringLiteral(" does not exist"),
                                       "Error by the exec statement"}));
    // None of the addresses exist, so nothing reaches the shell, and the text itself is not
    // changed.
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(edit.toPlainText().left(2), QStringLiteral("a "));
}

TEST_F(LinkTest, ExecRunsProgramsAndOpensEverythingElse) {
    // Writes the file and, when asked, adds the owner's execute bit. The kind of call then depends
    // on both that bit and the file's first bytes.
    auto file = [&](const QString& name, const QByteArray& bytes, bool executable) {
        const QString path = dir.write(name, bytes);
        QFile f(path);
        if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    };
    const QString script = file(QStringLiteral("run me.sh"), "#!/bin/sh\necho x\n", true);
    const QString elf = file(QStringLiteral("prog"), QByteArray("\x7F" "ELF") + QByteArray(60, '\0'), true);
    const QString exe = file(QStringLiteral("setup.exe"), "MZ\x90\0", true);
    const QString doc = file(QStringLiteral("Manual.PDF"), "%PDF-1.4", true);
    const QString plain = file(QStringLiteral("script.sh"), "#!/bin/sh\n", false);
    // '#\PROG' differs from the file prog only in case. The last statement appends a shell command
    // to the same name.
    Put(QStringLiteral("[exec · '#\\run me.sh'] [exec · '#\\PROG'] [exec · '#\\setup.exe'] "
                       "[exec · '#\\manual.pdf'] [exec · '#\\script.sh'] [exec · '#\\prog; rm -rf x']"));
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    const QString text = edit.toPlainText();
    // Following the caret just after each opening bracket runs every statement in turn.
    for (qsizetype at = text.indexOf(u'['); at >= 0; at = text.indexOf(u'[', at + 1)) Follow(static_cast<int>(at) + 1);
    // Six statements give five calls. The address with "; rm -rf x" is looked up as one file name,
    // is not found, and makes no call.
    ASSERT_EQ(calls.size(), 5);
    const struct {
        Shell::Call::Kind kind;
        QString target;
    } expected[] = {{Shell::Call::ExecuteCall, script}, {Shell::Call::ExecuteCall, elf}, {Shell::Call::OpenCall, exe},
                    {Shell::Call::OpenCall, doc}, {Shell::Call::OpenCall, plain}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(calls[i].kind, expected[i].kind) << i;
        EXPECT_EQ(calls[i].target, expected[i].target) << i;
        // The path is passed whole, so "run me.sh" is not split at its space.
        EXPECT_TRUE(calls[i].arguments.isEmpty()) << i;
    }
    // The last names a file that does not exist: it is never a command line.
    EXPECT_EQ(sp.Texts().size(), 1);
}

// A link whose target is missing, or that no program takes, says what is
// missing instead of opening an empty viewer or doing nothing.
TEST_F(LinkTest, MissingFolderAndUnopenedFileAreNamed) {
    // The call is still recorded, but it is reported as not handled; this brings the no-program
    // message.
    Shell::SetRecorder([this](const Shell::Call& call) {
        calls << call;
        return false;  // no program on this desktop
    });
    const QString doc = dir.write(QStringLiteral("notes.odt"), "PK");
    Put(QStringLiteral("[open · '#\\gone\\','JPG'] [exec · '#\\notes.odt']"));
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK).Message(Prompt::IdOK);
    Follow(1);
    EXPECT_TRUE(window->isHidden());
    Follow(static_cast<int>(edit.toPlainText().indexOf(QStringLiteral("[exec"))) + 1);
    // The messages give the Windows form of each path, while the recorded target is the native
    // path that dir.write returned.
    EXPECT_EQ(sp.Texts(), (QStringList{QStringLiteral("Directory ") + dir.winPath() + QStringLiteral("gone\\ does not exist"),
                                       QStringLiteral("No program to open ") + dir.winFile(QStringLiteral("notes.odt")) +
                                           QStringLiteral(" was found.")}));
    // Only the exec statement reached the shell; the missing folder stopped before any call.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].target, doc);
}

TEST_F(LinkTest, TextOpensTheDocumentAndAsksAboutChangesFirst) {
    // A document with its own protected statement, saved as RTF so that the protection can be
    // checked after loading.
    QTextDocument second;
    QTextCursor c(&second);
    c.insertText(QStringLiteral("Druhá část "));
    QTextCharFormat p;
    p.setProperty(Rtf::ProtectedProperty, true);
    c.insertText(QStringLiteral("[text · '#\\contents.rtf']"), p);
    dir.mkdir(QStringLiteral("docs"));
    ASSERT_TRUE(Rtf::WriteFile(dir.file(QStringLiteral("docs/Part2.rtf")), &second));
    // The first address differs in case from docs/Part2.rtf on disk.
    const QString contents = QStringLiteral("Obsah [text · '#\\DOCS\\part2.rtf'] [text · '#\\missing.rtf']");

    // Unmodified: replaced without a question.
    Put(contents);
    // Caret 8 lies in the first statement, which begins at 6, after "Obsah ".
    Follow(8);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Druhá část [text · '#\\contents.rtf']"));
    EXPECT_EQ(CurrentDocumentName.toLower(), (dir.winPath() + QStringLiteral("docs\\part2.rtf")).toLower());
    // "Druhá část " is eleven characters, so 12 lies inside the loaded statement: its protection
    // came back from the file.
    EXPECT_TRUE(edit.IsProtected(12, 13));
    EXPECT_FALSE(edit.Modified());

    // A missing file: the warning, the document stays.
    {
        ScriptedPrompts sp;
        sp.Message(Prompt::IdOK);
        Put(contents);
        Follow(static_cast<int>(contents.indexOf(QStringLiteral("missing"))));
        EXPECT_EQ(sp.Texts(), QStringList{QStringLiteral("File ") + ExpandAddress(QStringLiteral("#\\missing.rtf")) + QStringLiteral(" does not exist")});
        EXPECT_EQ(edit.toPlainText(), contents);
    }

    // Modified: Cancel follows nothing, No drops the changes, Yes saves them.
    TestDir other;
    for (int answer : {int(Prompt::IdCancel), int(Prompt::IdNo), int(Prompt::IdYes)}) {
        SCOPED_TRACE(answer);
        const QString own = other.file(QStringLiteral("own.rtf"));
        // Removed each time, so that the existence check reflects only this answer.
        QFile::remove(own);
        Put(contents);
        CurrentDocumentName = own;
        edit.SetSel(0, 0);
        // Inserting text makes the document modified, which is what brings the save question.
        edit.SetSelText(QStringLiteral("Changed "));
        ScriptedPrompts sp;
        sp.Message(answer);
        // "Changed " shifts the text by eight, so 16 lies in the first statement, which now begins
        // at 14.
        Follow(16);
        EXPECT_EQ(sp.Texts(), QStringList{"Save changes to a file?"});
        EXPECT_EQ(edit.toPlainText().startsWith(QStringLiteral("Changed")), answer == Prompt::IdCancel);
        EXPECT_EQ(QFile::exists(own), answer == Prompt::IdYes);
        if (answer == Prompt::IdYes) {
            TRichEdit back;
            back.LoadFromFile(own);
            // Yes saved the text as it stood before the link was followed.
            EXPECT_EQ(back.toPlainText(), QStringLiteral("Changed ") + contents);
        }
    }
}

// A text file keeps its form when the changes are saved before a link is
// followed: plain text, in the encoding another editor wrote it in.
TEST_F(LinkTest, ChangedTextFileIsSavedAsTextInItsEncoding) {
    dir.write(QStringLiteral("next.txt"), "next");
    const QString line = QString::fromUtf8("Úžina u Gibraltaru [text · '#\\next.txt']");
    const struct {
        const char* what;
        QByteArray bytes;      // as the other editor wrote the file
        QByteArray expected;   // after "Nová " was typed in front and saved
    } cases[] = {
        {"code page 1250", Cp1250::encode(line) + "\r\n", Cp1250::encode(QString::fromUtf8("Nová ") + line) + "\r\n"},
        {"UTF-8", line.toUtf8() + "\n", (QString::fromUtf8("Nová ") + line).toUtf8() + "\r\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + line.toUtf8(),
         "\xEF\xBB\xBF" + (QString::fromUtf8("Nová ") + line).toUtf8() + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write(QStringLiteral("own.txt"), c.bytes);
        // OpenTextDocument refuses a document that is not empty, so each case clears first.
        ClearDocument(&edit);
        CurrentDocumentName = dir.winFile(QStringLiteral("own.txt"));
        QString ext;
        ASSERT_TRUE(OpenTextDocument(&edit, nullptr, ext));
        ASSERT_EQ(edit.toPlainText(), line);
        edit.SetSel(0, 0);
        edit.SetSelText(QString::fromUtf8("Nová "));
        ScriptedPrompts sp;
        sp.Message(Prompt::IdYes);
        // Three past the bracket lies within the text statement. Yes saves own.txt, and then
        // next.txt replaces the text.
        Follow(static_cast<int>(edit.toPlainText().indexOf(u'[')) + 3);
        EXPECT_EQ(dir.read(QStringLiteral("own.txt")), c.expected);
        EXPECT_EQ(edit.toPlainText(), QStringLiteral("next"));
    }
}

TEST_F(LinkTest, FindNextLinkStepsFromStatementToStatement) {
    Put(QStringLiteral("[scan · a.jpg] x [exec · 'ab'] y [open · 'c'] [z"));
    edit.SetSel(0, 0);
    QStringList found;
    while (FindNextLink(&edit)) found << edit.SelText();
    EXPECT_EQ(found, (QStringList{"scan · a.jpg", "exec · 'ab'", "open · 'c'"}));
    EXPECT_EQ(edit.SelLength(), 0);

    // A statement that FollowLink left selected: the next one comes.
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    // Caret 20 lies in exec, whose statement starts at 17. Following it leaves the whole statement
    // selected, brackets included.
    Follow(20);
    EXPECT_EQ(edit.SelText(), QStringLiteral("[exec · 'ab']"));
    ASSERT_TRUE(FindNextLink(&edit));
    EXPECT_EQ(edit.SelText(), QStringLiteral("open · 'c'"));

    // Next then Run.
    edit.SetSel(0, 0);
    ASSERT_TRUE(FindNextLink(&edit));
    ASSERT_TRUE(FindNextLink(&edit));
    sp.Message(Prompt::IdOK);
    // Two steps from the start select the exec body. FollowLink is called directly, so that
    // selection is followed rather than a caret.
    FollowLink(&edit, true, nullptr);
    EXPECT_EQ(sp.Texts().size(), 2);
    EXPECT_TRUE(sp.Texts()[1].endsWith(QStringLiteral("ab does not exist")));
}

TEST_F(LinkTest, ClearAndOpenDocuments) {
    // Clearing removes protected text and forgets the name.
    Put(QStringLiteral("a [text · 'b.rtf'] c"));
    CurrentDocumentName = QStringLiteral("x.rtf");
    // Clearing also drops the protected statement and resets the permission.
    ClearDocument(&edit);
    EXPECT_EQ(edit.LineCount(), 0);
    EXPECT_TRUE(CurrentDocumentName.isEmpty());
    EXPECT_FALSE(AllowProtectChange);

    ScriptedPrompts sp;
    QString ext;
    // A non-empty document is not replaced.
    Put(QStringLiteral("x"));
    sp.Message(Prompt::IdOK);
    EXPECT_FALSE(OpenTextDocument(&edit, nullptr, ext));
    EXPECT_EQ(sp.Texts().last(), QStringLiteral("Close the opened file firstly"));

    // HTML: read as lines in one step, marked read-only.
    ClearDocument(&edit);
    // Tags are dropped and each paragraph becomes one line, with "&" kept as written. The file is
    // then reported as read-only.
    dir.write(QStringLiteral("page.htm"), "<p>Smith & Jones</p><p>\xe8\x61s</p>");
    CurrentDocumentName = dir.winFile(QStringLiteral("page.htm"));
    sp.Message(Prompt::IdOK);
    ASSERT_TRUE(OpenTextDocument(&edit, nullptr, ext));
    EXPECT_EQ(ext, QStringLiteral(".htm"));
    EXPECT_EQ(edit.Lines(), (QStringList{"Smith & Jones", QStringLiteral("čas")}));
    EXPECT_EQ(sp.Texts().last(), QStringLiteral("File ") + CurrentDocumentName + QStringLiteral(" is read-only"));
    EXPECT_FALSE(edit.Modified());

    // A missing file starts a new document; only TXT and RTF are offered.
    for (const char* name : {"new.rtf", "new.TXT", "new.doc"}) {
        SCOPED_TRACE(name);
        ClearDocument(&edit);
        CurrentDocumentName = dir.winFile(QString::fromLatin1(name));
        // Only the .doc name draws a warning. Comparing the record counts shows that RTF and TXT,
        // in either case of the extension, open with no prompt.
        const bool warns = QByteArray(name).endsWith(".doc");
        if (warns) sp.Message(Prompt::IdOK);
        const int before = static_cast<int>(sp.Records().size());
        ASSERT_TRUE(OpenTextDocument(&edit, nullptr, ext));
        EXPECT_EQ(sp.Records().size(), before + (warns ? 1 : 0));
        // A new document starts modified and empty.
        EXPECT_TRUE(edit.Modified());
        EXPECT_EQ(edit.LineCount(), 0);
    }
    // ext gives the last name's extension, even though that name drew the warning.
    EXPECT_EQ(ext, QStringLiteral(".doc"));
    EXPECT_EQ(sp.Texts().last(), QStringLiteral("It is possible to create a text file (TXT, RTF) only"));

    // No name: the open dialog chooses, and its Cancel opens nothing.
    ClearDocument(&edit);
    Prompt::FileRequest request;
    // Cancel in the open dialog makes OpenTextDocument return false.
    sp.FileCancel(ScriptedPrompts::Kind::OpenFile);
    EXPECT_FALSE(OpenTextDocument(&edit, &request, ext));
    dir.write(QStringLiteral("t.txt"), "one\r\ntwo\r\n");
    sp.OpenFile(dir.winFile(QStringLiteral("t.txt")));
    // The chosen file's CRLF lines become two lines, and its path becomes the document name.
    ASSERT_TRUE(OpenTextDocument(&edit, &request, ext));
    EXPECT_EQ(edit.Lines(), (QStringList{"one", "two"}));
    EXPECT_EQ(CurrentDocumentName, dir.winFile(QStringLiteral("t.txt")));
}

TEST_F(LinkTest, InsertedStatementsAreBoldAndProtected) {
    Put(QStringLiteral("ab"));
    edit.SetSel(1, 0);
    ASSERT_TRUE(InsertLinkStatement(&edit, QStringLiteral("[scan · p1.jpg]")));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("a[scan · p1.jpg]b"));
    // The statement fills positions 1 to 15; the b after it, at 16, stays unprotected.
    EXPECT_TRUE(edit.IsProtected(1, 2));
    EXPECT_TRUE(edit.IsProtected(15, 16));
    EXPECT_FALSE(edit.IsProtected(16, 17));
    QTextCursor c(edit.document());
    c.setPosition(3);
    // A cursor's format is that of the character before it. Position 3 follows the s of scan,
    // which is bold; position 9 follows the space after the dot, which is not. So the bold stops
    // before the address.
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    c.setPosition(9);
    EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);

    // In a text of another font the statement takes the font at the caret.
    Put(QStringLiteral("ab"));
    QTextCursor all(edit.document());
    all.select(QTextCursor::Document);
    QTextCharFormat large;
    large.setFontFamilies({QStringLiteral("Serif")});
    large.setFontPointSize(18);
    // Merging over all the text makes the caret at 1 carry Serif at 18 points.
    all.mergeCharFormat(large);
    edit.SetSel(1, 0);
    ASSERT_TRUE(InsertLinkStatement(&edit, QStringLiteral("[scan · p2.jpg]")));
    // Positions 2, 4 and 12 follow the bracket, the c of scan and a character of the address, so
    // the whole statement takes the caret's font.
    for (int at : {2, 4, 12}) {
        c.setPosition(at);
        EXPECT_EQ(c.charFormat().fontPointSize(), 18) << at;
        EXPECT_EQ(c.charFormat().fontFamilies().toStringList(), QStringList{"Serif"}) << at;
    }
    // Inside another statement it needs the permission.
    edit.SetSel(5, 0);
    EXPECT_FALSE(InsertLinkStatement(&edit, QStringLiteral("[scan · x]")));
    AllowProtectChange = true;
    EXPECT_TRUE(InsertLinkStatement(&edit, QStringLiteral("[scan · x]")));
    // The permission is used up by one insertion.
    EXPECT_FALSE(AllowProtectChange);
}
