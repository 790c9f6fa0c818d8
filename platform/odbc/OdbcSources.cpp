#include "OdbcSources.h"

#include <odbcinst.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "PathUnit.h"

namespace {

QString& OdbcDriverFolderSetting() {
    static QString folder;
    return folder;
}

// The installer's calls read and write the files of the mode set: the mode
// is set for one call and put back after it.
class OdbcScopeMode {
public:
    explicit OdbcScopeMode(OdbcSources::Scope scope) {
        SQLGetConfigMode(&old_);
        SQLSetConfigMode(scope == OdbcSources::Scope::User ? ODBC_USER_DSN : ODBC_SYSTEM_DSN);
    }
    ~OdbcScopeMode() { SQLSetConfigMode(old_); }
    OdbcScopeMode(const OdbcScopeMode&) = delete;
    OdbcScopeMode& operator=(const OdbcScopeMode&) = delete;

private:
    UWORD old_ = ODBC_BOTH_DSN;
};

QString OdbcInstallerError() {
    DWORD code = 0;
    char text[SQL_MAX_MESSAGE_LENGTH + 1] = {};
    WORD length = 0;
    if (SQLInstallerError(1, &code, text, sizeof text - 1, &length) == SQL_SUCCESS ||
        length > 0)
        return QString::fromLocal8Bit(text);
    return QStringLiteral("The ODBC settings cannot be written.");
}

}  // namespace

namespace OdbcSources {

Scope ScopeOfRoot(const QString& regKey) {
    const QString k = regKey.trimmed().toUpper();
    return k == QLatin1String("HKEY_CURRENT_USER") || k == QLatin1String("HKEY_USERS") ? Scope::User : Scope::System;
}

bool Exists(Scope scope, const QString& dsn) {
    OdbcScopeMode mode(scope);
    QByteArray names(16384, '\0');
    const int n = SQLGetPrivateProfileString(nullptr, nullptr, "", names.data(), static_cast<int>(names.size()), "odbc.ini");
    if (n <= 0) return false;
    // The section names, each ended by a zero byte.
    for (const QByteArray& s : names.left(n).split('\0'))
        if (!s.isEmpty() && QString::fromLocal8Bit(s).compare(dsn, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString Value(Scope scope, const QString& dsn, const QString& key) {
    OdbcScopeMode mode(scope);
    QByteArray value(4096, '\0');
    const int n = SQLGetPrivateProfileString(dsn.toLocal8Bit().constData(), key.toLocal8Bit().constData(), "",
                                             value.data(), static_cast<int>(value.size()), "odbc.ini");
    return n > 0 ? QString::fromLocal8Bit(value.constData()) : QString();
}

bool Write(Scope scope, const QString& dsn, const QString& key, const QString& value, QString* error) {
    if (scope == Scope::System) {
        // The installer adds to the system's file but does not create it.
        const QString folder = qEnvironmentVariableIsEmpty("ODBCSYSINI") ? QStringLiteral("/etc") : qEnvironmentVariable("ODBCSYSINI");
        QFile file(folder + QStringLiteral("/odbc.ini"));
        if (!file.exists() && !file.open(QIODevice::WriteOnly)) {
            if (error) *error = file.fileName() + QStringLiteral(": ") + file.errorString();
            return false;
        }
    }
    OdbcScopeMode mode(scope);
    if (SQLWritePrivateProfileString(dsn.toLocal8Bit().constData(), key.toLocal8Bit().constData(),
                                     value.toLocal8Bit().constData(), "odbc.ini"))
        return true;
    if (error) *error = OdbcInstallerError();
    return false;
}

bool WriteWhenDifferent(Scope scope, const QString& dsn, const QString& key, const QString& value, QString* error) {
    if (Exists(scope, dsn) && Value(scope, dsn, key).toUpper() == value.toUpper()) return true;
    return Write(scope, dsn, key, value, error);
}

bool ListDataSource(Scope scope, const QString& dsn, const QString& driverName, QString* error) {
    return WriteWhenDifferent(scope, QStringLiteral("ODBC Data Sources"), dsn, driverName, error);
}

void SetDriverFolder(const QString& folder) { OdbcDriverFolderSetting() = folder; }

QString DriverFolder() {
    QString folder = OdbcDriverFolderSetting();
    if (folder.isEmpty()) {
        // Debian's drivers lie in the multiarch library folder.
        const QStringList found =
            QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& d : found)
            if (QFileInfo(QStringLiteral("/usr/lib/") + d + QStringLiteral("/odbc")).isDir()) {
                folder = QStringLiteral("/usr/lib/") + d + QStringLiteral("/odbc");
                break;
            }
        if (folder.isEmpty()) folder = QStringLiteral("/usr/lib/odbc");
    }
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

QString DriverPath(const QString& driverValue) {
    const QString v = driverValue.trimmed();
    if (v.size() >= 2 && v[1] == u':') {
        const QString native = PathUnit::toNative(v);
        return native.isEmpty() ? v : native;
    }
    if (!v.contains(u'/') && !v.contains(u'\\')) return DriverFolder() + v;
    return v;
}

}  // namespace OdbcSources
