/*
 * Converts source values to the types of destination fields and carries out batch moves into two
 * kinds of store: rows held in memory and saved whole, or an open data set inside an optional
 * database transaction. TBatchMove::Execute drives the sequence. It reads the source field
 * definitions, asks whether the table exists, calls Begin and then reads back the destination's
 * fields. MapFields then pairs the fields and the key is resolved. Each source row goes through
 * Locate and then AppendRow, UpdateRow or DeleteRow, and the move ends with Commit, or Rollback on
 * any abort. Each destination call clears and sets the destination's error text, and Execute
 * copies it into its own.
 */
#include "BatchMove.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <cmath>

#include "SqlDatabase.h"

TBatchDestination::~TBatchDestination() = default;

// ---------------------------------------------------------------- values

QVariant BatchFitValue(const TFieldDef& def, const QVariant& value, QString* problem) {
    // Invalid and null values pass as null with no problem set, whatever the field type.
    if (!value.isValid() || value.isNull()) return QVariant();
    const int id = value.typeId();
    // Gives the text form every branch below parses: booleans as True/False, dates in ISO form,
    // date-times with a space between date and time, doubles with 15 significant digits so that
    // 0.1 prints as "0.1".
    auto text = [&]() -> QString {
        switch (id) {
            case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
            case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            case QMetaType::Double: return QString::number(value.toDouble(), 'g', 15);
            default: return value.toString();
        }
    };
    // Sets the reason only when the caller asked for one; KeyOf passes null and just gets a null
    // back.
    auto refuse = [&](const QString& why) {
        if (problem) *problem = why;
        return QVariant();
    };
    switch (def.type) {
        case TFieldType::String: {
            const QString t = text();
            // A size of zero or less means no limit; the length is counted in the UTF-16 units of
            // the text.
            if (def.size > 0 && t.size() > def.size)
                return refuse(QStringLiteral("The value of %1 is longer than %2 characters").arg(def.name).arg(def.size));
            return t;
        }
        case TFieldType::Memo:
        case TFieldType::Unknown: {
            const QString t = text();
            // Empty text becomes null for these types, unlike String, which keeps an empty string.
            return t.isEmpty() ? QVariant() : QVariant(t);
        }
        case TFieldType::Integer: {
            if (id == QMetaType::Bool) return qint64(value.toBool() ? 1 : 0);
            if (id == QMetaType::Double) {
                const double d = value.toDouble();
                // Only finite whole doubles below 9.2e18 in magnitude convert, which keeps the
                // cast inside the qint64 range: 3.0 gives 3, while 3.5 and NaN are refused.
                if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18) return qint64(d);
                return refuse(QStringLiteral("%1 of %2 is not a whole number").arg(text(), def.name));
            }
            bool ok = false;
            const QString t = text().trimmed();
            if (t.isEmpty()) return QVariant();
            // Text such as " 42 " is trimmed and gives 42; "4.2" or "x" fail toLongLong and are
            // refused.
            const qint64 v = t.toLongLong(&ok);
            if (ok) return v;
            return refuse(QStringLiteral("%1 of %2 is not a whole number").arg(t, def.name));
        }
        case TFieldType::Float: {
            bool ok = false;
            const QString t = text().trimmed();
            if (t.isEmpty()) return QVariant();
            // A Bool becomes 1.0 or 0.0 without parsing its True/False text; any other value must
            // parse, and an infinite result is refused.
            const double d = id == QMetaType::Bool ? (value.toBool() ? 1.0 : 0.0) : t.toDouble(&ok);
            if (id == QMetaType::Bool || (ok && std::isfinite(d))) return d;
            return refuse(QStringLiteral("%1 of %2 is not a number").arg(t, def.name));
        }
        case TFieldType::Boolean: {
            if (id == QMetaType::Bool) return value;
            const QString t = text().trimmed().toUpper();
            if (t.isEmpty()) return QVariant();
            // Only the first character decides: "Yes", "t" and "1" give true, "No", "f" and "0"
            // give false, and "maybe" is refused.
            if (QStringLiteral("TY1").contains(t[0])) return true;
            if (QStringLiteral("FN0").contains(t[0])) return false;
            return refuse(QStringLiteral("%1 of %2 is not a logical value").arg(t, def.name));
        }
        case TFieldType::Date: {
            if (id == QMetaType::QDate) return value;
            if (id == QMetaType::QDateTime) return value.toDateTime().date();
            const QString t = text().trimmed();
            if (t.isEmpty()) return QVariant();
            // ISO form is tried on the first ten characters, so a date followed by a time part
            // still yields the date; otherwise the compact eight-digit form is tried.
            QDate d = QDate::fromString(t.left(10), Qt::ISODate);
            if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
            if (d.isValid()) return d;
            return refuse(QStringLiteral("%1 of %2 is not a date").arg(t, def.name));
        }
        case TFieldType::DateTime: {
            if (id == QMetaType::QDateTime) return value;
            if (id == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
            const QString t = text().trimmed();
            if (t.isEmpty()) return QVariant();
            // Tried in turn: full ISO date-time, the space-separated form that text() writes, then
            // a bare ISO date taken as midnight.
            QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
            if (!dt.isValid()) dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            if (!dt.isValid()) {
                const QDate d = QDate::fromString(t, Qt::ISODate);
                if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
            }
            if (dt.isValid()) return dt;
            return refuse(QStringLiteral("%1 of %2 is not a date and time").arg(t, def.name));
        }
        // Binary values pass through unchanged.
        case TFieldType::Blob: return value;
    }
    return value;
}

