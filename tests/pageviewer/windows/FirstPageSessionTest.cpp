// The first bitmap view of a run, under a window manager, in a process that
// has shown no page yet: the directory opens on its first page, on the
// screen and in the page table's record form, as every later open does.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>

#include "DbfFile.h"
#include "DbfQuery.h"
#include "FImPanel.h"
#include "FImageDB.h"
#include "FImages.h"
#include "PageFiles.h"
#include "PageWidgets.h"
#include "ScriptedPrompts.h"
#include "TestSupport.h"
#include "XSession.h"

namespace {

QImage FirstPageSolid(const QColor& colour) {
    QImage page(320, 240, QImage::Format_RGB888);
    page.fill(colour);
    return page;
}

bool FirstPageNear(const QColor& a, const QColor& b) {
    return a.isValid() && std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

// The colour the screen shows in the middle of the image window's page area.
QColor FirstPageOnScreen(TFormImages& window) {
    const QPoint middle = window.ScrollBox1->mapToGlobal(window.ScrollBox1->rect().center());
    const QImage screen = window.screen()->grabWindow(0).toImage();
    const QPoint at = middle - window.screen()->geometry().topLeft();
    return screen.rect().contains(at) ? screen.pixelColor(at) : QColor();
}

}  // namespace

// Runs only on the display that the test below starts.
SESSION_TEST(FirstPageSession, TheFirstOpenOfARunShowsTheFirstPageAndItsRecord) {
    TestDir dir;
    const QColor red(200, 40, 40), green(40, 180, 60);
    PageFiles::WriteJpeg(dir.file(QStringLiteral("p001.jpg")), FirstPageSolid(red));
    PageFiles::WriteJpeg(dir.file(QStringLiteral("p002.jpg")), FirstPageSolid(green));
    // A page table with a record for each page, as an earlier session left it.
    const QString table = dir.file(QStringLiteral("images.dbf"));
    ASSERT_TRUE(Dbf::Table::Create(table,
                                   {{"FILE_NAME", 'C', 12, 0}, {"FILE_SIZE", 'N', 12, 0}, {"FILE_DATE", 'D', 8, 0},
                                    {"IMAGESIZE", 'N', 12, 0}, {"COMPRESS", 'N', 3, 0}, {"PLACE", 'C', 30, 0}},
                                   nullptr));
    {
        Dbf::Table t;
        ASSERT_TRUE(t.Open(table, true));
        ASSERT_TRUE(t.Write(0, {QStringLiteral("p001.jpg"), qint64(0), QDate(2021, 3, 14), qint64(0), qint64(0),
                                QStringLiteral("Plzeň")}));
        ASSERT_TRUE(t.Write(1, {QStringLiteral("p002.jpg"), qint64(0), QDate(2021, 3, 15), qint64(0), qint64(0),
                                QStringLiteral("Brno")}));
    }

    TFormImages window;
    TFormImPanel* panel = FormImPanel;
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);  // the information box on the directory
    window.ShowPages(dir.winPath(), QStringLiteral("JPG"), nullptr);
    ASSERT_EQ(sp.Records().size(), 1);
    EXPECT_TRUE(sp.Texts()[0].startsWith(QStringLiteral("Directory: "))) << sp.Texts()[0].toStdString();

    EXPECT_EQ(panel->PageList->currentIndex(), 1);
    EXPECT_EQ(window.CurrentPageName(), QStringLiteral("p001.jpg"));
    EXPECT_EQ(panel->LabelPage->text(), QStringLiteral("Page 1"));
    EXPECT_TRUE(window.windowTitle().contains(QStringLiteral("[p001.jpg]"))) << window.windowTitle().toStdString();
    ASSERT_TRUE(FormImageDB);
    TField* place = FormImageDB->Query->FindField(QStringLiteral("PLACE"));
    ASSERT_TRUE(place);
    EXPECT_EQ(FormImageDB->Query->FieldByName(QStringLiteral("FILE_NAME"))->AsString(), QStringLiteral("p001.jpg"));
    EXPECT_EQ(place->AsString(), QStringLiteral("Plzeň"));
    EXPECT_TRUE(FormImageDB->PanelsVisible);

    // What the user sees once the window manager has framed the window: the
    // page, not the black page area.
    QColor seen;
    EXPECT_TRUE(SettleUntil(30000, [&] {
        seen = FirstPageOnScreen(window);
        return window.frameGeometry() != window.geometry() && FirstPageNear(seen, red);
    })) << "the page area shows " << seen.name().toStdString();

    const QString shot = qEnvironmentVariable("LV_SCREENSHOT");
    if (!shot.isEmpty()) window.screen()->grabWindow(0).save(shot);
    ClosePageTable();
}

TEST(FirstPageUnderAWindowManager, FreshProcess) {
    if (XSession::InChild()) GTEST_SKIP() << "the session itself";
    XSession x(true);
    if (!x.Failure().isEmpty()) GTEST_SKIP() << x.Failure().toStdString();
    QString out;
    EXPECT_TRUE(x.RunTests(QStringLiteral("FirstPageSession.*"), &out)) << out.toStdString();
}
