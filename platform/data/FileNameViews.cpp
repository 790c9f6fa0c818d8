#include "FileNameViews.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <sqlite3.h>

#include "SqlDatabase.h"
#include "SqliteStatement.h"

namespace {

bool installed = false;

// The schema version each connection's views were made at. A handle that
// closes and whose address is reused opens through the setup step, which
// makes its views afresh.
QHash<sqlite3*, int>& Versions() {
    static QHash<sqlite3*, int> versions;
    return versions;
}
QMutex& VersionsLock() {
    static QMutex m;
    return m;
}

int SchemaVersion(sqlite3* h) {
    TSqliteStatement v;
    int version = -1;
    if (v.Prepare(h, QStringLiteral("PRAGMA main.schema_version")) && v.exec() && v.next())
        version = static_cast<int>(v.key(0));
    v.finish();
    return version;
}

bool Exec(sqlite3* h, const QString& sql, QString* error) {
    char* msg = nullptr;
    if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
    if (error) *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(h));
    sqlite3_free(msg);
    return false;
}

QStringList Names(sqlite3* h, const QString& sql) {
    QStringList names;
    TSqliteStatement q;
    if (q.Prepare(h, sql) && q.exec())
        while (q.next()) names << q.value(0).toString();
    q.finish();
    return names;
}

bool Make(sqlite3* h, QString* error) {
    // Only views of this kind are dropped: one per table, named by its file.
    const QStringList old = Names(
        h, QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type='view' AND name LIKE '%.db' AND "
                          "sql LIKE 'CREATE VIEW % AS SELECT * FROM main.%'"));
    const QStringList tables = Names(
        h, QStringLiteral("SELECT name FROM main.sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' "
                          "ESCAPE '\\'"));
    QString sql;
    for (const QString& v : old) sql += QStringLiteral("DROP VIEW IF EXISTS temp.%1;").arg(TDatabase::QuoteName(v));
    QStringList temp = Names(h, QStringLiteral("SELECT lower(name) FROM sqlite_temp_master"));
    for (const QString& v : old) temp.removeAll(v.toLower());
    for (const QString& t : tables) {
        const QString view = t + QStringLiteral(".db");
        // A temporary object of the user's own under that name stays.
        if (temp.contains(view.toLower())) continue;
        sql += QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM main.%2;")
                   .arg(TDatabase::QuoteName(view), TDatabase::QuoteName(t));
    }
    if (sql.isEmpty()) return true;
    return Exec(h, sql, error);
}

bool Setup(sqlite3* h, QString* error) {
    {
        QMutexLocker lock(&VersionsLock());
        Versions().remove(h);
    }
    return FileNameViews::Refresh(h, error);
}

}  // namespace

namespace FileNameViews {

void Install() {
    installed = true;
    TDatabase::AddConnectionSetup(Setup);
}

bool Installed() { return installed; }

bool Refresh(sqlite3* h, QString* error) {
    if (!h) return true;
    const int version = SchemaVersion(h);
    {
        QMutexLocker lock(&VersionsLock());
        auto it = Versions().constFind(h);
        if (it != Versions().constEnd() && *it == version) return true;
    }
    if (!Make(h, error)) return false;
    // Views made inside a transaction go when it is rolled back: they count
    // as made only once no transaction holds them.
    if (!sqlite3_get_autocommit(h)) return true;
    QMutexLocker lock(&VersionsLock());
    Versions().insert(h, version);
    return true;
}

}  // namespace FileNameViews
