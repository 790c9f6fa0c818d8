/*
 * Runs one read-only SQL select over a dBase or Paradox table by copying the whole table into an
 * in-memory SQLite database and querying that copy. ReloadIfChanged compares a stamp of the file
 * with the one taken at the last load and calls LoadMirror only when they differ, under a shared
 * lock for dBase files. RunStatement then prepares the statement, maps each result column back to
 * a table field or marks it a read-only expression, and caches all rows with their record numbers
 * in Private. Edits go through WriteFile, which writes the dBase file under an exclusive lock
 * before it updates the mirror with prepared replace or delete statements, and it reloads the
 * whole mirror when another writer is detected.
 */
#include "DbfQuery.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "DbfFile.h"
#include "ParadoxFile.h"
#include "PathUnit.h"
#include "Prompt.h"

// The name is longer than the 10 characters a dBase field name may have, so it cannot clash with a
// column that comes from the table's fields.
const QString TDbfQuery::RecordColumn = QStringLiteral("DBF_RECORD_NUMBER");

namespace {

// A fingerprint of the table file; the defaulted operator== compares it field by field. The
// defaults (size and mtime -1) are what StampOf returns when the file cannot be opened, so such a
// file differs from any stamp taken of an existing one.
struct Stamp {
    qint64 size = -1;
    qint64 mtime = -1;
    quint64 inode = 0;
    // The record count from the dBase header, read as little-endian bytes 4 to 7.
    quint32 count = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const QString& path) {
    Stamp s;
    // One open for the file's identity, size, time and record count.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened yields the default stamp.
    if (fd < 0) return s;
    struct stat st;
    if (fstat(fd, &st) == 0) {
        s.size = st.st_size;
        // Nanoseconds since the epoch, so two writes within one second still differ when the file
        // system keeps sub-second times.
        s.mtime = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        s.inode = st.st_ino;
        unsigned char p[8];
        // A header shorter than 8 bytes leaves count at 0. Example: bytes 4 to 7 of 10 01 00 00
        // give 16 + 256 = 272.
        if (pread(fd, p, 8, 0) == 8) s.count = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<quint32>(p[7]) << 24);
    }
    ::close(fd);
    return s;
}

