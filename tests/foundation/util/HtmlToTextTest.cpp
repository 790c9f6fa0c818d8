// Reading HTML files as plain lines.
#include <gtest/gtest.h>

#include "HtmlToText.h"
#include "LangVer.h"
#include "ScriptedPrompts.h"
#include "TestSupport.h"

namespace {

// Each call writes to a fresh temporary folder. The optional list is passed in so a test can check
// that lines are appended after what it holds. The conversion must report success.
QStringList Read(const QByteArray& html, QStringList lines = {}) {
    TestDir dir;
    dir.write(QStringLiteral("a.htm"), html);
    EXPECT_TRUE(HtmlFileToText(dir.file(QStringLiteral("a.htm")), lines));
    return lines;
}

}  // namespace

// The cases show several rules. TABLE adds blank lines, and each TD adds "/ " or " --- " without
// doubling a blank already there. &#160; becomes ~, but &NBSP; becomes a blank. An unknown entity
// closed by ";", such as &D;, also becomes ~, while a lone & stays. A charset declaration past the
// head is not read, and the bytes fall back to code page 1250.
TEST(HtmlFileToText, TagsEntitiesAndBlanks) {
    const struct Case {
        const char* name;
        QByteArray html;
        QStringList lines;
    } cases[] = {
        {"paragraphs", "<p>a</p><p>b</p>", {"a", "b"}},
        {"BR does not break", "a<br>b", {"ab"}},
        {"table row", "<table><tr><td>a<td>b</tr></table>", {"", "/ a --- b", ""}},
        {"TD after a blank", "<tr><td>a <td>b", {"/ a --- b"}},
        {"H1 at the start", "<h1>Title</h1>text", {"Title", "", "", "text"}},
        {"H1 after text",
         "x<p><H1>Title</H1>",
         {"x", "", "", "", "", "", "", "Title", "", ""}},
        {"H9 only breaks, HX is ignored", "x<p>a<h9>b</h9>c<hx>d", {"x", "a", "b", "cd"}},
        {"entities", "a&amp;b&lt;c&#160;d&gt;&quot;&apos;&NBSP;e", {"a&b<c~d>\"' e"}},
        {"copy in code page 1250", "&copy;", {QStringLiteral("©")}},
        {"a lone & stands as written", "Smith & Jones<p>R&D; A&B", {"Smith & Jones", "R~ A&B"}},
        {"& at the very end", "Smith &", {"Smith &"}},
        {"& before a tag", "a&b<p>c", {"a&b", "c"}},
        {"LINK starts a list line", "<link rel=x>a<li>b", {"* a", "* b"}},
        {"HR", "a<hr>b", {"a", "", "==========", "", "b"}},
        {"blanks collapse, leading blanks drop", "   a    b", {"a b"}},
        {"CR LF is one blank", "a\r\nb", {"a b"}},
        {"a lone LF is kept", "a\nb", {"a\nb"}},
        {"a lone CR is a blank too", "a\rb\r\rc", {"a b c"}},
        {"an unclosed tag takes the rest", "a<b c d", {"a"}},
        {"Czech in code page 1250", "\xf8\xe1", {QStringLiteral("řá")}},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF\xC5\x99&copy;", {QStringLiteral("ř©")}},
        {"UTF-8 declared", "<meta charset=\"UTF-8\">\xC5\x99", {QStringLiteral("ř")}},
        {"UTF-8 declared with blanks and quotes", "<meta charset =  ' utf8'>\xC5\x99", {QStringLiteral("ř")}},
        {"a charset that is not UTF-8", "<meta charset=\"windows-1250\">\xf8", {QStringLiteral("ř")}},
        {"a declaration past the head is not read",
         QByteArray(5000, ' ') + "<meta charset=utf-8>\xf8", {QStringLiteral("ř")}},
        {"UTF-8 declared in http-equiv",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\xC5\x99",
         {QStringLiteral("ř")}},
    };
    // SCOPED_TRACE adds the case name to any failure inside the loop.
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(Read(tc.html), tc.lines);
    }
}

TEST(HtmlFileToText, AppendsAfterWhatTheListHolds) {
    // The list already holds a line, so a heading at the start breaks too.
    EXPECT_EQ(Read("<h1>T</h1>", {"old"}), QStringList({"old", "", "", "", "", "", "", "T", "", ""}));
}

// Language code 409 selects the English wording of the warning. The scripted prompt answers OK to
// the single message box it expects.
TEST(HtmlFileToText, MissingFileWarnsAndLeavesTheList) {
    LanguageCode = 409;
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK);
    QStringList lines{"kept"};
    EXPECT_FALSE(HtmlFileToText(QStringLiteral("/nonexistent/x.htm"), lines));
    EXPECT_EQ(lines, QStringList{"kept"});
    ASSERT_EQ(prompts.Records().size(), 1);
    EXPECT_EQ(prompts.Records()[0].text, QStringLiteral("File /nonexistent/x.htm does not exist"));
}

TEST(HtmlFileToText, LongBlankRunsAfterCharsetReadAtOnce) {
    // "charset=" followed by a megabyte of blanks: read in one pass.
    QByteArray html = "<meta charset=" + QByteArray(1 << 20, ' ') + "x>";
    // The charset value after the blanks is not UTF-8, so this byte must decode as code page 1250.
    html += "\xf8";
    EXPECT_EQ(Read(html), QStringList{QStringLiteral("ř")});
}
