#include "XSession.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace {

// How long openbox may take to show its check window, and then to frame a
// window: minutes of a loaded machine's start-up, not a missing tool.
constexpr int kManagerTimeoutMs = 60000;
// How many servers a session tries before its window manager is given up.
constexpr int kSessionAttempts = 3;

// Polls a condition every 50 ms until it holds or the time is up.
template <class Condition>
bool WaitUntil(int timeoutMs, Condition condition) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (condition()) return true;
        if (t.elapsed() > timeoutMs) return false;
        QThread::msleep(50);
    }
}

void Stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

void Stop(std::unique_ptr<QProcess>& p) {
    if (p) Stop(*p);
}

void StopServer(std::unique_ptr<QProcess>& server) {
    if (server && server->state() != QProcess::NotRunning) {
        // The command under xvfb-run ends with its input; xvfb-run then
        // stops the server and removes its files.
        server->closeWriteChannel();
        if (!server->waitForFinished(10000)) Stop(*server);
    }
    server.reset();
}

}  // namespace

QString XSession::MissingTool(bool windowManager) {
    QStringList tools{QStringLiteral("xvfb-run"), QStringLiteral("Xvfb"), QStringLiteral("xdotool")};
    if (windowManager)
        tools << QStringLiteral("openbox") << QStringLiteral("xprop") << QStringLiteral("xev") << QStringLiteral("xwininfo");
    for (const QString& tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty()) return tool;
    return {};
}

XSession::XSession(bool windowManager, QSize screen) {
    const QString missing = MissingTool(windowManager);
    if (!missing.isEmpty()) {
        failure_ = missing + QStringLiteral(" is not installed (tools/setup.sh installs it)");
        return;
    }
    // A window manager that does not come up is tried again with a server
    // of its own on a new display: a display that another session took at
    // the same moment, or a start lost to a loaded machine, says nothing
    // of the next one.
    std::vector<std::unique_ptr<QProcess>> given;
    for (int attempt = 1; attempt <= kSessionAttempts; ++attempt) {
        failure_.clear();
        if (!StartServer(screen) || !windowManager || StartWindowManager()) break;
        if (attempt == kSessionAttempts) break;
        // Its server stays until the next one is up, so that this one
        // cannot take the same display again.
        Stop(manager_);
        given.push_back(std::move(server_));
    }
    for (auto& server : given) StopServer(server);
    // Every tool is there, so the session should have come up: a test that
    // skips now would hide a fault of the machine or of this harness.
    if (!failure_.isEmpty()) ADD_FAILURE() << failure_.toStdString();
}

XSession::~XSession() {
    Stop(manager_);
    StopServer(server_);
}

bool XSession::StartServer(QSize screen) {
    // Sessions of tests run side by side pick their display numbers at the
    // same moment now and then: xvfb-run then fails and is tried again.
    for (int attempt = 0; attempt < 6; ++attempt) {
        server_ = std::make_unique<QProcess>();
        server_->setProcessChannelMode(QProcess::SeparateChannels);
        server_->start(QStringLiteral("xvfb-run"),
                       {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 %1x%2x24").arg(screen.width()).arg(screen.height()),
                        QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\"; exec cat >/dev/null")});
        if (!server_->waitForStarted(10000)) continue;
        QByteArray out;
        WaitUntil(20000, [&] {
            server_->waitForReadyRead(50);
            out += server_->readAllStandardOutput();
            return out.count('\n') >= 2 || server_->state() == QProcess::NotRunning;
        });
        const QList<QByteArray> lines = out.split('\n');
        if (lines.size() >= 3 && lines[0].startsWith(':')) {
            display_ = QString::fromLocal8Bit(lines[0]);
            authority_ = QString::fromLocal8Bit(lines[1]);
            return true;
        }
        Stop(server_);
        QThread::msleep(100 + 150 * attempt);
    }
    failure_ = QStringLiteral("xvfb-run could not start a server");
    return false;
}

bool XSession::StartWindowManager() {
    manager_ = std::make_unique<QProcess>();
    manager_->setProcessEnvironment(Environment());
    // Kept for the message when it does not come up (a file, never a pipe
    // that a talkative window manager could fill).
    managerLog_ = std::make_unique<QTemporaryFile>();
    if (managerLog_->open()) manager_->setStandardErrorFile(managerLog_->fileName());
    manager_->setStandardOutputFile(QProcess::nullDevice());
    manager_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // A window manager that has taken the screen names its check window on
    // the root window, and openbox its process: the one started here, not
    // another session's that reached this display first.
    const QString ours = QString::number(manager_->processId());
    bool ended = !manager_->waitForStarted(10000);
    const bool up = !ended && WaitUntil(kManagerTimeoutMs, [&] {
                        // Nothing runs the event loop here: the end is only seen when asked for.
                        ended = manager_->waitForFinished(0);
                        QString out;
                        return ended || (Run(QStringLiteral("xprop"),
                                             {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK"),
                                              QStringLiteral("_OPENBOX_PID")},
                                             &out, 5000) &&
                                         out.contains(QLatin1String("window id")) &&
                                         out.section(QStringLiteral("_OPENBOX_PID(CARDINAL) = "), 1).section(u'\n', 0, 0).trimmed() == ours);
                    }) && !ended;
    if (!up) {
        QString said;
        if (managerLog_->isOpen()) said = QString::fromLocal8Bit(managerLog_->readAll()).trimmed();
        failure_ = QStringLiteral("openbox did not start on the display %1 (%2)%3")
                       .arg(display_,
                            ended ? QStringLiteral("it ended with code %1").arg(manager_->exitCode())
                                  : QStringLiteral("no check window of its own within %1 s").arg(kManagerTimeoutMs / 1000),
                            said.isEmpty() ? QString() : QStringLiteral(": ") + said);
        return false;
    }
    if (!WaitForFrame()) {
        failure_ = QStringLiteral("openbox gave no frame to a window on the display");
        return false;
    }
    return true;
}