// Quotes an SQL identifier: wraps the name in double quotes and doubles any quote inside, so a/b"c
// becomes "a/b""c".
QString Quote(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// The column type declared in the mirror's CREATE TABLE, named after the dBase field type and its
// length; unknown field types are declared BLOB.
QString DeclType(const Dbf::FieldDef& f) {
    switch (f.type) {
        case 'C': return QStringLiteral("CHARACTER(%1)").arg(f.length);
        case 'N':
        case 'F': return QStringLiteral("NUMERIC(%1,%2)").arg(f.length).arg(f.decimals);
        case 'D': return QStringLiteral("DATE");
        case 'M': return QStringLiteral("MEMO");
        case 'L': return QStringLiteral("LOGICAL");
        default: return QStringLiteral("BLOB");
    }
}

// Describes a table field as a result column. Numeric fields without decimals and at most 18
// digits become Integer, since such values fit in a qint64: N(10,0) is Integer, while N(10,2) and
// N(19,0) are Float.
TFieldDef DataSetDef(const Dbf::FieldDef& f) {
    TFieldDef d;
    d.name = f.name;
    switch (f.type) {
        case 'C': d.type = TFieldType::String, d.size = f.length; break;
        case 'N':
        case 'F': d.type = f.decimals == 0 && f.length <= 18 ? TFieldType::Integer : TFieldType::Float; break;
        case 'D': d.type = TFieldType::Date; break;
        case 'M': d.type = TFieldType::Memo; break;
        case 'L': d.type = TFieldType::Boolean; break;
        default: d.type = TFieldType::Unknown; break;
    }
    return d;
}

// The mirror's form of a value.
void Bind(sqlite3_stmt* st, int n, const QVariant& v) {
    // Invalid and null variants both bind SQL NULL, the mirror's blank field.
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, n);
        return;
    }
    // Integers of any width go in as int64; booleans as 0 or 1, which RunStatement turns back into
    // bool for Boolean columns.
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::ULongLong: sqlite3_bind_int64(st, n, v.toLongLong()); break;
        case QMetaType::Bool: sqlite3_bind_int(st, n, v.toBool() ? 1 : 0); break;
        case QMetaType::Double: sqlite3_bind_double(st, n, v.toDouble()); break;
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            // Years outside 1 to 9999 do not fit four digits, so Qt's ISO formatting is used
            // instead of the digits written below.
            if (d.year() < 1 || d.year() > 9999) {
                const QByteArray s = d.toString(Qt::ISODate).toUtf8();
                sqlite3_bind_text(st, n, s.constData(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                break;
            }
            // yyyy-MM-dd by hand: a date formatter per row costs more than the row.
            char iso[10];
            int parts[3] = {d.year(), d.month(), d.day()};
            const int widths[3] = {4, 2, 2};
            // Digits are written backwards from the end of the buffer: day, '-', month, '-', year,
            // each zero-padded to its width, giving exactly 10 bytes with no terminator; a year
            // below 1000 gets leading zeros.
            char* digit = iso + 10;
            for (int k = 2; k >= 0; --k) {
                for (int w = 0; w < widths[k]; ++w, parts[k] /= 10) *--digit = static_cast<char>('0' + parts[k] % 10);
                if (k > 0) *--digit = '-';
            }
            // SQLITE_TRANSIENT makes SQLite copy the stack buffer before the call returns.
            sqlite3_bind_text(st, n, iso, 10, SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QString: {
            const QString& s = *static_cast<const QString*>(v.constData());
            // Bound as UTF-16 straight from the QString's storage; the byte length is twice the
            // count of code units.
            sqlite3_bind_text16(st, n, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Any other type is bound as its string form in UTF-8.
            const QByteArray s = v.toString().toUtf8();
            sqlite3_bind_text(st, n, s.constData(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
    }
}

// Reads a result value back into a variant: integers as qint64, reals as double, text decoded from
// UTF-8, blobs as bytes, and SQL NULL as a null variant.
QVariant Column(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: return QVariant(static_cast<qint64>(sqlite3_column_int64(st, i)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                              sqlite3_column_bytes(st, i)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
        default: return QVariant();
    }
}

// The production index is said once per table and run.
QSet<QString>& IndexTold() {
    // A function-local static: one set per process, keyed by table path and shared by every
    // TDbfQuery.
    static QSet<QString> told;
    return told;
}

}  // namespace

// Per-table state, replaced whole by SetTable: the mirror database, the table's field list, the
// stamp of the last load and the cached result of the last RunStatement.
struct TDbfQuery::Private {
    sqlite3* db = nullptr;
    QList<Dbf::FieldDef> fields;  // of the table
    Stamp stamp;
    // Set only after a LoadMirror succeeds; until then ReloadIfChanged loads whatever the stamp
    // says.
    bool loaded = false;
    bool paradox = false;
    struct Row {
        int record = -1;
        QVector<QVariant> values;
    };
    QVector<Row> rows;
    QList<TFieldDef> defs;     // of the result
    QVector<int> fieldOf;      // result column -> table field, -1 for expressions
    QVector<int> sqlColumnOf;  // result column -> statement column

    // The table kept open for writing between posts while no one else
    // writes it (its stamp is still the one our last write left).
    std::unique_ptr<Dbf::Table> writer;
    // The mirror's statements of a post and of a delete, made once.
    sqlite3_stmt* replace = nullptr;
    sqlite3_stmt* remove = nullptr;
    // Called before the mirror's table is dropped and created again, since the prepared statements
    // refer to it; the next post prepares them anew.
    void DropStatements() {
        sqlite3_finalize(replace);
        sqlite3_finalize(remove);
        replace = remove = nullptr;
    }

    ~Private() {
        DropStatements();
        // The statements are finalized before the connection is closed; sqlite3_close on a null
        // connection does nothing.
        sqlite3_close(db);
    }
    // Runs SQL that returns no rows; on failure it stores the message in error when one is given,
    // preferring the message from sqlite3_exec over the connection's last error.
    bool Exec(const QString& sql, QString* error) {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
        if (error) *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(db));
        sqlite3_free(msg);
        return false;
    }
};

TDbfQuery::TDbfQuery(QObject* parent) : TDataSet(parent), d_(new Private) {}

TDbfQuery::~TDbfQuery() {
    // Deactivate runs while d_ is still alive, so InternalClose can reset the writer and rows.
    if (Active()) Deactivate();
}

void TDbfQuery::SetTable(const QString& sqlName, const QString& nativePath) {
    // Setting the same table again keeps the open data set and its mirror.
    if (sqlName == sqlName_ && nativePath == file_) return;
    Close();
    sqlName_ = sqlName;
    file_ = nativePath;
    // A new Private discards the mirror, the stamp, the writer and the prepared statements of the
    // previous table.
    d_.reset(new Private);
}

// Paradox is recognised by the .db suffix alone, in any case; every other file is read as dBase.
bool TDbfQuery::IsParadox() const { return file_.endsWith(QLatin1String(".db"), Qt::CaseInsensitive); }

// Editing needs the record-number column in the result and a dBase file.
bool TDbfQuery::CanModify() const { return Active() && recCol_ >= 0 && !d_->paradox; }

QStringList TDbfQuery::TableFieldNames() const {
    QStringList names;
    for (const Dbf::FieldDef& f : d_->fields) names << f.name;
    return names;
}

// Rows out of range give -1, the same value the rows of a result without record numbers carry.
int TDbfQuery::RecordOf(int row) const { return row >= 0 && row < d_->rows.size() ? d_->rows[row].record : -1; }

QString TDbfQuery::Statement() const { return sql_.join(u'\n').trimmed(); }

// Reads every record into memory, then builds the mirror table from scratch: drop, create one
// column per field plus the record-number primary key, and insert all rows in one transaction.
// Paradox rows are numbered by position; dBase rows keep their record number in the file and
// deleted records are skipped, so the numbers can have gaps (0, 2, 3 when record 1 is deleted). A
// read failure returns before the mirror is touched.
bool TDbfQuery::LoadMirror() {
    QList<Dbf::FieldDef> fields;
    QVector<QVector<QVariant>> records;
    QVector<int> numbers;
    QString error;
    if (IsParadox()) {
        if (!Paradox::ReadTable(file_, fields, records, &error)) {
            SetError(error);
            return false;
        }
        // Paradox rows carry no deletion mark here, so each gets its position as its number.
        for (int i = 0; i < records.size(); ++i) numbers << i;
        d_->paradox = true;
    } else {
        // Opened read-only; the table closes when it goes out of scope after the loop.
        Dbf::Table t;
        if (!t.Open(file_, false)) {
            SetError(t.Error());
            return false;
        }
        fields = t.Fields();
        const int n = t.RecordCount();
        records.reserve(n);
        QVector<QVariant> v;
        for (int r = 0; r < n; ++r) {
            bool deleted = false;
            if (!t.Read(r, v, &deleted)) {
                SetError(t.Error());
                return false;
            }
            if (deleted) continue;
            records << v;
            numbers << r;
        }
    }
    // The in-memory database is created once per Private and reused by later reloads.
    if (!d_->db && sqlite3_open_v2(":memory:", &d_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        SetError(QStringLiteral("The table cannot be read into memory"));
        return false;
    }
    // The statements on the old table go before the table itself.
    d_->DropStatements();
    // IF EXISTS lets the first load, with no table yet, succeed as well as a reload that replaces
    // the previous contents.
    d_->Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Quote(sqlName_)), nullptr);
    QStringList cols;
    for (const Dbf::FieldDef& f : fields) cols << Quote(f.name) + u' ' + DeclType(f);
    // INTEGER PRIMARY KEY makes the record number the row id, so the replace and delete statements
    // find a row by it directly.
    cols << RecordColumn + QStringLiteral(" INTEGER PRIMARY KEY");
    // The inserts run in one transaction; without BEGIN each insert would commit on its own.
    if (!d_->Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(Quote(sqlName_), cols.join(QStringLiteral(", "))), &error) ||
        !d_->Exec(QStringLiteral("BEGIN"), &error)) {
        SetError(error);
        return false;
    }
    sqlite3_stmt* ins = nullptr;
    // One mark per field plus one for the record number: two fields give "?,?,?".
    QString marks = QStringLiteral("?");
    for (int i = 0; i < fields.size(); ++i) marks += QStringLiteral(",?");
    const QByteArray insert = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(Quote(sqlName_), marks).toUtf8();
    sqlite3_prepare_v2(d_->db, insert.constData(), -1, &ins, nullptr);
    for (int r = 0; r < records.size(); ++r) {
        // value(i) gives a null variant when a record holds fewer values than there are fields,
        // which binds NULL.
        for (int i = 0; i < fields.size(); ++i) Bind(ins, i + 1, records[r].value(i));
        // The record number goes last, matching its place in CREATE TABLE.
        sqlite3_bind_int64(ins, static_cast<int>(fields.size()) + 1, numbers[r]);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    d_->Exec(QStringLiteral("COMMIT"), nullptr);
    // Only fields named FILE_NAME or ORDERID get an index in the mirror, named after the table and
    // the field; a failure here is ignored.
    for (const Dbf::FieldDef& f : fields)
        if (f.name == QLatin1String("FILE_NAME") || f.name == QLatin1String("ORDERID"))
            d_->Exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                         .arg(Quote(sqlName_ + u'.' + f.name), Quote(sqlName_), Quote(f.name)),
                     nullptr);
    // The field list is taken over only once the mirror holds the new rows.
    d_->fields = fields;
    d_->loaded = true;
    return true;
}

// When the file's stamp matches the last load, nothing is read. Otherwise the stamp is taken again
// under a shared lock and stored only after LoadMirror succeeds, so it describes what the mirror
// holds; a write landing between the first StampOf and the lock shows in the second one.
bool TDbfQuery::ReloadIfChanged() {
    const Stamp now = StampOf(file_);
    if (d_->loaded && now == d_->stamp) return true;
    Dbf::FileLock lock;
    QString error;
    // Paradox files are read without a lock.
    if (!IsParadox() && !lock.Acquire(file_, false, &error)) {
        SetError(error);
        return false;
    }
    // Taken while the lock keeps dBase writers out, so it matches the data LoadMirror is about to
    // read.
    const Stamp locked = StampOf(file_);
    if (!LoadMirror()) return false;
    d_->stamp = locked;
    return true;
}

// Prepares the statement against the mirror and checks it is a single read-only query with result
// columns. The record-number column is kept out of the result and remembered in recCol_; columns
// traced back to a table field take that field's type, all others are read-only expressions. Every
// row is fetched into memory at once, and d_ is replaced only after the step loop completed.
bool TDbfQuery::RunStatement() {
    const QString text = Statement();
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(d_->db, utf8.constData(), static_cast<int>(utf8.size()), &st, &tail) != SQLITE_OK) {
        SetError(QString::fromUtf8(sqlite3_errmsg(d_->db)));
        return false;
    }
    // Refused: an empty text (st stays null), a second statement after the first (a non-blank
    // tail), anything that writes, and statements without result columns.
    if (!st || !QByteArray(tail).trimmed().isEmpty() || !sqlite3_stmt_readonly(st) || sqlite3_column_count(st) == 0) {
        sqlite3_finalize(st);
        SetError(QStringLiteral("Only one select statement can run on the page table"));
        return false;
    }
    const int n = sqlite3_column_count(st);
    QList<TFieldDef> defs;
    QVector<int> fieldOf, sqlCol;
    recCol_ = -1;
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
        const char* origin = sqlite3_column_origin_name(st, i);
        const char* table = sqlite3_column_table_name(st, i);
        // The origin and table names are only given for a column read directly from a table; an
        // expression gives null and counts as not ours.
        const bool ours = origin && table && QString::fromUtf8(table) == sqlName_;
        if (ours && QString::fromUtf8(origin) == RecordColumn) {
            // Only the first record-number column is used; further copies are left out of the
            // result as well.
            if (recCol_ < 0) recCol_ = i;
            continue;
        }
        int field = -1;
        // Matched by name against the table's fields; if several match, the last one wins.
        if (ours)
            for (int f = 0; f < d_->fields.size(); ++f)
                if (d_->fields[f].name == QString::fromUtf8(origin)) field = f;
        TFieldDef def;
        if (field >= 0) {
            def = DataSetDef(d_->fields[field]);
            // The result keeps the name the statement gave the column, such as an alias, with the
            // field's type.
            def.name = name;
        } else {
            def.name = name;
            def.type = TFieldType::Unknown;
            def.readOnly = true;
        }
        defs << def;
        fieldOf << field;
        sqlCol << i;
    }
    QVector<Private::Row> rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Private::Row row;
        // The record number comes from the hidden column, -1 when the result has none.
        row.record = recCol_ >= 0 ? static_cast<int>(sqlite3_column_int64(st, recCol_)) : -1;
        row.values.resize(defs.size());
        for (int c = 0; c < defs.size(); ++c) {
            QVariant v = Column(st, sqlCol[c]);
            // Dates kept as ISO text become QDate again, and a text that is no ISO date becomes an
            // invalid QDate; booleans kept as 0 or 1 become bool.
            if (defs[c].type == TFieldType::Date && v.typeId() == QMetaType::QString)
                v = QDate::fromString(v.toString(), Qt::ISODate);
            else if (defs[c].type == TFieldType::Boolean && !v.isNull())
                v = v.toLongLong() != 0;
            row.values[c] = v;
        }
        rows << row;
    }
    if (rc != SQLITE_DONE) {
        SetError(QString::fromUtf8(sqlite3_errmsg(d_->db)));
        sqlite3_finalize(st);
        return false;
    }
    sqlite3_finalize(st);
    // Fields of expressions get a type from their first value.
    for (int c = 0; c < defs.size(); ++c) {
        if (defs[c].type != TFieldType::Unknown) continue;
        // A column with only nulls, or a result without rows, stays String. A column whose first
        // non-null value is a qint64 becomes Integer, even when later values are text.
        defs[c].type = TFieldType::String;
        for (const Private::Row& r : rows) {
            const QVariant& v = r.values[c];
            if (v.isNull()) continue;
            defs[c].type = v.typeId() == QMetaType::LongLong ? TFieldType::Integer
                           : v.typeId() == QMetaType::Double ? TFieldType::Float
                                                              : TFieldType::String;
            break;
        }
    }
    // Paradox results are read-only: the record numbers are dropped and every column is marked
    // readOnly.
    if (d_->paradox) {
        recCol_ = -1;
        for (TFieldDef& def : defs) def.readOnly = true;
    }
    // Assigned together so that the rows, defs and column maps always describe the same result.
    d_->rows = rows;
    d_->defs = defs;
    d_->fieldOf = fieldOf;
    d_->sqlColumnOf = sqlCol;
    return true;
}

