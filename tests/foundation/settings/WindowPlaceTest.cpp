// A window's stored place under a real window manager, session after
// session: each session is a process of its own on one X display with
// openbox, placing the window from the settings store before showing it
// and storing its place when it ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <cstdio>

#include "Registry.h"
#include "SettingsStore.h"
#include "TestSupport.h"
#include "XSession.h"

namespace {

const char* const kStoreVariable = "LV_WINDOW_PLACE_STORE";

QString FrameText(const QRect& r) {
    return QStringLiteral("%1 %2 %3 %4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

}  // namespace

// One session; runs only as the child of the test below.
SESSION_TEST(WindowPlaceSession, PlaceShowAndStore) {
    const QString store = qEnvironmentVariable(kStoreVariable);
    ASSERT_FALSE(store.isEmpty());
    RegistryKey::SetRootDirectory(RegistryKey::LocalMachine, store);
    TSettingsStore settings;
    ASSERT_TRUE(settings.OpenKey(QStringLiteral("PlaceProbe"), QStringLiteral("1.0.0.0")));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Place probe"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A window whose place is kept")));
    const bool stored = settings.RegLoadFormPos(QStringLiteral("Probe"), &window);
    if (!stored) {
        window.resize(470, 330);
        window.move(130, 90);
    }
    window.show();
    // Framed by the window manager, and placed again if that was needed.
    QElapsedTimer t;
    t.start();
    QRect frame;
    int steady = 0;
    while (t.elapsed() < 15000 && steady < 10) {
        QApplication::processEvents();
        QThread::msleep(50);
        const QRect now = window.frameGeometry();
        steady = window.frameGeometry() != window.geometry() && now == frame ? steady + 1 : 0;
        frame = now;
    }
    ASSERT_NE(window.frameGeometry(), window.geometry()) << "the window manager gave no frame";
    ASSERT_TRUE(settings.RegSaveFormPos(QStringLiteral("Probe"), &window));
    std::printf("FRAME %s %s\n", stored ? "restored" : "first", qPrintable(FrameText(window.frameGeometry())));
    std::fflush(stdout);
}

TEST(WindowPlace, IsRestoredExactlyAcrossSessionsUnderAWindowManager) {
    XSession x(true);
    if (!x.Failure().isEmpty()) GTEST_SKIP() << x.Failure().toStdString();
    TestDir store;
    QStringList frames;
    for (int session = 0; session < 3; ++session) {
        QProcess child;
        QProcessEnvironment env = x.Environment();
        env.insert(QLatin1String(kStoreVariable), store.path());
        env.insert(QLatin1String(XSession::ChildVariable), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=WindowPlaceSession.PlaceShowAndStore")});
        ASSERT_TRUE(child.waitForFinished(60000)) << "session " << session << " did not end";
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        ASSERT_EQ(child.exitCode(), 0) << out.toStdString() << child.readAllStandardError().toStdString();
        const qsizetype at = out.indexOf(QLatin1String("FRAME "));
        ASSERT_GE(at, 0) << out.toStdString();
        const QString line = out.mid(at).section(u'\n', 0, 0);
        EXPECT_TRUE(line.contains(session == 0 ? QLatin1String("first") : QLatin1String("restored"))) << line.toStdString();
        frames << line.section(u' ', 2);
    }
    // The place saved by the first session is where the later ones stand.
    EXPECT_EQ(frames[1], frames[0]);
    EXPECT_EQ(frames[2], frames[0]);
}

// A window placed at its stored place, which a busy window manager moves
// beyond the screen's right edge just after it framed the window (as
// openbox carries out a place it chose itself, or a width the layout has
// since outgrown, after the program's own request): the window is brought
// back within the screen, whole. Runs only as the child of the test below.
SESSION_TEST(WindowPlaceSession, ALateMoveBeyondTheEdgeIsUndone) {
    TestDir store;
    RegistryKey::SetRootDirectory(RegistryKey::LocalMachine, store.path());
    TSettingsStore settings;
    ASSERT_TRUE(settings.OpenKey(QStringLiteral("PlaceProbe"), QStringLiteral("1.0.0.0")));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect stored(area.right() + 1 - 420, 200, 400, 300);
    ASSERT_TRUE(settings.SavePlace(QStringLiteral("Probe"), FormPlace{stored.top(), stored.left(), stored.height(), stored.width()}));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Late move probe"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A window the window manager moves late")));
    ASSERT_TRUE(settings.RegLoadFormPos(QStringLiteral("Probe"), &window));
    // Waits, started before the window is shown, for the window to be
    // mapped (under a window manager: framed), and moves it at once.
    QProcess late;
    late.start(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QStringLiteral("^Late move probe$"), QStringLiteral("windowmove"), QString::number(area.right() + 1 - 150),
                QStringLiteral("200")});
    ASSERT_TRUE(late.waitForStarted(10000));
    window.show();
    ASSERT_TRUE(SettleUntil(30000, [&] { return late.state() == QProcess::NotRunning; })) << "xdotool did not end";
    ASSERT_EQ(late.exitCode(), 0);
    ASSERT_TRUE(SettleUntil(10000, [&] { return !area.contains(window.frameGeometry()); }))
        << "the late move was not seen: " << FrameText(window.frameGeometry()).toStdString();
    EXPECT_TRUE(SettleHolding(20000, [&] {
        return area.contains(window.frameGeometry()) && window.frameGeometry().size() == stored.size();
    }))
        << FrameText(window.frameGeometry()).toStdString() << " on " << FrameText(area).toStdString();
}