namespace {

// The form in which two values count as one key.
QString BatchKeyPart(const QVariant& v) {
    // A null gets its own control-character marker, so it differs from an empty text.
    if (!v.isValid() || v.isNull()) return QStringLiteral("\x01");
    switch (v.typeId()) {
        case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            // All numeric types go through double with 17 digits, so Int 5, LongLong 5 and Double
            // 5.0 all give "5" and match each other.
            return QString::number(v.toDouble(), 'g', 17);
        case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
        case QMetaType::QDateTime: return v.toDateTime().toString(Qt::ISODate);
        default: return v.toString();
    }
}

}  // namespace

// ---------------------------------------------------------------- rows in memory

bool TRowsDestination::FileExists() const { return QFileInfo(path_).isFile(); }

bool TRowsDestination::Exists() { return FileExists(); }

QList<TFieldDef> TRowsDestination::FieldDefs() {
    // While a move runs, the fields come from Begin; with no file they are whatever Begin last
    // set, which is empty before any move.
    if (begun_ || !FileExists()) return defs_;
    // Before the move: the fields of the table as it is.
    QList<TFieldDef> defs;
    QVector<QVector<QVariant>> rows;
    QVector<bool> dropped;
    // Reads the whole file just to get its fields; a failed read gives no fields.
    if (!Load(defs, rows, dropped)) return {};
    return defs;
}

QList<TFieldDef> TRowsDestination::Define(const QList<TFieldDef>& sourceFields) {
    const QStringList names = FieldNamesFor(sourceFields);
    QList<TFieldDef> defs;
    for (int i = 0; i < sourceFields.size(); ++i) {
        const TFieldDef& s = sourceFields[i];
        // The fields kept stay in source order but skip some, so positions here need not equal
        // source positions.
        if (s.type == TFieldType::Blob || names.value(i).isEmpty()) continue;  // no file store here keeps binary values
        TFieldDef d;
        d.name = names[i];
        // Unknown types are stored as Memo; only String keeps a size.
        d.type = s.type == TFieldType::Unknown ? TFieldType::Memo : s.type;
        d.size = s.type == TFieldType::String ? s.size : 0;
        defs << d;
    }
    return defs;
}

// The base store accepts every value BatchFitValue produced; stores override this to refuse what
// they cannot hold.
QString TRowsDestination::Check(const TFieldDef& def, const QVariant& value) const {
    Q_UNUSED(def);
    Q_UNUSED(value);
    return QString();
}