// Opening needs a table file; it loads or refreshes the mirror before it runs the statement and
// hands back the result's field definitions.
bool TDbfQuery::InternalOpen(QList<TFieldDef>& defs) {
    if (file_.isEmpty()) {
        SetError(QStringLiteral("No table is given"));
        return false;
    }
    if (!ReloadIfChanged() || !RunStatement()) return false;
    defs = d_->defs;
    return true;
}

void TDbfQuery::InternalClose() {
    // Dropping the writer closes the table file kept open for writing.
    d_->writer.reset();
    d_->rows.clear();
    recCol_ = -1;
}

// Only the number of columns is compared with the result before; a different count after the
// reload is refused.
bool TDbfQuery::InternalRequery() {
    const QList<TFieldDef> before = d_->defs;
    if (!ReloadIfChanged() || !RunStatement()) return false;
    if (d_->defs.size() != before.size()) {
        SetError(QStringLiteral("The fields of %1 changed: open it again").arg(file_));
        return false;
    }
    return true;
}

int TDbfQuery::InternalRecordCount() const { return static_cast<int>(d_->rows.size()); }

// Rows come from the cache RunStatement built.
TDataSet::FetchResult TDbfQuery::InternalFetch(int row, QVector<QVariant>& values, int) {
    if (row < 0 || row >= d_->rows.size()) return FetchResult::Missing;
    values = d_->rows[row].values;
    return FetchResult::Ok;
}

