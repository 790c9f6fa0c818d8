#include "SqlTable.h"

#include <QRegularExpression>
#include <algorithm>

#include "SqliteStatement.h"

using Sqlite::BindForm;

namespace {

constexpr int kWindow = 64;  // most rows read at once when the cursor or a grid runs ahead
constexpr int kNarrowColumns = 8;  // detail rows this narrow are read whole with their keys
constexpr int kNarrowRows = 256;   // ... up to this many
// Rows held at most: a grid's screens many times over, and few enough to
// stay in the processor's cache while a grid pages through a long table.
constexpr int kCacheLimit = 1024;
// A table in its own order reads the row ids of its first rows in row id
// order (the pages of those rows only); any row after them has every id
// read at once through the table's narrowest index, which costs less than
// walking the table's own pages.
constexpr int kFirstKeyStep = 256;

// The declared column type decides the field type; the width of a text
// field comes from its "(n)".
TFieldDef DefFromDeclaration(const QString& name, const QString& declared, bool rowidAlias) {
    TFieldDef def;
    def.name = name;
    def.nativeType = declared;
    const QString d = declared.toUpper();
    static const QRegularExpression size(QStringLiteral("\\((\\d+)"));
    if (d.contains(QLatin1String("CHAR"))) {
        def.type = TFieldType::String;
        const auto m = size.match(d);
        if (m.hasMatch()) def.size = m.captured(1).toInt();
    } else if (d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("MEMO")) ||
               d.contains(QLatin1String("CLOB"))) {
        def.type = TFieldType::Memo;
    } else if (d.contains(QLatin1String("BOOL"))) {
        def.type = TFieldType::Boolean;
    } else if (d.contains(QLatin1String("INT"))) {
        def.type = TFieldType::Integer;
    } else if (d.contains(QLatin1String("DATETIME")) || d.contains(QLatin1String("TIMESTAMP"))) {
        def.type = TFieldType::DateTime;
    } else if (d.contains(QLatin1String("DATE"))) {
        def.type = TFieldType::Date;
    } else if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) ||
               d.contains(QLatin1String("DOUB")) || d.contains(QLatin1String("NUM")) ||
               d.contains(QLatin1String("DEC")) || d.contains(QLatin1String("MONEY"))) {
        def.type = TFieldType::Float;
    } else if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("BINARY"))) {
        def.type = TFieldType::Blob;
    } else {
        def.type = TFieldType::Unknown;
    }
    def.autoInc = rowidAlias;
    return def;
}

