// The image window, Browse and the Reference window on real X displays
// under a window manager, on a wide and on a small screen: placed at their
// first place and at places stored on another screen, each window's frame
// as the window manager draws it lies within the screen. A screenshot of
// each screen is kept in LV_SCREENSHOT_DIR when that is set.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include "FBrowse.h"
#include "FImages.h"
#include "FInfo.h"
#include "FReference.h"
#include "MainWindowFixture.h"
#include "SettingsStore.h"
#include "XSession.h"

namespace {

constexpr const char* kPlacesVariable = "LV_ONSCREEN_PLACES";
constexpr const char* kShotVariable = "LV_ONSCREEN_SHOT";

QString RectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

}  // namespace

// Runs only on the displays that the test below starts.
SESSION_TEST(WindowsOnScreenSession, FramesLieWithinTheScreen) {
    MainCatalogue m;
    m.Insert(QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('s')"));
    m.Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Name_03, Title_03) VALUES (1, 0, 'Doc', 'Rivers')"));
    m.Reload();
    TFormInfo info;
    FormInfo = &info;
    ASSERT_TRUE(info.OpenSettingsKey(QStringLiteral("Lumivardex"), QStringLiteral("1.1.0.0")));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    const bool stored = qEnvironmentVariable(kPlacesVariable) == QLatin1String("stored");
    if (stored) {
        // Places kept by a session on another screen: the image window
        // reaching past the lower right corner, the Reference window
        // narrower than its buttons need at the right edge.
        info.RegWriteInt(QStringLiteral("FormReferenceTop"), area.height() - 180);
        info.RegWriteInt(QStringLiteral("FormReferenceLeft"), area.width() - 300);
        info.RegWriteInt(QStringLiteral("FormReferenceHeight"), 180);
        info.RegWriteInt(QStringLiteral("FormReferenceWidth"), 300);
    }
    m.form.resize(std::min(900, area.width() - 40), std::min(700, area.height() - 60));
    m.form.show();
    SettleFrames({&m.form});

    // As the start-up makes the image window and gives it the place of
    // "ImagesTop", "ImagesLeft", "ImagesHeight" and "ImagesWidth".
    new TFormImages(&m.form);
    ASSERT_TRUE(FormImages);
    if (stored) PlaceWindowFrame(FormImages, QRect(area.width() - 500, area.height() - 300, 760, 560));
    FormImages->PrepareViewer();
    m.form.I_BrowseShowClick();
    m.form.I_RefViewClick();
    ASSERT_TRUE(FormBrowse);
    ASSERT_TRUE(FormReference);
    const std::pair<const char*, QWidget*> windows[] = {
        {"image window", FormImages}, {"Browse", FormBrowse}, {"Reference", FormReference}};
    QList<QWidget*> all;
    for (const auto& [name, w] : windows) all << w;
    SettleFrames(all);

    for (const auto& [name, w] : windows) {
        EXPECT_NE(w->frameGeometry(), w->geometry()) << name << " was never framed";
        EXPECT_TRUE(area.contains(w->frameGeometry()))
            << name << " " << RectText(w->frameGeometry()).toStdString() << " on " << RectText(area).toStdString();
    }
    // Brought within whole: the stored size is kept where the screen has room.
    if (stored) {
        EXPECT_EQ(FormImages->frameGeometry().size(), QSize(760, 560));
    }
    // The right-most button of the Reference window can be reached.
    const QRect button(FormReference->btnHTML->mapToGlobal(QPoint(0, 0)), FormReference->btnHTML->size());
    EXPECT_TRUE(area.contains(button)) << RectText(button).toStdString();

    const QString shot = qEnvironmentVariable(kShotVariable);
    if (!shot.isEmpty()) {
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(shot, "PNG"));
    }
    MainHooks::FreeReference();
    delete FormBrowse.data();
    FormInfo = nullptr;
}

TEST(WindowsOnScreen, FramedWithinTheScreenUnderAWindowManager) {
    if (XSession::InChild()) GTEST_SKIP() << "the session itself";
    for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
        XSession x(true, screen);
        if (!x.Failure().isEmpty()) GTEST_SKIP() << x.Failure().toStdString();
        for (const char* places : {"first", "stored"}) {
            const QString name = QStringLiteral("windows-on-screen-%1x%2-%3.png")
                                     .arg(screen.width())
                                     .arg(screen.height())
                                     .arg(QLatin1String(places));
            SCOPED_TRACE(name.toStdString());
            TestDir dir;
            qputenv(kPlacesVariable, places);
            qputenv(kShotVariable, dir.file(name).toLocal8Bit());
            QString out;
            const bool passed = x.RunTests(QStringLiteral("WindowsOnScreenSession.*"), &out);
            qunsetenv(kPlacesVariable);
            qunsetenv(kShotVariable);
            EXPECT_TRUE(passed) << out.toStdString();
            const QImage image(dir.file(name));
            EXPECT_EQ(image.size(), screen);
            const QString keep = qEnvironmentVariable("LV_SCREENSHOT_DIR");
            if (!keep.isEmpty()) {
                QFile::remove(keep + u'/' + name);
                EXPECT_TRUE(QFile::copy(dir.file(name), keep + u'/' + name));
            }
        }
    }
}

