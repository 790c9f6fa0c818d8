// Create HTML of the control panel: the page of each image with its text
// above it, written for the page on display or for every page, byte for
// byte, with the width it is displayed with.
#include "ScriptedPrompts.h"
#include "ViewerFixture.h"

namespace {

// Fixture of three pages: p001 and p002 have text files with CR LF lines, and p003 has none, so it
// exercises the page without text.
class CreateHtml : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        // Width 1240 is above the 600 limit typed in the first test, so its WIDTH is cut to 600;
        // p002 at 300 and p003 at 200 stay below it.
        Jpeg(QStringLiteral("p001.jpg"), 1240, 100);
        // The first text line becomes both the title and the H2 heading, and the remaining lines
        // go into the imtx div, with <, > and & escaped.
        dir.write(QStringLiteral("p001.txt"), "Rivers <and> lakes\r\nline two & more\r\nline three\r\n");
        Jpeg(QStringLiteral("p002 a&b.jpg"), 300, 100);
        // These bytes appear unchanged in the HTML, which declares windows-1250 in its head.
        dir.write(QStringLiteral("p002 a&b.txt"), "Only \xe8\x61st\r\n");  // "čast" in code page 1250
        Jpeg(QStringLiteral("p003.jpg"), 200, 100);
        OpenQuiet(QStringLiteral("JPG"));
        panel->ComboSize->setCurrentIndex(0);
        panel->ComboPrc->setCurrentText(QStringLiteral("100"));
    }
    // Reads the written file as raw bytes, so each comparison checks the output byte for byte.
    QByteArray Html(const char* name) { return dir.read(QLatin1String(name)); }
};

// The start that every written page shares, with CR LF line endings.
const QByteArray kHead =
    "<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1250\">\r\n";

}  // namespace

TEST_F(CreateHtml, EveryPageWithItsTextAndWidth) {
    ScriptedPrompts sp;
    // Answers are taken in the order the prompts come: H1 caption, style sheet name, then width
    // limit; Yes then answers the question about writing every page.
    sp.Input(QStringLiteral("Maps & <plans>")).Input(QStringLiteral("my.css")).Input(QStringLiteral("600"));
    sp.Message(Prompt::IdYes);
    panel->CreateHTML1Click();
    // Three input prompts followed by one question.
    ASSERT_EQ(sp.Records().size(), 4);
    EXPECT_EQ(sp.Records()[0].caption, QStringLiteral("Caption for the set of pages"));
    EXPECT_EQ(sp.Records()[0].text, QStringLiteral("H1 HTML tag"));
    EXPECT_EQ(sp.Records()[1].caption, QStringLiteral("Use a cascadind style sheets?"));
    EXPECT_EQ(sp.Records()[2].text, QStringLiteral("Only by WIDTH >"));
    EXPECT_EQ(sp.Records()[3].text, QStringLiteral("Write HTML files for all pages?"));

    const QByteArray css = "<link rel=\"stylesheet\" type=\"text/css\" href=\"my.css\">\r\n";
    const QByteArray h1 = "<H1>Maps &amp; &lt;plans&gt;</H1>\r\n";
    EXPECT_EQ(Html("p001.htm"), kHead + css + "<TITLE>1: Rivers &lt;and&gt; lakes</TITLE>\r\n</HEAD>\r\n<BODY>\r\n" +
                                    h1 +
                                    "<H2>Rivers &lt;and&gt; lakes</H2>\r\n<div class=\"imtx\">\r\nline two &amp; more\r\n"
                                    "line three\r\n</div>\r\n<P ALIGN=\"CENTER\"><IMG id=\"imLumivardex\" "
                                    "SRC=\"p001.jpg\" WIDTH=600></P>\r\n</BODY>\r\n</HTML>\r\n");
    // One text line: a heading and no div; the name percent-encoded.
    EXPECT_EQ(Html("p002 a&b.htm"), kHead + css + "<TITLE>2: Only \xe8\x61st</TITLE>\r\n</HEAD>\r\n<BODY>\r\n" + h1 +
                                        "<H2>Only \xe8\x61st</H2>\r\n<P ALIGN=\"CENTER\"><IMG id=\"imLumivardex\" "
                                        "SRC=\"p002%20a%26b.jpg\" WIDTH=300></P>\r\n</BODY>\r\n</HTML>\r\n");
    // With no text file, the title falls back to "Page 3", and there is no H2 and no div.
    EXPECT_EQ(Html("p003.htm"), kHead + css + "<TITLE>Page 3</TITLE>\r\n</HEAD>\r\n<BODY>\r\n" + h1 +
                                    "<P ALIGN=\"CENTER\"><IMG id=\"imLumivardex\" SRC=\"p003.jpg\" WIDTH=200></P>\r\n"
                                    "</BODY>\r\n</HTML>\r\n");
    // Entry 0 of the list is empty, so index 3 is p003, the last page written.
    EXPECT_EQ(Index(), 3);
}

TEST_F(CreateHtml, ThePageOnDisplayAndBadInput) {
    // Selects p001, so answering No writes only that page.
    panel->BtnFirstClick(panel->BtnFirst);
    ScriptedPrompts sp;
    // Nothing typed: no style sheet, no H1, no width limit.
    sp.InputCancel().InputCancel().InputKeep().Message(Prompt::IdNo);
    panel->CreateHTML1Click();
    EXPECT_EQ(Html("p001.htm"), kHead + "<TITLE>1: Rivers &lt;and&gt; lakes</TITLE>\r\n</HEAD>\r\n<BODY>\r\n"
                                        "<H2>Rivers &lt;and&gt; lakes</H2>\r\n<div class=\"imtx\">\r\nline two &amp; "
                                        "more\r\nline three\r\n</div>\r\n<P ALIGN=\"CENTER\"><IMG id=\"imLumivardex\" "
                                        "SRC=\"p001.jpg\" WIDTH=1240></P>\r\n</BODY>\r\n</HTML>\r\n");
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("p003.htm"))));

    // A width that is not a number shows an error and writes nothing; Pending 0 shows that every
    // scripted answer was used.
    sp.Input(QString()).Input(QString()).Input(QStringLiteral("wide")).Message(Prompt::IdOK);
    panel->CreateHTML1Click();
    EXPECT_EQ(sp.Texts().last(), QStringLiteral("'wide' is not a valid integer value"));
    EXPECT_EQ(sp.Pending(), 0);

    // A page that cannot be written keeps the old one and stops the run.
    dir.write(QStringLiteral("p001.htm"), "old");
    // Width 0 is accepted; Yes starts the run over every page, and OK answers the write error.
    sp.Input(QString()).Input(QString()).Input(QStringLiteral("0")).Message(Prompt::IdYes).Message(Prompt::IdOK);
    {
        // The inner scope ends the full disk before the checks run.
        DiskFull full(2);
        panel->CreateHTML1Click();
    }
    EXPECT_TRUE(sp.Texts().last().startsWith(QStringLiteral("Cannot write file"))) << sp.Texts().last().toStdString();
    // The old page stays as it was and p002 is never written, so the run stopped at its first
    // failure.
    EXPECT_EQ(Html("p001.htm"), "old");
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("p002 a&b.htm"))));
    EXPECT_EQ(sp.Pending(), 0);
}