// The text ValueToText gives for a value as the engine holds it, made
// straight from its UTF-8 or number for the forms a table mostly holds;
// false for the others, whose text goes through the field's own forms.
bool HeldTextOf(TFieldType type, const TRawRow& r, int i, QString& text) {
    const int held = r.type(i);
    if (held == SQLITE_NULL) {
        text = QString();
        return true;
    }
    switch (type) {
        case TFieldType::String:
        case TFieldType::Memo:
        case TFieldType::Unknown:
            if (held == SQLITE_TEXT) {
                text = QString::fromUtf8(r.bytes(i));
                return true;
            }
            if (held == SQLITE_INTEGER) {
                text = QString::number(r.integer(i));
                return true;
            }
            return false;
        case TFieldType::Integer:
            if (held != SQLITE_INTEGER) return false;
            text = QString::number(r.integer(i));
            return true;
        case TFieldType::Float:
            if (held != SQLITE_INTEGER && held != SQLITE_FLOAT) return false;
            text = QString::number(held == SQLITE_FLOAT ? r.real(i) : static_cast<double>(r.integer(i)), 'g', 15);
            return true;
        case TFieldType::Boolean:
            if (held != SQLITE_INTEGER) return false;
            text = r.integer(i) != 0 ? QStringLiteral("True") : QStringLiteral("False");
            return true;
        case TFieldType::Date: {
            // "yyyy-MM-dd" (and whatever follows) of a valid date reads and
            // writes back as those ten characters.
            if (held != SQLITE_TEXT) return false;
            const QByteArrayView b = r.bytes(i);
            if (b.size() < 10 || b[4] != '-' || b[7] != '-') return false;
            if (b.size() > 10 && b[10] >= '0' && b[10] <= '9') return false;
            int digits[8];
            int k = 0;
            for (int at : {0, 1, 2, 3, 5, 6, 8, 9}) {
                if (b[at] < '0' || b[at] > '9') return false;
                digits[k++] = b[at] - '0';
            }
            const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
            const int month = digits[4] * 10 + digits[5];
            const int day = digits[6] * 10 + digits[7];
            if (year < 1 || !QDate::isValid(year, month, day)) return false;
            text = QString::fromLatin1(b.first(10));
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

TSqlTable::TSqlTable(QObject* parent) : TSqlDataSet(parent) {}

void TSqlTable::SetTableName(const QString& name) {
    if (tableName_ == name) return;
    Close();
    tableName_ = name;
    orderTest_.clear();
}

void TSqlTable::SetIndexFieldNames(const QString& names) {
    QStringList list = names.split(u';', Qt::SkipEmptyParts);
    for (QString& f : list) f = f.trimmed();
    if (list == indexFields_) return;
    indexFields_ = list;
    orderTest_.clear();
    if (Active()) {
        for (const QString& f : indexFields_)
            if (!FindField(f)) {
                Fail(QStringLiteral("%1: Index field '%2' not found").arg(tableName_, f));
                return;
            }
        Refresh();
    }
}

bool TSqlTable::Exists() const { return database_ && database_->Connected() && database_->TableExists(tableName_); }

bool TSqlTable::Check(TSqliteStatement& q, bool ok) {
    if (!ok) SetError(q.errorText());
    return ok;
}

TSqliteStatement* TSqlTable::Statement(const QString& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->get();
    if (statements_.size() > 48) statements_.clear();
    sqlite3* db = database_->Handle();
    if (!db) {
        SetError(QStringLiteral("%1: The database is not an SQLite database").arg(objectName()));
        return nullptr;
    }
    auto q = std::make_shared<TSqliteStatement>();
    if (!q->Prepare(db, sql)) {
        SetError(q->errorText());
        return nullptr;
    }
    return statements_.insert(sql, q)->get();
}

void TSqlTable::DropStatements() {
    statements_.clear();
    insertSql_.clear();
    positionSql_.clear();
    orderColumnsOf_.clear();
    selectRow_.clear();
    selectRange_.clear();
}

QStringList TSqlTable::LinkFields() const { return indexFields_.isEmpty() ? TDataSet::LinkFields() : indexFields_; }

void TSqlTable::InternalSetLinkRange(const QStringList& fields, const QVariantList& values, bool noRows) {
    linkFields_ = fields;
    linkValues_ = values;
    linkNoRows_ = noRows;
}

bool TSqlTable::InternalOpen(QList<TFieldDef>& defs) {
    if (!ConnectDatabase()) return false;
    const QString table = SqlName();
    const QList<TDatabase::ColumnInfo> cols = database_->TableColumns(table);
    int pkCount = 0;
    for (const auto& c : cols)
        if (c.pk > 0) ++pkCount;
    if (cols.isEmpty()) {
        SetError(QStringLiteral("no such table: %1").arg(table));
        return false;
    }
    rowid_ = Sqlite::RowIdName(database_->Handle(), table);
    if (rowid_.isEmpty()) {
        // Its rows could not be told apart: reads and writes would take one
        // row for another.
        SetError(Sqlite::RowIdHidden(table));
        return false;
    }
    defs.clear();
    columns_.clear();
    for (const auto& c : cols) {
        const bool alias = pkCount == 1 && c.pk == 1 && c.type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        defs.append(DefFromDeclaration(c.name, c.type, alias));
        columns_ << TDatabase::QuoteName(c.name);
    }
    for (const QString& f : indexFields_) {
        bool found = false;
        for (const TFieldDef& d : defs) found = found || d.name.compare(f, Qt::CaseInsensitive) == 0;
        if (!found) {
            SetError(QStringLiteral("%1: Index field '%2' not found").arg(tableName_, f));
            return false;
        }
    }
    selectRows_ = QStringLiteral("SELECT %1, %2 FROM %3").arg(rowid_, columns_.join(u','), TDatabase::QuoteName(table));
    insertSql_.clear();
    positionSql_.clear();
    orderColumnsOf_.clear();
    orderTest_.clear();
    selectRow_.clear();
    selectRange_.clear();
    Register();
    return true;
}

void TSqlTable::InternalClose() {
    DropStatements();
    keys_.clear();
    cache_.clear();
    Unregister();
}

QString TSqlTable::WhereClause(QVariantList& binds) const {
    QStringList conds;
    if (linkNoRows_) return QStringLiteral(" WHERE 0");
    for (int i = 0; i < linkFields_.size() && i < linkValues_.size(); ++i) {
        conds << TDatabase::QuoteName(linkFields_[i]) + QStringLiteral(" = ?");
        binds << BindForm(linkValues_[i]);
    }
    if (hasRange_) {
        auto side = [&](const QVariantList& values, const char* op) {
            const int n = qMin<int>(static_cast<int>(values.size()), static_cast<int>(indexFields_.size()));
            if (n == 0) return;
            QStringList names, marks;
            for (int i = 0; i < n; ++i) {
                names << TDatabase::QuoteName(indexFields_[i]);
                marks << QStringLiteral("?");
                binds << BindForm(values[i]);
            }
            conds << QStringLiteral("(%1) %2 (%3)").arg(names.join(u','), QLatin1String(op), marks.join(u','));
        };
        side(rangeStart_, ">=");
        side(rangeEnd_, "<=");
    }
    return conds.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conds.join(QLatin1String(" AND "));
}

QString TSqlTable::OrderClause() const {
    QStringList names;
    for (const QString& f : indexFields_) names << TDatabase::QuoteName(f);
    names << rowid_;
    return QStringLiteral(" ORDER BY ") + names.join(u',');
}

bool TSqlTable::InternalRequery() {
    keys_.clear();
    cache_.clear();
    keysComplete_ = true;
    count_ = 0;
    if (linkNoRows_) return true;
    QVariantList binds;
    const QString rest = WhereClause(binds) + OrderClause();
    // The narrow rows of a detail range come whole with their keys (a few
    // hundred of them at most); other tables read keys only, and their rows
    // when the cursor or a grid reaches them.
    if (!linkFields_.isEmpty() && columns_.size() <= kNarrowColumns) {
        const int keep = kNarrowRows;
        TSqliteStatement* q = Statement(selectRows_ + rest);
        if (!q) return false;
        for (int i = 0; i < binds.size(); ++i) q->bindValue(i, binds[i]);
        if (!Check(*q, q->exec())) return false;
        const int n = static_cast<int>(columns_.size());
        while (q->next()) {
            const qint64 key = q->key(0);
            if (keys_.size() < keep) cache_.insert(key, q->row(1, n));
            keys_.append(key);
        }
        q->finish();
        return !q->failed() || Check(*q, false);
    }
    if (indexFields_.isEmpty()) {
        // In row id order the ids come in steps from where the last step
        // ended; the count comes first, so that a grid knows its rows.
        QVariantList countBinds;
        const QString where = WhereClause(countBinds);
        if (where.isEmpty()) {
            // A whole table whose ids run without a gap is known at once.
            qint64 count = 0, first = 0;
            bool run = false;
            if (!IdSpan(count, first, run)) return false;
            if (run) {
                keys_.assignRun(first, static_cast<int>(count));
                return true;
            }
            count_ = static_cast<int>(qMin<qint64>(count, std::numeric_limits<int>::max()));
        } else {
            TSqliteStatement* c = Statement(QStringLiteral("SELECT COUNT(*) FROM ") + TDatabase::QuoteName(SqlName()) + where);
            if (!c) return false;
            for (int i = 0; i < countBinds.size(); ++i) c->bindValue(i, countBinds[i]);
            if (!Check(*c, c->exec())) return false;
            count_ = c->next() ? static_cast<int>(c->key(0)) : 0;
            c->finish();
            if (c->failed()) return Check(*c, false);
        }
        keysComplete_ = false;
        lastKey_ = std::numeric_limits<qint64>::min();
        return MoreKeys(0);
    }
    TSqliteStatement* q = Statement(QStringLiteral("SELECT %1 FROM ").arg(rowid_) + TDatabase::QuoteName(SqlName()) + rest);
    if (!q) return false;
    for (int i = 0; i < binds.size(); ++i) q->bindValue(i, binds[i]);
    if (!Check(*q, q->exec())) return false;
    while (q->next()) keys_.append(q->key(0));
    q->finish();
    return !q->failed() || Check(*q, false);
}

bool TSqlTable::MoreKeys(int row) {
    while (!keysComplete_ && keys_.size() <= row) {
        if (!keys_.isEmpty()) return ReadAllKeys();
        QVariantList binds;
        QString where = WhereClause(binds);
        where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + rowid_ + QStringLiteral(" > ?");
        binds << lastKey_;
        const int want = qMax(kFirstKeyStep, row + 1);
        TSqliteStatement* q = Statement(QStringLiteral("SELECT %1 FROM ").arg(rowid_) + TDatabase::QuoteName(SqlName()) +
                                        where + QStringLiteral(" ORDER BY %1 LIMIT ?").arg(rowid_));
        if (!q) return false;
        binds << want;
        for (int i = 0; i < binds.size(); ++i) q->bindValue(i, binds[i]);
        if (!Check(*q, q->exec())) return false;
        int got = 0;
        while (q->next()) {
            lastKey_ = q->key(0);
            keys_.append(lastKey_);
            ++got;
        }
        q->finish();
        if (q->failed()) return Check(*q, false);
        if (got < want) {
            // All read: the ids are the count now, whatever changed since it was taken.
            keysComplete_ = true;
            count_ = keys_.size();
        }
    }
    return true;
}

bool TSqlTable::ReadAllKeys() {
    QVariantList binds;
    const QString where = WhereClause(binds);
    std::vector<qint64> ids;
    if (where.isEmpty()) {
        qint64 count = 0, first = 0;
        bool run = false;
        if (!IdSpan(count, first, run)) return false;
        if (run) {
            TrimCache(0);
            keys_.assignRun(first, static_cast<int>(count));
            keysComplete_ = true;
            count_ = keys_.size();
            return true;
        }
    }
    if (ids.empty()) {
        // In no order the ids come from the narrowest index that holds them
        // (a few pages, not the whole table); sorted here.
        TSqliteStatement* q = Statement(QStringLiteral("SELECT %1 FROM ").arg(rowid_) + TDatabase::QuoteName(SqlName()) + where);
        if (!q) return false;
        for (int i = 0; i < binds.size(); ++i) q->bindValue(i, binds[i]);
        if (!Check(*q, q->exec())) return false;
        ids.reserve(static_cast<size_t>(qMax(count_, 0)));
        while (q->next()) ids.push_back(q->key(0));
        q->finish();
        if (q->failed()) return Check(*q, false);
    }
    // The narrowest index is most often the table itself: already in order.
    if (!std::is_sorted(ids.begin(), ids.end())) std::sort(ids.begin(), ids.end());
    TrimCache(0);
    keys_.assign(ids);
    keysComplete_ = true;
    count_ = keys_.size();
    return true;
}

bool TSqlTable::IdSpan(qint64& count, qint64& first, bool& run) {
    // A table whose ids run without a gap (never a row deleted) is known
    // from its count and its first and last ids, read in one statement so
    // that they agree: the engine counts the pages of an index and finds
    // the ends in it, quicker than stepping over every id.
    const QString table = TDatabase::QuoteName(SqlName());
    TSqliteStatement* r = Statement(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM %1), (SELECT MIN(%2) FROM %1), (SELECT MAX(%2) FROM %1)").arg(table, rowid_));
    if (!r) return false;
    if (!Check(*r, r->exec())) return false;
    qint64 last = -1;
    count = 0;
    first = 0;
    if (r->next()) {
        count = r->key(0);
        first = r->key(1);
        last = r->key(2);
    }
    r->finish();
    if (r->failed()) return Check(*r, false);
    run = count > 0 && count <= std::numeric_limits<int>::max() && last >= first && last - first == count - 1;
    return true;
}

int TSqlTable::RowOfKey(qint64 key) {
    int row = keys_.indexOf(key);
    if (row < 0 && !keysComplete_ && AllKeys()) row = keys_.indexOf(key);
    return row;
}

int TSqlTable::Precedes(qint64 a, qint64 b) {
    if (orderTest_.isEmpty()) {
        // The table's order: its index fields, NULL first, then the row id.
        QString expr = QStringLiteral("a.%1 < b.%1").arg(rowid_);
        for (int i = static_cast<int>(indexFields_.size()) - 1; i >= 0; --i) {
            const QString col = TDatabase::QuoteName(indexFields_[i]);
            expr = QStringLiteral("CASE WHEN %1 IS %2 THEN %3 WHEN %1 IS NULL THEN 1 WHEN %2 IS NULL THEN 0 ELSE %1 < %2 END")
                       .arg(QStringLiteral("a.") + col, QStringLiteral("b.") + col, expr);
        }
        orderTest_ = QStringLiteral("SELECT %1 FROM %2 AS a, %2 AS b WHERE a.%3 = ? AND b.%3 = ?")
                         .arg(expr, TDatabase::QuoteName(SqlName()), rowid_);
    }
    TSqliteStatement* q = Statement(orderTest_);
    if (!q) return -1;
    q->bindValue(0, a);
    q->bindValue(1, b);
    if (!Check(*q, q->exec())) return -1;
    const int before = q->next() ? (q->key(0) != 0 ? 1 : 0) : -1;
    q->finish();
    return before;
}

int TSqlTable::PositionOf(qint64 key, const QVector<QVariant>& values) {
    // The row before it, found through the table's index in one step: its
    // order fields and row id compared as one value.
    QVariantList binds;
    const QString where = WhereClause(binds);
    if (orderColumnsOf_ != indexFields_ || orderColumns_.size() != indexFields_.size()) {
        orderColumns_.clear();
        for (const QString& f : indexFields_)
            orderColumns_ << static_cast<int>(std::find_if(Defs().begin(), Defs().end(), [&](const TFieldDef& d) {
                                                   return d.name.compare(f, Qt::CaseInsensitive) == 0;
                                               }) - Defs().begin());
        orderColumnsOf_ = indexFields_;
        positionSql_.clear();
    }
    for (const int i : orderColumns_) {
        // NULL sorts first but compares as unknown: such a row is placed by
        // reading the rows again.
        if (i >= values.size() || values[i].isNull()) return -1;
        binds << BindForm(values[i]);
    }
    binds << key;
    QString& sql = positionSql_[where];
    if (sql.isEmpty()) {
        QStringList cols, desc, marks;
        for (const QString& f : indexFields_) {
            cols << TDatabase::QuoteName(f);
            marks << QStringLiteral("?");
        }
        cols << rowid_;
        marks << QStringLiteral("?");
        for (const QString& c : cols) desc << c + QStringLiteral(" DESC");
        sql = QStringLiteral("SELECT %1 FROM ").arg(rowid_) + TDatabase::QuoteName(SqlName()) + where +
              (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) +
              QStringLiteral("(%1) < (%2)").arg(cols.join(u','), marks.join(u',')) + QStringLiteral(" ORDER BY ") +
              desc.join(u',') + QStringLiteral(" LIMIT 1");
    }
    TSqliteStatement* q = Statement(sql);
    if (!q) return -1;
    for (int i = 0; i < binds.size(); ++i) q->bindValue(i, binds[i]);
    if (!Check(*q, q->exec())) return -1;
    const qint64 before = q->next() ? q->key(0) : -1;
    q->finish();
    if (before >= 0) {
        const int at = keys_.indexOf(before);
        return at < 0 ? -1 : at + 1;
    }
    // Nothing before it but perhaps rows whose order fields are NULL.
    if (keys_.isEmpty()) return 0;
    return Precedes(key, keys_[0]) == 1 ? 0 : -1;
}

int TSqlTable::InRange(qint64 key) {
    if (linkNoRows_) return 0;
    QVariantList binds;
    const QString where = WhereClause(binds);
    if (where.isEmpty()) return 1;
    binds << key;
    TSqliteStatement* q =
        Statement(QStringLiteral("SELECT 1 FROM ") + TDatabase::QuoteName(SqlName()) + where + QStringLiteral(" AND %1 = ?").arg(rowid_));
    if (!q) return -1;
    for (int i = 0; i < binds.size(); ++i) q->bindValue(i, binds[i]);
    if (!Check(*q, q->exec())) return -1;
    const int in = q->next() ? 1 : 0;
    q->finish();
    return in;
}

void TSqlTable::TrimCache(int limit) {
    if (cache_.size() <= limit) return;
    // The record being edited keeps what was read when the edit began: its
    // write is checked against it.
    const qint64 edited = GetState() == State::Edit ? keys_.value(RecNo() - 1, -1) : -1;
    const TRawRow* held = edited < 0 ? nullptr : cache_.find(edited);
    const bool keep = held != nullptr;
    const TRawRow read = keep ? *held : TRawRow();
    cache_.clear();
    // Room for the rows a grid pages through until the next trim.
    if (limit > 0) cache_.reserve(limit + kWindow);
    if (keep) cache_.insert(edited, read);
}

bool TSqlTable::FetchKeys(const QVector<qint64>& keys) {
    if (keys.isEmpty()) return true;
    TrimCache(kCacheLimit);
    TSqliteStatement* q = nullptr;
    if (keys.size() == 1) {
        if (selectRow_.isEmpty()) selectRow_ = selectRows_ + QStringLiteral(" WHERE %1 = ?").arg(rowid_);
        q = Statement(selectRow_);
        if (!q) return false;
        q->bindValue(0, keys[0]);
    } else {
        // Windows of 8, 16, 32 or 64 marks keep the statements few; the
        // marks left over repeat the last key.
        int marks = 8;
        while (marks < keys.size()) marks *= 2;
        QStringList list;
        for (int i = 0; i < marks; ++i) list << QStringLiteral("?");
        q = Statement(selectRows_ + QStringLiteral(" WHERE %1 IN (").arg(rowid_) + list.join(u',') + u')');
        if (!q) return false;
        for (int i = 0; i < marks; ++i) q->bindValue(i, keys[qMin<int>(i, static_cast<int>(keys.size()) - 1)]);
    }
    if (!Check(*q, q->exec())) return false;
    const int n = static_cast<int>(columns_.size());
    while (q->next()) cache_.insert(q->key(0), q->row(1, n));
    q->finish();
    return !q->failed() || Check(*q, false);
}

bool TSqlTable::FetchRange(qint64 from, qint64 to) {
    TrimCache(kCacheLimit);
    if (selectRange_.isEmpty()) selectRange_ = selectRows_ + QStringLiteral(" WHERE %1 >= ? AND %1 <= ?").arg(rowid_);
    TSqliteStatement* q = Statement(selectRange_);
    if (!q) return false;
    q->bindValue(0, from);
    q->bindValue(1, to);
    if (!Check(*q, q->exec())) return false;
    const int n = static_cast<int>(columns_.size());
    while (q->next()) cache_.insert(q->key(0), q->row(1, n));
    q->finish();
    return !q->failed() || Check(*q, false);
}

bool TSqlTable::ReadRow(qint64 key, QVector<QVariant>& values) {
    cache_.remove(key);
    if (!FetchKeys({key})) return false;
    const TRawRow* it = cache_.find(key);
    if (!it) return false;
    values = it->values();
    return true;
}

bool TSqlTable::InternalCachedValue(int row, int fieldIndex, QVariant& value) const {
    const TRawRow* it = cache_.find(keys_.value(row, -1));
    if (!it) return false;
    value = it->value(fieldIndex);
    return true;
}

bool TSqlTable::InternalCachedText(int row, int fieldIndex, QString& text) const {
    const TRawRow* it = cache_.find(keys_.value(row, -1));
    if (!it) return false;
    const TField* f = Field(fieldIndex);
    if (!f) return false;
    if (!HeldTextOf(f->DataType(), *it, fieldIndex, text)) text = f->ValueToText(f->HeldForm(it->value(fieldIndex)));
    return true;
}

TDataSet::FetchResult TSqlTable::InternalFetch(int row, QVector<QVariant>& values, int ahead) {
    if (row >= 0 && !MoreKeys(row + qMin(ahead, kWindow - 1))) return FetchResult::Error;
    if (row < 0 || row >= keys_.size() || selectRows_.isEmpty()) return FetchResult::Missing;
    const qint64 key = keys_[row];
    const TRawRow* it = cache_.find(key);
    if (!it && indexFields_.isEmpty()) {
        // In row id order the ids ahead ascend: a whole window comes in
        // one ranged step when they lie close together.
        const int last = qMin<int>(static_cast<int>(keys_.size()) - 1, row + kWindow - 1);
        const qint64 to = keys_[last];
        if (to >= key && to - key < 2 * kWindow) {
            if (!FetchRange(key, to)) return FetchResult::Error;
            it = cache_.find(key);
        }
    }
    if (!it) {
        QVector<qint64> want{key};
        const int last = qMin<int>(static_cast<int>(keys_.size()) - 1, row + qMin(ahead, kWindow - 1));
        for (int r = row + 1; r <= last; ++r)
            if (!cache_.contains(keys_[r])) want << keys_[r];
        if (!FetchKeys(want)) return FetchResult::Error;
        it = cache_.find(key);
        if (!it) return FetchResult::Missing;
    }
    values = it->values();
    return FetchResult::Ok;
}

bool TSqlTable::Run(const QString& sql, const QVariantList& binds, int* affected) {
    TSqliteStatement* q = Statement(sql);
    if (!q) return false;
    for (int i = 0; i < binds.size(); ++i) q->bindValue(i, binds[i]);
    if (!Check(*q, q->exec())) return false;
    if (affected) *affected = q->numRowsAffected();
    lastInsert_ = q->lastInsertId();
    q->finish();
    return true;
}

bool TSqlTable::InternalInsert(QVector<QVariant>& values, int& row) {
    // The new row is placed among all the ids.
    if (!AllKeys()) return false;
    // The statement's text is made once for each set of columns given.
    QVariantList binds;
    quint64 given = 0;
    for (int i = 0; i < Defs().size(); ++i) {
        const TFieldDef& d = Defs()[i];
        if (d.readOnly || (d.autoInc && values[i].isNull())) continue;
        binds << values[i];
        if (i < 64) given |= quint64(1) << i;
    }
    const bool cached = Defs().size() <= 64;
    QString sql = cached ? insertSql_.value(given) : QString();
    if (sql.isEmpty()) {
        QStringList names, marks;
        for (int i = 0; i < Defs().size(); ++i) {
            const TFieldDef& d = Defs()[i];
            if (d.readOnly || (d.autoInc && values[i].isNull())) continue;
            names << columns_[i];
            marks << QStringLiteral("?");
        }
        const QString table = TDatabase::QuoteName(SqlName());
        sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u','));
        if (cached) insertSql_.insert(given, sql);
    }
    if (!Run(sql, binds)) return false;
    const qint64 key = lastInsert_;
    if (!ReadRow(key, values)) return false;
    // The new row takes its place among the rows held, when it falls in
    // their range; the others are not read again (a long table would be
    // read whole for every row appended).
    row = -1;
    const int in = InRange(key);
    if (in == 0) return true;
    if (keepPlaces_ && keysComplete_ && in > 0) {
        keys_.append(key);
        row = static_cast<int>(keys_.size()) - 1;
        return true;
    }
    const int at = in > 0 ? PositionOf(key, values) : -1;
    if (at < 0) {
        if (!InternalRequery()) return false;
        row = RowOfKey(key);
        return true;
    }
    keys_.insert(at, key);
    row = at;
    return true;
}

bool TSqlTable::InternalUpdate(int& row, QVector<QVariant>& values, const QVector<bool>& changed) {
    if (!MoreKeys(row)) return false;
    if (row < 0 || row >= keys_.size()) {
        SetError(QStringLiteral("%1: Record not found").arg(objectName()));
        return false;
    }
    qint64 key = keys_[row];
    QStringList sets;
    QVariantList binds;
    bool reorder = false;
    for (int i = 0; i < Defs().size(); ++i) {
        if (!changed[i] || Defs()[i].readOnly) continue;
        const TFieldDef& d = Defs()[i];
        sets << columns_[i] + QStringLiteral(" = ?");
        binds << values[i];
        if (d.autoInc) key = values[i].toLongLong();
        if (indexFields_.contains(d.name, Qt::CaseInsensitive) || linkFields_.contains(d.name, Qt::CaseInsensitive)) reorder = true;
    }
    if (sets.isEmpty()) return true;
    // The row is written only while its changed fields still hold what was
    // read when the edit began: another program's write is never silently
    // overwritten.
    QString where = rowid_ + QStringLiteral(" = ?");
    binds << keys_[row];
    const TRawRow* read = cache_.find(keys_[row]);
    if (read) {
        for (int i = 0; i < Defs().size(); ++i) {
            if (!changed[i] || Defs()[i].readOnly || i >= read->size()) continue;
            where += QStringLiteral(" AND ") + columns_[i] + QStringLiteral(" IS ?");
            binds << read->value(i);
        }
    }
    int affected = 0;
    if (!Run(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(TDatabase::QuoteName(SqlName()), sets.join(u','), where), binds,
             &affected))
        return false;
    if (affected == 0) {
        TSqliteStatement* q =
            Statement(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(TDatabase::QuoteName(SqlName()), rowid_));
        if (!q) return false;
        q->bindValue(0, keys_[row]);
        if (!Check(*q, q->exec())) return false;
        const bool still = q->next();
        q->finish();
        SetError(still
                     ? QStringLiteral("%1: Couldn't perform the edit because another user changed the record.").arg(objectName())
                     : QStringLiteral("%1: Record was deleted by another user").arg(objectName()));
        return false;
    }
    if (keepPlaces_ && key == keys_[row]) reorder = false;
    if (reorder || key != keys_[row]) {
        if (!InternalRequery()) return false;
        row = RowOfKey(key);
    }
    return ReadRow(key, values);
}

bool TSqlTable::InternalDelete(int row) {
    if (row >= 0 && !MoreKeys(row)) return false;
    if (row < 0 || row >= keys_.size()) return true;
    const qint64 key = keys_[row];
    if (!Run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(TDatabase::QuoteName(SqlName()), rowid_), {key})) return false;
    keys_.remove(row);
    if (!keysComplete_) --count_;
    cache_.remove(key);
    return true;
}

