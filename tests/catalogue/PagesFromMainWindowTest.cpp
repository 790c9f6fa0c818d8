// From the main window to the page viewer: a document whose directory holds
// JPEG pages opens the image window and its control panel on them.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include "FImPanel.h"
#include "FImages.h"
#include "PageWidgets.h"
#include "StartupFixture.h"

namespace {

QImage Page(const QString& text) {
    QImage page(620, 877, QImage::Format_RGB32);
    page.fill(QColor(250, 248, 240));
    QPainter p(&page);
    p.setFont(QFont(QStringLiteral("DejaVu Serif"), 28, QFont::Bold));
    p.drawText(page.rect().adjusted(40, 60, -40, -600), Qt::AlignCenter, text);
    p.setFont(QFont(QStringLiteral("DejaVu Serif"), 11));
    for (int y = 300; y < 800; y += 24)
        p.drawText(QRect(60, y, 500, 20), Qt::AlignLeft, QStringLiteral("Scanned text of the page, line by line."));
    return page;
}

void Settle(int ms) {
    for (int i = 0; i < ms / 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

}  // namespace

TEST(PagesFromMainWindow, OpensTheImageWindowAndItsPanelOnTheDocumentsPages) {
    StartupMachine m;
    m.Prepared();
    TestDir pages;
    Page(QStringLiteral("Page one")).save(pages.file(QStringLiteral("P001.JPG")), "JPG");
    Page(QStringLiteral("Page two")).save(pages.file(QStringLiteral("p002.jpg")), "JPG");
    pages.write(QStringLiteral("notes.txt"), "not a page");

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
    EXPECT_TRUE(form->I_BView->isEnabled());

    sp.Message(Prompt::IdOK);  // the information box: directory, raster type, any key shows the panel
    form->I_BViewClick();
    EXPECT_EQ(sp.Pending(), 0);
    EXPECT_TRUE(sp.Records().last().text.contains(pages.winPath()));
    ASSERT_TRUE(FormImages && FormImPanel);
    EXPECT_TRUE(FormImages->isVisible());
    // Any key on the image window shows the control panel.
    QTest::keyClick(FormImages, Qt::Key_Space);
    EXPECT_TRUE(FormImPanel->isVisible());
    // An empty first entry stays selected: no page is loaded yet.
    ASSERT_EQ(FormImPanel->PageList->count(), 3);
    EXPECT_EQ(FormImPanel->PageList->currentIndex(), 0);
    EXPECT_TRUE(FormImages->Image1->Picture().isNull());

    FormImPanel->BtnNext->click();
    EXPECT_EQ(FormImages->CurrentPageName().compare(QStringLiteral("P001.JPG"), Qt::CaseInsensitive), 0);
    EXPECT_FALSE(FormImages->Image1->Picture().isNull());
    FormImPanel->BtnNext->click();
    EXPECT_EQ(FormImages->CurrentPageName(), QStringLiteral("p002.jpg"));

    // For a person to look at: LV_SCREENSHOT names the picture to write, on
    // a real display (xvfb-run with QT_QPA_PLATFORM=xcb).
    const QString shot = qEnvironmentVariable("LV_SCREENSHOT");
    if (!shot.isEmpty()) {
        FormImages->setGeometry(0, 0, 800, 700);
        FormImages->raise();
        FormImPanel->raise();
        Settle(800);
        QImage all(800, 700, QImage::Format_RGB32);
        all.fill(Qt::black);
        QPainter p(&all);
        p.drawImage(0, 0, FormImages->grab().toImage());
        p.drawImage(FormImPanel->mapToGlobal(QPoint(0, 0)) - FormImages->mapToGlobal(QPoint(0, 0)),
                    FormImPanel->grab().toImage());
        p.end();
        all.save(shot);
    }

    form->I_exitClick();
    form->FormDestroy();
}
