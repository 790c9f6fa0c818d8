// The test harness's own X sessions: a session under openbox is ready only
// once openbox frames windows, and a session that does not come up although
// every tool is installed fails its test instead of skipping it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include "TestSupport.h"
#include "XSession.h"

namespace {

// Sets an environment variable until the guard it returns goes.
auto SetVariable(const char* name, const QByteArray& value) {
    const bool had = qEnvironmentVariableIsSet(name);
    const QByteArray old = qgetenv(name);
    qputenv(name, value);
    return qScopeGuard([=] { had ? qputenv(name, old) : qunsetenv(name); });
}

}  // namespace

TEST(XSessionHarness, OpenboxThatStartsSlowlyIsAwaitedUntilItFramesWindows) {
    if (!XSession::MissingTool(true).isEmpty()) GTEST_SKIP() << XSession::MissingTool(true).toStdString() << " is not installed";
    // Fonts read without a cache, as on a machine whose font cache is out of
    // date: openbox spends seconds on them after it has taken the screen,
    // and a window shown then is not framed until another one appears.
    TestDir dir;
    const QString config = dir.write(QStringLiteral("fonts.conf"),
                                     "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>/usr/share/fonts</dir>\n<cachedir>" +
                                         dir.file(QStringLiteral("cache")).toUtf8() + "</cachedir>\n</fontconfig>\n");
    const auto fonts = SetVariable("FONTCONFIG_FILE", QFile::encodeName(config));
    XSession x(true);
    ASSERT_TRUE(x.Failure().isEmpty()) << x.Failure().toStdString();
    // Ready means a window shown now is framed at once.
    QProcess window;
    window.setProcessEnvironment(x.Environment());
    window.setStandardOutputFile(QProcess::nullDevice());
    window.start(QStringLiteral("xev"), {QStringLiteral("-name"), QStringLiteral("lv-first-window")});
    ASSERT_TRUE(window.waitForStarted(10000));
    EXPECT_FALSE(x.WaitForWindow(QStringLiteral("^lv-first-window$"), 5000).isEmpty());
    window.kill();
    window.waitForFinished(5000);
}

TEST(XSessionHarness, AMissingToolSkipsAndABrokenWindowManagerFails) {
    if (!XSession::MissingTool(true).isEmpty()) GTEST_SKIP() << XSession::MissingTool(true).toStdString() << " is not installed";
    TestDir bin;
    {
        const auto path = SetVariable("PATH", QFile::encodeName(bin.path()));
        XSession x(true);
        EXPECT_TRUE(x.Failure().contains(QLatin1String("is not installed"))) << x.Failure().toStdString();
    }
    EXPECT_FALSE(HasFailure()) << "a missing tool is a reason to skip, not a failure";

    // An openbox that ends at once, with everything else installed.
    const QString fake = bin.write(QStringLiteral("openbox"), "#!/bin/sh\necho 'no screen for me' >&2\nexit 1\n");
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto path = SetVariable("PATH", QFile::encodeName(bin.path()) + ':' + qgetenv("PATH"));
    EXPECT_NONFATAL_FAILURE({ XSession x(true); }, "(it ended with code 1): no screen for me");
}

// A window manager that loses its start (another one holds the display, as
// when two sessions take one display number at the same moment) is started
// again with a server of its own on a new display.
TEST(XSessionHarness, AWindowManagerThatLosesItsStartGetsANewDisplay) {
    if (!XSession::MissingTool(true).isEmpty()) GTEST_SKIP() << XSession::MissingTool(true).toStdString() << " is not installed";
    TestDir bin;
    const QString real = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString lost = bin.file(QStringLiteral("lost"));
    const QString wrapper = bin.write(
        QStringLiteral("openbox"),
        QStringLiteral("#!/bin/sh\n"
                       "if [ ! -e '%1' ]; then : > '%1'; echo \"$DISPLAY\" > '%1'\n"
                       "  echo 'Openbox-Message: A window manager is already running on screen 0' >&2; exit 0; fi\n"
                       "exec '%2' \"$@\"\n")
            .arg(lost, real)
            .toUtf8());
    QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto path = SetVariable("PATH", QFile::encodeName(bin.path()) + ':' + qgetenv("PATH"));
    XSession x(true);
    EXPECT_TRUE(x.Failure().isEmpty()) << x.Failure().toStdString();
    EXPECT_TRUE(QFile::exists(lost));
    const QString lostOn = QString::fromLocal8Bit(bin.read(QStringLiteral("lost"))).trimmed();
    EXPECT_NE(x.Environment().value(QStringLiteral("DISPLAY")), lostOn);
}
