// The print conditions dialog on a real X display under a window manager:
// a screenshot of the whole screen, taken in a session of its own, shows
// the dialog framed in the middle. LV_SCREENSHOT_PRINT names a file that
// keeps the picture for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QThread>
#include <QWindow>

#include "FPrint.h"
#include "TestSupport.h"
#include "XSession.h"

namespace {

constexpr const char* PrintShotVariable = "LV_PRINT_SHOT";

}  // namespace

// Runs only on the display that the test below starts.
SESSION_TEST(PrintDialogSession, ShownAndPhotographed) {
    const QString target = qEnvironmentVariable(PrintShotVariable);
    ASSERT_FALSE(target.isEmpty());
    auto* dialog = new TFormPrint;
    dialog->CBpagenumbers->setChecked(true);
    dialog->show();
    // Framed, and the frame stood still, as the dialog's window has it: a
    // widget learns its frame only when it next moves or is resized, which
    // a dialog that a busy window manager frames after its last move never
    // does.
    const QWindow* handle = dialog->windowHandle();
    ASSERT_NE(handle, nullptr);
    QRect last;
    ASSERT_TRUE(SettleHolding(30000, [&] {
        const QRect frame = handle->frameGeometry();
        const bool steady = frame != handle->geometry() && frame == last;
        last = frame;
        return steady;
    }));
    QScreen* screen = dialog->screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->grabWindow(0).save(target, "PNG"));
    delete dialog;
}

TEST(PrintDialogScreenshot, FramedInTheMiddle) {
    if (XSession::InChild()) GTEST_SKIP() << "the session itself";
    XSession x(true);
    if (!x.Failure().isEmpty()) GTEST_SKIP() << x.Failure().toStdString();
    TestDir dir;
    const QString shot = dir.file(QStringLiteral("print.png"));
    qputenv(PrintShotVariable, shot.toLocal8Bit());
    QString out;
    const bool passed = x.RunTests(QStringLiteral("PrintDialogSession.*"), &out);
    qunsetenv(PrintShotVariable);
    ASSERT_TRUE(passed) << out.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    // The empty screen is one colour; the dialog in its middle has its
    // face, its captions and its frame.
    const QColor background = image.pixelColor(2, 2);
    const QPoint centre = image.rect().center();
    QSet<QRgb> colours;
    for (int y = centre.y() - 100; y <= centre.y() + 100; ++y)
        for (int x = centre.x() - 80; x <= centre.x() + 80; ++x) colours.insert(image.pixel(x, y));
    EXPECT_NE(image.pixelColor(centre), background);
    EXPECT_GT(colours.size(), 3);
    const QString keep = qEnvironmentVariable("LV_SCREENSHOT_PRINT");
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        EXPECT_TRUE(QFile::copy(shot, keep));
    }
}
