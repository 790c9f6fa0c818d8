#include "SqliteStatement.h"

#include <QDate>
#include <QDateTime>
#include <cstring>

namespace Sqlite {

// The form a value is compared in by the engine.
QVariant BindForm(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (v.typeId()) {
        case QMetaType::Bool: return QVariant(v.toBool() ? 1 : 0);
        case QMetaType::QDate: return QVariant(v.toDate().toString(Qt::ISODate));
        case QMetaType::QDateTime: return QVariant(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        default: return v;
    }
}

bool ControlsTransaction(sqlite3_stmt* stmt) {
    const char* p = stmt ? sqlite3_sql(stmt) : nullptr;
    if (!p) return false;
    // The first word after blanks and comments.
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f') ++p;
        if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            p = end ? end + 2 : p + std::strlen(p);
        } else {
            break;
        }
    }
    QByteArray word;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) word += *p++;
    word = word.toUpper();
    for (const char* w : {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"})
        if (word == w) return true;
    return false;
}

QString RowIdName(sqlite3* db, const QString& table) {
    // table_info leaves generated and hidden columns out, and such a column
    // hides the row id as well as any other.
    QStringList columns;
    TSqliteStatement info;
    QString quoted = table;
    quoted.replace(u'"', QLatin1String("\"\""));
    if (!db || !info.Prepare(db, QStringLiteral("PRAGMA table_xinfo(\"%1\")").arg(quoted)) || !info.exec()) return QString();
    while (info.next()) columns << info.value(1).toString();
    info.finish();
    if (info.failed() || columns.isEmpty()) return QString();
    for (const char* name : {"rowid", "_rowid_", "oid"})
        if (!columns.contains(QLatin1String(name), Qt::CaseInsensitive)) return QString::fromLatin1(name);
    return QString();
}

QString RowIdHidden(const QString& table) {
    return QStringLiteral("The table %1 has columns named rowid, _rowid_ and oid; its rows cannot be told apart").arg(table);
}

namespace {

// The PRAGMAs whose setting form sets the connection (or the process) for
// the rest of the run, or the database file's schema counter the program's
// own views follow. Reading forms, the checks (integrity_check, ...), the
// listings (table_info, ...), and values kept in the file as data
// (user_version, application_id) are not here.
bool SetsConnectionState(const char* name) {
    static const char* const names[] = {
        "activate_extensions", "analysis_limit", "automatic_index", "busy_timeout", "cache_size", "cache_spill",
        "case_sensitive_like", "cell_size_check", "checkpoint_fullfsync", "count_changes", "data_store_directory",
        "default_cache_size", "defer_foreign_keys", "empty_result_callbacks", "encoding", "foreign_keys",
        "full_column_names", "fullfsync", "hard_heap_limit", "hexkey", "hexrekey", "ignore_check_constraints",
        "journal_mode", "journal_size_limit", "key", "legacy_alter_table", "legacy_file_format", "lock_proxy_file",
        "locking_mode", "max_page_count", "mmap_size", "page_size", "parser_trace", "query_only", "read_uncommitted",
        "recursive_triggers", "rekey", "reverse_unordered_selects", "schema_version", "secure_delete",
        "short_column_names", "soft_heap_limit", "synchronous", "temp_store", "temp_store_directory", "textkey",
        "textrekey", "threads", "trusted_schema", "vdbe_addoptrace", "vdbe_debug", "vdbe_listing", "vdbe_trace",
        "wal_autocheckpoint", "writable_schema",
    };
    for (const char* n : names)
        if (sqlite3_stricmp(name, n) == 0) return true;
    return false;
}

}  // namespace

StatePragmaGuard::StatePragmaGuard(sqlite3* db, QByteArrayView text) {
    // Setting an authorizer makes the connection prepare its statements
    // again: only a text that can hold a PRAGMA pays for it.
    if (!db || !QByteArray::fromRawData(text.data(), text.size()).toLower().contains("pragma")) return;
    db_ = db;
    sqlite3_set_authorizer(db_, &StatePragmaGuard::Authorize, this);
}

StatePragmaGuard::~StatePragmaGuard() {
    if (db_) sqlite3_set_authorizer(db_, nullptr, nullptr);
}

QString StatePragmaGuard::Reason() const {
    return QStringLiteral("PRAGMA %1 with a value is not run: it would set the program's own connection").arg(refused_);
}

int StatePragmaGuard::Authorize(void* self, int action, const char* name, const char* value, const char*, const char*) {
    if (action != SQLITE_PRAGMA || !name || !value || !SetsConnectionState(name)) return SQLITE_OK;
    static_cast<StatePragmaGuard*>(self)->refused_ = QString::fromUtf8(name).toLower();
    return SQLITE_DENY;
}

}  // namespace Sqlite
