// The main of every test program: the offscreen platform, a private home
// for each test, the process's globals as a new process finds them, and
// unscripted prompts reported as test failures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "ProcessState.h"
#include "ScriptedPrompts.h"

namespace {

// Nothing here may touch the real home, /etc or the real settings store.
void UseHome(const QString& path) {
    const QByteArray h = path.toLocal8Bit();
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CACHE_HOME", h + "/.cache");
    qputenv("XDG_RUNTIME_DIR", h + "/run");
    QDir().mkpath(path + QStringLiteral("/run"));
    QFile::setPermissions(path + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("LUMIVARDEX_MACHINE_SETTINGS", h + "/machine-settings");
    // unixODBC finds the user's data sources through the password file's
    // home, not HOME: both of its files are named here.
    qputenv("ODBCINI", h + "/.odbc.ini");
    QDir().mkpath(path + QStringLiteral("/odbc-system"));
    qputenv("ODBCSYSINI", h + "/odbc-system");
}

std::unique_ptr<QTemporaryDir> NewHome() {
    auto home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lv-home-XXXXXX"));
    UseHome(home->path());
    return home;
}

// Each test starts in a home of its own with the globals reset, so that a
// whole suite run in one process gives what one process per test gives.
class FreshProcess : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        home_ = NewHome();
        ProcessState::ResetAll();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { ProcessState::ResetAll(); }

private:
    std::unique_ptr<QTemporaryDir> home_;
};

}  // namespace

int main(int argc, char** argv) {
    // Before Qt reads any of them.
    std::unique_ptr<QTemporaryDir> home = NewHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivardex"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcess);
    ScriptedPrompts::SetFailureHandler([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    return RUN_ALL_TESTS();
}
