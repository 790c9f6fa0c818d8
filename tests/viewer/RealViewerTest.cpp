// The built vLumivardex on an X display of its own, driven with xdotool as
// a reader would: the information window, then the collection's links to
// its pages and to one page.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include "Rtf.h"
#include "TestSupport.h"
#include "XSession.h"

namespace {


// A window that is gone (closed or hidden) within the time.
bool Gone(const XSession& x, const QString& id, int timeoutMs = 20000) {
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        QString shown;
        x.Run(QStringLiteral("xdotool"),
              {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")},
              &shown, 5000);
        if (!shown.split(u'\n').contains(id)) return true;
        QThread::msleep(100);
    }
    return false;
}

// The built viewer on the display, its settings in a home of the test's
// own; it is stopped when the run goes.
struct ViewerRun {
    ViewerRun(const XSession& session, const QString& program, const QString& argument, TestDir& home) : x(session) {
        QProcessEnvironment env = x.Environment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral(".local/share")));
        const QString runtime = home.mkdir(QStringLiteral("run"));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, {argument});
    }
    ~ViewerRun() {
        process.kill();
        process.waitForFinished(5000);
    }
    bool Started() { return process.waitForStarted(10000); }
    bool Focus(const QString& id) const {
        return x.Run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    }
    bool Keys(const QStringList& names) const {
        return x.Run(QStringLiteral("xdotool"),
                     QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} + names);
    }
    // Answers the information window of the first activation.
    bool PastInformation() const {
        const QString info = x.WaitForWindow(QStringLiteral("^Program info$"));
        return !info.isEmpty() && Focus(info) && Keys({QStringLiteral("Return")}) && Gone(x, info);
    }

    const XSession& x;
    QProcess process;
};

}  // namespace

TEST(RealViewer, FollowsTheCollectionsLinksToAPageWhenDrivenByKeys) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/vLumivardex");
    if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "the viewer program is not built: " << program.toStdString();
    XSession x(false);
    if (!x.Failure().isEmpty()) GTEST_SKIP() << x.Failure().toStdString();

    TestDir collection, home;
    collection.mkdir(QStringLiteral("pages"));
    QImage page(300, 400, QImage::Format_RGB32);
    for (const char* name : {"p001.jpg", "p002.jpg", "p003.jpg"}) {
        page.fill(QColor(200, 180, 120));
        ASSERT_TRUE(page.save(collection.file(QStringLiteral("pages/") + QLatin1String(name)), "JPG"));
    }
    collection.write(QStringLiteral("contents.rtf"),
                     RtfWithProtectedStatements(QStringLiteral("Contents [open · '#\\pages\\','JPG'] and [scan · p002.jpg] end")));

    ViewerRun run(x, program, collection.path(), home);
    ASSERT_TRUE(run.Started());
    QProcess& viewer = run.process;
    const auto focus = [&](const QString& id) { return run.Focus(id); };
    const auto keys = [&](const QStringList& names) { return run.Keys(names); };

    // The information window, modal at the first activation.
    const QString info = x.WaitForWindow(QStringLiteral("^Program info$"));
    ASSERT_FALSE(info.isEmpty()) << "no information window";
    ASSERT_TRUE(focus(info));
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    ASSERT_TRUE(Gone(x, info)) << "the information window stayed";

    // The first link opens the page directory; its information box says so.
    const QString main = x.WaitForWindow(QStringLiteral("^Lumivardex view"));
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(focus(main));
    ASSERT_TRUE(keys({QStringLiteral("ctrl+n"), QStringLiteral("ctrl+r")}));
    const QString box = x.WaitForWindow(QStringLiteral("^Information$"));
    ASSERT_FALSE(box.isEmpty()) << "no information box for the page directory";
    ASSERT_TRUE(focus(box));
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    ASSERT_TRUE(Gone(x, box));

    // The next link shows its page.
    ASSERT_TRUE(focus(main));
    ASSERT_TRUE(keys({QStringLiteral("ctrl+n"), QStringLiteral("ctrl+r")}));
    const QString images = x.WaitForWindow(QStringLiteral("p002\\.jpg"));
    ASSERT_FALSE(images.isEmpty()) << "no image window captioned with p002.jpg";
    EXPECT_EQ(viewer.state(), QProcess::Running);

    const QString shot = qEnvironmentVariable("LV_SCREENSHOT");
    if (!shot.isEmpty()) {
        // ImageMagick's import reads the whole screen.
        EXPECT_TRUE(x.Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot}));
    }
}