const QVector<QVariant>* TDbfQuery::InternalCachedRow(int row) const {
    return row >= 0 && row < d_->rows.size() ? &d_->rows[row].values : nullptr;
}

// A bookmark is the file's record number, which survives requeries that reorder or filter rows;
// rows without record numbers give -1.
QVariant TDbfQuery::InternalBookmark(int row) const { return RecordOf(row); }

// A linear search for the row with that record number; -1 when it is no longer in the result.
int TDbfQuery::InternalBookmarkRow(const QVariant& bookmark) {
    const int record = bookmark.toInt();
    for (int r = 0; r < d_->rows.size(); ++r)
        if (d_->rows[r].record == record) return r;
    return -1;
}

// Writes the file first, then the mirror. In order: refuse edits that cannot reach the file, take
// the exclusive lock, check the file is still the same inode, reopen the writer if the stamp
// moved, clear a production-index flag, read the record as it is now and merge the changed fields
// into it, write it or mark it deleted, read back what was stored, and last bring the mirror along
// with one prepared statement, or reload it whole when another program wrote meanwhile.
bool TDbfQuery::WriteFile(int& record, const QVector<QVariant>& resultValues, const QVector<bool>& changed,
                          bool deleteIt, QVector<QVariant>& stored) {
    auto fail = [&](const QString& m) {
        // What the open table holds after a failure is not relied on.
        d_->writer.reset();
        SetError(m);
        return false;
    };
    if (d_->paradox) return fail(QStringLiteral("The Paradox table %1 can only be read").arg(file_));
    // Without record numbers a result row cannot be matched to a record.
    if (recCol_ < 0) return fail(QStringLiteral("This result cannot be changed: its rows are not those of the table"));
    // Every changed column must trace back to a table field; expressions cannot be written.
    for (int c = 0; c < changed.size(); ++c)
        if (changed[c] && d_->fieldOf.value(c, -1) < 0)
            return fail(QStringLiteral("The field %1 cannot be changed").arg(d_->defs[c].name));
    Dbf::FileLock lock;
    QString error;
    if (!lock.Acquire(file_, true, &error)) return fail(error);
    const Stamp now = StampOf(file_);
    // A new inode means the file was replaced, for instance by a rebuild that renames a new table
    // into place, so the mirror's record numbers may no longer match.
    if (now.inode != d_->stamp.inode)
        return fail(QStringLiteral("%1 was rebuilt by another program: refresh the table").arg(file_));
    if (!d_->writer || now != d_->stamp) {
        // First write, or another program wrote since: open and check anew.
        d_->writer = std::make_unique<Dbf::Table>();
        if (!d_->writer->Open(file_, true)) return fail(d_->writer->Error());
    }
    Dbf::Table& t = *d_->writer;
    // Only the number of fields is compared with the mirror's fields.
    if (t.Fields().size() != d_->fields.size())
        return fail(QStringLiteral("The fields of %1 were changed by another program: open it again").arg(file_));
    if (t.HasIndexFlag()) {
        // We keep no dBase index: the production index would go stale.
        if (!t.ClearIndexFlag()) return fail(t.Error());
        const QFileInfo fi(file_);
        const QString mdx = fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".mdx");
        // The index is set aside under a name no file has: a backup of the
        // user's own there stays as it is.
        QString aside;
        // Tries .mdx.bak, then .mdx.bak2 and on up to .mdx.bak999; a name already taken, or a
        // symbolic link, is skipped so no existing file is overwritten. If no name works, the
        // index stays where it is and aside stays empty.
        if (QFile::exists(mdx)) {
            for (int n = 1; n < 1000 && aside.isEmpty(); ++n) {
                const QString name = mdx + QStringLiteral(".bak") + (n > 1 ? QString::number(n) : QString());
                if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink() && PathUnit::renameFile(mdx, name)) aside = name;
            }
        }
        // Shown once per path and process, whether or not the rename worked.
        if (!IndexTold().contains(file_)) {
            IndexTold().insert(file_);
            Prompt::MessageBox(!aside.isEmpty() ? QStringLiteral("The index %1 is no longer kept up to date; it was renamed %2.")
                                             .arg(QFileInfo(mdx).fileName(), QFileInfo(aside).fileName())
                                       : QStringLiteral("The production index of %1 is no longer kept up to date.")
                                             .arg(fi.fileName()),
                               Prompt::DlgType::Information, Prompt::Buttons::OK);
        }
    }
    // Starts as nulls, one per table field; for an update it is filled from the record as the file
    // now holds it, so fields not shown in the result keep their stored values.
    QVector<QVariant> merged(t.Fields().size());
    if (record >= 0) {
        bool deleted = false;
        // A record number past the end means the file shrank; a failed read without a Table error
        // is reported the same way.
        if (record >= t.RecordCount() || !t.Read(record, merged, &deleted))
            return fail(t.Error().isEmpty() ? QStringLiteral("The record is gone from %1").arg(file_) : t.Error());
        if (deleted) return fail(QStringLiteral("The record was deleted meanwhile"));
    }
    for (int c = 0; c < resultValues.size(); ++c) {
        const int f = d_->fieldOf.value(c, -1);
        // Appends take every mapped column, updates only the changed ones: if only column 2, tied
        // to field 5, changed, merged[5] takes the new value and the rest stays as read.
        if (f >= 0 && (record < 0 || changed.value(c))) merged[f] = resultValues[c];
    }
    if (deleteIt) {
        // A delete only sets the record's deletion mark; merged is not written.
        if (!t.SetDeleted(record, true)) return fail(t.Error());
    } else {
        // An append goes at the file's current count, which can lie beyond the mirror's rows when
        // others appended.
        if (record < 0) record = t.RecordCount();
        if (!t.Write(record, merged)) return fail(t.Error());
        // stored is read back from the file, so the mirror and the caller get the values as
        // Table::Read returns them rather than as they were given.
        if (!t.Read(record, stored)) return fail(t.Error());
    }
    // Compared with the stamp of our own last load or write: a difference means another program
    // wrote since.
    const bool others = now != d_->stamp;
    // The new stamp covers our own write, so the next ReloadIfChanged does not reload because of
    // it.
    d_->stamp = StampOf(file_);
    // The file is written: now the mirror follows.
    if (others) {
        // Another program wrote too: read its records as well.
        if (!LoadMirror()) return false;
        return true;
    }
    // A reference into Private, so the statement prepared here is kept for later posts until
    // LoadMirror drops both.
    sqlite3_stmt*& st = deleteIt ? d_->remove : d_->replace;
    if (!st) {
        QString sql;
        if (deleteIt) {
            sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Quote(sqlName_), RecordColumn);
        } else {
            QStringList names;
            for (const Dbf::FieldDef& f : d_->fields) names << Quote(f.name);
            // INSERT OR REPLACE on the primary key replaces the row for an update and adds one for
            // an append. With two fields it reads INSERT OR REPLACE INTO "t" ("A", "B",
            // DBF_RECORD_NUMBER) VALUES (?, ?, ?).
            sql = QStringLiteral("INSERT OR REPLACE INTO %1 (%2, %3) VALUES (%4?)")
                      .arg(Quote(sqlName_), names.join(QStringLiteral(", ")), RecordColumn,
                           QStringLiteral("?, ").repeated(d_->fields.size()));
        }
        sqlite3_prepare_v2(d_->db, sql.toUtf8().constData(), -1, &st, nullptr);
    }
    int p = 1;
    // Values bind in field order and the record number takes the last mark; a delete binds only
    // the record number, as its first.
    if (!deleteIt)
        for (const QVariant& v : stored) Bind(st, p++, v);
    sqlite3_bind_int64(st, p, record);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    // Bindings are cleared so the kept statement holds no values between posts.
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) {
        // The file holds the change; the mirror is read again rather than left behind.
        return LoadMirror();
    }
    return true;
}

