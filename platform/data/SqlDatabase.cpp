/*
 * Manages a named SQLite connection, opened through Qt SQL on the database file of a directory.
 * Open registers the connection under the database's name, enlarges the page cache and runs each
 * registered setup on the raw handle; if any step fails, it removes the connection again. Close
 * first closes every data set that registered, rolls back an open transaction and drops the cached
 * column lists. Errors go through Fail, which records and logs them and can show them.
 * TableColumns caches each table's columns until the schema version changes.
 */
#include "SqlDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <atomic>

#include "DataSet.h"
#include "Log.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "SqliteStatement.h"

using Sqlite::BindForm;

namespace {

QList<TDatabase::ConnectionSetup>& ConnectionSetups() {
    static QList<TDatabase::ConnectionSetup> setups;
    return setups;
}

QString UniqueConnectionName(const QString& base) {
    // A process-wide atomic counter gives each probe connection a distinct name in Qt's connection
    // registry.
    static std::atomic<int> counter{0};
    return base + QStringLiteral("#probe") + QString::number(++counter);
}

// Every live TDatabase, for Find to search by name; the constructor adds each one and the
// destructor removes it.
QList<TDatabase*>& Instances() {
    static QList<TDatabase*> list;
    return list;
}

}  // namespace

const QString TDatabase::DatabaseFileName = QStringLiteral("catalogue.sqlite");

// Setups run on each later Open in the order they were added; a setup already listed is not added
// twice.
void TDatabase::AddConnectionSetup(ConnectionSetup setup) {
    if (!ConnectionSetups().contains(setup)) ConnectionSetups().append(setup);
}

TDatabase::TDatabase(QObject* parent) : QObject(parent) { Instances().append(this); }

TDatabase::~TDatabase() {
    Instances().removeAll(this);
    Close();
}

// Names match without regard to case, and the first live instance with the name wins; an empty
// name finds none.
TDatabase* TDatabase::Find(const QString& name) {
    if (name.isEmpty()) return nullptr;
    for (TDatabase* db : Instances())
        if (db->name_.compare(name, Qt::CaseInsensitive) == 0) return db;
    return nullptr;
}

void TDatabase::SetDatabaseName(const QString& name) {
    // A rename while connected is ignored, because the Qt connection is registered under the
    // current name and Close removes it by that name.
    if (!Connected()) name_ = name;
}

// Always returns false, so callers can end with return Fail(...).
bool TDatabase::Fail(const QString& message) {
    lastError_ = message;
    qCWarning(lcDatabase).noquote() << name_ << message;
    if (reportErrors_) Prompt::MessageBox(message, Prompt::DlgType::Error, Prompt::Buttons::OK);
    return false;
}

QString TDatabase::SqlTableName(const QString& tableFileName) {
    QString n = tableFileName.trimmed();
    // Strips matching quotes, any directory part and the last extension: 'C:\data\t03_files.db'
    // becomes t03_files. A dot in first place is not taken as an extension, so ".db" stays as it
    // is.
    if (n.size() >= 2 && (n.startsWith(u'\'') || n.startsWith(u'"')) && n.endsWith(n.front())) n = n.mid(1, n.size() - 2);
    const int slash = qMax(n.lastIndexOf(u'\\'), n.lastIndexOf(u'/'));
    if (slash >= 0) n = n.mid(slash + 1);
    const int dot = n.lastIndexOf(u'.');
    if (dot > 0) n = n.left(dot);
    return n;
}

QString TDatabase::QuoteName(const QString& name) {
    QString q = name;
    // Embedded quotes are doubled: a"b becomes "a""b".
    q.replace(u'"', QLatin1String("\"\""));
    return u'"' + q + u'"';
}