// The first thing a reader does in a fresh viewer, under a window manager:
// the link to the pages opens the image window on the first page, not on
// the black page area.
TEST(RealViewer, TheFirstOpenLinkOfARunShowsTheFirstPage) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/vLumivardex");
    if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "the viewer program is not built: " << program.toStdString();
    XSession x(true);
    if (!x.Failure().isEmpty()) GTEST_SKIP() << x.Failure().toStdString();

    TestDir collection, home;
    collection.mkdir(QStringLiteral("pages"));
    const QColor paper(220, 190, 60);
    QImage page(300, 400, QImage::Format_RGB32);
    page.fill(paper);
    ASSERT_TRUE(page.save(collection.file(QStringLiteral("pages/p001.jpg")), "JPG"));
    page.fill(QColor(40, 90, 200));
    ASSERT_TRUE(page.save(collection.file(QStringLiteral("pages/p002.jpg")), "JPG"));
    collection.write(QStringLiteral("contents.rtf"),
                     RtfWithProtectedStatements(QStringLiteral("Contents [open · '#\\pages\\','JPG'] end")));

    ViewerRun run(x, program, collection.path(), home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.PastInformation()) << "no information window, or it stayed";
    const QString main = x.WaitForWindow(QStringLiteral("^Lumivardex view"));
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(run.Focus(main));
    ASSERT_TRUE(run.Keys({QStringLiteral("ctrl+n"), QStringLiteral("ctrl+r")}));
    const QString box = x.WaitForWindow(QStringLiteral("^Information$"));
    ASSERT_FALSE(box.isEmpty()) << "no information box for the page directory";
    ASSERT_TRUE(run.Focus(box));
    ASSERT_TRUE(run.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(Gone(x, box));

    const QString images = x.WaitForWindow(QStringLiteral("p001\\.jpg"), 10000);
    ASSERT_FALSE(images.isEmpty()) << "no image window captioned with p001.jpg";
    // The box belonged to the image window: closed, it leaves that window
    // in front with the keys, showing the page in its middle.
    QString active;
    for (int i = 0; i < 300 && active != images; ++i) {
        QThread::msleep(100);
        x.Run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}, &active);
        active = QString::number(active.trimmed().toULongLong());
    }
    EXPECT_EQ(active, images) << "the image window is not the active one after the box";
    // Looked at until the page is painted there, for 30 seconds at most.
    TestDir shots;
    const QString grab = shots.file(QStringLiteral("images.png"));
    const auto distance = [&paper](const QColor& c) {
        return std::abs(c.red() - paper.red()) + std::abs(c.green() - paper.green()) + std::abs(c.blue() - paper.blue());
    };
    QColor middle;
    for (int i = 0; i < 150 && (!middle.isValid() || distance(middle) >= 60); ++i) {
        if (i > 0) QThread::msleep(200);
        ASSERT_TRUE(x.Run(QStringLiteral("import"), {QStringLiteral("-window"), images, grab}));
        const QImage seen(grab);
        ASSERT_FALSE(seen.isNull());
        middle = seen.pixelColor(seen.width() / 2, seen.height() / 2);
    }
    EXPECT_LT(distance(middle), 60) << "the middle of the image window shows " << middle.name().toStdString();
    EXPECT_EQ(run.process.state(), QProcess::Running);

    const QString shot = qEnvironmentVariable("LV_SCREENSHOT");
    if (!shot.isEmpty()) {
        EXPECT_TRUE(x.Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot}));
    }
}
