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
        "activate_extensions", "analysis_limit", "auto_vacuum", "automatic_index", "busy_timeout", "cache_size",
        "cache_spill", "case_sensitive_like", "cell_size_check", "checkpoint_fullfsync", "count_changes",
        "data_store_directory", "default_cache_size", "defer_foreign_keys", "empty_result_callbacks", "encoding",
        "foreign_keys", "full_column_names", "fullfsync", "hard_heap_limit", "hexkey", "hexrekey",
        "ignore_check_constraints", "journal_mode", "journal_size_limit", "key", "legacy_alter_table",
        "legacy_file_format", "lock_proxy_file", "locking_mode", "max_page_count", "mmap_size", "page_size",
        "parser_trace", "query_only", "read_uncommitted", "recursive_triggers", "rekey", "reverse_unordered_selects",
        "schema_version", "secure_delete", "short_column_names", "soft_heap_limit", "synchronous", "temp_store",
        "temp_store_directory", "textkey", "textrekey", "threads", "trusted_schema", "vdbe_addoptrace", "vdbe_debug",
        "vdbe_listing", "vdbe_trace", "wal_autocheckpoint", "writable_schema",
    };
    for (const char* n : names)
        if (sqlite3_stricmp(name, n) == 0) return true;
    return false;
}

// Whether the text can hold a statement the guard refuses: every one of
// them is a PRAGMA, a CREATE (a trigger on a temporary view is temporary
// without saying so), a DROP, an ALTER or an ATTACH, and keywords are
// written in ASCII letters only.
bool MayChangeConnection(QByteArrayView text) {
    const QByteArray lower = QByteArray::fromRawData(text.data(), text.size()).toLower();
    for (const char* word : {"pragma", "create", "drop", "alter", "attach"})
        if (lower.contains(word)) return true;
    return false;
}

bool InTemp(const char* schema) { return schema && sqlite3_stricmp(schema, "temp") == 0; }

}  // namespace

ConnectionStateGuard::ConnectionStateGuard(sqlite3* db, QByteArrayView text) {
    // Setting an authorizer makes the connection prepare its statements
    // again: only a text that can hold a refused statement pays for it.
    if (!db || !MayChangeConnection(text)) return;
    db_ = db;
    sqlite3_set_authorizer(db_, &ConnectionStateGuard::Authorize, this);
}

ConnectionStateGuard::~ConnectionStateGuard() {
    if (db_) sqlite3_set_authorizer(db_, nullptr, nullptr);
}

int ConnectionStateGuard::Refuse(QString reason) {
    if (reason_.isEmpty()) reason_ = std::move(reason);
    return SQLITE_DENY;
}

int ConnectionStateGuard::Authorize(void* self, int action, const char* name, const char* value, const char* schema,
                                    const char*) {
    auto* guard = static_cast<ConnectionStateGuard*>(self);
    const QString object = QString::fromUtf8(name ? name : "");
    switch (action) {
        case SQLITE_PRAGMA:
            if (!name || !SetsConnectionState(name)) return SQLITE_OK;
            if (!value) {
                guard->readsSetting_ = true;
                return SQLITE_OK;
            }
            return guard->Refuse(
                QStringLiteral("PRAGMA %1 with a value is not run: it would set the program's own connection").arg(object.toLower()));
        case SQLITE_ATTACH:
            return guard->Refuse(
                QStringLiteral("ATTACH is not run: the database would stay attached to the program's own connection"));
        case SQLITE_ALTER_TABLE:
            // The schema comes first here, the table second.
            if (!InTemp(name)) return SQLITE_OK;
            return guard->Refuse(QStringLiteral("The temporary table %1 is not altered: the program's own connection keeps it")
                                     .arg(QString::fromUtf8(value ? value : "")));
        default:
            break;
    }
    // "CREATE TABLE temp.t" and the virtual tables name the schema instead
    // of asking under a temporary action.
    struct Kind {
        int action;
        bool create;
        const char* kind;
    };
    static const Kind kinds[] = {
        {SQLITE_CREATE_TEMP_TABLE, true, "table"},     {SQLITE_CREATE_TABLE, true, "table"},
        {SQLITE_CREATE_TEMP_VIEW, true, "view"},       {SQLITE_CREATE_VIEW, true, "view"},
        {SQLITE_CREATE_TEMP_TRIGGER, true, "trigger"}, {SQLITE_CREATE_TRIGGER, true, "trigger"},
        {SQLITE_CREATE_TEMP_INDEX, true, "index"},     {SQLITE_CREATE_INDEX, true, "index"},
        {SQLITE_CREATE_VTABLE, true, "virtual table"}, {SQLITE_DROP_TEMP_TABLE, false, "table"},
        {SQLITE_DROP_TABLE, false, "table"},           {SQLITE_DROP_TEMP_VIEW, false, "view"},
        {SQLITE_DROP_VIEW, false, "view"},             {SQLITE_DROP_TEMP_TRIGGER, false, "trigger"},
        {SQLITE_DROP_TRIGGER, false, "trigger"},       {SQLITE_DROP_TEMP_INDEX, false, "index"},
        {SQLITE_DROP_INDEX, false, "index"},           {SQLITE_DROP_VTABLE, false, "virtual table"},
    };
    for (const Kind& k : kinds) {
        if (k.action != action) continue;
        const bool temporary = (action >= SQLITE_CREATE_TEMP_INDEX && action <= SQLITE_CREATE_TEMP_VIEW) ||
                               (action >= SQLITE_DROP_TEMP_INDEX && action <= SQLITE_DROP_TEMP_VIEW);
        guard->kind_ = QLatin1String(k.kind);
        guard->object_ = object;
        if (!temporary && !InTemp(schema)) return SQLITE_OK;
        return guard->Refuse(guard->TemporaryReason(k.create));
    }
    // Every object made in the temporary schema is written into its schema
    // table, and every one dropped is deleted from it. The engine asks for
    // that write before it names the object, and then names it as a
    // temporary one, except for "CREATE TRIGGER temp.t ... ON t", which
    // names the schema of the table: a write after the object was named is
    // refused here.
    if ((action == SQLITE_INSERT || action == SQLITE_DELETE) && InTemp(schema) && name &&
        sqlite3_strnicmp(name, "sqlite_", 7) == 0 && !guard->kind_.isEmpty())
        return guard->Refuse(guard->TemporaryReason(action == SQLITE_INSERT));
    return SQLITE_OK;
}

QString ConnectionStateGuard::TemporaryReason(bool create) const {
    const QString what = kind_ + u' ' + object_;
    if (create)
        return QStringLiteral("The temporary %1 is not made: it would stay on the program's own connection for the rest "
                              "of the run, standing before the database's own tables or changing what the program "
                              "writes into them")
            .arg(what);
    return QStringLiteral("The temporary %1 is not dropped: the program's own connection keeps it").arg(what);
}

}  // namespace Sqlite
