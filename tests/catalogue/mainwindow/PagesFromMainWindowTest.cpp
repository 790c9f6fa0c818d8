// From the main window to the page viewer: a document whose directory holds
// JPEG pages opens the image window and its control panel on them.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include "FImPanel.h"
#include "FImages.h"
#include "PageWidgets.h"
#include "StartupFixture.h"
#include "TestSupport.h"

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
    // The document's first page is shown at once, behind the empty entry.
    ASSERT_EQ(FormImPanel->PageList->count(), 3);
    EXPECT_EQ(FormImPanel->PageList->itemText(0), QString());
    EXPECT_EQ(FormImPanel->PageList->currentIndex(), 1);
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

// A document whose second page is turned by its script and carries a
// detail: Next shows it turned with its Detail button, the button shows the
// detail page, and the return button brings the page back.
TEST(PagesFromMainWindow, SecondPageTurnedWithADetail) {
    StartupMachine m;
    m.Prepared();
    TestDir pages;
    Page(QStringLiteral("Page one")).save(pages.file(QStringLiteral("p001.jpg")), "JPG");
    Page(QStringLiteral("Page two")).save(pages.file(QStringLiteral("p002.jpg")), "JPG");
    QImage figure(300, 200, QImage::Format_RGB32);
    figure.fill(QColor(90, 120, 160));
    figure.save(pages.file(QStringLiteral("zfig.jpg")), "JPG");
    pages.write(QStringLiteral("p002.scr"), "Rotate=rtClock\r\nText=False\r\nDetail=zfig.jpg,100,300,300,200\r\n");

    ScriptedPrompts sp;
    sp.ModalClick(QStringLiteral("BtnOK"));
    auto form = m.NewWindow();
    ASSERT_TRUE(form->StartUp());
    form->show();
    form->I_newSetClick();
    form->NewFileSystem(pages.winPath(), QString());
    ASSERT_TRUE(form->TableFile->Edit());
    ASSERT_TRUE(form->TableFile->FieldByName(QStringLiteral("RastrType_03"))->SetAsString(QStringLiteral("JPG")));
    ASSERT_TRUE(form->TableFile->Post());
    sp.Message(Prompt::IdOK);
    form->I_BViewClick();
    ASSERT_TRUE(FormImages && FormImPanel);
    FormImages->setGeometry(0, 0, 800, 700);

    FormImPanel->BtnNext->click();
    ASSERT_EQ(FormImages->CurrentPageName(), QStringLiteral("p002.jpg"));
    EXPECT_EQ(FormImPanel->Rotation, 2);
    EXPECT_EQ(FormImages->Image1->Picture().size(), QSize(877, 620));
    QList<QPushButton*> buttons = FormImages->ScrollBox1->Canvas()->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    QPushButton* detail = buttons[0];
    EXPECT_EQ(detail->text(), QStringLiteral("Detail"));
    EXPECT_TRUE(detail->isVisible());
    // Turned clockwise, the detail (100..400, 300..500 on the page) starts 500 pixels left of the right edge.
    const QRect image = FormImages->Image1->geometry();
    EXPECT_EQ(detail->pos(), QPoint(image.right() + 1 - 500, image.top() + 100));

    const QString shot = qEnvironmentVariable("LV_SCREENSHOT");
    if (!shot.isEmpty()) {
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
        QString name = shot;
        name.insert(name.endsWith(QStringLiteral(".png")) ? name.size() - 4 : name.size(), QStringLiteral("-detail"));
        all.save(name);
    }

    detail->click();
    EXPECT_EQ(FormImages->Image1->Picture().size(), QSize(200, 300));  // the detail page, turned as well
    EXPECT_TRUE(FormImages->windowTitle().startsWith(QStringLiteral("Image file [zfig.jpg] 300x200 ")));
    EXPECT_FALSE(detail->isVisible());
    EXPECT_TRUE(FormImPanel->BtnRefresh->isVisibleTo(FormImPanel));
    FormImPanel->BtnRefresh->click();
    EXPECT_EQ(FormImages->Image1->Picture().size(), QSize(877, 620));
    EXPECT_FALSE(FormImPanel->BtnRefresh->isVisibleTo(FormImPanel));
    EXPECT_EQ(FormImages->ScrollBox1->Canvas()->findChildren<QPushButton*>().size(), 1);

    form->I_exitClick();
    form->FormDestroy();
}