bool TRowsDestination::Begin(bool create, const QList<TFieldDef>& sourceFields) {
    // Each run starts from empty state, including the key hash, so a hash from an earlier move is
    // never reused.
    ClearError();
    rows_.clear();
    dropped_.clear();
    hash_.clear();
    hashFields_.clear();
    current_ = -1;
    created_ = create;
    if (create) {
        defs_ = Define(sourceFields);
    } else {
        defs_.clear();
        // Loads the existing rows to change them in memory; the resize gives any row without a
        // flag a false one.
        if (!Load(defs_, rows_, dropped_)) return false;
        dropped_.resize(rows_.size());
    }
    begun_ = true;
    return true;
}

QString TRowsDestination::KeyOf(const QVector<int>& fields, const QVariantList& values) const {
    QString key;
    for (int i = 0; i < fields.size(); ++i) {
        // Key parts are joined with a unit separator so that ("ab","c") and ("a","bc") give
        // different keys.
        if (i) key += u'\x1f';
        // Search values are fitted to the field's type first, so a text "5" looks up an Integer
        // field like a stored 5; a value that does not fit becomes null.
        key += BatchKeyPart(BatchFitValue(defs_[fields[i]], values.value(i), nullptr));
    }
    return key;
}

QString TRowsDestination::KeyOfRow(const QVector<int>& fields, int row) const {
    QString key;
    for (int i = 0; i < fields.size(); ++i) {
        if (i) key += u'\x1f';
        // Stored values are used as held, without fitting.
        key += BatchKeyPart(rows_[row].value(fields[i]));
    }
    return key;
}

bool TRowsDestination::Locate(const QVector<int>& fields, const QVariantList& values) {
    ClearError();
    current_ = -1;
    // An out-of-range field index is an error rather than a miss, so Error() is set.
    for (int f : fields)
        if (f < 0 || f >= defs_.size()) return Fail(QStringLiteral("No such key field"));
    // The hash is built once per set of key fields and then kept current by AppendRow and
    // UpdateRow; a call with other fields rebuilds it from every row not dropped.
    if (fields != hashFields_) {
        hash_.clear();
        hashFields_ = fields;
        for (int r = 0; r < rows_.size(); ++r)
            if (!dropped_[r]) hash_[KeyOfRow(fields, r)].append(r);
    }
    auto it = hash_.constFind(KeyOf(fields, values));
    if (it == hash_.constEnd()) return false;
    // Deleted rows stay in their lists, so the first row in the list not dropped is taken.
    for (int r : *it)
        if (!dropped_[r]) {
            current_ = r;
            return true;
        }
    return false;
}

bool TRowsDestination::AppendRow(const QVector<QVariant>& values, const QVector<bool>& given) {
    ClearError();
    // Fields not given stay null.
    QVector<QVariant> row(defs_.size());
    for (int i = 0; i < defs_.size(); ++i) {
        if (!given.value(i)) continue;
        QString problem;
        row[i] = BatchFitValue(defs_[i], values.value(i), &problem);
        // Check runs only on values that converted and are not null; the first problem refuses the
        // whole row and nothing is appended.
        if (problem.isEmpty() && !row[i].isNull()) problem = Check(defs_[i], row[i]);
        if (!problem.isEmpty()) return Fail(problem);
    }
    rows_.append(row);
    dropped_.append(false);
    // When a key hash exists the new row joins it at once, so a later source row with the same key
    // finds it during the same move.
    if (!hashFields_.isEmpty()) hash_[KeyOfRow(hashFields_, static_cast<int>(rows_.size()) - 1)].append(rows_.size() - 1);
    return true;
}