QString TDatabase::DatabaseFileOf(const QString& dir) {
    if (dir.isEmpty()) return QString();
    QString native = PathUnit::toNative(dir);
    // A path that is not an existing directory yields an empty name, which Open reports as a
    // missing directory.
    if (native.isEmpty() || !QFileInfo(native).isDir()) return QString();
    while (native.size() > 1 && native.endsWith(u'/')) native.chop(1);
    // A file that PathUnit::findExisting finds is returned in its native form; otherwise the
    // joined path is returned, which need not exist yet.
    const QString existing = PathUnit::findExisting(native + u'/' + DatabaseFileName);
    if (!existing.isEmpty()) {
        const QString n = PathUnit::toNative(existing);
        if (!n.isEmpty()) return n;
    }
    return native + u'/' + DatabaseFileName;
}

QString TDatabase::ErrorText(const QSqlQuery& query) {
    const QSqlError e = query.lastError();
    // A statement the driver refuses before SQLite sees it (several
    // statements at once) carries SQLite's "not an error": the driver's
    // text is the real reason then.
    const QString engine = e.databaseText();
    if (engine.isEmpty() || engine == QLatin1String("not an error")) return e.driverText().isEmpty() ? e.text() : e.driverText();
    return engine;
}

bool TDatabase::DirectoryHasTable(const QString& dir, const QString& tableFileName) {
    const QString file = DatabaseFileOf(dir);
    if (file.isEmpty() || !QFileInfo::exists(file)) return false;
    // The probe uses its own read-only connection under a fresh name, so it leaves an open
    // TDatabase of the same directory untouched.
    const QString name = UniqueConnectionName(QStringLiteral("lv"));
    bool found = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery q(db);
            // The table name is compared without case, as in TableExists.
            q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"));
            q.addBindValue(SqlTableName(tableFileName));
            found = q.exec() && q.next();
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

bool TDatabase::Open() {
    if (Connected()) return true;
    lastError_.clear();
    if (name_.isEmpty()) return Fail(QStringLiteral("The database has no name"));
    if (IsOdbc()) return OpenOdbc();
    const QString dir = Path();
    const QString file = DatabaseFileOf(dir);
    if (file.isEmpty()) return Fail(QStringLiteral("Directory %1 does not exist").arg(dir));
    // Qt keeps one connection per name, so a name that another connection already holds is
    // refused.
    if (QSqlDatabase::contains(name_)) return Fail(QStringLiteral("Database %1 is already open").arg(name_));
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db_.setDatabaseName(file);
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db_.open()) {
        const QString e = db_.lastError().databaseText().isEmpty() ? db_.lastError().text() : db_.lastError().databaseText();
        // The failed connection is released before removeDatabase, so the name is free for the
        // next attempt.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        return Fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), e));
    }
    // A page cache that holds the indexes a long table is placed by: the
    // engine's default of 2 MB rereads them from the file for every row
    // appended. Memory is taken only as pages are read.
    if (sqlite3* h = Handle()) sqlite3_exec(h, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    // Each setup gets the raw handle. The first one that fails closes and removes the connection,
    // so Open leaves either a fully set-up connection or none.
    for (ConnectionSetup setup : ConnectionSetups()) {
        QString e;
        if (setup(Handle(), &e)) continue;
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        return Fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), e));
    }
    emit connectedChanged(true);
    return true;
}

void TDatabase::Close() {
    // The list is walked as a copy, since a data set's Close may unregister it from dataSets_
    // during the loop.
    const QList<TDataSet*> sets = dataSets_;
    for (TDataSet* ds : sets) ds->Close();
    dataSets_.clear();
    if (!db_.isValid()) return;
    const bool was = db_.isOpen();
    // An open transaction is rolled back, not committed.
    if (inTransaction_) db_.rollback();
    inTransaction_ = false;
    columns_.clear();
    // Setting -1 makes the next TableColumns start its cache afresh.
    schemaVersion_ = -1;
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
    // connectedChanged(false) is sent only when a connection was actually open.
    if (was) emit connectedChanged(false);
}