// A window at its stored place that the program puts elsewhere on the
// screen as soon as it is framed stays where the program put it, also once
// the program lets go of the window. Runs only as the child of the test
// below.
SESSION_TEST(WindowPlaceSession, AMoveOfTheProgramJustAfterTheFrameHolds) {
    TestDir store;
    RegistryKey::SetRootDirectory(RegistryKey::LocalMachine, store.path());
    TSettingsStore settings;
    ASSERT_TRUE(settings.OpenKey(QStringLiteral("PlaceProbe"), QStringLiteral("1.0.0.0")));
    const QRect stored(700, 200, 400, 300);
    ASSERT_TRUE(settings.SavePlace(QStringLiteral("Probe"), FormPlace{stored.top(), stored.left(), stored.height(), stored.width()}));
    // Another window of the program framed already, so that the frame is
    // known before the window is shown.
    QWidget main;
    main.setWindowTitle(QStringLiteral("Main probe"));
    main.setGeometry(40, 40, 300, 200);
    main.show();
    ASSERT_TRUE(SettleFrames({&main}));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Moved probe"));
    ASSERT_TRUE(settings.RegLoadFormPos(QStringLiteral("Probe"), &window));
    window.show();
    ASSERT_TRUE(SettleUntil(30000, [&] { return window.frameGeometry() == stored; }))
        << FrameText(window.frameGeometry()).toStdString();
    const QRect moved(120, 150, 400, 300);
    PlaceWindowFrame(&window, moved);
    // Let go once the window's frame has stood still: no watcher is left.
    ASSERT_TRUE(SettleUntil(60000, [&] { return window.findChildren<QObject*>(QStringLiteral("FrameKeeper")).isEmpty(); }));
    EXPECT_TRUE(SettleHolding(10000, [&] { return window.frameGeometry() == moved; }))
        << FrameText(window.frameGeometry()).toStdString();
}

TEST(WindowPlace, MovesJustAfterTheFrameUnderAWindowManager) {
    if (XSession::InChild()) GTEST_SKIP() << "the session itself";
    XSession x(true, QSize(1600, 1000));
    if (!x.Failure().isEmpty()) GTEST_SKIP() << x.Failure().toStdString();
    for (const char* session : {"ALateMoveBeyondTheEdgeIsUndone", "AMoveOfTheProgramJustAfterTheFrameHolds"}) {
        SCOPED_TRACE(session);
        QString out;
        EXPECT_TRUE(x.RunTests(QStringLiteral("WindowPlaceSession.") + QLatin1String(session), &out)) << out.toStdString();
    }
}