qint64 TSqlTable::FirstKey(const QString& where, const QVariantList& binds) {
    TSqliteStatement* q = Statement(QStringLiteral("SELECT %1 FROM ").arg(rowid_) + TDatabase::QuoteName(SqlName()) + where +
                                    OrderClause() + QStringLiteral(" LIMIT 1"));
    if (!q) return -1;
    for (int i = 0; i < binds.size(); ++i) q->bindValue(i, binds[i]);
    if (!Check(*q, q->exec())) return -1;
    const qint64 key = q->next() ? q->key(0) : -1;
    q->finish();
    return key;
}

int TSqlTable::InternalLocate(const QVector<int>& fields, const QVariantList& values, int options) {
    if (options != 0) return TDataSet::InternalLocate(fields, values, options);
    missedNewRow_ = false;
    if (linkNoRows_) return -1;
    QVariantList binds;
    QString where = WhereClause(binds);
    // The id a table numbers itself is the row's key: the rows at hand say
    // whether it is in range; only a miss asks the store whether the row
    // came after they were read.
    if (fields.size() == 1 && Defs()[fields[0]].autoInc && !values[0].isNull()) {
        bool ok = false;
        const qint64 key = values[0].toLongLong(&ok);
        if (!ok) return -1;
        const int row = InternalRecordCount() > 0 ? RowOfKey(key) : -1;
        if (row < 0) {
            where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + rowid_ + QStringLiteral(" = ?");
            binds << key;
            missedNewRow_ = FirstKey(where, binds) >= 0;
        }
        return row;
    }
    QStringList conds;
    for (int k = 0; k < fields.size(); ++k) {
        const QString col = columns_[fields[k]];
        const TFieldType type = Defs()[fields[k]].type;
        const bool text = type == TFieldType::String || type == TFieldType::Memo;
        if (text && values[k].toString().isEmpty()) {
            // An empty text is stored as '' (or NULL in older rows): both are "empty".
            conds << QStringLiteral("(") + col + QStringLiteral(" = '' OR ") + col + QStringLiteral(" IS NULL)");
        } else if (values[k].isNull()) {
            conds << col + QStringLiteral(" IS NULL");
        } else {
            conds << col + QStringLiteral(" = ?");
            binds << BindForm(values[k]);
        }
    }
    where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + conds.join(QLatin1String(" AND "));
    const qint64 key = FirstKey(where, binds);
    const int row = key < 0 || InternalRecordCount() == 0 ? -1 : RowOfKey(key);
    missedNewRow_ = key >= 0 && row < 0;
    return row;
}

