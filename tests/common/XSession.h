// An X display of a test's own: xvfb-run starts a virtual X server, with a
// window manager when asked, and programs started with Environment() draw
// on it. Tests that need one skip, saying why, when a tool is missing; when
// every tool is installed and the display or the window manager still does
// not come up, the test fails.
#pragma once
#include <QList>
#include <QProcess>
#include <qwindowdefs.h>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "ConditionalTest.h"

class QTemporaryFile;

class XSession {
public:
    // windowManager: openbox runs on the display, so windows get frames;
    // screen: the size of the display's one screen.
    explicit XSession(bool windowManager, QSize screen = QSize(1280, 1024));
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Empty when the display is up; otherwise why it is not (a missing tool,
    // or a failure the running test has already been given).
    QString Failure() const { return failure_; }
    // The caller's environment with DISPLAY, XAUTHORITY and the xcb platform.
    QProcessEnvironment Environment() const;
    // Runs a program on the display: true when it ends within timeoutMs
    // with exit code 0; its standard output goes to output when given.
    bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr,
             int timeoutMs = 20000) const;
    // The id of a visible window whose name matches the pattern (a regular
    // expression), waiting for it up to timeoutMs; empty when none came.
    QString WaitForWindow(const QString& namePattern, int timeoutMs = 20000) const;

    // Runs this test program again on the display with only the tests that
    // match filter; they find ChildVariable set. True when they pass; their
    // output goes to output when given. A child still running after
    // timeoutMs is ended and fails.
    bool RunTests(const QString& filter, QString* output = nullptr, int timeoutMs = 240000) const;
    static constexpr const char* ChildVariable = "LV_XSESSION_CHILD";
    // True in the program that RunTests started.
    static bool InChild();

    // The client windows from bottom to top, as the window manager stacks
    // them (on the display of DISPLAY).
    static QList<WId> StackingOrder();
    // Runs ask, which shows a modal prompt and waits for its answer. The
    // prompt (the active modal window, none of those given) is judged from
    // the event loop until judge gives want, for 20 seconds at most (a busy
    // window manager maps and stacks a window late), and then closed. What
    // judge gave last, or "no prompt".
    static QString JudgePrompt(const std::function<void()>& ask, const std::function<QString(QWidget* prompt)>& judge,
                               const QString& want, const QList<const QWidget*>& notPrompts = {});

    // The program missing for a session of this kind, or empty.
    static QString MissingTool(bool windowManager);

private:
    bool StartServer(QSize screen);
    bool StartWindowManager();
    // Shows probe windows until openbox frames one; false when it does not.
    bool WaitForFrame();
    // Whether a visible window whose name begins with namePrefix is framed.
    bool AnyFramed(const QString& namePrefix) const;
    QString failure_;
    QString display_, authority_;
    std::unique_ptr<QProcess> server_, manager_;
    std::unique_ptr<QTemporaryFile> managerLog_;
};

// The half of a session test that runs on the session's display, in the
// program that XSession::RunTests starts (or one started with ChildVariable
// in its environment); other runs of the test program do not have it.
#define SESSION_TEST(Suite, Name) LV_TEST_WHEN(XSession::InChild(), ::testing::Test, Suite, Name)