// After the post, each column tied to a field shows the value read back from the file; the other
// columns keep theirs.
bool TDbfQuery::InternalUpdate(int& row, QVector<QVariant>& values, const QVector<bool>& changed) {
    if (row < 0 || row >= d_->rows.size()) return false;
    int record = d_->rows[row].record;
    QVector<QVariant> stored;
    if (!WriteFile(record, values, changed, false, stored)) return false;
    for (int c = 0; c < values.size(); ++c) {
        const int f = d_->fieldOf.value(c, -1);
        if (f >= 0) values[c] = stored.value(f);
    }
    d_->rows[row].values = values;
    return true;
}

// Every column counts as changed for an append; the new row goes at the end of the cached result,
// whatever order the statement gave.
bool TDbfQuery::InternalInsert(QVector<QVariant>& values, int& row) {
    int record = -1;
    QVector<QVariant> stored;
    if (!WriteFile(record, values, QVector<bool>(values.size(), true), false, stored)) return false;
    for (int c = 0; c < values.size(); ++c) {
        const int f = d_->fieldOf.value(c, -1);
        if (f >= 0) values[c] = stored.value(f);
    }
    d_->rows.append(Private::Row{record, values});
    row = static_cast<int>(d_->rows.size()) - 1;
    return true;
}

// The row's own values are passed but not written when deleting; the row leaves the cache only
// after the file and the mirror changed.
bool TDbfQuery::InternalDelete(int row) {
    if (row < 0 || row >= d_->rows.size()) return false;
    int record = d_->rows[row].record;
    QVector<QVariant> stored;
    if (!WriteFile(record, d_->rows[row].values, {}, true, stored)) return false;
    d_->rows.remove(row);
    return true;
}