bool TSqlTable::FindKey(const QVariantList& values) {
    if (values.isEmpty() || values.size() > indexFields_.size())
        return Fail(QStringLiteral("%1: FindKey needs 1 to %2 values").arg(tableName_).arg(indexFields_.size()));
    return Locate(indexFields_.mid(0, values.size()).join(u';'), values);
}

void TSqlTable::FindNearest(const QVariantList& values) {
    if (!CheckBrowseMode()) return;
    const int n = qMin<int>(static_cast<int>(values.size()), static_cast<int>(indexFields_.size()));
    if (n == 0 || InternalRecordCount() == 0) {
        First();
        return;
    }
    QVariantList binds;
    QString where = WhereClause(binds);
    QStringList names, marks;
    for (int i = 0; i < n; ++i) {
        names << TDatabase::QuoteName(indexFields_[i]);
        marks << QStringLiteral("?");
        binds << BindForm(values[i]);
    }
    where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) +
             QStringLiteral("(%1) >= (%2)").arg(names.join(u','), marks.join(u','));
    const qint64 key = FirstKey(where, binds);
    if (key < 0 && !LastError().isEmpty()) Fail(LastError());
    if (key < 0 || !GotoBookmark(key)) Last();
}

bool TSqlTable::SetRange(const QVariantList& start, const QVariantList& end) {
    if (!CheckBrowseMode()) return false;
    rangeStart_ = start;
    rangeEnd_ = end;
    hasRange_ = true;
    return ResetRows();
}

bool TSqlTable::CancelRange() {
    if (!hasRange_) return true;
    if (!CheckBrowseMode()) return false;
    hasRange_ = false;
    rangeStart_.clear();
    rangeEnd_.clear();
    return ResetRows();
}
