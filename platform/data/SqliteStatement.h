// A prepared statement on a connection's own SQLite handle, and the form
// in which a value is handed to the engine.
#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <sqlite3.h>

#include "RawRow.h"

namespace Sqlite {
// The form a value is compared in by the engine.
QVariant BindForm(const QVariant& v);
// Whether the statement begins, ends or marks a transaction (BEGIN, COMMIT,
// END, ROLLBACK, SAVEPOINT, RELEASE): the engine counts these as reading
// only, yet they change the state of the whole connection.
bool ControlsTransaction(sqlite3_stmt* stmt);
// The name that addresses a table's rows by their row ids: the first of
// rowid, _rowid_ and oid that names none of its columns, generated and
// hidden ones included (a column of that name hides the row id); empty
// when all three do or the table cannot be read.
QString RowIdName(sqlite3* db, const QString& table);
// Why a table whose columns hide every name of the row id is refused.
QString RowIdHidden(const QString& table);

// While it lives, the connection refuses what the user's statements would
// leave on it for the rest of the run: the PRAGMAs that set its own state
// (locking_mode, journal_mode, query_only, synchronous, foreign_keys,
// auto_vacuum, ... given a value), temporary tables, views, triggers and
// indexes, which stand before the database's own tables for every later
// statement, the dropping of the temporary views the connection keeps, and
// ATTACH. Reading the settings and the PRAGMAs that read or check stay
// allowed. The engine applies many settings as it prepares the statement,
// before anything runs, so the refusal comes from the engine's authorizer,
// which sees the statement however it is written. A text that can hold
// none of these leaves the connection alone.
class ConnectionStateGuard {
public:
    ConnectionStateGuard(sqlite3* db, QByteArrayView text);
    ~ConnectionStateGuard();
    ConnectionStateGuard(const ConnectionStateGuard&) = delete;
    ConnectionStateGuard& operator=(const ConnectionStateGuard&) = delete;

    // Whether a statement was refused so far.
    bool Refused() const { return !reason_.isEmpty(); }
    // Why it was refused, for the user.
    QString Reason() const { return reason_; }
    // Whether a statement prepared under the guard reads one of the
    // connection's settings (PRAGMA journal_mode): the engine counts some
    // of these as writing, yet they change nothing.
    bool ReadsSetting() const { return readsSetting_; }

private:
    static int Authorize(void* self, int action, const char* name, const char* value, const char* schema,
                         const char* trigger);
    int Refuse(QString reason);
    QString TemporaryReason(bool create) const;
    sqlite3* db_ = nullptr;
    QString reason_;
    // The object the statement makes or drops, as the engine named it last.
    QString kind_, object_;
    bool readsSetting_ = false;
};
}  // namespace Sqlite