bool TRowsDestination::UpdateRow(const QVector<QVariant>& values, const QVector<bool>& given) {
    ClearError();
    if (current_ < 0) return Fail(QStringLiteral("No row to update"));
    // Works on a copy so that a refused value leaves the current row untouched.
    QVector<QVariant> row = rows_[current_];
    for (int i = 0; i < defs_.size(); ++i) {
        if (!given.value(i)) continue;
        QString problem;
        row[i] = BatchFitValue(defs_[i], values.value(i), &problem);
        if (problem.isEmpty() && !row[i].isNull()) problem = Check(defs_[i], row[i]);
        if (!problem.isEmpty()) return Fail(problem);
    }
    // The key before the change is taken so the row can move to its new key list when an update
    // changes a key field.
    const QString before = hashFields_.isEmpty() ? QString() : KeyOfRow(hashFields_, current_);
    rows_[current_] = row;
    if (!hashFields_.isEmpty()) {
        const QString after = KeyOfRow(hashFields_, current_);
        if (after != before) {
            hash_[before].removeAll(current_);
            hash_[after].append(current_);
        }
    }
    return true;
}

bool TRowsDestination::DeleteRow() {
    ClearError();
    if (current_ < 0) return Fail(QStringLiteral("No row to delete"));
    // Rows are only marked, so row indexes stay stable; the hash keeps the row and Locate skips
    // it.
    dropped_[current_] = true;
    current_ = -1;
    return true;
}

bool TRowsDestination::Commit() {
    ClearError();
    if (!begun_) return Fail(QStringLiteral("The move was not begun"));
    // Memory is freed after Save whether or not saving worked, so a failed commit cannot be
    // retried with the same rows.
    const bool ok = Save(defs_, rows_, dropped_, created_);
    begun_ = false;
    rows_.clear();
    dropped_.clear();
    hash_.clear();
    hashFields_.clear();
    // A store that failed without giving a reason still leaves a message naming the path.
    if (!ok && Error().isEmpty()) Fail(QStringLiteral("%1 cannot be written").arg(path_));
    return ok;
}

void TRowsDestination::Rollback() {
    // Nothing reached the file, so dropping the memory leaves the table as it was.
    begun_ = false;
    rows_.clear();
    dropped_.clear();
    hash_.clear();
    hashFields_.clear();
    current_ = -1;
}

// ---------------------------------------------------------------- data sets

TDataSetDestination::~TDataSetDestination() {
    // An open transaction is rolled back, so a move that was never finished leaves the database
    // unchanged.
    if (inTransaction_) Rollback();
}

bool TDataSetDestination::Exists() {
    // TableExists decides when it is set; otherwise an open data set counts as an existing table.
    if (TableExists) return TableExists();
    return ds_ && ds_->Active();
}

QList<TFieldDef> TDataSetDestination::FieldDefs() {
    QList<TFieldDef> defs;
    // A closed data set gives no fields.
    if (!ds_ || !ds_->Active()) return defs;
    for (int i = 0; i < ds_->FieldCount(); ++i) {
        const TField* f = ds_->Field(i);
        TFieldDef d;
        d.name = f->FieldName();
        d.type = f->DataType();
        d.size = f->Size();
        d.autoInc = f->IsAutoInc();
        d.readOnly = f->ReadOnly();
        defs << d;
    }
    return defs;
}

bool TDataSetDestination::Begin(bool create, const QList<TFieldDef>& sourceFields) {
    ClearError();
    if (!ds_) return Fail(QStringLiteral("No destination"));
    // With a database the whole move runs in one transaction; a transaction that is already open
    // is refused, not joined.
    if (db_) {
        if (db_->InTransaction()) return Fail(QStringLiteral("Another transaction of the database is open"));
        // Error reporting is switched off only for the start call and then restored, so a failure
        // comes back as LastError text.
        const bool quiet = db_->ReportErrors();
        db_->SetReportErrors(false);
        const bool ok = db_->StartTransaction();
        db_->SetReportErrors(quiet);
        if (!ok) return Fail(db_->LastError());
        inTransaction_ = true;
    }
    if (create) {
        if (!CreateTable) return Fail(QStringLiteral("The destination cannot be made anew"));
        QString error;
        if (!CreateTable(sourceFields, &error)) {
            // The transaction started above is rolled back before the failure is returned.
            Rollback();
            return Fail(error.isEmpty() ? QStringLiteral("The destination table cannot be created") : error);
        }
    }
    // CreateTable may already have opened the data set; otherwise it is opened here, with errors
    // kept quiet and taken from LastError.
    if (!ds_->Active()) {
        TDataSet::QuietErrors quiet(ds_);
        if (!ds_->Open()) {
            const QString e = ds_->LastError();
            Rollback();
            return Fail(e);
        }
    }
    return true;
}

