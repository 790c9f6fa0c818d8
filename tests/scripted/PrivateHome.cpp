#include "PrivateHome.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

void UsePrivateHome(const QString& path) {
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