// A prepared statement on the connection's own SQLite handle. Tables read
// through it rather than through QSqlQuery: it reads a value straight into
// a QVariant, where the driver would convert and cache every column twice.
class TSqliteStatement {
public:
    ~TSqliteStatement() { sqlite3_finalize(stmt_); }
    bool Prepare(sqlite3* db, const QString& sql) {
        db_ = db;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr) != SQLITE_OK) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        return true;
    }
    void bindValue(int i, const QVariant& v) {
        const int n = i + 1;
        if (!v.isValid() || v.isNull()) {
            sqlite3_bind_null(stmt_, n);
            return;
        }
        switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                sqlite3_bind_int64(stmt_, n, v.toLongLong());
                break;
            case QMetaType::Bool:
                sqlite3_bind_int(stmt_, n, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                sqlite3_bind_double(stmt_, n, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                sqlite3_bind_blob(stmt_, n, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QString: {
                const QString* str = static_cast<const QString*>(v.constData());
                if (str->isNull()) {
                    sqlite3_bind_null(stmt_, n);
                    break;
                }
                sqlite3_bind_text16(stmt_, n, str->utf16(), static_cast<int>(str->size() * 2), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString t = Sqlite::BindForm(v).toString();
                sqlite3_bind_text16(stmt_, n, t.utf16(), static_cast<int>(t.size() * 2), SQLITE_TRANSIENT);
            }
        }
    }
    // A text bound in UTF-8, the form the engine keeps it in, so that it
    // is not converted from UTF-16 inside the engine; NULL for a null text.
    void bindText(int i, const QString& text) {
        if (text.isNull()) {
            sqlite3_bind_null(stmt_, i + 1);
            return;
        }
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(stmt_, i + 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    // Runs the statement; next() then gives its rows.
    bool exec() {
        sqlite3_reset(stmt_);
        error_.clear();
        rc_ = sqlite3_step(stmt_);
        first_ = true;
        if (rc_ != SQLITE_ROW && rc_ != SQLITE_DONE) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db_));
            sqlite3_reset(stmt_);
            return false;
        }
        changes_ = sqlite3_changes(db_);
        lastInsert_ = sqlite3_last_insert_rowid(db_);
        return true;
    }
    bool next() {
        if (first_) {
            first_ = false;
            return rc_ == SQLITE_ROW;
        }
        if (rc_ != SQLITE_ROW) return false;
        rc_ = sqlite3_step(stmt_);
        if (rc_ != SQLITE_ROW && rc_ != SQLITE_DONE) error_ = QString::fromUtf8(sqlite3_errmsg(db_));
        return rc_ == SQLITE_ROW;
    }
    qint64 key(int i) const { return sqlite3_column_int64(stmt_, i); }
    // A column's text as the engine holds it (UTF-8), valid until the next
    // step; null for NULL.
    QByteArrayView utf8(int i) const {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return QByteArrayView(t, t ? sqlite3_column_bytes(stmt_, i) : 0);
    }
    QVariant value(int i) const {
        switch (sqlite3_column_type(stmt_, i)) {
            case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt_, i)));
            case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt_, i));
            case SQLITE_TEXT: {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
                return QVariant(QString::fromUtf8(t, sqlite3_column_bytes(stmt_, i)));
            }
            case SQLITE_BLOB: {
                const char* b = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
                return QVariant(QByteArray(b, sqlite3_column_bytes(stmt_, i)));
            }
            default: return QVariant();
        }
    }
    // The columns from first on of the current row, as the engine holds them.
    TRawRow row(int first, int count) const {
        QVarLengthArray<TRawRow::Part, 32> parts(count);
        qsizetype bytes = 0;
        for (int i = 0; i < count; ++i) {
            TRawRow::Part& p = parts[i];
            const int c = first + i;
            // One call of the engine's for the column, the rest read its value.
            sqlite3_value* v = sqlite3_column_value(stmt_, c);
            p.type = sqlite3_value_type(v);
            switch (p.type) {
                case SQLITE_INTEGER: p.number = sqlite3_value_int64(v); break;
                case SQLITE_FLOAT: {
                    const double d = sqlite3_value_double(v);
                    std::memcpy(&p.number, &d, sizeof d);
                    break;
                }
                case SQLITE_TEXT:
                    p.bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
                    p.size = sqlite3_value_bytes(v);
                    break;
                case SQLITE_BLOB:
                    p.bytes = static_cast<const char*>(sqlite3_value_blob(v));
                    p.size = sqlite3_value_bytes(v);
                    break;
                default: p.type = SQLITE_NULL; break;
            }
            bytes += p.size;
        }
        return TRawRow(parts.constData(), count, bytes);
    }
    // Ends the run so that no lock or open read stays behind.
    void finish() { sqlite3_reset(stmt_); }
    int numRowsAffected() const { return changes_; }
    qint64 lastInsertId() const { return lastInsert_; }
    QString errorText() const { return error_; }
    // A step after the first failed (a locked or damaged database).
    bool failed() const { return !error_.isEmpty(); }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_DONE;
    bool first_ = false;
    int changes_ = 0;
    qint64 lastInsert_ = -1;
    QString error_;
};
