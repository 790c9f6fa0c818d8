// From the main window to the page files of a document: the bitmap view
// opened on its pages, a page renamed by its key with its text along, the
// pages renamed as a series, one deleted, and a slide show stepped on its
// timer and stopped by the pointer.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "FImPanel.h"
#include "FImages.h"
#include "PageWidgets.h"
#include "StartupFixture.h"

TEST(PagesFromMainWindow, RenameSeriesDeleteAndSlideShowOnADocumentsPages) {
    StartupMachine m;
    m.Prepared();
    TestDir pages;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        QImage page(60, 80, QImage::Format_RGB32);
        page.fill(Qt::white);
        page.save(pages.file(QLatin1String(name)), "JPG");
    }
    pages.write(QStringLiteral("a.txt"), "text of a");

    ScriptedPrompts sp;
    sp.ModalClick(QStringLiteral("BtnOK"));  // the data directory
    auto form = m.NewWindow();
    ASSERT_TRUE(form->StartUp());
    form->show();
    form->I_newSetClick();
    form->NewFileSystem(pages.winPath(), QString());
    ASSERT_TRUE(form->TableFile->Edit());
    ASSERT_TRUE(form->TableFile->FieldByName(QStringLiteral("RastrType_03"))->SetAsString(QStringLiteral("JPG")));
    ASSERT_TRUE(form->TableFile->Post());
    sp.Message(Prompt::IdOK);  // directory, raster type, any key shows the panel
    form->I_BViewClick();
    ASSERT_TRUE(FormImages && FormImPanel);
    ASSERT_EQ(FormImages->CurrentPageName(), QStringLiteral("a.jpg"));  // the view opens on the first page

    // R renames the page on display; its text goes along.
    sp.Modal([](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("EditName"))->setText(QStringLiteral("intro.jpg"));
        return int(Prompt::IdOK);
    });
    QTest::keyClick(FormImages, Qt::Key_R);
    const auto files = [&pages] { return QDir(pages.path()).entryList(QDir::Files, QDir::Name); };
    EXPECT_EQ(files(), (QStringList{"b.jpg", "c.jpg", "intro.jpg", "intro.txt"}));

    sp.Input(QStringLiteral("Vol1_"));
    FormImPanel->RenameSeries1->trigger();
    EXPECT_EQ(files(), (QStringList{"Vol1_01.jpg", "Vol1_02.jpg", "Vol1_03.jpg", "Vol1_03.txt"}));

    FormImPanel->BtnFirstClick(FormImPanel->BtnFirst);
    sp.Message(Prompt::IdYes);
    QTest::keyClick(FormImages, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(files(), (QStringList{"Vol1_02.jpg", "Vol1_03.jpg", "Vol1_03.txt"}));
    EXPECT_EQ(FormImages->CurrentPageName(), QStringLiteral("Vol1_02.jpg"));

    // The show steps on its timer's beat; the pointer moved far stops it.
    QPoint pointer(500, 500);
    TFormImPanel::SlidePointer = [&pointer] { return pointer; };
    sp.Input(QStringLiteral("1"));
    QTest::keyClick(FormImages, Qt::Key_A);
    ASSERT_TRUE(FormImPanel->Timer1->isActive());
    EXPECT_EQ(FormImPanel->Timer1->interval(), 1000);
    FormImPanel->Timer1Timer();
    EXPECT_EQ(FormImages->CurrentPageName(), QStringLiteral("Vol1_03.jpg"));
    FormImPanel->Timer1Timer();
    EXPECT_EQ(FormImages->CurrentPageName(), QStringLiteral("Vol1_02.jpg"));
    pointer = QPoint(530, 500);
    FormImages->FormMouseMove();
    EXPECT_FALSE(FormImPanel->Timer1->isActive());
    EXPECT_FALSE(FormImages->windowFlags().testFlag(Qt::FramelessWindowHint));
    TFormImPanel::SlidePointer = [] { return QCursor::pos(); };
    EXPECT_EQ(sp.Pending(), 0);
}
