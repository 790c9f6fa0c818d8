/*
 * Runs a statement through Qt SQL and serves its rows in blocks of 256, holding at most 16 blocks
 * with recent_ as their least-recently-used order. A forward-only cursor reads blocks in sequence
 * and keeps each one it passes. A jump far from the cursor reads just its block through a
 * LIMIT/OFFSET wrapper, and offsetReads_ records whether that wrapper works: -1 untried, 0 failed,
 * 1 worked. The row count becomes known from a short block, a COUNT(*) wrapper, or stepping to the
 * end.
 */
#include "SqlQuery.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <limits>

#include "SqliteStatement.h"

using Sqlite::BindForm;

namespace {

constexpr int kQueryBlock = 256;
// Blocks kept at most: the rows on screen and a bounded cache around them.
constexpr int kMaxBlocks = 16;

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

QString TSqlQuery::Statement() const { return sql_.join(u'\n'); }

// Forward-only because rows are read once in order and cached here; parameters are bound after
// prepare, and a failed prepare leaves the engine's text as the error.
bool TSqlQuery::Prepare(QSqlQuery& q, const QString& text) {
    q.setForwardOnly(true);
    if (!q.prepare(text)) {
        SetError(TDatabase::ErrorText(q));
        return false;
    }
    BindParams(q);
    return true;
}

// Positional keys are decimal strings turned back into indexes, so their string order in the map
// does not matter; a name given without a colon gets one.
void TSqlQuery::BindParams(QSqlQuery& q) const {
    for (auto it = params_.constBegin(); it != params_.constEnd(); ++it) q.bindValue(it.key().toInt(), BindForm(it.value()));
    for (auto it = named_.constBegin(); it != named_.constEnd(); ++it)
        q.bindValue(it.key().startsWith(u':') ? it.key() : u':' + it.key(), BindForm(it.value()));
}

bool TSqlQuery::ExecSQL() {
    ClearError();
    if (!ConnectDatabase()) return Fail(LastError());
    QSqlQuery q(database_->Connection());
    if (!Prepare(q, Statement())) return Fail(LastError());
    if (!q.exec()) {
        const QString e = TDatabase::ErrorText(q);
        q.finish();
        return Fail(e);
    }
    rowsAffected_ = q.numRowsAffected();
    q.finish();
    return true;
}

// Starts the statement again from row 0; on failure query_ is dropped and done_ set, so LoadBlock
// restarts rather than reading a dead cursor.
bool TSqlQuery::Restart() {
    query_ = std::make_unique<QSqlQuery>(database_->Connection());
    cursorRow_ = 0;
    done_ = false;
    if (!Prepare(*query_, Statement())) {
        query_.reset();
        done_ = true;
        return false;
    }
    if (!query_->exec()) {
        SetError(TDatabase::ErrorText(*query_));
        query_.reset();
        done_ = true;
        return false;
    }
    return true;
}

bool TSqlQuery::InternalOpen(QList<TFieldDef>& defs) {
    if (!ConnectDatabase()) return false;
    blocks_.clear();
    recent_.clear();
    count_ = -1;
    // offsetReads_ goes back to untried, so each open statement gets its own chance at offset
    // reads.
    offsetReads_ = -1;
    if (!Restart()) return false;
    if (!query_->isSelect()) {
        rowsAffected_ = query_->numRowsAffected();
        query_.reset();
        SetError(QStringLiteral("%1: The statement gives no result set").arg(objectName()));
        return false;
    }
    const QSqlRecord rec = query_->record();
    columns_ = rec.count();
    defs.clear();
    for (int i = 0; i < rec.count(); ++i) {
        TFieldDef d;
        d.name = rec.fieldName(i);
        d.type = TypeOfMeta(rec.field(i).metaType().id());
        d.readOnly = true;
        defs.append(d);
    }
    Register();
    // Reading block 0 at once makes an open fail on a read error rather than on the first fetch.
    LoadBlock(0);
    return !readFailed_;
}

void TSqlQuery::InternalClose() {
    query_.reset();
    blocks_.clear();
    recent_.clear();
    done_ = true;
    count_ = -1;
    Unregister();
}

bool TSqlQuery::InternalRequery() {
    // The statement runs again: rows read before may have changed.
    blocks_.clear();
    recent_.clear();
    count_ = -1;
    if (!Restart()) return false;
    LoadBlock(0);
    return !readFailed_;
}

void TSqlQuery::Touch(int block) {
    recent_.removeOne(block);
    recent_.append(block);
}

void TSqlQuery::Keep(int block, Block rows) {
    // A block shorter than 256 is the last: block 3 with 100 rows gives a count of 868. An empty
    // block only sets the count and is not stored, so blocks_.contains tells whether a block has
    // rows.
    if (rows.size() < kQueryBlock) count_ = block * kQueryBlock + static_cast<int>(rows.size());
    if (rows.isEmpty()) return;
    blocks_.insert(block, std::move(rows));
    // Touching marks the block newest; the loop after it drops the oldest until 16 remain, so the
    // block just kept survives.
    Touch(block);
    while (recent_.size() > kMaxBlocks) blocks_.remove(recent_.takeFirst());
}

bool TSqlQuery::ReadFromCursor(int block) {
    const int first = block * kQueryBlock;
    // Rows passed on the way are kept too: reading in order needs no second look.
    while (!done_ && cursorRow_ < first + kQueryBlock) {
        // The cursor stops only at block edges or at the end, so at is the block whose first row
        // the cursor is on.
        const int at = cursorRow_ / kQueryBlock;
        Block rows;
        rows.reserve(kQueryBlock);
        while (cursorRow_ < (at + 1) * kQueryBlock) {
            if (!query_->next()) {
                done_ = true;
                if (query_->lastError().isValid()) {
                    SetError(TDatabase::ErrorText(*query_));
                    readFailed_ = true;
                }
                query_->finish();
                break;
            }
            QVector<QVariant> values(columns_);
            for (int i = 0; i < columns_; ++i) values[i] = query_->value(i);
            rows.append(std::move(values));
            ++cursorRow_;
        }
        if (readFailed_) return false;
        Keep(at, std::move(rows));
    }
    return blocks_.contains(block);
}

bool TSqlQuery::ReadWithOffset(int block) {
    // Trailing semicolons are cut so the statement can sit inside the subquery; block 5 reads with
    // OFFSET 1280.
    QString text = Statement().trimmed();
    while (text.endsWith(u';')) text.chop(1);
    QSqlQuery q(database_->Connection());
    if (!Prepare(q, QStringLiteral("SELECT * FROM (\n%1\n) LIMIT %2 OFFSET %3").arg(text).arg(kQueryBlock).arg(block * kQueryBlock)) ||
        !q.exec()) {
        q.finish();
        // A wrapper that will not prepare or run is not tried again; later jumps use the cursor.
        offsetReads_ = 0;
        return false;
    }
    offsetReads_ = 1;
    Block rows;
    rows.reserve(kQueryBlock);
    while (q.next()) {
        QVector<QVariant> values(columns_);
        for (int i = 0; i < columns_; ++i) values[i] = q.value(i);
        rows.append(std::move(values));
    }
    if (q.lastError().isValid()) {
        SetError(TDatabase::ErrorText(q));
        readFailed_ = true;
    }
    q.finish();
    if (readFailed_) return false;
    Keep(block, std::move(rows));
    return blocks_.contains(block);
}

bool TSqlQuery::LoadBlock(int block) {
    readFailed_ = false;
    if (blocks_.contains(block)) {
        Touch(block);
        return true;
    }
    // With 600 rows known, block 3 starts at 768 and is past the end without a read.
    if (count_ >= 0 && block * kQueryBlock >= count_) return false;
    // With the cursor at row 512, blocks 2 and 3 count as near and block 4 as far.
    const int first = block * kQueryBlock;
    // The cursor serves a block at or just after its place; a jump goes
    // straight to its block, so that nothing between is read or held.
    const bool cursorNear = query_ && !done_ && cursorRow_ <= first && first - cursorRow_ <= kQueryBlock;
    // A far block tries the offset read unless it failed before; a failure that sets offsetReads_
    // to 0 falls through to the cursor.
    if (!cursorNear && offsetReads_ != 0) {
        if (ReadWithOffset(block)) return true;
        if (offsetReads_ == 1) return false;  // the read worked: the row lies past the end
    }
    // The cursor only moves forward, so a block before its row needs a restart from row 0, as does
    // a finished or missing cursor.
    if (!query_ || done_ || cursorRow_ > first) {
        if (!Restart()) {
            readFailed_ = true;
            return false;
        }
    }
    return ReadFromCursor(block);
}

bool TSqlQuery::FetchAll() {
    InternalRecordCount();
    return count_ >= 0;
}

int TSqlQuery::RowsHeld() const {
    int n = 0;
    for (const Block& b : blocks_) n += static_cast<int>(b.size());
    return n;
}

int TSqlQuery::InternalRecordCount() const {
    if (count_ >= 0) return count_;
    if (!database_) return 0;
    // Count without reading every row: the statement wrapped in COUNT(*).
    QString text = Statement().trimmed();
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
    // Counted by stepping to the end, holding no more than the cache.
    auto* self = const_cast<TSqlQuery*>(this);
    // Starting at the cursor's block keeps each load next to the cursor; a block that fails with
    // the count still unknown ends the count at its first row.
    for (int b = self->cursorRow_ / kQueryBlock; count_ < 0; ++b)
        if (!self->LoadBlock(b) && count_ < 0) count_ = b * kQueryBlock;
    return count_;
}

const QVector<QVariant>* TSqlQuery::InternalCachedRow(int row) const {
    if (row < 0) return nullptr;
    // Row 600 is entry 88 of block 2; a row beyond a short block's size, or in a block not held,
    // gives null.
    auto it = blocks_.constFind(row / kQueryBlock);
    if (it == blocks_.constEnd() || row % kQueryBlock >= it->size()) return nullptr;
    return &it->at(row % kQueryBlock);
}

TDataSet::FetchResult TSqlQuery::InternalFetch(int row, QVector<QVariant>& values, int ahead) {
    Q_UNUSED(ahead);
    if (row < 0) return FetchResult::Missing;
    if (!LoadBlock(row / kQueryBlock)) return readFailed_ ? FetchResult::Error : FetchResult::Missing;
    const QVector<QVariant>* r = InternalCachedRow(row);
    if (!r) return FetchResult::Missing;
    values = *r;
    return FetchResult::Ok;
}