bool TDataSetDestination::Locate(const QVector<int>& fields, const QVariantList& values) {
    ClearError();
    QStringList names;
    for (int f : fields) {
        // Key fields come in as indexes and are turned into names joined with ';' for the data
        // set's Locate.
        TField* field = ds_->Field(f);
        if (!field) return Fail(QStringLiteral("No such key field"));
        names << field->FieldName();
    }
    TDataSet::QuietErrors quiet(ds_);
    const bool found = ds_->Locate(names.join(u';'), values);
    // A miss with no error returns false with Error() empty, which Execute tells apart from a
    // failure.
    if (!found && !ds_->LastError().isEmpty()) return Fail(ds_->LastError());
    return found;
}

bool TDataSetDestination::Write(const QVector<QVariant>& values, const QVector<bool>& given) {
    for (int i = 0; i < ds_->FieldCount(); ++i) {
        // Position i in values and given is the data set's field i.
        if (!given.value(i)) continue;
        TField* f = ds_->Field(i);
        const QVariant& v = values.value(i);
        // A numbered field keeps the store's number unless the source gives one.
        if (f->ReadOnly() || (f->IsAutoInc() && v.isNull())) continue;
        // Text goes through SetAsString so the field parses it in its own way; other values are
        // set as they are.
        const bool ok = v.typeId() == QMetaType::QString ? f->SetAsString(v.toString()) : f->SetValue(v);
        if (!ok) {
            const QString e = ds_->LastError();
            // Cancel takes the data set out of insert or edit state so the next row can start.
            ds_->Cancel();
            return Fail(e);
        }
    }
    if (!ds_->Post()) {
        const QString e = ds_->LastError();
        ds_->Cancel();
        return Fail(e);
    }
    return true;
}

bool TDataSetDestination::AppendRow(const QVector<QVariant>& values, const QVector<bool>& given) {
    ClearError();
    TDataSet::QuietErrors quiet(ds_);
    // Append puts the data set in insert state; Write fills and posts the row.
    if (!ds_->Append()) return Fail(ds_->LastError());
    return Write(values, given);
}

bool TDataSetDestination::UpdateRow(const QVector<QVariant>& values, const QVector<bool>& given) {
    ClearError();
    TDataSet::QuietErrors quiet(ds_);
    if (!ds_->Edit()) return Fail(ds_->LastError());
    return Write(values, given);
}

bool TDataSetDestination::DeleteRow() {
    ClearError();
    TDataSet::QuietErrors quiet(ds_);
    if (!ds_->Delete()) return Fail(ds_->LastError());
    return true;
}

bool TDataSetDestination::Commit() {
    ClearError();
    // Without a database there is no transaction, and every posted row is already in place.
    if (!inTransaction_) return true;
    inTransaction_ = false;
    const bool quiet = db_->ReportErrors();
    db_->SetReportErrors(false);
    const bool ok = db_->Commit();
    db_->SetReportErrors(quiet);
    if (!ok) {
        Fail(db_->LastError());
        // After a failed commit the data set is refreshed from the database.
        ds_->Refresh();
    }
    return ok;
}

void TDataSetDestination::Rollback() {
    // An unposted row is cancelled even when no transaction is open.
    if (ds_ && ds_->IsEditing()) ds_->Cancel();
    if (!inTransaction_) return;
    inTransaction_ = false;
    const bool quiet = db_->ReportErrors();
    db_->SetReportErrors(false);
    db_->Rollback();
    db_->SetReportErrors(quiet);
    // After rolling back, an open data set is refreshed with errors kept quiet.
    if (ds_ && ds_->Active()) {
        TDataSet::QuietErrors q(ds_);
        ds_->Refresh();
    }
}

// ---------------------------------------------------------------- the move

bool TBatchMove::Fail(const QString& message) {
    error_ = message;
    return false;
}

