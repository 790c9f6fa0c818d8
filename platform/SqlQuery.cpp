#include "SqlQuery.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <limits>

#include "SqliteStatement.h"

using Sqlite::BindForm;

namespace {

constexpr int kQueryBlock = 256;

TFieldType TypeOfMeta(int typeId) {
    switch (typeId) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return TFieldType::Integer;
        case QMetaType::Double:
        case QMetaType::Float:
            return TFieldType::Float;
        case QMetaType::Bool: return TFieldType::Boolean;
        case QMetaType::QDate: return TFieldType::Date;
        case QMetaType::QDateTime: return TFieldType::DateTime;
        case QMetaType::QByteArray: return TFieldType::Blob;
        case QMetaType::QString: return TFieldType::String;
        default: return TFieldType::Unknown;
    }
}

}  // namespace

TSqlQuery::TSqlQuery(QObject* parent) : TSqlDataSet(parent) {}

bool TSqlQuery::Prepare(QSqlQuery& q) {
    q.setForwardOnly(true);
    if (!q.prepare(sql_.join(u'\n'))) {
        SetError(TDatabase::ErrorText(q));
        return false;
    }
    BindParams(q);
    return true;
}

void TSqlQuery::BindParams(QSqlQuery& q) const {
    for (auto it = params_.constBegin(); it != params_.constEnd(); ++it) q.bindValue(it.key().toInt(), BindForm(it.value()));
    for (auto it = named_.constBegin(); it != named_.constEnd(); ++it)
        q.bindValue(it.key().startsWith(u':') ? it.key() : u':' + it.key(), BindForm(it.value()));
}

bool TSqlQuery::ExecSQL() {
    ClearError();
    if (!ConnectDatabase()) return Fail(LastError());
    QSqlQuery q(database_->Connection());
    if (!Prepare(q)) return Fail(LastError());
    if (!q.exec()) {
        const QString e = TDatabase::ErrorText(q);
        q.finish();
        return Fail(e);
    }
    rowsAffected_ = q.numRowsAffected();
    q.finish();
    return true;
}

bool TSqlQuery::InternalOpen(QList<TFieldDef>& defs) {
    if (!ConnectDatabase()) return false;
    query_ = std::make_unique<QSqlQuery>(database_->Connection());
    if (!Prepare(*query_)) return false;
    if (!query_->exec()) {
        SetError(TDatabase::ErrorText(*query_));
        query_.reset();
        return false;
    }
    if (!query_->isSelect()) {
        rowsAffected_ = query_->numRowsAffected();
        query_.reset();
        SetError(QStringLiteral("%1: The statement gives no result set").arg(objectName()));
        return false;
    }
    const QSqlRecord rec = query_->record();
    defs.clear();
    for (int i = 0; i < rec.count(); ++i) {
        TFieldDef d;
        d.name = rec.fieldName(i);
        d.type = TypeOfMeta(rec.field(i).metaType().id());
        d.readOnly = true;
        defs.append(d);
    }
    rows_.clear();
    done_ = false;
    count_ = -1;
    Register();
    return FetchUpTo(0) || LastError().isEmpty();
}

void TSqlQuery::InternalClose() {
    query_.reset();
    rows_.clear();
    done_ = true;
    count_ = -1;
    Unregister();
}

bool TSqlQuery::InternalRequery() {
    if (!query_) {
        // Reopened for a refresh: run the statement again.
        query_ = std::make_unique<QSqlQuery>(database_->Connection());
        if (!Prepare(*query_)) return false;
        if (!query_->exec()) {
            SetError(TDatabase::ErrorText(*query_));
            return false;
        }
        rows_.clear();
        done_ = false;
        count_ = -1;
        FetchUpTo(0);
        return true;
    }
    if (!rows_.isEmpty() || done_) {
        query_.reset();
        return InternalRequery();
    }
    return true;
}

bool TSqlQuery::FetchUpTo(int row) {
    if (!query_) return false;
    const int cols = query_->record().count();
    while (!done_ && rows_.size() <= row) {
        for (int k = 0; k < kQueryBlock; ++k) {
            if (!query_->next()) {
                done_ = true;
                if (query_->lastError().isValid()) SetError(TDatabase::ErrorText(*query_));
                query_->finish();
                count_ = static_cast<int>(rows_.size());
                break;
            }
            QVector<QVariant> values(cols);
            for (int i = 0; i < cols; ++i) values[i] = query_->value(i);
            rows_.append(values);
        }
    }
    return row < rows_.size();
}

bool TSqlQuery::FetchAll() {
    FetchUpTo(std::numeric_limits<int>::max() - 1);
    return done_;
}

int TSqlQuery::InternalRecordCount() const {
    if (done_) return static_cast<int>(rows_.size());
    if (count_ >= 0) return count_;
    // Count without reading every row: the statement wrapped in COUNT(*).
    QString text = sql_.join(u'\n').trimmed();
    while (text.endsWith(u';')) text.chop(1);
    QSqlQuery q(database_->Connection());
    q.setForwardOnly(true);
    bool ok = q.prepare(QStringLiteral("SELECT COUNT(*) FROM (") + text + QStringLiteral("\n)"));
    if (ok) {
        BindParams(q);
        ok = q.exec() && q.next();
    }
    if (ok) {
        count_ = q.value(0).toInt();
        q.finish();
        return count_;
    }
    q.finish();
    const_cast<TSqlQuery*>(this)->FetchAll();
    return static_cast<int>(rows_.size());
}

TDataSet::FetchResult TSqlQuery::InternalFetch(int row, QVector<QVariant>& values, int ahead) {
    if (row < 0) return FetchResult::Missing;
    FetchUpTo(row + ahead);
    if (row >= rows_.size()) return FetchResult::Missing;
    values = rows_[row];
    return FetchResult::Ok;
}
