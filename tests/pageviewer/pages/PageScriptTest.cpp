// Page scripts read and written as files.
#include <gtest/gtest.h>

#include "PageScript.h"
#include "TestSupport.h"

TEST(PageScript, Reading) {
    struct Case {
        const char* bytes;
        const char* rotate;
        bool hasText;
        const char* text;
        const char* detail;
    };
    const Case cases[] = {
        {"Rotate=rtClock\r\nText=False\r\nDetail=p002.jpg,1,2,3,4\r\n", "RTCLOCK", true, "FALSE", "P002.JPG,1,2,3,4"},
        // Names without regard to case, the first line of a name wins, LF alone ends a line too.
        {"TEXT=true\nrotate=rtHalfRound\nROTATE=rtNone\nDETAIL=#\n", "RTHALFROUND", true, "TRUE", "#"},
        {"Rotate=sideways\r\nFoo=bar\r\n", "SIDEWAYS", false, "", ""},
        {"", "", false, "", ""},
        {"Detail=\xe8" "asopis.jpg,0,0,5,5\r\n", "", false, "", "\xc8" "ASOPIS.JPG,0,0,5,5"},  // code page 1250
    };
    TestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        dir.write(QStringLiteral("p.scr"), QByteArray(c.bytes));
        const PageScript::Values v = PageScript::Read(dir.winFile(QStringLiteral("p.scr")));
        EXPECT_TRUE(v.exists);
        EXPECT_EQ(v.rotate, QString::fromLatin1(c.rotate).isEmpty() ? QString() : QString::fromLatin1(c.rotate));
        EXPECT_EQ(v.hasText, c.hasText);
        EXPECT_EQ(v.text, QString::fromLatin1(c.text));
        const QString expectedDetail = QString::fromUtf8(QByteArray(c.detail).replace("\xc8", "\xc4\x8c"));
        EXPECT_EQ(v.detail, expectedDetail);
    }
    EXPECT_EQ(PageScript::RotationOf(QStringLiteral("RTCOUNTERCLOCK")), 1);
    EXPECT_EQ(PageScript::RotationOf(QStringLiteral("SIDEWAYS")), -1);
    // Found without regard to case; a missing script is no script.
    dir.write(QStringLiteral("Q.SCR"), "Rotate=rtClock\r\n");
    EXPECT_EQ(PageScript::Read(dir.winFile(QStringLiteral("q.scr"))).rotate, QStringLiteral("RTCLOCK"));
    EXPECT_FALSE(PageScript::Read(dir.winFile(QStringLiteral("none.scr"))).exists);
    EXPECT_EQ(PageScript::ScriptFile(QStringLiteral("E:\\a.b\\page")), QStringLiteral("E:\\a.b\\page.scr"));
}

TEST(PageScript, WritingReplacesTheWholeFile) {
    TestDir dir;
    dir.write(QStringLiteral("P1.SCR"), "Rotate=rtClock\r\nFoo=\xe8\r\ndetail=old\r\n");
    const QString script = dir.winFile(QStringLiteral("p1.scr"));
    QStringList lines = PageScript::Read(script).lines;
    lines = PageScript::WithValue(lines, QStringLiteral("Detail"), QStringLiteral("a.jpg,1,2,3,4;b.jpg,0,0,0,0"));
    QString error;
    ASSERT_TRUE(PageScript::Write(script, lines, &error)) << error.toStdString();
    // Written under the name it had, code page 1250 and CR LF, other lines kept.
    EXPECT_EQ(dir.read(QStringLiteral("P1.SCR")),
              QByteArray("Rotate=rtClock\r\nFoo=\xe8\r\nDetail=a.jpg,1,2,3,4;b.jpg,0,0,0,0\r\n"));
    EXPECT_EQ(PageScript::WithValue({}, QStringLiteral("Detail"), QStringLiteral("x")), QStringList{QStringLiteral("Detail=x")});
    EXPECT_EQ(PageScript::RotateLine(3), QStringLiteral("Rotate=rtHalfRound"));
    EXPECT_EQ(PageScript::TextLine(false), QStringLiteral("Text=False"));
    // A directory that is not there: reported, nothing written.
    EXPECT_FALSE(PageScript::Write(dir.winFile(QStringLiteral("gone/p.scr")), lines, &error));
    EXPECT_FALSE(error.isEmpty());
}
