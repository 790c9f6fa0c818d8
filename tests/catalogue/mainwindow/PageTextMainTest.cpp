// Page texts from the main window: the bitmap view of a document whose
// pages have texts in different encodings, edited and saved page by page.
#include <QImage>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "Cp1250.h"
#include "FImPanel.h"
#include "FImages.h"
#include "FTextView.h"
#include "MainWindowFixture.h"

namespace {

void Append(const QString& text) {
    QTextCursor c = FormTextView->Memo1->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(text);
}

}  // namespace

// p001.txt is UTF-8 and p002.txt code page 1250: T shows the text, Next
// asks to save the changed one, and each file keeps its own encoding.
TEST(PageTexts, EditedFromTheBitmapViewEachInItsEncoding) {
    MainCatalogue c;
    TestDir disk;
    PathUnit::setDrive(u'Q', disk.path(), QStringLiteral("SCANS1"));
    c.Insert(QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('s')"));
    c.Insert(QStringLiteral("INSERT INTO t02_disk (Driver_02, Label_02) VALUES ('Q:', 'SCANS1')"));
    c.Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Directory_03, RastrType_03) VALUES (1, 1, 'Q:\\doc1\\', 'BMP')"));
    c.Reload();
    disk.mkdir(QStringLiteral("doc1"));
    QImage page(40, 30, QImage::Format_RGB32);
    page.fill(Qt::white);
    ASSERT_TRUE(page.save(disk.file(QStringLiteral("doc1/p001.bmp")), "BMP"));
    ASSERT_TRUE(page.save(disk.file(QStringLiteral("doc1/p002.bmp")), "BMP"));
    disk.write(QStringLiteral("doc1/p001.txt"), QString::fromUtf16(u"\u0158eka\r\n").toUtf8());
    disk.write(QStringLiteral("doc1/p002.txt"), Cp1250::encode(QString::fromUtf16(u"\u017D\u00E1ba\r\n")));
    new TFormImages(&c.form);
    MainHooks::ShowPages = [](const QString& dir, const QString& type, QWidget* caller) {
        FormImages->ShowPages(dir, type, caller);
    };

    c.guard.Message(Prompt::IdOK);  // the directory and raster type
    c.form.I_BViewClick();
    TFormImPanel* panel = FormImPanel;
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(FormImages->CurrentPageName(), QStringLiteral("p001.bmp"));  // the view opens on it
    int key = Qt::Key_T;
    panel->FormKeyDown(key, Qt::NoModifier);
    ASSERT_NE(FormTextView, nullptr);
    EXPECT_EQ(FormTextView->Memo1->toPlainText(), QString::fromUtf16(u"\u0158eka"));
    Append(QString::fromUtf16(u" \u010D"));

    c.guard.Message(Prompt::IdYes);
    panel->BtnNextClick(panel->BtnNext);
    EXPECT_EQ(c.guard.Texts().last(),
              QStringLiteral("Save changes in the text file Q:\\doc1\\p001.txt?"));
    EXPECT_EQ(FormTextView->Memo1->toPlainText(), QString::fromUtf16(u"\u017D\u00E1ba"));
    Append(QString::fromUtf16(u" \u0159"));
    c.guard.Message(Prompt::IdYes);
    FormImages->FormClose();  // the image window frees the text window

    EXPECT_EQ(FormTextView, nullptr);
    EXPECT_EQ(disk.read(QStringLiteral("doc1/p001.txt")), QString::fromUtf16(u"\u0158eka \u010D\r\n").toUtf8());
    EXPECT_EQ(disk.read(QStringLiteral("doc1/p002.txt")),
              Cp1250::encode(QString::fromUtf16(u"\u017D\u00E1ba \u0159\r\n")));
    EXPECT_EQ(c.guard.Pending(), 0);
    PathUnit::removeDrive(u'Q');
}
