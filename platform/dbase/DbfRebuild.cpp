/*
 * Builds a dBase table anew beside the old one and then swaps it into place by renames. WriteNew
 * creates and fills a table under an unused base name and reads it back; Switch moves the old
 * table and memo aside, renames the new files to the old names, and undoes the renames in reverse
 * if one fails. CreateTable, ReplaceTable and RebuildTable check the fields first and end on that
 * same path; RebuildTable first copies and converts the records under an exclusive lock and
 * reports the fields whose values do not fit. Each named step asks an optional function set by
 * SetRebuildFault, which can make it fail.
 */
#include "DbfRebuild.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "Cp1250.h"

namespace Dbf {

namespace {

// The function Step asks; empty by default, and then every step succeeds.
std::function<bool(const QString&)>& Fault() {
    static std::function<bool(const QString&)> fault;
    return fault;
}

// The step called name fails, with a message naming it, when the fault function returns false for
// it.
bool Step(const QString& name, QString* error) {
    if (Fault() && !Fault()(name)) {
        if (error) *error = QStringLiteral("The step \"%1\" failed").arg(name);
        return false;
    }
    return true;
}

// Syncs the directory so renames and removals in it reach the disk; a directory that cannot be
// opened is skipped silently.
void SyncDirectory(const QString& dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

// A base name in dir under which neither a table nor a memo file exists.
QString UnusedBase(const QString& dir, const QString& stem) {
    // Tries stem1, stem2 and so on and returns the first base with none of the six files: with
    // stem "T.new" and T.new1.dbf present, it returns dir/T.new2.
    for (int i = 1;; ++i) {
        const QString base = dir + u'/' + stem + QString::number(i);
        bool used = false;
        for (const char* ext : {".dbf", ".dbt", ".DBF", ".DBT", ".cpg", ".mdx"})
            used = used || QFileInfo::exists(base + QLatin1String(ext));
        if (!used) return base;
    }
}

void RemoveTable(const QString& base) {
    // Only the .dbf and .dbt of a base are removed; missing files are passed over.
    QFile::remove(base + QStringLiteral(".dbf"));
    QFile::remove(base + QStringLiteral(".dbt"));
}

// The value of an old field in a new one; ok false when it does not fit.
QVariant Convert(const QVariant& v, const FieldDef& from, const FieldDef& to, bool& ok) {
    ok = true;
    // Null stays null for every target type, with ok true.
    if (!v.isValid() || v.isNull()) return QVariant();
    // The old value is first made text (dates as ISO, logicals as T or F, doubles with the old
    // field's decimals), and the target type then parses that text.
    QString text;
    if (v.typeId() == QMetaType::QDate) text = v.toDate().toString(Qt::ISODate);
    else if (v.typeId() == QMetaType::Bool) text = v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    else if (v.typeId() == QMetaType::Double) text = QString::number(v.toDouble(), 'f', from.decimals);
    else text = v.toString();
    switch (to.type) {
        case 'C': {
            // The length counts code page 1250 bytes; a value too long is cut to the field length
            // in characters and counts as a loss.
            if (Cp1250::encode(text).size() <= to.length) return text;
            ok = false;
            return text.left(to.length);
        }
        // An empty text becomes a blank memo.
        case 'M': return text.isEmpty() ? QVariant() : QVariant(text);
        case 'N':
        case 'F': {
            const QString t = text.trimmed();
            if (t.isEmpty()) return QVariant();
            bool num = false;
            const double d = t.toDouble(&num);
            if (!num || !std::isfinite(d)) {
                ok = false;
                return QVariant();
            }
            // The width is checked on the formatted number: with no decimals 12.6 rounds to 13 and
            // needs 2 characters, while for N(5,2) 123.456 gives "123.46", 6 characters, which
            // does not fit.
            const QString out = to.decimals == 0 ? QString::number(std::llround(d)) : QString::number(d, 'f', to.decimals);
            if (out.size() > to.length) {
                ok = false;
                return QVariant();
            }
            // Whole numbers come back as qint64, others as double.
            if (to.decimals == 0) return QVariant(static_cast<qint64>(std::llround(d)));
            return QVariant(d);
        }
        case 'D': {
            if (v.typeId() == QMetaType::QDate) return v;
            QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
            // Besides ISO, the eight-digit yyyyMMdd form is accepted.
            if (!d.isValid()) d = QDate::fromString(text.trimmed(), QStringLiteral("yyyyMMdd"));
            if (!d.isValid()) ok = false;
            return d.isValid() ? QVariant(d) : QVariant();
        }
        case 'L': {
            const QString t = text.trimmed().toUpper();
            if (t.isEmpty()) return QVariant();
            // Only the first character decides: T, Y or 1 is true and F, N or 0 false, so "YES" is
            // true and "?" a loss.
            if (QStringLiteral("TY1").contains(t[0])) return true;
            if (QStringLiteral("FN0").contains(t[0])) return false;
            ok = false;
            return QVariant();
        }
        // An unknown target type is always a loss.
        default: ok = false; return QVariant();
    }
}

// Writes records into a new table at base and reads it back (every
// record, or with readAll off its header and count).
bool WriteNew(const QString& base, const QList<FieldDef>& fields, const QVector<QVector<QVariant>>& records,
              const QVector<bool>& deleted, QString* error, bool readAll = true) {
    // Any failure removes the new base's files, so only a complete table stays behind.
    const QString path = base + QStringLiteral(".dbf");
    if (!Step(QStringLiteral("create"), error) || !Table::Create(path, fields, error)) {
        RemoveTable(base);
        return false;
    }
    {
        Table t;
        // The copy step is asked before any record is written.
        bool ok = t.Open(path, true) && Step(QStringLiteral("copy"), error);
        // Nobody reads the new table yet: it is synced once, at the end.
        t.SetBulk(true);
        // Stops at the first failed write; each record keeps its deletion mark, false when deleted
        // has no entry for it.
        for (int r = 0; ok && r < records.size(); ++r) ok = t.Write(r, records[r], deleted.value(r));
        ok = ok && t.Flush();
        if (!ok) {
            // The table's own message, when it has one, replaces the step's.
            if (error && !t.Error().isEmpty()) *error = t.Error();
            // Closed before its files are removed.
            t.Close();
            RemoveTable(base);
            return false;
        }
    }
    // Read back what reached the disk before the old table goes.
    Table t;
    // A separate read-only open checks the header and the record count as they are on disk.
    bool ok = Step(QStringLiteral("verify"), error) && t.Open(path, false) && t.RecordCount() == records.size();
    QVector<QVariant> v;
    // With readAll every record is read, which also checks its memo pointers.
    for (int r = 0; ok && readAll && r < records.size(); ++r) ok = t.Read(r, v);
    if (!ok) {
        if (error && !t.Error().isEmpty()) *error = t.Error();
        else if (error && error->isEmpty()) *error = QStringLiteral("The new table %1 does not read back").arg(path);
        t.Close();
        RemoveTable(base);
        return false;
    }
    return true;
}

// Puts the table at newBase in the place of path (memo first), keeping the
// old files until both renames succeeded.
bool Switch(const QString& path, const QString& newBase, QString* error) {
    // Four renames in order: old memo and old table aside under an unused .old base, then the new
    // memo and the new table to the old names. move passes over a source that does not exist, so a
    // table without memo goes through, and records each rename so that undo reverses exactly the
    // ones made.
    const QFileInfo fi(path);
    const QString dir = fi.path();
    const QString oldMemo = MemoFileOf(path);
    const QString keep = UnusedBase(dir, fi.completeBaseName() + QStringLiteral(".old"));
    const QString newMemo = newBase + QStringLiteral(".dbt");
    const QString newTable = newBase + QStringLiteral(".dbf");
    QList<QPair<QString, QString>> done;  // renames made, to undo in reverse
    auto undo = [&] {
        // Renames go back newest first; then the new files are removed and the directory synced.
        for (int i = static_cast<int>(done.size()) - 1; i >= 0; --i) QFile::rename(done[i].second, done[i].first);
        RemoveTable(newBase);
        SyncDirectory(dir);
    };
    auto move = [&](const QString& step, const QString& from, const QString& to) {
        if (!QFileInfo::exists(from)) return true;
        if (!Step(step, error)) return false;
        if (!QFile::rename(from, to)) {
            if (error) *error = QStringLiteral("%1 cannot be renamed %2").arg(from, to);
            return false;
        }
        done << qMakePair(from, to);
        return true;
    };
    if (!move(QStringLiteral("backup memo"), oldMemo, keep + QStringLiteral(".dbt")) ||
        !move(QStringLiteral("backup table"), path, keep + QStringLiteral(".dbf")) ||
        !move(QStringLiteral("switch memo"), newMemo, fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".dbt")) ||
        !move(QStringLiteral("switch table"), newTable, path)) {
        undo();
        return false;
    }
    // The old files kept aside are removed only after the directory with the new names is synced.
    SyncDirectory(dir);
    RemoveTable(keep);
    return true;
}

}  // namespace

// An empty function makes every step succeed again.
void SetRebuildFault(std::function<bool(const QString&)> fault) { Fault() = std::move(fault); }

// Columns that copy each field from the same position, for a rebuild that keeps the layout.
QList<Column> SameColumns(const QList<FieldDef>& fields) {
    QList<Column> columns;
    for (int i = 0; i < fields.size(); ++i) columns << Column{fields[i], i};
    return columns;
}

// An empty table is built beside the path and switched in, so a table already at path is replaced
// only once the new one is complete.
bool CreateTable(const QString& path, const QList<FieldDef>& fields, QString* error) {
    const QString fault = CheckFields(fields);
    if (!fault.isEmpty()) {
        if (error) *error = fault;
        return false;
    }
    const QFileInfo fi(path);
    const QString base = UnusedBase(fi.path(), fi.completeBaseName() + QStringLiteral(".new"));
    if (!WriteNew(base, fields, {}, {}, error)) return false;
    return Switch(path, base, error);
}

bool ReplaceTable(const QString& path, const QList<FieldDef>& fields, const QVector<QVector<QVariant>>& records,
                  const QVector<bool>& deleted, QString* error) {
    const QString fault = CheckFields(fields);
    if (!fault.isEmpty()) {
        if (error) *error = fault;
        return false;
    }
    const QFileInfo fi(path);
    const QString base = UnusedBase(fi.path(), fi.completeBaseName() + QStringLiteral(".new"));
    // Every write was checked and synced: the new table is read back as far
    // as its header and count, so that a copy is not read twice.
    return WriteNew(base, fields, records, deleted, error, false) && Switch(path, base, error);
}

bool RebuildTable(const QString& path, const QList<Column>& columns, const RebuildOptions& options, int* copied,
                  QString* error) {
    // copied stays 0 unless the switch succeeds.
    if (copied) *copied = 0;
    QList<FieldDef> fields;
    for (const Column& c : columns) fields << c.field;
    const QString fault = CheckFields(fields);
    if (!fault.isEmpty()) {
        if (error) *error = fault;
        return false;
    }
    QVector<QVector<QVariant>> records;
    QVector<bool> deleted;
    QList<Loss> losses;
    // No other program may write between the copy and the switch.
    FileLock lock;
    // The lock is held until return, across the read, the new table's writes and the switch.
    if (!lock.Acquire(path, true, error)) return false;
    {
        Table t;
        if (!t.Open(path, false)) {
            if (error) *error = t.Error();
            return false;
        }
        const QList<FieldDef>& old = t.Fields();
        QVector<QVariant> v;
        for (int r = 0; r < t.RecordCount(); ++r) {
            bool del = false;
            if (!t.Read(r, v, &del)) {
                if (error) *error = t.Error();
                return false;
            }
            // Deleted records are either dropped or carried over with their deletion mark.
            if (del && options.dropDeleted) continue;
            QVector<QVariant> out(columns.size());
            for (int c = 0; c < columns.size(); ++c) {
                const int s = columns[c].source;
                // A column whose source is out of range, such as -1 for a new field, stays blank.
                if (s < 0 || s >= old.size()) continue;
                bool ok = true;
                out[c] = Convert(v[s], old[s], columns[c].field, ok);
                if (!ok) {
                    // Losses are counted per target field: two records whose values do not fit
                    // field X give one entry with count 2.
                    auto it = std::find_if(losses.begin(), losses.end(),
                                           [&](const Loss& l) { return l.field == columns[c].field.name; });
                    if (it == losses.end()) losses << Loss{columns[c].field.name, 1};
                    else ++it->count;
                }
            }
            records << out;
            deleted << del;
        }
    }
    // With losses the rebuild goes on only if acceptLoss is set and agrees; on refusal error is
    // cleared, so the caller can tell a refusal from a failure. Nothing has been written yet.
    if (!losses.isEmpty() && !(options.acceptLoss && options.acceptLoss(losses))) {
        if (error) error->clear();
        return false;
    }
    if (!options.orderBy.isEmpty()) {
        // Matched on the new field name in any case; a name that matches none leaves the order as
        // read.
        int key = -1;
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].field.name.compare(options.orderBy, Qt::CaseInsensitive) == 0) key = c;
        if (key >= 0) {
            QVector<int> order(records.size());
            for (int i = 0; i < order.size(); ++i) order[i] = i;
            const bool text = columns[key].field.type == 'C' || columns[key].field.type == 'M';
            // Stable, so equal keys keep the file's order. Nulls sort first; text compares as
            // QString, dates as dates and all else as double.
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                const QVariant& x = records[a][key];
                const QVariant& y = records[b][key];
                if (x.isNull() || y.isNull()) return x.isNull() && !y.isNull();
                if (text) return x.toString() < y.toString();
                if (x.typeId() == QMetaType::QDate) return x.toDate() < y.toDate();
                return x.toDouble() < y.toDouble();
            });
            QVector<QVector<QVariant>> sorted;
            QVector<bool> sortedDel;
            // The deletion marks move with their records.
            for (int i : order) sorted << records[i], sortedDel << deleted[i];
            records.swap(sorted);
            deleted.swap(sortedDel);
        }
    }
    const QFileInfo fi(path);
    const QString base = UnusedBase(fi.path(), fi.completeBaseName() + QStringLiteral(".new"));
    if (!WriteNew(base, fields, records, deleted, error)) return false;
    if (!Switch(path, base, error)) return false;
    if (copied) *copied = static_cast<int>(records.size());
    return true;
}

}  // namespace Dbf
