// ODBC data sources as the driver manager keeps them (odbc.ini), written
// and read through unixODBC's installer library. A user data source lives
// in the user's odbc.ini (the file ODBCINI names, when set), a system one
// in the odbc.ini of the ODBCSYSINI folder (/etc by default).
#pragma once
#include <QString>

namespace OdbcSources {

enum class Scope { User, System };

// The scope a registry root of the settings files stands for:
// "HKEY_CURRENT_USER" and "HKEY_USERS" the user's, anything else the system's.
Scope ScopeOfRoot(const QString& regKey);

// The odbc.ini file of the scope.
QString IniFile(Scope scope);
// Whether the data source has a section of its own in the scope's file.
bool Exists(Scope scope, const QString& dsn);
// The value of a data source (empty when missing).
QString Value(Scope scope, const QString& dsn, const QString& key);
// Writes one value (adding the section when missing); false with the
// reason in *error when the file cannot be written, which then stays as it
// was.
bool Write(Scope scope, const QString& dsn, const QString& key, const QString& value, QString* error = nullptr);
// Writes the value only when it differs from the stored one (both compared
// upper-cased); false only when a needed write failed.
bool WriteWhenDifferent(Scope scope, const QString& dsn, const QString& key, const QString& value,
                        QString* error = nullptr);
// Names the data source's driver in the scope's list "ODBC Data Sources".
bool ListDataSource(Scope scope, const QString& dsn, const QString& driverName, QString* error = nullptr);

// The folder that bare driver file names are taken from, with "/" at the
// end: the one set (the program's setting "ODBCDriverFolder"), else the
// system's driver folder.
QString DriverFolder();
void SetDriverFolder(const QString& folder);
// The driver file a settings value names: a drive path ("C:\...") through
// the drive table, a bare name from the driver folder, any other path as
// it stands.
QString DriverPath(const QString& driverValue);

}  // namespace OdbcSources
