// The HTML contents template shipped with the program: a new work
// directory gets it, so that the command works out of the box (read back
// by xmllint's HTML parser); a template the user has is never replaced,
// and one the user removed is not brought back.
#include <QDate>
#include <QDir>
#include <QImage>
#include <QProcess>

#include "CatalogueFields.h"
#include "DBControls.h"
#include "HtmlContents.h"
#include "SqlDataSet.h"
#include "StartupFixture.h"

namespace {

// What xmllint's HTML parser finds at the XPath expression in the file.
QString HtmlLint(const QString& file, const QString& xpath) {
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--xpath"), xpath, file});
    lint.waitForFinished(30000);
    return QString::fromUtf8(lint.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(HtmlTemplate, ANewWorkDirectoryGetsItAndTheContentsAreWrittenOutOfTheBox) {
    StartupMachine m;
    m.program.write(QStringLiteral("html.ini"), ShippedFile("html.ini"));
    m.Prepared();
    TestDir pages;
    QImage page(40, 30, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (const char* name : {"p001.jpg", "p002.jpg"}) ASSERT_TRUE(page.save(pages.file(QLatin1String(name)), "JPG"));
    pages.write(QStringLiteral("p001.txt"), QString::fromUtf16(u"\u0158eka a b\u0159ehy\r\n").toUtf8());
    const QString workDir = m.data.file(QStringLiteral("WorkDir"));
    ASSERT_FALSE(QFileInfo::exists(workDir));

    ScriptedPrompts sp;
    sp.ModalClick(QStringLiteral("BtnOK"));  // the data directory
    auto form = m.NewWindow();
    ASSERT_TRUE(form->StartUp());
    EXPECT_EQ(m.data.read(QStringLiteral("WorkDir/html.ini")), ShippedFile("html.ini"));

    form->show();
    form->I_newSetClick();
    form->NewFileSystem(pages.winPath(), QString());
    ASSERT_TRUE(form->TableFile->Edit());
    for (const auto& [field, value] : {std::pair{Fld::Name_03, QString::fromUtf16(u"\u0158eky")},
                                       std::pair{Fld::Year_03, QStringLiteral("2001")},
                                       std::pair{Fld::RastrType_03, QStringLiteral("JPG")}})
        ASSERT_TRUE(form->TableFile->FieldByName(field)->SetAsString(value));
    ASSERT_TRUE(form->TableFile->Post());
    sp.Message(Prompt::IdOK);
    form->I_ActualFS_HTMLClick();
    const QString contents = pages.path() + QStringLiteral(".htm");
    EXPECT_EQ(sp.Texts().last(),
              QStringLiteral("File ") + contents + QStringLiteral(" was created"));
    EXPECT_EQ(sp.Pending(), 0);
    EXPECT_EQ(HtmlLint(contents, QStringLiteral("string(//title)")), QString::fromUtf16(u"\u0158eky, 2001"));
    EXPECT_EQ(HtmlLint(contents, QStringLiteral("string(//h1)")), QString::fromUtf16(u"\u0158eky(2001): -"));
    const QString dir = QFileInfo(pages.path()).fileName();
    EXPECT_EQ(HtmlLint(contents, QStringLiteral("string(//li[1]/a/@href)")), dir + QStringLiteral("/p001.jpg"));
    EXPECT_EQ(HtmlLint(contents, QStringLiteral("string(//li[1])")), QString::fromUtf16(u"1: \u0158eka a b\u0159ehy"));
    EXPECT_EQ(HtmlLint(contents, QStringLiteral("string(//li[2])")), QStringLiteral("2"));
    EXPECT_EQ(HtmlLint(contents, QStringLiteral("string(//span)")), QString::number(QDate::currentDate().year()));
    StartupMachine::CloseBox(form);
}

// A work directory that exists already keeps what it holds: the user's
// own template, or none, in which case the command says the file is missing.
TEST(HtmlTemplate, AnExistingWorkDirectoryKeepsItsOwnTemplateOrNone) {
    StartupMachine m;
    m.program.write(QStringLiteral("html.ini"), ShippedFile("html.ini"));
    m.Prepared();
    m.data.mkdir(QStringLiteral("WorkDir"));
    const QByteArray own = "[HEAD]\r\n<TITLE>Obsah</TITLE>\r\n";
    m.data.write(QStringLiteral("WorkDir/html.ini"), own);
    {
        ScriptedPrompts sp;
        sp.ModalClick(QStringLiteral("BtnOK"));
        auto form = m.NewWindow();
        ASSERT_TRUE(form->StartUp());
        EXPECT_EQ(m.data.read(QStringLiteral("WorkDir/html.ini")), own);
        StartupMachine::CloseBox(form);
    }
    ASSERT_TRUE(QFile::remove(m.data.file(QStringLiteral("WorkDir/html.ini"))));
    ScriptedPrompts sp;
    sp.ModalClick(QStringLiteral("BtnOK"));
    auto form = m.NewWindow();
    ASSERT_TRUE(form->StartUp());
    EXPECT_FALSE(QFileInfo::exists(m.data.file(QStringLiteral("WorkDir/html.ini"))));
    sp.Message(Prompt::IdOK);
    form->I_ActualFS_HTMLClick();
    EXPECT_EQ(sp.Texts().last(),
              QStringLiteral("File ") + m.data.file(QStringLiteral("WorkDir/html.ini")) + QStringLiteral(" does not exist."));
    EXPECT_EQ(sp.Pending(), 0);
    StartupMachine::CloseBox(form);
}
