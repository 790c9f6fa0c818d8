// The main of every test program: the offscreen platform, a private home
// for each test, the process's globals as a new process finds them, and
// unscripted prompts reported as test failures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "MinimiseRules.h"
#include "PrivateHome.h"
#include "ProcessState.h"
#include "ScriptedPrompts.h"

namespace {

std::unique_ptr<QTemporaryDir> NewHome() {
    auto home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lv-home-XXXXXX"));
    UsePrivateHome(home->path());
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
    InstallMinimiseRules();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcess);
    ScriptedPrompts::SetFailureHandler([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    return RUN_ALL_TESTS();
}
