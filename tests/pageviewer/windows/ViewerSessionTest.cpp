// The viewer under a window manager, as a reader meets it: the window
// manager places the image window, the control panel sits on its corner,
// and a second document shows its own page, not the first one's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <QScreen>

#include "FImPanel.h"
#include "FImages.h"
#include "PageFiles.h"
#include "PageWidgets.h"
#include "TestSupport.h"
#include "XSession.h"

namespace {

// Waits until the window has a frame and has stayed in one place a second.
bool ViewerFramedAndSteady(QWidget* w) {
    QRect last;
    return SettleHolding(30000, [&] {
        const QRect now = w->frameGeometry();
        const bool steady = now != w->geometry() && now == last;
        last = now;
        return steady;
    });
}

QImage ViewerSolidPage(const QColor& colour) {
    QImage page(300, 200, QImage::Format_RGB888);
    page.fill(colour);
    return page;
}

// The colour in the middle of the page on display, or an invalid one.
QColor ViewerShownColour(const TFormImages& window) {
    const QImage& shown = window.Image1->Picture();
    if (shown.isNull()) return {};
    return shown.pixelColor(shown.width() / 2, shown.height() / 2);
}

std::string ViewerPointText(const QPoint& p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }

bool ViewerNear(const QColor& a, const QColor& b) {
    return a.isValid() && std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

}  // namespace

// Runs only on the display that the test below starts.
SESSION_TEST(ViewerSession, PanelOnTheWindowsCornerAndEachDocumentsOwnPage) {
    TestDir first, second;
    PageFiles::WriteJpeg(first.file(QStringLiteral("a1.jpg")), ViewerSolidPage(QColor(200, 30, 30)));
    PageFiles::WriteJpeg(second.file(QStringLiteral("b1.jpg")), ViewerSolidPage(QColor(30, 30, 200)));
    PageFiles::WriteJpeg(second.file(QStringLiteral("b2.jpg")), ViewerSolidPage(QColor(30, 200, 30)));

    // The program's main window holds the screen's corner, as it does when
    // the viewer is opened from it; the window manager puts the image window
    // elsewhere.
    QWidget main;
    main.setWindowTitle(QStringLiteral("Main"));
    main.setGeometry(0, 0, 420, 300);
    main.show();
    ASSERT_TRUE(ViewerFramedAndSteady(&main));

    TFormImages window;
    TFormImPanel* panel = FormImPanel;
    window.MainForm = &main;
    window.ShowPagesQuiet(first.winPath(), QStringLiteral("JPG"), &main);
    ASSERT_TRUE(ViewerFramedAndSteady(&window)) << "the window manager gave the image window no frame";
    const QRect area = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height();

    // Any key brings the panel: on the window's corner, not the screen's,
    // and so in the program's reckoning once the window manager has mapped
    // it (a slow one maps it late, and the program then follows what it is
    // told of the panel).
    const auto corner = [&window] {
        const QRect f = window.frameGeometry();
        return QPoint(std::max(f.left(), 1), std::max(f.top(), 1));
    };
    const auto panelOnCorner = [&] { return panel->isVisible() && panel->frameGeometry().topLeft() == corner(); };
    int key = Qt::Key_X;
    window.FormKeyDown(key, Qt::NoModifier);
    SettleHolding(30000, panelOnCorner);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(ViewerPointText(panel->frameGeometry().topLeft()), ViewerPointText(corner()));
    EXPECT_TRUE(area.contains(panel->frameGeometry()));

    // Moved, the window takes the panel along.
    window.move(frame.topLeft() + QPoint(60, 40));
    SettleHolding(30000, [&] { return window.frameGeometry().topLeft() == frame.topLeft() + QPoint(60, 40) && panelOnCorner(); });
    EXPECT_EQ(ViewerPointText(window.frameGeometry().topLeft()), ViewerPointText(frame.topLeft() + QPoint(60, 40)));
    EXPECT_EQ(ViewerPointText(panel->frameGeometry().topLeft()), ViewerPointText(corner()));

    panel->BtnFirstClick(panel->BtnFirst);
    ASSERT_EQ(window.CurrentPageName(), QStringLiteral("a1.jpg"));
    EXPECT_TRUE(ViewerNear(ViewerShownColour(window), QColor(200, 30, 30)));

    // A second document: its first page, in the list and on the screen.
    window.ShowPagesQuiet(second.winPath(), QStringLiteral("JPG"), &main);
    SettleUntil(30000, [&] {
        return window.CurrentPageName() == QLatin1String("b1.jpg") && ViewerNear(ViewerShownColour(window), QColor(30, 30, 200));
    });
    EXPECT_EQ(window.CurrentPageName(), QStringLiteral("b1.jpg"));
    EXPECT_TRUE(ViewerNear(ViewerShownColour(window), QColor(30, 30, 200)));
    EXPECT_TRUE(window.windowTitle().contains(QStringLiteral("[b1.jpg]"))) << window.windowTitle().toStdString();

    // For a person to look at, when asked for.
    const QString shot = qEnvironmentVariable("LV_SCREENSHOT");
    if (!shot.isEmpty()) window.screen()->grabWindow(0).save(shot);
}

TEST(ViewerUnderAWindowManager, PlacesAndShowsPages) {
    if (XSession::InChild()) GTEST_SKIP() << "the session itself";
    XSession x(true);
    if (!x.Failure().isEmpty()) GTEST_SKIP() << x.Failure().toStdString();
    QString out;
    EXPECT_TRUE(x.RunTests(QStringLiteral("ViewerSession.*"), &out)) << out.toStdString();
}