sqlite3* TDatabase::Handle() const {
    if (!db_.isOpen()) return nullptr;
    const QVariant handle = db_.driver()->handle();
    // Qt's SQLite driver hands over its handle in a QVariant typed "sqlite3*"; another driver or a
    // closed connection gives null.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

QList<TDatabase::ColumnInfo> TDatabase::TableColumns(const QString& sqlName) {
    sqlite3* h = Handle();
    if (!h) return {};
    {
        TSqliteStatement v;
        // Any change of schema version empties the whole column cache, since a table may have been
        // dropped and remade with other columns.
        if (v.Prepare(h, QStringLiteral("PRAGMA schema_version")) && v.exec() && v.next()) {
            const int version = static_cast<int>(v.key(0));
            if (version != schemaVersion_) columns_.clear();
            schemaVersion_ = version;
        }
        v.finish();
    }
    const QString key = sqlName.toLower();
    auto it = columns_.constFind(key);
    if (it != columns_.constEnd()) return *it;
    QList<ColumnInfo> cols;
    TSqliteStatement info;
    if (info.Prepare(h, QStringLiteral("PRAGMA table_info(%1)").arg(QuoteName(sqlName))) && info.exec()) {
        // In each table_info row, column 1 holds the name, column 2 the declared type and column 5
        // the primary-key position.
        while (info.next())
            cols.append(ColumnInfo{info.value(1).toString(), info.value(2).toString(), static_cast<int>(info.key(5))});
    }
    info.finish();
    // An empty result, as for a table that does not exist, is not cached, so a table made later is
    // read afresh.
    if (!cols.isEmpty()) columns_.insert(key, cols);
    return cols;
}

QStringList TDatabase::TableNames() const {
    QStringList names;
    if (!Connected()) return names;
    if (IsOdbc()) return OdbcTableNames();
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    // Tables whose names begin with sqlite_ belong to the engine and are left out; the escape
    // keeps _ from matching any character.
    if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name")))
        while (q.next()) names << q.value(0).toString();
    q.finish();
    return names;
}

bool TDatabase::TableExists(const QString& tableFileName) const {
    // An outside source's names are its own: no extension to drop.
    if (IsOdbc()) return TableNames().contains(tableFileName, Qt::CaseInsensitive);
    // Table file names reduce to SQL names, so "t03_files.db" finds the table t03_files.
    return TableNames().contains(SqlTableName(tableFileName), Qt::CaseInsensitive);
}

bool TDatabase::ExecSQL(const QString& sql, const QVariantList& params) {
    lastError_.clear();
    if (!Connected() && !Open()) return false;
    QSqlQuery q(db_);
    if (!q.prepare(sql)) return Fail(ErrorText(q));
    // Each parameter goes through BindForm before it is bound, in order.
    for (const QVariant& v : params) q.addBindValue(BindForm(v));
    const bool ok = q.exec();
    // The error text is taken before finish releases the statement.
    const QString e = ok ? QString() : ErrorText(q);
    q.finish();
    return ok ? true : Fail(e);
}

bool TDatabase::StartTransaction() {
    if (!Connected() && !Open()) return false;
    if (!db_.transaction()) return Fail(db_.lastError().text());
    inTransaction_ = true;
    return true;
}

bool TDatabase::Commit() {
    // With no transaction open there is nothing to commit, and the call succeeds.
    if (!inTransaction_) return true;
    // The flag clears first, so Close does not roll back a commit that failed a second time.
    inTransaction_ = false;
    if (!db_.commit()) {
        const QString e = db_.lastError().text();
        // A failed commit is rolled back so the connection leaves the transaction.
        db_.rollback();
        return Fail(e);
    }
    return true;
}

bool TDatabase::Rollback() {
    if (!inTransaction_) return true;
    inTransaction_ = false;
    // The engine ends a transaction itself on some errors (a full disk, an
    // I/O error): then there is nothing left to roll back, and no second
    // message to show.
    if (sqlite3* h = Handle(); h && sqlite3_get_autocommit(h)) return true;
    return db_.rollback() ? true : Fail(db_.lastError().text());
}