bool XSession::WaitForFrame() {
    // The check window comes before openbox has read its theme and fonts
    // (seconds when the font cache is out of date). A window shown meanwhile
    // stays unmapped until some other window appears, so a new probe is
    // shown every two seconds until openbox frames one: then it is ready.
    const QString stem = QStringLiteral("lv-frame-probe-%1-").arg(QCoreApplication::applicationPid());
    std::unique_ptr<QProcess> probe, previous;
    QElapsedTimer t;
    t.start();
    bool framed = false;
    for (int n = 0; !framed && t.elapsed() < kManagerTimeoutMs; ++n) {
        // The one before stays: openbox may frame it yet.
        Stop(previous);
        previous = std::move(probe);
        probe = std::make_unique<QProcess>();
        probe->setProcessEnvironment(Environment());
        probe->setStandardOutputFile(QProcess::nullDevice());
        probe->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe->start(QStringLiteral("xev"), {QStringLiteral("-name"), stem + QString::number(n), QStringLiteral("-geometry"),
                                             QStringLiteral("40x40+10+10")});
        if (!probe->waitForStarted(10000)) break;
        framed = WaitUntil(2000, [&] { return AnyFramed(stem); });
    }
    Stop(probe);
    Stop(previous);
    return framed;
}

bool XSession::AnyFramed(const QString& namePrefix) const {
    // Under a window manager a window is only mapped once it is framed; a
    // framed window's parent is the frame, not the root window.
    QString ids;
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), u'^' + namePrefix}, &ids, 5000);
    for (const QString& id : ids.split(u'\n', Qt::SkipEmptyParts)) {
        QString out;
        if (!Run(QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"), id.trimmed()}, &out, 5000))
            continue;
        const qsizetype at = out.indexOf(QLatin1String("Parent window id:"));
        if (at >= 0 && !out.mid(at).section(u'\n', 0, 0).contains(QLatin1String("(the root window)"))) return true;
    }
    return false;
}

QProcessEnvironment XSession::Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("XAUTHORITY"), authority_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

bool XSession::Run(const QString& program, const QStringList& arguments, QString* output, int timeoutMs) const {
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) return false;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    if (output) *output = QString::fromLocal8Bit(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString XSession::WaitForWindow(const QString& namePattern, int timeoutMs) const {
    QString id;
    WaitUntil(timeoutMs, [&] {
        QString out;
        Run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), namePattern}, &out,
            5000);
        id = out.section(u'\n', 0, 0).trimmed();
        return !id.isEmpty();
    });
    return id;
}

bool XSession::InChild() { return qEnvironmentVariableIsSet(ChildVariable); }

bool XSession::RunTests(const QString& filter, QString* output, int timeoutMs) const {
    QProcess child;
    QProcessEnvironment env = Environment();
    env.insert(QLatin1String(ChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (!child.waitForStarted(10000)) return false;
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QString out = QString::fromLocal8Bit(child.readAll());
    if (output) *output = out;
    // A filter that matched nothing, or tests that skipped, prove nothing.
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
           out.contains(QLatin1String("[       OK ]")) && !out.contains(QLatin1String("[  SKIPPED ]"));
}

QList<WId> XSession::StackingOrder() {
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    p.waitForFinished(5000);
    QList<WId> ids;
    for (const QString& part : QString::fromLocal8Bit(p.readAllStandardOutput()).section(u'#', 1).split(u',')) {
        bool ok = false;
        const WId id = part.trimmed().toULongLong(&ok, 16);
        if (ok) ids << id;
    }
    return ids;
}

QString XSession::JudgePrompt(const std::function<void()>& ask, const std::function<QString(QWidget*)>& judge,
                              const QString& want, const QList<const QWidget*>& notPrompts) {
    QString seen = QStringLiteral("no prompt");
    QElapsedTimer shown;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* prompt = QApplication::activeModalWidget();
        if (!prompt || notPrompts.contains(prompt)) return;
        if (!shown.isValid()) shown.start();
        seen = judge(prompt);
        if (seen == want || shown.elapsed() > 20000) {
            look.stop();
            prompt->close();
        }
    });
    look.start(200);
    ask();
    look.stop();
    return seen;
}