QStringList TBatchDestination::FieldNamesFor(const QList<TFieldDef>& sourceFields) const {
    QStringList names;
    // By default each source field keeps its name as it is.
    for (const TFieldDef& s : sourceFields) names << s.name;
    return names;
}

TUnmatchedFields TBatchMove::MapFields(const QList<TFieldDef>& source, const QList<TFieldDef>& dest, bool created) {
    // Mappings from an earlier run are cleared; sourceFields_ and destFields_ are parallel lists
    // filled in source order.
    sourceFields_.clear();
    destFields_.clear();
    const QStringList made = Destination->FieldNamesFor(source);
    QVector<int> to(source.size(), -1);
    // The destination fields a source field left without one could be.
    QVector<QVector<int>> candidates(source.size());
    if (created) {
        // The table was made from these names, in this order.
        QVector<bool> taken(dest.size(), false);
        // Each destination field can be claimed once, by the first source field that names it,
        // case ignored.
        auto claim = [&](int s, const QString& name) {
            if (to[s] >= 0 || name.isEmpty()) return;
            for (int d = 0; d < dest.size(); ++d)
                if (!taken[d] && dest[d].name.compare(name, Qt::CaseInsensitive) == 0) {
                    to[s] = d;
                    taken[d] = true;
                    return;
                }
        };
        // Names the store made are tried first; a source field still unpaired then tries its own
        // name against the fields not yet taken.
        for (int s = 0; s < source.size(); ++s) claim(s, made.value(s));
        for (int s = 0; s < source.size(); ++s) claim(s, source[s].name);
    } else {
        // A table made earlier, perhaps from the fields in another order: a
        // numbered name says nothing of which source field it was made for,
        // so only a pairing that no other field shares is taken, and the
        // result is the same whatever the order of the source's fields.
        QVector<QVector<int>> exact(source.size()), fits(source.size());
        QVector<int> exactOf(dest.size(), 0), fitOf(dest.size(), 0);
        // exactOf counts the source fields sharing each destination name, so a name matched by two
        // source fields goes to neither.
        for (int s = 0; s < source.size(); ++s)
            for (int d = 0; d < dest.size(); ++d)
                if (dest[d].name.compare(source[s].name, Qt::CaseInsensitive) == 0) exact[s] << d, ++exactOf[d];
        for (int s = 0; s < source.size(); ++s) {
            // Fits are sought only for fields the store keeps that have no exact match, and only
            // among destination fields that no source name matches exactly.
            if (!exact[s].isEmpty() || made.value(s).isEmpty()) continue;
            for (int d = 0; d < dest.size(); ++d)
                if (exactOf[d] == 0 && Destination->FieldFits(source[s].name, dest[d].name)) fits[s] << d, ++fitOf[d];
        }
        for (int s = 0; s < source.size(); ++s) {
            // With source fields Id and ID and a destination field id, exactOf is 2, so neither is
            // paired and both keep id as a candidate; a lone Code matching code is paired.
            if (exact[s].size() == 1 && exactOf[exact[s][0]] == 1) to[s] = exact[s][0];
            else if (exact[s].isEmpty() && fits[s].size() == 1 && fitOf[fits[s][0]] == 1) to[s] = fits[s][0];
            else if (!made.value(s).isEmpty()) candidates[s] = exact[s].isEmpty() ? fits[s] : exact[s];
        }
    }
    // Source fields left over that share a candidate form one group: the
    // user is told which names could be which, not that they are missing.
    QVector<int> root(source.size());
    // Union-find over source fields: root holds each field's parent, and top follows it with path
    // halving.
    for (int s = 0; s < source.size(); ++s) root[s] = s;
    const auto top = [&root](int s) {
        while (root[s] != s) s = root[s] = root[root[s]];
        return s;
    };
    // Source fields listing the same destination field as a candidate are joined: if A fits X and
    // Y and B fits Y, A and B fall into one group.
    for (int d = 0; d < dest.size(); ++d) {
        int first = -1;
        for (int s = 0; s < source.size(); ++s)
            if (candidates[s].contains(d)) {
                if (first < 0) first = s;
                else root[top(s)] = top(first);
            }
    }
    TUnmatchedFields unmatched;
    QHash<int, int> groupOf;  // a group's top field, its place in unclear
    QVector<QVector<bool>> isCandidate;
    for (int s = 0; s < source.size(); ++s) {
        if (to[s] >= 0) {
            sourceFields_ << s;
            destFields_ << to[s];
            continue;
        }
        // A field the store keeps no column for is neither moved nor reported.
        if (made.value(s).isEmpty()) continue;
        unmatched.fields << source[s].name;
        // A field with no candidate at all is missing, not unclear.
        if (candidates[s].isEmpty()) {
            unmatched.missing << source[s].name;
            continue;
        }
        // The first field met in a group opens a new Unclear entry at the end; later fields of the
        // group find its place through groupOf.
        const int g = groupOf.value(top(s), static_cast<int>(unmatched.unclear.size()));
        if (g == unmatched.unclear.size()) {
            groupOf.insert(top(s), g);
            unmatched.unclear.append(TUnmatchedFields::Unclear());
            isCandidate.append(QVector<bool>(dest.size(), false));
        }
        unmatched.unclear[g].fields << source[s].name;
        for (int d : candidates[s]) isCandidate[g][d] = true;
    }
    // Candidates are listed in the destination's field order, each once per group.
    for (int g = 0; g < unmatched.unclear.size(); ++g)
        for (int d = 0; d < dest.size(); ++d)
            if (isCandidate[g][d]) unmatched.unclear[g].candidates << dest[d].name;
    return unmatched;
}