TEST(WindowPlace, FramesAreBroughtWithinTheAvailableArea) {
    const QRect area(0, 0, 1024, 738);  // a screen with a panel below
    struct Case {
        const char* name;
        QRect frame, expected;
    } cases[] = {
        {"inside stays", QRect(10, 20, 300, 200), QRect(10, 20, 300, 200)},
        {"below the edge moves up", QRect(100, 600, 400, 300), QRect(100, 438, 400, 300)},
        {"right of the edge moves left", QRect(900, 10, 400, 300), QRect(624, 10, 400, 300)},
        {"above and left move in", QRect(-50, -20, 200, 100), QRect(0, 0, 200, 100)},
        {"larger shrinks to the area", QRect(30, 30, 1400, 900), QRect(0, 0, 1024, 738)},
    };
    for (const Case& c : cases) EXPECT_EQ(FrameWithin(c.frame, area), c.expected) << c.name;
}

// A window staying on top moves off the menu bars, as little as it takes.
TEST(WindowPlace, FramesOnTopAreMovedOffMenuBars) {
    const QRect area(0, 0, 1024, 768);
    const QRect mainBar(4, 26, 660, 22);     // the main window's, at the top
    const QRect editorBar(300, 500, 500, 22);  // a window's lower on the screen
    struct Case {
        const char* name;
        QRect frame, expected;
    } cases[] = {
        {"off every bar stays", QRect(700, 60, 300, 200), QRect(700, 60, 300, 200)},
        {"at the corner goes just below the bar", QRect(0, 0, 520, 230), QRect(0, 48, 520, 230)},
        {"reaching down onto a bar rises just above it", QRect(200, 300, 300, 210), QRect(200, 290, 300, 210)},
        {"with no room below goes above", QRect(300, 400, 400, 300), QRect(300, 200, 400, 300)},
        {"with no room anywhere stays", QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameClearOf(c.frame, {mainBar, editorBar}, area), c.expected) << c.name;
}

// A stored place and a place the program gives are kept off the menu bars
// of the program's other windows when the window stays on top, framed or
// drawn without a frame (the viewer's panel); any other window gets
// exactly what was stored.
TEST(WindowPlace, WindowsOnTopComeBackOffTheMenuBars) {
    TestDir store;
    RegistryKey::SetRootDirectory(RegistryKey::LocalMachine, store.path());
    TSettingsStore settings;
    ASSERT_TRUE(settings.OpenKey(QStringLiteral("PlaceProbe"), QStringLiteral("1.0.0.0")));
    QMainWindow main;
    main.menuBar()->addMenu(QStringLiteral("&File"));
    main.setGeometry(0, 100, 700, 400);
    main.show();
    const QRect bar(main.menuBar()->mapToGlobal(QPoint(0, 0)), main.menuBar()->size());
    ASSERT_FALSE(bar.isEmpty());
    const QRect stored(10, bar.top() - 5, 300, 200);  // over the bar
    ASSERT_TRUE(settings.SavePlace(QStringLiteral("Probe"), FormPlace{stored.top(), stored.left(), stored.height(), stored.width()}));

    struct Case {
        const char* name;
        Qt::WindowFlags flags;
        bool moved;
    } cases[] = {
        {"on top", Qt::Window | Qt::WindowStaysOnTopHint, true},
        {"on top without a frame", Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint, true},
        {"not on top", Qt::Window, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window(nullptr, c.flags);
        ASSERT_TRUE(settings.RegLoadFormPos(QStringLiteral("Probe"), &window));
        window.show();
        const QRect at = WindowFrame(&window);
        EXPECT_EQ(at.size(), stored.size());
        EXPECT_EQ(at.intersects(bar), !c.moved);
        // Moved down, as little as it takes.
        EXPECT_LE(at.top(), c.moved ? bar.bottom() + 5 : stored.top() + 5);
        // Placed there by the program once shown, or given the stored place
        // again while shown, too.
        window.move(stored.topLeft());
        KeepWithinScreen(&window);
        EXPECT_EQ(WindowFrame(&window).intersects(bar), !c.moved);
        window.move(stored.topLeft() + QPoint(100, 0));
        ASSERT_TRUE(settings.RegLoadFormPos(QStringLiteral("Probe"), &window));
        EXPECT_EQ(WindowFrame(&window).intersects(bar), !c.moved);
        EXPECT_EQ(WindowFrame(&window).left(), stored.left());
    }
}
