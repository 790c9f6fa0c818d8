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

    QProcess viewer;
    QProcessEnvironment env = x.Environment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral(".local/share")));
    const QString runtime = home.mkdir(QStringLiteral("run"));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    viewer.setProcessEnvironment(env);
    viewer.setProcessChannelMode(QProcess::ForwardedChannels);
    viewer.start(program, {collection.path()});
    ASSERT_TRUE(viewer.waitForStarted(10000));
    struct Stopper {
        QProcess& p;
        ~Stopper() {
            p.kill();
            p.waitForFinished(5000);
        }
    } stopper{viewer};

    const auto focus = [&](const QString& id) {
        return x.Run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    };
    const auto keys = [&](const QStringList& names) {
        return x.Run(QStringLiteral("xdotool"),
                     QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} + names);
    };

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