bool TBatchMove::Execute() {
    // Counters and messages from a previous run are reset before anything can fail.
    moved_ = changed_ = problems_ = 0;
    cancelled_ = false;
    firstProblem_.clear();
    error_.clear();
    if (!Source || !Source->Active()) return Fail(QStringLiteral("The source data set is not open"));
    if (!Destination) return Fail(QStringLiteral("No destination"));

    QList<TFieldDef> source;
    // Only name, type and size are read from the source; autoInc and readOnly keep their defaults.
    for (int i = 0; i < Source->FieldCount(); ++i) {
        const TField* f = Source->Field(i);
        TFieldDef d;
        d.name = f->FieldName();
        d.type = f->DataType();
        d.size = f->Size();
        source << d;
    }
    const bool exists = Destination->Exists();
    if (!exists && (Mode == TBatchMode::batUpdate || Mode == TBatchMode::batDelete))
        return Fail(QStringLiteral("The destination table does not exist"));
    // Copy always makes the table anew; append and append-update make it when it does not exist.
    const bool create = Mode == TBatchMode::batCopy || !exists;
    // Begin comes before FieldDefs, so the fields read are those of the table as it will be
    // written.
    if (!Destination->Begin(create, source)) return Fail(Destination->Error());
    const QList<TFieldDef> dest = Destination->FieldDefs();
    const TUnmatchedFields unmatched = MapFields(source, dest, create);

    // Each failure after Begin goes through abort, so the destination drops what it wrote.
    auto abort = [this](const QString& message) {
        Destination->Rollback();
        return Fail(message);
    };
    // Delete by key fields reads no other field; without them it matches on
    // every field moved, and a field left out would match more rows.
    const bool matchesAll = Mode == TBatchMode::batDelete && Destination->IndexFieldNames().split(u';', Qt::SkipEmptyParts).isEmpty();
    // Asked only for a table that already existed, and not for delete by key fields; returning
    // false cancels before any row is read.
    if (!create && (Mode != TBatchMode::batDelete || matchesAll) && !unmatched.fields.isEmpty() && OnUnmatchedFields &&
        !OnUnmatchedFields(unmatched)) {
        cancelled_ = true;
        return abort(QStringLiteral("The copy was cancelled"));
    }

    // The key: the destination's index fields and the source fields that fill them.
    QVector<int> keyDest, keySource;
    const bool keyed = Mode == TBatchMode::batUpdate || Mode == TBatchMode::batAppendUpdate || Mode == TBatchMode::batDelete;
    if (keyed) {
        // Each key name must be a destination field and must also have a mapped source field to
        // supply its value.
        const QStringList names = Destination->IndexFieldNames().split(u';', Qt::SkipEmptyParts);
        for (const QString& n : names) {
            int d = -1;
            for (int i = 0; i < dest.size() && d < 0; ++i)
                if (dest[i].name.compare(n.trimmed(), Qt::CaseInsensitive) == 0) d = i;
            if (d < 0) return abort(QStringLiteral("The key field %1 is not a field of the destination").arg(n.trimmed()));
            const int at = static_cast<int>(destFields_.indexOf(d));
            if (at < 0) return abort(QStringLiteral("The key field %1 is not a field of the source").arg(n.trimmed()));
            keyDest << d;
            keySource << sourceFields_[at];
        }
        // An empty key is allowed only for delete, which then matches on every mapped field.
        if (keyDest.isEmpty()) {
            if (Mode != TBatchMode::batDelete)
                return abort(QStringLiteral("The destination has no key fields to match the rows on"));
            keyDest = destFields_;
            keySource = sourceFields_;
        }
    }

    const int total = Source->RecordCount();
    const int oldWindow = Source->WindowRows();
    // The source window is set to 64 rows for the loop and restored on every exit.
    Source->SetWindowRows(64);
    QVector<QVariant> values(dest.size());
    // Destination fields not marked here are not set by AppendRow or UpdateRow.
    QVector<bool> given(dest.size(), false);
    for (int d : destFields_) given[d] = true;
    QVariantList key;
    for (int r = 0; r < total; ++r) {
        // values is reused across rows; only mapped positions are overwritten, and only those are
        // given.
        for (int m = 0; m < sourceFields_.size(); ++m) values[destFields_[m]] = Source->RowValue(r, sourceFields_[m]);
        bool ok = true;
        bool touched = true;
        if (keyed) {
            key.clear();
            for (int s : keySource) key << Source->RowValue(r, s);
            const bool found = Destination->Locate(keyDest, key);
            // A miss with an error counts as a problem. Delete counts as a change only when a row
            // was found and deleted. Update mode skips an unmatched row without counting it, while
            // append-update appends it.
            if (!found && !Destination->Error().isEmpty()) ok = false;
            else if (Mode == TBatchMode::batDelete) touched = found && (ok = Destination->DeleteRow());
            else if (found) ok = Destination->UpdateRow(values, given);
            else if (Mode == TBatchMode::batAppendUpdate) ok = Destination->AppendRow(values, given);
            else touched = false;
        } else {
            ok = Destination->AppendRow(values, given);
        }
        // moved_ counts every source row read, refused or not.
        ++moved_;
        if (!ok) {
            // Rows are numbered from one in the message.
            const QString why = QStringLiteral("Record %1: %2").arg(r + 1).arg(Destination->Error());
            if (AbortOnProblem) {
                Source->SetWindowRows(oldWindow);
                return abort(why);
            }
            // Only the first refusal's text is kept; the others are only counted.
            if (firstProblem_.isEmpty()) firstProblem_ = why;
            ++problems_;
        } else if (touched) {
            ++changed_;
        }
        // Progress is reported every 256 rows and at the last row, so 1000 rows give calls at 256,
        // 512, 768 and 1000.
        if (OnProgress && ((r + 1) % 256 == 0 || r + 1 == total) && !OnProgress(r + 1, total)) {
            cancelled_ = true;
            Source->SetWindowRows(oldWindow);
            return abort(QStringLiteral("The copy was cancelled"));
        }
    }
    Source->SetWindowRows(oldWindow);
    // An empty source still gets one call with 0 of 0, so the caller can cancel even then.
    if (OnProgress && total == 0 && !OnProgress(0, 0)) {
        cancelled_ = true;
        return abort(QStringLiteral("The copy was cancelled"));
    }
    // A failed commit leaves the destination as it was, and its reason becomes the move's error.
    if (!Destination->Commit()) return Fail(Destination->Error());
    return true;
}
