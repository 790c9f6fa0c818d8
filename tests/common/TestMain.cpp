// The main of every test program: the offscreen platform, a private home,
// and unscripted prompts reported as test failures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "ScriptedPrompts.h"

int main(int argc, char** argv) {
    // Before Qt reads any of them: nothing here may touch the real home,
    // /etc or the real settings store.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/lv-home-XXXXXX"));
    const QByteArray h = home.path().toLocal8Bit();
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CACHE_HOME", h + "/.cache");
    qputenv("XDG_RUNTIME_DIR", h + "/run");
    QDir().mkpath(home.path() + QStringLiteral("/run"));
    QFile::setPermissions(home.path() + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("LUMIVARDEX_MACHINE_SETTINGS", h + "/machine-settings");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivardex"));
    ::testing::InitGoogleTest(&argc, argv);
    ScriptedPrompts::SetFailureHandler([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    return RUN_ALL_TESTS();
}
